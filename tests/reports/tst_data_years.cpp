/*
 * Tests deleting, clearing and switching a unit's data years against the hosted database. Each
 * test starts from a fixture holding one row per table, unit and year (2023 and 2024 for two
 * units). It then drives the data-years window TF_Archiwa, the clearing form TF_Clear_db, or
 * year_data::deleteYear directly. It compares every table's rows as sorted "unit/year" strings
 * before and after. Dialogs are answered from a queue and recorded, so tests check what was asked
 * and what the database holds. Two tests call init again after building the main window, so they
 * also start from fresh rows and state.
 */
#include "ActionsPage.h"
#include "CompetitionsPage.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "DesktopPage.h"
#include "Dialogs.h"
#include "Frm_Archiwa.h"
#include "Frm_Clear_db.h"
#include "Frm_Main.h"
#include "Frm_Raporty.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "PageList.h"
#include "ReferralsPage.h"
#include "TestEnv.h"
#include "UnitTile.h"
#include "WorkingState.h"
#include "YearData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

namespace {

// The unit the working state is logged into; OtherUnit's rows must come through every deletion and
// clearing unchanged.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");

// Every table a data year touches, with the column that holds a row's year. Each gets one row per
// unit and year of the fixture.
struct YearTable
{
    // The table name, spliced straight into SQL text by loadFixture and rowsOf.
    const char* table;
    // Kept per table because Sprzety_Tankowania names this column "rok" in lower case.
    const char* yearColumn;
};
// Sixteen entries, and loadFixture empties them in this order. progressCountsTheRows derives its
// expected total from the array's size, so a table added here changes that expectation too.
const YearTable Tables[] = {
    {"Zawody_czlonkowie", "Rok"},
    {"Zawody", "Rok"},
    {"Kalendarium", "Rok"},
    {"Czlonek_Odznaczenia", "Rok"},
    {"Czlonek_Skladki", "Rok"},
    {"Czlonek_Szkolenia", "Rok"},
    {"Czlonek_Wyposazenie", "Rok"},
    {"Czlonek_skierowanie", "Rok"},
    {"Sprzety_szcz", "Rok"},
    {"Sprzety_rozliczenia", "Rok"},
    {"Sprzety_Tankowania", "rok"},
    {"Akcje_czlonkowie", "Rok"},
    {"Akcje_sprzety", "Rok"},
    {"Akcje", "Rok"},
    {"Archiwa", "Rok"},
    {"Logi", "Rok"},
};

// Ids of the fixture's actions and competitions: 1yy for the unit, 2yy for the other one.
int idOf(const QString& nip, int year)
{
    // For 2023 the unit's ids are 123 and the other unit's 223. deletingAYear's extra participant
    // row points at competition 123 for exactly this reason.
    return (nip == Unit ? 100 : 200) + year % 100;
}

// Writes exactly one row per table for each unit and each of 2023 and 2024, so every table holds
// the four rows of AllRows. Values are concatenated into SQL with the text columns quoted by hand.
void loadFixture(const testenv::Database& db)
{
    // Emptying first means rows left by earlier tests, such as log entries a deletion wrote,
    // cannot leak into this test's comparisons.
    for (const YearTable& t : Tables)
        db.exec(QStringLiteral("DELETE FROM ") + t.table);
    for (const QString& u : {Unit, OtherUnit}) {
        for (int year : {2023, 2024}) {
            const QString y = QString::number(year);
            const QString id = QString::number(idOf(u, year));
            // The unit id, already wrapped in quotes for SQL.
            const QString v = "'" + u + "'";
            db.exec(
                "INSERT INTO Zawody (NIP_ID,id,Rok,Data_rej,Data_zawodow,Miasto_zawodow,Miejsce) VALUES (" +
                v + "," + id + ",'" + y + "','" + y + "-04-01','" + y + "-05-01','Gdańsk','Stadion')");
            db.exec("INSERT INTO Zawody_czlonkowie (NIP_ID,ID_zaw,id_czlonek,Rok,Data_rej) VALUES (" + v +
                    "," + id + ",1,'" + y + "','" + y + "-04-01')");
            db.exec("INSERT INTO Kalendarium (NIP_ID,Data,Rok) VALUES (" + v + ",'" + y + "-02-02','" + y +
                    "')");
            for (const char* table : {"Czlonek_Odznaczenia", "Czlonek_Skladki", "Czlonek_Szkolenia",
                                      "Czlonek_Wyposazenie", "Czlonek_skierowanie"})
                db.exec(QStringLiteral("INSERT INTO ") + table + " (NIP_ID,id_czlonek,Rok) VALUES (" + v +
                        ",1,'" + y + "')");
            db.exec("INSERT INTO Sprzety_szcz (NIP_ID,id_sprzet,Data_rej,Rok) VALUES (" + v + ",1,'" + y +
                    "-03-01','" + y + "')");
            db.exec("INSERT INTO Sprzety_rozliczenia (NIP_ID,id_sprzet,Data,Rok,Data_rej) VALUES (" + v +
                    ",1,'" + y + "-03-01','" + y + "','" + y + "-03-01')");
            db.exec("INSERT INTO Sprzety_Tankowania (NIP_ID,id_sprzet,Data,rok) VALUES (" + v + ",1,'" + y +
                    "-03-01','" + y + "')");
            db.exec("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Lokalizacja,Adres_zdarzenia,Data_wyjazdu,"
                    "Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut) VALUES (" +
                    v + "," + id + ",'" + y + "','Pożar','Las','Leśna 1','" + y + "-03-10','10:00','" + y +
                    "-03-10','11:00',1,0)");
            db.exec("INSERT INTO Akcje_czlonkowie (NIP_ID,id_akcji,id_czlonek,Rok) VALUES (" + v + "," + id +
                    ",1,'" + y + "')");
            db.exec("INSERT INTO Akcje_sprzety (NIP_ID,id_akcji,id_sprzet,Rok) VALUES (" + v + "," + id +
                    ",1,'" + y + "')");
            db.exec("INSERT INTO Archiwa (NIP_ID,Rok) VALUES (" + v + ",'" + y + "')");
            // Logi's Rok is the one year written unquoted. Deletions add further Logi rows dated
            // by the server date's year, which is why tests compare Logi apart from the other
            // tables.
            db.exec("INSERT INTO Logi (NIP_ID,Rok,Data,Opis) VALUES (" + v + "," + y + ",'" + y +
                    "-01-01','dawny wpis')");
        }
    }
}

// The pixels of a row of the years list painted in red.
int redPixels(const TF_Archiwa& w, int row)
{
    // The viewport is grabbed as painted. Only strongly red pixels are counted (red above 200,
    // green and blue below 80), inside the row's visual rectangle.
    const QImage picture = gui::child<QListWidget>(&w, "lista")->viewport()->grab().toImage();
    const QRect r =
        gui::child<QListWidget>(&w, "lista")->visualItemRect(gui::child<QListWidget>(&w, "lista")->item(row));
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // The grabbed image is in device pixels while visualItemRect is in logical ones, so
            // each coordinate is scaled by the image's device pixel ratio.
            const QColor c =
                picture.pixelColor(x * picture.devicePixelRatio(), y * picture.devicePixelRatio());
            // The comparison yields true or false, adding one for each matching pixel.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}

// What every table holds after loadFixture, already in the order rowsOf returns, since the unit's
// digits sort before OtherUnit's.
const QStringList AllRows{Unit + "/2023", Unit + "/2024", OtherUnit + "/2023", OtherUnit + "/2024"};
// What a table must hold once only the unit's 2023 row is gone.
const QStringList WithoutUnits2023{Unit + "/2024", OtherUnit + "/2023", OtherUnit + "/2024"};

} // namespace

// The unqualified helpers used below, such as state(), m_database and reopenDatabases, come from
// DatabaseTestBase, since QObject has none of them.
class TestDataYears : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest runs this before every test function and every data row, so each row starts from the
    // same fixture and working state.
    void init();

