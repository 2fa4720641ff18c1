#include <gtest/gtest.h>

#include "support/simulatore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using ztr::test::Simulatore;

namespace {

// The three lines the simulator answers by default; most tests compare against them byte for byte.
const std::string kBanner = "VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -";
const std::string kConfig = "WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1";
const std::string kVersion = "VERSION 1.3 ZTR710";

// Builds the expected answer, each line ended by CR LF. An empty configuration still gives an
// empty line, while a null version leaves its line out altogether.
std::string risposta(const std::string &banner, const std::string &config,
                     const std::string *version)
{
    std::string r = banner + "\r\n" + config + "\r\n";
    if (version) r += *version + "\r\n";
    return r;
}

// The program's side of the link, opened raw like a serial port.
class Porta {
public:
    explicit Porta(const QString &dispositivo)
    {
        // O_NOCTTY keeps the device from becoming the controlling terminal of the test. O_NONBLOCK
        // keeps read from hanging, so the time limit in leggi is the one that counts.
        fd_ = ::open(dispositivo.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        termios t {};
        tcgetattr(fd_, &t);
        // Raw mode turns off echo and the translation of CR and LF. Without it the bytes would
        // come through changed, and the simulator would get its own output back.
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd_, TCSANOW, &t);
        // Throws away input still waiting from before, so reading starts with what is sent after
        // the opening.
        tcflush(fd_, TCIFLUSH);
    }
    ~Porta() { if (fd_ >= 0) ::close(fd_); }
    bool aperta() const { return fd_ >= 0; }

    // A short write fails the test, because half a query would make the later checks misleading.
    void scrivi(const std::string &s) { ASSERT_EQ(::write(fd_, s.data(), s.size()), ssize_t(s.size())); }

    // Reads exactly n bytes, at most `pezzo` per read; the limit only stops a
    // broken simulator from hanging the test.
    std::string leggi(size_t n, size_t pezzo = 4096, int limiteMs = 10000)
    {
        std::string r;
        char buf[4096];
        while (r.size() < n) {
            pollfd p {fd_, POLLIN, 0};
            // The limit applies to each wait for data, not to the whole read.
            if (::poll(&p, 1, limiteMs) <= 0) break;
            // Never asks for more than is still missing, so bytes beyond n stay in the line for
            // the next call. The check in nienteAltro depends on this.
            ssize_t k = ::read(fd_, buf, std::min({pezzo, n - r.size(), sizeof buf}));
            if (k < 0 && errno == EAGAIN) continue;
            // End of file or an error returns what has arrived so far, and the caller sees it as a
            // short string.
            if (k <= 0) break;
            r.append(buf, size_t(k));
        }
        return r;
    }

private:
    int fd_ = -1;
};

// Sends one marker byte and expects it to be the next byte read: proves that
// nothing else was waiting in between.
void nienteAltro(Simulatore &sim, Porta &porta)
{
    // 33 is the code of "!". Any byte sent earlier and not expected would be read in its place.
    sim.comando("char 33");
    EXPECT_EQ(porta.leggi(1), "!");
}

} // namespace

