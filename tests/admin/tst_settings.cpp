/*
 * Tests the settings form `TF_Ustawienia` and the main window's reading of the settings. It covers
 * colour text, defaults without a local row, values saved and read back, older local tables,
 * checks on the port and mail fields, switches written to the account's server rows, the
 * postal-hint marker, all-or-nothing saves, the blinking group, controls only the administrator
 * may use, the update-check probe, help and accessible names. `init` reseeds three accounts and
 * four units on the server and makes a new program folder; `connectedWindow` opens both
 * connections and sets account 41 as administrator. Results are read back through `localRow`,
 * `m_database->count`, `state()` and `Dialogs::shown()`.
 */
#include "Connections.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Main.h"
#include "Frm_Ustawienia.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "ListView.h"
#include "Pace.h"
#include "Settings.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

using gui::child;
using gui::click;
using gui::type;

// `White` and `LightRed` are the two colours `groupBlinks` expects a blinking group to alternate
// between.
const QColor White(255, 255, 255);
const QColor LightRed(255, 185, 185);
// Joins the lines of the expected message texts, which use CR LF.
const QString CRLF = "\r\n";

// The blink paints the group box through its palette's Window role, so that role is what is
// compared.
QColor groupColour(QWidget* form, const char* name)
{
    return child<QGroupBox>(form, name)->palette().color(QPalette::Window);
}

// Red marks of empty fields and the yellow of a focused field both show in the Base role of the
// edit's palette.
QColor editColour(QWidget* form, const char* name)
{
    return child<QLineEdit>(form, name)->palette().color(QPalette::Base);
}

// Row 1 of the local settings table.
QSqlRecord localRow()
{
    Sql q(db::local(), "SELECT * FROM Ustawienia WHERE id=1");
    q.exec();
    // Without row 1 an empty record comes back; its `value()` gives an invalid variant, which
    // reads as an empty string or 0.
    return q.next() ? q.query().record() : QSqlRecord();
}

int localRows()
{
    // Counts every row, including rows other than id 1, so a save that inserted instead of
    // updating would show up.
    return Sql(db::local(), "SELECT COUNT(*) FROM Ustawienia").scalar().toInt();
}

// The colour a widget paints at its top left corner.
QColor paintedColour(QWidget* w)
{
    // A grab shows what is actually painted, style sheets included, where the palette alone might
    // not. (2, 2) stays inside a border.
    return w->grab().toImage().pixelColor(2, 2);
}

} // namespace

class TestSettings : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void colourText_data();
    void colourText();
    void defaultsWithoutRow_data();
    void defaultsWithoutRow();
    void savedValuesComeBackAtTheNextStart();
    void yesNoReadsNonZeroAsOn_data();
    void yesNoReadsNonZeroAsOn();
    void oldFileWithoutTheLastColumns_data();
    void oldFileWithoutTheLastColumns();
    void startupReadsTheSettings();
    void portMustBeAnInteger_data();
    void portMustBeAnInteger();
    void mailFields_data();
    void mailFields();
    void accountSwitches_data();
    void accountSwitches();
    void postalHintMarker();
    void remindersSwitchedOnDropTheOffVerdict();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void opensFromToolBarAndMenu_data();
    void opensFromToolBarAndMenu();
    void groupBlinks_data();
    void groupBlinks();
    void onlyTheAdministratorSetsAccountSwitches_data();
    void onlyTheAdministratorSetsAccountSwitches();
    void updateCheckNeedsTheInternet_data();
    void updateCheckNeedsTheInternet();
    void help_data();
    void help();
    void focusedEditsTurnYellow();
    void everyInputIsNamed();

private:
    // A main window connected to both databases of the current program folder.
    std::unique_ptr<TForm1> connectedWindow();
};

void TestSettings::initTestCase()
{
    // Shared by all tests; `init` rewrites the two server tables before each one.
    m_database = std::make_unique<testenv::Database>("settings");
}

void TestSettings::init()
{
    testenv::recordOutside();
    // Every test starts from the same rows. Accounts 41, 42 and 0 and all four units hold
    // `Pisz_logi` 0, `New_karta_drogowa` 1 and `Ekwiwalent_Godz` 0, the "untouched" pattern
    // `accountSwitches` counts. Account 41 owns two units, 42 one, and 0 the unit "bez konta".
    m_database->exec("DELETE FROM Jednostki_Head");
    m_database->exec("DELETE FROM Jednostka_OSP");
    m_database->exec(
        "INSERT INTO Jednostki_Head (ID, Head_ID, Nazwa, Pisz_logi, New_karta_drogowa, Ekwiwalent_Godz) "
        "VALUES (41, 41, 'Gmina Żółkiewka', 0, 1, 0), (42, 42, 'Gmina Obca', 0, 1, 0), "
        "(0, 0, 'Konto zerowe', 0, 1, 0)");
    m_database->exec(
        "INSERT INTO Jednostka_OSP (NIP_ID, Head_ID, Nazwa, Pisz_logi, New_karta_drogowa, Ekwiwalent_Godz) "
        "VALUES ('1111111111', 41, 'OSP Żółkiewka', 0, 1, 0), ('2222222222', 41, 'OSP Wola', 0, 1, 0), "
        "('3333333333', 42, 'OSP Obca', 0, 1, 0), ('4444444444', 0, 'OSP bez konta', 0, 1, 0)");
    // The folder is made after the reseeding and pointed at the same database.
    m_folder = std::make_unique<testenv::ProgramFolder>();
    m_folder->useDatabase(m_database->name());
}

void TestSettings::cleanup()
{
    // A `failedSaveWritesNothing` row that failed before dropping its trigger would block every
    // later update of units. IF EXISTS keeps this quiet for all other tests.
    m_database->exec("DROP TRIGGER IF EXISTS odmowa_jednostek");
    m_folder.reset();
}

std::unique_ptr<TForm1> TestSettings::connectedWindow()
{
    // The test opens the databases and sets the working state itself: a window it shows later must
    // not arm the start-up sequence, whose login would wait for an answer once its timer fired.
    auto w =
        newMainWindow({.startup = Startup::HeldBack, .shown = false, .size = QSize(), .connect = NoDatabase});
    // Without both connections nothing here can be tested, so the whole run stops.
    if (!w->Polaczenie_do_bazy_JET() || !w->Polaczenie_do_MySQL())
        qFatal("the test databases cannot be reached");
    // Account 41 owns two units. Administrator rights enable the per-account switches that several
    // tests click.
    state().HEAD_ID = "41";
    state().Czy_admin = 1;
    return w;
}

