#pragma once
// Users in and out of CSV files: one user a row, the fields code; type;
// surname; first name; notes. Reading takes UTF-8 (with or without a
// byte-order mark) or Windows-1252, ";" or "," as separator, quotes in the
// usual way, and an optional header row. The import rules are those of the
// code entry: digits only, the limit of the type, code and type unique, texts
// cut at 15 characters.
#include "registry/righe.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

namespace ztr {

inline constexpr qint64 MassimoCodiceTX = 251658239;
inline constexpr qint64 MassimoCodiceDKS = 999999;

// The text of a file: UTF-8 when it has the mark or decodes cleanly, else
// Windows-1252. The mark is not part of the text.
QString TestoDaFile(const QByteArray &dati);

// The separator of a CSV text: the one of ";" and "," found more often
// outside quotes in its first line (";" when neither is).
QChar SeparatoreCsv(const QString &testo);

// The records of a CSV text, each a list of fields. Fields in double quotes
// may hold the separator, line breaks and doubled quotes; lines of blanks
// only are left out. riga[i] is the line where record i starts (from 1).
// A record whose quote is still open at the end of the text, or closes rows
// later with more text after it, is left out and its line put in aperte;
// reading goes on at the line after it.
QVector<QStringList> LeggiCsv(const QString &testo, QChar separatore, QVector<int> *righe = nullptr,
                              QVector<std::pair<int, QString>> *aperte = nullptr);

// True when the bytes are no text a CSV file holds: a NUL byte, a control
// character other than tab, line and page breaks, or invalid UTF-8 after
// the UTF-8 byte-order mark.
bool NonTesto(const QByteArray &dati, const QString &testo);

// Why a row was not imported.
enum class Scarto {
    CodiceNonValido,   // empty, zero or not digits only
    CodiceTroppoGrande,// above the limit of its type
    TipoSconosciuto,   // neither TX nor DKS
    GiaPresente,       // code and type already registered, or earlier in the file
    VirgoletteAperte,  // a quote opened in the row never closes (or only rows later, misplaced)
};

struct RigaScartata {
    int riga = 0;      // line of the file, from 1
    QString codice;    // as written in the file
    Scarto motivo = Scarto::CodiceNonValido;
};

struct EsitoImportazione {
    QVector<RigaUtente> daAggiungere;   // in file order; code without leading zeros
    QVector<RigaScartata> scartate;
    QVector<int> tagliate;              // lines whose texts were cut to 15 characters
    bool intestazione = false;          // the first row was a header
    bool nonTesto = false;              // refused as a whole (see NonTesto); nothing else set
};

// The rows of a CSV file checked against the rules, in one pass. esiste(code,
// type) tells whether the registry already holds the user. One leading
// apostrophe of a field (the guard ScriviCsv writes) is removed.
EsitoImportazione EsaminaCsv(const QByteArray &dati,
                             const std::function<bool(const QString &, const QString &)> &esiste);

// The CSV file of the users: a header row, ";" separated, CR LF ended, UTF-8
// with the byte-order mark (spreadsheets then read the accents right). A
// field that begins with "=", "+", "-", "@" (a spreadsheet would run it as a
// formula) or an apostrophe is written after an apostrophe.
QByteArray ScriviCsv(const QVector<RigaUtente> &utenti);

} // namespace ztr
