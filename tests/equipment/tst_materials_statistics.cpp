/*
 * Drives the materials statistics window as a user would, checking the years it offers, the
 * controls each mode shows, the figures it sums into its list and bar chart, and what it exports,
 * saves and prints. initTestCase seeds actions for two units and archive years once, and init
 * restores the shared working state (a connected Unit, working year 2023) before every test, so
 * each test changes only what it needs. Each test reaches the window through withWindow, which
 * triggers the actions page's "Stat_mat" action and runs its checks while the window is shown.
 * Expected figures are built by rowsWith and read back by chartValues, and printed output is read
 * from a PDF with the pdfinfo and pdftotext tools.
 */
#include "ActionsPage.h"
#include "BarChartView.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Export.h"
#include "Frm_Main.h"
#include "Frm_Stat_materialy.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "MaterialStatistics.h"
#include "Printers.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QLegendMarker>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Three unit identifiers: Unit holds the seeded actions and years, OtherUnit holds rows that must
// stay out of Unit's figures, and EmptyUnit is given no rows at all.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString EmptyUnit = QStringLiteral("3333333333");

// Inserts one fire action for a unit. Rok is cut from the first four characters of the date, so
// the date must begin with the year: "2023-03-05" gives "2023". The four amounts go in water,
// foam, sorbent, sintan order, the same order rowsWith and the chart use.
void addAction(const QString& nip, int id, const QString& date, double water, double foam, double sorbent,
               double sintan)
{
    testenv::runPositional(
        "INSERT INTO Akcje (NIP_ID,id,Rok,Data_wyjazdu,Rodzaj_akcji,Woda_il,Srodek_il,Sorbent_il,Sintan_il) "
        "VALUES (?,?,?,?,'Pożar',?,?,?,?)",
        {nip, id, date.left(4), date, water, foam, sorbent, sintan});
}

// Reads the first series of the window's chart back as one number per bar set, in set order. A set
// holding anything but exactly one value empties the whole result, so the comparison with the
// expected figures fails instead of passing on a partial chart.
QList<double> chartValues(TF_Stat_materialy* w)
{
    auto* series = qobject_cast<QBarSeries*>(gui::child<BarChartView>(w, "Wykres")->chart()->series().at(0));
    QList<double> out;
    for (QBarSet* set : series->barSets()) {
        if (set->count() != 1)
            return {};
        out << set->at(0);
    }
    return out;
}

QStringList listRows(TF_Stat_materialy* w)
{
    return gui::rows(gui::child<QTreeWidget>(w, "Lista"));
}

// Builds the list's expected rows from four figures in water, foam, sorbent, sintan order, each as
// its name, a space and the number, so {15, 2, 2, 0} gives "Woda (w m3) 15" first. figures needs
// at least four entries. The numbers carry no digit grouping, so this fits only figures below a
// thousand, and the large-figure test writes its rows out by hand.
QStringList rowsWith(const QList<int>& figures)
{
    const QStringList names{"Woda (w m3)", "Środek pianotwórczy (w litrach)", "Sorbent (w kg)",
                            "Sintan (w litrach)"};
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << names.at(i) + " " + QString::number(figures.at(i));
    return out;
}

} // namespace

class TestMaterialsStatistics : public QObject, public GuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void withoutUnitAsks();
    void yearsOfTheUnit_data();
    void yearsOfTheUnit();
    void modesShowTheirControls();
    void generates_data();
    void generates();
    void generatingAgainReplaces();
    void exportNamesTheGeneratedPeriod();
    void chartTools();
    void printsTheChartInItsProportion();
    void printsLargeFiguresAsWritten();

private:
    // Opens the window from the actions page's tool button and hands it to `act`.
    bool withWindow(const std::function<void(TF_Stat_materialy*)>& act);
};

