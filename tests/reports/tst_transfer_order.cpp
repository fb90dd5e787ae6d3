/*
 * Tests the transfer-order feature with QtTest: reading amounts in words, laying out and painting
 * the order's texts, fitting the picture to a printed page, and the form's behaviour from input
 * checks to saving and printing. Each case starts from the state init sets up: a connected working
 * state with a known unit as payee, and a plain white template written into the test folder. Cases
 * that delete or overwrite that template therefore leave the next case its usual blank form.
 * Layout cases compare TransferText lists directly. Drawing cases count non-white pixels or
 * capture text runs with a recording paint device. Form cases call the click handlers, then
 * compare field texts, colours, focus, the stacked page index and what the Dialogs, printers and
 * Launcher hooks recorded.
 */
#include "AmountInWords.h"
#include "Connections.h"
#include "DatabaseTestBase.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Polecenie_przelewu.h"
#include "GuiDriver.h"
#include "Launcher.h"
#include "Printers.h"
#include "Przelew_Class.h"
#include "TestEnv.h"
#include "TransferFormFields.h"
#include "WorkingState.h"

#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The blank form of the tests: plain white, as large as the shipped one.
const QSize FormSize(2480, 1130);

// Writes a pure white picture of FormSize as a BMP, so drawing cases can count any non-white pixel
// as ink the order put there; init calls it before every case under the template's file name.
void writeWhiteForm(const QString& path)
{
    QImage white(FormSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(path, "BMP"));
}

// Pixels of the rectangle that are not white.
int ink(const QImage& picture, const QRect& r)
{
    int n = 0;
    // Both loops include bottom() and right(), which QRect sets one below top plus height and left
    // plus width, so QRect(0, 0, 70, h) scans exactly columns 0 to 69; an empty rectangle scans
    // nothing and gives 0.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (picture.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

// Delivers a focus event straight to the field without showing the form or moving real focus, so
// the form's focus-in and focus-out handling can be driven on a hidden widget.
void focus(QWidget* field, QEvent::Type type)
{
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(field, &e);
}

// The Base palette colour is the background the form changes to mark a field as being entered,
// normal, or red after a refused order.
QColor base(const QLineEdit* field)
{
    return field->palette().color(QPalette::Base);
}

// The background expected on any field while it has focus; fieldColoursFollowFocus compares
// against it exactly.
const QColor InfoBk(255, 255, 225);

// A page of the form's size that keeps the text runs painted on it, as a printer driver receives
// them: each run's text and the rectangle its font gives it.
class TextRuns : public QPaintDevice
{
public:
    // One painted text item: its text, the rectangle its font's metrics give it on the page, and
    // the font's pixel size.
    struct Run
    {
        QString text;
        QRect rect;
        // QFont::pixelSize is -1 for a font sized in points, so the >= 27 check in
        // longTextsAreWrittenWhole passes only for text painted with pixel-sized fonts.
        int pixelSize;
    };

    // The same engine object is returned on every call, so runs from every painter used on this
    // page collect in one list.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<Run>& runs() const { return m_engine.runs; }

protected:
    // Reports the form's pixel size at 96 dpi, so the painter places text in the same coordinates
    // as the form picture. Millimetres are pixels times 25.4/96, written as 254/960 in integer
    // arithmetic: width 2480 gives 629920/960, truncated to 656, and height 1130 gives 298.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return FormSize.width();
        case PdmHeight:
            return FormSize.height();
        case PdmWidthMM:
            return FormSize.width() * 254 / 960;
        case PdmHeightMM:
            return FormSize.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Draws nothing and keeps only text: begin and end always succeed, state changes and pixmaps
    // are ignored, and each text item becomes a Run.
    struct Engine : QPaintEngine
    {
        QList<Run> runs;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Qt passes the baseline's start point, so the run's top is the baseline minus the font's
        // ascent and its height the font's full height. Example: baseline y 600 with ascent 22 and
        // height 28 gives a run from y 578 to 605.
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QFontMetrics m(item.font());
            runs.append({item.text(),
                         QRect(qRound(p.x()), qRound(p.y()) - m.ascent(), m.horizontalAdvance(item.text()),
                               m.height()),
                         item.font().pixelSize()});
        }
        Type type() const override { return QPaintEngine::User; }
    };
    // mutable because paintEngine() is const yet must hand out an engine that appends runs.
    mutable Engine m_engine;
};

// The field of the form picture that holds a point.
QRect fieldOf(QPoint at)
{
    // Searches the left part's fields before the right part's and returns the first box holding
    // the point, or an empty QRect when none does.
    for (const transfer_form::Field& f : transfer_form::Left)
        if (f.box.contains(at))
            return f.box;
    for (const transfer_form::Field& f : transfer_form::Right)
        if (f.box.contains(at))
            return f.box;
    return {};
}

// The runs of one field, in the order they were painted, joined by blanks.
QString fieldText(const QList<TextRuns::Run>& runs, QPoint at)
{
    // Groups runs by the field their top-left corner falls in, so a text painted over several
    // lines reads back as one string. Comparing it with the whole expected text shows that nothing
    // was dropped and that each line break replaced a blank between words.
    QStringList parts;
    for (const TextRuns::Run& run : runs)
        if (fieldOf(run.rect.topLeft()) == fieldOf(at))
            parts << run.text;
    return parts.join(' ');
}

} // namespace

// QtTest runs each private slot as a case: initTestCase once, init before every case, and each
// name_data slot supplies the rows its same-named case reads with QFETCH.
class TestTransferOrder : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void amountInWords_data();
    void amountInWords();
    void refusedAmounts_data();
    void refusedAmounts();

    void layoutSplitsLongTexts_data();
    void layoutSplitsLongTexts();
    void drawsEachTextInItsBox();
    void withoutTemplateNothingIsDrawn();
    void shippedFormHoldsEveryText();
    void shippedFormHasItsPerforation();
    void longTextsAreWrittenWhole_data();
    void longTextsAreWrittenWhole();
    void refusesTextLongerThanTheForm();

    void printRect_data();
    void printRect();
    void printsThePictureToThePrinter();

    void opensWithTheUnitAsPayee();
    void opensNothingWhileDisconnected();
    void refusesIncompleteForm_data();
    void refusesIncompleteForm();
    void refusesMoreThanTwoDecimals_data();
    void refusesMoreThanTwoDecimals();
    void refusesMalformedMail();
    void refusesWithoutTemplate();
    void unreadableTemplateIsReported();
    void rendersGoesBackAndKeepsInput();
    void escapeStepsBackThenCloses();
    void leavingFieldsCompletesThem();
    void fieldColoursFollowFocus();
    void savesBitmapAndOpensIt();
    void printWithoutPrinterIsRefused();
    void closingKeepsDatabaseConnected();

