/*
 * Tests the road card, a printable HTML page that the fuel window builds for one equipment item
 * over a chosen period. Each test seeds the fuel fixture with fuellings and settlements, opens the
 * window, picks the dates and presses "Generuj". It then reads the written file back through
 * documentLines, which decodes Windows-1250 and splits on CR LF, and checks the text or the rows
 * that figures and catalogue pull out. init restores the database connection and the fixture
 * before every test and deletes the earlier card, so that no test can pass on a file left behind.
 * Dialogs and Launcher record, instead of showing or starting, what the program would do, so tests
 * also check which message and which print call came out.
 */
#include "Documents.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Frm_Main.h"
#include "Frm_Nowy_sprzet.h"
#include "FuelFixture.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "PageList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QWidget>
#include <QtTest>

using namespace fuel_fixture;

namespace {

using testenv::runTool;

// The fixture's vehicle of the worked example (the name Vehicle is taken by the equipment store).
constexpr int Car = fuel_fixture::Vehicle;

// The footer is fixed so that the document's head can be compared byte for byte; setUpUnit stores
// it as the unit's print footer.
const QString Footer = QStringLiteral("<div align=right><font size=1>Wydrukowano: 2024-07-01</font></div>");

// Parses an ISO date such as "2024-02-29"; text in any other form gives a null QDate.
QDate day(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// The fuel fixture with the items' numbers, the unit's town and a fixed print footer.
void setUpUnit(const testenv::Database& database)
{
    // reset comes first because the updates below change rows that reset puts back.
    reset(database);
    // These numbers are what the catalogue rows show as "Nr inwentarzowy" and the vehicle's "Nr
    // urządzenia / Nr operacyjny" (INW-1, OP-77).
    run("UPDATE Sprzety SET Nr_inwentarz='INW-1',Nr_urzadzenia='OP-77' WHERE NIP_ID=:nip AND id=:id",
        {{"nip", Unit}, {"id", Car}});
    // The pump's 100 km norm is stored as text with a decimal comma; it shows as "1,5" only in the
    // editor's catalogue for equipment.
    run("UPDATE Sprzety SET Nr_inwentarz='INW-P',Nr_urzadzenia='SER-9',Norma_zuzycia='1,5' "
        "WHERE NIP_ID=:nip AND id=:id",
        {{"nip", Unit}, {"id", Pump}});
    // Postcode and town end up joined by a hard blank in the header row "Miejscowość:", as
    // "32-420&nbsp;Gdów".
    state().kod = QStringLiteral("32-420");
    state().miasto = QStringLiteral("Gdów");
    state().Stopka_wydruku = Footer;
}

// The road card's page with the period chosen, and "Generuj".
void generate(TF_Tankowania_sp* w, const QString& from, const QString& to)
{
    // Switches the window to the road card's page before the date edits are set; the dates are set
    // first and the card is made only by the click.
    w->P_rClick();
    gui::child<QDateEdit>(w, "D1")->setDate(day(from));
    gui::child<QDateEdit>(w, "D2")->setDate(day(to));
    // Generates and prints in one go; the tests read the file afterwards at documentPath.
    gui::child<QPushButton>(w, "Szukaj_r")->click();
}

// A line as a reader sees it: tags gone, hard blanks as blanks, the texts between tags joined.
QString seen(const QString& line)
{
    // Example: "<td><font>&nbsp;Pobrano litrów:</font></td><td><b>60,00</b></td>" becomes "Pobrano
    // litrów: 60,00". Only &nbsp; is decoded, so escapes such as &amp; stay as written.
    QString t = line;
    // Each tag becomes a '|' so that texts in neighbouring cells stay apart after the split, even
    // when no blank lies between them.
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("|"));
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    QStringList parts;
    for (const QString& part : t.split(QLatin1Char('|'))) {
        // Drops the empty pieces between adjacent tags and the blank-only ones left by hard blanks
        // at a cell's edge.
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

// The title, the period and the rows of the materials table, as read.
QStringList figures(const QStringList& lines)
{
    QStringList out;
    // True from the leftover row through the last total row of the materials table.
    bool materials = false;
    for (const QString& line : lines) {
        // The flag is set before the check below, so the leftover row itself is kept.
        if (line.contains(QStringLiteral("Pozostało z ubiegłego okresu")))
            materials = true;
        // The flag is cleared before the check, so the line closing the materials table is never
        // part of the output.
        if (line == QStringLiteral("</table><br><br><br>"))
            materials = false;
        // Empty lines inside the table are skipped; the title and the period lines are kept
        // wherever they stand.
        if ((materials && !line.isEmpty()) || line.contains(QStringLiteral("KARTA DROGOWA")) ||
            line.contains(QStringLiteral("W okresie od:")))
            out << seen(line);
    }
    return out;
}

// The catalogue rows as "label: value", the value as written (escaped).
QStringList catalogue(const QStringList& lines)
{
    // Each catalogue row must match the whole line. The greedy first group runs to the last
    // ":</font>", so a label that holds a colon is still captured in full.
    static const QRegularExpression row(
        QStringLiteral("^<tr><td width=45% class=\"b1\"><font size=2>&nbsp;(.*):</font></td><td width=55% "
                       "class=\"b1\"><font size=2><b>&nbsp;(.*)</b></font></td></tr>$"));
    QStringList out;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            out << m.captured(1) + QStringLiteral(": ") + m.captured(2);
    }
    return out;
}

} // namespace

class TestRoadCard : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // The base class is tied to the equipment rights area; setRights and refused in the refusal
    // tests act on it.
    TestRoadCard() : GuiTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentBytes();
    void materialsTable_data();
    void materialsTable();
    void closingLineOverall_data();
    void closingLineOverall();
    void refusals_data();
    void refusals();
    void databaseErrorKeepsTheEarlierCard();
    void unitHeader_data();
    void unitHeader();
    void catalogueByOpener_data();
    void catalogueByOpener();
    void printsAsPdf();

private:
    // The file the window writes the card to, inside the test's folder; every test reads it back
    // from here.
    QString documentPath() const { return m_folder->file("tmp_obj/tankowania_raport.htm"); }
    QByteArray documentBytes(bool* ok) const;
    QStringList documentLines() const;
    // The worked example: 40 l before February, 60 l taken in it, one settlement of 120 km, 90 min
    // of the pump, 4 starts and 30 min of standby.
    void workedExample(double storedSum = 80);
    std::unique_ptr<TForm1> mainWindow();
};

