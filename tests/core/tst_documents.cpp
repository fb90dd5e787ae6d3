/*
 * Tests the document layer, which builds HTML printouts from a head, a footer and body lines,
 * encodes them as Windows-1250 with CRLF line ends, writes them under tmp_obj in the program
 * folder and hands them on for printing or help. Each test works inside a testenv::ProgramFolder,
 * and init calls testenv::recordOutside before each one; the tests then read Launcher::calls and
 * Dialogs::shown to see what was launched or shown. The help tests check which outcome follows
 * from whether the Imprimo file and the help page exist. They also check the encoding, links and
 * file set of the help pages in the source tree. The last test runs a built Imprimo and pdftotext
 * on real output.
 */
#include "Dialogs.h"
#include "Documents.h"
#include "Imprimo.h"
#include "Launcher.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <stdexcept>

namespace {

using testenv::runTool;

// The head of a document with the credit line; its <title> (Windows-1250) names the document.
QByteArray headWithCredit(const QByteArray& title)
{
    // The returned head holds exactly four CRLFs and ends on the credit div with no line break, so
    // a footer written next follows it directly, as footerIsTheProgramsStartDate expects with
    // "</div><div".
    return "<html>\r\n"
           "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"
           "<meta name=\"generator\" content=\"Kestrov Vandel 5.3 [VD]\">\r\n<title>" +
           title +
           "</title>\r\n"
           "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
           "border-collapse: collapse;} --></STYLE></HEAD>\r\n"
           "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zesp\xF3\xB3 "
           "KestrovDesk</i>"
           "</font></div>";
}

// A fixed footer keeps the expected bytes independent of today's date; tests that pass it bypass
// the footer held in state().
const QString Footer =
    QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: 2024-03-15</font></div>");

// The two lines of the expected help warning are joined by CRLF, and the text has no trailing line
// break.
const QString HelpMissing = QStringLiteral("Nie mogę odszukać modułu pomocy na Twoim dysku\r\n"
                                           "Ponowna instalacja Kestrov powinna naprawić problem");

// Serves both as the rows of helpPagesAreWindows1250 and as the exact set of files and link
// targets allowed in resources/help, so adding a help page means adding its name here.
const QStringList HelpPages{"index.htm",          "slowniki.htm",  "Ustawienia.htm",    "uwagi.htm",
                            "Czlonek.htm",        "Zawody.htm",    "Sprzet.htm",        "tankowania.htm",
                            "stat2.htm",          "Akcje.htm",     "akcje_rozlicz.htm", "akcje_szablon1.htm",
                            "akcje_szablon2.htm", "Kalendarz.htm", "Mail.htm",          "Raporty.htm",
                            "Statystyki.htm",     "Baza.htm",      "own_szablony.htm"};

// A file that cannot be opened reads as an empty array instead of failing here; callers that care,
// such as helpPagesAreWindows1250, test for emptiness.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Parent folders are made first, so a path like Help/page.htm works in a fresh program folder; a
// failed QVERIFY returns only from this helper, though the test is still marked failed.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// A '\n' at index 0 or not preceded by '\r' counts as bare; for "a\r\nb\n" the loop returns true
// at index 4.
bool hasBareLineFeed(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
    }
    return false;
}

QString helpSource(const QString& page)
{
    // With an empty page this yields the help folder path with a trailing slash, which
    // indexLinksEveryPage lists.
    return qEnvironmentVariable("KESTROV_SOURCE_DIR") + QStringLiteral("/resources/help/") + page;
}

} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void documentBytes_data();
    void documentBytes();
    void footerIsTheProgramsStartDate();
    void windows1250_data();
    void windows1250();
    void everyLineEndsWithCrLf();
    void secondPrintoutReplacesTheFirst();
    void unwritableFolderThrows();

    void printHandsTheDocumentOn_data();
    void printHandsTheDocumentOn();
    void printHtmlWritesAndPrints();

    void helpOutcomes_data();
    void helpOutcomes();

    void helpPagesAreWindows1250_data();
    void helpPagesAreWindows1250();
    void indexLinksEveryPage();

    void printsThroughImprimo_data();
    void printsThroughImprimo();
};