TEST(Identificazione, RispostaEsattaAllaDomanda)
{
    const std::string altroBanner = "VELMOR ELETTRONICA - ALTRO -";
    const std::string config37 = "WIEGAND 37 BIT HID CH:AB DISABLE PC";
    const std::string versione2 = "VERSIONE 2.0";
    // Each case gives start options, commands sent afterwards and the whole answer expected.
    // Options and commands are tried both apart and together, as in the last case, where a command
    // undoes an option.
    struct Caso {
        const char *nome;
        QStringList argomenti;
        QStringList comandi;
        std::string attesa;
    } casi[] = {
        {"predefinita", {}, {}, risposta(kBanner, kConfig, &kVersion)},
        {"banner errato", {"--banner", QString::fromStdString(altroBanner)}, {},
         risposta(altroBanner, kConfig, &kVersion)},
        {"senza versione", {"--no-version"}, {}, risposta(kBanner, kConfig, nullptr)},
        {"configurazione vuota", {"--empty-config"}, {}, risposta(kBanner, "", &kVersion)},
        {"opzioni", {"--config", QString::fromStdString(config37), "--version",
                     QString::fromStdString(versione2)}, {},
         risposta(kBanner, config37, &versione2)},
        {"ritardata", {"--delay-ms", "30"}, {}, risposta(kBanner, kConfig, &kVersion)},
        {"comandi", {},
         {"banner " + QString::fromStdString(altroBanner), "config " + QString::fromStdString(config37),
          "version " + QString::fromStdString(versione2)},
         risposta(altroBanner, config37, &versione2)},
        {"comandi vuoti", {}, {"config", "noversion on"}, risposta(kBanner, "", nullptr)},
        {"versione ripristinata", {"--no-version"}, {"noversion off"},
         risposta(kBanner, kConfig, &kVersion)},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Simulatore sim(c.argomenti);
        ASSERT_TRUE(sim.avviato());
        for (const auto &cmd : c.comandi) {
            sim.comando(cmd);
            // Commands and the port are separate channels, so the change must be confirmed before
            // the query is written.
            ASSERT_TRUE(sim.attendi("= " + cmd.trimmed()));
        }
        Porta porta(sim.dispositivo());
        ASSERT_TRUE(porta.aperta());
        // "&IC" split across two reads, with other bytes on both sides.
        porta.scrivi("x\x01&I");
        ASSERT_TRUE(sim.attendi("< x\\x01&I"));
        // Half a query must not start an answer; the rest comes with the next write.
        EXPECT_FALSE(sim.righe().contains("IC"));
        porta.scrivi("Cz");
        ASSERT_TRUE(sim.attendi("IC"));
        EXPECT_EQ(porta.leggi(c.attesa.size()), c.attesa);
        nienteAltro(sim, porta);
    }
}

TEST(Identificazione, VersionePredefinitaAlPostoGiusto)
{
    // The program takes characters 9 to 11 of the version line.
    EXPECT_EQ(kVersion.substr(8, 3), "1.3");
}

TEST(Identificazione, OgniDomandaHaLaSuaRisposta)
{
    Simulatore sim;
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    const std::string una = risposta(kBanner, kConfig, &kVersion);
    // "&I&IC" holds one query; "&IC&IC" two.
    porta.scrivi("&I&IC&IC&IC");
    // The first "&I" is broken off by a new "&", which must still start a good query. Three
    // answers follow one another with no gaps and no fourth.
    EXPECT_EQ(porta.leggi(3 * una.size()), una + una + una);
    nienteAltro(sim, porta);
}

TEST(Righe, ComandiDaIngresso)
{
    // Codes are padded with zeros to nine digits and the fields left out become X and a dot: "R B
    // 123456789" ends in "X..". The last entry gives its length, 7, because it begins with a zero
    // byte, and its final space must be kept.
    struct Caso { const char *comando; std::string byte; } casi[] = {
        {"R A 12345 X .", "R/A-000012345X..\r\n"},
        {"K D 7 . D", "K/D-000000007.D.\r\n"},
        {"R B 123456789", "R/B-123456789X..\r\n"},
        {"R C 0", "R/C-000000000X..\r\n"},
        {"char 128", "\x80"},
        {"char 0", std::string(1, '\0')},
        {"raw R:A-000012345X..\\r\\n", "R:A-000012345X..\r\n"},
        {"raw \\x00\\xff\\\\ \\tq ", std::string("\0\xff\\ \tq ", 7)},
    };
    Simulatore sim;
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    for (const auto &c : casi) {
        SCOPED_TRACE(c.comando);
        sim.comando(c.comando);
        // Compares the bytes on the line, while the report checked next is only the simulator's
        // account of them.
        EXPECT_EQ(porta.leggi(c.byte.size()), c.byte);
        ASSERT_TRUE(sim.attendi("> "));
    }
}

TEST(Righe, ComandiErratiNonMandanoNulla)
{
    // The limits are tried just past their edge: ten digits where nine fit, and 256 where a byte
    // ends at 255. The others have a wrong, missing or unknown word.
    const char *errati[] = {"R A 1234567890", "R A 12a", "RR A 1", "R A", "char 256",
                            "char", "silent forse", "random 0", "frobnicate",
                            "script /nonexistent/file"};
    Simulatore sim;
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    for (const char *e : errati) {
        SCOPED_TRACE(e);
        sim.comando(e);
        EXPECT_TRUE(sim.attendi("! "));
        // The report of a refusal ends with the command as it was given, so it shows which one
        // failed.
        EXPECT_TRUE(sim.ultima().endsWith(e));
    }
    nienteAltro(sim, porta);
}