void TestRoadCard::initTestCase()
{
    // Called once for the whole run, before any test's init.
    startProgram("road_card");
    // Opens the hosted databases once; init reopens them before each test.
    openDatabases(Hosted);
}

void TestRoadCard::init()
{
    // A main window closes the connection when it goes.
    reopenDatabases();
    // Every test starts from the same fixture: unit, items, norms, town and footer.
    setUpUnit(*m_database);
    // Deletes the earlier card, so a test that reads the file sees only what its own run wrote.
    QFile::remove(documentPath());
}

void TestRoadCard::cleanup()
{
    // Only documentBytes creates this file. With it present the card is started through that
    // program in the call verb "start"; without it the document is printed straight, as the
    // "print" call the other tests expect.
    QFile::remove(m_folder->file("Imprimo"));
}

QByteArray TestRoadCard::documentBytes(bool* ok) const
{
    // The caller learns through ok whether the file could be opened; an unopened file reads as an
    // empty array.
    QFile f(documentPath());
    *ok = f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList TestRoadCard::documentLines() const
{
    bool ok = false;
    const QByteArray bytes = documentBytes(&ok);
    // A missing file gives an empty list, which callers compare against or check with isEmpty.
    if (!ok)
        return {};
    QStringDecoder decode("windows-1250");
    // The document uses CR LF line ends, so splitting on CR LF leaves no stray CR at the end of
    // any line.
    QStringList lines = QString(decode(bytes)).split(QStringLiteral("\r\n"));
    // The file ends with CR LF, so the split's last item is the empty text after it; removing it
    // keeps the lines equal to the expected list.
    lines.removeLast();
    return lines;
}

void TestRoadCard::workedExample(double storedSum)
{
    // The January fuelling lies before February and becomes the period's leftover of 40 l.
    addFuelling(Car, "2024-01-10", 40);
    addFuelling(Car, "2024-02-15", 60);
    // The last argument is the settlement's stored fuel sum. The card prices February from the
    // norms: 120 km at 25 l/100 km is 30 l, 90 min at 30 l/h is 45 l, 4 starts give 2 l and 30 min
    // of standby give 3 l, so 80 l in all.
    addSettlement(Car, 0, "2024-02-20", 120, 4, 90, 30, storedSum);
}

std::unique_ptr<TForm1> TestRoadCard::mainWindow()
{
    // Start-up is held back so the tests drive the main window's pages themselves.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    // The fixture is applied again once the window exists, so the card reads the fixture's unit
    // and items from this point on.
    setUpUnit(*m_database);
    return w;
}

// The whole file of the worked example: the head with the footer, the unit header, the tables and
// the signature, in Windows-1250 with CR LF; Enter in a date generates it and Imprimo prints it
// straight away in portrait.
void TestRoadCard::documentBytes()
{
    // The default stored sum of 80 equals what the norms give, so the card's figures and the
    // stored data agree.
    workedExample();
    // The name holds & and < so the unit header can show that they are written as &amp; and &lt;.
    state().nazwa = QStringLiteral("OSP Kęty & <Spółka>");
    // An empty file with this name is enough; the test only checks that the call is directed at
    // it.
    QFile fake(m_folder->file("Imprimo"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.close();
    auto w = open(Car);
    w->P_rClick();
    gui::child<QDateEdit>(w.get(), "D1")->setDate(day("2024-02-01"));
    gui::child<QDateEdit>(w.get(), "D2")->setDate(day("2024-02-29"));
    // Pressing Return in the end date generates the card without a click on the button.
    QTest::keyClick(gui::child<QDateEdit>(w.get(), "D2"), Qt::Key_Return);

    // Both the catalogue table and the materials table open with this same tag.
    const QString table =
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=95% class=\"b1\">";
    // The header rows end with a stray </div>; the expected text copies it because the comparison
    // is exact.
    const auto unitRow = [](const QString& label, const QString& value) {
        return "<tr height=\"3\"><td width=20%><font size=1><b><I>" + label +
               "</I></b></font></td><td width=80%><B><font size=1>" + value + "</font></b></div></td></tr>";
    };
    const auto catalogueRow = [](const QString& label, const QString& value) {
        return "<tr><td width=45% class=\"b1\"><font size=2>&nbsp;" + label +
               ":</font></td><td width=55% class=\"b1\"><font size=2><b>&nbsp;" + value +
               "</b></font></td></tr>";
    };
    const QString cell = "<td width=30% class=\"b1\"><font size=2><b><div align=center>";
    const QString cellEnd = "</div></b></font></td>";
    // A use row holds the label, the measured amount and the litres it cost.
    const auto useRow = [&](const QString& label, const QString& figure, const QString& litres) {
        return "<tr><td width=40% class=\"b1\"><font size=2>&nbsp;" + label + "</font></td>" + cell + figure +
               cellEnd + cell + litres + cellEnd + "</tr>";
    };
    const auto totalRow = [](const QString& label, const QString& litres) {
        return "<TR> <TD colspan=2 class=\"b1\"><div align=right><font size=2><b>" + label +
               "&nbsp;</b></font></div></TD><td class=\"b1\"><div align=center><b><font size=2>" + litres +
               "</font></b></div></td></TR>";
    };
    // The list covers every line of the document in order, the empty lines included; documentLines
    // has already dropped the empty item after the final CR LF.
    const QStringList expected{
        "<html>",
        "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
        "name=\"generator\" content=\"Kestrov Vandel 5.3 [VD]\">",
        "<title>Karta drogowa</title>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
        "border-collapse: collapse;} --></STYLE></HEAD>",
        "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zespół "
        "KestrovDesk</i></font></div>" +
            Footer,
        "",
        "<table width=70% border=0>",
        unitRow("Jednostka:", "OSP Kęty &amp; &lt;Spółka&gt;"),
        unitRow("Adres:", "ul. Strażacka 1"),
        unitRow("Miejscowość:", "32-420&nbsp;Gdów"),
        "</table><br>",
        "<div align=center><font size=3><b>KARTA DROGOWA POŻARNICZEGO POJAZDU SAMOCHODOWEGO</b></font></div>",
        "",
        "<div align=center><font size=3>W okresie od:&nbsp;2024-02-01 do:&nbsp;2024-02-29</font></div><br>",
        "<b><i><font size=2 color=gray>Dane katalogowe samochodu...</font></i></b><br>",
        table,
        catalogueRow("Nazwa / Marka / Typ", "Star 244"),
        catalogueRow("Rodzaj", "GBA"),
        catalogueRow("Nr inwentarzowy", "INW-1"),
        catalogueRow("Nr rejestracyjny", "KR 1234"),
        catalogueRow("Nr urządzenia / Nr operacyjny", "OP-77"),
        catalogueRow("Norma zużycia paliwa na 100 km", "25"),
        catalogueRow("Norma zużycia urządzenia specjalnego na godz pracy", "30"),
        "</table><br>",
        "",
        "<b><i><font size=2 color=gray>Rozliczenie materiałów pędnych...</font></i></b><br>",
        table,
        "<thead><tr bgcolor=\"#CECECE\"><td width=40% class=\"b1\"><font "
        "size=2><b>&nbsp;Rodzaj</b></font></td><td "
        "width=30% class=\"b1\"><font size=2><b><div align=center>Ilość - Czas</div></b></font></td>",
        "<td width=30% class=\"b1\"><font size=2><b><div align=center>Zużyto "
        "(litry)</div></b></font></td></tr></thead>",
        "",
        "<tr><td width=40% class=\"b1\"><font size=2>&nbsp;Pozostało z ubiegłego okresu "
        "(litry):</font></td>" +
            cell + "40,00" + cellEnd + cell + "-" + cellEnd + "</tr>",
        "",
        "<td width=40% class=\"b1\"><font size=2>&nbsp;Pobrano litrów:</font></td>" + cell + "60,00" +
            cellEnd + cell + "-" + cellEnd + "</tr>",
        "",
        useRow("Przebyto kilometrów:", "120,00", "30,00"),
        useRow("Czas pracy urządzeń specjalnych (minut):", "90", "45,00"),
        useRow("Wykonano rozruchów:", "4", "2,00"),
        useRow("Czas pracy na postoju (minut):", "30", "3,00"),
        totalRow("W sumie zużyto:", "80,00"),
        totalRow("Pozostało litrów w wybranym okesie:", "20,00"),
        "</table><br><br><br>",
        "<div align=left><font size=1>" + QString(94, '.') + "</font></div>",
        "<div align=left><font size=1><I>" + QString("&nbsp;").repeated(25) +
            "Zestawienie sprawdził(a)</I></font></div>",
        "</body>",
        "</html>",
    };
    // Comparing lines first shows a readable difference; the byte comparison below then also
    // checks the encoding, the CR LF ends and the final CR LF.
    QCOMPARE(documentLines(), expected);
    bool ok = false;
    // The program writes the file in Windows-1250, so Polish letters and the line ends are checked
    // here at the byte level.
    QCOMPARE(documentBytes(&ok), Documents::toWindows1250(expected.join("\r\n") + "\r\n"));

    QVERIFY(Dialogs::shown().isEmpty());
    // Exactly one launch: the card is handed to the printing program once and no other program is
    // started.
    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().first();
    QCOMPARE(call.verb, QString("start"));
    QCOMPARE(call.target, m_folder->file("Imprimo"));
    // The arguments are the document's path, "1" and "NIE", the same ones printsAsPdf passes when
    // it makes a PDF.
    QCOMPARE(call.arguments, (QStringList{documentPath(), "1", "NIE"}));
    // The progress bar and the action label are hidden again once the card is done.
    QVERIFY(!gui::child<QProgressBar>(w.get(), "pasek_r")->isVisible());
    QVERIFY(!gui::child<QLabel>(w.get(), "et_akcja")->isVisible());
}

void TestRoadCard::materialsTable_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // The standby norm is the l/h value for work at a standstill. The worked example's 3,00 l for
    // 30 min matches 6 l/h; 8 l/h gives 4,00 l for the same 30 min.
    QTest::addColumn<QString>("standbyNorm"); // typed into the window, not saved; empty: as stored
    QTest::addColumn<QStringList>("expected");

    const QString vehicleTitle = "KARTA DROGOWA POŻARNICZEGO POJAZDU SAMOCHODOWEGO";
    // The baseline: 40 + 60 - 80 = 20 l left in the period.
    QTest::newRow("worked example") << Car << "2024-02-01"
                                    << "2024-02-29"
                                    << ""
                                    << QStringList{vehicleTitle,
                                                   "W okresie od: 2024-02-01 do: 2024-02-29",
                                                   "Pozostało z ubiegłego okresu (litry): 40,00 -",
                                                   "Pobrano litrów: 60,00 -",
                                                   "Przebyto kilometrów: 120,00 30,00",
                                                   "Czas pracy urządzeń specjalnych (minut): 90 45,00",
                                                   "Wykonano rozruchów: 4 2,00",
                                                   "Czas pracy na postoju (minut): 30 3,00",
                                                   "W sumie zużyto: 80,00",
                                                   "Pozostało litrów w wybranym okesie: 20,00"};
    // The window's norms price the use, typed or stored; the stored settlement says 80.
    QTest::newRow("norm typed in the window")
        << Car << "2024-02-01"
        << "2024-02-29"
        << "8"
        << QStringList{vehicleTitle,
                       "W okresie od: 2024-02-01 do: 2024-02-29",
                       "Pozostało z ubiegłego okresu (litry): 40,00 -",
                       "Pobrano litrów: 60,00 -",
                       "Przebyto kilometrów: 120,00 30,00",
                       "Czas pracy urządzeń specjalnych (minut): 90 45,00",
                       "Wykonano rozruchów: 4 2,00",
                       "Czas pracy na postoju (minut): 30 4,00",
                       "W sumie zużyto: 81,00",
                       "Pozostało litrów w wybranym okesie: 19,00"};
    // From and to the same day: that day's fuelling and settlement only.
    QTest::newRow("one day") << Car << "2024-03-05"
                             << "2024-03-05"
                             << ""
                             << QStringList{vehicleTitle,
                                            "W okresie od: 2024-03-05 do: 2024-03-05",
                                            "Pozostało z ubiegłego okresu (litry): 20,00 -",
                                            "Pobrano litrów: 20,00 -",
                                            "Przebyto kilometrów: 10,00 2,50",
                                            "Czas pracy urządzeń specjalnych (minut): 0 0,00",
                                            "Wykonano rozruchów: 1 0,50",
                                            "Czas pracy na postoju (minut): 0 0,00",
                                            "W sumie zużyto: 3,00",
                                            "Pozostało litrów w wybranym okesie: 37,00"};
    // No settlement in the period; the other unit's settlement of 70 l in March lies before it.
    QTest::newRow("empty period") << Car << "2024-06-01"
                                  << "2024-06-30"
                                  << ""
                                  << QStringList{vehicleTitle,
                                                 "W okresie od: 2024-06-01 do: 2024-06-30",
                                                 "Pozostało z ubiegłego okresu (litry): 37,00 -",
                                                 "Pobrano litrów: 0,00 -",
                                                 "Przebyto kilometrów: 0,00 0,00",
                                                 "Czas pracy urządzeń specjalnych (minut): 0 0,00",
                                                 "Wykonano rozruchów: 0 0,00",
                                                 "Czas pracy na postoju (minut): 0 0,00",
                                                 "W sumie zużyto: 0,00",
                                                 "Pozostało litrów w wybranym okesie: 37,00"};
    // The other unit's item of the same id fuelled 500 l in 2030.
    QTest::newRow("other unit's fuel") << Car << "2031-01-01"
                                       << "2031-12-31"
                                       << ""
                                       << QStringList{vehicleTitle,
                                                      "W okresie od: 2031-01-01 do: 2031-12-31",
                                                      "Pozostało z ubiegłego okresu (litry): 37,00 -",
                                                      "Pobrano litrów: 0,00 -",
                                                      "Przebyto kilometrów: 0,00 0,00",
                                                      "Czas pracy urządzeń specjalnych (minut): 0 0,00",
                                                      "Wykonano rozruchów: 0 0,00",
                                                      "Czas pracy na postoju (minut): 0 0,00",
                                                      "W sumie zużyto: 0,00",
                                                      "Pozostało litrów w wybranym okesie: 37,00"};
    // The pump's card has other rows. 45,5 min at 2 l/h is about 1,52 l, 2 starts give 0,40 l and
    // 30 min of standby give 0,50 l, so 2,42 l in all and 5 - 2,42 = 2,58 l left. The stored 2,4
    // is not used.
    QTest::newRow("equipment") << Pump << "2024-02-01"
                               << "2024-02-29"
                               << ""
                               << QStringList{"KARTA DROGOWA SPRZĘTU POŻARNICZEGO",
                                              "W okresie od: 2024-02-01 do: 2024-02-29",
                                              "Pozostało z ubiegłego okresu (litry): 0,00 -",
                                              "Pobrano litrów: 5,00 -",
                                              "Czas pracy (minut): 45,5 1,52",
                                              "Wykonano rozruchów: 2 0,40",
                                              "Czas pracy na postoju (minut): 30 0,50",
                                              "W sumie zużyto: 2,42",
                                              "Pozostało litrów w wybranym okesie: 2,58"};
    // An item with no fuellings and no settlements still gets the full table, with every figure at
    // zero.
    QTest::newRow("no fuel at all") << Spare << "2024-01-01"
                                    << "2024-12-31"
                                    << ""
                                    << QStringList{vehicleTitle,
                                                   "W okresie od: 2024-01-01 do: 2024-12-31",
                                                   "Pozostało z ubiegłego okresu (litry): 0,00 -",
                                                   "Pobrano litrów: 0,00 -",
                                                   "Przebyto kilometrów: 0,00 0,00",
                                                   "Czas pracy urządzeń specjalnych (minut): 0 0,00",
                                                   "Wykonano rozruchów: 0 0,00",
                                                   "Czas pracy na postoju (minut): 0 0,00",
                                                   "W sumie zużyto: 0,00",
                                                   "Pozostało litrów w wybranym okesie: 0,00"};
}

void TestRoadCard::materialsTable()
{
    QFETCH(int, item);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, standbyNorm);
    QFETCH(QStringList, expected);
    // Every row gets the same data, so each period picks its share out of one set of records.
    workedExample();
    addFuelling(Car, "2024-03-05", 20);
    // The March settlements around 03-05 check that the one-day period excludes its neighbours on
    // both sides.
    addSettlement(Car, 0, "2024-03-04", 5, 0, 0, 0, 0);
    addSettlement(Car, 0, "2024-03-05", 10, 1, 0, 0, 3);
    addSettlement(Car, 0, "2024-03-06", 0, 3, 0, 0, 0);
    addFuelling(Pump, "2024-02-01", 5);
    addSettlement(Pump, 1, "2024-02-02", 0, 2, 45.5, 30, 2.4);

    auto w = open(item);
    // Focus moves to the "Rozruch" field after typing, so the window takes the typed norm as it
    // would from a user.
    if (!standbyNorm.isEmpty())
        typeAndLeave(gui::child<QLineEdit>(w.get(), "Praca_na_postoju"), standbyNorm,
                     gui::child<QLineEdit>(w.get(), "Rozruch"));
    generate(w.get(), from, to);
    QCOMPARE(figures(documentLines()), expected);
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(Launcher::calls().size(), 1);
    // The fake printing program is absent here, so the document is sent straight to printing.
    QCOMPARE(Launcher::calls().first().verb, QString("print"));
    QCOMPARE(Launcher::calls().first().target, documentPath());
}

void TestRoadCard::closingLineOverall_data()
{
    QTest::addColumn<double>("storedSum");
    QTest::addColumn<QString>("fuelState"); // the start page
    // All fuel (110 l) less what the card counts as used: 80 l in the period by today's norms.
    QTest::newRow("norms as when settled") << 80.0 << "30,00";
    // The start page's fuel state subtracts the stored sums: 110 - 80 = 30 and 110 - 70 = 40. The
    // card's overall closing line is 30 in both rows, because it takes off 80 priced by the norms.
    QTest::newRow("norms changed since") << 70.0 << "40,00";
}

// Without "Rozliczenie paliwa wyłącznie według przedziału dat" the card closes with what is left
// overall; the period's use is taken off once, as the card prices it.
void TestRoadCard::closingLineOverall()
{
    QFETCH(double, storedSum);
    QFETCH(QString, fuelState);
    workedExample(storedSum);
    // The April fuelling lies after the period, so only the overall closing line includes it.
    addFuelling(Car, "2024-04-01", 10);
    auto w = open(Car);
    // Checked before any card is made, on the window's start page.
    QCOMPARE(gui::child<QLineEdit>(w.get(), "stan_paliwa")->text(), fuelState);

    // Unchecked: the last line is the overall leftover, labelled without "w wybranym okesie".
    gui::child<QCheckBox>(w.get(), "ch_total_paliwo")->setChecked(false);
    generate(w.get(), "2024-02-01", "2024-02-29");
    QStringList lines = figures(documentLines());
    // The use total is the same in both modes; only the closing line changes.
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"W sumie zużyto: 80,00", "Pozostało litrów: 30,00"}));

    // Checked again on the same window, so a second card in the same window changes its closing
    // line as well.
    gui::child<QCheckBox>(w.get(), "ch_total_paliwo")->setChecked(true);
    generate(w.get(), "2024-02-01", "2024-02-29");
    lines = figures(documentLines());
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{"W sumie zużyto: 80,00", "Pozostało litrów w wybranym okesie: 20,00"}));
}