void TestDocuments::init()
{
    testenv::recordOutside();
}

void TestDocuments::documentBytes_data()
{
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QByteArray>("expected");
    // Each body line is expected to end in CRLF, followed by the closing body and html lines.
    const QByteArray tail = QByteArray("<h3>Zarz\xB9") + "d</h3>\r\n" + "<table class=\"b1\"></table>\r\n" +
                            "</body>\r\n</html>\r\n";
    // The footer is pure ASCII, so toLatin1 gives the same bytes Windows-1250 would.
    const QByteArray footer = Footer.toLatin1() + "\r\n";
    const QByteArray head = headWithCredit("Zarz\xB9"
                                           "d jednostki OSP");
    QTest::newRow("with the credit line") << true << head + footer + tail;
    // Adding 6, the length of "<body>", cuts the head just after that tag and drops the credit
    // div; without the credit line a CRLF follows <body> before the footer.
    QByteArray plain = head.left(head.indexOf("<body>") + 6);
    QTest::newRow("settlement: a line break after <body>") << false << plain + "\r\n" + footer + tail;
}

void TestDocuments::documentBytes()
{
    QFETCH(bool, credit);
    QFETCH(QByteArray, expected);
    testenv::ProgramFolder folder(false);
    // The third member selects whether the credit line is written; it is taken from the data row.
    Documents::HtmlDocument doc{"zarzad.htm", {"<h3>Zarząd</h3>", "<table class=\"b1\"></table>"}, credit};

    // The in-memory bytes and the written file must agree byte for byte, and the file lands in
    // tmp_obj under the document's name.
    QCOMPARE(Documents::documentBytes(doc, Footer), expected);
    const QString path = Documents::writeDocument(doc, Footer);
    QCOMPARE(path, folder.file("tmp_obj/zarzad.htm"));
    QCOMPARE(readAll(path), expected);
}

void TestDocuments::footerIsTheProgramsStartDate()
{
    testenv::ProgramFolder folder(false);
    // After resetState the writeDocument overload without a footer takes it from
    // state().Stopka_wydruku, which the first check expects to carry today's date.
    resetState();
    const Documents::HtmlDocument doc{"zawody.htm", {"<p>Zawody</p>"}};

    const QByteArray first = readAll(Documents::writeDocument(doc));
    const QByteArray today = QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
    QVERIFY(first.startsWith(headWithCredit("Zawody") +
                             "<div align=right><font size=1 color=black>Wydrukowano: " + today +
                             "</font></div>\r\n<p>Zawody</p>\r\n"));

    // A program started the day before keeps printing that day's date.
    state().Stopka_wydruku = "<div align=right><font size=1 color=black>Wydrukowano: 2024-02-29</font></div>";
    // Changing the state footer changes the printout, showing the footer is read from state on
    // each write rather than rebuilt from the clock.
    const QByteArray second = readAll(Documents::writeDocument(doc));
    QVERIFY(second.contains("</div><div align=right><font size=1 color=black>Wydrukowano: 2024-02-29</font>"
                            "</div>\r\n<p>Zawody</p>"));
    QVERIFY(!second.contains("Wydrukowano: " + today));
}

