#include "support/programma/principale.h"

#include "app/avvio.h"
#include "app/globali.h"

#include <QApplication>
#include <QRegularExpression>

namespace ztr::test {

CartellaProgramma::CartellaProgramma(bool conModelli)
    : CartellaTemp(conModelli)
{
    ImpostaCartellaProgramma(percorso());
    PasswordArchivi = password();
}

QStringList PorteInesistenti()
{
    QStringList r;
    for (int n = 1; n <= 8; ++n)
        r << QStringLiteral("COM%1=/dev/ztr-nessuna-porta-%1").arg(n);
    return r;
}

Principale::Principale(const QStringList &righe, Avvio avvio)
{
    QStringList tutte = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"),
                         QStringLiteral("NUMEVOD=25"), QStringLiteral("CHECK=60"),
                         QStringLiteral("PRN=-1")};
    tutte << PorteInesistenti();
    // A later line of the same key replaces the default one.
    for (const QString &r : righe) {
        const QString chiave = r.left(r.indexOf(QLatin1Char('=')) + 1);
        tutte.erase(std::remove_if(tutte.begin(), tutte.end(),
                                   [&](const QString &t) { return t.startsWith(chiave); }),
                    tutte.end());
        tutte << r;
    }
    if (avvio == SoloFinestra) {
        w = std::make_unique<MDIForm1>();
        w->resize(1200, 900);
        w->show();
        QApplication::processEvents();
        return;
    }
    dir = std::make_unique<CartellaProgramma>();
    dir->impostazioni(tutte);
    PreparaAvvio(&errore);
    w = std::make_unique<MDIForm1>();
    w->Carica();
    // On a slow machine the splash timer may already have run during the load.
    if (w->tmrShow.isActive())
        w->tmrShow_Timer();
    // The start-up's window events (the splash gone, the frame shown and active).
    QApplication::processEvents();
}

Principale::~Principale()
{
    w.reset();
    dir.reset();
}

QString Principale::impostazione(const QString &chiave) const
{
    const QRegularExpression re(QStringLiteral("(^|\\n)") + QRegularExpression::escape(chiave)
                                + QStringLiteral("=([^\\r\\n]*)"));
    const auto m = re.match(dir->leggi(QStringLiteral("Impost.stp")));
    return m.hasMatch() ? m.captured(2) : QStringLiteral("(missing)");
}

} // namespace ztr::test