void TestMaterialsStatistics::initTestCase()
{
    startProgram("materials_statistics");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});

    // 2023: 12 and 3 m3 of water in two actions; fractions that round; a day of 2024 on its own;
    // another unit's water that must not count.
    addAction(Unit, 1, "2023-03-05", 12, 2.4, 0, 0);
    addAction(Unit, 2, "2023-04-10", 3, 0, 1.5, 0);
    addAction(Unit, 3, "2024-05-10", 0, 0, 0, 7);
    addAction(Unit, 4, "2024-05-11", 1, 1, 1, 1);
    addAction(OtherUnit, 1, "2023-03-05", 100, 100, 100, 100);
    // 2023 is inserted twice and 1999 belongs to OtherUnit; yearsOfTheUnit expects Unit's years as
    // 2022, 2023, 2024, with 2023 once and 1999 never.
    for (const char* year : {"2022", "2023", "2024", "2023"})
        testenv::runPositional("INSERT INTO Archiwa (Rok,NIP_ID) VALUES (?,?)", {QString(year), Unit});
    testenv::runPositional("INSERT INTO Archiwa (Rok,NIP_ID) VALUES ('1999',?)", {OtherUnit});
}

void TestMaterialsStatistics::cleanupTestCase()
{
    finishProgram();
}

// Runs before every test function and every data row, restoring the state that tests such as
// withoutUnitAsks and yearsOfTheUnit change, so one test's settings never reach the next.
void TestMaterialsStatistics::init()
{
    testenv::recordOutside();
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    state().Rok_roboczy = QStringLiteral("2023");
    printers::setForTests({});
}

bool TestMaterialsStatistics::withWindow(const std::function<void(TF_Stat_materialy*)>& act)
{
    ActionsPage* page = m_main->page<ActionsPage>();
    // Returns what gui::whileShown returns, which is false when no TF_Stat_materialy appears after
    // the trigger, as withoutUnitAsks expects. The window must be parented to the main window.
    return gui::whileShown<TF_Stat_materialy>([&] { gui::child<QAction>(page, "Stat_mat")->trigger(); },
                                              [&](TF_Stat_materialy* w) {
                                                  QCOMPARE(w->parentWidget(), m_main.get());
                                                  act(w);
                                              });
}

void TestMaterialsStatistics::withoutUnitAsks()
{
    state().unitActive = false;
    state().Polaczono = 0; // no connection test
    // The connect question is answered No, so the window must not open and exactly one dialog is
    // recorded.
    Dialogs::queueAnswer(QMessageBox::No);
    QVERIFY(!withWindow([](TF_Stat_materialy*) {}));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Połącz się..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("Musisz połączyć się z którąś z Jednostek OSP\r\n"
                                                  "Czy uruchomić okno połączenie do jednostki OSP"));
}

void TestMaterialsStatistics::yearsOfTheUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("working year listed") << Unit << "2023" << QStringList{"2022", "2023", "2024"} << "2023";
    // A working year missing from the unit's years falls back to the first year listed, here 2022.
    QTest::newRow("working year not listed")
        << Unit << "2030" << QStringList{"2022", "2023", "2024"} << "2022";
    // A unit with no archive years is offered just the working year.
    QTest::newRow("no data years") << EmptyUnit << "2025" << QStringList{"2025"} << "2025";
}

void TestMaterialsStatistics::yearsOfTheUnit()
{
    QFETCH(QString, unit);
    QFETCH(QString, working);
    QFETCH(QStringList, years);
    QFETCH(QString, chosen);
    state().NIP_ID = unit;
    state().Rok_roboczy = working;
    QVERIFY(withWindow([&](TF_Stat_materialy* w) {
        QStringList listed;
        auto* cmb = gui::child<QComboBox>(w, "cmb");
        for (int i = 0; i < cmb->count(); ++i)
            listed << cmb->itemText(i);
        QCOMPARE(listed, years);
        QCOMPARE(cmb->currentText(), chosen);
        QCOMPARE(gui::child<QTabWidget>(w, "PC1")->currentWidget(), gui::child<QWidget>(w, "Modelowanie"));
        QVERIFY(gui::child<QRadioButton>(w, "r_rok")->isChecked());
        // Month mode starts on the current month. QDate months run 1 to 12 and combo indexes run 0
        // to 11, so May is index 4.
        QCOMPARE(gui::child<QComboBox>(w, "cmb_mies")->currentIndex(), QDate::currentDate().month() - 1);
        QCOMPARE(gui::child<QDateEdit>(w, "D1")->date(), QDate::currentDate());
    }));
}

