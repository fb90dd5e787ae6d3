/*
 * Tests the action report: how fields of a report become HTML body lines, how the document is
 * written to disk, and printing from the action editor. Pure tests build a fully filled report
 * with fullReport() and compare action_report::bodyLines() with the expected list from fullBody(),
 * or change one field and look for substrings. GUI tests open a stored action in the editor, press
 * "Drukuj" and inspect the written file, the Launcher calls and the database. init() refills the
 * database and state before each test, so every test starts from the same stored action.
 */
#include "ActionEditorKit.h"
#include "ActionReport.h"
#include "Documents.h"
#include "GuiTestBase.h"
#include "Launcher.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>

using namespace kit;

namespace {

// Passed to Documents::documentBytes; documentBytes() expects it to follow the head directly, on
// the same line.
const QString Footer =
    QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: 2024-01-05</font></div>");

ParticipantRow participant(const QString& name, const QString& born, const QString& function,
                           const QString& vehicle, bool allowance)
{
    ParticipantRow p;
    p.name = name;
    p.born = born;
    p.function = function;
    p.vehicle = vehicle;
    p.allowance = allowance;
    return p;
}

// An action with everything filled: two participants, one vehicle, water and foam, two lines of notes.
action_report::Report fullReport()
{
    action_report::Report r;
    r.departureDate = "2023-12-31";
    r.departureTime = "22:00";
    r.arrivalDate = "2024-01-01";
    r.arrivalTime = "01:30";
    r.number = "12/2023";
    r.kind = "pożar budynku";
    r.place = "Stodoła";
    r.town = "KESTRÓW";
    r.address = "Polna 1";
    r.commander = "Kowalski Piotr";
    r.driver = "Nowak Jan";
    r.hours = "3";
    r.minutes = "30";
    r.outOfArea = true;
    r.water = "12,5";
    r.foam = "3";
    r.notes = "Dach\nściany";
    // The first participant has allowance set and shows "TAK" in the tick column; the second shows
    // "NIE". Vehicle text is given as it should appear, with the equipment name and registration
    // joined by " - ".
    r.participants = {participant("Nowak Jan", "1980-05-01", "Strażak", "Jelcz 005 - KR 12345", true),
                      participant("Kowalski Piotr", "1975-02-03", "Naczelnik", "", false)};
    ActionEquipmentRow e;
    e.name = "Jelcz 005";
    e.type = "Samochód";
    e.model = "GBA";
    e.registration = "KR 12345";
    r.equipment = {e};
    return r;
}

// Most rows close bold, font, cell and row with the default end. Callers can change it: the
// commander and driver rows leave the row open, and the duration row appends " min", e.g. value "3
// godz 30" gives "<b>3 godz 30 min</b></font></td></tr>".
QString dataRow(const QString& label, const QString& value, const QString& end = "</b></font></td></tr>")
{
    return "<tr><td width=30% ><font size=3>&nbsp;&nbsp;" + label +
           "</font></td><td width=75% ><font size=3><b>" + value + end;
}

// Builds one participant table row with six cells: ordinal, allowance tick, name, birth date,
// function and vehicle. The row ends with CR LF, as the generator lays it down.
QString participantRow(int n, const QString& tick, const QString& name, const QString& born,
                       const QString& function, const QString& vehicle)
{
    return "<tr><td width=5% class=\"b1\"><font size=2><div align=center>" + QString::number(n) +
           "</div></font></td><td width=5% class=\"b1\"><font size=2><div align=center>" + tick +
           "</div></font></td><td width=40% class=\"b1\"><font size=2>&nbsp;" + name +
           "</font></td><td width=10% class=\"b1\"><font size=2><div align=center>" + born +
           "</div></font></td><td width=25% class=\"b1\"><font size=2><div align=center>" + function +
           "</div></font></td><td width=20% class=\"b1\"><font size=2><div align=center>" + vehicle +
           "</div></font></td></tr>\r\n";
}

// The body of fullReport(), line by line as the report is laid down.
QStringList fullBody()
{
    // Some elements end in "\r\n" themselves; when the document joins lines with CR LF, these
    // become empty lines. Adjacent string literals make the table caption and column header a
    // single element. Newlines in notes appear as "<br>" inside one element.
    return {
        "<div align=left><b><h3><u>Akcja - Wyjazd w dniu: 2023-12-31</u></h3></b></div><br>\r\n",
        "<b><i><font size=2 color=gray>Dane podstawowe...</font></i></b><br>",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=80% >",
        dataRow("Nr ewidencyjny akcji:", "12/2023"),
        dataRow("Rodzaj akcji:", "pożar budynku"),
        dataRow("Miejsce zdarzenia:", "Stodoła"),
        dataRow("Miejscowość:", "KESTRÓW"),
        dataRow("Adres zdarzenia:", "Polna 1"),
        dataRow("Data, godz wyjazdu: :", "2023-12-31&nbsp;&nbsp;&nbsp;22:00"),
        dataRow("Data, godz przyjazdu: :", "2024-01-01&nbsp;&nbsp;&nbsp;01:30"),
        dataRow("Dowódca:", "Kowalski Piotr", "</b></font></td>"),
        dataRow("Kierowca:", "Nowak Jan", "</b></font></td>"),
        dataRow("Czas trwania akcji:", "3 godz 30", " min</b></font></td></tr>"),
        dataRow("Działania poza rejonem:", "TAK"),
        "</table><br>\r\n",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">",
        "<thead><tr><td colspan=6><b><i><font size=2 color=gray>Uczestnicy akcji...</font></i></b></td></tr>"
        "<tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
        "align=center>LP</div></b></font></td>"
        "<td width=5% class=\"b1\"><font size=2><b><div align=center>Ekw.</div></b></font></td>"
        "<td width=40% class=\"b1\"><b><font size=2>Nazwisko Imię</font></b></td>"
        "<td width=10% class=\"b1\"><b><font size=2><div align=center>Urodzony(a)</div></font></b></td>"
        "<td width=25% class=\"b1\"><b><font size=2><div align=center>Funkcja</div></font></b></td>"
        "<td width=20% class=\"b1\"><b><font size=2><div align=center>Nazwa "
        "sprzętu</div></font></b></td></tr></thead>",
        participantRow(1, "TAK", "Nowak Jan", "1980-05-01", "Strażak", "Jelcz 005 - KR 12345"),
        participantRow(2, "NIE", "Kowalski Piotr", "1975-02-03", "Naczelnik", ""),
        "</table>\r\n",
        "<div align=right><font size=1>W sumie uczestników: 2&nbsp;</font></div><br>",
        "<br>",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">",
        "<thead><tr><td colspan=5><b><i><font size=2 color=gray>Lista wykorzystanych "
        "sprzętów...</font></i></b></td></tr>"
        "<tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
        "align=center>LP</div></b></font></td>"
        "<td width=30% class=\"b1\"><b><font size=2>Nazwa sprzętu</font></b></td>"
        "<td width=25% class=\"b1\"><b><font size=2><div align=center>Typ sprzętu</div></font></b></td>"
        "<td width=20% class=\"b1\"><b><font size=2><div align=center>Model</div></font></b></td>"
        "<td width=20% class=\"b1\"><b><font size=2><div align=center>Nr "
        "rejestracyjny</div></font></b></td></tr></thead>",
        "<tr><td width=5% class=\"b1\"><font size=2><div align=center>1</div></font></td>"
        "<td width=30% class=\"b1\"><font size=2>&nbsp;Jelcz 005</font></td>"
        "<td width=25% class=\"b1\"><font size=2><div align=center>Samochód</div></font></td>"
        "<td width=20% class=\"b1\"><font size=2><div align=center>GBA</div></font></td>"
        "<td width=20% class=\"b1\"><font size=2><div align=center>KR 12345</div></font></td></tr>\r\n",
        "</table>\r\n",
        "<div align=right><font size=1>W sumie sprzętów: 1&nbsp;</font></div>",
        "<br>",
        "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=80% class=\"b1\">",
        "<thead><tr><td colspan=2><b><i><font size=2 color=gray>Ilość zużytych "
        "środków</font></i></b></td></tr>"
        "<tr bgcolor=\"#CECECE\"><td width=60% class=\"b1\"><b><font size=2>Typ środka</font></b></td>"
        "<td width=35% class=\"b1\"><b><font size=2><div "
        "align=center>Ilość</div></font></b></td></tr></thead>",
        "<tr><td width=60% class=\"b1\"><font size=2 ><div align=left>&nbsp;&nbsp;Woda (w "
        "m<sup>3</sup>)</div><font></td>"
        "<td width=60% class=\"b1\"><font size=2 ><div align=center>12,5</div><font></td></tr>",
        "<tr><td width=60% class=\"b1\"><font size=2 ><div align=left>&nbsp;&nbsp;Środek pianotwórczy (w "
        "litrach)</div><font></td>"
        "<td width=60% class=\"b1\"><font size=2 ><div align=center>3</div><font></td></tr>",
        "<tr><td width=60% class=\"b1\"><font size=2 ><div align=left>&nbsp;&nbsp;Sorbent (w "
        "kg)</div><font></td>"
        "<td width=60% class=\"b1\"><font size=2 ><div align=center>0</div><font></td>",
        "<tr><td width=60% class=\"b1\"><font size=2 ><div align=left>&nbsp;&nbsp;Sintan (w "
        "litrach)</div><font></td>"
        "<td width=60% class=\"b1\"><font size=2 ><div align=center>0</div><font></td>",
        "</table>\r\n",
        "<br><b><i><font size=2 color=gray>Uwagi</font></i></b>",
        "<font size=2><div align=left>Dach<br>ściany</div></font>",
    };
}

// Decodes as Windows-1250 because that is how the document is written to disk. A file that cannot
// be opened gives an empty string, so the startsWith check that follows fails instead of crashing.
QString fileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode("windows-1250");
    return decode(f.readAll());
}

} // namespace

