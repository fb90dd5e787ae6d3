/*
 * Qt Test suite for behaviour that belongs to the whole program: the application and display
 * names, Polish texts in widgets Qt draws itself, and the dialog shown when an exception escapes
 * an event handler. It also checks accessible names taken from label texts across many forms,
 * radio sets that keep their choice, and the web-view sandbox variable when running as root.
 * initTestCase starts the program and opens the hosted and local databases, then creates two small
 * tables that only the database-error rows use. Most tests have a _data function whose rows QFETCH
 * reads back. Rows that build a main window reopen the databases first, because such a window
 * closes the connections when it goes.
 */
#include "AccessibleNames.h"
#include "ActionsPage.h"
#include "Application.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Global_Statystyki.h"
#include "Frm_Jednostka.h"
#include "Frm_Kalendarium.h"
#include "Frm_Logowanie.h"
#include "Frm_Main.h"
#include "Frm_Nowy_czlonek.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Raporty.h"
#include "Frm_Rozlicz_akcje.h"
#include "Frm_Rozliczenie_czasu.h"
#include "Frm_Stat_materialy.h"
#include "Frm_Users.h"
#include "Frm_Ustawienia.h"
#include "Frm_Zestawienie_roczne.h"
#include "FuelStore.h"
#include "FuelWindow.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "LogPage.h"
#include "MembersPage.h"
#include "TestEnv.h"
#include "WebViews.h"
#include "WorkingState.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

// The application object itself: its names and the last line of defence against an error that
// escapes an event handler.
class TestApplication : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, init before every row of every test, and cleanupTestCase
    // once at the end; each foo_data fills the rows that foo then runs.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void captionsGetNoDisplayName();
    void qtTextsArePolish_data();
    void qtTextsArePolish();
    void escapedDatabaseErrorShowsTheProgramsMessage_data();
    void escapedDatabaseErrorShowsTheProgramsMessage();
    void escapedOtherErrorShowsTheProgramsMessage();
    void labelTextNamesItsInput_data();
    void labelTextNamesItsInput();
    void everyFormNamesItsInputsByTheirLabels_data();
    void everyFormNamesItsInputsByTheirLabels();
    void relabelledInputsTakeTheirLabelsNames_data();
    void relabelledInputsTakeTheirLabelsNames();
    void everyRadioSetKeepsItsChoice_data();
    void everyRadioSetKeepsItsChoice();
    void webViewsRunAsRoot_data();
    void webViewsRunAsRoot();

private:
};

namespace {

// Runs a statement when it receives a user event, as a click handler would.
class Statement : public QObject
{
public:
    // Keeps the database handle and the statement until the event arrives, so the statement runs
    // inside event delivery as a click handler's would.
    Statement(QSqlDatabase database, QString statement) : m_db(database), m_statement(std::move(statement)) {}
    // Any other event type goes to QObject::event, so the object still behaves as a normal
    // QObject.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // A failing statement is not caught here; the test then expects sendEvent to return false
        // and exactly one dialog.
        Sql(m_db, m_statement).exec();
        return true;
    }

private:
    QSqlDatabase m_db;
    QString m_statement;
};

// Throws a plain std::runtime_error on a user event, so the application's handling of an escaped
// error that is not a database error can be checked.
class Throwing : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Brak pamięci na liście");
        return QObject::event(e);
    }
};

} // namespace

// Opens both databases before any row needs them; the tables made here exist only for the error
// rows of escapedDatabaseErrorShowsTheProgramsMessage.
void TestApplication::initTestCase()
{
    startProgram(QStringLiteral("app"));
    openDatabases(HostedAndLocal);
    // Nazwa holds at most 5 characters, so 'Kowalski' (8) is too long. Opis is latin1, so Polish
    // letters and an emoji cannot be stored in it. The primary key on id lets one statement insert
    // a duplicate.
    m_database->exec(
        "CREATE TABLE Krotka (id INT PRIMARY KEY, Nazwa VARCHAR(5), Opis VARCHAR(20) CHARACTER SET latin1)");
    // Lokalna has no column nic, so the local row's DELETE fails.
    Sql(db::local(), "CREATE TABLE Lokalna (id INTEGER PRIMARY KEY)").exec();
}

void TestApplication::cleanupTestCase()
{
    // The program's connections are closed before the test folder and database objects are
    // released.
    connections::closeHosted();
    connections::closeLocal();
    m_folder.reset();
    m_database.reset();
}

