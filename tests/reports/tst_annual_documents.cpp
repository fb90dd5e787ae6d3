/*
 * Tests the annual activity summary and the general annual report, both as HTML line lists built
 * by annual_documents::summaryBody and generalBody and through their forms TF_Zestawienie_roczne
 * and TF_Zestawienie_US. initTestCase loads one fixture into the test database: one unit's records
 * for 2024 and 2023, beside a second unit whose ids collide with the first. init then resets the
 * working state to that unit and year before each test. Expected bodies are rebuilt line by line
 * from the helpers in the anonymous namespace, which reproduce the documents' table markup. Form
 * tests click the widgets, then check the dialogs shown, the launcher calls and the files written
 * under tmp_obj; two tests print to PDF through an external program and read the text back page by
 * page.
 */
#include "AnnualDocuments.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Zestawienie_US.h"
#include "Frm_Zestawienie_roczne.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "OdtDocument.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

namespace {

// The unit's id as stored in the NIP_ID column of every table; init makes it the working unit.
const QString Unit = "1111111111";
// The second unit's id; none of its rows may reach a document of Unit.
const QString Other = "2222222222";
// Print footer put into the working state by init; written files carry it right after the document
// head, as summaryFileBytes and generalFormPassesEveryStep check.
const QString Footer = "<div align=right><font size=1 color=black>Wydrukowano: 2024-12-31</font></div>";
// The working kinds. "Miejscowe zagrożenie" has no fixture action, so its table is left out. The
// apostrophe checks quoting both in SQL, where the fixture doubles it, and in the HTML output.
const QStringList Kinds{"Pożar", "Miejscowe zagrożenie", "Ćwiczenia O'Brien"};

// One unit's year 2024 with a year 2023 beside it, and another unit whose ids collide with the
// unit's own (action 1, member 1, item 1), so that a statement missing the unit shows.
void loadFixture(const testenv::Database& db)
{
    // {u} stands for the unit, {o} for the other unit.
    const QStringList statements{
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Miasto, Adres_zdarzenia, "
        "Data_wyjazdu, Godz_wyjazdu, Suma_Godzin, Suma_Minut) VALUES "
        "('{u}', 1, '2024', 'Pożar', 'Las', 'Gdańsk', 'Leśna 1', '2024-03-10', '10:00', 1, 50),"
        "('{u}', 2, '2024', 'Pożar ', 'Stodoła', 'Pruszcz', '  ', '2024-02-01', '22:15', 0, 45),"
        "('{u}', 3, '2024', 'Ćwiczenia O''Brien', 'Remiza <A>', 'Gdańsk', 'Główna 1', '2024-05-05', "
        "'08:00', 2, 30),"
        "('{u}', 4, '2024', 'Inne', 'X', 'Y', 'Z', '2024-06-01', '09:00', 0, 40),"
        "('{u}', 5, '2023', 'Pożar', 'Dawny', 'Dawne', 'Dawna 1', '2023-01-01', '10:00', 5, 0),"
        "('{u}', 6, '2024', 'Pożar', 'Bez czasu', 'Sopot', 'Morska 2', '2024-04-01', '07:00', NULL, NULL),"
        "('{o}', 1, '2024', 'Pożar', 'Obca', 'Obce', 'Obca 1', '2024-03-10', '10:00', 9, 9)",
        "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Rok, data_urodzenia, Rodzaj, Funkcja) VALUES "
        "('{u}', 1, 'Nowak', 'Anna', 2024, '1990-01-02', 'Czynny', ' Ratownik '),"
        "('{u}', 2, 'Kowalski & Syn', 'Jan', 2020, '1980-05-06', 'Czynny', 'Kierowca'),"
        "('{u}', 3, 'Adamski', 'Piotr', 2024, '2001-07-08', 'Honorowy', NULL),"
        "('{o}', 9, 'Obcy', 'Olaf', 2024, '1970-01-01', 'Czynny', 'Obcy')",
        "INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie, Rok) VALUES "
        "('{u}', 1, 1, 'Nowak Anna', '2024'), ('{u}', 2, 1, 'Nowak Anna', '2024'),"
        "('{u}', 3, 1, 'Nowak Anna', '2024'),"
        "('{u}', 1, 2, 'Kowalski & Syn Jan', '2024'), ('{u}', 3, 2, 'Kowalski & Syn Jan', '2024'),"
        "('{u}', 4, 2, 'Kowalski & Syn Jan', '2024'), ('{u}', 6, 2, 'Kowalski & Syn Jan', '2024'),"
        "('{u}', 5, 3, 'Adamski Piotr', '2023'), ('{o}', 1, 1, 'Obcy Olaf', '2024')",
        "INSERT INTO Sprzety (NIP_ID, id, Nazwa, Model) VALUES "
        "('{u}', 1, 'Jelcz', 'GBA'), ('{u}', 2, 'Autopompa', 'P1'), ('{o}', 1, 'Obcy wóz', 'X')",
        "INSERT INTO Akcje_sprzety (NIP_ID, id_akcji, id_sprzet, Rok) VALUES "
        "('{u}', 1, 1, '2024'), ('{u}', 2, 1, '2024'), ('{u}', 5, 2, '2023'), ('{o}', 1, 1, '2024')",
        "INSERT INTO Zawody (NIP_ID, id, Rok, Data_zawodow, Szczebel, Miasto_zawodow, Miejsce, SUMA_czasow, "
        "P_karne) VALUES ('{u}', 1, '2024', '2024-06-10', 'gminny', 'Gdańsk', 'I', 61.6, 5),"
        "('{u}', 2, '2023', '2023-06-10', 'powiatowy', 'Sopot', 'II', 70, 0),"
        "('{o}', 1, '2024', '2024-06-10', 'obcy', 'Obce', 'III', 80, 1)",
        "INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Typ_szkolenia, Wynik, Data_szkolenia, Rok) "
        "VALUES ('{u}', 3, ' Naczelnicy', NULL, '2024-02-10', '2024'),"
        "('{u}', 1, 'Podstawowe', 'zdany ', '2024-01-10', '2024'),"
        "('{u}', 2, 'Medyczne', 'bdb', '2023-05-05', '2023'), ('{u}', 2, 'Bez daty', 'bdb', '---', '2024'),"
        "('{o}', 9, 'Obce', 'obcy', '2024-01-10', '2024')",
        "INSERT INTO Czlonek_Odznaczenia (NIP_ID, id_czlonek, Typ_odznaczenia, Data_odznaczenia, Rok) VALUES "
        "('{u}', 1, 'Brązowy medal', '2023-03-01', '2023'), ('{o}', 9, 'Obcy medal', '2024-03-01', '2024')",
        "INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Typ, Rok) VALUES "
        "('{u}', 1, 0, 2024), ('{u}', 2, 0, 2024), ('{u}', 1, 2, 2024), ('{u}', 3, 7, 2024),"
        "('{u}', 3, 1, 2023), ('{o}', 9, 0, 2024)"};
    // The loop variable is a copy because QString::replace changes the string in place; a const
    // reference would not compile.
    for (QString statement : statements)
        db.exec(statement.replace("{u}", Unit).replace("{o}", Other));
}

// --- the summary's lines as the document has them ---

const QString SummaryTable =
    "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">";
// Opens the table head and its gray caption row with the LP column. Tables whose head starts with
// a heading row use LpHeader.mid(7), which drops the seven characters of "<thead>" so the head is
// opened only once.
const QString LpHeader = "<thead><tr bgcolor=\"#CECECE\"><td width=5% class=\"b1\"><font size=2><b><div "
                         "align=center>LP</div></b></font></td>";

// Bold caption cell of a summary table; the caption gets a leading hard blank and the width is a
// percentage of the table's width.
QString headerCell(int width, const QString& align, const QString& caption)
{
    // The two-argument arg fills %2 and %3 in one pass, so a caption holding "%" is not taken for
    // a marker.
    return QString("<td width=%1% class=\"b1\"><font size=2><b><div align=%2>&nbsp;%3</div></b></font></td>")
        .arg(width)
        .arg(align, caption);
}

// Data cell of a summary table, not bold, also with a leading hard blank: cell(10, "center", "62")
// holds "<div align=center>&nbsp;62</div>", the form summaryFileBytes searches for with 70.
QString cell(int width, const QString& align, const QString& value)
{
    return QString("<td width=%1% class=\"b1\"><font size=2><div align=%2>&nbsp;%3</div></font></td>")
        .arg(width)
        .arg(align, value);
}

// Prepends the centered LP cell numbered n, then the cells joined without separators, and closes
// the row.
QString row(int n, const QStringList& cells)
{
    return QString("<tr><td width=5% class=\"b1\"><font size=2><div align=center>%1</div></font></td>")
               .arg(n) +
           cells.join("") + "</tr>";
}

// One action: the date and hour joined by a hard blank, then the location, then
// "street,&nbsp;town" or the town alone; with the 5% LP cell the widths sum to 100.
QString actionRow(int n, const QString& when, const QString& place, const QString& address)
{
    return row(n, {cell(22, "center", when), cell(30, "left", place), cell(43, "left", address)});
}

// One member or item: its name, its time as "H godz, M min" and its count of actions.
QString usageRow(int n, const QString& name, const QString& time, const QString& count)
{
    return row(n, {cell(22, "left", name), cell(22, "center", time), cell(50, "center", count)});
}

// The lines of one kind's table: the table tag, the kind's heading row, the caption row, the rows
// and a closing tag with CR LF. The location caption is written out in full because it has no
// alignment div, which headerCell always adds.
QStringList actionsTable(const QString& kind, const QStringList& rows)
{
    // The kind's heading is the first row of the table's head, so that it stands on every page of it.
    return QStringList{SummaryTable,
                       "<thead><tr><td colspan=4><div align=center><H5><b>Rodzaj akcji: " + kind +
                           "</b></H5></div></td></tr>",
                       LpHeader.mid(7),
                       headerCell(22, "center", "Data godz wyjazdu") +
                           "<td width=30% class=\"b1\"><font size=2><b>&nbsp;Lokalizacja</b></font></td>" +
                           headerCell(43, "left", "Adres zdarzenia") + "</tr></thead>"}
           << rows << "</table>\r\n";
}

// A section's name is the first row of its table's head, as a kind's heading is.
QString sectionHead(const QString& name, int columns)
{
    // columns becomes the colspan: summary sections use 4, and the competitions use 7, the LP
    // column plus six.
    return QString("<thead><tr><td colspan=%1><div align=left><b><i><h4>%2</h4></i></b></div></td></tr>")
        .arg(columns)
        .arg(name);
}

// The members' table, one usageRow per member of the unit.
QStringList membersTable(const QStringList& rows)
{
    return QStringList{SummaryTable, sectionHead("Ilości - czasy członków OSP", 4), LpHeader.mid(7),
                       headerCell(45, "left", "Nazwisko Imię") + headerCell(25, "center", "Czas działań") +
                           headerCell(25, "center", "Ilości wyjazdów") + "</tr></thead>"}
           << rows << "</table>\r\n";
}

// The equipment table, one usageRow per item of the unit.
QStringList equipmentTable(const QStringList& rows)
{
    return QStringList{SummaryTable, sectionHead("Użycie sprzętów - samochodów", 4), LpHeader.mid(7),
                       headerCell(45, "left", "Nazwa sprzętu") +
                           headerCell(25, "center", "Łączny czas pracy") +
                           headerCell(25, "center", "Użyto razy") + "</tr></thead>"}
           << rows << "</table>\r\n";
}

// Written before the first kind's table, and alone when the year has no listed actions.
const QString ActionsHeading = "<div align=left><b><i><h4>Akcje - wyjazdy</h4></i></b></div>\r\n";

// --- the general report's lines ---

QStringList section(const QString& title, const QStringList& headerCells)
{
    // The title is the first row of the table's head, so that it stands on every page of the table.
    return QStringList{"<table border=0 width=100% class=\"b1\">",
                       QString("<thead><tr><td colspan=%1><font size=3 color=navy><b><i><div align=left>")
                               .arg(headerCells.size()) +
                           title + "</div></i></b></font></td></tr>",
                       "<tr bgcolor=\"#CECECE\">"}
           << headerCells << "</tr></thead>";
}

// Caption cell of the general report: bold and with no hard blank added, so callers put "&nbsp;"
// into the caption where the document has one.
QString head(int width, const QString& align, const QString& caption)
{
    return QString("<td width=%1% class=\"b1\"><font size=2><b><div align=%2>%3</div></b></font></td>")
        .arg(width)
        .arg(align, caption);
}

// Data cell of the general report; here the div wraps the font, the reverse of the summary's cell.
QString value(int width, const QString& align, const QString& text)
{
    return QString("<td width=%1% class=\"b1\"><div align=%2><font size=2>%3</font></div></td>")
        .arg(width)
        .arg(align, text);
}

// The 30% centered number cell of the report's counting sections.
QString count(int n)
{
    return QString("<td width=30% class=\"b1\"><div align=center><font size=2>%1</font></div></td>").arg(n);
}

// One line that closes a section's table and adds its right-aligned total label.
QString footer(const QString& label)
{
    return "</table><div align=right><font size=1>" + label + "</font></div>";
}

// The file a recorded call names; "open" calls carry it as a file URL.
QString localPath(const Launcher::Call& call)
{
    // "open" calls name a file URL, other verbs a plain path. Both sides are made canonical so
    // relative and symlinked forms compare equal; canonicalFilePath gives an empty string for a
    // path that does not exist.
    return QFileInfo(call.verb == "open" ? QUrl(call.target).toLocalFile() : call.target).canonicalFilePath();
}

QString decode(const QByteArray& bytes)
{
    // The documents are written in Windows-1250, as summaryFileBytes checks through the charset,
    // so file bytes are decoded before they are compared with Qt strings.
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

} // namespace

// Each private slot is one test; a slot ending in _data feeds rows to the test of the same name.
class TestAnnualDocuments : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // The annual activity summary.
    void summaryOfAYear();
    void kindsWithoutTheirDescriptions();
    void summaryOfAYearWithoutActions();
    void summaryFileBytes();
    void summaryFormStartsOnTheWorkingYear_data();
    void summaryFormStartsOnTheWorkingYear();
    void summaryFormatChoice();
    void summaryDelivery_data();
    void summaryDelivery();
    void summaryWithoutWordProcessor();
    void summaryFailureWritesNothing();
    void summaryPrintsAsPdf();
    void continuedTablesRepeatTheirCaptions_data();
    void continuedTablesRepeatTheirCaptions();

