/*
 * Exercises the postal-code table of the local database: the accepted forms of a code, the sample
 * rows it ships with, and importing a code list from text in various layouts and code pages. It
 * also covers looking up a town by its code and the start-up hint that a marker file switches.
 * init gives every test function, and each of its data rows, a fresh program folder and an open
 * local database. cleanup closes that connection before the folder is removed.
 */
#include "Connections.h"
#include "Db.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "Helpers.h"
#include "PostalCodes.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QtTest>

namespace {

// Turns text into Windows-1250 bytes, so import rows can feed lists in that code page or mix its
// lines with UTF-8.
QByteArray cp1250(const QString& text)
{
    QStringEncoder encode("windows-1250");
    return encode(text);
}

int rowCount()
{
    return Sql(db::local(), "SELECT COUNT(*) FROM Kody_pocztowe").scalar().toInt();
}

} // namespace

class TestPostalCodes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void codeForms_data();
    void codeForms();
    void shippedRowsAreWellFormed();
    void importList_data();
    void importList();
    void importAddsOnlyWhatIsMissing();
    void importedCodesAreLookedUp_data();
    void importedCodesAreLookedUp();
    void failedImportAddsNothing();
    void markerFileSwitchesTheHintAtStartup_data();
    void markerFileSwitchesTheHintAtStartup();

private:
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestPostalCodes::init()
{
    m_folder = std::make_unique<testenv::ProgramFolder>();
    QVERIFY(connections::openLocal());
}

void TestPostalCodes::cleanup()
{
    connections::closeLocal();
    m_folder.reset();
}

void TestPostalCodes::codeForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored"); // already in the stored form
    QTest::addColumn<QString>("normalised");

    // isCode accepts only the exact stored form: two digits, a dash and three digits. normalised
    // also trims outer blanks and inserts the dash into five bare digits. It gives an empty string
    // for anything else, including digits of another script.
    QTest::newRow("stored form") << "05-120" << true << "05-120";
    QTest::newRow("blanks around") << " 05-120 " << false << "05-120";
    QTest::newRow("digits alone") << "05120" << false << "05-120";
    QTest::newRow("inner blank") << "05 -120" << false << "";
    QTest::newRow("dash misplaced") << "051-20" << false << "";
    QTest::newRow("too short") << "5-120" << false << "";
    QTest::newRow("letters") << "AB-CDE" << false << "";
    QTest::newRow("empty mask") << "  -   " << false << "";
    QTest::newRow("other digits") << "٠٥-١٢٠" << false << "";
}

void TestPostalCodes::codeForms()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, normalised);
    QCOMPARE(postal_codes::isCode(text), stored);
    QCOMPARE(postal_codes::normalised(text), normalised);
}

void TestPostalCodes::shippedRowsAreWellFormed()
{
    // The local database ships a sample: every row a code in the stored form with a town.
    Sql q(db::local(), "SELECT Kod, Miasto FROM Kody_pocztowe");
    q.exec();
    int rows = 0;
    while (q.next()) {
        ++rows;
        QVERIFY2(postal_codes::isCode(q.value(0).toString()), qPrintable(q.value(0).toString()));
        QVERIFY(!q.value(1).toString().trimmed().isEmpty());
        // A town must already be trimmed in the table, not merely non-blank once trimmed.
        QCOMPARE(q.value(1).toString(), q.value(1).toString().trimmed());
    }
    QVERIFY(rows > 0);
    // A known shipped code; importAddsOnlyWhatIsMissing also relies on this pair being present.
    QCOMPARE(Miasto_dla_kodu("05-092"), QString("Łomianki"));
}