void TestDocuments::windows1250_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // in a text file
    QTest::addColumn<QByteArray>("html");  // in a printout, which keeps every character
    // Each row gives the text, its bytes for text files, where characters outside the code page
    // become '?', and its bytes in a printout, where they become decimal numeric character
    // references instead.
    QTest::newRow("small letters") << "ąćęłńóśźż" << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF")
                                   << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    QTest::newRow("capitals") << "ĄĆĘŁŃÓŚŹŻ" << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF")
                              << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    QTest::newRow("euro, dash, quotes")
        << "€–„”" << QByteArray("\x80\x96\x84\x94") << QByteArray("\x80\x96\x84\x94");
    QTest::newRow("other Central European letters")
        << "üßő" << QByteArray("\xFC\xDF\xF5") << QByteArray("\xFC\xDF\xF5");
    QTest::newRow("outside the code page")
        << "a☃b中c" << QByteArray("a?b?c") << QByteArray("a&#9731;b&#20013;c");
    QTest::newRow("a pair of surrogates is one character")
        << "x😀y" << QByteArray("x?y") << QByteArray("x&#128512;y");
    QTest::newRow("Cyrillic") << "Я" << QByteArray("?") << QByteArray("&#1071;");
    // A question mark already in the text is written unchanged, so in the plain bytes it cannot be
    // told apart from a replaced character, while the printout keeps them distinct.
    QTest::newRow("a question mark stays") << "Czy? Ж" << QByteArray("Czy? ?") << QByteArray("Czy? &#1046;");
}

void TestDocuments::windows1250()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, html);
    QCOMPARE(Documents::toWindows1250(text), bytes);
    // encodeLines ends every line, including the last, with CRLF.
    QCOMPARE(Documents::encodeLines({text}), bytes + "\r\n");
    QCOMPARE(Documents::toWindows1250Html(text), html);

    testenv::ProgramFolder folder(false);
    const QByteArray file = readAll(Documents::writeDocument({"t.htm", {text}}, Footer));
    // Body lines are written with the printout encoding, each between CRLFs, the last one just
    // before </body>.
    QVERIFY(file.contains("\r\n" + html + "\r\n</body>"));
}

void TestDocuments::everyLineEndsWithCrLf()
{
    testenv::ProgramFolder folder(false);
    const Documents::HtmlDocument doc{
        "sprzet.htm", {"<p>jeden</p>", "<p>dwa\ntrzy</p>", "<p>cztery</p>\r\n", "", "<p>pięć</p>"}};
    const QByteArray bytes = readAll(Documents::writeDocument(doc, Footer));

    QVERIFY(!hasBareLineFeed(bytes));
    // The embedded LF becomes CRLF; "cztery" keeps its own CRLF and gets another, and the empty
    // line adds a third, giving three in a row before "pięć".
    QVERIFY(
        bytes.contains("<p>dwa\r\ntrzy</p>\r\n<p>cztery</p>\r\n\r\n\r\n<p>pi\xEA\xE6</p>\r\n</body>\r\n"));
    QVERIFY(bytes.endsWith("</body>\r\n</html>\r\n"));
    // 4 in the head (one after its title), 1 after the footer, 7 in and after the body lines, 2 closing
    // lines.
    QCOMPARE(bytes.count("\r\n"), 4 + 1 + 7 + 2);
}

void TestDocuments::secondPrintoutReplacesTheFirst()
{
    testenv::ProgramFolder folder(false);
    const QString path =
        Documents::writeDocument({"czlonek_rep.htm", QStringList(200, "<p>Kowalski</p>")}, Footer);
    const QString again = Documents::writeDocument({"czlonek_rep.htm", {"<p>Nowak</p>"}}, Footer);

    QCOMPARE(again, path);
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.contains("<p>Nowak</p>"));
    QVERIFY(!bytes.contains("Kowalski"));
    QVERIFY(bytes.endsWith("</html>\r\n"));
    // Hidden and system entries are listed too, so any leftover temporary or backup file would
    // fail the comparison.
    QCOMPARE(QDir(folder.file("tmp_obj")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"czlonek_rep.htm"});
}

void TestDocuments::unwritableFolderThrows()
{
    testenv::ProgramFolder folder(false);
    // With a file named tmp_obj the folder cannot be made, and writeDocument is expected to throw
    // std::runtime_error whose message begins with the target path.
    touch(folder.file("tmp_obj")); // a file where the folder should be
    try {
        Documents::writeDocument({"zarzad.htm", {"<p>x</p>"}}, Footer);
        QFAIL("no error for an unwritable document");
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith("Nie można zapisać wydruku: " + folder.file("tmp_obj/zarzad.htm")),
                 qPrintable(message));
    }
}

