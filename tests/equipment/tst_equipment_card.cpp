/*
 * Tests the printed equipment card that the item editor writes to tmp_obj/sprzet.htm, and the
 * editor's window listing items mounted on a vehicle. `init` empties the item and repair tables
 * and removes the helper file and any earlier card. It then seeds four items of `Unit`, plus rows
 * of `OtherUnit` that reuse ids, sets the working state and rights, and reloads the page,
 * expecting four rows. Tests open an item through `openItem` and click "Drukuj". They then read
 * the card, decoded from windows-1250, and compare it with HTML built by `headLines`, `dataRow`
 * and `smallCell`, or with the calls recorded by `Launcher`.
 */
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentCard.h"
#include "EquipmentPage.h"
#include "EquipmentRow.h"
#include "Frm_Main.h"
#include "Frm_Nowy_sprzet.h"
#include "Frm_Sprzety_wyposarzenie.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using testenv::runTool;

// The other unit's rows reuse ids 101 and 120, so any query not filtered by unit would add them to
// the card.
const QString Unit = QStringLiteral("1111111111");
const QString OtherUnit = QStringLiteral("2222222222");
// Set as the print footer in `init`, so every card carries this fixed date and can be compared
// byte for byte.
const QString Footer = QStringLiteral("<div align=right><font size=1>Wydrukowano: 2024-01-01</font></div>");

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Dates are built relative to today so the printed countdown stays fixed: 30 days ahead prints
// "Przegląd za: 30 dni".
QDate today()
{
    return QDate::currentDate();
}