    void deletingAYear_data();
    void deletingAYear();
    void progressCountsTheRows();
    void clearingTheChosenKinds_data();
    void clearingTheChosenKinds();
    void clearingTheLogsKeepsItsOwnEntry();
    void nothingIsDeleted_data();
    void nothingIsDeleted();
    void failureLeavesEveryRow_data();
    void failureLeavesEveryRow();
    void clearingOpensOnTheChosenYear_data();
    void clearingOpensOnTheChosenYear();
    void yearWithoutActionsIsRed();
    void yearsWithoutActionsAreRedFromTheMenu();
    void switchingTheYear_data();
    void switchingTheYear();

private:
    // The rows of a table as "unit/year", sorted.
    QStringList rowsOf(const YearTable& t) const;
    // Every table's rows, to compare before and after.
    QMap<QString, QStringList> everyRow() const;
    // The data-years window, shown.
    std::unique_ptr<TF_Archiwa> archiwa();
};

void TestDataYears::initTestCase()
{
    startProgram("data_years");
    openDatabases(Hosted);
}

void TestDataYears::init()
{
    // The main window of an earlier test closed the connection when it went.
    reopenDatabases();
    // The fixture is loaded before the state is reset; tests that call init again after building
    // the main window therefore get fresh rows as well.
    loadFixture(*m_database);
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.unitName = "OSP Testowa";
    // 2024 is the working year, so row 0 of the years list is 2023, which is not the working year.
    s.Rok_roboczy = "2024";
    s.Lista_lat = QStringList{"2023", "2024"};
    s.Czy_admin = 1;
    s.Pisz_logi = 1;
    // Deletions log with this date's year, which is why deletingAYear expects a new Logi row for
    // 2026.
    s.Data_serwera = "2026-12-13";
    testenv::recordOutside();
}

