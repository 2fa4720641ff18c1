#pragma once
// File dialogs of the windows: they open in the folder used last, or in the
// user's documents folder the first time; a file written is confirmed.
#include <QString>

#include <functional>

class QWidget;

namespace ztr {

// Stands in for the system's save or open dialog (tests): given the parent,
// the filters and where to put the chosen filter, the chosen path (empty:
// cancelled). An empty function: the system's dialog again.
using SceltaFile = std::function<QString(QWidget *genitore, const QString &filtri, QString *filtroScelto)>;
void ImpostaSceltaFile(SceltaFile salva);
void ImpostaSceltaApertura(SceltaFile apri);

// The folder the next file dialog opens in.
QString CartellaDialoghi();
// The file the operator chose: its folder is the next dialogs' one.
void RicordaCartella(const QString &file);
// nome inside CartellaDialoghi() (a proposed name for a save dialog).
QString NellaCartellaDialoghi(const QString &nome);

// Save and open dialogs in CartellaDialoghi(); the chosen file is remembered.
QString NomeDaSalvare(QWidget *genitore, const QString &titolo, const QString &proposto,
                      const QString &filtri, QString *filtroScelto = nullptr, bool chiediSovrascrittura = true);
QString NomeDaAprire(QWidget *genitore, const QString &titolo, const QString &filtri);

// Tells the operator that the file was written, with its path.
void ConfermaFileScritto(const QString &file, QWidget *genitore = nullptr);

} // namespace ztr