void TestDocuments::printHandsTheDocumentOn_data()
{
    QTest::addColumn<bool>("withImprimo");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("hidden");
    // With the Imprimo file present the call is "start" on it, with the document path followed by
    // the codes; without it the call is "print" on the path with no arguments. The hidden flag is
    // passed but not checked in the call.
    QTest::newRow("Imprimo, preview portrait") << true << imprimo::PreviewPortrait << false;
    QTest::newRow("Imprimo, joined codes") << true << imprimo::PreviewLandscapeJoined << false;
    QTest::newRow("Imprimo, no codes") << true << imprimo::NoCodes << true;
    QTest::newRow("Imprimo, print now") << true << imprimo::PrintNow << true;
    QTest::newRow("no Imprimo: default printer") << false << imprimo::PreviewPortrait << false;
    QTest::newRow("no Imprimo: hidden document") << false << imprimo::NoCodes << true;
}

void TestDocuments::printHandsTheDocumentOn()
{
    QFETCH(bool, withImprimo);
    QFETCH(QStringList, codes);
    QFETCH(bool, hidden);
    testenv::ProgramFolder folder(false);
    if (withImprimo)
        touch(folder.file("Imprimo"));
    const QString path = Documents::writeDocument({"reports.htm", {"<p>r</p>"}}, Footer);

    Documents::print(path, codes, hidden);

    QCOMPARE(Launcher::calls().size(), 1);
    const Launcher::Call call = Launcher::calls().first();
    if (withImprimo) {
        QCOMPARE(call.verb, QString("start"));
        QCOMPARE(call.target, folder.file("Imprimo"));
        QCOMPARE(call.arguments, QStringList{folder.file("tmp_obj/reports.htm")} + codes);
    } else {
        QCOMPARE(call.verb, QString("print"));
        QCOMPARE(call.target, path);
        QVERIFY(call.arguments.isEmpty());
    }
    // No override cursor may remain after printing, whichever branch ran.
    QVERIFY(!QApplication::overrideCursor());
}

void TestDocuments::printHtmlWritesAndPrints()
{
    testenv::ProgramFolder folder(false);
    resetState();
    touch(folder.file("Imprimo"));

    const QString path =
        Documents::Drukuj_HTML({"tankowania_raport.htm", {"<b>KARTA DROGOWA</b>"}}, imprimo::PrintPortrait);

    QCOMPARE(path, folder.file("tmp_obj/tankowania_raport.htm"));
    QVERIFY(readAll(path).contains(state().Stopka_wydruku.toLatin1() + "\r\n<b>KARTA DROGOWA</b>\r\n"));
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().arguments, (QStringList{path, "1", "NIE"}));
    QVERIFY(!QApplication::overrideCursor());
}

void TestDocuments::helpOutcomes_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("withImprimo");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("codes");
    // What happens: "start" = Imprimo with [page, codes...], "open" = the page's file URL, "box" = the
    // warning box, "window" = the message window of kind 1, "" = nothing at all.
    QTest::addColumn<QString>("outcome");

    const QStringList pn = imprimo::PreviewPortrait;
    QTest::newRow("form: Imprimo, page present") << "form" << true << true << "Czlonek.htm" << pn << "start";
    QTest::newRow("form: Imprimo starts without looking for the page")
        << "form" << true << false << "Zawody.htm" << pn << "start";
    QTest::newRow("form: Imprimo, a page without codes")
        << "form" << true << true << "stat2.htm" << imprimo::NoCodes << "start";
    QTest::newRow("form: Imprimo, landscape template")
        << "form" << true << true << "akcje_szablon1.htm" << imprimo::PreviewLandscape << "start";
    QTest::newRow("form: no Imprimo, page present")
        << "form" << false << true << "Sprzet.htm" << pn << "open";
    QTest::newRow("form: neither") << "form" << false << false << "Sprzet.htm" << pn << "box";

    QTest::newRow("main: Imprimo, page present") << "main" << true << true << "index.htm" << pn << "start";
    QTest::newRow("main: Imprimo, page missing") << "main" << true << false << "index.htm" << pn << "window";
    QTest::newRow("main: no Imprimo, page present") << "main" << false << true << "index.htm" << pn << "open";
    QTest::newRow("main: neither") << "main" << false << false << "index.htm" << pn << "";

    QTest::newRow("dictionaries: Imprimo") << "dict" << true << false << "slowniki.htm" << pn << "start";
    QTest::newRow("dictionaries: no Imprimo, page present")
        << "dict" << false << true << "slowniki.htm" << pn << "open";
    QTest::newRow("dictionaries: neither") << "dict" << false << false << "slowniki.htm" << pn << "window";
}

