/*
 * Drives the export wizard TF_Kreator_eksportu against fixture rows of three units, then reads
 * each written workbook back with XlsxSheet to check titles, headers, widths, cell types, fills
 * and alignment. initTestCase inserts members, equipment and actions once. init reopens the
 * databases and empties the tmp_obj folder, and cleanup deletes members with id 50 or above, so
 * each test starts from the same rows and with no files. Most wizard tests build a main window
 * with mainWindow, fill its three lists with loadLists, open the wizard on one page through
 * withWizard and export with exportSheet; the row order and counts they expect come from those
 * lists. Dialogs::shown and Launcher::calls are read after the wizard closes to check which
 * message box, if any, appeared and which files were opened.
 */
#include "ActionsPage.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "EquipmentList.h"
#include "EquipmentPage.h"
#include "ExportSheets.h"
#include "Frm_Kreator_eksportu.h"
#include "Frm_Main.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Launcher.h"
#include "MembersPage.h"
#include "PageList.h"
#include "TestEnv.h"
#include "WorkingState.h"
#include "XlsxReader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// NIP_ID of the unit whose rows are exported; the fixtures give it five members, two pieces of
// equipment and three actions.
const QString Unit = QStringLiteral("1111111111");
// Holds rows with the same ids as Unit's rows, so an export that looked rows up by id alone would
// pick up their Obcy values.
const QString OtherUnit = QStringLiteral("2222222222");
// No fixture row uses this NIP_ID, so every list of a main window opened for it stays empty.
const QString EmptyUnit = QStringLiteral("5555555555");
// Set as the account caption by mainWindow; every sheet title checked below ends with it after a
// dash.
const QString UnitName = QStringLiteral("Gmina Żółkiewka");
// Working year set by mainWindow; all three actions of Unit carry it in Rok.
const QString Year = QStringLiteral("2010");

// A row of a fixture table; the columns not named take the table's defaults.
void addRow(const QString& table, const QString& nip, int id, const QVariantMap& values)
{
    // NIP_ID and id are inserted after the given values, so they replace any keys of the same name
    // in values.
    QVariantMap row = values;
    row.insert("NIP_ID", nip);
    row.insert("id", id);
    testenv::insertRow(table, row);
}

// The unit's members sort Adamski, Bąk, Cieślak, Dudek, Ember. Adamski has every exported field and
// a tax number of dashes and blanks; the other unit holds a member with Adamski's id.
void addMembers()
{
    // Adamski gets id 1, the same id as the OtherUnit member below, whose PESEL must never appear
    // in an export of Unit.
    addRow("Czlonkowie", Unit, 1,
           {{"Nazwisko", "Adamski"},
            {"Imie", "Adam"},
            {"Imie_ojca", "Jan"},
            {"Rodzaj", "Członek czynny"},
            {"Grupa", "Mężczyzna"},
            {"Seria_dowod_od", "ABC123456"},
            {"data_urodzenia", "1980-01-01"},
            {"Miejsce_urodzenia", "Kraków"},
            {"PESEL", "80010112345"},
            {"NIP", "---   --  -"},
            {"Nr_Legitymacji", "17"},
            {"Konto_bankowe", "12 3456 7890"},
            {"Adres", "ul. Długa 5"},
            {"Kod", "30-001"},
            {"Miasto", "Kraków"},
            {"e_mail", "adam@osp.pl"},
            {"tel_kom", "600100200"},
            {"tel_stac", "12 2223344"},
            {"Data_rozpoczecia_sluzby", "2001-05-01"},
            {"Funkcja", "Naczelnik"},
            {"Data_badania_lekarskie", "2024-01-15"},
            {"Data_bad_przycholog", "2023-02-20"},
            {"Nr_zaswiadczenia", "Z/12"},
            {"Prawo_jazdy", "B, C"}});
    // Bąk's NIP has digits, so it is exported as stored, dashes included; with no Kod or Miasto
    // given, his Miejscowość cell comes out as a single blank.
    addRow("Czlonkowie", Unit, 2,
           {{"Nazwisko", "Bąk"}, {"Imie", "Barbara"}, {"PESEL", "85050554321"}, {"NIP", "123-456-78-90"}});
    addRow("Czlonkowie", Unit, 3, {{"Nazwisko", "Cieślak"}, {"Imie", "Cezary"}, {"PESEL", "90090912345"}});
    // Dudek's NIP is an empty string, which nipText also turns into an empty cell.
    addRow("Czlonkowie", Unit, 4,
           {{"Nazwisko", "Dudek"}, {"Imie", "Dorota"}, {"PESEL", "95121298765"}, {"NIP", ""}});
    addRow("Czlonkowie", Unit, 5, {{"Nazwisko", "Ember"}, {"Imie", "Edward"}, {"PESEL", "70070712345"}});
    addRow("Czlonkowie", OtherUnit, 1,
           {{"Nazwisko", "Adamski"}, {"Imie", "Obcy"}, {"Imie_ojca", "Obcy"}, {"PESEL", "99999999999"}});
}

void addEquipment()
{
    // The first equipment row, whose cells everyColumnInOrder and numbersAndDatesStoredAsSuch
    // read, including Norma_zuzycia "0,35", which is exported as the number 0.35.
    addRow("Sprzety", Unit, 11,
           {{"Nazwa", "Jelcz 004"},
            {"Typ", 0},
            {"Model", "GCBA 6/32"},
            {"Nr_inwentarz", "INW-1"},
            {"Nr_silnika", "S-998"},
            {"Nr_rejestracyjny", "KR 12345"},
            {"Data_produkcji", "1998-06-01"},
            {"Stan", "sprawny"},
            {"Przeglad_do", "2025-03-01"},
            {"OC_do", "2025-04-30"},
            {"Rodzaj_paliwa", "ON"},
            {"Norma_zuzycia", "0,35"},
            {"Samochod", ""}});
    // Its Samochod text is the name and registration of the row above, and this is exported as
    // stored.
    addRow("Sprzety", Unit, 12,
           {{"Nazwa", "Pompa"}, {"Typ", 1}, {"Model", "PO-5"}, {"Samochod", "Jelcz 004 - KR 12345"}});
    // Same id 11 as Unit's first row, so only a lookup limited to the unit tells the two apart.
    addRow("Sprzety", OtherUnit, 11, {{"Nazwa", "Obcy"}, {"Nr_silnika", "OBCY"}});
}

