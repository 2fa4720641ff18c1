// Builds the PDF manuals of the "Istruzioni" folder from their HTML sources.
//
//   ztr-manuali SOURCE_FOLDER OUTPUT_FOLDER
//
// Each guidaN.html of the source folder becomes OUTPUT_FOLDER/guidaN.pdf (A4,
// a running title at the top, page numbers at the foot). The sources may use:
//   <!--#set NAME=value-->        a variable, written elsewhere as {{NAME}}
//   <!--#include file.html-->     another source file, relative to the folder
//   {{it:msgKey}} {{en:msgKey}}   a text of the program's message table in
//                                 Italian or English, with its "&" removed
//   <!--#figura name.png|caption-->  a picture, included only when the PNG
//                                 exists in the "immagini" subfolder
#include "lang/messaggi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <cstdio>

namespace {

// The writer, the text area and the scaling of pictures all use this resolution, so that their
// pixels agree.
constexpr int Dpi = 300;
constexpr double MargineMm = 20.0;

// Lowers *ok on failure and leaves it untouched on success, so one flag can gather the outcome of
// several reads. The flag also tells an empty file from an unreadable one, since both give an
// empty text.
QString Leggi(const QString &percorso, bool *ok)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ztr-manuali: cannot read %s\n", qPrintable(percorso));
        *ok = false;
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Searches the message table by name. An empty result stands for an unknown name, which
// Sostituisci reports as an error. The text is escaped because it is inserted into HTML.
QString TestoProgramma(const QString &lingua, const QString &chiave)
{
    const int n = lingua == QLatin1String("it") ? ztr::LinguaItaliano : ztr::LinguaInglese;
    for (int i = 0; i < ztr::NumeroMessaggi(); ++i)
        if (ztr::NomeMessaggio(i) == chiave)
            return ztr::TestoMessaggio(i, n).remove(QLatin1Char('&')).trimmed().toHtmlEscaped();
    return {};
}

// The state of one manual while its source is expanded. Variables and the ok flag are shared by
// all nested includes, and larghezzaCorpo must be set before Espandi runs, because Figura scales
// pictures with it.
struct Sorgente {
    QDir cartella;
    QHash<QString, QString> variabili;
    double larghezzaCorpo = 0;   // device pixels
    bool ok = true;

    // Handles the directives from top to bottom, copying the text between them, and replaces the
    // placeholders once at the end. A variable therefore also reaches text above its own "set",
    // and the last value set in the file wins. An included file is substituted on its own first; a
    // name still unset there stays as written and is tried again by the including file.
    QString Espandi(const QString &testo, int profondita = 0)
    {
        // The shortest match ends a directive at the first "-->", and the dot also matches line
        // breaks, so a directive may span several lines.
        static const QRegularExpression direttiva(
            QStringLiteral("<!--#(set|include|figura)\\s+(.*?)\\s*-->"),
            QRegularExpression::DotMatchesEverythingOption);
        QString out;
        qsizetype da = 0;
        auto it = direttiva.globalMatch(testo);
        while (it.hasNext()) {
            const auto m = it.next();
            out += testo.mid(da, m.capturedStart() - da);
            da = m.capturedEnd();
            const QString tipo = m.captured(1), arg = m.captured(2);
            if (tipo == QLatin1String("set")) {
                const qsizetype uguale = arg.indexOf(QLatin1Char('='));
                variabili[arg.left(uguale).trimmed()] = arg.mid(uguale + 1).trimmed();
            } else if (tipo == QLatin1String("include")) {
                // Stops a file that includes itself. The main source has depth 0 and an include is
                // accepted up to depth 8; the loop then goes on, so that later errors are also
                // reported, but the manual is refused.
                if (profondita > 8) {
                    std::fprintf(stderr, "ztr-manuali: includes nested too deep\n");
                    ok = false;
                    continue;
                }
                out += Espandi(Leggi(cartella.filePath(arg), &ok), profondita + 1);
            } else {
                // The figure's HTML passes through the substitution below, so a caption may hold
                // placeholders.
                out += Figura(arg);
            }
        }
        out += testo.mid(da);
        return Sostituisci(out);
    }