private:
    // A form filled with a complete order; `amount` goes in Kwota.
    void fill(TF_Polecenie_przelewu& f, const QString& amount = "1234,56");
};

void TestTransferOrder::initTestCase()
{
    // Runs once, so the program context and both the hosted and local databases stay open for
    // every case; closingKeepsDatabaseConnected checks that the form leaves them so.
    startProgram("transfer_order");
    openDatabases(HostedAndLocal);
}

void TestTransferOrder::init()
{
    // resetState comes first so no value an earlier case changed survives. The fields set after it
    // are the unit each case expects as the default payee, and Polaczono 1 is needed for the entry
    // point to open the form at all.
    resetState();
    WorkingState& s = state();
    s.Polaczono = 1;
    s.NIP_ID = "1234567890";
    s.unitActive = true;
    s.nazwa = "OSP Testowa";
    s.adres = "Strażacka 1";
    s.kod = "80-180";
    s.miasto = "Gdańsk";
    testenv::recordOutside();
    printers::setForTests({});
    // The white template is rewritten before every case, so a case that deletes, corrupts or
    // replaces Przelew2.bmp cannot affect the next one.
    writeWhiteForm(m_folder->file("Przelew2.bmp"));
}

// The forms of the counted words follow the rules of Polish number agreement as the language
// advice service Polszczyzna.pl states them ("Złoty czy złotych? 5 złoty czy 5 złotych?",
// polszczyzna.pl/5-zloty-czy-5-zlotych/): one alone takes "złoty"; a last digit of 2-4 outside
// 12-14 takes "złote" (42 złote, 104 złote); every other number, 21, 61, 151 and 1001 included,
// takes "złotych". "tysiąc", "milion" and "grosz" follow the same three forms.
void TestTransferOrder::amountInWords_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("words");
    // Keeps each row on one line and reads the words as UTF-8, which the Polish letters need.
    const auto row = [](const char* name, const char* amount, const char* language, const char* words) {
        QTest::newRow(name) << QString(amount) << QString(language) << QString::fromUtf8(words);
    };
    // Rows run from one grosz up to the largest accepted amount of fifteen integer digits. A
    // single decimal is read as tenths, so 12,5 gives fifty groszy, and surrounding blanks and
    // leading zeros are dropped before reading.
    row("thousand and change", "1234,56", "pl",
        "jeden tysiąc dwieście trzydzieści cztery złote i pięćdziesiąt sześć groszy");
    row("round hundreds", "400,00", "pl", "czterysta złotych i zero groszy");
    row("one grosz", "0,01", "pl", "zero złotych i jeden grosz");
    row("teens", "12,15", "pl", "dwanaście złotych i piętnaście groszy");
    row("no decimals", "250", "pl", "dwieście pięćdziesiąt złotych i zero groszy");
    row("one zloty", "1,00", "pl", "jeden złoty i zero groszy");
    row("forty-two", "42,00", "pl", "czterdzieści dwa złote i zero groszy");
    row("hundred and four", "104,00", "pl", "sto cztery złote i zero groszy");
    row("fourteen", "14,00", "pl", "czternaście złotych i zero groszy");
    row("twenty-one", "21,00", "pl", "dwadzieścia jeden złotych i zero groszy");
    row("hundred fifty-one", "151,00", "pl", "sto pięćdziesiąt jeden złotych i zero groszy");
    row("thousand and one", "1001,00", "pl", "jeden tysiąc jeden złotych i zero groszy");
    row("million and one", "1000001", "pl", "jeden milion jeden złotych i zero groszy");
    row("thousand and two", "1002", "pl", "jeden tysiąc dwa złote i zero groszy");
    row("eighty-five", "85,00", "pl", "osiemdziesiąt pięć złotych i zero groszy");
    row("one decimal is tenths", "12,5", "pl", "dwanaście złotych i pięćdziesiąt groszy");
    row("whole thousand", "1000,00", "pl", "jeden tysiąc złotych i zero groszy");
    row("whole thousands", "25000,00", "pl", "dwadzieścia pięć tysięcy złotych i zero groszy");
    row("two thousands", "2000", "pl", "dwa tysiące złotych i zero groszy");
    row("millions", "3000000,02", "pl", "trzy miliony złotych i dwa grosze");
    row("milliard and units", "1000000005,22", "pl", "jeden miliard pięć złotych i dwadzieścia dwa grosze");
    row("largest", "999999999999999,99", "pl",
        "dziewięćset dziewięćdziesiąt dziewięć bilionów dziewięćset dziewięćdziesiąt "
        "dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset "
        "dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć złotych "
        "i dziewięćdziesiąt dziewięć groszy");
    row("eleven groszy", "0,11", "pl", "zero złotych i jedenaście groszy");
    row("blanks around", "  7,10 ", "pl", "siedem złotych i dziesięć groszy");
    row("leading zeros", "007,03", "pl", "siedem złotych i trzy grosze");
    // Any language other than lowercase pl reads the amount in euro; the PL row still gets EURO,
    // so the match is case-sensitive. EURO keeps one form for every count, while CENT takes the
    // same three forms as grosz.
    row("euro", "12,50", "en", "dwanaście EURO i pięćdziesiąt CENTÓW");
    row("euro few cents", "2,03", "de", "dwa EURO i trzy CENTY");
    row("euro one cent", "1,01", "PL", "jeden EURO i jeden CENT");
    row("euro thousands", "3000", "en", "trzy tysiące EURO i zero CENTÓW");
    row("euro zero", "0", "en", "zero EURO i zero CENTÓW");
}

void TestTransferOrder::amountInWords()
{
    QFETCH(QString, amount);
    QFETCH(QString, language);
    QFETCH(QString, words);
    // accepted is checked first, so a row the parser refuses fails here, apart from a wrong
    // wording.
    QVERIFY(amount_words::accepted(amount));
    // value_or turns a refused amount into a readable mismatch instead of reading an empty
    // optional.
    QCOMPARE(Kwota_slownie(amount, language).value_or("(refused)"), words);
}

void TestTransferOrder::refusedAmounts_data()
{
    QTest::addColumn<QString>("amount");
    // Only a comma separates decimals, and signs of either kind are refused. Both parts need at
    // least one digit, and sixteen integer digits are one more than the largest accepted row has.
    QTest::newRow("negative") << "-5,00";
    QTest::newRow("three decimals") << "12,345";
    QTest::newRow("decimal point") << "12.50";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("letters") << "sto";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("plus sign") << "+5";
    QTest::newRow("comma alone") << "5,";
    QTest::newRow("no integer part") << ",50";
    QTest::newRow("sixteen digits") << "1000000000000000";
}

