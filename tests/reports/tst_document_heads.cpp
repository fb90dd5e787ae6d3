// Every document whose table can run onto a further page, written by its own generator with rows
// enough for several pages, printed by the real Imprimo into a PDF and read back page by page with
// pdftotext: each row is printed once, and every page that carries rows of the table starts them under
// the table's caption row (and, where the table has one, its heading or its section's name).

#include "ActionReport.h"
#include "AnnualDocuments.h"
#include "CompetitionStore.h"
#include "DatabaseTestBase.h"
#include "Documents.h"
#include "EquipmentCard.h"
#include "EquivalentRequest.h"
#include "Imprimo.h"
#include "ListExport.h"
#include "MemberSheet.h"
#include "ReportPrintouts.h"
#include "Reports.h"
#include "WorkingState.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Handed as the footer to most builders below (the list printout is built without it), so those
// pages end with the same fixed line on every run.
const QString Footer = QStringLiteral("<div align=right><font size=1>Wydrukowano: 2024-12-31</font></div>");
// The NIP_ID that every seeded row carries and that the working state is set to, so reports built
// for this unit read exactly the fixture rows.
const QString Unit = QStringLiteral("7770004646");
// Rows per long table: enough to run each table past one page, which everyPageHasItsCaptions
// checks with pagesWithRows > 1; the list printout and the one-member report use twice as many
// (140).
constexpr int Rows = 70;

// One value per printed document; bytesOf turns each into the bytes handed to Imprimo.
// AnnualSummary and GeneralReport each serve several data rows, each row checking a different
// table of the same document through its own row stem.
enum class Document {
    AllowanceRequest,
    TimeAccounting,
    ActionParticipants,
    ActionEquipment,
    EquipmentRepairs,
    EquipmentMounted,
    MemberSheet,
    CompetitionSheet,
    ListPrintout,
    ReportDecorations,
    ReportTrainings,
    ReportDues,
    ReportPersonalEquipment,
    ReportOneMember,
    AnnualSummary,
    GeneralReport,
};

