/*
 * Tests the program's referral features end to end through its widgets, a hosted database and the
 * working state: the genitive of a father's name, the HTML referral documents, the record written
 * when a referral is printed, the history tab of the member editor and the referrals page. Helpers
 * in the anonymous namespace insert members and referrals with SQL and read them back, so each
 * test checks both what a widget shows and what the tables hold. init empties the tables and
 * resets the state and rights before every test. It also seeds two members of one unit and a
 * member of another unit with a clashing id. Message boxes and launches are read back through
 * Dialogs and Launcher, and answers to questions are queued ahead with Dialogs::queueAnswer.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Skierowanie_edit.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "MembersPage.h"
#include "PageList.h"
#include "ReferralDocuments.h"
#include "ReferralHistory.h"
#include "ReferralStore.h"
#include "ReferralsPage.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

using gui::type;
using testenv::boxes;
using testenv::fileBytes;
using testenv::runTool;

// The unit every test acts as, set as NIP_ID in init. OtherUnit holds a member and referrals with
// the same ids, which proves that reads, writes and deletes go by the unit as well as by the id.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// Set as the state's print footer in init. The expected documents place it right after the head on
// the first line, with no line break between them.
const QString Footer =
    QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: 2024-02-03</font></div>");
// The type texts the lists show for Typ 0, 1 and 2. Printing template 0 or 1 records Typ 0,
// template 2 records Typ 1 and template 3 records Typ 2. The dialog's type combo uses the same
// indices. A Typ with no text, such as 7, shows an empty cell.
const QString TypeMembers = QStringLiteral("Członkowie - Badania lekarskie");
const QString TypePsychological = QStringLiteral("Kierowcy - Badania psychologiczne");
const QString TypeDriversMedical = QStringLiteral("Kierowcy - Badania lekarskie");

// Day text in the yyyy-MM-dd form, the form the Data column holds and the tests compare against.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

int thisYear()
{
    return QDate::currentDate().year();
}

// The computer's current year plus offset, as text: with a current year Y, year(-1) gives Y-1.
// Tests build dates such as year() + "-01-15" from it, so the rows fall inside the working year
// whenever the tests run.
QString year(int offset = 0)
{
    return QString::number(thisYear() + offset);
}

// Shortens gui::child for this file; callers pass the object name of a widget inside a window or
// dialog.
template <class T> T* child(const QObject* root, const QString& name)
{
    return gui::child<T>(root, name);
}

// Inserts one Czlonkowie row for the unit: a full default man whose medical and psychological
// check dates lie 100 and 200 days ahead, overridden by `values`. NIP_ID and id are set after the
// overrides, so `values` cannot change them. A failed insert stops the whole run with qFatal.
void addMember(const QString& nip, int id, const QVariantMap& values)
{
    QVariantMap row{{"Nazwisko", "Kowalski"},
                    {"Imie", "Jan"},
                    {"Imie_ojca", "Marek"},
                    {"Rodzaj", "Członek czynny"},
                    {"Grupa", "Mężczyzna"},
                    {"data_urodzenia", "1980-04-05"},
                    {"Data_rozpoczecia_sluzby", "2010-05-01"},
                    {"Data_badania_lekarskie", dateText(QDate::currentDate().addDays(100))},
                    {"Data_bad_przycholog", dateText(QDate::currentDate().addDays(200))},
                    {"Miejsce_urodzenia", "Legionowo"},
                    {"Adres", "ul. Długa 5"},
                    {"Kod", "05-120"},
                    {"Miasto", "Legionowo"},
                    {"PESEL", "80040512345"},
                    {"Funkcja", "Strażak"},
                    {"Rok", 2010}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    // Placeholders are named after the columns and values are bound by name, so the column list
    // and the bindings cannot get out of step. Both are built from the same QVariantMap keys,
    // which come in sorted order.
    QStringList placeholders;
    for (const QString& column : row.keys())
        placeholders.append(':' + column);
    QSqlQuery q(db::hosted());
    q.prepare("INSERT INTO Czlonkowie (" + row.keys().join(',') + ") VALUES (" + placeholders.join(',') +
              ")");
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        q.bindValue(':' + it.key(), it.value());
    if (!q.exec())
        qFatal("cannot add member %d", id);
}

// Bundles addReferral's arguments into one value; it is used only inside that function.
struct Referral
{
    QString nip;
    int member;
    QString surname, firstName, date;
    // A QVariant, so a test can store any integer, including one that has no type text.
    QVariant typ;
    int rok;
    QString document, invoice;
};

// Inserts a referral with a fixed hour of 08:15 and returns the new row's id from lastInsertId.
// Tests use that id to read the row back and to match the list's hidden id column. Empty document
// and invoice numbers are stored as empty strings, and pageEditFollowsTheRow relies on the fixed
// hour to show that an edit keeps it.
int addReferral(const QString& nip, int member, const QString& surname, const QString& firstName,
                const QString& date, const QVariant& typ, int rok, const QString& document = {},
                const QString& invoice = {})
{
    const Referral r{nip, member, surname, firstName, date, typ, rok, document, invoice};
    QSqlQuery q(db::hosted());
    q.prepare(
        "INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok,Nr_dokumentu,"
        "Nr_faktury) VALUES (:n,:m,:s,:f,:d,'08:15',:t,:r,:doc,:inv)");
    q.bindValue(":n", r.nip);
    q.bindValue(":m", r.member);
    q.bindValue(":s", r.surname);
    q.bindValue(":f", r.firstName);
    q.bindValue(":d", r.date);
    q.bindValue(":t", r.typ);
    q.bindValue(":r", r.rok);
    q.bindValue(":doc", r.document);
    q.bindValue(":inv", r.invoice);
    if (!q.exec())
        qFatal("cannot add a referral");
    return q.lastInsertId().toInt();
}

// The whole referral row by id. An empty record means the row is gone, which is what the delete
// tests check.
QSqlRecord referralRow(int id)
{
    return testenv::record("SELECT * FROM Czlonek_skierowanie WHERE id=:i", {{"i", id}});
}

// The referrals of a unit as "member typ rok data" texts, by id.
QStringList referralsOf(const QString& nip)
{
    // Ordered by id, so the texts come in insertion order. For example, a first print for member
    // 101 in year Y with server date D reads "101 0 Y D".
    QSqlQuery q(db::hosted());
    q.prepare("SELECT id_czlonek,Typ,Rok,Data FROM Czlonek_skierowanie WHERE NIP_ID=:n ORDER BY id");
    q.bindValue(":n", nip);
    QStringList out;
    if (!q.exec())
        qFatal("cannot read referrals");
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
                   .join(' ');
    return out;
}

} // namespace

// GUI tests of referrals, run against the program's main window, the member editor and the
// referrals page. The program's state, rights, folder and database come from GuiTestBase.
class TestReferrals : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    // initTestCase starts the program and opens the main window once for the whole class; each
    // test then relies on init for a clean state.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // names and documents
    void fatherGenitive_data();
    void fatherGenitive();
    void defaultReferralBytes();
    void templates_data();
    void templates();
    void printsAsPdf();

    // records of printouts
    void printingRecordsOncePerKindAndYear();
    void clearedBoxRecordsNothing();
    void printingNeedsTheRights_data();
    void printingNeedsTheRights();

    // the history tab
    void historyListsTheMembersReferrals();
    void historyNewAndEditThroughTheDialog();
    void historyDelete_data();
    void historyDelete();
    void historyRights_data();
    void historyRights();
    void historyEntryRules_data();
    void historyEntryRules();
    void historyExport();

    // the referrals page
    void pageLoadsTheWorkingYear();
    void pageExportNamesTheYear();
    void pageEditFollowsTheRow();
    void pageDelete();
    void pageDeleteFailureKeepsTheRow();
    void pageRights_data();
    void pageRights();
    void rowThatIsNotTheUnits_data();
    void rowThatIsNotTheUnits();

    void smallEditorHandlers();

private:
    // Opens the member in the editor and hands it to `act` while it is shown; the editor is closed
    // afterwards. A read-only user gets the read-only view.
    bool openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act);
    // Each call asks the main window for the page again instead of keeping a pointer to it.
    ReferralsPage* page() const { return m_main->page<ReferralsPage>(); }
    PageList* pageList() const { return page()->list(); }
    void printTemplate(TF_Nowy_czlonek* ed, int index);
};

void TestReferrals::initTestCase()
{
    startProgram("referrals");
    openMainWindow({.startup = Startup::HeldBack});
}

void TestReferrals::cleanupTestCase()
{
    finishProgram();
}

void TestReferrals::init()
{
    testenv::recordOutside();
    // Drops the delete-blocking trigger that pageDeleteFailureKeepsTheRow creates, so that it
    // cannot block deletes in any later test, even after a failed run.
    m_database->exec("DROP TRIGGER IF EXISTS nie_usuwaj");
    m_database->exec("DELETE FROM Czlonkowie");
    m_database->exec("DELETE FROM Czlonek_skierowanie");
    // Removes the empty file defaultReferralBytes creates and the three printed documents. Checks
    // on whether a document exists therefore start from nothing.
    QFile::remove(m_folder->file("Imprimo"));
    for (const char* file : {"bad_lekarskie.htm", "bad_lekarskie2.htm", "bad_psycholog.htm"})
        QFile::remove(m_folder->file(QString("tmp_obj/") + file));

    addMember(Unit, 101, {});
    addMember(Unit, 102,
              {{"Nazwisko", "Żółkiewska"},
               {"Imie", "Łucja"},
               {"Imie_ojca", "Bartłomiej"},
               {"Grupa", "Dziewczyna"},
               {"Funkcja", "Ratowniczka"}});
    // The same id in another unit: nothing of it may reach the unit's lists or writes.
    addMember(OtherUnit, 101, {{"Nazwisko", "Obcy"}, {"Imie", "Piotr"}});

    // The unit's working state. Its name, address and account fields feed the documents,
    // Data_serwera feeds the recorded date, and Rok_roboczy sets the referrals page's year.
    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Kestrów & Syn";
    s.nazwa = "OSP Kestrów & Syn";
    s.adres = "ul. Strażacka 1";
    s.miasto = "Kestrów";
    s.Dane_jednostki = 1;
    // An account name with angle brackets: documents must escape it as &lt; and &gt;, while the
    // PDF text shows it plain.
    s.Nazwa_konta = "Gmina <Kestrów>";
    s.Adres_konta = "Rynek 1";
    s.Kod_konta = "05-100";
    s.Miasto_konta = "Kestrów Wielki";
    s.Polaczono = 1;
    s.Data_serwera = dateText(QDate::currentDate());
    s.Rok_roboczy = year();
    s.Stopka_wydruku = Footer;
    s.Pisz_logi = 0;
    s.Uzytkownik = "Administrator";
    s.Przypomnienia = 1;
    s.Ile_dni = 7;
    s.Lista_rodzajow_czlonkow = QStringList{"Członek czynny", "Członek wspierający"};
    // Rights are flags in the order Add Edt Del RO LOCK: 11100 grants adding, editing and
    // deleting, with neither read-only nor lock.
    setRights("11100");
    // Empties the page's list so that no rows from an earlier test remain before a load, then
    // shows the main window's first stacked page.
    pageList()->listModel()->clear();
    gui::child<QStackedWidget>(m_main, "PC1")->setCurrentIndex(0);
    // Forgets the message boxes of earlier tests, so every test counts boxes from zero.
    Dialogs::clearShown();
}

void TestReferrals::cleanup()
{
    // Closes a popup that a failed test left open, such as a combo's list, so it cannot catch the
    // next test's input.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

bool TestReferrals::openMember(int id, const std::function<void(TF_Nowy_czlonek*)>& act)
{
    // Returns false when the member cannot be loaded. Otherwise Cz_RO chooses the read-only view,
    // and whileActive runs the modal exec while `act` drives the editor; its result becomes the
    // return value.
    TF_Nowy_czlonek* ed = memberEditor();
    if (!ed->Wczytaj_czlonka(QString::number(id), "-1", QString()))
        return false;
    ed->setReadOnly(state().Cz_RO != 0);
    return gui::whileActive<TF_Nowy_czlonek>([ed] { ed->exec(); }, act);
}

void TestReferrals::printTemplate(TF_Nowy_czlonek* ed, int index)
{
    // Template indices: 0 (default medical) and 3 (drivers' medical) write bad_lekarskie.htm, 1
    // (extended) writes bad_lekarskie2.htm, and 2 (drivers' psychological) writes
    // bad_psycholog.htm.
    child<QComboBox>(ed, "cmb_szab")->setCurrentIndex(index);
    gui::click(ed, "drukuj_skierowanie");
}

// --- names and documents ---------------------------------------------------------------------------

void TestReferrals::fatherGenitive_data()
{
    // Each row pairs a father's name with the genitive the documents print. Blanks around the name
    // are trimmed and each of two names is declined. A name in capitals comes back in title case,
    // a name in small letters stays small, and empty or blank input gives "-".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("genitive");
    QTest::newRow("Jan") << "Jan"
                         << "Jana";
    QTest::newRow("Józef keeps its e") << "Józef"
                                       << "Józefa";
    QTest::newRow("Marek loses its e") << "Marek"
                                       << "Marka";
    QTest::newRow("Przemek loses its e") << "Przemek"
                                         << "Przemka";
    QTest::newRow("Paweł loses its e") << "Paweł"
                                       << "Pawła";
    QTest::newRow("Maciej") << "Maciej"
                            << "Macieja";
    QTest::newRow("Bartłomiej") << "Bartłomiej"
                                << "Bartłomieja";
    QTest::newRow("Andrzej") << "Andrzej"
                             << "Andrzeja";
    QTest::newRow("Zbigniew") << "Zbigniew"
                              << "Zbigniewa";
    QTest::newRow("Jerzy") << "Jerzy"
                           << "Jerzego";
    QTest::newRow("JERZY in capitals") << "JERZY"
                                       << "Jerzego";
    QTest::newRow("MAREK in capitals") << "MAREK"
                                       << "Marka";
    QTest::newRow("Ignacy") << "Ignacy"
                            << "Ignacego";
    QTest::newRow("Antoni") << "Antoni"
                            << "Antoniego";
    QTest::newRow("Kuba") << "Kuba"
                          << "Kuby";
    QTest::newRow("Bonawentura") << "Bonawentura"
                                 << "Bonawentury";
    QTest::newRow("Maciek softens") << "Maciek"
                                    << "Maćka";
    QTest::newRow("Staś") << "Staś"
                          << "Stasia";
    QTest::newRow("Mieszko") << "Mieszko"
                             << "Mieszka";
    QTest::newRow("Aleksander") << "Aleksander"
                                << "Aleksandra";
    QTest::newRow("trailing blanks") << "Jan   "
                                     << "Jana";
    QTest::newRow("blanks around") << "  Marek "
                                   << "Marka";
    QTest::newRow("two names") << "Jan Paweł"
                               << "Jana Pawła";
    QTest::newRow("typed in small letters") << "tomasz"
                                            << "tomasza";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("blank") << "   "
                           << "-";
}

void TestReferrals::fatherGenitive()
{
    QFETCH(QString, name);
    QFETCH(QString, genitive);
    QCOMPARE(referral::fatherGenitive(name), genitive);
}

// The default referral of a man, with the unit's data, exactly as written: the head, the unit
// block, the texts, every stored text escaped, Windows-1250 and CR LF; Imprimo gets "0" and "TAK".
void TestReferrals::defaultReferralBytes()
{
    // An empty file of this name is created in the folder before printing; init removes it again.
    QFile imprimoFile(m_folder->file("Imprimo"));
    QVERIFY(imprimoFile.open(QIODevice::WriteOnly));
    imprimoFile.close();
    // Quotes and an ampersand in the unit name, and an ampersand, angle brackets and trailing
    // blanks in the member's data, exercise the escaping and trimming in the document.
    state().nazwa = "OSP \"Kestrów\" & Syn";
    m_database->exec("UPDATE Czlonkowie SET Nazwisko='Kowalski & <Syn>', Imie_ojca='Marek  ' WHERE id=101");
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // With the box cleared the print records nothing, so this test checks only the launch and
        // the written bytes.
        child<QCheckBox>(ed, "ch_badania")->setChecked(false);
        printTemplate(ed, 0);
    }));
    const QString path = m_folder->file("tmp_obj/bad_lekarskie.htm");
    // Exactly one launch with the verb start and the arguments document path, "0" and "TAK".
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("start"));
    QCOMPARE(Launcher::calls().first().arguments, (QStringList{path, "0", "TAK"}));

    // The surname and first name joined by &nbsp;, with the surname's &, < and > escaped. The same
    // text appears in the person table and in the closing sentence.
    const QString names = "Kowalski &amp; &lt;Syn&gt;&nbsp;Jan";
    const auto unitRow = [](const QString& label, const QString& value) {
        return "<tr><td width=\"20%\"><font size=1><b><i>" + label +
               "</i></b></font></td><td width=\"80%\"><font size=1><b>" + value + "</b></font></td></tr>";
    };
    const auto personRow = [](const QString& label, const QString& value) {
        return "<tr><td width=\"40%\"><font size=3>" + label + "</font></td><td width=\"60%\"><b>" + value +
               "</b></td></tr>";
    };
    const QString dots = "..............................................................";
    const QString cell = "<td width=\"50%\" align=center><font size=1>";
    // The expected document, line by line. The head and footer share the first line, the man's
    // default wording includes the unit block, and the father's name stored as "Marek  " prints
    // trimmed in the genitive "Marka".
    const QStringList lines{
        Documents::head(true, "Skierowanie na badania lekarskie") + Footer,
        "<table border=0 width=\"70%\">",
        unitRow("Jednostka:", "OSP &quot;Kestrów&quot; &amp; Syn"),
        unitRow("Adres:", "ul. Strażacka 1"),
        unitRow("Miejscowość:", "Kestrów"),
        "</table><br>",
        "<div align=center><font size=4><b>Skierowanie na okresowe badania lekarskie członka Ochotniczej "
        "Straży "
        "Pożarnej<br>",
        "biorącego bezpośredni udział w działaniach ratowniczych</b></font></div><br><br><br><br>",
        "<div align=left><font size=3>Rozporządzenie Ministra Zdrowia z dnia 11 kwietnia 2022 r. w sprawie "
        "przeprowadzania okresowych badań lekarskich strażaka ratownika ochotniczej straży pożarnej<br>",
        "oraz badań lekarskich kandydata na strażaka ratownika ochotniczej straży pożarnej, "
        "kieruję</font></div><br>",
        "<table border=0 align=center width=\"90%\">",
        personRow("Pana:", names),
        personRow("Urodzonego dnia: ", "1980-04-05"),
        personRow("Syn: ", "Marka"),
        personRow("Zamieszkały w: ", "ul. Długa 5, 05-120&nbsp;Legionowo"),
        personRow("Posiadający numer PESEL: ", "80040512345"),
        "</table><br>",
        "<div align=left><font size=3>na okresowe badania lekarskie, których celem jest stwierdzenie "
        "zdolności "
        "osoby do bezpośredniego udziału w działaniach ratowniczych polegających na walce z pożarami,<br>",
        "klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami przy pomocy specjalistycznego sprzętu, w "
        "tym "
        "również sprzętu ochrony dróg oddechowych.<br>",
        "&nbsp;&nbsp;&nbsp;&nbsp;Dodatkowo celem okresowych badań lekarskich jest stwierdzenie zdolności "
        "osoby do "
        "udziału w szkoleniach ratowniczych, zawodach sportowych, zawodach sportowo-pożarniczych oraz "
        "ćwiczeniach "
        "ratowniczych.</font></div><br>",
        "<br><div align=left><font size=3>Pan: <b>" + names +
            "</b> jest członkiem <b>OSP &quot;Kestrów&quot; &amp; Syn</b><br>",
        "w której pełni funkcję: <b>Strażak</b> i z powodu udziału w działaniach ratowniczych<br>",
        "polegających na walce z pożarami, klęskami żywiołowymi oraz innymi miejscowymi zagrożeniami "
        "narażony jest "
        "na czynniki szkodliwe i niebezpieczne dla zdrowia wynikające ze specyfiki tych "
        "działań.</font></div>",
        QString("<br>").repeated(11),
        "<table border=0 width=\"100%\">",
        "<tr>" + cell + dots + "</font></td>" + cell + dots + "</font></td></tr>",
        "<tr>" + cell + "(miejscowość i data)</font></td>" + cell + "(podpis i pieczęć)</font></td></tr>",
        "</table>",
        "</body>",
        "</html>",
    };
    // Lines are joined with CR LF, one CR LF follows the last line, and the whole is converted to
    // Windows-1250 and compared byte for byte.
    QCOMPARE(fileBytes(path), Documents::toWindows1250(lines.join("\r\n") + "\r\n"));
}

void TestReferrals::templates_data()
{
    // Columns: the template index, the member group passed to referral::female, whether the
    // sender's data counts as loaded, the expected file name, and texts that must or must not
    // appear in the bytes. Traced through the rows, groups 1 and 3 give the female wording, and
    // groups 0, 2 and -1 give the male one.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("unitData");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Without loaded sender data, the document carries this dotted seal line instead of the unit
    // block.
    const QString seal = "(pieczęć nagłówkowa podmiotu kierującego na badanie)";
    const QString unitBlock = "<i>Jednostka:</i>";
    QTest::newRow("default, girl, no unit data")
        << 0 << 3 << false << "bad_lekarskie.htm"
        << QStringList{seal,        "Panią:",          "Urodzoną dnia: ",
                       "Córka: ",   "Zamieszkała w: ", "Posiadająca numer PESEL: ",
                       "Pani: <b>", "narażona jest",   "<b>Bartłomieja</b>"}
        << QStringList{unitBlock, "Pana:", "Syn: ", "narażony"};
    QTest::newRow("default, no group chosen: male")
        << 0 << -1 << true << "bad_lekarskie.htm" << QStringList{unitBlock, "Pana:", "Syn: ", "narażony jest"}
        << QStringList{seal, "Panią:", "narażona"};
    // The extended template with loaded data shows the account block, its escaped name and
    // numbering with the current year.
    QTest::newRow("extended, woman, account data")
        << 1 << 1 << true << "bad_lekarskie2.htm"
        << QStringList{"Gmina &lt;Kestrów&gt;",
                       "Załącznik nr 1",
                       "do zarządzenia Burmistrza",
                       "Nr. ZK. 0050..... ......" + year(),
                       "z dnia: " + dateText(QDate::currentDate()),
                       "05-100&nbsp;Kestrów Wielki",
                       "Skierowanie na pierwsze * okresowe badania lekarskie",
                       "Nr ...... / " + year(),
                       "córkę: <b>Bartłomieja</b>",
                       "urodzoną dnia: ",
                       "zamieszkałą w: ",
                       "posiadającą numer PESEL: ",
                       "torzsamość:",
                       " o numerze...............................)*",
                       "jest członkiem Ochtniczej Straży Pożarnej&nbsp;",
                       "narażona jest",
                       "(podpis i pieczęć burmistrza miasta i gminy)",
                       "<font size=2><i>* - niepotrzebne skreślić</i></font>"}
        << QStringList{seal, "syna:", "narażony"};
    QTest::newRow("extended, no account data")
        << 1 << 0 << false << "bad_lekarskie2.htm"
        << QStringList{seal, "syna: <b>Bartłomieja</b>", "narażony jest"}
        << QStringList{"Załącznik nr 1", "Gmina"};
    QTest::newRow("drivers' psychological, boy")
        << 2 << 2 << true << "bad_psycholog.htm"
        << QStringList{"<font size=5><b>Skierowanie nr </b></font>",
                       "<font size=5><b>" + year() + "</b></font>",
                       "na badania psychologiczne członka ochotniczej straży pożarnej biorącego",
                       "kierowcy pojazdu uprzywilejowanego.",
                       "Na podstawie art. 75 ust. 1 pkt. 6 poz. 1212 z 2021 r. o kierujących pojazdami, "
                       "kieruję:",
                       "Pana: ",
                       "syna: <b>Bartłomieja</b>",
                       "zamieszkałego w: ",
                       "będącym członkiem w: <b>OSP Kestrów &amp; Syn&nbsp;ul. Strażacka 1</b>,",
                       "psychologicznych do kierowania pojazdem uprzywilejowanym.",
                       "<i>Kestrów, .............................r.</i>"}
        << QStringList{seal, "(podpis i pieczęć)", "Panią"};
    QTest::newRow("drivers' medical, girl")
        << 3 << 3 << false << "bad_lekarskie.htm"
        << QStringList{seal,
                       "na badania lekarskie członka ochotniczej straży pożarnej biorącego",
                       "(t.j. Dz. U. z 2020 r. poz. 1517 z późn. zm.), kieruję:",
                       "Panią: ",
                       "córkę: <b>Bartłomieja</b>",
                       "zamieszkałą w: ",
                       "posiadającą numer PESEL: ",
                       "będącą członkiem w: ",
                       "zdrowotnych do kierowania pojazdem uprzywilejowanym."}
        << QStringList{unitBlock, "(podpis i pieczęć)", "syna"};
}

// Each template with its wording, its sender block or the seal's dotted line, its file and its head.
void TestReferrals::templates()
{
    QFETCH(int, chosen);
    QFETCH(int, group);
    QFETCH(bool, unitData);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Builds the person and the sender directly and renders the document without the editor, so
    // only referral::document and Documents::documentBytes are under test.
    referral::Person p;
    p.surname = "Żółkiewska";
    p.firstName = "Łucja";
    p.fatherName = "Bartłomiej";
    p.birthDate = "2008-09-10";
    p.town = "Kestrów";
    p.female = referral::female(group);
    // senderOfState reads the working state set in init; `loaded` is then overridden for each row.
    referral::Sender s = referral::senderOfState();
    s.loaded = unitData;
    const auto t = referral::Template(chosen);
    const Documents::HtmlDocument doc = referral::document(t, p, s, QDate::currentDate());
    QCOMPARE(doc.name, file);
    const QByteArray bytes = Documents::documentBytes(doc, Footer);
    // Only the extended template (index 1) adds a "<br>" line after the first line.
    const QString firstLine =
        Documents::head(true, Documents::titleOf(file)) + Footer + "\r\n" + (chosen == 1 ? "<br>\r\n" : "");
    QVERIFY(bytes.startsWith(Documents::toWindows1250(firstLine)));
    QVERIFY(bytes.endsWith("</body>\r\n</html>\r\n"));
    // Every row's template prints the surname and first name in bold, joined by &nbsp;.
    QVERIFY(bytes.contains(Documents::toWindows1250("<b>Żółkiewska&nbsp;Łucja</b>")));
    for (const QString& text : present)
        QVERIFY2(bytes.contains(Documents::toWindows1250(text)), qPrintable(text));
    for (const QString& text : absent)
        QVERIFY2(!bytes.contains(Documents::toWindows1250(text)), qPrintable(text));
}

// The extended referral of a woman, as the printing program makes a PDF of it.
void TestReferrals::printsAsPdf()
{
    // Needs the built printing program under KESTROV_BUILD_HOME and pdftotext on the path. If
    // either is absent, the test fails instead of being skipped.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    QVERIFY(openMember(102, [&](TF_Nowy_czlonek* ed) { printTemplate(ed, 1); }));
    const QString document = m_folder->file("tmp_obj/bad_lekarskie2.htm");
    const QString pdf = m_folder->file("skierowanie.pdf");
    int exitCode = -1;
    // Runs the printing program with the same two arguments the launcher gets, plus --pdf and a
    // target file. A nonzero exit code fails the test and shows the program's output.
    const QString output = runTool(imprimoProgram, {document, "0", "TAK", "--pdf", pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    // Extracts the PDF's text as UTF-8. There the account name appears unescaped and the footer
    // appears as rendered text.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    for (const char* word :
         {"Skierowanie na pierwsze", "Panią:", "Żółkiewska", "Łucja", "córkę:", "Bartłomieja",
          "Załącznik nr 1", "Gmina <Kestrów>", "narażona jest", "Wydrukowano: 2024-02-03"})
        QVERIFY2(text.contains(QString::fromUtf8(word)),
                 qPrintable(QString::fromUtf8(word) + " not in:\n" + text));
}

// --- records of printouts ---------------------------------------------------------------------------------

// A referral is recorded once per member, kind and year of the unit: the default and the extended
// template are one kind. The record carries the names on the screen, the server's date and the
// computer's year. Every print is printed, and the drivers' medical referral overwrites the default's
// file.
void TestReferrals::printingRecordsOncePerKindAndYear()
{
    // The server's date lags behind the computer's year.
    state().Data_serwera = year(-1) + "-12-31";
    // Another unit's referral for member 101 in the same year must not count as an earlier print.
    addReferral(OtherUnit, 101, "Obcy", "Piotr", year() + "-01-02", 0, thisYear());
    const QString file = m_folder->file("tmp_obj/bad_lekarskie.htm");
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        child<QCheckBox>(ed, "ch_badania")->setChecked(true);
        gui::type(ed, "nazwisko", "Kowalczyk"); // not saved: the record takes it as shown
        printTemplate(ed, 0);
        // With current year Y, the single record reads Typ 0, Rok Y and Data (Y-1)-12-31, the date
        // taken from the server's date.
        QCOMPARE(referralsOf(Unit), (QStringList{"101 0 " + year() + " " + year(-1) + "-12-31"}));
        // Template 1 is the same kind as template 0, so it adds no second record.
        printTemplate(ed, 1);
        QCOMPARE(referralsOf(Unit).size(), 1);
        printTemplate(ed, 2);
        // Templates 2 and 3 record Typ 1 and Typ 2. Template 3 writes the drivers' medical text
        // into the default's file, and template 0 then writes the default text back.
        printTemplate(ed, 3);
        QVERIFY(fileBytes(file).contains("na badania lekarskie cz"));
        printTemplate(ed, 0);
        QVERIFY(fileBytes(file).contains("Skierowanie na okresowe badania lekarskie"));
        // No message box appeared while printing.
        QVERIFY(Dialogs::shown().isEmpty());
    }));
    // Only the close asked, of the surname typed and never saved.
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY(Dialogs::shown().first().text.contains("nie zostały zapisane"));
    // Five prints give five launches, including the prints that recorded nothing.
    QCOMPARE(Launcher::calls().size(), 5);
    const QString date = year(-1) + "-12-31";
    QCOMPARE(referralsOf(Unit), (QStringList{"101 0 " + year() + " " + date, "101 1 " + year() + " " + date,
                                             "101 2 " + year() + " " + date}));
    QSqlQuery q(db::hosted());
    // All three records carry the surname as typed, the stored first name, an hour in HH:MM form,
    // and empty document and invoice numbers.
    QVERIFY(q.exec("SELECT Nazwisko, Imie, Godz, Nr_dokumentu, Nr_faktury FROM Czlonek_skierowanie WHERE "
                   "NIP_ID='" +
                   Unit + "'"));
    while (q.next()) {
        QCOMPARE(q.value(0).toString(), QString("Kowalczyk"));
        QCOMPARE(q.value(1).toString(), QString("Jan"));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(q.value(2).toString()).hasMatch());
        QCOMPARE(q.value(3).toString(), QString());
        QCOMPARE(q.value(4).toString(), QString());
    }
    // The other unit still has only its own single referral.
    QCOMPARE(referralsOf(OtherUnit).size(), 1);
}

void TestReferrals::clearedBoxRecordsNothing()
{
    // With the box cleared, template 2 still writes its file and launches once, and no referral is
    // recorded.
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        child<QCheckBox>(ed, "ch_badania")->setChecked(false);
        printTemplate(ed, 2);
    }));
    QVERIFY(referralsOf(Unit).isEmpty());
    QVERIFY(QFile::exists(m_folder->file("tmp_obj/bad_psycholog.htm")));
    QCOMPARE(Launcher::calls().size(), 1);
}

void TestReferrals::printingNeedsTheRights_data()
{
    // The locked row opens with normal rights and sets the lock only before printing, so the
    // rights are checked at print time.
    QTest::addColumn<QString>("openWith");  // rights at opening
    QTest::addColumn<QString>("printWith"); // rights while printing
    QTest::newRow("read-only view") << "11110"
                                    << "11110";
    QTest::newRow("no add right") << "01100"
                                  << "01100";
    QTest::newRow("locked while open") << "11100"
                                       << "11101";
}

// Recording a printout needs the rights of an added referral: without them nothing is recorded and,
// as the user asked for a recorded printout, nothing printed; with the box cleared the referral prints.
void TestReferrals::printingNeedsTheRights()
{
    QFETCH(QString, openWith);
    QFETCH(QString, printWith);
    // The rights at opening choose the view: with the RO flag set, the editor opens read-only.
    setRights(openWith);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        child<QCheckBox>(ed, "ch_badania")->setChecked(true);
        setRights(printWith);
        printTemplate(ed, 0);
        // The refusal for the Members area was shown, and neither a launch nor a document file
        // followed.
        QVERIFY(refused(RightsArea::Members));
        QVERIFY(Launcher::calls().isEmpty());
        QVERIFY(!QFile::exists(m_folder->file("tmp_obj/bad_lekarskie.htm")));

        // The same print with the box cleared is launched whatever the flags.
        child<QCheckBox>(ed, "ch_badania")->setChecked(false);
        printTemplate(ed, 0);
        QCOMPARE(Launcher::calls().size(), 1);
    }));
    // No referral was recorded in any row.
    QVERIFY(referralsOf(Unit).isEmpty());
}

// --- the history tab ---------------------------------------------------------------------------------------

// The member's referrals of every year, by date, of the unit only; the list is loaded on entering the
// tab while it is empty or shows another member, and emptied when the editor closes.
void TestReferrals::historyListsTheMembersReferrals()
{
    // Member 101 gets referrals in three years, one of them with Typ 7, which has no text. Member
    // 102 gets one referral, and the other unit's member 101 gets one. Only member 101's three own
    // rows may show.
    addReferral(Unit, 101, "Kowalski", "Jan", "2023-05-01", 1, 2023, "D1", "F1");
    addReferral(Unit, 101, "Kowalski", "Jan", "2021-03-02", 0, 2021);
    addReferral(Unit, 101, "Kowalski", "Jan", "2024-01-01", 7, 2024);
    addReferral(Unit, 102, "Żółkiewska", "Łucja", "2022-02-02", 2, 2022);
    addReferral(OtherUnit, 101, "Obcy", "Piotr", "2022-06-06", 0, 2022);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* tabs = child<QTabWidget>(ed, "PC1");
        auto* list = child<QTreeWidget>(ed, "Lista_hist");
        // Historia switches the editor to tab 2, where OK2 is visible; the hidden column 0 holds
        // the referral id.
        gui::click(ed, "Historia");
        QCOMPARE(tabs->currentIndex(), 2);
        QVERIFY(child<QPushButton>(ed, "OK2")->isVisible());
        QVERIFY(list->isColumnHidden(0));
        // Rows come by date, not by insertion. Typ 7 shows an empty type cell, and document and
        // invoice numbers show only where they are stored.
        QCOMPARE(gui::rows(list, 1), (QStringList{TypeMembers, TypePsychological, QString()}));
        QCOMPARE(gui::rows(list, 2), (QStringList{"2021-03-02", "2023-05-01", "2024-01-01"}));
        QCOMPARE(gui::rows(list, 3), (QStringList{"", "D1", ""}));
        QCOMPARE(gui::rows(list, 4), (QStringList{"", "F1", ""}));
        testenv::screenshot(ed, "referral_history");

        // "Cofnij" goes back; coming again does not load a list that is already there; "Odśwież" does.
        gui::click(ed, "Cofnij");
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!child<QPushButton>(ed, "OK2")->isVisible());
        testenv::screenshot(ed, "member_editor_referral_buttons");
        // A row added now does not show when the tab is switched back, because the list already
        // holds rows; odswiez reloads the list and shows it.
        addReferral(Unit, 101, "Kowalski", "Jan", "2020-01-01", 0, 2020);
        tabs->setCurrentIndex(2);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(list->topLevelItemCount(), 3);
        gui::click(ed, "odswiez");
        QCOMPARE(list->topLevelItemCount(), 4);
    }));
    // On reopening, the list is empty because closing the editor emptied it; Historia loads it
    // again, now with four rows.
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* list = child<QTreeWidget>(ed, "Lista_hist");
        QCOMPARE(list->topLevelItemCount(), 0);
        gui::click(ed, "Historia");
        QCOMPARE(list->topLevelItemCount(), 4);
    }));
    // Member 102 sees only its own referral.
    QVERIFY(openMember(102, [&](TF_Nowy_czlonek* ed) {
        gui::click(ed, "Historia");
        QCOMPARE(gui::rows(child<QTreeWidget>(ed, "Lista_hist"), 2), QStringList{"2022-02-02"});
    }));
    QVERIFY(Dialogs::shown().isEmpty());
}

// "Nowe" records a referral of the member in the dialog and reloads the list; "Edytuj" (Enter)
// changes the date and the numbers, the year follows the date, and the row follows in place.
void TestReferrals::historyNewAndEditThroughTheDialog()
{
    // Receives the new referral's id from hidden column 0, for the database checks after the
    // editor closes.
    int id = 0;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* list = child<QTreeWidget>(ed, "Lista_hist");
        gui::click(ed, "Historia");
        QCOMPARE(list->topLevelItemCount(), 0);
        // whileShown clicks nowe_skier, drives the dialog while it is shown and returns whether it
        // appeared.
        const bool added = gui::whileShown<TF_Skierowanie_edit>(
            [&] { gui::click(ed, "nowe_skier"); },
            [&](TF_Skierowanie_edit* d) {
                QCOMPARE(d->windowTitle(), QString("Nowe skierowania na badania"));
                QCOMPARE(gui::child<QLabel>(d, "nazwisko")->text(), QString("Kowalski Jan"));
                QVERIFY(gui::child<QComboBox>(d, "cmb_typ")->isEnabled());
                QCOMPARE(gui::child<QComboBox>(d, "cmb_typ")->currentIndex(), 0);
                // A new referral starts with type index 0 and today's date, and the label shows
                // the member's surname and first name.
                QCOMPARE(gui::child<QDateEdit>(d, "Data")->date(), QDate::currentDate());
                gui::child<QComboBox>(d, "cmb_typ")->setCurrentIndex(2);
                gui::child<QDateEdit>(d, "Data")->setDate(QDate(2023, 5, 6));
                // The blanks around the document number are trimmed on save, so the list then
                // shows D/7.
                gui::type(gui::child<QLineEdit>(d, "Dokument"), "  D/7  ");
                gui::type(gui::child<QLineEdit>(d, "Faktura"), "F/9");
                d->ZapiszClick();
                QVERIFY(!d->isVisible());
            });
        QVERIFY(added);
        QCOMPARE(list->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = list->topLevelItem(0);
        QCOMPARE((QStringList{row->text(1), row->text(2), row->text(3), row->text(4)}),
                 (QStringList{TypeDriversMedical, "2023-05-06", "D/7", "F/9"}));
        id = row->text(0).toInt();

        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        // Return on the current row opens the same dialog for editing, where the type can no
        // longer be changed.
        const bool edited = gui::whileShown<TF_Skierowanie_edit>(
            [&] { QTest::keyClick(list, Qt::Key_Return); },
            [&](TF_Skierowanie_edit* d) {
                QCOMPARE(d->windowTitle(), QString("Edycja skierowania na badania"));
                QVERIFY(!gui::child<QComboBox>(d, "cmb_typ")->isEnabled());
                QCOMPARE(gui::child<QComboBox>(d, "cmb_typ")->currentIndex(), 2);
                QCOMPARE(gui::child<QDateEdit>(d, "Data")->date(), QDate(2023, 5, 6));
                QCOMPARE(gui::child<QLineEdit>(d, "Dokument")->text(), QString("D/7"));
                // The number being typed stands out, and so does its label.
                // Focus reaches an input only in the active window.
                QVERIFY(QTest::qWaitForWindowActive(d));
                gui::child<QLineEdit>(d, "Dokument")->setFocus();
                // QTRY_COMPARE waits for the focus highlight: the focused input takes the tooltip
                // base colour, and its label turns blue.
                QTRY_COMPARE(gui::child<QLineEdit>(d, "Dokument")->palette().color(QPalette::Base),
                             QApplication::palette().color(QPalette::ToolTipBase));
                QCOMPARE(gui::child<QLabel>(d, "et_Dokument")->palette().color(QPalette::WindowText),
                         QColor(0, 0, 255));
                testenv::screenshot(d, "referral_dialog");
                // A date in the year before moves Rok with it, and clearing Faktura stores an
                // empty string.
                gui::child<QDateEdit>(d, "Data")->setDate(QDate(2022, 12, 31));
                gui::type(gui::child<QLineEdit>(d, "Dokument"), "D/8");
                gui::child<QLineEdit>(d, "Faktura")->clear();
                d->ZapiszClick();
                QVERIFY(!d->isVisible());
            });
        QVERIFY(edited);
        QCOMPARE(gui::rows(list, 2), QStringList{"2022-12-31"});
        QCOMPARE(gui::rows(list, 3), QStringList{"D/8"});
        QCOMPARE(gui::rows(list, 4), QStringList{""});
    }));
    // The stored row keeps its unit, member, names and type, takes the new date's year as Rok, and
    // has an hour in HH:MM form.
    const QSqlRecord r = referralRow(id);
    QCOMPARE(r.value("NIP_ID").toString(), Unit);
    QCOMPARE(r.value("id_czlonek").toInt(), 101);
    QCOMPARE(r.value("Nazwisko").toString(), QString("Kowalski"));
    QCOMPARE(r.value("Imie").toString(), QString("Jan"));
    QCOMPARE(r.value("Typ").toInt(), 2);
    QCOMPARE(r.value("Data").toString(), QString("2022-12-31"));
    QCOMPARE(r.value("Rok").toInt(), 2022);
    QCOMPARE(r.value("Nr_dokumentu").toString(), QString("D/8"));
    QCOMPARE(r.value("Nr_faktury").toString(), QString(""));
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(r.value("Godz").toString()).hasMatch());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReferrals::historyDelete_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestReferrals::historyDelete()
{
    // The answer is queued before Del, so the question box returns it at once. Yes empties both
    // the list and the table row, and No keeps both. In either case the other unit's referral for
    // the same member id stays.
    QFETCH(int, answer);
    const int id = addReferral(Unit, 101, "Kowalski", "Jan", "2023-05-01", 1, 2023);
    addReferral(OtherUnit, 101, "Obcy", "Piotr", "2023-05-01", 1, 2023);
    const bool yes = answer == QMessageBox::Yes;
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* list = child<QTreeWidget>(ed, "Lista_hist");
        gui::click(ed, "Historia");
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        Dialogs::queueAnswer(answer);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown question = Dialogs::shown().first();
        QCOMPARE(question.caption, QString("Usunięcie..."));
        QCOMPARE(question.text, QString("Czy na pweno chcesz usunąć zanaczony wpis?"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(list->topLevelItemCount(), yes ? 0 : 1);
    }));
    QCOMPARE(referralRow(id).isEmpty(), yes);
    QCOMPARE(referralsOf(OtherUnit).size(), 1);
}

void TestReferrals::historyRights_data()
{
    // Each row sets the rights at opening and again before the action; `proceeds` means that the
    // edit dialog or the delete question appeared. In the read-only view, edit shows neither a
    // refusal nor a dialog, while new and delete show a refusal.
    QTest::addColumn<QString>("openWith"); // Add Edt Del RO LOCK at opening
    QTest::addColumn<QString>("actWith");  // and while acting
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("refusal");  // the refusal is shown
    QTest::addColumn<bool>("proceeds"); // the dialog or the question comes
    QTest::newRow("read-only: new refused") << "11110"
                                            << "11110"
                                            << "nowe_skier" << true << false;
    QTest::newRow("read-only: edit does nothing") << "11110"
                                                  << "11110"
                                                  << "Edytuj_skier" << false << false;
    QTest::newRow("read-only: delete refused") << "11110"
                                               << "11110"
                                               << "Usun" << true << false;
    QTest::newRow("no add right") << "01100"
                                  << "01100"
                                  << "nowe_skier" << true << false;
    QTest::newRow("no edit right") << "11100"
                                   << "10100"
                                   << "Edytuj_skier" << true << false;
    QTest::newRow("no delete right") << "11000"
                                     << "11000"
                                     << "Usun" << true << false;
    QTest::newRow("locked while open") << "11100"
                                       << "11101"
                                       << "nowe_skier" << true << false;
    QTest::newRow("new allowed") << "10000"
                                 << "10000"
                                 << "nowe_skier" << false << true;
    QTest::newRow("edit allowed") << "01000"
                                  << "01000"
                                  << "Edytuj_skier" << false << true;
    QTest::newRow("delete allowed") << "01100"
                                    << "01100"
                                    << "Usun" << false << true;
}

void TestReferrals::historyRights()
{
    QFETCH(QString, openWith);
    QFETCH(QString, actWith);
    QFETCH(QString, action);
    QFETCH(bool, refusal);
    QFETCH(bool, proceeds);
    addReferral(Unit, 101, "Kowalski", "Jan", "2023-05-01", 1, 2023);
    setRights(openWith);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        auto* list = child<QTreeWidget>(ed, "Lista_hist");
        gui::click(ed, "Historia");
        list->setCurrentItem(list->topLevelItem(0));
        setRights(actWith);
        // Cleared after entering the tab, so only the boxes caused by the action are counted.
        Dialogs::clearShown();
        const bool dialog = gui::whileShown<TF_Skierowanie_edit>([&] { gui::click(ed, action); },
                                                                 [](TF_Skierowanie_edit*) {});
        QCOMPARE(refused(RightsArea::Members), refusal);
        // No answer is queued for the delete question, and in every row the list and the table
        // keep the referral.
        QCOMPARE(dialog || !boxes("Usunięcie...").isEmpty(), proceeds);
        if (!proceeds)
            QCOMPARE(Dialogs::shown().size(), refusal ? 1 : 0);
        QCOMPARE(list->topLevelItemCount(), 1);
    }));
    QCOMPARE(referralsOf(Unit).size(), 1);
}

void TestReferrals::historyEntryRules_data()
{
    // Entering the history tab first checks the editor's fields. A bad e-mail or a blank required
    // field shows a warning and keeps tab 0; an empty father's name passes; and a pending change
    // is saved before the tab opens.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption"); // of the message; empty for none
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("entered");
    QTest::newRow("e-mail without @") << "e_mail"
                                      << "jan.osp.pl"
                                      << "Błąd w adresie e-mail"
                                      << "Wpisano niepoprawny adres e-mail" << false;
    QTest::newRow("no function") << "funkcja"
                                 << "  "
                                 << "Wypełnij pola..."
                                 << "Najpierw wypełnij wszystkie pola zaznaczone na czerwono" << false;
    QTest::newRow("no surname") << "nazwisko"
                                << ""
                                << "Wypełnij pola..."
                                << "Najpierw wypełnij wszystkie pola zaznaczone na czerwono" << false;
    QTest::newRow("no father's name is enough") << "imie_ojca"
                                                << ""
                                                << ""
                                                << "" << true;
    QTest::newRow("a change is saved first") << "Imie2"
                                             << "Paweł"
                                             << ""
                                             << "" << true;
}

void TestReferrals::historyEntryRules()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(bool, entered);
    addReferral(Unit, 101, "Kowalski", "Jan", "2023-05-01", 1, 2023);
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // Types the row's text into the field the row names.
        type(child<QLineEdit>(ed, field), text);
        gui::click(ed, "Historia");
        // The editor reaches tab 2 with the one-row list loaded only when the checks pass.
        QCOMPARE(child<QTabWidget>(ed, "PC1")->currentIndex(), entered ? 2 : 0);
        QCOMPARE(child<QTreeWidget>(ed, "Lista_hist")->topLevelItemCount(), entered ? 1 : 0);
        QCOMPARE(Dialogs::shown().size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty()) {
            QCOMPARE(Dialogs::shown().first().caption, caption);
            QCOMPARE(Dialogs::shown().first().text, message);
            QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
        }
        if (entered)
            QVERIFY(!ed->isChanged());
    }));
    // Imie2 is stored only by the row that typed it; the other rows leave it empty.
    QSqlQuery q(db::hosted());
    QVERIFY(q.exec("SELECT Imie2 FROM Czlonkowie WHERE NIP_ID='" + Unit + "' AND id=101") && q.next());
    QCOMPARE(q.value(0).toString(), field == "Imie2" ? QString("Paweł") : QString());

    // A new member has no history: choosing the tab loads nothing.
    TF_Nowy_czlonek* ed = memberEditor();
    ed->prepareNew();
    QVERIFY(gui::whileActive<TF_Nowy_czlonek>(
        [ed] { ed->exec(); },
        [&](TF_Nowy_czlonek* e) {
            for (const char* name : {"nazwisko", "Imie", "funkcja"})
                gui::type(e, name, "Nowy");
            QVERIFY(!child<QPushButton>(e, "Historia")->isEnabled());
            child<QTabWidget>(e, "PC1")->setCurrentIndex(2);
            QCOMPARE(child<QTabWidget>(e, "PC1")->currentIndex(), 0);
            QCOMPARE(child<QTreeWidget>(e, "Lista_hist")->topLevelItemCount(), 0);
        }));
}

void TestReferrals::historyExport()
{
    // Exporting an empty history shows an information box and opens nothing. After a referral is
    // added and the list reloaded, Eksportuj1 opens the export dialog owned by the editor.
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        gui::click(ed, "Historia");
        gui::click(ed, "Eksportuj");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown().first().text,
                 QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
        addReferral(Unit, 101, "Kowalski", "Jan", "2023-05-01", 1, 2023);
        gui::click(ed, "odswiez");
        Dialogs::clearShown();
        auto* history = child<QTreeWidget>(ed, "Lista_hist");
        QVERIFY(gui::whileShown<TF_Export>(
            [&] { gui::click(ed, "Eksportuj1"); },
            [&](TF_Export* d) {
                QCOMPARE(d->parentWidget(), static_cast<QWidget*>(ed));
                QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                         QString("Lista skierowań na badania dla: Kowalski Jan"));
                // The dialog receives the tree's columns with their captions, and its row texts
                // match the tree cell by cell.
                QCOMPARE(d->list().columns.size(), history->columnCount());
                QCOMPARE(d->list().columns.at(1).caption, history->headerItem()->text(1));
                QCOMPARE(d->list().rows.size(), 1);
                for (int c = 0; c < history->columnCount(); ++c)
                    QCOMPARE(d->list().text(0, c), history->topLevelItem(0)->text(c));
            }));
        QVERIFY(Dialogs::shown().isEmpty());
    }));
    // Exporting launched nothing.
    QVERIFY(Launcher::calls().isEmpty());
}

// --- the referrals page ------------------------------------------------------------------------------------

// The page's "Eksportuj" hands its list to the export dialog under the panel's caption, which names
// the working year; an empty list is refused first.
void TestReferrals::pageExportNamesTheYear()
{
    addReferral(Unit, 5, "Zając", "Ewa", year() + "-02-01", 1, thisYear());
    addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 0, thisYear());
    // skierowania_bazaClick loads the working year's two referrals into the page's list.
    page()->skierowania_bazaClick();
    PageList* list = pageList();
    QVERIFY(gui::whileShown<TF_Export>([&] { gui::click(page(), "Eksport_skierowanie"); },
                                       [&](TF_Export* d) {
                                           // The export dialog belongs to the main window, and its
                                           // header names the working year.
                                           QCOMPARE(d->parentWidget(), static_cast<QWidget*>(m_main.get()));
                                           QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                                                    "Skierowania na badania w roku: " + year());
                                           QCOMPARE(d->list().rows.size(), 2);
                                           QCOMPARE(d->list().rows.at(0), gui::rowTexts(list, 0));
                                           QCOMPARE(d->list().rows.at(1), gui::rowTexts(list, 1));
                                           QCOMPARE(d->list().columns.at(0).width, 0); // the hidden id column
                                       }));
    QVERIFY(Dialogs::shown().isEmpty());

    // With the table emptied and the list reloaded, the export is refused with a box, and no
    // dialog opens.
    m_database->exec("DELETE FROM Czlonek_skierowanie");
    page()->skierowania_bazaClick();
    QVERIFY(
        !gui::whileShown<TF_Export>([&] { gui::click(page(), "Eksport_skierowanie"); }, [](TF_Export*) {}));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().caption, QString("Brak danych..."));
    QCOMPARE(Dialogs::shown().first().text, QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
}

// The unit's referrals of the working year, by date; a referral without a surname shows the
// placeholder in both name cells. The header names the year; a reload follows a new working year.
void TestReferrals::pageLoadsTheWorkingYear()
{
    // Three referrals of the working year, one from the year before and one of the other unit.
    // Only the first three show, ordered by date, which puts adamski (01-15) before zajac (02-01)
    // and nameless (03-03).
    const int zajac = addReferral(Unit, 5, "Zając", "Ewa", year() + "-02-01", 1, thisYear(), "D2", "F2");
    const int adamski = addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 0, thisYear());
    const int nameless = addReferral(Unit, 7, "", "", year() + "-03-03", 2, thisYear());
    addReferral(Unit, 8, "Dawny", "Rok", year(-1) + "-05-05", 0, thisYear() - 1);
    addReferral(OtherUnit, 9, "Obcy", "Piotr", year() + "-01-01", 0, thisYear());
    // The members page's action carries the tooltip for opening this page.
    QCOMPARE(gui::child<QAction>(m_main->page<MembersPage>(), "Skierowania_czlonek")->toolTip(),
             QString("Baza zapisanych skierowań na badania"));
    page()->skierowania_bazaClick();

    QCOMPARE(gui::child<QStackedWidget>(m_main, "PC1")->currentWidget(), static_cast<QWidget*>(page()));
    // Once the page opens, panel 1 names it and panel 2 stays empty; the count appears there only
    // after odswiez_skierowania.
    QCOMPARE(m_main->statusPanel(1)->text(), QString("Jesteś w: Skierowania na badania"));
    QCOMPARE(m_main->statusPanel(2)->text(), QString());
    QVERIFY(gui::child<QFrame>(m_main, "Panel_Progress")->isHidden());
    QCOMPARE(gui::child<QProgressBar>(m_main, "Progress")->value(), 0);
    QCOMPARE(gui::child<QLabel>(page(), "Panel_skierowania")->text(),
             "Skierowania na badania w roku: " + year());
    PageList* list = pageList();
    // Cells are hidden id, surname, first name, type text, date, document and invoice. A blank
    // surname and a blank first name both show <Brak danych>.
    QCOMPARE(gui::rowTexts(list, 0), (QStringList{QString::number(adamski), "Adamski", "Jan", TypeMembers,
                                                  year() + "-01-15", "", ""}));
    QCOMPARE(gui::rowTexts(list, 1), (QStringList{QString::number(zajac), "Zając", "Ewa", TypePsychological,
                                                  year() + "-02-01", "D2", "F2"}));
    QCOMPARE(gui::rowTexts(list, 2), (QStringList{QString::number(nameless), "<Brak danych>", "<Brak danych>",
                                                  TypeDriversMedical, year() + "-03-03", "", ""}));
    QCOMPARE(list->rowCount(), 3);
    QVERIFY(list->isColumnHidden(0));
    QVERIFY(Dialogs::shown().isEmpty());
    testenv::screenshot(m_main.get(), "referrals_page");

    gui::click(page(), "odswiez_skierowania");
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych skierowań: 3"));

    // A header click sorts by the column's texts, the next one the other way.
    Page::sortState() = {};
    list->sortByHeaderClick(referral::TypeColumn);
    QCOMPARE(gui::rows(list, referral::TypeColumn),
             (QStringList{TypeMembers, TypeDriversMedical, TypePsychological}));
    list->sortByHeaderClick(referral::TypeColumn);
    QCOMPARE(gui::rows(list, referral::TypeColumn),
             (QStringList{TypePsychological, TypeDriversMedical, TypeMembers}));

    // Odswiez_skierowania1 picks up a new working year: the header follows it, and only the row
    // from the year before is left.
    state().Rok_roboczy = year(-1);
    gui::click(page(), "Odswiez_skierowania1");
    QCOMPARE(gui::child<QLabel>(page(), "Panel_skierowania")->text(),
             "Skierowania na badania w roku: " + year(-1));
    QCOMPARE(gui::rows(list, referral::Surname), QStringList{"Dawny"});
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych skierowań: 1"));
}

// The dialog opened from the page changes the date and the numbers of the row in place; the year
// follows the date, so the row leaves the list at the next load. Saving unchanged values is a save.
void TestReferrals::pageEditFollowsTheRow()
{
    // id is a working-year referral with type 1 and document D1; nameless has no names.
    const int id = addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 1, thisYear(), "D1", "");
    const int nameless = addReferral(Unit, 7, "", "", year() + "-03-03", 0, thisYear());
    page()->skierowania_bazaClick();
    PageList* list = pageList();
    list->setFocus();
    list->setCurrentRow(0);

    // Return on row 0 opens the dialog, and saving without changes closes it with no message.
    const bool unchanged =
        gui::whileShown<TF_Skierowanie_edit>([&] { QTest::keyClick(list, Qt::Key_Return); },
                                             [](TF_Skierowanie_edit* d) {
                                                 d->ZapiszClick();
                                                 QVERIFY(!d->isVisible());
                                             });
    QVERIFY(unchanged);
    QVERIFY(Dialogs::shown().isEmpty());

    const bool edited = gui::whileShown<TF_Skierowanie_edit>(
        [&] { gui::click(page(), "edytuj_skierowanie"); },
        [&](TF_Skierowanie_edit* d) {
            QCOMPARE(d->windowTitle(), QString("Edycja skierowania na badania"));
            QCOMPARE(gui::child<QLabel>(d, "nazwisko")->text(), QString("Adamski Jan"));
            QVERIFY(!gui::child<QComboBox>(d, "cmb_typ")->isEnabled());
            QCOMPARE(gui::child<QComboBox>(d, "cmb_typ")->currentIndex(), 1);
            QCOMPARE(gui::child<QDateEdit>(d, "Data")->date(), QDate(thisYear(), 1, 15));
            QCOMPARE(gui::child<QLineEdit>(d, "Dokument")->text(), QString("D1"));
            // A date in the year before, and an invoice number with a trailing blank that is
            // trimmed on save.
            gui::child<QDateEdit>(d, "Data")->setDate(QDate(thisYear() - 1, 12, 30));
            gui::type(gui::child<QLineEdit>(d, "Dokument"), "D/1");
            gui::type(gui::child<QLineEdit>(d, "Faktura"), "F/1 ");
            d->ZapiszClick();
            QVERIFY(!d->isVisible());
        });
    QVERIFY(edited);
    // Row 0 is updated in place with the new date and numbers, even though its year no longer
    // matches the page's year.
    QCOMPARE(gui::rowTexts(list, 0), (QStringList{QString::number(id), "Adamski", "Jan", TypePsychological,
                                                  year(-1) + "-12-30", "D/1", "F/1"}));
    // In the table the year follows the date, while the type, the hour set by addReferral and the
    // surname stay unchanged.
    const QSqlRecord r = referralRow(id);
    QCOMPARE(r.value("Data").toString(), year(-1) + "-12-30");
    QCOMPARE(r.value("Rok").toInt(), thisYear() - 1);
    QCOMPARE(r.value("Typ").toInt(), 1);
    QCOMPARE(r.value("Godz").toString(), QString("08:15"));
    QCOMPARE(r.value("Nazwisko").toString(), QString("Adamski"));

    // A referral without a surname is edited like any other.
    list->setCurrentRow(1);
    QVERIFY(gui::whileShown<TF_Skierowanie_edit>([&] { page()->edytuj_skierowanieClick(); },
                                                 [&](TF_Skierowanie_edit* d) {
                                                     QCOMPARE(gui::child<QLabel>(d, "nazwisko")->text(),
                                                              QString("<Brak danych> <Brak danych>"));
                                                     gui::type(gui::child<QLineEdit>(d, "Dokument"), "D/2");
                                                     d->ZapiszClick();
                                                     QVERIFY(!d->isVisible());
                                                 }));
    QCOMPARE(referralRow(nameless).value("Nr_dokumentu").toString(), QString("D/2"));

    // After a reload the edited row, now in the year before, is gone, and only the nameless row is
    // left.
    gui::click(page(), "odswiez_skierowania");
    QCOMPARE(gui::rows(list, referral::Id), QStringList{QString::number(nameless)});
    QVERIFY(Dialogs::shown().isEmpty());
}

// Del asks, deletes the row and counts again: the last row leaves "Zapisanych skierowań: 0".
void TestReferrals::pageDelete()
{
    // Del, usun_skierowanie and Usun_skierowanie1 all ask before deleting, and the queued answer
    // decides.
    const int first = addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 0, thisYear());
    const int second = addReferral(Unit, 5, "Zając", "Ewa", year() + "-02-01", 1, thisYear());
    page()->skierowania_bazaClick();
    PageList* list = pageList();
    list->setFocus();
    list->setCurrentRow(0);
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown question = Dialogs::shown().first();
    QCOMPARE(question.caption, QString("Usunięcie..."));
    QCOMPARE(question.text,
             QString("Czy na pewno czcesz usunąć skierowanie na badania dla: \r\nAdamski Jan?"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes deleted the table row, removed the list row and updated the count in panel 2.
    QVERIFY(referralRow(first).isEmpty());
    QCOMPARE(gui::rows(list, referral::Surname), QStringList{"Zając"});
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych skierowań: 1"));

    list->setCurrentRow(0);
    // No keeps both the list row and the table row.
    Dialogs::queueAnswer(int(QMessageBox::No));
    gui::click(page(), "usun_skierowanie");
    QCOMPARE(list->rowCount(), 1);
    QVERIFY(!referralRow(second).isEmpty());

    Dialogs::queueAnswer(int(QMessageBox::Yes));
    gui::click(page(), "Usun_skierowanie1");
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(referralRow(second).isEmpty());
    QCOMPARE(m_main->statusPanel(2)->text(), QString("Zapisanych skierowań: 0"));
    // Three questions were shown, and no other box.
    QCOMPARE(Dialogs::shown().size(), 3);
}

void TestReferrals::pageDeleteFailureKeepsTheRow()
{
    const int id = addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 0, thisYear());
    // The trigger makes every delete on the referrals table fail with its own message; init drops
    // it again.
    m_database->exec("CREATE TRIGGER nie_usuwaj BEFORE DELETE ON Czlonek_skierowanie FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Skierowania zablokowane'");
    page()->skierowania_bazaClick();
    pageList()->setCurrentRow(0);
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    page()->usun_skierowanieClick();
    // Two boxes appear: the question, then a critical error whose text starts with a fixed prefix
    // and CR LF and contains the database's message.
    QCOMPARE(Dialogs::shown().size(), 2);
    const Dialogs::Shown error = Dialogs::shown().at(1);
    QCOMPARE(error.caption, QString("Błąd usuwania..."));
    QVERIFY2(error.text.startsWith("Błąd usuwania! \r\n"), qPrintable(error.text));
    QVERIFY2(error.text.contains("Skierowania zablokowane"), qPrintable(error.text));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY(!referralRow(id).isEmpty());
    QCOMPARE(pageList()->rowCount(), 1);
    // No override cursor is left set after the failure.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestReferrals::pageRights_data()
{
    // Each refused row lacks the needed right or sets RO or LOCK, and each allowed row grants only
    // the needed right.
    QTest::addColumn<QString>("rights"); // Add Edt Del RO LOCK
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("refusal");
    QTest::newRow("edit: locked") << "11101"
                                  << "edytuj_skierowanie" << true;
    QTest::newRow("edit: read-only") << "11110"
                                     << "edytuj_skierowanie" << true;
    QTest::newRow("edit: no edit right") << "10100"
                                         << "edytuj_skierowanie" << true;
    QTest::newRow("edit: allowed") << "01000"
                                   << "edytuj_skierowanie" << false;
    QTest::newRow("delete: locked") << "11101"
                                    << "usun_skierowanie" << true;
    QTest::newRow("delete: read-only") << "11110"
                                       << "usun_skierowanie" << true;
    QTest::newRow("delete: no delete right") << "11000"
                                             << "usun_skierowanie" << true;
    QTest::newRow("delete: allowed") << "00100"
                                     << "usun_skierowanie" << false;
}

void TestReferrals::pageRights()
{
    QFETCH(QString, rights);
    QFETCH(QString, action);
    QFETCH(bool, refusal);
    const int id = addReferral(Unit, 6, "Adamski", "Jan", year() + "-01-15", 0, thisYear());
    page()->skierowania_bazaClick();
    pageList()->setCurrentRow(0);
    // The rights are set after the load, so they take effect only on the button.
    setRights(rights);
    const bool dialog = gui::whileShown<TF_Skierowanie_edit>([&] { gui::click(page(), action); },
                                                             [](TF_Skierowanie_edit*) {});
    QCOMPARE(refused(RightsArea::Members), refusal);
    // Without a refusal, the edit dialog or the delete question must appear; with a refusal
    // neither does, and the refusal is the only box.
    QCOMPARE(dialog || !boxes("Usunięcie...").isEmpty(), !refusal);
    if (refusal)
        QCOMPARE(Dialogs::shown().size(), 1);
    // Nothing is removed in any row: refused actions do nothing, and the delete question gets no
    // queued answer.
    QVERIFY(!referralRow(id).isEmpty());
    QCOMPARE(pageList()->rowCount(), 1);
}

void TestReferrals::rowThatIsNotTheUnits_data()
{
    QTest::addColumn<bool>("otherUnit"); // else deleted meanwhile
    QTest::newRow("another unit's referral") << true;
    QTest::newRow("deleted meanwhile") << false;
}

// A row whose referral is not (any more) the unit's is neither changed nor deleted by its id: the
// user is told, the dialog keeps the input, and another unit's referral stays as it was.
void TestReferrals::rowThatIsNotTheUnits()
{
    QFETCH(bool, otherUnit);
    // A referral of the other unit with document X, and the unit's own referral for the same
    // member id; the page loads only the own one.
    const int other = addReferral(OtherUnit, 101, "Obcy", "Piotr", year() + "-01-01", 0, thisYear(), "X", "");
    const int own = addReferral(Unit, 101, "Kowalski", "Jan", year() + "-01-02", 0, thisYear());
    page()->skierowania_bazaClick();
    PageList* list = pageList();
    QCOMPARE(gui::rows(list, referral::Id), QStringList{QString::number(own)});
    int row = 0;
    // Either the other unit's referral is appended to the list as if it were the unit's, or the
    // own referral is deleted from the table behind the list. In both cases the row's id no longer
    // leads to a referral of the unit.
    if (otherUnit)
        row = list->listModel()->append(
            {QString::number(other), "Obcy", "Piotr", TypeMembers, year() + "-01-01"});
    else
        m_database->exec(QString("DELETE FROM Czlonek_skierowanie WHERE id=%1").arg(own));
    const int id = otherUnit ? other : own;

    list->setCurrentRow(row);
    // The save finds no referral of the unit with that id. The dialog stays open with the typed
    // text, one box explains, and the row's document cell stays empty.
    QVERIFY(gui::whileShown<TF_Skierowanie_edit>(
        [&] { page()->edytuj_skierowanieClick(); },
        [&](TF_Skierowanie_edit* d) {
            gui::type(gui::child<QLineEdit>(d, "Dokument"), "Podmieniony");
            d->ZapiszClick();
            QVERIFY(d->isVisible());
            QCOMPARE(gui::child<QLineEdit>(d, "Dokument")->text(), QString("Podmieniony"));
        }));
    QCOMPARE(boxes("Usunięty wpis").size(), 1);
    QCOMPARE(boxes("Usunięty wpis").first().text, QString("Wybrane skierowanie zostało usunięte z bazy"));
    QCOMPARE(list->text(row, referral::Document).toString(), QString());

    Dialogs::clearShown();
    // Deleting the same row finds nothing either: a box says so, the row leaves the list, and the
    // count panel matches the remaining rows.
    list->setCurrentRow(row);
    Dialogs::queueAnswer(int(QMessageBox::Yes));
    page()->usun_skierowanieClick();
    QCOMPARE(boxes("Usunięty wpis").size(), 1);
    QCOMPARE(boxes("Usunięty wpis").first().text, QString("Wybrane skierowanie zostało już usunięte z bazy"));
    QCOMPARE(list->rowOfId(id), -1);
    QCOMPARE(m_main->statusPanel(2)->text(), "Zapisanych skierowań: " + QString::number(list->rowCount()));

    // The store itself goes by the unit, also where no list row leads.
    Skierowanie r;
    r.id = id;
    r.NIP_ID = Unit;
    r.Data = year() + "-06-06";
    r.Rok = thisYear();
    QCOMPARE(ReferralStore().change(r), referral::Outcome::Gone);
    QCOMPARE(ReferralStore().remove(Unit, id), referral::Outcome::Gone);
    // The other unit's referral keeps its document and date, and the unit's own referral for
    // member 101 is still its only history row.
    if (otherUnit) {
        const QSqlRecord kept = referralRow(other);
        QCOMPARE(kept.value("Nr_dokumentu").toString(), QString("X"));
        QCOMPARE(kept.value("Data").toString(), year() + "-01-01");
        QVERIFY(ReferralStore().history(Unit, 101).size() == 1);
    }
}

// --- small handlers of the member editor ----------------------------------------------------------------

void TestReferrals::smallEditorHandlers()
{
    QVERIFY(openMember(101, [&](TF_Nowy_czlonek* ed) {
        // Loading a member leaves the editor unchanged; typing into a field marks it changed.
        QVERIFY(!ed->isChanged());
        gui::type(ed, "nr_legitymacji", "L-5");
        QVERIFY(ed->isChanged());

        // ukryj3 folds the panel holding funkcja. Its text toggles between O and X, and its
        // tooltip between showing and hiding the panel.
        auto* fold = child<QToolButton>(ed, "ukryj3");
        auto* funkcja = child<QLineEdit>(ed, "funkcja");
        QVERIFY(funkcja->isVisible());
        fold->click();
        QCOMPARE(fold->text(), QString("O"));
        QCOMPARE(fold->toolTip(), QString("Pokaż panel"));
        QVERIFY(!funkcja->isVisible());
        fold->click();
        QCOMPARE(fold->text(), QString("X"));
        QCOMPARE(fold->toolTip(), QString("Ukryj panel"));
        QVERIFY(funkcja->isVisible());

        // The label is underlined while the mouse is over it, simulated here by sending Enter and
        // Leave events directly.
        auto* hint = child<QLabel>(ed, "et_poczta");
        QCOMPARE(hint->toolTip(), QString("Zmień ustawienia"));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(hint, &enter);
        QVERIFY(hint->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(hint, &leave);
        QVERIFY(!hint->font().underline());

        QCOMPARE(child<QPushButton>(ed, "drukuj_skierowanie")->text(), QString("Drukuj skierowanie"));
        QCOMPARE(child<QPushButton>(ed, "Historia")->toolTip(), QString("Szczegóły skierowań..."));
        QCOMPARE(child<QCheckBox>(ed, "ch_badania")->text(),
                 QString("Drukując skierowanie, zapisz dane o wydruku"));
    }));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The moc
// include supplies the Q_OBJECT code for this class, which is defined in a .cpp file.
QTEST_MAIN(TestReferrals)
#include "tst_referrals.moc"