void TestSettings::colourText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("written"); // empty: the text is not what the colour writes back

    QTest::newRow("clWhite") << "clWhite" << QColor(255, 255, 255) << "clWhite";
    QTest::newRow("clSilver") << "clSilver" << QColor(192, 192, 192) << "clSilver";
    QTest::newRow("clYellow") << "clYellow" << QColor(255, 255, 0) << "clYellow";
    QTest::newRow("clRed") << "clRed" << QColor(255, 0, 0) << "clRed";
    QTest::newRow("clNavy") << "clNavy" << QColor(0, 0, 128) << "clNavy";
    QTest::newRow("clOlive") << "clOlive" << QColor(128, 128, 0) << "clOlive";
    QTest::newRow("clTeal") << "clTeal" << QColor(0, 128, 128) << "clTeal";
    QTest::newRow("clBlack") << "clBlack" << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("clMoneyGreen") << "clMoneyGreen" << QColor(192, 220, 192) << "clMoneyGreen";
    QTest::newRow("clSkyBlue") << "clSkyBlue" << QColor(166, 202, 240) << "clSkyBlue";
    QTest::newRow("clCream") << "clCream" << QColor(255, 251, 240) << "clCream";
    QTest::newRow("clMedGray") << "clMedGray" << QColor(160, 160, 164) << "clMedGray";
    // The hex form is $00 followed by blue, green and red bytes: $00563412 gives blue 0x56, green
    // 0x34 and red 0x12, so QColor(0x12, 0x34, 0x56).
    QTest::newRow("hex is 00 blue green red") << "$00563412" << QColor(0x12, 0x34, 0x56) << "$00563412";
    QTest::newRow("hex of the default") << "$00F0F0F0" << QColor(240, 240, 240) << "$00F0F0F0";
    // This colour is also written back as "clSilver", as the clSilver row proves, so the hex text
    // does not round-trip and the column stays empty.
    QTest::newRow("hex of a named colour") << "$00C0C0C0" << QColor(192, 192, 192) << "";
    QTest::newRow("hex in small letters") << "$00e2e2e2" << QColor(226, 226, 226) << "";
    QTest::newRow("name in any case") << "CLSILVER" << QColor(192, 192, 192) << "";
    // Decimal text is read with the same byte order: 65535 is 0x0000FFFF, which gives red 255,
    // green 255 and blue 0, so yellow.
    QTest::newRow("decimal number") << "65535" << QColor(255, 255, 0) << "";
    // The system colour, an unknown name, empty text and broken hex all fall back to (240, 240,
    // 240), the same colour as the default.
    QTest::newRow("system colour") << "$8000000F" << QColor(240, 240, 240) << "";
    QTest::newRow("unknown name") << "clMauve" << QColor(240, 240, 240) << "";
    QTest::newRow("empty") << "" << QColor(240, 240, 240) << "";
    QTest::newRow("broken hex") << "$00GG0000" << QColor(240, 240, 240) << "";
}

void TestSettings::colourText()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QString, written);
    QCOMPARE(settings::colourFromText(text), colour);
    // Only rows whose text is the canonical form check the way back.
    if (!written.isEmpty())
        QCOMPARE(settings::colourToText(colour), written);
}

void TestSettings::defaultsWithoutRow_data()
{
    QTest::addColumn<QString>("change");
    // Two ways of losing row 1: deleting every row, or renumbering it to id 0 with non-default
    // values that must all be ignored.
    QTest::newRow("row deleted") << "DELETE FROM Ustawienia";
    QTest::newRow("row with id 0") << "UPDATE Ustawienia SET id=0, Przypomnienia=1, ile_dni=7, Port_SMTP=25, "
                                      "czy_kolorowac_liste=0, sprawdzaj_aktualizacje=0, e_mail='x@y.pl'";
}