// "Strażak007": the n-th row's own word, found once in the whole document.
QString marked(const QString& stem, int n)
{
    // Pads the number to three digits: marked("Kurs", 7) is "Kurs007" and marked("Kurs", 70) is
    // "Kurs070", which the tests' `\d{3}` patterns match; the largest count used here is 140,
    // still three digits.
    return stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Every row is alike but for its marked name. The data rows read an amount of 123456 as "1
// 234,56", and 70 such rows total 8641920, read as "86 419,20"; settlementTotalStaysWhole passes
// 11 rows at 9322 instead.
equivalent::Request allowanceRequest(equivalent::Variant variant, int rows = Rows, qint64 amount = 123456)
{
    equivalent::Request r;
    r.variant = variant;
    r.unitHeader = true;
    r.amounts = true;
    r.unitName = QStringLiteral("OSP Żółkiewka");
    r.unitAddress = QStringLiteral("ul. Lubelska 3");
    r.unitPostalCode = QStringLiteral("22-335");
    r.unitTown = QStringLiteral("Żółkiewka");
    r.recordNumber = QStringLiteral("12/2024");
    r.actionKind = QStringLiteral("Pożar");
    r.town = QStringLiteral("Żółkiewka");
    r.departure = QStringLiteral("2024-03-10");
    r.arrival = QStringLiteral("2024-03-10");
    r.period = QStringLiteral("STYCZEŃ 2024");
    // Counts from 1, so the first row's word is "Strażak001", the one headingStaysWithWhatItHeads
    // looks for.
    for (int i = 1; i <= rows; ++i) {
        equivalent::Row row;
        row.name = marked(QStringLiteral("Strażak"), i) + QStringLiteral(" Jan");
        row.account = QStringLiteral("12 3456 7890 1234 5678 9012 3456");
        row.fatherName = QStringLiteral("Piotr");
        row.birthDate = QStringLiteral("1980-01-01");
        row.hours = 4;
        row.minutes = 35;
        row.callouts = 2;
        row.amount = amount;
        r.rows.append(row);
    }
    return r;
}

// `participants` true fills only the participants list and false only the equipment list, so each
// of the two action documents has a single long table.
action_report::Report actionReport(bool participants)
{
    action_report::Report r;
    r.departureDate = QStringLiteral("2024-03-10");
    r.departureTime = QStringLiteral("10:05");
    r.arrivalDate = QStringLiteral("2024-03-10");
    r.arrivalTime = QStringLiteral("14:40");
    r.number = QStringLiteral("12/2024");
    r.kind = QStringLiteral("Pożar");
    r.town = QStringLiteral("Żółkiewka");
    for (int i = 1; i <= Rows; ++i) {
        if (participants) {
            ParticipantRow p;
            p.name = marked(QStringLiteral("Strażak"), i) + QStringLiteral(" Jan");
            p.born = QStringLiteral("1980-01-01");
            p.function = QStringLiteral("Ratownik");
            p.vehicle = QStringLiteral("Jelcz");
            r.participants.append(p);
        } else {
            ActionEquipmentRow e;
            e.name = marked(QStringLiteral("Pompa"), i);
            e.type = QStringLiteral("Sprzęt silnikowy");
            e.model = QStringLiteral("Niagara");
            r.equipment.append(e);
        }
    }
    return r;
}

// `repairs` true fills only the repairs and false only the mounted equipment. Each repair costs
// 123456, read as "1 234,56", and 70 of them total "86 419,20" in the data row.
QStringList equipmentCard(bool repairs)
{
    equipment_card::Card c;
    c.item.Typ = 0;
    c.item.Nazwa = QStringLiteral("Jelcz GBA 2,5/16");
    c.item.Nr_rejestracyjny = QStringLiteral("LKS 12345");
    for (int i = 1; i <= Rows; ++i) {
        if (repairs) {
            Naprawa n;
            n.Data_rej = QStringLiteral("2024-01-10");
            n.Rodzaj = marked(QStringLiteral("Wymiana"), i);
            n.Koszt = 123456;
            c.repairs.append(n);
        } else {
            c.mounted.append({marked(QStringLiteral("Motopiła"), i), QStringLiteral("MS 462"), 1, 1});
        }
    }
    // Returns only the card's body lines; bytesOf wraps them with the card's file name and the
    // footer.
    return equipment_card::body(c);
}

// Only the trainings are filled, so the trainings table is the sheet's one long table.
QStringList memberSheet()
{
    member_sheet::Fields f;
    f.nazwisko = QStringLiteral("Nowak");
    f.Imie = QStringLiteral("Jan");
    member_sheet::Records r;
    for (int i = 1; i <= Rows; ++i)
        r.trainings.append({marked(QStringLiteral("Kurs"), i), QStringLiteral("2024-02-01"), QString()});
    return member_sheet::body(f, r);
}

QStringList competitionSheet()
{
    competition::Sheet s;
    s.date = QStringLiteral("2024-06-10");
    s.town = QStringLiteral("Żółkiewka");
    for (int i = 1; i <= Rows; ++i)
        s.participants.append(
            {marked(QStringLiteral("Strażak"), i) + QStringLiteral(" Jan"), QStringLiteral("1980-01-01")});
    // Body lines only, wrapped by bytesOf under the name "zawody.htm".
    return competition::sheetBody(s);
}

// Three columns and 140 rows, the expected captions being the first and third column titles and
// the amount "1 060,00" checked as unbroken.
QStringList listPrintout()
{
    ListTable t;
    t.columns = {{QStringLiteral("Nazwisko"), Qt::AlignLeft, 140},
                 {QStringLiteral("Imię"), Qt::AlignLeft, 100},
                 {QStringLiteral("Składka"), Qt::AlignRight, 60}};
    for (int i = 1; i <= Rows * 2; ++i)
        t.rows.append(
            {marked(QStringLiteral("Strażak"), i), QStringLiteral("Jan"), QStringLiteral("1 060,00")});
    // Takes only the generated lines; bytesOf encodes them as they stand, with no footer added.
    return ListExport::html(t, QStringLiteral("Lista członków"), true).lines;
}

// Waits up to 60 seconds and returns whatever pdftotext wrote to standard output by then; the exit
// status is not checked, so a failed run shows up as empty or short text to the caller.
QString pdfToText(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Lets QTest::addColumn and QFETCH carry Document and equivalent::Variant as data-row values.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(equivalent::Variant)

class TestDocumentHeads : public QObject, public DatabaseTestBase
{
    Q_OBJECT
private slots:
    // Starts the program and seeds the database once for all test functions below.
    void initTestCase();
    void cleanupTestCase() { finishProgram(); }
    void everyPageHasItsCaptions_data();
    void everyPageHasItsCaptions();
    void settlementTotalStaysWhole_data();
    void settlementTotalStaysWhole();
    void headingStaysWithWhatItHeads_data();
    void headingStaysWithWhatItHeads();
    void totalStaysWithItsGroup_data();
    void totalStaysWithItsGroup();
    void sectionTotalStaysWithItsSection();
    void printJobCarriesTheDocumentsName_data();
    void printJobCarriesTheDocumentsName();

private:
    // Builds the bytes of one document, either from the seeded database (reports, annual
    // documents) or from fixtures built in memory.
    QByteArray bytesOf(Document document);
    // The document printed by the real Imprimo as the program hands it on, read back by pdftotext with
    // its no-break spaces read as blanks; empty when it could not be printed.
    QString printed(const QByteArray& bytes, const QStringList& codes);
    // No page begins with `totalText` before a row (a text matching `row`) of its own.
    void beginsWithNoTotal(const QStringList& pages, const QRegularExpression& row, const QString& totalText);
};

void TestDocumentHeads::initTestCase()
{
    // Each call to the program's start must be paired with finishProgram, done in cleanupTestCase.
    startProgram(QStringLiteral("document_heads"));
    openDatabases(Hosted);
    // Report building reads rows for the working state's unit, which must match the NIP_ID put
    // into every inserted row.
    state().NIP_ID = Unit;
    // Each list collects one VALUES tuple per row, joined below into a single multi-row INSERT per
    // table.
    QStringList members, decorations, trainings, dues, equipment, actions, vehicles, kinds, callouts;
    // Member i gets id i, and every decoration, training, due and equipment row below uses i as
    // id_czlonek, so each member owns exactly one of each.
    for (int i = 1; i <= Rows; ++i) {
        // The Funkcja column holds "Naczelnik" words, which the general report's new-members table
        // is checked for.
        members << QStringLiteral("('%1', %2, '%3', 'Jan', 2024, 'Czynny', '%4')")
                       .arg(Unit)
                       .arg(i)
                       .arg(marked(QStringLiteral("Strażak"), i), marked(QStringLiteral("Naczelnik"), i));
        decorations << QStringLiteral("('%1', %2, '%3', '2024-05-01', '2024')")
                           .arg(Unit)
                           .arg(i)
                           .arg(marked(QStringLiteral("Medal"), i));
        trainings << QStringLiteral("('%1', %2, '%3', 0, 'zdany', '2024-02-01', '2024')")
                         .arg(Unit)
                         .arg(i)
                         .arg(marked(QStringLiteral("Kurs"), i));
        dues << QStringLiteral("('%1', %2, '%3', 1060.00, '2024-01-01', '2024')")
                    .arg(Unit)
                    .arg(i)
                    .arg(marked(QStringLiteral("Roczna"), i));
        equipment << QStringLiteral("('%1', %2, '%3', 1, '2024-04-01', '2024')")
                         .arg(Unit)
                         .arg(i)
                         .arg(marked(QStringLiteral("Hełm"), i));
        // Actions 1 to 70 are all of the kind "Ćwiczenia", the only kind the annual summary asks
        // for, each with its own marked location "Miejsce".
        actions << QStringLiteral("('%1', %2, '2024', 'Ćwiczenia', '%3', 'Gdańsk', 'Leśna 1', '2024-03-01', "
                                  "'10:00', 1, 0)")
                       .arg(Unit)
                       .arg(i)
                       .arg(marked(QStringLiteral("Miejsce"), i));
        // Vehicles carry "Jelcz" words, checked in the annual summary's equipment table.
        vehicles << QStringLiteral("('%1', %2, '%3', 'GBA')")
                        .arg(Unit)
                        .arg(i)
                        .arg(marked(QStringLiteral("Jelcz"), i));
        // Kinds and callouts of their own, for the general report's counts.
        kinds << QStringLiteral("('%1', %2, '2024', '%3', '2024-04-01', '10:00')")
                     .arg(Unit)
                     .arg(Rows + i)
                     .arg(marked(QStringLiteral("Pożar"), i));
        // Callouts use ids Rows + i (71 to 140), tying each to the second batch of actions, whose
        // ids are offset the same way so they do not clash with actions 1 to 70 in the same table.
        callouts << QStringLiteral("('%1', %2, '%3', '2024')")
                        .arg(Unit)
                        .arg(Rows + i)
                        .arg(marked(QStringLiteral("Kowalski"), i) + QStringLiteral(" Adam"));
    }
    // The result of exec is not checked; a failed insert surfaces later as a table without rows or
    // with too few pages.
    m_database->exec("INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Rok, Rodzaj, Funkcja) VALUES " +
                     members.join(','));
    m_database->exec(
        "INSERT INTO Czlonek_Odznaczenia (NIP_ID, id_czlonek, Typ_odznaczenia, Data_odznaczenia, "
        "Rok) VALUES " +
        decorations.join(','));
    m_database->exec(
        "INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Typ_szkolenia, id_typ_szkolenia, Wynik, "
        "Data_szkolenia, Rok) VALUES " +
        trainings.join(','));
    m_database->exec(
        "INSERT INTO Czlonek_Skladki (NIP_ID, id_czlonek, Typ, Kwota, Data_skladki, Rok) VALUES " +
        dues.join(','));
    m_database->exec("INSERT INTO Czlonek_Wyposazenie (NIP_ID, id_czlonek, Nazwa, Ilosc, Data_pobrania, Rok) "
                     "VALUES " +
                     equipment.join(','));
    m_database->exec(
        "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Miasto, Adres_zdarzenia, "
        "Data_wyjazdu, Godz_wyjazdu, Suma_Godzin, Suma_Minut) VALUES " +
        actions.join(','));
    m_database->exec("INSERT INTO Sprzety (NIP_ID, id, Nazwa, Model) VALUES " + vehicles.join(','));
    // The second batch of actions, ids 71 to 140, each of its own marked kind "Pożar", counted in
    // the general report's callouts-by-kind table.
    m_database->exec("INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Data_wyjazdu, Godz_wyjazdu) VALUES " +
                     kinds.join(','));
    m_database->exec("INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, Nazwisko_Imie, Rok) VALUES " +
                     callouts.join(','));
}

QByteArray TestDocumentHeads::bytesOf(Document document)
{
    // Builds a report of the given kind from the database for the seeded unit and the whole year,
    // then lays it out and encodes it with the footer.
    const auto report = [](int kind) {
        reports::Choice choice;
        choice.kind = kind;
        choice.unit = Unit;
        choice.year = QStringLiteral("2024");
        reports::Report r;
        reports::build(choice, r);
        return Documents::documentBytes(report_printouts::document(kind, r, {}, Unit), Footer);
    };
    // Wraps bare body lines into a named document with the footer.
    const auto body = [](const QString& name, const QStringList& lines) {
        return Documents::documentBytes({name, lines}, Footer);
    };
    switch (document) {
    case Document::AllowanceRequest:
        // documentLines already takes the footer, so the lines are only encoded.
        return Documents::encodeHtmlLines(equivalent::documentLines(
            allowanceRequest(equivalent::Variant::Settlement), equivalent::Output::Printout, Footer));
    case Document::TimeAccounting:
        return Documents::encodeHtmlLines(equivalent::documentLines(
            allowanceRequest(equivalent::Variant::TimeAccounting), equivalent::Output::Printout, Footer));
    case Document::ActionParticipants:
        return Documents::documentBytes(action_report::document(actionReport(true)), Footer);
    case Document::ActionEquipment:
        return Documents::documentBytes(action_report::document(actionReport(false)), Footer);
    case Document::EquipmentRepairs:
        return body(equipment_card::FileName, equipmentCard(true));
    case Document::EquipmentMounted:
        return body(equipment_card::FileName, equipmentCard(false));
    case Document::MemberSheet:
        return body(member_sheet::FileName, memberSheet());
    case Document::CompetitionSheet:
        return body(QStringLiteral("zawody.htm"), competitionSheet());
    case Document::ListPrintout:
        return Documents::encodeHtmlLines(listPrintout());
    case Document::ReportDecorations:
        return report(reports::Decorations);
    case Document::ReportTrainings:
        return report(reports::Trainings);
    case Document::ReportDues:
        return report(reports::Dues);
    case Document::ReportPersonalEquipment:
        return report(reports::PersonalEquipment);
    // Built by hand rather than from the database: a single Member row followed by 140 Detail rows
    // whose first cell is empty, so one member's group spans several pages and each page must
    // repeat the member's name.
    case Document::ReportOneMember: {
        // One member's trainings, more than a page holds.
        reports::Report r;
        r.kind = reports::Trainings;
        r.title = QStringLiteral("Szkolenia za okres: Cały rok: 2024");
        r.columns = reports::columns(reports::Trainings);
        r.add(reports::RowKind::Member, {QStringLiteral("Wiśniewski Adam")});
        for (int i = 1; i <= Rows * 2; ++i)
            r.add(reports::RowKind::Detail, {QString(), marked(QStringLiteral("Szkolenie"), i),
                                             QStringLiteral("bdb"), QStringLiteral("2024-02-01")});
        return Documents::documentBytes(report_printouts::document(reports::Trainings, r, {}, Unit), Footer);
    }
    case Document::AnnualSummary: {
        annual_documents::SummaryRequest summary;
        summary.unit = Unit;
        summary.year = QStringLiteral("2024");
        summary.unitName = QStringLiteral("OSP Żółkiewka");
        // Limited to the kind given to the first 70 seeded actions.
        summary.kinds = QStringList{QStringLiteral("Ćwiczenia")};
        return Documents::encodeHtmlLines(
            annual_documents::summaryLines(annual_documents::summaryBody(summary), Footer));
    }
    case Document::GeneralReport: {
        annual_documents::GeneralRequest general;
        general.unit = Unit;
        general.year = QStringLiteral("2024");
        general.unitName = QStringLiteral("OSP Żółkiewka");
        // Selects every section of the general report, so all five checked tables are present in
        // one document.
        general.chosen.fill(true);
        return Documents::encodeHtmlLines(
            annual_documents::generalLines(annual_documents::generalBody(general), Footer));
    }
    }
    // Reached only for a value outside the enumeration; empty bytes would be printed as an empty
    // file.
    return {};
}

QString TestDocumentHeads::printed(const QByteArray& bytes, const QStringList& codes)
{
    // With the variable unset the path becomes "/Imprimo", which the executable check below then
    // rejects.
    const QString imprimoProgram = qEnvironmentVariable("KESTROV_BUILD_HOME") + "/Imprimo";
    // Either tool missing gives empty text, which every caller turns into a failure through
    // QVERIFY(!text.isEmpty()).
    if (!QFileInfo(imprimoProgram).isExecutable() || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        qWarning("no Imprimo at %s, or no pdftotext", qPrintable(imprimoProgram));
        return {};
    }
    // The same HTML and PDF names are used on every call, so each call overwrites the last;
    // printJobCarriesTheDocumentsName reads dokument.pdf right after this returns.
    const QString html = m_folder->file("dokument.htm");
    QFile file(html);
    // A failed open or a short write gives empty text rather than printing a partial file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    const QString pdf = m_folder->file("dokument.pdf");
    QProcess imprimo;
    // Merged channels let the warning below show Imprimo's standard output and error together.
    imprimo.setProcessChannelMode(QProcess::MergedChannels);
    // The program's own arguments for the document and its codes, with the PDF output options
    // appended.
    imprimo.start(imprimoProgram, imprimo::arguments(html, codes) + QStringList{"--pdf", pdf});
    // A timeout, a crash or a nonzero exit code all give empty text after logging what Imprimo
    // wrote.
    if (!imprimo.waitForFinished(120000) || imprimo.exitStatus() != QProcess::NormalExit ||
        imprimo.exitCode() != 0) {
        qWarning("Imprimo: %s", imprimo.readAll().constData());
        return {};
    }
    // "-" sends the text to standard output. No-break spaces become blanks so amounts such as "1
    // 234,56" match the expectations written with plain spaces.
    return pdfToText({"-enc", "UTF-8", pdf, "-"}).replace(QChar(0x00A0), ' ');
}

void TestDocumentHeads::everyPageHasItsCaptions_data()
{
    QTest::addColumn<Document>("document");
    // Given to Imprimo along with the document, as printed() passes them on.
    QTest::addColumn<QStringList>("codes"); // as the program hands the document to Imprimo
    QTest::addColumn<QString>("row");       // the stem of each row's own word
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("captions"); // what each page of the table shows above its rows
    QTest::addColumn<QStringList>("whole");    // amounts that stand on one line wherever they are printed
    const QStringList participants{"Uczestnicy akcji...", "Nazwisko Imię", "Funkcja"};
    QTest::newRow("allowance request")
        << Document::AllowanceRequest << imprimo::PreviewLandscape << "Strażak" << Rows
        << QStringList{"Ekwiwalent", "Podpis *", "Imię ojca"} << QStringList{"1 234,56", "86 419,20"};
    QTest::newRow("time accounting") << Document::TimeAccounting << imprimo::PreviewLandscape << "Strażak"
                                     << Rows << QStringList{"Ekwiwalent", "Podpis *", "Imię ojca"}
                                     << QStringList{"1 234,56", "86 419,20"};
    QTest::newRow("action report: participants") << Document::ActionParticipants << imprimo::PreviewLandscape
                                                 << "Strażak" << Rows << participants << QStringList();
    QTest::newRow("action report: equipment")
        << Document::ActionEquipment << imprimo::PreviewLandscape << "Pompa" << Rows
        << QStringList{"Lista wykorzystanych sprzętów...", "Nazwa sprzętu", "Typ sprzętu"} << QStringList();
    QTest::newRow("equipment card: repairs")
        << Document::EquipmentRepairs << imprimo::PreviewLandscapeJoined << "Wymiana" << Rows
        << QStringList{"Naprawy - Serwis...", "Gwarancja do...", "Koszt"}
        << QStringList{"1 234,56", "86 419,20"};
    QTest::newRow("equipment card: mounted")
        << Document::EquipmentMounted << imprimo::PreviewLandscapeJoined << "Motopiła" << Rows
        << QStringList{"Przypisany sprzęt", "Nazwa sprzętu", "Ilość"} << QStringList();
    QTest::newRow("member sheet: trainings")
        << Document::MemberSheet << imprimo::PreviewPortrait << "Kurs" << Rows
        << QStringList{"Szkolenia...", "Typ szkolenia"} << QStringList();
    QTest::newRow("competition sheet")
        << Document::CompetitionSheet << imprimo::PreviewPortrait << "Strażak" << Rows
        << QStringList{"Nazwisko imię", "Urodzony(a)"} << QStringList();
    // PrintNow codes instead of a preview, and twice the usual row count.
    QTest::newRow("list printout") << Document::ListPrintout << imprimo::PrintNow << "Strażak" << Rows * 2
                                   << QStringList{"Nazwisko", "Składka"} << QStringList{"1 060,00"};
    // Reports are printed with no codes at all.
    QTest::newRow("report: decorations")
        << Document::ReportDecorations << imprimo::NoCodes << "Medal" << Rows
        << QStringList{"Typ odznaczenia", "Data odznaczenia"} << QStringList();
    QTest::newRow("report: trainings") << Document::ReportTrainings << imprimo::NoCodes << "Kurs" << Rows
                                       << QStringList{"Typ szkolenia", "Data szkolenia"} << QStringList();
    QTest::newRow("report: dues") << Document::ReportDues << imprimo::NoCodes << "Roczna" << Rows
                                  << QStringList{"Typ składki", "Data składki"}
                                  << QStringList{"1 060,00", "74 200,00"};
    QTest::newRow("report: personal equipment")
        << Document::ReportPersonalEquipment << imprimo::NoCodes << "Hełm" << Rows
        << QStringList{"Przedmiot", "Data popbrania"} << QStringList();
    QTest::newRow("report: one member's trainings")
        << Document::ReportOneMember << imprimo::NoCodes << "Szkolenie" << Rows * 2
        << QStringList{"Wiśniewski Adam", "Typ szkolenia", "Data szkolenia"} << QStringList();
    // The three annual-summary rows print the same document; each row's stem singles out the table
    // whose pages are checked.
    QTest::newRow("annual summary: a kind's callouts")
        << Document::AnnualSummary << imprimo::NoCodes << "Miejsce" << Rows
        << QStringList{"Rodzaj akcji: Ćwiczenia", "Data godz wyjazdu", "Lokalizacja"} << QStringList();
    QTest::newRow("annual summary: members")
        << Document::AnnualSummary << imprimo::NoCodes << "Strażak" << Rows
        << QStringList{"Ilości - czasy członków OSP", "Czas działań", "Ilości wyjazdów"} << QStringList();
    QTest::newRow("annual summary: equipment")
        << Document::AnnualSummary << imprimo::NoCodes << "Jelcz" << Rows
        << QStringList{"Użycie sprzętów - samochodów", "Łączny czas pracy", "Użyto razy"} << QStringList();
    // The five general-report rows likewise share one document, told apart by their stems.
    QTest::newRow("general report: new members")
        << Document::GeneralReport << imprimo::NoCodes << "Naczelnik" << Rows
        << QStringList{"Nowi członkowie", "Nazwisko Imię", "Rodzaj członka"} << QStringList();
    QTest::newRow("general report: trainings")
        << Document::GeneralReport << imprimo::NoCodes << "Kurs" << Rows
        << QStringList{"Stopień wyszkolenia członków", "Typ szkolenia", "Wynik - Ocena"} << QStringList();
    QTest::newRow("general report: decorations")
        << Document::GeneralReport << imprimo::NoCodes << "Medal" << Rows
        << QStringList{"Odznaczenia członków", "Typ odznaczenia"} << QStringList();
    QTest::newRow("general report: callouts by kind")
        << Document::GeneralReport << imprimo::NoCodes << "Pożar" << Rows
        << QStringList{"Akcje ratowniczo - gaśnicze", "Rodzaj akcji", "Ilość"} << QStringList();
    QTest::newRow("general report: members' callouts")
        << Document::GeneralReport << imprimo::NoCodes << "Kowalski" << Rows
        << QStringList{"Statystyka wyjazdów członków", "Nazwisko imię", "Ilość wyjazdów"} << QStringList();
}

void TestDocumentHeads::everyPageHasItsCaptions()
{
    QFETCH(Document, document);
    QFETCH(QStringList, codes);
    QFETCH(QString, row);
    QFETCH(int, rows);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, whole);
    const QString text = printed(bytesOf(document), codes);
    QVERIFY(!text.isEmpty());
    // pdftotext ends each page with a form feed, so the piece after the last one is empty and
    // carries no rows.
    QStringList pages = text.split('\f');
    for (QString& page : pages)
        page = page.simplified();
    // The stem followed by exactly three digits, the shape marked() gives every row's word.
    const QRegularExpression ownWord(QRegularExpression::escape(row) + "\\d{3}");
    int pagesWithRows = 0;
    // Only pages holding at least one row are checked, so pages before or after the table need not
    // show its captions.
    for (int p = 0; p < pages.size(); ++p) {
        if (!pages.at(p).contains(ownWord))
            continue;
        ++pagesWithRows;
        for (const QString& caption : captions)
            QVERIFY2(pages.at(p).contains(caption), qPrintable(QString("\"%1\" not on page %2 of %3:\n%4")
                                                                   .arg(caption)
                                                                   .arg(p + 1)
                                                                   .arg(pages.size())
                                                                   .arg(pages.at(p))));
    }
    // Guards the fixture itself: with a single page the caption check would prove nothing about
    // later pages.
    QVERIFY2(pagesWithRows > 1, "the fixture is too short for a second page");
    // Joined with a blank so a word at the end of one page does not run into the next page's first
    // word.
    const QString all = pages.join(' ');
    // Each row's word must occur exactly once: zero means the row was lost, two means it was
    // printed again across a page break; the word boundaries keep a match from sitting inside a
    // longer word.
    for (int i = 1; i <= rows; ++i)
        QVERIFY2(all.count(QRegularExpression("\\b" + marked(row, i) + "\\b")) == 1,
                 qPrintable(marked(row, i) + " is printed " +
                            QString::number(all.count(QRegularExpression("\\b" + marked(row, i) + "\\b"))) +
                            " times:\n" + all));
    // An amount read on one line as often as it is read at all: none broke between its digit groups.
    for (const QString& amount : whole) {
        // `all` comes from simplified pages, where a line break became a blank, while `text` keeps
        // the breaks: an amount printed as "1" and "234,56" on two lines is found once in `all`
        // but not in `text`, so the counts differ. The amount must also be printed at least once.
        QVERIFY2(all.count(amount) > 0 && all.count(amount) == text.count(amount),
                 qPrintable(amount + " broken: " + QString::number(all.count(amount) - text.count(amount)) +
                            " times"));
    }
}

void TestDocumentHeads::settlementTotalStaysWhole_data()
{
    // Both variants print the same narrow total column.
    QTest::addColumn<equivalent::Variant>("variant");
    QTest::newRow("settlement") << equivalent::Variant::Settlement;
    QTest::newRow("time accounting") << equivalent::Variant::TimeAccounting;
}

// A callout's eleven participants at 93,22 zł: the total 1 025,42 zł in its narrow column is read on
// one line, not "1" on one and "025,42 zł" on the next.
void TestDocumentHeads::settlementTotalStaysWhole()
{
    QFETCH(equivalent::Variant, variant);
    // 11 rows at 9322 total 102542, read as "1 025,42". The raw text is searched, not a simplified
    // one, so a line break inside the amount fails the check.
    const QString text =
        printed(Documents::encodeHtmlLines(equivalent::documentLines(allowanceRequest(variant, 11, 9322),
                                                                     equivalent::Output::Printout, Footer)),
                imprimo::PreviewLandscape);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.contains("1 025,42"), qPrintable(text));
}

