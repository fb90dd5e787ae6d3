/*
 * Tests the time accounting at two levels: the account() function, fed hand-made participations,
 * and the TF_Rozliczenie_czasu window, which runs the accounting against a database filled once in
 * initTestCase and emits runFinished when a run ends. runWith clicks a button and waits for that
 * signal, so every window test reads its results only after the run. The results come from the
 * request file decoded from Windows-1250 and split on CR LF, the window's hidden Memo1, the
 * recorded Dialogs and Launcher calls, and the options file it shares with the action settlement
 * window. init sets the working state to one unit and the working year 2023 and removes the
 * options and request files.
 */
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Rozliczenie_czasu.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "SettlementOptions.h"
#include "TestEnv.h"
#include "TimeAccounting.h"
#include "WorkingState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QtTest>

using namespace time_accounting;

namespace {

const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
const QString NoData = QStringLiteral("Brak danych...");

// "memberId|name|kind|hours|minutes|missing" with missing "" (found), "unit" or "birth".
Participation participation(const QString& text)
{
    const QStringList f = text.split('|');
    Participation p;
    p.memberId = f[0].toInt();
    p.name = f[1];
    p.kind = f[2];
    p.hours = f[3].toInt();
    p.minutes = f[4].toInt();
    p.missing = f[5] == "unit" ? Missing::NotInUnit : f[5] == "birth" ? Missing::NoBirthDate : Missing::None;
    p.birthDate = p.missing == Missing::NoBirthDate ? QString() : QStringLiteral("1980-01-01");
    return p;
}

// The boldness of a widget's font at each change of it: a blink at the program's pace is seen whole,
// not sampled.
class BoldChanges : public QObject
{
public:
    // The event filter returns false, so the font change still reaches the widget. Recording every
    // FontChange catches the short bold blinks, which polling at intervals could miss.
    explicit BoldChanges(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    QList<bool> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::FontChange)
            seen.append(m_widget->font().bold());
        return false;
    }

private:
    QWidget* m_widget;
};

QList<Participation> participations(const QStringList& texts)
{
    QList<Participation> rows;
    for (const QString& t : texts)
        rows.append(participation(t));
    return rows;
}

// "id name: callouts hours:minutes total".
QStringList described(const QList<TAkcjePerson>& members)
{
    // For example "1 Kos Jan: 2 1:20 80" is member 1 with two call-outs, 1 h 20 min and 80 minutes
    // in total.
    QStringList out;
    for (const TAkcjePerson& m : members)
        out << QStringLiteral("%1 %2: %3 %4:%5 %6")
                   .arg(m.memberId)
                   .arg(m.name)
                   .arg(m.callouts)
                   .arg(m.hours)
                   .arg(m.minutes)
                   .arg(m.totalMinutes);
    return out;
}

// A member's row of the request as the time accounting writes it: one line.
QString memberRow(int n, const QString& nameCell, const QString& father, const QString& born,
                  const QString& hours, int callouts, const QString& amount)
{
    // `hours` carries the minutes too when time is counted to the minute, for example "3<br>min:
    // 10". The amount cell is added only for a non-empty amount, matching a request without
    // amounts.
    QString r =
        "<tr><td width=3% class=\"b1\"><font size=2><div align=center>" + QString::number(n) +
        "</div></font></td><td width=25% class=\"b1\"><font size=2>&nbsp;" + nameCell +
        "</font></td><td width=9% class=\"b1\"><font size=2>&nbsp;" + father +
        "</font></td><td width=9% class=\"b1\"><font size=2><div align=center>" + born +
        "</div></font></td><td width=12% class=\"b1\"><font size=2><div align=center> godz: " + hours +
        "</div></font></td><td width=8% class=\"b1\"><font size=2><div align=center>" +
        QString::number(callouts) + "</div></font></td>";
    if (!amount.isEmpty())
        r += "<td width=10% class=\"b1\"><font size=2><div align=center>" + amount + " zł</div></font></td>";
    return r + "<td width=10% class=\"b1\"><font size=2><div align=center>&nbsp;</div></font></td></tr>";
}

QString summaryRow(const QString& time, int count, const QString& amount)
{
    // The four leading cells are merged into the label; the amount cell is present only when an
    // amount is given.
    return "<tr><td colspan=\"4\"><div align=right><i>Podsumowanie:</i></div></td><td><b><div align=center>" +
           time + "</div></b></td><td><b><div align=center>" + QString::number(count) + "</div></b></td>" +
           (amount.isEmpty() ? QString("</tr>")
                             : "<td><b><div align=center>" + amount + "</div></b></td></tr>");
}

QString requestPath()
{
    return Documents::documentPath(QStringLiteral("rozliczenie_akcji.htm"));
}