void TestSettings::defaultsWithoutRow()
{
    QFETCH(QString, change);
    auto w = connectedWindow();
    Sql(db::local(), change).exec();
    // What is left over, 0 rows or the one with id 0, is counted so the later checks can add
    // exactly one saved row to it.
    const int strayRows = localRows();
    // Colouring is switched off first, so the checks below prove that reading the settings
    // switches it on.
    ListView::setColouring(false, Qt::black);

    w->Odczyt_Ustawien();
    // `Ustawienia_zapisane` 0 marks settings that come from defaults, not from a stored row.
    QCOMPARE(state().Ustawienia_zapisane, 0);
    QVERIFY(state().Koloruj_liste != 0);
    QCOMPARE(state().Kolor_listy, QColor(240, 240, 240));
    QVERIFY(ListView::colouringOn());
    QCOMPARE(ListView::colouringColour(), QColor(240, 240, 240));
    QCOMPARE(state().Przypomnienia, 0);
    QCOMPARE(state().Ile_dni, 0);
    // The default port is 587 even though the row-0 variant stored 25.
    QCOMPARE(state().Port_SMTP, 587);
    QCOMPARE(state().Laduj_slowniki, 1);
    QCOMPARE(state().Sprawdzaj_aktualizacje, 1);
    QCOMPARE(state().Wyswietlaj_reklamy, 0);
    QVERIFY(state().Email_SMTP.isEmpty() && state().Host_SMTP.isEmpty() && state().User_SMTP.isEmpty() &&
            state().Password_SMTP.isEmpty());

    // The form shows the defaults; the first save inserts row 1, the next one updates it.
    for (const QString& port : QStringList{"2525", "2526"}) {
        QVERIFY(gui::whileShown<TF_Ustawienia>(
            [&] { w->ustawieniaClick(); },
            [&](TF_Ustawienia* f) {
                QVERIFY(child<QCheckBox>(f, "ch_koloruj")->isChecked());
                QVERIFY(!child<QCheckBox>(f, "ch_przypom")->isChecked());
                QVERIFY(child<QCheckBox>(f, "ch_aktualizacje")->isChecked());
                QVERIFY(child<QCheckBox>(f, "ch_slowniki")->isChecked());
                // With `Ile_dni` 0 the day chooser still shows "30 dni".
                QCOMPARE(child<QComboBox>(f, "cmb_dni")->currentText(), QString("30 dni"));
                type(f, "port", port);
                click(f, "Zapisz");
                QVERIFY(!f->isVisible());
            }));
        QCOMPARE(state().Ustawienia_zapisane, 1);
        QCOMPARE(localRow().value("Port_SMTP").toString(), port);
        QCOMPARE(localRows(), strayRows + 1);
    }
    // The default grey is stored as hex text, not as a colour name.
    QCOMPARE(localRow().value("kolor_listy").toString(), QString("$00F0F0F0"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestSettings::savedValuesComeBackAtTheNextStart()
{
    const QColor chosen(0x12, 0x34, 0x56);
    {
        auto w = connectedWindow();
        w->Odczyt_Ustawien();
        QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                               [&](TF_Ustawienia* f) {
                                                   // "Zmien_kolor" opens the colour dialog modally and
                                                   // the click does not return until it closes. The
                                                   // answer is therefore queued first and runs inside
                                                   // the dialog's event loop.
                                                   QTimer::singleShot(0, [&] {
                                                       auto* d = qobject_cast<QColorDialog*>(
                                                           QApplication::activeModalWidget());
                                                       QVERIFY(d);
                                                       d->setCurrentColor(chosen);
                                                       d->accept();
                                                   });
                                                   click(f, "Zmien_kolor");
                                                   click(f, "ch_przypom");
                                                   auto* days = child<QComboBox>(f, "cmb_dni");
                                                   // The day chooser is shown only while reminders are
                                                   // on, so it is checked after `ch_przypom` was
                                                   // switched on.
                                                   QVERIFY(days->isVisible());
                                                   // Index 3 is the 14-day entry, as the stored ile_dni
                                                   // of 14 shows.
                                                   days->setCurrentIndex(3);
                                                   type(f, "port", "465");
                                                   type(f, "mail", "straz@zolkiewka.pl");
                                                   type(f, "host", "smtp.zolkiewka.pl");
                                                   type(f, "user_name", "straz");
                                                   type(f, "Password", "Tajne#1");
                                                   click(f, "ch_slowniki");
                                                   click(f, "Zapisz");
                                               }));
        // `F_Ustawienia` is the form the window showed; its result tells whether Zapisz accepted
        // it.
        QCOMPARE(F_Ustawienia->result(), int(QDialog::Accepted));
        const QSqlRecord row = localRow();
        QCOMPARE(row.value("czy_kolorowac_liste").toInt(), 1);
        QCOMPARE(row.value("kolor_listy").toString(), QString("$00563412"));
        QCOMPARE(row.value("Przypomnienia").toInt(), 1);
        QCOMPARE(row.value("ile_dni").toInt(), 14);
        QCOMPARE(row.value("Port_SMTP").toInt(), 465);
        QCOMPARE(row.value("e_mail").toString(), QString("straz@zolkiewka.pl"));
        QCOMPARE(row.value("Host").toString(), QString("smtp.zolkiewka.pl"));
        QCOMPARE(row.value("User_Name").toString(), QString("straz"));
        QCOMPARE(row.value("Password_SMTP").toString(), QString("Tajne#1"));
        QCOMPARE(row.value("Laduj_slowniki").toInt(), 0);
        QCOMPARE(row.value("sprawdzaj_aktualizacje").toInt(), 1);
        QCOMPARE(row.value("Wyswietlaj_reklamy").toInt(), 1);
        QCOMPARE(localRows(), 1);
        // The working state holds -1 for reminders on, while the table stores 1.
        QCOMPARE(state().Przypomnienia, -1);
        QCOMPARE(state().Ile_dni, 14);
        QCOMPARE(state().Kolor_listy, chosen);
        QCOMPARE(ListView::colouringColour(), chosen);
        QCOMPARE(state().Password_SMTP, QString("Tajne#1"));
    }

    // A second window reads the same file, as the next start of the program would.
    auto next = connectedWindow();
    next->Odczyt_Ustawien();
    QCOMPARE(state().Ustawienia_zapisane, 1);
    QVERIFY(state().Koloruj_liste != 0);
    QCOMPARE(state().Kolor_listy, chosen);
    QVERIFY(state().Przypomnienia != 0);
    QCOMPARE(state().Ile_dni, 14);
    QCOMPARE(state().Port_SMTP, 465);
    QCOMPARE(state().Email_SMTP, QString("straz@zolkiewka.pl"));
    QCOMPARE(state().Host_SMTP, QString("smtp.zolkiewka.pl"));
    QCOMPARE(state().User_SMTP, QString("straz"));
    QCOMPARE(state().Password_SMTP, QString("Tajne#1"));
    QCOMPARE(state().Laduj_slowniki, 0);
    QCOMPARE(state().Sprawdzaj_aktualizacje, 1);
    QCOMPARE(state().Wyswietlaj_reklamy, 1);
    QVERIFY(gui::whileShown<TF_Ustawienia>(
        [&] { next->ustawieniaClick(); },
        [&](TF_Ustawienia* f) {
            QVERIFY(child<QCheckBox>(f, "ch_koloruj")->isChecked());
            QCOMPARE(child<QFrame>(f, "Panel_kolor")->palette().color(QPalette::Window), chosen);
            QVERIFY(child<QCheckBox>(f, "ch_przypom")->isChecked());
            QCOMPARE(child<QComboBox>(f, "cmb_dni")->currentText(), QString("14 dni"));
            QCOMPARE(child<QLineEdit>(f, "port")->text(), QString("465"));
            QCOMPARE(child<QLineEdit>(f, "mail")->text(), QString("straz@zolkiewka.pl"));
            QCOMPARE(child<QLineEdit>(f, "host")->text(), QString("smtp.zolkiewka.pl"));
            QCOMPARE(child<QLineEdit>(f, "user_name")->text(), QString("straz"));
            QCOMPARE(child<QLineEdit>(f, "Password")->text(), QString("Tajne#1"));
            QCOMPARE(child<QLineEdit>(f, "Password")->echoMode(), QLineEdit::Password);
            QVERIFY(!child<QCheckBox>(f, "ch_slowniki")->isChecked());
            QVERIFY(child<QCheckBox>(f, "ch_aktualizacje")->isChecked());
            QTest::qWait(50); // the layout follows the shown colour and days controls
            testenv::screenshot(f, "settings-filled");
            // Switching colouring and reminders off stores "0" and 0 days.
            click(f, "ch_koloruj");
            click(f, "ch_przypom");
            click(f, "Zapisz");
        }));
    const QSqlRecord row = localRow();
    QCOMPARE(row.value("czy_kolorowac_liste").toInt(), 0);
    // With colouring off the colour column is stored as "0".
    QCOMPARE(row.value("kolor_listy").toString(), QString("0"));
    QCOMPARE(row.value("Przypomnienia").toInt(), 0);
    QCOMPARE(row.value("ile_dni").toInt(), 0);
    QCOMPARE(state().Koloruj_liste, 0);
    QVERIFY(!ListView::colouringOn());
    QCOMPARE(state().Przypomnienia, 0);
    // The main window reacts to the save at once: the reminder header shows the off text and the
    // reminder panel is limited to 17 px.
    QCOMPARE(next->findChild<QLabel*>("Panel_przyp_nag")->text(), QString("Brak ustawionych przypomnień!"));
    QCOMPARE(next->findChild<QWidget*>("Panel_przypomnienia")->maximumHeight(), 17);
    QCOMPARE(localRows(), 1);
}

void TestSettings::remindersSwitchedOnDropTheOffVerdict()
{
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // The seeded file starts with reminders off, so the header begins with the off text.
    QCOMPARE(state().Przypomnienia, 0);
    auto* header = w->findChild<QLabel*>("Panel_przyp_nag");
    QCOMPARE(header->text(), QString("Brak ustawionych przypomnień!"));
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               click(f, "ch_przypom");
                                               click(f, "Zapisz");
                                           }));
    QVERIFY(state().Przypomnienia != 0);
    // No search has run yet: the header names the panel instead of the verdict of the old setting.
    QCOMPARE(header->text(), QString("Przypomnienia"));
    // Painted grey, not the colour of the off text.
    QCOMPARE(paintedColour(header), QColor(128, 128, 128));
}

void TestSettings::yesNoReadsNonZeroAsOn_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("on");
    // 1 and -1 must both count as on; only 0 counts as off.
    QTest::newRow("1 as SQLite stores it") << 1 << true;
    QTest::newRow("-1 as a Yes/No column returned it") << -1 << true;
    QTest::newRow("0") << 0 << false;
}