QStringList TestDataYears::rowsOf(const YearTable& t) const
{
    QSqlQuery q(QSqlDatabase::database(db::HostedConnection));
    // A failing query aborts the whole run rather than letting an empty list pass a comparison by
    // accident.
    if (!q.exec(QStringLiteral("SELECT NIP_ID, %1 FROM %2").arg(t.yearColumn, t.table)))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "/" + q.value(1).toString();
    // Sorting makes comparisons independent of the order the server returns rows in.
    rows.sort();
    return rows;
}

QMap<QString, QStringList> TestDataYears::everyRow() const
{
    QMap<QString, QStringList> all;
    // Keyed by table name, so one QMap comparison covers every table, Logi included.
    for (const YearTable& t : Tables)
        all.insert(t.table, rowsOf(t));
    return all;
}

std::unique_ptr<TF_Archiwa> TestDataYears::archiwa()
{
    // The unique_ptr destroys the window when the test's scope ends, also after a failed check
    // returns early.
    auto w = std::make_unique<TF_Archiwa>();
    w->show();
    return w;
}

// "Usuń wszystko" removes the unit's rows of that year from every table, its Archiwa row among
// them, and nothing of the other year or of the other unit; it logs the deletion and the year
// leaves both lists. A year listed with its trailing blank (no actions) selects the same rows.
void TestDataYears::deletingAYear_data()
{
    QTest::addColumn<QStringList>("years");
    QTest::newRow("year with actions") << QStringList{"2023", "2024"};
    QTest::newRow("year listed with a blank") << QStringList{"2023 ", "2024"};
}

void TestDataYears::deletingAYear()
{
    QFETCH(QStringList, years);
    // The data row decides whether 2023 carries the trailing blank of a year without actions;
    // either way the same rows must go.
    state().Lista_lat = years;
    // An old participant row without its year goes with its competition of 2023.
    m_database->exec("INSERT INTO Zawody_czlonkowie (NIP_ID,ID_zaw,id_czlonek,Data_rej) VALUES ('" + Unit +
                     "',123,2,'2024-01-10')");
    auto w = archiwa();
    auto* lista = gui::child<QListWidget>(w, "lista");
    // Row 0 is 2023.
    lista->setCurrentRow(0);
    auto* Usun = gui::child<QToolButton>(w, "Usun");
    QVERIFY(Usun->isEnabled());
    // Queues the answer the confirmation receives, so the deletion goes ahead. The "answered no"
    // rows of nothingIsDeleted queue nothing.
    Dialogs::queueAnswer(1);
    gui::click(Usun);

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Usunięcie..."));
    QCOMPARE(Dialogs::shown()[0].text,
             "Czy napewno chcesz usunąć na stałe wszystkie dane z " + years[0] + " roku");
    QCOMPARE(Dialogs::shown()[0].windowKind, 4);
    // Every table but Logi must lose exactly the unit's 2023 row. That includes the participant
    // row added above: its Rok is empty, so it would show up as "1111111111/" had it stayed.
    for (const YearTable& t : Tables) {
        if (QLatin1String(t.table) != QLatin1String("Logi"))
            QCOMPARE(rowsOf(t), WithoutUnits2023);
    }
    // Deleting a year keeps the unit's 2023 log entry and adds its own entry under the server
    // date's year, giving five sorted Logi rows.
    QStringList logs = AllRows + QStringList{Unit + "/2026"};
    logs.sort();
    QCOMPARE(rowsOf({"Logi", "Rok"}), logs);
    QSqlQuery log(QSqlDatabase::database(db::HostedConnection));
    QVERIFY(log.exec("SELECT Typ, Operacja, Opis FROM Logi WHERE Rok=2026"));
    QVERIFY(log.next());
    QCOMPARE(log.value(0).toString(), QString("Dane Bazy: Kestrov"));
    QCOMPARE(log.value(1).toString(), QString("Usunięcie"));
    QCOMPARE(log.value(2).toString(), QString("Usunięcie wszystkich danych z roku: 2023"));

    // The year leaves both the window's list and the working state's list, the working year stays
    // 2024, and the delete and switch buttons end up disabled.
    QCOMPARE(lista->count(), 1);
    QCOMPARE(lista->item(0)->text(), QString("2024"));
    QCOMPARE(state().Lista_lat, QStringList{"2024"});
    QCOMPARE(state().Rok_roboczy, QString("2024"));
    QVERIFY(!Usun->isEnabled());
    QVERIFY(!gui::child<QToolButton>(w, "przelacz")->isEnabled());
    QVERIFY(w->isVisible());
}