// Starts from defaults (type 2, in use, quantity 1), which `values` may override. NIP_ID and id
// are inserted last, so they always win over anything in `values`.
void addItem(const QString& nip, int id, const QVariantMap& values)
{
    QVariantMap row{{"Typ", 2}, {"Stan", "W użyciu"}, {"Ilosc", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    testenv::insertRow("Sprzety", row);
}

// The cost is stored as text with a dot. The card prints it with a comma and grouped digits, so
// "1234.50" becomes "1&nbsp;234,50". Every repair gets the year '2024'.
void addRepair(const QString& nip, int item, const QString& date, const QString& kind, const QString& cost,
               int guarantee, const QString& guaranteeDate)
{
    testenv::run(
        "INSERT INTO Sprzety_szcz (NIP_ID,id_sprzet,Data_rej,Rodzaj,Koszt,Czy_gwarancja,Data_gwarancji,Rok) "
        "VALUES (:n,:i,:d,:r,:k,:g,:dg,'2024')",
        {{"n", nip},
         {"i", item},
         {"d", date},
         {"r", kind},
         {"k", cost},
         {"g", guarantee},
         {"dg", guaranteeDate}});
}

// The head of every printout, with the fixed footer of these tests.
QStringList headLines()
{
    // The generator meta takes `Documents::ProgramCaption`. `Footer` is joined to the body's
    // opening line, so both form a single line of the card.
    return {"<html>",
            "<head><meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1250\"><meta "
            "name=\"generator\" content=\"" +
                Documents::ProgramCaption + "\">",
            "<title>Karta sprzętu</title>",
            "<STYLE type=\"text/css\"> <!-- BODY {background-color: #FFFFFF;} .b1  {border: 1px solid black; "
            "border-collapse: collapse;} --></STYLE></HEAD>",
            "<body><div align=right><font size=1 color=gray><i>Kestrov Vandel v5.3<br>Zespół "
            "KestrovDesk</i></font></div>" +
                Footer};
}

// The label is indented by two non-breaking spaces and the bold value by one. The value is
// inserted as given, so callers pass text already escaped, like "&amp;".
QString dataRow(const QString& label, const QString& value)
{
    return "<tr><td width=45% class=\"b1\"><font size=3>&nbsp;&nbsp;" + label +
           "</font></td><td width=55% class=\"b1\"><font size=3><b>&nbsp;" + value + "</b></font></td></tr>";
}

// `attributes` must start with a space, e.g. " align=center".
QString smallCell(const QString& text, const QString& attributes = {})
{
    return "<td" + attributes + " class=\"b1\"><font size=2>" + text + "</font></td>";
}

// The opening of the data and repair tables at 90% width; the mounted-items table uses 100%.
const QString DataTable =
    "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=90% class=\"b1\">";

// The captions of every message shown, in order, for exact comparison with an expected list.
QStringList captions()
{
    QStringList out;
    for (const Dialogs::Shown& s : Dialogs::shown())
        out << s.caption;
    return out;
}

} // namespace

class TestEquipmentCard : public QObject, public GuiTestBase
{
    Q_OBJECT

public:
    // Builds the test base for the equipment rights area.
    TestEquipmentCard() : GuiTestBase(RightsArea::Equipment) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void vehicleCardBytes();
    void mountedItemCard();
    void printingSavesEditsFirst_data();
    void printingSavesEditsFirst();
    void imprimoGetsTheCard();
    void cardAsPdf();
    void fittingsList();
    void noFittings();

private:
    // Makes current the row whose Id column shows `id`, then opens the editor through
    // "edytuj_sprzet". If no row matches, the current row is left as it was.
    bool openItem(int id, const std::function<void(TF_Nowy_sprzet*)>& act);
    // Returns empty bytes when no card file exists.
    QByteArray cardBytes() const;
    // The card declares windows-1250 in its meta tag and is decoded the same way.
    QString cardText() const { return QStringDecoder("windows-1250").decode(cardBytes()); }
    EquipmentPage* page() const { return m_main->page<EquipmentPage>(); }
    PageList* list() const { return gui::child<PageList>(page(), "Lista_sprzet"); }
};

void TestEquipmentCard::initTestCase()
{
    startProgram("equipment_card");
    openMainWindow({.startup = Startup::HeldBack, .connect = HostedAndLocal});
}

void TestEquipmentCard::cleanupTestCase()
{
    finishProgram();
}

// Drops the trigger that the "save fails" row creates and empties both tables. It removes the
// helper file and the last card, so whether a card exists afterwards shows whether this test wrote
// it.
void TestEquipmentCard::init()
{
    testenv::recordOutside();
    m_database->exec("DROP TRIGGER IF EXISTS blokada");
    m_database->exec("DELETE FROM Sprzety");
    m_database->exec("DELETE FROM Sprzety_szcz");
    QFile::remove(m_folder->file("Imprimo"));
    QFile::remove(m_folder->file("tmp_obj/sprzet.htm"));

    // A mounted item's vehicle text is the vehicle's name, " - " and its registration number, as
    // printed under "Przypisany do:".
    const QString vehicleText = "Jelcz & <Syn> - KR 12345";
    // The name and notes contain &, < and >, which the card must escape. The two-line notes must
    // print with a <br>. The inspection reminder is on at 30 days, and the insurance reminder is
    // off.
    addItem(Unit, 101,
            {{"Typ", 0},
             {"Nazwa", "Jelcz & <Syn>"},
             {"Model", "005"},
             {"Nr_rejestracyjny", "KR 12345"},
             {"Nr_urzadzenia", "301[K]21"},
             {"Nr_silnika", "VIN123"},
             {"Nr_inwentarz", "INW/1"},
             {"Rodzaj_paliwa", "Olej napędowy"},
             {"Norma_zuzycia", "25,5"},
             {"Data_produkcji", "1998-05-01"},
             {"Srodek_trwaly", 1},
             {"Srodek_wlasciciel", 2},
             {"Przeglad_do", dateText(today().addDays(30))},
             {"Przypominaj_przeglad", 1},
             {"OC_do", "2030-01-01"},
             {"przypominaj_OC", 0},
             {"Uwagi", "Linia 1\nLinia <2>"}});
    // Mounted on 101 by id. Its inspection date is 3 days past with the reminder off. Its
    // insurance is due in 10 days with the reminder on.
    addItem(Unit, 102,
            {{"Typ", 1},
             {"Nazwa", "Pompa Tohatsu"},
             {"Model", "VC82"},
             {"Ilosc", 2},
             {"Stan", "Wycofany"},
             {"Samochod", vehicleText},
             {"Samochod_id", 101},
             {"Przeglad_do", dateText(today().addDays(-3))},
             {"Przypominaj_przeglad", 0},
             {"OC_do", dateText(today().addDays(10))},
             {"przypominaj_OC", 1}});
    // Mounted before the vehicle's id was kept: known by the vehicle's text alone.
    addItem(Unit, 103, {{"Typ", 2}, {"Nazwa", "Wąż W52"}, {"Ilosc", 4}, {"Samochod", vehicleText}});
    // A vehicle with nothing mounted, no repairs and no notes.
    addItem(Unit, 104, {{"Typ", 0}, {"Nazwa", "Star"}, {"Model", "266"}, {"Nr_rejestracyjny", "KR 2"}});
    // Another unit's rows that name the same ids.
    addItem(OtherUnit, 120,
            {{"Typ", 2}, {"Nazwa", "Obcy wąż"}, {"Samochod", vehicleText}, {"Samochod_id", 101}});
    // The repairs are inserted out of date order, yet the card lists them by date. Their total is
    // 1234.50 + 10.00 = 1244.50. The other unit's repair on id 101 must not be listed or added.
    addRepair(Unit, 101, "2024-03-01", "Wymiana opon", "1234.50", 1, "2026-03-01");
    addRepair(Unit, 101, "2024-01-15", "Przegląd <roczny>", "10.00", 0, "2024-01-15");
    addRepair(OtherUnit, 101, "2024-02-01", "Obca naprawa", "5.00", 0, "2024-02-01");

    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Polaczono = 1;
    state().Uzytkownik = QStringLiteral("Administrator");
    // Uses the fixed `Footer` as the print footer so the expected head matches.
    state().Stopka_wydruku = Footer;
    // Reminders on, so dates with their reminder flag set print a countdown; `mountedItemCard`
    // turns this off for its second half.
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    state().Pisz_logi = 0;
    setRights(QStringLiteral("11100"));
    // Four rows: the other unit's item 120 is not listed.
    page()->Zaladuj_sprzet(3);
    QCOMPARE(list()->rowCount(), 4);
    // Forgets any message raised while loading, so each test counts only its own.
    Dialogs::clearShown();
}

bool TestEquipmentCard::openItem(int id, const std::function<void(TF_Nowy_sprzet*)>& act)
{
    for (int row = 0; row < list()->rowCount(); ++row) {
        if (list()->text(row, EquipmentRow::Id) == QString::number(id))
            list()->setCurrentRow(row);
    }
    return gui::whileShown<TF_Nowy_sprzet>(
        [this] { gui::child<QAction>(page(), "edytuj_sprzet")->trigger(); }, act);
}

QByteArray TestEquipmentCard::cardBytes() const
{
    QFile f(m_folder->file("tmp_obj/sprzet.htm"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// --- the card ---------------------------------------------------------------------------------------

void TestEquipmentCard::vehicleCardBytes()
{
    // Printing leaves the editor open and shows no message.
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        QVERIFY(ed->isVisible());
    }));
    QVERIFY(Dialogs::shown().isEmpty());
    const QString header = "<tr bgcolor=\"#CECECE\">";
    QStringList lines = headLines();
    // The vehicle type prints "Samochód" in the shaded first row. Owner value 2 prints "TAK -
    // Właściciel: OSP i Gmina". The repair with no guarantee prints "-". Items 102 (by id) and 103
    // (by vehicle text) are listed as mounted, but not the other unit's 120.
    lines
        << "<div align=left><b><i><h3><u>Samochody - Sprzęt OSP</u></h3></i></b></div>" << DataTable
        << header + "<td width=45% class=\"b1\"><font size=3>&nbsp;&nbsp;<b>Rodzaj - Typ:</b></font></td><td "
                    "width=55% class=\"b1\"><font size=3><b>&nbsp;Samochód</b></font></td></tr>"
        << dataRow("Nazwa - Marka:", "Jelcz &amp; &lt;Syn&gt;") << dataRow("Nr inwentarzowy:", "INW/1")
        << dataRow("Model:", "005") << dataRow("Nr urządzenia / Nr operacyjny:", "301[K]21")
        << dataRow("Nr silnika / VIN:", "VIN123") << dataRow("Numer Rejestracyjny:", "KR 12345")
        << dataRow("Status:", "W użyciu") << dataRow("Rodzaj paliwa:", "Olej napędowy")
        << dataRow("Norma zużycia paliwa:", "25,5") << dataRow("Data produkcji:", "1998-05-01")
        << dataRow("Ilość:", "1") << dataRow("Środek trwały:", "TAK - Właściciel: OSP i Gmina")
        << "<tr><td width=45% class=\"b1\"><font size=3>&nbsp;&nbsp;Przegląd:</font></td><td width=55% "
           "class=\"b1\"><font size=3><b>&nbsp;" +
               dateText(today().addDays(30)) +
               "</b></font><font size=2>&nbsp;&nbsp;&nbsp;Przegląd za: 30 dni</font></td>"
        // The insurance reminder is off: its date is not printed.
        << dataRow("Ubezpieczenie OC:", "Brak danych") << "</table><br>" << DataTable
        << "<thead><tr><td colspan=5><b><i><font size=2 color=gray>Naprawy - "
           "Serwis...</font></i></b></td></tr>" +
               header + smallCell("LP", " width=5% align=center") + smallCell("&nbsp;Rodzaj", " width=50%") +
               smallCell("Data rej.", " width=15% align=center") +
               smallCell("Koszt", " width=15% align=center") +
               smallCell("Gwarancja do...", " width=15% align=center") + "</tr></thead>"
        << "<tr>" + smallCell("1", " align=center") + smallCell("&nbsp;Przegląd &lt;roczny&gt;") +
               smallCell("2024-01-15", " align=center") + smallCell("10,00", " align=center") +
               smallCell("-", " align=center") + "</tr>"
        << "<tr>" + smallCell("2", " align=center") + smallCell("&nbsp;Wymiana opon") +
               smallCell("2024-03-01", " align=center") + smallCell("1&nbsp;234,50", " align=center") +
               smallCell("2026-03-01", " align=center") + "</tr>"
        << "</table>"
        << "<font size=1><div align=right>Wszystkie koszty: 1&nbsp;"
           "244,50&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
           "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp</div></font><br>"
        << "<table border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" WIDTH=100% class=\"b1\">"
        << "<thead><tr><td colspan=5><b><i><font size=2 color=gray>Przypisany "
           "sprzęt</font></i></b></td></tr>" +
               header + smallCell("LP", " width=5%") + smallCell("&nbsp;Nazwa sprzętu", " width=44%") +
               smallCell("&nbsp;Rodzaj", " width=22%") + smallCell("&nbsp;Model", " width=22%") +
               smallCell("Ilość", " width=10%") + "</tr></thead>"
        << "<tr>" + smallCell("1") + smallCell("&nbsp;Pompa Tohatsu") + smallCell("&nbsp;Sprzęt motorowy") +
               smallCell("&nbsp;VC82") + smallCell("2", " width=7% align=center") + "</tr>"
        << "<tr>" + smallCell("2") + smallCell("&nbsp;Wąż W52") + smallCell("&nbsp;Inny sprzęt") +
               smallCell("&nbsp;") + smallCell("4", " width=7% align=center") + "</tr>"
        << "</table>"
        << "<font size=1><div align=right>W sumie sprzętów: 2&nbsp;</div></font><br>"
        << "<div align=left><font size=2><b>Uwagi</b></font></div>"
        << "<div align=left><font size=3>Linia 1<br>Linia &lt;2&gt;</font></div>"
        << "</body>"
        << "</html>";
    const QByteArray bytes = cardBytes();
    // Every line ends with CRLF, so N lines split into N + 1 pieces, the last one empty.
    QCOMPARE(QString::fromLatin1(bytes).split("\r\n").size(), lines.size() + 1);
    // The whole card, encoded as windows-1250 and ending with CRLF, must match byte for byte.
    QCOMPARE(bytes, Documents::toWindows1250(lines.join("\r\n") + "\r\n"));
    QVERIFY(bytes.contains(Documents::toWindows1250("Sprzęt")));
    // Without Imprimo the card goes to the default printer.
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().at(0).verb, QString("print"));
    QCOMPARE(Launcher::calls().at(0).target, m_folder->file("tmp_obj/sprzet.htm"));
}

