#pragma once

#include "Mail.h"
#include "SqliteFiles.h"

#include <QString>
#include <QStringList>

class StagedFile;

// Maintenance of the local database file KSTV.db of the program folder and of the tmp_obj folder.
namespace local_db {

inline constexpr char BackCopy[] = "KSTV_back.db";           // the copy prepared for sending
inline constexpr char CompressedCopy[] = "KSTV_back.db.zip"; // that copy as one zlib stream
inline constexpr char Backup[] = "KSTV_Backup.db";           // the safety copy of an import

// Compresses the whole `source` file into `target` (replaced) as one zlib stream (RFC 1950) at the
// level of `levelCode`: 0 none, 1 fastest, 2 default, 3 maximum (level 9). Throws
// std::runtime_error with the reason.
void Kompresuj_plik(const QString& source, const QString& target, int levelCode);

// Copies the local database file to `target` with the stored SMTP password blanked, and with no
// trace of it or of an earlier password left in the file's free space. Throws DbError (or
// std::runtime_error when the file cannot be copied); a failure leaves no copy behind.
void writeAnalysisCopy(const QString& target);

// The port as the sending window keeps it: blanks removed; blank or not a whole number is "587".
QString normalisedPort(const QString& typed);

// The address the analysis copy goes to (settings key Analiza/Odbiorca); empty when not configured.
QString analysisRecipient();

// The mail carrying the analysis copy: the body lines, from the user's own address to `to`, the
// unit's name as subject, the copy attached.
mail::Message analysisMessage(const QStringList& lines, const QString& unitName, const QString& from,
                              const QString& to, const QString& attachment);

// Whether the two paths name the same file (also through links or another spelling of the path).
bool sameFile(const QString& a, const QString& b);

enum class Importable { Yes, NotKestrov, Unreadable };

// What the check of a file to import found.
struct ImportCheck
{
    Importable kind = Importable::Unreadable;
    QStringList missingTables;  // tables of the local database the file lacks (a view is no table)
    QStringList missingColumns; // "Tabela.kolumna", of the tables it has
    QString wrongEncoding;      // the text encoding of a file not in UTF-8 ("UTF-16le")
    QString error;              // why a file cannot be read at all
};

// Whether the chosen file is a database in UTF-8 holding every table and column the program reads
// from its local database: those db/local.sql creates, but for the settings columns that files of
// earlier versions lack and the settings reader does without. Reads the copy only; a file not taken
// is Unreadable with the reason.
ImportCheck checkImportable(const ChosenCopy& chosen);

// The lines saying what the check found wrong, each "Brakuje w niej tabel: ...", "... kolumn: ...",
// the encoding, or why the file cannot be read.
QString refusalText(const ImportCheck& check);

// Replaces the local database with the data of the chosen file's copy, checked again
// (checkImportable): a new file of the program's own schema takes the rows of its tables and columns
// and its id counters (nothing else of the file: no trigger, view, index or table of its own). A
// value far longer than its column holds, rows the schema does not take (the same key twice, a
// missing value) and an account id that is no account's refuse the file. A file naming no account
// (made before the account was registered) gets the installation's own, and `note` says so. Then
// the new file is put in place (putInPlace). True only when all of that succeeded; otherwise `error`
// says in the program's words what was wrong.
bool replaceWith(const ChosenCopy& chosen, QString* error = nullptr, QString* note = nullptr);

// Puts the checked local database `file` (staged beside the local one) in the local file's place:
// a safety copy of the local file is made (Backup), the file takes its place and is opened and read
// as the start-up reads it. True only when all of that succeeded; the safety copy is then removed.
// Otherwise the previous file is back in place, opened again, the safety copy stays when it was
// made, and `error` says what failed (and when the previous file could not be put back).
bool putInPlace(StagedFile& file, QString* error = nullptr);

// Checks the local database and rebuilds it compacted (VACUUM). Throws DbError, naming the damage
// the check found.
void compact();

} // namespace local_db