// The lines of the written request: Windows-1250 with CR LF.
QStringList requestLines()
{
    QFile f(requestPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode("windows-1250");
    // Returns an empty list when there is no request file, so tableRows of a missing request is
    // empty.
    return QString(decode(f.readAll())).split("\r\n");
}

// The document's lines the window gathered in its hidden memo.
QStringList memoLines(const TF_Rozliczenie_czasu* w)
{
    // QPlainTextEdit keeps line breaks as '\n', while the file uses CR LF; both give the same
    // rows.
    return gui::child<QPlainTextEdit>(w, "Memo1")->toPlainText().split('\n');
}

// The rows of the request's table: the members and the summary (not the header row).
QStringList tableRows(const QStringList& lines)
{
    QStringList rows;
    for (const QString& line : lines) {
        // Member rows and the summary row are told apart from the header row by their first cell's
        // attributes.
        if (line.startsWith("<tr><td width=3%") || line.startsWith("<tr><td colspan"))
            rows << line;
    }
    return rows;
}

QString lastCaption()
{
    // Empty when no dialog was shown, so a comparison fails with a readable value rather than on
    // an empty list.
    return Dialogs::shown().isEmpty() ? QString() : Dialogs::shown().last().caption;
}

} // namespace

class TestTimeAccounting : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void accumulate_data();
    void accumulate();
    void stopKeepsWhatWasGathered_data();
    void stopKeepsWhatWasGathered();

    void printsTheRequest_data();
    void printsTheRequest();
    void wordProcessorGetsTheSameRows();
    void refusals_data();
    void refusals();
    void chosenKindsOnly();
    void stopQuestionWhileRunning_data();
    void stopQuestionWhileRunning();
    void openingOptions_data();
    void openingOptions();
    void closingKeepsEveryLineOfTheOptionsFile();

private:
    std::unique_ptr<TF_Rozliczenie_czasu> openWindow();
    // Presses the button and waits for the run it starts; false when no run started.
    bool runWith(TF_Rozliczenie_czasu* w, QAbstractButton* button);
};

void TestTimeAccounting::initTestCase()
{
    startProgram("time_accounting");
    // The fixture is inserted once for the whole test case; no test changes these tables
    // permanently.
    openDatabases(Hosted);

    // Members: two different people named "Nowak Anna" with the same father's name; one member
    // without a birth date; member 5 belongs to another unit.
    m_database->exec(
        "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Imie_ojca, data_urodzenia, Konto_bankowe) "
        "VALUES ('" +
        Unit + "', 1, 'Adamski', 'Łukasz', 'Piotr <Jr>', '1980-01-02', '12 3456'), ('" + Unit +
        "', 2, 'Nowak', 'Anna', 'Marek', '1990-05-06', NULL), ('" + Unit +
        "', 3, 'Nowak', 'Anna', 'Marek', '1975-03-04', ''), ('" + Unit +
        "', 4, 'Zieliński', 'Piotr', 'Jan', NULL, NULL), ('" + OtherUnit +
        "', 5, 'Obcy', 'Tomasz', 'Adam', '1970-01-01', NULL)");
    // March 2023 holds actions 101, 102 and 104. Action 106 lies in 2024, outside the working
    // year, and the other unit's action reuses id 101.
    m_database->exec(
        "INSERT INTO Akcje (NIP_ID, id, Rodzaj_akcji, Data_wyjazdu, Suma_Godzin, Suma_Minut) VALUES "
        "('" +
        Unit + "', 101, 'pożar ', '2023-03-05', 2, 30), ('" + Unit +
        "', 102, 'ćwiczenia', '2023-03-20', 1, 0), ('" + Unit + "', 103, 'pożar', '2023-04-01', 5, 0), ('" +
        Unit + "', 104, 'pożar', '2023-03-31', 0, 40), ('" + Unit +
        "', 105, 'pożar', '2023-05-10', 1, 0), ('" + Unit + "', 106, 'pożar', '2024-03-10', 9, 0), ('" +
        OtherUnit + "', 101, 'pożar', '2023-03-05', 7, 0)");
    // Own times: member 2 in action 101 has none and is counted with the action's 2 h 30 min.
    // The other unit's participant row of its action 101 must not join this unit's action 101.
    m_database->exec(
        "INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie, Suma_Godzin, "
        "Suma_Minut, Ekwiwalent) VALUES "
        "('" +
        Unit +
        "', 101, 1, 'Adamski Łukasz', 2, 30, 1), "
        "('" +
        Unit +
        "', 101, 2, 'Nowak Anna', NULL, NULL, 1), "
        "('" +
        Unit +
        "', 101, 3, 'Nowak Anna', 1, 15, 1), "
        "('" +
        Unit +
        "', 101, 4, 'Zieliński Piotr', 1, 0, 1), "
        "('" +
        Unit +
        "', 101, 5, 'Obcy Tomasz', 1, 0, 1), "
        "('" +
        Unit +
        "', 102, 1, 'Adamski Łukasz', 1, 0, 0), "
        "('" +
        Unit +
        "', 102, 2, 'Nowak Anna', 0, 40, 1), "
        "('" +
        Unit +
        "', 103, 1, 'Adamski Łukasz', 5, 0, 1), "
        "('" +
        Unit +
        "', 104, 1, 'Adamski Łukasz', 0, 40, 1), "
        "('" +
        Unit +
        "', 104, 3, 'Nowak Anna', 0, 40, 1), "
        "('" +
        Unit +
        "', 105, 4, 'Zieliński Piotr', 1, 0, 1), "
        "('" +
        Unit +
        "', 106, 1, 'Adamski Łukasz', 9, 0, 1), "
        "('" +
        OtherUnit + "', 101, 9, 'Intruz Obcy', 3, 0, 1)");
}

