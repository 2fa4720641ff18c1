/*
 * Turns the bytes of a CSV file into user rows ready to add, and user rows back into such bytes.
 * EsaminaCsv leads the reading: TestoDaFile decodes, NonTesto may refuse the whole, SeparatoreCsv
 * picks the separator, LeggiCsv cuts the records, and each record then meets the checks in turn
 * until one fails. LeggiCsv drives Lettura, which fills the vectors it was given and stops at an
 * open quote, so that LeggiCsv can restart it further on. ScriviCsv writes the column order and
 * the apostrophe guard that EsaminaCsv expects. The registry is consulted only through the esiste
 * callback.
 */
#include "registry/importazione.h"
#include "registry/windows1252.h"

#include "util/aiuti.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSet>
#include <QStringDecoder>

namespace ztr {

namespace {

constexpr int kLunghezzaTesto = 15;

// Takes ASCII digits only; QChar::isDigit would also accept the digits of other scripts. The empty
// text needs its own test, since the loop alone would let it pass.
bool SoloCifreNonVuoto(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// tagliato is set but never cleared, so one flag gathers the outcome of several calls. A text of
// 15 characters comes back whole, one of 16 loses its last.
QString Taglia(const QString &t, bool &tagliato)
{
    if (t.size() <= kLunghezzaTesto)
        return t;
    tagliato = true;
    return t.left(kLunghezzaTesto);
}

// A field for the file: quoted when it holds the separator, a quote, a line
// break or blanks at its ends, which a reader would otherwise lose.
QString Campo(QString t)
{
    // A text that already begins with an apostrophe gets a second one, because the reader strips
    // just one: 'abc is written as ''abc and comes back as 'abc.
    if (InizioDiFormula(t) || t.startsWith(QLatin1Char('\'')))
        t.prepend(QLatin1Char('\''));
    const bool quota = t.contains(QLatin1Char(';')) || t.contains(QLatin1Char(','))
        || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r')) || t != t.trimmed();
    if (!quota)
        return t;
    QString q = t;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b". In the other
    // order the outer quotes would be doubled too.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QString TestoDaFile(const QByteArray &dati)
{
    // After the mark the text counts as UTF-8 whatever follows: invalid bytes become U+FFFD, which
    // NonTesto looks for, and Windows-1252 is not tried.
    if (dati.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(dati.mid(3));
    // Stateless makes a sequence cut off at the end of the data an error; otherwise the decoder
    // would hold it back for a next call. hasError means something only once the decoding has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8(dati);
    return utf8.hasError() ? DaWindows1252(dati) : t;
}

QChar SeparatoreCsv(const QString &testo)
{
    int puntiEVirgola = 0, virgole = 0;
    bool tra = false;
    for (const QChar c : testo) {
        // A doubled quote inside a quoted field flips tra twice and so changes nothing.
        if (c == QLatin1Char('"'))
            tra = !tra;
        else if (!tra && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!tra && c == QLatin1Char(';'))
            ++puntiEVirgola;
        else if (!tra && c == QLatin1Char(','))
            ++virgole;
    }
    // The comma needs a strict majority: a,b;c,d has two against one and gives the comma, while
    // a,b;c is a tie and gives the semicolon.
    return virgole > puntiEVirgola ? QLatin1Char(',') : QLatin1Char(';');
}

namespace {

// Reads records from position da of the text, line riga; stops at the end or
// where a quote opened in a record is still open at the end: then *aperto is
// the record's first position and line.
struct Lettura {
    const QString &testo;
    QChar separatore;
    QVector<QStringList> &record;
    QVector<int> *righe;

    // Walks the characters with two flags: tra while inside quotes, quotato once the field has had
    // quotes, even after they close. A record is stored only when complete, so an open one leaves
    // nothing in record. *aperto and *rigaAperta are written only when the result is false.
    bool Leggi(qsizetype da, int riga, qsizetype *aperto, int *rigaAperta)
    {
        QStringList campi;
        QString campo;
        bool tra = false, quotato = false;
        bool suPiuRighe = false;   // the quoted field holds a line break
        int inizio = riga;
        qsizetype inizioPos = da;
        auto chiudiCampo = [&] {
            campi << (quotato ? campo : campo.trimmed());
            campo.clear();
            quotato = suPiuRighe = false;
        };
        auto chiudiRecord = [&] {
            chiudiCampo();
            // A line of blanks gives one empty field and is skipped together with its line number,
            // which keeps record and righe the same length. A lone separator gives two fields and
            // stays.
            const bool vuoto = campi.size() == 1 && campi[0].isEmpty();
            if (!vuoto) {
                record << campi;
                if (righe)
                    *righe << inizio;
            }
            campi.clear();
        };
        const qsizetype n = testo.size();
        for (qsizetype i = da; i < n; ++i) {
            const QChar c = testo[i];
            if (tra) {
                if (c == QLatin1Char('"')) {
                    // Two quotes in a row stand for one: "a""b" yields a"b. The extra step passes
                    // over the second, which would otherwise close the field.
                    if (i + 1 < n && testo[i + 1] == QLatin1Char('"')) {
                        campo += c;
                        ++i;
                    } else {
                        tra = false;
                    }
                } else {
                    if (c == QLatin1Char('\n')) {
                        ++riga;
                        suPiuRighe = true;
                    }
                    campo += c;
                }
            } else if (c == QLatin1Char('"') && campo.trimmed().isEmpty() && !quotato) {
                // A quote opens a field only when nothing but blanks came before it, and those
                // blanks are dropped. In ab"c the quote is plain text.
                tra = quotato = true;
                campo.clear();
            } else if (c == separatore) {
                chiudiCampo();
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (c == QLatin1Char('\r') && i + 1 < n && testo[i + 1] == QLatin1Char('\n'))
                    ++i;
                chiudiRecord();
                // Blank lines pass here too, so riga follows the lines of the file and not the
                // number of records.
                inizio = ++riga;
                inizioPos = i + 1;
            } else if (!quotato) {
                campo += c;
            } else if (suPiuRighe && !c.isSpace()) {
                // Text after a quote that closed rows later: the quote that
                // opened the field was a stray one.
                tra = true;
                // Leaving with tra set gives the same outcome as a quote still open at the end of
                // the text.
                break;
            }
        }
        if (tra) {
            *aperto = inizioPos;
            *rigaAperta = inizio;
            return false;
        }
        // The last row may lack a line break and is closed here; after a final break nothing is
        // pending and no record is added.
        if (!campo.isEmpty() || !campi.isEmpty() || quotato)
            chiudiRecord();
        return true;
    }
};

// Records read again after an open quote; past them the rest of the text
// is one open record (a guard against a text made to be read many times).
constexpr int RiletturaMassime = 100;

} // namespace

QVector<QStringList> LeggiCsv(const QString &testo, QChar separatore, QVector<int> *righe,
                              QVector<std::pair<int, QString>> *aperte)
{
    QVector<QStringList> record;
    Lettura l{testo, separatore, record, righe};
    qsizetype da = 0;
    int riga = 1;
    for (int volte = 0;; ++volte) {
        qsizetype aperto = 0;
        int rigaAperta = 0;
        if (l.Leggi(da, riga, &aperto, &rigaAperta))
            break;
        // The open record ends with its first line; the next line starts anew.
        qsizetype fine = aperto;
        while (fine < testo.size() && testo[fine] != QLatin1Char('\n') && testo[fine] != QLatin1Char('\r'))
            ++fine;
        if (aperte) {
            const QString primaRiga = testo.mid(aperto, fine - aperto);
            aperte->push_back({rigaAperta, primaRiga.section(separatore, 0, 0).trimmed()});
        }
        if (fine < testo.size() && testo[fine] == QLatin1Char('\r') && fine + 1 < testo.size()
            && testo[fine + 1] == QLatin1Char('\n'))
            ++fine;
        if (fine >= testo.size() || volte == RiletturaMassime)
            break;
        // fine stands on the last character of the break, the LF of a CR LF, so the next round
        // does not begin with a false empty line. da and riga must move together or the reported
        // lines drift.
        da = fine + 1;
        riga = rigaAperta + 1;
    }
    return record;
}

bool NonTesto(const QByteArray &dati, const QString &testo)
{
    if (dati.contains('\0'))
        return true;
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        const bool controllo = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        if ((controllo && u != '\t' && u != '\n' && u != '\r' && u != '\f') || u == 0xFFFD)
            return true;
    }
    return false;
}

EsitoImportazione EsaminaCsv(const QByteArray &dati,
                             const std::function<bool(const QString &, const QString &)> &esiste)
{
    EsitoImportazione esito;
    const QString testo = TestoDaFile(dati);
    if (NonTesto(dati, testo)) {
        esito.nonTesto = true;
        return esito;
    }
    QVector<int> righe;
    QVector<std::pair<int, QString>> aperte;
    const QVector<QStringList> record = LeggiCsv(testo, SeparatoreCsv(testo), &righe, &aperte);
    for (const auto &[riga, codice] : aperte)
        esito.scartate.push_back({riga, codice, Scarto::VirgoletteAperte});
    QSet<QString> visti;   // code + type of the rows taken so far
    visti.reserve(record.size());
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QStringList &f = record[i];
        // Rows may be short: a missing column reads as empty, so a row with the code alone is
        // accepted.
        auto campo = [&](int k) {
            const QString t = k < f.size() ? f[k] : QString();
            return t.startsWith(QLatin1Char('\'')) ? t.mid(1) : t;
        };
        const QString scritto = campo(0);
        QString tipo = campo(1).toUpper();
        // A first row without a digit in its code is a header.
        if (i == 0 && tipo != QLatin1String("TX") && tipo != QLatin1String("DKS")
            && !scritto.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
            // The row ScriviCsv puts first passes this test, as its type reads TIPO and Codice has
            // no digit.
            esito.intestazione = true;
            continue;
        }
        const int riga = righe[i];
        auto scarta = [&](Scarto m) { esito.scartate.push_back({riga, scritto, m}); };
        if (tipo.isEmpty())
            tipo = QStringLiteral("TX");   // as the code entry preselects
        if (!SoloCifreNonVuoto(scritto)) {
            scarta(Scarto::CodiceNonValido);
            continue;
        }
        const QString codice = TogliZeriIniziali(scritto);
        if (codice.isEmpty() || codice == QLatin1String("0")) {
            scarta(Scarto::CodiceNonValido);
            continue;
        }
        if (tipo != QLatin1String("TX") && tipo != QLatin1String("DKS")) {
            scarta(Scarto::TipoSconosciuto);
            continue;
        }
        const qint64 limite = tipo == QLatin1String("TX") ? MassimoCodiceTX : MassimoCodiceDKS;
        // The length is tested first: no limit has more than nine digits, and toLongLong gives 0
        // for a number it cannot hold, which would pass as small.
        if (codice.size() > 9 || codice.toLongLong() > limite) {
            scarta(Scarto::CodiceTroppoGrande);
            continue;
        }
        // A line feed occurs neither in the digits nor in the type, so different pairs cannot give
        // the same key.
        const QString chiave = codice + QLatin1Char('\n') + tipo;
        if (visti.contains(chiave) || (esiste && esiste(codice, tipo))) {
            scarta(Scarto::GiaPresente);
            continue;
        }
        visti.insert(chiave);
        bool tagliato = false;
        RigaUtente u;
        u.Codice = codice;
        u.Tipo = tipo;
        u.Cognome = Taglia(campo(2), tagliato);
        u.Nome = Taglia(campo(3), tagliato);
        u.Note = Taglia(campo(4), tagliato);
        if (tagliato)
            esito.tagliate << riga;
        esito.daAggiungere << u;
    }
    // The rows with open quotes were put in before all others, hence the sort by line; without
    // them the list is in order already.
    if (!aperte.isEmpty())
        std::stable_sort(esito.scartate.begin(), esito.scartate.end(),
                         [](const RigaScartata &a, const RigaScartata &b) { return a.riga < b.riga; });
    return esito;
}

QByteArray ScriviCsv(const QVector<RigaUtente> &utenti)
{
    QString t = QStringLiteral("Codice;Tipo;Cognome;Nome;Note\r\n");
    for (const RigaUtente &u : utenti)
        t += Campo(u.Codice) + QLatin1Char(';') + Campo(u.Tipo) + QLatin1Char(';') + Campo(u.Cognome)
             + QLatin1Char(';') + Campo(u.Nome) + QLatin1Char(';') + Campo(u.Note) + QStringLiteral("\r\n");
    return "\xEF\xBB\xBF" + t.toUtf8();
}

} // namespace ztr
