-- KestrovDesk hosted database schema (MariaDB 10.11).
--
-- Applied on first start of the embedded server, by the test harness and by
-- administrators of a shared server: mariadb <database> < db/hosted.sql
-- The file may be applied again to a database that already holds data:
-- every table is created only when missing, the fixed rows are inserted
-- with INSERT IGNORE and the dictionary rows go only into an empty table.
--
-- Loader rules kept by this file: every statement ends with a semicolon at
-- the end of a line, comments are whole lines starting with two dashes, and
-- no semicolon appears inside a comment or a string literal.
--
-- Conventions: dates are text "yyyy-MM-dd" (VARCHAR(10)), times "HH:mm"
-- (VARCHAR(5), or VARCHAR(8) where the long time format is written), edit
-- stamps "yyyy-MM-dd HH:mm:ss" (VARCHAR(19)). Yes/No flags are TINYINT 0/1.
-- Money is DECIMAL(12,2), other fractional quantities are DOUBLE.
-- Passwords of the account, the units and the users hold Argon2id hashes.
-- NIP_ID is the unit identifier (ten digits). Unit data is always filtered
-- by NIP_ID, account data by Head_ID, year-bound data by Rok.

-- ---------------------------------------------------------------------------
-- Accounts, units, users
-- ---------------------------------------------------------------------------