// The progress is told in rows: from none of all to all of all, never backwards.
void TestDataYears::progressCountsTheRows()
{
    QList<QPair<qint64, qint64>> told;
    // Called without any window or dialog; the callback records every (done, total) pair reported.
    year_data::deleteYear(Unit, "2024", [&told](qint64 done, qint64 total) { told.append({done, total}); });
    // Sixteen tables minus Logi gives 15, so the reports must run from (0, 15) to (15, 15).
    const qint64 rows = std::size(Tables) - 1; // every table but the log has one row of the unit's year
    // At least a starting and a finishing report.
    QVERIFY(told.size() >= 2);
    QCOMPARE(told.first(), qMakePair(qint64(0), rows));
    QCOMPARE(told.last(), qMakePair(rows, rows));
    // Done may repeat but never decreases, and the total stays the same in every report.
    for (int i = 1; i < told.size(); ++i) {
        QVERIFY(told[i].first >= told[i - 1].first);
        QCOMPARE(told[i].second, rows);
    }
}

// Each box of "Czyść" removes the unit's rows of its tables for the chosen year, and nothing else.
// Competitions take their participants along; repairs go by the year of their date.
void TestDataYears::clearingTheChosenKinds_data()
{
    // boxes are the object names of the check boxes to tick; emptied are the tables that must lose
    // the unit's 2023 row.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("emptied");
    QTest::newRow("actions") << QStringList{"ch_akcje"}
                             << QStringList{"Akcje_czlonkowie", "Akcje_sprzety", "Akcje"};
    QTest::newRow("competitions") << QStringList{"ch_zawody"} << QStringList{"Zawody_czlonkowie", "Zawody"};
    QTest::newRow("fuel") << QStringList{"ch_tank"}
                          << QStringList{"Sprzety_rozliczenia", "Sprzety_Tankowania"};
    QTest::newRow("repairs") << QStringList{"ch_naprawy"} << QStringList{"Sprzety_szcz"};
    QTest::newRow("referrals") << QStringList{"ch_skierowania"} << QStringList{"Czlonek_skierowanie"};
    QTest::newRow("logs") << QStringList{"ch_logi"} << QStringList{"Logi"};
    // Two boxes together empty the union of their tables and leave the rest.
    QTest::newRow("two kinds") << QStringList{"ch_akcje", "ch_naprawy"}
                               << QStringList{"Akcje_czlonkowie", "Akcje_sprzety", "Akcje", "Sprzety_szcz"};
}

void TestDataYears::clearingTheChosenKinds()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, emptied);
    // A repair dated 2023 whose row names another year goes by its date.
    m_database->exec("UPDATE Sprzety_szcz SET Rok='2099' WHERE NIP_ID='" + Unit +
                     "' AND Data_rej LIKE '2023%'");
    // With logging off, Logi holds only fixture rows and can be compared like any other table; the
    // "logs" row then expects it without the unit's 2023 entry.
    state().Pisz_logi = 0;
    TF_Clear_db form;
    form.show();
    // 2023 is chosen by its text, whatever its index in the combo.
    gui::child<QComboBox>(&form, "cmb")
        ->setCurrentIndex(gui::child<QComboBox>(&form, "cmb")->findText("2023"));
    for (const QString& box : boxes)
        gui::child<QCheckBox>(&form, box)->click();
    Dialogs::queueAnswer(1);
    gui::click(gui::child<QPushButton>(&form, "Generuj"));

    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Trwałe usunięcie..."));
    QCOMPARE(Dialogs::shown()[0].windowKind, 4);
    // A successful clearing ends the form as accepted.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    for (const YearTable& t : Tables) {
        QStringList expected = emptied.contains(t.table) ? WithoutUnits2023 : AllRows;
        // When repairs are not cleared, the unit's 2023 repair keeps the 2099 set above, so that
        // row's expectation is rewritten and sorted again. When they are cleared, the row must be
        // gone by its 2023 date despite its 2099 year.
        if (QLatin1String(t.table) == QLatin1String("Sprzety_szcz") && !emptied.contains(t.table)) {
            expected.replaceInStrings(Unit + "/2023", Unit + "/2099");
            expected.sort();
        }
        QCOMPARE(rowsOf(t), expected);
    }
}

