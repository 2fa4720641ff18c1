/*
 * Checks the finished manuals by loading the PDFs and searching their text, then checks the tool
 * that builds such files. For the tool, a test writes HTML sources into a temporary folder with
 * Scrivi, runs it as a separate process with Esegui, and reads the result at Pdf. The fixture
 * makes new folders for each test, so a PDF found there comes from that test's own runs.
 */
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ztr;

namespace {

// Line breaks and runs of spaces become one space, so a phrase broken over two lines, or over two
// pages, is still found.
QString Testo(QPdfDocument &doc)
{
    QString t;
    for (int i = 0; i < doc.pageCount(); ++i)
        t += doc.getAllText(i).text() + QLatin1Char('\n');
    return t.simplified();
}

QString Manuale(int n)
{
    return QStringLiteral(ZTR_MANUALI_DIR "/guida%1.pdf").arg(n);
}

TEST(Manuali, TreDocumentiDiPiuPagine)
{
    // Guide 2 is compared with the message table itself, so a reworded message fails here until
    // the manual carries the new text. The ampersands of those messages are taken out first; the
    // one in &IC of guide 3 is part of the text and has to stay.
    const struct {
        int n;
        QStringList contiene;
    } casi[] = {
        {1, {QStringLiteral("ZTR 710"), QStringLiteral("VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -"),
             QStringLiteral("9600"), QStringLiteral("WIEGAND 37 BIT HID D10302"), QStringLiteral("RTS"),
             QStringLiteral("Hardware instructions")}},
        {2, {TogliAmpersand(TestoMessaggio(&msgZtrSoftwareInstructions710, LinguaItaliano)),
             TogliAmpersand(TestoMessaggio(&msgZtrSoftwareInstructions710, LinguaInglese)),
             TogliAmpersand(TestoMessaggio(&msgHolidayProgramming, LinguaItaliano)),
             TogliAmpersand(TestoMessaggio(&msgHolidayProgramming, LinguaInglese)),
             TogliAmpersand(TestoMessaggio(&msgReadingInterfaceSettings, LinguaInglese))}},
        {3, {QStringLiteral("ZTR 720"), QStringLiteral("&IC"), QStringLiteral("J1")}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.n);
        ASSERT_TRUE(QFileInfo::exists(Manuale(c.n)));
        EXPECT_GT(QFileInfo(Manuale(c.n)).size(), 20000);
        QPdfDocument doc;
        ASSERT_EQ(doc.load(Manuale(c.n)), QPdfDocument::Error::None);
        EXPECT_EQ(doc.status(), QPdfDocument::Status::Ready);
        EXPECT_GE(doc.pageCount(), 4);
        const QString testo = Testo(doc);
        for (const QString &s : c.contiene)
            EXPECT_TRUE(testo.contains(s)) << s.toStdString();
        // These marks open a variable and a directive; one left in the text means that it was not
        // replaced.
        EXPECT_FALSE(testo.contains(QStringLiteral("{{")));
        EXPECT_FALSE(testo.contains(QStringLiteral("<!--")));
    }
}

// The tool on a source folder of its own: variables, includes, messages and
// a picture slot that is filled only when its PNG exists.
class Strumento : public ::testing::Test {
protected:
    // Gives the tool's exit code, or -1 when it does not start, crashes or takes more than 60
    // seconds.
    int Esegui()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZTR_MANUALI_TOOL), {sorgenti.path(), uscita.path()});
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    void Scrivi(const QString &nome, const QByteArray &testo)
    {
        QDir(sorgenti.path()).mkpath(QFileInfo(nome).path());
        QFile f(sorgenti.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }
    QString Pdf() const { return uscita.filePath(QStringLiteral("guida9.pdf")); }
    QTemporaryDir sorgenti, uscita;
};

TEST_F(Strumento, DirettiveEFigure)
{
    // The title uses NOME ahead of the #set that gives its value, and the title check below still
    // expects Prova Z.
    Scrivi(QStringLiteral("guida9.html"),
           "<html><head><title>{{NOME}}</title></head><body><!--#set NOME=Prova Z-->"
           "<h1>{{NOME}}</h1><p>{{en:msgQuit}}</p><!--#include parti/altro.html-->"
           "<!--#figura foto.png|Didascalia della foto--></body></html>");
    Scrivi(QStringLiteral("parti/altro.html"), "<p>Testo incluso</p>");
    ASSERT_EQ(Esegui(), 0);
    QPdfDocument doc;
    ASSERT_EQ(doc.load(Pdf()), QPdfDocument::Error::None);
    const QString testo = Testo(doc);
    EXPECT_TRUE(testo.contains(QStringLiteral("Prova Z")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Quit")));
    EXPECT_FALSE(testo.contains(QStringLiteral("&Quit")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Testo incluso")));
    // There is no foto.png yet: the slot vanishes with its caption, and the run still ends with 0.
    EXPECT_FALSE(testo.contains(QStringLiteral("Didascalia")));
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Prova Z"));
    const qint64 senza = QFileInfo(Pdf()).size();
    doc.close();

    QImage foto(300, 200, QImage::Format_RGB32);
    // Random pixels hardly compress: 300 x 200 at three bytes each is 180000 bytes, so the growth
    // shows even after packing. A plain colour would shrink to almost nothing and miss the margin
    // of 30000.
    for (int y = 0; y < foto.height(); ++y)
        for (int x = 0; x < foto.width(); ++x)
            foto.setPixel(x, y, QRandomGenerator::global()->generate());
    ASSERT_TRUE(QDir(sorgenti.path()).mkpath(QStringLiteral("immagini")));
    ASSERT_TRUE(foto.save(sorgenti.filePath(QStringLiteral("immagini/foto.png"))));
    ASSERT_EQ(Esegui(), 0);
    ASSERT_EQ(doc.load(Pdf()), QPdfDocument::Error::None);
    EXPECT_TRUE(Testo(doc).contains(QStringLiteral("Didascalia della foto")));
    EXPECT_GT(QFileInfo(Pdf()).size(), senza + 30000);   // the noise picture is embedded
}

TEST_F(Strumento, ErroriFermanoLaCostruzione)
{
    Scrivi(QStringLiteral("guida9.html"), "<html><body>{{it:msgNonEsiste}}</body></html>");
    EXPECT_NE(Esegui(), 0);
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
    // Writing truncates the earlier source, so the missing include is the one error left.
    Scrivi(QStringLiteral("guida9.html"), "<html><body><!--#include manca.html--></body></html>");
    EXPECT_NE(Esegui(), 0);
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
}

} // namespace