    // The general annual report.
    void generalReportOfAYear();
    void generalReportLeavesOutEmptySections();
    void generalFormChecksTheChoice();
    void generalFormPassesEveryStep();
    void generalFormDelivery_data();
    void generalFormDelivery();
    void generalFormLabelsTickAll();
};

void TestAnnualDocuments::initTestCase()
{
    // The program starts once; the fixture then stays loaded for every test, and tests that add
    // rows delete them again.
    startProgram("annual_documents");
    loadFixture(*m_database);
    openDatabases(Hosted);
}

void TestAnnualDocuments::init()
{
    // Every test starts from a fresh working state connected to Unit, with year 2024, the three
    // years, the kinds and the print footer.
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.nazwa = "OSP Dębina & Co";
    s.Rok_roboczy = "2024";
    s.Lista_lat = QStringList{"2023", "2024", "2025"};
    s.Lista_rodzajow_akcji = Kinds;
    s.Stopka_wydruku = Footer;
    testenv::recordOutside();
    // By default an application for odt files is present; the tests that need its absence switch
    // it off.
    Launcher::setApplicationFor("odt", true);
    // Without this file the forms take the default print route; delivery tests create it when they
    // want the program route.
    QFile::remove(m_folder->file("Imprimo"));
    // Removing tmp_obj makes every later existence check see only files written by this test's own
    // run.
    QDir(m_folder->file("tmp_obj")).removeRecursively();
}