void TestEquipmentCard::mountedItemCard()
{
    // For an item that is not a vehicle, the device number label reads "Nr urządzenia / seryjny:".
    // An empty registration row is still printed before the assigned vehicle.
    QVERIFY(openItem(102, [&](TF_Nowy_sprzet* ed) { gui::click(gui::child<QPushButton>(ed, "Drukuj")); }));
    const QString card = cardText();
    QVERIFY(card.contains(dataRow("Nr urządzenia / seryjny:", "")));
    // Only an item that is no vehicle names the vehicle it is mounted on.
    QVERIFY(card.contains(dataRow("Numer Rejestracyjny:", "") + "\r\n" +
                          dataRow("Przypisany do:", "Jelcz &amp; &lt;Syn&gt; - KR 12345") + "\r\n" +
                          dataRow("Status:", "Wycofany")));
    // The inspection reminder is off: its date without a countdown; the insurance one is on.
    QVERIFY(card.contains("&nbsp;Przegląd:</font></td><td width=55% class=\"b1\"><font size=3><b>&nbsp;" +
                          dateText(today().addDays(-3)) +
                          "</b></font><font size=2>&nbsp;&nbsp;&nbsp;</font></td>\r\n"));
    QVERIFY(card.contains(
        "&nbsp;Ubezpieczenie OC:</font></td><td width=55% class=\"b1\"><font size=3><b>&nbsp;" +
        dateText(today().addDays(10)) +
        "</b></font><font size=2>&nbsp;&nbsp;&nbsp;Ubezpieczenie OC za: 10 dni</font></td></tr>"));
    QVERIFY(card.contains(dataRow("Środek trwały:", "NIE")));
    // No repairs, nothing mounted on it, no notes: the data table alone.
    QVERIFY(card.contains("</table><br>\r\n</body>\r\n</html>\r\n"));
    QVERIFY(!card.contains("Naprawy - Serwis..."));
    QVERIFY(!card.contains("Przypisany sprzęt"));

    // A vehicle never prints the row; with reminders switched off nothing counts down.
    state().Przypomnienia = 0;
    QVERIFY(openItem(104, [&](TF_Nowy_sprzet* ed) { gui::click(gui::child<QPushButton>(ed, "Drukuj")); }));
    const QString vehicle = cardText();
    QVERIFY(vehicle.contains(dataRow("Nazwa - Marka:", "Star")));
    QVERIFY(!vehicle.contains("Przypisany do:"));
    // Without reminders, the inspection cell ends in blanks with no countdown, and the insurance
    // date is not printed.
    QVERIFY(vehicle.contains("<font size=2>&nbsp;&nbsp;&nbsp;</font></td>\r\n" +
                             dataRow("Ubezpieczenie OC:", "Brak danych")));
}