void TestMaterialsStatistics::modesShowTheirControls()
{
    QVERIFY(withWindow([](TF_Stat_materialy* w) {
        const auto shown = [w] {
            return QList<bool>{gui::child<QComboBox>(w, "cmb")->isVisible(),
                               gui::child<QComboBox>(w, "cmb_mies")->isVisible(),
                               gui::child<QDateEdit>(w, "D1")->isVisible(),
                               gui::child<QDateEdit>(w, "D2")->isVisible()};
        };
        // Year mode shows only the year combo, month mode adds the month combo, and date mode
        // swaps both for the two date edits. Going back to year mode restores the first set.
        QCOMPARE(shown(), (QList<bool>{true, false, false, false}));
        gui::click(gui::child<QRadioButton>(w, "r_mies"));
        QCOMPARE(shown(), (QList<bool>{true, true, false, false}));
        gui::click(gui::child<QRadioButton>(w, "r_daty"));
        QCOMPARE(shown(), (QList<bool>{false, false, true, true}));
        gui::click(gui::child<QRadioButton>(w, "r_rok"));
        QCOMPARE(shown(), (QList<bool>{true, false, false, false}));
    }));
}

void TestMaterialsStatistics::generates_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("figures");
    QTest::addColumn<QString>("title");
    const QDate none;
    // Unit's 2023 actions sum to water 12+3=15, foam 2.4, sorbent 1.5 and sintan 0. The list and
    // chart show 15, 2, 2, 0, so fractions are rounded to whole numbers.
    QTest::newRow("year") << "r_rok"
                          << "2023" << 1 << none << none << QList<int>{15, 2, 2, 0}
                          << "Statystyka zużytych materiałów - 2023";
    // April 2023 holds only action 2: water 3 and sorbent 1.5, which is shown as 2.
    QTest::newRow("month KIECIEŃ") << "r_mies"
                                   << "2023" << 4 << none << none << QList<int>{3, 0, 2, 0}
                                   << "Statystyka zużytych materiałów - KIECIEŃ 2023";
    // May 2023 has no actions, so every figure is 0, but the title still names the month.
    QTest::newRow("month without actions") << "r_mies"
                                           << "2023" << 5 << none << none << QList<int>{0, 0, 0, 0}
                                           << "Statystyka zużytych materiałów - MAJ 2023";
    QTest::newRow("one day") << "r_daty"
                             << "" << 1 << QDate(2024, 5, 10) << QDate(2024, 5, 10) << QList<int>{0, 0, 0, 7}
                             << "Statystyka zużytych materiałów  od: 2024-05-10 do: 2024-05-10";
    // Actions 2, 3 and 4 fall in the range: water 3+0+1=4, foam 1, sorbent 1.5+0+1=2.5 shown as 3,
    // sintan 7+1=8. Both ends count, since action 4 falls on the last day.
    QTest::newRow("range") << "r_daty"
                           << "" << 1 << QDate(2023, 4, 1) << QDate(2024, 5, 11) << QList<int>{4, 1, 3, 8}
                           << "Statystyka zużytych materiałów  od: 2023-04-01 do: 2024-05-11";
    // A start after the end finds nothing and gives zeros, yet the title keeps the dates in the
    // order they were set.
    QTest::newRow("reversed range") << "r_daty"
                                    << "" << 1 << QDate(2024, 5, 11) << QDate(2023, 1, 1)
                                    << QList<int>{0, 0, 0, 0}
                                    << "Statystyka zużytych materiałów  od: 2024-05-11 do: 2023-01-01";
}