void TestApplication::init()
{
    testenv::recordOutside();
}

void TestApplication::captionsGetNoDisplayName()
{
    // Desktops append a display name that was set to every caption ("O programie... — Kestrov").
    // Without one, the display name follows the application name.
    QCOMPARE(QCoreApplication::applicationName(), QString("Kestrov"));
    // The name must have been "Kestrov" just before this, so the change to "inna" shows whether
    // the display name follows the name or was fixed at start-up.
    QCoreApplication::setApplicationName("inna");
    // The display name is read before describeApplication runs, so the comparison sees only what
    // start-up left behind.
    const QString display = QGuiApplication::applicationDisplayName();
    describeApplication();
    QCOMPARE(display, QString("inna"));
}

void TestApplication::qtTextsArePolish_data()
{
    // What Qt draws itself: where, the English text, the Polish one.
    QTest::addColumn<QString>("where");
    // "where" selects how the shown texts are gathered. "menu" uses a line edit's standard context
    // menu and "buttons" a button box. Any other value is used as a translation context.
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("polish");
    QTest::newRow("edit menu: Undo") << "menu"
                                     << "&Undo"
                                     << "&Cofnij";
    QTest::newRow("edit menu: Paste") << "menu"
                                      << "&Paste"
                                      << "&Wklej";
    QTest::newRow("edit menu: Select All") << "menu"
                                           << "Select All"
                                           << "Zaznacz wszystko";
    QTest::newRow("message box: Cancel") << "buttons"
                                         << "Cancel"
                                         << "Anuluj";
    QTest::newRow("message box: Yes") << "buttons"
                                      << "&Yes"
                                      << "&Tak";
    QTest::newRow("print dialog: to a file") << "QPrintDialog"
                                             << "Print to File (PDF)"
                                             << "Drukuj do pliku (PDF)";
    QTest::newRow("print dialog: options") << "QPrintDialog"
                                           << "&Options >>"
                                           << "&Opcje >>";
    QTest::newRow("print preview") << "QPrintPreviewDialog"
                                   << "Print Preview"
                                   << "Podgląd wydruku";
}

// Qt's own texts, in the program's language once it has started.
void TestApplication::qtTextsArePolish()
{
    QFETCH(QString, where);
    QFETCH(QString, english);
    QFETCH(QString, polish);
    // Qt's translations must load before any text is read; otherwise every row would only see the
    // English texts.
    QVERIFY(translateQt());
    QStringList shown;
    if (where == "menu") {
        QLineEdit field;
        // createStandardContextMenu hands the new menu to the caller, so unique_ptr deletes it
        // when the branch ends.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        for (const QAction* a : menu->actions())
            shown.append(a->text().section('\t', 0, 0));
    } else if (where == "buttons") {
        // Yes, No and Cancel are enough to reach the "&Tak" and "Anuluj" rows.
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        for (const QAbstractButton* b : box.buttons())
            shown.append(b->text());
    } else {
        // For the print rows, the context is the class name, e.g. translate("QPrintDialog", "Print
        // to File (PDF)") must give "Drukuj do pliku (PDF)".
        shown.append(QCoreApplication::translate(qPrintable(where), qPrintable(english)));
    }
    // A failure prints every text gathered, joined by " | ", to show what was drawn instead.
    QVERIFY2(shown.contains(polish), qPrintable(shown.join(" | ")));
    // The English text must also be absent, so a menu that shows both languages fails.
    QVERIFY2(!shown.contains(english), qPrintable(shown.join(" | ")));
}