void TestAnnualDocuments::summaryOfAYear()
{
    // Unit, year, unit name for the title, and the kinds to list, in order.
    annual_documents::SummaryRequest r{Unit, "2024", "OSP Dębina & Co", Kinds};
    QList<int> finished;
    const QStringList body =
        annual_documents::summaryBody(r, [&](annual_documents::SummarySection s, int, int total) {
            // Records a section's number only when its progress call reports a total of zero.
            if (total == 0)
                finished << int(s);
        });
    // A kind matches its actions as the database compares texts ("Pożar " is a "Pożar"); an action
    // without an address shows its town alone; a kind without actions and the actions of a kind
    // outside the list are left out. Members' and items' times are the durations of the unit's own
    // actions of the year: 125 summed minutes are 2 hours and 5 minutes, 120 are 2 hours and 0 minutes,
    // an action without a duration counts as none.
    const QStringList expected =
        QStringList{
            "<div align=center><H3><b><u>Zestawienie z działalności Jednostki: OSP Dębina &amp; Co&nbsp;za "
            "rok: 2024</u></b></h3></div><br>",
            ActionsHeading}
        << actionsTable("Pożar", {actionRow(1, "2024-02-01&nbsp;22:15", "Stodoła", "Pruszcz"),
                                  actionRow(2, "2024-03-10&nbsp;10:00", "Las", "Leśna 1,&nbsp;Gdańsk"),
                                  actionRow(3, "2024-04-01&nbsp;07:00", "Bez czasu", "Morska 2,&nbsp;Sopot")})
        << actionsTable("Ćwiczenia O'Brien",
                        {actionRow(1, "2024-05-05&nbsp;08:00", "Remiza &lt;A&gt;", "Główna 1,&nbsp;Gdańsk")})
        << membersTable({usageRow(1, "Adamski&nbsp;Piotr", "0 godz, 0 min", "0"),
                         usageRow(2, "Kowalski &amp; Syn&nbsp;Jan", "5 godz, 0 min", "4"),
                         usageRow(3, "Nowak&nbsp;Anna", "5 godz, 5 min", "3")})
        << equipmentTable({usageRow(1, "Autopompa&nbsp;P1", "0 godz, 0 min", "0"),
                           usageRow(2, "Jelcz&nbsp;GBA", "2 godz, 35 min", "2")})
        << SummaryTable << sectionHead("Współzawodnictwa", 7) << LpHeader.mid(7)
        << headerCell(10, "center", "Data") + headerCell(40, "left", "Miejscowość") +
               headerCell(15, "left", "Szczebel") + headerCell(10, "left", "Zajęte miejsce") +
               headerCell(10, "center", "Suma czasów") + headerCell(10, "center", "Punkty karne") +
               "</tr></thead>"
        << row(1, {cell(10, "center", "2024-06-10"), cell(40, "left", "Gdańsk"), cell(15, "left", "gminny"),
                   cell(10, "left", "I"), cell(10, "center", "62"), cell(10, "center", "5")})
        << "</table>\r\n";
    // Traced from the fixture: action 4 is of a kind outside the list and is left out. Member 1's
    // actions 1, 2 and 3 give 1+0+2 hours and 125 minutes, so 5 godz, 5 min and count 3. Member
    // 2's actions 1, 3, 4 and 6 give 3 hours and 120 minutes, so 5 godz, 0 min and count 4. Item
    // 1's actions 1 and 2 give 1 hour and 95 minutes, so 2 godz, 35 min. The contest's summed time
    // of 61.6 shows rounded as 62.
    QCOMPARE(body, expected);
    // Each of the four sections reports a zero total exactly once, in order 0 to 3.
    QCOMPARE(finished, (QList<int>{0, 1, 2, 3}));
}

// A new action stores its kind, a blank and its description together: the summary lists it under its
// kind alone and the general report counts it there; a longer kind that begins with the same words is
// another kind.
void TestAnnualDocuments::kindsWithoutTheirDescriptions()
{
    // The year 2019 has no fixture rows, so only these three actions count; ids 90 to 92 collide
    // with none.
    m_database->exec(
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Data_wyjazdu, Godz_wyjazdu, "
        "Miasto) VALUES "
        "('1111111111', 90, '2019', 'Pożar budynku gospodarczego Pożar stodoły', 'Stodoła', "
        "'2019-12-12', '22:15', 'Kestrów'), "
        "('1111111111', 91, '2019', 'Pożar budynku gospodarczego ', 'Obora', '2019-12-13', "
        "'10:00', 'Kestrów'), "
        "('1111111111', 92, '2019', 'Pożar lasu', 'Las', '2019-12-14', '11:00', 'Kestrów')");
    // "Pożar" begins the longer kind, and it comes first in the list.
    const QStringList kinds{"Pożar", "Pożar budynku gospodarczego"};
    // Set in the working state too, because the general request below names no kinds.
    state().Lista_rodzajow_akcji = kinds;
    const QString summary =
        annual_documents::summaryBody({Unit, "2019", "OSP", kinds}, [](annual_documents::SummarySection, int,
                                                                       int) {
        }).join('\n');
    annual_documents::GeneralRequest r{Unit, "2019", "OSP", {}};
    // Ticks every section of the general report.
    r.chosen.fill(true);
    const QString general = annual_documents::generalBody(r, [](int) {}).join('\n');
    // The rows are deleted before any check: a failing check returns from the test, and the
    // fixture must stay as the later tests expect it.
    m_database->exec("DELETE FROM Akcje WHERE id BETWEEN 90 AND 92");

    const qsizetype farm = summary.indexOf("Rodzaj akcji: Pożar budynku gospodarczego</b>");
    const qsizetype fire = summary.indexOf("Rodzaj akcji: Pożar</b>");
    // Both headings must be found, and the shorter kind's table must come first, as in the list.
    QVERIFY2(farm > fire && fire >= 0, qPrintable(summary));
    // The text between the two headings is the shorter kind's table: it holds action 92 but not
    // action 90.
    QVERIFY(summary.mid(fire, farm - fire).contains("Las"));
    QVERIFY(!summary.mid(fire, farm - fire).contains("Stodoła"));
    // Both actions 90 and 91 fall under the longer kind, whatever follows it in the stored text.
    QVERIFY(summary.mid(farm).contains("Stodoła"));
    QVERIFY(summary.mid(farm).contains("Obora"));
    // The stored texts, descriptions and all, never reach the report; only the kinds themselves
    // are printed.
    QVERIFY2(!general.contains("Pożar stodoły") && !general.contains("Pożar lasu"), qPrintable(general));
    const qsizetype counted = general.indexOf("&nbsp;Pożar budynku gospodarczego");
    QVERIFY2(counted >= 0, qPrintable(general));
    // Actions 90 and 91 give the count 2 somewhere after the longer kind's row.
    QVERIFY(general.indexOf("<font size=2>2</font>", counted) >= 0);
}