void TestMaterialsStatistics::generates()
{
    QFETCH(QString, mode);
    QFETCH(QString, year);
    QFETCH(int, month);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, figures);
    QFETCH(QString, title);
    QVERIFY(withWindow([&](TF_Stat_materialy* w) {
        gui::click(gui::child<QRadioButton>(w, mode));
        if (!year.isEmpty())
            gui::child<QComboBox>(w, "cmb")->setCurrentText(year);
        // The month combo is set in every row at index month-1, so month 1 means index 0; only
        // month mode reads it.
        gui::child<QComboBox>(w, "cmb_mies")->setCurrentIndex(month - 1);
        if (from.isValid()) {
            gui::child<QDateEdit>(w, "D1")->setDate(from);
            gui::child<QDateEdit>(w, "D2")->setDate(to);
        }
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        // Generating switches the window to the list page.
        QCOMPARE(gui::child<QTabWidget>(w, "PC1")->currentWidget(), gui::child<QWidget>(w, "Strona_lista"));
        QCOMPARE(listRows(w), rowsWith(figures));
        QList<double> expected;
        for (int f : figures)
            expected << f;
        QCOMPARE(chartValues(w), expected);
        auto* Wykres = gui::child<BarChartView>(w, "Wykres");
        QCOMPARE(Wykres->chart()->title(), title);
        auto* series = qobject_cast<QBarSeries*>(Wykres->chart()->series().at(0));
        QStringList labels;
        for (QBarSet* set : series->barSets())
            labels << set->label();
        QCOMPARE(labels, (QStringList{"Woda", "Środek", "Sorbent", "Sintan"}));
        // The first bar set's legend label joins its name and figure, giving "Woda: 15" for the
        // year row.
        QCOMPARE(Wykres->chart()->legend()->markers(series).at(0)->label(),
                 "Woda: " + QString::number(figures.at(0)));
    }));
    // No dialog may be recorded while any of these periods is generated.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMaterialsStatistics::generatingAgainReplaces()
{
    QVERIFY(withWindow([](TF_Stat_materialy* w) {
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        gui::child<QTabWidget>(w, "PC1")->setCurrentWidget(gui::child<QWidget>(w, "Strona_wykres"));
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        QCOMPARE(gui::child<QTabWidget>(w, "PC1")->currentWidget(),
                 gui::child<QWidget>(w, "Strona_wykres")); // only the first page gives way
        // The second run shows the same figures as a single run, not twice them, so generating
        // replaces the old figures instead of adding to them.
        QCOMPARE(listRows(w), rowsWith({15, 2, 2, 0}));
        QCOMPARE(chartValues(w), (QList<double>{15, 2, 2, 0}));
    }));
}

void TestMaterialsStatistics::exportNamesTheGeneratedPeriod()
{
    QVERIFY(withWindow([](TF_Stat_materialy* w) {
        // Nothing generated yet.
        QVERIFY(!gui::whileShown<TF_Export>([&] { gui::click(gui::child<QPushButton>(w, "Drukuj_l")); },
                                            [](TF_Export*) {}));
        // Exporting an empty list shows one information box, and the export window never opens.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown().at(0).text,
                 QString("Nie ma czego drukować - eksportować. Lista jest pusta"));
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);

        gui::click(gui::child<QPushButton>(w, "Generuj"));
        // Another mode chosen afterwards does not rename the figures shown.
        gui::click(gui::child<QRadioButton>(w, "r_mies"));
        // Index 3 is April; the export must still be headed by the year period that was generated,
        // not by this choice.
        gui::child<QComboBox>(w, "cmb_mies")->setCurrentIndex(3);
        QVERIFY(
            gui::whileShown<TF_Export>([&] { gui::click(gui::child<QPushButton>(w, "Drukuj_l")); },
                                       [&](TF_Export* d) {
                                           QCOMPARE(d->parentWidget(), w);
                                           QCOMPARE(gui::child<QLineEdit>(d, "naglowek")->text(),
                                                    QString("Statystyka zużytych materiałów - 2023"));
                                           // The export holds one row per material, with the name
                                           // and the figure in separate columns and water first.
                                           QCOMPARE(d->list().rows.size(), 4);
                                           QCOMPARE(d->list().rows.at(0), (QStringList{"Woda (w m3)", "15"}));
                                       }));
    }));
}