void TestDocuments::helpOutcomes()
{
    QFETCH(QString, opener);
    QFETCH(bool, withImprimo);
    QFETCH(bool, withPage);
    QFETCH(QString, page);
    QFETCH(QStringList, codes);
    QFETCH(QString, outcome);
    testenv::ProgramFolder folder(false);
    if (withImprimo)
        touch(folder.file("Imprimo"));
    // Help pages live under Help in the program folder; main-window and dictionary rows pass no
    // codes, so those rows expect those functions to supply the PreviewPortrait codes themselves.
    const QString pagePath = folder.file("Help/" + page);
    if (withPage)
        touch(pagePath);

    if (opener == "form")
        Documents::Pokaz_pomoc(page, codes);
    else if (opener == "main")
        Documents::mainWindowHelp();
    else
        Documents::dictionaryHelp();

    const QList<Launcher::Call>& calls = Launcher::calls();
    const QList<Dialogs::Shown>& shown = Dialogs::shown();
    if (outcome == "start") {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].verb, QString("start"));
        QCOMPARE(calls[0].target, folder.file("Imprimo"));
        QCOMPARE(calls[0].arguments, QStringList{pagePath} + codes);
    } else if (outcome == "open") {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].verb, QString("open"));
        // Opening without Imprimo passes the page as a file URL string, not as a plain path.
        QCOMPARE(calls[0].target, QUrl::fromLocalFile(pagePath).toString());
    } else {
        QVERIFY(calls.isEmpty());
    }
    if (outcome == "box") {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::MessageBox);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown[0].caption, QString("Brak aplikacji"));
        QCOMPARE(shown[0].text, HelpMissing);
    } else if (outcome == "window") {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::MessageWindow);
        QCOMPARE(shown[0].windowKind, 1);
        QCOMPARE(shown[0].caption, QString("Brak aplikacji..."));
        QCOMPARE(shown[0].text, HelpMissing);
    } else {
        QVERIFY(shown.isEmpty());
    }
}

void TestDocuments::helpPagesAreWindows1250_data()
{
    QTest::addColumn<QString>("page");
    for (const QString& page : HelpPages)
        QTest::newRow(qPrintable(page)) << page;
}

