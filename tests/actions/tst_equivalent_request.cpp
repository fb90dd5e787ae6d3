/*
 * Tests how the equivalent namespace builds request documents: the HTML lines from documentLines,
 * the money and time arithmetic, the files written and handed to the Launcher, the .odt export and
 * the removal of leftover files. The helpers in the anonymous namespace build a fixed request for
 * one unit. They also rebuild the exact HTML cells the generator should emit, so a written table
 * can be decoded from Windows-1250 and compared byte for byte. Each test first runs init, which
 * turns the Launcher into a recorder and empties its log, so every call count and verb belongs to
 * that test alone. Tests that write files use a testenv::ProgramFolder and compare the written
 * paths with folder.file.
 */
#include "Documents.h"
#include "EquivalentRequest.h"
#include "Launcher.h"
#include "OdtDocument.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace equivalent;

namespace {

// The print footer has a fixed date, so the generated lines do not depend on the current day. The
// word processor test checks that its page header holds today's date instead.
const QString Footer = QStringLiteral("<div align=right><font size=1>Wydrukowano: 2024-06-01</font></div>");

// Builds one participant row. callouts defaults to 1, which is what the settlement table prints
// for each participant. born is a plain string and appears as given in the date-of-birth cell.
Row row(const QString& name, const QString& account, const QString& father, const QString& born, int hours,
        int minutes, int callouts = 1)
{
    Row r;
    r.name = name;
    r.account = account;
    r.fatherName = father;
    r.birthDate = born;
    r.hours = hours;
    r.minutes = minutes;
    r.callouts = callouts;
    return r;
}

// The common request for one unit. Departure and arrival fall on the same day, so settlement kinds
// print the one-day wording unless a test moves arrival. The record number has blanks around it,
// and frame expects them trimmed to "12/2024".
Request unitRequest(Variant variant)
{
    Request r;
    r.variant = variant;
    r.unitName = QStringLiteral("OSP Brzozów");
    r.unitAddress = QStringLiteral("ul. Długa 5");
    r.unitPostalCode = QStringLiteral("36-200");
    r.unitTown = QStringLiteral("Brzozów");
    r.town = QStringLiteral("Zmysłówka");
    r.departure = QStringLiteral("2024-05-01");
    r.arrival = QStringLiteral("2024-05-01");
    r.recordNumber = QStringLiteral(" 12/2024 ");
    r.actionKind = QStringLiteral("Pożar");
    return r;
}

// The worked fixture: two participants at 30,00 zł/h counted to the minute, one with an account.
Request settlementFixture()
{
    Request r = unitRequest(Variant::Settlement);
    r.amounts = true;
    r.rows << row("Nowak Jan", "12 3456", "Piotr", "1980-02-03", 2, 15)
           << row("Kowal Anna", "", "Adam", "1990-01-01", 1, 50);
    // The amounts come from the program's own amountForMinutes, in grosze. 135 min at 3000
    // grosze/h is 135 × 3000 / 60 = 6750, printed 67,50. 110 min gives 5500, printed 55,00.
    // Together they make 122,50.
    for (Row& p : r.rows)
        p.amount = amountForMinutes(60 * p.hours + p.minutes, 3000);
    return r;
}

// The file's text between the table's opening line and its closing line, both included.
QString tableOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file %1>").arg(path);
    // The written file is decoded as Windows-1250 so that its Polish letters compare equal to the
    // QString literals of the expected table.
    QStringDecoder decoder("windows-1250");
    const QString text = decoder.decode(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("<table border=\"0\""));
    // The search for the closing tag starts at the table's opening, so a "</table>" earlier in the
    // file cannot be matched.
    const qsizetype end = text.indexOf(QStringLiteral("</table>\r\n"), start);
    // If either marker is missing, a readable placeholder is returned instead of a wrong slice,
    // and QCOMPARE shows it as the actual value.
    if (start < 0 || end < 0)
        return QStringLiteral("<no table>");
    // Adding 10, the length of "</table>\r\n", keeps the closing tag and its line ending. This
    // matches the final CRLF that crlf appends to the expected text.
    return text.mid(start, end + 10 - start);
}