void TestTimeAccounting::cleanupTestCase()
{
    // The hosted connection is closed before the folder and database objects it may use are
    // destroyed.
    connections::closeHosted();
    m_folder.reset();
    m_database.reset();
}

void TestTimeAccounting::init()
{
    testenv::recordOutside();
    // Every test starts with an .odt application available; the "word" refusal switches it off.
    Launcher::setApplicationFor("odt", true);
    WorkingState& s = state();
    s.NIP_ID = Unit;
    s.unitActive = true;
    s.Polaczono = 1;
    s.Rok_roboczy = QStringLiteral("2023");
    s.nazwa = QStringLiteral("OSP Kestrów");
    s.adres = QStringLiteral("ul. Długa 1");
    s.kod = QStringLiteral("00-950");
    s.miasto = QStringLiteral("Kestrów");
    s.Ekwiwalent_Godz = 0;
    // A rate of -1 means no copy held by the main window, so the window reads the rate from the
    // options file (see openingOptions_data).
    s.Stawka_ekwiwalentu = -1.0f;
    QFile::remove(settlement::optionsPath());
    QFile::remove(requestPath());
}

void TestTimeAccounting::cleanup()
{
    // Drops answers a test queued but did not use, so they cannot answer the next test's
    // questions.
    Dialogs::clearAnswers();
}

std::unique_ptr<TF_Rozliczenie_czasu> TestTimeAccounting::openWindow()
{
    // Shown at once, so the visibility checks on its controls hold.
    auto w = std::make_unique<TF_Rozliczenie_czasu>();
    w->show();
    return w;
}

bool TestTimeAccounting::runWith(TF_Rozliczenie_czasu* w, QAbstractButton* button)
{
    // The spy exists before the click, so a run that ends quickly is not missed. If the window is
    // not running right after the click, a check refused the request before any run began.
    QSignalSpy finished(w, &TF_Rozliczenie_czasu::runFinished);
    button->click();
    if (!w->running())
        return false;
    return finished.wait(10000);
}

// --- adding up -------------------------------------------------------------------------------------

void TestTimeAccounting::accumulate_data()
{
    QTest::addColumn<int>("wholeHours");
    QTest::addColumn<QStringList>("kinds"); // empty: all kinds
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("unsettled");

    // 40 + 40 = 80 minutes, carried into 1 h 20 with 80 minutes in total.
    QTest::newRow("two times 40 minutes make 1 h 20")
        << 0 << QStringList() << QStringList{"1|Kos Jan|a|0|40|", "1|Kos Jan|a|0|40|"}
        << QStringList{"1 Kos Jan: 2 1:20 80"} << QStringList();
    QTest::newRow("120 minutes make 2 h 0")
        << 0 << QStringList() << QStringList{"1|Kos Jan|a|0|50|", "1|Kos Jan|a|1|10|"}
        << QStringList{"1 Kos Jan: 2 2:0 120"} << QStringList();
    // In whole hours each participation is rounded up first: 1 h 1 → 2 h and 0 h 30 → 1 h, 3 h in
    // all. The minute total stays 0.
    QTest::newRow("whole hours: 1 h 1 min and 30 min make 3 h")
        << 1 << QStringList() << QStringList{"1|Kos Jan|a|1|1|", "1|Kos Jan|a|0|30|"}
        << QStringList{"1 Kos Jan: 2 3:0 0"} << QStringList();
    // Members are kept apart by id, not by name, and keep the order in which they are first met.
    QTest::newRow("same name, two people, two rows")
        << 0 << QStringList()
        << QStringList{"2|Nowak Anna|a|1|0|", "3|Nowak Anna|a|0|15|", "2|Nowak Anna|a|0|5|"}
        << QStringList{"2 Nowak Anna: 2 1:5 65", "3 Nowak Anna: 1 0:15 15"} << QStringList();
    QTest::newRow("a changed name stays one member, shown by the first name")
        << 0 << QStringList() << QStringList{"4|Kowalska Ewa|a|1|0|", "4|Nowak Ewa|a|1|0|"}
        << QStringList{"4 Kowalska Ewa: 2 2:0 120"} << QStringList();
    // A member who cannot be settled is listed once, under the first reason met, in order of first
    // appearance.
    QTest::newRow("members that cannot be settled are listed once, in order")
        << 0 << QStringList()
        << QStringList{"7|Bez Daty|a|1|0|birth", "1|Kos Jan|a|1|0|", "8|Obcy Tom|a|1|0|unit",
                       "7|Bez Daty|a|2|0|birth"}
        << QStringList{"1 Kos Jan: 1 1:0 60"} << QStringList{"Bez Daty", "Obcy Tom"};
    // The kind must match exactly, so "Pożar" with a capital letter is passed over. A member
    // outside the unit with an unchosen kind is not listed as unsettled.
    QTest::newRow("kinds not chosen are passed over, compared exactly")
        << 0 << QStringList{"pożar"}
        << QStringList{"1|Kos Jan|pożar|1|0|", "1|Kos Jan|Pożar|2|0|", "1|Kos Jan|ćwiczenia|3|0|",
                       "8|Obcy|x|1|0|unit"}
        << QStringList{"1 Kos Jan: 1 1:0 60"} << QStringList();
}

