// Interface configuration window: fields for each kind of answer.
#include "support/programma/principale.h"

#include "app/globali.h"
#include "lang/messaggi.h"
#include "link/ui/frmconfint.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ztr::test {
namespace {

const QString kD10302Bcd = QStringLiteral("WIEGAND 37 BIT HID D10302 +CH CH:AB DISABLE PC BRIDGE");

frmConfInt *Finestra(MDIForm1 &w)
{
    // Null for no window and also for more than one, so comparing the result with an earlier
    // pointer shows that no second window was opened.
    const auto tutte = w.findChildren<frmConfInt *>();
    return tutte.size() == 1 ? tutte.first() : nullptr;
}

QString Campo(frmConfInt *f, const char *nome)
{
    return f->findChild<QLineEdit *>(QString::fromLatin1(nome))->text();
}

// One configuration line and what the window must show for it; campi is compared as a whole list,
// so its order has to match the names in Campi.
struct CasoRisposta {
    QString riga;
    QStringList campi;   // txtProtCom, txtVer, txtCodSito, txtInfCan, txtCanaliAb, txtJ1, txtEnable, txtPonte, txtPc
    int protocollo;
};

QStringList Campi(frmConfInt *f)
{
    QStringList r;
    for (const char *n : {"txtProtCom", "txtVer", "txtCodSito", "txtInfCan", "txtCanaliAb", "txtJ1",
                          "txtEnable", "txtPonte", "txtPc"})
        r << Campo(f, n);
    return r;
}

TEST(ConfigurazioneInterfaccia, CampiPerOgniRisposta)
{
    // The simulator starts with the line of the first case, so the reading made when the window
    // opens is the one that case checks.
    Simulatore sim({QStringLiteral("--config"), kD10302Bcd});
    ASSERT_TRUE(sim.avviato());
    Principale p({QStringLiteral("COM1=") + sim.dispositivo()});
    MDIForm1 &w = *p.w;
    ASSERT_EQ(StatoInterfaccia, 0);
    ASSERT_EQ(p.impostazione(QStringLiteral("PRTC")), QStringLiteral("10"));

    w.mnuLetConfInt_Click();
    frmConfInt *f = Finestra(w);
    ASSERT_NE(f, nullptr);
    // The fields may be filled after the menu call has returned, so wait for the first of them.
    ASSERT_TRUE(AttendiFinche([&] { return !Campo(f, "txtProtCom").isEmpty(); }));
    EXPECT_FALSE(w.Link().ControlliAttivi());
    // Chosen again: the same window.
    w.mnuLetConfInt_Click();
    EXPECT_EQ(Finestra(w), f);

    const QString on = QStringLiteral("ON"), off = QStringLiteral("OFF"), v = QStringLiteral("1.3");
    // The rows differ in single words of the answer. With D10302, +CH selects the BCD variant
    // (protocol 10 instead of 9) and channel information stays at no, while on the 26 bit line +CH
    // turns it to yes. DISABLE alone leaves txtPonte and txtPc on; they go off in the row that
    // also has PC BRIDGE.
    const CasoRisposta casi[] = {
        {kD10302Bcd,
         {QStringLiteral("WIEGAND 37 BIT HID D10302 BCD"), v, msgNo, msgNo, QStringLiteral("AB"), off,
          msgDisabled2, off, off},
         10},
        {QStringLiteral("WIEGAND 37 BIT HID D10302 CH:AB ENABLE"),
         {QStringLiteral("WIEGAND 37 BIT HID D10302"), v, msgNo, msgNo, QStringLiteral("AB"), off,
          msgEnabled2, on, on},
         9},
        {QStringLiteral("WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1"),
         {QStringLiteral("WIEGAND 26 BIT"), v, msgYes, msgYes, QStringLiteral("ABCD"), QStringLiteral("0N"),
          msgEnabled2, on, on},
         3},
        // Channel information always for these two.
        {QStringLiteral("RS_C CH:C ENABLE"),
         {QStringLiteral("RS_C"), v, msgNo, msgYes, QStringLiteral("C"), off, msgEnabled2, on, on}, 15},
        {QStringLiteral("ISO2 CH:D DISABLE"),
         {QStringLiteral("ISO2"), v, msgNo, msgYes, QStringLiteral("D"), off, msgDisabled2, on, on}, 14},
        // An empty configuration line: nothing else is read, the version neither.
        {QString(), {QStringLiteral("-1"), {}, {}, {}, {}, {}, {}, {}, {}}, 0},
    };
    bool prima = true;
    for (const CasoRisposta &c : casi) {
        SCOPED_TRACE(c.riga.toStdString());
        // The first case was already read on opening; the later ones change the simulator's line
        // and read again in the same window.
        if (!prima) {
            sim.comando(QStringLiteral("config ") + c.riga);
            // Wait until the simulator has confirmed the new line, or the reading could still get
            // the previous one.
            ASSERT_TRUE(sim.attendi(QStringLiteral("= config")));
            f->cmdLeggi_Click();
        }
        prima = false;
        // The same fields are reused from case to case, so the empty line at the end also proves
        // that old values such as version 1.3 are cleared.
        EXPECT_EQ(Campi(f), c.campi);
        EXPECT_EQ(Protocollo, c.protocollo);
    }
    // The window does not store the protocol number.
    EXPECT_EQ(p.impostazione(QStringLiteral("PRTC")), QStringLiteral("10"));

    // No answer: a message, and the fields of the last reading stay.
    sim.comando(QStringLiteral("silent on"));
    // The simulator must be silent before the reading starts, otherwise it could still answer.
    ASSERT_TRUE(sim.attendi(QStringLiteral("= silent")));
    f->cmdLeggi_Click();
    EXPECT_EQ(p.operatore.prendi(), QStringList{msgConnectionImpossible});
    // The -1 was left by the empty line, the last case of the table.
    EXPECT_EQ(Campo(f, "txtProtCom"), QStringLiteral("-1"));
    EXPECT_EQ(Finestra(w), f);

    // Closing restarts the checks of an interface on line.
    f->findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
    EXPECT_TRUE(w.Link().ControlliAttivi());
    // The window outlives the click for a while, so its removal is awaited.
    EXPECT_TRUE(AttendiFinche([&] { return w.findChildren<frmConfInt *>().isEmpty(); }));
}

TEST(ConfigurazioneInterfaccia, NonInLineaNonLegge)
{
    // Silent from the start: the port opens but nobody answers, which gives state 1 rather than
    // the 2 of a port that is not available.
    Simulatore sim({QStringLiteral("--silent")});
    ASSERT_TRUE(sim.avviato());
    Principale p({QStringLiteral("COM1=") + sim.dispositivo()});
    MDIForm1 &w = *p.w;
    ASSERT_EQ(StatoInterfaccia, 1);
    // Drops what the start-up said, so that the wait below ends only on a message from the window.
    p.operatore.prendi();
    // Switched on meanwhile: the window still trusts the status bar.
    sim.comando(QStringLiteral("silent off"));
    ASSERT_TRUE(sim.attendi(QStringLiteral("= silent")));

    w.mnuLetConfInt_Click();
    ASSERT_TRUE(AttendiFinche([&] { return !p.operatore.testi.isEmpty(); }));
    EXPECT_EQ(p.operatore.prendi(),
              QStringList{msgMultiprotocolInterfaceNotLine + QLatin1Char('\n') + msgConnectionImpossible});
    // Nobody presses a button here: after the message the window goes away by itself.
    EXPECT_TRUE(AttendiFinche([&] { return w.findChildren<frmConfInt *>().isEmpty(); }));
    EXPECT_FALSE(w.Link().ControlliAttivi());
    // The interface would answer by now, so no IC within 300 ms means that the window sent no
    // query.
    EXPECT_FALSE(sim.attendi(QStringLiteral("IC"), 300));
}

} // namespace
} // namespace ztr::test
