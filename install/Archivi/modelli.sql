-- Templates of the archives. Each "-- file:" line starts the statements of
-- one template file of the Archivi folder. Every field is text, empty by
-- default, except ProgEv, which the archive numbers itself. Day archives and
-- the search results are in WAL mode: a commit is one append to the log and
-- one sync, and every copy of the template inherits the mode.

-- file: Anagraficoorg.orv
CREATE TABLE Utenti (
  Codice   TEXT NOT NULL DEFAULT '',
  Tipo     TEXT NOT NULL DEFAULT '',
  Cognome  TEXT NOT NULL DEFAULT '',
  Nome     TEXT NOT NULL DEFAULT '',
  Note     TEXT NOT NULL DEFAULT '',
  Indir    TEXT NOT NULL DEFAULT '',
  CodTronc TEXT NOT NULL DEFAULT ''
);
CREATE INDEX Utenti_Codice ON Utenti (Codice);
CREATE INDEX Utenti_Cognome ON Utenti (Cognome);
CREATE INDEX Utenti_Nome ON Utenti (Nome);
CREATE TABLE Password (
  PassProg    TEXT NOT NULL DEFAULT '',
  PassUte     TEXT NOT NULL DEFAULT '',
  PassUtility TEXT NOT NULL DEFAULT ''
);
INSERT INTO Password (PassProg, PassUte, PassUtility) VALUES ('', '', '');

-- file: Fascieorg.orv
CREATE TABLE Fascie (
  Lunedi    TEXT NOT NULL DEFAULT ' ',
  Martedi   TEXT NOT NULL DEFAULT ' ',
  Mercoledi TEXT NOT NULL DEFAULT ' ',
  Giovedi   TEXT NOT NULL DEFAULT ' ',
  Venerdi   TEXT NOT NULL DEFAULT ' ',
  Sabato    TEXT NOT NULL DEFAULT ' ',
  Domenica  TEXT NOT NULL DEFAULT ' ',
  Da        TEXT NOT NULL DEFAULT '',
  A         TEXT NOT NULL DEFAULT ''
);

-- file: Ferieorg.orv
CREATE TABLE Giorni (
  DalGiorno    TEXT NOT NULL DEFAULT '',
  AlGiorno     TEXT NOT NULL DEFAULT '',
  DalGiornoOrd TEXT NOT NULL DEFAULT '',
  AlGiornoOrd  TEXT NOT NULL DEFAULT ''
);

-- file: Eventiorg.orv
CREATE TABLE Eventi (
  ProgEv  INTEGER PRIMARY KEY AUTOINCREMENT,
  Codice  TEXT NOT NULL DEFAULT '',
  Data    TEXT NOT NULL DEFAULT '',
  Ora     TEXT NOT NULL DEFAULT '',
  Tipo    TEXT NOT NULL DEFAULT '',
  Canale  TEXT NOT NULL DEFAULT '',
  AbCh    TEXT NOT NULL DEFAULT '',
  ZtrDis  TEXT NOT NULL DEFAULT '',
  DataOrd TEXT NOT NULL DEFAULT ''
);
CREATE INDEX Eventi_DataOra ON Eventi (Data, Ora);
PRAGMA journal_mode=WAL;

-- file: Eventitmp.orv
CREATE TABLE Eventi (
  Codice  TEXT NOT NULL DEFAULT '',
  Cognome TEXT NOT NULL DEFAULT '',
  Nome    TEXT NOT NULL DEFAULT '',
  Tipo    TEXT NOT NULL DEFAULT '',
  Data    TEXT NOT NULL DEFAULT '',
  Ora     TEXT NOT NULL DEFAULT '',
  Canale  TEXT NOT NULL DEFAULT '',
  AbCh    TEXT NOT NULL DEFAULT '',
  ZtrDis  TEXT NOT NULL DEFAULT '',
  DataOrd TEXT NOT NULL DEFAULT ''
);
CREATE INDEX Eventi_DataOrdOra ON Eventi (DataOrd, Ora);
PRAGMA journal_mode=WAL;
