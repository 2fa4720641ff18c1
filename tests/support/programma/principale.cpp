/*
 * Brings up the real main window in a test, either in one go or in stages. Prepara writes the
 * settings and runs the start-up on disk, Carica builds and loads the window, and Consegna ends
 * the splash. Prepara needs the folder made by the constructor, and Consegna needs a window.
 */
#include "support/programma/principale.h"

#include "app/avvio.h"
#include "app/globali.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ztr::test {

CartellaProgramma::CartellaProgramma(bool conModelli)
    : CartellaTemp(conModelli)
{
    // These values belong to the whole process, so the CartellaProgramma built last is the current
    // one.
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

namespace {

// The default settings with righe's lines in place of those of their keys.
QStringList Impostazioni(const QStringList &righe)
{
    QStringList tutte = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"),
                         QStringLiteral("NUMEVOD=25"), QStringLiteral("CHECK=60"),
                         QStringLiteral("PRN=-1")};
    tutte << PorteInesistenti();
    // A later line of the same key replaces the default one.
    for (const QString &r : righe) {
        // The key keeps its '=': "COM1=/dev/x" gives "COM1=", which removes the default COM1 line
        // but leaves "COM=1". Each line needs an '=', as an empty key would match every default.
        const QString chiave = r.left(r.indexOf(QLatin1Char('=')) + 1);
        tutte.erase(std::remove_if(tutte.begin(), tutte.end(),
                                   [&](const QString &t) { return t.startsWith(chiave); }),
                    tutte.end());
        tutte << r;
    }
    return tutte;
}

} // namespace

Principale::Principale(const QStringList &righe, Avvio avvio)
{
    // Here dir stays null, so Prepara and impostazione cannot be used.
    if (avvio == SoloFinestra) {
        Finestra();
        return;
    }
    dir = std::make_unique<CartellaProgramma>();
    if (avvio == Cartella)
        return;
    Prepara(righe);
    Carica();
    Consegna();
}

bool Principale::Prepara(const QStringList &righe)
{
    dir->impostazioni(Impostazioni(righe));
    errore.clear();
    return PreparaAvvio(&errore);
}

bool Principale::Carica()
{
    // On a second call the new window is built before the old one is destroyed.
    w = std::make_unique<MDIForm1>();
    return w->Carica();
}

void Principale::Consegna()
{
    // On a slow machine the splash timer may already have run during the load.
    if (Timer(*w, "tmrShow")->isActive())
        w->tmrShow_Timer();
    // The start-up's window events (the splash gone, the frame shown and active).
    QApplication::processEvents();
}

void Principale::Finestra()
{
    w = std::make_unique<MDIForm1>();
    w->resize(1200, 900);
    w->show();
    QApplication::processEvents();
}

ProgrammaConSimulatore::ProgrammaConSimulatore(const QVector<UtenteProva> &utenti)
{
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return from the function and cannot be
    // used in a constructor. Avvia checks the simulator again and stops there.
    EXPECT_TRUE(sim.avviato());
    EXPECT_TRUE(p.Prepara({QStringLiteral("COM1=") + sim.dispositivo()})) << p.errore.toStdString();
    CreaAnagrafica(dir.percorso(QStringLiteral("Archivi/Anagraficoorg.orv")),
                   dir.percorso(QStringLiteral("Archivi/Anagrafico.orv")), dir.password(), utenti);
}

void ProgrammaConSimulatore::Avvia()
{
    ASSERT_TRUE(sim.avviato());
    ASSERT_TRUE(p.Carica());
    w().tmrShow_Timer();
    // Waiting here also processes events, so the window can talk to the simulator meanwhile.
    ASSERT_TRUE(sim.attendi(QStringLiteral("IC")));
}

namespace {
template <class T> T *Trovato(MDIForm1 &m, const char *nome, Qt::FindChildOptions opzioni)
{
    T *t = m.findChild<T *>(QString::fromLatin1(nome), opzioni);
    // The failure is recorded without ending the test, and the caller gets null.
    if (!t)
        ADD_FAILURE() << "main window without " << nome;
    return t;
}
} // namespace

QMenu *Menu(MDIForm1 &m, const char *nome)
{
    return Trovato<QMenu>(m, nome, Qt::FindChildrenRecursively);
}

QAction *Azione(MDIForm1 &m, const char *nome)
{
    return Trovato<QAction>(m, nome, Qt::FindChildrenRecursively);
}

QTimer *Timer(MDIForm1 &m, const char *nome)
{
    // A child window may have a timer of the same name.
    return Trovato<QTimer>(m, nome, Qt::FindDirectChildrenOnly);
}

Principale::~Principale()
{
    // The window goes first, while the folder it was started on still exists.
    w.reset();
    dir.reset();
}

QString Principale::impostazione(const QString &chiave) const
{
    // Anchored at a line start, so "COM" finds "COM=1" and not "COM1=...". The value stops before
    // the CR that ends each line, and a key with nothing after '=' gives an empty string, not
    // "(missing)".
    const QRegularExpression re(QStringLiteral("(^|\\n)") + QRegularExpression::escape(chiave)
                                + QStringLiteral("=([^\\r\\n]*)"));
    const auto m = re.match(dir->leggi(QStringLiteral("Impost.stp")));
    return m.hasMatch() ? m.captured(2) : QStringLiteral("(missing)");
}

} // namespace ztr::test