void TestDocumentHeads::headingStaysWithWhatItHeads_data()
{
    QTest::addColumn<int>("participants");
    // More rows than a document laid out whole holds, so that it is laid out a page at a time; with
    // 217 to 219 participants the equipment's table begins at the foot of the fifth page (its heading,
    // once written before the table as "<br><b>...</b><br>", stayed there alone).
    for (int n = 214; n <= 221; ++n)
        QTest::addRow("%d participants", n) << n;
}

// The callout report's headings "Uczestnicy akcji..." and "Lista wykorzystanych sprzętów..." stand on
// the page of the first row of their table, wherever the table before them ends.
void TestDocumentHeads::headingStaysWithWhatItHeads()
{
    QFETCH(int, participants);
    action_report::Report r = actionReport(true);
    // Growing from 70 rows adds default-constructed participants; only the first 70 carry marked
    // names, and only the first one is looked for.
    r.participants.resize(participants);
    // A short equipment table of eight rows, so its heading and first row are found on the same
    // page unless the heading is left behind.
    for (int i = 1; i <= 8; ++i) {
        ActionEquipmentRow e;
        e.name = marked(QStringLiteral("Pompa"), i);
        e.type = QStringLiteral("Sprzęt silnikowy");
        e.model = QStringLiteral("Niagara");
        r.equipment.append(e);
    }
    const QString text =
        printed(Documents::documentBytes(action_report::document(r), Footer), imprimo::PreviewLandscape);
    QVERIFY(!text.isEmpty());
    const QStringList pages = text.split('\f');
    // Each heading paired with the word of its table's first row.
    const QList<std::pair<QString, QString>> headings{
        {"Uczestnicy akcji...", marked(QStringLiteral("Strażak"), 1)},
        {"Lista wykorzystanych sprzętów...", marked(QStringLiteral("Pompa"), 1)}};
    for (const auto& [heading, first] : headings) {
        // Index of the first page containing the word, or -1 when none does.
        const auto on = [&pages](const QString& word) {
            for (int p = 0; p < pages.size(); ++p) {
                if (pages.at(p).contains(word))
                    return p;
            }
            return -1;
        };
        // Fails when the heading is missing or when it and its first row land on different pages.
        QVERIFY2(on(heading) >= 0 && on(heading) == on(first),
                 qPrintable(QString("\"%1\" on page %2, its first row on page %3 of %4:\n%5")
                                .arg(heading)
                                .arg(on(heading) + 1)
                                .arg(on(first) + 1)
                                .arg(pages.size())
                                .arg(text)));
    }
}