void TestAnnualDocuments::summaryOfAYearWithoutActions()
{
    // Without a unit name the title names none; the actions heading stands alone; every member and
    // item is listed with zeros; there is no competitions section.
    annual_documents::SummaryRequest r{Unit, "2025", "  ", Kinds};
    // Year 2025 has no rows, yet all three members are listed whatever their own Rok, and the
    // title drops the colon once the blank name is left out.
    const QStringList expected =
        QStringList{"<div align=center><H3><b><u>Zestawienie z działalności Jednostki OSP za rok: "
                    "2025</u></b></h3></div><br>",
                    ActionsHeading}
        << membersTable({usageRow(1, "Adamski&nbsp;Piotr", "0 godz, 0 min", "0"),
                         usageRow(2, "Kowalski &amp; Syn&nbsp;Jan", "0 godz, 0 min", "0"),
                         usageRow(3, "Nowak&nbsp;Anna", "0 godz, 0 min", "0")})
        << equipmentTable({usageRow(1, "Autopompa&nbsp;P1", "0 godz, 0 min", "0"),
                           usageRow(2, "Jelcz&nbsp;GBA", "0 godz, 0 min", "0")});
    // Called without a progress callback.
    QCOMPARE(annual_documents::summaryBody(r), expected);
}

void TestAnnualDocuments::summaryFileBytes()
{
    TF_Zestawienie_roczne form;
    // "cmb" is the year combo; 2023 is chosen so that action 5 and the 2023 contest appear.
    gui::child<QComboBox>(&form, "cmb")->setCurrentText("2023");
    gui::child<QRadioButton>(&form, "r_export")->click();
    // Export as a web page, so the HTML file stays in tmp_obj for reading.
    gui::child<QComboBox>(&form, "cmb_ex")->setCurrentIndex(TF_Zestawienie_roczne::WebPage);
    gui::child<QPushButton>(&form, "Generuj")->click();
    QVERIFY(Dialogs::shown().isEmpty());

    const QByteArray bytes = testenv::fileBytes(m_folder->file("tmp_obj/roczne_zes.htm"));
    const QString text = decode(bytes);
    // Windows-1250, CR LF after every line, the head and print footer as the first line, an empty
    // line after each heading and table, "</body>" and "</html>" closing it.
    QVERIFY(bytes.contains("charset=windows-1250"));
    // The title must appear in the file as Windows-1250 bytes, with the ampersand escaped.
    QVERIFY(bytes.contains("<u>Zestawienie z dzia\xb3"
                           "alno\x9c"
                           "ci Jednostki: OSP D\xea"
                           "bina &amp; Co&nbsp;"
                           "za rok: 2023</u>"));
    // No line feed may stand without a carriage return before it.
    QVERIFY(!text.contains(QRegularExpression("[^\r]\n")));
    // The file's first line is the shared document head with the footer appended.
    const QString head = Documents::head(true, "Zestawienie roczne") + Footer + "\r\n";
    QVERIFY(text.startsWith(head));
    // The file ends with CR LF, so the split leaves an empty last piece, as the next comparison
    // expects.
    const QStringList lines = text.mid(head.size()).split("\r\n");
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"</body>", "</html>", ""}));
    QCOMPARE(lines.at(1), QString("<div align=left><b><i><h4>Akcje - wyjazdy</h4></i></b></div>"));
    QCOMPARE(lines.at(2), QString());
    // Action 5 of 2023 shows its address with its town; its table ends with an empty line.
    QVERIFY(text.contains(actionRow(1, "2023-01-01&nbsp;10:00", "Dawny", "Dawna 1,&nbsp;Dawne") +
                          "\r\n</table>\r\n\r\n"));
    // In 2023 the item used in action 5 has 5 hours and count 1.
    QVERIFY(text.contains(usageRow(1, "Autopompa&nbsp;P1", "5 godz, 0 min", "1")));
    // The 2023 contest's summed time of 70 is printed whole.
    QVERIFY(text.contains("<div align=center>&nbsp;70</div>"));
}

void TestAnnualDocuments::summaryFormStartsOnTheWorkingYear_data()
{
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("chosen");
    // The working year is preselected when the year list holds it.
    QTest::newRow("working year listed") << "2024"
                                         << "2024";
    // With the working year absent, the first year of Lista_lat is preselected.
    QTest::newRow("working year missing: the first") << "2030"
                                                     << "2023";
}

void TestAnnualDocuments::summaryFormStartsOnTheWorkingYear()
{
    QFETCH(QString, working);
    QFETCH(QString, chosen);
    state().Rok_roboczy = working;
    TF_Zestawienie_roczne summary;
    // The combo holds the three years of Lista_lat.
    QCOMPARE(gui::child<QComboBox>(&summary, "cmb")->count(), 3);
    QCOMPARE(gui::child<QComboBox>(&summary, "cmb")->currentText(), chosen);
    TF_Zestawienie_US report;
    QCOMPARE(gui::child<QComboBox>(&report, "cmb")->currentText(), chosen);
    // The general form starts on printing, with every section box ticked and bold.
    QCOMPARE(gui::child<QComboBox>(&report, "cmb_ex")->currentIndex(), int(TF_Zestawienie_US::Printout));
    for (QCheckBox* box : report.boxes()) {
        QVERIFY(box->isChecked());
        QVERIFY(box->font().bold());
    }
}

