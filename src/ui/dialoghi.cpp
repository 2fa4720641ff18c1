/*
 * Runs the save and open dialogs and remembers the folder of the last chosen file, which the next
 * dialog of either kind starts in. The folder and the two replaceable dialog functions are
 * function-local statics, shared by the whole program and not kept after it ends.
 */
#include "ui/dialoghi.h"

#include "ui/finestra.h"
#include "lang/messaggi.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace ztr {

namespace {

QString &Ultima()
{
    static QString cartella;
    return cartella;
}

SceltaFile &Salva()
{
    static SceltaFile f;
    return f;
}

SceltaFile &Apri()
{
    static SceltaFile f;
    return f;
}

} // namespace

void ImpostaSceltaFile(SceltaFile salva)
{
    Salva() = std::move(salva);
}

void ImpostaSceltaApertura(SceltaFile apri)
{
    Apri() = std::move(apri);
}

QString CartellaDialoghi()
{
    // Checked each time, since the folder may have been removed or unmounted since; then the
    // documents folder is tried, and the home folder last.
    if (!Ultima().isEmpty() && QFileInfo(Ultima()).isDir())
        return Ultima();
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documenti.isEmpty() && QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

void RicordaCartella(const QString &file)
{
    // A cancelled dialog gives an empty name and leaves the remembered folder as it was.
    if (!file.isEmpty())
        Ultima() = QFileInfo(file).absolutePath();
}

QString NellaCartellaDialoghi(const QString &nome)
{
    // QDir::filePath returns an absolute nome unchanged.
    return QDir(CartellaDialoghi()).filePath(nome);
}

QString NomeDaSalvare(QWidget *genitore, const QString &titolo, const QString &proposto,
                      const QString &filtri, QString *filtroScelto, bool chiediSovrascrittura)
{
    // A replacement gets neither the title, the proposed name nor the overwrite choice; its result
    // is remembered like a real one.
    const QString file = Salva() ? Salva()(genitore, filtri, filtroScelto)
                                 : QFileDialog::getSaveFileName(
                                       genitore, titolo, NellaCartellaDialoghi(proposto), filtri, filtroScelto,
                                       chiediSovrascrittura ? QFileDialog::Options()
                                                            : QFileDialog::DontConfirmOverwrite);
    RicordaCartella(file);
    return file;
}

QString NomeDaAprire(QWidget *genitore, const QString &titolo, const QString &filtri)
{
    const QString file = Apri() ? Apri()(genitore, filtri, nullptr)
                                : QFileDialog::getOpenFileName(genitore, titolo, CartellaDialoghi(), filtri);
    RicordaCartella(file);
    return file;
}

void ConfermaFileScritto(const QString &file, QWidget *genitore)
{
    Messaggio(msgFileSaved.arg(QDir::toNativeSeparators(file)), QMessageBox::Information,
              QMessageBox::Ok, genitore);
}

} // namespace ztr
