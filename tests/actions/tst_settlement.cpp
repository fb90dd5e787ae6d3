/*
 * Drives the action settlement window from the action editor and checks what it writes. Each test
 * opens the window through withSettlement, which opens the stored action in the editor, clicks
 * "rozlicz_a" and runs the test's body inside the window's modal loop. init rebuilds the database,
 * the participants and the working state, and removes the options file and the last printout, so
 * every test starts from no options file. Results are read back from four places: the printout
 * decoded from Windows-1250 and cut into table rows, the recorded Launcher calls and Dialogs, the
 * options file's bytes, and the main window's copy of the options in state(). The last test ends
 * and restarts the program, so it has to stay last.
 */
#include "ActionDataGroup.h"
#include "ActionEditorKit.h"
#include "ActionRows.h"
#include "Documents.h"
#include "EquivalentRequest.h"
#include "Frm_Rozlicz_akcje.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "SettlementOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTreeWidget>

using namespace kit;

namespace {

// Caption of the message that refuses a request with no participant ticked; boxes() picks that
// message out by it.
const QString Warning = QStringLiteral("Zaznacz uczestników");

// The action's participants for the settlement: Nowak Jan (2 h 30 min, with a bank account),
// Kowalski Piotr (no time, not ticked) and O'Brien Anna (1 h 1 min).
void fillParticipants(const testenv::Database& d)
{
    // Only this participant gets a bank account, so only the first printed row has "<br>" and an
    // account under the name.
    d.exec("UPDATE Czlonkowie SET Konto_bankowe='12 3456 7890' WHERE id=11");
    // The third participant's own time of 1 h 1 min shows the rounding of each row: 61 min × 20
    // zł/h / 60 = 20,333…, printed as 20,33. Ekwiwalent 1 makes the editor tick the participant,
    // which gives the "101" tick pattern the tests expect.
    insertRow("Akcje_czlonkowie", {{"NIP_ID", Unit},
                                   {"id_akcji", Action},
                                   {"id_czlonek", 13},
                                   {"Nazwisko_Imie", "O'Brien Anna"},
                                   {"Rok", "2023"},
                                   {"Urodzony", "1990-07-08"},
                                   {"Suma_Godzin", 1},
                                   {"Suma_Minut", 1},
                                   {"Ekwiwalent", 1}});
}

// Returns an empty string when the file cannot be opened, so checks on a missing printout compare
// against an empty text rather than stopping on the open.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The program writes its requests in Windows-1250, so any other decoding would garble the
    // Polish letters in the compared strings.
    QStringDecoder decoder("windows-1250");
    return decoder.decode(file.readAll());
}

// The table rows of a written request: per row, its cells' inner texts joined by "|".
QStringList tableRows(const QString& document)
{
    // Only the first table opened with border="0" is taken. The end is searched from that start,
    // so an earlier "</table>" cannot cut the table short.
    const qsizetype start = document.indexOf("<table border=\"0\"");
    const qsizetype end = document.indexOf("</table>", start);
    const QString table = document.mid(start, end - start);
    QStringList rows;
    // Splitting on "<tr" leaves the text before the first row as element 0, which mid(1) drops.
    // Each remaining piece is one row, the header row included.
    for (const QString& row : table.split("<tr").mid(1)) {
        QStringList cells;
        // Lazy, so each "<td…>…</td>" is its own cell. Because '.' does not match a line break
        // here, the CR LF pairs are removed first so that a cell written over two lines still
        // matches.
        static const QRegularExpression cell("<td[^>]*>(.*?)</td>");
        auto it = cell.globalMatch(QString(row).remove("\r\n"));
        while (it.hasNext()) {
            QString text = it.next().captured(1);
            // Removes every tag except "<br>", and leaves entities alone. For example "<div
            // align=center>50,00&nbsp;zł</div>" becomes "50,00&nbsp;zł", while "Nowak Jan<br>12…"
            // keeps its "<br>".
            text.remove(QRegularExpression("<(?!br>)[^>]*>"));
            cells << text;
        }
        // A row with fewer cells gives a shorter string; for example the summary row joins to
        // "Podsumowanie:|3 godz<br>31 min|2|70,33&nbsp;zł".
        rows << cells.join('|');
    }
    return rows;
}

QString document()
{
    return readAll(Documents::documentPath("cur_akcja.htm"));
}

