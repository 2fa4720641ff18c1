#pragma once
// Every SQL statement the program sends to its archives.

namespace ztr::sql {

// Reception copy of the registry, and the user list.
inline constexpr char UtentiPerCodice[] = "SELECT * FROM Utenti ORDER BY Codice";
inline constexpr char UtentiPerCognome[] = "SELECT * FROM Utenti WHERE Cognome<>'' ORDER BY Cognome";
inline constexpr char UtentiPerNome[] = "SELECT * FROM Utenti WHERE Nome<>'' ORDER BY Nome";
inline constexpr char UtentiTroncati[] = "SELECT * FROM Utenti WHERE CodTronc<>'' ORDER BY CodTronc, Codice";
// Many changes stored as one (a bulk entry, the refresh of truncated codes).
inline constexpr char IniziaTransazione[] = "BEGIN";
inline constexpr char ConfermaTransazione[] = "COMMIT";
inline constexpr char AnnullaTransazione[] = "ROLLBACK";
inline constexpr char TabellaPassword[] = "SELECT * FROM Password";

// Private registry copies of the event windows.
inline constexpr char CodiciUtenti[] = "SELECT Codice FROM Utenti ORDER BY Codice";
inline constexpr char CodiceCognomeTipo[] = "SELECT Codice, Cognome, Tipo FROM Utenti ORDER BY Cognome";
inline constexpr char CodiceNomeTipo[] = "SELECT Codice, Nome, Tipo FROM Utenti ORDER BY Nome";
inline constexpr char CodiceTipoCognome[] = "SELECT Codice, Tipo, Cognome FROM Utenti WHERE Cognome<>'' ORDER BY Cognome";
inline constexpr char CodiceTipoNome[] = "SELECT Codice, Tipo, Nome FROM Utenti WHERE Nome<>'' ORDER BY Nome";
inline constexpr char CodiceTipoCognomeNome[] = "SELECT Codice, Tipo, Cognome, Nome FROM Utenti ORDER BY Codice";
inline constexpr char CodiceCognomeNome[] = "SELECT Codice, Cognome, Nome FROM Utenti ORDER BY Codice";

// Weekly bands and holidays.
inline constexpr char FasciePerInizio[] = "SELECT * FROM Fascie ORDER BY Da";
inline constexpr char GiorniPerInizioOrd[] = "SELECT * FROM Giorni ORDER BY DalGiornoOrd";
inline constexpr char GiorniPerInizio[] = "SELECT * FROM Giorni ORDER BY DalGiorno";

// Day archives and search results.
// Reads through the whole events table: a damaged day archive fails it.
inline constexpr char ContaEventi[] = "SELECT count(*) FROM Eventi";
inline constexpr char EventiPerDataOra[] = "SELECT * FROM Eventi ORDER BY Data, Ora";
inline constexpr char EventiPerDataOraProg[] = "SELECT * FROM Eventi ORDER BY Data, Ora, ProgEv";
// Followed by a search condition whose values are bound parameters ("?").
inline constexpr char EventiDove[] = "SELECT * FROM Eventi WHERE ";
inline constexpr char RisultatiPerDataOrdOra[] = "SELECT * FROM Eventi ORDER BY DataOrd, Ora";
inline constexpr char AggiungiRisultato[] =
    "INSERT INTO Eventi (Codice, Cognome, Nome, Tipo, Data, Ora, Canale, AbCh, ZtrDis, DataOrd) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr char ContaRisultati[] = "SELECT count(*) FROM Eventi";
inline constexpr char OrdineRisultati[] = "SELECT rowid FROM Eventi ORDER BY DataOrd, Ora";
inline constexpr char RisultatoPerRiga[] = "SELECT * FROM Eventi WHERE rowid=?";
// The result rows by one column: %1 a field of the grid's fixed list, %2 ASC
// or DESC; rows of equal value in the stored order.
inline constexpr char OrdineRisultatiPer[] = "SELECT rowid FROM Eventi ORDER BY %1 %2, DataOrd, Ora";
inline constexpr char Inizia[] = "BEGIN";
inline constexpr char Conferma[] = "COMMIT";
inline constexpr char Rinuncia[] = "ROLLBACK";
// Pages of the result archive kept in memory while a search appends to it (16 MB).
inline constexpr char MemoriaRisultati[] = "PRAGMA cache_size=-16384";

// Events added after a known progressive number: how many, and the highest.
inline constexpr char ContaEventiDopo[] = "SELECT COUNT(*), MAX(ProgEv) FROM Eventi WHERE ProgEv > ?";
// The newest events first, in the reverse of Data, Ora, ProgEv; at most "?" of them.
inline constexpr char UltimiEventi[] = "SELECT * FROM Eventi ORDER BY Data DESC, Ora DESC, ProgEv DESC LIMIT ?";
// One received event added to a day archive; ProgEv is numbered by the archive.
inline constexpr char AggiungiEvento[] =
    "INSERT INTO Eventi (Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// A waiting event stored under the ProgEv announced for it in the recovery
// file, the next free ProgEv, and the event under a ProgEv.
inline constexpr char AggiungiEventoNumerato[] =
    "INSERT INTO Eventi (ProgEv, Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr char ProssimoProgEv[] = "SELECT COALESCE(MAX(ProgEv), 0) + 1 FROM Eventi";
inline constexpr char EventoPerProgEv[] =
    "SELECT Codice, Data, Ora, Tipo, Canale, AbCh, ZtrDis, DataOrd FROM Eventi WHERE ProgEv = ?";

// The engine itself.
inline constexpr char ProvaLettura[] = "SELECT count(*) FROM sqlite_master";
inline constexpr char SincroniaPiena[] = "PRAGMA synchronous=FULL";
inline constexpr char SincroniaSpenta[] = "PRAGMA synchronous=OFF";
inline constexpr char ModoRegistro[] = "PRAGMA journal_mode";
// A day archive keeps a write-ahead log only while reception adds to it.
inline constexpr char RegistroWal[] = "PRAGMA journal_mode=WAL";
inline constexpr char RegistroDelete[] = "PRAGMA journal_mode=DELETE";
inline constexpr char SvuotaRegistro[] = "PRAGMA wal_checkpoint(TRUNCATE)";
inline constexpr char ControlloIntegrita[] = "PRAGMA integrity_check";
// Every page of every table and index read and checked ("ok" when sound);
// cheap on a day archive.
inline constexpr char ControlloRapido[] = "PRAGMA quick_check";

} // namespace ztr::sql