void TestSettings::yesNoReadsNonZeroAsOn()
{
    QFETCH(int, stored);
    QFETCH(bool, on);
    auto w = connectedWindow();
    // The same bound value goes to both switches. `ile_dni` 45 and "clSkyBlue" are kept whatever
    // `:v` is, so the form can be checked against them.
    Sql(db::local(),
        "UPDATE Ustawienia SET czy_kolorowac_liste=:v, kolor_listy='clSkyBlue', Przypomnienia=:v, "
        "ile_dni=45 WHERE id=1")
        .bind(":v", stored)
        .exec();
    // The reminder panel's height and geometry are checked below, which needs a shown and laid-out
    // window on page 0.
    w->findChild<QStackedWidget*>("PC1")->setCurrentIndex(0);
    w->show();
    w->resize(1100, 700);
    w->Odczyt_Ustawien();

    QCOMPARE(state().Koloruj_liste != 0, on);
    QCOMPARE(ListView::colouringOn(), on);
    if (on)
        QCOMPARE(ListView::colouringColour(), QColor(166, 202, 240));
    QCOMPARE(state().Przypomnienia != 0, on);
    auto* header = w->findChild<QLabel*>("Panel_przyp_nag");
    auto* toggle = w->findChild<QToolButton*>("close_przypom");
    // The header is painted grey when reminders are on and purple when they are off.
    QCOMPARE(paintedColour(header), on ? QColor(128, 128, 128) : QColor(128, 0, 128));
    if (on) {
        QCOMPARE(header->text(), QString("Przypomnienia"));
        QCOMPARE(toggle->text(), QString("\\/"));
    } else {
        QCOMPARE(header->text(), QString("Brak ustawionych przypomnień!"));
        QCOMPARE(toggle->text(), QString("/\\"));
        QCOMPARE(toggle->toolTip(), QString("Pokaż przypomnienia"));
        QCOMPARE(header->toolTip(), QString("Pokaż przypomnienia"));
        auto* panel = w->findChild<QWidget*>("Panel_przypomnienia");
        auto* place = w->findChild<QLayout*>("uklad_przypomnienia");
        // Off, the panel shrinks to a 19 px strip that keeps its bottom edge at the bottom of its
        // place in the layout.
        QTRY_COMPARE(panel->height(), 19);
        QTRY_COMPARE(panel->geometry().bottom(), place->geometry().bottom());
        testenv::screenshot(w.get(), "settings-reminders-off");
        // The strip opens again into the whole place.
        w->desktop->expandReminders();
        QTRY_COMPARE(panel->geometry(), place->geometry());
        QVERIFY(w->findChild<QWidget*>("Lista_przypom")->isVisible());
        QCOMPARE(toggle->text(), QString("\\/"));
        QCOMPARE(header->toolTip(), QString("Ukryj przypomnienia"));
    }
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               QCOMPARE(child<QCheckBox>(f, "ch_koloruj")->isChecked(), on);
                                               // The colour panel and the day chooser follow their
                                               // check boxes, but "45 dni" is kept even while
                                               // reminders are off.
                                               QCOMPARE(child<QFrame>(f, "Panel_kolor")->isVisible(), on);
                                               QCOMPARE(child<QCheckBox>(f, "ch_przypom")->isChecked(), on);
                                               QCOMPARE(child<QComboBox>(f, "cmb_dni")->isVisible(), on);
                                               QCOMPARE(child<QComboBox>(f, "cmb_dni")->currentText(),
                                                        QString("45 dni"));
                                           }));
}

void TestSettings::oldFileWithoutTheLastColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("dictionaries");
    QTest::addColumn<int>("updates");
    QTest::addColumn<int>("adverts");
    // The last two columns are the update check and the adverts switch. Without the adverts
    // column, adverts read as 1.
    QTest::addColumn<int>("updatesReopened"); // the update check once the file was opened again, and saved

    QTest::newRow("without both last columns")
        << "CREATE TABLE Ustawienia (id INTEGER PRIMARY KEY, czy_kolorowac_liste INTEGER, kolor_listy TEXT, "
           "Przypomnienia INTEGER, ile_dni INTEGER, Port_SMTP INTEGER, e_mail TEXT, User_Name TEXT, "
           "Password_SMTP TEXT, Host TEXT, Laduj_slowniki INTEGER)"
        << "INSERT INTO Ustawienia VALUES (1, 1, 'clSilver', 1, 7, 2525, 'a@b.pl', 'u', 'p', 'smtp.b.pl', 0)"
        << 2525 << 0 << 0 << 1 << 0;
    QTest::newRow("without the adverts column")
        << "CREATE TABLE Ustawienia (id INTEGER PRIMARY KEY, czy_kolorowac_liste INTEGER, kolor_listy TEXT, "
           "Przypomnienia INTEGER, ile_dni INTEGER, Port_SMTP INTEGER, e_mail TEXT, User_Name TEXT, "
           "Password_SMTP TEXT, Host TEXT, Laduj_slowniki INTEGER, sprawdzaj_aktualizacje INTEGER)"
        << "INSERT INTO Ustawienia VALUES (1, 1, 'clSilver', 1, 7, 2525, 'a@b.pl', 'u', 'p', 'smtp.b.pl', 0, "
           "1)"
        << 2525 << 0 << 0 << 1 << 0;
    // The newest table with only five values set: port, dictionaries and adverts fall back to 587,
    // 1 and 0, and the NULL update check reads 0.
    QTest::newRow("empty values")
        << "CREATE TABLE Ustawienia (id INTEGER PRIMARY KEY, czy_kolorowac_liste INTEGER, kolor_listy TEXT, "
           "Przypomnienia INTEGER, ile_dni INTEGER, Port_SMTP INTEGER, e_mail TEXT, User_Name TEXT, "
           "Password_SMTP TEXT, Host TEXT, Laduj_slowniki INTEGER, sprawdzaj_aktualizacje INTEGER, "
           "Wyswietlaj_reklamy INTEGER)"
        << "INSERT INTO Ustawienia (id, czy_kolorowac_liste, kolor_listy, Przypomnienia, ile_dni) "
           "VALUES (1, 1, 'clSilver', 1, 7)"
        << 587 << 1 << 0 << 0 << 0;
}

