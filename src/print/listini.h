#pragma once
// Listings as constant data: title, line width, grey band, frame columns and
// the columns with their header, field and fitting rule, and the text rules
// that lay them out. Each subsystem describes the listings of its own rows;
// the printer, the grids and the export read their columns from there.
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

namespace ztr {

// How a value is fitted to a field of n characters.
enum class Regola {
    Sinistra,   // text + n blanks, first n characters kept
    Destra,     // n blanks + text, last n characters kept
    Centro,     // Centra: a longer text is not cut
    Vuoto,      // n blanks
};

// The fields a listing row may show.
// Presenza: a value of the attendance rows, given as text by their writer.
enum class Campo { ProgEv, Codice, Tipo, Cognome, Nome, Canale, AbCh, Data, Ora, ZtrDis, Note, CodTronc, Presenza };

struct Colonna {
    const QString *intestazione;   // message key of the header text
    const char *letterale;         // header text when there is no key (UTF-8)
    bool divisa;                   // header split at its first blank over two lines
    Regola intestazioneRegola;     // fitting of the header cell
    Campo campo;
    Regola regola;
    int larghezza;                 // characters
    const QString *intestazioneGriglia;   // header on screen when it differs; else null
    int larghezzaGriglia;          // twips of the screen column; 0 = the grid's choice

    // The header text as the printed listing shows it (whole, not split).
    QString Intestazione() const;
    // The header text of the screen grid.
    QString IntestazioneGriglia() const;
};

struct DescrizioneListino {
    const QString *titolo;         // printed in upper case on the first page
    int larghezza;                 // W: characters of every line
    int banda;                     // characters of the grey header band
    QVector<int> cornice;          // frame columns (character positions)
    QVector<Colonna> colonne;
    bool primaParteGrassetto;      // first column printed as a bold first part
};

// ---- text rules

// The value fitted to n characters by the rule.
QString Adatta(const QString &testo, Regola regola, int n);
// A header text split at its first blank: the part before it and the rest.
// Without a blank, after its first hyphen inside the word ("Benutzer-" and
// "Nachname"); without either, the whole text and an empty second part.
std::pair<QString, QString> DividiIntestazione(const QString &testo);

// The two header lines of the listing.
std::pair<QString, QString> RigheIntestazione(const DescrizioneListino &d);
// A row of the listing: the bold first part (empty when the listing has none)
// and the regular rest. Together they are W characters.
std::pair<QString, QString> PartiRiga(const DescrizioneListino &d, const QStringList &valori);
QString TestoRiga(const DescrizioneListino &d, const QStringList &valori);

// Row values in the listing's column order. The row type's subsystem gives
// ValoreCampo(Campo, const R &), found beside R.
template <class R>
QStringList ValoriRiga(const DescrizioneListino &d, const R &r)
{
    QStringList v;
    v.reserve(d.colonne.size());
    for (const Colonna &c : d.colonne)
        v << ValoreCampo(c.campo, r);
    return v;
}

template <class R>
QVector<QStringList> ValoriRighe(const DescrizioneListino &d, const QVector<R> &righe)
{
    QVector<QStringList> v;
    v.reserve(righe.size());
    for (const R &r : righe)
        v << ValoriRiga(d, r);
    return v;
}

} // namespace ztr