void TestEquipmentCard::printingSavesEditsFirst_data()
{
    QTest::addColumn<QString>("rights");
    // Each row names the rights, optional edits typed into the editor, and a fault. It then gives
    // the model expected in the table and on the card, the message captions, and whether the
    // editor still shows unsaved changes.
    QTest::addColumn<QString>("model");     // typed before printing; empty: no edit
    QTest::addColumn<QString>("name");      // typed before printing; empty: no edit
    QTest::addColumn<QString>("fault");     // "", "trigger", "deleted"
    QTest::addColumn<QString>("stored");    // Model afterwards
    QTest::addColumn<QString>("printed");   // Model on the card, empty when none is printed
    QTest::addColumn<QStringList>("shown"); // messages
    QTest::addColumn<bool>("unsaved");      // the change mark afterwards
    QTest::newRow("edit saved first") << "11100"
                                      << "Nowy model"
                                      << ""
                                      << ""
                                      << "Nowy model"
                                      << "Nowy model" << QStringList{} << false;
    // With these rights, the edit is neither saved nor refused, and the card prints the stored
    // model "005".
    QTest::newRow("read-only: the stored item") << "11110"
                                                << "Nowy model"
                                                << ""
                                                << ""
                                                << "005"
                                                << "005" << QStringList{} << true;
    // A name of one space fails the editor's checks, so nothing is saved or printed.
    QTest::newRow("edit refused by the checks") << "11100"
                                                << "Nowy model"
                                                << " "
                                                << ""
                                                << "005"
                                                << "" << QStringList{"Wypełnij pola..."} << true;
    QTest::newRow("save fails") << "11100"
                                << "Nowy model"
                                << ""
                                << "trigger"
                                << "005"
                                << "" << QStringList{"Błąd zapisu..."} << true;
    // The row is deleted behind the open editor. Printing reports it, prints nothing and leaves no
    // change mark.
    QTest::newRow("deleted elsewhere") << "11100"
                                       << ""
                                       << ""
                                       << "deleted"
                                       << ""
                                       << "" << QStringList{"Usunięty wpis"} << false;
}

