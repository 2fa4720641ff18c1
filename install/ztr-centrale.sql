-- The central database of ztr: the events of every site, as their
-- forwarders send them. Apply once, as the database's owner:
--   psql "service=ztr" -v ON_ERROR_STOP=1 -f ztr-centrale.sql
-- The sites need only SELECT and INSERT on ztr_eventi (see the README).
CREATE TABLE IF NOT EXISTS ztr_eventi (
  sito     text        NOT NULL,           -- site name of the sending PC
  giorno   date        NOT NULL,           -- day of the site's day archive
  prog_ev  bigint      NOT NULL,           -- ProgEv in that day archive
  codice   text        NOT NULL,
  tipo     text        NOT NULL,           -- TX or DKS
  canale   text        NOT NULL,           -- A to D
  ab_ch    text        NOT NULL,           -- 'X': channel disabled
  ztr_dis  text        NOT NULL,           -- 'X': interface disabled
  data     text        NOT NULL,           -- DD-MM-YYYY, as stored at the site
  ora      text        NOT NULL,           -- HH:MM:SS, as stored at the site
  istante  timestamp,                      -- data and ora together; NULL when not a valid time
  cognome  text        NOT NULL DEFAULT '', -- from the site's registry when sent
  nome     text        NOT NULL DEFAULT '',
  arrivato timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (sito, giorno, prog_ev)
);
-- Reports by date range, of all sites or some.
CREATE INDEX IF NOT EXISTS ztr_eventi_istante ON ztr_eventi (istante, sito);