    QString Figura(const QString &arg)
    {
        const qsizetype barra = arg.indexOf(QLatin1Char('|'));
        // Without a "|" the position is -1, and left(-1) gives the whole text: the argument is
        // then just the file name.
        const QString nome = arg.left(barra).trimmed();
        const QString didascalia = barra < 0 ? QString() : arg.mid(barra + 1).trimmed();
        const QString file = cartella.filePath(QStringLiteral("immagini/") + nome);
        const QSize dim = QImageReader(file).size();
        // A missing or unreadable picture is left out without lowering ok, so a manual can be
        // built before its screenshots exist.
        if (!QFileInfo::exists(file) || !dim.isValid())
            return {};
        // Sizes are in pixels of a 96 dpi screen: screenshots keep their size,
        // but never exceed the text width.
        const double massimo = larghezzaCorpo * 96.0 / Dpi;
        // With A4 and 20 mm margins the text is about 2008 device pixels wide, that is 2008 * 96 /
        // 300, or about 642 screen pixels. A picture 1284 wide is thus halved, and its height with
        // it.
        const double scala = dim.width() > massimo ? massimo / dim.width() : 1.0;
        return QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>"
                              "<p align=\"center\"><i>%4</i></p>")
            .arg(QFileInfo(file).absoluteFilePath().toHtmlEscaped())
            .arg(qRound(dim.width() * scala))
            .arg(qRound(dim.height() * scala))
            .arg(didascalia);
    }

    QString Sostituisci(const QString &t)
    {
        // The language prefix is optional and decides the kind: without it the name is a variable,
        // with it a program message.
        static const QRegularExpression segnaposto(QStringLiteral("\\{\\{(?:(it|en):)?(\\w+)\\}\\}"));
        QString out;
        qsizetype da = 0;
        auto it = segnaposto.globalMatch(t);
        while (it.hasNext()) {
            const auto m = it.next();
            out += t.mid(da, m.capturedStart() - da);
            da = m.capturedEnd();
            // An unset variable is put back as it was written and is no error, while an unknown
            // message fails the manual.
            if (m.captured(1).isEmpty())
                out += variabili.value(m.captured(2), m.captured(0));
            else {
                const QString testo = TestoProgramma(m.captured(1), m.captured(2));
                if (testo.isEmpty()) {
                    std::fprintf(stderr, "ztr-manuali: unknown message %s\n",
                                 qPrintable(m.captured(2)));
                    ok = false;
                }
                out += testo;
            }
        }
        out += t.mid(da);
        return out;
    }
};

// Margins are read as pixels of a 96 dpi screen: points are converted here.
QString Stile()
{
    // One point is 96/72 of a pixel, so 6 points become 8 pixels and 14 points become 19 after
    // rounding.
    const auto pt = [](double punti) { return QString::number(qRound(punti * 96.0 / 72.0)); };
    return QStringLiteral(
               "body { font-family: 'DejaVu Sans'; font-size: 10pt; }"
               "h1 { font-size: 18pt; color: #12305a; margin-top: 0px; margin-bottom: %1px; }"
               "h2 { font-size: 14pt; color: #12305a; margin-top: %2px; margin-bottom: %3px; }"
               "h3 { font-size: 11pt; color: #12305a; margin-top: %4px; margin-bottom: %3px; }"
               "p { margin-top: 0px; margin-bottom: %3px; }"
               "li { margin-bottom: %5px; }"
               "table { margin-top: %5px; margin-bottom: %4px; }"
               "th { background-color: #dde4ee; font-weight: bold; }"
               "tt { font-family: 'DejaVu Sans Mono'; }"
               ".copertina { font-size: 26pt; font-weight: bold; color: #12305a; }")
        .arg(pt(14), pt(16), pt(6), pt(10), pt(2));
}