void writeOptions(const QByteArray& bytes)
{
    QFile file(settlement::optionsPath());
    // WriteOnly truncates the file, so the given bytes replace the whole options file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray optionsBytes()
{
    QFile file(settlement::optionsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Runs `act` with the settlement window of the stored action, opened by the editor's "Rozlicz
// akcję" over the editor as the user opens it.
void withSettlement(const std::function<void(TF_Nowa_Akcja*, TF_Rozlicz_akcje*)>& act)
{
    // The NextModal handler is registered before the click so that it catches the window when it
    // opens modally. The act callback runs inside that modal loop. If the body leaves the window
    // open, it is rejected afterwards so that the click can return. next->shown() then proves the
    // window appeared at all.
    QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
        auto next = gui::NextModal::of<TF_Rozlicz_akcje>([&](TF_Rozlicz_akcje* w) {
            activate(w);
            act(ed, w);
            if (w->isVisible())
                w->reject();
        });
        gui::click(gui::child<QPushButton>(ed, "rozlicz_a"));
        QVERIFY(next->shown());
    }));
}

// A request left in tmp_obj, last written `age` seconds ago.
void leaveRequest(const QString& name, qint64 age)
{
    // Writes a stub request holding an account-like number and backdates its modification time by
    // `age` seconds, for the cleanup test that removes requests by age.
    const QString path = Documents::documentPath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body>12 3456 7890</body></html>");
    // Flushing before setting the time matters: data written when the file closes would otherwise
    // move the modification time back to now.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

} // namespace

class TestSettlement : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    TestSettlement() : GuiTestBase(RightsArea::Actions) {}