void TestEquipmentCard::printingSavesEditsFirst()
{
    QFETCH(QString, rights);
    QFETCH(QString, model);
    QFETCH(QString, name);
    QFETCH(QString, fault);
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    QFETCH(QStringList, shown);
    QFETCH(bool, unsaved);
    setRights(rights);
    // A trigger that fails every update of Sprzety, so the save done before printing fails; `init`
    // drops it again.
    if (fault == "trigger")
        m_database->exec("CREATE TRIGGER blokada BEFORE UPDATE ON Sprzety FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Zapis zablokowany'");
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        if (!model.isEmpty())
            gui::type(gui::child<QLineEdit>(ed, "Model"), model);
        if (!name.isEmpty())
            gui::type(gui::child<QLineEdit>(ed, "Nazwa"), name);
        if (fault == "deleted")
            m_database->exec("DELETE FROM Sprzety WHERE NIP_ID='" + Unit + "' AND id=101");
        gui::click(gui::child<QPushButton>(ed, "Drukuj"));
        // The same messages in the same order, with none extra.
        QCOMPARE(captions(), shown);
        // The editor stays open, and keeps what could not be saved.
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->isChanged(), unsaved);
        if (!model.isEmpty())
            QCOMPARE(gui::child<QLineEdit>(ed, "Model")->text(), model);
    }));
    QCOMPARE(testenv::scalar("SELECT Model FROM Sprzety WHERE NIP_ID='" + Unit + "' AND id=101").toString(),
             stored);
    // With nothing printed there must be no launcher call and no card file, which `init` removed
    // beforehand.
    if (printed.isEmpty()) {
        QVERIFY(Launcher::calls().isEmpty());
        QVERIFY(!QFile::exists(m_folder->file("tmp_obj/sprzet.htm")));
        return;
    }
    QCOMPARE(Launcher::calls().size(), 1);
    const QString card = cardText();
    QVERIFY(card.contains(dataRow("Model:", printed)));
}