void TestApplication::escapedDatabaseErrorShowsTheProgramsMessage_data()
{
    // local picks the database; expected is the start of the program's message after its fixed
    // prefix; driverWords, when not empty, must not appear in the dialog.
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("driverWords");
    // 'Kowalski' has 8 characters against VARCHAR(5); under strict mode the server refuses it
    // instead of cutting it to 'Kowal'.
    QTest::newRow("too long for its column")
        << false << "INSERT INTO Krotka (id, Nazwa) VALUES (1, 'Kowalski')"
        << "Wpisany tekst jest za długi (pole Nazwa).\r\nNie wykonano: zapis do tabeli Krotka."
        << "Data too long";
    QTest::newRow("characters the column lacks")
        << false << "INSERT INTO Krotka (id, Opis) VALUES (2, 'Żółw \U0001F692')"
        << "Wpisany tekst zawiera znaki, których baza nie przyjmuje (pole Opis).\r\nNie wykonano: zapis do "
           "tabeli "
           "Krotka."
        << "Incorrect string value";
    // Both rows carry id 7 in a single statement, so the second one breaks the primary key.
    QTest::newRow("duplicate key")
        << false << "INSERT INTO Krotka (id, Nazwa) VALUES (7, 'a'), (7, 'b')"
        << "Taki wpis już istnieje w bazie danych.\r\nNie wykonano: zapis do tabeli Krotka."
        << "Duplicate entry";
    // Table Brak is never created. The expected text ends at "Komunikat serwera: " because the
    // server's own words follow and differ between servers.
    QTest::newRow("unknown failure keeps the server's words")
        << false << "UPDATE Brak SET x=1"
        << "Polecenie bazy danych nie powiodło się.\r\nNie wykonano: zmiana w tabeli Brak.\r\nKomunikat "
           "serwera: "
        << "";
    // This row fails in the local database. Its message names the local database and still ends
    // with the server-message lead-in.
    QTest::newRow("local file")
        << true << "DELETE FROM Lokalna WHERE nic=1"
        << "Polecenie lokalnej bazy danych nie powiodło się.\r\nNie wykonano: usunięcie z "
           "tabeli Lokalna.\r\nKomunikat serwera: "
        << "";
}

void TestApplication::escapedDatabaseErrorShowsTheProgramsMessage()
{
    QFETCH(bool, local);
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QFETCH(QString, driverWords);
    QSqlDatabase db = local ? db::local() : db::hosted();
    if (!local)
        Sql(db, "SET SESSION sql_mode='STRICT_ALL_TABLES'").exec();
    Statement handler(db, statement);
    QEvent click(QEvent::User);
    // sendEvent returns false because the exception left Statement::event, so the event was never
    // reported as handled.
    QVERIFY(!QCoreApplication::sendEvent(&handler, &click));
    // Exactly one dialog: the escaped error must be reported once, not once per layer it passes.
    QCOMPARE(Dialogs::shown().size(), 1);
    const auto& shown = Dialogs::shown().first();
    QCOMPARE(shown.windowKind, 2);
    QCOMPARE(shown.caption, QString("Błąd zapytania..."));
    // startsWith, because text may follow the expected part, such as the server's words in the
    // unknown-failure rows.
    QVERIFY2(shown.text.startsWith("Wystąpił niespodziewany błąd: \r\n" + expected), qPrintable(shown.text));
    // Rows with empty driverWords skip this check; there the server's words are meant to be shown.
    if (!driverWords.isEmpty())
        QVERIFY2(!shown.text.contains(driverWords), qPrintable(shown.text));
}

void TestApplication::escapedOtherErrorShowsTheProgramsMessage()
{
    Throwing handler;
    QEvent click(QEvent::User);
    // The same path as the database errors, but the text is compared whole: the prefix and then
    // the exception's message, with nothing added.
    QVERIFY(!QCoreApplication::sendEvent(&handler, &click));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().windowKind, 2);
    QCOMPARE(Dialogs::shown().first().text,
             QString("Wystąpił niespodziewany błąd: \r\nBrak pamięci na liście"));
}

void TestApplication::labelTextNamesItsInput_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    // From these rows, nameOfLabel drops a trailing " *" and a trailing colon and removes the
    // mnemonic '&'. It turns "&&" into "&" and keeps "...". So "Sorbent && piana *:" becomes
    // "Sorbent & piana".
    QTest::newRow("mandatory mark") << "Nazwa zarządcy *"
                                    << "Nazwa zarządcy";
    QTest::newRow("colon and mnemonic") << "&Hasło:"
                                        << "Hasło";
    QTest::newRow("dots kept") << "Wpisz nazwisko...:"
                               << "Wpisz nazwisko...";
    QTest::newRow("ampersand") << "Sorbent && piana *:"
                               << "Sorbent & piana";
    QTest::newRow("plain") << "Kod pocztowy"
                           << "Kod pocztowy";
}

void TestApplication::labelTextNamesItsInput()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(accessible::nameOfLabel(label), name);
}

