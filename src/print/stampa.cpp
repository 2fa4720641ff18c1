/*
 * Lays out listings in twips and paints them on a paged device. Impaginazione keeps the running
 * position and decides the page breaks; it draws only through Superficie, which SuperficiePagina
 * implements over a scaled QPainter. Its calls must run Inizia, Riga for each row, then Termina,
 * because the frame lines can be drawn only when the bottom of a page's rows is known.
 * StampaListino does this for rows held in memory, while StampaInSequenza keeps painter, surface
 * and layout alive between calls so that several listings share one document.
 */
#include "print/stampa.h"

#include "lang/messaggi.h"
#include "print/listini.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <cmath>

namespace ztr {

QString FamigliaListini()
{
    return QStringLiteral("Courier New");
}

namespace {

// The state of a running listing, all in twips.
class Impaginazione {
public:
    Impaginazione(Superficie &s, const DescrizioneListino &d) : s_(s), d_(d) {}

    // Returns 0 for failure, which cannot be mistaken for a result because a finished listing has
    // at least one page.
    int Esegui(const QVector<QStringList> &righe, QString *errore)
    {
        Inizia();
        for (const QStringList &r : righe)
            if (!Riga(r, errore))
                return 0;
        return Termina();
    }

    // Title (first page only) and the header band.
    void Inizia()
    {
        // TH and TW measure in the current font, so the face must be set before any spacing: two
        // lines at 10 points come before the title and three at 16 points follow from its top.
        s_.Carattere(10, false);
        VuotaRiga(2);
        s_.Carattere(16, true);
        const QString titolo = d_.titolo->toUpper();
        s_.Testo((s_.PageWidth() - s_.LarghezzaTesto(titolo)) / 2, y_, titolo);
        VuotaRiga(3);
        s_.Carattere(10, false);
        margine_ = (s_.ScaleWidth() - TW(d_.larghezza)) / 2;
        inizioCornice_ = y_;
        StampaIntestazione();
        pagina_ = 1;
        righe_ = 0;
    }

    // One row; a full page is closed and a new one begun before it.
    bool Riga(const QStringList &valori, QString *errore)
    {
        // The left side is the height of the foot rule, and a row needs three text lines above it.
        // With a printable height of 16000 and TH 227 the rule is at 15673, so a new page begins
        // once ultimaRiga_ exceeds 14992. The test on righe_ keeps the first row of a listing on
        // the page of its title.
        if (righe_ > 0 && s_.ScaleHeight() - TH() - 100 < 3 * TH() + ultimaRiga_) {
            fineCornice_ = ultimaRiga_;
            // The foot drawn here carries pagina_, so the number is raised only after the old page
            // is closed.
            StampaCornice();
            if (!s_.NuovaPagina()) {
                if (errore)
                    *errore = msgPrintingFailed;
                return false;
            }
            y_ = 400;
            // StampaIntestazione lifts this by 100, so the band of a following page starts at 300.
            inizioCornice_ = 400;
            StampaIntestazione();
            ++pagina_;
        }
        // Between rows y_ is one text line below ultimaRiga_. With TH 227 and the last rule at
        // 1000, the text starts at 1227, the new rule lies at 1454 and y_ ends at 1681.
        const int yRiga = y_;
        const int regola = ultimaRiga_ + 2 * TH();
        // The grey box is filled, so it must be drawn before the text it lies under.
        if (d_.primaParteGrassetto)
            s_.Riquadro(margine_, ultimaRiga_, margine_ + TW(d_.banda) + 30, regola, GrigioBanda, 1);
        const auto [prima, resto] = PartiRiga(d_, valori);
        int x = margine_;
        if (!prima.isEmpty()) {
            s_.Carattere(10, true);
            s_.Testo(x, yRiga, prima);
            // The width is taken while the bold face is still set, so the regular part starts
            // exactly where the bold part ends.
            x += s_.LarghezzaTesto(prima);
            s_.Carattere(10, false);
        }
        s_.Testo(x, yRiga, resto);
        y_ = yRiga + TH();
        ultimaRiga_ = regola;
        s_.Linea(margine_, ultimaRiga_, margine_ + TW(d_.larghezza) + 30, ultimaRiga_, 1);
        VuotaRiga(1);
        ++righe_;
        return true;
    }