// A file made before the last settings columns reads with the update check off, whatever it stored in
// the one of them it has; opening it, saving its settings and starting again must not switch it on.
void TestSettings::oldFileWithoutTheLastColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, row);
    QFETCH(int, port);
    QFETCH(int, dictionaries);
    QFETCH(int, updates);
    QFETCH(int, adverts);
    QFETCH(int, updatesReopened);
    auto w = connectedWindow();
    // The table is replaced under the already open connection before the first read.
    Sql(db::local(), "DROP TABLE Ustawienia").exec();
    Sql(db::local(), table).exec();
    Sql(db::local(), row).exec();

    w->Odczyt_Ustawien();
    QCOMPARE(state().Ustawienia_zapisane, 1);
    QCOMPARE(state().Kolor_listy, QColor(192, 192, 192));
    QVERIFY(state().Przypomnienia != 0);
    QCOMPARE(state().Ile_dni, 7);
    QCOMPARE(state().Port_SMTP, port);
    QCOMPARE(state().Laduj_slowniki, dictionaries);
    QCOMPARE(state().Sprawdzaj_aktualizacje, updates);
    QCOMPARE(state().Wyswietlaj_reklamy, adverts);

    // Opened again, as at the next start, the file reads the same and takes the settings window's save.
    QVERIFY(connections::openLocal());
    w->Odczyt_Ustawien();
    QCOMPARE(state().Port_SMTP, port);
    QCOMPARE(state().Sprawdzaj_aktualizacje, updatesReopened);
    QCOMPARE(state().Wyswietlaj_reklamy, adverts);
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               type(f, "port", "465");
                                               click(f, "Zapisz");
                                           }));
    QCOMPARE(F_Ustawienia->result(), int(QDialog::Accepted));
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(localRow().value("Port_SMTP").toInt(), 465);
    // The save keeps the update check at the value it read back and writes a single row.
    QCOMPARE(localRow().value("sprawdzaj_aktualizacje").toInt(), updatesReopened);
    QCOMPARE(localRows(), 1);

    // Nor does the start after that save turn the update check on.
    QVERIFY(connections::openLocal());
    w->Odczyt_Ustawien();
    QCOMPARE(state().Sprawdzaj_aktualizacje, updatesReopened);
}

void TestSettings::startupReadsTheSettings()
{
    {
        // The window only serves to reach the database and is destroyed before the real start-up
        // below.
        auto w = connectedWindow();
        Sql(db::local(), "UPDATE Ustawienia SET Port_SMTP=2525, Przypomnienia=0 WHERE id=1").exec();
    }
    // A real start-up runs here: `FormActivate` starts the sequence and `startupFinished` ends it.
    TForm1 w(nullptr, TForm1::Pages::OnFirstUse);
    gui::ModalCloser closer; // the account editor of an installation without an account
    QSignalSpy finished(&w, &TForm1::startupFinished);
    w.show();
    w.FormActivate();
    // `wait` counts only signals sent after it starts, so an emission during `show` or
    // `FormActivate` is accepted through `count()`. The start may take up to 60 s.
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    QCOMPARE(state().Stan_polaczenia, 1);
    QCOMPARE(state().Ustawienia_zapisane, 1);
    QCOMPARE(state().Port_SMTP, 2525);
    // The start-up applied the stored `Przypomnienia` 0 to the main window's header.
    QCOMPARE(w.findChild<QLabel*>("Panel_przyp_nag")->text(), QString("Brak ustawionych przypomnień!"));
}

void TestSettings::portMustBeAnInteger_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("answer");
    // Letters and empty text are answered Yes to the offer of port 587; a decimal point or a blank
    // inside the digits are answered No.
    QTest::newRow("letters, yes") << "smtp" << int(QMessageBox::Yes);
    QTest::newRow("empty, yes") << "" << int(QMessageBox::Yes);
    QTest::newRow("decimal, no") << "58.7" << int(QMessageBox::No);
    QTest::newRow("blank inside, no") << "5 87" << int(QMessageBox::No);
}

void TestSettings::portMustBeAnInteger()
{
    QFETCH(QString, port);
    QFETCH(int, answer);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // The answer is queued before the form opens, so the recorded warning takes it without a real
    // window.
    Dialogs::queueAnswer(answer);
    QVERIFY(gui::whileShown<TF_Ustawienia>(
        [&] { w->ustawieniaClick(); },
        [&](TF_Ustawienia* f) {
            f->activateWindow();
            // The log and postal-hint switches are changed, so the checks after the form closes
            // prove that a rejected save wrote none of them.
            click(f, "ch_logi");
            click(f, "ch_kod");
            type(f, "port", port);
            // The mouse moves the focus to the button; the form gives it back to the port.
            QTest::mouseClick(child<QPushButton>(f, "Zapisz"), Qt::LeftButton);
            // A port that is not an integer stops the save: the form stays open.
            QVERIFY(f->isVisible());
            QCOMPARE(Dialogs::shown().size(), 1);
            const Dialogs::Shown& s = Dialogs::shown().first();
            QCOMPARE(s.icon, QMessageBox::Warning);
            QCOMPARE(s.caption, QString("Brak portu"));
            QCOMPARE(s.text, "W polu Port poczty wychodzącej SMTP wpisz poprawny Nr portu (liczba "
                             "całkowita)" +
                                 CRLF + "Domyślny port SMTP to 587 czy mam wstawić ten port?");
            QCOMPARE(s.buttons, QMessageBox::Yes | QMessageBox::No);
            auto* edit = child<QLineEdit>(f, "port");
            // Yes puts 587 into the field. No gives the focus back to the port field once the
            // click has moved it to the button.
            if (answer == QMessageBox::Yes)
                QCOMPARE(edit->text(), QString("587"));
            else
                QTRY_VERIFY(edit->hasFocus());
        }));
    // Nothing was written: no server rows with logs on, no marker file, the row's port still 587
    // and logs off in the state.
    QCOMPARE(m_database->count("Jednostka_OSP", "Pisz_logi=1"), 0);
    QCOMPARE(m_database->count("Jednostki_Head", "Pisz_logi=1"), 0);
    QVERIFY(!QFile::exists(m_folder->file("pkod.dat")));
    QCOMPARE(localRow().value("Port_SMTP").toInt(), 587);
    QCOMPARE(state().Pisz_logi, 0);
}

void TestSettings::mailFields_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("caption"); // empty: saved without a message
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("red");

    const QString badCaption = "Wpisz adres...";
    const QString badText = "Wpisany adres e-mail jest błędny";
    // An address without "@" or without a dot after it is refused with the same warning.
    QTest::newRow("no @") << "straz.zolkiewka.pl"
                          << "u"
                          << "p"
                          << "h" << badCaption << badText << QStringList{};
    QTest::newRow("no dot") << "straz@zolkiewka"
                            << "u"
                            << "p"
                            << "h" << badCaption << badText << QStringList{};
    QTest::newRow("blank address, blank rest") << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "" << QStringList{};
    // Spaces only count as an empty address, and an empty address needs none of the other fields.
    QTest::newRow("spaces as address") << "   "
                                       << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "" << QStringList{};
    // With an address, the user, password and server may not be empty; a single space counts as
    // empty, so both "user_name" and "host" are marked.
    QTest::newRow("address with blank user and server")
        << "straz@zolkiewka.pl"
        << ""
        << "p"
        << " "
        << "Wypełnij pola..."
        << "Pola zaznaczone na czerwono nie mogą być puste" << QStringList{"user_name", "host"};
    QTest::newRow("address with blank password")
        << "straz@zolkiewka.pl"
        << "u"
        << ""
        << "h"
        << "Wypełnij pola..."
        << "Pola zaznaczone na czerwono nie mogą być puste" << QStringList{"Password"};
    QTest::newRow("all filled") << "straz@zolkiewka.pl"
                                << "u"
                                << "p"
                                << "h"
                                << ""
                                << "" << QStringList{};
}