void TestApplication::everyFormNamesItsInputsByTheirLabels_data()
{
    QTest::addColumn<QString>("form");
    // A "/unit" suffix on the form selects the new-unit preparation; rows with an empty input skip
    // the single-input check.
    QTest::addColumn<QString>("input"); // one input checked by name, with the name it must have
    QTest::addColumn<QString>("name");
    QTest::newRow("account editor") << "TF_Jednostka"
                                    << "nazwa"
                                    << "Nazwa zarządcy";
    QTest::newRow("new unit: label set as it shows") << "TF_Jednostka/unit"
                                                     << "nazwa"
                                                     << "Nazwa jednostki";
    QTest::newRow("login") << "TF_Logowanie"
                           << ""
                           << "";
    QTest::newRow("users") << "TF_Users"
                           << ""
                           << "";
    QTest::newRow("settings") << "TF_Ustawienia"
                              << ""
                              << "";
    QTest::newRow("member editor") << "TF_Nowy_czlonek"
                                   << ""
                                   << "";
    QTest::newRow("main window") << "TForm1"
                                 << ""
                                 << "";
}

void TestApplication::everyFormNamesItsInputsByTheirLabels()
{
    QFETCH(QString, form);
    QFETCH(QString, input);
    QFETCH(QString, name);
    std::unique_ptr<QWidget> w;
    if (form.startsWith("TF_Jednostka")) {
        auto* editor = new TF_Jednostka;
        // The same editor is prepared two ways, and each sets its own label for the "nazwa" input:
        // "Nazwa jednostki" for a new unit, "Nazwa zarządcy" for an account.
        if (form.endsWith("/unit"))
            editor->prepareNewUnit("mazowieckie");
        else
            editor->prepareAccount(QString()); // the registration of a new account
        w.reset(editor);
    } else if (form == "TF_Logowanie") {
        w = std::make_unique<TF_Logowanie>(nullptr);
    } else if (form == "TF_Users") {
        w = std::make_unique<TF_Users>();
    } else if (form == "TF_Ustawienia") {
        w = std::make_unique<TF_Ustawienia>();
    } else if (form == "TF_Nowy_czlonek") {
        w = std::make_unique<TF_Nowy_czlonek>();
    } else {
        // Every page's labels are walked: all of them built.
        w = std::make_unique<TForm1>(nullptr, TForm1::Pages::AllAtOnce);
    }
    gui::ModalCloser closer;
    w->show();
    // Activation and one round of events let the work a form does as it shows run before the
    // labels are read.
    QApplication::setActiveWindow(w.get());
    QCoreApplication::processEvents();
    int named = 0;
    // Labels without a buddy, or whose text gives an empty name, are skipped; every other label's
    // buddy must carry exactly the name the label gives.
    for (const QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->buddy() || accessible::nameFromLabel(label).isEmpty())
            continue;
        QCOMPARE(label->buddy()->accessibleName(), accessible::nameFromLabel(label));
        ++named;
    }
    // At least one pair must be checked, so a form whose labels have no buddies fails instead of
    // passing with nothing compared.
    QVERIFY(named > 0);
    if (!input.isEmpty())
        QCOMPARE(w->findChild<QWidget*>(input)->accessibleName(), name);
}

void TestApplication::relabelledInputsTakeTheirLabelsNames_data()
{
    // step encodes the relabelling. "members:N" picks index N of the members filter; "equipment:N"
    // picks kind N in the equipment editor; "fuel" clicks P_N in the fuel window; "progress" shows
    // the main window's progress panel.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("input"); // one input checked by name, with the name it must have
    QTest::addColumn<QString>("name");
    QTest::newRow("members page filtered by kind") << "members:3"
                                                   << "cmb_rodzaj"
                                                   << "Wybierz rodzaj...";
    QTest::newRow("members page filtered by sex") << "members:4"
                                                  << "cmb_plec"
                                                  << "Wybierz płeć...";
    QTest::newRow("equipment editor, other equipment picked") << "equipment:2"
                                                              << "nr_urzadzenia"
                                                              << "Nr urządzenia / seryjny";
    QTest::newRow("equipment editor, vehicle picked") << "equipment:0"
                                                      << "nr_urzadzenia"
                                                      << "Nr urządzenia / Nr operacyjny";
    QTest::newRow("fuel window, settlement of motor equipment") << "fuel"
                                                                << "tan2"
                                                                << "Czas pracy (min)";
    QTest::newRow("main window, progress of a list load") << "progress"
                                                          << "Progress"
                                                          << "Ładowanie członków. Proszę czekać...";
}