void TestDocumentHeads::totalStaysWithItsGroup_data()
{
    QTest::addColumn<int>("members");
    // The number of dues each member gets.
    QTest::addColumn<int>("dues"); // each member's
    QTest::newRow("one due each") << 60 << 1;
    // Laid out whole, the 36th and the 49th member's totals come at the top of a page.
    QTest::newRow("three dues each: 36 members") << 36 << 3;
    QTest::newRow("three dues each: 40 members") << 40 << 3;
    QTest::newRow("three dues each: 49 members") << 49 << 3;
    QTest::newRow("five dues each") << 30 << 5;
    QTest::newRow("eight dues each") << 20 << 8;
    // 70 members with 4 dues each, 280 detail rows in all.
    QTest::newRow("more than a long document's rows") << 70 << 4;
}

// The dues report closes each member's table with "W sumie: ..." under it: the line stands on the page
// of the member's last due, never alone at the top of the next page.
void TestDocumentHeads::totalStaysWithItsGroup()
{
    QFETCH(int, members);
    QFETCH(int, dues);
    reports::Choice choice;
    choice.kind = reports::Dues;
    choice.unit = Unit;
    choice.year = QStringLiteral("2024");
    reports::Report r;
    r.kind = reports::Dues;
    // The title is built from the same choice a real dues report would use.
    r.title = reports::title(choice);
    r.columns = reports::columns(reports::Dues);
    // Running count across members, so every due's word is unique: member 2's first due with three
    // dues each is "Roczna004".
    int n = 0;
    for (int m = 1; m <= members; ++m) {
        r.add(reports::RowKind::Member, {marked(QStringLiteral("Strażak"), m) + QStringLiteral(" Jan")});
        for (int d = 0; d < dues; ++d)
            r.add(reports::RowKind::Detail, {QString(), marked(QStringLiteral("Roczna"), ++n),
                                             QStringLiteral("2024-01-01"), QStringLiteral("98765,43")});
    }
    // A closing Total row with four empty cells.
    r.add(reports::RowKind::Total, {QString(), QString(), QString(), QString()});
    const QString text =
        printed(Documents::documentBytes(report_printouts::document(reports::Dues, r, {}, Unit), Footer), {});
    QVERIFY(!text.isEmpty());
    const QStringList pages = text.split('\f');
    // At least three pages, so more than one page break is crossed.
    QVERIFY2(pages.size() > 2, "the fixture is too short for a third page");
    // Exactly one "W sumie: " per member's group is expected.
    QCOMPARE(text.count("W sumie: "), members);
    // The row pattern matches the due words, so each page holding a total must show a due before
    // it.
    beginsWithNoTotal(pages, QRegularExpression("Roczna\\d{3}"), "W sumie: ");
}