void TestAnnualDocuments::summaryFormatChoice()
{
    TF_Zestawienie_roczne form;
    // Printing is chosen at first, and the format combo stays hidden with nothing selected.
    QVERIFY(gui::child<QRadioButton>(&form, "r_druk")->isChecked());
    QVERIFY(gui::child<QComboBox>(&form, "cmb_ex")->isHidden());
    QCOMPARE(gui::child<QComboBox>(&form, "cmb_ex")->currentIndex(), -1);
    // The counter starts on zero of four operations, and all four bars stay hidden until a run.
    QCOMPARE(gui::child<QLabel>(&form, "et")->text(), QString("Operacja: 0 z 4"));
    for (auto* bar : {gui::child<QProgressBar>(&form, "Pasek"), gui::child<QProgressBar>(&form, "pasek2"),
                      gui::child<QProgressBar>(&form, "pasek3"), gui::child<QProgressBar>(&form, "pasek4")})
        QVERIFY(bar->isHidden());

    gui::child<QRadioButton>(&form, "r_export")->click();
    QVERIFY(!gui::child<QComboBox>(&form, "cmb_ex")->isHidden());
    // The first time export is chosen, the word processor format gets selected.
    QCOMPARE(gui::child<QComboBox>(&form, "cmb_ex")->currentIndex(),
             int(TF_Zestawienie_roczne::WordProcessor));
    gui::child<QComboBox>(&form, "cmb_ex")->setCurrentIndex(TF_Zestawienie_roczne::WebPage);
    gui::child<QRadioButton>(&form, "r_druk")->click();
    QVERIFY(gui::child<QComboBox>(&form, "cmb_ex")->isHidden());
    gui::child<QRadioButton>(&form, "r_export")->click();
    // The chosen format survives a switch back to printing and a return to export.
    QCOMPARE(gui::child<QComboBox>(&form, "cmb_ex")->currentIndex(), int(TF_Zestawienie_roczne::WebPage));
}

void TestAnnualDocuments::summaryDelivery_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("imprimo");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments");

    // With the program file present, printing starts that program with the HTML file as its only
    // argument.
    QTest::newRow("print through Imprimo: the path alone")
        << true << -1 << true << "start"
        << "Imprimo" << QStringList{"tmp_obj/roczne_zes.htm"};
    // Without the program file, the HTML file goes to the default printer through the "print"
    // verb.
    QTest::newRow("print without Imprimo: the default printer") << true << -1 << false << "print"
                                                                << "tmp_obj/roczne_zes.htm" << QStringList{};
    QTest::newRow("web page opened") << false << int(TF_Zestawienie_roczne::WebPage) << false << "open"
                                     << "tmp_obj/roczne_zes.htm" << QStringList{};
    // The word processor's document gets its own file, while the HTML file is still written.
    QTest::newRow("word processor document opened")
        << false << int(TF_Zestawienie_roczne::WordProcessor) << false << "open"
        << "tmp_obj/roczne_zes_doc.odt" << QStringList{};
}