void TestTransferOrder::refusedAmounts()
{
    QFETCH(QString, amount);
    // The same input must fail both entry points, so the form's check and the converter can never
    // disagree.
    QVERIFY(!amount_words::accepted(amount));
    QVERIFY(!Kwota_slownie(amount, "pl").has_value());
}

void TestTransferOrder::layoutSplitsLongTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QList<TransferText>>("left"); // the payee block and the words' lines
    const QString n37 = QString(37, 'a');
    const QString n38 = n37 + "b";
    const QString n80 = n37 + QString(37, 'b') + "cccccc";
    // Words of 34 characters fill one line at size 28 and are followed by an empty line at 618.
    // With 35 characters the second line holds the "x"; 70 give 34, 34 and "ww" at 656. Short
    // words such as "krótko" take a single line at 24.
    const QString w34 = QString(34, 'w');
    QTest::newRow("name of 37") << n37 << w34
                                << QList<TransferText>{{26, {90, 290}, n37},
                                                       {26, {90, 330}, "Adres"},
                                                       {26, {90, 370}, "80-180 Gdańsk"},
                                                       {28, {76, 580}, w34},
                                                       {24, {76, 618}, ""}};
    QTest::newRow("name of 38") << n38 << w34 + "x"
                                << QList<TransferText>{
                                       {24, {90, 280}, n37},     {24, {90, 320}, "b"},
                                       {24, {90, 360}, "Adres"}, {24, {90, 400}, "80-180 Gdańsk"},
                                       {28, {76, 580}, w34},     {24, {76, 618}, "x"}};
    // Beyond 74 characters the left part keeps two 37-character lines and drops the rest, while
    // the right part still carries the whole name.
    QTest::newRow("name beyond 74") << n80 << QString(70, 'w')
                                    << QList<TransferText>{
                                           {24, {90, 280}, n37},     {24, {90, 320}, QString(37, 'b')},
                                           {24, {90, 360}, "Adres"}, {24, {90, 400}, "80-180 Gdańsk"},
                                           {28, {76, 580}, w34},     {28, {76, 618}, w34},
                                           {24, {76, 656}, "ww"}};
    QTest::newRow("short words") << "OSP"
                                 << "krótko"
                                 << QList<TransferText>{{26, {90, 290}, "OSP"},
                                                        {26, {90, 330}, "Adres"},
                                                        {26, {90, 370}, "80-180 Gdańsk"},
                                                        {24, {76, 580}, "krótko"}};
}

void TestTransferOrder::layoutSplitsLongTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    QFETCH(QList<TransferText>, left);
    TransferTexts t;
    t.payeeName = name;
    t.payeeAddress = "Adres";
    t.payeeTown = "80-180 Gdańsk";
    t.amountInWords = words;
    t.payeeAccount = "12 3456 7890 1234 5678 9012 3456";
    // layout is static and needs no template, so its pieces can be checked without drawing.
    const QList<TransferText> all = TPolecenie_przelewu::layout(t);
    // The account's two lines come first, then the payee block; the words start at x 76.
    QCOMPARE(all.at(0), (TransferText{32, {100, 60}, "12 3456 7890 1234 5678 9012"}));
    // The account's first line holds 27 characters, so its last group moves to a second line and
    // keeps its leading blank.
    QCOMPARE(all.at(1), (TransferText{32, {80, 180}, " 3456"}));
    // The payee block is the name's lines plus address and town: four pieces when the name needs a
    // second line, three otherwise.
    const int payee = name.size() > 37 ? 4 : 3;
    QCOMPARE(all.mid(2, payee), left.mid(0, payee));
    QList<TransferText> wordLines;
    // Only the lines of words start at x 76, so selecting them by x lets their count and order be
    // compared as a whole.
    for (const TransferText& piece : all)
        if (piece.at.x() == 76)
            wordLines.append(piece);
    QCOMPARE(wordLines, left.mid(payee));
    // The right part carries the whole name, on a continuation line where it is long, and the account.
    QStringList right;
    // Right-part pieces at x 965 with y from 60 up to 128 hold the payee; joined with blanks they
    // must read the whole name, then a comma and the address.
    for (const TransferText& piece : all)
        if (piece.at.x() == 965 && piece.at.y() >= 60 && piece.at.y() < 128)
            right << piece.text;
    QCOMPARE(right.join(' '), name + ", Adres");
    // The right part repeats the account unsplit at size 36.
    QVERIFY(all.contains(TransferText{36, {965, 270}, t.payeeAccount}));
}

void TestTransferOrder::drawsEachTextInItsBox()
{
    // Builds the renderer directly on the white template, without the form's input checks;
    // setAmountInWords takes the figures and converts them itself, as the comparison below shows.
    TPolecenie_przelewu order(m_folder->file("Przelew2.bmp"));
    order.setPayeeName("OSP Testowa");
    order.setPayeeAddress("Strażacka 1");
    order.setPayeeTown("80-180 Gdańsk");
    order.setPayeeAccount("12 3456 7890 1234 5678 9012 3456");
    order.setAmount("1234,56");
    order.setAmountInWords("1234,56");
    order.setPayerName("Jan Kowalski");
    order.setPayerAddress("Polna 2");
    order.setPayerTown("00-001 Warszawa");
    order.setTitle("Darowizna");
    order.setEmail("");
    QCOMPARE(order.texts().amountInWords,
             QString("jeden tysiąc dwieście trzydzieści cztery złote i pięćdziesiąt sześć groszy"));
    order.draw();
    const QImage& p = order.picture();
    QCOMPARE(p.size(), FormSize);
    // Every piece leaves ink right of and below its corner, and the picture stays white elsewhere.
    int inside = 0;
    // Each non-empty piece is probed with a 40-pixel-wide box from its corner, as tall as its size
    // at 96 pixels per 72 points (24 gives 32); ink there shows the piece was drawn where layout
    // placed it.
    for (const TransferText& piece : TPolecenie_przelewu::layout(order.texts())) {
        if (piece.text.isEmpty())
            continue;
        const QRect box(piece.at, QSize(40, piece.size * 96 / 72));
        QVERIFY2(ink(p, box) > 0, qPrintable(piece.text));
        inside += 1;
    }
    QCOMPARE(inside, 21); // the words take two full lines and a short one; the e-mail its label
    // Nothing may be drawn left of x 70, just before the words' column at 76, nor in the rows from
    // 1000 to the bottom edge at 1129.
    QCOMPARE(ink(p, QRect(0, 0, 70, FormSize.height())), 0);
    QCOMPARE(ink(p, QRect(0, 1000, FormSize.width(), 130)), 0);
    // The empty e-mail still writes its label: "e-mail: " and nothing after it.
    QVERIFY(ink(p, QRect(965, 940, 150, 37)) > 0);
    // No ink from x 1200 on in that row shows that nothing follows the label.
    QCOMPARE(ink(p, QRect(1200, 940, 600, 37)), 0);
}