// Three actions of the working year, in departure order, out of the area 0, 1 and 2.
void addActions()
{
    // Action 21 fills every exported column: Suma_Godzin 1 and Suma_Minut 30 become "1 godz, 30
    // min", Woda 2.5 becomes the number shown as 2,5, and poza_rejon 0 becomes NIE.
    addRow("Akcje", Unit, 21,
           {{"Rok", Year},
            {"Rodzaj_akcji", "Pożar budynku"},
            {"Nr_ewidencyjny_akcji", "12/2010"},
            {"Data_wyjazdu", "2010-03-05"},
            {"Godz_wyjazdu", "10:00"},
            {"Data_przyjazdu", "2010-03-05"},
            {"Godz_przyjazdu", "11:30"},
            {"Suma_Godzin", 1},
            {"Suma_Minut", 30},
            {"Lokalizacja", "Stodoła"},
            {"Miasto", "Kraków"},
            {"Adres_zdarzenia", "ul. Polna 3"},
            {"Dowodca", "Adamski Adam"},
            {"Uczestnikow", 5},
            {"Sprzetow", 2},
            {"Woda_il", 2.5},
            {"Srodek_il", 0},
            {"Sorbent_il", 10},
            {"Sintan_il", 0.25},
            {"poza_rejon", 0}});
    // Second in departure order; poza_rejon 1 is exported as TAK.
    addRow("Akcje", Unit, 22,
           {{"Rok", Year},
            {"Rodzaj_akcji", "Wypadek drogowy"},
            {"Data_wyjazdu", "2010-04-01"},
            {"Godz_wyjazdu", "08:00"},
            {"Data_przyjazdu", "2010-04-01"},
            {"Godz_przyjazdu", "09:00"},
            {"poza_rejon", 1}});
    // poza_rejon 2 is exported as TAK as well, so in these rows only 0 gives NIE.
    addRow("Akcje", Unit, 23,
           {{"Rok", Year},
            {"Rodzaj_akcji", "Ćwiczenia"},
            {"Data_wyjazdu", "2010-05-01"},
            {"Godz_wyjazdu", "08:00"},
            {"Data_przyjazdu", "2010-05-01"},
            {"Godz_przyjazdu", "09:00"},
            {"poza_rejon", 2}});
    // OtherUnit's action reuses Unit's id 21.
    addRow("Akcje", OtherUnit, 21, {{"Rok", Year}, {"Rodzaj_akcji", "Obca"}, {"Dowodca", "Obcy"}});
}

// Row 1 of a sheet holds the headers; row 0 is the title and the data starts at row 2.
QStringList headerRow(const XlsxSheet& sheet)
{
    QStringList texts;
    for (int c = 0; c < sheet.columnCount(); ++c)
        texts << sheet.cell(1, c).text;
    return texts;
}

// Reads as many columns as the sheet reports, so an empty cell inside that range still appears as
// "".
QStringList dataRow(const XlsxSheet& sheet, int row)
{
    QStringList texts;
    for (int c = 0; c < sheet.columnCount(); ++c)
        texts << sheet.cell(row, c).text;
    return texts;
}

// Widths in column order, compared as a whole list against the expected one.
QList<double> widths(const XlsxSheet& sheet)
{
    QList<double> out;
    for (int c = 0; c < sheet.columnCount(); ++c)
        out << sheet.columnWidth(c);
    return out;
}

// Names of the .xlsx files directly in folder, sorted by name; used to show that a refused or
// failed export left no workbook behind.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
}

// Finds the colour panel by its tooltip among all frames under Panel1, so data rows can name a
// panel by its hint.
QFrame* colourPanel(TF_Kreator_eksportu* w, const QString& hint)
{
    for (QFrame* f : gui::child<QFrame>(w, "Panel1")->findChildren<QFrame*>()) {
        if (f->toolTip() == hint)
            return f;
    }
    // qFatal ends the whole run, so a wrong hint stops every later test; the return only satisfies
    // the signature.
    qFatal("no colour panel %s", qPrintable(hint));
    return nullptr;
}

// Clears every group of the page PC1 currently shows by clicking each of its labels that reads
// Odznacz wszystko; the boxes of the other two pages keep their ticks.
void clearPage(TF_Kreator_eksportu* w)
{
    for (QWidget* page : {gui::child<QWidget>(w, "A_czlonek"), gui::child<QWidget>(w, "A_Sprzet"),
                          gui::child<QWidget>(w, "A_Akcja")}) {
        // Only the page in front is cleared; nothingTickedWarns depends on this.
        if (page != gui::child<QStackedWidget>(w, "PC1")->currentWidget())
            continue;
        for (QLabel* link : page->findChildren<QLabel*>()) {
            if (link->text() == "Odznacz wszystko")
                gui::click(link);
        }
    }
}

} // namespace

// Each private slot is one Qt Test case run between init and cleanup; a slot with a _data partner
// runs once for each row that partner adds.
class TestExportWizard : public QObject, public GuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // the value rules and file names, without a window
    void nipRule_data();
    void nipRule();
    void storedText_data();
    void storedText();
    void newFileNeverOverwrites();

    // the wizard
    void checkBoxesOfEveryField_data();
    void checkBoxesOfEveryField();
    void boldTickedCaptionsAndGroupLinks();
    void namesAndPeselWithBand_data();
    void namesAndPeselWithBand();
    void everyColumnInOrder_data();
    void everyColumnInOrder();
    void numbersAndDatesStoredAsSuch_data();
    void numbersAndDatesStoredAsSuch();
    void outsideAreaCentred();
    void recordOfAnotherUnitOrGoneLeavesCellsEmpty();
    void nothingTickedWarns();
    void noSpreadsheetApplication();
    void databaseErrorKeepsWizardOpen();
    void twoExportsTwoFilesKeptOnClose();

    // opening from the main window
    void emptyListIsRefused_data();
    void emptyListIsRefused();
    void pageButtonsOpenTheirPage_data();
    void pageButtonsOpenTheirPage();

private:
    std::unique_ptr<TForm1> mainWindow(const QString& nip = Unit);
    void loadLists(TForm1& w);
    PageList* listOf(TForm1& w, int page);
    // Opens the wizard on the page of `list` and hands it to `act`.
    void withWizard(TForm1& w, int page, const std::function<void(TF_Kreator_eksportu*)>& act);
    // Exports from the open wizard and reads the file back.
    XlsxSheet exportSheet(TF_Kreator_eksportu* w);
    // Folder the exports land in, as twoExportsTwoFilesKeptOnClose checks; init removes it before
    // each test.
    QString tmpObj() const { return m_folder->file("tmp_obj"); }
};

void TestExportWizard::initTestCase()
{
    // Fixture rows are inserted once for the whole run, so tests that add rows must take them out
    // again, as cleanup does for members from id 50.
    startProgram("export_wizard");
    openDatabases(Hosted);
    addMembers();
    addEquipment();
    addActions();
}

