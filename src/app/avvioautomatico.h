#pragma once
// Start at login through the XDG autostart folder: the desktop file
// "ztr.desktop" there starts the program on its folder, minimised to the tray.
#include <QString>
#include <QStringList>

namespace ztr {

// $XDG_CONFIG_HOME/autostart (when absolute), else ~/.config/autostart.
QString CartellaAvvioAutomatico();

// The file's path in a given autostart folder.
QString FileAvvioAutomatico(const QString &cartella);
bool AvvioAutomaticoAttivo(const QString &cartella);

// The Exec line of a desktop entry for a program and its arguments, quoted
// as desktop entries require.
QString RigaExec(const QString &programma, const QStringList &argomenti);

// Writes (atomically, creating the folder) or removes the desktop file in
// cartella; the entry runs programma with argomenti. On failure errore
// holds the path and the system's description.
bool ImpostaAvvioAutomatico(bool attivo, const QString &cartella, const QString &programma,
                            const QStringList &argomenti, QString *errore = nullptr);

} // namespace ztr