void TestRoadCard::refusals_data()
{
    // One character per flag in the listed order; "1" sets the flag. The last flag being set is
    // what the test treats as a locked module.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("field"); // a norm field set to `value` before generating
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: the card is made
    // Read-only rights do not stop the card; the test expects it to be written and printed.
    QTest::newRow("read-only user") << "00010"
                                    << "2024-02-01"
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("locked module") << "11101"
                                   << "2024-02-01"
                                   << ""
                                   << ""
                                   << "Odmowa dostępu!";
    // The start date of 2024-03-01 lies after the fixed end of 2024-02-29.
    QTest::newRow("dates reversed") << "11100"
                                    << "2024-03-01"
                                    << ""
                                    << ""
                                    << "Data początkowa jest większa niż data końcowa!";
    // The field names are the window's line edits; each one is filled with the row's value before
    // setRights and generate.
    QTest::newRow("blank 100 km norm")
        << "11100"
        << "2024-02-01"
        << "norma"
        << ""
        << "Brak normy zużycia paliwa dla wpisanej wartości.\r\nUzupełnij pole "
           "[Norma zużycia paliwa] w oknie edycji sprzętu i zapisz sprzęt.";
    QTest::newRow("special device norm no number")
        << "11100"
        << "2024-02-01"
        << "urzadzenie_specjalne"
        << "3x"
        << "Wpisano błędną nienumeryczną warość w polu [Urządzenie "
           "specjalne]";
    QTest::newRow("blank standby norm")
        << "11100"
        << "2024-02-01"
        << "Praca_na_postoju"
        << ""
        << "Brak normy zużycia paliwa dla wpisanej wartości.\r\nUzupełnij pole "
           "[Praca na postoju (l/h)] w oknie zużycia paliwa sprzętu i zapisz normy.";
}

