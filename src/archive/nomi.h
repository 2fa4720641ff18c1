#pragma once
// Names of the program folder's archives and files, each written here only.
// Paths are relative to the program folder (for Contesto::Percorso); the
// names of the templates and of the day archives are relative to the
// archive folder, for what lists or makes them there.
#include <QString>

namespace ztr::nomi {

// The archive folder and its backup folder.
inline QString Archivi() { return QStringLiteral("Archivi"); }
inline QString Backup() { return QStringLiteral("Archivi/Backup"); }
// A file of the archive folder, from its name there.
inline QString InArchivi(const QString &nome) { return Archivi() + QLatin1Char('/') + nome; }

// Settings, and the duplicate report of the user list.
inline QString Impostazioni() { return QStringLiteral("Impost.stp"); }
inline QString ReportDoppioni() { return QStringLiteral("RepDoppioni.txt"); }

// Inside the archive folder: the archive password, the templates.
inline QString Chiave() { return QStringLiteral("Chiave.stp"); }
inline QString ModelloRegistro() { return QStringLiteral("Anagraficoorg.orv"); }
inline QString ModelloFasce() { return QStringLiteral("Fascieorg.orv"); }
inline QString ModelloFerie() { return QStringLiteral("Ferieorg.orv"); }
inline QString ModelloGiorno() { return QStringLiteral("Eventiorg.orv"); }
inline QString ModelloRisultati() { return QStringLiteral("Eventitmp.orv"); }

// Day archives: "Eventi_" DD-MM-YYYY ".orv" inside the archive folder; the
// date starts at InizioData of the name.
inline QString NomeGiorno(const QString &giorno) { return QStringLiteral("Eventi_") + giorno + QStringLiteral(".orv"); }
inline QString FiltroGiorni() { return QStringLiteral("Eventi_*.orv"); }
inline QString EspressioneGiorni() { return QStringLiteral("^Eventi_(\\d\\d)-(\\d\\d)-(\\d\\d\\d\\d)\\.orv$"); }
constexpr int InizioData = 7;
inline QString Giorno(const QString &giorno) { return InArchivi(NomeGiorno(giorno)); }

// The working archives.
inline QString Registro() { return QStringLiteral("Archivi/Anagrafico.orv"); }
inline QString Fasce() { return QStringLiteral("Archivi/Fascie.orv"); }
inline QString Ferie() { return QStringLiteral("Archivi/Ferie.orv"); }
// The edit copy of a schedule archive: its name with ".$$$" for ".orv".
inline QString CopiaLavoro(const QString &archivio) { return archivio.chopped(4) + QStringLiteral(".$$$"); }

// Events received but not stored yet.
inline QString Recupero() { return QStringLiteral("Archivi/EventiNonRegistrati.txt"); }

// Copies of the registry: reception's, the search's, today's events', the
// last events' print, the user list's working copy and its backup.
inline QString CopiaRicezione() { return QStringLiteral("Archivi/Anagrafica.evn"); }
inline QString CopiaRicerca() { return QStringLiteral("Archivi/AnaCon.orv"); }
inline QString CopiaOdierni() { return QStringLiteral("Archivi/AnaCon2.orv"); }
inline QString CopiaUltimi() { return QStringLiteral("Archivi/AnaPrn.orv"); }
inline QString LavoroRegistro() { return QStringLiteral("Archivi/Anatmp.$$$"); }
inline QString BackupRegistro() { return QStringLiteral("Archivi/Backup/AnaBack.orv"); }

// The search's result archive.
inline QString Risultati() { return QStringLiteral("Archivi/Eventitmp.$$$"); }

// The forwarder's cursor of a destination, its private password files and
// the one a test of the settings uses.
inline QString Cursore(const QString &destinazione) { return QStringLiteral("Archivi/Inoltro_") + destinazione + QStringLiteral(".cur"); }
inline QString FiltroCursori() { return QStringLiteral("Inoltro_*.cur"); }   // inside the archive folder
inline QString PasswordPg() { return QStringLiteral("Archivi/ztr.pgpass"); }
inline QString PasswordMqtt() { return QStringLiteral("Archivi/mqtt.pass"); }
inline QString PasswordProva() { return QStringLiteral("Archivi/prova.pass"); }

} // namespace ztr::nomi