void TestSettings::mailFields()
{
    QFETCH(QString, mail);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, red);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    bool saved = false;
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               f->activateWindow();
                                               type(f, "mail", mail);
                                               type(f, "user_name", user);
                                               type(f, "Password", password);
                                               type(f, "host", host);
                                               click(f, "Zapisz");
                                               // A form that closed on Zapisz counts as saved.
                                               saved = !f->isVisible();
                                               // The first of them takes the focus.
                                               for (const char* name : {"user_name", "Password", "host"})
                                                   QCOMPARE(editColour(f, name) == QColor(255, 0, 0) ||
                                                                (!red.isEmpty() &&
                                                                 f->focusWidget() == child<QWidget>(f, name)),
                                                            red.contains(name));
                                               // After a bad address the focus goes back to the
                                               // address field.
                                               if (caption == "Wpisz adres...")
                                                   QTRY_VERIFY(child<QLineEdit>(f, "mail")->hasFocus());
                                           }));
    QCOMPARE(saved, caption.isEmpty());
    if (caption.isEmpty()) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(localRow().value("e_mail").toString(), mail);
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
        QCOMPARE(Dialogs::shown().first().caption, caption);
        QVERIFY2(Dialogs::shown().first().text.startsWith(text), qPrintable(Dialogs::shown().first().text));
        // A refused save leaves the stored address empty.
        QCOMPARE(localRow().value("e_mail").toString(), QString());
    }
    // Closing the form clears the red marks for the next showing.
    for (const char* name : {"user_name", "Password", "host"})
        QVERIFY(editColour(F_Ustawienia, name) != QColor(255, 0, 0));
}

void TestSettings::accountSwitches_data()
{
    QTest::addColumn<QString>("headId");
    QTest::addColumn<QString>("accountsWritten"); // WHERE of the account rows that must be written
    QTest::addColumn<QString>("unitsWritten");
    QTest::newRow("account 41") << "41"
                                << "ID=41"
                                << "Head_ID=41";
    // An empty `HEAD_ID` and "0" both write no account row, since no account has ID -1, and write
    // the one unit under Head_ID 0.
    QTest::newRow("no account") << ""
                                << "ID=-1"
                                << "Head_ID=0";
    QTest::newRow("account 0") << "0"
                               << "ID=-1"
                               << "Head_ID=0";
}

void TestSettings::accountSwitches()
{
    QFETCH(QString, headId);
    QFETCH(QString, accountsWritten);
    QFETCH(QString, unitsWritten);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // Set after reading the settings, so the save uses this account and not 41.
    state().HEAD_ID = headId;
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               click(f, "ch_logi");
                                               // Index 1 of the equivalent chooser gives
                                               // `Ekwiwalent_Godz` 1.
                                               child<QComboBox>(f, "cmb_ekwiwalent")->setCurrentIndex(1);
                                               click(f, "Zapisz");
                                           }));
    QCOMPARE(state().Pisz_logi, 1);
    QCOMPARE(state().Ekwiwalent_Godz, 1);
    QCOMPARE(state().New_karta_drogowa, 0);
    const QString written = "Pisz_logi=1 AND Ekwiwalent_Godz=1 AND New_karta_drogowa=0";
    const QString untouched = "Pisz_logi=0 AND Ekwiwalent_Godz=0 AND New_karta_drogowa=1";
    // For "41": one account and two units. For the other rows: no account and one unit.
    const int accounts = m_database->count("Jednostki_Head", accountsWritten);
    const int units = m_database->count("Jednostka_OSP", unitsWritten);
    QVERIFY(units > 0);
    QCOMPARE(m_database->count("Jednostki_Head", written), accounts);
    // Three accounts and four units are seeded; all that are not written must still hold the
    // "untouched" values.
    QCOMPARE(m_database->count("Jednostki_Head", untouched), 3 - accounts);
    QCOMPARE(m_database->count("Jednostka_OSP", written), units);
    QCOMPARE(m_database->count("Jednostka_OSP", untouched), 4 - units);
    // Every written unit belongs to the selected set, so no other account's units were changed.
    QCOMPARE(m_database->count("Jednostka_OSP", written + " AND " + unitsWritten), units);
}

void TestSettings::postalHintMarker()
{
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    const QString marker = m_folder->file("pkod.dat");
    // On, off, on: each round expects the check box to show the previous round's choice, starting
    // unchecked because the new folder has no marker.
    for (bool on : {true, false, true}) {
        QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                               [&](TF_Ustawienia* f) {
                                                   QCOMPARE(child<QCheckBox>(f, "ch_kod")->isChecked(), !on);
                                                   click(f, "ch_kod");
                                                   click(f, "Zapisz");
                                               }));
        QCOMPARE(state().Podpowiadaj_miasto, on ? 1 : 0);
        // The marker file exists exactly while the hint is on, and holds "Kod pocztowy" with CR
        // LF.
        QCOMPARE(QFile::exists(marker), on);
        if (on) {
            QFile f(marker);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("Kod pocztowy\r\n"));
        }
    }
}

void TestSettings::failedSaveWritesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text"); // how the message starts
    QTest::newRow("local file cannot be written") << "local"
                                                  << "Kestrov"
                                                  << "Nie można zapisać do bazy!" + CRLF;
    // A trigger that raises SQLSTATE 45000 refuses every update of `Jednostka_OSP`, so the server
    // part of the save fails.
    QTest::newRow("server refuses the switches")
        << "server"
        << "Błąd zapisu..."
        << "Błąd zapisu! " + CRLF + "Polecenie bazy danych nie powiodło się." + CRLF +
               "Nie wykonano: zmiana w tabeli Jednostka_OSP.";
}