TEST(Silenzio, InterfacciaSpentaNonRisponde)
{
    Simulatore sim({"--silent"});
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    porta.scrivi("&IC");
    // A silent interface still reads and reports what arrives; it just does not answer.
    ASSERT_TRUE(sim.attendi("< &IC"));
    // The marker gets through even in silence, so only answers to queries are held back.
    nienteAltro(sim, porta);

    sim.comando("silent off");
    ASSERT_TRUE(sim.attendi("= silent off"));
    porta.scrivi("&IC");
    const std::string una = risposta(kBanner, kConfig, &kVersion);
    EXPECT_EQ(porta.leggi(una.size()), una);

    sim.comando("silent on");
    ASSERT_TRUE(sim.attendi("= silent on"));
    porta.scrivi("&IC");
    ASSERT_TRUE(sim.attendi("< &IC"));
    nienteAltro(sim, porta);
    // Three queries were written, and only the one sent between "off" and "on" was recognised.
    EXPECT_EQ(sim.righe().count("IC"), 1);
}

TEST(Flusso, RaffichaCompletaConLettoreLento)
{
    Simulatore sim({"--codes", "11,2222,333333", "--seed", "7"});
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    // Well beyond what the kernel holds for an unread pty (about 20 kB).
    const int n = 2000;
    sim.comando(QString("random 5000 %1").arg(n));
    // Every line is 18 bytes, so 2000 of them make 36000. The simulator must finish the run
    // without waiting for a reader.
    ASSERT_TRUE(sim.attendi("random done", 30000));

    // Nothing has been read yet, so most lines wait in the simulator; it must
    // still hear the program.
    porta.scrivi("&IC");
    ASSERT_TRUE(sim.attendi("IC"));

    const std::string una = risposta(kBanner, kConfig, &kVersion);
    // Reads at most 7 bytes at a time, which never lines up with the 18-byte lines, so they arrive
    // in pieces and must still join up.
    std::string tutto = porta.leggi(n * 18 + una.size(), 7, 20000);
    ASSERT_EQ(tutto.size(), n * 18 + una.size());
    // The query was written while lines were waiting, and its answer must come after all of them,
    // not in their midst.
    EXPECT_EQ(tutto.substr(n * 18), una);

    QRegularExpression forma("^[RK]/[A-D]-(\\d{9})X\\.\\.\\r$");
    QSet<int> codici;
    QStringList ricevute;
    for (int i = 0; i < n; ++i) {
        // Line i starts at i * 18: 17 characters up to the CR, then the LF. For i = 2 that is 36
        // to 52, with the LF at 53.
        QString riga = QString::fromLatin1(tutto.substr(i * 18, 17));
        ASSERT_EQ(tutto[i * 18 + 17], '\n') << i;
        auto m = forma.match(riga);
        ASSERT_TRUE(m.hasMatch()) << i << ": " << riga.toStdString();
        codici << m.captured(1).toInt();
        // Reports show CR and LF as written escapes, so the real CR is cut off and the escaped
        // text put in its place.
        ricevute << "> " + riga.chopped(1) + "\\r\\n";
    }
    // All three codes must turn up and no other.
    EXPECT_EQ(codici, (QSet<int>{11, 2222, 333333}));

    // The reports name the same lines in the same order.
    ASSERT_TRUE(sim.attendi("> VERSION"));
    // The version line ends the answer, so once it is reported the reports of all earlier lines
    // are in. The filter leaves out those of the answer itself.
    QStringList inviate = sim.righe().filter(QRegularExpression("^> [RK]/"));
    EXPECT_EQ(inviate, ricevute);
}

TEST(Porta, RiaperturaDopoChiusura)
{
    Simulatore sim;
    const std::string una = risposta(kBanner, kConfig, &kVersion);
    // The simulator has to survive the closing of the port and serve the next opening. The line
    // left unread in one round must not show up before the banner in the next.
    for (int giro = 0; giro < 3; ++giro) {
        SCOPED_TRACE(giro);
        Porta porta(sim.dispositivo());
        ASSERT_TRUE(porta.aperta());
        porta.scrivi("&IC");
        EXPECT_EQ(porta.leggi(una.size()), una);
        // Left unread at close.
        sim.comando("R A 1");
        ASSERT_TRUE(sim.attendi("> R/A"));
    }
    // The way the program opens it.
    for (int giro = 0; giro < 3; ++giro) {
        SCOPED_TRACE(giro);
        QSerialPort sp(sim.dispositivo());
        sp.setBaudRate(9600);
        ASSERT_TRUE(sp.open(QIODevice::ReadWrite)) << sp.errorString().toStdString();
        sp.clear();
        sp.write("&IC");
        QByteArray r;
        // Data may come in several pieces, so it is gathered until the whole answer is there or 5
        // seconds pass without any.
        while (r.size() < qsizetype(una.size()) && sp.waitForReadyRead(5000))
            r += sp.readAll();
        EXPECT_EQ(r.toStdString(), una);
        sp.close();
    }
    EXPECT_EQ(sim.processo().state(), QProcess::Running);
}