    // The frame of the last page; the number of pages.
    int Termina()
    {
        // This equals ultimaRiga_, so the frame ends on the last rule, or under the header band
        // when there were no rows.
        fineCornice_ = y_ - TH();
        StampaCornice();
        return pagina_;
    }

private:
    int TH() const { return s_.AltezzaTesto(); }
    // Measures the n blanks as one string, so rounding to whole twips happens once and does not
    // add up over the characters.
    int TW(int n) const { return s_.LarghezzaTesto(QString(n, QLatin1Char(' '))); }
    void VuotaRiga(int n) { y_ += n * TH(); }

    // Takes the top of the frame from inizioCornice_ and leaves y_ and ultimaRiga_ ready for the
    // first row, with the regular 10-point face set again.
    void StampaIntestazione()
    {
        s_.Carattere(10, true);
        inizioCornice_ -= 100;
        const int y = inizioCornice_;
        const int destra = margine_ + TW(d_.larghezza) + 30;
        s_.Riquadro(margine_, y, margine_ + TW(d_.banda) + 30, y + 2 * TH(), GrigioBanda, 1);
        s_.Linea(margine_, y, destra, y, 3);
        const auto [uno, due] = RigheIntestazione(d_);
        s_.Testo(margine_, y, uno);
        s_.Testo(margine_, y + TH(), due);
        y_ = y + 2 * TH();
        s_.Linea(margine_, y_, destra, y_, 3);
        ultimaRiga_ = y_;
        VuotaRiga(1);
        s_.Carattere(10, false);
    }

    void StampaCornice()
    {
        for (int p : d_.cornice) {
            // Position 0 lies on the margin and the others 30 twips further right, so a frame line
            // at position larghezza meets the right end of the rules.
            const int x = p == 0 ? margine_ : margine_ + TW(p) + 30;
            s_.Linea(x, inizioCornice_, x, fineCornice_, 1);
        }
        // The foot is placed with the 10-point height, as the page-full test in Riga assumes; the
        // smaller face is set only after the measuring.
        s_.Carattere(10, false);
        const int y = s_.ScaleHeight() - TH();
        const QString piede = msgPage + QLatin1Char(' ') + QString::number(pagina_);
        const int x = s_.ScaleWidth() - s_.LarghezzaTesto(piede + QStringLiteral("  "));
        s_.Carattere(8, false);
        s_.Testo(x, y, piede);
        s_.Linea(200, y - 100, s_.ScaleWidth() - 200, y - 100, 1);
        s_.Carattere(10, false);
    }