// A refused card leaves the earlier file as it was and prints nothing.
void TestRoadCard::refusals()
{
    QFETCH(QString, rights);
    QFETCH(QString, from);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    workedExample();
    // The folder may not exist, since init removed the earlier card and no card has been made yet
    // in this test.
    QDir().mkpath(m_folder->file("tmp_obj"));
    QFile old(documentPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    // A marker the card cannot contain, so any write over it shows up in the comparison.
    old.write("earlier card");
    old.close();
    auto w = open(Car);
    if (!field.isEmpty())
        gui::child<QLineEdit>(w.get(), field)->setText(value);
    // Rights are set after the window is open, so the check happens when the card is made and not
    // when the window opens.
    setRights(rights);
    generate(w.get(), from, "2024-02-29");

    bool ok = false;
    const QByteArray bytes = documentBytes(&ok);
    // The file must exist in both outcomes: either the new card or the marker.
    QVERIFY(ok);
    if (message.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(bytes.contains("KARTA DROGOWA"));
        QCOMPARE(Launcher::calls().size(), 1);
        return;
    }
    QCOMPARE(bytes, QByteArray("earlier card"));
    QVERIFY(Launcher::calls().isEmpty());
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown shown = Dialogs::shown().first();
    // The lock branch checks only that rights were refused; the refusal's own message is not
    // compared here.
    if (rights.endsWith('1')) {
        QVERIFY(refused(RightsArea::Equipment));
    } else if (field.isEmpty()) {
        QCOMPARE(shown.caption, QString("Błędne parametry dat..."));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, QMessageBox::Warning);
        // After the date warning, focus goes back to the start date.
        QVERIFY(gui::child<QDateEdit>(w.get(), "D1")->hasFocus());
    } else {
        QCOMPARE(shown.caption, QString("Błędne dane..."));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, QMessageBox::Warning);
        // The norms are on the start page, the field to mend has the focus.
        QCOMPARE(gui::child<QStackedWidget>(w.get(), "PC1")->currentIndex(),
                 int(TF_Tankowania_sp::StartPage));
        QVERIFY(gui::child<QWidget>(w.get(), field)->hasFocus());
    }
}

