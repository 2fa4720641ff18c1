// Listings printed to PDF and read back with poppler's tools.
#include "lang/messaggi.h"
#include "events/listini.h"
#include "registry/listini.h"
#include "print/stampa.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFont>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ztr;

namespace {

// Runs one of the command-line tools and hands back its standard output, decoded as UTF-8. A tool
// that cannot be started or is still running after 60 seconds gives an empty string, and the exit
// code is not looked at, so a failed run shows up as missing text in the caller's checks.
QString Esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool Poppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The row number goes into the first cell and also into the surname: row 7 is "Rossi7". The
// surname is what the tests search for in the printed text to tell which rows came out and in what
// order.
QVector<QStringList> Eventi(int n)
{
    QVector<QStringList> v;
    for (int i = 1; i <= n; ++i)
        v << QStringList{QString::number(i), QStringLiteral("TX"), QStringLiteral("Rossi%1").arg(i),
                         QStringLiteral("Mario"), QStringLiteral("A"), QStringLiteral(" "),
                         QStringLiteral("05-03-2004"), QStringLiteral("09:15:00"), QStringLiteral(" ")};
    return v;
}

// The EXPECT reports the error text here, and the returned flag lets the caller stop with
// ASSERT_TRUE. The writer is local, so it is destroyed on return, before a poppler tool opens the
// file.
bool Scrivi(const QString &file, const DescrizioneListino &d, const QVector<QStringList> &righe, int *pagine = nullptr)
{
    QPdfWriter w(file);
    w.setPageSize(QPageSize(QPageSize::A4));
    QString errore;
    const bool ok = StampaListino(&w, d, righe, &errore, pagine);
    EXPECT_TRUE(ok) << errore.toStdString();
    return ok;
}

// Without a "Pages:" line the result is -1, which cannot equal a real page count, so a missing or
// unreadable file fails the comparison.
int Pagine(const QString &file)
{
    const QString info = Esegui(QStringLiteral("pdfinfo"), {file});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList TestoPagine(const QString &file)
{
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page, and
    // skipping empty parts drops the piece after the last one. With -layout the cells of a row
    // stay on one line, which the row patterns rely on.
    return Esegui(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
        .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

TEST(Pdf, IlCarattereDeiListiniEUnMonospaziato)
{
    QFont f(FamigliaListini());
    f.setPixelSize(200);
    // QFontInfo describes the font really picked, not the one asked for. If the family were
    // missing and Qt substituted another, the name would differ here.
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(QFontInfo(f).fixedPitch());
}

TEST(Pdf, TitoloSoloSullaPrimaPaginaIntestazioniEPiediSuOgnuna)
{
    if (!Poppler())
        GTEST_SKIP() << "poppler-utils not installed";
    CaricaMessaggi(LinguaInglese);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("eventi.pdf"));
    int pagine = 0;
    ASSERT_TRUE(Scrivi(file, ListinoEventiOdierni, Eventi(120), &pagine));
    // Three pages guarantee a page that is neither first nor last.
    ASSERT_GE(pagine, 3);
    EXPECT_EQ(Pagine(file), pagine);
    const QStringList testi = TestoPagine(file);
    ASSERT_EQ(testi.size(), pagine);
    QStringList ordine;
    for (int p = 0; p < pagine; ++p) {
        EXPECT_EQ(testi[p].contains(QStringLiteral("LAST EVENTS")), p == 0) << p;
        EXPECT_TRUE(testi[p].contains(QRegularExpression(QStringLiteral("N°\\s+Type\\s+User\\s+User")))) << p;
        EXPECT_TRUE(testi[p].contains(QRegularExpression(QStringLiteral("Surname\\s+First name")))) << p;
        EXPECT_TRUE(testi[p].contains(QStringLiteral("Page %1").arg(p + 1))) << p;
        // Surnames are collected page by page into one list, so a row lost, repeated or moved at a
        // page break shows up as a wrong size or a wrong number in the checks after the loop.
        for (const auto &m : QRegularExpression(QStringLiteral("Rossi(\\d+)")).globalMatch(testi[p]))
            ordine << m.captured(1);
    }
    ASSERT_EQ(ordine.size(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(ordine[i], QString::number(i + 1));
    EXPECT_TRUE(Esegui(QStringLiteral("pdffonts"), {file}).contains(QStringLiteral("LiberationMono")));
}

TEST(Pdf, NessunaPaginaInPiuQuandoIlSaltoCadeSullUltimaRiga)
{
    if (!Poppler())
        GTEST_SKIP() << "poppler-utils not installed";
    CaricaMessaggi(LinguaItaliano);
    // The largest row count that fills exactly one page.
    int piena = 0;
    // Rows are added one at a time until a second page appears. If 61 rows were the first to need
    // two pages, piena would become 60 and the loop would end.
    for (int n = 1; n < 200 && !piena; ++n) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        QPdfWriter w(&b);
        w.setPageSize(QPageSize(QPageSize::A4));
        int pagine = 0;
        ASSERT_TRUE(StampaListino(&w, ListinoUltimiEventi, Eventi(n), nullptr, &pagine));
        if (pagine == 2)
            piena = n - 1;
    }
    // A zero here would mean that no count below 200 reached page two.
    ASSERT_GT(piena, 10);
    QTemporaryDir dir;
    const QString una = dir.filePath(QStringLiteral("una.pdf")), due = dir.filePath(QStringLiteral("due.pdf"));
    ASSERT_TRUE(Scrivi(una, ListinoUltimiEventi, Eventi(piena)));
    ASSERT_TRUE(Scrivi(due, ListinoUltimiEventi, Eventi(piena + 1)));
    EXPECT_EQ(Pagine(una), 1);
    EXPECT_EQ(Pagine(due), 2);
    const QStringList testi = TestoPagine(due);
    ASSERT_EQ(testi.size(), 2);
    EXPECT_TRUE(testi[1].contains(QStringLiteral("Rossi%1").arg(piena + 1)));
    EXPECT_FALSE(testi[1].contains(QStringLiteral("ULTIMI EVENTI")));
    EXPECT_TRUE(testi[1].contains(QStringLiteral("Pagina 2")));
}

TEST(Pdf, ListaUtentiConLaRigaComposta)
{
    if (!Poppler())
        GTEST_SKIP() << "poppler-utils not installed";
    CaricaMessaggi(LinguaItaliano);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("utenti.pdf"));
    ASSERT_TRUE(Scrivi(file, ListinoUtenti, {{QStringLiteral("123"), QStringLiteral("TX"), QStringLiteral("Rossi"),
                                              QStringLiteral("Mario"), QStringLiteral("Scala B"), QStringLiteral("23")}}));
    // value(0) gives an empty string when no page was read, so the checks fail instead of indexing
    // past the end.
    const QString testo = TestoPagine(file).value(0);
    EXPECT_TRUE(testo.contains(QStringLiteral("LISTA UTENTI")));
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("123\\s+TX\\s+Rossi\\s+Mario\\s+Scala B\\s+23"))));
    EXPECT_TRUE(testo.contains(QStringLiteral("Pagina 1")));
}

TEST(Pdf, DispositivoCheNonSiApre)
{
    CaricaMessaggi(LinguaFrancese);
    QPdfWriter w(QStringLiteral("/nonexistent-folder/x.pdf"));
    QString errore;
    EXPECT_FALSE(StampaListino(&w, ListinoEventiOdierni, Eventi(1), &errore));
    EXPECT_EQ(errore, msgPrintingFailed);   // in the operator's language
    // The messages are shared by the whole process, so Italian is put back for the tests that run
    // later.
    CaricaMessaggi(LinguaItaliano);
}

} // namespace