    Superficie &s_;
    const DescrizioneListino &d_;
    int y_ = 0;
    int margine_ = 0, inizioCornice_ = 0, ultimaRiga_ = 0, fineCornice_ = 0;
    int16_t pagina_ = 1;
    qint64 righe_ = 0;
};

// A paged paint device seen in twips.
class SuperficiePagina : public Superficie {
public:
    SuperficiePagina(QPagedPaintDevice *d, QPainter &p) : d_(d), p_(p)
    {
        // There are 1440 twips to the inch: at 600 dpi the scale is about 0.417, and 1440 units
        // cover 600 dots.
        scala_ = d->logicalDpiX() / 1440.0;
        p_.scale(scala_, d->logicalDpiY() / 1440.0);
        const QPageLayout l = d->pageLayout();
        // A point is 20 twips, so a paper width of 595 points becomes 11900.
        pagina_ = l.fullRect(QPageLayout::Point).width() * 20;
        stampabile_ = l.paintRect(QPageLayout::Point).size() * 20;
    }
    int ScaleWidth() const override { return int(std::floor(stampabile_.width())); }
    int ScaleHeight() const override { return int(std::floor(stampabile_.height())); }
    int PageWidth() const override { return int(std::lround(pagina_)); }
    void Carattere(int punti, bool grassetto) override
    {
        QFont f(FamigliaListini());
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        f.setPixelSize(punti * 20);   // painter units are twips
        f.setBold(grassetto);
        f.setKerning(false);
        p_.setFont(f);
        // The face's own measures in twips, independent of the device's hinting.
        const QFontMetricsF m(f);
        // The measures stay those of the last Carattere call, so a face must be set before
        // anything is measured or written.
        th_ = int(std::lround(m.height()));
        metriche_ = m;
    }
    int AltezzaTesto() const override { return th_; }
    int LarghezzaTesto(const QString &t) const override
    {
        return int(std::lround(metriche_.horizontalAdvance(t)));
    }
    void Testo(int x, int y, const QString &t) override
    {
        p_.setPen(QPen(Qt::black));
        // drawText expects the baseline, while y is the top of the text; the ascent bridges the
        // two.
        p_.drawText(QPointF(x, y + metriche_.ascent()), t);
    }
    void Linea(int x1, int y1, int x2, int y2, int spessore) override
    {
        p_.setPen(Penna(spessore));
        p_.drawLine(x1, y1, x2, y2);
    }
    void Riquadro(int x1, int y1, int x2, int y2, QColor riempimento, int spessore) override
    {
        p_.setPen(Penna(spessore));
        p_.setBrush(riempimento);
        p_.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        p_.setBrush(Qt::NoBrush);
    }
    bool NuovaPagina() override { return d_->newPage(); }

private:
    // One unit of line width is a 300-dpi printer dot (4.8 twips).
    static QPen Penna(int spessore)
    {
        QPen pen(Qt::black);
        pen.setWidthF(spessore * 4.8);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }
    QPagedPaintDevice *d_;
    QPainter &p_;
    double scala_ = 1;
    double pagina_ = 0;
    QSizeF stampabile_;
    QFontMetricsF metriche_{QFont()};
    int th_ = 0;
};

} // namespace

int DisponiListino(Superficie &s, const DescrizioneListino &d, const QVector<QStringList> &righe,
                   QString *errore)
{
    return Impaginazione(s, d).Esegui(righe, errore);
}

void ImpostaPdfListino(QPdfWriter &w, const DescrizioneListino &d)
{
    w.setTitle(d.titolo->toUpper());
    w.setCreator(QStringLiteral("Ztr"));
    w.setPageSize(QPageSize(QPageSize::A4));
}

bool StampaListino(QPagedPaintDevice *dispositivo, const DescrizioneListino &d,
                   const QVector<QStringList> &righe, QString *errore, int *pagine)
{
    if (pagine)
        *pagine = 0;
    // The orientation must be settled before the surface is built, as its constructor reads the
    // page layout once.
    dispositivo->setPageOrientation(QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(dispositivo)) {
        if (errore)
            *errore = msgPrintingFailed;
        return false;
    }
    SuperficiePagina s(dispositivo, p);
    QString e;
    const int n = DisponiListino(s, d, righe, &e);
    // The painter is closed even after a failed layout, and its own result counts too: a device
    // may fail only when the document is finished. In that case e is empty and the general message
    // is used.
    const bool fine = p.end();
    if (pagine)
        *pagine = n;
    if (n == 0 || !fine) {
        if (errore)
            *errore = e.isEmpty() ? msgPrintingFailed : e;
        return false;
    }
    return true;
}

// The order matters on destruction: listino refers to *s and s refers to p, and members are
// destroyed last to first.
struct StampaInSequenza::Dati {
    QPagedPaintDevice *dispositivo;
    QPainter p;
    std::unique_ptr<SuperficiePagina> s;
    std::unique_ptr<Impaginazione> listino;
};

StampaInSequenza::StampaInSequenza(QPagedPaintDevice *dispositivo) : d_(std::make_unique<Dati>())
{
    d_->dispositivo = dispositivo;
}

StampaInSequenza::~StampaInSequenza()
{
    // Covers a sequence abandoned before Termina; the open listing gets no closing frame or foot.
    if (d_->p.isActive())
        d_->p.end();
}

bool StampaInSequenza::Inizia(const DescrizioneListino &d, QString *errore)
{
    // No surface yet means this is the first listing, which uses the page that begin has opened.
    if (!d_->s) {
        d_->dispositivo->setPageOrientation(QPageLayout::Portrait);
        if (!d_->p.begin(d_->dispositivo)) {
            if (errore)
                *errore = msgPrintingFailed;
            return false;
        }
        d_->s = std::make_unique<SuperficiePagina>(d_->dispositivo, d_->p);
    } else {
        d_->listino->Termina();
        if (!d_->s->NuovaPagina()) {
            if (errore)
                *errore = msgPrintingFailed;
            return false;
        }
    }
    // A fresh layout restarts the page number at 1. It keeps a reference to d, so the description
    // must live until the next Inizia or Termina.
    d_->listino = std::make_unique<Impaginazione>(*d_->s, d);
    d_->listino->Inizia();
    return true;
}

bool StampaInSequenza::Riga(const QStringList &valori, QString *errore)
{
    // Needs a successful Inizia before it, since listino is null until then.
    return d_->listino->Riga(valori, errore);
}

bool StampaInSequenza::Termina(QString *errore)
{
    if (d_->listino)
        d_->listino->Termina();
    // When no listing was ever begun the painter is not active, and the call fails with the
    // general message.
    if (!d_->p.isActive() || !d_->p.end()) {
        if (errore)
            *errore = msgPrintingFailed;
        return false;
    }
    return true;
}

} // namespace ztr