// A failed read is told in the error window; the earlier card stays, nothing is printed and the
// progress goes away.
void TestRoadCard::databaseErrorKeepsTheEarlierCard()
{
    // The settlements let the read reach the table that is renamed below.
    workedExample();
    QDir().mkpath(m_folder->file("tmp_obj"));
    QFile old(documentPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier card");
    old.close();
    auto w = open(Car);
    // Renaming the settlement table makes the card's query fail without changing any data.
    m_database->exec("RENAME TABLE Sprzety_rozliczenia TO Sprzety_rozliczenia_off");
    // The guard renames the table back even when a check below fails and leaves the function
    // early, so later tests find the table.
    const auto restore =
        qScopeGuard([&] { m_database->exec("RENAME TABLE Sprzety_rozliczenia_off TO Sprzety_rozliczenia"); });
    generate(w.get(), "2024-02-01", "2024-02-29");

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Błąd zapytania..."));
    // The kind of the error window is checked as a number, next to its caption.
    QCOMPARE(Dialogs::shown().first().windowKind, 2);
    bool ok = false;
    QCOMPARE(documentBytes(&ok), QByteArray("earlier card"));
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(!gui::child<QProgressBar>(w.get(), "pasek_r")->isVisible());
    QVERIFY(!gui::child<QLabel>(w.get(), "et_akcja")->isVisible());
    // No override cursor remains, so a wait cursor set during the work was taken off again on the
    // error path.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestRoadCard::unitHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("userUnchecks");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("header");
    // The checkbox "ch1" controls the unit header; it is enabled and checked only when both name
    // and address are given.
    QTest::newRow("name and address") << "OSP Kestrów"
                                      << "ul. Strażacka 1" << false << true << true;
    QTest::newRow("unchecked by the user") << "OSP Kestrów"
                                           << "ul. Strażacka 1" << true << true << false;
    QTest::newRow("no name") << ""
                             << "ul. Strażacka 1" << false << false << false;
    // An address made only of blanks counts as missing, just like an empty name.
    QTest::newRow("address of blanks") << "OSP Kestrów"
                                       << "   " << false << false << false;
}

void TestRoadCard::unitHeader()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, userUnchecks);
    QFETCH(bool, available);
    QFETCH(bool, header);
    state().nazwa = name;
    state().adres = address;
    auto w = open(Car);
    // Checked on opening, before generate; availability decides both the enabled and the checked
    // state.
    QCOMPARE(gui::child<QCheckBox>(w.get(), "ch1")->isEnabled(), available);
    QCOMPARE(gui::child<QCheckBox>(w.get(), "ch1")->isChecked(), available);
    if (userUnchecks)
        gui::child<QCheckBox>(w.get(), "ch1")->setChecked(false);
    generate(w.get(), "2024-01-01", "2024-12-31");
    const QStringList lines = documentLines();
    QVERIFY(!lines.isEmpty());
    // The header's table tag and its "Jednostka:" row appear together or not at all.
    QCOMPARE(lines.filter("Jednostka:").size(), header ? 1 : 0);
    QCOMPARE(lines.filter("<table width=70% border=0>").size(), header ? 1 : 0);
    // The title follows the head (five lines with its <title>) directly when there is no header.
    QCOMPARE(lines.at(6).contains("KARTA DROGOWA"), !header);
}