// The log entry of the clearing is written after the deletes, so clearing the logs of its own year
// keeps it.
void TestDataYears::clearingTheLogsKeepsItsOwnEntry()
{
    // Dated 2023, the clearing's own log entry falls into the very year whose logs are being
    // cleared.
    state().Data_serwera = "2023-12-31";
    state().Lista_lat = QStringList{"2023 ", "2024"};
    TF_Clear_db form;
    form.show();
    // The combo shows the list entry as it is, trailing blank included.
    QCOMPARE(gui::child<QComboBox>(&form, "cmb")->currentText(), QString("2023 "));
    // After a click on the et_zaz label the form reports Kinds(63), the same value the other tests
    // expect after that click.
    gui::click(gui::child<QLabel>(&form, "et_zaz"));
    QCOMPARE(form.chosenKinds(), year_data::Kinds(63));
    // A ticked box is drawn bold, and unticking it removes the bold.
    QVERIFY(gui::child<QCheckBox>(&form, "ch_logi")->font().bold());
    Dialogs::queueAnswer(1);
    gui::click(gui::child<QPushButton>(&form, "Generuj"));

    // The unit's 2023 fixture log is gone. The single Unit/2023 row left is the clearing's own
    // entry, which could only survive by being written after the deletes.
    QStringList logs = WithoutUnits2023 + QStringList{Unit + "/2023"};
    logs.sort();
    QCOMPARE(rowsOf({"Logi", "Rok"}), logs);
    QSqlQuery log(QSqlDatabase::database(db::HostedConnection));
    QVERIFY(log.exec("SELECT Typ, Opis FROM Logi WHERE NIP_ID='" + Unit + "' AND Rok=2023"));
    QVERIFY(log.next());
    QCOMPARE(log.value(0).toString(), QString("Dane Bazy: Kestrov"));
    QCOMPARE(log.value(1).toString(), QString("Usunięcie danych z roku: 2023"));
    // The same run also cleared the year's actions.
    QCOMPARE(rowsOf({"Akcje", "Rok"}), WithoutUnits2023);
    // "Odznacz wszystkie" unticks every box again.
    gui::click(gui::child<QLabel>(&form, "Label3"));
    QCOMPARE(form.chosenKinds(), year_data::Kinds(0));
    QVERIFY(!gui::child<QCheckBox>(&form, "ch_logi")->font().bold());
}

// Refusals, an empty choice and a "no" delete nothing; the clearing form stays open with its choice.
void TestDataYears::nothingIsDeleted_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("caption");
    // ticked is read only on the Generuj path; the window's buttons have no boxes.
    QTest::newRow("Usuń wszystko, no administrator") << "Usun" << false << false << "Odmowa dostępu!";
    QTest::newRow("Usuń wszystko, answered no") << "Usun" << true << false << "Usunięcie...";
    QTest::newRow("Usuń wybrane, no administrator") << "usn_wybr" << false << false << "Odmowa dostępu!";
    QTest::newRow("Czyść, no administrator") << "Generuj" << false << true << "Odmowa dostępu!";
    QTest::newRow("Czyść, nothing ticked") << "Generuj" << true << false << "Zaznacz opcję";
    QTest::newRow("Czyść, answered no") << "Generuj" << true << true << "Trwałe usunięcie...";
}

void TestDataYears::nothingIsDeleted()
{
    QFETCH(QString, button);
    QFETCH(bool, admin);
    QFETCH(bool, ticked);
    QFETCH(QString, caption);
    // Rows with admin false expect the access refusal instead of a confirmation or the
    // empty-choice notice.
    state().Czy_admin = admin ? 1 : 0;
    const QMap<QString, QStringList> before = everyRow();
    // closer.classes must stay empty at the end. So no button may open a further modal window,
    // such as the clearing form that usn_wybr opens for an administrator.
    gui::ModalCloser closer;
    if (button == "Generuj") {
        TF_Clear_db form;
        form.show();
        if (ticked)
            gui::click(gui::child<QLabel>(&form, "et_zaz"));
        gui::click(gui::child<QPushButton>(&form, "Generuj"));
        // The form stays open and keeps its ticks after a refusal, the notice or a no.
        QVERIFY(form.isVisible());
        QCOMPARE(form.chosenKinds(), ticked ? year_data::Kinds(63) : year_data::Kinds(0));
    } else {
        auto w = archiwa();
        gui::child<QListWidget>(w, "lista")->setCurrentRow(0);
        // A plain QWidget suffices because the button is only clicked, and its name comes from the
        // data row.
        gui::click(gui::child<QWidget>(w.get(), button));
        // Neither the working state's list nor the window's list loses a year.
        QCOMPARE(state().Lista_lat, (QStringList{"2023", "2024"}));
        QCOMPARE(gui::child<QListWidget>(w, "lista")->count(), 2);
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, caption);
    if (caption == "Zaznacz opcję") {
        QCOMPARE(Dialogs::shown()[0].text, QString("Nie zaznaczono żadnego objektu do usunięcia"));
        QCOMPARE(Dialogs::shown()[0].icon, QMessageBox::Information);
    }
    // Refusals name the database in their text.
    if (!admin)
        QVERIFY(Dialogs::shown()[0].text.contains("Baza danych Kestrov"));
    QVERIFY(closer.classes.isEmpty());
    // Every table is unchanged, Logi included, so no log entry was written either.
    QCOMPARE(everyRow(), before);
}

