// Page layout on a recording surface: positions, page breaks, frame, footer.
#include "registratore.h"

#include "lang/messaggi.h"
#include "events/listini.h"
#include "registry/listini.h"

#include <gtest/gtest.h>

using namespace ztr;
using ztr::test::Registratore;

namespace {

// Rows whose surname (column cognome of the listing) is "Cognome" + the row number.
QVector<QStringList> Righe(int n, int cognome = 2)
{
    QVector<QStringList> v;
    for (int i = 1; i <= n; ++i) {
        QStringList r{QString::number(i), QStringLiteral("TX"), QString()};
        r[cognome] = QStringLiteral("Cognome%1").arg(i);
        v << r;
    }
    return v;
}

// With TH = 240 (384 at 16 points) and a 15000-twip high area the first
// page's header rule is at 2012 and row i's rule at 2012 + 480 i; the test
// 14660 < 720 + rule first holds at row 25. Later pages: rule 780 + 480 j,
// first holding at row 28.
TEST(Impaginazione, SaltoPaginaSoloQuandoSegueUnaRiga)
{
    CaricaMessaggi(LinguaInglese);
    const std::pair<int, int> casi[] = {{1, 1}, {24, 1}, {25, 1}, {26, 2}, {53, 2}, {54, 3}};
    for (const auto &[righe, pagine] : casi) {
        Registratore r;
        EXPECT_EQ(DisponiListino(r, ListinoEventiOdierni, Righe(righe)), pagine) << righe;
        EXPECT_EQ(r.pagina + 1, pagine) << righe;
    }
}

TEST(Impaginazione, UnaRigaSuUnaPagina)
{
    CaricaMessaggi(LinguaInglese);
    Registratore r;
    ASSERT_EQ(DisponiListino(r, ListinoEventiOdierni, Righe(1)), 1);
    const int th = 240, tw = 120;
    const int margine = (11000 - 84 * tw) / 2;
    // Title: after two empty lines, 16-point bold, centred on the paper.
    ASSERT_GE(r.testi.size(), 5);
    const auto &titolo = r.testi[0];
    EXPECT_EQ(titolo.t, QStringLiteral("LAST EVENTS"));
    EXPECT_EQ(titolo.y, 2 * th);
    EXPECT_EQ(titolo.x, (11900 - 11 * 16 * 12) / 2);
    EXPECT_TRUE(titolo.grassetto);
    EXPECT_EQ(titolo.punti, 16);
    // Band 100 twips above the Y after the title, two header lines, bold.
    const int banda = 2 * th + 3 * 16 * 24 - 100;
    ASSERT_EQ(r.riquadri.size(), 1);
    EXPECT_EQ(r.riquadri[0].x1, margine);
    EXPECT_EQ(r.riquadri[0].y1, banda);
    EXPECT_EQ(r.riquadri[0].x2, margine + 84 * tw + 30);
    EXPECT_EQ(r.riquadri[0].y2, banda + 2 * th);
    EXPECT_EQ(r.testi[1].y, banda);
    EXPECT_EQ(r.testi[2].y, banda + th);
    EXPECT_TRUE(r.testi[1].grassetto && r.testi[2].grassetto);
    // The row in the lower line of its cell, regular, between two rules.
    const int regolaTesta = banda + 2 * th;
    EXPECT_EQ(r.testi[3].y, regolaTesta + th);
    EXPECT_FALSE(r.testi[3].grassetto);
    EXPECT_EQ(r.testi[3].t.size(), 84);
    std::vector<int> orizzontali;
    for (const auto &l : r.linee)
        if (l.y1 == l.y2 && l.x1 == margine)
            orizzontali.push_back(l.y1);
    EXPECT_EQ(orizzontali, (std::vector<int>{banda, regolaTesta, regolaTesta + 2 * th}));
    // Frame from the band's top to the row's rule, one line per frame column.
    int verticali = 0;
    for (const auto &l : r.linee) {
        if (l.x1 == l.x2) {
            ++verticali;
            EXPECT_EQ(l.y1, banda);
            EXPECT_EQ(l.y2, regolaTesta + 2 * th);
        }
    }
    EXPECT_EQ(verticali, 10);
    // Footer at 8 points, right-aligned with two blanks measured at 10 points.
    const auto &piede = r.testi.back();
    EXPECT_EQ(piede.t, QStringLiteral("Page 1"));
    EXPECT_EQ(piede.punti, 8);
    EXPECT_EQ(piede.y, 15000 - th);
    EXPECT_EQ(piede.x, 11000 - 8 * tw);
    const auto &regolaPiede = r.linee.back();
    EXPECT_EQ(regolaPiede.x1, 200);
    EXPECT_EQ(regolaPiede.x2, 11000 - 200);
    EXPECT_EQ(regolaPiede.y1, 15000 - th - 100);
}

TEST(Impaginazione, PagineSuccessiveSenzaTitoloConLaBandaA300)
{
    CaricaMessaggi(LinguaItaliano);
    Registratore r;
    ASSERT_EQ(DisponiListino(r, ListinoRicercaEventi, Righe(60, 0)), 3);
    QVector<int> titoli(3), intestazioni(3), piedi(3);
    QStringList righe;
    for (const auto &t : r.testi) {
        if (t.t == QStringLiteral("RICERCA EVENTI"))
            ++titoli[t.pagina];
        if (t.t.contains(QStringLiteral("Cognome")) && t.grassetto)
            ++intestazioni[t.pagina];
        if (t.t.startsWith(QStringLiteral("Pagina "))) {
            ++piedi[t.pagina];
            EXPECT_EQ(t.t, QStringLiteral("Pagina %1").arg(t.pagina + 1));
        }
        if (t.t.contains(QStringLiteral("Cognome")) && !t.grassetto)
            righe << t.t.mid(1, 16).trimmed();
    }
    EXPECT_EQ(titoli, (QVector<int>{1, 0, 0}));
    EXPECT_EQ(intestazioni, (QVector<int>{1, 1, 1}));
    EXPECT_EQ(piedi, (QVector<int>{1, 1, 1}));
    ASSERT_EQ(righe.size(), 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(righe[i], QStringLiteral("Cognome%1").arg(i + 1));
    for (const auto &q : r.riquadri) {
        if (q.pagina > 0)
            EXPECT_EQ(q.y1, 300);
    }
    // The frame of a full page ends at the rule of its last row.
    for (const auto &l : r.linee) {
        if (l.x1 == l.x2 && l.pagina == 1)
            EXPECT_EQ(l.y1, 300);
    }
}

TEST(Impaginazione, ListaUtentiConCodiceInGrassettoESenzaLineaASinistra)
{
    CaricaMessaggi(LinguaItaliano);
    Registratore r;
    const QVector<QStringList> righe = {{QStringLiteral("123"), QStringLiteral("TX"), QStringLiteral("Rossi")}};
    ASSERT_EQ(DisponiListino(r, ListinoUtenti, righe), 1);
    const int tw = 120, margine = (11000 - 75 * tw) / 2;
    // The row: bold code part, then the rest from the code part's width.
    QVector<Registratore::TestoScritto> riga;
    for (const auto &t : r.testi)
        if (t.t.contains(QStringLiteral("123")) || t.t.contains(QStringLiteral("Rossi")))
            riga << t;
    ASSERT_EQ(riga.size(), 2);
    EXPECT_EQ(riga[0].t, QStringLiteral("       123 "));
    EXPECT_TRUE(riga[0].grassetto);
    EXPECT_EQ(riga[0].x, margine);
    EXPECT_FALSE(riga[1].grassetto);
    EXPECT_EQ(riga[1].x, margine + 11 * tw);
    // Grey band over 17 characters, and a grey box behind the code and type of the row.
    ASSERT_EQ(r.riquadri.size(), 2);
    EXPECT_EQ(r.riquadri[0].x2, margine + 17 * tw + 30);
    EXPECT_EQ(r.riquadri[1].x2, margine + 17 * tw + 30);
    EXPECT_EQ(r.riquadri[1].y1, r.riquadri[0].y1 + 2 * 240);
    EXPECT_EQ(r.riquadri[1].y2, r.riquadri[1].y1 + 2 * 240);
    QVector<int> xs;
    for (const auto &l : r.linee)
        if (l.x1 == l.x2)
            xs << l.x1 - margine - 30;
    EXPECT_EQ(xs, (QVector<int>{11 * tw, 17 * tw, 33 * tw, 49 * tw, 65 * tw, 75 * tw}));
}

TEST(Impaginazione, PaginaRifiutataDalDispositivo)
{
    CaricaMessaggi(LinguaTedesco);
    Registratore r;
    r.pagineRifiutateDa = 1;
    QString errore;
    EXPECT_EQ(DisponiListino(r, ListinoEventiOdierni, Righe(40), &errore), 0);
    EXPECT_EQ(errore, msgPrintingFailed);   // in the operator's language
    CaricaMessaggi(LinguaItaliano);
}

} // namespace