void TestRoadCard::catalogueByOpener_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("item");
    // The rows show the catalogue's source for each way of opening the window.
    QTest::addColumn<QStringList>("rows");
    // The editor's fields as typed, not saved; its device label; the 100 km norm for every kind.
    QTest::newRow("editor, vehicle") << "editor" << Car
                                     << QStringList{"Nazwa / Marka / Typ: Star 244",
                                                    "Rodzaj: GBA",
                                                    "Nr inwentarzowy: INW-2 &amp; &lt;nowy&gt;",
                                                    "Nr rejestracyjny: KR 1234",
                                                    "Nr urządzenia / Nr operacyjny: OP-77",
                                                    "Norma zużycia paliwa na 100 km: 25",
                                                    "Norma zużycia urządzenia specjalnego na godz pracy: 30"};
    // For equipment the device label changes to "seryjny" and the hourly norm is the equipment's;
    // the editor still shows the 100 km norm of 1,5.
    QTest::newRow("editor, equipment") << "editor" << Pump
                                       << QStringList{"Nazwa / Marka / Typ: Pompa Niagara",
                                                      "Rodzaj: ",
                                                      "Nr inwentarzowy: INW-2 &amp; &lt;nowy&gt;",
                                                      "Nr rejestracyjny: ",
                                                      "Nr urządzenia / seryjny: SER-9",
                                                      "Norma zużycia paliwa na 100 km: 1,5",
                                                      "Norma zużycia sprzętu na godz pracy: 2"};
    // The list row as it was shown when the window opened, though the stored item changed since.
    QTest::newRow("list, vehicle") << "list" << Car
                                   << QStringList{"Nazwa / Marka / Typ: Star 244",
                                                  "Rodzaj: GBA",
                                                  "Nr inwentarzowy: INW-1",
                                                  "Nr rejestracyjny: KR 1234",
                                                  "Nr urządzenia / Nr operacyjny: OP-77",
                                                  "Norma zużycia paliwa na 100 km: 25",
                                                  "Norma zużycia urządzenia specjalnego na godz pracy: 30"};
    // The list's equipment row has no 100 km norm line, unlike the editor's.
    QTest::newRow("list, equipment") << "list" << Pump
                                     << QStringList{"Nazwa / Marka / Typ: Pompa Niagara",
                                                    "Rodzaj: ",
                                                    "Nr inwentarzowy: INW-P",
                                                    "Nr rejestracyjny: ",
                                                    "Nr urządzenia / seryjny: SER-9",
                                                    "Norma zużycia sprzętu na godz pracy: 2"};
    // Another opener (the action editor) gives the item only: its stored row as it is now.
    QTest::newRow("other opener") << "other" << Car
                                  << QStringList{"Nazwa / Marka / Typ: Star 244",
                                                 "Rodzaj: GBA",
                                                 "Nr inwentarzowy: INW-NOWY",
                                                 "Nr rejestracyjny: KR 1234",
                                                 "Nr urządzenia / Nr operacyjny: OP-77",
                                                 "Norma zużycia paliwa na 100 km: 25",
                                                 "Norma zużycia urządzenia specjalnego na godz pracy: 30"};
}