void TestAnnualDocuments::summaryDelivery()
{
    QFETCH(bool, print);
    QFETCH(int, format);
    QFETCH(bool, imprimo);
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    // An empty executable file under the program's name makes the form take the program route.
    if (imprimo) {
        QFile program(m_folder->file("Imprimo"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }

    TF_Zestawienie_roczne form;
    // Rows with format -1 are printing rows and never touch the format combo.
    if (!print) {
        gui::child<QRadioButton>(&form, "r_export")->click();
        gui::child<QComboBox>(&form, "cmb_ex")->setCurrentIndex(format);
    }
    gui::child<QPushButton>(&form, "Generuj")->click();

    // On failure the message shows the first dialog's text.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    // After a run the label says it has finished, and every bar is hidden again.
    QCOMPARE(gui::child<QLabel>(&form, "et")->text(), QString("Operacja: Zakończono"));
    for (auto* bar : {gui::child<QProgressBar>(&form, "Pasek"), gui::child<QProgressBar>(&form, "pasek2"),
                      gui::child<QProgressBar>(&form, "pasek3"), gui::child<QProgressBar>(&form, "pasek4")})
        QVERIFY(bar->isHidden());
    QVERIFY(QFile::exists(m_folder->file("tmp_obj/roczne_zes.htm")));
    // Each delivery launches exactly one call.
    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().at(0);
    QCOMPARE(call.verb, verb);
    QCOMPARE(localPath(call), QFileInfo(m_folder->file(target)).canonicalFilePath());
    QCOMPARE(call.arguments.size(), arguments.size());
    // Arguments are compared in canonical form, one by one.
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(QFileInfo(call.arguments[i]).canonicalFilePath(),
                 QFileInfo(m_folder->file(arguments[i])).canonicalFilePath());

    if (target.endsWith(".odt")) {
        // The word processor's document holds the summary's text.
        const auto parts = odt::readArchive(testenv::fileBytes(m_folder->file(target)));
        // The document's text lives in content.xml inside the archive.
        const QString content = QString::fromUtf8(parts.value("content.xml"));
        QVERIFY(content.contains("Zestawienie z działalności Jednostki: OSP Dębina &amp; Co"));
        // The apostrophe may come out as itself or as an XML entity.
        QVERIFY(content.contains("Ćwiczenia O'Brien") || content.contains("Ćwiczenia O&apos;Brien"));
        QVERIFY(content.contains("5 godz, 5 min"));
    }
}

void TestAnnualDocuments::summaryWithoutWordProcessor()
{
    // The word processor's format stays chosen when printing is chosen again, so the printout is
    // refused too; the refusal switches the format to the web page, and the next run prints.
    Launcher::setApplicationFor("odt", false);
    TF_Zestawienie_roczne form;
    gui::child<QRadioButton>(&form, "r_export")->click();
    gui::child<QRadioButton>(&form, "r_druk")->click();
    // Export and then print again leaves the word processor format chosen from the first export
    // click.
    gui::child<QPushButton>(&form, "Generuj")->click();

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Komunikat..."));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
    QCOMPARE(
        Dialogs::shown()[0].text,
        QString(
            "Nie możesz eksportować do MS Word, ponieważ nie masz zainstalowanej aplikacji Microsoft Word"));
    // The refusal leaves the web page format chosen for the next run.
    QCOMPARE(gui::child<QComboBox>(&form, "cmb_ex")->currentIndex(), int(TF_Zestawienie_roczne::WebPage));
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/roczne_zes.htm")));
    // The refused run neither writes nor launches anything.
    QVERIFY(Launcher::calls().isEmpty());

    Dialogs::clearShown();
    gui::child<QPushButton>(&form, "Generuj")->click();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(Launcher::calls().size(), 1);
    // The second run prints with the web page format; no program file exists, so it uses the
    // default printer.
    QCOMPARE(Launcher::calls()[0].verb, QString("print"));
}

void TestAnnualDocuments::summaryFailureWritesNothing()
{
    // A failing statement is reported; no document is written or delivered, and the form is ready
    // for another run.
    m_database->exec("RENAME TABLE Zawody TO Zawody_gone");
    TF_Zestawienie_roczne summary;
    gui::child<QPushButton>(&summary, "Generuj")->click();
    TF_Zestawienie_US report;
    gui::child<QPushButton>(&report, "Generuj")->click();
    m_database->exec("RENAME TABLE Zawody_gone TO Zawody");

    // One error dialog for each form.
    QCOMPARE(Dialogs::shown().size(), 2);
    for (const Dialogs::Shown& shown : Dialogs::shown()) {
        QCOMPARE(shown.caption, QString("Błąd odczytu..."));
        QCOMPARE(shown.icon, QMessageBox::Critical);
    }
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/roczne_zes.htm")));
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/General_Report.htm")));
    QVERIFY(Launcher::calls().isEmpty());
    // The summary form is ready again, with its button enabled and its bar hidden; the report's
    // bar is back at zero.
    QVERIFY(gui::child<QPushButton>(&summary, "Generuj")->isEnabled());
    QVERIFY(gui::child<QProgressBar>(&summary, "Pasek")->isHidden());
    QCOMPARE(gui::child<QProgressBar>(&report, "Pasek_c")->value(), 0);
}

void TestAnnualDocuments::summaryPrintsAsPdf()
{
    // The real print program is found through the build-home environment variable; the test fails
    // naming the path it tried.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    // The PDF-to-text tool must be on the path.
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    TF_Zestawienie_roczne form;
    gui::child<QPushButton>(&form, "Generuj")->click();
    QVERIFY(Dialogs::shown().isEmpty());

    const QString pdf = m_folder->file("roczne.pdf");
    QProcess imprimo;
    // Converts the HTML file the form just wrote into a PDF.
    imprimo.start(imprimoProgram, {m_folder->file("tmp_obj/roczne_zes.htm"), "--pdf", pdf});
    QVERIFY(imprimo.waitForFinished(60000));
    QCOMPARE(imprimo.exitCode(), 0);
    QProcess reader;
    // The -layout option keeps table columns on their lines, and "-" sends the text to standard
    // output.
    reader.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // The document's own code page read back: Polish letters, hard blanks and table rows on a line each.
    for (const QString& line :
         QStringList{"Zestawienie z działalności Jednostki: OSP Dębina & Co za rok: 2024",
                     "Rodzaj akcji: Ćwiczenia O'Brien", "1 +2024-05-05 08:00 +Remiza <A>",
                     "3 +Nowak Anna +5 godz, 5 min +3", "Użycie sprzętów - samochodów",
                     "1 +2024-06-10 +Gdańsk +gminny +I +62 +5"}) {
        // Each expected line is a pattern: " +" matches the blanks between columns and "^ *" the
        // blanks before the first one, with MultilineOption anchoring to every line. The ampersand
        // and "<A>" come back unescaped once printed.
        const QRegularExpression row("^ *" + line, QRegularExpression::MultilineOption);
        QVERIFY2(row.match(text).hasMatch(), qPrintable(line + " not in:\n" + text));
    }
}

// A unit of a busy year: 160 callouts and 130 members fill several pages each. Printed through
// Imprimo and read back page by page: every row is there once, every page that carries rows of a
// table starts them under the table's caption row, and the members' heading stands on the page where
// their table begins. A unit without equipment has the equipment's heading and caption row alone: the
// document was refused as too long.
void TestAnnualDocuments::continuedTablesRepeatTheirCaptions_data()
{
    QTest::addColumn<bool>("equipment");
    // The same busy year with an equipment item and without one.
    QTest::newRow("with an equipment item") << true;
    QTest::newRow("without equipment") << false;
}

void TestAnnualDocuments::continuedTablesRepeatTheirCaptions()
{
    QFETCH(bool, equipment);
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    // An id of a unit with no fixture rows.
    const QString busy = "3333333333";
    QStringList actions, members;
    // Action i gets location "Miejsce" plus i in three digits, month 1+i%12, day 1+i%28 and one
    // hour: i=7 gives "Miejsce007" on 2024-08-08.
    for (int i = 1; i <= 160; ++i)
        actions << QString("('%1', %2, '2024', 'Pożar', 'Miejsce%3', 'Gdańsk', 'Leśna %2', '2024-%4-%5', "
                           "'10:00', 1, 0)")
                       .arg(busy)
                       .arg(i)
                       .arg(i, 3, 10, QChar('0'))
                       .arg(1 + i % 12, 2, 10, QChar('0'))
                       .arg(1 + i % 28, 2, 10, QChar('0'));
    // Members "Strażak001" to "Strażak130", all of 2024.
    for (int i = 1; i <= 130; ++i)
        members << QString("('%1', %2, 'Strażak%3', 'Jan', 2024)").arg(busy).arg(i).arg(i, 3, 10, QChar('0'));
    m_database->exec(
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Miasto, Adres_zdarzenia, "
        "Data_wyjazdu, Godz_wyjazdu, Suma_Godzin, Suma_Minut) VALUES " +
        actions.join(','));
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Rok) VALUES " + members.join(','));
    // Only the first row adds an item.
    if (equipment)
        m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Nazwa, Model) VALUES ('" + busy +
                         "', 1, 'Jelcz', 'GBA')");
    // The guard deletes the busy unit's rows on any exit, failed checks included.
    const auto cleanUp = qScopeGuard([&] {
        m_database->exec("DELETE FROM Akcje WHERE NIP_ID='" + busy + "'");
        m_database->exec("DELETE FROM Czlonkowie WHERE NIP_ID='" + busy + "'");
        m_database->exec("DELETE FROM Sprzety WHERE NIP_ID='" + busy + "'");
    });
    // Makes the busy unit the working unit; init restores Unit before the next test.
    state().NIP_ID = busy;
    TF_Zestawienie_roczne form;
    gui::child<QPushButton>(&form, "Generuj")->click();
    QVERIFY(Dialogs::shown().isEmpty());

    const QString pdf = m_folder->file("roczne.pdf");
    QProcess imprimo;
    // Merges the output channels, so a failure message includes the program's error output.
    imprimo.setProcessChannelMode(QProcess::MergedChannels);
    imprimo.start(imprimoProgram, {m_folder->file("tmp_obj/roczne_zes.htm"), "--pdf", pdf});
    QVERIFY(imprimo.waitForFinished(60000));
    QVERIFY2(imprimo.exitCode() == 0, imprimo.readAll().constData());
    QProcess reader;
    reader.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(reader.waitForFinished(30000));
    // The tool separates pages with form feeds.
    const QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split('\f');

    struct Table
    {
        // Matches one data row of the table.
        QRegularExpression row;
        QStringList captions; // of the table's head: a caption of its row, the kind's heading
        // The total number of rows the table must show.
        int rows;
    };
    // The actions of kind "Pożar", 160 rows under the caption row and the kind's heading, and the
    // members, 130 rows under their caption row.
    const QList<Table> tables{
        {QRegularExpression("Miejsce\\d{3}"), {"Data godz wyjazdu", "Rodzaj akcji: Pożar"}, 160},
        {QRegularExpression("Strażak\\d{3} Jan"), {"Ilości wyjazdów"}, 130}};
    for (const Table& t : tables) {
        int rows = 0, pagesWithRows = 0;
        for (int p = 0; p < pages.size(); ++p) {
            // The number of the table's rows on this page; pages without any are skipped.
            const int here = int(pages.at(p).count(t.row));
            if (here == 0)
                continue;
            ++pagesWithRows;
            rows += here;
            for (const QString& caption : t.captions)
                QVERIFY2(
                    pages.at(p).contains(caption),
                    qPrintable(caption + " not on page " + QString::number(p + 1) + ":\n" + pages.at(p)));
        }
        // Every row appears once across all pages.
        QCOMPARE(rows, t.rows);
        // The table must run over more than one page, or the check for repeated captions proves
        // nothing.
        QVERIFY2(pagesWithRows > 1, qPrintable(t.captions.first()));
    }
    int heading = -1, firstMember = -1;
    // Walking backwards leaves both indexes on the earliest page holding their text.
    for (int p = pages.size() - 1; p >= 0; --p) {
        if (pages.at(p).contains("Ilości - czasy członków OSP"))
            heading = p;
        if (pages.at(p).contains("Strażak001"))
            firstMember = p;
    }
    // The members' heading must stand on the page where their first row is printed.
    QCOMPARE(heading, firstMember);
    const QString text = pages.join('\f');
    QCOMPARE(text.count("Użycie sprzętów - samochodów"), 1);
    // The equipment heading and caption row appear once each.
    QCOMPARE(text.count("Nazwa sprzętu"), 1);
    // The dot matches whatever the hard blank between name and model turns into when extracted.
    QCOMPARE(text.count(QRegularExpression("Jelcz.GBA")), equipment ? 1 : 0);
}