void TestTimeAccounting::accumulate()
{
    QFETCH(int, wholeHours);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, members);
    QFETCH(QStringList, unsettled);

    // A default Query counts to the minute over all kinds.
    Query q;
    q.wholeHours = wholeHours;
    q.chosenKindsOnly = !kinds.isEmpty();
    q.kinds = kinds;
    RunControl control;
    // With no ask and no progress callbacks, the run cannot be stopped and goes through every row.
    const Result r = account(q, participations(rows), control, {}, {});
    QCOMPARE(described(r.members), members);
    QStringList names;
    for (const Unsettled& u : r.unsettled)
        names << u.name;
    QCOMPARE(names, unsettled);
    QVERIFY(!r.stopped);
}

void TestTimeAccounting::stopKeepsWhatWasGathered_data()
{
    QTest::addColumn<bool>("endRun");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("stopped");

    QTest::newRow("yes: what was gathered") << true << QStringList{"1 A: 1 1:0 60", "2 B: 1 1:0 60"} << true;
    QTest::newRow("no: goes on to the end")
        << false << QStringList{"1 A: 1 1:0 60", "2 B: 1 1:0 60", "3 C: 1 1:0 60"} << false;
}

void TestTimeAccounting::stopKeepsWhatWasGathered()
{
    QFETCH(bool, endRun);
    QFETCH(QStringList, members);
    QFETCH(bool, stopped);

    RunControl control;
    int asked = 0;
    // STOP is pressed once two rows have passed; the run asks before the third.
    const Result r = account(
        Query(), participations({"1|A|a|1|0|", "2|B|a|1|0|", "3|C|a|1|0|"}), control,
        [&] {
            ++asked;
            // finish() ends the run with what was gathered; resume() lets it go on to the last
            // row.
            endRun ? control.finish() : control.resume();
        },
        [&](int passed) {
            // The progress callback gets the number of rows passed, so the stop is requested after
            // the second row.
            if (passed == 2)
                control.requestStop();
        });
    // The run asks only once, before the third row.
    QCOMPARE(asked, 1);
    QCOMPARE(described(r.members), members);
    QCOMPARE(r.stopped, stopped);
}

// --- the window ------------------------------------------------------------------------------------