void TestTransferOrder::withoutTemplateNothingIsDrawn()
{
    // An empty path gives an order with no template: draw does nothing and the picture stays null.
    TPolecenie_przelewu order{QString()};
    order.setTitle("Darowizna");
    order.draw();
    QVERIFY(!order.loaded());
    QVERIFY(order.picture().isNull());
    // Even with a printer reported present and a file to print to, print must fail and create no
    // file.
    printers::setForTests([] { return true; }, m_folder->file("none.pdf"));
    QVERIFY(!order.print(100, nullptr));
    QVERIFY(!QFile::exists(m_folder->file("none.pdf")));
}

void TestTransferOrder::shippedFormHoldsEveryText()
{
    // Reads the real template from the build folder named by the environment, not the white copy
    // init wrote; the case fails if that file is absent.
    const QImage shipped(qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Przelew2.bmp");
    QVERIFY(!shipped.isNull());
    TransferTexts t;
    // The longest texts layout accepts, two full 37-character name lines and 150 characters of
    // words, so every line the layout can produce is present.
    t.payeeName = QString(74, 'x');
    t.payerName = QString(74, 'x');
    t.amountInWords = QString(150, 'x');
    for (const TransferText& piece : TPolecenie_przelewu::layout(t))
        QVERIFY(shipped.rect().contains(QRect(piece.at, QSize(1, piece.size * 96 / 72))));
}

// The counterfoil is torn off along a dashed line down the whole height of the form, in the paper
// between the two parts' fields.
void TestTransferOrder::shippedFormHasItsPerforation()
{
    const QImage shipped(qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Przelew2.bmp");
    QVERIFY(!shipped.isNull());
    const int x = transfer_form::Perforation;
    int inked = 0, dashes = 0;
    bool inDash = false;
    for (int y = 0; y < shipped.height(); ++y) {
        // Each row is probed across a 3-pixel strip centred on the perforation column.
        const bool here = ink(shipped, QRect(x - 1, y, 3, 1)) > 0;
        inked += here;
        // A dash starts where an inked row follows a white one, so dashes counts the runs of inked
        // rows.
        dashes += here && !inDash;
        inDash = here;
    }
    // A dashed line inks between half and nine tenths of the rows: on the 1130-row form, more than
    // 565 and fewer than 1017. Both a solid line and a sparse one fail.
    QVERIFY2(inked > shipped.height() / 2 && inked < shipped.height() * 9 / 10,
             qPrintable(QString("%1 of %2 rows inked").arg(inked).arg(shipped.height())));
    QVERIFY2(dashes >= 30, qPrintable(QString("%1 dashes").arg(dashes)));
    // Clear of both parts' fields.
    QVERIFY(transfer_form::Left[0].box.right() + 10 < x);
    QVERIFY(transfer_form::Right[0].box.left() - 10 > x);
}

void TestTransferOrder::longTextsAreWrittenWhole_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("words");
    // Each row's words must be exactly what the amount reads as; the titles are long enough to
    // take several lines in their field.
    QTest::newRow("long amount") << "98765,43"
                                 << "Darowizna"
                                 << "dziewięćdziesiąt osiem tysięcy siedemset sześćdziesiąt pięć złotych i "
                                    "czterdzieści trzy grosze";
    QTest::newRow("long title")
        << "1234,56"
        << "Darowizna na zakup sprzętu ochrony osobistej strażaków OSP: ubrania "
           "specjalne, rękawice i siedem hełmów Calisia Vulcan"
        << "jeden tysiąc dwieście trzydzieści cztery złote i pięćdziesiąt sześć groszy";
    QTest::newRow("millions and a long title")
        << "7777777,77" << QString("Składka ") + QString("członkowska ").repeated(10).trimmed()
        << "siedem milionów siedemset siedemdziesiąt siedem tysięcy siedemset siedemdziesiąt siedem "
           "złotych i siedemdziesiąt siedem groszy";
}

// The order drawn on the shipped form, read back from the text runs painted on it: the amount in
// words (on both parts) and the title are there word for word, and every run lies inside a field,
// clear of its frame and its label.
void TestTransferOrder::longTextsAreWrittenWhole()
{
    QFETCH(QString, amount);
    QFETCH(QString, title);
    QFETCH(QString, words);
    const QString shipped = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Przelew2.bmp";
    // QFile::copy does not overwrite an existing file, so init's white template is removed first
    // and the form then draws on the real one.
    QFile::remove(m_folder->file("Przelew2.bmp"));
    QVERIFY(QFile::copy(shipped, m_folder->file("Przelew2.bmp")));
    // Converting to RGB32 makes pixel() return plain qRgb values that compare directly with white.
    const QImage blank = QImage(shipped).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!blank.isNull());

    TF_Polecenie_przelewu f;
    fill(f, amount);
    gui::child<QLineEdit>(&f, "Tytulem")->setText(title);
    f.GenerujClick();
    // No message means the long title and words were accepted and an order was rendered.
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(f.renderer() != nullptr);

    TextRuns page;
    QPainter painter(&page);
    // The renderer's texts are painted again onto the recording page, so each text run can be read
    // back with its place and font.
    TPolecenie_przelewu::paint(painter, f.renderer()->texts());
    painter.end();
    // One point inside each field: the words on the right part and on the left, then the title,
    // the e-mail with its label, and the payer's name.
    QCOMPARE(fieldText(page.runs(), {960, 500}), words);
    QCOMPARE(fieldText(page.runs(), {76, 580}), words);
    QCOMPARE(fieldText(page.runs(), {965, 830}), title);
    QCOMPARE(fieldText(page.runs(), {965, 940}), QString("e-mail: jan@example.pl"));
    QCOMPARE(fieldText(page.runs(), {965, 610}), QString("Jan Kowalski"));
    for (const TextRuns::Run& run : page.runs()) {
        if (run.text.isEmpty())
            continue;
        const QRect r = run.rect;
        QVERIFY2(blank.rect().contains(r), qPrintable(run.text));
        // Nothing of the form's own ink (frames, labels) lies under the text...
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (blank.pixel(x, y) != qRgb(255, 255, 255))
                    QFAIL(qPrintable(
                        QString("\"%1\" meets the form's ink at %2,%3").arg(run.text).arg(x).arg(y)));
        // ...and a frame closes it in on every side.
        const QPoint c = r.center();
        // Walks outwards from a point on the run's edge until it meets a non-white pixel or leaves
        // the picture; leaving the picture means nothing closes the run in on that side.
        const auto inkFrom = [&blank](QPoint p, QPoint step) {
            for (; blank.rect().contains(p); p += step)
                if (blank.pixel(p) != qRgb(255, 255, 255))
                    return true;
            return false;
        };
        QVERIFY2(inkFrom({r.left(), c.y()}, {-1, 0}) && inkFrom({r.right(), c.y()}, {1, 0}) &&
                     inkFrom({c.x(), r.top()}, {0, -1}) && inkFrom({c.x(), r.bottom()}, {0, 1}),
                 qPrintable(run.text));
        // Nothing is set below 20 points of the form (about 6 points on the printed page).
        QVERIFY2(run.pixelSize >= 27, qPrintable(run.text));
    }
}