void TestAnnualDocuments::generalReportOfAYear()
{
    annual_documents::GeneralRequest r{Unit, "2024", "OSP Dębina & Co", {}};
    r.chosen.fill(true);
    QList<int> steps;
    // Collects every step number the report passes.
    const QStringList body = annual_documents::generalBody(r, [&](int step) { steps << step; });
    // Names of sub-records come from the unit's members; a training without a readable date belongs to
    // no year; texts are trimmed and escaped; decorations of the year are missing, so their section is
    // not written; kinds are grouped as the database compares them; an unknown referral type leaves an
    // empty row that still counts.
    const QStringList expected =
        QStringList{
            "<div align=center> <font size=3><b>OGÓLNY RAPORT ROCZNY JEDNOSTKI OSP<BR><i>OSP Dębina &amp; "
            "Co</i><br>ZA ROK: 2024</b></font></div><br>"}
        << section("Stopień wyszkolenia członków",
                   {head(40, "left", "&nbsp;Nazwisko imię"), head(10, "center", "&nbsp;Data szkolenia"),
                    head(30, "left", "&nbsp;Typ szkolenia"), head(20, "center", "&nbsp;Wynik - Ocena")})
        << "<tr>" << value(40, "left", "&nbsp;Nowak Anna") << value(10, "center", "&nbsp;2024-01-10")
        << value(30, "left", "&nbsp;Podstawowe") << value(20, "center", "&nbsp;zdany") << "</tr>"
        << "<tr>" << value(40, "left", "&nbsp;Adamski Piotr") << value(10, "center", "&nbsp;2024-02-10")
        << value(30, "left", "&nbsp;Naczelnicy") << value(20, "center", "&nbsp;") << "</tr>"
        << footer("W sumie pozycji: 2")
        << section("Współzawodnictwo",
                   {head(15, "center", "Data"), head(35, "left", "&nbsp;Miejscowość"),
                    head(20, "left", "&nbsp;Szczebel"), head(30, "left", "&nbsp;Zajęte miejsce")})
        << "<tr>" << value(15, "center", "2024-06-10") << value(35, "left", "&nbsp;Gdańsk")
        << value(20, "left", "&nbsp;gminny") << value(30, "left", "&nbsp;I") << "</tr>"
        << footer("W sumie współzawodnictw: 1")
        << section("Nowi członkowie",
                   {head(25, "left", "&nbsp;Nazwisko Imię"), head(15, "center", "Data urodzenia"),
                    head(20, "left", "&nbsp;Rodzaj członka"), head(40, "left", "&nbsp;Funkcja")})
        << "<tr>" << value(25, "left", "&nbsp;Adamski&nbsp;Piotr") << value(15, "center", "2001-07-08")
        << value(20, "left", "&nbsp;Honorowy") << value(40, "left", "&nbsp;") << "</tr>"
        << "<tr>" << value(25, "left", "&nbsp;Nowak&nbsp;Anna") << value(15, "center", "1990-01-02")
        << value(20, "left", "&nbsp;Czynny") << value(40, "left", "&nbsp;Ratownik") << "</tr>"
        << footer("W sumie członków: 2")
        << section("Akcje ratowniczo - gaśnicze",
                   {head(70, "left", "&nbsp;Rodzaj akcji"), head(30, "center", "Ilość")})
        << "<tr>" << value(70, "left", "&nbsp;Ćwiczenia O'Brien") << count(1) << "</tr>"
        << "<tr>" << value(70, "left", "&nbsp;Inne") << count(1) << "</tr>"
        << "<tr>" << value(70, "left", "&nbsp;Pożar") << count(3) << "</tr>"
        << "<tr>" << value(70, "left", "&nbsp;Suma akcji w roku") << count(5) << "</tr>"
        << footer("W sumie pozycji: 3")
        << section("Statystyka wyjazdów członków",
                   {head(70, "left", "&nbsp;Nazwisko imię"), head(30, "center", "Ilość wyjazdów")})
        << "<tr>" << value(70, "left", "&nbsp;Kowalski &amp; Syn Jan") << count(4) << "</tr>"
        << "<tr>" << value(70, "left", "&nbsp;Nowak Anna") << count(3) << "</tr>"
        << footer("W sumie pozycji: 2")
        << section("Statystyka skierowań na badania członków OSP",
                   {head(70, "left", "&nbsp;Typ skierowania"), head(30, "center", "Ilość")})
        << "<tr>" << value(70, "left", "&nbsp;Członkowie - Badania lekarskie") << count(2) << "</tr>"
        << "<tr>" << value(70, "left", "&nbsp;Kierowcy - Badania lekarskie") << count(1) << "</tr>"
        << "<tr>"
        << "</tr>" << footer("W sumie pozycji: 3");
    // Traced from the fixture: training rows are ordered by date, the row dated "---" is left out,
    // and texts are trimmed. New members are those of Rok 2024, so member 2 (Rok 2020) is missing.
    // "Pożar" counts actions 1, 2 and 6, and the sum 5 is 1+1+3 over three kinds. Member 3 made no
    // trip in 2024. Referral type 0 counts members 1 and 2, type 2 counts member 1, type 7 gives
    // an empty row, and type 1 of 2023 is left out.
    QCOMPARE(body, expected);
    // Seven steps, numbered 2 to 8.
    QCOMPARE(steps, (QList<int>{2, 3, 4, 5, 6, 7, 8}));
}

void TestAnnualDocuments::generalReportLeavesOutEmptySections()
{
    // A year without records: only the title, whichever sections are chosen.
    annual_documents::GeneralRequest r{Unit, "2025", "OSP", {}};
    r.chosen.fill(true);
    // The year 2025 gives the title alone.
    QCOMPARE(annual_documents::generalBody(r).size(), 1);
    // Unchosen sections with rows are not written either.
    r.year = "2024";
    r.chosen.fill(false);
    // Contests is the index of the competitions section in chosen.
    r.chosen[annual_documents::Contests] = true;
    const QStringList body = annual_documents::generalBody(r);
    // 16 lines: the title; the section's 8 lines (table tag, title row, caption row opening, four
    // caption cells, head end); the row's 6 lines (row tags around four cells); the footer.
    QCOMPARE(body.size(), 1 + 8 + 6 + 1); // title, section head, one row, footer
    // Index 0 is the report's title and 1 the table tag, so index 2 is the section's title row.
    QCOMPARE(body.at(2), QString("<thead><tr><td colspan=4><font size=3 color=navy><b><i><div "
                                 "align=left>Współzawodnictwo</div></i></b></font></td></tr>"));
}