void TestTimeAccounting::printsTheRequest_data()
{
    QTest::addColumn<int>("wholeHours");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QStringList>("rows");

    // The member with a bank account gets it under his name after "<br>". The father's "<Jr>" is
    // escaped in the request.
    const QString adamski = QStringLiteral("Adamski Łukasz<br>12 3456");
    const QString father = QStringLiteral("Piotr &lt;Jr&gt;");
    // Each row's amount is rounded once and the total is the sum of the printed amounts:
    // 79,17 + 79,17 + 47,92 = 206,26 (495 minutes at 25 zł/h would give 206,25).
    QTest::newRow("to the minute, with amounts")
        << 0 << "25,00" << false
        << QStringList{memberRow(1, adamski, father, "1980-01-02", "3<br>min: 10", 2, "79,17"),
                       memberRow(2, "Nowak Anna", "Marek", "1990-05-06", "3<br>min: 10", 2, "79,17"),
                       memberRow(3, "Nowak Anna", "Marek", "1975-03-04", "1<br>min: 55", 2, "47,92"),
                       summaryRow("8 godz<br>15 min", 6, "206,26")};
    // Rounded up per participation: 2:30 → 3 and 0:40 → 1 give 4 h; 1:15 → 2 and 0:40 → 1 give 3
    // h; total 11 h × 25 = 275,00.
    QTest::newRow("whole hours, with amounts")
        << 1 << "25,00" << false
        << QStringList{memberRow(1, adamski, father, "1980-01-02", "4", 2, "100,00"),
                       memberRow(2, "Nowak Anna", "Marek", "1990-05-06", "4", 2, "100,00"),
                       memberRow(3, "Nowak Anna", "Marek", "1975-03-04", "3", 2, "75,00"),
                       summaryRow("11 godz", 6, "275,00")};
    // The extended request adds the "N/w członkowie OSP" line; without a rate there are no amount
    // cells.
    QTest::newRow("to the minute, extended, no amounts")
        << 0 << "" << true
        << QStringList{memberRow(1, adamski, father, "1980-01-02", "3<br>min: 10", 2, ""),
                       memberRow(2, "Nowak Anna", "Marek", "1990-05-06", "3<br>min: 10", 2, ""),
                       memberRow(3, "Nowak Anna", "Marek", "1975-03-04", "1<br>min: 55", 2, ""),
                       summaryRow("8 godz<br>15 min", 6, "")};
}

void TestTimeAccounting::printsTheRequest()
{
    QFETCH(int, wholeHours);
    QFETCH(QString, rate);
    QFETCH(bool, extended);
    QFETCH(QStringList, rows);

    state().Ekwiwalent_Godz = wholeHours;
    // With the printing program in the program folder the printout stays for it to read.
    QFile imprimo(m_folder->file("Imprimo"));
    QVERIFY(imprimo.open(QIODevice::WriteOnly));
    imprimo.close();
    // The printing program's file is removed when the test ends, so other tests run without it.
    auto removeImprimo = qScopeGuard([&imprimo] { imprimo.remove(); });
    auto w = openWindow();
    gui::child<QComboBox>(w, "cmb_miesiac")
        ->setCurrentIndex(2); // MARZEC of the working year 2023, not of this year
    gui::child<QCheckBox>(w, "ch_roboczo_godzina")->setChecked(!rate.isEmpty());
    gui::child<QLineEdit>(w, "Kwota")->setText(rate);
    gui::child<QCheckBox>(w, "ch_rozszerzony")->setChecked(extended);
    // The note is trimmed in the edit and HTML-escaped in the request.
    gui::child<QPlainTextEdit>(w, "Memo2")->setPlainText("  Uwaga <pilne>\r\n");
    testenv::screenshot(w.get(), "time_accounting");
    QVERIFY(runWith(w.get(), gui::child<QPushButton>(w, "Drukuj")));

    const QStringList lines = requestLines();
    QCOMPARE(tableRows(lines), rows);
    // The memo holds the same rows as the written file.
    QCOMPARE(tableRows(memoLines(w.get())), rows);
    QVERIFY(
        lines.contains("<div align=center><font size=2>W przedziale - <b>MARZEC 2023</b></font></div><br>"));
    QCOMPARE(lines.filter("N/w członkowie OSP").size(), extended ? 1 : 0);
    QVERIFY(lines.contains("<div align=left><font size=2>Uwaga &lt;pilne&gt;</font></div>"));
    QCOMPARE(gui::child<QPlainTextEdit>(w, "Memo2")->toPlainText(), QString("Uwaga <pilne>"));

    // The participants outside the unit's register are named, not dropped silently; the other
    // unit's participant row of its own action 101 is not among them.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].caption, QString("Nierozliczeni uczestnicy..."));
    // section() skips the first line of the message text and compares only the listed members with
    // their reasons.
    QCOMPARE(
        Dialogs::shown()[0].text.section("\r\n", 1),
        QString(
            "Obcy Tomasz - brak w rejestrze członków jednostki\r\nZieliński Piotr - brak daty urodzenia"));
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("start"));
    // The same arguments as the settlement printout: the path, then "0", "TAK" and
    // "--remove-after-load".
    QCOMPARE(Launcher::calls()[0].arguments, QStringList({requestPath(), "0", "TAK", "--remove-after-load"}));
    QVERIFY(!w->running());
    QVERIFY(w->isVisible());

    // The window closed at once: the request waits for Imprimo, which removes it, with the members'
    // bank accounts, once it has read it.
    gui::click(gui::child<QPushButton>(w, "Anuluj"));
    // Destroying the window leaves the request in place; only reading it through the printing
    // program removes it.
    w.reset();
    QVERIFY(QFile::exists(requestPath()));
    const QString text =
        testenv::printedByImprimo(Launcher::calls()[0].arguments, m_folder->file("wniosek.pdf"));
    QVERIFY2(text.contains("WNIOSEK") && text.contains("MARZEC 2023") && text.contains("Nowak Anna"),
             qPrintable(text));
    QVERIFY(!QFile::exists(requestPath()));
}