void TestPostalCodes::importList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("pairs");    // "code town" added, in the list's order
    QTest::addColumn<QStringList>("rejected"); // line numbers

    // The rows show that a header line is optional and may carry extra columns. Semicolons, commas
    // and tabs all separate fields, quoted fields may hold separators and doubled quotes, and a
    // byte order mark and blank lines are skipped. A code-town pair repeated with different
    // streets is added once, while one code with two towns gives two rows.
    QTest::newRow("own header, semicolons, CR LF")
        << QByteArray("Kod;Miasto\r\n11-111;Ździebłowo\r\n22-222;Nowa Wieś\r\n")
        << QStringList{"11-111 Ździebłowo", "22-222 Nowa Wieś"} << QStringList();
    QTest::newRow("official columns in another order")
        << QByteArray("PNA;Miejscowość;Ulica;Numery;Gmina;Powiat;Województwo\n"
                      "33-333;Ćmielów;Długa;1-20;Ćmielów;ostrowiecki;świętokrzyskie\n"
                      "33-333;Ćmielów;Krótka;;Ćmielów;ostrowiecki;świętokrzyskie\n")
        << QStringList{"33-333 Ćmielów"} << QStringList();
    QTest::newRow("no header, commas, quotes")
        << QByteArray("\"44-444\",\"Wola, Górna\"\n44445,\"Mała \"\"Wieś\"\"\"\n")
        << QStringList{"44-444 Wola, Górna", "44-445 Mała \"Wieś\""} << QStringList();
    QTest::newRow("tabs, a byte order mark, blank lines")
        << QByteArray("\xEF\xBB\xBFKod pocztowy\tMiasto\n\n55-555\tŁódź\n   \n") << QStringList{"55-555 Łódź"}
        << QStringList();
    QTest::newRow("Windows-1250") << cp1250("kod;miejscowość\n66-666;Żółkiewka\n")
                                  << QStringList{"66-666 Żółkiewka"} << QStringList();
    // A list in one code page with lines in the other: every town keeps its letters.
    QTest::newRow("UTF-8 with one Windows-1250 line")
        << QByteArray("Kod;Miasto\n22-335;Żółkiewka\n") + cp1250("22-336;Łęczna\n") +
               QByteArray("22-337;Ćmielów\n")
        << QStringList{"22-335 Żółkiewka", "22-336 Łęczna", "22-337 Ćmielów"} << QStringList();
    QTest::newRow("Windows-1250 with one UTF-8 line")
        << cp1250("Kod;Miejscowość\n22-338;Źródła\n") + QByteArray("22-339;Żółkiewka\n")
        << QStringList{"22-338 Źródła", "22-339 Żółkiewka"} << QStringList();
    QTest::newRow("lines without a code or a town")
        << QByteArray("Kod;Miasto\n77-777;Pszczyna\n7-7777;Zła\n77-778;  \n77-779\nkoniec listy\n")
        << QStringList{"77-777 Pszczyna"} << QStringList{"3", "4", "5", "6"};
    QTest::newRow("one code, several towns")
        << QByteArray("88-888;Lipowo\n88-888;Brzozowo\n") << QStringList{"88-888 Lipowo", "88-888 Brzozowo"}
        << QStringList();
}

void TestPostalCodes::importList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, rejected);
    const int before = rowCount();

    const postal_codes::ImportResult r = postal_codes::importList(db::local(), content);

    QCOMPARE(r.added, pairs.size());
    QCOMPARE(rowCount(), before + pairs.size());
    QStringList lines;
    // Each rejection message starts with its line number before the first colon, and only that
    // part is compared.
    for (const QString& line : r.rejected)
        lines.append(line.section(':', 0, 0));
    QCOMPARE(lines, rejected);
    // The last n rows by rowid are taken as the ones just added, in insertion order. Both the
    // stored pairs and their order must therefore match the list.
    Sql q(db::local(),
          "SELECT Kod, Miasto FROM Kody_pocztowe WHERE rowid > (SELECT MAX(rowid) FROM Kody_pocztowe) - "
          ":n ORDER BY rowid");
    q.bind(":n", pairs.size()).exec();
    QStringList stored;
    while (q.next())
        stored.append(q.value(0).toString() + ' ' + q.value(1).toString());
    QCOMPARE(stored, pairs);
}

void TestPostalCodes::importAddsOnlyWhatIsMissing()
{
    const int before = rowCount();
    const QByteArray list(
        "Kod;Miasto\n05-092;Łomianki\n99-001;Nowe Miasto\n99-001;Nowe Miasto\n99-002;Stare\n");

    postal_codes::ImportResult r = postal_codes::importList(db::local(), list);
    // read counts the four data lines and leaves out the header. Only two are added, because
    // 05-092 Łomianki is already shipped and the second 99-001 line repeats the first.
    QCOMPARE(r.read, 4);
    QCOMPARE(r.added, 2);
    QVERIFY(r.rejected.isEmpty());
    QCOMPARE(rowCount(), before + 2);

    // A second run of the same list changes nothing.
    r = postal_codes::importList(db::local(), list);
    QCOMPARE(r.read, 4);
    QCOMPARE(r.added, 0);
    QCOMPARE(rowCount(), before + 2);
}