void TestExportWizard::init()
{
    testenv::recordOutside();
    reopenDatabases();
    // Removing the export folder keeps one test's timestamped names apart from an earlier test's
    // files and lets an empty folder show that this test wrote nothing.
    QDir(tmpObj()).removeRecursively();
}

void TestExportWizard::cleanup()
{
    // Rows a test adds itself use ids of 50 and above, so the fixture members with ids 1 to 5
    // survive.
    m_database->exec("DELETE FROM Czlonkowie WHERE id >= 50");
}

std::unique_ptr<TForm1> TestExportWizard::mainWindow(const QString& nip)
{
    auto w = newMainWindow({.startup = Startup::HeldBack});
    state().Polaczono = 1;
    // NIP_ID decides whose rows the lists load: with EmptyUnit every list comes out empty.
    state().NIP_ID = nip;
    state().unitActive = true;
    state().unitName = "OSP Testowa";
    state().accountCaption = UnitName;
    state().Rok_roboczy = Year;
    // Jest_Excel 1 lets an export go ahead; noSpreadsheetApplication sets it to 0 afterwards to
    // get the refusal.
    state().Jest_Excel = 1;
    state().Cz_Add = state().Cz_Edt = state().Cz_Del = 1;
    state().Sp_Add = state().Sp_Edt = state().Sp_Del = 1;
    state().Ak_Add = state().Ak_Edt = state().Ak_Del = 1;
    // Resets the actions kind filter so that Zaladuj_Akcje lists actions of every kind;
    // outsideAreaCentred expects all three.
    w->page<ActionsPage>()->resetKindFilter();
    testenv::recordOutside();
    return w;
}

// The wizard exports the rows these lists hold, so a test must call this before opening it; the
// row order and counts expected later come from here.
void TestExportWizard::loadLists(TForm1& w)
{
    gui::click(w.page<MembersPage>(), "Odswiez_czlonek");
    w.page<EquipmentPage>()->Zaladuj_sprzet(EquipmentList::All);
    w.page<ActionsPage>()->Zaladuj_Akcje(w.progressBar());
    testenv::recordOutside();
}

PageList* TestExportWizard::listOf(TForm1& w, int page)
{
    // Page 0 gives the members list and 1 the equipment list; any other value falls to actions.
    switch (page) {
    case 0:
        return w.page<MembersPage>()->list();
    case 1:
        return w.page<EquipmentPage>()->list();
    default:
        return w.page<ActionsPage>()->list();
    }
}

void TestExportWizard::withWizard(TForm1& w, int page, const std::function<void(TF_Kreator_eksportu*)>& act)
{
    // whileShown runs the opener and calls act while the wizard is up, and QVERIFY fails the test
    // if it reports false. A failed check inside act returns from act only, not from the test.
    QVERIFY(gui::whileShown<TF_Kreator_eksportu>(
        [&] { TF_Kreator_eksportu::openFor(&w, page, listOf(w, page)); }, act));
}

XlsxSheet TestExportWizard::exportSheet(TF_Kreator_eksportu* w)
{
    // Counting the files before the click shows that this one click wrote exactly one workbook.
    const int before = w->exportedFiles().size();
    gui::click(gui::child<QPushButton>(w, "Eksportyuj"));
    if (w->exportedFiles().size() != before + 1)
        qFatal("the export wrote no file");
    return XlsxSheet::read(w->exportedFiles().last());
}

// --- without a window -----------------------------------------------------------------------------

void TestExportWizard::nipRule_data()
{
    // Each row pairs a stored NIP with the cell text expected: only dashes and blanks, or nothing
    // at all, give an empty cell, and the rows with a digit keep their text unchanged.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("cell");
    QTest::newRow("dashes") << "---"
                            << "";
    QTest::newRow("blank mask") << "   -   -  -  "
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("number with dashes") << "123-456-78-90"
                                        << "123-456-78-90";
    // A single digit keeps the whole text, blanks and dashes around it too.
    QTest::newRow("one digit among dashes") << " - 7 - "
                                            << " - 7 - ";
}

void TestExportWizard::nipRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, cell);
    QCOMPARE(export_sheets::nipText(stored), cell);
}

void TestExportWizard::storedText_data()
{
    // Numbers become text with a decimal comma: 2.5 gives 2,5, while 10.0 and 0.0 lose their
    // fraction and give 10 and 0; a null value gives an empty string.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    // Text is not trimmed: the blanks around A-1 stay.
    QTest::newRow("text kept") << QVariant("  A-1 ") << "  A-1 ";
    QTest::newRow("fraction, decimal comma") << QVariant(2.5) << "2,5";
    QTest::newRow("whole amount") << QVariant(10.0) << "10";
    QTest::newRow("zero") << QVariant(0.0) << "0";
}

void TestExportWizard::storedText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(export_sheets::storedText(value), text);
}

void TestExportWizard::newFileNeverOverwrites()
{
    // One fixed moment, so both member names share the timestamp and only a suffix can tell them
    // apart.
    const QDateTime at(QDate(2024, 5, 17), QTime(14, 3, 59));
    const QString first = export_sheets::newFile(tmpObj(), export_sheets::Kind::Members, at);
    // The name is eksport_, the kind, then the date and the time, with dashes in place of colons.
    QCOMPARE(QFileInfo(first).fileName(), QString("eksport_czlonkowie_2024-05-17_14-03-59.xlsx"));
    QFile kept(first);
    // Writing the first file takes its name, which is what forces the suffix below.
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("earlier export");
    kept.close();

    const QString second = export_sheets::newFile(tmpObj(), export_sheets::Kind::Members, at);
    // A second export in the same second gets _2 before the extension instead of replacing the
    // file.
    QCOMPARE(QFileInfo(second).fileName(), QString("eksport_czlonkowie_2024-05-17_14-03-59_2.xlsx"));
    // Each kind has its own prefix, so the actions name needs no suffix even at the same moment.
    const QString actions = export_sheets::newFile(tmpObj(), export_sheets::Kind::Actions, at);
    QCOMPARE(QFileInfo(actions).fileName(), QString("eksport_akcje_2024-05-17_14-03-59.xlsx"));
    // The earlier file still holds its bytes, so newFile left it alone.
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier export"));
}

// --- the wizard -----------------------------------------------------------------------------------