// The general report's sections end with "W sumie ...: N" under their tables, their titles heading
// the tables: the line stays under its section's rows, never taken for the next section's caption.
void TestDocumentHeads::sectionTotalStaysWithItsSection()
{
    // The general report is printed with no codes, the same as in everyPageHasItsCaptions.
    const QString text = printed(bytesOf(Document::GeneralReport), {});
    QVERIFY(!text.isEmpty());
    // Any row word of the five checked sections counts as a row before a total.
    beginsWithNoTotal(text.split('\f'), QRegularExpression("(Kurs|Medal|Naczelnik|Pożar|Kowalski)\\d{3}"),
                      "W sumie ");
}

// Only each page's first total is compared with its first row: a page passes when it has no total,
// or when a row comes before it; a total at position 10 with the first row at 50, or with no row
// at all (-1), fails.
void TestDocumentHeads::beginsWithNoTotal(const QStringList& pages, const QRegularExpression& row,
                                          const QString& totalText)
{
    for (int p = 0; p < pages.size(); ++p) {
        const qsizetype total = pages.at(p).indexOf(totalText);
        const qsizetype first = pages.at(p).indexOf(row);
        QVERIFY2(total < 0 || (first >= 0 && first < total),
                 qPrintable(QString("page %1 of %2 begins with a total:\n%3")
                                .arg(p + 1)
                                .arg(pages.size())
                                .arg(pages.at(p))));
    }
}