void TestMaterialsStatistics::chartTools()
{
    QTemporaryDir dir;
    // The queued answer is taken as the file name for "Zapisz", which leaves materialy.bmp in the
    // temporary directory.
    Dialogs::queueAnswer(dir.filePath("materialy"));
    // A printer check that returns false makes "Drukuj" report that no printer is installed, the
    // only message box this test expects.
    printers::setForTests([] { return false; });
    QVERIFY(withWindow([](TF_Stat_materialy* w) {
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        gui::child<QTabWidget>(w, "PC1")->setCurrentWidget(gui::child<QWidget>(w, "Strona_wykres"));
        gui::click(gui::child<QPushButton>(w, "Zapisz"));
        gui::click(gui::child<QPushButton>(w, "Drukuj"));
        gui::click(gui::child<QPushButton>(w, "pow"));
        auto* Wykres = gui::child<BarChartView>(w, "Wykres");
        QVERIFY(Wykres->zoomed());
        gui::click(gui::child<QPushButton>(w, "Reset"));
        QVERIFY(!Wykres->zoomed());
        // 3D view is on before the checkbox is first clicked, so one click turns it off.
        QVERIFY(Wykres->view3D());
        gui::click(gui::child<QCheckBox>(w, "ch_3d"));
        QVERIFY(!Wykres->view3D());
        gui::click(gui::child<QCheckBox>(w, "ch_et"));
        QVERIFY(!qobject_cast<QBarSeries*>(Wykres->chart()->series().at(0))->isLabelsVisible());
        gui::click(gui::child<QPushButton>(w, "Zamknij_w"));
        QVERIFY(!w->isVisible());
    }));
    QVERIFY(QFile::exists(dir.filePath("materialy.bmp")));
    QStringList boxes;
    // Only message boxes are gathered, so a dialog of any other kind recorded during the test does
    // not enter the comparison.
    for (const Dialogs::Shown& s : Dialogs::shown()) {
        if (s.kind == Dialogs::Kind::MessageBox)
            boxes << s.caption + ": " + s.text;
    }
    QCOMPARE(boxes,
             QStringList{"Brak drukarki...: Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"});
}

// "Drukuj" prints the chart as the window shows it, only larger: on a landscape page when it is wider
// than tall, its texts as wide for their height as on the screen, and the job named by its title.
void TestMaterialsStatistics::printsTheChartInItsProportion()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wykres.pdf");
    // Printing goes to this PDF file, and the confirmation then names it as the printer.
    printers::setForTests([] { return true; }, pdf);
    QString title;
    QSizeF shown;
    qreal titleWord = 0; // the title's first word: its width for its height on the screen
    QVERIFY(withWindow([&](TF_Stat_materialy* w) {
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        gui::child<QTabWidget>(w, "PC1")->setCurrentWidget(gui::child<QWidget>(w, "Strona_wykres"));
        auto* Wykres = gui::child<BarChartView>(w, "Wykres");
        title = Wykres->chart()->title();
        shown = Wykres->viewport()->size();
        const QFontMetricsF metrics(Wykres->chart()->titleFont());
        // Width over height of the title's first word in the title font. Comparing ratios instead
        // of sizes lets the print be larger than the screen.
        titleWord = metrics.horizontalAdvance(title.section(' ', 0, 0)) / metrics.height();
        gui::click(gui::child<QPushButton>(w, "Drukuj"));
        gui::click(gui::child<QPushButton>(w, "Zamknij_w"));
    }));
    // Told once the printer has the page, naming the printer (here the file standing in for it).
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().text, "Wysłano do drukarki „wykres.pdf”: " + title + ", stron: 1.");
    // Landscape is expected only because the chart is shown wider than tall, so that is checked
    // first.
    QVERIFY(shown.width() > shown.height());
    QProcess info;
    info.start("pdfinfo", {"-enc", "UTF-8", pdf});
    QVERIFY(info.waitForFinished(10000));
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo gives the page size as width x height, so a larger first number means a landscape
    // page.
    const QRegularExpressionMatch size = QRegularExpression("Page size: +([\\d.]+) x ([\\d.]+)").match(about);
    QVERIFY2((size.hasMatch() && size.captured(1).toDouble() > size.captured(2).toDouble()),
             qPrintable(about));
    QProcess words;
    words.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(words.waitForFinished(10000));
    const QRegularExpressionMatch word =
        QRegularExpression(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">" +
            QRegularExpression::escape(title.section(' ', 0, 0)) + "</word>")
            .match(QString::fromUtf8(words.readAllStandardOutput()));
    QVERIFY2(word.hasMatch(), "the title is not printed");
    // pdftotext -bbox gives each word's box corners, so the printed ratio is (xMax - xMin) / (yMax
    // - yMin).
    const qreal printed = (word.captured(3).toDouble() - word.captured(1).toDouble()) /
                          (word.captured(4).toDouble() - word.captured(2).toDouble());
    // The printed ratio must be within a quarter of the screen's. For example, a screen ratio of 4
    // accepts a printed ratio between 3 and 5.
    QVERIFY2(qAbs(printed / titleWord - 1) < 0.25,
             qPrintable(QString("the title's first word printed %1 times as wide as high, shown %2 times")
                            .arg(printed)
                            .arg(titleWord)));
    // The PDF's Title line must equal the whole chart title, on a line of its own.
    QVERIFY2(about.contains(QRegularExpression("^Title: +" + QRegularExpression::escape(title) + "$",
                                               QRegularExpression::MultilineOption)),
             qPrintable(about));
}