QString crlf(const QStringList& lines)
{
    // Every line, the last one included, ends in CRLF, as the written file does.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The expected tables are built from these pieces. HeaderStart holds the first four header cells.
// A full header is HeaderStart, an hours header, CountHeader, the optional AmountHeader and
// SignHeader, which also closes the row and thead. That gives eight cells with amounts and seven
// without.
const QString TableOpen = QStringLiteral(
    R"(<table border="0" align="center" cellpadding="0" cellspacing="0" WIDTH=100% class="b1">)");
const QString HeaderStart = QStringLiteral(
    R"(<thead><tr bgcolor="#CECECE"><td width=3% class="b1"><font size=2><b><div align=center>LP</div></b></font></td>)"
    R"(<td width=25% class="b1"><b><font size=2>&nbsp;Nazwisko Imię<br>&nbsp;Nr. konta bankowego</font></b></td>)"
    R"(<td width=9% class="b1"><b><font size=2>&nbsp;Imię ojca</font></b></td>)"
    R"(<td width=9% class="b1"><b><font size=2><div align=center>Data urodzenia</div></font></b></td>)");
const QString CountHeader = QStringLiteral(
    R"(<td width=8% class="b1"><b><font size=2><div align=center>Ilość akcji</div></font></b></td>)");
const QString AmountHeader = QStringLiteral(
    R"(<td width=10% class="b1"><b><font size=2><div align=center>Ekwiwalent</div></font></b></td>)");
const QString SignHeader = QStringLiteral(
    R"(<td width=10% class="b1"><b><font size=2><div align=center>Podpis *</div></font></b></td></tr></thead>)");
// The empty signature cell that ends every data row.
const QString EmptySign =
    QStringLiteral(R"(<td width=10% class="b1"><font size=2><div align=center>&nbsp;</div></font></td>)");

// The header of the hours column. Its caption depends on variant and mode: "Ilość godz, min." for
// a settlement counted to the minute, "Ilość godz" for time accounting and "Ilość godz." for a
// settlement in whole hours.
QString hoursHeader(const QString& caption)
{
    return QStringLiteral(R"(<td width=12% class="b1"><b><font size=2><div align=center>)") + caption +
           QStringLiteral("</div></font></b></td>");
}

QString centred(const QString& width, const QString& text)
{
    return QStringLiteral(R"(<td width=)") + width +
           QStringLiteral(R"( class="b1"><font size=2><div align=center>)") + text +
           QStringLiteral("</div></font></td>");
}

// A left-aligned data cell whose text follows a leading &nbsp;, as names and fathers' names are
// printed.
QString leftCell(const QString& width, const QString& text)
{
    return QStringLiteral(R"(<td width=)") + width + QStringLiteral(R"( class="b1"><font size=2>&nbsp;)") +
           text + QStringLiteral("</font></td>");
}

// Counts every occurrence of piece over all lines; several in one line count separately. Tests use
// it both to count cells and to prove a text is absent, with a result of zero.
int count(const QStringList& lines, const QString& piece)
{
    int n = 0;
    for (const QString& line : lines)
        n += int(line.count(piece));
    return n;
}

} // namespace