// A save is all or nothing: the local row, the account's switches and the postal-hint marker.
// Once the cause is gone, the same form saves without a restart of the program.
void TestSettings::failedSaveWritesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // The fault is in place before the window opens, so the first save meets it.
    if (fault == "local")
        m_folder->setLocalFileWritable(false);
    else
        m_database->exec("CREATE TRIGGER odmowa_jednostek BEFORE UPDATE ON Jednostka_OSP FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Switches refused'");
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    const int portBefore = state().Port_SMTP;
    bool openAfterFailure = false;
    QList<Dialogs::Shown> shown;
    QVERIFY(
        gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                       [&](TF_Ustawienia* f) {
                                           click(f, "ch_logi");
                                           click(f, "ch_kod");
                                           type(f, "port", "465");
                                           click(f, "Zapisz");
                                           // The form must stay open after a failed save. The
                                           // dialogs are copied now because the second save
                                           // happens inside the same callback.
                                           openAfterFailure = f->isVisible();
                                           shown = Dialogs::shown();
                                           // Nothing from the failed save may remain: server
                                           // switches, the local port, the marker file and the
                                           // three working-state values all keep their old values.
                                           QCOMPARE(m_database->count("Jednostki_Head", "Pisz_logi<>0"), 0);
                                           QCOMPARE(m_database->count("Jednostka_OSP", "Pisz_logi<>0"), 0);
                                           QCOMPARE(localRow().value("Port_SMTP").toInt(), portBefore);
                                           QVERIFY(!QFile::exists(m_folder->file("pkod.dat")));
                                           QCOMPARE(state().Pisz_logi, 0);
                                           QCOMPARE(state().Podpowiadaj_miasto, 0);
                                           QCOMPARE(state().Port_SMTP, portBefore);

                                           // With the cause gone, the same open form must save on
                                           // the next click without being reopened.
                                           if (fault == "local")
                                               m_folder->setLocalFileWritable(true);
                                           else
                                               m_database->exec("DROP TRIGGER odmowa_jednostek");
                                           click(f, "Zapisz");
                                       }));
    QVERIFY(openAfterFailure);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, caption);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.startsWith(text), qPrintable(shown[0].text));
    // The local-file message names the path of KSTV.db in the program folder.
    if (fault == "local")
        QVERIFY2(shown[0].text.contains(m_folder->file("KSTV.db")), qPrintable(shown[0].text));

    QCOMPARE(F_Ustawienia->result(), int(QDialog::Accepted));
    // Still one dialog: the second save showed nothing.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(localRow().value("Port_SMTP").toInt(), 465);
    QCOMPARE(m_database->count("Jednostki_Head", "ID=41 AND Pisz_logi=1"), 1);
    // Both units of account 41 got the log switch.
    QCOMPARE(m_database->count("Jednostka_OSP", "Head_ID=41 AND Pisz_logi=1"), 2);
    QCOMPARE(state().Pisz_logi, 1);
    QCOMPARE(state().Port_SMTP, 465);
    QVERIFY(QFile::exists(m_folder->file("pkod.dat")));
}

void TestSettings::opensFromToolBarAndMenu_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("tool bar") << "ustawienia";
    QTest::newRow("menu") << "Ustawienia1";
}

void TestSettings::opensFromToolBarAndMenu()
{
    QFETCH(QString, action);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    QAction* entry = w->findChild<QAction*>(action);
    QVERIFY(entry);
    QString caption;
    TF_Ustawienia* first = nullptr;
    // Two rounds: the form must be the one in `F_Ustawienia`, a child of the main window, with no
    // group to highlight and its blink timer stopped. The second round must reuse the object made
    // in the first.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(gui::whileShown<TF_Ustawienia>([&] { entry->trigger(); },
                                               [&](TF_Ustawienia* f) {
                                                   caption = f->windowTitle();
                                                   QCOMPARE(f, F_Ustawienia);
                                                   QCOMPARE(f->parentWidget(),
                                                            static_cast<QWidget*>(w.get()));
                                                   QVERIFY(f->highlightCode().isEmpty());
                                                   QVERIFY(!f->Timer1.isActive());
                                               }));
        if (!first)
            first = F_Ustawienia;
        QCOMPARE(F_Ustawienia, first); // created once, shown again
    }
    QCOMPARE(caption, QString("Ustawienia..."));

    // Without a connection the entry opens nothing.
    state().Polaczono = 0;
    bool shown = true;
    // The zero-delay timer records whether a modal window is active when it runs; with none opened
    // it sees none and `shown` ends false.
    QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
    entry->trigger();
    QTRY_VERIFY(!shown);
}

void TestSettings::groupBlinks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("interruption"); // how the user ends the blinking, empty: it runs out
    // The code passed to `openSettings` chooses the group: "2" reminders (GroupBox2), "3" mail
    // (GroupBox4), "4" start-up (GroupBox5).
    QTest::newRow("reminders") << "2"
                               << "GroupBox2"
                               << "";
    QTest::newRow("mail") << "3"
                          << "GroupBox4"
                          << "";
    QTest::newRow("start-up") << "4"
                              << "GroupBox5"
                              << "";
    QTest::newRow("reminders ended by the check box") << "2"
                                                      << "GroupBox2"
                                                      << "ch_przypom";
    QTest::newRow("reminders ended by choosing days") << "2"
                                                      << "GroupBox2"
                                                      << "cmb_dni";
}

void TestSettings::groupBlinks()
{
    QFETCH(QString, code);
    QFETCH(QString, group);
    QFETCH(QString, interruption);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // Reminders on with 30 days makes `ch_przypom` checked and the day chooser visible, which the
    // two interruption rows need.
    state().Przypomnienia = -1;
    state().Ile_dni = 30;
    pace::ScopedFactor nominal(1); // the blink's own pace
    // The form exists before it is shown, so its blink timer can be connected first. Each timeout
    // records the group's colour, whether `ch_przypom` is bold and whether the timer still runs.
    TF_Ustawienia* form = settingsForm();
    QList<QColor> colours;
    QList<bool> bold;
    QList<bool> active;
    connect(&form->Timer1, &QTimer::timeout, form, [&] {
        colours.append(groupColour(form, qPrintable(group)));
        bold.append(child<QCheckBox>(form, "ch_przypom")->font().bold());
        active.append(form->Timer1.isActive());
    });
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->openSettings(code); },
                                           [&](TF_Ustawienia* f) {
                                               // The blink comes at 300 ms.
                                               QCOMPARE(f->Timer1.interval(), 300);
                                               if (interruption.isEmpty()) {
                                                   // The ticks, not their pace, are what is shown.
                                                   f->Timer1.setInterval(10);
                                                   QTRY_VERIFY_WITH_TIMEOUT(!f->Timer1.isActive(), 10000);
                                                   return;
                                               }
                                               // One tick is waited for, so the interruption meets
                                               // a blink already under way.
                                               QTRY_COMPARE(colours.size(), 1);
                                               if (interruption == "ch_przypom") {
                                                   click(f, "ch_przypom");
                                               } else {
                                                   auto* days = child<QComboBox>(f, "cmb_dni");
                                                   days->setCurrentIndex(4);
                                                   // `setCurrentIndex` alone does not emit `activated`,
                                                   // which Qt sends only for a user's choice, so the
                                                   // signal is emitted by hand.
                                                   emit days->activated(4);
                                               }
                                               // Either interruption stops the timer at once,
                                               // resets the counter and leaves the group white with
                                               // a normal font.
                                               QVERIFY(!f->Timer1.isActive());
                                               QCOMPARE(state().Licznik_migania, 0);
                                               QCOMPARE(groupColour(f, qPrintable(group)), White);
                                               QVERIFY(!child<QCheckBox>(f, "ch_przypom")->font().bold());
                                           }));
    if (interruption.isEmpty()) {
        // Seven ticks: light red and white three times, then a last white tick on which the timer
        // has stopped. The reminder check box is bold on the red ticks, and only for code "2".
        QCOMPARE(colours, (QList<QColor>{LightRed, White, LightRed, White, LightRed, White, White}));
        QCOMPARE(active, (QList<bool>{true, true, true, true, true, true, false}));
        const bool reminders = code == "2";
        QCOMPARE(bold, (QList<bool>{reminders, false, reminders, false, reminders, false, false}));
        QCOMPARE(form->Licznik_migania, 0);
    }
    // Closing empties the group selector: a plain opening blinks nothing.
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               QVERIFY(f->highlightCode().isEmpty());
                                               QVERIFY(!f->Timer1.isActive());
                                               QCOMPARE(groupColour(f, qPrintable(group)), White);
                                           }));
}

