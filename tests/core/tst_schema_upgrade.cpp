/*
 * Checks how the program's schema script is parsed and applied when the hosted connection opens:
 * opening a connection to an altered or emptied database must add the tables, columns, indexes and
 * dictionary names it lacks, and keep the rows already there. Each case builds its own database
 * named "schema" and a program folder pointing at it. The case then changes that database with
 * plain statements, opens and closes the hosted connection, and compares the result through
 * information_schema or the dictionary tables. The anonymous helpers read the script from the Qt
 * resources and list a dictionary's names in id order, so two readings compare item by item.
 */
#include "Connections.h"
#include "Db.h"
#include "SchemaUpgrade.h"
#include "StartupLoad.h"
#include "TestEnv.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// A hosted database made by an earlier version of the program is brought up to the schema the
// program carries when the program connects to it.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void scriptIsReadAsTablesAndColumns();
    void olderDatabaseGetsWhatItLacks_data();
    void olderDatabaseGetsWhatItLacks();
    void newDatabaseShipsTheDictionaries();
    void upgradeFillsOnlyEmptyDictionaries_data();
    void upgradeFillsOnlyEmptyDictionaries();
};

namespace {

QString script()
{
    // The script is compiled into the resources; without it no case can run, so the process stops
    // at once.
    QFile f(":/db/hosted.sql");
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no schema script");
    return QString::fromUtf8(f.readAll());
}

// The global dictionaries and the column each one's names are kept in.
const QList<QPair<QString, QString>> Dictionaries = {{"Rodzaje_straz", "Rodzaj"},
                                                     {"Akcje_slowniki", "Akcja"},
                                                     {"Szkolenia_Slowniki", "Nazwa"},
                                                     {"Odznaczenia_Slowniki", "Odznaczenie"}};

// Maps a dictionary table to the column holding its names. An unknown table aborts the run rather
// than build a query on a wrong column.
QString columnOf(const QString& table)
{
    for (const auto& [t, c] : Dictionaries) {
        if (t == table)
            return c;
    }
    // qFatal ends the process, so the function needs no return after the loop.
    qFatal("no dictionary %s", qPrintable(table));
}

QStringList namesIn(const QString& table)
{
    QSqlQuery q(db::hosted());
    QStringList out;
    // Table and column come from Dictionaries, since columnOf aborts on any other table. Ordering
    // by id makes the list follow insertion order.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(columnOf(table), table)))
        qFatal("cannot read %s", qPrintable(table));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

} // namespace

void TestSchemaUpgrade::scriptIsReadAsTablesAndColumns()
{
    const QString text = script();
    const QList<schema::Table> tables = schema::tablesOf(text);
    // The parser must find one table for each "CREATE TABLE IF NOT EXISTS" in the text, so a
    // statement it skipped or split shows as a count mismatch.
    QCOMPARE(tables.size(), int(text.count("CREATE TABLE IF NOT EXISTS")));
    const auto head = std::find_if(tables.cbegin(), tables.cend(),
                                   [](const schema::Table& t) { return t.name == "Jednostki_Head"; });
    QVERIFY(head != tables.cend());
    // Definitions keep their backquoted name and type text as written, without the trailing comma
    // the assertion below rules out for every column.
    QCOMPARE(head->columns.first().definition, QString("`ID` INT NOT NULL"));
    const auto other = std::find_if(head->columns.cbegin(), head->columns.cend(),
                                    [](const schema::Column& c) { return c.name == "Int_Head_ID"; });
    QVERIFY(other != head->columns.cend());
    QCOMPARE(other->definition, QString("`Int_Head_ID` INT NULL DEFAULT 0"));
    QVERIFY(!head->keys.isEmpty());
    // Key lines are kept apart from columns, so the first key definition starts with KEY and not
    // with a column name.
    QVERIFY2(head->keys.first().definition.startsWith("KEY `"), qPrintable(head->keys.first().definition));
    for (const schema::Table& t : tables) {
        QVERIFY2(!t.columns.isEmpty(), qPrintable(t.name));
        for (const schema::Column& c : t.columns)
            QVERIFY2(!c.definition.endsWith(','), qPrintable(c.definition));
    }
}

void TestSchemaUpgrade::olderDatabaseGetsWhatItLacks_data()
{
    QTest::addColumn<QStringList>("older"); // what makes the database an older one
    // Table.column names that must be missing before the connection opens and present after it.
    QTest::addColumn<QStringList>("lacking");
    QTest::addColumn<QStringList>("indexes"); // Table.index present afterwards
    QTest::newRow("a column added since")
        << QStringList{"ALTER TABLE Czlonkowie DROP COLUMN Ost_Edit"} << QStringList{"Czlonkowie.Ost_Edit"}
        << QStringList{"Akcje.ix_Akcje_Rok"};
    // Dropping both an index and a column checks that the upgrade restores them together in one
    // opening.
    QTest::newRow("an index and a column added since")
        << QStringList{"ALTER TABLE Akcje DROP INDEX ix_Akcje_Rok",
                       "ALTER TABLE Czlonkowie DROP COLUMN Ost_Edit"}
        << QStringList{"Czlonkowie.Ost_Edit"} << QStringList{"Akcje.ix_Akcje_Rok"};
    // The callout statistics' indexes, and those they replaced, which an older database keeps.
    QTest::newRow("the callout statistics' indexes added since")
        << QStringList{"ALTER TABLE Akcje_czlonkowie DROP INDEX ix_Akcje_czlonkowie_czlonek_Rok",
                       "ALTER TABLE Akcje_czlonkowie ADD INDEX ix_Akcje_czlonkowie_czlonek (NIP_ID, "
                       "id_czlonek)",
                       "ALTER TABLE Akcje_sprzety DROP INDEX ix_Akcje_sprzety_sprzet_Rok",
                       "ALTER TABLE Akcje_sprzety ADD INDEX ix_Akcje_sprzety_sprzet (NIP_ID, id_sprzet)"}
        << QStringList{}
        << QStringList{"Akcje_czlonkowie.ix_Akcje_czlonkowie_czlonek_Rok",
                       "Akcje_czlonkowie.ix_Akcje_czlonkowie_czlonek",
                       "Akcje_sprzety.ix_Akcje_sprzety_sprzet_Rok", "Akcje_sprzety.ix_Akcje_sprzety_sprzet"};
    // Rows of older versions that a unique index would refuse keep the database usable without it.
    QTest::newRow("a unique index the rows break")
        << QStringList{"ALTER TABLE Jednostka_OSP DROP INDEX ux_Jednostka_OSP_NIP_ID",
                       "INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa) VALUES ('1', 1, 'A'), ('1', 1, "
                       "'B')",
                       "ALTER TABLE Czlonkowie DROP COLUMN Ost_Edit"}
        << QStringList{"Czlonkowie.Ost_Edit"} << QStringList{"Akcje.ix_Akcje_Rok"};
    // Where the login keeps the time of the last password reminder, for every installation alike.
    QTest::newRow("the reminder's time added since")
        << QStringList{"ALTER TABLE Users DROP COLUMN Haslo_tymczasowe_wyslane"}
        << QStringList{"Users.Haslo_tymczasowe_wyslane"} << QStringList{"Akcje.ix_Akcje_Rok"};
    // A dropped table shows as lacking through one of its columns, since information_schema has no
    // rows for it.
    QTest::newRow("a table added since")
        << QStringList{"DROP TABLE Zarzad_szcz"} << QStringList{"Zarzad_szcz.id"}
        << QStringList{"Akcje.ix_Akcje_Rok"};
    // Nothing is changed and the digest stays, so the opening must leave the database as it found
    // it.
    QTest::newRow("up to date") << QStringList{} << QStringList{} << QStringList{"Akcje.ix_Akcje_Rok"};
}

void TestSchemaUpgrade::olderDatabaseGetsWhatItLacks()
{
    QFETCH(QStringList, older);
    QFETCH(QStringList, lacking);
    QFETCH(QStringList, indexes);
    testenv::Database database("schema");
    testenv::ProgramFolder folder;
    folder.useDatabase(database.name());
    database.exec(
        "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES ('1111111111', 7, 'Nowak', 'Jan')");
    for (const QString& statement : older)
        database.exec(statement);
    // An earlier version's script had another digest.
    if (!older.isEmpty())
        database.exec("UPDATE Schemat SET Skrot='digest of an earlier script' WHERE id=1");

    const auto present = [&database](const QString& tableColumn) {
        const QStringList parts = tableColumn.split('.');
        // COLUMNS holds one row per column, so exactly one row means the column exists in this
        // database.
        return database.count("information_schema.COLUMNS", "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='" +
                                                                parts[0] + "' AND COLUMN_NAME='" + parts[1] +
                                                                "'") == 1;
    };
    for (const QString& name : lacking)
        QVERIFY2(!present(name), qPrintable(name));

    QString error;
    // The assertions before and after this call show that opening the hosted connection is what
    // adds the missing parts.
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    for (const QString& name : lacking)
        QVERIFY2(present(name), qPrintable(name));
    // Compares the live database with the script: an empty list means every column in the script
    // exists.
    QCOMPARE(schema::missingColumns(db::hosted(), script()), QStringList());
    for (const QString& index : indexes) {
        const QStringList parts = index.split('.');
        // STATISTICS has one row per indexed column, so a two-column index such as (NIP_ID,
        // id_czlonek) gives two rows; hence a test for more than zero.
        QVERIFY2(database.count("information_schema.STATISTICS", "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='" +
                                                                     parts[0] + "' AND INDEX_NAME='" +
                                                                     parts[1] + "'") > 0,
                 qPrintable(index));
    }
    // The rows stay as they were.
    QCOMPARE(database.count("Czlonkowie", "id=7 AND Nazwisko='Nowak'"), 1);
    // Closed here so the next data row opens its own database with a fresh connection.
    connections::closeHosted();
}

// A database the program creates can record members, callouts, trainings and decorations at once:
// every dictionary the forms choose from holds the usual kinds.
void TestSchemaUpgrade::newDatabaseShipsTheDictionaries()
{
    testenv::Database database("schema");
    testenv::ProgramFolder folder;
    folder.useDatabase(database.name());
    // An empty database: the program makes every table itself.
    for (const schema::Table& t : schema::tablesOf(script()))
        database.exec("DROP TABLE `" + t.name + "`");

    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    for (const auto& [table, column] : Dictionaries) {
        const QStringList names = namesIn(table);
        // At least four names per dictionary, none blank or padded with spaces.
        QVERIFY2(names.size() >= 4, qPrintable(table));
        for (const QString& n : names)
            QVERIFY2(!n.trimmed().isEmpty() && n == n.trimmed(), qPrintable(table + ": " + n));
        // A set as large as the list means no name appears twice.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    }
    // What the start-up offers: the member kinds also serve as competition groups, and a member's
    // training stores its kind's position, so the basic training comes first.
    const QStringList members = startup::memberKinds();
    // The literals hold Polish letters, so they are turned into QString as UTF-8.
    for (const char* kind :
         {"Członek czynny", "Członek honorowy", "Członek wspierający", "Młodzieżowa Drużyna Pożarnicza"})
        QVERIFY2(members.contains(QString::fromUtf8(kind)), kind);
    const QStringList actions = startup::actionKinds();
    for (const char* kind :
         {"Pożar", "Miejscowe zagrożenie", "Alarm fałszywy", "Ćwiczenia", "Zabezpieczenie rejonu"})
        QVERIFY2(actions.contains(QString::fromUtf8(kind)), kind);
    const QStringList trainings = startup::trainingKinds();
    QCOMPARE(trainings.first(), QString("Szkolenie podstawowe strażaków ratowników OSP"));
    QVERIFY(trainings.contains("Kwalifikowana pierwsza pomoc"));
    // Decorations are checked through the table itself rather than through a start-up list.
    QVERIFY(namesIn("Odznaczenia_Slowniki").contains("Złoty Znak Związku OSP RP"));
    connections::closeHosted();
}

void TestSchemaUpgrade::upgradeFillsOnlyEmptyDictionaries_data()
{
    QTest::addColumn<QString>("emptied"); // a dictionary an older version left empty
    QTest::addColumn<QString>("own");     // one the users filled with their own names
    // Each row empties one dictionary and fills another with its own names, so each dictionary
    // serves in both roles across the rows.
    QTest::newRow("no training kinds, own action kinds") << "Szkolenia_Slowniki"
                                                         << "Akcje_slowniki";
    QTest::newRow("no member kinds, own decorations") << "Rodzaje_straz"
                                                      << "Odznaczenia_Slowniki";
    QTest::newRow("no action kinds, own member kinds") << "Akcje_slowniki"
                                                       << "Rodzaje_straz";
}

void TestSchemaUpgrade::upgradeFillsOnlyEmptyDictionaries()
{
    QFETCH(QString, emptied);
    QFETCH(QString, own);
    testenv::Database database("schema");
    testenv::ProgramFolder folder;
    folder.useDatabase(database.name());
    QString error;
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    // The names a fresh database receives, read before any are deleted; they are what the upgrade
    // must restore.
    const QStringList shipped = namesIn(emptied);
    connections::closeHosted();

    database.exec("DELETE FROM " + emptied);
    database.exec("DELETE FROM " + own);
    // Two own names replace the table's contents, so the dictionary is not empty and must be left
    // untouched.
    database.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Własny rodzaj'), ('Drugi własny')")
                      .arg(own, columnOf(own)));
    // Made by an earlier version.
    database.exec("UPDATE Schemat SET Skrot='digest of an earlier script' WHERE id=1");

    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    // Guards against two empty lists, which would compare equal and pass without anything being
    // restored.
    QVERIFY(!shipped.isEmpty());
    // The same names in the same order show the emptied dictionary was filled from the script
    // again.
    QCOMPARE(namesIn(emptied), shipped);
    QCOMPARE(namesIn(own), QStringList({"Własny rodzaj", "Drugi własny"}));
    connections::closeHosted();

    // Applying the script again adds nothing twice.
    database.exec("UPDATE Schemat SET Skrot='digest of an earlier script' WHERE id=1");
    QVERIFY2(connections::openHosted(&error), qPrintable(error));
    // Still equal to the shipped list after a second upgrade, so a dictionary that is already
    // filled gets no copies.
    QCOMPARE(namesIn(emptied), shipped);
    connections::closeHosted();
}

// The cases need no widgets, so the runner starts without a GUI application.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