void TestTimeAccounting::wordProcessorGetsTheSameRows()
{
    auto w = openWindow();
    gui::child<QComboBox>(w, "cmb_miesiac")->setCurrentIndex(2);
    // SpeedButton1 makes the word-processor document; init has made an .odt application available.
    QVERIFY(runWith(w.get(), gui::child<QPushButton>(w, "SpeedButton1")));
    // The word processor's document is made from the same lines; the .htm is gone, the .odt opened.
    QVERIFY(!QFile::exists(requestPath()));
    const QString memo = gui::child<QPlainTextEdit>(w, "Memo1")->toPlainText();
    // Three member rows, and none of the gray small-type lines of the printed request.
    QCOMPARE(memo.count("\n<tr><td width=3%"), 3);
    QVERIFY(!memo.contains("<font size=1 color=gray>"));
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls()[0].verb, QString("open"));
    QVERIFY(Launcher::calls()[0].target.endsWith(".odt"));
}

void TestTimeAccounting::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("chosen kinds, none in the period") << "kinds:11" << QStringList{"Brak interwencji..."};
    QTest::newRow("chosen kinds, none ticked") << "kinds:2" << QStringList{"Brak wyboru..."};
    QTest::newRow("blank rate") << "rate: " << QStringList{"Wpisz kwotę..."};
    QTest::newRow("rate not a number") << "rate:2x5" << QStringList{"Błędna wartość..."};
    QTest::newRow("rate zero") << "rate:0" << QStringList{"Błędna wartość..."};
    QTest::newRow("reversed range") << "range" << QStringList{"Zmień przedział..."};
    QTest::newRow("nothing in the month") << "month:11" << QStringList{NoData};
    QTest::newRow("only members that cannot be settled")
        << "month:4" << QStringList{"Nierozliczeni uczestnicy...", NoData};
    QTest::newRow("no word processor") << "word" << QStringList{"Brak pakietu Office"};
}

void TestTimeAccounting::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, captions);

    auto w = openWindow();
    QAbstractButton* button = gui::child<QPushButton>(w, "Drukuj");
    // setup is "what:argument"; the argument is a combo index or a rate text.
    const QString arg = setup.section(':', 1);
    auto* cmb_miesiac = gui::child<QComboBox>(w, "cmb_miesiac");
    if (setup.startsWith("kinds:")) {
        cmb_miesiac->setCurrentIndex(arg.toInt());
        // Choosing "selected kinds" without ticking any kind: with index 11 no kinds exist in that
        // period, with index 2 some exist but none is ticked.
        gui::child<QRadioButton>(w, "r_wybr_akcje")->click();
    } else if (setup.startsWith("rate:")) {
        cmb_miesiac->setCurrentIndex(2);
        gui::child<QCheckBox>(w, "ch_roboczo_godzina")->setChecked(true);
        gui::child<QLineEdit>(w, "Kwota")->setText(arg);
    } else if (setup == "range") {
        gui::child<QRadioButton>(w, "r_d")->click();
        // The start date is after the end date.
        gui::child<QDateEdit>(w, "D1")->setDate(QDate(2023, 3, 10));
        gui::child<QDateEdit>(w, "D2")->setDate(QDate(2023, 3, 1));
    } else if (setup.startsWith("month:")) {
        cmb_miesiac->setCurrentIndex(arg.toInt());
    } else if (setup == "word") {
        Launcher::setApplicationFor("odt", false);
        cmb_miesiac->setCurrentIndex(2);
        // With no .odt application the word-processor button is refused.
        button = gui::child<QPushButton>(w, "SpeedButton1");
    }
    // The result is ignored: some refusals come before a run starts and others after it ends, and
    // the checks below hold for both.
    runWith(w.get(), button);

    QStringList shown;
    for (const Dialogs::Shown& s : Dialogs::shown())
        shown << s.caption;
    QCOMPARE(shown, captions);
    QVERIFY(!QFile::exists(requestPath()));
    QVERIFY(Launcher::calls().isEmpty());
    // After any refusal the window is ready for a new run, with the progress panel hidden.
    QVERIFY(gui::child<QPushButton>(w, "Drukuj")->isEnabled());
    QVERIFY(gui::child<QFrame>(w, "Panel_pas")->isHidden());
}