void TestTransferOrder::refusesTextLongerThanTheForm()
{
    TF_Polecenie_przelewu f;
    fill(f);
    // Forty repeats of a 10-character word make 400 characters, trailing blank included, and the
    // refusal must leave the text exactly as typed.
    gui::child<QLineEdit>(&f, "Tytulem")->setText(QString("Darowizna ").repeated(40));
    f.GenerujClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błędne dane..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("W polu: [Tytułem] wpisano tekst dłuższy, niż mieści polecenie przelewu!\r\n"
                     "Skróć go, aby każde słowo zmieściło się na formularzu."));
    // A refused order stays on page 0 and creates no renderer.
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.renderer() == nullptr);
    QCOMPARE(gui::child<QLineEdit>(&f, "Tytulem")->text(), QString("Darowizna ").repeated(40));
}

void TestTransferOrder::printRect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QRect>("rect");
    // Each expected rectangle keeps the picture's proportions and fills whichever page side limits
    // it. Example: 2480x1130 on 4800x6800 fills the width, and the height 1130*4800/2480 = 2187.1
    // becomes 2187; 1000x3000 fills the height, and the width 1000*6800/3000 = 2266.7 rounds to
    // 2267.
    QTest::newRow("wide picture fills the width")
        << QSize(2480, 1130) << QSize(4800, 6800) << 100 << QRect(0, 0, 4800, 2187);
    QTest::newRow("tall picture fills the height")
        << QSize(1000, 3000) << QSize(4800, 6800) << 100 << QRect(0, 0, 2267, 6800);
    QTest::newRow("same proportions") << QSize(100, 200) << QSize(300, 600) << 100 << QRect(0, 0, 300, 600);
    // At 50 percent the fitted size is halved and rounded: 4801 gives 2400.5, rounded to 2401, and
    // the height 1130*4801/2480 = 2187.55 halves to 1093.8, rounded to 1094.
    QTest::newRow("half size rounds")
        << QSize(2480, 1130) << QSize(4801, 6800) << 50 << QRect(0, 0, 2401, 1094);
    // An empty picture gives a null QRect.
    QTest::newRow("empty picture") << QSize(0, 0) << QSize(4800, 6800) << 100 << QRect();
}

void TestTransferOrder::printRect()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, page);
    QFETCH(int, percent);
    QFETCH(QRect, rect);
    QCOMPARE(TPolecenie_przelewu::printRect(picture, page, percent), rect);
}

void TestTransferOrder::printsThePictureToThePrinter()
{
    // Reading the printed file back needs pdfimages on the path; without it the case is skipped,
    // not failed.
    if (QStandardPaths::findExecutable("pdfimages").isEmpty())
        QSKIP("pdfimages (poppler-utils) is not installed");
    TF_Polecenie_przelewu f;
    fill(f);
    f.GenerujClick();
    const QString pdf = m_folder->file("printed.pdf");
    // The hook reports a printer and sends the output to a PDF in the test folder, which the case
    // then inspects.
    printers::setForTests([] { return true; }, pdf);
    f.DrukujClick();
    // Told once the printer has the page, naming the printer (here the file standing in for it).
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().text,
             QString("Wysłano do drukarki „printed.pdf”: Polecenie przelewu, stron: 1."));
    QProcess list;
    // pdfimages -list prints a heading, a rule, then one row per embedded image whose first
    // columns are page, number, type, width and height; columns 0, 3 and 4 are compared with page
    // 1 and the form's pixel size.
    list.start("pdfimages", {"-list", pdf});
    QVERIFY(list.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // A heading, a rule, and one picture of the form's size on page 1.
    QCOMPARE(lines.size(), 3);
    const QStringList cells = lines.at(2).simplified().split(' ');
    QCOMPARE(cells.at(0), QString("1"));
    QCOMPARE(cells.at(3).toInt(), FormSize.width());
    QCOMPARE(cells.at(4).toInt(), FormSize.height());
    // The print job carries the document's name, which the PDF keeps as its title.
    QProcess info;
    // The multiline regex anchors the Title line to a whole line, so only a title of exactly that
    // name passes.
    info.start("pdfinfo", {"-enc", "UTF-8", pdf});
    QVERIFY(info.waitForFinished(10000));
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                 .contains(
                     QRegularExpression("^Title: +Polecenie przelewu$", QRegularExpression::MultilineOption)),
             "the print job has no name");
}

void TestTransferOrder::fill(TF_Polecenie_przelewu& f, const QString& amount)
{
    // Fills every field with an order that passes the form's checks; Kwota is set last to whatever
    // amount the case passes.
    gui::child<QLineEdit>(&f, "nazwa_odb")->setText("OSP Testowa");
    gui::child<QLineEdit>(&f, "adres_odb")->setText("Strażacka 1");
    gui::child<QLineEdit>(&f, "Kod_odb")->setText("80-180");
    gui::child<QLineEdit>(&f, "Miasto_odb")->setText("Gdańsk");
    gui::child<QLineEdit>(&f, "Konto_odb")->setText("12 3456 7890 1234 5678 9012 3456");
    gui::child<QLineEdit>(&f, "Nazwa_zlec")->setText("Jan Kowalski");
    gui::child<QLineEdit>(&f, "Adres_zlec")->setText("Polna 2");
    gui::child<QLineEdit>(&f, "Kod_zlec")->setText("00-001");
    gui::child<QLineEdit>(&f, "Miasto_zlec")->setText("Warszawa");
    gui::child<QLineEdit>(&f, "mail")->setText("jan@example.pl");
    gui::child<QLineEdit>(&f, "Tytulem")->setText("Darowizna");
    gui::child<QLineEdit>(&f, "Kwota")->setText(amount);
}

