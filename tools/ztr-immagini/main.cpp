// Draws the pictures of the program folder "Immagini": status-bar pictures
// of the schedule and of the interface lamp, the product picture and the
// warning picture.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage Nuova(int w, int h, QColor fondo = QColor(0xec, 0xe9, 0xd8))
{
    // The format has no transparency and a new QImage holds undefined pixels, so the background
    // must be filled before a shape is drawn; it stays visible in the corners around the round
    // pictures.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fondo);
    return img;
}

// A clock face; when disabled, a red bar crosses it.
QImage Orologio(bool abilitato)
{
    QImage img = Nuova(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(abilitato ? QColor(120, 210, 120) : QColor(225, 225, 225));
    // The half-pixel inset leaves room for the pen: the circle spans 1.5 to 18.5, and half of the
    // 1.2 wide pen takes it to 0.9 and 19.1, still inside the 20 pixels.
    p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 10), QPointF(14, 12));
    // The bar comes last so that it lies over the hands.
    if (!abilitato) {
        p.setPen(QPen(QColor(200, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 16), QPointF(16, 4));
    }
    return img;
}

QImage Spia(QColor colore)
{
    QImage img = Nuova(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient starts at (8, 7) while the lamp's centre is (10, 10), which puts the bright
    // spot at the upper left. Beyond the radius of 9 the last colour goes on, so the lower right
    // edge is the darkest.
    QRadialGradient g(QPointF(8, 7), 9);
    g.setColorAt(0, colore.lighter(170));
    g.setColorAt(0.6, colore);
    g.setColorAt(1, colore.darker(160));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    return img;
}

QImage Attenzione()
{
    QImage img = Nuova(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath t;
    t.moveTo(24, 3);
    t.lineTo(46, 44);
    t.lineTo(2, 44);
    // Closing the path, rather than drawing a line back to the start, gives the top corner the
    // same rounded join as the other two.
    t.closeSubpath();
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 205, 0));
    p.drawPath(t);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 16), QPointF(24, 31));
    // A point drawn with a round cap is a dot as wide as the pen, here 5 pixels.
    p.drawPoint(QPointF(24, 38));
    return img;
}

QImage Prodotto()
{
    QImage img = Nuova(480, 300, QColor(16, 42, 86));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient cielo(0, 0, 0, 300);
    cielo.setColorAt(0, QColor(22, 66, 130));
    cielo.setColorAt(1, QColor(8, 24, 52));
    p.fillRect(img.rect(), cielo);
    // The receiver box with its four channel lamps and antenna.
    QRectF scatola(150, 70, 180, 110);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    QLinearGradient g(scatola.topLeft(), scatola.bottomLeft());
    g.setColorAt(0, QColor(235, 235, 235));
    g.setColorAt(1, QColor(170, 170, 175));
    p.setBrush(g);
    p.drawRoundedRect(scatola, 10, 10);
    p.setPen(QPen(QColor(30, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    // The antenna ends at (325, 22), which is also the centre of the arcs drawn further down; the
    // two must move together.
    p.drawLine(QPointF(305, 70), QPointF(325, 22));
    const QColor lampade[] = {QColor(40, 200, 60), QColor(40, 200, 60), QColor(230, 180, 0), QColor(210, 40, 40)};
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(lampade[i]);
        // The lamps start at x = 172, 210, 248 and 286. Each letter's box starts 8 pixels earlier
        // and is twice as wide, so both share a centre: 172 + 8 = 164 + 16 = 180.
        p.drawEllipse(QRectF(172 + i * 38, 140, 16, 16));
        p.setPen(Qt::black);
        p.drawText(QRectF(164 + i * 38, 118, 32, 18), Qt::AlignCenter, QString(QChar('A' + i)));
    }
    f.setPixelSize(26);
    p.setFont(f);
    p.setPen(QColor(20, 40, 90));
    p.drawText(QRectF(150, 78, 180, 36), Qt::AlignCenter, QStringLiteral("ZTR"));
    // Radio waves towards the antenna.
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(Qt::NoBrush);
    // The radii are 14, 28 and 42. Qt takes arc angles in sixteenths of a degree, so each arc
    // starts at 20 degrees and runs 50 degrees counterclockwise.
    for (int r = 14; r <= 42; r += 14)
        p.drawArc(QRectF(325 - r, 22 - r, 2 * r, 2 * r), 20 * 16, 50 * 16);
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 200, 480, 40), Qt::AlignCenter, QStringLiteral("ZTR 710 / 720"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(200, 215, 240));
    p.drawText(QRectF(0, 240, 480, 30), Qt::AlignCenter, QStringLiteral("Multiprotocol interface  TX  DKS"));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is built, so it must be set first; the
    // tool then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ztr-immagini OUTPUT_FOLDER\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with its missing parents. The result is not tested here: a folder
    // that could not be made shows when the first picture fails to save.
    dir.mkpath(QStringLiteral("."));
    // The pictures are all drawn while this table is built, before the first one is written.
    const struct { const char *nome; QImage img; } immagini[] = {
        {"Time_En.bmp", Orologio(true)},
        {"Time_Dis.bmp", Orologio(false)},
        {"Led_G.bmp", Spia(QColor(240, 200, 0))},
        {"Led_V.bmp", Spia(QColor(30, 190, 40))},
        {"Led_R.bmp", Spia(QColor(220, 30, 30))},
        {"Ztr.bmp", Prodotto()},
        {"Attenzione.bmp", Attenzione()},
    };
    // The first failed write ends the run; pictures saved before it stay in the folder.
    for (const auto &i : immagini)
        if (!i.img.save(dir.filePath(QString::fromLatin1(i.nome)), "BMP")) {
            std::fprintf(stderr, "ztr-immagini: cannot write %s\n", i.nome);
            return 1;
        }
    return 0;
}