// Lays the expanded HTML out as one paged document and draws it page by page. The order matters:
// the page layout gives the text width, which the pictures need during the expansion, and the
// style sheet must be in place before the HTML is set.
bool Stampa(const QString &html, const QString &uscita, Sorgente &s)
{
    QPdfWriter writer(uscita);
    writer.setResolution(Dpi);
    writer.setCreator(QStringLiteral("ztr-manuali"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MargineMm, MargineMm, MargineMm, MargineMm),
                                     QPageLayout::Millimeter));
    const QRectF corpo = writer.pageLayout().paintRectPixels(Dpi);
    s.larghezzaCorpo = corpo.width();

    QTextDocument doc;
    // Makes the layout measure fonts at the writer's resolution; otherwise the 10 point text would
    // be laid out for the screen and come out far too small at 300 dpi.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setDefaultStyleSheet(Stile());
    doc.setDocumentMargin(0);
    // This is 105 pixels at each end of the page. The title and the number use 70 percent of it,
    // and the rest keeps them apart from the text.
    const double fascia = Dpi * 0.35;   // room for the running title and the page number
    doc.setPageSize(QSizeF(corpo.width(), corpo.height() - 2 * fascia));
    doc.setHtml(s.Espandi(html));
    // Checked before the painter starts, so a source with errors does not open the output file.
    if (!s.ok)
        return false;
    const QString titolo = doc.metaInformation(QTextDocument::DocumentTitle);
    writer.setTitle(titolo);

    QPainter p(&writer);
    if (!p.isActive()) {
        std::fprintf(stderr, "ztr-manuali: cannot write %s\n", qPrintable(uscita));
        return false;
    }
    const int pagine = doc.pageCount();
    const QSizeF pagina = doc.pageSize();
    QFont piccolo(QStringLiteral("DejaVu Sans"), 8);
    for (int n = 0; n < pagine; ++n) {
        // The painter already stands on the first page; a page is added only from the second on.
        if (n > 0)
            writer.newPage();
        p.save();
        p.setFont(piccolo);
        p.setPen(QColor(90, 90, 90));
        const QRectF testa(0, 0, corpo.width(), fascia * 0.7);
        const QRectF piede(0, corpo.height() - fascia * 0.7, corpo.width(), fascia * 0.7);
        // The first page serves as a cover and carries no running title.
        if (n > 0) {
            p.drawText(testa, Qt::AlignLeft | Qt::AlignVCenter, titolo);
            p.drawLine(testa.bottomLeft(), testa.bottomRight());
        }
        p.drawText(piede, Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("%1 / %2").arg(n + 1).arg(pagine));
        p.restore();

        p.save();
        // The document is one tall strip in which page n begins at n times the page height. The
        // shift brings that point just below the top band; the clip is set afterwards and so is in
        // the strip's coordinates, keeping the neighbouring pages out.
        p.translate(0, fascia - n * pagina.height());
        const QRectF vista(0, n * pagina.height(), pagina.width(), pagina.height());
        p.setClipRect(vista);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = vista;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ztr-manuali SOURCE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir sorgenti(QString::fromLocal8Bit(argv[1]));
    const QString uscita = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(uscita)) {
        std::fprintf(stderr, "ztr-manuali: cannot create %s\n", argv[2]);
        return 1;
    }
    const QStringList manuali = sorgenti.entryList({QStringLiteral("guida*.html")}, QDir::Files,
                                                   QDir::Name);
    if (manuali.isEmpty()) {
        std::fprintf(stderr, "ztr-manuali: no guida*.html in %s\n", argv[1]);
        return 1;
    }
    for (const QString &nome : manuali) {
        // A new state for each manual, so variables set in one do not carry over to the next.
        Sorgente s{sorgenti, {}, 0, true};
        const QString html = Leggi(sorgenti.filePath(nome), &s.ok);
        if (!s.ok)
            return 1;
        const QString pdf = QDir(uscita).filePath(QFileInfo(nome).completeBaseName()
                                                  + QStringLiteral(".pdf"));
        if (!Stampa(html, pdf, s)) {
            // A failed run may leave a partial PDF, which must not pass for a finished one.
            // Manuals completed earlier in the loop are kept.
            QFile::remove(pdf);
            return 1;
        }
    }
    return 0;
}
