/*
 * Tests the program's shared helpers: repair of wrongly decoded Polish letters, the town for a
 * postal code from the local database, date conversion, and age in years with its Polish year
 * word. It also covers download of a URL to a file, the Internet check, and the refusal and
 * write-failure messages. initTestCase opens the local database in a test program folder, adds two
 * postal code rows and starts a local HTTP server with three files; cleanupTestCase takes these
 * down. Messages are checked through the list that Dialogs::shown() returns.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "HttpServer.h"
#include "TestEnv.h"
#include "Widgets.h"
#include "WorkingState.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStringConverter>
#include <QTcpServer>
#include <QtTest>

namespace {

// The form in which the server date is kept in the program state, as the last age test writes it.
const QString Ymd = QStringLiteral("yyyy-MM-dd");
// A news feed in Windows-1250 with CR LF.
const QByteArray Feed("<rss>Stra\xBF Po\xBF"
                      "arna \r\n</rss>");

// Text as it arrives when these Windows-1250 bytes were stored.
QString cp1250(const QByteArray& bytes)
{
    // Each call builds a new decoder, so no partial byte sequence carries over from one row to the
    // next.
    QStringDecoder decode("windows-1250");
    return decode(bytes);
}

quint16 unusedPort()
{
    // Listening without a given port takes a free one; when probe goes out of scope the port is
    // closed again, so nothing listens on it in the unreachable test.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // QVERIFY here fails the test but returns only from this helper, so the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void repairPolishLetters_data();
    void repairPolishLetters();
    void townForCode_data();
    void townForCode();
    void townForCodeWithoutLocalDatabase();
    void convertDate_data();
    void convertDate();
    void ageInYears_data();
    void ageInYears();
    void yearWords_data();
    void yearWords();
    void ageInYearsUsesTheServerDateOfTheMainWindow();
    void downloadUrl_data();
    void downloadUrl();
    void downloadUrlUnreachable();
    void net2_data();
    void net2();
    void notUserRightMessage_data();
    void notUserRightMessage();
    void writeFailureMessage();
    void objectExists_data();
    void objectExists();

private:
    // Reset last in cleanupTestCase, after the local database is closed.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
    std::unique_ptr<testenv::HttpServer> m_http;
    QTemporaryDir m_served; // the feed as a local file, which the download refuses
};

void TestHelpers::initTestCase()
{
    // Keeps requests to the local test server from being sent through a proxy set in the
    // environment.
    qputenv("no_proxy", "127.0.0.1,localhost");
    m_folder = std::make_unique<testenv::ProgramFolder>();
    QVERIFY(connections::openLocal());
    // Two rows beside those the database already holds: one with Polish letters and one whose code
    // contains a double quote.
    Sql add(db::local(), "INSERT INTO Kody_pocztowe (Kod, Miasto) VALUES (:kod, :miasto)");
    add.bind(":kod", "98-765").bind(":miasto", "Źdźbłowo Śląskie").exec();
    add.bind(":kod", "12\"34").bind(":miasto", "Cudzysłowie").exec();

    QVERIFY(m_served.isValid());
    writeFile(m_served.filePath("kanal.xml"), Feed);
    m_http = std::make_unique<testenv::HttpServer>();
    // The server holds the feed, an empty file and an index page, which the download rows reach
    // through the /katalog redirect.
    m_http->put("kanal.xml", Feed);
    m_http->put("pusty.txt", QByteArray());
    m_http->put("katalog/index.html", "<html>katalog</html>");
}

void TestHelpers::init()
{
    // Qt Test runs init before every test function, so recordOutside is called afresh for each.
    testenv::recordOutside();
}

void TestHelpers::cleanupTestCase()
{
    // Taken down in reverse of the setup order.
    m_http.reset();
    connections::closeLocal();
    m_folder.reset();
}

void TestHelpers::repairPolishLetters_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Each input is UTF-8 bytes decoded as Windows-1250, the form in which such text arrives; the
    // output is the letter meant.
    QTest::newRow("UTF-8 ą") << cp1250("\xC4\x85") << "ą";
    QTest::newRow("UTF-8 ź through Ł") << cp1250("\xC5\xBA") << "ź";
    QTest::newRow("UTF-8 phrase")
        << cp1250("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84")
        << "Zażółć gęślą jaźń";
    QTest::newRow("UTF-8 Ś") << cp1250("\xC5\x9A"
                                       "cieg")
                             << "Ścieg";
    // With the second byte of ś doubled, the row expects the capital Ś.
    QTest::newRow("doubled trail byte of ś") << cp1250("\xC5\x9B\x9B") << "Ś";
    QTest::newRow("ISO-8859-2 ś and ą") << cp1250("O\xB6 \xB1") << "Oś ą";
    QTest::newRow("typographic quotes") << cp1250("\xE2\x80\x9EStra\xC5\xBC\xE2\x80\x9D") << "\"Straż\"";
    // The HTML entity becomes a plain double quote, as the wrongly decoded typographic quotes in
    // the row above do.
    QTest::newRow("&quot;") << "OSP &quot;Dąb&quot;"
                            << "OSP \"Dąb\"";
    QTest::newRow("other C4 keeps its trail byte") << cp1250("\xC4\x86") << "Ę†";
    QTest::newRow("other C5 keeps its trail byte") << cp1250("\xC5\xB9") << "Łą";
    // Real typographic quotes in correct text stay as they are; only their wrongly decoded UTF-8
    // form becomes straight quotes.
    QTest::newRow("correct text unchanged") << "Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ „x” 100 %"
                                            << "Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ „x” 100 %";
    QTest::newRow("plain text unchanged") << "Kowalski Jan, ul. Długa 5"
                                          << "Kowalski Jan, ul. Długa 5";
    // Characters Windows-1250 cannot hold, Cyrillic and an emoji, are kept around a repaired
    // letter.
    QTest::newRow("letters outside Windows-1250 kept") << "Олена " + cp1250("\xC4\x85") + " 😀"
                                                       << "Олена ą 😀";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHelpers::repairPolishLetters()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Popraw_polskie_znaki(in), out);
}

void TestHelpers::townForCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("town");
    // Rows named seeded come from the local database as it opens; the own rows were added in
    // initTestCase.
    QTest::newRow("seeded") << "00-001"
                            << "Warszawa";
    QTest::newRow("seeded, Polish letters") << "05-092"
                                            << "Łomianki";
    QTest::newRow("own row") << "98-765"
                             << "Źdźbłowo Śląskie";
    QTest::newRow("double quote in the code") << "12\"34"
                                              << "Cudzysłowie";
    QTest::newRow("unknown code") << "11-111"
                                  << "";
    QTest::newRow("empty code") << ""
                                << "";
    // Text shaped like SQL, and a column name, match no row and give an empty town.
    QTest::newRow("SQL in the code") << "\" OR \"1\"=\"1"
                                     << "";
    QTest::newRow("column name as code") << "Kod"
                                         << "";
}

void TestHelpers::townForCode()
{
    QFETCH(QString, code);
    QFETCH(QString, town);
    QCOMPARE(Miasto_dla_kodu(code), town);
}

void TestHelpers::townForCodeWithoutLocalDatabase()
{
    // With the local database closed the lookup gives an empty string; reopening at the end leaves
    // the database open for the later tests.
    connections::closeLocal();
    QCOMPARE(Miasto_dla_kodu("00-001"), QString());
    QVERIFY(connections::openLocal());
    QCOMPARE(Miasto_dla_kodu("00-001"), QString("Warszawa"));
}

void TestHelpers::convertDate_data()
{
    // An empty `today` means the program's own format.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("out");
    // Without today the result is year-first with dashes, so the day-first 15-03-2021 is reordered
    // to 2021-03-15.
    QTest::newRow("day-first dashes") << "15-03-2021"
                                      << ""
                                      << "2021-03-15";
    QTest::newRow("day-first dots") << "15.3.2021"
                                    << ""
                                    << "2021-03-15";
    // A one-digit month is padded, as in 01.1.2021, but a one-digit day, as in 5-3-2021, gives an
    // empty result in either mode.
    QTest::newRow("day and month padded") << "01.1.2021"
                                          << ""
                                          << "2021-01-01";
    QTest::newRow("parts trimmed") << "15- 3-2021 "
                                   << ""
                                   << "2021-03-15";
    QTest::newRow("year-first kept") << "2021-03-15"
                                     << ""
                                     << "2021-03-15";
    QTest::newRow("year-first dots") << "2021.03.15"
                                     << ""
                                     << "2021-03-15";
    QTest::newRow("rules B and D") << "12-4-2021"
                                   << ""
                                   << "2021-04-12";
    QTest::newRow("one-digit day") << "5-3-2021"
                                   << ""
                                   << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("no separators") << "15032021"
                                   << ""
                                   << "";
    // With today given, its order and separator decide the output: 2024-05-06 asks for year-first
    // with dashes, 06.05.2024 for day-first with dots.
    QTest::newRow("year-first explicit") << "15-03-2021"
                                         << "2024-05-06"
                                         << "2021-03-15";
    QTest::newRow("to day-first") << "2021-3-5"
                                  << "06-05-2024"
                                  << "05-03-2021";
    QTest::newRow("day-first kept") << "15.03.2021"
                                    << "06-05-2024"
                                    << "15-03-2021";
    QTest::newRow("to day-first dots") << "2021-03-15"
                                       << "06.05.2024"
                                       << "15.03.2021";
    QTest::newRow("day-first to dots") << "15-03-2021"
                                       << "06.05.2024"
                                       << "15.03.2021";
    QTest::newRow("day-first one-digit day") << "5-3-2021"
                                             << "06-05-2024"
                                             << "";
    // A today written with slashes is no known format, so nothing is converted.
    QTest::newRow("unknown format") << "15-03-2021"
                                    << "06/05/2024"
                                    << "";
}

void TestHelpers::convertDate()
{
    QFETCH(QString, in);
    QFETCH(QString, today);
    QFETCH(QString, out);
    QCOMPARE(today.isEmpty() ? Konwertuj_date(in) : Konwertuj_date(in, today), out);
}

void TestHelpers::ageInYears_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QString>("server");
    // The year of the local clock, passed apart from the server date.
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("out");
    QTest::newRow("birthday today") << "" << QDate(2000, 5, 10) << "2024-05-10" << 2024 << "24 lata";
    QTest::newRow("birthday tomorrow") << "" << QDate(2000, 5, 11) << "2024-05-10" << 2024 << "23 lata";
    QTest::newRow("birthday next month") << "" << QDate(2000, 6, 1) << "2024-05-10" << 2024 << "23 lata";
    QTest::newRow("birthday last month") << "" << QDate(2000, 4, 30) << "2024-05-10" << 2024 << "24 lata";
    QTest::newRow("born today") << "" << QDate(2024, 5, 10) << "2024-05-10" << 2024 << "0 lat";
    // Someone born on 29 February is a year older only from 1 March in a year without that day.
    QTest::newRow("leap day, 28 February") << "" << QDate(2000, 2, 29) << "2023-02-28" << 2023 << "22 lata";
    QTest::newRow("leap day, 1 March") << "" << QDate(2000, 2, 29) << "2023-03-01" << 2023 << "23 lata";
    QTest::newRow("prefix") << "Wiek: " << QDate(1990, 1, 15) << "2024-05-10" << 2024 << "Wiek: 34 lata";
    // The year comes from year and the birthday check from the server's month and day: born
    // 2000-05-10, server 2023-12-31 is past the birthday, and 2024 minus 2000 gives 24, not the 23
    // the server year would give.
    QTest::newRow("year of the local clock") << "" << QDate(2000, 5, 10) << "2023-12-31" << 2024 << "24 lata";
    // A missing birth date, an empty server date or one not in yyyy-MM-dd form gives an empty
    // string, prefix included.
    QTest::newRow("no date") << "Wiek: " << QDate() << "2024-05-10" << 2024 << "";
    QTest::newRow("no server date") << "Wiek: " << QDate(2000, 5, 10) << "" << 2024 << "";
    QTest::newRow("unreadable server date") << "" << QDate(2000, 5, 10) << "10.05.2024" << 2024 << "";
}

void TestHelpers::ageInYears()
{
    QFETCH(QString, prefix);
    QFETCH(QDate, born);
    QFETCH(QString, server);
    QFETCH(int, year);
    QFETCH(QString, out);
    QCOMPARE(Wiek_w_latach(prefix, born, server, year), out);
}

void TestHelpers::yearWords_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("word");
    // Polish year words: 1 is rok; numbers ending in 2, 3 or 4 take lata, except those ending in
    // 12 to 14 such as 112; all others take lat.
    const std::pair<int, const char*> rows[] = {
        {0, "lat"},   {1, "rok"},  {2, "lata"},  {3, "lata"}, {4, "lata"},  {5, "lat"},   {10, "lat"},
        {11, "lat"},  {12, "lat"}, {13, "lat"},  {14, "lat"}, {15, "lat"},  {21, "lat"},  {22, "lata"},
        {24, "lata"}, {25, "lat"}, {34, "lata"}, {99, "lat"}, {100, "lat"}, {112, "lat"},
    };
    for (const auto& [years, word] : rows)
        QTest::addRow("%d", years) << years << QString(word);
}

void TestHelpers::yearWords()
{
    QFETCH(int, years);
    QFETCH(QString, word);
    // Born on 1 January and measured on 1 June, the birthday has passed, so the age is exactly
    // years.
    QCOMPARE(Wiek_w_latach("", QDate(2024 - years, 1, 1), "2024-06-01", 2024),
             QString::number(years) + " " + word);
}

void TestHelpers::ageInYearsUsesTheServerDateOfTheMainWindow()
{
    const QDate today = QDate::currentDate();
    // The two-argument form reads the server date from state().Data_serwera, so the state is reset
    // first to start without one.
    resetState();
    QCOMPARE(Wiek_w_latach("Wiek: ", today.addYears(-30)), QString()); // no server date yet

    state().Data_serwera = today.toString(Ymd);
    QCOMPARE(Wiek_w_latach("Wiek: ", today.addYears(-30)), QString("Wiek: 30 lat"));
    // One day younger means the birthday is tomorrow, so the age drops to 29.
    QCOMPARE(Wiek_w_latach("Wiek: ", today.addYears(-30).addDays(1)), QString("Wiek: 29 lat"));
    state().Data_serwera.clear();
    QCOMPARE(Wiek_w_latach("Wiek: ", today.addYears(-30)), QString());
}

void TestHelpers::downloadUrl_data()
{
    // An empty `before` means no file; an empty `after` with `ok` false means the file stays as before.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");
    // After the call the file exists when the download succeeded or a file was there before.
    QTest::newRow("downloaded") << "/kanal.xml" << QByteArray() << true << Feed;
    QTest::newRow("replaces the file") << "/kanal.xml" << QByteArray("stary") << true << Feed;
    QTest::newRow("empty body") << "/pusty.txt" << QByteArray() << true << QByteArray();
    QTest::newRow("redirect followed")
        << "/katalog" << QByteArray() << true << QByteArray("<html>katalog</html>");
    QTest::newRow("404, no file") << "/brak.xml" << QByteArray() << false << QByteArray();
    // A failed download leaves an earlier file as it was.
    QTest::newRow("404 keeps the old file")
        << "/brak.xml" << QByteArray("stary") << false << QByteArray("stary");
}

void TestHelpers::downloadUrl()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, before);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    QTemporaryDir target;
    const QString file = target.filePath("pobrany.xml");
    if (!before.isEmpty())
        writeFile(file, before);
    // The URL is the local server's origin joined with the row's path.
    QCOMPARE(Pobierz_plik_URL(m_http->origin() + path, file), ok);

    const bool exists = ok || !before.isEmpty();
    QCOMPARE(QFile::exists(file), exists);
    if (exists) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
    }
    // Nothing half-written is left beside the file.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), exists ? 1 : 0);
    // Every download row, failed ones too, ends with no dialog shown.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestHelpers::downloadUrlUnreachable()
{
    QTemporaryDir target;
    const QString file = target.filePath("pobrany.xml");
    // Four failures: a port nothing listens on, a target folder that does not exist, a file URL,
    // and an empty URL.
    QVERIFY(!Pobierz_plik_URL(QStringLiteral("http://127.0.0.1:%1/kanal.xml").arg(unusedPort()), file));
    QVERIFY(!Pobierz_plik_URL(m_http->origin() + "/kanal.xml", target.filePath("brak/pobrany.xml")));
    QVERIFY(!Pobierz_plik_URL("file://" + m_served.filePath("kanal.xml"), file));
    QVERIFY(!Pobierz_plik_URL("", file));
    // Not even the missing folder brak is created, and no other entry is left.
    QVERIFY(QDir(target.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestHelpers::net2_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("resolves") << "localhost" << true;
    QTest::newRow("address") << "127.0.0.1" << true;
    // Names under .invalid are reserved never to resolve, so this row fails without depending on
    // the network.
    QTest::newRow("does not resolve") << "kestrov-test.invalid" << false;
}

void TestHelpers::net2()
{
    QFETCH(QString, host);
    QFETCH(bool, reachable);
    // The host checked is read from the Internet/Host key of the program's ini file.
    m_folder->setIni("Internet/Host", host);

    // The check announces itself while it blocks, and ends the notice whatever it found.
    QSignalSpy notices(&stateEvents(), &StateEvents::workingNotice);
    QCOMPARE(::net2(), reachable);
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.at(0).at(0).toString(), QString("Sprawdzanie połączenia z Internetem..."));
    QCOMPARE(notices.at(1).at(0).toString(), QString());
    // A failed check shows no dialog either.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestHelpers::notUserRightMessage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // Each refusal starts with the user from state().Uzytkownik and uses CR LF line breaks; a
    // known module code adds the module's name.
    const QString refusal = "Użytkowniku: Jan Kowalski\r\nNie masz wystarczających uprawnień do modułu:\r\n";
    QTest::newRow("CZ") << "CZ" << refusal + "Członkowie OSP";
    QTest::newRow("AK") << "AK" << refusal + "Akcje - Wyjazdy";
    QTest::newRow("SP") << "SP" << refusal + "Sprzęty";
    QTest::newRow("DB") << "DB" << refusal + "Baza danych Kestrov";
    // An unknown code, or a known one in lower case, adds no module name, so codes are matched
    // case-sensitively.
    QTest::newRow("unknown") << "XX" << refusal;
    QTest::newRow("lower case") << "cz" << refusal;
    // USER has its own text, which names no user.
    QTest::newRow("USER") << "USER"
                          << "Zarządzać użytkownikami może tylko i wyłącznie użytkownik zalogowany na koncie "
                             "Administrator Gminy";
}

void TestHelpers::notUserRightMessage()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    // The state is reset before each row, so only the user name set next shows in the text.
    resetState();
    state().Uzytkownik = "Jan Kowalski";
    Not_User_Right_Message(code);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(s.windowKind, 2);
    QCOMPARE(s.caption, QString("Odmowa dostępu!"));
    QCOMPARE(s.text, text);
}

void TestHelpers::writeFailureMessage()
{
    // The rows expect a critical box with only Ok, the program's name as caption and CR LF in the
    // text.
    Komunikat_brak_zapisu();
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown& s = Dialogs::shown().first();
    QCOMPARE(s.kind, Dialogs::Kind::MessageBox);
    QCOMPARE(s.icon, QMessageBox::Critical);
    QCOMPARE(s.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(s.caption, QString("Kestrov"));
    QCOMPARE(s.text,
             QString("Nie można zapisać do bazy!\r\nW komputerze zalogowany jesteś na koncie o ograniczonym "
                     "dostępie. Zaloguj się jako Administrator lub przydziel prawo Użytkownikowi do "
                     "katalogu gdzie jest zainstalowany Kestrov"));
}

void TestHelpers::objectExists_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // The second item has blanks on both sides, for the trimmed rows.
    const QStringList kinds = {"Pożar", "  Miejscowe zagrożenie ", "Ćwiczenia"};
    QTest::newRow("empty box") << QStringList() << "Pożar" << false;
    QTest::newRow("equal") << kinds << "Ćwiczenia" << true;
    QTest::newRow("item trimmed") << kinds << "Miejscowe zagrożenie" << true;
    // Item and text are both trimmed and then compared whole and case-sensitively, so part of an
    // item or a different case never matches.
    QTest::newRow("text trimmed") << kinds << " Pożar  " << true;
    QTest::newRow("case differs") << kinds << "pożar" << false;
    QTest::newRow("part of an item") << kinds << "Poża" << false;
    QTest::newRow("not there") << kinds << "Alarm fałszywy" << false;
}

void TestHelpers::objectExists()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QListWidget box;
    for (const QString& t : items) {
        auto* item = new QListWidgetItem(t, &box);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QCOMPARE(Object_Exists(&box, text), found);
    // A null box is never taken as holding the text.
    QVERIFY(!Object_Exists(nullptr, text));
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