TEST(Avvio, CollegamentoSimbolicoEFineConSegnale)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("ztrcom");
    // Leaves a link that points to nothing, as a run cut short might. The simulator must replace
    // it with its own.
    ASSERT_TRUE(QFile::link(dir.filePath("vecchio-inesistente"), link));
    Simulatore sim({"--link", link});
    ASSERT_TRUE(sim.avviato());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.dispositivo());
    {
        Porta porta(link);
        ASSERT_TRUE(porta.aperta());
        sim.comando("K B 42 . D");
        EXPECT_EQ(porta.leggi(18), "K/B-000000042.D.\r\n");
    }
    // The port was closed at the end of the block above, so the simulator is ended with nobody on
    // the line.
    EXPECT_TRUE(sim.termina());
    // exists() follows the link and is false for a dangling one, so isSymLink() is needed to show
    // that the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

TEST(Avvio, NonSostituisceUnFileVero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dati");
    f.close();
    Simulatore sim({"--link", path});
    // With a real file in the place of the link the simulator must not start, and the four bytes
    // of "dati" must still be there.
    EXPECT_FALSE(sim.avviato());
    EXPECT_EQ(QFileInfo(path).size(), 4);
}

TEST(Script, FileDiComandi)
{
    QTemporaryDir dir;
    // Writes a file in the temporary folder and returns its full path. The file is closed when the
    // lambda ends, so a script is complete before it is used.
    auto scrivi = [&](const QString &nome, const QByteArray &testo) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
        return f.fileName();
    };
    const QString interno = scrivi("interno.txt", "K B 2\nsleep 1\n");
    // The outer script calls the inner one in the middle, so the order of the output shows that it
    // goes back to where it left off. Comments and blank lines send nothing.
    const QString esterno = scrivi("esterno.txt",
        "# commento\n\nR A 1\nscript " + interno.toLocal8Bit() + "\nchar 65\n");
    const QStringList inviate = {"> R/A-000000001X..\\r\\n", "> K/B-000000002X..\\r\\n", "> A"};

    // At start: the port is not open yet, so follow the reports.
    Simulatore sim({"--script", esterno});
    for (const auto &r : inviate) ASSERT_TRUE(sim.attendi(r));

    // From stdin: a script runs to its end before the next command.
    Porta porta(sim.dispositivo());
    ASSERT_TRUE(porta.aperta());
    sim.comando("script " + esterno);
    sim.comando("R D 3");
    // "char 65" sends a bare A with no line end, so the line of the next command follows it
    // directly: "AR/D-". That line comes last because the script must finish first.
    const std::string attesa = "R/A-000000001X..\r\nK/B-000000002X..\r\nAR/D-000000003X..\r\n";
    EXPECT_EQ(porta.leggi(attesa.size()), attesa);

    // "quit" must stop the script at once, so the line after it is never sent.
    scrivi("fine.txt", "quit\nR A 9\n");
    sim.comando("script " + dir.filePath("fine.txt"));
    EXPECT_TRUE(sim.processo().waitForFinished(5000));
    EXPECT_EQ(sim.processo().exitCode(), 0);
    EXPECT_FALSE(sim.righe().contains("> R/A-000000009X..\\r\\n"));
}

TEST(Script, FineIngresso)
{
    const std::string una = risposta(kBanner, kConfig, &kVersion);
    Simulatore resta;
    resta.processo().write("echo ultimo\n");
    // Closing the input does not end the simulator by default; it goes on answering on the port.
    resta.processo().closeWriteChannel();
    ASSERT_TRUE(resta.attendi("= echo ultimo"));
    Porta porta(resta.dispositivo());
    porta.scrivi("&IC");
    EXPECT_EQ(porta.leggi(una.size()), una);

    // With this option the end of input ends the process, but only after the last command has been
    // carried out.
    Simulatore esce({"--exit-on-eof"});
    esce.processo().write("echo fine\n");
    esce.processo().closeWriteChannel();
    EXPECT_TRUE(esce.processo().waitForFinished(5000));
    EXPECT_TRUE(esce.attendi("= echo fine"));
}