void TestAnnualDocuments::generalFormChecksTheChoice()
{
    TF_Zestawienie_US form;
    form.show();
    // The window must be active so the focus change checked below can happen.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Unticks every section box, as clicking Label3 does in generalFormLabelsTickAll.
    form.Label3Click();
    gui::child<QPushButton>(&form, "Generuj")->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Zaznacz opcję"));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie zaznaczono żadnego objektu do eksportu"));
    // With no section ticked, the run stops at an information dialog.
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);

    Dialogs::clearShown();
    Launcher::setApplicationFor("odt", false);
    gui::child<QCheckBox>(&form, "ch_zawody")->setChecked(true);
    gui::child<QComboBox>(&form, "cmb_ex")->setCurrentIndex(TF_Zestawienie_US::WordProcessor);
    // One section and the word processor format, but no odt application.
    gui::child<QPushButton>(&form, "Generuj")->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak MS Office"));
    QCOMPARE(Dialogs::shown()[0].text, QString("Nie możesz eksportować raportu do MS Word, ponieważ nie masz "
                                               "zainstalowanej aplikacji Microsoft Office"));
    QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Warning);
    // Focus returns to the format combo, possibly after the dialog closes, so the check waits for
    // it.
    QTRY_COMPARE(QApplication::focusWidget(), gui::child<QComboBox>(&form, "cmb_ex"));
    QVERIFY(!QFile::exists(m_folder->file("tmp_obj/General_Report.htm")));
    // The refused run writes and launches nothing.
    QVERIFY(Launcher::calls().isEmpty());
}

void TestAnnualDocuments::generalFormPassesEveryStep()
{
    TF_Zestawienie_US form;
    form.Label3Click();
    // Only the referrals section is ticked.
    gui::child<QCheckBox>(&form, "ch_skierowania")->setChecked(true);
    QList<int> values;
    connect(gui::child<QProgressBar>(&form, "Pasek_c"), &QProgressBar::valueChanged, this,
            [&](int v) { values << v; });
    gui::child<QPushButton>(&form, "Generuj")->click();
    // The bar passes all eight steps even with one section ticked, then drops back to 0.
    QCOMPARE(values, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    const QString text = decode(testenv::fileBytes(m_folder->file("tmp_obj/General_Report.htm")));
    // The report file starts with the shared head, named for the report, followed by the footer.
    QVERIFY(text.startsWith(Documents::head(true, "Ogólny raport roczny jednostki OSP") + Footer + "\r\n"));
    QVERIFY(text.endsWith("</font></div>\r\n</body></html>\r\n"));
    QVERIFY(text.contains("Statystyka skierowań"));
    // The unticked competitions section is left out though it has rows.
    QVERIFY(!text.contains("Współzawodnictwo"));
}

void TestAnnualDocuments::generalFormDelivery_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("imprimo");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("htmlKept");

    // As in the summary, the program route hands over the HTML file.
    QTest::newRow("printout through Imprimo") << int(TF_Zestawienie_US::Printout) << true << "start"
                                              << "Imprimo" << true;
    QTest::newRow("printout on the default printer") << int(TF_Zestawienie_US::Printout) << false << "print"
                                                     << "tmp_obj/General_Report.htm" << true;
    // The word processor's document stays in tmp_obj and the HTML document goes.
    QTest::newRow("word processor") << int(TF_Zestawienie_US::WordProcessor) << false << "open"
                                    << "tmp_obj/General_Report2.odt" << false;
}

void TestAnnualDocuments::generalFormDelivery()
{
    QFETCH(int, output);
    QFETCH(bool, imprimo);
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(bool, htmlKept);
    // An empty executable file under the program's name selects the program route.
    if (imprimo) {
        QFile program(m_folder->file("Imprimo"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    // An earlier word processor's document is not left behind.
    QDir().mkpath(m_folder->file("tmp_obj"));
    QFile earlier(m_folder->file("tmp_obj/General_Report2.odt"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    TF_Zestawienie_US form;
    gui::child<QComboBox>(&form, "cmb_ex")->setCurrentIndex(output);
    gui::child<QPushButton>(&form, "Generuj")->click();

    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    QCOMPARE(QFile::exists(m_folder->file("tmp_obj/General_Report.htm")), htmlKept);
    // Printouts remove the planted document; the word processor run leaves a new one, whose
    // content is checked below.
    QCOMPARE(QFile::exists(m_folder->file("tmp_obj/General_Report2.odt")), !htmlKept);
    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().at(0);
    QCOMPARE(call.verb, verb);
    QCOMPARE(localPath(call), QFileInfo(m_folder->file(target)).canonicalFilePath());
    if (imprimo) {
        // The program gets exactly one argument, the HTML report.
        QCOMPARE(call.arguments.size(), 1);
        QCOMPARE(QFileInfo(call.arguments[0]).canonicalFilePath(),
                 QFileInfo(m_folder->file("tmp_obj/General_Report.htm")).canonicalFilePath());
    }
    if (!htmlKept) {
        // The odt file must hold the report's title and its sum of actions.
        const auto parts = odt::readArchive(testenv::fileBytes(m_folder->file(target)));
        const QString content = QString::fromUtf8(parts.value("content.xml"));
        QVERIFY(content.contains("OGÓLNY RAPORT ROCZNY JEDNOSTKI OSP"));
        QVERIFY(content.contains("Suma akcji w roku"));
    }
}

void TestAnnualDocuments::generalFormLabelsTickAll()
{
    TF_Zestawienie_US form;
    form.show();
    // The window must be exposed before simulated mouse clicks reach its labels.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Clicking Label3 unticks every box and drops its bold font.
    QTest::mouseClick(gui::child<QLabel>(&form, "Label3"), Qt::LeftButton);
    for (QCheckBox* box : form.boxes()) {
        QVERIFY(!box->isChecked());
        QVERIFY(!box->font().bold());
    }
    gui::child<QCheckBox>(&form, "ch_akcje")->click();
    // Ticking a box makes its text bold.
    QVERIFY(gui::child<QCheckBox>(&form, "ch_akcje")->font().bold());
    // Clicking et_zaz ticks every box and makes each bold.
    QTest::mouseClick(gui::child<QLabel>(&form, "et_zaz"), Qt::LeftButton);
    for (QCheckBox* box : form.boxes()) {
        QVERIFY(box->isChecked());
        QVERIFY(box->font().bold());
    }
    // The et_zaz label is underlined.
    QVERIFY(gui::child<QLabel>(&form, "et_zaz")->font().underline());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(gui::child<QLabel>(&form, "et_zaz"), &enter);
    // Hovering makes the label bold, leaving removes the bold, and the underline stays throughout.
    QVERIFY(gui::child<QLabel>(&form, "et_zaz")->font().bold());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(gui::child<QLabel>(&form, "et_zaz"), &leave);
    QVERIFY(!gui::child<QLabel>(&form, "et_zaz")->font().bold());
    QVERIFY(gui::child<QLabel>(&form, "et_zaz")->font().underline());
}

// Creates the application and runs every private slot in turn; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAnnualDocuments)
#include "tst_annual_documents.moc"