void TestExportWizard::checkBoxesOfEveryField_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("groups");
    // Each entry is objectName=text in the order findChildren returns the boxes, so the list fixes
    // both the captions and their order.
    QTest::addColumn<QList<QStringList>>("boxes"); // per group: "name=caption"
    QTest::newRow("members") << 0 << QStringList{"gr_cz", "gr_kontakt", "gr_sluzba"}
                             << QList<QStringList>{
                                    {"ch_nazwisko=Nazwisko", "ch_Imie=Imię", "ch_imie_ojca=Imię ojca",
                                     "ch_rodzaj=Rodzaj", "ch_grupa=Grupa", "ch_dowod=Nr i seria dowodu",
                                     "ch_data_ur=Urodzony(a)", "ch_miejsce_ur=Miejsce urodzenia",
                                     "ch_pesel=PESEL", "ch_nip=NIP", "ch_legitymacja=Nr legitymacji",
                                     "ch_konto_bank=Konto bankowe"},
                                    {"ch_ulica=Adres", "ch_miasto=Miejscowość", "ch_mail=e-mail",
                                     "ch_tel_kom=Tel. komurkowy", "ch_tel_st=Tel. stacjonarny"},
                                    {"ch_pocz_sl=Rozapoczęcie służby", "ch_funkcja=Funkcja w jedn.",
                                     "ch_bad_lek=B. lekarskie", "ch_bad_psycho=B. psychologiczne",
                                     "ch_zaswiad=Nr zaświadczenia", "ch_prawo_jazdy=Kat. prawa jazdy"}};
    QTest::newRow("equipment") << 1 << QStringList{"gr_sp"}
                               << QList<QStringList>{{"sp_nazwa=Nazwa", "sp_model=Model",
                                                      "sp_id=Identyfikator", "sp_silnik=Nr silnika",
                                                      "sp_rejestracja=Nr rejestracyjny",
                                                      "sp_data_prod=Data produkcji", "sp_stan=Stan",
                                                      "sp_przeglad=Przegląd do...", "sp_oc=Ubezpieczenie OC",
                                                      "sp_paliwo=Rodzaj paliwa", "sp_norma=Norma zużycia",
                                                      "sp_samochod=Zamontowany na..."}};
    QTest::newRow("actions") << 2 << QStringList{"gr_ak"}
                             << QList<QStringList>{
                                    {"ak_nr=Nr ewid. Akcji", "ak_rodzaj=Rodzaj interwencji",
                                     "ak_miejsce=Miejsce zdarzenia", "ak_miasto=Miejscowość",
                                     "ak_adres=Adres zdarzenia", "ak_dowodca=Dowódca",
                                     "ak_wyjazd=Data, godz wyjazdu", "ak_przyjazd=Data, godz przyjazdu",
                                     "ak_godz=Czas trwania", "ak_ilosc_cz=Ilość uczestników",
                                     "ak_ilosc_sp=Ilość sprzętów", "ak_woda=Woda",
                                     "ak_piana=środek pianotwórczy ", "ak_sorbent=Sorbent ",
                                     "ak_sintan=Sintan", "ak_poza_rejonem=Działania poza rejonem"}};
}