-- One row per managing account. ID equals Head_ID and is handed out by the
-- program (highest ID + 1, with the HEAD_ID counter of MAX_ID advanced too).
CREATE TABLE IF NOT EXISTS `Jednostki_Head` (
  `ID` INT NOT NULL,
  `Head_ID` INT NULL,
  `Int_Head_ID` INT NULL DEFAULT 0,
  `Nazwa` VARCHAR(150) NULL,
  `Haslo` VARCHAR(255) NULL,
  `Adres` VARCHAR(150) NULL,
  `Kod` VARCHAR(10) NULL,
  `Miasto` VARCHAR(90) NULL,
  `NIP` VARCHAR(20) NULL,
  `e_mail` VARCHAR(150) NULL,
  `tel` VARCHAR(20) NULL,
  `Wojewodztwo` VARCHAR(30) NULL,
  `d_ost_log` VARCHAR(10) NULL,
  `g_ost_log` VARCHAR(8) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Data_hasla` VARCHAR(10) NULL,
  `Pisz_logi` TINYINT NULL DEFAULT 0,
  `New_karta_drogowa` TINYINT NULL DEFAULT 0,
  `Ekwiwalent_Godz` TINYINT NULL DEFAULT 0,
  PRIMARY KEY (`ID`),
  KEY `ix_Jednostki_Head_Head_ID` (`Head_ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- One row per unit of an account. NIP_ID is unique over all accounts.
CREATE TABLE IF NOT EXISTS `Jednostka_OSP` (
  `id_osp` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NOT NULL,
  `Head_ID` INT NULL,
  `Nazwa` VARCHAR(150) NULL,
  `Adres` VARCHAR(150) NULL,
  `Kod` VARCHAR(10) NULL,
  `Miasto` VARCHAR(90) NULL,
  `NIP` VARCHAR(20) NULL,
  `e_mail` VARCHAR(150) NULL,
  `tel` VARCHAR(20) NULL,
  `Wojewodztwo` VARCHAR(30) NULL,
  `Haslo` VARCHAR(255) NULL,
  `Ost_Log` VARCHAR(10) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Pisz_logi` TINYINT NULL DEFAULT 0,
  `New_karta_drogowa` TINYINT NULL DEFAULT 0,
  `Ekwiwalent_Godz` TINYINT NULL DEFAULT 0,
  PRIMARY KEY (`id_osp`),
  UNIQUE KEY `ux_Jednostka_OSP_NIP_ID` (`NIP_ID`),
  KEY `ix_Jednostka_OSP_Head_ID` (`Head_ID`, `Nazwa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- One row per user. Kind "R" users belong to the account and log in, kind
-- "N" users are bound to one unit. Fifteen rights flags in the order
-- members (Cz), actions (Ak), equipment (SP/Sp): Add, Edt, Del, RO, LOCK.
-- Haslo_tymczasowe holds the hash of a mailed temporary password, valid
-- beside Haslo until Haslo_tymczasowe_do ("yyyy-MM-dd HH:mm:ss", server time).
-- Haslo_tymczasowe_wyslane is when the last one was mailed (server time):
-- the next mail to the user waits a quarter of an hour after it.
CREATE TABLE IF NOT EXISTS `Users` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Head_ID` INT NULL,
  `NIP_ID` VARCHAR(20) NULL,
  `Czy_admin` TINYINT NULL DEFAULT 0,
  `Jednostka_OSP` VARCHAR(255) NULL,
  `Nazwa` VARCHAR(100) NULL,
  `Haslo` VARCHAR(255) NULL,
  `User_Wersja` VARCHAR(5) NULL,
  `Cz_Add` TINYINT NULL DEFAULT 0,
  `Cz_Edt` TINYINT NULL DEFAULT 0,
  `Cz_Del` TINYINT NULL DEFAULT 0,
  `Cz_RO` TINYINT NULL DEFAULT 0,
  `Cz_LOCK` TINYINT NULL DEFAULT 0,
  `Ak_Add` TINYINT NULL DEFAULT 0,
  `Ak_Edt` TINYINT NULL DEFAULT 0,
  `Ak_Del` TINYINT NULL DEFAULT 0,
  `Ak_RO` TINYINT NULL DEFAULT 0,
  `Ak_LOCK` TINYINT NULL DEFAULT 0,
  `SP_Add` TINYINT NULL DEFAULT 0,
  `SP_Edt` TINYINT NULL DEFAULT 0,
  `Sp_Del` TINYINT NULL DEFAULT 0,
  `Sp_RO` TINYINT NULL DEFAULT 0,
  `Sp_LOCK` TINYINT NULL DEFAULT 0,
  `Data_hasla` VARCHAR(10) NULL,
  `Blokuj` TINYINT NULL DEFAULT 0,
  `Cz_Lock_Data` TINYINT NULL DEFAULT 0,
  `Sp_Lock_Data` TINYINT NULL DEFAULT 0,
  `Haslo_tymczasowe` VARCHAR(255) NULL,
  `Haslo_tymczasowe_do` VARCHAR(19) NULL,
  `Haslo_tymczasowe_wyslane` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Users_Head_ID` (`Head_ID`, `Nazwa`),
  KEY `ix_Users_NIP_ID` (`NIP_ID`, `Nazwa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Id counters, data years, activity log, fixed passwords
-- ---------------------------------------------------------------------------

-- Exactly one row, id = 1: the last id handed out per kind. Usery is unused.
CREATE TABLE IF NOT EXISTS `MAX_ID` (
  `id` INT NOT NULL,
  `Czlonek` INT NOT NULL DEFAULT 0,
  `Akcja` INT NOT NULL DEFAULT 0,
  `Sprzet` INT NOT NULL DEFAULT 0,
  `Zawody` INT NOT NULL DEFAULT 0,
  `Usery` INT NOT NULL DEFAULT 0,
  `Head_ID` INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- One row per recorded data year of a unit. The year list is read in id order.
CREATE TABLE IF NOT EXISTS `Archiwa` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Rok` VARCHAR(4) NULL,
  `NIP_ID` VARCHAR(20) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Archiwa_NIP_ID` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Activity log: one row per logged add, edit or delete.
CREATE TABLE IF NOT EXISTS `Logi` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Data` VARCHAR(10) NULL,
  `Rok` INT NULL,
  `Godz` VARCHAR(8) NULL,
  `HEAD_ID` INT NULL,
  `NIP_ID` VARCHAR(20) NULL,
  `Uzytkownik` VARCHAR(100) NULL,
  `Typ` VARCHAR(100) NULL,
  `Operacja` VARCHAR(20) NULL,
  `OSP` VARCHAR(255) NULL,
  `Opis` TEXT NULL,
  `Wersja_KSTV` VARCHAR(20) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Logi_HEAD_ID` (`HEAD_ID`, `Data`),
  KEY `ix_Logi_NIP_ID` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Read-only rows of fixed ids: 1 = the database password handed to the
-- updater, 4 = the mail password of the password reminder. The values are
-- installation settings and are filled by the administrator, never here.
CREATE TABLE IF NOT EXISTS `Hasla` (
  `id` INT NOT NULL,
  `Haslo` VARCHAR(255) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Global dictionaries
-- ---------------------------------------------------------------------------

-- Member kinds, also the groups of competition teams.
CREATE TABLE IF NOT EXISTS `Rodzaje_straz` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Rodzaj` VARCHAR(150) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Action kinds.
CREATE TABLE IF NOT EXISTS `Akcje_slowniki` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Akcja` VARCHAR(255) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Training kinds.
CREATE TABLE IF NOT EXISTS `Szkolenia_Slowniki` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Nazwa` VARCHAR(255) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Decoration kinds.
CREATE TABLE IF NOT EXISTS `Odznaczenia_Slowniki` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `Odznaczenie` VARCHAR(255) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Members and their sub-records
-- ---------------------------------------------------------------------------

-- One row per member. id comes from the CZLONEK counter and is unique over
-- all units. Rok is the registration year.
CREATE TABLE IF NOT EXISTS `Czlonkowie` (
  `NIP_ID` VARCHAR(20) NOT NULL,
  `id` INT NOT NULL,
  `Nazwisko` VARCHAR(60) NULL,
  `Imie` VARCHAR(30) NULL,
  `Imie2` VARCHAR(30) NULL,
  `Imie_ojca` VARCHAR(50) NULL,
  `Rodzaj` VARCHAR(150) NULL,
  `Grupa` VARCHAR(20) NULL,
  `data_urodzenia` VARCHAR(10) NULL,
  `Miejsce_urodzenia` VARCHAR(60) NULL,
  `PESEL` VARCHAR(11) NULL,
  `NIP` VARCHAR(20) NULL,
  `Seria_dowod_od` VARCHAR(15) NULL,
  `Adres` VARCHAR(100) NULL,
  `Miasto` VARCHAR(60) NULL,
  `Kod` VARCHAR(10) NULL,
  `tel_kom` VARCHAR(20) NULL,
  `tel_stac` VARCHAR(20) NULL,
  `e_mail` VARCHAR(100) NULL,
  `Data_rozpoczecia_sluzby` VARCHAR(10) NULL,
  `Data_konca_sluzby` VARCHAR(10) NULL,
  `Data_badania_lekarskie` VARCHAR(10) NULL,
  `Data_bad_przycholog` VARCHAR(10) NULL,
  `Przypominaj_bad_lekarskie` TINYINT NULL DEFAULT 0,
  `Przypominaj_bad_psycholog` TINYINT NULL DEFAULT 0,
  `Funkcja` VARCHAR(150) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Uwagi` TEXT NULL,
  `Rok` INT NULL,
  `Prawo_jazdy` VARCHAR(50) NULL,
  `D_uprawnienia` VARCHAR(10) NULL,
  `ma_uprawnienia` TINYINT NULL DEFAULT 0,
  `Nr_zaswiadczenia` VARCHAR(50) NULL,
  `Przypominaj_uprawnienia` TINYINT NULL DEFAULT 0,
  `ch_funkcja` TINYINT NULL DEFAULT 0,
  `Konto_bankowe` VARCHAR(32) NULL,
  `Nr_Legitymacji` VARCHAR(15) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`NIP_ID`, `id`),
  KEY `ix_Czlonkowie_id` (`id`),
  KEY `ix_Czlonkowie_Nazwisko` (`NIP_ID`, `Nazwisko`, `Imie`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Personal equipment issued to a member.
CREATE TABLE IF NOT EXISTS `Czlonek_Wyposazenie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_czlonek` INT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Nazwa` VARCHAR(255) NULL,
  `Ilosc` INT NULL DEFAULT 0,
  `Data_pobrania` VARCHAR(10) NULL,
  `Uwagi` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Czlonek_Wyposazenie_czlonek` (`NIP_ID`, `id_czlonek`),
  KEY `ix_Czlonek_Wyposazenie_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Trainings of a member. id_typ_szkolenia is the position of the kind in
-- the training-kind list, not a dictionary key.
CREATE TABLE IF NOT EXISTS `Czlonek_Szkolenia` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_czlonek` INT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Typ_szkolenia` VARCHAR(255) NULL,
  `id_typ_szkolenia` INT NULL,
  `Data_szkolenia` VARCHAR(10) NULL,
  `Wynik` VARCHAR(255) NULL,
  `Przypominaj` TINYINT NULL DEFAULT 0,
  `Uwagi` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Czlonek_Szkolenia_czlonek` (`NIP_ID`, `id_czlonek`),
  KEY `ix_Czlonek_Szkolenia_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Decorations of a member.
CREATE TABLE IF NOT EXISTS `Czlonek_Odznaczenia` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_czlonek` INT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Typ_odznaczenia` VARCHAR(255) NULL,
  `Data_odznaczenia` VARCHAR(10) NULL,
  `Uwagi` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Czlonek_Odznaczenia_czlonek` (`NIP_ID`, `id_czlonek`),
  KEY `ix_Czlonek_Odznaczenia_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Dues paid by a member.
CREATE TABLE IF NOT EXISTS `Czlonek_Skladki` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_czlonek` INT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Typ` VARCHAR(255) NULL,
  `Kwota` DECIMAL(12,2) NULL DEFAULT 0.00,
  `Data_skladki` VARCHAR(10) NULL,
  `Uwagi` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Czlonek_Skladki_czlonek` (`NIP_ID`, `id_czlonek`),
  KEY `ix_Czlonek_Skladki_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Medical-examination referrals. Typ: 0 members medical, 1 drivers
-- psychological, 2 drivers medical. Rok is the year of the referral.
CREATE TABLE IF NOT EXISTS `Czlonek_skierowanie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_czlonek` INT NULL,
  `Nazwisko` VARCHAR(60) NULL,
  `Imie` VARCHAR(30) NULL,
  `Data` VARCHAR(10) NULL,
  `Godz` VARCHAR(5) NULL,
  `Typ` INT NULL DEFAULT 0,
  `Rok` INT NULL,
  `Nr_dokumentu` VARCHAR(50) NULL,
  `Nr_faktury` VARCHAR(50) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Czlonek_skierowanie_Rok` (`NIP_ID`, `Rok`),
  KEY `ix_Czlonek_skierowanie_czlonek` (`id_czlonek`, `Typ`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Management board
-- ---------------------------------------------------------------------------

-- The current board of a unit (one row per unit).
CREATE TABLE IF NOT EXISTS `Zarzad` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `Prezes` VARCHAR(150) NULL,
  `wcPrezes` VARCHAR(150) NULL,
  `Naczelnik` VARCHAR(150) NULL,
  `zaNaczelnik` VARCHAR(150) NULL,
  `Sekretarz` VARCHAR(150) NULL,
  `Skarbnik` VARCHAR(150) NULL,
  `Kronikarz` VARCHAR(150) NULL,
  `Gospodarz` VARCHAR(150) NULL,
  `Czlonek` VARCHAR(150) NULL,
  `Czlonek2` VARCHAR(150) NULL,
  `Czlonek_komisja1` VARCHAR(150) NULL,
  `Czlonek_komisja2` VARCHAR(150) NULL,
  `Przewodniczacy` VARCHAR(150) NULL,
  `zaPrzewodniczacy` VARCHAR(150) NULL,
  `Sekretarz2` VARCHAR(150) NULL,
  `Uwagi` TEXT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Zarzad_NIP_ID` (`NIP_ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Board terms: a copy of the board per term. Data_do is "---" while the
-- term is current.
CREATE TABLE IF NOT EXISTS `Zarzad_szcz` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_zarzad` INT NULL,
  `Prezes` VARCHAR(150) NULL,
  `wcPrezes` VARCHAR(150) NULL,
  `Naczelnik` VARCHAR(150) NULL,
  `zaNaczelnik` VARCHAR(150) NULL,
  `Sekretarz` VARCHAR(150) NULL,
  `Skarbnik` VARCHAR(150) NULL,
  `Kronikarz` VARCHAR(150) NULL,
  `Gospodarz` VARCHAR(150) NULL,
  `Czlonek` VARCHAR(150) NULL,
  `Czlonek2` VARCHAR(150) NULL,
  `Czlonek_komisja1` VARCHAR(150) NULL,
  `Czlonek_komisja2` VARCHAR(150) NULL,
  `Przewodniczacy` VARCHAR(150) NULL,
  `zaPrzewodniczacy` VARCHAR(150) NULL,
  `Sekretarz2` VARCHAR(150) NULL,
  `Uwagi` TEXT NULL,
  `Data_od` VARCHAR(10) NULL,
  `Data_do` VARCHAR(10) NULL,
  `Data_rej` VARCHAR(10) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Zarzad_szcz_NIP_ID` (`NIP_ID`, `id_zarzad`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Competitions
-- ---------------------------------------------------------------------------

-- One row per competition. id comes from the ZAWODY counter. Rok is the
-- year the competition was entered. Times not run are stored as 1.
CREATE TABLE IF NOT EXISTS `Zawody` (
  `NIP_ID` VARCHAR(20) NOT NULL,
  `id` INT NOT NULL,
  `Rok` VARCHAR(4) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Miasto_zawodow` VARCHAR(150) NULL,
  `Miejsce` VARCHAR(150) NULL,
  `Data_zawodow` VARCHAR(10) NULL,
  `Szczebel` VARCHAR(30) NULL,
  `Grupa` VARCHAR(150) NULL,
  `Czy_sztafeta` TINYINT NULL DEFAULT 0,
  `Czas_sztafeta` DOUBLE NULL DEFAULT 1,
  `Czy_bojowe` TINYINT NULL DEFAULT 0,
  `Czas_bojowe` DOUBLE NULL DEFAULT 1,
  `M` INT NULL DEFAULT 0,
  `K` INT NULL DEFAULT 0,
  `C` INT NULL DEFAULT 0,
  `D` INT NULL DEFAULT 0,
  `Uwagi` TEXT NULL,
  `SUMA_czasow` DOUBLE NULL DEFAULT 0,
  `P_karne` INT NULL DEFAULT 0,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`NIP_ID`, `id`),
  KEY `ix_Zawody_id` (`id`),
  KEY `ix_Zawody_Rok` (`NIP_ID`, `Rok`),
  KEY `ix_Zawody_Data` (`NIP_ID`, `Data_zawodow`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Participants of a competition: copies of the member's name and birth
-- date. Rok (added for the deletion of a data year) carries the Rok of the
-- competition the row belongs to.
CREATE TABLE IF NOT EXISTS `Zawody_czlonkowie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `ID_zaw` INT NULL,
  `id_czlonek` INT NULL,
  `Nazwisko_Imie` VARCHAR(100) NULL,
  `Urodzony` VARCHAR(10) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Rok` VARCHAR(4) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Zawody_czlonkowie_zaw` (`NIP_ID`, `ID_zaw`),
  KEY `ix_Zawody_czlonkowie_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Equipment, fuel, repairs
-- ---------------------------------------------------------------------------

-- One row per vehicle or equipment item. id comes from the SPRZET counter.
-- Typ: 0 vehicle, 1 motor equipment, 2 other equipment. The fuel norms are
-- kept as the typed decimal text (decimal comma), as the fuel window shows
-- and saves them. Samochod names the carrying vehicle ("Nazwa - Nr rej.");
-- Samochod_id is that vehicle's id, which a renamed vehicle keeps.
CREATE TABLE IF NOT EXISTS `Sprzety` (
  `NIP_ID` VARCHAR(20) NOT NULL,
  `id` INT NOT NULL,
  `Typ` INT NULL DEFAULT 0,
  `Nazwa` VARCHAR(255) NULL,
  `Model` VARCHAR(50) NULL,
  `Nr_silnika` VARCHAR(150) NULL,
  `Nr_urzadzenia` VARCHAR(100) NULL,
  `Nr_rejestracyjny` VARCHAR(20) NULL,
  `Ilosc` INT NULL DEFAULT 1,
  `Data_rej` VARCHAR(10) NULL,
  `Data_produkcji` VARCHAR(10) NULL,
  `Stan` VARCHAR(100) NULL,
  `Przypominaj_przeglad` TINYINT NULL DEFAULT 0,
  `Przeglad_do` VARCHAR(10) NULL,
  `Norma_zuzycia` VARCHAR(20) NULL,
  `Uwagi` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Rodzaj_paliwa` VARCHAR(50) NULL,
  `Samochod` VARCHAR(300) NULL,
  `Samochod_id` INT NULL,
  `przypominaj_OC` TINYINT NULL DEFAULT 0,
  `OC_do` VARCHAR(10) NULL,
  `Blokada_norma` TINYINT NULL DEFAULT 0,
  `Nr_inwentarz` VARCHAR(15) NULL,
  `Licznik_stan` INT NULL DEFAULT 0,
  `Srodek_trwaly` TINYINT NULL DEFAULT 0,
  `Srodek_wlasciciel` TINYINT NULL DEFAULT 0,
  `Ost_Edit` VARCHAR(19) NULL,
  `Rozruch_samochod` VARCHAR(20) NULL,
  `Urzadzenie_specjalne` VARCHAR(20) NULL,
  `Praca_na_postoju` VARCHAR(20) NULL,
  `Rozruch_sprzet` VARCHAR(20) NULL,
  `Czas_na_godz_sprzet` VARCHAR(20) NULL,
  `Stan_paliwa` VARCHAR(20) NULL,
  PRIMARY KEY (`NIP_ID`, `id`),
  KEY `ix_Sprzety_id` (`id`),
  KEY `ix_Sprzety_Typ` (`NIP_ID`, `Typ`),
  KEY `ix_Sprzety_Samochod_id` (`NIP_ID`, `Samochod_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Fuellings of an item. rok is the working year at entry. Kto_kupuje:
-- 0 not applicable, 1 municipality, 2 the unit, NULL unknown.
CREATE TABLE IF NOT EXISTS `Sprzety_Tankowania` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_sprzet` INT NULL,
  `Data` VARCHAR(10) NULL,
  `Nr_faktury` VARCHAR(15) NULL,
  `Kto_pobral` VARCHAR(60) NULL,
  `Ilosc` DOUBLE NULL DEFAULT 0,
  `rok` VARCHAR(4) NULL,
  `Kto_kupuje` TINYINT NULL,
  `stan_licznika` VARCHAR(11) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Sprzety_Tankowania_sprzet` (`NIP_ID`, `id_sprzet`, `Data`),
  KEY `ix_Sprzety_Tankowania_sprzet_Data` (`id_sprzet`, `Data`),
  KEY `ix_Sprzety_Tankowania_rok` (`NIP_ID`, `rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Fuel settlements of an item. Rok is the calendar year at saving.
-- Data_rej (the day the row was written) was added so that the clearing of
-- a year can select settlements by the year of Data_rej. It fills itself
-- with the server date when the writer leaves it out. Ost_Edit is the edit
-- stamp of the settlement editor.
CREATE TABLE IF NOT EXISTS `Sprzety_rozliczenia` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_sprzet` INT NULL,
  `typ` INT NULL DEFAULT 0,
  `Data` VARCHAR(10) NULL,
  `Ilosc_km` DOUBLE NULL DEFAULT 0,
  `Ilosc_rozruchow` DOUBLE NULL DEFAULT 0,
  `Czas_pracy` DOUBLE NULL DEFAULT 0,
  `Czas_postoju` DOUBLE NULL DEFAULT 0,
  `Rok` VARCHAR(4) NULL,
  `Suma` DOUBLE NULL DEFAULT 0,
  `Blokada` TINYINT NULL DEFAULT 0,
  `Data_rej` VARCHAR(10) NULL DEFAULT (curdate()),
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Sprzety_rozliczenia_sprzet` (`NIP_ID`, `id_sprzet`, `Data`),
  KEY `ix_Sprzety_rozliczenia_sprzet_Data` (`id_sprzet`, `Data`),
  KEY `ix_Sprzety_rozliczenia_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Repairs and service log of an item. Data_rej is the date of the event.
CREATE TABLE IF NOT EXISTS `Sprzety_szcz` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_sprzet` INT NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Rodzaj` VARCHAR(150) NULL,
  `Koszt` DECIMAL(12,2) NULL DEFAULT 0.00,
  `Czy_gwarancja` TINYINT NULL DEFAULT 0,
  `Data_gwarancji` VARCHAR(10) NULL,
  `Notatka` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Sprzety_szcz_sprzet` (`NIP_ID`, `id_sprzet`),
  KEY `ix_Sprzety_szcz_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Actions (callouts)
-- ---------------------------------------------------------------------------

-- One row per action. id comes from the AKCJA counter. Rok is the year of
-- the departure date; a save that moves the date moves the Rok of the action
-- and of its participants and equipment with it.
CREATE TABLE IF NOT EXISTS `Akcje` (
  `NIP_ID` VARCHAR(20) NOT NULL,
  `id` INT NOT NULL,
  `Nr_ewidencyjny_akcji` VARCHAR(20) NULL,
  `Rok` VARCHAR(4) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Rodzaj_akcji` VARCHAR(500) NULL,
  `Lokalizacja` VARCHAR(255) NULL,
  `Miasto` VARCHAR(100) NULL,
  `Data_wyjazdu` VARCHAR(10) NULL,
  `Godz_wyjazdu` VARCHAR(5) NULL,
  `Data_przyjazdu` VARCHAR(10) NULL,
  `Godz_przyjazdu` VARCHAR(5) NULL,
  `Adres_zdarzenia` VARCHAR(255) NULL,
  `Dowodca` VARCHAR(150) NULL,
  `Kierowca` VARCHAR(150) NULL,
  `Suma_Godzin` INT NULL DEFAULT 0,
  `Suma_Minut` INT NULL DEFAULT 0,
  `Uczestnikow` INT NULL DEFAULT 0,
  `Sprzetow` INT NULL DEFAULT 0,
  `Uwagi` TEXT NULL,
  `Blokada` TINYINT NULL DEFAULT 0,
  `Woda_il` DOUBLE NULL DEFAULT 0,
  `Srodek_il` DOUBLE NULL DEFAULT 0,
  `Sorbent_il` DOUBLE NULL DEFAULT 0,
  `Sintan_il` DOUBLE NULL DEFAULT 0,
  `poza_rejon` TINYINT NULL DEFAULT 0,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`NIP_ID`, `id`),
  KEY `ix_Akcje_id` (`id`),
  KEY `ix_Akcje_Rok` (`NIP_ID`, `Rok`),
  KEY `ix_Akcje_Data_wyjazdu` (`NIP_ID`, `Data_wyjazdu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Participants of an action, with their own times and the vehicle they
-- rode ("Nazwa - Nr rej."). Ekwiwalent = 1 marks the allowance.
-- ix_Akcje_czlonkowie_czlonek_Rok gives a member's callout statistics his
-- rows in year and action order, with his times, without reading the rows;
-- it replaced (NIP_ID, id_czlonek), which databases made before may still have.
CREATE TABLE IF NOT EXISTS `Akcje_czlonkowie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_akcji` INT NULL,
  `id_czlonek` INT NULL,
  `Nazwisko_Imie` VARCHAR(100) NULL,
  `Rok` VARCHAR(4) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Urodzony` VARCHAR(10) NULL,
  `Funkcja` VARCHAR(150) NULL,
  `Imie_ojca` VARCHAR(50) NULL,
  `Data_wyjazdu` VARCHAR(10) NULL,
  `Godz_wyjazdu` VARCHAR(5) NULL,
  `Data_przyjazdu` VARCHAR(10) NULL,
  `Godz_przyjazdu` VARCHAR(5) NULL,
  `Suma_Godzin` INT NULL DEFAULT 0,
  `Suma_Minut` INT NULL DEFAULT 0,
  `Sprzet` VARCHAR(300) NULL,
  `Ekwiwalent` TINYINT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `ix_Akcje_czlonkowie_akcja` (`NIP_ID`, `id_akcji`),
  KEY `ix_Akcje_czlonkowie_id_akcji` (`id_akcji`),
  KEY `ix_Akcje_czlonkowie_Rok` (`NIP_ID`, `Rok`),
  KEY `ix_Akcje_czlonkowie_czlonek_Rok` (`NIP_ID`, `id_czlonek`, `Rok`, `id_akcji`, `Suma_Godzin`, `Suma_Minut`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- Equipment used in an action, with a copy of the item's name, model, kind
-- text ("Samochód", "Sprzęt motorowy", "Inny sprzęt") and registration.
-- ix_Akcje_sprzety_sprzet_Rok gives an item's callout statistics its rows in
-- year and action order without reading the rows; it replaced (NIP_ID,
-- id_sprzet), which databases made before may still have.
CREATE TABLE IF NOT EXISTS `Akcje_sprzety` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `id_akcji` INT NULL,
  `id_sprzet` INT NULL,
  `Nazwa` VARCHAR(255) NULL,
  `Model` VARCHAR(50) NULL,
  `Typ` VARCHAR(30) NULL,
  `Rok` VARCHAR(4) NULL,
  `Data_rej` VARCHAR(10) NULL,
  `Nr_rejestracyjny` VARCHAR(20) NULL,
  PRIMARY KEY (`id`),
  KEY `ix_Akcje_sprzety_akcja` (`NIP_ID`, `id_akcji`),
  KEY `ix_Akcje_sprzety_Rok` (`NIP_ID`, `Rok`),
  KEY `ix_Akcje_sprzety_sprzet_Rok` (`NIP_ID`, `id_sprzet`, `Rok`, `id_akcji`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Calendar
-- ---------------------------------------------------------------------------

-- Calendar notes: one note per unit and day, addressed by NIP_ID and Data.
CREATE TABLE IF NOT EXISTS `Kalendarium` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `NIP_ID` VARCHAR(20) NULL,
  `Data` VARCHAR(10) NULL,
  `Notatka` TEXT NULL,
  `Rok` VARCHAR(4) NULL,
  `Czy_przypominaj` TINYINT NULL DEFAULT 0,
  `Priorytet` TINYINT NULL DEFAULT 0,
  `Ost_Edit` VARCHAR(19) NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `ux_Kalendarium_Dzien` (`NIP_ID`, `Data`),
  KEY `ix_Kalendarium_Rok` (`NIP_ID`, `Rok`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;

-- ---------------------------------------------------------------------------
-- Fixed rows
-- ---------------------------------------------------------------------------

-- The one counter row, all counters at 0.
INSERT IGNORE INTO `MAX_ID` (`id`, `Czlonek`, `Akcja`, `Sprzet`, `Zawody`, `Usery`, `Head_ID`)
VALUES (1, 0, 0, 0, 0, 0, 0);

-- The password rows read by the program. Their values are secrets of the
-- installation: an administrator sets them on the server, so they start empty.
INSERT IGNORE INTO `Hasla` (`id`, `Haslo`) VALUES (1, NULL);
INSERT IGNORE INTO `Hasla` (`id`, `Haslo`) VALUES (4, NULL);

-- ---------------------------------------------------------------------------
-- Dictionary rows
-- ---------------------------------------------------------------------------

-- The usual kinds of the Polish volunteer fire-brigade practice, so that a
-- new database can record members, callouts, trainings and decorations at
-- once. Each list goes only into an empty table: a database that holds rows
-- keeps exactly its own, and one whose table is empty gets them when the
-- program brings it up to this script. The training kinds keep this order:
-- a member's training stores its kind's position in the list.

-- Member kinds, also the groups of competition teams.
INSERT INTO `Rodzaje_straz` (`Rodzaj`)
SELECT k.`Rodzaj` FROM (
  SELECT 1 AS n, 'Członek czynny' AS `Rodzaj`
  UNION ALL SELECT 2, 'Członek honorowy'
  UNION ALL SELECT 3, 'Członek wspierający'
  UNION ALL SELECT 4, 'Młodzieżowa Drużyna Pożarnicza'
  UNION ALL SELECT 5, 'Kobieca Drużyna Pożarnicza'
) AS k
WHERE NOT EXISTS (SELECT 1 FROM `Rodzaje_straz`)
ORDER BY k.n;

-- Action kinds, as units report their callouts. The leading words also pick
-- the kind's picture in the action list.
INSERT INTO `Akcje_slowniki` (`Akcja`)
SELECT k.`Akcja` FROM (
  SELECT 1 AS n, 'Pożar' AS `Akcja`
  UNION ALL SELECT 2, 'Pożar budynku mieszkalnego'
  UNION ALL SELECT 3, 'Pożar budynku gospodarczego'
  UNION ALL SELECT 4, 'Pożar lasu'
  UNION ALL SELECT 5, 'Pożar traw i nieużytków'
  UNION ALL SELECT 6, 'Pożar pojazdu'
  UNION ALL SELECT 7, 'Pożar sadzy w kominie'
  UNION ALL SELECT 8, 'Miejscowe zagrożenie'
  UNION ALL SELECT 9, 'Miejscowe zagrożenie - wypadek drogowy'
  UNION ALL SELECT 10, 'Miejscowe zagrożenie - akcja powodziowa'
  UNION ALL SELECT 11, 'Miejscowe zagrożenie - ratownictwo chemiczne'
  UNION ALL SELECT 12, 'Miejscowe zagrożenie - ratownictwo wodne'
  UNION ALL SELECT 13, 'Miejscowe zagrożenie - powalone drzewo'
  UNION ALL SELECT 14, 'Miejscowe zagrożenie - skutki wichury'
  UNION ALL SELECT 15, 'Miejscowe zagrożenie - plama substancji ropopochodnej'
  UNION ALL SELECT 16, 'Miejscowe zagrożenie - usuwanie owadów błonkoskrzydłych'
  UNION ALL SELECT 17, 'Miejscowe zagrożenie - pomoc medyczna'
  UNION ALL SELECT 18, 'Miejscowe zagrożenie - poszukiwanie osób zaginionych'
  UNION ALL SELECT 19, 'Miejscowe zagrożenie - pomoc przy otwarciu mieszkania'
  UNION ALL SELECT 20, 'Alarm fałszywy'
  UNION ALL SELECT 21, 'Alarm fałszywy - w dobrej wierze'
  UNION ALL SELECT 22, 'Alarm fałszywy - złośliwy'
  UNION ALL SELECT 23, 'Alarm fałszywy - z instalacji wykrywania'
  UNION ALL SELECT 24, 'Ćwiczenia'
  UNION ALL SELECT 25, 'Zabezpieczenie rejonu'
  UNION ALL SELECT 26, 'Zabezpieczenie imprezy'
  UNION ALL SELECT 27, 'Zabezpieczenie lądowiska LPR'
  UNION ALL SELECT 28, 'Dostarczanie wody pitnej'
  UNION ALL SELECT 29, 'Szkolenie'
) AS k
WHERE NOT EXISTS (SELECT 1 FROM `Akcje_slowniki`)
ORDER BY k.n;

-- Trainings of the OSP rescuer training programme.
INSERT INTO `Szkolenia_Slowniki` (`Nazwa`)
SELECT k.`Nazwa` FROM (
  SELECT 1 AS n, 'Szkolenie podstawowe strażaków ratowników OSP' AS `Nazwa`
  UNION ALL SELECT 2, 'Szkolenie z zakresu ratownictwa technicznego'
  UNION ALL SELECT 3, 'Kwalifikowana pierwsza pomoc'
  UNION ALL SELECT 4, 'Recertyfikacja kwalifikowanej pierwszej pomocy'
  UNION ALL SELECT 5, 'Szkolenie kierowców-konserwatorów sprzętu ratowniczego OSP'
  UNION ALL SELECT 6, 'Szkolenie dowódców OSP'
  UNION ALL SELECT 7, 'Szkolenie naczelników OSP'
  UNION ALL SELECT 8, 'Szkolenie komendantów gminnych OSP'
  UNION ALL SELECT 9, 'Szkolenie z zakresu działań przeciwpowodziowych oraz ratownictwa na wodach'
  UNION ALL SELECT 10, 'Szkolenie z zakresu ratownictwa chemicznego i ekologicznego'
  UNION ALL SELECT 11, 'Szkolenie z zakresu współpracy z Lotniczym Pogotowiem Ratunkowym'
  UNION ALL SELECT 12, 'Szkolenie operatorów pilarek do drewna'
  UNION ALL SELECT 13, 'Szkolenie opiekunów Młodzieżowych Drużyn Pożarniczych'
  UNION ALL SELECT 14, 'Doskonalenie zawodowe strażaków ratowników OSP'
) AS k
WHERE NOT EXISTS (SELECT 1 FROM `Szkolenia_Slowniki`)
ORDER BY k.n;

-- Decorations and badges of the Związek OSP RP and state decorations
-- awarded for fire-service merit.
INSERT INTO `Odznaczenia_Slowniki` (`Odznaczenie`)
SELECT k.`Odznaczenie` FROM (
  SELECT 1 AS n, 'Medal Honorowy im. Bolesława Chomicza' AS `Odznaczenie`
  UNION ALL SELECT 2, 'Złoty Znak Związku OSP RP'
  UNION ALL SELECT 3, 'Złoty Medal „Za Zasługi dla Pożarnictwa”'
  UNION ALL SELECT 4, 'Srebrny Medal „Za Zasługi dla Pożarnictwa”'
  UNION ALL SELECT 5, 'Brązowy Medal „Za Zasługi dla Pożarnictwa”'
  UNION ALL SELECT 6, 'Odznaka „Strażak Wzorowy”'
  UNION ALL SELECT 7, 'Odznaka „Za Wysługę Lat”'
  UNION ALL SELECT 8, 'Krzyż Zasługi za Dzielność'
  UNION ALL SELECT 9, 'Medal „Za Ofiarność i Odwagę”'
  UNION ALL SELECT 10, 'Złoty Krzyż Zasługi'
  UNION ALL SELECT 11, 'Srebrny Krzyż Zasługi'
  UNION ALL SELECT 12, 'Brązowy Krzyż Zasługi'
) AS k
WHERE NOT EXISTS (SELECT 1 FROM `Odznaczenia_Slowniki`)
ORDER BY k.n;

-- The schema this database was last brought to: a digest of this script,
-- written by the program after it created or upgraded the tables. A program
-- whose script has another digest adds the tables, columns and indexes the
-- database lacks, once.
CREATE TABLE IF NOT EXISTS `Schemat` (
  `id` INT NOT NULL,
  `Skrot` VARCHAR(64) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci;
