/*
 * Tests the member sheet. The sheet is an HTML document in Windows-1250 with CR LF line ends,
 * which member_sheet::Generuj_Raport builds from an editor's fields and the member's stored lists
 * and writes to tmp_obj/czlonek_rep.htm. The helpers in the anonymous namespace rebuild the
 * expected markup line by line, so that each check compares whole lines or bytes. Before each
 * test, init empties the member tables, removes the sheet and resets the shared WorkingState;
 * cleanup drops the trigger that one test adds. The tests cover the exact document, the variants
 * of the service block, and the filtering, escaping, sorting and totals of the lists. They also
 * cover the editor's Drukuj button (errors, saving first, the launcher call) and the PDF that
 * Imprimo renders, read back with pdftotext.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "MemberSheet.h"
#include "MembersPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

#include <functional>

namespace {

using gui::type;
using testenv::boxes;
using testenv::runTool;

// The unit the tests run as; rows inserted with NIP_ID '1111111111' belong to it, while rows with
// '2222222222' belong to another unit and must never reach the sheet.
const QString Unit = QStringLiteral("1111111111");
// Stored as the print footer in init; the sheet places it right after the program caption, so the
// printed date is fixed and does not depend on the day of the run.
const QString Footer = QStringLiteral("<div align=right><font size=1>Wydrukowano: 2024-01-01</font></div>");
// Matches the literal id_czlonek 501 in the SQL statements below, so those list rows belong to
// this member.
const int Member = 501;

// Rows of the personal block are indented with two no-break spaces; rows of the contact and
// service blocks are indented with six.
const QString Indent2 = QStringLiteral("&nbsp;&nbsp;");
const QString Indent6 = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
// Opens each of the three data blocks. ListTable opens every stored list except the referrals,
// whose table has border="1" in the expected sheet.
const QString BlockTable =
    QStringLiteral("<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100%>");
const QString ListTable = QStringLiteral(
    "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">");

QString dateText(const QDate& d)
{
    // ISO dates, in the form the database columns take and the sheet prints.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A row of the member's own data whose value is plain.
QString dataRow(const QString& indent, const QString& label, const QString& value)
{
    // The value must be given as it appears in the markup, already escaped by the generator; for
    // example, the address is passed as "ul. Źródlana 5 &amp; 7".
    return "<tr><td width=40% ><font size=3>" + indent + label +
           "</font></td><td width=60% ><font size=3><b>" + value + "</b></font></td></tr>";
}

// A row of a date followed by its small italic countdown.
QString countdownRow(const QString& label, const QString& date, const QString& countdown)
{
    // Always indented with six spaces, because only the service block has countdowns; three
    // no-break spaces separate the date from the countdown text.
    return "<tr><td width=40% ><font size=3>" + Indent6 + label +
           "</font></td><td width=60% ><font size=3><b>" + date + "<i><font size=2>&nbsp;&nbsp;&nbsp;" +
           countdown + "</font></i></b></font></td></tr>";
}

QString caption(const QString& text)
{
    // The grey italic heading that stands before each data block, ended by its own line break.
    return "<b><i><font size=2 color=gray>" + text + "</font></i></b><br>";
}

// A cell of the stored lists: width in percent, centred or not, a heading in bold.
QString td(int width, bool centred, const QString& text, bool heading = false)
{
    // For example, td(5, true, "LP", true) gives <td width=5% align=center class="b1"><font
    // size=2><b>LP</b></font></td>.
    return "<td width=" + QString::number(width) + "%" + (centred ? " align=center" : "") +
           " class=\"b1\"><font size=2>" + (heading ? "<b>" + text + "</b>" : text) + "</font></td>";
}

// The head of a list's table: its caption across the columns, then the grey header row.
QString listHead(const QString& title, int columns)
{
    // The thead is left open here; the header row that follows closes it with </tr></thead>, so
    // the caption and the column names share the table head.
    return QString("<thead><tr><td colspan=%1><b><i><font size=2 color=gray>%2</font></i></b></td></tr>")
        .arg(columns)
        .arg(title);
}

QString summary(const QString& text)
{
    // The line that follows a list's table, such as "W sumie: 1"; the referrals list has none.
    return "<div align=left><font size=1><b><i>" + text + "</i></b></font></div><br>";
}

// The member shown in the fixture's editor: a man with driving rights who may command.
member_sheet::Fields fixtureFields()
{
    // The et_ fields hold ready display text ("Wiek: 44 lata", "23 lata"), and the expected sheet
    // shows them verbatim, so none of these checks depends on today's date. The address holds an
    // ampersand to test escaping.
    member_sheet::Fields f;
    f.nazwisko = "Żółkiewski";
    f.Imie = "Stanisław";
    f.Imie2 = "Jan";
    f.imie_ojca = "Józef";
    f.Rodzaj = "Członek czynny";
    f.Grupa = "Mężczyzna";
    f.Data_urodzenia = "1980-05-17";
    f.et_wiek = "Wiek: 44 lata";
    f.miejsce_urodzenia = "Łódź";
    f.PESEL = "80051712345";
    f.NIP = "123-456-32-18";
    f.seria_dowod = "ABC123456";
    f.nr_legitymacji = "L-15";
    f.Konto_bankowe = "12 3456";
    f.adres = "ul. Źródlana 5 & 7";
    f.kod = "34-100";
    f.miasto = "Wadowice";
    f.tel_kom = "600 100 200";
    f.tel_stac = "33 8000";
    f.e_mail = "s.z@osp.pl";
    f.Data_slozby = "2001-09-01";
    f.et_staz = "23 lata";
    f.funkcja = "Naczelnik";
    f.Data_bad_lekarskie = "2025-03-01";
    f.et_lekarskie = "Bad. Lekarskie za: 12 dni";
    f.psychologReminder = true;
    f.Data_bad_psycholog = "2026-01-10";
    f.et_psycholog = "Bad. Psychologiczne za: 300 dni";
    f.prawo_jazdy = "B, C";
    f.ch_prawo_jazdy = true;
    f.D_uprawnienia = "2027-06-30";
    f.et_uprawnienia_za = "Uprawnienie wygasa za: 800 dni";
    f.nr_zaswiadczenia = "Z/7/2020";
    f.ch_funkcja = true;
    return f;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing sheet makes the comparisons fail
    // instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a sheet as text (it is Windows-1250 with CR LF).
QStringList sheetLines(const QByteArray& bytes)
{
    // Because the file ends with CR LF, the split leaves a trailing empty element; wholeSheet
    // accounts for it by appending "".
    QStringDecoder decoder("windows-1250");
    return QString(decoder.decode(bytes)).split(QStringLiteral("\r\n"));
}

} // namespace

// The fixture members m_database, m_folder and m_main, as well as state(), are not declared here
// and come from the test base.
class TestMemberSheet : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void wholeSheet();
    // Each _data slot defines columns and rows, and its test slot runs once per row, reading the
    // values with QFETCH.
    void serviceBlock_data();
    void serviceBlock();
    void withoutListsEndsAfterTheSeparator();
    void storedLists_data();
    void storedLists();
    void failureWritesNothing_data();
    void failureWritesNothing();
    void buttonPrintsTheEditorsMember_data();
    void buttonPrintsTheEditorsMember();
    void unsavedEditsComeFirst_data();
    void unsavedEditsComeFirst();
    void pdfThroughImprimo();
    void headingsStayWithTheirTables();

private:
    // Inserts a Czlonkowie row from defaults, overridden by `values`; NIP_ID and id are set last,
    // so callers cannot change them.
    void addMember(int id, const QVariantMap& values);
    bool openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act);
    // Every test shares this one path, which is why init removes the file before each test.
    QString sheetPath() const { return m_folder->file("tmp_obj/czlonek_rep.htm"); }
};

void TestMemberSheet::initTestCase()
{
    // Builds the hosted main window whose members page openMember drives.
    startProgram("member_sheet");
    openMainWindow(Window::constructed(Hosted));
}

void TestMemberSheet::cleanupTestCase()
{
    finishProgram();
}

void TestMemberSheet::init()
{
    testenv::recordOutside();
    // Empties the member table and the five list tables, so rows from an earlier test or data row
    // never reach a sheet.
    for (const char* table : {"Czlonkowie", "Czlonek_Wyposazenie", "Czlonek_Szkolenia", "Czlonek_Odznaczenia",
                              "Czlonek_Skladki", "Czlonek_skierowanie"})
        m_database->exec(QString("DELETE FROM %1").arg(QLatin1String(table)));
    // Removing the sheet means a test that reads it sees only what its own run wrote; removing the
    // Imprimo file returns printing to the system's print verb unless a test creates it again.
    QFile::remove(sheetPath());
    QFile::remove(m_folder->file("Imprimo"));

    // Logs into Unit with full rights and a server date of today, and turns reminders on with a
    // 7-day window, so that the editor opens and the Drukuj button can run.
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().unitName = QStringLiteral("OSP Kestrów");
    state().Polaczono = 1;
    state().Data_serwera = dateText(QDate::currentDate());
    state().giveFullRights();
    state().Pisz_logi = 0;
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    state().Stopka_wydruku = Footer;
}

void TestMemberSheet::cleanup()
{
    // The trigger comes from unsavedEditsComeFirst; dropping it here also runs when that test
    // stops at a failed check.
    m_database->exec("DROP TRIGGER IF EXISTS nie_zapisuj_czlonka");
}

void TestMemberSheet::addMember(int id, const QVariantMap& values)
{
    // Dates are relative to today (40 years old, examinations 100 and 200 days ahead), so ages and
    // countdowns stay positive on any run date.
    QVariantMap row{{"Nazwisko", "Kowalski"},
                    {"Imie", "Jan"},
                    {"Imie_ojca", "Adam"},
                    {"Rodzaj", "Członek czynny"},
                    {"Grupa", "Mężczyzna"},
                    {"data_urodzenia", dateText(QDate::currentDate().addYears(-40))},
                    {"Data_rozpoczecia_sluzby", "2010-05-01"},
                    {"Data_badania_lekarskie", dateText(QDate::currentDate().addDays(100))},
                    {"Data_bad_przycholog", dateText(QDate::currentDate().addDays(200))},
                    {"Funkcja", "Strażak"},
                    {"Rok", 2010}};
    // Keys given by the caller replace the defaults of the same name.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert("NIP_ID", Unit);
    row.insert("id", id);
    QStringList placeholders;
    // QVariantMap keeps its keys sorted, so the column list and the placeholder list built from
    // keys() come out in the same order.
    for (const QString& column : row.keys())
        placeholders.append(QLatin1Char(':') + column);
    QSqlQuery q(db::hosted());
    q.prepare("INSERT INTO Czlonkowie (" + row.keys().join(',') + ") VALUES (" + placeholders.join(',') +
              ")");
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    // On failure, QVERIFY2 returns from this helper only; the failure is recorded, but the calling
    // test goes on.
    QVERIFY2(q.exec(), "cannot add a member");
}

// Opens the member from the members list, as a double click does, and hands the shown editor to
// `act`; the editor is closed afterwards.
bool TestMemberSheet::openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act)
{
    // Reloads the list so that a member inserted straight into the database becomes visible.
    m_main->members->Zaladuj_czlonkow(m_main->progressBar(), false);
    PageList* list = gui::child<PageList>(m_main->members, "lista_czlonek");
    // Selects the row whose first column holds the id; if no row matches, the current row stays as
    // it was and the wrong member, or none, would open.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->text(row, 0) == QString::number(id))
            list->setCurrentRow(row);
    }
    bool seen = false;
    // Queued before the click, because the click opens the editor modally and only returns once it
    // closes; the zero timer fires inside the editor's own event loop. If no editor is the active
    // modal widget, `seen` stays false and the caller's QVERIFY fails.
    QTimer::singleShot(0, [&] {
        auto* ed = qobject_cast<TF_Nowy_czlonek*>(QApplication::activeModalWidget());
        if (!ed)
            return;
        seen = true;
        // Waiting until the editor is the active window makes typed keys and clicks inside `act`
        // reach it.
        ed->activateWindow();
        if (QTest::qWaitForWindowActive(ed))
            act(ed);
        else
            QTest::qFail("the editor did not become the active window", __FILE__, __LINE__);
        // Closed without the editor's own question of the typing it holds.
        if (ed->isVisible())
            static_cast<QDialog*>(ed)->done(QDialog::Rejected);
    });
    gui::click(m_main->members, "Edytuj_czlonka");
    // Reports whether the editor appeared at all, because failures inside the lambda cannot stop
    // the caller.
    return seen;
}

// --- the document -----------------------------------------------------------------------------------

void TestMemberSheet::wholeSheet()
{
    // One row for Unit and one for another unit under the same member id; only the first may
    // appear, with its quotes escaped as &quot;.
    m_database->exec(
        "INSERT INTO Czlonek_Wyposazenie (NIP_ID,id_czlonek,Nazwa,Ilosc,Data_pobrania,Uwagi) VALUES "
        "('1111111111',501,'Hełm \"Calisia\"',2,'2020-02-03','nowy'),"
        "('2222222222',501,'Obcy hełm',1,'2020-02-03','')");
    // A NULL note must print as an empty cell.
    m_database->exec(
        "INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,Data_szkolenia,Uwagi) VALUES "
        "('1111111111',501,'Szkolenie podstawowe','2019-04-05',NULL)");
    m_database->exec(
        "INSERT INTO Czlonek_Odznaczenia (NIP_ID,id_czlonek,Typ_odznaczenia,Data_odznaczenia,Uwagi) "
        "VALUES ('1111111111',501,'BRĄZOWY MEDAL','2021-05-04','za zasługi')");
    m_database->exec("INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki,Uwagi) VALUES "
                     "('1111111111',501,'Składka roczna',50,'2022-01-10',''),"
                     "('2222222222',501,'Obca składka',999,'2022-01-10','')");
    // Type 1 is printed as "Kierowcy - badania psychologiczne"; the type 0 row belongs to the
    // other unit and is left out.
    m_database->exec(
        "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Typ,Data,Nr_dokumentu,Nr_faktury) VALUES "
        "('1111111111',501,1,'2023-03-03','SK/1','FV/9'),('2222222222',501,0,'2023-03-03','OBCY','')");

    // The returned path is expected to be sheetPath(), the fixed file name under tmp_obj.
    const QString path = member_sheet::Generuj_Raport(fixtureFields(), Unit, Member);
    QCOMPARE(path, sheetPath());
    const QByteArray bytes = readFile(path);

    // The whole document, line by line. The first head line carries Documents::ProgramCaption, the
    // amount 50 prints as "50,00", and the referrals table has border="1" and no summary after it.
    const QStringList lines = {
        "<html>",
        "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
        "name=\"generator\" content=\"" +
            Documents::ProgramCaption + "\">",
        "<title>Karta członka OSP</title>",
        "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
        "border-collapse: collapse;} --></STYLE></HEAD>",
        "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zespół "
        "KestrovDesk</i></font></div>" +
            Footer,
        "<div align=left><b><i><h3><u>Dane osobowe członka OSP</u></h3></i></b></div><br>",
        "",
        caption("Dane osobowe..."),
        BlockTable,
        dataRow(Indent2, "Nazwisko:", "Żółkiewski"),
        dataRow(Indent2, "Imię:", "Stanisław"),
        dataRow(Indent2, "Drugie imię:", "Jan"),
        dataRow(Indent2, "Imię ojca:", "Józef"),
        dataRow(Indent2, "Rodzaj:", "Członek czynny"),
        dataRow(Indent2, "Grupa:", "Mężczyzna"),
        "<tr><td width=40% ><font size=3>&nbsp;&nbsp;Urodzony dnia:</font></td><td width=60% ><font "
        "size=3><b>"
        "1980-05-17&nbsp;&nbsp;-&nbsp<i><font size=2>Wiek: 44 lata</font></i></b></font></td></tr>",
        dataRow(Indent2, "Miejsce urodzenia:", "Łódź"),
        dataRow(Indent2, "PESEL:", "80051712345"),
        dataRow(Indent2, "NIP:", "123-456-32-18"),
        dataRow(Indent2, "Nr. Seria Dowodu osobistego:", "ABC123456"),
        dataRow(Indent2, "Nr. Legitymacji:", "L-15"),
        dataRow(Indent2, "Nr. Konta bankowego:", "12 3456"),
        "</table><br>",
        "",
        caption("Dane kontaktowe..."),
        BlockTable,
        dataRow(Indent6, "Adres:", "ul. Źródlana 5 &amp; 7"),
        dataRow(Indent6, "Miejscowość:", "34-100&nbsp;Wadowice"),
        dataRow(Indent6, "Telefon kom.:", "600 100 200"),
        dataRow(Indent6, "Telefon stac.:", "33 8000"),
        dataRow(Indent6, "e-mail:", "s.z@osp.pl"),
        "</table><br>",
        "",
        caption("Dane służbowe..."),
        BlockTable,
        "<tr><td width=40% ><font size=3>" + Indent6 +
            "Rozpoczęcie służby:</font></td><td width=60% ><font size=3><b>2001-09-01<i><font "
            "size=2>&nbsp;&nbsp;-&nbsp;23 lata</font></i></b></td></tr>",
        dataRow(Indent6, "Funkcja w OSP:", "Naczelnik"),
        countdownRow("Badania lekarskie:", "2025-03-01", "Bad. Lekarskie za: 12 dni"),
        countdownRow("Badania psychologiczne:", "2026-01-10", "Bad. Psychologiczne za: 300 dni"),
        dataRow(Indent6, "Kategorie Prawa jazdy:", "B, C"),
        countdownRow("Uprawnienia do pojazdów uprzywilejowanych:", "2027-06-30",
                     "Uprawnienie wygasa za: 800 dni"),
        dataRow(Indent6, "Nr zaświadczenia:", "Z/7/2020"),
        dataRow(Indent6, "Uprawniony do dowodzenia akcjami:", "TAK"),
        "</table><br>",
        "",
        "<br><hr>",
        ListTable,
        listHead("Wyposażenie osobiste...", 5),
        "<tr bgcolor=\"#CECECE\">" + td(5, true, "LP", true) + td(30, false, "Nazwa", true) +
            td(5, true, "Ilość", true) + td(10, true, "Data", true) + td(50, false, "Uwagi", true) +
            "</tr></thead>",
        "<tr>" + td(5, true, "1") + td(30, false, "Hełm &quot;Calisia&quot;") + td(5, true, "2") +
            td(10, true, "2020-02-03") + td(50, false, "nowy") + "</tr>",
        "</table>",
        "",
        summary("W sumie: 1"),
        ListTable,
        listHead("Szkolenia...", 4),
        "<tr bgcolor=\"#CECECE\">" + td(5, true, "LP", true) + td(35, false, "Typ szkolenia", true) +
            td(10, false, "Data", true) + td(50, false, "Uwagi", true) + "</tr></thead>",
        "<tr>" + td(5, true, "1") + td(35, false, "Szkolenie podstawowe") + td(10, false, "2019-04-05") +
            td(50, false, "") + "</tr>",
        "</table>",
        "",
        summary("W sumie szkoleń: 1"),
        ListTable,
        listHead("Odznaczenia i nagrody...", 4),
        "<tr bgcolor=\"#CECECE\">" + td(5, true, "LP", true) + td(35, false, "Odznaczenie - nagroda", true) +
            td(10, false, "Data", true) + td(50, false, "Uwagi", true) + "</tr></thead>",
        "<tr>" + td(5, true, "1") + td(35, false, "BRĄZOWY MEDAL") + td(10, false, "2021-05-04") +
            td(50, false, "za zasługi") + "</tr>",
        "</table>",
        "",
        summary("W sumie odznaczeń, nagród: 1"),
        ListTable,
        listHead("Składki...", 5),
        "<tr bgcolor=\"#CECECE\">" + td(5, true, "LP", true) + td(30, false, "Typ - Nazwa składki", true) +
            td(10, true, "Kwota", true) + td(10, false, "Data", true) + td(45, false, "Uwagi", true) +
            "</tr></thead>",
        "<tr>" + td(5, true, "1") + td(30, false, "Składka roczna") + td(10, true, "50,00") +
            td(10, false, "2022-01-10") + td(45, false, "") + "</tr>",
        "</table>",
        "",
        summary("W sumie składek: 1&nbsp;&nbsp;&nbsp;Kwota: 50,00"),
        "<table border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">",
        listHead("Szczegóły badań...", 5),
        "<tr bgcolor=\"#CECECE\">" + td(5, true, "LP", true) + td(55, false, "Typ badania", true) +
            td(10, true, "Data", true) + td(15, true, "Nr dokumentu", true) +
            td(15, true, "Nr faktury", true) + "</tr></thead>",
        "<tr>" + td(5, true, "1") + td(55, false, "&nbsp;Kierowcy - badania psychologiczne") +
            td(10, true, "2023-03-03") + td(15, true, "SK/1") + td(15, true, "FV/9") + "</tr>",
        "</table>",
        "",
        "</body>",
        "</html>",
    };
    // The trailing "" stands for the empty element that the final CR LF leaves after the split.
    QCOMPARE(sheetLines(bytes), lines + QStringList{""});
    // Comparing raw bytes with the encoded expected text also proves the CR LF line ends and the
    // Windows-1250 encoding, which the decoded comparison above cannot see.
    QCOMPARE(bytes, Documents::toWindows1250(lines.join("\r\n") + "\r\n"));
    // Windows-1250 itself, byte for byte: "ł" B3, "Ż" AF, "ó" F3, "ś" 9C, "ż" BF.
    QVERIFY(bytes.contains("<u>Dane osobowe cz\xB3onka OSP</u>"));
    QVERIFY(bytes.contains("<b>\xAF\xF3\xB3kiewski</b>"));
    QVERIFY(bytes.contains("W sumie szkole\xF1: 1"));
    QVERIFY(bytes.contains("Wyposa\xBF"
                           "enie osobiste..."));
}

void TestMemberSheet::serviceBlock_data()
{
    // Each row sets the four inputs of the service block and gives the labels the block must show,
    // in order, together with its exact last row.
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("commands");
    QTest::addColumn<bool>("psychologReminder");
    QTest::addColumn<bool>("drivingRights");
    QTest::addColumn<QStringList>("labels"); // the rows of the block, in order
    QTest::addColumn<QString>("last");       // the whole last row

    const QString man = dataRow(Indent6, "Uprawniony do dowodzenia akcjami:", "TAK");
    const QString woman = dataRow(Indent6, "Uprawniona do dowodzenia akcjami:", "TAK");
    // The full list of labels, shown when all flags are set.
    const QStringList all{"Rozpoczęcie służby:",    "Funkcja w OSP:",
                          "Badania lekarskie:",     "Badania psychologiczne:",
                          "Kategorie Prawa jazdy:", "Uprawnienia do pojazdów uprzywilejowanych:",
                          "Nr zaświadczenia:",      "Uprawniony do dowodzenia akcjami:"};
    QStringList womanAll = all;
    womanAll.last() = "Uprawniona do dowodzenia akcjami:";
    QStringList noPsychology = all;
    // Index 3 is "Badania psychologiczne:"; it is dropped when the reminder is off.
    noPsychology.removeAt(3);
    QStringList noRights = all;
    // Two removals at index 5: the first drops "Uprawnienia do pojazdów uprzywilejowanych:", after
    // which "Nr zaświadczenia:" moves to index 5 and the second drops it. "Kategorie Prawa jazdy:"
    // stays.
    noRights.removeAt(5);
    noRights.removeAt(5);

    QTest::newRow("man, all rows") << "Mężczyzna" << true << true << true << all << man;
    QTest::newRow("woman") << "Kobieta" << true << true << true << womanAll << woman;
    // The groups "Dziewczyna" and "Chłopiec" take the same feminine and masculine command labels
    // as "Kobieta" and "Mężczyzna".
    QTest::newRow("girl") << "Dziewczyna" << true << true << true << womanAll << woman;
    QTest::newRow("boy") << "Chłopiec" << true << true << true << all << man;
    // The command flag changes only the value, to NIE, and never removes the row.
    QTest::newRow("may not command") << "Kobieta" << false << true << true << womanAll
                                     << dataRow(Indent6, "Uprawniona do dowodzenia akcjami:", "NIE");
    QTest::newRow("psychological reminder off")
        << "Mężczyzna" << true << false << true << noPsychology << man;
    QTest::newRow("no driving rights") << "Mężczyzna" << true << true << false << noRights << man;
}

void TestMemberSheet::serviceBlock()
{
    QFETCH(QString, group);
    QFETCH(bool, commands);
    QFETCH(bool, psychologReminder);
    QFETCH(bool, drivingRights);
    QFETCH(QStringList, labels);
    QFETCH(QString, last);

    member_sheet::Fields f = fixtureFields();
    f.Grupa = group;
    f.ch_funkcja = commands;
    f.psychologReminder = psychologReminder;
    f.ch_prawo_jazdy = drivingRights;
    // Builds the markup in memory from empty records, so no list table and no database read are
    // involved.
    const QStringList body = member_sheet::body(f, {});
    const qsizetype start = body.indexOf(caption("Dane służbowe..."));
    // Greater than 0 because the block can never be the first element.
    QVERIFY(start > 0);
    QCOMPARE(body.at(start + 1), BlockTable);
    QStringList shown;
    qsizetype i = start + 2;
    // Collects rows until the first element that is not a table row. Each label lies between the
    // end of the first Indent6 and the first </font>; for example, the row "Funkcja w OSP:" yields
    // exactly that text.
    for (; body.at(i).startsWith("<tr>"); ++i) {
        const QString row = body.at(i);
        const qsizetype from = row.indexOf(Indent6) + Indent6.size();
        shown << row.mid(from, row.indexOf("</font>") - from);
    }
    QCOMPARE(shown, labels);
    // body.at(i - 1) is the last collected row, which carries the command value for each group.
    QCOMPARE(body.at(i - 1), last);
    // The element that closes the block carries its own CR LF.
    QCOMPARE(body.at(i), QString("</table><br>\r\n"));
}

void TestMemberSheet::withoutListsEndsAfterTheSeparator()
{
    // Lists of another member and of the same member id in another unit are not his.
    m_database->exec("INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,Data_szkolenia) VALUES "
                     "('1111111111',502,'Cudze','2019-01-01'),('2222222222',501,'Obce','2019-01-01')");
    m_database->exec("INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Typ,Data) VALUES "
                     "('2222222222',501,0,'2023-03-03')");
    // None of the rows inserted above belongs to this member in Unit.
    const QByteArray bytes = readFile(member_sheet::Generuj_Raport(fixtureFields(), Unit, Member));
    // With no lists, the sheet stops after the separator: no list table and no summary follow.
    QVERIFY(bytes.endsWith("</table><br>\r\n\r\n<br><hr>\r\n</body>\r\n</html>\r\n"));
    // Three tables: the personal, contact and service blocks.
    QCOMPARE(bytes.count("<table"), qsizetype(3));
}

// --- the stored lists ---------------------------------------------------------------------------------

void TestMemberSheet::storedLists_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("expected"); // whole lines of the sheet, in this order
    QTest::addColumn<QStringList>("absent");   // texts nowhere in the sheet

    QTest::newRow("training notes of two lines")
        << QStringList{"INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,Data_szkolenia,Uwagi) "
                       "VALUES ('1111111111',501,'KPP','2020-01-01','Pierwsza linia\r\nDruga linia')"}
        << QStringList{"<tr>" + td(5, true, "1") + td(35, false, "KPP") + td(10, false, "2020-01-01") +
                       td(50, false, "Pierwsza linia<br>Druga linia") + "</tr>"}
        << QStringList{"Pierwsza linia\r\n"};
    // Line feeds alone are also turned into <br>, including a trailing one.
    QTest::newRow("notes typed with line feeds only")
        << QStringList{"INSERT INTO Czlonek_Wyposazenie (NIP_ID,id_czlonek,Nazwa,Ilosc,Data_pobrania,Uwagi) "
                       "VALUES ('1111111111',501,'Buty',1,'2020-01-01','a\nb\n')"}
        << QStringList{"<tr>" + td(5, true, "1") + td(30, false, "Buty") + td(5, true, "1") +
                       td(10, true, "2020-01-01") + td(50, false, "a<br>b<br>") + "</tr>"}
        << QStringList{};
    // The rows print sorted by date, Wpisowe (2020) before Roczna (2021). Amounts group thousands
    // with no-break spaces and use a decimal comma, so 1234.5 prints as "1&nbsp;234,50", and the
    // total 1234.5 + 10 prints as "1&nbsp;244,50".
    QTest::newRow("dues of 1234,5 and 10")
        << QStringList{"INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki) VALUES "
                       "('1111111111',501,'Roczna',1234.5,'2021-01-01'),('1111111111',501,'Wpisowe',10,"
                       "'2020-01-01')"}
        << QStringList{"<tr>" + td(5, true, "1") + td(30, false, "Wpisowe") + td(10, true, "10,00") +
                           td(10, false, "2020-01-01") + td(45, false, "") + "</tr>",
                       "<tr>" + td(5, true, "2") + td(30, false, "Roczna") + td(10, true, "1&nbsp;234,50") +
                           td(10, false, "2021-01-01") + td(45, false, "") + "</tr>",
                       "</table>", "", summary("W sumie składek: 2&nbsp;&nbsp;&nbsp;Kwota: 1&nbsp;244,50")}
        << QStringList{};
    // In single precision the total would print as 1 234 567,88.
    QTest::newRow("a total beyond single precision")
        << QStringList{"INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki) VALUES "
                       "('1111111111',501,'Darowizna',1234567.89,'2021-01-01'),('1111111111',501,'Grosz',0."
                       "01,"
                       "'2021-02-01')"}
        << QStringList{summary("W sumie składek: 2&nbsp;&nbsp;&nbsp;Kwota: 1&nbsp;234&nbsp;567,90")}
        << QStringList{};
    // Stored text is escaped, not passed through as markup, so tags in a decoration's name or note
    // cannot break the table.
    QTest::newRow("markup in stored texts")
        << QStringList{"INSERT INTO Czlonek_Odznaczenia "
                       "(NIP_ID,id_czlonek,Typ_odznaczenia,Data_odznaczenia,Uwagi) "
                       "VALUES "
                       "('1111111111',501,'<script>alert(1)</script>','2020-01-01','</td></table><b>&')"}
        << QStringList{"<tr>" + td(5, true, "1") + td(35, false, "&lt;script&gt;alert(1)&lt;/script&gt;") +
                       td(10, false, "2020-01-01") +
                       td(50, false, "&lt;/td&gt;&lt;/table&gt;&lt;b&gt;&amp;") + "</tr>"}
        << QStringList{"<script>", "</td></table><b>"};
    // Rows are ordered by date, not by insertion or type: type 0 (2020) prints as "Członkowie -
    // Badania lekarskie", 1 (2021) as "Kierowcy - badania psychologiczne", and 2 (2022) as
    // "Kierowcy - Badania lekarskie". The absent summary prefix shows that no summary follows the
    // list.
    QTest::newRow("referrals by date, without a summary")
        << QStringList{"INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Typ,Data,Nr_dokumentu,Nr_faktury) "
                       "VALUES "
                       "('1111111111',501,2,'2022-01-01','C',''),('1111111111',501,0,'2020-01-01','<i>A</i>',"
                       "'\"FV\"'),('1111111111',501,1,'2021-01-01','B','')"}
        << QStringList{"<tr>" + td(5, true, "1") + td(55, false, "&nbsp;Członkowie - Badania lekarskie") +
                           td(10, true, "2020-01-01") + td(15, true, "&lt;i&gt;A&lt;/i&gt;") +
                           td(15, true, "&quot;FV&quot;") + "</tr>",
                       "<tr>" + td(5, true, "2") + td(55, false, "&nbsp;Kierowcy - badania psychologiczne") +
                           td(10, true, "2021-01-01") + td(15, true, "B") + td(15, true, "") + "</tr>",
                       "<tr>" + td(5, true, "3") + td(55, false, "&nbsp;Kierowcy - Badania lekarskie") +
                           td(10, true, "2022-01-01") + td(15, true, "C") + td(15, true, "") + "</tr>",
                       "</table>",
                       "",
                       "</body>"}
        << QStringList{"<i>A", "<div align=left><font size=1>"};
}

void TestMemberSheet::storedLists()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    for (const QString& s : statements)
        m_database->exec(s);
    const QStringList lines =
        sheetLines(readFile(member_sheet::Generuj_Raport(fixtureFields(), Unit, Member)));
    // Only the first expected line is searched for; the lines after it must follow in exactly the
    // given order. Index 0 is "<html>", so a real match is always above 0.
    const qsizetype first = lines.indexOf(expected.first());
    QVERIFY2(first > 0, qPrintable(expected.first() + "\nnot in:\n" + lines.join('\n')));
    QCOMPARE(lines.mid(first, expected.size()), expected);
    // Rejoining with CR LF lets an absent text that holds a raw line break, such as "Pierwsza
    // linia\r\n", be caught.
    const QString text = lines.join("\r\n");
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a));
}

// --- the button ---------------------------------------------------------------------------------------

void TestMemberSheet::failureWritesNothing_data()
{
    // When true, the dues table is renamed away so its query fails; when false, a folder takes the
    // sheet's place so the file cannot be written.
    QTest::addColumn<bool>("databaseFails"); // else the file cannot be written
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("named"); // in the message
    QTest::newRow("a list cannot be read") << true << "Błąd zapytania..."
                                           << "Czlonek_Skladki";
    QTest::newRow("the sheet cannot be written") << false << "Błąd..."
                                                 << "czlonek_rep.htm";
}

void TestMemberSheet::failureWritesNothing()
{
    QFETCH(bool, databaseFails);
    QFETCH(QString, caption);
    QFETCH(QString, named);
    addMember(Member, {});
    // One training row, so at least one list has rows before the query that fails.
    m_database->exec("INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,Data_szkolenia) VALUES "
                     "('1111111111',501,'KPP','2020-01-01')");
    bool renamed = false;
    // Restores the renamed table and removes the blocking folder even when a check returns early,
    // so later tests find the schema and the path as usual.
    auto restore = qScopeGuard([&] {
        if (renamed)
            m_database->exec("RENAME TABLE Czlonek_Skladki_x TO Czlonek_Skladki");
        QDir(sheetPath()).removeRecursively();
    });
    if (databaseFails) {
        // An earlier member's sheet lies in the folder.
        QFile old(sheetPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("<html>inny członek</html>");
        old.close();
        m_database->exec("RENAME TABLE Czlonek_Skladki TO Czlonek_Skladki_x");
        renamed = true;
    } else {
        // A folder in the sheet's place: neither removed nor replaced by a file.
        QVERIFY(QDir().mkpath(sheetPath() + "/x"));
    }

    QVERIFY(openMember(Member, [&](TF_Nowy_czlonek* ed) {
        Dialogs::clearShown();
        gui::click(ed, "Drukuj");
        // The error leaves the editor open.
        QVERIFY(ed->isVisible());
    }));
    // Exactly one error dialog, whose text starts with the fixed prefix and names the failing
    // table or file.
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown shown = Dialogs::shown().first();
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.windowKind, 2);
    QVERIFY(shown.text.startsWith("Wystąpił niespodziewany błąd: \r\n"));
    QVERIFY2(shown.text.contains(named), qPrintable(shown.text));
    QVERIFY(!QFileInfo(sheetPath()).isFile());
    // No launcher call means nothing was sent to print after the failure.
    QVERIFY(Launcher::calls().isEmpty());
}

void TestMemberSheet::buttonPrintsTheEditorsMember_data()
{
    // The reminder is given as the integer stored in the database; the row count of the psychology
    // check below uses it directly.
    QTest::addColumn<int>("psychologReminder"); // as stored
    QTest::addColumn<bool>("imprimo");          // the printing program is in the program folder
    QTest::newRow("reminder on, Imprimo") << 1 << true;
    QTest::newRow("reminder off, no Imprimo") << 0 << false;
}

void TestMemberSheet::buttonPrintsTheEditorsMember()
{
    QFETCH(int, psychologReminder);
    QFETCH(bool, imprimo);
    const QDate psychology = QDate::currentDate().addDays(30);
    // Nothing in the row grants command, so the feminine label shows NIE.
    addMember(Member, {{"Nazwisko", "Nowak"},
                       {"Imie", "Anna"},
                       {"Grupa", "Kobieta"},
                       {"NIP", "123-456-32-18"},
                       {"Kod", "34-100"},
                       {"Miasto", "Wadowice"},
                       {"Data_bad_przycholog", dateText(psychology)},
                       {"Przypominaj_bad_psycholog", psychologReminder}});
    m_database->exec(
        "INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki) VALUES "
        "('1111111111',501,'Roczna',1234.5,'2021-01-01'),('1111111111',501,'Wpisowe',10,'2020-01-01')");
    // An empty file named Imprimo is enough: its presence in the program folder decides how the
    // sheet is launched.
    if (imprimo) {
        QFile fake(m_folder->file("Imprimo"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
    }

    QVERIFY(openMember(Member, [&](TF_Nowy_czlonek* ed) {
        QVERIFY(gui::child<QPushButton>(ed, "Drukuj")->isEnabled());
        QCOMPARE(gui::child<QPushButton>(ed, "Drukuj")->toolTip(), QString("Drukuj dane członka"));
        Dialogs::clearShown();
        gui::click(ed, "Drukuj");
        // A successful print shows no dialog and leaves the editor open.
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(ed->isVisible());
    }));

    // The sheet is read from the fixed path, which shows that the button writes the same file
    // Generuj_Raport does.
    const QStringList lines = sheetLines(readFile(sheetPath()));
    QVERIFY(lines.contains(dataRow(Indent2, "Nazwisko:", "Nowak")));
    QVERIFY(lines.contains(dataRow(Indent2, "NIP:", "123-456-32-18")));
    QVERIFY(lines.contains(dataRow(Indent6, "Miejscowość:", "34-100&nbsp;Wadowice")));
    QVERIFY(lines.contains(dataRow(Indent6, "Uprawniona do dowodzenia akcjami:", "NIE")));
    QVERIFY(lines.contains(summary("W sumie składek: 2&nbsp;&nbsp;&nbsp;Kwota: 1&nbsp;244,50")));
    const QString psychologyRow =
        countdownRow("Badania psychologiczne:", dateText(psychology), "Bad. Psychologiczne za: 30 dni");
    // With the reminder on, the psychology row shows the stored date and a 30-day countdown; with
    // it off, no row with that label appears at all.
    QCOMPARE(lines.contains(psychologyRow), psychologReminder == 1);
    QCOMPARE(lines.filter("Badania psychologiczne:").size(), qsizetype(psychologReminder));

    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().first();
    // With Imprimo present, the launcher starts it with the sheet's path and the arguments "0" and
    // "NIE"; without it, the sheet itself is handed to the system's print verb.
    if (imprimo) {
        QCOMPARE(call.verb, QString("start"));
        QCOMPARE(call.target, m_folder->file("Imprimo"));
        QCOMPARE(call.arguments, (QStringList{sheetPath(), "0", "NIE"}));
    } else {
        QCOMPARE(call.verb, QString("print"));
        QCOMPARE(call.target, sheetPath());
    }
}

void TestMemberSheet::unsavedEditsComeFirst_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("saved") << false;
    QTest::newRow("the save fails") << true;
}

void TestMemberSheet::unsavedEditsComeFirst()
{
    QFETCH(bool, saveFails);
    addMember(Member, {{"Nazwisko", "Kowalski"}});
    // The trigger signals SQLSTATE 45000 on every update of Czlonkowie, so saving the editor
    // fails.
    if (saveFails)
        m_database->exec("CREATE TRIGGER nie_zapisuj_czlonka BEFORE UPDATE ON Czlonkowie FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Zapis wstrzymany'");
    QVERIFY(openMember(Member, [&](TF_Nowy_czlonek* ed) {
        type(gui::child<QLineEdit>(ed, "nazwisko"), "Kowalewski");
        type(gui::child<QLineEdit>(ed, "miasto"), "Żywiec");
        // The typing marks the editor as changed; Drukuj must try to save before it prints.
        QVERIFY(ed->isChanged());
        Dialogs::clearShown();
        gui::click(ed, "Drukuj");
        QVERIFY(ed->isVisible());
        // After a successful save the editor is no longer changed; after a failed one it stays
        // changed and shows one "Błąd zapisu edycji..." box.
        QCOMPARE(ed->isChanged(), saveFails);
        QCOMPARE(boxes("Błąd zapisu edycji...").size(), saveFails ? 1 : 0);
        QCOMPARE(Dialogs::shown().size(), saveFails ? 1 : 0);
    }));
    QSqlQuery q(db::hosted());
    QVERIFY(q.exec("SELECT Nazwisko,Miasto FROM Czlonkowie WHERE id=501") && q.next());
    // The database keeps the old surname and an empty town when the save fails, and holds the
    // typed values when it succeeds.
    QCOMPARE(q.value(0).toString(), saveFails ? QString("Kowalski") : QString("Kowalewski"));
    QCOMPARE(q.value(1).toString(), saveFails ? QString("") : QString("Żywiec"));
    // The sheet shows the editor's fields either way.
    const QStringList lines = sheetLines(readFile(sheetPath()));
    QVERIFY(lines.contains(dataRow(Indent2, "Nazwisko:", "Kowalewski")));
    // The postcode field was never filled, so its empty text "  -   " stands before the town.
    QVERIFY(lines.contains(dataRow(Indent6, "Miejscowość:", "  -   &nbsp;Żywiec")));
    // The sheet is printed once, even after a failed save.
    QCOMPARE(Launcher::calls().size(), 1);
}

// --- printed --------------------------------------------------------------------------------------------

void TestMemberSheet::pdfThroughImprimo()
{
    // KESTROV_BUILD_HOME must name the folder that holds a built Imprimo, and pdftotext must be on
    // PATH; if either is missing, the test fails rather than being skipped.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    m_database->exec("INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki,Uwagi) VALUES "
                     "('1111111111',501,'Roczna',1234.5,'2021-01-01','Zapłacono\r\nw kasie'),"
                     "('1111111111',501,'Wpisowe',10,'2020-01-01','')");
    member_sheet::Fields f = fixtureFields();
    f.Grupa = "Kobieta";
    const QString sheet = member_sheet::Generuj_Raport(f, Unit, Member);
    const QString pdf = m_folder->file("czlonek.pdf");
    int exitCode = -1;
    // Renders the sheet to a PDF file with the same two leading arguments the button passes.
    const QString output = runTool(imprimoProgram, {sheet, "0", "NIE", "--pdf", pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    // An amount's groups are held together by no-break spaces, which read as blanks.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).replace(QChar(0x00A0), ' ');
    // Checks Polish letters, the footer, the feminine label, both lines of a two-line note, and
    // amounts with grouped thousands.
    for (const char* word : {"Dane osobowe członka OSP", "Żółkiewski", "Wydrukowano: 2024-01-01",
                             "Uprawniona do dowodzenia akcjami:", "Składki...", "1 234,50", "Zapłacono",
                             "w kasie", "W sumie składek: 2", "Kwota: 1 244,50"})
        QVERIFY2(text.contains(QString::fromUtf8(word)),
                 qPrintable(QString::fromUtf8(word) + " not in:\n" + text));
}

// A sheet whose trainings fill page 1 to a varying depth, so that the decorations' heading falls at
// every height of the page's foot, and whose decorations run onto further pages: the heading is on
// the page where its table begins, and every page of the table starts with its header row.
void TestMemberSheet::headingsStayWithTheirTables()
{
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    member_sheet::Records r;
    for (int i = 1; i <= 90; ++i)
        r.decorations.append({QString("Medal%1").arg(i, 3, 10, QChar('0')), "2020-05-03", QString()});
    bool footReached = false;
    // Adding trainings one at a time moves the decorations' heading down page 1 in steps of one
    // row.
    for (int trainings = 8; trainings <= 30; ++trainings) {
        r.trainings.clear();
        for (int i = 1; i <= trainings; ++i)
            r.trainings.append({QString("Kurs%1").arg(i, 3, 10, QChar('0')), "2019-01-01", QString()});
        // Written from body() with prepared records instead of Generuj_Raport, so no database rows
        // are needed.
        const QString sheet =
            Documents::writeDocument({member_sheet::FileName, member_sheet::body(fixtureFields(), r)});
        const QString pdf = m_folder->file("czlonek.pdf");
        int exitCode = -1;
        const QString output = runTool(imprimoProgram, {sheet, "--pdf", pdf}, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));
        // pdftotext separates pages with form feeds, so element p holds page p + 1.
        const QStringList pages = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).split('\f');
        // Returns the first page holding the text, or -1 if no page holds it.
        const auto pageOf = [&pages](const QString& text) {
            for (int p = 0; p < pages.size(); ++p)
                if (pages.at(p).contains(text))
                    return p;
            return -1;
        };
        const QString context = QString("%1 trainings").arg(trainings);
        const int heading = pageOf("Odznaczenia i nagrody...");
        QVERIFY2(heading >= 0, qPrintable(context));
        // The heading must be on the page of the first table row, not left alone at the foot of an
        // earlier page.
        QVERIFY2(heading == pageOf("Medal001"), qPrintable(context));
        footReached = footReached || heading > 0;
        int rows = 0;
        // From the heading's page on, every page with medal rows must repeat the column header.
        // The count of 90 shows that no row is lost or printed twice across the page breaks.
        for (int p = heading; p < pages.size(); ++p) {
            const int here = int(pages.at(p).count(QRegularExpression("Medal\\d{3}")));
            if (here > 0)
                QVERIFY2(pages.at(p).contains("Odznaczenie - nagroda"),
                         qPrintable(context + ", page " + QString::number(p + 1)));
            rows += here;
        }
        QCOMPARE(rows, 90);
    }
    // Some of the sheets pushed the heading off page 1.
    QVERIFY(footReached);
}

// QTEST_MAIN creates the application and runs the slots; the .moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestMemberSheet)
#include "tst_member_sheet.moc"
