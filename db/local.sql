-- KestrovDesk local database schema (SQLite file KSTV.db in the program folder).
--
-- The build creates the seeded file from this schema and db/local-seed.sql.
-- Loader rules kept by this file: every statement ends with a semicolon at
-- the end of a line, comments are whole lines starting with two dashes, and
-- no semicolon appears inside a comment or a string literal.
--
-- Yes/No columns hold 0/1, and readers treat any non-zero value as on.
-- Column names compare case-insensitively in SQLite, so Haslo/haslo and
-- Ile_dni/ile_dni name the same column.

-- The installation's settings: one row, id = 1. The defaults below are the
-- values the program uses when the row is missing. The account password is
-- not kept here: passwords live only as hashes in the hosted database.
CREATE TABLE IF NOT EXISTS Ustawienia (
  id INTEGER PRIMARY KEY,
  czy_kolorowac_liste INTEGER DEFAULT 1,
  kolor_listy TEXT DEFAULT '$00F0F0F0',
  Przypomnienia INTEGER DEFAULT 0,
  ile_dni INTEGER DEFAULT 0,
  Port_SMTP INTEGER DEFAULT 587,
  e_mail TEXT DEFAULT '',
  User_Name TEXT DEFAULT '',
  Password_SMTP TEXT DEFAULT '',
  Host TEXT DEFAULT '',
  Laduj_slowniki INTEGER DEFAULT 1,
  sprawdzaj_aktualizacje INTEGER DEFAULT 1,
  Wyswietlaj_reklamy INTEGER DEFAULT 0
);

-- Postal codes ("NN-NNN") and their towns. A code may have several towns,
-- the reader takes distinct pairs. A pair is stored once.
CREATE TABLE IF NOT EXISTS Kody_pocztowe (
  Kod TEXT NOT NULL,
  Miasto TEXT NOT NULL,
  UNIQUE (Kod, Miasto)
);

-- One row per day of a leap year. Data is the key "-MM-DD". Kogo_Imieniny
-- holds the names of the day separated by commas, Urudzeni the important-date
-- text the user enters for that day (at most 30 characters, empty or NULL
-- when there is none).
CREATE TABLE IF NOT EXISTS Imieniny (
  Data TEXT NOT NULL PRIMARY KEY,
  Kogo_Imieniny TEXT,
  Urudzeni TEXT
);

-- Document templates: files of the Szablony folder with their descriptions.
CREATE TABLE IF NOT EXISTS Szablony (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  Nazwa_pliku TEXT NOT NULL,
  Opis TEXT
);

-- The installation's managing account: one row, id = 1. HEAD_ID is NULL
-- while the installation has no account yet.
CREATE TABLE IF NOT EXISTS KSTV_Key (
  id INTEGER PRIMARY KEY,
  HEAD_ID INTEGER NULL
);