void TestExportWizard::checkBoxesOfEveryField()
{
    QFETCH(int, page);
    QFETCH(QStringList, groups);
    QFETCH(QList<QStringList>, boxes);

    // prepare with a null list builds the page without a main window or data.
    TF_Kreator_eksportu w;
    w.prepare(page, nullptr);
    QCOMPARE(w.windowTitle(), QString("Kreator eksportu danych"));
    QCOMPARE(w.size(), QSize(848, 334));
    QWidget* shown = gui::child<QStackedWidget>(&w, "PC1")->currentWidget();
    // Every box of every group starts ticked, and the names and captions must match exactly,
    // spelling included.
    for (int g = 0; g < groups.size(); ++g) {
        auto* group = gui::child<QGroupBox>(shown, groups.at(g));
        QStringList found;
        for (const QCheckBox* box : group->findChildren<QCheckBox*>()) {
            found << box->objectName() + "=" + box->text();
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        }
        QCOMPARE(found, boxes.at(g));
    }
    // Band index 35 is the default before any panel is clicked, and the band box ch1 starts
    // unticked.
    QCOMPARE(w.bandIndex(), 35);
    QVERIFY(!gui::child<QCheckBox>(&w, "ch1")->isChecked());
    QCOMPARE(gui::child<QCheckBox>(&w, "ch1")->text(), QString("Koloruj co drugi wiersz"));

    // Every page has the band's colour panels, shown while the band is ticked.
    gui::click(gui::child<QCheckBox>(&w, "ch1"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(gui::child<QFrame>(&w, "p_czerwony")->isVisible());
    // One screenshot per data tag, so each page gets its own image.
    testenv::screenshot(&w, QStringLiteral("export_wizard_") + QTest::currentDataTag());
}

void TestExportWizard::boldTickedCaptionsAndGroupLinks()
{
    TF_Kreator_eksportu w;
    w.prepare(0, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCheckBox* pesel = gui::child<QCheckBox>(&w, "ch_pesel");
    // Ticked boxes have bold captions; unticking drops the bold at once.
    QVERIFY(pesel->font().bold());
    gui::click(pesel);
    QVERIFY(!pesel->isChecked());
    QVERIFY(!pesel->font().bold());

    // "Odznacz wszystko" of the personal group clears that group only.
    QVERIFY(gui::child<QLabel>(&w, "od_wsz")->font().underline());
    QVERIFY(!gui::child<QLabel>(&w, "od_wsz")->font().bold());
    // Enter and Leave are sent straight to the label, so the hover styling is checked without
    // moving the mouse: bold while hovered, underlined all the time.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(gui::child<QLabel>(&w, "od_wsz"), &enter);
    QVERIFY(gui::child<QLabel>(&w, "od_wsz")->font().bold());
    QVERIFY(gui::child<QLabel>(&w, "od_wsz")->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(gui::child<QLabel>(&w, "od_wsz"), &leave);
    QVERIFY(!gui::child<QLabel>(&w, "od_wsz")->font().bold());
    QVERIFY(gui::child<QLabel>(&w, "od_wsz")->font().underline());

    gui::click(gui::child<QLabel>(&w, "od_wsz"));
    for (const QCheckBox* box : gui::child<QGroupBox>(&w, "gr_cz")->findChildren<QCheckBox*>()) {
        QVERIFY(!box->isChecked());
        QVERIFY(!box->font().bold());
    }
    // ch_mail is in the contact group, which the personal group's link leaves alone, so
    // Zaznaczone_obj is still true.
    QVERIFY(gui::child<QCheckBox>(&w, "ch_mail")->isChecked());
    QVERIFY(w.Zaznaczone_obj());
    gui::click(gui::child<QLabel>(&w, "Label2")); // "Odznacz wszystko" of the contact group
    gui::click(gui::child<QLabel>(&w, "Label4")); // and of the service group
    // Once all three groups on the page are cleared, Zaznaczone_obj turns false.
    QVERIFY(!w.Zaznaczone_obj());
    gui::click(gui::child<QLabel>(&w, "Label3")); // "Zaznacz wszystko" of the service group
    QVERIFY(gui::child<QCheckBox>(&w, "ch_prawo_jazdy")->isChecked());
    QVERIFY(gui::child<QCheckBox>(&w, "ch_prawo_jazdy")->font().bold());
    // Label3 ticks only the service group; the contact group stays cleared.
    QVERIFY(!gui::child<QCheckBox>(&w, "ch_mail")->isChecked());

    // The colour panels show while ch1 is ticked; a click chooses the panel's index.
    QFrame* red = colourPanel(&w, "Kolor wiersza - Czerwony");
    // The panels stay hidden while ch1 is unticked.
    QVERIFY(!red->isVisible());
    gui::click(gui::child<QCheckBox>(&w, "ch1"));
    QVERIFY(red->isVisible());
    // Before any click, p_ziel is the sunken panel.
    QCOMPARE(gui::child<QFrame>(&w, "p_ziel")->frameShadow(), QFrame::Sunken);
    gui::click(red);
    // Clicking the red panel sets index 3, sinks that panel and takes the frame off p_ziel.
    QCOMPARE(w.bandIndex(), 3);
    QCOMPARE(red->frameShadow(), QFrame::Sunken);
    QCOMPARE(gui::child<QFrame>(&w, "p_ziel")->frameShape(), QFrame::NoFrame);
    // Unticking ch1 hides the panels again.
    gui::click(gui::child<QCheckBox>(&w, "ch1"));
    QVERIFY(!red->isVisible());

    // Esc closes.
    QTest::keyClick(gui::child<QCheckBox>(&w, "ch_pesel"), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestExportWizard::namesAndPeselWithBand_data()
{
    QTest::addColumn<bool>("band");
    QTest::addColumn<QString>("panel"); // the hint of the panel clicked, empty for none
    QTest::addColumn<int>("index");
    QTest::addColumn<unsigned>("fill");
    // Each row gives whether the band stays on, the panel clicked, the index expected and the fill
    // of banded rows. The last row unticks ch1 after choosing red, so the index stays 3 but no row
    // is filled.
    QTest::newRow("no colour chosen") << true << "" << 35 << 0xCCFFCCu;
    QTest::newRow("Czerwony") << true << "Kolor wiersza - Czerwony" << 3 << 0xFF0000u;
    QTest::newRow("Szary") << true << "Kolor wiersza - Szary" << 15 << 0xC0C0C0u;
    QTest::newRow("Żółty") << true << "Kolor wiersza - Żółty" << 6 << 0xFFFF00u;
    QTest::newRow("Jasno niebieski") << true << "Kolor wiersza - Jasno niebieski" << 8 << 0x00FFFFu;
    // Clicking Seledynowy gives back index 35 and the same fill as the row with no click.
    QTest::newRow("Seledynowy again") << true << "Kolor wiersza - Seledynowy" << 35 << 0xCCFFCCu;
    QTest::newRow("band off") << false << "Kolor wiersza - Czerwony" << 3 << 0u;
}

void TestExportWizard::namesAndPeselWithBand()
{
    QFETCH(bool, band);
    QFETCH(QString, panel);
    QFETCH(int, index);
    QFETCH(unsigned, fill);

    auto window = mainWindow();
    loadLists(*window);
    withWizard(*window, 0, [&](TF_Kreator_eksportu* w) {
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentWidget(), gui::child<QWidget>(w, "A_czlonek"));
        // Clearing first leaves exactly the two boxes ticked below, so the sheet has two columns.
        clearPage(w);
        gui::click(gui::child<QCheckBox>(w, "ch_nazwisko"));
        gui::click(gui::child<QCheckBox>(w, "ch_pesel"));
        gui::click(gui::child<QCheckBox>(w, "ch1"));
        if (!panel.isEmpty())
            gui::click(colourPanel(w, panel));
        if (!band)
            gui::click(gui::child<QCheckBox>(w, "ch1"));
        QCOMPARE(w->bandIndex(), index);
        const XlsxSheet sheet = exportSheet(w);

        // The title sits in row 0, column 0, bold italic at size 12, and ends with accountCaption
        // after a dash.
        const XlsxCell title = sheet.cell(0, 0);
        QCOMPARE(title.text, QString("Członkowie: Kestrov Lumenta - Gmina Żółkiewka"));
        QVERIFY(title.bold && title.italic);
        QCOMPARE(title.size, 12.0);
        QCOMPARE(headerRow(sheet), (QStringList{"Nazwisko", "PESEL"}));
        for (int c = 0; c < 2; ++c) {
            const XlsxCell h = sheet.cell(1, c);
            QVERIFY(h.bold && h.border && h.wrap);
            QCOMPARE(h.size, 11.0);
            QCOMPARE(h.fill, 0xC0C0C0u);
            QCOMPARE(sheet.columnWidth(c), 20.0);
        }
        // Adamski's PESEL is his unit's, not that of the other unit's member with his id.
        const QList<QStringList> expected{{"Adamski", "80010112345"},
                                          {"Bąk", "85050554321"},
                                          {"Cieślak", "90090912345"},
                                          {"Dudek", "95121298765"},
                                          {"Ember", "70070712345"}};
        QCOMPARE(sheet.rowCount(), 2 + expected.size());
        QCOMPARE(sheet.columnCount(), 2);
        for (int i = 0; i < expected.size(); ++i) {
            const int row = 2 + i;
            QCOMPARE(dataRow(sheet, row), expected.at(i));
            // Sheet rows 4 and 6 (0-based 3 and 5) carry the band; 3, 5 and 7 none.
            const unsigned wanted = (row + 1) % 2 == 0 ? fill : 0u;
            for (int c = 0; c < 2; ++c) {
                QCOMPARE(sheet.cell(row, c).fill, wanted);
                QVERIFY(!sheet.cell(row, c).bold);
            }
        }
        // After the export the progress bar is back at 0 and the wizard stays open for another
        // export.
        QCOMPARE(gui::child<QProgressBar>(w, "Pasek")->value(), 0);
        QVERIFY(w->isVisible());
    });
    // A successful export shows no message box and opens its file once with the verb open.
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(Launcher::calls().size(), 1);
    QCOMPARE(Launcher::calls().first().verb, QString("open"));
}

void TestExportWizard::everyColumnInOrder_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<QStringList>("firstRow");

    QTest::newRow("members")
        << 0 << "Członkowie: Kestrov Lumenta - Gmina Żółkiewka"
        << QStringList{"Nazwisko",
                       "Imię",
                       "Imię ojca",
                       "Rodzaj członka",
                       "Grupa",
                       "Nr i seria dowodu",
                       "Urodzony(a)",
                       "Miejsce urodzenia",
                       "PESEL",
                       "NIP",
                       "Nr. Legitymacji",
                       "Konto bankowe",
                       "Adres",
                       "Miejscowość",
                       "e-mail",
                       "Tel. komurkowy",
                       "Tel. Stacjonarny",
                       "Pocz. służby",
                       "Funkcja w jednostce",
                       "Data bad. lek.",
                       "Data bad. psycho.",
                       "Nr zaświadczenia",
                       "Kat. prawa jazdy"}
        << QList<double>{20, 20, 20, 20, 10, 20, 11, 20, 20, 20, 20, 25,
                         20, 25, 25, 15, 15, 11, 25, 11, 11, 15, 11}
        << QStringList{"Adamski",    "Adam",         "Jan",         "Członek czynny", "Mężczyzna",
                       "ABC123456",  "1980-01-01",   "Kraków",      "80010112345",    "",
                       "17",         "12 3456 7890", "ul. Długa 5", "30-001 Kraków",  "adam@osp.pl",
                       "600100200",  "12 2223344",   "2001-05-01",  "Naczelnik",      "2024-01-15",
                       "2023-02-20", "Z/12",         "B, C"};
    QTest::newRow("equipment") << 1 << "Zarejestrowane sprzęty: Kestrov Lumenta - Gmina Żółkiewka"
                               << QStringList{"Nazwa",
                                              "Model",
                                              "Nr inwentarzowy",
                                              "Nr silnika",
                                              "Nr rejestracyjny",
                                              "D. produkcji",
                                              "Stan",
                                              "Przegląd",
                                              "Ubezpieczenie OC",
                                              "Rodzaj pliwa",
                                              "Norma zużycia",
                                              "Zamontowany na..."}
                               << QList<double>{30, 25, 15, 20, 15, 12, 20, 11, 11, 15, 15, 20}
                               << QStringList{"Jelcz 004",  "GCBA 6/32",  "INW-1",   "S-998",
                                              "KR 12345",   "1998-06-01", "sprawny", "2025-03-01",
                                              "2025-04-30", "ON",         "0,35",    ""};
    QTest::newRow("actions") << 2 << "Akcje-Wyjazdy: Kestrov Lumenta - Gmina Żółkiewka"
                             << QStringList{"Nr ewid. akcji",
                                            "Rodzaj interwencji",
                                            "Miejsce zdarzenia",
                                            "Miejscowość",
                                            "Adres zdarzenia",
                                            "Dowódca",
                                            "Data godz. wyjazdu",
                                            "Data godz. przyjazdu",
                                            "Ilość godz.",
                                            "Ilość członków",
                                            "Ilość sprzętów",
                                            "Woda",
                                            "Środek pianotwórczy",
                                            "Sorbent",
                                            "Sintan",
                                            "Działania poza rejonem"}
                             << QList<double>{15, 30, 25, 20, 25, 20, 15, 15, 13, 10, 15, 10, 10, 10, 10, 10}
                             // The town and the address as the list shows them: in capitals.
                             << QStringList{"12/2010",
                                            "Pożar budynku",
                                            "Stodoła",
                                            "KRAKÓW",
                                            "UL. POLNA 3",
                                            "Adamski Adam",
                                            "2010-03-05; 10:00",
                                            "2010-03-05; 11:30",
                                            "1 godz, 30 min",
                                            "5",
                                            "2",
                                            "2,5",
                                            "0",
                                            "10",
                                            "0,25",
                                            "NIE"};
}

void TestExportWizard::everyColumnInOrder()
{
    QFETCH(int, page);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(QList<double>, widths);
    QFETCH(QStringList, firstRow);

    auto window = mainWindow();
    loadLists(*window);
    // The wizard writes one data row per list row, so the list count plus the title and header
    // rows gives the expected row count.
    const int listed = listOf(*window, page)->rowCount();
    QVERIFY(listed >= 2);
    withWizard(*window, page, [&](TF_Kreator_eksportu* w) {
        // PC1's index matches the page number passed to openFor.
        QCOMPARE(gui::child<QStackedWidget>(w, "PC1")->currentIndex(), page);
        // No box is cleared here, so every column of the page is exported in the order of the
        // headers below.
        const XlsxSheet sheet = exportSheet(w);
        QCOMPARE(sheet.cell(0, 0).text, title);
        QCOMPARE(headerRow(sheet), headers);
        QCOMPARE(::widths(sheet), widths);
        QCOMPARE(dataRow(sheet, 2), firstRow);
        QCOMPARE(sheet.rowCount(), 2 + listed);
        // The progress bar's maximum is the number of list rows.
        QCOMPARE(gui::child<QProgressBar>(w, "Pasek")->maximum(), listed);
    });
}

void TestExportWizard::numbersAndDatesStoredAsSuch_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("header"); // the column, read in the first data row
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value"); // the number, the date or the text stored
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    // Adds a row for a column expected as text in the General format, shown as stored; the header
    // doubles as the row tag.
    const auto text = [](int page, const char* header, const QString& cell) {
        QTest::newRow(header) << page << QString(header) << "text" << QVariant(cell) << "General" << cell;
    };
    QTest::newRow("Urodzony(a)") << 0 << "Urodzony(a)"
                                 << "date" << QVariant(QDate(1980, 1, 1)) << "yyyy-mm-dd"
                                 << "1980-01-01";
    QTest::newRow("Data bad. lek.") << 0 << "Data bad. lek."
                                    << "date" << QVariant(QDate(2024, 1, 15)) << "yyyy-mm-dd"
                                    << "2024-01-15";
    text(0, "PESEL", "80010112345");
    text(0, "Tel. komurkowy", "600100200");
    text(0, "Tel. Stacjonarny", "12 2223344");
    text(0, "Konto bankowe", "12 3456 7890");
    text(0, "Miejscowość", "30-001 Kraków");
    // A card's number is a name, not an amount, however few its digits.
    text(0, "Nr. Legitymacji", "17");
    QTest::newRow("D. produkcji") << 1 << "D. produkcji"
                                  << "date" << QVariant(QDate(1998, 6, 1)) << "yyyy-mm-dd"
                                  << "1998-06-01";
    // In these rows the format has as many decimals as the value: 0.35 and 0.25 get 0.00, 2.5 gets
    // 0.0 and 5 gets 0.
    QTest::newRow("Norma zużycia") << 1 << "Norma zużycia"
                                   << "number" << QVariant(0.35) << "0.00"
                                   << "0,35";
    text(1, "Nr inwentarzowy", "INW-1");
    QTest::newRow("Woda") << 2 << "Woda"
                          << "number" << QVariant(2.5) << "0.0"
                          << "2,5";
    QTest::newRow("Sintan") << 2 << "Sintan"
                            << "number" << QVariant(0.25) << "0.00"
                            << "0,25";
    QTest::newRow("Ilość członków") << 2 << "Ilość członków"
                                    << "number" << QVariant(5.0) << "0"
                                    << "5";
    text(2, "Nr ewid. akcji", "12/2010");
    text(2, "Data godz. wyjazdu", "2010-03-05; 10:00");
}

void TestExportWizard::numbersAndDatesStoredAsSuch()
{
    QFETCH(int, page);
    QFETCH(QString, header);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);

    auto window = mainWindow();
    loadLists(*window);
    withWizard(*window, page, [&](TF_Kreator_eksportu* w) {
        const XlsxSheet sheet = exportSheet(w);
        // Columns are found by header text, so these rows do not depend on column positions; -1
        // means the header is absent.
        const int column = int(headerRow(sheet).indexOf(header));
        QVERIFY(column >= 0);
        const XlsxCell cell = sheet.cell(2, column);
        QCOMPARE(cell.typeName(), type);
        QCOMPARE(cell.numberFormat, format);
        QCOMPARE(cell.text, shown);
        // The stored value is compared by its type: the number, the date, or else the text again.
        if (type == "number")
            QCOMPARE(cell.number, value.toDouble());
        else if (type == "date")
            QCOMPARE(cell.date, value.toDate());
        else
            QCOMPARE(cell.text, value.toString());
    });
}

void TestExportWizard::outsideAreaCentred()
{
    auto window = mainWindow();
    loadLists(*window);
    withWizard(*window, 2, [&](TF_Kreator_eksportu* w) {
        // Label7 clears the actions page, so only the two boxes ticked next are exported.
        gui::click(gui::child<QLabel>(w, "Label7")); // "Odznacz wszystko"
        gui::click(gui::child<QCheckBox>(w, "ak_rodzaj"));
        gui::click(gui::child<QCheckBox>(w, "ak_poza_rejonem"));
        const XlsxSheet sheet = exportSheet(w);
        QCOMPARE(headerRow(sheet), (QStringList{"Rodzaj interwencji", "Działania poza rejonem"}));
        // Only the poza_rejon column is centred, header and data alike; the other column has no
        // alignment set.
        QCOMPARE(sheet.cell(1, 0).align, QString());
        QCOMPARE(sheet.cell(1, 1).align, QString("center"));
        // poza_rejon 0, 1 and 2 in departure order.
        QCOMPARE(dataRow(sheet, 2), (QStringList{"Pożar budynku", "NIE"}));
        QCOMPARE(dataRow(sheet, 3), (QStringList{"Wypadek drogowy", "TAK"}));
        QCOMPARE(dataRow(sheet, 4), (QStringList{"Ćwiczenia", "TAK"}));
        for (int row = 2; row <= 4; ++row) {
            QCOMPARE(sheet.cell(row, 1).align, QString("center"));
            QCOMPARE(sheet.cell(row, 0).align, QString());
        }
    });
}

void TestExportWizard::recordOfAnotherUnitOrGoneLeavesCellsEmpty()
{
    // Id 50 is at cleanup's limit, so this member is also removed if the test stops before its own
    // delete.
    addRow("Czlonkowie", Unit, 50, {{"Nazwisko", "Zabłocki"}, {"Imie", "Zenon"}, {"PESEL", "60060612345"}});
    auto window = mainWindow();
    loadLists(*window);
    PageList* list = listOf(*window, 0);
    // Zabłocki sorts last, so the new member is the list's final row.
    QCOMPARE(list->text(list->rowCount() - 1, 1).toString(), QString("Zabłocki"));
    // The record goes after the list was loaded; its row stays in the list.
    m_database->exec("DELETE FROM Czlonkowie WHERE NIP_ID='1111111111' AND id=50");
    withWizard(*window, 0, [&](TF_Kreator_eksportu* w) {
        clearPage(w);
        // The sheet follows the page's column order, not the click order: Nazwisko, Imię, PESEL,
        // NIP, then Miejscowość.
        for (QCheckBox* box : {gui::child<QCheckBox>(w, "ch_nazwisko"), gui::child<QCheckBox>(w, "ch_Imie"),
                               gui::child<QCheckBox>(w, "ch_pesel"), gui::child<QCheckBox>(w, "ch_miasto"),
                               gui::child<QCheckBox>(w, "ch_nip")})
            gui::click(box);
        const XlsxSheet sheet = exportSheet(w);
        // Adamski's NIP of dashes and blanks gives an empty cell, and his Kod and Miasto are
        // joined by a blank.
        QCOMPARE(dataRow(sheet, 2), (QStringList{"Adamski", "Adam", "80010112345", "", "30-001 Kraków"}));
        // NIP as stored, dashes included.
        QCOMPARE(dataRow(sheet, 3), (QStringList{"Bąk", "Barbara", "85050554321", "123-456-78-90", " "}));
        // Nazwisko and Imię still come out for the row whose record is gone, while PESEL, NIP and
        // Miejscowość are empty.
        QCOMPARE(dataRow(sheet, 2 + list->rowCount() - 1), (QStringList{"Zabłocki", "Zenon", "", "", ""}));
    });
}

void TestExportWizard::nothingTickedWarns()
{
    auto window = mainWindow();
    loadLists(*window);
    withWizard(*window, 0, [&](TF_Kreator_eksportu* w) {
        // The equipment page's boxes stay ticked: only the page shown counts.
        clearPage(w);
        QVERIFY(gui::child<QCheckBox>(w, "sp_nazwa")->isChecked());
        // With nothing ticked on the shown page, the export is refused with one warning; the
        // wizard stays open and writes no file.
        gui::click(gui::child<QPushButton>(w, "Eksportyuj"));
        QVERIFY(w->isVisible());
        QVERIFY(w->exportedFiles().isEmpty());
    });
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown s = Dialogs::shown().first();
    QCOMPARE(s.icon, QMessageBox::Warning);
    QCOMPARE(s.caption, QString("Nie zaznaczono elementów"));
    QCOMPARE(s.text, QString("Nie zaznaczono żadnych elementów do eksportu"));
    QVERIFY(filesIn(tmpObj()).isEmpty());
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportWizard::noSpreadsheetApplication()
{
    auto window = mainWindow();
    loadLists(*window);
    // Set after the main window is built, because mainWindow sets Jest_Excel to 1.
    state().Jest_Excel = 0;
    withWizard(*window, 1, [&](TF_Kreator_eksportu* w) {
        // Every box is still ticked, so Jest_Excel 0 is the only reason for the refusal.
        gui::click(gui::child<QPushButton>(w, "Eksportyuj"));
        QVERIFY(w->isVisible());
        QVERIFY(w->exportedFiles().isEmpty());
    });
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown s = Dialogs::shown().first();
    QCOMPARE(s.icon, QMessageBox::Critical);
    QCOMPARE(s.caption, QString("Brak aplikacji..."));
    QCOMPARE(s.text,
             QString("Nie możesz eksportować danych!\r\nNie masz zainstalowanej aplikacji Microsoft Excel"));
    QVERIFY(filesIn(tmpObj()).isEmpty());
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportWizard::databaseErrorKeepsWizardOpen()
{
    auto window = mainWindow();
    loadLists(*window);
    // Renaming the table makes the export's query fail. It is renamed back right after the wizard
    // closes and before any check can end the test, so later tests still find Sprzety.
    m_database->exec("RENAME TABLE Sprzety TO Sprzety_gone");
    withWizard(*window, 1, [&](TF_Kreator_eksportu* w) {
        gui::click(gui::child<QPushButton>(w, "Eksportyuj"));
        QVERIFY(w->isVisible());
        QVERIFY(w->exportedFiles().isEmpty());
        // The boxes keep their ticks after the failure.
        QVERIFY(gui::child<QCheckBox>(w, "sp_stan")->isChecked());
    });
    m_database->exec("RENAME TABLE Sprzety_gone TO Sprzety");
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
    // The message text names the table the export could not read.
    QVERIFY2(Dialogs::shown().first().text.contains("Sprzety"), qPrintable(Dialogs::shown().first().text));
    // The file begun for the export is gone, nothing was opened.
    QVERIFY(filesIn(tmpObj()).isEmpty());
    QVERIFY(Launcher::calls().isEmpty());
}

void TestExportWizard::twoExportsTwoFilesKeptOnClose()
{
    auto window = mainWindow();
    loadLists(*window);
    QStringList files;
    withWizard(*window, 2, [&](TF_Kreator_eksportu* w) {
        // The first export uses the page's default of every box ticked, which gives 16 columns.
        exportSheet(w);
        gui::click(gui::child<QLabel>(w, "Label7"));
        gui::click(gui::child<QCheckBox>(w, "ak_nr"));
        exportSheet(w);
        files = w->exportedFiles();
        // Closing hides the wizard, but the files it wrote stay on disk.
        gui::click(gui::child<QPushButton>(w, "Zamknij"));
        QVERIFY(!w->isVisible());
    });
    QCOMPARE(files.size(), 2);
    QVERIFY(files.at(0) != files.at(1));
    // Both workbooks are written straight into tmp_obj.
    QCOMPARE(QFileInfo(files.at(0)).absolutePath(), QFileInfo(tmpObj()).absoluteFilePath());
    QVERIFY(QFileInfo(files.at(0)).fileName().startsWith("eksport_akcje_"));
    // Both workbooks stay after the wizard closed, each with its own columns.
    QCOMPARE(XlsxSheet::read(files.at(0)).columnCount(), 16);
    QCOMPARE(headerRow(XlsxSheet::read(files.at(1))), QStringList{"Nr ewid. akcji"});
    // Each export is opened once, in export order, by the file URL of its own workbook.
    QCOMPARE(Launcher::calls().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(Launcher::calls().at(i).verb, QString("open"));
        QCOMPARE(Launcher::calls().at(i).target, QUrl::fromLocalFile(files.at(i)).toString());
    }
}

// --- opening from the main window -----------------------------------------------------------------

void TestExportWizard::emptyListIsRefused_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("members") << "kreator_eksportu_cz";
    QTest::newRow("equipment") << "kreator_eksportu_sp";
    QTest::newRow("actions") << "Kreator_eksportu";
}

void TestExportWizard::emptyListIsRefused()
{
    QFETCH(QString, action);
    // EmptyUnit's lists are empty, so each main window action must refuse before a wizard appears.
    auto window = mainWindow(EmptyUnit);
    loadLists(*window);
    // NextModal watches for the next wizard; shown() being false below means none was opened.
    auto next = gui::NextModal::of<TF_Kreator_eksportu>([](TF_Kreator_eksportu*) {});
    gui::click(window.get(), action);
    QVERIFY(!next->shown());
    QCOMPARE(Dialogs::shown().size(), 1);
    const Dialogs::Shown s = Dialogs::shown().first();
    QCOMPARE(s.icon, QMessageBox::Information);
    QCOMPARE(s.caption, QString("Brak danych..."));
    QCOMPARE(s.text, QString("Nie ma czego eksportować. Lista jest pusta"));
}

void TestExportWizard::pageButtonsOpenTheirPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("firstCell"); // the first data row's first cell
    QTest::newRow("members") << "kreator_eksportu_cz" << 0 << "Adamski";
    QTest::newRow("equipment") << "kreator_eksportu_sp" << 1 << "Jelcz 004";
    QTest::newRow("actions") << "Kreator_eksportu" << 2 << "12/2010";
}

void TestExportWizard::pageButtonsOpenTheirPage()
{
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(QString, firstCell);
    auto window = mainWindow();
    loadLists(*window);
    const QStringList pages{"A_czlonek", "A_Sprzet", "A_Akcja"};
    QString shown;
    QString cell;
    // Opens through the main window's action, so the wizard's parent must be that window.
    QVERIFY(gui::whileShown<TF_Kreator_eksportu>(
        [&] { gui::click(window.get(), action); },
        [&](TF_Kreator_eksportu* w) {
            shown = gui::child<QStackedWidget>(w, "PC1")->currentWidget()->objectName();
            QCOMPARE(w->parentWidget(), window.get());
            // The first data cell tells the pages apart: the Nazwisko, Nazwa or
            // Nr_ewidencyjny_akcji value of the first row.
            cell = exportSheet(w).cell(2, 0).text;
        }));
    // Values are copied out of the lambda and compared after it, so a mismatch is reported outside
    // whileShown.
    QCOMPARE(shown, pages.at(page));
    QCOMPARE(cell, firstCell);
    QVERIFY(Dialogs::shown().isEmpty());
}

// QTEST_MAIN builds the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestExportWizard)
#include "tst_export_wizard.moc"