void TestDocuments::helpPagesAreWindows1250()
{
    QFETCH(QString, page);
    // These checks read the pages in the source tree, not the installed copy, so
    // KESTROV_SOURCE_DIR must point at the sources.
    const QByteArray bytes = readAll(helpSource(page));
    QVERIFY2(!bytes.isEmpty(), qPrintable("missing help page " + helpSource(page)));

    QVERIFY(bytes.contains("<meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\">"));
    QVERIFY(!hasBareLineFeed(bytes));
    QVERIFY(bytes.endsWith("</html>\r\n"));
    // Bytes that Windows-1250 leaves undefined, and UTF-8 left in by mistake.
    for (const char undefined : {'\x81', '\x83', '\x88', '\x90', '\x98'})
        QVERIFY2(!bytes.contains(undefined), qPrintable(page));
    // A page of pure ASCII would also round-trip here and fail, so each page needs at least one
    // byte that is not valid UTF-8, as the Polish-letter check below also requires.
    QVERIFY2(QString::fromUtf8(bytes).toUtf8() != bytes, "the page is UTF-8, not Windows-1250");

    const QString text = QStringDecoder("windows-1250").decode(bytes);
    // Decoding first lets the regular expressions match Polish letters as characters rather than
    // as byte values.
    QVERIFY(text.contains(QRegularExpression("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]")));
    QVERIFY(QRegularExpression("<title>[^<]+</title>").match(text).hasMatch());
    QVERIFY(QRegularExpression("<h1>[^<]+</h1>").match(text).hasMatch());

    // Every link leads to a page of the folder.
    const QRegularExpression link("href=\"([^\"#]+)");
    // The capture stops at a quote or '#', so "page.htm#part" is checked as page.htm, and a link
    // like "#part" alone does not match at all.
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(HelpPages.contains(target), qPrintable(page + " links to " + target));
    }
}

void TestDocuments::indexLinksEveryPage()
{
    const QString index = QStringDecoder("windows-1250").decode(readAll(helpSource("index.htm")));
    QSet<QString> linked;
    const QRegularExpression link("href=\"([^\"#]+)");
    for (auto it = link.globalMatch(index); it.hasNext();)
        linked.insert(it.next().captured(1));
    QSet<QString> others(HelpPages.begin(), HelpPages.end());
    others.remove("index.htm");
    // A link from the index to itself is ignored, but every other page must be linked and nothing
    // else, so a missing or extra link fails.
    QCOMPARE(linked - QSet<QString>{"index.htm"}, others);

    // Nothing but the pages in the folder.
    QStringList present = QDir(helpSource({})).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = HelpPages;
    present.sort();
    expected.sort();
    QCOMPARE(present, expected);
}

void TestDocuments::printsThroughImprimo_data()
{
    QTest::addColumn<QString>("source"); // "writer" or a help page
    QTest::addColumn<QStringList>("words");
    QTest::newRow("generated document") << "writer"
                                        << QStringList{"Zarząd OSP Żółkiewka", "Grzegorz Brzęczyszczykiewicz",
                                                       "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Wydrukowano: "};
    QTest::newRow("help index") << "index.htm" << QStringList{"Kestrov Vandel", "Członkowie", "Ustawienia"};
}

void TestDocuments::printsThroughImprimo()
{
    QFETCH(QString, source);
    QFETCH(QStringList, words);
    // A missing program or pdftotext fails the test rather than skipping it, so both must be
    // present wherever the suite runs.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());

    testenv::ProgramFolder folder(false);
    QString document = helpSource(source);
    if (source == "writer") {
        resetState();
        // The lines carry Polish capitals and lowercase letters to check they survive encoding,
        // rendering and extraction.
        document = Documents::writeDocument({"zarzad.htm",
                                             {"<h3>Zarząd OSP Żółkiewka</h3>", "<table class=\"b1\">",
                                              "<tr><td class=\"b1\">Grzegorz Brzęczyszczykiewicz</td><td "
                                              "class=\"b1\">ZAŻÓŁĆ GĘŚLĄ JAŹŃ</td></tr>",
                                              "</table>"}});
        // The footer date comes from the clock, since resetState was called just before writing.
        words << "Wydrukowano: " + QDate::currentDate().toString("yyyy-MM-dd");
    }
    const QString pdf = folder.file("out.pdf");

    int exitCode = -1;
    // The "--pdf" option renders to a file instead of a printer; on a non-zero exit the tool's
    // output is shown.
    const QString output = runTool(imprimoProgram, {document, "0", "NIE", "--pdf", pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    // The "-" argument makes pdftotext write the extracted text to standard output, which runTool
    // returns.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    for (const QString& word : words)
        QVERIFY2(text.contains(word), qPrintable(word + " not in:\n" + text));
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