// A failing statement rolls the whole work back, the deletes before it and the log entry; the user
// is told, the year stays listed and the clearing form stays open.
void TestDataYears::failureLeavesEveryRow_data()
{
    QTest::addColumn<bool>("wholeYear");
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("deleting a year, its Archiwa row fails") << true << "Archiwa";
    QTest::newRow("clearing every kind, the logs fail") << false << "Logi";
}

void TestDataYears::failureLeavesEveryRow()
{
    QFETCH(bool, wholeYear);
    QFETCH(QString, failingTable);
    const QMap<QString, QStringList> before = everyRow();
    // The trigger uses MySQL's SIGNAL syntax to reject every delete from the table with its own
    // message, which must then reach the user.
    m_database->exec("CREATE TRIGGER nie_usuwaj BEFORE DELETE ON " + failingTable +
                     " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'usuwanie zablokowane'");
    if (wholeYear) {
        auto w = archiwa();
        gui::child<QListWidget>(w, "lista")->setCurrentRow(0);
        Dialogs::queueAnswer(1);
        gui::click(gui::child<QToolButton>(w, "Usun"));
        // The year stays listed in the window and the working state, the window is enabled again
        // and the progress bar hidden once the failure is handled.
        QCOMPARE(gui::child<QListWidget>(w, "lista")->count(), 2);
        QCOMPARE(state().Lista_lat, (QStringList{"2023", "2024"}));
        QVERIFY(w->isEnabled());
        QVERIFY(gui::child<QProgressBar>(w, "Progress")->isHidden());
    } else {
        TF_Clear_db form;
        form.show();
        gui::click(gui::child<QLabel>(&form, "et_zaz"));
        Dialogs::queueAnswer(1);
        gui::click(gui::child<QPushButton>(&form, "Generuj"));
        QVERIFY(form.isVisible());
        QVERIFY(form.isEnabled());
        QCOMPARE(form.chosenKinds(), year_data::Kinds(63));
    }
    // Dropped before the checks, because the next test's loadFixture deletes from every table and
    // would otherwise be rejected too. Dialog 0 is the confirmation, dialog 1 the error.
    m_database->exec("DROP TRIGGER nie_usuwaj");
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(Dialogs::shown()[1].caption, QString("Błąd usuwania..."));
    QCOMPARE(Dialogs::shown()[1].icon, QMessageBox::Critical);
    // The program's words first; the server's own text after them.
    QVERIFY2(
        Dialogs::shown()[1].text.startsWith("Błąd usuwania! \r\nPolecenie bazy danych nie powiodło się."),
        qPrintable(Dialogs::shown()[1].text));
    QVERIFY2(Dialogs::shown()[1].text.contains("usuwanie zablokowane"), qPrintable(Dialogs::shown()[1].text));
    // Every table matches the snapshot taken before the trigger existed, Logi included, so the log
    // entry was rolled back with the deletes.
    QCOMPARE(everyRow(), before);
}

// "Usuń wybrane" opens the clearing on the year chosen here, or on the oldest one, naming the unit.
void TestDataYears::clearingOpensOnTheChosenYear_data()
{
    // -1 leaves the list with no current row.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("year");
    QTest::newRow("nothing chosen") << -1 << "2023";
    QTest::newRow("second year chosen") << 1 << "2024";
}