// A form that relabels an input while it is on screen renames the input with it, whether or not the
// input has the focus.
void TestApplication::relabelledInputsTakeTheirLabelsNames()
{
    QFETCH(QString, step);
    QFETCH(QString, input);
    QFETCH(QString, name);
    WorkingState& s = state();
    std::unique_ptr<QWidget> w;
    std::function<void()> relabel;
    if (step.startsWith("members:") || step == "progress") {
        auto* main = new TForm1(nullptr, TForm1::Pages::OnFirstUse);
        w.reset(main);
        // Its first activation without the start-up sequence, on the members page's filters.
        GuiTestBase::holdBackStartup(*main);
        // The members page is built only for the members steps; the progress panel needs no page.
        if (step != "progress")
            main->members.get();
        relabel = [main, step] {
            if (step == "progress") {
                main->showProgressPanel("Ładowanie członków. Proszę czekać...");
                return;
            }
            auto* filter = gui::child<QComboBox>(main->members, "cmb_filtr_czlonek");
            // "members:3" gives section(':', 1) = "3", so index 3 is picked.
            filter->setCurrentIndex(step.section(':', 1).toInt());
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices,
            // so the signal is emitted by hand as a user's pick would emit it.
            emit filter->activated(filter->currentIndex());
        };
    } else if (step.startsWith("equipment:")) {
        auto* editor = new TF_Nowy_sprzet;
        const int kind = step.section(':', 1).toInt();
        // The editor opens on the other kind than the one picked.
        editor->prepareNew(kind == 0 ? 2 : 0);
        w.reset(editor);
        relabel = [editor, kind] {
            auto* kinds = gui::child<QComboBox>(editor, "cmb_typ");
            kinds->setCurrentIndex(kind);
            // Emitted by hand for the same reason as the members filter.
            emit kinds->activated(kind);
        };
    } else {
        // A main window of an earlier row closed the connections as it went.
        openDatabases(HostedAndLocal);
        // Leaves a single equipment row, id 502, under the unit whose NIP_ID and rights are set
        // just below, so fuel_store::item can find it.
        m_database->exec("DELETE FROM Sprzety");
        m_database->exec(
            "INSERT INTO Sprzety (NIP_ID,id,Typ,Nazwa,Model,Nr_rejestracyjny,Rozruch_sprzet,"
            "Czas_na_godz_sprzet,Praca_na_postoju) VALUES ('1111111111',502,1,'Pompa Niagara','',"
            "'','0,2','2','1')");
        s.NIP_ID = "1111111111";
        s.unitActive = true;
        s.Polaczono = 1;
        ::setRights(RightsArea::Equipment, "11100");
        const std::optional<FuelItem> item = fuel_store::item(s.NIP_ID, 502);
        // Without the item, Wczytaj_normy would have nothing to load, so the row stops here.
        QVERIFY(item);
        std::unique_ptr<TF_Tankowania_sp> fuel = Wczytaj_normy(nullptr, *item);
        TF_Tankowania_sp* window = fuel.get();
        w = std::move(fuel);
        relabel = [window] { window->P_NClick(); };
    }
    w->show();
    // The window must really be active; the relabelling is meant to happen while it is on screen.
    QVERIFY(gui::activate(w.get()));
    // The window has named its inputs as it showed.
    QTRY_VERIFY(!gui::child<QWidget>(w.get(), input)->accessibleName().isEmpty());

    relabel();

    QCOMPARE(gui::child<QWidget>(w.get(), input)->accessibleName(), name);
    // After the relabelling, every other buddy must still match its label.
    for (const QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->buddy() || accessible::nameFromLabel(label).isEmpty())
            continue;
        QVERIFY2(label->buddy()->accessibleName() == accessible::nameFromLabel(label),
                 qPrintable(label->objectName() + ": " + label->buddy()->accessibleName()));
    }
    // No dialog may appear during the relabelling; value(0) gives an empty entry when the list is
    // empty, so the failure message is safe to build.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
}