// Figures in the hundreds of thousands: the list, the legend, the bar's mark and the axis write them
// with their digits grouped, the axis on round steps, on the screen and in print. The sum keeps no
// fraction (139 718,36 is 139 718).
void TestMaterialsStatistics::printsLargeFiguresAsWritten()
{
    // Id 50 in 2031 falls outside every year and range the other tests generate, and it carries
    // 139 718,36 m3 of water and 2 500 litres of foam.
    addAction(Unit, 50, "2031-06-01", 139718.36, 2500, 0, 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wykres.pdf");
    printers::setForTests([] { return true; }, pdf);
    QVERIFY(withWindow([&](TF_Stat_materialy* w) {
        gui::click(gui::child<QRadioButton>(w, "r_daty"));
        gui::child<QDateEdit>(w, "D1")->setDate(QDate(2031, 6, 1));
        gui::child<QDateEdit>(w, "D2")->setDate(QDate(2031, 6, 1));
        gui::click(gui::child<QPushButton>(w, "Generuj"));
        QCOMPARE(listRows(w), (QStringList{"Woda (w m3) 139 718", "Środek pianotwórczy (w litrach) 2 500",
                                           "Sorbent (w kg) 0", "Sintan (w litrach) 0"}));
        gui::child<QTabWidget>(w, "PC1")->setCurrentWidget(gui::child<QWidget>(w, "Strona_wykres"));
        gui::click(gui::child<QPushButton>(w, "Drukuj"));
        gui::click(gui::child<QPushButton>(w, "Zamknij_w"));
    }));
    // The extra action is removed once the window has closed, so the seeded figures stay as
    // initTestCase left them.
    testenv::run("DELETE FROM Akcje WHERE NIP_ID=:nip AND id=50", {{"nip", Unit}});
    QProcess text;
    text.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(text.waitForFinished(10000));
    // Digit groups may be printed with no-break spaces; turning them into plain spaces lets one
    // pattern such as "139 718" match either way.
    QString printed = QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0x00A0), u' ');
    // Each figure as a whole, between blanks: "139 718" is not "139718" nor "38 423".
    const auto has = [&printed](const QString& figure) {
        return printed.contains(
            QRegularExpression("(^|\\s)" + QRegularExpression::escape(figure) + "(\\s|$)"));
    };
    // The legend labels come first, then the two figures, then the axis steps of 40 000, the last
    // of which, 160 000, lies above 139 718.
    for (const char* figure :
         {"Woda: 139 718", "Środek: 2 500", "139 718", "2 500", "40 000", "80 000", "120 000", "160 000"})
        QVERIFY2(has(figure), qPrintable(QString(figure) + " is not printed in:\n" + printed));
    // The legend's figures are there once each, the bars' marks once more.
    QCOMPARE(printed.count("139 718"), 2);
    QCOMPARE(printed.count("2 500"), 2);
    // Neither figure may appear ungrouped anywhere in the printed text.
    QVERIFY2(!printed.contains("139718") && !printed.contains("2500"), qPrintable(printed));
}

QTEST_MAIN(TestMaterialsStatistics)
#include "tst_materials_statistics.moc"