void TestTimeAccounting::chosenKindsOnly()
{
    auto w = openWindow();
    auto* cmb_miesiac = gui::child<QComboBox>(w, "cmb_miesiac");
    cmb_miesiac->setCurrentIndex(2);
    gui::child<QRadioButton>(w, "r_wybr_akcje")->click();
    QListWidget* kinds = gui::child<QListWidget>(w, "lista_akcje");
    QVERIFY(kinds->isVisible());
    QStringList texts;
    for (int i = 0; i < kinds->count(); ++i)
        texts << kinds->item(i)->text();
    // March has the actions 'pożar ' and 'pożar', yet the list shows "pożar" only once, next to
    // "ćwiczenia".
    QCOMPARE(texts, QStringList({"ćwiczenia", "pożar"}));

    // Another month makes "Odśwież" blink; the list keeps the kinds of March until refreshed.
    auto* ods = gui::child<QPushButton>(w, "ods");
    const bool boldBefore = ods->font().bold();
    BoldChanges blinks(ods);
    cmb_miesiac->setCurrentIndex(3);
    QVERIFY(ods->isVisible());
    // Six changes are three blinks, each bold then back, ending on the font as it was.
    QTRY_COMPARE(blinks.seen.size(), 6);
    QCOMPARE(blinks.seen,
             (QList<bool>{!boldBefore, boldBefore, !boldBefore, boldBefore, !boldBefore, boldBefore}));
    // The list keeps March's kinds until "Odśwież" is clicked.
    QCOMPARE(kinds->count(), 2);
    cmb_miesiac->setCurrentIndex(2);

    // Item 0 is the training.
    kinds->item(0)->setCheckState(Qt::Checked);
    QVERIFY(runWith(w.get(), gui::child<QPushButton>(w, "Drukuj")));
    // Only the training: member 1's own row of it is not marked for the equivalent.
    QCOMPARE(tableRows(memoLines(w.get())),
             QStringList({memberRow(1, "Nowak Anna", "Marek", "1990-05-06", "0<br>min: 40", 1, ""),
                          summaryRow("0 godz<br>40 min", 1, "")}));
    QVERIFY(Dialogs::shown().isEmpty());

    ods->click();
    // Refreshing reloads the kinds and clears the tick.
    QCOMPARE(kinds->count(), 2);
    QCOMPARE(kinds->item(0)->checkState(), Qt::Unchecked);
}

void TestTimeAccounting::stopQuestionWhileRunning_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastMessage");

    // The run halts before its first row: "yes" keeps nothing gathered, "no" goes on to the end.
    QTest::newRow("yes") << int(QMessageBox::Yes) << 0 << NoData;
    QTest::newRow("no") << int(QMessageBox::No) << 4 << "Nierozliczeni uczestnicy...";
}

void TestTimeAccounting::stopQuestionWhileRunning()
{
    QFETCH(int, answer);
    QFETCH(int, rows);
    QFETCH(QString, lastMessage);

    auto w = openWindow();
    gui::child<QComboBox>(w, "cmb_miesiac")->setCurrentIndex(2);
    QSignalSpy finished(w.get(), &TF_Rozliczenie_czasu::runFinished);
    // While the table is locked the run waits for its rows.
    m_database->exec("LOCK TABLES Akcje WRITE");
    auto unlock = qScopeGuard([this] { m_database->exec("UNLOCK TABLES"); });
    auto* Drukuj = gui::child<QPushButton>(w, "Drukuj");
    Drukuj->click();
    QVERIFY(w->running());
    QVERIFY(gui::child<QFrame>(w, "Panel_pas")->isVisible());
    QVERIFY(gui::child<QPushButton>(w, "btn_Stop")->isVisible());

    // No second run, no closing while it runs.
    QVERIFY(!Drukuj->isEnabled());
    QVERIFY(!gui::child<QPushButton>(w, "SpeedButton1")->isEnabled());
    // Even a click that reaches a disabled button's handler starts nothing and does not close.
    emit Drukuj->clicked();
    emit gui::child<QPushButton>(w, "SpeedButton1")->clicked();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    emit gui::child<QPushButton>(w, "Anuluj")->clicked();
    QVERIFY(w->isVisible());

    // The answer is queued before STOP so that the question can be answered.
    Dialogs::queueAnswer(answer);
    gui::child<QPushButton>(w, "btn_Stop")->click();
    // The guard is dismissed because the tables are unlocked here; the run then continues, meets
    // the stop request and asks before its first row.
    unlock.dismiss();
    m_database->exec("UNLOCK TABLES");
    QVERIFY(finished.wait(10000));
    // One run gives one runFinished, even after the emitted clicks.
    QCOMPARE(finished.size(), 1);

    QCOMPARE(Dialogs::shown().first().caption, QString("Zapytanie..."));
    QCOMPARE(Dialogs::shown().first().text,
             QString("Czy na pewno chcesz przerwać generowanie zestawienia rozliczenia czasu pracy?"));
    QCOMPARE(Dialogs::shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(lastCaption(), lastMessage);
    // "Yes" stops with nothing gathered, hence the "no data" message. "No" gives three members and
    // the summary, and the unsettled list comes last.
    QCOMPARE(tableRows(memoLines(w.get())).size(), rows);
    QCOMPARE(w->lastResult().stopped, answer == QMessageBox::Yes);
    QVERIFY(Drukuj->isEnabled());
    QVERIFY(gui::child<QFrame>(w, "Panel_pas")->isHidden());
}

// --- options -----------------------------------------------------------------------------------------

void TestTimeAccounting::openingOptions_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<float>("cachedRate");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("amounts");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("summary");

    // Without a file the window's defaults are used: no rate, no extended request, summary ticked.
    QTest::newRow("no options file") << QByteArray() << -1.0f << "" << false << false << true;
    QTest::newRow("read from the file")
        << QByteArray("30,50\r\n1\r\n1\r\n0\r\n0\r\n") << -1.0f << "30,50" << true << true << false;
    // A rate held by the main window wins over the file's "30,50" and is shown with two decimals.
    // The extended and summary boxes then follow the copy's 0 and 1 set below, not the file.
    QTest::newRow("main window's copy")
        << QByteArray("30,50\r\n1\r\n1\r\n0\r\n0\r\n") << 12.5f << "12,50" << true << false << true;
    // A held rate of 0 still ticks "Dodaj ekwiwalent" and shows "0,00", but printing with it is
    // refused.
    QTest::newRow("cached rate 0") << QByteArray("0\r\n1\r\n0\r\n1\r\n") << 0.0f << "0,00" << true << false
                                   << true;
}