namespace {

// The form a row names, shown. The pages are reached through the main window that holds them.
std::unique_ptr<QWidget> radioForm(const QString& form)
{
    std::unique_ptr<QWidget> w;
    if (form == "TF_Raporty")
        w = std::make_unique<TF_Raporty>();
    else if (form == "TF_Rozliczenie_czasu")
        w = std::make_unique<TF_Rozliczenie_czasu>();
    else if (form == "TF_Tankowania_sp")
        w = std::make_unique<TF_Tankowania_sp>(nullptr);
    else if (form == "TF_Global_Statystyki")
        w = std::make_unique<TF_Global_Statystyki>();
    else if (form == "TF_Zestawienie_roczne")
        w = std::make_unique<TF_Zestawienie_roczne>();
    else if (form == "TF_Export")
        w = std::make_unique<TF_Export>();
    else if (form == "TF_Kalendarium")
        w = std::make_unique<TF_Kalendarium>();
    else if (form == "TF_Stat_materialy")
        w = std::make_unique<TF_Stat_materialy>();
    else if (form == "TF_Rozlicz_akcje")
        w = std::make_unique<TF_Rozlicz_akcje>(nullptr);
    else {
        // "TForm1/<page>": the page reached as the program reaches it.
        auto main = std::make_unique<TForm1>(nullptr, TForm1::Pages::OnFirstUse);
        // "TForm1/actions" gives "actions". Any page other than actions or logs builds the
        // competitions page.
        const QString page = form.section('/', 1);
        if (page == "actions")
            main->actions.get();
        else if (page == "logs")
            main->logs.get();
        else
            main->page<CompetitionsPage>();
        w = std::move(main);
    }
    // Shown before it is returned, so radio buttons behave as on screen when they are clicked.
    w->show();
    return w;
}

// The radio buttons of a form outside one set, each with its state.
QStringList choicesBesides(const QWidget* form, const QList<QAbstractButton*>& set)
{
    QStringList choices;
    // Each entry is "objectName=on" or "=off" in findChildren order. Two calls on a form whose
    // other sets did not change give equal lists.
    for (const QRadioButton* r : form->findChildren<QRadioButton*>()) {
        if (!set.contains(r))
            choices << r->objectName() + (r->isChecked() ? "=on" : "=off");
    }
    return choices;
}

} // namespace

// A click on the chosen option of a set keeps it chosen, and a choice in one set leaves every other
// set of the form as it was, also where one set's frame sits inside another's.
void TestApplication::everyRadioSetKeepsItsChoice_data()
{
    QTest::addColumn<QString>("form");
    // first and second are two buttons of the same set; first is clicked before second.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("report wizard: reports") << "TF_Raporty"
                                            << "r1"
                                            << "r3";
    QTest::newRow("report wizard: period") << "TF_Raporty"
                                           << "r_wsz"
                                           << "r_daty";
    QTest::newRow("report wizard: members") << "TF_Raporty"
                                            << "r_wsz_prac"
                                            << "r_wybr_prac";
    QTest::newRow("report wizard: actions") << "TF_Raporty"
                                            << "r_ak_wsz"
                                            << "r_ak_wybr";
    QTest::newRow("time accounting: period") << "TF_Rozliczenie_czasu"
                                             << "r_m"
                                             << "r_d";
    QTest::newRow("time accounting: kinds") << "TF_Rozliczenie_czasu"
                                            << "r_wsz_akcje"
                                            << "r_wybr_akcje";
    QTest::newRow("action settlement: kind") << "TF_Rozlicz_akcje"
                                             << "r1"
                                             << "r2";
    QTest::newRow("action settlement: members") << "TF_Rozlicz_akcje"
                                                << "r_wsz"
                                                << "r_wyb";
    QTest::newRow("fuel: options") << "TF_Tankowania_sp"
                                   << "r_t"
                                   << "r_h";
    QTest::newRow("fuel: payer") << "TF_Tankowania_sp"
                                 << "r_nie"
                                 << "r_gmina";
    QTest::newRow("global statistics") << "TF_Global_Statystyki"
                                       << "r2"
                                       << "r3";
    QTest::newRow("annual summary") << "TF_Zestawienie_roczne"
                                    << "r_druk"
                                    << "r_export";
    QTest::newRow("export: output") << "TF_Export"
                                    << "r_export"
                                    << "r_drukuj";
    QTest::newRow("export: format") << "TF_Export"
                                    << "r_html_ex"
                                    << "r_txt_ex";
    QTest::newRow("calendar: bulk delete") << "TF_Kalendarium"
                                           << "r1"
                                           << "r2";
    QTest::newRow("materials statistics") << "TF_Stat_materialy"
                                          << "r_rok"
                                          << "r_mies";
    QTest::newRow("actions page") << "TForm1/actions"
                                  << "r_akcje_wsz"
                                  << "r_akcje_daty";
    QTest::newRow("logs page") << "TForm1/logs"
                               << "r_logi_dzis"
                               << "r_mies_logi";
    QTest::newRow("competitions page") << "TForm1/competitions"
                                       << "r_zawody_wsz"
                                       << "r_zawody_wg_dat";
}