void TestDataYears::clearingOpensOnTheChosenYear()
{
    QFETCH(int, row);
    QFETCH(QString, year);
    auto w = archiwa();
    if (row >= 0)
        gui::child<QListWidget>(w, "lista")->setCurrentRow(row);
    QString shownYear, unit;
    // The form's year and unit label are collected inside the second lambda, while the form is
    // shown, and compared after whileShown returns.
    QVERIFY(gui::whileShown<TF_Clear_db>([&w] { gui::click(gui::child<QToolButton>(w, "usn_wybr")); },
                                         [&](TF_Clear_db* form) {
                                             shownYear = gui::child<QComboBox>(form, "cmb")->currentText();
                                             unit = gui::child<QLabel>(form, "lab_osp")->text();
                                             // The form opens with no box ticked.
                                             QCOMPARE(form->chosenKinds(), year_data::Kinds(0));
                                         }));
    QCOMPARE(shownYear, year);
    QCOMPARE(unit, QString("OSP Testowa"));
    QVERIFY(w->isVisible());
}

// A year without actions ("yyyy ") is drawn red, a year with actions black.
void TestDataYears::yearWithoutActionsIsRed()
{
    state().Lista_lat = QStringList{"2023 ", "2024"};
    auto w = archiwa();
    // The window must be painted before the viewport is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Rows are expected to be 20 pixels high, so redPixels scans a rectangle of known size.
    QCOMPARE(gui::child<QListWidget>(w, "lista")
                 ->visualItemRect(gui::child<QListWidget>(w, "lista")->item(0))
                 .height(),
             20);
    // More than ten red pixels counts as a red row, the same threshold the menu test uses; the
    // black row must have none at all.
    QVERIFY(redPixels(*w, 0) > 10);
    QCOMPARE(redPixels(*w, 1), 0);
}

// The years as the program lists them for a unit: opened from the menu, the window draws the years
// without actions red, the years with actions and the current year black. Switching to a red year
// makes its four digits the working year, which the report wizard's year list then finds, each year
// listed once.
void TestDataYears::yearsWithoutActionsAreRedFromTheMenu()
{
    TForm1 main;
    GuiTestBase::holdBackStartup(main);
    main.show();
    // Calling init after the main window is built discards whatever the window's startup changed
    // in the rows or the working state.
    init();
    // Actions of 2021, 2023 and 2024: none in 2022, nor from 2025 to last year.
    m_database->exec("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Data_wyjazdu) VALUES ('" + Unit +
                     "',121,'2021','Pożar','2021-05-01')");
    main.Laduj_Lista_Archiwow(Unit);
    // The list must run from 2021, the oldest action, up to this current year. If it is 2026, six
    // years are listed and 2022 and 2025 are red.
    const int current = state().Rok_biezacy.toInt();
    QStringList red{"2022"};
    for (int y = 2025; y < current; ++y)
        red << QString::number(y);

    QStringList listed, drawnRed;
    QVERIFY(gui::whileShown<TF_Archiwa>([&main] { gui::child<QAction>(&main, "Zmierok1")->trigger(); },
                                        [&](TF_Archiwa* w) {
                                            QVERIFY(QTest::qWaitForWindowExposed(w));
                                            auto* lista = gui::child<QListWidget>(w, "lista");
                                            for (int row = 0; row < lista->count(); ++row) {
                                                const QString year = lista->item(row)->text();
                                                // Trimmed, so a red year's trailing blank does not
                                                // enter the comparisons.
                                                listed << year.trimmed();
                                                if (redPixels(*w, row) > 10)
                                                    drawnRed << year.trimmed();
                                            }
                                            // Row 1 is 2022, the first red year; switching to it
                                            // must leave its four digits as the working year.
                                            lista->setCurrentRow(1);
                                            gui::click(gui::child<QToolButton>(w, "przelacz"));
                                        }));
    QCOMPARE(listed.first(), QString("2021"));
    QCOMPARE(listed.last(), QString::number(current));
    QCOMPARE(listed.size(), current - 2021 + 1);
    QCOMPARE(drawnRed, red);
    QCOMPARE(state().Rok_roboczy, QString("2022"));
    QCOMPARE(gui::child<QLabel>(&main, "et_rok")->text(), QString("Rok: 2022"));

    TF_Raporty wizard;
    QStringList offered;
    for (int i = 0; i < gui::child<QComboBox>(&wizard, "cmb")->count(); ++i)
        offered << gui::child<QComboBox>(&wizard, "cmb")->itemText(i);
    // The wizard offers exactly the trimmed years, each once, and preselects the working year in
    // both the combo and the whole-year caption.
    QCOMPARE(offered, listed);
    QCOMPARE(gui::child<QComboBox>(&wizard, "cmb")->currentText(), QString("2022"));
    QCOMPARE(gui::child<QRadioButton>(&wizard, "r_wsz")->text(), QString("Cały rok: 2022"));
}