void TestSettings::onlyTheAdministratorSetsAccountSwitches_data()
{
    QTest::addColumn<int>("admin");
    QTest::newRow("user") << 0;
    QTest::newRow("administrator") << 1;
}

void TestSettings::onlyTheAdministratorSetsAccountSwitches()
{
    QFETCH(int, admin);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // Set after the settings are read, so the form opens with this value.
    state().Czy_admin = admin;
    QVERIFY(gui::whileShown<TF_Ustawienia>(
        [&] { w->ustawieniaClick(); },
        [&](TF_Ustawienia* f) {
            // The equivalent chooser and the log switch follow the administrator flag; colouring
            // stays enabled for everyone.
            QCOMPARE(child<QComboBox>(f, "cmb_ekwiwalent")->isEnabled(), admin == 1);
            QCOMPARE(child<QCheckBox>(f, "ch_logi")->isEnabled(), admin == 1);
            QVERIFY(child<QCheckBox>(f, "ch_koloruj")->isEnabled());
        }));
}

void TestSettings::updateCheckNeedsTheInternet_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("online");
    // "localhost" always resolves; a name under ".invalid" never does.
    QTest::newRow("name resolves") << "localhost" << true;
    QTest::newRow("name does not resolve") << "kestrov-test.invalid" << false;
}

void TestSettings::updateCheckNeedsTheInternet()
{
    QFETCH(QString, host);
    QFETCH(bool, online);
    // The host to test is written to the ini file before the window reads it.
    m_folder->setIni("Internet/Host", host);
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    // Forced off, so the form opens unchecked and the click below is a switch-on.
    state().Sprawdzaj_aktualizacje = 0;
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               auto* box = child<QCheckBox>(f, "ch_aktualizacje");
                                               QVERIFY(!box->isChecked());
                                               click(f, "ch_aktualizacje");
                                               // The check box turns on only when the host
                                               // resolves; otherwise it stays off and one warning
                                               // is shown.
                                               QCOMPARE(box->isChecked(), online);
                                               // Unchecking asks nothing.
                                               if (online)
                                                   click(f, "ch_aktualizacje");
                                           }));
    if (online) {
        QVERIFY(Dialogs::shown().isEmpty());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
        QCOMPARE(Dialogs::shown().first().caption, QString("Brak Internetu..."));
        QCOMPARE(Dialogs::shown().first().text,
                 QString("Nie możesz sprawdzać nowych aktualizacji. Nie masz połączenia z Internetem"));
    }
}

void TestSettings::help_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("pagePresent");
    QTest::newRow("button, no page") << false << false;
    QTest::newRow("F1, no page") << true << false;
    QTest::newRow("F1, page present") << true << true;
}

void TestSettings::help()
{
    QFETCH(bool, key);
    QFETCH(bool, pagePresent);
    if (pagePresent) {
        // The help page is looked up as Help/Ustawienia.htm in the program folder.
        QDir().mkpath(m_folder->file("Help"));
        QFile page(m_folder->file("Help/Ustawienia.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    QVERIFY(gui::whileShown<TF_Ustawienia>([&] { w->ustawieniaClick(); },
                                           [&](TF_Ustawienia* f) {
                                               QCOMPARE(child<QPushButton>(f, "Pomoc")->toolTip(),
                                                        QString("Pomoc [F1]"));
                                               if (key)
                                                   QTest::keyClick(child<QLineEdit>(f, "host"), Qt::Key_F1);
                                               else
                                                   click(f, "Pomoc");
                                               // Help does not close the form.
                                               QVERIFY(f->isVisible());
                                           }));
    if (pagePresent) {
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(Launcher::calls().size(), 1);
        // The page is opened as a file URL of that exact path, and no warning is shown.
        QCOMPARE(Launcher::calls().first().target,
                 QUrl::fromLocalFile(m_folder->file("Help/Ustawienia.htm")).toString());
    } else {
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
        QCOMPARE(Dialogs::shown().first().caption, QString("Brak aplikacji"));
        QCOMPARE(Dialogs::shown().first().text, "Nie mogę odszukać modułu pomocy na Twoim dysku" + CRLF +
                                                    "Ponowna instalacja Kestrov powinna naprawić problem");
    }
}

void TestSettings::focusedEditsTurnYellow()
{
    auto w = connectedWindow();
    w->Odczyt_Ustawien();
    QVERIFY(gui::whileShown<TF_Ustawienia>(
        [&] { w->ustawieniaClick(); },
        [&](TF_Ustawienia* f) {
            // Focus changes, and with them the colours, only take effect in the active window,
            // hence the wait.
            f->activateWindow();
            QTRY_VERIFY(f->isActiveWindow());
            // The colour of an unfocused edit, taken before any edit is focused, is the value each
            // edit must return to.
            const QColor window = editColour(f, "mail");
            for (const char* name : {"port", "mail", "user_name", "host", "Password"}) {
                child<QLineEdit>(f, name)->setFocus();
                // Each edit turns (255, 255, 204) while it holds the focus, and loses it again
                // when the focus goes to a check box.
                QTRY_COMPARE(editColour(f, name), QColor(255, 255, 204));
                child<QCheckBox>(f, "ch_kod")->setFocus();
                QTRY_COMPARE(editColour(f, name), window);
            }
        }));
}

void TestSettings::everyInputIsNamed()
{
    auto w = connectedWindow();
    // The form is inspected without being shown.
    TF_Ustawienia* f = settingsForm();
    QSet<QWidget*> buddies;
    // Labels with a buddy name the widget they point at.
    for (QLabel* l : f->findChildren<QLabel*>()) {
        if (l->buddy())
            buddies.insert(l->buddy());
    }
    for (QWidget* input : f->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(input) && !qobject_cast<QComboBox*>(input) &&
            !qobject_cast<QAbstractButton*>(input))
            continue;
        // A combo box's internal line edit is named through the combo itself.
        if (input->parentWidget() && qobject_cast<QComboBox*>(input->parentWidget()))
            continue; // the combo's own editor
        const auto* button = qobject_cast<QAbstractButton*>(input);
        // An input counts as named by a buddy label, an accessible name, or, for buttons, a
        // non-empty text; the object name is printed when one is not.
        const bool named = buddies.contains(input) || !input->accessibleName().isEmpty() ||
                           (button && !button->text().isEmpty());
        QVERIFY2(named, qPrintable(input->objectName()));
    }
    QCOMPARE(f->windowTitle(), QString("Ustawienia..."));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