void TestApplication::everyRadioSetKeepsItsChoice()
{
    QFETCH(QString, form);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The main window of an earlier row closed the connections when it went.
    reopenDatabases(HostedAndLocal);
    gui::ModalCloser closer;
    const std::unique_ptr<QWidget> w = radioForm(form);
    auto* a = w->findChild<QRadioButton*>(first);
    auto* b = w->findChild<QRadioButton*>(second);
    QVERIFY(a && b);
    // A click on a disabled button does nothing, so the checks below would say nothing.
    QVERIFY(a->isEnabled() && b->isEnabled());
    // The set as the form declares it: its button group, else the radio buttons beside it.
    QList<QAbstractButton*> set;
    // Buttons in a QButtonGroup are exclusive within the group. Otherwise Qt's auto-exclusivity
    // spans the radio buttons that share a parent, so a's direct siblings form the set.
    if (a->group()) {
        set = a->group()->buttons();
    } else {
        for (QRadioButton* r : a->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            set << r;
    }
    // If b were in another set, the later check that a is unchecked would not follow from the
    // clicks.
    QVERIFY(set.contains(b));
    // Snapshot of every other radio button before any click, for comparison after each pair of
    // clicks.
    const QStringList others = choicesBesides(w.get(), set);

    a->click();
    // The second click on an already chosen option must not clear it.
    a->click();
    QVERIFY(a->isChecked());
    QCOMPARE(choicesBesides(w.get(), set), others);
    b->click();
    b->click();
    QVERIFY(b->isChecked());
    // Choosing b must clear a within the set, while the comparison below shows no other set moved.
    QVERIFY(!a->isChecked());
    QCOMPARE(choicesBesides(w.get(), set), others);
}

// The browser of the web views ends the whole program when it is asked for its sandbox as root: run
// as root, the start-up turns the sandbox off before any web view exists. Anybody else keeps it, and a
// value the user gave the variable is his choice.
void TestApplication::webViewsRunAsRoot_data()
{
    // user is the numeric user id passed to allowWebViewsForUser; a null before means the variable
    // is unset at the start, and a null after means it must still be unset.
    QTest::addColumn<uint>("user");
    QTest::addColumn<QByteArray>("before"); // null: not set
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("root") << 0u << QByteArray() << QByteArray("1");
    QTest::newRow("root with the user's own value") << 0u << QByteArray("0") << QByteArray("0");
    QTest::newRow("another user") << 1000u << QByteArray() << QByteArray();
}

void TestApplication::webViewsRunAsRoot()
{
    QFETCH(uint, user);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const char* const name = "QTWEBENGINE_DISABLE_SANDBOX";
    // The variable's value and presence outside the test are saved so they can be put back.
    const QByteArray outside = qgetenv(name);
    const bool wasSet = qEnvironmentVariableIsSet(name);
    // A null QByteArray unsets the variable. A non-null one, even "0", sets it, which is how the
    // user's own value is represented.
    if (before.isNull())
        qunsetenv(name);
    else
        qputenv(name, before);
    // For uid 0 with the variable unset, the row expects "1"; an existing value is kept; for uid
    // 1000 the variable stays unset.
    allowWebViewsForUser(user);
    // Read before restoring, because the restore below overwrites the result.
    const bool set = qEnvironmentVariableIsSet(name);
    const QByteArray value = qgetenv(name);
    // Restored before the comparisons: a failing QCOMPARE returns at once and would otherwise
    // leave the variable changed for later tests.
    if (wasSet)
        qputenv(name, outside);
    else
        qunsetenv(name);
    QCOMPARE(set, !after.isNull());
    QCOMPARE(value, after.isNull() ? QByteArray() : after);
}

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is built, so the offscreen default must
    // be set before it. A platform given by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The program's own application class is built instead of a plain QApplication, because the
    // tests check its names, its translations and its handling of escaped errors.
    KestrovApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