void TestPostalCodes::importedCodesAreLookedUp_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("town");

    QTest::newRow("imported") << "12-345"
                              << "Żabno";
    QTest::newRow("imported from the digits alone") << "12-346"
                                                    << "Łęg";
    QTest::newRow("several towns: the first pair") << "12-347"
                                                   << "Brzozowo";
    QTest::newRow("digits without the dash") << "12345"
                                             << "";
    QTest::newRow("inner blank") << "12 -345"
                                 << "";
    QTest::newRow("blanks around") << " 12-345"
                                   << "";
    QTest::newRow("not in the list") << "12-348"
                                     << "";
}

void TestPostalCodes::importedCodesAreLookedUp()
{
    QFETCH(QString, code);
    QFETCH(QString, town);
    postal_codes::importList(db::local(),
                             QByteArray("12-345;Żabno\n12346;Łęg\n12-347;Brzozowo\n12-347;Lipowo\n"));
    // Each data row runs in a fresh folder, so the import is repeated for every row. The lookup
    // does not normalise: only the exact stored form finds a town, and for a code with several
    // towns the first imported pair wins.
    QCOMPARE(Miasto_dla_kodu(code), town);
}

void TestPostalCodes::failedImportAddsNothing()
{
    const int before = rowCount();
    // A table that refuses one row of the list: the whole list is left out.
    Sql(db::local(), "CREATE TRIGGER no_lodz BEFORE INSERT ON Kody_pocztowe WHEN NEW.Miasto='Łódź' "
                     "BEGIN SELECT RAISE(ABORT, 'odmowa'); END")
        .exec();
    // The trigger aborts only the second insert. Passing requires the first row, already inserted,
    // to be rolled back with it, the DbError to reach the caller, and no transaction to stay open
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             postal_codes::importList(db::local(), QByteArray("90-001;Łask\n90-002;Łódź\n")));
    QCOMPARE(rowCount(), before);
    QVERIFY(!DbTransaction::active(db::local()));
}

void TestPostalCodes::markerFileSwitchesTheHintAtStartup_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("hint");

    QTest::newRow("marker present") << true << true << 1;
    QTest::newRow("marker absent") << false << true << 0;
    QTest::newRow("marker present, server unreachable") << true << false << 0;
}

void TestPostalCodes::markerFileSwitchesTheHintAtStartup()
{
    QFETCH(bool, marker);
    QFETCH(bool, reachable);
    QFETCH(int, hint);
    // The connection that init opened is closed before the folder is pointed at another server and
    // the form starts up.
    connections::closeLocal();
    testenv::recordOutside();
    testenv::Database database("postal_codes");
    if (reachable)
        m_folder->useDatabase(database.name());
    else
        m_folder->useUnreachableServer();
    if (marker) {
        QFile f(m_folder->file("pkod.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Kod pocztowy\r\n");
    }
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    // A new program starts with the hint off; a connected start-up sets it either way.
    QCOMPARE(state().Podpowiadaj_miasto, 0);
    // Presets the opposite of the expected value, so the check proves that start-up wrote it: for
    // hint 1 the start holds 0. With the server unreachable nothing is preset, and the hint must
    // stay 0.
    if (reachable)
        state().Podpowiadaj_miasto = 1 - hint;
    // The account editor opens for an installation without an account: close it.
    gui::ModalCloser closer;
    QSignalSpy finished(&w, &TForm1::startupFinished);
    w.show();
    w.FormActivate();
    // The signal may already have been emitted during FormActivate, before wait starts. In that
    // case wait times out, but the spy still holds one emission.
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    QCOMPARE(state().Podpowiadaj_miasto, hint);
}

QTEST_MAIN(TestPostalCodes)
#include "tst_postal_codes.moc"