void TestTransferOrder::opensWithTheUnitAsPayee()
{
    // A name that reached the database with UTF-8 bytes read as Windows-1250 is repaired.
    // The name and town reached the database as UTF-8 bytes read as Windows-1250: "ą" as "Ä…".
    const QString misread = QString(QChar(0x00C4)) + QChar(0x2026);
    // Both misread names are built from code points, so the encoding of this source file plays no
    // part.
    state().nazwa = "OSP D" + misread + "b";
    state().miasto = "W" + misread + "sosz";
    // polecenie_przelewuClick is the static entry, called without a parent; the checks run while
    // the opened form is up, and shown is false if no form appeared.
    const bool shown = gui::whileShown<TF_Polecenie_przelewu>(
        [] { TF_Polecenie_przelewu::polecenie_przelewuClick(nullptr); },
        [](TF_Polecenie_przelewu* f) {
            QCOMPARE(f->windowTitle(), QString("Kestrov: Polecenie przelewu"));
            QCOMPARE(gui::child<QStackedWidget>(f, "PageControl1")->currentIndex(), 0);
            QCOMPARE(gui::child<QLineEdit>(f, "nazwa_odb")->text(), QString("OSP Dąb"));
            QCOMPARE(gui::child<QLineEdit>(f, "adres_odb")->text(), QString("Strażacka 1"));
            QCOMPARE(gui::child<QLineEdit>(f, "Kod_odb")->text(), QString("80-180"));
            QCOMPARE(gui::child<QLineEdit>(f, "Miasto_odb")->text(), QString("Wąsosz"));
            // Every field other than the payee's four starts empty and editable.
            for (QLineEdit* e :
                 {gui::child<QLineEdit>(f, "Konto_odb"), gui::child<QLineEdit>(f, "Nazwa_zlec"),
                  gui::child<QLineEdit>(f, "Adres_zlec"), gui::child<QLineEdit>(f, "Kod_zlec"),
                  gui::child<QLineEdit>(f, "Miasto_zlec"), gui::child<QLineEdit>(f, "mail"),
                  gui::child<QLineEdit>(f, "Tytulem"), gui::child<QLineEdit>(f, "Kwota")}) {
                QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
                QVERIFY(!e->isReadOnly());
            }
            // Focus starts on the payer's name.
            QCOMPARE(f->focusWidget(), gui::child<QLineEdit>(f, "Nazwa_zlec"));
        });
    QVERIFY(shown);
}

void TestTransferOrder::opensNothingWhileDisconnected()
{
    // With Polaczono 0 the entry point must open no form and show no message.
    state().Polaczono = 0;
    const bool shown = gui::whileShown<TF_Polecenie_przelewu>(
        [] { TF_Polecenie_przelewu::polecenie_przelewuClick(nullptr); }, [](TF_Polecenie_przelewu*) {});
    QVERIFY(!shown);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestTransferOrder::refusesIncompleteForm_data()
{
    // blank lists the fields overwritten with three blanks, which must count as empty; red lists
    // the fields expected with a red background afterwards.
    QTest::addColumn<QStringList>("blank"); // fields emptied (blanks typed)
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("red");
    // Kwota turns red when it is empty, not a number, or negative, together with any empty field;
    // mail is not blanked here and is never expected red.
    QTest::newRow("everything empty")
        << QStringList{"nazwa_odb",  "adres_odb",  "Miasto_odb", "Kod_odb",     "Konto_odb",
                       "Nazwa_zlec", "Adres_zlec", "Kod_zlec",   "Miasto_zlec", "Tytulem"}
        << "" << QStringList{"nazwa_odb",  "adres_odb", "Miasto_odb",  "Kod_odb", "Konto_odb", "Nazwa_zlec",
                             "Adres_zlec", "Kod_zlec",  "Miasto_zlec", "Tytulem", "Kwota"};
    QTest::newRow("blanks only in the title") << QStringList{"Tytulem"} << "10,00" << QStringList{"Tytulem"};
    QTest::newRow("amount not a number") << QStringList{} << "dziesięć" << QStringList{"Kwota"};
    // An empty field is told first; the decimals have their own message once the form is complete.
    QTest::newRow("blank title, three decimals")
        << QStringList{"Tytulem"} << "12,345" << QStringList{"Tytulem"};
    QTest::newRow("negative amount") << QStringList{} << "-12,00" << QStringList{"Kwota"};
}

void TestTransferOrder::refusesIncompleteForm()
{
    QFETCH(QStringList, blank);
    QFETCH(QString, amount);
    QFETCH(QStringList, red);
    TF_Polecenie_przelewu f;
    fill(f, amount);
    for (const QString& name : blank)
        f.findChild<QLineEdit*>(name)->setText("   ");
    f.GenerujClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Wypełnij formularz..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Uwaga! Wszystkie pola oznaczone na czerwono nie mogą być puste"));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
    // Collects every line edit whose base is pure red; both lists are sorted because findChildren
    // need not return the fields in the data's order.
    QStringList painted;
    for (QLineEdit* e : f.findChildren<QLineEdit*>())
        if (base(e) == QColor(255, 0, 0))
            painted << e->objectName();
    painted.sort();
    red.sort();
    QCOMPARE(painted, red);
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.renderer() == nullptr);
    // The refused amount stays exactly as typed.
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), amount);
}

// Figures and words must name the same amount, and the words can hold two decimals: an amount with
// more is refused with a message that says so, and the input stays.
void TestTransferOrder::refusesMoreThanTwoDecimals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("three decimals") << "12,345";
    QTest::newRow("tenth of a grosz") << "0,001";
    // Decimals are counted as typed: 1234,5600 has four although its value needs only two.
    QTest::newRow("trailing zeros") << "1234,5600";
    QTest::newRow("blanks around") << " 7,999 ";
}

void TestTransferOrder::refusesMoreThanTwoDecimals()
{
    QFETCH(QString, amount);
    TF_Polecenie_przelewu f;
    // The form is shown and focus put on Tytulem, so finding focus on Kwota afterwards shows the
    // refusal moved it there.
    f.show();
    fill(f, amount);
    gui::child<QLineEdit>(&f, "Tytulem")->setFocus();
    f.GenerujClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błędne dane..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("W polu: [Kwota] wpisano kwotę z więcej niż dwoma miejscami po przecinku!\r\n"
                     "Kwota może mieć najwyżej dwa miejsca po przecinku (grosze), np.: 12,34"));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
    QCOMPARE(f.focusWidget(), gui::child<QLineEdit>(&f, "Kwota"));
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.renderer() == nullptr);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), amount);
    // The same order with two decimals is rendered.
    Dialogs::clearShown();
    gui::child<QLineEdit>(&f, "Kwota")->setText("12,34");
    f.GenerujClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 1);
    QVERIFY(f.renderer() != nullptr);
}

