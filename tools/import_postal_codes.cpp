// Loads a list of postal codes and towns into the postal-code table of a local database file, for
// whoever prepares the program folder of an installation:
//
//   import_postal_codes <program folder>/KSTV.db <list.csv>
//
// The list's form is described at postal_codes::importList. Pairs the file already holds are left
// as they are. Prints what it read and added, and each line it could not read; exits with 2 when
// some lines were left out, 1 when nothing could be added.
#include "Db.h"
#include "PostalCodes.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: import_postal_codes <KSTV.db> <list of codes>\n";
        return 1;
    }
    const QString databaseFile = args.at(1), listFile = args.at(2);
    if (!QFile::exists(databaseFile)) {
        // A missing file would be created empty by SQLite; the program never runs on such a file.
        err << "no database file: " << databaseFile << '\n';
        return 1;
    }
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) {
        err << "cannot read the list: " << listFile << " (" << list.errorString() << ")\n";
        return 1;
    }

    postal_codes::ImportResult result;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("import"));
        database.setDatabaseName(databaseFile);
        if (!database.open()) {
            err << "cannot open the database: " << databaseFile << '\n';
            return 1;
        }
        try {
            result = postal_codes::importList(database, list.readAll());
        } catch (const DbError& e) {
            err << "nothing added: " << e.text() << '\n';
            return 1;
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("import"));

    for (const QString& line : result.rejected)
        err << "left out line " << line << '\n';
    if (result.windows1250 > 0)
        out << "lines read as Windows-1250: " << result.windows1250 << '\n';
    out << "pairs read: " << result.read << ", added: " << result.added
        << ", lines left out: " << result.rejected.size() << '\n';
    return result.rejected.isEmpty() ? 0 : 2;
}
