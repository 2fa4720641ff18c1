/*
 * Stands in for a printing device in the layout tests: what the layout draws is appended to public
 * vectors, tagged with the page it fell on, for a test to compare afterwards. Carattere sets the
 * size and weight that later Testo calls store and both text measures scale by, so it must precede
 * them. NuovaPagina either moves the page counter on or simulates a refusal.
 */
#pragma once
// A drawing surface that records what the layout draws, with fixed measures:
// TH 240 twips, 120 twips per character.
#include "print/stampa.h"

#include <QVector>

namespace ztr::test {

class Registratore : public Superficie {
public:
    struct TestoScritto {
        int pagina, x, y, punti;
        bool grassetto;
        QString t;
    };
    struct LineaTracciata {
        int pagina, x1, y1, x2, y2, spessore;
    };
    struct RiquadroPieno {
        int pagina, x1, y1, x2, y2;
    };
    QVector<TestoScritto> testi;
    QVector<LineaTracciata> linee;
    QVector<RiquadroPieno> riquadri;
    int pagina = 0;
    int larghezza = 11000, altezza = 15000, carta = 11900;
    // Zero-based like pagina: 1 refuses the first page change, a negative value refuses none.
    int pagineRifiutateDa = -1;   // NuovaPagina fails from this page on

    int ScaleWidth() const override { return larghezza; }
    int ScaleHeight() const override { return altezza; }
    int PageWidth() const override { return carta; }
    void Carattere(int p, bool g) override { punti_ = p; grassetto_ = g; }
    int AltezzaTesto() const override { return 24 * punti_; }
    int LarghezzaTesto(const QString &t) const override { return 12 * punti_ * int(t.size()); }
    void Testo(int x, int y, const QString &t) override { testi.push_back({pagina, x, y, punti_, grassetto_, t}); }
    void Linea(int x1, int y1, int x2, int y2, int s) override { linee.push_back({pagina, x1, y1, x2, y2, s}); }
    void Riquadro(int x1, int y1, int x2, int y2, QColor, int) override
    {
        riquadri.push_back({pagina, x1, y1, x2, y2});
    }
    bool NuovaPagina() override
    {
        if (pagineRifiutateDa >= 0 && pagina + 1 >= pagineRifiutateDa)
            return false;
        // A refused call leaves pagina unchanged.
        ++pagina;
        return true;
    }

private:
    int punti_ = 10;
    bool grassetto_ = false;
};

} // namespace ztr::test