class TestActionReport : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // The base is set up for the actions rights area.
    TestActionReport() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fullReportLineByLine();
    void documentBytes();
    void sections_data();
    void sections();
    void printFromTheEditor();
    void printRefusesEmptyRequiredFields();
};

void TestActionReport::initTestCase()
{
    // Starts the program once for the whole class. The main window opens with startup held back.
    startProgram("action_report");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestActionReport::cleanupTestCase()
{
    finishProgram();
}

void TestActionReport::init()
{
    // Runs before every test function. The database and state are refilled, so edits made in one
    // test cannot leak into the next.
    testenv::recordOutside();
    fillDatabase(*m_database);
    fillState();
}

void TestActionReport::fullReportLineByLine()
{
    const QStringList got = action_report::bodyLines(fullReport());
    const QStringList want = fullBody();
    // Compares element by element first, so a failure names the first differing line instead of
    // only reporting a size mismatch.
    for (int i = 0; i < qMin(got.size(), want.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
}

// On disk: the head with the footer, the body with its own line breaks kept as empty lines, the end, in
// Windows-1250 with CR LF.
void TestActionReport::documentBytes()
{
    // Expected text is the head plus footer, the body elements and the closing tags, joined by CR
    // LF with a final CR LF, then encoded the same way.
    const QByteArray bytes = Documents::documentBytes(action_report::document(fullReport()), Footer);
    QCOMPARE(action_report::document(fullReport()).name, QString("akcja_rep.htm"));
    QStringList lines{Documents::head(true, "Raport z akcji") + Footer};
    lines << fullBody() << "</body>"
          << "</html>";
    QString text = lines.join("\r\n") + "\r\n";
    QCOMPARE(bytes, Documents::toWindows1250(text));
    // The heading element's own "\r\n" plus the joining CR LF leave an empty line before the "Dane
    // podstawowe" caption.
    QVERIFY(bytes.contains("Wyjazd w dniu: 2023-12-31</u></h3></b></div><br>\r\n\r\n<b><i>"));
    QVERIFY(bytes.contains(QByteArray("Miejscowo\x9c\xe6:")));
    // Every line break on disk is CR LF; the "\n" in the notes has been turned into "<br>" and
    // never reaches the bytes.
    QVERIFY(!bytes.contains("\n\n"));
}

void TestActionReport::sections_data()
{
    // "change" selects a case of the switch in sections(). "present" and "absent" are substrings
    // that must or must not occur in the body joined by '\n'.
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // With no participants, the whole participant table and its total disappear. The data table's
    // closing line and a lone "<br>" line remain.
    QTest::newRow("no participants") << 0 << QStringList{"</table><br>\r\n", "<br>\r\n"}
                                     << QStringList{"W sumie uczestników", "Uczestnicy akcji..."};
    QTest::newRow("no equipment") << 1 << QStringList{"W sumie uczestników: 2"}
                                  << QStringList{"Lista wykorzystanych sprzętów", "W sumie sprzętów"};
    // With water only, the foam row is still printed, with quantity 0.
    QTest::newRow("water alone") << 2
                                 << QStringList{"<div align=center>12,5</div><font></td></tr>",
                                                "Środek pianotwórczy (w litrach)</div><font></td><td "
                                                "width=60% class=\"b1\"><font size=2 ><div "
                                                "align=center>0</div><font></td>"}
                                 << QStringList{};
    // A water value of spaces counts as empty. With foam also empty, the consumables table is
    // dropped entirely.
    QTest::newRow("no consumables") << 3 << QStringList{} << QStringList{"Ilość zużytych środków"};
    // A number made only of blanks drops its row, while the other data rows stay.
    QTest::newRow("register number of blanks")
        << 4 << QStringList{"Rodzaj akcji:"} << QStringList{"Nr ewidencyjny akcji:"};
    QTest::newRow("notes of three lines")
        << 5 << QStringList{"<font size=2><div align=left>Dach<br>ściany<br>okna</div></font>"}
        << QStringList{};
    // A commander or address of one space is treated like a missing value, and its row is left
    // out.
    QTest::newRow("no notes, commander or driver")
        << 6 << QStringList{"Czas trwania akcji:"}
        << QStringList{"Uwagi", "Dowódca:", "Kierowca:", "Adres zdarzenia:"};
    // "<", ">" and "&" from stored text become entities in the data rows, participant names and
    // notes. The apostrophe is kept as it is.
    QTest::newRow("stored text is escaped")
        << 7 << QStringList{"Stodoła &lt;b&gt; &amp; spółka", "&nbsp;O'Brien &lt;Anna&gt;", "a &lt; b"}
        << QStringList{"<b> & spółka", "a < b"};
}

void TestActionReport::sections()
{
    QFETCH(int, change);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    action_report::Report r = fullReport();
    switch (change) {
    case 0:
        r.participants.clear();
        break;
    case 1:
        r.equipment.clear();
        break;
    case 2:
        r.foam.clear();
        break;
    case 3:
        r.water = "  ";
        r.foam.clear();
        break;
    case 4:
        r.number = "   ";
        break;
    case 5:
        // CR LF in notes gives a single "<br>" per break, as the "notes of three lines" row
        // expects.
        r.notes = "Dach\r\nściany\r\nokna";
        break;
    case 6:
        r.notes.clear();
        r.commander = " ";
        r.driver.clear();
        r.address = " ";
        break;
    case 7:
        r.place = "Stodoła <b> & spółka";
        r.participants[1].name = "O'Brien <Anna>";
        r.notes = "a < b";
        break;
    }
    const QString body = action_report::bodyLines(r).join('\n');
    for (const QString& p : present)
        QVERIFY2(body.contains(p), qPrintable(p));
    for (const QString& a : absent)
        QVERIFY2(!body.contains(a), qPrintable(a));
    if (change == 0) {
        // The participants' place holds one "<br>" line.
        const QStringList lines = action_report::bodyLines(r);
        // Checks position, not just presence: the line right after the data table's end must be
        // the "<br>" line.
        QCOMPARE(lines.at(lines.indexOf("</table><br>\r\n") + 1), QString("<br>\r\n"));
    }
}

// The report shows the editor as it stands, rows not saved yet too, and saves nothing.
void TestActionReport::printFromTheEditor()
{
    // Removes any file left by an earlier test, so only this print can satisfy the checks below.
    QFile::remove(m_folder->file("tmp_obj/akcja_rep.htm"));
    // The record is taken before editing, to prove later that printing did not store anything.
    const QSqlRecord before = storedAction(Action);
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        QVERIFY(gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
        QVERIFY(
            pick(gui::child<QPushButton>(ed, "nowy_uczestnik"), {"O'Brien Anna"}, "Jelcz 005 - KR 12345"));
        gui::child<QPlainTextEdit>(ed, "Uwagi")->setPlainText("Nowa <uwaga>");
        // The editor must hold unsaved changes at print time, so the report is shown to come from
        // the editor, not the database.
        QVERIFY(ed->isChanged());
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        // Printing leaves the editor open and shows no dialog.
        QVERIFY(ed->isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    }));
    const QString path = m_folder->file("tmp_obj/akcja_rep.htm");
    const QString text = fileText(path);
    QVERIFY(text.startsWith(
        "<html>\r\n<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"));
    QVERIFY(text.contains(
        participantRow(3, "TAK", "O'Brien Anna", "1990-07-08", "Ratownik", "Jelcz 005 - KR 12345")));
    QVERIFY(text.contains("<div align=left>Nowa &lt;uwaga&gt;</div>"));
    QVERIFY(text.contains("W sumie uczestników: 3&nbsp;"));
    QVERIFY(text.endsWith("</body>\r\n</html>\r\n"));
    // Without Imprimo in the program folder the default printer takes it.
    QCOMPARE(Launcher::calls().size(), 1);
    // The file is handed to the launcher with the "print" verb, exactly once.
    QCOMPARE(Launcher::calls().first().verb, QString("print"));
    QCOMPARE(Launcher::calls().first().target, path);
    // Nothing was saved behind the user's back.
    const QSqlRecord after = storedAction(Action);
    // The notes column and the Ost_Edit column match their earlier values, and only the two stored
    // participants remain.
    QCOMPARE(after.value("Uwagi"), before.value("Uwagi"));
    QCOMPARE(after.value("Ost_Edit"), before.value("Ost_Edit"));
    QCOMPARE(participants(Action).size(), 2);
}

void TestActionReport::printRefusesEmptyRequiredFields()
{
    QFile::remove(m_folder->file("tmp_obj/akcja_rep.htm"));
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        // A town of spaces counts as empty; printing is refused with a box naming that field.
        gui::child<QComboBox>(ed, "miejsce")->setEditText("  ");
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        QCOMPARE(boxes("Wypełnij pola...").value(0).text,
                 QString("Pola zaznaczone na czerwono nie mogą być puste: Miejscowość"));
    }));
    // After a refusal, no report file is written and the launcher is never called.
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/akcja_rep.htm")));
    QVERIFY(Launcher::calls().isEmpty());
}

QTEST_MAIN(TestActionReport)
#include "tst_action_report.moc"
