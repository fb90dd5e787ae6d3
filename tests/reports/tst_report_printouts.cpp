/*
 * Checks the HTML lines that report_printouts::body writes for each member and action report, and
 * then drives the TF_Raporty wizard to print. The helpers in the anonymous namespace rebuild the
 * expected markup piece by piece. build() makes the reports::Report that a printout is made from,
 * using the fixture unit and the year 2024. initTestCase loads the fixture once. init then resets
 * the working state to that unit and its header before each test, and removes Imprimo and any
 * earlier reports.htm. The GUI tests then read the calls recorded by Launcher and the boxes
 * recorded by Dialogs.
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Raporty.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "ReportFixture.h"
#include "ReportPrintouts.h"
#include "Reports.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using report_fixture::Unit;

namespace {

// The first field turns the header on. init copies the name, address and town into the working
// state, so the wizard's printout and documents() print the same unit text. The raw ampersand in
// the address lets unitHeader check that it is written escaped.
const report_printouts::UnitHeader Header{true, "OSP Testowa", "Strażacka 1 & 2", "Gdańsk"};

// Gives the expected lines of the unit header table. The width is a percentage that depends on the
// report kind: the rows below use 70 for decorations and dues and 60 for trainings. The address
// row expects &amp; because Header's address holds a bare ampersand.
QStringList unitHeader(int width)
{
    return {
        QString("<table width=%1% border=0>").arg(width),
        "<tr height=\"3\"><td width=20%><font size=1><b><I>Jednostka:</I></b></font></td><td "
        "width=80%><B><font "
        "size=1>OSP Testowa</font></b></div></td></tr>",
        "<tr height=\"3\"><td width=20%><font size=1><b><I>Adres:</I></b></font></td><td width=80%><B><font "
        "size=1>Strażacka 1 &amp; 2</font></b></div></td></tr>",
        "<tr height=\"3\"><td width=20%><font size=1><b><I>Miejscowość:</I></b></font></td><td "
        "width=80%><B><font size=1>Gdańsk</font></b></div></td></tr>",
        "</table><br>"};
}

QString title(const QString& text)
{
    // The text is inserted as given, so callers pass the title exactly as reports::build words it,
    // including the " - wybrani członkowie" suffix for chosen members.
    return "<div align=center><font size=3><b><I>" + text + "</i></b></font></div><br>";
}

// Narrow (80%) is used inside a centred div for decorations and trainings. Wide (100%) opens each
// member's table for dues and personal equipment, with no div around it.
const QString Narrow = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=80% class=\"b1\">";
const QString Wide = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">";

// The member's name and the captions' row: the head of the member's table.
QStringList headerCells(const QString& name, const QStringList& captions, int firstWidth)
{
    // The first row spans as many columns as there are captions and holds the member's name. The
    // second row opens with the first caption at firstWidth percent.
    QStringList out{"<thead><tr><td colspan=" + QString::number(captions.size()) +
                        "><div align=left><font size=3><b>" + name + "</b></font></div></td></tr>",
                    "<tr bgcolor=\"#CECECE\"><td width=" + QString::number(firstWidth) +
                        "% class=\"b1\"><font size=2><b>" + captions[0] + "</b></font></td>"};
    // The other captions share what is left through integer division. With firstWidth 75 and one
    // more caption, each gets 25. With firstWidth 60 and two more captions, each gets 20. The last
    // caption also closes the row and the thead.
    for (int i = 1; i < captions.size(); ++i)
        out << "<td width=" + QString::number((100 - firstWidth) / (captions.size() - 1)) +
                   "% class=\"b1\"><b><font size=2><b><div align=center>" + captions[i] +
                   "</div></b></font></td>" + (i == captions.size() - 1 ? "</tr></thead>" : "");
    return out;
}

// A detail row of three cells (60%, 20%, 20%).
QStringList threeCells(const QString& a, const QString& b, const QString& c)
{
    return {"<tr><td width=60% class=\"b1\"><font size=2>" + a + "</font></td>",
            "<td width=20% class=\"b1\"><font size=2><div align=center>" + b + "</div></font></td>",
            "<td width=20% class=\"b1\"><font size=2><div align=center>" + c + "</div></font></td></tr>"};
}

QStringList decoration(const QString& type, const QString& date)
{
    // The 75/25 split matches the 75% first column that headerCells is given for decorations.
    return {"<tr><td width=75% class=\"b1\"><font size=2>" + type + "</font></td>",
            "<td width=25% class=\"b1\"><font size=2><div align=center>" + date + "</div></font></td>"};
}

QString sum(const QString& amount)
{
    // This is the per-member total written after each member's dues table. The grand total line is
    // spelled out in full in the dues row of documents_data.
    return "<div align=right><font size=2>W sumie: " + amount + "</font></div>";
}

QString actionLine(const QString& label, const QString& value)
{
    return "<tr><td width=40%><font size=2>" + label + "</font></td><td width=60%><font size=2><b>" + value +
           "</b></font></td></tr>";
}

// v must hold six values in the order of the labels: kind, location, address, departure, arrival
// and duration text. Passing fewer would index past the end of v.
QStringList actionBlock(const QStringList& v)
{
    return {"<div align=left><table border=\"0\" width=60%>",
            actionLine("Rodzaj akcji:", v[0]),
            actionLine("Lokalizacja:", v[1]),
            actionLine("Adres:", v[2]),
            actionLine("Data-Godz wyjazdu:", v[3]),
            actionLine("Data-Godz przyjazdu:", v[4]),
            actionLine("Czasy:", v[5]),
            "</table></div>"};
}

// Opens both subtables of an action, the participants and the equipment, at 70% width and centred.
const QString SubTable =
    "<div align=center><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=70% class=\"b1\">";

QStringList participantsHead()
{
    // After this come one participant() per person and then a closing </table>.
    return {"<div align=left><b><i><font size=1 color=gray>Uczestnicy akcji - wyjazdu</font></i></b></div>",
            SubTable,
            "<thead><tr bgcolor=\"#CECECE\"><td width=50% class=\"b1\"><font size=2><b><font size=2>Nazwisko "
            "Imię</b></font></td>",
            "<td width=30% class=\"b1\"><b><font size=2><b><font size=2>Stanowisko</div></b></font></td>",
            "<td width=30% class=\"b1\"><b><font size=2><b><div "
            "align=center>Urodzony</div></b></font></td></tr></thead>"};
}

QStringList participant(const QString& name, const QString& function, const QString& born)
{
    return {"<tr><td width=50% class=\"b1\"><font size=2>" + name + "</font></td>",
            "<td width=30% class=\"b1\"><font size=2>" + function + "</font></td>",
            "<td width=20% class=\"b1\"><font size=2><div align=center>" + born + "</div></font></td></tr>"};
}

// Builds a report for the fixture unit over the whole year 2024. A non-empty members list switches
// the choice to chosen members with those ids. An empty list takes every member.
reports::Report build(int kind, const QList<int>& members = {})
{
    reports::Choice c;
    c.kind = kind;
    c.unit = Unit;
    c.year = "2024";
    c.selectedMembers = !members.isEmpty();
    c.memberIds = members;
    reports::Report r;
    reports::build(c, r);
    return r;
}

} // namespace

// QtTest runs the private slots in declaration order. documents() is run once for each row of
// documents_data().
class TestReportPrintouts : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void documents_data();
    void documents();
    void printWritesTheDocumentAndPrintsIt();
    void imprimoGetsOnlyThePath();
    void actionsDocumentFailsWithoutWriting();
};

void TestReportPrintouts::initTestCase()
{
    // Runs once. It starts the program under this test's name and loads the fixture into the test
    // database before opening the program's databases in Hosted mode.
    startProgram("report_printouts");
    report_fixture::load(*m_database);
    openDatabases(Hosted);
}

void TestReportPrintouts::init()
{
    // Runs before every test. It sets a connected state for the fixture unit with 2024 as the
    // working year and unit data present. With unit data present the wizard lets ch1 put Header's
    // text on the printout.
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.Rok_roboczy = "2024";
    s.Lista_lat = QStringList{"2023", "2024"};
    s.Dane_jednostki = 1;
    s.nazwa = Header.name;
    s.adres = Header.address;
    s.miasto = Header.town;
    testenv::recordOutside();
    // Removing Imprimo makes printing use the print verb. Removing reports.htm lets
    // actionsDocumentFailsWithoutWriting show that nothing was written.
    QFile::remove(m_folder->file("Imprimo"));
    QFile::remove(m_folder->file("tmp_obj/reports.htm"));
}

void TestReportPrintouts::documents_data()
{
    // Each row gives the report kind, the member ids to choose (empty means all), whether the unit
    // header is on, and the complete list of lines expected.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("body");

    // Stored text is escaped; a decoration row is left open as the document has always done.
    QTest::newRow("decorations with the unit header")
        << int(reports::Decorations) << QList<int>{3} << true
        << (unitHeader(70) << title("Odznaczenia za okres: Cały rok: 2024 - wybrani członkowie")
                           << "<div align=center>" << Narrow
                           << headerCells("Adamski Piotr", {"Typ odznaczenia", "Data odznaczenia"}, 75)
                           << decoration("Złoty medal", "2024-02-01")
                           << decoration("Odznaka &amp; &lt;wzorowy&gt;", "2024-06-01")
                           << "</table></div><br>");
    // Two members of one name keep a table each.
    QTest::newRow("decorations of two same-named members, no header")
        << int(reports::Decorations) << QList<int>{1, 2} << false
        << (QStringList{title("Odznaczenia za okres: Cały rok: 2024 - wybrani członkowie"),
                        "<div align=center>", Narrow}
            << headerCells("Nowak Jan", {"Typ odznaczenia", "Data odznaczenia"}, 75)
            << decoration("Brązowy Krzyż", "2024-03-01") << "</table></div>"
            << "<div align=center>" << Narrow
            << headerCells("Nowak Jan", {"Typ odznaczenia", "Data odznaczenia"}, 75)
            << decoration("Srebrny medal", "2024-05-01") << "</table></div><br>");
    // Only member 2 is chosen, so only the second Nowak Jan's training appears. For this kind the
    // header table is 60% wide.
    QTest::newRow("trainings with the unit header")
        << int(reports::Trainings) << QList<int>{2} << true
        << (unitHeader(60) << title("Szkolenia za okres: Cały rok: 2024 - wybrani członkowie")
                           << "<div align=center>" << Narrow
                           << headerCells("Nowak Jan", {"Typ szkolenia", "Wynik", "Data szkolenia"}, 60)
                           << threeCells("Podstawowe II", "bdb", "2024-04-01") << "</table></div><br>");
    // The title comes before the unit header; every member's sum and the total count amounts of a
    // thousand and more.
    QTest::newRow("dues with the unit header")
        << int(reports::Dues) << QList<int>{} << true
        << (QStringList{title("Składki za okres: Cały rok: 2024")}
            << unitHeader(70) << Wide
            << headerCells("Nowak Jan", {"Typ składki", "Data składki", "Kwota składki"}, 60)
            << threeCells("Roczna", "2024-01-15", "1 500,50")
            << threeCells("Dodatkowa", "2024-02-01", "20,00") << "</table>" << sum("1 520,50") << Wide
            << headerCells("Adamski Piotr", {"Typ składki", "Data składki", "Kwota składki"}, 60)
            << threeCells("Roczna", "2024-03-01", "999,99") << "</table>" << sum("999,99")
            << "<font size=2><B><div align=right>W sumie składek: 2 520,49</div></b></font>"
            << "</table><br>");
    // With the header off, the lines go from the title straight to one Wide table for each member
    // who has equipment.
    QTest::newRow("personal equipment without the unit header")
        << int(reports::PersonalEquipment) << QList<int>{} << false
        << (QStringList{title("Wyposarzenie za okres: Cały rok: 2024"), Wide}
            << headerCells("Nowak Jan", {"Przedmiot", "Data popbrania", "Ilość"}, 60)
            << threeCells("Hełm", "2024-04-01", "2") << "</table>" << Wide
            << headerCells("Zieliński Ewa", {"Przedmiot", "Data popbrania", "Ilość"}, 60)
            << threeCells("Buty", "2024-10-01", "1") << "</table><br>");
    // The participants and equipment of the unit only; an action without either has its block
    // alone; an action without a kind is left out.
    QTest::newRow("actions")
        << int(reports::Actions) << QList<int>{} << false
        << (QStringList{title("Akcje za okres: Cały rok: 2024")}
            << actionBlock({"Pożar", "Las", "Leśna 1", "2024-03-10,  10:00", "2024-03-10,  12:30",
                            "2 godz, 30 minut"})
            << participantsHead() << participant("Nowak Jan", "Kierowca", "1980-01-01")
            << participant("Adamski Piotr", "Dowódca &amp; ratownik", "1975-05-05") << "</table>"
            << "<br><div align=left><b><i><font size=1 color=gray>Wykorzystane w akcji "
               "sprzęty</font></i></b></div>"
            << SubTable
            << "<thead><tr bgcolor=\"#CECECE\"><td width=40% class=\"b1\"><font size=2><b><font size=2>Nazwa "
               "sprzętu</b></font></td>"
            << "<td width=30% class=\"b1\"><b><font size=2><b><font size=2>Model</div></b></font></td>"
            << "<td width=30% class=\"b1\"><b><font size=2><b><div align=center>Nr "
               "rejestracyjny</div></b></font></td></tr></thead>"
            << "<tr><td width=40% class=\"b1\"><font size=2>Jelcz</font></td>"
            << "<td width=30% class=\"b1\"><font size=2>GBA 005</font></td>"
            << "<td width=30% class=\"b1\"><font size=2><div align=center>GD 123</div></font></td></tr>"
            << "</table>"
            << "<HR>"
            << actionBlock({"Miejscowe zagrożenie", "Droga", "DK 7", "2024-05-02,  08:00",
                            "2024-05-02,  09:15", "1 godz, 15 minut"})
            << "<HR>"
            << actionBlock({"Pożar ", "Stodoła", "Wiejska 3", "2024-08-01,  20:00", "2024-08-01,  23:00",
                            "3 godz, 0 minut"})
            << participantsHead() << participant("Nowak Jan", "Ratownik", "1990-02-02") << "</table>"
            << "<HR>");
}

void TestReportPrintouts::documents()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, members);
    QFETCH(bool, header);
    QFETCH(QStringList, body);
    // Builds the report the same way the wizard does. Then it switches the printout's unit header
    // on or off for this row.
    const reports::Report report = build(kind, members);
    report_printouts::UnitHeader h = Header;
    h.on = header;
    // The progress callback only counts its calls. The count is checked against the report's rows
    // at the end.
    int steps = 0;
    const QStringList got = report_printouts::body(kind, report, h, Unit, [&steps](int) { ++steps; });
    // Lines are compared one by one before the sizes are compared. A mismatch therefore names the
    // first line that differs instead of only a length difference.
    for (int i = 0; i < qMin(got.size(), body.size()); ++i)
        QCOMPARE(got[i], body[i]);
    QCOMPARE(got.size(), body.size());
    // One progress step per row of the list (the dues end at their total row).
    QCOMPARE(steps, int(report.rows.size()));
}

// "Drukuj": reports.htm in tmp_obj, Windows-1250 with CR LF, the standard head and footer, printed
// on the default printer while Imprimo is missing.
void TestReportPrintouts::printWritesTheDocumentAndPrintsIt()
{
    // The footer text must come right after the standard head, as the startsWith check below
    // shows.
    state().Stopka_wydruku = "<stopka>";
    TF_Raporty w;
    w.show();
    // r1 is the decorations report and ch1 puts the unit header on the document. Dalej builds the
    // report for all members of 2024.
    gui::child<QRadioButton>(&w, "r1")->click();
    gui::child<QCheckBox>(&w, "ch1")->setChecked(true);
    gui::click(&w, "Dalej");
    QCOMPARE(gui::child<QStackedWidget>(&w, "PC1")->currentIndex(), int(TF_Raporty::ResultPage));
    QTest::mouseClick(gui::child<QToolButton>(&w, "Drukuj"), Qt::LeftButton);
    // Printing must not show any dialog.
    QVERIFY(Dialogs::shown().isEmpty());
    const QString path = m_folder->file("tmp_obj/reports.htm");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read as raw bytes so that its encoding and line endings can be checked directly.
    const QByteArray bytes = file.readAll();
    // The report's title names the document, and its print job.
    const QRegularExpressionMatch title = QRegularExpression("<title>([^<]+)</title>")
                                              .match(QString(QStringDecoder("windows-1250").decode(bytes)));
    QVERIFY(title.hasMatch());
    // The document begins with the head built for the captured title, then the footer and CR LF,
    // all passed through Documents::toWindows1250.
    QVERIFY(bytes.startsWith(
        Documents::toWindows1250(Documents::head(true, title.captured(1)) + "<stopka>\r\n")));
    // A detail row with accented letters must appear as single-byte text and end with CR LF.
    QVERIFY(bytes.contains("<font size=2>Br\xb9zowy Krzy\xbf</font></td>\r\n"));
    QVERIFY(bytes.contains("size=1>OSP Testowa</font>"));
    QVERIFY(bytes.endsWith("</table></div><br>\r\n</body>\r\n</html>\r\n"));
    // No two line feeds may follow each other, so no line is written with a bare LF.
    QVERIFY(!bytes.contains("\n\n"));
    // Memo1 shows the stored decoration in its escaped form.
    QVERIFY(gui::child<QPlainTextEdit>(&w, "Memo1")->toPlainText().contains("Odznaka &amp; &lt;wzorowy&gt;"));
    // The progress bar Pasek2 is back at 0 once printing is done.
    QCOMPARE(gui::child<QProgressBar>(&w, "Pasek2")->value(), 0);
    // Exactly one launch is expected: the print verb on the written file. Canonical paths are
    // compared so that a relative or linked path still matches.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("print"));
    QCOMPARE(QFileInfo(Launcher::calls()[0].target).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

void TestReportPrintouts::imprimoGetsOnlyThePath()
{
    // An empty Imprimo file in the program folder is enough to send printing through it.
    QFile imprimo(m_folder->file("Imprimo"));
    QVERIFY(imprimo.open(QIODevice::WriteOnly));
    imprimo.close();
    TF_Raporty w;
    w.show();
    gui::child<QRadioButton>(&w, "r6")->click();
    gui::click(&w, "Dalej");
    // Printing the actions report through the Drukuj1 action launches Imprimo with start. Its only
    // argument is the document's absolute path.
    gui::child<QAction>(&w, "Drukuj1")->trigger();
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("start"));
    QVERIFY(Launcher::calls()[0].target.endsWith("/Imprimo"));
    QCOMPARE(Launcher::calls()[0].arguments,
             QStringList{QFileInfo(m_folder->file("tmp_obj/reports.htm")).absoluteFilePath()});
}

// The actions document reads the participants again; when that fails the error is shown and no
// document is written or printed.
void TestReportPrintouts::actionsDocumentFailsWithoutWriting()
{
    TF_Raporty w;
    w.show();
    gui::child<QRadioButton>(&w, "r6")->click();
    gui::click(&w, "Dalej");
    // The participants' table is renamed between building the report and printing, so only the
    // printout's second read fails. It is renamed back at once so that later tests see the fixture
    // unchanged.
    m_database->exec("RENAME TABLE Akcje_czlonkowie TO Akcje_czlonkowie_x");
    gui::click(&w, "Drukuj");
    m_database->exec("RENAME TABLE Akcje_czlonkowie_x TO Akcje_czlonkowie");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapytania..."));
    // init removed reports.htm, so if it is missing here, nothing was written.
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/reports.htm")));
    QVERIFY(Launcher::calls().isEmpty());
    QCOMPARE(gui::child<QProgressBar>(&w, "Pasek2")->value(), 0);
}

QTEST_MAIN(TestReportPrintouts)
#include "tst_report_printouts.moc"
