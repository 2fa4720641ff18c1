/*
 * Gives the file dialogs a common starting folder that follows the user: the folder of each chosen
 * file is remembered for the next dialog, whether saving or opening. The memory lasts only as long
 * as the process.
 */
#include "app/ui/dialoghi.h"

#include "app/ui/finestra.h"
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

} // namespace

QString CartellaDialoghi()
{
    // The remembered folder may have gone since, so it is checked at each use; the documents
    // folder comes next, and the home folder last.
    if (!Ultima().isEmpty() && QFileInfo(Ultima()).isDir())
        return Ultima();
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documenti.isEmpty() && QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

void RicordaCartella(const QString &file)
{
    // A cancelled dialog gives an empty name, which must not replace the remembered folder.
    if (!file.isEmpty())
        Ultima() = QFileInfo(file).absolutePath();
}

QString NellaCartellaDialoghi(const QString &nome)
{
    // An absolute name comes back unchanged, because filePath puts the folder only before relative
    // ones.
    return QDir(CartellaDialoghi()).filePath(nome);
}

QString NomeDaSalvare(QWidget *genitore, const QString &titolo, const QString &proposto,
                      const QString &filtri, QString *filtroScelto, bool chiediSovrascrittura)
{
    const QString file = QFileDialog::getSaveFileName(
        genitore, titolo, NellaCartellaDialoghi(proposto), filtri, filtroScelto,
        chiediSovrascrittura ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    RicordaCartella(file);
    return file;
}

QString NomeDaAprire(QWidget *genitore, const QString &titolo, const QString &filtri)
{
    const QString file = QFileDialog::getOpenFileName(genitore, titolo, CartellaDialoghi(), filtri);
    RicordaCartella(file);
    return file;
}

void ConfermaFileScritto(const QString &file, QWidget *genitore)
{
    Messaggio(msgFileSaved.arg(QDir::toNativeSeparators(file)), QMessageBox::Information,
              QMessageBox::Ok, genitore);
}

} // namespace ztr