// The helper file only has to exist. It switches the launcher to "start" on that file, with the
// card path and then the single argument "0,TAK".
void TestEquipmentCard::imprimoGetsTheCard()
{
    // Imprimo in the program folder gets the card with both codes in one argument.
    QFile imprimo(m_folder->file("Imprimo"));
    QVERIFY(imprimo.open(QIODevice::WriteOnly));
    imprimo.close();
    QVERIFY(openItem(104, [&](TF_Nowy_sprzet* ed) { gui::click(gui::child<QPushButton>(ed, "Drukuj")); }));
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().at(0).verb, QString("start"));
    QCOMPARE(Launcher::calls().at(0).target, m_folder->file("Imprimo"));
    QCOMPARE(Launcher::calls().at(0).arguments, (QStringList{m_folder->file("tmp_obj/sprzet.htm"), "0,TAK"}));
}

// Needs the real helper program named by the environment variable, plus pdftotext. The helper
// renders the card to a PDF with "--pdf", and pdftotext reads the text back.
void TestEquipmentCard::cardAsPdf()
{
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    QVERIFY2(QFileInfo(imprimoProgram).isExecutable(), qPrintable("no Imprimo at " + imprimoProgram));
    QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) { gui::click(gui::child<QPushButton>(ed, "Drukuj")); }));
    const QString pdf = m_folder->file("sprzet.pdf");
    int exitCode = -1;
    const QString output =
        runTool(imprimoProgram, {m_folder->file("tmp_obj/sprzet.htm"), "0,TAK", "--pdf", pdf}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    // An amount's groups are held together by no-break spaces, which read as blanks.
    const QString text =
        runTool("pdftotext", {"-enc", "UTF-8", "-layout", pdf, "-"}).replace(QChar(0x00A0), ' ');
    // Escaped names must read back as "&" and "<", and the total must read "1 244,50" once its
    // non-breaking spaces are replaced.
    for (const char* words :
         {"Samochody - Sprzęt OSP", "Jelcz & <Syn>", "Przegląd <roczny>", "Wszystkie koszty: 1 244,50",
          "Pompa Tohatsu", "W sumie sprzętów: 2", "Linia <2>", "TAK - Właściciel: OSP i Gmina"})
        QVERIFY2(text.contains(QString::fromUtf8(words)),
                 qPrintable(QString::fromUtf8(words) + " not in:\n" + text));
}