void TestTimeAccounting::openingOptions()
{
    QFETCH(QByteArray, file);
    QFETCH(float, cachedRate);
    QFETCH(QString, rate);
    QFETCH(bool, amounts);
    QFETCH(bool, extended);
    QFETCH(bool, summary);

    if (!file.isEmpty()) {
        QFile f(settlement::optionsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // The main window's copy, set before the window opens and reads it.
    state().Stawka_ekwiwalentu = cachedRate;
    state().Naglowek_jednostki = 1;
    state().Wniosek_rozszerzony = 0;
    state().Podsumowanie_godzin = 1;
    auto w = openWindow();
    QCOMPARE(gui::child<QLineEdit>(w, "Kwota")->text(), rate);
    QCOMPARE(gui::child<QCheckBox>(w, "ch_roboczo_godzina")->isChecked(), amounts);
    QCOMPARE(gui::child<QLineEdit>(w, "Kwota")->isVisible(), amounts);
    QCOMPARE(gui::child<QCheckBox>(w, "ch_rozszerzony")->isChecked(), extended);
    QCOMPARE(gui::child<QCheckBox>(w, "ch_suma")->isChecked(), summary);
    // The unit header follows the unit's name whatever the file says.
    QVERIFY(gui::child<QCheckBox>(w, "ch1")->isChecked());
    // The unit's postal code and town are joined with a blank.
    QCOMPARE(w->unit().jedn_Miasto, QString("00-950 Kestrów"));
    if (amounts) {
        QCOMPARE(gui::child<QCheckBox>(w, "ch_roboczo_godzina")->text(),
                 "Dodaj ekwiwalent" + QString(24, ' ') + "zł/h");
        if (rate == "0,00") {
            gui::child<QComboBox>(w, "cmb_miesiac")->setCurrentIndex(2);
            QVERIFY(!runWith(w.get(), gui::child<QPushButton>(w, "Drukuj")));
            QCOMPARE(lastCaption(), QString("Błędna wartość..."));
        }
    }
}

void TestTimeAccounting::closingKeepsEveryLineOfTheOptionsFile()
{
    {
        QFile f(settlement::optionsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("30,50\r\n0\r\n1\r\n1\r\n0\r\n");
    }
    // Esc closes without writing.
    {
        auto w = openWindow();
        gui::child<QCheckBox>(w, "ch_suma")->click();
        Dialogs::queueAnswer(1); // the changed option may be lost
        // Esc after a change asks first; answer 1 lets the window close, and the file keeps its
        // five lines.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(settlement::readLines(), QStringList({"30,50", "0", "1", "1", "0"}));
    }
    // "Anuluj" after a change writes lines 1 to 4 and keeps the settlement's clause line.
    auto w = openWindow();
    gui::child<QCheckBox>(w, "ch_suma")->click();
    gui::child<QLineEdit>(w, "Kwota")->setText("12.5");
    gui::child<QPushButton>(w, "Anuluj")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(settlement::readLines(), QStringList({"12,5", "1", "1", "0", "0"}));
    // Closing also updates the main window's copy of the rate and the summary.
    QCOMPARE(state().Stawka_ekwiwalentu, 12.5f);
    QCOMPARE(state().Podsumowanie_godzin, 0);
}

QTEST_MAIN(TestTimeAccounting)
#include "tst_time_accounting.moc"
