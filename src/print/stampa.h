#pragma once
// One routine lays out any listing on a drawing surface in twips: the title
// on the first page, the grey header band with two header lines on every
// page, one row per cell two lines high between thin rules, the frame lines
// and the page number at the foot. The surface is a paged paint device
// (printer, PDF file, print preview) or, in tests, a recorder.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

namespace ztr {

struct DescrizioneListino;

// What the layout needs of a page: measures in twips, text, lines, boxes.
class Superficie {
public:
    virtual ~Superficie() = default;
    virtual int ScaleWidth() const = 0;    // printable area
    virtual int ScaleHeight() const = 0;
    virtual int PageWidth() const = 0;     // the paper
    // The monospace face at that size; bold or regular.
    virtual void Carattere(int punti, bool grassetto) = 0;
    virtual int AltezzaTesto() const = 0;                    // TH: height of "A"
    virtual int LarghezzaTesto(const QString &t) const = 0;  // in the current font
    // Text with its top-left corner at (x, y).
    virtual void Testo(int x, int y, const QString &t) = 0;
    // spessore: 1 thin, 3 for the band's rules.
    virtual void Linea(int x1, int y1, int x2, int y2, int spessore) = 0;
    // A box filled with the colour and outlined in black.
    virtual void Riquadro(int x1, int y1, int x2, int y2, QColor riempimento, int spessore) = 0;
    // false when the device refuses the page (disk full, printer gone).
    virtual bool NuovaPagina() = 0;
};

// Lays out the listing with the texts of the current language. Returns the
// number of pages, 0 when the surface failed (errore says why).
int DisponiListino(Superficie &s, const DescrizioneListino &d, const QVector<QStringList> &righe,
                   QString *errore = nullptr);

// Prints the listing on the device (portrait). False with the reason when
// the device cannot be painted on or fails while pages are produced;
// pagine receives the number of pages produced.
bool StampaListino(QPagedPaintDevice *dispositivo, const DescrizioneListino &d,
                   const QVector<QStringList> &righe, QString *errore = nullptr,
                   int *pagine = nullptr);

// A PDF of the listing as the program writes it: A4, the listing's title in
// capitals as the document's title, "Ztr" as its creator.
void ImpostaPdfListino(QPdfWriter &w, const DescrizioneListino &d);

// Listings printed one after the other on one device (portrait), each from
// a new page with its title, their rows given one at a time, so that they
// need not be in memory.
class StampaInSequenza {
public:
    explicit StampaInSequenza(QPagedPaintDevice *dispositivo);
    ~StampaInSequenza();
    StampaInSequenza(const StampaInSequenza &) = delete;
    StampaInSequenza &operator=(const StampaInSequenza &) = delete;
    // Ends the listing before (if any) and begins this one.
    bool Inizia(const DescrizioneListino &d, QString *errore = nullptr);
    bool Riga(const QStringList &valori, QString *errore = nullptr);
    // Ends the last listing and the document.
    bool Termina(QString *errore = nullptr);

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

// The family the listings are printed in ("Courier New", which the system
// resolves to a metric-compatible monospace).
QString FamigliaListini();

// The grey of the header band and of the user list's code column.
inline const QColor GrigioBanda{224, 224, 224};

} // namespace ztr