// --- the fittings window ----------------------------------------------------------------------------

void TestEquipmentCard::fittingsList()
{
    // The list button shows for a vehicle, and the window it opens is owned by the editor. Its
    // title uses the unescaped name. Item 103 has no model, which leaves two spaces in its row.
    bool listed = false;
    QVERIFY(openItem(101, [&](TF_Nowy_sprzet* ed) {
        QVERIFY(gui::child<QPushButton>(ed, "wyposarzenie")->isVisible());
        listed = gui::whileShown<TF_Sprzety_wyposarzenie>(
            [ed] { gui::click(gui::child<QPushButton>(ed, "wyposarzenie")); },
            [&](TF_Sprzety_wyposarzenie* w) {
                QCOMPARE(w->windowTitle(), QString("Wyposarzenie samochodu: [Jelcz & <Syn>]"));
                QCOMPARE(w->parentWidget(), ed);
                auto* Lista = gui::child<QTreeWidget>(w, "Lista");
                QCOMPARE(gui::rows(Lista),
                         (QStringList{"Pompa Tohatsu Sprzęt motorowy VC82 2", "Wąż W52 Inny sprzęt  4"}));
                QCOMPARE(gui::child<QLabel>(w, "StatusBar1")->text(), QString("W sumie: 2"));
                QCOMPARE(Lista->headerItem()->text(3), QString("Ilość"));
                // Its own sort: ascending on the first click, descending on the next.
                Lista->header()->sectionClicked(3);
                QCOMPARE(Lista->topLevelItem(0)->text(0), QString("Pompa Tohatsu"));
                Lista->header()->sectionClicked(3);
                QCOMPARE(Lista->topLevelItem(0)->text(0), QString("Wąż W52"));
                // Escape closes the list window only; the editor stays open.
                QTest::keyClick(Lista, Qt::Key_Escape);
                QVERIFY(!w->isVisible());
            });
        QVERIFY(ed->isVisible());
    }));
    QVERIFY(listed);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestEquipmentCard::noFittings()
{
    // The closer is given the editor's class, and its list of closed classes must stay empty. The
    // vehicle 104 has nothing mounted, so the button only shows an information message that names
    // it.
    gui::ModalCloser closer({"TF_Nowy_sprzet"});
    QVERIFY(openItem(104, [&](TF_Nowy_sprzet* ed) {
        gui::click(gui::child<QPushButton>(ed, "wyposarzenie"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).caption, QString("Brak danych..."));
        QCOMPARE(Dialogs::shown().at(0).icon, QMessageBox::Information);
        QCOMPARE(Dialogs::shown().at(0).text,
                 QString("Nie zarejestrowano żadnego sprzętu na samochodzie: [Star]"));
    }));
    QVERIFY(closer.classes.isEmpty());
}

QTEST_MAIN(TestEquipmentCard)
#include "tst_equipment_card.moc"