void TestTransferOrder::refusesMalformedMail()
{
    TF_Polecenie_przelewu f;
    f.show();
    fill(f);
    // An address without an "@", with the rest of the order valid; as with the decimals, focus
    // must move to the offending field.
    gui::child<QLineEdit>(&f, "mail")->setText("jan.example.pl");
    gui::child<QLineEdit>(&f, "Kwota")->setFocus();
    f.GenerujClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Błędne dane..."));
    QCOMPARE(Dialogs::shown().at(0).text, QString("W polu: [Adres e-mail] wpisano błędny adres e-mail!\r\n"
                                                  "Poprawny format adresu np.: jan.kowalski@poczta.pl"));
    QCOMPARE(f.focusWidget(), gui::child<QLineEdit>(&f, "mail"));
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.renderer() == nullptr);
}

void TestTransferOrder::refusesWithoutTemplate()
{
    // Removes the template init wrote, so the remove must succeed.
    QVERIFY(QFile::remove(m_folder->file("Przelew2.bmp")));
    TF_Polecenie_przelewu f;
    f.GenerujClick(); // the template is looked for before the fields
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak szablonu..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Brak szablonu Polecenia przelewu na Twoin dysku. Generowanie "
                     "polecenia przelewu zostało zatrzymane"));
    // Tytulem is empty yet not red, because generation stopped before any field was checked.
    QVERIFY(base(gui::child<QLineEdit>(&f, "Tytulem")) != QColor(255, 0, 0));
    QVERIFY(f.renderer() == nullptr);
}

void TestTransferOrder::unreadableTemplateIsReported()
{
    QFile broken(m_folder->file("Przelew2.bmp"));
    // The file exists under the template's name but holds bytes no image reader accepts.
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    TF_Polecenie_przelewu f;
    fill(f);
    // The error goes to the program's error message; the input stays and the cursor comes back.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.GenerujClick());
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.renderer() == nullptr);
    // No override cursor remains after the exception, so any busy cursor set while generating is
    // restored on the way out.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), QString("1234,56"));
}

void TestTransferOrder::rendersGoesBackAndKeepsInput()
{
    TF_Polecenie_przelewu f;
    f.show();
    fill(f, "12,5");
    // Leading blanks in the payee's name pass the checks and are kept in the order's texts.
    gui::child<QLineEdit>(&f, "nazwa_odb")->setText("  OSP Testowa");
    f.GenerujClick();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 1);
    // The picture is shown whole, at its own proportions.
    const QSize shown = gui::child<QLabel>(&f, "Image1")->pixmap().size();
    QVERIFY(!shown.isEmpty());
    // The label shows the whole picture scaled into its own size; the width-to-height ratio must
    // stay within 0.02 of the form's 2480/1130, about 2.19.
    QVERIFY(shown.width() <= gui::child<QLabel>(&f, "Image1")->width() &&
            shown.height() <= gui::child<QLabel>(&f, "Image1")->height());
    QVERIFY(qAbs(double(shown.width()) / shown.height() - double(FormSize.width()) / FormSize.height()) <
            0.02);
    QCOMPARE(f.renderer()->picture().size(), FormSize);
    const TransferTexts& t = f.renderer()->texts();
    QCOMPARE(t.payeeName, QString("  OSP Testowa")); // untrimmed, as typed
    // Each town is the postal code and the town name joined by one blank.
    QCOMPARE(t.payeeTown, QString("80-180 Gdańsk"));
    QCOMPARE(t.payerTown, QString("00-001 Warszawa"));
    QCOMPARE(t.amount, QString("12,5"));
    QCOMPARE(t.amountInWords, QString("dwanaście złotych i pięćdziesiąt groszy"));
    QCOMPARE(t.email, QString("jan@example.pl"));

    // CofnijClick returns to the input page and drops the shown picture but keeps every field.
    f.CofnijClick();
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(gui::child<QLabel>(&f, "Image1")->pixmap().isNull());
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), QString("12,5"));
    QCOMPARE(gui::child<QLineEdit>(&f, "Tytulem")->text(), QString("Darowizna"));

    // A second order replaces the first.
    gui::child<QLineEdit>(&f, "Kwota")->setText("7,00");
    // Generating again replaces the renderer, as the new amount in words shows.
    f.GenerujClick();
    QVERIFY(f.renderer() != nullptr);
    QCOMPARE(f.renderer()->texts().amountInWords, QString("siedem złotych i zero groszy"));
}

void TestTransferOrder::escapeStepsBackThenCloses()
{
    TF_Polecenie_przelewu f;
    f.show();
    fill(f);
    f.GenerujClick();
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 1);
    // The first Escape, from the preview page, only steps back to input; the second, from the
    // input page, closes the dialog as rejected.
    QTest::keyClick(&f, Qt::Key_Escape);
    QCOMPARE(gui::child<QStackedWidget>(&f, "PageControl1")->currentIndex(), 0);
    QVERIFY(f.isVisible());
    QCOMPARE(gui::child<QLineEdit>(&f, "Nazwa_zlec")->text(), QString("Jan Kowalski"));
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

