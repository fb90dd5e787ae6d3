/*
 * Drives the unit editor form (TF_Jednostka) through its four modes against a test MySQL database
 * and a fresh program folder per test. The modes are registration of the managing account (R0),
 * editing that account (R1), creating a unit (NN) and editing a unit (NE). Each test empties the
 * shared tables, sets up rows and rights, and then either reaches the form through the main
 * window, where gui::NextModal runs a callback while the modal form is open, or opens it
 * non-modally with openForm and works it directly. Results are read back through a reader
 * connection of the test's own, through the working state returned by state(), and through the
 * dialogs that Dialogs records. Answers queued with Dialogs::queueAnswer are used by the next
 * dialog. cleanup drops the triggers some tests create to make a write fail, so they never leak
 * into the next test.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Jednostka.h"
#include "Frm_Jednostki_OSP.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "Passwords.h"
#include "SaveGuard.h"
#include "TestEnv.h"
#include "UnitSwitch.h"
#include "WorkingState.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using gui::child;

// Expected text of the main window's Panel_Head label while no unit is active; it is compared
// verbatim, leading blanks included.
const QString NoUnit = QStringLiteral("      Aktywna Jednostka OSP: BRAK");
// The program joins the lines of its messages with carriage return and line feed, so expected
// message texts are built with this.
const QString CRLF = QStringLiteral("\r\n");
// Name of the connection opened once in initTestCase; row, value and insertAccount read and write
// through it, so they keep working after a main window has closed the program's connections.
const QString ReaderConnection = QStringLiteral("tst_unit_editor_reader");
// Seventeen flags in the order rowRights reads the columns and stateRights builds its list; a
// full-rights user row must match it entry for entry.
const QList<int> FullRights = {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0};
// The background that the form's validation gives a required field left empty.
const QColor Red(255, 0, 0);

// The values of a form as a user types them.
struct Entry
{
    // Brace-initialised Entry values passed to fill rely on this member order, from name through
    // password.
    QString name, street, postalCode, town, tel, mail, nip, userName, password;
};

// Postal code and tax number are given as bare digits; the tests expect them stored as "22-335"
// and "526-025-02-74", so the form's input masks add the separators. The empty user name is never
// typed, because in registration the user field is disabled.
const Entry Municipality{"Gmina Żółkiewka",  "ul. Długa 1", "22335", "Żółkiewka",   "84 111 22 33",
                         "gmina@example.pl", "5260250274",  "",      "Tajne#hasło1"};

// Reads the test database on a connection of its own, so the checks do not depend on the
// program's connections (a closing main window shuts those).
QSqlRecord row(const QString& sql)
{
    // Uses the reader connection rather than db::local or the program's MySQL connection.
    QSqlQuery q(QSqlDatabase::database(ReaderConnection));
    // A failing check query ends the whole test program instead of failing one test, so a wrong
    // check cannot pass silently.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Only the first row is returned; no row gives an empty record, which the callers test with
    // isEmpty.
    return q.next() ? q.record() : QSqlRecord();
}

// First column of the first row, or an invalid QVariant when there is no row; toInt then yields 0.
QVariant value(const QString& sql)
{
    const QSqlRecord r = row(sql);
    return r.isEmpty() ? QVariant() : r.value(0);
}

// Reads the seventeen rights columns of a Users row in the fixed order of FullRights; the names
// are passed exactly as the table spells them, letter case included.
QList<int> rowRights(const QSqlRecord& r)
{
    QList<int> out;
    for (const char* c :
         {"Cz_Add", "Cz_Edt", "Cz_Del", "Cz_RO", "Cz_LOCK", "Ak_Add", "Ak_Edt", "Ak_Del", "Ak_RO", "Ak_LOCK",
          "SP_Add", "SP_Edt", "Sp_Del", "Sp_RO", "Sp_LOCK", "Cz_Lock_Data", "Sp_Lock_Data"})
        out.append(r.value(QLatin1String(c)).toInt());
    return out;
}

// The same order as rowRights but taken from the working state. The last two entries have no
// counterpart in the state and are always 0, which is why 15-entry lists are compared after
// appending QList<int>(2, 0).
QList<int> stateRights()
{
    return {state().Cz_Add,
            state().Cz_Edt,
            state().Cz_Del,
            state().Cz_RO,
            state().Cz_LOCK,
            state().Ak_Add,
            state().Ak_Edt,
            state().Ak_Del,
            state().Ak_RO,
            state().Ak_LOCK,
            state().Sp_Add,
            state().Sp_Edt,
            state().Sp_Del,
            state().Sp_RO,
            state().Sp_LOCK,
            0,
            0};
}

// Writes the first fifteen values into the working state; r must hold at least fifteen entries,
// because QList::at asserts on a shorter list.
void setStateRights(const QList<int>& r)
{
    int* fields[] = {&state().Cz_Add, &state().Cz_Edt, &state().Cz_Del, &state().Cz_RO, &state().Cz_LOCK,
                     &state().Ak_Add, &state().Ak_Edt, &state().Ak_Del, &state().Ak_RO, &state().Ak_LOCK,
                     &state().Sp_Add, &state().Sp_Edt, &state().Sp_Del, &state().Sp_RO, &state().Sp_LOCK};
    for (int i = 0; i < 15; ++i)
        *fields[i] = r.at(i);
}

// Opens the local file only if it is not open yet and leaves it open; cleanup and the tests close
// it. A null result is what the tests expect when nothing was registered.
QVariant installationAccount()
{
    if (!db::local().isOpen())
        connections::openLocal();
    return Sql(db::local(), "SELECT HEAD_ID FROM KSTV_Key WHERE id=1").scalar();
}

// Changes only an existing row with id 1 of KSTV_Key. QVERIFY inside a void helper returns from
// the helper alone, so the caller carries on after a failed open.
void setInstallationAccount(const QVariant& headId)
{
    QVERIFY(connections::openLocal());
    Sql(db::local(), "UPDATE KSTV_Key SET HEAD_ID=:h WHERE id=1").bind(":h", headId).exec();
    connections::closeLocal();
}

// Three names read the working state rather than a widget; any other name must be a QLabel child
// of the main window, because the result of findChild is dereferenced unchecked.
QString mainText(TForm1& w, const char* name)
{
    const QString n = QLatin1String(name);
    if (n == QLatin1String("nazwa"))
        return state().nazwa;
    if (n == QLatin1String("NIP"))
        return state().NIP;
    if (n == QLatin1String("HEAD_ID"))
        return state().HEAD_ID;
    return w.findChild<QLabel*>(n)->text();
}

// Types as the user does, so masks and change signals see the keys. Unlike gui::type it leaves the
// focus where it is, so the form's checks on leaving a field run only where a test moves the focus,
// and it types letters outside Latin-1 (Polish names) as text.
void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Puts the cursor at the start so that a masked field fills from its first position.
    e->setCursorPosition(0);
    for (const QChar c : text) {
        // ASCII characters go through QTest::keyClick with their character code.
        if (c.unicode() < 128) {
            QTest::keyClick(e, char(c.unicode()));
            continue;
        }
        // Any other character is sent as a bare key press with Qt::Key_unknown that carries the
        // letter as its text, which a QLineEdit inserts; no key release follows.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

// Types only into fields that are enabled, writable and visible, so one Entry serves every mode:
// in registration the disabled Nazwa_User keeps "Administrator", and in the edit modes the hidden
// Haslo stays empty.
void fill(TF_Jednostka* f, const Entry& w)
{
    const std::pair<const char*, QString> fields[] = {
        {"nazwa", w.name},    {"Ulica", w.street}, {"kod", w.postalCode}, {"Miasto", w.town},
        {"tel", w.tel},       {"mail", w.mail},    {"NIP", w.nip},        {"Nazwa_User", w.userName},
        {"Haslo", w.password}};
    for (const auto& [name, text] : fields) {
        QLineEdit* e = child<QLineEdit>(f, name);
        if (e->isEnabled() && !e->isReadOnly() && !e->isHidden())
            type(e, text);
    }
    // Leaving the postal code looks up its town; the test's town stands.
    QVERIFY(gui::leave(child<QLineEdit>(f, "kod"), child<QLineEdit>(f, "Miasto")));
    child<QLineEdit>(f, "Miasto")->setText(w.town);
}

// The field background the form paints: light yellow while focused, Red when a required field is
// empty, grey for the read-only tax number.
QColor base(QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// The text colour of a label of the form; the label must exist, because the result of findChild is
// dereferenced unchecked.
QColor labelColour(QWidget* form, const char* label)
{
    return form->findChild<QLabel*>(QLatin1String(label))->palette().color(QPalette::WindowText);
}

// Null when no dialog was recorded, so the QVERIFY2 messages can print the text of the last dialog
// or nothing.
const Dialogs::Shown* lastShown()
{
    return Dialogs::shown().isEmpty() ? nullptr : &Dialogs::shown().last();
}

} // namespace

// Each slot is a Qt Test case; init and cleanup run around every one of them, and the _data slots
// supply rows to the case of the same name.
class TestUnitEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunRegistersTheAccountAndTheNextStartLoadsIt();
    void failedRegistrationLeavesNothingAndKeepsTheFormOpen();
    void registrationWaitsForAWritableLocalFile();
    void registrationRestoresAMissingIdentifierRow();
    void editsTheAccountWithoutSwitchingTheUnit();
    void failedAccountEditChangesNothing();
    void savedOrDeletedElsewhere_data();
    void savedOrDeletedElsewhere();
    void createsUnit_data();
    void createsUnit();
    void firstUnitRightAfterRegistering();
    void unitCreationRefused_data();
    void unitCreationRefused();
    void editsUnit();
    void editNeedsTheAdministrator_data();
    void editNeedsTheAdministrator();
    void mailChangeIsLogged_data();
    void mailChangeIsLogged();
    void validation_data();
    void validation();
    void leavingNip_data();
    void leavingNip();
    void postalCodeFillsTown_data();
    void postalCodeFillsTown();
    void keysAndCancel_data();
    void keysAndCancel();
    void focusColoursAndEnter();

private:
    // Shadows QObject::connect inside the class. It opens both connections and loads the data
    // without running the main window's start-up, so the tests can open the form at once.
    void connect(TForm1& w);
    // Shows the main window and runs its start-up; the callback, if given, runs while the
    // registration form is open.
    void runStartup(TForm1& w, const std::function<void(TF_Jednostka*)>& onEditorShown = {});
    // Adds a managing-account row through the reader connection with fixed address data, an empty
    // telephone and an optional province.
    void insertAccount(int id, const QString& name, const QVariant& province = QVariant());
    // Adds a unit under the account head and returns its id_osp.
    int insertUnit(const QString& nipId, int head, const QString& name);
    // Builds the form in one of the modes R0, R1, NN or NE.
    std::unique_ptr<TF_Jednostka> openForm(TForm1& w, const QString& mode);

    // Created once in initTestCase and kept for the whole run; init empties its tables before
    // every test.
    std::unique_ptr<testenv::Database> m_database;
    // A new program folder for every test, released in cleanup.
    std::unique_ptr<testenv::ProgramFolder> m_folder;
};

void TestUnitEditor::initTestCase()
{
    // Ending the program closes the main window; the test program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    // One database, named after this test program, serves every test case.
    m_database = std::make_unique<testenv::Database>("unit_editor");
    // The reader reaches the test server over its Unix socket as root and stays open across all
    // tests.
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), ReaderConnection);
    reader.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + testenv::testSocket());
    reader.setUserName(QStringLiteral("root"));
    reader.setDatabaseName(m_database->name());
    QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
}

void TestUnitEditor::init()
{
    // Runs before the tables are emptied, at the start of every test.
    testenv::recordOutside();
    // Every test starts with no account, unit, user or log row.
    for (const char* table : {"Jednostki_Head", "Jednostka_OSP", "Users", "Logi"})
        m_database->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Registration takes the next account id from this counter: a counter of 6 makes the new
    // account 7, whatever ids Jednostki_Head already holds.
    m_database->exec("UPDATE MAX_ID SET Head_ID=0 WHERE id=1");
    m_folder = std::make_unique<testenv::ProgramFolder>();
    // Points the fresh program folder at the test database, so the program's own connections reach
    // the same tables the checks read.
    m_folder->useDatabase(m_database->name());
}

void TestUnitEditor::cleanup()
{
    // Triggers created by a test to make an insert or update fail; IF EXISTS makes this a no-op
    // when the test created none.
    m_database->exec("DROP TRIGGER IF EXISTS odmowa_users");
    m_database->exec("DROP TRIGGER IF EXISTS odmowa_konta");
    // installationAccount may have left the local file open, so it is closed before the folder
    // that holds it is released.
    connections::closeLocal();
    m_folder.reset();
}

void TestUnitEditor::connect(TForm1& w)
{
    // Both connection steps must succeed before the data is loaded; a failed QVERIFY returns from
    // this helper only, not from the test.
    QVERIFY(w.Polaczenie_do_bazy_JET());
    QVERIFY(w.Polaczenie_do_MySQL());
    w.Ladowanie_danych();
}

void TestUnitEditor::runStartup(TForm1& w, const std::function<void(TF_Jednostka*)>& onEditorShown)
{
    // The spy exists before show and FormActivate, so an emission during FormActivate is still
    // counted.
    QSignalSpy finished(&w, &TForm1::startupFinished);
    // Takes over the next modal TF_Jednostka and runs the callback while it is open; the returned
    // handle records whether it was shown.
    const auto editor = gui::NextModal::of<TF_Jednostka>([&](TF_Jednostka* f) {
        if (onEditorShown)
            onEditorShown(f);
    });
    // Later steps of the start-up (login, unit list) are not what this test is about.
    gui::ModalCloser others({"TF_Jednostka"});
    // The window is shown before FormActivate runs the start-up.
    w.show();
    w.FormActivate();
    // Passes when the signal arrives within sixty seconds or was already counted by the time the
    // wait returns.
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    // Without a callback the form must not have appeared; this is how a second start proves it
    // loaded the registered account instead of asking to register again.
    QCOMPARE(editor->shown(), bool(onEditorShown));
}

void TestUnitEditor::insertAccount(int id, const QString& name, const QVariant& province)
{
    QSqlQuery q(QSqlDatabase::database(ReaderConnection));
    q.prepare("INSERT INTO Jednostki_Head (ID, Head_ID, Int_Head_ID, Nazwa, Haslo, Adres, Kod, Miasto, NIP, "
              "e_mail, "
              "tel, Wojewodztwo) VALUES (:id, :id2, :id3, :n, :h, 'ul. Polna 2', '22-335', 'Żółkiewka', "
              "'526-025-02-74', 'gmina@example.pl', NULL, :w)");
    q.bindValue(":id", id);
    q.bindValue(":id2", id);
    q.bindValue(":id3", id);
    q.bindValue(":n", name);
    // The password is stored hashed, as the program stores it;
    // editsTheAccountWithoutSwitchingTheUnit checks that an edit leaves this hash unchanged.
    q.bindValue(":h", passwords::hash("stare-hasło"));
    // Without a province, a null QVariant of string type binds SQL NULL; the account edit must
    // open such a row with the default province.
    q.bindValue(":w", province.isValid() ? province : QVariant(QMetaType::fromType<QString>()));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

int TestUnitEditor::insertUnit(const QString& nipId, int head, const QString& name)
{
    // The values are placed into the SQL text with arg: %1 the bare tax number, %2 the head, %3
    // the name, %4 the dashed number. The password column holds a fixed text that editsUnit checks
    // is left as it is.
    m_database->exec(
        QString("INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Adres, Kod, Miasto, NIP, e_mail, tel, "
                "Wojewodztwo, Haslo) VALUES ('%1', %2, '%3', 'ul. Remizowa 5', '05-092', 'Łomianki', "
                "'%4', 'osp@example.pl', '22 751 00 00', 'MAZOWIECKIE', 'hash-jednostki')")
            .arg(nipId)
            .arg(head)
            .arg(name, nipId.left(3) + "-" + nipId.mid(3, 3) + "-" + nipId.mid(6, 2) + "-" + nipId.mid(8)));
    // Returns 0 when no row has that tax number.
    return value(QString("SELECT id_osp FROM Jednostka_OSP WHERE NIP_ID='%1'").arg(nipId)).toInt();
}

// The form in a mode, filled as its opener does, shown but not modal.
std::unique_ptr<TF_Jednostka> TestUnitEditor::openForm(TForm1& w, const QString& mode)
{
    // The main window is the parent; the unique_ptr destroys the form at the end of the test,
    // while the window still exists.
    auto form = std::make_unique<TF_Jednostka>(&w);
    // R0 prepares registration with no id, R1 edits the account whose id is in the working state,
    // NN prepares a new unit, and any other mode edits the unit with the smallest id_osp.
    if (mode == "R0")
        form->prepareAccount(QString());
    else if (mode == "R1")
        form->prepareAccount(state().HEAD_ID);
    else if (mode == "NN")
        form->prepareNewUnit(QString());
    else if (!form->prepareUnitEdit(value("SELECT MIN(id_osp) FROM Jednostka_OSP").toInt()))
        qFatal("no unit to edit");
    // Shown rather than executed, so show returns at once and the test drives the open form.
    form->show();
    return form;
}

void TestUnitEditor::firstRunRegistersTheAccountAndTheNextStartLoadsIt()
{
    // Another installation's account and a counter ahead of the table: the id comes from the counter.
    insertAccount(3, "Inna gmina");
    // The counter is ahead of the table's highest id (3), so the new account must get 7.
    m_database->exec("UPDATE MAX_ID SET Head_ID=6 WHERE id=1");
    {
        // The block destroys the first window before the second start-up, as a program restart
        // would.
        TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
        QString caption, label, province, userName;
        bool userEnabled = true, passwordShown = false;
        // The values are read before fill changes anything, so they show how the form opens for a
        // first registration.
        runStartup(w, [&](TF_Jednostka* f) {
            caption = f->windowTitle();
            label = gui::child<QLabel>(f, "Label1")->text();
            province = gui::child<QComboBox>(f, "cmb_woj")->currentText();
            userName = gui::child<QLineEdit>(f, "Nazwa_User")->text();
            userEnabled = gui::child<QLineEdit>(f, "Nazwa_User")->isEnabled();
            passwordShown = gui::child<QLineEdit>(f, "Haslo")->isVisible();
            fill(f, Municipality);
            // Chosen after fill, which does not touch the province box.
            gui::child<QComboBox>(f, "cmb_woj")->setCurrentText("LUBELSKIE");
            // The screenshot is taken at the form's natural size.
            f->resize(f->sizeHint());
            testenv::screenshot(f, "unit-editor-registration");
            // Saving closes the modal form, which lets runStartup go on.
            QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
        });
        QCOMPARE(caption, QString("Zarządca OSP - Rejestracja"));
        QCOMPARE(label, caption);
        QCOMPARE(province, QString("KUJAWSKO-POMORSKIE"));
        QCOMPARE(userName, QString("Administrator"));
        QVERIFY(!userEnabled);
        QVERIFY(passwordShown);
        // Any dialog during registration fails the test and prints the text of the last one.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));

        const QSqlRecord a = row("SELECT * FROM Jednostki_Head WHERE ID=7");
        QVERIFY(!a.isEmpty());
        QCOMPARE(a.value("Head_ID").toInt(), 7);
        QCOMPARE(a.value("Int_Head_ID").toInt(), 7);
        QCOMPARE(a.value("Nazwa").toString(), Municipality.name);
        QCOMPARE(a.value("Adres").toString(), Municipality.street);
        QCOMPARE(a.value("Kod").toString(), QString("22-335"));
        QCOMPARE(a.value("NIP").toString(), QString("526-025-02-74"));
        QCOMPARE(a.value("e_mail").toString(), Municipality.mail);
        QCOMPARE(a.value("tel").toString(), Municipality.tel);
        QCOMPARE(a.value("Wojewodztwo").toString(), QString("LUBELSKIE"));
        // The registration date is today, and the last-login date starts equal to it.
        QCOMPARE(a.value("Data_rej").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(a.value("d_ost_log").toString(), a.value("Data_rej").toString());
        // The stored password is a hash that verifies against the typed one, never the typed text
        // itself.
        QVERIFY(a.value("Haslo").toString() != Municipality.password);
        QVERIFY(passwords::verify(a.value("Haslo").toString(), Municipality.password));
        // The counter has moved to the id it handed out.
        QCOMPARE(value("SELECT Head_ID FROM MAX_ID WHERE id=1").toInt(), 7);

        // Registration creates exactly one user: the account's Administrator, with version "R" and
        // the bare tax number as NIP_ID.
        QCOMPARE(m_database->count("Users"), 1);
        const QSqlRecord u = row("SELECT * FROM Users");
        QCOMPARE(u.value("Nazwa").toString(), QString("Administrator"));
        QCOMPARE(u.value("Head_ID").toInt(), 7);
        QCOMPARE(u.value("Czy_admin").toInt(), 1);
        QCOMPARE(u.value("User_Wersja").toString(), QString("R"));
        QCOMPARE(u.value("NIP_ID").toString(), QString("5260250274"));
        QCOMPARE(rowRights(u), FullRights);
        QVERIFY(passwords::verify(u.value("Haslo").toString(), Municipality.password));

        // The local file records the new id, which is what the next start reads.
        QCOMPARE(installationAccount().toInt(), 7);
        QCOMPARE(state().HEAD_ID, QString("7"));
        QCOMPARE(state().Polaczono, 1);
        QCOMPARE(state().Dane_jednostki, 1);
        QCOMPARE(mainText(w, "et_OSP"), Municipality.name);
        QCOMPARE(mainText(w, "nazwa"), Municipality.name);
        QCOMPARE(mainText(w, "NIP"), QString("526-025-02-74"));
        QCOMPARE(state().Nazwa_konta, Municipality.name);
        // No unit is active until the user connects one.
        QVERIFY(state().NIP_ID.isEmpty());
        QCOMPARE(mainText(w, "Panel_Head"), NoUnit);
        QCOMPARE(stateRights(), FullRights);
        QCOMPARE(state().Czy_admin, 1);
        // Closes the local file opened by installationAccount before the next start-up uses it.
        connections::closeLocal();
    }

    // No callback is given, so runStartup fails if the registration form appears again.
    TForm1 next(nullptr, TForm1::Pages::OnFirstUse);
    // Counts the menu action that opens the account editor; the next start must not trigger it.
    QSignalSpy editorOpened(next.findChild<QAction*>("JednostkaOSP1"), &QAction::triggered);
    runStartup(next);
    QCOMPARE(state().Stan_polaczenia, 0);
    QCOMPARE(editorOpened.count(), 0);
    QCOMPARE(state().HEAD_ID, QString("7"));
    QCOMPARE(mainText(next, "et_OSP"), Municipality.name);
}

void TestUnitEditor::failedRegistrationLeavesNothingAndKeepsTheFormOpen()
{
    m_database->exec("UPDATE MAX_ID SET Head_ID=6 WHERE id=1");
    // Every insert into Users is refused, so the Administrator cannot be written; the account row
    // written before it must not remain either.
    m_database->exec("CREATE TRIGGER odmowa_users BEFORE INSERT ON Users FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Users insert refused'");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    bool openAfterError = false, openAfterNo = false, openAfterEscape = false, closedAfterYes = false;
    QList<Dialogs::Shown> shown;
    runStartup(w, [&](TF_Jednostka* f) {
        fill(f, Municipality);
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
        openAfterError = f->isVisible();
        // In registration Escape does not close the form.
        QTest::keyClick(f, Qt::Key_Escape);
        openAfterEscape = f->isVisible();
        // Each queued answer is taken by the next dialog: "No" to the first close question keeps
        // the form, "Yes" to the second closes it.
        Dialogs::queueAnswer(int(QMessageBox::No));
        QTest::mouseClick(gui::child<QPushButton>(f, "Anuluj"), Qt::LeftButton);
        openAfterNo = f->isVisible();
        Dialogs::queueAnswer(int(QMessageBox::Yes));
        QTest::mouseClick(gui::child<QPushButton>(f, "Anuluj"), Qt::LeftButton);
        closedAfterYes = !f->isVisible();
        shown = Dialogs::shown();
    });
    QVERIFY(openAfterError);
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterNo);
    QVERIFY(closedAfterYes);

    // Three dialogs: the save error and the two close questions; Escape showed none.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].caption, QString("Błąd zapisu nowego rekordu"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.startsWith("Błąd zapisu! " + CRLF), qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains("Users insert refused"), qPrintable(shown[0].text));
    for (int i : {1, 2}) {
        QCOMPARE(shown[i].caption, QString("Zamkniecie..."));
        QCOMPARE(shown[i].text, "Nie można prawować z Kestrov Vandel bez rejestracji Jednostki OSP" + CRLF +
                                    "Czy chcesz zamknąć Kestrov Vandel?");
        QCOMPARE(shown[i].buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // Nothing of the registration remains, in the database, the local file or the working state.
    QCOMPARE(m_database->count("Jednostki_Head"), 0);
    QCOMPARE(m_database->count("Users"), 0);
    // The counter did not move, so the failed attempt used up no id.
    QCOMPARE(value("SELECT Head_ID FROM MAX_ID WHERE id=1").toInt(), 6);
    QVERIFY(state().HEAD_ID.isEmpty());
    // No rights were granted to the working state, the two trailing entries included.
    QCOMPARE(stateRights(), QList<int>(17, 0));
    QCOMPARE(mainText(w, "et_OSP"), QString("Brak danych..."));
    // Nothing was written, so the connection stays usable until the program ends.
    QCOMPARE(state().Polaczono, 1);

    // "Yes" ends the program: the main window closes once the start-up has returned.
    QCOMPARE(state().Zamykanie, 1);
    // The main window closes only after the start-up returns, so the test waits for it.
    QTRY_VERIFY(!w.isVisible());
    // The local file holds no account id.
    QVERIFY(installationAccount().isNull());
}

// The local file keeps the account's id; an account the file cannot record would be lost to this
// installation, which would offer a second registration at its next start.
void TestUnitEditor::registrationWaitsForAWritableLocalFile()
{
    m_database->exec("UPDATE MAX_ID SET Head_ID=6 WHERE id=1");
    // With the local file read-only the id could not be recorded, so saving must write nothing
    // anywhere.
    m_folder->setLocalFileWritable(false);
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    bool openAfterRefusal = false;
    QList<Dialogs::Shown> shown;
    runStartup(w, [&](TF_Jednostka* f) {
        fill(f, Municipality);
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
        // These checks run while the form is still open, after the refusal and before the second
        // save.
        openAfterRefusal = f->isVisible();
        shown = Dialogs::shown();
        QCOMPARE(m_database->count("Jednostki_Head"), 0);
        QCOMPARE(m_database->count("Users"), 0);
        QCOMPARE(value("SELECT Head_ID FROM MAX_ID WHERE id=1").toInt(), 6);
        QVERIFY(state().HEAD_ID.isEmpty());
        QCOMPARE(stateRights(), QList<int>(17, 0));

        // Once the file can be written, the same form registers without a restart.
        m_folder->setLocalFileWritable(true);
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    QVERIFY(openAfterRefusal);
    // shown was copied before the second save, so it holds only the refusal.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.startsWith("Nie można zapisać do bazy!" + CRLF), qPrintable(shown[0].text));
    // The message names the local file by its path in the program folder.
    QVERIFY2(shown[0].text.contains(m_folder->file("KSTV.db")), qPrintable(shown[0].text));

    // Still one dialog overall, so the second save showed none.
    QCOMPARE(Dialogs::shown().size(), 1);
    // The second save used id 7, the id the first attempt did not use up.
    QCOMPARE(m_database->count("Jednostki_Head", "ID=7"), 1);
    QCOMPARE(installationAccount().toInt(), 7);
    QCOMPARE(state().HEAD_ID, QString("7"));
}

void TestUnitEditor::registrationRestoresAMissingIdentifierRow()
{
    QVERIFY(connections::openLocal());
    // Removes every row of KSTV_Key, including the id 1 row that installationAccount reads.
    Sql(db::local(), "DELETE FROM KSTV_Key").exec();
    connections::closeLocal();
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    runStartup(w, [&](TF_Jednostka* f) {
        fill(f, Municipality);
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));
    // The id comes from the table because the test does not fix it through the counter.
    const int id = value("SELECT ID FROM Jednostki_Head").toInt();
    QVERIFY(id > 0);
    // After registration the local file again has a row that holds the new id.
    QCOMPARE(installationAccount().toInt(), id);
}

void TestUnitEditor::editsTheAccountWithoutSwitchingTheUnit()
{
    insertAccount(41, "Gmina Stara");
    setInstallationAccount(41);
    // A unit under the account is activated first, so the test can check that editing the account
    // keeps it active.
    insertUnit("7770001111", 41, "OSP Łomianki");
    const QString hashBefore = value("SELECT Haslo FROM Jednostki_Head WHERE ID=41").toString();
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    // The edit is only allowed for an administrator.
    state().Czy_admin = 1;
    QVERIFY(switchUnit("7770001111"));
    // The header is saved to prove after the save that it did not change.
    const QString header = mainText(w, "Panel_Head");

    bool nipReadOnly = false, passwordHidden = false;
    QString caption, province, loadedName, loadedNip;
    const auto editor = gui::NextModal::of<TF_Jednostka>([&](TF_Jednostka* f) {
        caption = f->windowTitle();
        province = gui::child<QComboBox>(f, "cmb_woj")->currentText();
        loadedName = gui::child<QLineEdit>(f, "nazwa")->text();
        loadedNip = gui::child<QLineEdit>(f, "NIP")->text();
        nipReadOnly = gui::child<QLineEdit>(f, "NIP")->isReadOnly();
        // In account edit the password field is hidden and empty, so saving cannot change the
        // stored hash.
        passwordHidden = gui::child<QLineEdit>(f, "Haslo")->isHidden() &&
                         gui::child<QLineEdit>(f, "Haslo")->text().isEmpty();
        // In edit mode the e-mail label starts black.
        QCOMPARE(labelColour(f, "et_mail"), QColor(0, 0, 0));
        type(gui::child<QLineEdit>(f, "nazwa"), "Gmina Nowa");
        type(gui::child<QLineEdit>(f, "Ulica"), "ul. Kościelna 3");
        type(gui::child<QLineEdit>(f, "tel"), "81 555 00 00");
        gui::child<QComboBox>(f, "cmb_woj")->setCurrentText("PODLASKIE");
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    // The action opens the editor modally; trigger returns after the callback has saved and the
    // form has closed.
    w.findChild<QAction*>("Jednostka")->trigger();

    QCOMPARE(caption, QString("Zarządca OSP - Edycja"));
    // A NULL province opens as the default one.
    QCOMPARE(province, QString("KUJAWSKO-POMORSKIE"));
    QCOMPARE(loadedName, QString("Gmina Stara"));
    QCOMPARE(loadedNip, QString("526-025-02-74"));
    QVERIFY(nipReadOnly);
    QVERIFY(passwordHidden);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));

    const QSqlRecord a = row("SELECT * FROM Jednostki_Head WHERE ID=41");
    QCOMPARE(a.value("Nazwa").toString(), QString("Gmina Nowa"));
    QCOMPARE(a.value("Adres").toString(), QString("ul. Kościelna 3"));
    QCOMPARE(a.value("tel").toString(), QString("81 555 00 00"));
    QCOMPARE(a.value("Wojewodztwo").toString(), QString("PODLASKIE"));
    QCOMPARE(a.value("NIP").toString(), QString("526-025-02-74"));
    // The hash is byte for byte the one stored before the edit.
    QCOMPARE(a.value("Haslo").toString(), hashBefore);
    QCOMPARE(installationAccount().toInt(), 41);

    QCOMPARE(mainText(w, "et_OSP"), QString("Gmina Nowa"));
    QCOMPARE(state().Nazwa_konta, QString("Gmina Nowa"));
    QCOMPARE(state().Adres_konta, QString("ul. Kościelna 3"));
    // The active unit stays the one every write uses.
    QCOMPARE(state().NIP_ID, QString("7770001111"));
    QCOMPARE(mainText(w, "Panel_Head"), header);
    QCOMPARE(mainText(w, "nazwa"), QString("OSP Łomianki"));
}

// The trigger refuses every update of Jednostki_Head, so the save fails on the server after the
// form's own checks have passed.
void TestUnitEditor::failedAccountEditChangesNothing()
{
    insertAccount(41, "Gmina Stara");
    setInstallationAccount(41);
    m_database->exec("CREATE TRIGGER odmowa_konta BEFORE UPDATE ON Jednostki_Head FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Account update refused'");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    // R1 edits the account whose id connect has loaded into the working state.
    auto f = openForm(w, "R1");
    type(gui::child<QLineEdit>(f, "nazwa"), "Gmina Nowa");
    QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);

    QVERIFY(f->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Błąd zapisu nowego rekordu"));
    // The message is built from the program's lead line, a general line, a line naming the table
    // and operation, and then the server's own text.
    QVERIFY2(Dialogs::shown()[0].text.startsWith("Błąd zapisu! " + CRLF +
                                                 "Polecenie bazy danych nie powiodło się." + CRLF +
                                                 "Nie wykonano: zmiana w tabeli Jednostki_Head." + CRLF +
                                                 "Komunikat serwera: Account update refused"),
             qPrintable(Dialogs::shown()[0].text));
    // Neither the row, the main window's label nor the working state takes the new name.
    QCOMPARE(value("SELECT Nazwa FROM Jednostki_Head WHERE ID=41").toString(), QString("Gmina Stara"));
    QCOMPARE(mainText(w, "et_OSP"), QString("Gmina Stara"));
    QCOMPARE(state().Nazwa_konta, QString("Gmina Stara"));
}

void TestUnitEditor::savedOrDeletedElsewhere_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("elsewhere"); // what another installation does while the form is open
    QTest::addColumn<int>("answer");        // to the question before overwriting; -1: none is asked
    QTest::addColumn<QString>("tel");       // stored afterwards; "-" for a row that is gone
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("formOpen");

    // A telephone change made elsewhere after the form has loaded.
    const QString accountTel = "UPDATE Jednostki_Head SET tel='81 000 11 22' WHERE ID=41";
    // Overwriting writes back the whole form: the account's telephone returns to the empty value
    // the form loaded, and the new address is stored.
    QTest::newRow("account: telephone saved elsewhere, overwrite") << "R1" << accountTel << 1 << ""
                                                                   << "nowy@example.pl" << false;
    // Declining keeps the telephone saved elsewhere and the old address, and leaves the form open
    // on the stored data.
    QTest::newRow("account: telephone saved elsewhere, keep it") << "R1" << accountTel << 0 << "81 000 11 22"
                                                                 << "gmina@example.pl" << true;
    // A login stamps the row and the settings write its switches; neither is the editor's business.
    QTest::newRow("account: login, password and switches elsewhere")
        << "R1"
        << "UPDATE Jednostki_Head SET d_ost_log='2031-01-01', g_ost_log='10:00:00', Haslo='inny-skrot', "
           "Pisz_logi=1, Ekwiwalent_Godz=2, Data_hasla='2031-02-01' WHERE ID=41"
        << -1 << ""
        << "nowy@example.pl" << false;
    // A deleted row asks nothing, leaves nothing to read back and keeps the form open.
    QTest::newRow("account: deleted elsewhere") << "R1"
                                                << "DELETE FROM Jednostki_Head WHERE ID=41" << -1 << "-"
                                                << "-" << true;

    const QString unitTel = "UPDATE Jednostka_OSP SET tel='22 000 00 00' WHERE NIP_ID='7770001111'";
    // For a unit the telephone returns to the value the form loaded when it is overwritten.
    QTest::newRow("unit: telephone saved elsewhere, overwrite") << "NE" << unitTel << 1 << "22 751 00 00"
                                                                << "nowy@example.pl" << false;
    QTest::newRow("unit: telephone saved elsewhere, keep it") << "NE" << unitTel << 0 << "22 000 00 00"
                                                              << "osp@example.pl" << true;
    // Changes only to the password and switch columns do not count as a conflict; the save goes
    // through without a question.
    QTest::newRow("unit: password and switches elsewhere")
        << "NE"
        << "UPDATE Jednostka_OSP SET Haslo='inny-skrot', Pisz_logi=1, Ekwiwalent_Godz=2, "
           "Ost_Log='2031-01-01' "
           "WHERE NIP_ID='7770001111'"
        << -1 << "22 751 00 00"
        << "nowy@example.pl" << false;
    QTest::newRow("unit: deleted elsewhere")
        << "NE"
        << "DELETE FROM Jednostka_OSP WHERE NIP_ID='7770001111'" << -1 << "-"
        << "-" << true;
}

// Two installations edit the account or a unit at once. The later save never silently undoes the
// earlier one: it asks, as every editor of shared rows does; "no" shows what is stored now.
void TestUnitEditor::savedOrDeletedElsewhere()
{
    // Every row fetches all six columns before the setup.
    QFETCH(QString, mode);
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(QString, tel);
    QFETCH(QString, mail);
    QFETCH(bool, formOpen);
    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    const int id = insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    // The user name is what a log row records for the saved address.
    state().Uzytkownik = "Administrator";
    auto f = openForm(w, mode);
    // The form has loaded the row before the other change is made.
    type(gui::child<QLineEdit>(f, "mail"), "nowy@example.pl");
    // The other installation's change lands between loading and saving.
    m_database->exec(elsewhere);
    // An answer is queued only for rows where the question is expected.
    if (answer >= 0)
        Dialogs::queueAnswer(answer);
    QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);

    QCOMPARE(f->isVisible(), formOpen);
    const QList<Dialogs::Shown> shown = Dialogs::shown();
    if (answer >= 0) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::MessageWindow);
        QCOMPARE(shown[0].windowKind, 5);
        // The caption and text are the ones SaveGuard produces, so the test follows that text
        // rather than repeating it.
        QCOMPARE(shown[0].caption, SaveGuard::QuestionCaption);
        // "No" shows what is stored in place of the input, and the question says so.
        QCOMPARE(shown[0].text, SaveGuard::question(std::nullopt, SaveGuard::AfterNo::ShowsStored));
        QVERIFY2(shown[0].text.endsWith("\r\nPrzy odpowiedzi „Nie” okno pokaże zapisane dane, a wpisane tu "
                                        "zmiany przepadną."),
                 qPrintable(shown[0].text));
    } else if (tel == "-") {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QString("Usunięty wpis"));
        QCOMPARE(shown[0].text, mode == "R1" ? QString("Wybrane konto Zarządcy OSP zostało usunięte z bazy")
                                             : QString("Wybrana Jednostka OSP została usunięta z bazy"));
        // The input stays for the user to copy.
        QCOMPARE(gui::child<QLineEdit>(f, "mail")->text(), QString("nowy@example.pl"));
    } else {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).caption + ": " + shown.value(0).text));
    }

    // The same WHERE clause serves the read-back and the second save of both modes.
    const QString table =
        mode == "R1" ? "Jednostki_Head WHERE ID=41" : QString("Jednostka_OSP WHERE id_osp=%1").arg(id);
    const QSqlRecord stored = row("SELECT tel, e_mail FROM " + table);
    if (tel == "-") {
        QVERIFY(stored.isEmpty());
    } else {
        QCOMPARE(stored.value("tel").toString(), tel);
        QCOMPARE(stored.value("e_mail").toString(), mail);
    }
    // Only a save that went through moves the address, and only that is logged.
    QCOMPARE(m_database->count("Logi"), mail == "nowy@example.pl" ? 1 : 0);
    // Only a declined question leaves the form open with stored data shown.
    if (answer == 0) {
        // Declined: the form shows what is stored now, not the input that was not saved.
        QCOMPARE(gui::child<QLineEdit>(f, "tel")->text(), tel);
        QCOMPARE(gui::child<QLineEdit>(f, "mail")->text(), mail);
        // The account's address in the working state stays the old one; in unit mode the
        // comparison is with itself and checks nothing.
        QCOMPARE(state().mail, mode == "R1" ? QString("gmina@example.pl") : state().mail);
        // Saved now, it writes over what it shows without asking again.
        Dialogs::clearShown();
        type(gui::child<QLineEdit>(f, "nazwa"), "Nazwa po odmowie");
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));
        QVERIFY(!f->isVisible());
        // The second save keeps the telephone saved elsewhere, because the form now holds it, and
        // stores the new name.
        QCOMPARE(row("SELECT Nazwa, tel FROM " + table).value("tel").toString(), tel);
        QCOMPARE(row("SELECT Nazwa FROM " + table).value("Nazwa").toString(), QString("Nazwa po odmowie"));
    }
}

void TestUnitEditor::createsUnit_data()
{
    QTest::addColumn<QString>("firstUser");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("admin");
    QTest::addColumn<QList<int>>("creatorRights");
    QTest::addColumn<QList<int>>("userRights");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("nipId");

    // Fifteen creator rights; the expected user row appends the two columns that stateRights
    // always reports as 0.
    const QList<int> some = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1};
    // The proposed first user becomes "Administrator" with the administrator flag and full rights,
    // whatever rights the creator has.
    QTest::newRow("proposed Admin-OSP: the unit's administrator")
        << "Admin-OSP"
        << "Administrator" << 1 << some << FullRights << "osp@example.pl"
        << "7770001111";
    // A name that contains the proposal in another letter case is stored the same way.
    QTest::newRow("admin-osp in any case") << "moj admin-osp"
                                           << "Administrator" << 1 << some << FullRights << "osp@example.pl"
                                           << "7770001111";
    // Any other first user keeps the typed name, gets no administrator flag and copies the
    // creator's rights; a mail without "@" is still saved for a new unit here.
    QTest::newRow("named user gets the creator's rights, e-mail not checked")
        << "Druh Kowalski"
        << "Druh Kowalski" << 0 << some << (some + QList<int>(2, 0)) << "bez-malpy"
        << "7770001111";
    // The account's own Administrator is filed under the account's tax number; the duplicate test
    // looks for the typed name, so it does not stop the unit of that number.
    QTest::newRow("unit with the account's tax number")
        << "Admin-OSP"
        << "Administrator" << 1 << some << FullRights << "osp@example.pl"
        << "5260250274";
}

void TestUnitEditor::createsUnit()
{
    QFETCH(QString, firstUser);
    QFETCH(QString, storedName);
    QFETCH(int, admin);
    QFETCH(QList<int>, creatorRights);
    QFETCH(QList<int>, userRights);
    QFETCH(QString, mail);
    QFETCH(QString, nipId);
    // Formats the ten digits 3-3-2-rest, as the stored NIP column is expected to hold them.
    const QString nip = nipId.left(3) + "-" + nipId.mid(3, 3) + "-" + nipId.mid(6, 2) + "-" + nipId.mid(8);

    insertAccount(41, "Gmina Żółkiewka");
    // The account's own Administrator user, version "R", filed under the account's bare tax
    // number.
    m_database->exec("INSERT INTO Users (Head_ID, NIP_ID, Czy_admin, Nazwa, User_Wersja) VALUES (41, "
                     "'5260250274', 1, 'Administrator', 'R')");
    setInstallationAccount(41);
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    // These rights are what a named first user inherits.
    setStateRights(creatorRights);
    // Refreshes the unit list, which starts empty.
    unitListForm()->Odwielist1Click();
    QCOMPARE(unitListForm()->findChild<QTreeWidget*>("Lista")->topLevelItemCount(), 0);

    QString caption;
    const auto editor = gui::NextModal::of<TF_Jednostka>([&](TF_Jednostka* f) {
        caption = f->windowTitle();
        // A new unit proposes "Admin-OSP" in an editable user field, with the password shown.
        QCOMPARE(gui::child<QLineEdit>(f, "Nazwa_User")->text(), QString("Admin-OSP"));
        QVERIFY(gui::child<QLineEdit>(f, "Nazwa_User")->isEnabled());
        QVERIFY(gui::child<QLineEdit>(f, "Haslo")->isVisible());
        fill(f, {"OSP Nowa Wieś", "ul. Strażacka 1", "05120", "Legionowo", "", mail, nipId, firstUser,
                 "Haslo-OSP"});
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    // createUnit opens the form modally and returns once the callback has saved.
    createUnit(&w);
    QCOMPARE(caption, QString("Jednostka OSP - Rejestracja"));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));

    const QSqlRecord j = row("SELECT * FROM Jednostka_OSP");
    QCOMPARE(m_database->count("Jednostka_OSP"), 1);
    QCOMPARE(j.value("NIP_ID").toString(), nipId);
    QCOMPARE(j.value("NIP").toString(), nip);
    QCOMPARE(j.value("Head_ID").toInt(), 41);
    QCOMPARE(j.value("Nazwa").toString(), QString("OSP Nowa Wieś"));
    // The bare postal code "05120" is stored as "05-120".
    QCOMPARE(j.value("Kod").toString(), QString("05-120"));
    QCOMPARE(j.value("e_mail").toString(), mail);
    QCOMPARE(j.value("Data_rej").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(j.value("Ost_Log").toString(), j.value("Data_rej").toString());
    QVERIFY(passwords::verify(j.value("Haslo").toString(), "Haslo-OSP"));

    // The existing "R" user plus the new unit's first user, version "N".
    QCOMPARE(m_database->count("Users"), 2);
    QCOMPARE(m_database->count("Users", "User_Wersja='R'"), 1);
    const QSqlRecord u = row("SELECT * FROM Users WHERE User_Wersja<>'R'");
    QCOMPARE(u.value("Nazwa").toString(), storedName);
    QCOMPARE(u.value("Czy_admin").toInt(), admin);
    QCOMPARE(u.value("User_Wersja").toString(), QString("N"));
    QCOMPARE(u.value("NIP_ID").toString(), nipId);
    QCOMPARE(u.value("Head_ID").toInt(), 41);
    // The first user row also carries the unit's name.
    QCOMPARE(u.value("Jednostka_OSP").toString(), QString("OSP Nowa Wieś"));
    QCOMPARE(rowRights(u), userRights);
    QVERIFY(passwords::verify(u.value("Haslo").toString(), "Haslo-OSP"));

    // The new unit is listed but not active: the header and the unit id still agree.
    QCOMPARE(unitListForm()->findChild<QTreeWidget*>("Lista")->topLevelItemCount(), 1);
    // The new unit appears in the list and in the working state's unit list.
    QVERIFY(state().Lista_jednostek.contains("OSP Nowa Wieś"));
    QVERIFY(state().NIP_ID.isEmpty());
    QCOMPARE(mainText(w, "Panel_Head"), NoUnit);
}

// The person who has just registered the account is its administrator, and works as that
// administrator would after logging in: "Zmień" > "Nowa" creates the first unit at once.
void TestUnitEditor::firstUnitRightAfterRegistering()
{
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    // The account is registered through a real start-up, so the working state is exactly what a
    // first run leaves.
    runStartup(w, [&](TF_Jednostka* f) {
        fill(f, Municipality);
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));
    QCOMPARE(mainText(w, "Panel_Head"), NoUnit);

    QString caption;
    const auto editor = gui::NextModal::of<TF_Jednostka>([&](TF_Jednostka* f) {
        caption = f->windowTitle();
        fill(f, {"OSP Żółkiewka", "ul. Strażacka 1", "22335", "Żółkiewka", "", "osp@example.pl", "7770001111",
                 "Admin-OSP", "Haslo-OSP"});
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    // The list's button opens the editor modally and returns once the callback has saved.
    gui::child<QPushButton>(unitListForm(), "Nowa_OSP")->click();
    // No refusal, e.g. of a non-administrator, appears before the editor opens.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));
    QVERIFY(editor->shown());
    QCOMPARE(caption, QString("Jednostka OSP - Rejestracja"));
    const int head = state().HEAD_ID.toInt();
    // The unit is filed under the id just registered.
    QCOMPARE(m_database->count("Jednostka_OSP", QString("NIP_ID='7770001111' AND Head_ID=%1").arg(head)), 1);
    QCOMPARE(unitListForm()->findChild<QTreeWidget*>("Lista")->topLevelItemCount(), 1);
    QVERIFY(state().Lista_jednostek.contains("OSP Żółkiewka"));
    QCOMPARE(state().Czy_admin, 1);
    QCOMPARE(state().Uzytkownik, QString("Administrator"));
    // The registering user is logged in as the account's Administrator with full rights.
    QCOMPARE(mainText(w, "et_Uzytkownik"), QString(" Zalogowany(a): Administrator"));
    QCOMPARE(stateRights(), FullRights);
}

void TestUnitEditor::unitCreationRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("firstUser");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    // The unit's tax number already belongs to a unit of another account, head 99.
    QTest::newRow("tax number of a unit of another account")
        << "unit-elsewhere"
        << "Admin-OSP"
        << "Duplikat OSP..."
        << "Wpisany NIP jest już zarejestrowany w bazie Kestrov!";
    // The typed first user already exists for that tax number.
    QTest::newRow("user name taken for that unit")
        << "user-taken"
        << "Druh Kowalski"
        << "Duplikat nazwy..."
        << "W Kestrov jest już zarejestrowany użytkownik: Druh Kowalski";
    // The proposed name is checked as typed, not as the "Administrator" it would be stored as.
    QTest::newRow("typed Admin-OSP taken for that unit")
        << "typed-name-taken"
        << "Admin-OSP"
        << "Duplikat nazwy..."
        << "W Kestrov jest już zarejestrowany użytkownik: Admin-OSP";
    // A user without the administrator flag cannot create a unit.
    QTest::newRow("not the administrator") << "not-admin"
                                           << "Admin-OSP"
                                           << "Odmowa dostępu!"
                                           << "Zarządzać użytkownikami może tylko i wyłącznie użytkownik "
                                              "zalogowany na koncie Administrator Gminy";
    // The unit row must not remain when its first user cannot be written.
    QTest::newRow("first user cannot be written")
        << "users-fail"
        << "Druh Kowalski"
        << "Błąd zapisu nowego rekordu"
        << "Błąd zapisu! " + CRLF + "Polecenie bazy danych nie powiodło się." + CRLF +
               "Nie wykonano: zapis do tabeli Users." + CRLF + "Komunikat serwera: Users insert refused";
}

void TestUnitEditor::unitCreationRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, firstUser);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    // Only the branch named by setup adds its row or trigger.
    if (setup == "unit-elsewhere")
        insertUnit("7770001111", 99, "OSP innego konta");
    if (setup == "user-taken")
        m_database->exec("INSERT INTO Users (Head_ID, NIP_ID, Nazwa, User_Wersja) VALUES (41, '7770001111', "
                         "'Druh Kowalski', 'N')");
    if (setup == "typed-name-taken")
        m_database->exec("INSERT INTO Users (Head_ID, NIP_ID, Nazwa, User_Wersja) VALUES (41, '7770001111', "
                         "'Admin-OSP', 'N')");
    if (setup == "users-fail")
        m_database->exec("CREATE TRIGGER odmowa_users BEFORE INSERT ON Users FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Users insert refused'");
    // The counts are taken after the setup, so the setup's own rows do not count as writes.
    const int unitsBefore = m_database->count("Jednostka_OSP");
    const int usersBefore = m_database->count("Users");

    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    // Only the not-admin row works without the administrator flag.
    state().Czy_admin = setup == "not-admin" ? 0 : 1;
    const QList<int> rights = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1};
    setStateRights(rights);
    auto f = openForm(w, "NN");
    fill(f.get(), {"OSP Nowa Wieś", "ul. Strażacka 1", "05120", "Legionowo", "", "osp@example.pl",
                   "7770001111", firstUser, "Haslo-OSP"});
    QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);

    // Each refusal keeps the form open, shows one dialog and writes nothing.
    QVERIFY(f->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    // A database error is told in the program's words; the server's own text comes last, followed by
    // the driver's note.
    QVERIFY2(Dialogs::shown()[0].text.startsWith(text), qPrintable(Dialogs::shown()[0].text));
    QCOMPARE(m_database->count("Jednostka_OSP"), unitsBefore);
    QCOMPARE(m_database->count("Users"), usersBefore);
    // The working state's rights are not touched by the refused creation.
    QCOMPARE(stateRights(), rights + QList<int>(2, 0));
    QVERIFY(state().NIP_ID.isEmpty());
}

void TestUnitEditor::editsUnit()
{
    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    const int id = insertUnit("7770001111", 41, "OSP Łomianki");
    // A second unit under the same account, so the list holds a row that must not change.
    insertUnit("9510000009", 41, "OSP Dziekanów");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    // The edited unit is the active one, so its header must follow the new name.
    QVERIFY(switchUnit("7770001111"));
    unitListForm()->Odwielist1Click();

    QString caption;
    bool passwordHidden = false, nipReadOnly = false;
    QColor mailLabel;
    const auto editor = gui::NextModal::of<TF_Jednostka>([&](TF_Jednostka* f) {
        caption = f->windowTitle();
        passwordHidden = gui::child<QLineEdit>(f, "Haslo")->isHidden() &&
                         gui::child<QLineEdit>(f, "Haslo")->text().isEmpty() &&
                         gui::child<QLineEdit>(f, "Nazwa_User")->isHidden();
        // The tax number is read-only and painted grey in unit edit.
        nipReadOnly = gui::child<QLineEdit>(f, "NIP")->isReadOnly() &&
                      base(gui::child<QLineEdit>(f, "NIP")) == QColor(238, 238, 238);
        mailLabel = labelColour(f, "et_mail");
        QCOMPARE(gui::child<QLineEdit>(f, "Ulica")->text(), QString("ul. Remizowa 5"));
        QCOMPARE(gui::child<QComboBox>(f, "cmb_woj")->currentText(), QString("MAZOWIECKIE"));
        type(gui::child<QLineEdit>(f, "nazwa"), "OSP Łomianki-Dąbrowa");
        // "05400" is stored as "05-400", and leaving the code fills the town from the dictionary.
        type(gui::child<QLineEdit>(f, "kod"), "05400");
        QVERIFY(gui::leave(gui::child<QLineEdit>(f, "kod"), gui::child<QLineEdit>(f, "Miasto")));
        // An empty e-mail is allowed when editing a unit.
        type(gui::child<QLineEdit>(f, "mail"), "");
        QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    });
    // editUnit opens the form modally and returns true once it was shown and saved.
    QVERIFY(editUnit(&w, id));
    QCOMPARE(caption, QString("Jednostka OSP - Edycja"));
    QVERIFY(passwordHidden);
    QVERIFY(nipReadOnly);
    QCOMPARE(mailLabel, QColor(0, 0, 0));
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));

    const QSqlRecord j = row(QString("SELECT * FROM Jednostka_OSP WHERE id_osp=%1").arg(id));
    QCOMPARE(j.value("Nazwa").toString(), QString("OSP Łomianki-Dąbrowa"));
    QCOMPARE(j.value("Kod").toString(), QString("05-400"));
    QCOMPARE(j.value("Miasto").toString(), QString("Otwock"));
    QCOMPARE(j.value("e_mail").toString(), QString(""));
    QCOMPARE(j.value("NIP").toString(), QString("777-000-11-11"));
    // The password column is untouched because its field is hidden.
    QCOMPARE(j.value("Haslo").toString(), QString("hash-jednostki"));

    // The list row and, for the active unit, the header follow.
    QTreeWidgetItem* listed = nullptr;
    QTreeWidget* list = unitListForm()->findChild<QTreeWidget*>("Lista");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // The list row is found by the id column, because the position of rows in the list is not
        // checked.
        if (list->topLevelItem(i)->text(TF_Jednostki_OSP::Id) == QString::number(id))
            listed = list->topLevelItem(i);
    }
    QVERIFY(listed);
    QCOMPARE(listed->text(TF_Jednostki_OSP::Name), QString("OSP Łomianki-Dąbrowa"));
    // The town column shows the postal code and the town together.
    QCOMPARE(listed->text(TF_Jednostki_OSP::Town), QString("05-400 Otwock"));
    QCOMPARE(state().NIP_ID, QString("7770001111"));
    QCOMPARE(mainText(w, "Panel_Head").trimmed(), QString("OSP Łomianki-Dąbrowa"));
    QCOMPARE(mainText(w, "nazwa"), QString("OSP Łomianki-Dąbrowa"));

    // A unit of another account is not opened.
    const int foreign = insertUnit("1234563218", 99, "OSP obca");
    QVERIFY(!editUnit(&w, foreign));
}

void TestUnitEditor::editNeedsTheAdministrator_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("managing account") << "R1";
    QTest::newRow("unit") << "NE";
}

// The account's address receives the temporary passwords of every user, the administrator's too: a
// user without the administrator flag who could change it would take the account over.
void TestUnitEditor::editNeedsTheAdministrator()
{
    QFETCH(QString, mode);
    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    const int id = insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    // Without the administrator flag the save must be refused for the account and for a unit
    // alike.
    state().Czy_admin = 0;
    state().Uzytkownik = "Druh Kowalski";
    const QString table =
        mode == "R1" ? "Jednostki_Head WHERE ID=41" : QString("Jednostka_OSP WHERE id_osp=%1").arg(id);
    const QSqlRecord before = row("SELECT * FROM " + table);
    auto f = openForm(w, mode);
    type(gui::child<QLineEdit>(f, "nazwa"), "Zmieniona");
    type(gui::child<QLineEdit>(f, "mail"), "druh.kowalski@example.pl");
    QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);

    QVERIFY(f->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].kind, Dialogs::Kind::MessageWindow);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Odmowa dostępu!"));
    QCOMPARE(Dialogs::shown()[0].text,
             QString("Zarządzać użytkownikami może tylko i wyłącznie użytkownik zalogowany "
                     "na koncie Administrator Gminy"));
    // The whole row compares equal to what was read before the form opened.
    QCOMPARE(row("SELECT * FROM " + table), before);
    QCOMPARE(m_database->count("Logi"), 0);
    // In account mode the working state's address stays the old one; in unit mode the comparison
    // checks nothing.
    QCOMPARE(state().mail, mode == "R1" ? QString("gmina@example.pl") : state().mail);
}

void TestUnitEditor::mailChangeIsLogged_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("logged"); // empty: no row
    // The log text gives the account or unit name, then the old and the new address in square
    // brackets.
    QTest::newRow("account: new address")
        << "R1"
        << "nowy.zarzad@example.pl"
        << "Gmina Żółkiewka: zmiana adresu e-mail z [gmina@example.pl] na [nowy.zarzad@example.pl]";
    QTest::newRow("account: same address") << "R1"
                                           << "gmina@example.pl"
                                           << "";
    QTest::newRow("unit: new address")
        << "NE"
        << "druzyna@example.pl"
        << "OSP Łomianki: zmiana adresu e-mail z [osp@example.pl] na [druzyna@example.pl]";
    // A removed address is logged with empty brackets.
    QTest::newRow("unit: address removed") << "NE"
                                           << ""
                                           << "OSP Łomianki: zmiana adresu e-mail z [osp@example.pl] na []";
    // Saving the same address writes no log row.
    QTest::newRow("unit: same address") << "NE"
                                        << "osp@example.pl"
                                        << "";
}

// Whoever moves an address that passwords are mailed to is on record, whatever the logging switch.
void TestUnitEditor::mailChangeIsLogged()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, logged);
    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    state().Uzytkownik = "Administrator";
    // Logging is switched off, and the address change must still be logged.
    state().Pisz_logi = 0;
    auto f = openForm(w, mode);
    type(gui::child<QLineEdit>(f, "mail"), typed);
    QTest::mouseClick(gui::child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(lastShown() ? lastShown()->text : QString()));
    QVERIFY(!f->isVisible());

    const QList<QSqlRecord> rows = testenv::records("SELECT * FROM Logi");
    // Exactly one row for a change and none otherwise.
    QCOMPARE(rows.size(), logged.isEmpty() ? 0 : 1);
    if (logged.isEmpty())
        return;
    QCOMPARE(rows[0].value("Opis").toString(), logged);
    // Typ names what was edited: the managing account or a unit.
    QCOMPARE(rows[0].value("Typ").toString(),
             mode == "R1" ? QString("Zarządca OSP") : QString("Jednostka OSP"));
    QCOMPARE(rows[0].value("Operacja").toString(), QString("Edycja"));
    QCOMPARE(rows[0].value("Uzytkownik").toString(), QString("Administrator"));
    QCOMPARE(rows[0].value("HEAD_ID").toInt(), 41);
}

void TestUnitEditor::validation_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("cleared"); // fields emptied from a complete form
    QTest::addColumn<QString>("mail");        // empty: keep the form's
    QTest::addColumn<QString>("nip");         // empty: keep the form's
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("red");

    // The text shown whenever a required field is left empty.
    const QString fillIn = "Pola zaznaczone na czerwono nie mogą być puste";
    const QString badMail = "W polu: [adres e-mail] wpisano błędny adres e-mail!";
    const QString example = "Poprawny format adresu np.: zarzad.osp@example.com";
    const QString badNip = "Wpisano błędny Numer NIP!" + CRLF + "Musisz wpisać poprawny numer NIP";
    // Every required field of registration; clearing all of them must paint each red.
    const QStringList all{"nazwa", "Ulica", "kod", "Miasto", "mail", "NIP", "Haslo"};

    QTest::newRow("registration, everything empty") << "R0" << all << ""
                                                    << ""
                                                    << "Wypełnij pola..." << fillIn << all;
    // An e-mail of blanks only counts as empty.
    QTest::newRow("registration, blanks only count as empty")
        << "R0" << QStringList{} << "   "
        << ""
        << "Wypełnij pola..." << fillIn << QStringList{"mail"};
    QTest::newRow("registration, password missing") << "R0" << QStringList{"Haslo"} << ""
                                                    << ""
                                                    << "Wypełnij pola..." << fillIn << QStringList{"Haslo"};
    QTest::newRow("account edit, e-mail missing") << "R1" << QStringList{"mail"} << ""
                                                  << ""
                                                  << "Wypełnij pola..." << fillIn << QStringList{"mail"};
    // For a new unit the first user and the password are required too; the order in red does not
    // matter, because only membership is checked.
    QTest::newRow("new unit, first user and password missing")
        << "NN" << QStringList{"Nazwa_User", "Haslo", "Miasto"} << ""
        << ""
        << "Wypełnij pola..." << fillIn << QStringList{"Miasto", "Nazwa_User", "Haslo"};
    // In unit edit the e-mail is not required, so clearing it paints only the name.
    QTest::newRow("unit edit, name missing but e-mail optional")
        << "NE" << QStringList{"nazwa", "mail"} << ""
        << ""
        << "Wypełnij pola..." << fillIn << QStringList{"nazwa"};
    // The two bad-mail rows differ in mode and in the fault, and their captions and texts differ.
    QTest::newRow("registration, e-mail without @")
        << "R0" << QStringList{} << "gmina.example.pl"
        << ""
        << "Błędne mail..." << badMail + CRLF + example << QStringList{};
    QTest::newRow("account edit, e-mail without a dot")
        << "R1" << QStringList{} << "gmina@example"
        << ""
        << "Błędne dane..."
        << badMail + CRLF + "Jeżeli nie chcesz wpisać adresu e-mail pozostaw pole puste" + CRLF + example
        << QStringList{};
    // Ten digits that fail the tax-number check are refused when saving, in registration and for a
    // new unit alike.
    QTest::newRow("registration, tax number failing its check") << "R0" << QStringList{} << ""
                                                                << "1234563210"
                                                                << "Błędny NIP" << badNip << QStringList{};
    QTest::newRow("new unit, tax number failing its check") << "NN" << QStringList{} << ""
                                                            << "5260250270"
                                                            << "Błędny NIP" << badNip << QStringList{};
}

void TestUnitEditor::validation()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, cleared);
    QFETCH(QString, mail);
    QFETCH(QString, nip);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, red);

    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    state().Czy_admin = 1;
    auto f = openForm(w, mode);
    // Only the creating modes need filling; the edit modes load a complete stored row.
    if (mode == "R0" || mode == "NN")
        fill(f.get(),
             {"Nazwa", "ul. A 1", "05092", "Łomianki", "", "a@example.pl", "9510000009", "Druh", "h"});
    // setText puts the value in directly, without key events or masks.
    if (!mail.isEmpty())
        gui::child<QLineEdit>(f, "mail")->setText(mail);
    if (!nip.isEmpty())
        gui::child<QLineEdit>(f, "NIP")->setText(nip);
    // Fields are cleared after filling, so only the named ones are empty.
    for (const QString& name : cleared)
        child<QLineEdit>(f.get(), name)->clear();
    // The counts and name read before the save prove that nothing was written.
    const int accounts = m_database->count("Jednostki_Head");
    const QString unitName = value("SELECT Nazwa FROM Jednostka_OSP").toString();

    gui::click(child<QPushButton>(f.get(), "Zapisz"));
    // Only the registration rows with more than one red field get a screenshot.
    if (mode == "R0" && red.size() > 1)
        testenv::screenshot(f.get(), "unit-editor-required-fields");

    QVERIFY(f->isVisible());
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    QVERIFY2(Dialogs::shown()[0].text.startsWith(text), qPrintable(Dialogs::shown()[0].text));
    // The first of them takes the focus (and the focus colour).
    for (const char* name : {"nazwa", "Ulica", "kod", "Miasto", "mail", "NIP", "Nazwa_User", "Haslo"}) {
        QLineEdit* field = child<QLineEdit>(f.get(), name);
        const bool painted = base(field) == Red || (!red.isEmpty() && f->focusWidget() == field);
        QVERIFY2(painted == red.contains(QLatin1String(name)), name);
    }
    QCOMPARE(m_database->count("Jednostki_Head"), accounts);
    QCOMPARE(m_database->count("Jednostka_OSP"), 1);
    QCOMPARE(value("SELECT Nazwa FROM Jednostka_OSP").toString(), unitName);
}

void TestUnitEditor::leavingNip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("refused");

    // Ten valid digits are shown with the mask's separators.
    QTest::newRow("complete and valid") << "5260250274"
                                        << "526-025-02-74" << false;
    // Ten digits that fail the check are refused on leaving and stay in the field.
    QTest::newRow("complete and failing its check") << "5260250275"
                                                    << "526-025-02-75" << true;
    // An incomplete number is cleared, leaving only the mask's separators and blanks.
    QTest::newRow("incomplete is cleared") << "526025"
                                           << "   -   -  -  " << false;
    QTest::newRow("empty stays empty") << ""
                                       << "   -   -  -  " << false;
}

void TestUnitEditor::leavingNip()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, refused);

    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    auto f = openForm(w, "R0");
    // The tax number and user are left empty, so only the typed value is in the field.
    fill(f.get(), {"Nazwa", "ul. A 1", "05092", "Łomianki", "", "a@example.pl", "", "", "h"});
    // The form must be the active window before setFocus gives a field the focus.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto* NIP = gui::child<QLineEdit>(f, "NIP");
    NIP->setFocus();
    QTRY_VERIFY(NIP->hasFocus());
    // A focused field is painted light yellow.
    QCOMPARE(base(NIP), QColor(255, 255, 204));
    type(NIP, typed);
    // Moving the focus away runs the form's check on leaving the field.
    gui::child<QLineEdit>(f, "Haslo")->setFocus();

    QCOMPARE(NIP->displayText(), after);
    if (refused) {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QString("Błędny NIP"));
        QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Critical);
        // The focus goes back into the field; saving does not repeat the refusal.
        QTRY_VERIFY(NIP->hasFocus());
        // The save after a refusal shows no second dialog and writes no account.
        gui::click(child<QPushButton>(f, "Zapisz"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(m_database->count("Jednostki_Head"), 0);
    } else {
        QVERIFY(Dialogs::shown().isEmpty());
        // An accepted or cleared field returns to white, and its label to black.
        QCOMPARE(base(NIP), QColor(255, 255, 255));
        QCOMPARE(labelColour(f.get(), "et_nip"), QColor(0, 0, 0));
    }
}

void TestUnitEditor::postalCodeFillsTown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("town");

    // A code found in the dictionary replaces the typed town.
    QTest::newRow("code in the dictionary") << "05092"
                                            << "Łomianki";
    // An unknown code keeps the town as typed.
    QTest::newRow("code not in the dictionary keeps the typed town") << "99999"
                                                                     << "Moja wieś";
    // Leaving the field with nothing typed keeps the town.
    QTest::newRow("code left unchanged") << ""
                                         << "Moja wieś";
}

void TestUnitEditor::postalCodeFillsTown()
{
    QFETCH(QString, typed);
    QFETCH(QString, town);

    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    auto f = openForm(w, "R0");
    auto* Miasto = gui::child<QLineEdit>(f, "Miasto");
    // The town is set before the code, so each row shows whether the lookup overwrote it.
    Miasto->setText("Moja wieś");
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto* kod = gui::child<QLineEdit>(f, "kod");
    kod->setFocus();
    QTRY_VERIFY(kod->hasFocus());
    // The empty row only moves the focus into the code field and out again.
    if (!typed.isEmpty())
        type(kod, typed);
    Miasto->setFocus();
    QCOMPARE(Miasto->text(), town);
}

void TestUnitEditor::keysAndCancel_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("escapeCloses");

    // Escape closes the edit modes and leaves the creating modes open.
    QTest::newRow("account edit") << "R1" << true;
    QTest::newRow("unit edit") << "NE" << true;
    QTest::newRow("new unit") << "NN" << false;
    QTest::newRow("registration") << "R0" << false;
}

void TestUnitEditor::keysAndCancel()
{
    QFETCH(QString, mode);
    QFETCH(bool, escapeCloses);

    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    auto f = openForm(w, mode);
    // Escape shows no dialog in any mode.
    QTest::keyClick(f.get(), Qt::Key_Escape);
    QCOMPARE(f->isVisible(), !escapeCloses);
    QVERIFY(Dialogs::shown().isEmpty());

    // F1 opens the help page; without Imprimo and the page the user is told.
    f->show();
    QTest::keyClick(f.get(), Qt::Key_F1);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Brak aplikacji"));
    // Cleared so the Anuluj check below counts only its own dialog.
    Dialogs::clearShown();

    QString aboutCaption;
    // Queued at zero delay, it runs inside the about dialog's event loop, records its title and
    // accepts it, so the click returns.
    QTimer::singleShot(0, [&aboutCaption] {
        QWidget* modal = QApplication::activeModalWidget();
        aboutCaption = modal ? modal->windowTitle() : QString();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->accept();
    });
    QTest::mouseClick(gui::child<QPushButton>(f, "about_kstv"), Qt::LeftButton);
    QCOMPARE(aboutCaption, QString("O programie..."));
    QVERIFY(f->isVisible());

    // Anuluj leaves every mode but the registration at once.
    QTest::mouseClick(gui::child<QPushButton>(f, "Anuluj"), Qt::LeftButton);
    // In registration Anuluj asks before closing, and the form stays open with that one question
    // recorded; the other modes close at once.
    QCOMPARE(f->isVisible(), mode == "R0");
    QCOMPARE(Dialogs::shown().size(), mode == "R0" ? 1 : 0);
    // No mode starts closing the program here.
    QCOMPARE(state().Zamykanie, 0);
}

void TestUnitEditor::focusColoursAndEnter()
{
    insertAccount(41, "Gmina Żółkiewka");
    setInstallationAccount(41);
    insertUnit("7770001111", 41, "OSP Łomianki");
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    connect(w);
    // Registration and unit edit differ in which labels start dark red; each pass opens and closes
    // a form of its own.
    for (const QString mode : {"R0", "NE"}) {
        auto f = openForm(w, mode);
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        // In registration the street label starts dark red; in unit edit it starts black.
        const QColor left = mode == "NE" ? QColor(0, 0, 0) : QColor(128, 0, 0);
        QCOMPARE(labelColour(f.get(), "et_ulica"), left);
        auto* nazwa = gui::child<QLineEdit>(f, "nazwa");
        nazwa->setFocus();
        QTRY_VERIFY(nazwa->hasFocus());
        QCOMPARE(base(nazwa), QColor(255, 255, 204));
        // The focused field's label turns blue.
        QCOMPARE(labelColour(f.get(), "et_nazwa"), QColor(0, 0, 255));
        // Enter moves on instead of pressing a button.
        QTest::keyClick(nazwa, Qt::Key_Return);
        QVERIFY(gui::child<QLineEdit>(f, "Ulica")->hasFocus());
        QVERIFY(f->isVisible());
        // The field and its label return to their normal colours once the focus has gone.
        QCOMPARE(base(nazwa), QColor(255, 255, 255));
        QCOMPARE(labelColour(f.get(), "et_nazwa"), left);
        auto* mail = gui::child<QLineEdit>(f, "mail");
        mail->setFocus();
        mail->clear();
        gui::child<QLineEdit>(f, "tel")->setFocus();
        // An empty e-mail gives its label the dark red in registration only, where the address is
        // required, while the focused telephone's label is blue.
        QCOMPARE(labelColour(f.get(), "et_mail"), mode == "NE" ? QColor(0, 0, 0) : QColor(128, 0, 0));
        QCOMPARE(labelColour(f.get(), "et_tel"), QColor(0, 0, 255));
        mail->setFocus();
        mail->setText("a@example.pl");
        gui::child<QLineEdit>(f, "tel")->setFocus();
        // A filled e-mail turns its label black in both modes.
        QCOMPARE(labelColour(f.get(), "et_mail"), QColor(0, 0, 0));
        QVERIFY(Dialogs::shown().isEmpty());
        // Closes the form before the next pass; the unique_ptr then destroys it at the end of the
        // iteration.
        f->done(QDialog::Rejected);
    }
}

QTEST_MAIN(TestUnitEditor)
#include "tst_unit_editor.moc"