// "Przełącz" makes the year the working year: the status bar, the year panel, the desktop's
// captions and counts, the referrals heading and the unit tiles follow; then the list of the shown
// actions or competitions page is read again, also when the year was already the working year
// (whose captions are then left as they are).
void TestDataYears::switchingTheYear_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("rows");
    // Option 5 shows the actions page and 21 the competitions page, as the page choice below
    // confirms. rows is the list length expected after the switch.
    QTest::newRow("actions page, another year") << 5 << "2023" << 1;
    QTest::newRow("actions page, the working year") << 5 << "2024" << 2;
    QTest::newRow("competitions page, another year") << 21 << "2023" << 1;
    QTest::newRow("competitions page, the working year") << 21 << "2024" << 2;
}

void TestDataYears::switchingTheYear()
{
    QFETCH(int, option);
    QFETCH(QString, year);
    QFETCH(int, rows);
    TForm1 main;
    GuiTestBase::holdBackStartup(main);
    main.show();
    // The main window starts from a fresh working state.
    init();
    main.runTask(option);
    PageList* list = option == 5 ? main.page<ActionsPage>()->list() : main.page<CompetitionsPage>()->list();
    // Before the switch the page's list holds one row.
    QCOMPARE(list->rowCount(), 1);
    // Rows written since the list was read show after the switch.
    m_database->exec("INSERT INTO Akcje (NIP_ID,id,Rok,Rodzaj_akcji,Lokalizacja,Adres_zdarzenia,Data_wyjazdu,"
                     "Godz_wyjazdu,Data_przyjazdu,Godz_przyjazdu,Suma_Godzin,Suma_Minut) VALUES ('" +
                     Unit +
                     "',125,'2024','Pożar','Pole','Polna 1','2024-06-01','10:00','2024-06-01','11:00',1,0)");
    // One more 2024 row each: switching to 2024 must reread the list and show 2, switching to 2023
    // shows that year's single row.
    m_database->exec("INSERT INTO Zawody (NIP_ID,id,Rok,Data_zawodow) VALUES ('" + Unit +
                     "',125,'2024','2024-06-01')");
    auto* desktop = main.page<DesktopPage>();
    // The tile gets 2024 counts and the year panel a marker text, so a switch to the working year
    // can be seen to leave them as they are.
    auto* tile = new UnitTile(1, Unit, "OSP Testowa", desktop->tileBox());
    tile->setCounts("2024", "1", "0", "0");
    gui::child<QLabel>(desktop, "Panel_rok_ilosc")->setText("bez zmian");

    QVERIFY(gui::whileShown<TF_Archiwa>([&main] { gui::child<QAction>(&main, "Zmierok1")->trigger(); },
                                        [&year](TF_Archiwa* w) {
                                            QListWidget* years = gui::child<QListWidget>(w, "lista");
                                            // QList::value returns a null item when no exact match
                                            // exists, leaving no current row.
                                            years->setCurrentItem(
                                                years->findItems(year, Qt::MatchExactly).value(0));
                                            gui::click(gui::child<QToolButton>(w, "przelacz"));
                                        }));
    QCOMPARE(state().Rok_roboczy, year);
    QCOMPARE(list->rowCount(), rows);
    if (option == 21)
        QCOMPARE(main.statusPanel(2)->text(), "Wszystkich współzawodnictw: " + QString::number(rows));
    // Switching to the working year rereads the list but leaves the captions and tile counts as
    // they were set above.
    if (year == "2024") {
        QCOMPARE(gui::child<QLabel>(desktop, "Panel_rok_ilosc")->text(), QString("bez zmian"));
        QCOMPARE(tile->actionsLabel()->text(), QString(" Akcji - wyjazdów (2024): 1"));
    } else {
        // Another year rewrites every year caption to 2023 and recounts the tile with that year's
        // single action.
        QCOMPARE(main.statusPanel(0)->text(), QString("Rok: 2023"));
        QCOMPARE(gui::child<QLabel>(&main, "et_rok")->text(), QString("Rok: 2023"));
        QCOMPARE(gui::child<QLabel>(desktop, "Panel_rok_ilosc")->text(), QString("Wyjazdy - 2023"));
        QCOMPARE(gui::child<QLabel>(desktop, "Panel_rok_godz")->text(), QString("Czas pracy - 2023"));
        QCOMPARE(gui::child<QLabel>(desktop, "et_stat_r")->text(), QString("Wyjazdów: 1"));
        QCOMPARE(gui::child<QLabel>(main.page<ReferralsPage>(), "Panel_skierowania")->text(),
                 QString("Skierowania na badania w roku: 2023"));
        QCOMPARE(tile->actionsLabel()->text(), QString(" Akcji - wyjazdów (2023): 1"));
    }
    // Switching asks nothing, so not one dialog was recorded.
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestDataYears)
#include "tst_data_years.moc"