private slots:
    void initTestCase()
    {
        // The program and its main window are started once for the whole test case.
        // clearsLeftoversWhenTheProgramEndsAndStarts tears down and reopens the main window.
        startProgram("settlement");
        openMainWindow({.startup = Startup::HeldBack});
    }
    void cleanupTestCase() { finishProgram(); }
    void init()
    {
        testenv::recordOutside();
        // The participants are added on top of the common fixture. Because the whole database is
        // refilled for every test, edits from one test do not carry over.
        fillDatabase(*m_database);
        fillParticipants(*m_database);
        fillState();
        WorkingState& s = state();
        s.nazwa = "OSP Kestrów";
        s.adres = "Polna 2";
        s.kod = "00-001";
        s.miasto = "Kestrów";
        // Ekwiwalent_Godz 0 settles time to the minute; request_data sets it to 1 for whole hours.
        s.Ekwiwalent_Godz = 0;
        // A rate of -1 stands for "no copy held". noOptionsFile expects 0 once the window has
        // opened, so the window sets this value itself.
        s.Stawka_ekwiwalentu = -1.0f;
        // Without an options file each window opens on its defaults, unless a test writes the file
        // first.
        QFile::remove(settlement::optionsPath());
        // No Imprimo runs here to remove the printouts of earlier tests.
        QFile::remove(Documents::documentPath("cur_akcja.htm"));
        // Imprimo present: the printout goes to it.
        QFile imprimoProgram(m_folder->file("Imprimo"));
        // An empty file is enough for the program to count as present; the tests then check that
        // the Launcher call targets exactly this file. The QFile closes when it goes out of scope.
        QVERIFY(imprimoProgram.open(QIODevice::WriteOnly));
    }

    // The editor's "Rozlicz akcję" opens the window over the editor, filled from it.
    void opensFromTheEditor()
    {
        // QVERIFY inside the handler only returns from the handler, so this flag proves the
        // handler ran at all.
        bool seen = false;
        QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
            auto next = gui::NextModal::of<TF_Rozlicz_akcje>([&](TF_Rozlicz_akcje* w) {
                seen = true;
                // The title joins the action's kind and its number; the panel shows only the
                // number.
                QCOMPARE(w->windowTitle(), QString("Rozliczenie akcji: pożar budynku - 12/2023"));
                QCOMPARE(gui::child<QLabel>(w, "Panel1")->text(), QString("Rozliczenie akcji: 12/2023"));
                QCOMPARE(gui::child<QTreeWidget>(w, "Lista")->topLevelItemCount(), 3);
                QStringList names, ticks;
                for (int i = 0; i < 3; ++i) {
                    names << gui::child<QTreeWidget>(w, "Lista")->topLevelItem(i)->text(1);
                    ticks << QString::number(
                        gui::child<QTreeWidget>(w, "Lista")->topLevelItem(i)->checkState(0) == Qt::Checked);
                }
                // The names are compared with the editor's name cells, so the window keeps the
                // editor's row order.
                QCOMPARE(names, QStringList({cell(ed, 0, participant_column::Name),
                                             cell(ed, 1, participant_column::Name),
                                             cell(ed, 2, participant_column::Name)}));
                // The middle participant has no time and is not ticked in the editor, so the
                // window starts with the pattern "101".
                QCOMPARE(ticks.join(""), QString("101"));
                QCOMPARE(w->actionHours(),
                         gui::child<QLineEdit>(ed->findChild<ActionDataGroup*>(), "godz")->text());
                QCOMPARE(w->actionMinutes(),
                         gui::child<QLineEdit>(ed->findChild<ActionDataGroup*>(), "min")->text());
                // The list stays hidden while "all ticked" (r_wsz) is chosen; chosenParticipants
                // shows it appear with r_wyb.
                QVERIFY(gui::child<QTreeWidget>(w, "Lista")->isHidden());
                gui::click(gui::child<QPushButton>(w, "Anuluj"));
            });
            gui::click(gui::child<QPushButton>(ed, "rozlicz_a"));
            QVERIFY(next->shown());
        }));
        QVERIFY(seen);
    }

    // The worked fixture through the window: each ticked participant's stored time, the amount per
    // row rounded once and the total the sum of the rows, to the minute and in whole hours.
    void request_data()
    {
        // Worked figures for the first row: 150 min × 20 zł/h / 60 = 50,00 and 61 min → 20,33, so
        // the total is 70,33 for 3 h 31 min. In whole hours every started hour counts: 2 h 30 → 3
        // h, 60,00; 1 h 1 → 2 h, 40,00; total 5 h, 100,00.
        QTest::addColumn<int>("wholeHours");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("to the minute, 20 zł/h")
            << 0 << "20"
            << QStringList{
                   "LP|&nbsp;Nazwisko Imię<br>&nbsp;Nr. konta bankowego|&nbsp;Imię ojca|Data urodzenia|"
                   "Ilość godz, min.|Ilość akcji|Ekwiwalent|Podpis *",
                   "1|&nbsp;Nowak Jan<br>&nbsp;12 3456 7890|&nbsp;Adam|1980-05-01| godz: 2<br>min: 30|1|"
                   "50,00&nbsp;zł|&nbsp;",
                   "2|&nbsp;O'Brien Anna|&nbsp;Sean|1990-07-08| godz: 1<br>min: 1|1|20,33&nbsp;zł|&nbsp;",
                   "Podsumowanie:|3 godz<br>31 min|2|70,33&nbsp;zł"};
        // The rate "20,00" with decimals is accepted like "20". In this mode the header reads
        // "Ilość godz." and the minutes line is gone.
        QTest::newRow("whole hours, 20,00 zł/h")
            << 1 << "20,00"
            << QStringList{
                   "LP|&nbsp;Nazwisko Imię<br>&nbsp;Nr. konta bankowego|&nbsp;Imię ojca|Data urodzenia|"
                   "Ilość godz.|Ilość akcji|Ekwiwalent|Podpis *",
                   "1|&nbsp;Nowak Jan<br>&nbsp;12 3456 7890|&nbsp;Adam|1980-05-01| godz: "
                   "3|1|60,00&nbsp;zł|&nbsp;",
                   "2|&nbsp;O'Brien Anna|&nbsp;Sean|1990-07-08| godz: 2|1|40,00&nbsp;zł|&nbsp;",
                   "Podsumowanie:|5 godz|2|100,00&nbsp;zł"};
        // With an empty rate, request() leaves "Dodaj ekwiwalent" unticked, so both the Ekwiwalent
        // header cell and every amount cell disappear.
        QTest::newRow("no amounts")
            << 0 << ""
            << QStringList{
                   "LP|&nbsp;Nazwisko Imię<br>&nbsp;Nr. konta bankowego|&nbsp;Imię ojca|Data urodzenia|"
                   "Ilość godz, min.|Ilość akcji|Podpis *",
                   "1|&nbsp;Nowak Jan<br>&nbsp;12 3456 7890|&nbsp;Adam|1980-05-01| godz: 2<br>min: "
                   "30|1|&nbsp;",
                   "2|&nbsp;O'Brien Anna|&nbsp;Sean|1990-07-08| godz: 1<br>min: 1|1|&nbsp;",
                   "Podsumowanie:|3 godz<br>31 min|2"};
    }
    void request()
    {
        QFETCH(int, wholeHours);
        QFETCH(QString, rate);
        QFETCH(QStringList, rows);
        // Set before the window opens, because that is when the window reads the working state.
        state().Ekwiwalent_Godz = wholeHours;
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            // An amount column appears only when ch_kasa is ticked, so the rate decides both
            // whether the box is ticked and what goes in the edit.
            gui::child<QCheckBox>(w, "ch_kasa")->setChecked(!rate.isEmpty());
            gui::child<QLineEdit>(w, "kwota")->setText(rate);
            // Ticking ch_suma is what adds the "Podsumowanie:" row to the expected tables.
            gui::child<QCheckBox>(w, "ch_suma")->setChecked(true);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QVERIFY(Dialogs::shown().isEmpty());
            QCOMPARE(tableRows(document()), rows);
            // One print gives one launch. Its first argument is the request path, checked in
            // printoutWaitsForImprimo, so only the remaining arguments are compared here.
            QCOMPARE(Launcher::calls().size(), 1);
            QCOMPARE(Launcher::calls().first().arguments.mid(1),
                     QStringList({"0", "TAK", "--remove-after-load"}));
            // Printing leaves the window open, and the document's text is also kept in the memo.
            QVERIFY(w->isVisible());
            QVERIFY(gui::child<QPlainTextEdit>(w, "Memo1")->toPlainText().contains("WNIOSEK"));
        });
    }

    // "Drukuj" and the window closed at once: the request, with its bank accounts, waits in tmp_obj
    // for Imprimo, which removes it once it has read it.
    void printoutWaitsForImprimo()
    {
        Launcher::Call call;
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QCOMPARE(Launcher::calls().size(), 1);
            // The call is copied out so that it can be checked after the window has closed.
            call = Launcher::calls().first();
            gui::click(gui::child<QPushButton>(w, "Anuluj"));
            QVERIFY(!w->isVisible());
        });
        const QString path = Documents::documentPath("cur_akcja.htm");
        QCOMPARE(call.verb, QString("start"));
        QCOMPARE(call.target, m_folder->file("Imprimo"));
        QCOMPARE(call.arguments, QStringList({path, "0", "TAK", "--remove-after-load"}));
        QVERIFY(QFile::exists(path));

        // Hands the recorded arguments to the printing program and returns the text it produced.
        // Because of "--remove-after-load", the request file is gone after it has been read.
        const QString text = testenv::printedByImprimo(call.arguments, m_folder->file("wniosek.pdf"));
        QVERIFY2(text.contains("WNIOSEK") && text.contains("Nowak Jan") && text.contains("12 3456 7890"),
                 qPrintable(text));
        QVERIFY(!QFile::exists(path));
    }

    // The stored times count, not the editor's unsaved ones; a participant added since the last save
    // is settled with the time of his editor row; a participant row of another unit is not read.
    void participantTimes()
    {
        QVERIFY(withStored(Action, [&](TF_Nowa_Akcja* ed) {
            QTreeWidget* list = gui::child<QTreeWidget>(ed, "Lista_uczestnik");
            // Sorting is off so that row 0 stays the row edited here and the added row stays last.
            list->setSortingEnabled(false);
            // An unsaved change to the first participant's hours; the printout still shows the
            // stored 2 h 30.
            list->topLevelItem(0)->setText(participant_column::Hours, "9");
            ParticipantRow added;
            added.memberId = "12";
            added.name = "Kowalski Piotr";
            added.born = "1975-02-03";
            added.hours = "4";
            added.minutes = "5";
            added.allowance = true;
            // A participant not yet stored is printed with his editor row's 4 h 5 min. The
            // father's name and birth date come from the member register.
            list->addTopLevelItem(added.newItem());
            const QString foreignRow =
                records(QString("SELECT id FROM Akcje_czlonkowie WHERE NIP_ID='%1'").arg(OtherUnit))
                    .first()
                    .value("id")
                    .toString();
            // The participant's stored id is pointed at a row of another unit. The printout then
            // shows 0 h 0 min rather than that row's time or the editor's 1 h 1.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(participant_column::Name) == "O'Brien Anna")
                    list->topLevelItem(i)->setText(participant_column::StoredId, foreignRow);
            // The window is built directly on the editor and shown without a modal loop, so the
            // edits above stay in place while Drukuj is clicked.
            TF_Rozlicz_akcje w(ed);
            w.show();
            gui::click(gui::child<QPushButton>(&w, "Drukuj"));
            const QStringList rows = tableRows(document());
            // Four rows are one header row plus three participants; there is no summary because
            // ch_suma starts unticked without an options file.
            QCOMPARE(rows.size(), 4);
            QCOMPARE(rows.at(1), QString("1|&nbsp;Nowak Jan<br>&nbsp;12 3456 7890|&nbsp;Adam|1980-05-01| "
                                         "godz: 2<br>min: 30|1|&nbsp;"));
            QCOMPARE(rows.at(2),
                     QString("2|&nbsp;O'Brien Anna|&nbsp;Sean|1990-07-08| godz: 0<br>min: 0|1|&nbsp;"));
            QCOMPARE(rows.at(3),
                     QString("3|&nbsp;Kowalski Piotr|&nbsp;Jerzy|1975-02-03| godz: 4<br>min: 5|1|&nbsp;"));
            w.reject();
        }));
    }

    // The rate checks, each refusing with its message and the focus in the rate; nothing is written.
    void rateChecks_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // A rate of blanks counts as empty and gets the "cannot be empty" message.
        QTest::newRow("blank") << "  "
                               << "Wpisz kwotę..."
                               << "Pole: [Dodaj ekwiwalent...] nie może być puste. Wpisz liczbę rzeczywistą";
        QTest::newRow("no number") << "2x"
                                   << "Błędna wartość..."
                                   << "W polu: [Dodaj ekwiwalent...] wpisano błędną wartość. Wpisz liczbę "
                                      "rzeczywistą";
        // Zero and negative rates, including the comma form "-5,00", share one message.
        QTest::newRow("zero") << "0"
                              << "Błędna wartość..."
                              << "Kwota ekwiwalentu nie może być liczbą mniejszą lub równą 0";
        QTest::newRow("below zero") << "-5,00"
                                    << "Błędna wartość..."
                                    << "Kwota ekwiwalentu nie może być liczbą mniejszą lub równą 0";
    }
    void rateChecks()
    {
        QFETCH(QString, rate);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            gui::child<QCheckBox>(w, "ch_kasa")->setChecked(true);
            gui::child<QLineEdit>(w, "kwota")->setText(rate);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().first().caption, caption);
            QCOMPARE(Dialogs::shown().first().text, text);
            QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
            // Focus reaches the rate edit only after events are processed, hence the retrying
            // QTRY_VERIFY.
            QTRY_VERIFY(gui::child<QLineEdit>(w, "kwota")->hasFocus());
            QVERIFY(!QFile::exists(Documents::documentPath("cur_akcja.htm")));
            QVERIFY(Launcher::calls().isEmpty());

            // Without "Dodaj ekwiwalent" the rate is not read and there is no amount column.
            Dialogs::clearShown();
            // The same bad rate stays in the edit; unticking "Dodaj ekwiwalent" is enough for the
            // print to go ahead.
            gui::child<QCheckBox>(w, "ch_kasa")->setChecked(false);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QVERIFY(Dialogs::shown().isEmpty());
            QVERIFY(!document().contains("Ekwiwalent</div>"));
        });
    }

    // Choosing participants: the chosen list starts unticked, a double click ticks, "Zaznaczeni
    // uczestnicy" restores the editor's ticks and "Zaznacz wszystkie" never ticks one the editor does
    // not; with nothing ticked the request is refused.
    void chosenParticipants()
    {
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            QTreeWidget* list = gui::child<QTreeWidget>(w, "Lista");
            const auto ticks = [list] {
                QString t;
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    t += list->topLevelItem(i)->checkState(0) == Qt::Checked ? '1' : '0';
                return t;
            };
            // In "all" mode the ticks follow the editor. Switching to r_wyb shows the list, makes
            // its radio bold and clears every tick.
            QCOMPARE(ticks(), QString("101"));
            gui::click(gui::child<QRadioButton>(w, "r_wyb"));
            QVERIFY(list->isVisible());
            QVERIFY(gui::child<QRadioButton>(w, "r_wyb")->font().bold());
            QVERIFY(!gui::child<QRadioButton>(w, "r_wsz")->font().bold());
            QCOMPARE(ticks(), QString("000"));
            // With nothing ticked the request is refused and no printout is written.
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QCOMPARE(boxes(Warning).size(), 1);
            QCOMPARE(boxes(Warning).first().text,
                     QString("Nie zaznaczono żadengo uczestnika do wygenerowania rozliczenia akcji"));
            QVERIFY(!QFile::exists(Documents::documentPath("cur_akcja.htm")));

            // A double click ticks even the participant the editor leaves unticked, and makes that
            // row's name bold.
            emit list->itemDoubleClicked(list->topLevelItem(1), 1);
            QCOMPARE(ticks(), QString("010"));
            QVERIFY(list->topLevelItem(1)->font(1).bold());
            QVERIFY(!list->topLevelItem(0)->font(1).bold());
            gui::child<QAction>(w, "odz_wsz")->trigger();
            QCOMPARE(ticks(), QString("000"));
            // "zaz_all" gives "101" and not "111": the participant unticked in the editor stays
            // unticked.
            gui::child<QAction>(w, "zaz_all")->trigger();
            QCOMPARE(ticks(), QString("101"));
            // A second double click on the first row unticks it, leaving only the third
            // participant.
            emit list->itemDoubleClicked(list->topLevelItem(0), 1);
            Dialogs::clearShown();
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QVERIFY(Dialogs::shown().isEmpty());
            const QStringList rows = tableRows(document());
            // The header plus the one remaining participant; there is no summary row, since
            // ch_suma is unticked.
            QCOMPARE(rows.size(), 2);
            QVERIFY(rows.at(1).startsWith("1|&nbsp;O'Brien Anna|"));

            // Going back to "all" hides the list and restores the editor's ticks.
            gui::click(gui::child<QRadioButton>(w, "r_wsz"));
            QVERIFY(list->isHidden());
            QCOMPARE(ticks(), QString("101"));
        });
    }

    // The kind of request and the options reach the document.
    void kindAndOptions()
    {
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            // r3 is the kind whose phrase is followed directly by the line breaks checked below.
            gui::click(gui::child<QRadioButton>(w, "r3"));
            gui::child<QCheckBox>(w, "ch_rozszerzony")->setChecked(true);
            gui::child<QCheckBox>(w, "ch1")->setChecked(true);
            gui::child<QCheckBox>(w, "ch_suma")->setChecked(false);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            const QString doc = document();
            // ch1 adds the unit header: the name in small type, and the postal code and town
            // joined by "&nbsp;".
            QVERIFY(doc.contains("<font size=1>OSP Kestrów</font>"));
            QVERIFY(doc.contains("00-001&nbsp;Kestrów"));
            QVERIFY(doc.contains("którzy wzięli udział w </font>\r\n<br><br>\r\n"));
            // With ch_suma unticked there is no summary, and in this setup the request carries no
            // "Świadomy" text either.
            QVERIFY(!doc.contains("Podsumowanie"));
            QVERIFY(!doc.contains("Świadomy"));
            // The action's number from the fixture appears bold.
            QVERIFY(doc.contains("Nr ewidencyjny akcji: <b>12/2023</b>"));
            // r2 switches the text to training. The dates come from the stored action: from its
            // first day to its last.
            gui::click(gui::child<QRadioButton>(w, "r2"));
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QVERIFY(document().contains(
                "szkoleniu pożarniczym organizowanym przez Państwową Straż Pożarną/gminę"));
            QVERIFY(document().contains("w dniach od: <b>2023-12-31</b> do: <b>2024-01-01</b>"));
        });
    }

    // The word processor: refused when the desktop has none (the output returns to the printout);
    // else an .odt opened on the desktop and no .htm left.
    void wordProcessor()
    {
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            auto* cmb_ex = gui::child<QComboBox>(w, "cmb_ex");
            // Index 1 of cmb_ex chooses word-processor output.
            cmb_ex->setCurrentIndex(1);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QCOMPARE(boxes("Brak MS Word").size(), 1);
            QCOMPARE(
                boxes("Brak MS Word").first().text,
                QString(
                    "Nie można generować rozliczenia akcji do MS Word\r\nNie masz zainstalowanej aplikacji "
                    "Microsoft Word z pakietu Office"));
            // After the refusal the choice falls back to index 0, the printout, and nothing is
            // launched.
            QCOMPARE(cmb_ex->currentIndex(), 0);
            QVERIFY(Launcher::calls().isEmpty());

            // Pretends the desktop has an application for .odt. It is switched off right after the
            // click so that later checks and tests see none.
            Launcher::setApplicationFor("odt", true);
            cmb_ex->setCurrentIndex(1);
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            Launcher::setApplicationFor("odt", false);
            QCOMPARE(Launcher::calls().size(), 1);
            // The .odt is opened with the "open" verb, not started with the printing program, and
            // the .htm it was made from is removed.
            QCOMPARE(Launcher::calls().first().verb, QString("open"));
            QVERIFY(Launcher::calls().first().target.endsWith("tmp_obj/cur_akcja_new.odt"));
            QVERIFY(QFile::exists(Documents::documentPath("cur_akcja_new.odt")));
            QVERIFY(!QFile::exists(Documents::documentPath("cur_akcja.htm")));
        });
    }

    // No options file: the rate empty and not added, the unit header, extended request and summary
    // unticked, the clause ticked; the main window's copy rate 0 and options 1, 0, 1. Closing after
    // only ticking "Dodaj ekwiwalent" writes nothing; Esc never writes.
    void noOptionsFile()
    {
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            // Defaults without an options file: empty rate, "Dodaj ekwiwalent" unticked and the
            // rate edit hidden, header, extended request and summary unticked, clause ticked.
            QCOMPARE(gui::child<QLineEdit>(w, "kwota")->text(), QString());
            QVERIFY(!gui::child<QCheckBox>(w, "ch_kasa")->isChecked());
            QVERIFY(!gui::child<QLineEdit>(w, "kwota")->isVisibleTo(w));
            QVERIFY(!gui::child<QCheckBox>(w, "ch1")->isChecked());
            QVERIFY(!gui::child<QCheckBox>(w, "ch_rozszerzony")->isChecked());
            QVERIFY(!gui::child<QCheckBox>(w, "ch_suma")->isChecked());
            QVERIFY(gui::child<QCheckBox>(w, "ch_klauzula")->isChecked());
            // Opening the window sets the main window's copy to rate 0 and options 1, 0, 1, which
            // replaces the -1 put there by init.
            QCOMPARE(state().Stawka_ekwiwalentu, 0.0f);
            QCOMPARE(state().Naglowek_jednostki, 1);
            QCOMPARE(state().Wniosek_rozszerzony, 0);
            QCOMPARE(state().Podsumowanie_godzin, 1);
            QVERIFY(!w->optionsChanged());
            // Ticking "Dodaj ekwiwalent" shows the rate edit but does not count as a change of
            // options.
            gui::click(gui::child<QCheckBox>(w, "ch_kasa"));
            QVERIFY(gui::child<QLineEdit>(w, "kwota")->isVisibleTo(w));
            QVERIFY(!w->optionsChanged());
            gui::click(gui::child<QPushButton>(w, "Anuluj"));
            QVERIFY(!w->isVisible());
        });
        QVERIFY(!QFile::exists(settlement::optionsPath()));
        // Closing sets the main window's copy from the unticked header and summary boxes, even
        // though no file is written.
        QCOMPARE(state().Naglowek_jednostki, 0);
        QCOMPARE(state().Podsumowanie_godzin, 0);

        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            gui::click(gui::child<QCheckBox>(w, "ch1"));
            QVERIFY(w->optionsChanged());
            // After a real change (ch1), Esc asks whether the change may be lost. Answer 1 lets
            // the window close, and still no file appears.
            Dialogs::queueAnswer(1); // the changed option may be lost
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QVERIFY(!QFile::exists(settlement::optionsPath()));
    }

    // The rate typed with a point becomes a comma when the edit is left; a rate with an inner blank
    // is written without it; closing with a changed rate writes all five lines and the copy.
    void rateWrittenAndReadBack()
    {
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            gui::click(gui::child<QCheckBox>(w, "ch_kasa"));
            typeText(gui::child<QLineEdit>(w, "kwota"), "25.50");
            // Leaving the edit turns the typed point into a comma.
            QVERIFY(gui::leave(gui::child<QLineEdit>(w, "kwota"), gui::child<QCheckBox>(w, "ch1")));
            QCOMPARE(gui::child<QLineEdit>(w, "kwota")->text(), QString("25,50"));
            gui::click(gui::child<QPushButton>(w, "Drukuj"));
            QVERIFY(Dialogs::shown().isEmpty());
            // 150 min × 25,50 zł/h / 60 = 63,75 for the first participant.
            QVERIFY(document().contains("63,75&nbsp;zł")); // Nowak Jan: 150 min × 25,50 zł / 60
            // The inner blank is dropped on writing, so "25,5 0" is saved as "25,50".
            typeText(gui::child<QLineEdit>(w, "kwota"), "25,5 0");
            gui::click(gui::child<QCheckBox>(w, "ch_rozszerzony"));
            gui::click(gui::child<QPushButton>(w, "Anuluj"));
        });
        // The five lines are the rate, ch1, ch_rozszerzony, ch_suma and ch_klauzula, each tick as
        // 1 or 0, every line ending in CR LF.
        QCOMPARE(optionsBytes(), QByteArray("25,50\r\n0\r\n1\r\n0\r\n1\r\n"));
        // The main window's copy takes the written rate, 25.5, and the extended flag.
        QCOMPARE(state().Stawka_ekwiwalentu, 25.5f);
        QCOMPARE(state().Wniosek_rozszerzony, 1);

        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            // On reopening, a stored rate ticks "Dodaj ekwiwalent" by itself, and the values read
            // from the file do not count as changes.
            QCOMPARE(gui::child<QLineEdit>(w, "kwota")->text(), QString("25,50"));
            QVERIFY(gui::child<QCheckBox>(w, "ch_kasa")->isChecked());
            QVERIFY(gui::child<QCheckBox>(w, "ch_rozszerzony")->isChecked());
            QVERIFY(!gui::child<QCheckBox>(w, "ch_suma")->isChecked());
            QVERIFY(!w->optionsChanged());
        });
    }

    // Reading the file line by line: lines missing at the end read empty, a bad whole number is
    // reported and stops the reading with the lines before it applied.
    void optionLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("ticks"); // ch1, ch_rozszerzony, ch_suma, ch_klauzula
        QTest::addColumn<QString>("copy");  // Naglowek_jednostki, Wniosek_rozszerzony, Podsumowanie_godzin
        QTest::addColumn<bool>("error");
        QTest::newRow("all five") << QByteArray("12,00\r\n1\r\n1\r\n1\r\n0\r\n") << "12,00"
                                  << "1110"
                                  << "111" << false;
        QTest::newRow("short file") << QByteArray("7\r\n0\r\n") << "7"
                                    << "0001"
                                    << "001" << false;
        // A rate that is not a number still appears in the edit as written. The main window's copy
        // of the rate becomes 0, with no error shown.
        QTest::newRow("no rate number") << QByteArray("abc\r\n1\r\n0\r\n0\r\n1\r\n") << "abc"
                                        << "1001"
                                        << "100" << false;
        QTest::newRow("bad line 3") << QByteArray("5\r\n1\r\nx\r\n0\r\n0\r\n") << "5"
                                    << "1011"
                                    << "1" << true;
    }
    void optionLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, rate);
        QFETCH(QString, ticks);
        QFETCH(QString, copy);
        QFETCH(bool, error);
        writeOptions(file);
        // 9 marks every copy value the reading does not set. For example, copy "1" is checked as
        // ("1" + "999").left(3) = "199".
        state().Naglowek_jednostki = state().Wniosek_rozszerzony = state().Podsumowanie_godzin = 9;
        withSettlement([&](TF_Nowa_Akcja*, TF_Rozlicz_akcje* w) {
            QCOMPARE(gui::child<QLineEdit>(w, "kwota")->text(), rate);
            const auto b = [](bool on) { return on ? '1' : '0'; };
            QCOMPARE(QString() + b(gui::child<QCheckBox>(w, "ch1")->isChecked()) +
                         b(gui::child<QCheckBox>(w, "ch_rozszerzony")->isChecked()) +
                         b(gui::child<QCheckBox>(w, "ch_suma")->isChecked()) +
                         b(gui::child<QCheckBox>(w, "ch_klauzula")->isChecked()),
                     ticks);
            QCOMPARE(QString::number(state().Naglowek_jednostki) +
                         QString::number(state().Wniosek_rozszerzony) +
                         QString::number(state().Podsumowanie_godzin),
                     (copy + "999").left(3));
            QCOMPARE(boxes("Błąd odczytu...").size(), error ? 1 : 0);
        });
        // The expected copy of the rate: "abc" gives 0. Otherwise the comma becomes a point before
        // toFloat, so "12,00" gives 12.0 and "7" gives 7.0.
        QCOMPARE(state().Stawka_ekwiwalentu, rate == "abc" ? 0.0f : rate.replace(',', '.').toFloat());
    }

    // Writing four lines (the time accounting) keeps the clause line and any line after it.
    void writingKeepsTheOtherLines()
    {
        // Five option lines followed by a foreign sixth line, which every write keeps.
        writeOptions("10\r\n0\r\n0\r\n0\r\n0\r\nobca linia\r\n");
        settlement::Options o;
        o.rateText = " 1 2.5 ";
        o.unitHeader = true;
        o.summary = true;
        settlement::write(o, settlement::TimeAccountingLines);
        QCOMPARE(o.rateText, QString("12,5"));
        QCOMPARE(optionsBytes(), QByteArray("12,5\r\n1\r\n0\r\n1\r\n0\r\nobca linia\r\n"));
        o.rateText = "";
        settlement::write(o, settlement::SettlementLines);
        QCOMPARE(optionsBytes(), QByteArray("0\r\n1\r\n0\r\n1\r\n1\r\nobca linia\r\n"));
        o.rateText = "dwa";
        settlement::write(o, settlement::TimeAccountingLines);
        QCOMPARE(optionsBytes(), QByteArray("\r\n1\r\n0\r\n1\r\n1\r\nobca linia\r\n"));
    }

    // Requests whose Imprimo never loaded them go when the program ends and when it starts; one just
    // handed to Imprimo is left to it. Last: it ends the program and starts it anew.
    void clearsLeftoversWhenTheProgramEndsAndStarts()
    {
        const QString settlement = Documents::documentPath("cur_akcja.htm");
        const QString time = Documents::documentPath("rozliczenie_akcji.htm");
        // A settlement request a day old and a time-accounting request just written.
        leaveRequest("cur_akcja.htm", 24 * 3600);
        leaveRequest("rozliczenie_akcji.htm", 0);
        // Ending the main window removes the old settlement request and leaves the fresh one.
        m_main.reset();
        QVERIFY(!QFile::exists(settlement));
        QVERIFY(QFile::exists(time));

        // A request exactly the grace period old is removed when the program starts again, while
        // the fresh time-accounting request stays.
        leaveRequest("cur_akcja.htm", equivalent::LoadGraceSeconds);
        openMainWindow({.startup = Startup::HeldBack});
        QVERIFY(!QFile::exists(settlement));
        QVERIFY(QFile::exists(time));
    }
};

QTEST_MAIN(TestSettlement)
#include "tst_settlement.moc"