void TestRoadCard::catalogueByOpener()
{
    QFETCH(QString, opener);
    QFETCH(int, item);
    QFETCH(QStringList, rows);
    // Runs after the window or list holds its data, so each opener shows whether it reads the
    // stored row again.
    const auto changeStored = [] {
        run("UPDATE Sprzety SET Nr_inwentarz='INW-NOWY' WHERE NIP_ID=:nip AND id IN (:car,:pump)",
            {{"nip", Unit}, {"car", Car}, {"pump", Pump}});
    };
    const auto makeCard = [](TF_Tankowania_sp* w) {
        // Checks that the fuel window being driven is the one the program treats as current.
        QCOMPARE(currentFuelWindow(), w);
        generate(w, "2024-01-01", "2024-12-31");
    };

    // Opened with only the item, the window reads the stored row, so the changed number INW-NOWY
    // appears.
    if (opener == "other") {
        auto w = open(item);
        changeStored();
        makeCard(w.get());
    } else {
        auto window = mainWindow();
        window->Wykonaj_zadanie(11);
        EquipmentPage* page = window->page<EquipmentPage>();
        // The list row is selected by item id, and the check below makes sure the id was found.
        PageList* list = gui::child<PageList>(page, "Lista_sprzet");
        list->setCurrentRow(list->rowOfId(item));
        QVERIFY(list->selectedRow() >= 0);
        changeStored();
        if (opener == "list") {
            // Triggers the list's fuel action and makes the card while the window it opens is
            // shown; false means no such window appeared.
            QVERIFY(gui::whileShown<TF_Tankowania_sp>(
                [&] { gui::child<QAction>(page, "Zuzyciepaliwa1")->trigger(); }, makeCard));
        } else {
            QVERIFY(gui::whileShown<TF_Nowy_sprzet>(
                [&] { gui::child<QAction>(page, "edytuj_sprzet")->trigger(); },
                [&](TF_Nowy_sprzet* ed) {
                    // Typed and not saved; the card escapes it to "INW-2 &amp; &lt;nowy&gt;".
                    gui::type(gui::child<QLineEdit>(ed, "nr_inwentarz"), "INW-2 & <nowy>");
                    QVERIFY(gui::whileShown<TF_Tankowania_sp>(
                        [&] { gui::click(gui::child<QPushButton>(ed, "Tankowania")); }, makeCard));
                }));
        }
    }
    // The values are compared as written, escapes included, which shows how the typed text was
    // escaped.
    QCOMPARE(catalogue(documentLines()), rows);
}