void TestDocumentHeads::printJobCarriesTheDocumentsName_data()
{
    QTest::addColumn<Document>("document");
    // Compared with the Title line pdfinfo reads from the PDF just printed.
    QTest::addColumn<QString>("name"); // the print job's, read as the PDF's title
    QTest::newRow("allowance request") << Document::AllowanceRequest << "Wniosek o wypłatę ekwiwalentu";
    QTest::newRow("time accounting") << Document::TimeAccounting << "Rozliczenie czasu akcji";
    QTest::newRow("action report") << Document::ActionParticipants << "Raport z akcji";
    QTest::newRow("equipment card") << Document::EquipmentRepairs << "Karta sprzętu";
    QTest::newRow("member sheet") << Document::MemberSheet << "Karta członka OSP";
    QTest::newRow("competition sheet") << Document::CompetitionSheet << "Zawody";
    QTest::newRow("list printout") << Document::ListPrintout << "Lista członków";
    QTest::newRow("report") << Document::ReportDues << "Składki za okres: Cały rok: 2024";
    QTest::newRow("annual summary") << Document::AnnualSummary << "Zestawienie roczne";
    QTest::newRow("general report") << Document::GeneralReport << "Ogólny raport roczny jednostki OSP";
}

// Imprimo names a print job by the document's <title>: a clerk tells the jobs in the printer's queue
// apart by the documents' names, not by their files' ("report.htm").
void TestDocumentHeads::printJobCarriesTheDocumentsName()
{
    QFETCH(Document, document);
    QFETCH(QString, name);
    // printed() leaves the PDF in dokument.pdf, which pdfinfo reads next; codes are empty for
    // every document here.
    QVERIFY(!printed(bytesOf(document), {}).isEmpty());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {"-enc", "UTF-8", m_folder->file("dokument.pdf")});
    // Fails too when pdfinfo cannot be started, since waitForFinished then returns false.
    QVERIFY(info.waitForFinished(30000));
    // Multiline mode lets ^ and $ match each line of pdfinfo's output; the group takes everything
    // after "Title:" and its blanks.
    const QRegularExpressionMatch title =
        QRegularExpression("^Title: *(.*)$", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY2(title.hasMatch(), "no title");
    // Trimmed so trailing blanks or a carriage return do not spoil the comparison.
    QCOMPARE(title.captured(1).trimmed(), name);
}

// Generates main for the test class; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(TestDocumentHeads)
#include "tst_document_heads.moc"
