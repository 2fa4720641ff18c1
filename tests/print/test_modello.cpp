// The grid model built from a listing description.
#include "lang/messaggi.h"
#include "events/listini.h"
#include "registry/listini.h"
#include "print/modello.h"

#include <QFont>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ztr;

namespace {

TEST(Modello, ColonneEIntestazioniDallaDescrizione)
{
    CaricaMessaggi(LinguaInglese);
    ModelloListino m(ListinoEventiOdierni);
    ASSERT_EQ(m.columnCount(), 9);
    // The expected headings are in column order and are read after the language is loaded, so both
    // sides of the comparison use English.
    const QStringList attese = {msgNr, msgType, msgUserSurname, msgUserFirstName, msgCh,
                                msgChDis, msgDate2, msgTime, msgZtrDis};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), attese[c]) << c;
    EXPECT_TRUE(m.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    ModelloListino u(ListinoUtenti);
    EXPECT_EQ(u.columnCount(), 6);
    EXPECT_EQ(u.headerData(5, Qt::Horizontal).toString(), msgTruncatedCode);
    // The mask drops the vertical part of the alignment, leaving only the horizontal rule to
    // compare.
    const auto allineamento = [&](int c) {
        return Qt::Alignment(m.data(m.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>()) & Qt::AlignHorizontal_Mask;
    };
    // A cell index is valid only if its row exists, so one empty row is added before asking for
    // alignments.
    m.ImpostaNumeroRighe(1);
    EXPECT_EQ(allineamento(0), Qt::AlignRight);
    EXPECT_EQ(allineamento(1), Qt::AlignHCenter);
    EXPECT_EQ(allineamento(2), Qt::AlignLeft);
}

TEST(Modello, RigheDiUnaGrigliaDiMisuraFissa)
{
    ModelloListino m(ListinoEventiOdierni);
    m.ImpostaNumeroRighe(3);
    EXPECT_EQ(m.rowCount(), 3);
    // A row may have fewer values than columns; the cells left out read as empty, as column 8 does
    // below.
    EXPECT_TRUE(m.ImpostaRiga(2, {QStringLiteral("7"), QStringLiteral("TX")}));
    // With three rows, 2 is the last valid index; 3 and -1 are refused and add no row.
    EXPECT_FALSE(m.ImpostaRiga(3, {QStringLiteral("8")}));
    EXPECT_FALSE(m.ImpostaRiga(-1, {QStringLiteral("8")}));
    EXPECT_EQ(m.Testo(2, 1), QStringLiteral("TX"));
    EXPECT_EQ(m.Testo(2, 8), QString());
    // Growing the grid keeps the rows already filled.
    m.ImpostaNumeroRighe(5);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.Testo(2, 0), QStringLiteral("7"));
    m.ImpostaNumeroRighe(2);
    EXPECT_EQ(m.rowCount(), 2);
    m.ImpostaRiga(0, {QStringLiteral("1")});
    // Svuota clears the texts but keeps the number of rows.
    m.Svuota();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.Testo(0, 0), QString());
}

TEST(Modello, ModificaInLuogoTagliataAllaLarghezza)
{
    ModelloListino m(ListinoUtenti);
    m.ImpostaRighe({{QStringLiteral("1"), QStringLiteral("TX")}});
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 2), QStringLiteral("Rossi")));
    // Before this call the cell is neither flagged editable nor accepts setData.
    m.ImpostaModificabile(true, true);
    // Attached after the refused edit, so it counts only what follows.
    QSignalSpy spia(&m, &ModelloListino::CellaModificata);
    // Twenty letters go into a 15-wide column: the model stores the cut text, and the signal's
    // third argument carries that, not what was typed.
    EXPECT_TRUE(m.setData(m.index(0, 2), QStringLiteral("Abcdefghijklmnopqrst")));
    EXPECT_EQ(m.Testo(0, 2), QStringLiteral("Abcdefghijklmno"));
    ASSERT_EQ(spia.size(), 1);
    EXPECT_EQ(spia[0][2].toString(), QStringLiteral("Abcdefghijklmno"));
    // Setting the text already stored still returns true.
    EXPECT_TRUE(m.setData(m.index(0, 2), QStringLiteral("Abcdefghijklmno")));
    EXPECT_EQ(spia.size(), 1);   // unchanged text: no signal
}

} // namespace
