/*
 * Runs the members page of the main window against a test database, and checks MemberList's
 * statement builder, age rule and mailto link without any window. initTestCase seeds the database
 * once with the rows of unitMembers. Each page test then builds a fresh window through mainWindow,
 * which fills the shared working state (connection, unit, server date, kinds, rights) and turns to
 * the members page. The tests act through widgets found by object name and compare the rows, the
 * status panels, the recorded dialogs and the shared lists of commanders, drivers and towns.
 * cleanup removes what single tests add (members from id 50 on, their sub-records and the
 * nie_usuwaj trigger), so the seeded rows stay as every test expects them. ModalCloser records and
 * closes the modal windows a load opens, so the test does not block.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Net_Error.h"
#include "Frm_SearchLV.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Helpers.h"
#include "ImageList.h"
#include "Launcher.h"
#include "ListView.h"
#include "MemberList.h"
#include "MemberRow.h"
#include "MembersPage.h"
#include "Page.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

// Lets MemberFilter values travel in QTest data columns, which hold their cells as QVariant.
Q_DECLARE_METATYPE(MemberFilter)

namespace {

// Unit keys of the fixtures. Unit holds the filter cases. OtherUnit repeats a surname under
// another key, to show that loads stay within one unit. DatesUnit and BlankDatesUnit hold odd and
// blank dates. EmptyUnit has no rows at all.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString DatesUnit = QStringLiteral("3333333333");
const QString BlankDatesUnit = QStringLiteral("4444444444");
const QString EmptyUnit = QStringLiteral("5555555555");
// The member kinds given to the page as its dictionary; the kind combo is expected to list them in
// this order, with the first one chosen.
const QStringList Kinds = {"Członek czynny", "Członek wspierający", "Członek honorowy", "MDP"};

// Today in the yyyy-MM-dd form; mainWindow stores it as the server date the page counts ages from.
QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// A birth date for an age of `years` full years today; `daysLater` moves it on (the birthday still
// to come this year makes the member a year younger).
QString born(int years, int daysLater = 0)
{
    // Example: born(18, 1) has the 18th birthday tomorrow, so the member is 17 today and member 2
    // shows as "17 lat"; born(66, 1) likewise gives 65.
    return QDate::currentDate().addYears(-years).addDays(daysLater).toString("yyyy-MM-dd");
}

// A row of the fixtures; the fields from `function` on have initializers, so a row may leave them out.
struct Member
{
    // Written as NIP_ID. id is only unique within a unit: the delete tests put the same id in Unit
    // and OtherUnit.
    QString nip;
    int id = 0;
    QString surname, firstName, kind, group, birthDate, serviceStart;
    // The default function, used by the rows that stop at serviceStart.
    QString function = QStringLiteral("Strażak");
    QString town{}, mail{};
    // Written as ch_funkcja; the load takes any non-zero value as a commander, the -1 of member 3
    // included.
    int functionFlag = 0;
    // A null licence is written as SQL NULL, any other as quoted text, so a blank "   " reaches
    // the database as blanks.
    QString drivingLicence{};
};

// Quotes a value for SQL text by doubling each backslash and each single quote. O\Brien becomes
// 'O\\Brien' and O'Ku becomes 'O''Ku'. The copy is needed because replace works in place and s is
// const.
QString sqlText(const QString& s)
{
    return "'" + QString(s).replace("\\", "\\\\").replace("'", "''") + "'";
}

// Builds the INSERT for one fixture row. The two single arg calls fill %1 and %2. The
// nine-argument call then fills %3 to %11 in one pass. The last two calls fill %12 and %13, the
// lowest placeholders then left.
QString insert(const Member& m)
{
    return QString("INSERT INTO Czlonkowie (NIP_ID,id,Nazwisko,Imie,Rodzaj,Grupa,data_urodzenia,"
                   "Data_rozpoczecia_sluzby,Funkcja,Miasto,e_mail,ch_funkcja,Prawo_jazdy) VALUES "
                   "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13)")
        .arg(sqlText(m.nip))
        .arg(m.id)
        .arg(sqlText(m.surname), sqlText(m.firstName), sqlText(m.kind), sqlText(m.group),
             sqlText(m.birthDate), sqlText(m.serviceStart), sqlText(m.function), sqlText(m.town),
             sqlText(m.mail))
        .arg(m.functionFlag)
        .arg(m.drivingLicence.isNull() ? QString("NULL") : sqlText(m.drivingLicence));
}

// The unit of the filter cases: Polish letters next to their plain twins, surnames with LIKE's
// special characters, service starts around the filter bounds, every kind and group.
QList<Member> unitMembers()
{
    // The row values lead to several checked results. Rows 1 and 13 share "Ćwik Jan" and are both
    // commanders and drivers, so the lists must hold that name once. The towns differ only in case
    // and blanks. Member 3's -1 flag makes her a commander. Member 4's blank licence makes no
    // driver. Members 2, 4, 3 and 6 sit at 17, 18, 66 and 65 years.
    return {
        {Unit, 1, "Ćwik", "Jan", "Członek czynny", "Mężczyzna", born(40), "2010-05-01", "Naczelnik",
         "  Kraków  ", "jan.cwik@osp.pl", 1, "B"},
        {Unit, 2, "Cwik", "Adam", "Członek wspierający", "Mężczyzna", born(18, 1), "2015-01-01"},
        {Unit, 3, "Kowalska", "Anna", "Członek czynny", "Kobieta", born(66), "2010-05-01", "Skarbnik",
         "kraków", "", -1},
        {Unit, 4, "Kowalski", "Piotr", "Członek czynny", "Mężczyzna", born(18), "2010-05-02", "Kierowca",
         "Wieliczka", "", 0, "   "},
        {Unit, 5, "Łukasik", "Ewa", "MDP", "Dziewczyna", born(12), "2020-03-03"},
        {Unit, 6, "Mazur_Wolska", "Zofia", "Członek honorowy", "Kobieta", born(66, 1), "2009-12-31"},
        {Unit, 7, "Mazurkiewicz", "Marek", "Członek czynny", "Mężczyzna", born(30), "2011-01-01"},
        {Unit, 8, "Ku%ba", "Jerzy", "Członek wspierający", "Mężczyzna", born(45), "2012-02-02"},
        {Unit, 9, "Kuźba", "Tomasz", "Członek czynny", "Mężczyzna", born(50), "2013-03-03"},
        {Unit, 10, "O\\Brien", "Sean", "MDP", "Chłopiec", born(9), "2014-04-04"},
        {Unit, 11, "OBrien", "Patrick", "Członek czynny", "Mężczyzna", born(35), "2014-04-05"},
        {Unit, 12, "Nowak", "Staś", "MDP", "Chłopiec", born(10), "2021-06-06"},
        {Unit, 13, "Ćwik", "Jan", "Członek czynny", "Mężczyzna", born(41), "2010-04-30", "Strażak", "Kraków",
         "", 1, "C"},
        {OtherUnit, 20, "Ćwik", "Obcy", "Członek czynny", "Mężczyzna", born(40), "2010-05-01", "Strażak",
         "Gdów"},
        {OtherUnit, 21, "Obcy", "Jan", "MDP", "Chłopiec", born(12), "2010-05-01"},
        // The dates unit: one birth date no reader understands, one day-first date, and a blank.
        {DatesUnit, 31, "Adamski", "Adam", "Członek czynny", "Mężczyzna", born(30), "2001-01-01"},
        {DatesUnit, 32, "Bednarz", "Bartosz", "Członek czynny", "Mężczyzna", "19xx-zz-01", "2001-01-01"},
        {DatesUnit, 33, "Cieślak", "Celina", "Członek czynny", "Kobieta", "", "2001-01-01"},
        {DatesUnit, 34, "Dudek", "Dariusz", "Członek czynny", "Mężczyzna", born(20), "01.02.2003"},
        {DatesUnit, 35, "Ember", "Edyta", "Członek czynny", "Kobieta", born(70), "2001-01-01"},
        {BlankDatesUnit, 41, "Fijałek", "Filip", "Członek czynny", "Mężczyzna", "", ""},
        {BlankDatesUnit, 42, "Gajda", "Gabriela", "Członek czynny", "Kobieta", born(25), ""},
    };
}

// Member ids in the order the list shows them, read from the Id column of each row.
QList<int> ids(const PageList* list)
{
    QList<int> out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->text(row, MemberRow::Id).toInt();
    return out;
}

// Sorts a copy, so a test can compare which members are listed whatever the list's order.
QList<int> sorted(QList<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The row of member `id`, -1 for none.
int row(const PageList* list, int id)
{
    // Scans the rows as shown now, so the answer follows any sorting done since the load.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->text(row, MemberRow::Id).toInt() == id)
            return row;
    }
    return -1;
}

// Text in one column of the member's row, found by id so that sorting does not matter.
QString cell(const PageList* list, int id, int column)
{
    return list->text(row(list, id), column).toString();
}

int picture(const PageList* list, int id)
{
    // The picture index the model keeps for the row, compared with MemberRow's picture constants.
    return list->listModel()->look(row(list, id)).icon;
}

// The picture the surname cell shows, as the image list's icon it shares.
qint64 shownPicture(const PageList* list, int id)
{
    const QVariant v = list->listModel()->index(row(list, id), MemberRow::Surname).data(Qt::DecorationRole);
    // cacheKey identifies the icon data, so an equal key means the cell shows the very icon of the
    // image list.
    return qvariant_cast<QIcon>(v).cacheKey();
}

bool red(const PageList* list, int id, int column)
{
    const QVariant v = list->listModel()->index(row(list, id), column).data(Qt::ForegroundRole);
    // True only for a foreground brush of pure red; a cell with no foreground role counts as not
    // red.
    return v.isValid() && v.value<QBrush>().color() == QColor(255, 0, 0);
}

// Chooses an item of a combo as the user does, which also tells the combo's `activated`.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex alone does not send activated, which QComboBox sends only on user
    // interaction; emitting it runs the page's handlers bound to that signal.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text the combo lacks, which clears its choice and sends activated
    // with -1.
    choose(box, box->findText(text));
}

// Closes every modal window that opens while it lives, remembering its class and named texts.
class ModalCloser
{
public:
    ModalCloser()
    {
        // A 5 ms timer runs inside the nested event loop of a modal exec too, so it sees a window
        // while the code that opened it waits.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Nothing is recorded until a visible modal window exists; each tick without one
            // returns at once.
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            QHash<QString, QString> seen;
            seen["class"] = QString::fromLatin1(modal->metaObject()->className());
            // Each named child that exists adds its text property under its object name, so absent
            // keys read as empty strings.
            for (const char* name : {"Panel1", "user_error"}) {
                if (QWidget* w = modal->findChild<QWidget*>(name))
                    seen[name] = w->property("text").toString();
            }
            // The search window adds its phrase. The connection-error window adds the member
            // offered for repair, empty for none, and "1" or "0" for whether it asks to end.
            if (auto* search = qobject_cast<TF_SearchLV*>(modal))
                seen["fraza"] = search->phrase();
            if (auto* net = qobject_cast<TF_Net_Error*>(modal)) {
                const std::optional<int> id = net->memberToRepair();
                seen["id_error"] = id ? QString::number(*id) : QString();
                seen["czy_zamknac"] = net->asksToEnd() ? "1" : "0";
            }
            // isVisibleTo reports whether the child would show with the window, whatever the
            // window's own state.
            if (QWidget* repair = modal->findChild<QWidget*>("napraw_blad"))
                seen["napraw_blad"] = repair->isVisibleTo(modal) ? "visible" : "hidden";
            if (QWidget* group = modal->findChild<QWidget*>("GroupBox1"))
                seen["GroupBox1"] = group->isVisibleTo(modal) ? "visible" : "hidden";
            // Recorded before close, because closing ends the modal loop and lets the opening code
            // go on.
            m_windows << seen;
            modal->close();
        });
        m_timer.start();
    }

    // One entry per window closed, in the order they opened; tests read it after the action that
    // opens them.
    QList<QHash<QString, QString>> m_windows;

private:
    // The timer belongs to the object, so windows are closed only while the closer is in scope.
    QTimer m_timer;
};

} // namespace

// Qt Test runs each private slot as a test, with the rows of its *_data slot when there is one.
// GuiTestBase supplies startProgram, newMainWindow, state(), setRights, imageList and the database
// handle m_database used throughout.
class TestMembersPage : public QObject, public GuiTestBase
{
    Q_OBJECT

private slots:
    // initTestCase runs once before all tests; init and cleanup run around each one.
    void initTestCase();
    void init();
    void cleanup();

    // the statement and the rows, without a window
    void statements_data();
    void statements();
    void ageRule_data();
    void ageRule();
    void loaderRowEqualsEditorRow_data();
    void loaderRowEqualsEditorRow();
    void mailLink_data();
    void mailLink();

    // the page
    void listsTheUnitWithCount();
    void emptyUnitLeavesEmptyList();
    void membersGroupLoadsOnlyAnEmptyList();
    void filters_data();
    void filters();
    void surnameFilterNeedsText();
    void filterPanel_data();
    void filterPanel();
    void hideAndShowFilters();
    void alphabet_data();
    void alphabet();
    void redRowsByAge();
    void sortsByValue_data();
    void sortsByValue();
    void typeToJump_data();
    void typeToJump();
    void enablingFollowsSelection();
    void deleteWithSubRecords_data();
    void deleteWithSubRecords();
    void deleteRefusedOrDeclined_data();
    void deleteRefusedOrDeclined();
    void malformedDateDoesNotCutList();
    void blankDatesAreNoError();
    void failedLoadOpensConnectionTest();
    void mail();
    void statisticsOfTheChosenMember();

private:
    // A main window on the members page of the given unit, with no member loaded yet.
    std::unique_ptr<TForm1> mainWindow(const QString& nip = Unit);
    // Gives member id of unit nip rows in the seven member tables that cleanup also empties.
    void subRecords(const QString& nip, int id);
    // Counts only the four tables that subRecords fills twice, so 8 means all of them kept and 0
    // all gone.
    int subRecordCount(const QString& nip, int id) const;
};

void TestMembersPage::initTestCase()
{
    // Seeds every fixture row once, so tests must leave the rows below id 50 as they found them.
    startProgram("members_page");
    for (const Member& m : unitMembers())
        m_database->exec(insert(m));
}

void TestMembersPage::init()
{
    // Called before each test and again at the end of mainWindow, once the window is built.
    testenv::recordOutside();
}

void TestMembersPage::cleanup()
{
    // A context menu left open by a test is closed before the next one starts.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Members from 50 on belong to single tests.
    m_database->exec("DROP TRIGGER IF EXISTS nie_usuwaj");
    m_database->exec("DELETE FROM Czlonkowie WHERE id >= 50");
    // Sub-records go by id_czlonek alone, so those of any unit's members from 50 on are removed.
    for (const char* table :
         {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia", "Czlonek_Wyposazenie",
          "Czlonek_skierowanie", "Akcje_czlonkowie", "Zawody_czlonkowie"})
        m_database->exec(QString("DELETE FROM %1 WHERE id_czlonek >= 50").arg(QLatin1String(table)));
}

std::unique_ptr<TForm1> TestMembersPage::mainWindow(const QString& nip)
{
    // The window is built with its start-up held back. The lines below set the connection, unit,
    // server date, kind list and rights the page reads.
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    state().NIP_ID = nip;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().Data_serwera = today();
    state().Lista_rodzajow_czlonkow = Kinds;
    setRights("11100");
    // Page 3 of PC1 is the members page; membersGroupLoadsOnlyAnEmptyList checks that p1Click
    // turns to it.
    gui::child<QStackedWidget>(w, "PC1")->setCurrentIndex(3);
    testenv::recordOutside();
    return w;
}

// --- the statement and the rows -------------------------------------------------------------------

void TestMembersPage::statements_data()
{
    // Each row gives a filter, the text expected after the fixed select and unit condition, and
    // the bound values as name=value, in the order z.values lists them.
    QTest::addColumn<MemberFilter>("filter");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("all") << MemberFilter::all() << " ORDER BY Nazwisko" << QStringList{":nip=123"};
    // The user's % is escaped with a backslash and a trailing % is added, so O'Ku% binds as
    // O'Ku\%%. The quote is left as it is, since it travels as a bound value.
    QTest::newRow("surname") << MemberFilter::bySurname("O'Ku%")
                             << " AND Nazwisko LIKE :nazwisko ESCAPE '\\\\' ORDER BY Nazwisko"
                             << QStringList{":nip=123", ":nazwisko=O'Ku\\%%"};
    // Equal bounds give = with only :od bound; other bounds give BETWEEN, and the values list puts
    // :do before :od.
    QTest::newRow("one day") << MemberFilter::byServiceStart(QDate(2010, 5, 1), QDate(2010, 5, 1))
                             << " AND Data_rozpoczecia_sluzby=:od ORDER BY Nazwisko"
                             << QStringList{":nip=123", ":od=2010-05-01"};
    QTest::newRow("range") << MemberFilter::byServiceStart(QDate(2010, 5, 1), QDate(2011, 1, 2))
                           << " AND Data_rozpoczecia_sluzby BETWEEN :od AND :do ORDER BY Nazwisko"
                           << QStringList{":nip=123", ":do=2011-01-02", ":od=2010-05-01"};
    QTest::newRow("kind") << MemberFilter::byKind("MDP") << " AND Rodzaj=:rodzaj ORDER BY Nazwisko"
                          << QStringList{":nip=123", ":rodzaj=MDP"};
    QTest::newRow("group") << MemberFilter::byGroup("Kobieta") << " AND Grupa=:grupa ORDER BY Nazwisko"
                           << QStringList{":nip=123", ":grupa=Kobieta"};
    // Letter filters also order by first name, and an empty letter drops the LIKE but keeps that
    // order.
    QTest::newRow("letter") << MemberFilter::byLetter("Ł")
                            << " AND Nazwisko LIKE :nazwisko ESCAPE '\\\\' ORDER BY Nazwisko,Imie"
                            << QStringList{":nip=123", ":nazwisko=Ł%"};
    QTest::newRow("letter All") << MemberFilter::byLetter("") << " ORDER BY Nazwisko,Imie"
                                << QStringList{":nip=123"};
}

void TestMembersPage::statements()
{
    QFETCH(MemberFilter, filter);
    QFETCH(QString, tail);
    QFETCH(QStringList, values);
    // Only builds the statement and its values; nothing is run against the database.
    const MemberList::Query z = MemberList::query("123", filter);
    QCOMPARE(z.sql,
             "SELECT id,Nazwisko,Imie,e_mail,Funkcja,Rodzaj,data_urodzenia,Data_rozpoczecia_sluzby,Grupa,"
             "Miasto,ch_funkcja,Prawo_jazdy FROM Czlonkowie WHERE NIP_ID=:nip" +
                 tail);
    QStringList bound;
    // Each value is a name and a QVariant pair, printed through toString for the comparison.
    for (const auto& [name, value] : z.values)
        bound << name + "=" + value.toString();
    QCOMPARE(bound, values);
}

void TestMembersPage::ageRule_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("isRed");
    // The cases pin down the rule: the number before a blank is the age, and under 18 or over 65
    // is red. "1 rok" is red too. Text with no blank, or no number before it, is not red.
    QTest::newRow("17") << "17 lat" << true;
    QTest::newRow("18") << "18 lat" << false;
    QTest::newRow("65") << "65 lat" << false;
    QTest::newRow("66") << "66 lat" << true;
    QTest::newRow("1 rok") << "1 rok" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no blank") << "12" << false;
    QTest::newRow("no number") << "abc lat" << false;
}

void TestMembersPage::ageRule()
{
    QFETCH(QString, cell);
    QFETCH(bool, isRed);
    QCOMPARE(MemberList::ageIsRed(cell), isRed);
}

// The loader's RowBuilder inside a Filler, MemberRow::append as the editor adds a row, and
// MemberRow::write over an existing row must give the same row for each case.
void TestMembersPage::loaderRowEqualsEditorRow_data()
{
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QString>("serviceStart");
    QTest::addColumn<QString>("group");
    QTest::newRow("stored form") << born(40) << "2010-05-01"
                                 << "Mężczyzna";
    QTest::newRow("birthday to come") << born(17, 1) << "2010-12-31"
                                      << "Kobieta";
    // Dates with one-digit parts, day-first dates, impossible dates such as 2010-02-30, blanks and
    // padding must be read alike by every path.
    QTest::newRow("short parts") << "1980-3-7"
                                 << "2001-1-1"
                                 << "Chłopiec";
    QTest::newRow("day-first") << "07.03.1980"
                               << "01-01-2001"
                               << "Dziewczyna";
    QTest::newRow("unreadable") << "abc"
                                << "2010-02-30"
                                << "";
    QTest::newRow("blank") << ""
                           << "  "
                           << "M";
    QTest::newRow("blanks around") << " 1970-01-01 "
                                   << "2001-01-01"
                                   << "Kobieta";
}

void TestMembersPage::loaderRowEqualsEditorRow()
{
    QFETCH(QString, birthDate);
    QFETCH(QString, serviceStart);
    QFETCH(QString, group);
    auto w = mainWindow();
    Czlonek c;
    c.id = 77;
    c.Nazwisko = "Wi\u0139\u203Aniewski"; // letters in the wrong encoding: both repair them
    c.Imie = "Józef";
    c.Funkcja = "Kierowca";
    c.Rodzaj = "Członek czynny";
    c.Grupa = group;
    c.data_urodzenia = birthDate;
    c.Data_rozpoczecia_sluzby = serviceStart;
    c.e_mail = "jozef@osp.pl";

    // A bare model with the member columns set up, so no page or database takes part.
    ListModel list;
    MemberRow::setUp(&list);
    {
        ListModel::Filler rows(&list);
        MemberList::RowBuilder().add(rows, c);
    }
    const int editor = MemberRow::append(&list, c);
    // A row written over another one answers the same as the two added ones.
    const int rewritten = list.append({"1", "Stary wiersz"}, {MemberRow::MalePicture, true});
    MemberRow::write(&list, rewritten, c);
    const int loader = 0;
    // The surname shown is the text after Popraw_polskie_znaki, the same repair the row builders
    // apply.
    QCOMPARE(MemberRow::texts(c).at(MemberRow::Surname), Popraw_polskie_znaki(c.Nazwisko));
    for (int col = 0; col < MemberRow::ColumnCount; ++col) {
        // Display text, alignment and colour are compared cell by cell against both other rows;
        // the icons follow by cacheKey.
        for (int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::ForegroundRole)}) {
            QCOMPARE(list.index(loader, col).data(role), list.index(editor, col).data(role));
            QCOMPARE(list.index(loader, col).data(role), list.index(rewritten, col).data(role));
        }
        const auto icon = [&](int row) {
            return qvariant_cast<QIcon>(list.index(row, col).data(Qt::DecorationRole)).cacheKey();
        };
        QCOMPARE(icon(loader), icon(editor));
        QCOMPARE(icon(loader), icon(rewritten));
    }
    // The model's look record, picture index and red flag, must agree as well.
    QCOMPARE(list.look(loader).icon, list.look(editor).icon);
    QCOMPARE(list.look(loader).icon, list.look(rewritten).icon);
    QCOMPARE(list.look(loader).red, list.look(editor).red);
    QCOMPARE(list.look(loader).red, list.look(rewritten).red);
}

void TestMembersPage::mailLink_data()
{
    // Every address must stay whole in the path. ?, #, CR LF, blanks and % are percent-encoded,
    // and Polish letters are written as UTF-8, so the link gets no query, fragment or extra
    // header. In "percent kept", a%41 becomes a%2541 rather than being read as an escape.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << "jan.cwik@osp.pl" << QByteArray("mailto:jan.cwik@osp.pl");
    QTest::newRow("polish letters") << "żaneta@osp.pl" << QByteArray("mailto:%C5%BCaneta@osp.pl");
    QTest::newRow("no attachment") << "a@b.pl?attach=/etc/passwd"
                                   << QByteArray("mailto:a@b.pl%3Fattach=/etc/passwd");
    QTest::newRow("no header") << "a@b.pl\r\nBcc: c@d.pl" << QByteArray("mailto:a@b.pl%0D%0ABcc:%20c@d.pl");
    QTest::newRow("percent kept") << "a%41@b.pl" << QByteArray("mailto:a%2541@b.pl");
    QTest::newRow("no fragment") << "a@b.pl#x" << QByteArray("mailto:a@b.pl%23x");
}

void TestMembersPage::mailLink()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, encoded);
    // Decoding the path in full must give back the address exactly, so nothing was lost or taken
    // as an escape.
    const QUrl url = MemberList::mailtoUrl(address);
    QCOMPARE(url.toEncoded(), encoded);
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(QUrl::FullyDecoded), address);
    QVERIFY(!url.hasQuery());
    QVERIFY(!url.hasFragment());
}

// --- the page ------------------------------------------------------------------------------------------

void TestMembersPage::membersGroupLoadsOnlyAnEmptyList()
{
    // p1Click from another page turns PC1 to the members page and loads the unit the first time;
    // the status bar names the page and gives the count.
    auto w = mainWindow();
    auto* PC1 = gui::child<QStackedWidget>(w, "PC1");
    PC1->setCurrentIndex(0);
    w->p1Click();
    QCOMPARE(PC1->currentIndex(), 3);
    QCOMPARE(sorted(ids(gui::child<PageList>(w->members, "lista_czlonek"))),
             (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 13"));

    // A second click shows the loaded list as it is: a member added meanwhile is not read.
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie) VALUES ('" + Unit +
                     "', 60, 'Nowy', 'Jan')");
    PC1->setCurrentIndex(0);
    w->p1Click();
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 13);
    QCOMPARE(PC1->currentIndex(), 3);
    // Neither click shows a message.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMembersPage::listsTheUnitWithCount()
{
    auto w = mainWindow();
    // The load replaces the old commander list. The towns set here stay, ahead of the new one, and
    // KRAKÓW in capitals already covers every Kraków of the fixtures.
    state().Lista_miast = {"KRAKÓW", "Gdańsk"};
    state().Lista_dowodcow = {"Stary Dowódca"};
    // A dates filter and its edit are shown beforehand; the refresh must put the filter combo back
    // to all and hide the edit again.
    gui::child<QComboBox>(w->members, "cmb_filtr_czlonek")->setCurrentIndex(2);
    gui::child<QDateEdit>(w->members, "data_od_czlonek")->show();
    gui::click(w->members, "Odswiez_czlonek");

    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    QCOMPARE(sorted(ids(list)), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 13"));
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    QCOMPARE(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek")->currentIndex(), 0);
    QVERIFY(gui::child<QDateEdit>(w->members, "data_od_czlonek")->isHidden());
    // After the load the progress bar is back at 0 and its panel is hidden.
    QCOMPARE(w->progressBar()->value(), 0);
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QVERIFY(Dialogs::shown().isEmpty());
    testenv::screenshot(w.get(), "members_page");

    // By surname in the Polish order: C before Ć, Ł after K.
    const QList<int> order = ids(list);
    // Member 2 (Cwik) comes before 1 (Ćwik), and 9 (Kuźba) before 5 (Łukasik).
    QVERIFY(order.indexOf(2) < order.indexOf(1));
    QVERIFY(order.indexOf(9) < order.indexOf(5));

    // One row as the member editor writes it, the picture by the group.
    QCOMPARE(cell(list, 1, MemberRow::Surname), QString("Ćwik"));
    QCOMPARE(cell(list, 1, MemberRow::FirstName), QString("Jan"));
    QCOMPARE(cell(list, 1, MemberRow::Function), QString("Naczelnik"));
    QCOMPARE(cell(list, 1, MemberRow::Kind), QString("Członek czynny"));
    QCOMPARE(cell(list, 1, MemberRow::Age), QString("40 lat"));
    QCOMPARE(cell(list, 1, MemberRow::ServiceStart), QString("2010-05-01"));
    QCOMPARE(cell(list, 1, MemberRow::Email), QString("jan.cwik@osp.pl"));
    // Member 3 is a woman and 10 a boy: the picture follows the group, and a boy gets the male
    // picture.
    QCOMPARE(picture(list, 1), MemberRow::MalePicture);
    QCOMPARE(picture(list, 3), MemberRow::FemalePicture);
    QCOMPARE(picture(list, 10), MemberRow::MalePicture);
    // The surname cell shows the image list's own icons for those two pictures.
    QCOMPARE(shownPicture(list, 1), imageList(69).cacheKey());
    QCOMPARE(shownPicture(list, 3), imageList(70).cacheKey());
    QCOMPARE(shownPicture(list, 10), imageList(69).cacheKey());

    // Commanders (any non-zero flag) and drivers (a licence that is not blank), each name once;
    // towns trimmed, once whatever their case, added to those of earlier loads.
    QCOMPARE(state().Lista_dowodcow, (QStringList{"Ćwik Jan", "Kowalska Anna"}));
    QCOMPARE(state().Lista_kierowcow, (QStringList{"Ćwik Jan"}));
    QCOMPARE(state().Lista_miast, (QStringList{"KRAKÓW", "Gdańsk", "Wieliczka"}));
}

void TestMembersPage::emptyUnitLeavesEmptyList()
{
    // A unit without members gives an empty list, a count of 0, no commanders and no message.
    auto w = mainWindow(EmptyUnit);
    gui::click(w->members, "Odswiez_czlonek");
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 0);
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 0"));
    QCOMPARE(w->progressBar()->value(), 0);
    QVERIFY(state().Lista_dowodcow.isEmpty());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMembersPage::filters_data()
{
    // filter is the index in the filter combo: 0 all, 1 surname, 2 service dates, 3 kind, 4 sex.
    // text is the surname typed or the item chosen.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("expected");
    const QDate none;
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

    QTest::newRow("all") << 0 << "" << none << none << all;
    // Surname matching ignores case but keeps Polish letters apart: ćw finds both Ćwik rows, while
    // Cw finds only Cwik.
    QTest::newRow("surname Ćw") << 1 << "Ćw" << none << none << QList<int>{1, 13};
    QTest::newRow("surname ćw, any case") << 1 << "ćw" << none << none << QList<int>{1, 13};
    QTest::newRow("surname Cw is not Ćw") << 1 << "Cw" << none << none << QList<int>{2};
    QTest::newRow("surname Kowal") << 1 << "Kowal" << none << none << QList<int>{3, 4};
    QTest::newRow("underscore is literal") << 1 << "Mazur_" << none << none << QList<int>{6};
    QTest::newRow("percent is literal") << 1 << "Ku%" << none << none << QList<int>{8};
    QTest::newRow("backslash is literal") << 1 << "O\\" << none << none << QList<int>{10};
    QTest::newRow("quote") << 1 << "O'" << none << none << QList<int>{};
    QTest::newRow("Ł is not L") << 1 << "L" << none << none << QList<int>{};
    // Obcy is a surname only in OtherUnit, so the unit condition leaves nothing.
    QTest::newRow("other unit absent") << 1 << "Obcy" << none << none << QList<int>{};
    // Members 1 and 3 start on 2010-05-01, 13 the day before and 4 the day after, so both bounds
    // are inclusive.
    QTest::newRow("one day uses =") << 2 << "" << QDate(2010, 5, 1) << QDate(2010, 5, 1) << QList<int>{1, 3};
    QTest::newRow("range with both bounds")
        << 2 << "" << QDate(2010, 4, 30) << QDate(2010, 5, 2) << QList<int>{1, 3, 4, 13};
    // The bounds take in 6 (2009-12-31) and 7 (2011-01-01); a from after to finds nothing rather
    // than a swapped range.
    QTest::newRow("range over a year end")
        << 2 << "" << QDate(2009, 12, 31) << QDate(2011, 1, 1) << QList<int>{1, 3, 4, 6, 7, 13};
    QTest::newRow("from after to") << 2 << "" << QDate(2010, 5, 2) << QDate(2010, 5, 1) << QList<int>{};
    QTest::newRow("kind czynny") << 3 << "Członek czynny" << none << none
                                 << QList<int>{1, 3, 4, 7, 9, 11, 13};
    QTest::newRow("kind MDP") << 3 << "MDP" << none << none << QList<int>{5, 10, 12};
    QTest::newRow("kind honorowy") << 3 << "Członek honorowy" << none << none << QList<int>{6};
    QTest::newRow("men") << 4 << "Mężczyzna" << none << none << QList<int>{1, 2, 4, 7, 8, 9, 11, 13};
    QTest::newRow("women") << 4 << "Kobieta" << none << none << QList<int>{3, 6};
    QTest::newRow("boys") << 4 << "Chłopiec" << none << none << QList<int>{10, 12};
    QTest::newRow("girls") << 4 << "Dziewczyna" << none << none << QList<int>{5};
    // The "everybody" item of the sex combo lists the whole unit.
    QTest::newRow("sex: everybody") << 4 << "Wszyscy członkowie" << none << none << all;
}

void TestMembersPage::filters()
{
    QFETCH(int, filter);
    QFETCH(QString, text);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, expected);
    auto w = mainWindow();
    // Choosing the filter only sets up its panel; each case then runs it the way a user does.
    choose(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"), filter);
    switch (filter) {
    case 1:
        gui::child<QLineEdit>(w->members, "edt_szukaj_czlonek")->setText(text);
        gui::click(w->members, "Szukaj_czlonek");
        break;
    case 2:
        gui::child<QDateEdit>(w->members, "data_od_czlonek")->setDate(from);
        gui::child<QDateEdit>(w->members, "data_do_czlonek")->setDate(to);
        // The dates case clicks the search button with a real mouse event.
        QTest::mouseClick(gui::child<QPushButton>(w->members, "Szukaj_czlonek"), Qt::LeftButton);
        break;
    case 3: // choosing a kind runs the filter
        choose(gui::child<QComboBox>(w->members, "cmb_rodzaj"), text);
        QCOMPARE(gui::child<QComboBox>(w->members, "cmb_rodzaj")->currentText(), text);
        break;
    case 4: // choosing a sex runs the filter; "everybody" reloads the unit and hides the combo
        choose(gui::child<QComboBox>(w->members, "cmb_plec"), text);
        QCOMPARE(gui::child<QComboBox>(w->members, "cmb_plec")->isHidden(), text == "Wszyscy członkowie");
        break;
    default:
        gui::click(w->members, "Szukaj_czlonek");
        break;
    }
    QCOMPARE(sorted(ids(gui::child<PageList>(w->members, "lista_czlonek"))), expected);
    // The count in the status bar follows the filtered rows, not the unit's total.
    QCOMPARE(w->statusPanel(2)->text(), "Zapisanych Członków: " + QString::number(expected.size()));
    QCOMPARE(w->statusPanel(1)->text(), QString("Jesteś w: Lista członków OSP"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMembersPage::surnameFilterNeedsText()
{
    // Blanks alone count as no surname: Return in the edit shows one information message, and the
    // 13 rows loaded before stay.
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    choose(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"), 1);
    gui::child<QLineEdit>(w->members, "edt_szukaj_czlonek")->setText("   ");
    QTest::keyClick(gui::child<QLineEdit>(w->members, "edt_szukaj_czlonek"), Qt::Key_Return);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Wpisz nazwisko..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Wpisz w polu nazwisko członka do wyszukania"));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 13);
}

void TestMembersPage::filterPanel_data()
{
    // For each filter, the caption of the shared label et_od_do_czlonek and the widgets of the
    // panel that show; for "all" none of them does.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all") << 0 << "" << QStringList{};
    QTest::newRow("surname") << 1
                             << "Wpisz nazwisko...:" << QStringList{"et_od_do_czlonek", "edt_szukaj_czlonek"};
    QTest::newRow("dates") << 2 << "od:"
                           << QStringList{"et_od_do_czlonek", "data_od_czlonek", "et_do_czlonek",
                                          "data_do_czlonek"};
    QTest::newRow("kind") << 3 << "Wybierz rodzaj..." << QStringList{"et_od_do_czlonek", "cmb_rodzaj"};
    QTest::newRow("sex") << 4 << "Wybierz płeć..." << QStringList{"et_od_do_czlonek", "cmb_plec"};
}

void TestMembersPage::filterPanel()
{
    QFETCH(int, filter);
    QFETCH(QString, label);
    QFETCH(QStringList, shown);
    auto w = mainWindow();
    // The sex combo is moved off its first item beforehand, so the sex case shows that choosing
    // the filter puts Mężczyzna back.
    gui::child<QComboBox>(w->members, "cmb_plec")->setCurrentIndex(3);
    choose(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"), filter);
    for (const char* name : {"et_od_do_czlonek", "edt_szukaj_czlonek", "data_od_czlonek", "et_do_czlonek",
                             "data_do_czlonek", "cmb_rodzaj", "cmb_plec"})
        QVERIFY2(w->findChild<QWidget*>(name)->isVisible() == shown.contains(name), name);
    if (!label.isEmpty())
        QCOMPARE(gui::child<QLabel>(w->members, "et_od_do_czlonek")->text(), label);
    // The kind combo must be filled from Kinds the first time this filter is chosen.
    if (filter == 3) { // the kinds come from the dictionary on first use, the first one chosen
        QCOMPARE(gui::child<QComboBox>(w->members, "cmb_rodzaj")->count(), Kinds.size());
        QCOMPARE(gui::child<QComboBox>(w->members, "cmb_rodzaj")->currentText(), Kinds.first());
    }
    if (filter == 4)
        QCOMPARE(gui::child<QComboBox>(w->members, "cmb_plec")->currentText(), QString("Mężczyzna"));
    // Nothing loads until the filter runs.
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 0);
}

void TestMembersPage::hideAndShowFilters()
{
    // Label3 toggles the filters. Hiding takes away the filter combo, the search button and the
    // date edits, but the label stays. Showing brings back the widgets of the current dates
    // filter, not the kind combo.
    auto w = mainWindow();
    choose(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"), 2);
    QCOMPARE(gui::child<QLabel>(w->members, "Label3")->text(), QString("Ukryj filtry"));
    QTest::mouseClick(gui::child<QLabel>(w->members, "Label3"), Qt::LeftButton);
    QCOMPARE(gui::child<QLabel>(w->members, "Label3")->text(), QString("Pokaż filtry"));
    for (QWidget* x : std::initializer_list<QWidget*>{gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"),
                                                      gui::child<QPushButton>(w->members, "Szukaj_czlonek"),
                                                      gui::child<QDateEdit>(w->members, "data_od_czlonek"),
                                                      gui::child<QDateEdit>(w->members, "data_do_czlonek")})
        QVERIFY(x->isHidden());
    QVERIFY(gui::child<QLabel>(w->members, "Label3")->isVisible());
    QTest::mouseClick(gui::child<QLabel>(w->members, "Label3"), Qt::LeftButton);
    QCOMPARE(gui::child<QLabel>(w->members, "Label3")->text(), QString("Ukryj filtry"));
    for (QWidget* x : std::initializer_list<QWidget*>{gui::child<QComboBox>(w->members, "cmb_filtr_czlonek"),
                                                      gui::child<QPushButton>(w->members, "Szukaj_czlonek"),
                                                      gui::child<QDateEdit>(w->members, "data_od_czlonek"),
                                                      gui::child<QDateEdit>(w->members, "data_do_czlonek")})
        QVERIFY(x->isVisible());
    QVERIFY(gui::child<QComboBox>(w->members, "cmb_rodzaj")->isHidden());
}

void TestMembersPage::alphabet_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QList<int>>("expected");
    // The first letter matches with Polish letters kept apart: C finds only Cwik, K takes Ku%ba
    // and Kuźba too, and Ż finds nobody.
    QTest::newRow("All") << "All" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    QTest::newRow("C") << "C" << QList<int>{2};
    QTest::newRow("Ć") << "Ć" << QList<int>{1, 13};
    QTest::newRow("K") << "K" << QList<int>{3, 4, 8, 9};
    QTest::newRow("Ł") << "Ł" << QList<int>{5};
    QTest::newRow("O") << "O" << QList<int>{10, 11};
    QTest::newRow("Ż") << "Ż" << QList<int>{};
}

void TestMembersPage::alphabet()
{
    QFETCH(QString, letter);
    QFETCH(QList<int>, expected);
    auto w = mainWindow();
    QListWidget* letters = gui::child<QListWidget>(w->members, "Lista_alfabet");
    // 29 items, with All at 0 and Ż at 28.
    QCOMPARE(letters->count(), 29);
    QCOMPARE(letters->item(0)->text(), QString("All"));
    QCOMPARE(letters->item(28)->text(), QString("Ż"));
    // A surname filter and another status place are set first, so the test shows that a letter
    // click changes neither.
    gui::child<QComboBox>(w->members, "cmb_filtr_czlonek")->setCurrentIndex(1);
    w->setStatus(1, "gdzie indziej");
    const QList<QListWidgetItem*> found = letters->findItems(letter, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // Scrolled into view first, so that the click on the item's rectangle lands inside the
    // viewport.
    letters->scrollToItem(found.first());
    QTest::mouseClick(letters->viewport(), Qt::LeftButton, {},
                      letters->visualItemRect(found.first()).center());
    QCOMPARE(sorted(ids(gui::child<PageList>(w->members, "lista_czlonek"))), expected);
    QCOMPARE(w->statusPanel(2)->text(), "Zapisanych Członków: " + QString::number(expected.size()));
    // The filter combo and the place in the status bar stay; no loading panel.
    QCOMPARE(gui::child<QComboBox>(w->members, "cmb_filtr_czlonek")->currentIndex(), 1);
    QCOMPARE(w->statusPanel(1)->text(), QString("gdzie indziej"));
    if (letter == "All") { // by surname, then first name: Kowalska Anna before Kowalski Piotr
        const QList<int> order = ids(gui::child<PageList>(w->members, "lista_czlonek"));
        QVERIFY(order.indexOf(3) < order.indexOf(4));
        QVERIFY(order.indexOf(2) < order.indexOf(1));
    }
}

void TestMembersPage::redRowsByAge()
{
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    // 17 (a birthday still to come) and 66 are red; 18 and 65 are not; children are red.
    const QHash<int, bool> expected{{2, true}, {3, true},  {4, false}, {6, false},
                                    {5, true}, {10, true}, {1, false}, {12, true}};
    QCOMPARE(cell(list, 2, MemberRow::Age), QString("17 lat"));
    QCOMPARE(cell(list, 4, MemberRow::Age), QString("18 lat"));
    QCOMPARE(cell(list, 6, MemberRow::Age), QString("65 lat"));
    QCOMPARE(cell(list, 3, MemberRow::Age), QString("66 lat"));
    // Sorting by three columns moves the rows about; the red colour must stay with each member, in
    // every cell, rather than with a row position.
    for (int column : {MemberRow::Age, MemberRow::Surname, MemberRow::Email}) {
        list->sortByHeaderClick(column);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            for (int c = 0; c < MemberRow::ColumnCount; ++c)
                QVERIFY2(red(list, it.key(), c) == it.value(),
                         qPrintable(QString("member %1 column %2").arg(it.key()).arg(c)));
        }
    }
}

void TestMembersPage::sortsByValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("ascending");
    // Ages 9, 10, 12, 17 ... 66: as text "10" and "12" would come before "9".
    QTest::newRow("age") << int(MemberRow::Age) << QList<int>{10, 12, 5, 2, 4, 7, 11, 1, 13, 8, 9, 6, 3};
    // By service start: 6 (2009-12-31), 13 (2010-04-30), 1 and 3 (2010-05-01), 4 (2010-05-02), on
    // to 2, 5 and 12 with the latest starts.
    QTest::newRow("start of service")
        << int(MemberRow::ServiceStart) << QList<int>{6, 13, 1, 3, 4, 7, 8, 9, 10, 11, 2, 5, 12};
}

void TestMembersPage::sortsByValue()
{
    QFETCH(int, column);
    QFETCH(QList<int>, ascending);
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    QHeaderView* header = list->header();
    // Clicks the middle of the column's header section, as a user does, rather than calling the
    // list's sort.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    // Page's shared sort state records the direction and the column of the click.
    QVERIFY(Page::sortState().Sortuj_rosnaco);
    QCOMPARE(Page::sortState().Kolumna_sortowania, column);
    QList<int> order = ids(list);
    // Members 1 and 3 share a start date; their order between them is free.
    if (column == MemberRow::ServiceStart && order.indexOf(3) < order.indexOf(1))
        order.swapItemsAt(order.indexOf(3), order.indexOf(1));
    QCOMPARE(order, ascending);
    // A second click on the same header turns the order round, so the last member of the ascending
    // order comes first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    QVERIFY(!Page::sortState().Sortuj_rosnaco);
    QCOMPARE(ids(list).first(), ascending.last());
}

void TestMembersPage::typeToJump_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("surname"); // empty: the current row stays
    // A typed letter finds the first surname from the top that begins with it, ł and Ł alike, with
    // C and Ć kept apart. With Z-to-A sorting, k meets Kuźba before Ku%ba and the Kowal rows.
    QTest::newRow("ł finds Ł") << "ł"
                               << "Łukasik";
    QTest::newRow("Ł") << "Ł"
                       << "Łukasik";
    QTest::newRow("c finds C, not Ć") << "c"
                                      << "Cwik";
    QTest::newRow("ć finds Ć") << "ć"
                               << "Ćwik";
    QTest::newRow("k finds the first K") << "k"
                                         << "Kuźba";
    // A letter no surname begins with, or a sign such as [, leaves the current row as it was.
    QTest::newRow("no surname") << "x"
                                << "";
    QTest::newRow("sign in the letters' range") << "["
                                                << "";
    // Digits and other signs are left to the list, whose own type-ahead looks in the surnames.
    QTest::newRow("digit") << "1"
                           << "1-szy";
    QTest::newRow("sign") << "%"
                          << "%-owy";
}

void TestMembersPage::typeToJump()
{
    QFETCH(QString, typed);
    QFETCH(QString, surname);
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    // Z to A: the jump goes to the first row from the top, not to the first one loaded.
    list->sortByHeaderClick(MemberRow::Surname);
    list->sortByHeaderClick(MemberRow::Surname);
    // Member 12 (Nowak) is made the current row; the rows that find nothing must leave it there.
    list->setCurrentRow(row(list, 12));
    // Surnames that only the list's own type-ahead finds.
    list->listModel()->setText(row(list, 6), MemberRow::Surname, "1-szy");
    list->listModel()->setText(row(list, 7), MemberRow::Surname, "%-owy");
    // The window is shown and the page made current, so the list has a real size and can scroll; a
    // height of 120 pixels leaves only a few rows in view.
    w->show();
    gui::child<QStackedWidget>(w, "PC1")->setCurrentWidget(w->members);
    list->resize(list->width(), 120);
    // Typed as a keyboard delivers it: QTest's own typing knows no Polish letters.
    const int key = typed.at(0).toUpper().unicode();
    QTest::sendKeyEvent(QTest::Press, list, Qt::Key(key), typed, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, list, Qt::Key(key), typed, Qt::NoModifier);
    const int current = list->currentRow();
    if (surname.isEmpty()) {
        QCOMPARE(list->text(current, MemberRow::Id).toString(), QString("12"));
        return;
    }
    QCOMPARE(list->text(current, MemberRow::Surname).toString(), surname);
    QVERIFY(list->selectedRows().contains(current));
    // No row above the found one begins with the same letter, so it is the first match from the
    // top.
    for (int i = 0; i < current; ++i)
        QVERIFY(!list->text(i, MemberRow::Surname).startsWith(surname.left(1)));
    if (surname.at(0).isLetter()) {
        // The found row stands 50 pixels below the top, unless the list cannot scroll so far.
        const int top = list->visualRect(list->listModel()->index(current, MemberRow::Surname)).top();
        QScrollBar* bar = list->verticalScrollBar();
        // At either end of the bar the 50-pixel place cannot be reached: at the top the row stands
        // higher, at the bottom lower.
        if (bar->value() > 0 && bar->value() < bar->maximum())
            QCOMPARE(top, 50);
        else
            QVERIFY2(bar->value() == 0 ? top < 50 : top >= 50, qPrintable(QString::number(top)));
    }
}

void TestMembersPage::enablingFollowsSelection()
{
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    // With no current row the edit and delete actions are off; choosing a row turns both on.
    QVERIFY(!gui::child<QAction>(w->members, "Edytuj_czlonka")->isEnabled());
    QVERIFY(!gui::child<QAction>(w->members, "usun_czlonek")->isEnabled());
    list->setCurrentRow(row(list, 4));
    QVERIFY(gui::child<QAction>(w->members, "Edytuj_czlonka")->isEnabled());
    QVERIFY(gui::child<QAction>(w->members, "usun_czlonek")->isEnabled());

    // The menu opens through the list's context-menu signal, and QTRY_VERIFY waits for it to show.
    emit list->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(gui::child<QMenu>(w->members, "menu_czlonek")->isVisible());
    for (QAction* a :
         {gui::child<QAction>(w->members, "Nowyczonek1"), gui::child<QAction>(w->members, "Edytuj1"),
          gui::child<QAction>(w->members, "stat_czlonek"), gui::child<QAction>(w->members, "Odswiez1"),
          gui::child<QAction>(w->members, "wyslij_mail_czlonek"), gui::child<QAction>(w->members, "Usun1")})
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    gui::child<QMenu>(w->members, "menu_czlonek")->close();

    // Once the selection is cleared, only New member and Refresh stay enabled in the menu.
    list->clearSelection();
    QVERIFY(!gui::child<QAction>(w->members, "Edytuj_czlonka")->isEnabled());
    emit list->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(gui::child<QMenu>(w->members, "menu_czlonek")->isVisible());
    for (QAction* a :
         {gui::child<QAction>(w->members, "Edytuj1"), gui::child<QAction>(w->members, "stat_czlonek"),
          gui::child<QAction>(w->members, "wyslij_mail_czlonek"), gui::child<QAction>(w->members, "Usun1")})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(gui::child<QAction>(w->members, "Nowyczonek1")->isEnabled());
    QVERIFY(gui::child<QAction>(w->members, "Odswiez1")->isEnabled());
    // Separators read as "---"; the menu's order of items and the Delete shortcut of Usun1 are
    // both checked.
    QStringList captions;
    for (QAction* a : gui::child<QMenu>(w->members, "menu_czlonek")->actions())
        captions << (a->isSeparator() ? "---" : a->text());
    QCOMPARE(captions, (QStringList{"Nowy członek", "Edytuj", "---", "Statystyka członka", "---", "Odśwież",
                                    "---", "Wyślij e-mail", "---", "Usuń"}));
    QCOMPARE(gui::child<QAction>(w->members, "Usun1")->shortcut(), QKeySequence(Qt::Key_Delete));
    gui::child<QMenu>(w->members, "menu_czlonek")->close();
}

// Two dated rows in each of four tables for member id of unit nip, plus one row in each of the
// referral, action and competition tables, with fixed action and competition ids.
void TestMembersPage::subRecords(const QString& nip, int id)
{
    for (const char* table :
         {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia", "Czlonek_Wyposazenie"}) {
        for (int i = 0; i < 2; ++i)
            m_database->exec(
                QString("INSERT INTO %1 (NIP_ID, id_czlonek, Data_rej) VALUES ('%2', %3, '2020-01-01')")
                    .arg(QLatin1String(table), nip)
                    .arg(id));
    }
    m_database->exec(QString("INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Nazwisko, Typ) VALUES "
                             "('%1', %2, 'Usuwany', 0)")
                         .arg(nip)
                         .arg(id));
    m_database->exec(
        QString("INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek) VALUES ('%1', 5, %2)")
            .arg(nip)
            .arg(id));
    m_database->exec(
        QString("INSERT INTO Zawody_czlonkowie (NIP_ID, ID_zaw, id_czlonek) VALUES ('%1', 6, %2)")
            .arg(nip)
            .arg(id));
}

int TestMembersPage::subRecordCount(const QString& nip, int id) const
{
    // Sums the rows of the four twice-filled tables for that unit and member only.
    int n = 0;
    for (const char* table :
         {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia", "Czlonek_Wyposazenie"})
        n += m_database->count(QLatin1String(table),
                               QString("NIP_ID='%1' AND id_czlonek=%2").arg(nip).arg(id));
    return n;
}

void TestMembersPage::deleteWithSubRecords_data()
{
    // logs goes to Pisz_logi and is also the number of log rows the delete must add. The member id
    // is 50 plus it, so each row has its own member.
    QTest::addColumn<int>("logs");
    QTest::newRow("logging on") << 1;
    QTest::newRow("logging off") << 0;
}

void TestMembersPage::deleteWithSubRecords()
{
    QFETCH(int, logs);
    const int id = 50 + logs;
    // The flag of 1 puts "Usuwany Jan" in the commander list, and the same id in OtherUnit, with
    // the same sub-records, must come out untouched.
    m_database->exec(insert({Unit, id, "Usuwany", "Jan", "Członek czynny", "Mężczyzna", born(30),
                             "2001-01-01", "Strażak", "", "", 1}));
    m_database->exec(
        insert({OtherUnit, id, "Obcy", "Zostaje", "Członek czynny", "Mężczyzna", born(30), "2001-01-01"}));
    subRecords(Unit, id);
    subRecords(OtherUnit, id);
    const int logsBefore = m_database->count("Logi");

    auto w = mainWindow();
    state().Pisz_logi = logs;
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    QVERIFY(state().Lista_dowodcow.contains("Usuwany Jan"));
    list->setFocus();
    list->setCurrentRow(row(list, id));
    // Answer 1 is queued for the confirmation that the Delete key opens in the focused list.
    Dialogs::queueAnswer(1);
    QTest::keyClick(list, Qt::Key_Delete);

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Czy napewno czcesz na stałe usunąć członka\r\nUsuwany Jan?"));
    QCOMPARE(Dialogs::shown().at(0).windowKind, 4);
    // Only this unit's member row and its rows in the four tables of subRecordCount go.
    QCOMPARE(m_database->count("Czlonkowie", QString("NIP_ID='%1' AND id=%2").arg(Unit).arg(id)), 0);
    QCOMPARE(subRecordCount(Unit, id), 0);
    // Referrals, action and competition entries stay, and so does everything of the other unit.
    for (const char* table : {"Czlonek_skierowanie", "Akcje_czlonkowie", "Zawody_czlonkowie"})
        QCOMPARE(m_database->count(QLatin1String(table),
                                   QString("NIP_ID='%1' AND id_czlonek=%2").arg(Unit).arg(id)),
                 1);
    QCOMPARE(m_database->count("Czlonkowie", QString("NIP_ID='%1' AND id=%2").arg(OtherUnit).arg(id)), 1);
    QCOMPARE(subRecordCount(OtherUnit, id), 8);

    // The row leaves the list without a reload. The 13 rows and the count stay, and the name
    // leaves the commander list.
    QVERIFY(row(list, id) < 0);
    QCOMPARE(list->rowCount(), 13);
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 13"));
    QVERIFY(!state().Lista_dowodcow.contains("Usuwany Jan"));
    // With logging on there is one log row with the page's type, the operation and the member's
    // name; with it off there is none.
    QCOMPARE(m_database->count("Logi"), logsBefore + logs);
    if (logs)
        QCOMPARE(
            m_database->count("Logi", QString("NIP_ID='%1' AND Typ='Członkowie OSP' AND Operacja='Usunięcie' "
                                              "AND Opis='Usuwany Jan'")
                                          .arg(Unit)),
            1);
}

void TestMembersPage::deleteRefusedOrDeclined_data()
{
    // Without the delete right the refusal message shows; with it, answering 0 declines the
    // confirmation. Either way the member, its sub-records and its row stay.
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no delete right") << 0 << 1 << "Odmowa dostępu!";
    QTest::newRow("answer no") << 1 << 0 << "Usunięcie...";
}

void TestMembersPage::deleteRefusedOrDeclined()
{
    QFETCH(int, right);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    m_database->exec(
        insert({Unit, 60, "Zostaje", "Jan", "Członek czynny", "Mężczyzna", born(30), "2001-01-01"}));
    subRecords(Unit, 60);
    auto w = mainWindow();
    // Cz_Del is set after mainWindow has set the rights, for this test alone.
    state().Cz_Del = right;
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    list->setCurrentRow(row(list, 60));
    Dialogs::queueAnswer(answer);
    gui::child<QAction>(w->members, "usun_czlonek")->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, caption);
    if (!right)
        QVERIFY(Dialogs::shown().at(0).text.endsWith("Członkowie OSP"));
    QCOMPARE(m_database->count("Czlonkowie", "id=60"), 1);
    QCOMPARE(subRecordCount(Unit, 60), 8);
    QVERIFY(row(list, 60) >= 0);
}

void TestMembersPage::malformedDateDoesNotCutList()
{
    auto w = mainWindow(DatesUnit);
    // Made before the load, so the window the load opens is recorded and closed and the load can
    // go on.
    ModalCloser closer;
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    // Every member of the unit is listed, in surname order, though 32's birth date cannot be read.
    QCOMPARE(ids(list), (QList<int>{31, 32, 33, 34, 35}));
    QCOMPARE(w->statusPanel(2)->text(), QString("Zapisanych Członków: 5"));
    // Unreadable and blank birth dates leave the age empty. Member 34's day-first service start
    // does not stop its age.
    QCOMPARE(cell(list, 32, MemberRow::Age), QString());
    QCOMPARE(cell(list, 33, MemberRow::Age), QString());
    QCOMPARE(cell(list, 34, MemberRow::Age), QString("20 lat"));
    QCOMPARE(cell(list, 35, MemberRow::Age), QString("70 lat"));
    // 70 years is over 65, so even column 0 is red.
    QVERIFY(red(list, 35, 0));
    // The connection-test window offers the repair for the first member with such a date.
    QCOMPARE(closer.m_windows.size(), 1);
    const auto& seen = closer.m_windows.first();
    QCOMPARE(seen["class"], QString("TF_Net_Error"));
    QCOMPARE(seen["id_error"], QString("32"));
    QCOMPARE(seen["user_error"], QString("Bednarz Bartosz"));
    QCOMPARE(seen["czy_zamknac"], QString("0"));
    // The window asks not to end, hides GroupBox1 and shows napraw_blad, with the reader's error
    // text in Panel1.
    QCOMPARE(seen["GroupBox1"], QString("hidden"));
    QCOMPARE(seen["napraw_blad"], QString("visible"));
    QVERIFY2(seen["Panel1"].startsWith("Błąd: ") && seen["Panel1"].contains("is not a valid date"),
             qPrintable(seen["Panel1"]));
    // No wait cursor is left once the error window has closed.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestMembersPage::blankDatesAreNoError()
{
    // Blank birth and service dates give empty age and service-length cells and open no window.
    auto w = mainWindow(BlankDatesUnit);
    ModalCloser closer;
    gui::click(w->members, "Odswiez_czlonek");
    QCOMPARE(ids(gui::child<PageList>(w->members, "lista_czlonek")), (QList<int>{41, 42}));
    QCOMPARE(cell(gui::child<PageList>(w->members, "lista_czlonek"), 41, MemberRow::Age), QString());
    QCOMPARE(cell(gui::child<PageList>(w->members, "lista_czlonek"), 42, MemberRow::ServiceLength),
             QString());
    QCOMPARE(closer.m_windows.size(), 0);
}

void TestMembersPage::failedLoadOpensConnectionTest()
{
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 13);
    // Closes the hosted connection, so the next load fails.
    connections::closeHosted();
    ModalCloser closer;
    gui::click(w->members, "Odswiez_czlonek");
    // The members read last stay; the status says the list was not refreshed, never a count of 0.
    QCOMPARE(gui::child<PageList>(w->members, "lista_czlonek")->rowCount(), 13);
    QCOMPARE(w->statusPanel(2)->text(), ListView::notRefreshedText());
    QCOMPARE(closer.m_windows.size(), 1);
    QCOMPARE(closer.m_windows.first()["class"], QString("TF_Net_Error"));
    QVERIFY(closer.m_windows.first()["Panel1"].startsWith("Błąd: "));
    // No member is offered for repair: the id is empty and the repair button hidden.
    QCOMPARE(closer.m_windows.first()["id_error"], QString());
    QCOMPARE(closer.m_windows.first()["napraw_blad"], QString("hidden"));
    QVERIFY(gui::child<QFrame>(w, "Panel_Progress")->isHidden());
    QCOMPARE(w->progressBar()->value(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestMembersPage::mail()
{
    // The address has blanks around it, a +, a Polish letter in the domain and a ?cc= part; the
    // link must carry it trimmed and whole in its path.
    m_database->exec(insert({Unit, 80, "Zażółć", "Gęślą", "Członek czynny", "Kobieta", born(30), "2001-01-01",
                             "Strażak", "", " żaneta+osp@straż.pl?cc=x@y.pl "}));
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");

    // Without a selected row nothing happens.
    gui::child<QAction>(w->members, "wyslij_mail_czlonek")->trigger();
    QVERIFY(Launcher::calls().isEmpty());
    QVERIFY(Dialogs::shown().isEmpty());

    // Member 2 has no mail address: a message shows and nothing is launched.
    list->setCurrentRow(row(list, 2));
    gui::child<QAction>(w->members, "wyslij_mail_czlonek")->trigger();
    QVERIFY(Launcher::calls().isEmpty());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak adresu..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Na wybranego członka nie zarejestrowano żadnego adresu e-mail"));

    list->setCurrentRow(row(list, 80));
    gui::child<QAction>(w->members, "wyslij_mail_czlonek")->trigger();
    // A single open call is recorded, with the mailto link as its target.
    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().first();
    QCOMPARE(call.verb, QString("open"));
    const QUrl url(call.target);
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(QUrl::FullyDecoded), QString("żaneta+osp@straż.pl?cc=x@y.pl"));
    QVERIFY(!url.hasQuery());
    // The + stays as it is and ? becomes %3F, so the cc text is no query.
    QCOMPARE(url.toEncoded(), QByteArray("mailto:%C5%BCaneta+osp@stra%C5%BC.pl%3Fcc=x@y.pl"));
}

// "Statystyka członka" opens the callout statistics of the chosen member, and nothing without one.
void TestMembersPage::statisticsOfTheChosenMember()
{
    auto w = mainWindow();
    gui::click(w->members, "Odswiez_czlonek");
    QAction* a = w->findChild<QAction*>("stat_czlonek");
    QVERIFY(a);
    // gui::ModalCloser, not the one of this file, records the class and caption of each window it
    // closes.
    gui::ModalCloser closer;
    a->trigger();
    // With no current row the action opens no window.
    QVERIFY(closer.classes.isEmpty());
    PageList* list = gui::child<PageList>(w->members, "lista_czlonek");
    const int chosen = row(list, 1);
    list->setCurrentRow(chosen);
    a->trigger();
    QCOMPARE(closer.classes, QStringList{"TF_Sprzet_statystyki"});
    // The caption ends with the chosen row's surname and first name in square brackets.
    QCOMPARE(closer.captions.at(0), "Statystka wyjazdów - akcji dla członka: [" +
                                        list->text(chosen, MemberRow::Surname).toString() + " " +
                                        list->text(chosen, MemberRow::FirstName).toString() + "]");
    QVERIFY(Dialogs::shown().isEmpty());
}

// QTEST_MAIN creates the application and runs every test slot; the moc include supplies the
// Q_OBJECT code of a class defined in this .cpp.
QTEST_MAIN(TestMembersPage)
#include "tst_members_page.moc"
