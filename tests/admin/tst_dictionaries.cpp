/*
 * GUI tests for the dictionary window TF_Slowniki in its member-kinds mode, run against the hosted
 * database. The window first shows a loading page, then a list whose column 0 holds each row's id
 * and column 1 its trimmed text. The tests cover adding, renaming and deleting through the edit
 * panel, edits that meet changes made by another installation, administrator rights, query
 * failures, keys, type-ahead, and the producer's action-dictionary entry in the main window.
 * Before every test, init reseeds Rodzaje_straz with six kinds (two equal, one with outer blanks),
 * keeps their ids in m_ids, and sets the working state to an administrator with placeholder lists.
 * The helpers read stored rows in id order, so a new entry is expected at the end.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Slowniki.h"
#include "Frm_Zawody.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MembersPage.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "ToldNotifications.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

namespace {

using gui::child;
using gui::click;

// Key by key, as the user types; letters beyond ASCII travel as the text of their key event.
void typeKeys(QWidget* w, const QString& text)
{
    // ASCII characters go through keyClick; any other letter is sent with Key_unknown and the
    // character as the event's text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void type(QLineEdit* edit, const QString& text)
{
    // Focus comes first so the key events reach the edit; clearing makes the typed text replace
    // what the panel showed.
    edit->setFocus();
    edit->clear();
    typeKeys(edit, text);
}

const QString Czynny = QStringLiteral("Członek czynny");
const QString Honorowy = QStringLiteral("Członek honorowy");
// Leading and trailing blanks check that a kind is stored as typed but shown trimmed.
const QString Wspierajacy = QStringLiteral("  Członek wspierający ");
// Seeded twice, to test equal kinds.
const QString Mdp = QStringLiteral("MDP");
const QString Zenska = QStringLiteral("Żeńska drużyna");

const QString Refusal = QStringLiteral("Odmowa dostępu!");
const QString QueryError = QStringLiteral("Błąd zapytania...");

// Any failure aborts the whole run through qFatal, not just the current test; the result is the
// row's AUTO_INCREMENT id.
int addKind(const QVariant& text)
{
    QSqlQuery q(db::hosted());
    q.prepare(QStringLiteral("INSERT INTO Rodzaje_straz (Rodzaj) VALUES (:r)"));
    q.bindValue(QStringLiteral(":r"), text);
    if (!q.exec())
        qFatal("cannot add a member kind");
    return q.lastInsertId().toInt();
}

// The stored texts in the order of their ids.
QStringList storedKinds()
{
    // Ordering by id gives insertion order, so an added row is expected last and a renamed one in
    // place.
    QSqlQuery q(db::hosted());
    q.exec(QStringLiteral("SELECT Rodzaj FROM Rodzaje_straz ORDER BY id"));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QStringList storedActionKinds()
{
    QSqlQuery q(db::hosted());
    q.exec(QStringLiteral("SELECT Akcja FROM Akcje_slowniki ORDER BY id"));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Changes a row behind the window's back, as another installation would.
void setKind(int id, const QString& text)
{
    QSqlQuery q(db::hosted());
    q.prepare(QStringLiteral("UPDATE Rodzaje_straz SET Rodzaj=:r WHERE id=:id"));
    q.bindValue(QStringLiteral(":r"), text);
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        qFatal("cannot change a member kind");
}

// Matches column 1, the shown trimmed text, exactly; with equal texts the first row found is
// returned, and nullptr when none matches.
QTreeWidgetItem* rowOf(const TF_Slowniki& f, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        gui::child<QTreeWidget>(&f, "Lista")->findItems(text, Qt::MatchExactly, 1);
    return found.isEmpty() ? nullptr : found.first();
}

// A missing row aborts the run, since every caller depends on the selection.
void selectRow(TF_Slowniki& f, const QString& text)
{
    QTreeWidgetItem* row = rowOf(f, text);
    if (!row)
        qFatal("no row %s", qPrintable(text));
    gui::child<QTreeWidget>(&f, "Lista")->setCurrentItem(row);
}

// Gives an empty caption when no dialog was shown, so it can feed the QVERIFY2 messages safely.
QString lastCaption()
{
    return Dialogs::shown().isEmpty() ? QString() : Dialogs::shown().last().caption;
}

} // namespace

class TestDictionaries : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadsTheMemberKinds();
    void addsEntry_data();
    void addsEntry();
    void newKindReachesTheOpenLists();
    void renamesEntry_data();
    void renamesEntry();
    void renameMeetsAnotherInstallation_data();
    void renameMeetsAnotherInstallation();
    void deletesEntry_data();
    void deletesEntry();
    void onlyAdministratorsChangeEntries();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void keys();
    void typingJumpsToARow_data();
    void typingJumpsToARow();
    void producerEntry_data();
    void producerEntry();

private:
    // The window as the competition editor opens it, shown and past its first load.
    std::unique_ptr<TF_Slowniki> openWindow();
    // Opens the edit panel (a new entry, or the row with `row`'s text), types and presses OK.
    void save(TF_Slowniki& f, const QString& row, const QString& typed);

    // Stored text to id; for the two equal MDP rows it keeps the id of the later insert, because
    // the second assignment overwrites the first.
    QMap<QString, int> m_ids;
};

void TestDictionaries::initTestCase()
{
    // The program and its main window are started once for the whole test case and finished in
    // cleanupTestCase.
    startProgram("dictionaries");
    openMainWindow(Window::constructed(Hosted));
}

void TestDictionaries::cleanupTestCase()
{
    finishProgram();
}

void TestDictionaries::init()
{
    testenv::recordOutside();
    // Both dictionary tables are emptied before each test, so ids and counts start from the same
    // six rows.
    m_database->exec("DELETE FROM Rodzaje_straz");
    m_database->exec("DELETE FROM Akcje_slowniki");
    m_ids.clear();
    for (const QString& k : {Czynny, Honorowy, Wspierajacy, Mdp, Mdp, Zenska})
        m_ids[k] = addKind(k);
    // Every test starts as an administrator; onlyAdministratorsChangeEntries takes the rights away
    // itself.
    state().Czy_admin = 1;
    state().Uzytkownik = QStringLiteral("Administrator");
    // Placeholder lists let a test see whether the window rebuilt the member kinds and left the
    // action kinds alone.
    state().Lista_rodzajow_czlonkow = QStringList{QStringLiteral("z poprzedniego ładowania")};
    state().Lista_rodzajow_akcji = QStringList{QStringLiteral("Pożar")};
}

void TestDictionaries::cleanup()
{
    // A failure test may end without renaming the table back; the renamed copy is dropped, and an
    // empty table with the original columns is made when Rodzaje_straz is missing. init refills
    // it.
    m_database->exec("DROP TABLE IF EXISTS Rodzaje_straz_odlozone");
    QSqlQuery q(db::hosted());
    if (q.exec("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE() AND "
               "table_name='Rodzaje_straz'") &&
        q.next() && q.value(0).toInt() == 0)
        m_database->exec(
            "CREATE TABLE Rodzaje_straz (id INT NOT NULL AUTO_INCREMENT, Rodzaj VARCHAR(150) NULL, "
            "PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_polish_ci");
}

std::unique_ptr<TF_Slowniki> TestDictionaries::openWindow()
{
    auto f = std::make_unique<TF_Slowniki>(m_main.get());
    f->setTyp(TF_Slowniki::Kind::MemberKinds);
    f->show();
    // Waits up to 5 seconds for the switch from the loading page to the list page; a window that
    // never loads aborts the run.
    if (!QTest::qWaitFor(
            [&] {
                return gui::child<QStackedWidget>(f, "pages")->currentWidget() ==
                       gui::child<QWidget>(f, "listPage");
            },
            5000))
        qFatal("the dictionary window did not load");
    return f;
}

void TestDictionaries::save(TF_Slowniki& f, const QString& row, const QString& typed)
{
    // An empty row means a new entry rather than an edit.
    if (row.isEmpty()) {
        click(gui::child<QToolButton>(&f, "Nowy"));
    } else {
        selectRow(f, row);
        click(gui::child<QToolButton>(&f, "Edytuj"));
    }
    // QVERIFY here returns only from this helper, so the caller carries on after a failed check.
    QVERIFY(gui::child<QFrame>(&f, "Panel_edit")->isVisible());
    type(gui::child<QLineEdit>(&f, "Edit1"), typed);
    click(gui::child<QPushButton>(&f, "OK"));
}

void TestDictionaries::loadsTheMemberKinds()
{
    told::listen();
    told::notifications().clear();
    // The guard clears the accessibility listener whenever the test leaves, including after a
    // failed check.
    const auto quiet = qScopeGuard([] { accessible::setListener({}); });
    TF_Slowniki f(m_main.get());
    // Before show the title has no kind; after show it names the member kinds although setTyp was
    // never called.
    QCOMPARE(f.windowTitle(), QString("Słowniki: "));
    f.show();
    QCOMPARE(f.windowTitle(), QString("Słowniki: Rodzaje członków"));
    QCOMPARE(gui::child<QTreeWidget>(&f, "Lista")->headerItem()->text(1), QString("Rodzaje członków"));
    // Right after show the loading page is current; QTRY_COMPARE then waits for the list page.
    QCOMPARE(gui::child<QStackedWidget>(&f, "pages")->currentWidget(),
             gui::child<QWidget>(&f, "loadingPage"));
    QCOMPARE(child<QLabel>(&f, "loadingLabel")->text(), QString("Ładowanie danych. Proszę czekać..."));
    QTRY_COMPARE(gui::child<QStackedWidget>(&f, "pages")->currentWidget(),
                 gui::child<QWidget>(&f, "listPage"));

    // Ordered by the stored text (the leading blanks of one entry come first), shown trimmed.
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(&f, "Lista"), 1),
             QStringList({"Członek wspierający", Czynny, Honorowy, Mdp, Mdp, Zenska}));
    // Column 0 of the first row holds the id of the kind stored with blanks.
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(&f, "Lista"), 0).first(), QString::number(m_ids[Wspierajacy]));
    QCOMPARE(gui::child<QLabel>(&f, "StatusBar1")->text(), QString("Pozycji: 6"));
    // Read as it opened, the window had no rows: the count is told, and the rows have the focus.
    QCOMPARE(told::notifications(), QStringList{"Pozycji: 6"});
    QCOMPARE(f.focusWidget(), gui::child<QTreeWidget>(&f, "Lista"));
    // The working state's kinds: rebuilt, untrimmed, one per row.
    QCOMPARE(state().Lista_rodzajow_czlonkow, QStringList({Wspierajacy, Czynny, Honorowy, Mdp, Mdp, Zenska}));
    for (QWidget* w : std::initializer_list<QWidget*>{
             gui::child<QToolButton>(&f, "Nowy"), gui::child<QToolButton>(&f, "Edytuj"),
             gui::child<QToolButton>(&f, "Usun"), gui::child<QToolButton>(&f, "Odswiez")})
        QVERIFY(w->isEnabled());
    for (QAction* a : {gui::child<QAction>(&f, "Nowy1"), gui::child<QAction>(&f, "Edytuj1"),
                       gui::child<QAction>(&f, "Usun1")})
        QVERIFY(a->isEnabled());
    QCOMPARE(f.popup()->actions().last()->text(), QString(" Usuń [Del]"));
    QVERIFY(Dialogs::shown().isEmpty());

    // "Odśwież" reads the rows anew.
    addKind("Seniorzy");
    click(gui::child<QToolButton>(&f, "Odswiez"));
    QCOMPARE(gui::child<QLabel>(&f, "StatusBar1")->text(), QString("Pozycji: 7"));
    QVERIFY(state().Lista_rodzajow_czlonkow.contains("Seniorzy"));
}

void TestDictionaries::addsEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");      // Enter in the field instead of OK
    QTest::addColumn<QString>("refusal"); // caption of the refusing box, empty when stored
    QTest::addColumn<QString>("message");

    // Stored with its blanks; the row is found afterwards by its trimmed text.
    QTest::newRow("stored as typed") << "  Strażak senior " << false << ""
                                     << "";
    QTest::newRow("Enter saves") << "Ratownik" << true << ""
                                 << "";
    // Quotes and SQL must end up stored as one plain text, with the other rows untouched.
    QTest::newRow("quotes and SQL stay text")
        << "Drużyna \"Orły\"); DELETE FROM Rodzaje_straz; --" << false << ""
        << "";
    // The duplicate check ignores letter case, so this matches Członek honorowy.
    QTest::newRow("letter case of an entry") << "członek HONOROWY" << false << "Duplikat elementu"
                                             << "Wpisany element jest już zarejestrowany";
    // Blanks alone count as an empty field, and Enter is refused the same way as OK.
    QTest::newRow("blank") << "   " << true << "Wpisz dane..."
                           << "Nie mam czego zapisać. Nic w polu nie wpisano";
}

void TestDictionaries::addsEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, refusal);
    QFETCH(QString, message);
    const QStringList before = storedKinds();

    auto f = openWindow();
    click(gui::child<QToolButton>(f, "Nowy"));
    QCOMPARE(gui::child<QLabel>(f, "et_naglowek")->text(), QString("  Nowy element..."));
    // A new entry has no id until it is stored.
    QVERIFY(!f->entryId().has_value());
    QVERIFY(!gui::child<QTreeWidget>(f, "Lista")->isEnabled());
    QVERIFY(!gui::child<QFrame>(f, "ToolBar1")->isEnabled());
    auto* Edit1 = gui::child<QLineEdit>(f, "Edit1");
    QVERIFY(Edit1->hasFocus());
    // The field is pale yellow while editing and white again once saved.
    QCOMPARE(Edit1->palette().color(QPalette::Base), QColor(255, 255, 204));
    type(Edit1, typed);
    if (enter)
        QTest::keyClick(Edit1, Qt::Key_Return);
    else
        click(gui::child<QPushButton>(f, "OK"));

    if (!refusal.isEmpty()) {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, refusal);
        QCOMPARE(Dialogs::shown()[0].text, message);
        QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
        // On refusal nothing is stored and the panel keeps the typed text for another try.
        QCOMPARE(storedKinds(), before);
        QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isVisible());
        QCOMPARE(Edit1->text(), typed);
        return;
    }
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastCaption()));
    // The new text is appended last in id order, exactly as typed.
    QCOMPARE(storedKinds(), before + QStringList{typed});
    QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());
    QVERIFY(gui::child<QTreeWidget>(f, "Lista")->isEnabled());
    QVERIFY(gui::child<QFrame>(f, "ToolBar1")->isEnabled());
    // The list was read anew: the new row carries its id, and the working state its stored text.
    QTreeWidgetItem* row = rowOf(*f, typed.trimmed());
    QVERIFY(row);
    QSqlQuery newest(db::hosted());
    QVERIFY(newest.exec("SELECT MAX(id) FROM Rodzaje_straz") && newest.next());
    // The row's id must be the largest id in the table, showing that the list was read again after
    // the insert.
    QCOMPARE(row->text(0).toInt(), newest.value(0).toInt());
    QCOMPARE(gui::child<QLabel>(f, "StatusBar1")->text(), QString("Pozycji: 7"));
    QVERIFY(state().Lista_rodzajow_czlonkow.contains(typed));
    QCOMPARE(Edit1->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void TestDictionaries::newKindReachesTheOpenLists()
{
    // The members page's kind filter, already filled from the kinds, takes the new one too.
    auto* filter = m_main->members->findChild<QComboBox*>("cmb_rodzaj");
    QVERIFY(filter);
    // The filter starts filled with two kinds, so it is a list that already has items.
    filter->clear();
    filter->addItems({Czynny, Honorowy});

    TF_Zawody editor(m_main.get());
    auto* groups = child<QComboBox>(&editor, "cmb_grupa");
    const int groupsBefore = groups->count();
    // The first callable opens the dictionary from the competition editor's "odswiez" control; the
    // second works in the window while it is shown.
    QVERIFY(gui::whileShown<TF_Slowniki>([&] { click(&editor, "odswiez"); },
                                         [&](TF_Slowniki* f) {
                                             QCOMPARE(f->parent(), &editor);
                                             QCOMPARE(f->kind(), TF_Slowniki::Kind::MemberKinds);
                                             QTRY_COMPARE(
                                                 gui::child<QStackedWidget>(f, "pages")->currentWidget(),
                                                 gui::child<QWidget>(f, "listPage"));
                                             save(*f, QString(), "Drużyna młodzieżowa");
                                             QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());
                                         }));
    // The new kind is appended both to the editor's group list and to the members filter.
    QCOMPARE(groups->count(), groupsBefore + 1);
    QCOMPARE(groups->itemText(groupsBefore), QString("Drużyna młodzieżowa"));
    QCOMPARE(filter->count(), 3);
    QCOMPARE(filter->itemText(2), QString("Drużyna młodzieżowa"));

    // An empty filter stays empty: it fills itself from the kinds, the new one among them.
    filter->clear();
    QVERIFY(gui::whileShown<TF_Slowniki>([&] { openMemberKinds(m_main.get()); },
                                         [&](TF_Slowniki* f) {
                                             QTRY_COMPARE(
                                                 gui::child<QStackedWidget>(f, "pages")->currentWidget(),
                                                 gui::child<QWidget>(f, "listPage"));
                                             save(*f, QString(), "Oldboje");
                                         }));
    QCOMPARE(filter->count(), 0);
    QVERIFY(state().Lista_rodzajow_czlonkow.contains("Oldboje"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestDictionaries::renamesEntry_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("new name") << Honorowy << "Członek honorowy (zasłużony)"
                              << "";
    // Unlike adding, renaming to a case variant of another entry is accepted.
    QTest::newRow("letter case of another entry") << Zenska << "członek CZYNNY"
                                                  << "";
    // The row is found by its trimmed text, while the stored one keeps its blanks; the new blanks
    // are kept too.
    QTest::newRow("blanks kept") << "Członek wspierający"
                                 << " Wspierający  "
                                 << "";
    QTest::newRow("blank") << Honorowy << "  "
                           << "Wpisz dane...";
}

void TestDictionaries::renamesEntry()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    const QStringList before = storedKinds();
    // The blank-padded kind is shown trimmed, so its stored text is looked up to find its id.
    const QString stored = row == "Członek wspierający" ? Wspierajacy : row;
    const int id = m_ids[stored];

    auto f = openWindow();
    selectRow(*f, row);
    click(gui::child<QToolButton>(f, "Edytuj"));
    QCOMPARE(gui::child<QLabel>(f, "et_naglowek")->text(), QString("  Edycja elementu..."));
    QCOMPARE(f->entryId(), std::optional(id));
    QCOMPARE(gui::child<QLineEdit>(f, "Edit1")->text(), row);
    type(gui::child<QLineEdit>(f, "Edit1"), typed);
    click(gui::child<QPushButton>(f, "OK"));

    if (!refusal.isEmpty()) {
        QCOMPARE(lastCaption(), refusal);
        QCOMPARE(storedKinds(), before);
        QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isVisible());
        return;
    }
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastCaption()));
    QStringList after = before;
    // The rename replaces the text in place, so the order by id is unchanged.
    after[after.indexOf(stored)] = typed;
    QCOMPARE(storedKinds(), after);
    QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());
    QCOMPARE(gui::child<QTreeWidget>(f, "Lista")
                 ->findItems(QString::number(id), Qt::MatchExactly, 0)
                 .first()
                 ->text(1),
             typed.trimmed());
    QVERIFY(!state().Lista_rodzajow_czlonkow.contains(stored));
    // Exactly one occurrence: the old text was replaced rather than added to.
    QCOMPARE(state().Lista_rodzajow_czlonkow.count(typed), 1);
    QCOMPARE(gui::child<QLabel>(f, "StatusBar1")->text(), QString("Pozycji: 6"));
}

void TestDictionaries::renameMeetsAnotherInstallation_data()
{
    QTest::addColumn<QString>("elsewhere"); // "deleted", or the text another installation stored
    QTest::addColumn<int>("answer");        // to the overwrite question; -1 when none is asked
    QTest::addColumn<QString>("expected");  // stored afterwards; empty when the row is gone
    QTest::addColumn<bool>("panelOpen");

    // Deleted elsewhere: no question is asked and the panel stays open with the typed name.
    QTest::newRow("deleted meanwhile") << "deleted" << -1 << "" << true;
    // Changed elsewhere: answering 0 keeps the other text; answering 1 writes the typed one.
    QTest::newRow("changed meanwhile, keep theirs") << "Członek Honorowy" << 0 << "Członek Honorowy" << true;
    QTest::newRow("changed meanwhile, write ours") << "Członek Honorowy" << 1 << "Honorowi" << false;
    // When the other installation already stored the same text, the save goes through without a
    // question.
    QTest::newRow("same new text meanwhile") << "Honorowi" << -1 << "Honorowi" << false;
}

void TestDictionaries::renameMeetsAnotherInstallation()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(bool, panelOpen);
    const int id = m_ids[Honorowy];

    auto f = openWindow();
    selectRow(*f, Honorowy);
    click(gui::child<QToolButton>(f, "Edytuj"));
    type(gui::child<QLineEdit>(f, "Edit1"), "Honorowi");
    // The change is made after the panel opened and before OK, so the window meets it only at save
    // time.
    if (elsewhere == "deleted")
        m_database->exec(QString("DELETE FROM Rodzaje_straz WHERE id=%1").arg(id));
    else
        setKind(id, elsewhere);
    // An answer is queued only for rows where the overwrite question is expected.
    if (answer >= 0)
        Dialogs::queueAnswer(answer);
    click(gui::child<QPushButton>(f, "OK"));

    if (elsewhere == "deleted") {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Usunięty wpis"));
        QCOMPARE(Dialogs::shown()[0].text, QString("Wybrany element został usunięty z bazy"));
        QCOMPARE(Dialogs::shown()[0].windowKind, 2);
        QCOMPARE(m_database->count("Rodzaje_straz", "Rodzaj='Honorowi'"), 0);
    } else if (answer >= 0) {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, SaveGuard::QuestionCaption);
        QCOMPARE(Dialogs::shown()[0].text, SaveGuard::question(std::nullopt));
        // "No" keeps the typed name in the panel, and the question says so.
        QVERIFY2(Dialogs::shown()[0].text.endsWith("\r\nPrzy odpowiedzi „Nie” nic nie zostanie zapisane, a "
                                                   "wpisane tu dane zostaną w oknie."),
                 qPrintable(Dialogs::shown()[0].text));
        QCOMPARE(Dialogs::shown()[0].windowKind, 5);
    } else {
        QVERIFY(Dialogs::shown().isEmpty());
    }
    // BINARY is needed because the table's utf8mb4_polish_ci collation ignores case and would
    // match Członek honorowy and Członek Honorowy alike.
    if (!expected.isEmpty())
        QCOMPARE(
            m_database->count("Rodzaje_straz", QString("id=%1 AND BINARY Rodzaj='%2'").arg(id).arg(expected)),
            1);
    QCOMPARE(gui::child<QFrame>(f, "Panel_edit")->isVisible(), panelOpen);
    // With the panel open the typed name is still there; otherwise the renamed row keeps its id.
    if (panelOpen)
        QCOMPARE(gui::child<QLineEdit>(f, "Edit1")->text(), QString("Honorowi"));
    else
        QCOMPARE(rowOf(*f, "Honorowi")->text(0), QString::number(id));
}

void TestDictionaries::deletesEntry_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("onlyRow"); // the row is the last one left

    QTest::newRow("answered no") << Honorowy << 0 << false;
    // With two equal kinds only the selected one goes, and the state list loses one of its two
    // copies.
    QTest::newRow("one of two equal kinds") << Mdp << 1 << false;
    QTest::newRow("the last entry") << Zenska << 1 << true;
}

void TestDictionaries::deletesEntry()
{
    QFETCH(QString, row);
    QFETCH(int, answer);
    QFETCH(bool, onlyRow);
    if (onlyRow)
        m_database->exec(QString("DELETE FROM Rodzaje_straz WHERE id<>%1").arg(m_ids[row]));
    const QStringList before = storedKinds();

    auto f = openWindow();
    const QStringList kindsBefore = state().Lista_rodzajow_czlonkow;
    selectRow(*f, row);
    auto* Lista = gui::child<QTreeWidget>(f, "Lista");
    // The id is read from the selected row, since m_ids holds only one of the two MDP ids.
    const int id = Lista->currentItem()->text(0).toInt();
    Dialogs::queueAnswer(answer);
    click(gui::child<QToolButton>(f, "Usun"));

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Usunięcie pozycji..."));
    QCOMPARE(Dialogs::shown()[0].text, QString("Czy napewno chcesz usunąć zaznaczoną pozycję?"));
    QCOMPARE(Dialogs::shown()[0].windowKind, 4);
    // Any answer but 1 keeps the table, the list and the state as they were.
    if (answer != 1) {
        QCOMPARE(storedKinds(), before);
        QCOMPARE(Lista->topLevelItemCount(), before.size());
        QCOMPARE(state().Lista_rodzajow_czlonkow, kindsBefore);
        return;
    }
    QCOMPARE(m_database->count("Rodzaje_straz", QString("id=%1").arg(id)), 0);
    QCOMPARE(storedKinds().size(), before.size() - 1);
    QVERIFY(Lista->findItems(QString::number(id), Qt::MatchExactly, 0).isEmpty());
    QCOMPARE(gui::child<QLabel>(f, "StatusBar1")->text(), QString("Pozycji: %1").arg(before.size() - 1));
    QCOMPARE(state().Lista_rodzajow_czlonkow.count(row), kindsBefore.count(row) - 1);
    if (onlyRow) {
        QCOMPARE(Lista->topLevelItemCount(), 0);
        QCOMPARE(gui::child<QLabel>(f, "StatusBar1")->text(), QString("Pozycji: 0"));
    }
}

void TestDictionaries::onlyAdministratorsChangeEntries()
{
    // A user without administrator rights.
    state().Czy_admin = 0;
    state().Uzytkownik = QStringLiteral("jan");
    const QStringList before = storedKinds();
    auto f = openWindow();

    // The kinds are there to read, and nothing offers a change.
    QCOMPARE(gui::child<QTreeWidget>(f, "Lista")->topLevelItemCount(), 6);
    for (QWidget* w : std::initializer_list<QWidget*>{gui::child<QToolButton>(f, "Nowy"),
                                                      gui::child<QToolButton>(f, "Edytuj"),
                                                      gui::child<QToolButton>(f, "Usun")})
        QVERIFY(!w->isEnabled());
    for (QAction* a : {gui::child<QAction>(f, "Nowy1"), gui::child<QAction>(f, "Edytuj1"),
                       gui::child<QAction>(f, "Usun1")})
        QVERIFY(!a->isEnabled());
    QVERIFY(gui::child<QToolButton>(f, "Odswiez")->isEnabled());
    selectRow(*f, Honorowy);
    gui::child<QTreeWidget>(f, "Lista")->setFocus();
    // Enter, Delete and a double click on the row must open nothing and ask nothing.
    QTest::keyClick(gui::child<QTreeWidget>(f, "Lista"), Qt::Key_Return);
    QTest::keyClick(gui::child<QTreeWidget>(f, "Lista"), Qt::Key_Delete);
    QTest::mouseDClick(gui::child<QTreeWidget>(f, "Lista")->viewport(), Qt::LeftButton, {},
                       gui::child<QTreeWidget>(f, "Lista")
                           ->visualItemRect(gui::child<QTreeWidget>(f, "Lista")->currentItem())
                           .center());
    QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());
    QVERIFY(Dialogs::shown().isEmpty());

    // A path around the disabled buttons is refused too.
    emit gui::child<QToolButton>(f, "Nowy")->clicked();
    QCOMPARE(lastCaption(), Refusal);
    QVERIFY(Dialogs::shown().last().text.endsWith("Baza danych Kestrov"));
    QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());

    // Rights taken away while the panel is open: the save is refused.
    state().Czy_admin = 1;
    emit gui::child<QToolButton>(f, "Nowy")->clicked();
    type(gui::child<QLineEdit>(f, "Edit1"), "Seniorzy");
    state().Czy_admin = 0;
    // Cleared so lastCaption refers to the box raised by OK.
    Dialogs::clearShown();
    click(gui::child<QPushButton>(f, "OK"));
    QCOMPARE(lastCaption(), Refusal);
    QCOMPARE(storedKinds(), before);

    // The producer entry is refused before it asks.
    Dialogs::clearShown();
    // Only one dialog: the refusal comes before any input box.
    Add_dictionaryClick(m_main.get());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(lastCaption(), Refusal);
    QVERIFY(storedActionKinds().isEmpty());
}

void TestDictionaries::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("typed");

    // 151 characters exceed the VARCHAR(150) column, so the insert itself fails; this is the one
    // row that keeps the table.
    QTest::newRow("new text too long") << "add" << QString(151, QChar(u'ż'));
    QTest::newRow("add, table missing") << "add"
                                        << "Seniorzy";
    QTest::newRow("rename, table missing") << "rename"
                                           << "Seniorzy";
    QTest::newRow("delete, table missing") << "delete"
                                           << "";
    QTest::newRow("refresh, table missing") << "refresh"
                                            << "";
}

void TestDictionaries::failuresChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, typed);

    auto f = openWindow();
    const QStringList rowsBefore = gui::rows(gui::child<QTreeWidget>(f, "Lista"));
    const QStringList kindsBefore = state().Lista_rodzajow_czlonkow;
    const QStringList storedBefore = storedKinds();
    // For the other rows the table is moved away so that every query fails.
    if (typed.size() <= 150)
        m_database->exec("RENAME TABLE Rodzaje_straz TO Rodzaje_straz_odlozone");

    if (operation == "add" || operation == "rename") {
        if (operation == "rename")
            selectRow(*f, Honorowy);
        click(operation == "add" ? gui::child<QToolButton>(f, "Nowy") : gui::child<QToolButton>(f, "Edytuj"));
        type(gui::child<QLineEdit>(f, "Edit1"), typed);
        click(gui::child<QPushButton>(f, "OK"));
        // The panel stays open with the input for another try.
        QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isVisible());
        QCOMPARE(gui::child<QLineEdit>(f, "Edit1")->text(), typed);
    } else if (operation == "delete") {
        selectRow(*f, Honorowy);
        Dialogs::queueAnswer(1);
        click(gui::child<QToolButton>(f, "Usun"));
    } else {
        click(gui::child<QToolButton>(f, "Odswiez"));
    }

    // The error box is the last dialog, after the delete question in the delete case.
    const Dialogs::Shown& error = Dialogs::shown().last();
    QCOMPARE(error.caption, QueryError);
    QCOMPARE(error.windowKind, 2);
    QVERIFY(error.text.startsWith("Wystąpił niespodziewany błąd: \r\n"));
    QCOMPARE(gui::rows(gui::child<QTreeWidget>(f, "Lista")), rowsBefore);
    QCOMPARE(state().Lista_rodzajow_czlonkow, kindsBefore);
    // The table is moved back before the final check; if an earlier check fails, cleanup restores
    // it.
    if (typed.size() <= 150)
        m_database->exec("RENAME TABLE Rodzaje_straz_odlozone TO Rodzaje_straz");
    QCOMPARE(storedKinds(), storedBefore);
}

void TestDictionaries::keys()
{
    auto f = openWindow();
    QWidget* list = gui::child<QTreeWidget>(f, "Lista");
    selectRow(*f, Honorowy);
    list->setFocus();

    // Enter opens the selected row, Escape closes only the panel.
    QTest::keyClick(list, Qt::Key_Return);
    auto* Panel_edit = gui::child<QFrame>(f, "Panel_edit");
    QVERIFY(Panel_edit->isVisible());
    auto* Edit1 = gui::child<QLineEdit>(f, "Edit1");
    QCOMPARE(Edit1->text(), Honorowy);
    QTest::keyClick(Edit1, Qt::Key_Escape);
    QVERIFY(Panel_edit->isHidden());
    QVERIFY(f->isVisible());
    QVERIFY(list->isEnabled());

    // "Anuluj" does the same; nothing was written.
    click(gui::child<QToolButton>(f, "Nowy"));
    type(Edit1, "Seniorzy");
    click(gui::child<QPushButton>(f, "Anuluj"));
    QVERIFY(Panel_edit->isHidden());
    // Cancelling wrote nothing to the table.
    QCOMPARE(m_database->count("Rodzaje_straz", "Rodzaj='Seniorzy'"), 0);

    // Delete asks about the selected row.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(lastCaption(), QString("Usunięcie pozycji..."));
    QCOMPARE(gui::child<QTreeWidget>(f, "Lista")->topLevelItemCount(), 6);

    // F1 and "Pomoc" open the dictionaries' help page (missing in this program folder).
    Dialogs::clearShown();
    QTest::keyClick(list, Qt::Key_F1);
    click(gui::child<QToolButton>(f, "Pomoc"));
    // One box from F1 and one from the button, both reporting the missing help application.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji..."));
    QCOMPARE(Dialogs::shown()[1].caption, QString("Brak aplikacji..."));

    // Escape without the panel closes the window; so does "Zamknij".
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(f->isHidden());
    // Escape closes the window as a rejected dialog.
    QCOMPARE(f->result(), int(QDialog::Rejected));
    f->show();
    click(gui::child<QToolButton>(f, "Zamknij"));
    QVERIFY(f->isHidden());
}

void TestDictionaries::typingJumpsToARow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected"); // empty: the selection stays where it was

    // Matching ignores case, Polish letters included.
    QTest::newRow("small letter") << "m" << Mdp;
    // Row 0 already starts with C and stays the match; the search does not move on to Członek
    // czynny.
    QTest::newRow("capital letter") << "C"
                                    << "Członek wspierający";
    QTest::newRow("Polish letter") << "ż" << Zenska;
    QTest::newRow("letter without a row") << "q"
                                          << "";
}

void TestDictionaries::typingJumpsToARow()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    // Sixty rows sorted between Honorowy and MDP make the list long enough to scroll; none starts
    // with a tested letter.
    for (int i = 0; i < 60; ++i)
        addKind(QString("Kategoria %1").arg(i, 2, 10, QLatin1Char('0')));
    auto f = openWindow();
    // A small window makes the list scroll.
    f->resize(580, 300);
    QTreeWidget* list = gui::child<QTreeWidget>(f, "Lista");
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();

    typeKeys(list, typed);
    // With no match the selection stays on row 0.
    if (selected.isEmpty()) {
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        return;
    }
    QCOMPARE(list->currentItem()->text(1), selected);
    QVERIFY(list->currentItem()->isSelected());
    // The row stands 50 pixels below the top when the list can scroll so far.
    const int top = list->visualItemRect(list->currentItem()).top();
    const QScrollBar* bar = list->verticalScrollBar();
    // Exactly 50 pixels from the top, unless the list is scrolled to its top or bottom and cannot
    // place the row there.
    QVERIFY2(top == 50 || (bar->value() == 0 && top < 50) || bar->value() == bar->maximum(),
             qPrintable(QString::number(top)));
    QVERIFY(gui::child<QFrame>(f, "Panel_edit")->isHidden());
}

void TestDictionaries::producerEntry_data()
{
    QTest::addColumn<QVariant>("answer"); // the input box's text; invalid for "Cancel"
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("trimmed and stored")
        << QVariant("  Pożar wewnętrzny \"A\" ") << QStringList{"Pożar wewnętrzny \"A\""};
    QTest::newRow("blank does nothing") << QVariant("   ") << QStringList();
    QTest::newRow("cancel does nothing") << QVariant() << QStringList();
}

void TestDictionaries::producerEntry()
{
    QFETCH(QVariant, answer);
    QFETCH(QStringList, stored);
    // Marks the program as connected.
    state().Polaczono = 1;
    // The about box's producer view shows the entry in the "Słowniki" menu.
    auto* entry = m_main->findChild<QAction*>("Add_dictionary");
    QVERIFY(entry);
    // Shown as the about box's producer view would show it; the menu holding it must then be
    // visible.
    entry->setVisible(true);
    QVERIFY(m_main->findChild<QMenu*>("Sowniki1")->menuAction()->isVisible());
    if (answer.isValid())
        Dialogs::queueAnswer(answer);

    entry->trigger();
    // Hidden again so the next row starts as the program would.
    entry->setVisible(false);

    QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::InputBox);
    QCOMPARE(Dialogs::shown().first().caption, QString("Wpisz słownik"));
    QCOMPARE(Dialogs::shown().first().text, QString("Wpisz w polu nowy słownik akcji"));
    // Action kinds are stored trimmed, quotes kept; a blank answer or a cancel stores nothing.
    QCOMPARE(storedActionKinds(), stored);
    if (stored.isEmpty()) {
        QCOMPARE(Dialogs::shown().size(), 1);
    } else {
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown()[1].caption, QString(" Nowy słownik"));
        QCOMPARE(Dialogs::shown()[1].text, QString("Dodano nowy słownik"));
        QCOMPARE(Dialogs::shown()[1].icon, QMessageBox::Information);
    }
    // The running program's action kinds stay as they were loaded.
    QCOMPARE(state().Lista_rodzajow_akcji, QStringList{"Pożar"});
}

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