// A Qt Test class. Each private slot is a test function, and a slot ending in _data supplies the
// rows for the test of the same name.
class TestEquivalentRequest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. With recording on, launches are logged instead of run, and
    // clearing the log makes calls() hold only the current test's launches.
    void init()
    {
        testenv::recordOutside();
        Launcher::setRecording(true);
        Launcher::clearCalls();
    }

    // The settlement's table, byte for byte as written to cur_akcja.htm: every cell a line, the bank
    // account under the name, "1" callout per participant, "&nbsp;zł" amounts, and the summary with
    // the minutes carried into hours and the total equal to the printed rows.
    void settlementTableToTheMinute()
    {
        testenv::ProgramFolder folder(false);
        // writeLines picks the file by variant: cur_akcja.htm for a settlement and
        // rozliczenie_akcji.htm for time accounting, both in tmp_obj.
        const QString path =
            writeLines(documentLines(settlementFixture(), Output::Printout, Footer), Variant::Settlement);
        QCOMPARE(path, folder.file("tmp_obj/cur_akcja.htm"));
        // In the summary, minutes 15 + 50 = 65 carry as 1 h 5 min, so the hours are 2 + 1 + 1 = 4
        // godz 5 min. The count is 1 + 1 = 2 callouts, and the total is 6750 + 5500 = 12250
        // grosze, printed 122,50.
        const QString expected = crlf({
            TableOpen,
            HeaderStart + hoursHeader("Ilość godz, min.") + CountHeader + AmountHeader + SignHeader,
            "<tr>",
            centred("3%", "1"),
            leftCell("25%", "Nowak Jan<br>&nbsp;12 3456"),
            leftCell("9%", "Piotr"),
            centred("9%", "1980-02-03"),
            centred("12%", " godz: 2<br>min: 15"),
            centred("8%", "1"),
            centred("10%", "67,50&nbsp;zł"),
            EmptySign,
            "</tr>",
            "<tr>",
            centred("3%", "2"),
            leftCell("25%", "Kowal Anna"),
            leftCell("9%", "Adam"),
            centred("9%", "1990-01-01"),
            centred("12%", " godz: 1<br>min: 50"),
            centred("8%", "1"),
            centred("10%", "55,00&nbsp;zł"),
            EmptySign,
            "</tr>",
            R"(<tr><td colspan="4"><div align=right><i>Podsumowanie:</i></div></td><td><b><div align=center>4 godz<br>5 min</div></b></td><td><b><div align=center>2</div></b></td><td><b><div align=center>122,50&nbsp;zł</div></b></td></tr>)",
            "</table>",
        });
        QCOMPARE(tableOf(path), expected);
    }

    // The time accounting's table with whole hours: one line per row, the member's callouts, " zł"
    // amounts without "&nbsp;", "Ilość godz" without a full stop, no minutes anywhere, and the summary
    // counting callouts with a total amount that carries no currency.
    void timeAccountingTableWholeHours()
    {
        testenv::ProgramFolder folder(false);
        Request r = unitRequest(Variant::TimeAccounting);
        r.wholeHours = true;
        r.amounts = true;
        r.rows << row("Nowak Jan", "12 3456", "Piotr", "1980-02-03", 3, 0, 2)
               << row("Kowal Anna", "", "Adam", "1990-01-01", 1, 0, 1);
        // At 2050 grosze/h in whole hours, 3 h gives 6150 (61,50) and 1 h gives 2050 (20,50). The
        // total of 8200 prints as 82,00 without a currency, and the callouts sum to 2 + 1 = 3.
        for (Row& p : r.rows)
            p.amount = amountForHours(p.hours, 2050);
        const QString path = writeLines(documentLines(r, Output::Printout, Footer), Variant::TimeAccounting);
        QCOMPARE(path, folder.file("tmp_obj/rozliczenie_akcji.htm"));
        // Unlike the settlement, each data row here is a single line, and the account follows
        // "<br>" with no &nbsp;.
        const QString expected = crlf({
            TableOpen,
            HeaderStart + hoursHeader("Ilość godz") + CountHeader + AmountHeader + SignHeader,
            "<tr>" + centred("3%", "1") + leftCell("25%", "Nowak Jan<br>12 3456") + leftCell("9%", "Piotr") +
                centred("9%", "1980-02-03") + centred("12%", " godz: 3") + centred("8%", "2") +
                centred("10%", "61,50 zł") + EmptySign + "</tr>",
            "<tr>" + centred("3%", "2") + leftCell("25%", "Kowal Anna") + leftCell("9%", "Adam") +
                centred("9%", "1990-01-01") + centred("12%", " godz: 1") + centred("8%", "1") +
                centred("10%", "20,50 zł") + EmptySign + "</tr>",
            R"(<tr><td colspan="4"><div align=right><i>Podsumowanie:</i></div></td><td><b><div align=center>4 godz</div></b></td><td><b><div align=center>3</div></b></td><td><b><div align=center>82,00</div></b></td></tr>)",
            "</table>",
        });
        QCOMPARE(tableOf(path), expected);
    }

    // Without amounts the header has seven cells, the rows no amount and the summary ends after the
    // count; the settlement with whole hours heads its column "Ilość godz." and shows no minutes.
    void withoutAmountsWholeHours()
    {
        Request r = settlementFixture();
        r.amounts = false;
        r.wholeHours = true;
        // startedHours counts any started hour as whole, as the expected cells show. 2 h 15 min
        // becomes 3 and 1 h 50 min becomes 2, so the summary reads 3 + 2 = 5 godz.
        r.rows[0].hours = startedHours(2, 15);
        r.rows[1].hours = startedHours(1, 50);
        const QStringList lines = documentLines(r, Output::Printout, Footer);
        // indexOf needs the exact header line. A wrong caption or a leftover amount header makes
        // it -1, and the next check fails.
        const int header =
            int(lines.indexOf(HeaderStart + hoursHeader("Ilość godz.") + CountHeader + SignHeader));
        QVERIFY(header > 0);
        // The seven cells are the four of HeaderStart plus hours, count and signature.
        QCOMPARE(lines.at(header).count("<td "), 7);
        QVERIFY(lines.contains(centred("12%", " godz: 3")));
        // These counts cover every line of the document, not just the table.
        QCOMPARE(count(lines, "min"), 0);
        QCOMPARE(count(lines, "zł"), 0);
        QVERIFY(lines.contains(
            R"(<tr><td colspan="4"><div align=right><i>Podsumowanie:</i></div></td><td><b><div align=center>5 godz</div></b></td><td><b><div align=center>2</div></b></td></tr>)"));
    }

    // Each row is rounded once, to the grosz, and the total is the sum of the printed rows.
    void amounts_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        // The rate is given as a string of grosze per hour and converted with toLongLong.
        QTest::addColumn<QString>("rate"); // grosze
        QTest::addColumn<bool>("wholeHours");
        QTest::addColumn<QString>("amount");
        QTest::newRow("30 zł/h, 2 h 15 min") << 2 << 15 << "3000" << false << "67,50";
        // 1 h 1 min is 61 min: 61 × 2000 / 60 = 2033.3 grosze, rounded to 2033, which prints
        // 20,33. In whole hours the same time counts as 2 started hours, 4000 grosze.
        QTest::newRow("20 zł/h, 1 h 1 min to the minute") << 1 << 1 << "2000" << false << "20,33";
        QTest::newRow("20 zł/h, 1 h 1 min in whole hours") << 1 << 1 << "2000" << true << "40,00";
        // 3 min at 10 grosze/h is exactly half a grosz and rounds up to 1. The next row's 1 min is
        // about 0.17 grosz and rounds to 0.
        QTest::newRow("half a grosz rounds up") << 0 << 3 << "10" << false << "0,01";
        QTest::newRow("below half a grosz rounds down") << 0 << 1 << "10" << false << "0,00";
        // 100 h × 2550 = 255000 grosze. rowMoney separates thousands with a space and the grosze
        // with a comma, and adds no currency.
        QTest::newRow("thousands set off") << 100 << 0 << "2550" << false << "2 550,00";
        QTest::newRow("no time") << 0 << 0 << "2000" << false << "0,00";
    }
    void amounts()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(QString, rate);
        QFETCH(bool, wholeHours);
        QFETCH(QString, amount);
        // Follows the two modes: whole hours go through startedHours and amountForHours, otherwise
        // the total minutes go through amountForMinutes.
        const qint64 grosze = wholeHours ? amountForHours(startedHours(hours, minutes), rate.toLongLong())
                                         : amountForMinutes(60 * hours + minutes, rate.toLongLong());
        QCOMPARE(rowMoney(grosze), amount);
    }

    // Three participants of 20 minutes at 10,00 zł/h get 3,33 zł each: the total is 9,99 zł, the sum
    // of what the rows show, not the 10,00 zł of the unrounded sum. Three times 40 minutes make
    // 2 hours 0 minutes.
    void totalIsTheSumOfTheRows()
    {
        Request r = unitRequest(Variant::Settlement);
        r.amounts = true;
        for (int i = 0; i < 3; ++i) {
            r.rows << row(QStringLiteral("Osoba %1").arg(i), "", "", "2000-01-01", 0, 20);
            // 20 min at 1000 grosze/h is 333.3 grosze, rounded per row to 333.
            r.rows.last().amount = amountForMinutes(20, 1000);
        }
        const QStringList lines = documentLines(r, Output::Printout, Footer);
        QCOMPARE(count(lines, centred("10%", "3,33&nbsp;zł")), 3);
        // summarize adds the rounded row amounts, 3 × 333 = 999. Rounding the exact sum would give
        // 1000 instead.
        QCOMPARE(summarize(r).amount, qint64(999));
        QCOMPARE(count(lines, "<div align=center>9,99&nbsp;zł</div>"), 1);

        // Only the minutes change; the amounts are left as they were. 3 × 40 = 120 min carries to
        // 2 h 0 min.
        for (Row& p : r.rows)
            p.minutes = 40;
        const Summary s = summarize(r);
        QCOMPARE(s.hours, 2);
        QCOMPARE(s.minutes, 0);
        QCOMPARE(s.count, 3);
        // The summary format groups thousands too: 123456789 grosze prints as 1 234 567,89.
        QCOMPARE(summaryMoney(123456789), QString("1 234 567,89"));
    }

    // The settlement's kinds of request: the subtitle, point 1 with the place and dates, point 2 and
    // the clause; an action of two days names both dates, one of a day "dnia".
    void settlementKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QStringList>("present");
        // Each line in present must appear as a whole line of the document. Each piece in absent
        // must not occur anywhere in it.
        QTest::addColumn<QStringList>("absent");
        const QString point1 =
            "<font size=2>1.&nbsp;&nbsp;<b>OSP Brzozów</b>&nbsp;na podstawie ustawy z dnia 17 "
            "grudnia 2021 r. o ochotniczych strażach pożarnych przedstawia listę członków, "
            "którzy wzięli udział w </font>";
        const QString rescueTitle =
            "<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w działaniu "
            "ratowniczo-gaśniczym.</b></font></div>";
        const QString trainingTitle = "<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w "
                                      "ćwiczeniach lub szkoleniu pożarniczym.</b></font></div>";
        const QString clause =
            "<div align=left><font size=2><i>* Świadomy/a odpowiedzialności karnej wynikającej z "
            "art.233 k. k. oświadczam, że za czas nieobecności w pracy podczas którego brałem/am "
            "udział w ";
        const QString training = "<font size=2>szkoleniu pożarniczym organizowanym przez Państwową Straż "
                                 "Pożarną/gminę<br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;w "
                                 "miejscowości: <b>Zmysłówka";
        QTest::newRow("rescue, one day")
            << int(Kind::Rescue) << "2024-05-01"
            << QStringList{rescueTitle, point1,
                           "<font size=2>działaniu ratowniczym w miejscowości <b>Zmysłówka</b> dnia: "
                           "<b>2024-05-01</b></font><br>",
                           "<font size=2>2.&nbsp;&nbsp;N/w członkowie OSP biorący udział w działaniu "
                           "ratowniczym "
                           "zwracają się o wypłatę ekwiwalentu zgodnie z zapisami ustawy z dnia 17 grudnia "
                           "2021 r. "
                           "o ochotniczych strażach pożarnych:</font><br>",
                           clause + "działaniu ratowniczym nie pobrałem/am wynagrodzenia.</i></font></div>"}
            << QStringList{trainingTitle};
        // The two-day wording puts a colon after "miejscowości" and uses "w dniach od/do", unlike
        // the one-day line.
        QTest::newRow("rescue, two days")
            << int(Kind::Rescue) << "2024-05-02"
            << QStringList{"<font size=2>działaniu ratowniczym w miejscowości: <b>Zmysłówka</b> w dniach od: "
                           "<b>2024-05-01</b> do: <b>2024-05-02</b></font><br>"}
            << QStringList{};
        QTest::newRow("training, one day")
            << int(Kind::Training) << "2024-05-01"
            << QStringList{trainingTitle, training + "</b>, dnia: <b>2024-05-01</b></font><br>",
                           "<font size=2>2.&nbsp;&nbsp;N/w członkowie OSP biorący udział w szkoleniu "
                           "zwracają się o "
                           "wypłatę ekwiwalentu zgodnie z zapisami ustawy z dnia 17 grudnia 2021 r. o "
                           "ochotniczych "
                           "strażach pożarnych:</font><br>",
                           clause + "szkoleniu nie pobrałem/am wynagrodzenia.</i></font></div>"}
            << QStringList{rescueTitle};
        QTest::newRow("training, two days")
            << int(Kind::Training) << "2024-05-02"
            << QStringList{training + "</b>, w dniach od: <b>2024-05-01</b> do: <b>2024-05-02</b></font><br>"}
            << QStringList{};
        // With no kind, point 1 stands alone: no subtitle, no place line, no point 2 and no
        // clause.
        QTest::newRow("no kind") << int(Kind::None) << "2024-05-02" << QStringList{point1}
                                 << QStringList{rescueTitle, trainingTitle, clause, "2.&nbsp;",
                                                "miejscowości"};
    }
    void settlementKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, arrival);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Request r = settlementFixture();
        r.kind = Kind(kind);
        r.arrival = arrival;
        // Every row of this test switches extended on. arrival replaces the fixture's date, so the
        // two-day rows differ from the one-day ones.
        r.extended = true;
        const QStringList lines = documentLines(r, Output::Printout, Footer);
        for (const QString& line : present)
            QVERIFY2(lines.contains(line), qPrintable(line));
        for (const QString& piece : absent)
            QVERIFY2(count(lines, piece) == 0, qPrintable(piece));
        // Point 1 follows "<br>"; without a kind it is followed at once by "<br><br>".
        int p1 = -1;
        // The loop stops at the first line that starts with point 1's prefix. p1 stays -1 if no
        // line does.
        for (int i = 0; i < lines.size() && p1 < 0; ++i)
            if (lines.at(i).startsWith("<font size=2>1.&nbsp;&nbsp;<b>"))
                p1 = i;
        QVERIFY(p1 > 0);
        QCOMPARE(lines.at(p1 - 1), QString("<br>"));
        // With a kind, point 1 is followed by the place line and point 2, so the gap comes three
        // lines later.
        if (Kind(kind) == Kind::None)
            QCOMPARE(lines.at(p1 + 1), QString("<br><br>"));
        else
            QCOMPARE(lines.at(p1 + 3), QString("<br><br>"));
    }

    // The head, the unit header or the place-and-date line, the identification and the closing parts
    // in their order, for both variants.
    void frame()
    {
        Request s = settlementFixture();
        QStringList lines = documentLines(s, Output::Printout, Footer);
        // The first line is the head followed directly by the footer, with nothing between them.
        QCOMPARE(lines.first(), Documents::head(true, "Wniosek o wypłatę ekwiwalentu") + Footer);
        // The undated place-and-date line: 16 ellipsis characters (U+2026), " dnia", 7 more and a
        // full stop.
        QCOMPARE(lines.at(1), QString("<div align=left><font size=2>") + QString(16, QChar(0x2026)) +
                                  " dnia" + QString(7, QChar(0x2026)) + ".</font></div>");
        QCOMPARE(lines.at(2), QString("<div align=center><font size=4><b>WNIOSEK</b></font></div>"));
        // The fifth line holds the record number with its blanks trimmed.
        QCOMPARE(
            lines.at(4),
            QString("<div align=center><font size=3>Nr ewidencyjny akcji: <b>12/2024</b></font></div><br>"));
        QCOMPARE(lines.last(), QString("</body></html>"));
        // The signature table serves as the anchor, and the lines around it are checked at fixed
        // offsets. Any inserted or dropped line breaks these comparisons.
        const int sign = int(lines.indexOf("<div align=center><table border=0 width=100%>"));
        QCOMPARE(lines.at(sign - 1), QString("<br><br>"));
        QCOMPARE(
            lines.at(sign - 2),
            QString("<div align=left><font size=2><b>Zarząd: OSP Brzozów&nbsp;zaświadcza prawdziwość danych "
                    "zawartych w pkt. 1 - 2 niniejszego wniosku.</b></font></div>"));
        QCOMPARE(lines.at(sign - 3), QString("<br>"));
        // The signature line is 94 dots.
        QCOMPARE(lines.at(sign + 1), QString("<tr><td width=50%><font size=1><div align=center>") +
                                         QString(94, '.') + "</div></font></td>");
        QCOMPARE(lines.at(sign + 3),
                 QString("<tr><td width=50%><font size=1><div align=center><i>( potwierdzenie "
                         "przez PSP  dotyczy szkoleń )</i></div></font></td>"));
        QCOMPARE(lines.at(sign + 5), QString("</table></div>"));

        // A record number of blanks together with unitHeader. The second to sixth lines become the
        // unit table of name, address and postal code with town, and the intervention kind is
        // still printed.
        s.recordNumber = "  ";
        s.unitHeader = true;
        lines = documentLines(s, Output::Printout, Footer);
        QCOMPARE(
            lines.mid(1, 5),
            QStringList(
                {"<table width=70% border=0>",
                 R"(<tr height="3"><td width=20%><font size=1><b><I>Jednostka:</I></b></font></td><td width=80%><B><font size=1>OSP Brzozów</font></b></div></td></tr>)",
                 R"(<tr height="3"><td width=20%><font size=1><b><I>Adres:</I></b></font></td><td width=80%><B><font size=1>ul. Długa 5</font></b></div></td></tr>)",
                 R"(<tr height="3"><td width=20%><font size=1><b><I>Miejscowość:</I></b></font></td><td width=80%><B><font size=1>36-200&nbsp;Brzozów</font></b></div></td></tr>)",
                 "</table>"}));
        QVERIFY(lines.contains(
            "<div align=center><font size=3>Rodzaj interwencji: <b>Pożar</b></font></div><br>"));

        // In time accounting, the town row joins postal code and town with a plain space instead
        // of &nbsp;. Its subtitle covers rescue, exercises and training alike, and the period
        // prints as given.
        Request t = unitRequest(Variant::TimeAccounting);
        t.unitHeader = true;
        t.extended = true;
        t.period = "STYCZEŃ 2024";
        t.rows << row("Nowak Jan", "", "Piotr", "1980-02-03", 1, 0, 1);
        lines = documentLines(t, Output::Printout, Footer);
        QVERIFY(lines.contains(
            R"(<tr height="3"><td width=20%><font size=1><b><I>Miejscowość:</I></b></font></td><td width=80%><B><font size=1>36-200 Brzozów</font></b></div></td></tr>)"));
        QVERIFY(
            lines.contains("<div align=center><font size=3><b>o wypłatę ekwiwalentu za udział w działaniu "
                           "ratowniczo-gaśniczym, ćwiczeniach lub szkoleniu pożarniczym.</b></font></div>"));
        QVERIFY(lines.contains(
            "<div align=center><font size=2>W przedziale - <b>STYCZEŃ 2024</b></font></div><br>"));
        const QString eight = QString("&nbsp;").repeated(8);
        // Point 1 here differs from the settlement's: a single &nbsp; follows "1." and a colon
        // follows "w".
        const int point1 =
            int(lines.indexOf("<font size=2>1.&nbsp;<b>OSP Brzozów</b>&nbsp;na podstawie ustawy z dnia "
                              "17 grudnia 2021 r. o ochotniczych strażach pożarnych przedstawia listę "
                              "członków, którzy wzięli udział w:</font></font></br>"));
        QVERIFY(point1 > 0);
        // Sub-points a and b are indented by eight &nbsp;. They leave the place and date as runs
        // of ellipsis characters, with one line between b and the gap.
        QCOMPARE(lines.at(point1 + 1), "<font size=2>" + eight + "a. Działaniu ratowniczym w miejscowości " +
                                           QString(16, QChar(0x2026)) + " dnia" + QString(7, QChar(0x2026)) +
                                           ".</font><br>");
        QCOMPARE(lines.at(point1 + 2), "<font size=2>" + eight +
                                           "b. Szkoleniu pożarniczym organizowanym przez Państwową Straż "
                                           "Pożarną/gminę<br>" +
                                           QString("&nbsp;").repeated(9) + "w  miejscowości " +
                                           QString(14, QChar(0x2026)) + ", dnia" + QString(5, QChar(0x2026)) +
                                           ".</font><br>");
        QCOMPARE(lines.at(point1 + 4), QString("<br><br>"));
        // The clause's first line ends with the sentence, and its closing tags follow on the next
        // line. After them comes the board's statement, here with &nbsp; after "Zarząd:".
        const int clause = int(lines.indexOf(
            "<div align=left><font size=2><i>* Świadomy/a odpowiedzialności karnej wynikającej z art.233 k. "
            "k. "
            "oświadczam, że za czas nieobecności w pracy podczas którego brałem/am udział w działaniu "
            "ratowniczym/szkoleniu nie pobrałem/am wynagrodzenia."));
        QVERIFY(clause > 0);
        QCOMPARE(lines.at(clause - 1), QString("<br><br>"));
        QCOMPARE(lines.at(clause + 1), QString("</i></font></div><br>"));
        QCOMPARE(lines.at(clause + 2),
                 QString("<div align=left><font size=2><b>Zarząd:&nbsp;OSP Brzozów&nbsp;zaświadcza "
                         "prawdziwość danych zawartych w pkt. 1 - 2 niniejszego wniosku."
                         "</b></font></div>"));
    }

    // Stored text is escaped everywhere it is printed; the remarks are trimmed and their line breaks
    // become "<br>"; remarks of blanks print nothing.
    void storedTextEscaped()
    {
        Request t = unitRequest(Variant::TimeAccounting);
        t.unitName = "OSP <i>";
        t.period = "2024-01-01 2024-01-31";
        t.remarks = "  Uwaga & <script>\r\ndruga linia \r\n";
        // Markup characters are put in the unit name, the name, the account, the father's name and
        // the remarks.
        t.rows << row("Nowak <b>Jan</b>", "PL \"1\"", "Piotr & syn", "1980-02-03", 1, 0, 1);
        const QStringList lines = documentLines(t, Output::Printout, Footer);
        // Joining the lines lets each check search the whole document at once.
        const QString all = lines.join('\n');
        QVERIFY(!all.contains("<script>"));
        QVERIFY(!all.contains("<b>Jan"));
        QVERIFY(!all.contains("OSP <i>"));
        // <, >, & and " become entities, and the account still follows "<br>" after the escaped
        // name.
        QVERIFY(all.contains("&nbsp;Nowak &lt;b&gt;Jan&lt;/b&gt;<br>PL &quot;1&quot;</font>"));
        QVERIFY(all.contains("&nbsp;Piotr &amp; syn</font>"));
        // The remarks heading comes straight after the table's closing line.
        const int remarks = int(lines.indexOf("<br><div align=left><font size=2><i>Uwagi</i></font></div>"));
        QVERIFY(remarks > 0);
        QCOMPARE(lines.at(remarks - 1), QString("</table>"));
        // Trimming removes the leading blanks and the trailing " \r\n". The inner CRLF becomes
        // "<br>".
        QCOMPARE(
            lines.at(remarks + 1),
            QString("<div align=left><font size=2>Uwaga &amp; &lt;script&gt;<br>druga linia</font></div>"));

        // Remarks of only blanks and line breaks trim to empty, so no heading is printed.
        t.remarks = " \r\n ";
        QVERIFY(!documentLines(t, Output::Printout, Footer).join('\n').contains("Uwagi"));
    }

    // The printout goes to Imprimo with "0" "TAK" and the order to remove the file once read, or is
    // removed at once when Imprimo does not start; without Imprimo it goes to the default printer and
    // the file, with the bank accounts in it, is deleted once printed. A request written again
    // replaces the earlier file.
    void printout()
    {
        testenv::ProgramFolder folder(false);
        // produce reads the footer from the working state, whereas documentLines is given it as an
        // argument.
        state().Stopka_wydruku = Footer;
        // A stale 10000-byte file sits at the target path. The check for a run of 100 'x' proves
        // that the new output replaces it rather than adding to it.
        const QString stale = folder.file("tmp_obj/cur_akcja.htm");
        QDir().mkpath(folder.file("tmp_obj"));
        {
            QFile f(stale);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(10000, 'x'));
        }
        // An empty file with the program's name in the program folder is enough for produce to
        // choose launching it; recording keeps it from actually running.
        QFile imprimoProgram(folder.file("Imprimo"));
        QVERIFY(imprimoProgram.open(QIODevice::WriteOnly));
        imprimoProgram.close();
        QString path = produce(settlementFixture(), Output::Printout);
        QCOMPARE(path, stale);
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls().first().verb, QString("start"));
        // The arguments are the file, "0", "TAK" and the removal flag, in that order.
        QCOMPARE(Launcher::calls().first().arguments, QStringList({path, "0", "TAK", "--remove-after-load"}));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        written.close();
        // The file starts with "<html>" and ends with the closing tags, each followed by CRLF, and
        // it contains no empty lines.
        QVERIFY(bytes.startsWith("<html>\r\n"));
        QVERIFY(!bytes.contains(QByteArray(100, 'x')));
        QVERIFY(bytes.contains(Footer.toLatin1() + "\r\n"));
        QVERIFY(bytes.endsWith("</body></html>\r\n"));
        QVERIFY(bytes.contains("Ilo\x9c\xe6 akcji")); // "Ilość" in Windows-1250
        QVERIFY(!bytes.contains("\n\n"));
        // The recorded launch removes nothing, so the file still exists until discard deletes the
        // variant's file.
        discard(Variant::Settlement);
        QVERIFY(!QFile::exists(path));

        // An Imprimo that is not a program does not start: nobody would ever remove the file.
        Launcher::setRecording(false);
        path = produce(settlementFixture(), Output::Printout);
        Launcher::setRecording(true);
        QVERIFY(!QFile::exists(path));

        Launcher::clearCalls();
        // Without the program file, produce falls back to the "print" verb with the path as
        // target, and the file is gone afterwards.
        QVERIFY(QFile::remove(folder.file("Imprimo")));
        path = produce(settlementFixture(), Output::Printout);
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls().first().verb, QString("print"));
        QCOMPARE(Launcher::calls().first().target, path);
        QVERIFY(!QFile::exists(path));
    }

    // The word processor's document: an .odt with the product name, the makers' line and the print
    // date in its page header and neither in its body; the .htm is gone and the .odt is opened.
    void wordProcessor()
    {
        testenv::ProgramFolder folder(false);
        const QString odtPath = produce(settlementFixture(), Output::WordProcessor);
        // The intermediate .htm is removed, and the .odt is opened through a file URL rather than
        // a plain path.
        QCOMPARE(odtPath, folder.file("tmp_obj/cur_akcja_new.odt"));
        QVERIFY(!QFile::exists(folder.file("tmp_obj/cur_akcja.htm")));
        QCOMPARE(Launcher::calls().size(), 1);
        QCOMPARE(Launcher::calls().first().verb, QString("open"));
        QCOMPARE(Launcher::calls().first().target, QUrl::fromLocalFile(odtPath).toString());

        QFile file(odtPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray zip = file.readAll();
        // In a ZIP local file header the entry name starts at byte 30. This checks that "mimetype"
        // is the archive's first entry, as the OpenDocument format requires.
        QCOMPARE(zip.mid(30, 8), QByteArray("mimetype"));
        const QMap<QString, QByteArray> parts = odt::readArchive(zip);
        QCOMPARE(parts.value("mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
        // styles.xml must be listed exactly once in the manifest.
        QCOMPARE(parts.value("META-INF/manifest.xml").count("manifest:full-path=\"styles.xml\""), 1);
        const QString styles = QString::fromUtf8(parts.value("styles.xml"));
        // The page header holds the current date, not the fixed Footer date.
        const QString today = "Wydrukowano: " + QDate::currentDate().toString("yyyy-MM-dd");
        // Each of the following searches starts at the header element, so a text counts only if it
        // appears at or after it.
        const int header = int(styles.indexOf("<style:header>"));
        QVERIFY(header > 0);
        QVERIFY(styles.indexOf("Kestrov Vandel", header) > header);
        QVERIFY(styles.indexOf("Zespół KestrovDesk", header) > header);
        QVERIFY(styles.indexOf(today, header) > header);
        QVERIFY(styles.contains("fo:font-size=\"8pt\""));
        QVERIFY(styles.contains("fo:text-align=\"end\""));
        const QString content = QString::fromUtf8(parts.value("content.xml"));
        QVERIFY(content.contains("WNIOSEK"));
        QVERIFY(content.contains("Nowak Jan"));
        // The body holds neither the print line nor the header's makers' text.
        QVERIFY(!content.contains("Wydrukowano"));
        QVERIFY(!content.contains("Kestrov"));
    }

    // Each row gives a page-header line and a body paragraph, along with the text that must
    // survive in styles.xml and content.xml.
    void wordProcessorHostileText_data()
    {
        QTest::addColumn<QString>("header"); // a line of the page header
        QTest::addColumn<QString>("body");   // a paragraph of the body
        QTest::addColumn<QString>("headerKept");
        QTest::addColumn<QString>("bodyKept");
        // U+FFFE, U+FFFF and an unpaired low surrogate cannot appear in XML, so the expected text
        // has them dropped.
        const QString odd = QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xDC00);
        // U+0001 and U+001B are control characters that XML 1.0 does not allow, so they are
        // expected to be dropped.
        QTest::newRow("control characters in the header")
            << QString("OSP") + QChar(0x01) + " Brzozów" + QChar(0x1B) << "Wniosek"
            << "OSP Brzozów"
            << "Wniosek";
        QTest::newRow("U+FFFE, U+FFFF, lone surrogate in the header") << "OSP" + odd + " Brzozów"
                                                                      << "Wniosek"
                                                                      << "OSP Brzozów"
                                                                      << "Wniosek";
        QTest::newRow("U+FFFE, U+FFFF, lone surrogate in the body") << "OSP Brzozów"
                                                                    << "Nowak" + odd + " Jan"
                                                                    << "OSP Brzozów"
                                                                    << "Nowak Jan";
        // Markup in the header must survive as literal characters, which means it is escaped, not
        // interpreted.
        QTest::newRow("markup in the header is text") << "<b>A & B</b> \"x\""
                                                      << "Wniosek"
                                                      << "<b>A & B</b> \"x\""
                                                      << "Wniosek";
        // Cyrillic letters and an emoji lie outside Windows-1250, yet they are kept, since the XML
        // parts are UTF-8.
        QTest::newRow("letters outside Windows-1250") << "Олена Коваль 🚒"
                                                      << "Олена Коваль 🚒"
                                                      << "Олена Коваль 🚒"
                                                      << "Олена Коваль 🚒";
    }

    // Whatever the header and the body hold, every part of the document is well-formed XML, so the
    // word processor opens it, and every character XML can hold is kept.
    void wordProcessorHostileText()
    {
        QFETCH(QString, header);
        QFETCH(QString, body);
        QFETCH(QString, headerKept);
        QFETCH(QString, bodyKept);
        testenv::ProgramFolder folder(false);
        const QString path = folder.file("tmp_obj/request.odt");
        // writeOdt takes HTML body lines, so the body is escaped first. The header lines are
        // passed raw.
        writeOdt({"<html><body>", "<p>" + body.toHtmlEscaped() + "</p>", "</body></html>"},
                 {header, "Wydrukowano: 2024-06-01"}, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QMap<QString, QByteArray> parts = odt::readArchive(file.readAll());
        QMap<QString, QString> texts; // every XML part's text
        // Only .xml parts are parsed. Their character data is concatenated, so kept text split
        // over several tokens still matches.
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            if (!it.key().endsWith(".xml"))
                continue;
            QXmlStreamReader xml(it.value());
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::Characters)
                    texts[it.key()] += xml.text();
            // A parse error fails the test with the part's name and the reader's message.
            QVERIFY2(!xml.hasError(), qPrintable(it.key() + ": " + xml.errorString()));
        }
        QVERIFY2(texts.value("styles.xml").contains(headerKept), qPrintable(texts.value("styles.xml")));
        QVERIFY2(texts.value("content.xml").contains(bodyKept), qPrintable(texts.value("content.xml")));
    }

    // The requests left in tmp_obj go, of both kinds, unless written so recently that an Imprimo may
    // still be loading it.
    void clearLeftovers_data()
    {
        // The age is set on each file's modification time, counted back from a fixed now.
        QTest::addColumn<qint64>("age"); // seconds since the file was written
        QTest::addColumn<bool>("kept");
        QTest::newRow("just handed to Imprimo") << qint64(0) << true;
        QTest::newRow("a second before the grace ends") << qint64(LoadGraceSeconds - 1) << true;
        // At the boundary, a file exactly LoadGraceSeconds old is removed, while one a second
        // younger is kept.
        QTest::newRow("when the grace ends") << qint64(LoadGraceSeconds) << false;
        QTest::newRow("from a day before") << qint64(24 * 3600) << false;
    }
    void clearLeftovers()
    {
        QFETCH(qint64, age);
        QFETCH(bool, kept);
        testenv::ProgramFolder folder(false);
        QVERIFY(QDir().mkpath(folder.file("tmp_obj")));
        // The same now stamps the files and is passed to clearLeftovers, so the age is exact
        // however long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList names{"tmp_obj/cur_akcja.htm", "tmp_obj/rozliczenie_akcji.htm",
                                "tmp_obj/zarzad.htm"};
        for (const QString& name : names) {
            QFile file(folder.file(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        }
        // All three files get the same age. Only the two request files follow kept; zarzad.htm
        // must survive in every row.
        equivalent::clearLeftovers(now);
        QCOMPARE(QFile::exists(folder.file(names[0])), kept);
        QCOMPARE(QFile::exists(folder.file(names[1])), kept);
        // Other printouts are none of its business.
        QVERIFY(QFile::exists(folder.file(names[2])));
    }

    // The word processor's head stops at "<body>": no product line and no print footer.
    void wordProcessorHead()
    {
        const QStringList lines = documentLines(settlementFixture(), Output::WordProcessor, Footer);
        // The word processor's first line ends at "<body>", so the footer is not appended to it as
        // in the printout.
        QVERIFY(lines.first().endsWith("<body>"));
        QVERIFY(!lines.join('\n').contains("Wydrukowano"));
        QVERIFY(!lines.join('\n').contains("Zespół"));
    }
};

QTEST_MAIN(TestEquivalentRequest)
#include "tst_equivalent_request.moc"