void TestTransferOrder::leavingFieldsCompletesThem()
{
    TF_Polecenie_przelewu f;
    // The amount without a comma gets ",00"; one with a comma stays.
    gui::child<QLineEdit>(&f, "Kwota")->setText("250");
    // The form is never shown; a FocusOut event sent directly starts the same completion.
    focus(gui::child<QLineEdit>(&f, "Kwota"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), QString("250,00"));
    gui::child<QLineEdit>(&f, "Kwota")->setText("12,5");
    focus(gui::child<QLineEdit>(&f, "Kwota"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), QString("12,5"));
    // A field of blanks only is left untouched instead of being completed to ",00".
    gui::child<QLineEdit>(&f, "Kwota")->setText("  ");
    focus(gui::child<QLineEdit>(&f, "Kwota"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kwota")->text(), QString("  "));

    // A payer code without a town: any payer field left fills the town from the code.
    gui::child<QLineEdit>(&f, "Kod_zlec")->setText("00001");
    // Leaving Nazwa_zlec, not the code field itself, formats 00001 as 00-001 and fills the town
    // from that code.
    focus(gui::child<QLineEdit>(&f, "Nazwa_zlec"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kod_zlec")->text(), QString("00-001"));
    QCOMPARE(gui::child<QLineEdit>(&f, "Miasto_zlec")->text(), QString("Warszawa"));
    // A town already there is kept.
    gui::child<QLineEdit>(&f, "Kod_zlec")->setText("05-092");
    focus(gui::child<QLineEdit>(&f, "Kod_zlec"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Miasto_zlec")->text(), QString("Warszawa"));

    // The payee's town follows only its code field; an unknown code leaves the town empty.
    gui::child<QLineEdit>(&f, "Kod_odb")->setText("05092");
    focus(gui::child<QLineEdit>(&f, "adres_odb"), QEvent::FocusOut);
    // Leaving another payee field must not touch the payee's town.
    QCOMPARE(gui::child<QLineEdit>(&f, "Miasto_odb")->text(), QString());
    focus(gui::child<QLineEdit>(&f, "Kod_odb"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Kod_odb")->text(), QString("05-092"));
    QCOMPARE(gui::child<QLineEdit>(&f, "Miasto_odb")->text(), QString("Łomianki"));
    gui::child<QLineEdit>(&f, "Kod_odb")->setText("99-999");
    gui::child<QLineEdit>(&f, "Miasto_odb")->clear();
    // The town is cleared first, so the empty result shows that an unknown code fills nothing in.
    focus(gui::child<QLineEdit>(&f, "Kod_odb"), QEvent::FocusOut);
    QCOMPARE(gui::child<QLineEdit>(&f, "Miasto_odb")->text(), QString());
}

void TestTransferOrder::fieldColoursFollowFocus()
{
    TF_Polecenie_przelewu f;
    // The colour of a field that has never had focus, read before any focus event.
    const QColor window = base(gui::child<QLineEdit>(&f, "Tytulem"));
    for (QLineEdit* e : {gui::child<QLineEdit>(&f, "nazwa_odb"), gui::child<QLineEdit>(&f, "Nazwa_zlec"),
                         gui::child<QLineEdit>(&f, "mail"), gui::child<QLineEdit>(&f, "Tytulem"),
                         gui::child<QLineEdit>(&f, "Kwota")}) {
        focus(e, QEvent::FocusIn);
        QCOMPARE(base(e), InfoBk);
    }
    // Leaving restores two different colours: Nazwa_zlec and Kwota go back to their starting
    // colour, mail and nazwa_odb to plain white.
    focus(gui::child<QLineEdit>(&f, "Nazwa_zlec"), QEvent::FocusOut);
    QCOMPARE(base(gui::child<QLineEdit>(&f, "Nazwa_zlec")), window);
    focus(gui::child<QLineEdit>(&f, "Kwota"), QEvent::FocusOut);
    QCOMPARE(base(gui::child<QLineEdit>(&f, "Kwota")), window);
    focus(gui::child<QLineEdit>(&f, "mail"), QEvent::FocusOut);
    QCOMPARE(base(gui::child<QLineEdit>(&f, "mail")), QColor(Qt::white));
    focus(gui::child<QLineEdit>(&f, "nazwa_odb"), QEvent::FocusOut);
    QCOMPARE(base(gui::child<QLineEdit>(&f, "nazwa_odb")), QColor(Qt::white));
    // A field painted red by a refused order takes the entry colour when entered again.
    f.GenerujClick();
    QCOMPARE(base(gui::child<QLineEdit>(&f, "Konto_odb")), QColor(255, 0, 0));
    focus(gui::child<QLineEdit>(&f, "Konto_odb"), QEvent::FocusIn);
    QCOMPARE(base(gui::child<QLineEdit>(&f, "Konto_odb")), InfoBk);
}

void TestTransferOrder::savesBitmapAndOpensIt()
{
    TF_Polecenie_przelewu f;
    fill(f);
    f.GenerujClick();
    // Cancelling the dialog writes nothing.
    f.zapisz_jakoClick();
    QVERIFY(Launcher::calls().isEmpty());

    const QString name = m_folder->file("przelew.bmp");
    Dialogs::queueAnswer(name);
    f.zapisz_jakoClick();
    // ".bmp" is appended even to a name that already ends in ".bmp", so przelew.bmp becomes
    // przelew.bmp.bmp and the plain name is never written.
    const QString written = name + ".bmp";
    QVERIFY(QFile::exists(written));
    QVERIFY(!QFile::exists(name));
    // A BMP file starts with the bytes "BM".
    QCOMPARE(testenv::fileBytes(written).left(2), QByteArray("BM"));
    const QImage saved(written);
    QCOMPARE(saved.size(), FormSize);
    // Read back and converted to RGB32, the file must equal the rendered picture pixel for pixel.
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), f.renderer()->picture());
    QCOMPARE(Launcher::calls().size(), 1);
    // After saving, the file is opened once, with the verb "open" and a file URL.
    QCOMPARE(Launcher::calls().at(0).verb, QString("open"));
    QCOMPARE(Launcher::calls().at(0).target, QUrl::fromLocalFile(written).toString());
    // The first recorded dialog comes from the cancelled call and is already a save-file dialog.
    const Dialogs::Shown& dialog = Dialogs::shown().at(0);
    QCOMPARE(dialog.kind, Dialogs::Kind::SaveFile);
}

void TestTransferOrder::printWithoutPrinterIsRefused()
{
    TF_Polecenie_przelewu f;
    fill(f);
    f.GenerujClick();
    const QString pdf = m_folder->file("never.pdf");
    // The hook reports no printer, so DrukujClick must refuse with a warning and write no PDF.
    printers::setForTests([] { return false; }, pdf);
    f.DrukujClick();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak drukarki..."));
    QCOMPARE(Dialogs::shown().at(0).text,
             QString("Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"));
    QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Warning);
    QVERIFY(!QFile::exists(pdf));
}

void TestTransferOrder::closingKeepsDatabaseConnected()
{
    // Both close buttons are tried, each on a freshly opened form after an order has been
    // rendered.
    for (const char* button : {"Anuluj", "Anuluj2"}) {
        const bool shown = gui::whileShown<TF_Polecenie_przelewu>(
            [] { TF_Polecenie_przelewu::polecenie_przelewuClick(nullptr); },
            [this, button](TF_Polecenie_przelewu* f) {
                fill(*f);
                f->GenerujClick();
                gui::click(f, button);
            });
        QVERIFY(shown);
        // Closing must leave the hosted database open, the session marked connected, and a trivial
        // query answered.
        QVERIFY(db::hosted().isOpen());
        QCOMPARE(state().Polaczono, 1);
        QCOMPARE(Sql(db::hosted(), "SELECT 1").scalar().toInt(), 1);
    }
}

// QTEST_MAIN creates the application and runs every case of the class; the .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTransferOrder)
#include "tst_transfer_order.moc"