void TestRoadCard::printsAsPdf()
{
    // Runs the real printing program from the build folder; the test fails early with the path it
    // looked at when the program is missing.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    // pdftotext turns the PDF back into text so the layout can be checked.
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    workedExample();
    auto w = open(Car);
    generate(w.get(), "2024-02-01", "2024-02-29");

    const QString pdf = m_folder->file("karta.pdf");
    int exitCode = -1;
    // The same arguments as the launcher call in documentBytes, plus the option that writes a PDF
    // instead of printing.
    const QString output = runTool(imprimoProgram, {documentPath(), "1", "NIE", "--pdf", pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    // Laid out as printed: each row of the tables on a line of its own, the signature below them.
    const QString text = runTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    // Each item is a regular expression: " +" allows any gap between columns, parentheses and dots
    // are escaped, and "\\.{94}$" is the signature line of 94 dots ending its line.
    for (const QString& row : QStringList{
             "KARTA DROGOWA POŻARNICZEGO POJAZDU SAMOCHODOWEGO", "W okresie od: 2024-02-01 do: 2024-02-29",
             "Jednostka: +OSP Kestrów", "Miejscowość: +32-420 Gdów", "Nr urządzenia / Nr operacyjny: +OP-77",
             "Pozostało z ubiegłego okresu \\(litry\\): +40,00 +-", "Pobrano litrów: +60,00 +-",
             "Przebyto kilometrów: +120,00 +30,00", "Czas pracy na postoju \\(minut\\): +30 +3,00",
             "W sumie zużyto: +80,00", "Pozostało litrów w wybranym okesie: +20,00", "\\.{94}$",
             "Zestawienie sprawdził\\(a\\)", "Wydrukowano: 2024-07-01"}) {
        // Multiline mode lets "^ *" anchor at the start of any line, with indentation allowed.
        const QRegularExpression line("^ *" + row, QRegularExpression::MultilineOption);
        QVERIFY2(line.match(text).hasMatch(), qPrintable(row + " not in:\n" + text));
    }
}

// Creates the application and runs every private slot in declared order; each test with a _data
// slot runs once per data row, with init and cleanup around each run.
QTEST_MAIN(TestRoadCard)
#include "tst_road_card.moc"
