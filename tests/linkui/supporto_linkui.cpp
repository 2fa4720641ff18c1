/*
 * Starts the main window for a test and answers the message boxes it raises. Building a Principale
 * stores the settings, prepares the start-up, then creates, loads and hands over the window. Its
 * Operatore is a member, so it is polling before that work begins and a modal box on the way
 * cannot hold up the constructor. Tests wait with AttendiFinche, which keeps events and that
 * polling running, and collect the box texts with prendi.
 */
#include "supporto_linkui.h"
#include "app/avvio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

namespace ztr::test {

bool AttendiFinche(const std::function<bool()> &condizione, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

Operatore::Operatore()
{
    timer_.setInterval(20);
    // The timer also fires inside the box's own event loop, so the code that opened the box gets
    // control back.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        testi << box->text();
        if (QAbstractButton *b = box->button(QMessageBox::Ok))
            b->click();
        else
            box->accept();
    });
    timer_.start();
}

QStringList Operatore::prendi()
{
    QStringList r;
    r.swap(testi);
    return r;
}

QStringList PorteInesistenti()
{
    QStringList r;
    for (int n = 1; n <= 8; ++n)
        r << QStringLiteral("COM%1=/dev/ztr-nessuna-porta-%1").arg(n);
    return r;
}

Principale::Principale(const QStringList &righe)
{
    QStringList tutte = {QStringLiteral("COM=1"), QStringLiteral("LINGUA=2"),
                         QStringLiteral("NUMEVOD=25"), QStringLiteral("CHECK=60"),
                         QStringLiteral("PRN=-1")};
    tutte << PorteInesistenti();
    // A later line of the same key replaces the default one.
    for (const QString &r : righe) {
        // The key keeps its '=', so COM=2 replaces COM=1 but leaves the COM1= line in place.
        const QString chiave = r.left(r.indexOf(QLatin1Char('=')) + 1);
        tutte.erase(std::remove_if(tutte.begin(), tutte.end(),
                                   [&](const QString &t) { return t.startsWith(chiave); }),
                    tutte.end());
        tutte << r;
    }
    dir.impostazioni(tutte);
    errore = PreparaAvvio();
    w = std::make_unique<MDIForm1>();
    w->Carica();
    w->tmrShow_Timer();
}

Principale::~Principale()
{
    w.reset();
}

QString Principale::impostazione(const QString &chiave) const
{
    // The key must open a line and the value stops before CR or LF; a key with nothing after '='
    // gives an empty string, not (missing).
    const QRegularExpression re(QStringLiteral("(^|\\n)") + QRegularExpression::escape(chiave)
                                + QStringLiteral("=([^\\r\\n]*)"));
    const auto m = re.match(dir.leggi(QStringLiteral("Impost.stp")));
    return m.hasMatch() ? m.captured(2) : QStringLiteral("(missing)");
}

} // namespace ztr::test
