// Writes every printed document of the program with sample data, through the program's own writers,
// prints each as the program hands it to Imprimo (with its codes, into a PDF), and lists for each its
// pages, their orientation, how far its words reach to the right and what its last page holds; so a
// change to Imprimo's page set-up can be checked against every document at once.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do, for the documents that read the database (the reports and the annual documents); creates a
// throw-away database and drops it at the end. The documents and PDFs stay in OUTDIR.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/document_pages OUTDIR [IMPRIMO] [--compare OTHER]
//
// IMPRIMO defaults to the one of the build's program folder. With --compare, each document is printed
// by the Imprimo OTHER as well (another build, before a change), and a last column says whether every
// page is the same picture but for the page's number (whose place changed): pages drawn at 100 dpi and
// compared pixel for pixel.

#include "ActionReport.h"
#include "AnnualDocuments.h"
#include "BenchDatabase.h"
#include "BoardStore.h"
#include "CompetitionStore.h"
#include "Connections.h"
#include "Dialogs.h"
#include "Documents.h"
#include "EquipmentCard.h"
#include "EquivalentRequest.h"
#include "ListExport.h"
#include "MemberSheet.h"
#include "Printers.h"
#include "Przelew_Class.h"
#include "ReferralDocuments.h"
#include "ReminderReferral.h"
#include "ReportPrintouts.h"
#include "Reports.h"
#include "RoadCard.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Printed-date footer handed to the writers that take one: the HtmlDocument overload of
// Writer::add and the equivalent and annual line writers. The list printouts and help pages get
// none. Its fixed date matches Today, so the printed text is the same on every run and two Imprimo
// builds can be compared page for page.
const QString Footer =
    QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: 2024-12-31</font></div>");
// Unit id shared by the referral-free sample data of loadYear, the reports' choices, the annual
// requests and the working state set in main; the database documents find rows only because all of
// these use this same value.
const QString Unit = QStringLiteral("7770004646");
// Date the referral documents are written for, the same day as the footer's printed date.
const QDate Today(2024, 12, 31);

// One document as the program hands it on.
struct Printout
{
    QString label;     // what the table calls it
    QString file;      // the document's path
    QStringList codes; // as the caller passes them to Imprimo
};

// Starts `program`, waits up to 120 s for it, and returns its standard output followed by its
// standard error as one string; shapeOf parses this text. When `exitCode` is given it receives the
// process's exit code, or -1 when the exit status is not a normal exit, such as a crash.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Replaces the file at `path` with `bytes`; a failed open or a write that returns fewer bytes than
// given goes to bench::fail with the path.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        bench::fail(QStringLiteral("cannot write ") + path);
}

// Collects the printouts in the order they are added. Each add writes the document's bytes into
// the output folder at once and then records its label, path and Imprimo codes. main later prints
// and measures them in exactly this order, which is the order of the table's rows.
class Writer
{
public:
    explicit Writer(const QString& dir) : m_dir(dir) {}

    // The form the other two overloads end in: the file is written under `m_dir` with `name` as
    // given, then the entry is appended.
    void add(const QString& label, const QString& name, const QByteArray& bytes, const QStringList& codes)
    {
        const QString path = m_dir + u'/' + name;
        writeBytes(path, bytes);
        m_printouts.append({label, path, codes});
    }
    // The file name is the document's base name plus the current printout count. For example, a
    // document named "zarzad.htm" added when four printouts are already listed becomes
    // "zarzad-4.htm". Documents sharing a name therefore each get their own file. The bytes come
    // from Documents::documentBytes with the fixed Footer.
    void add(const QString& label, const Documents::HtmlDocument& doc, const QStringList& codes)
    {
        add(label,
            QFileInfo(doc.name).completeBaseName() + u'-' + QString::number(m_printouts.size()) +
                QStringLiteral(".htm"),
            Documents::documentBytes(doc, Footer), codes);
    }
    // For writers that produce a list of HTML lines: Documents::encodeHtmlLines turns them into
    // the file's bytes. Unlike the HtmlDocument overload, `name` is used unchanged, so callers
    // pick distinct names themselves, as equivalentRequests does with its "-ext" suffix.
    void addLines(const QString& label, const QString& name, const QStringList& lines,
                  const QStringList& codes)
    {
        add(label, name, Documents::encodeHtmlLines(lines), codes);
    }
    const QList<Printout>& printouts() const { return m_printouts; }

private:
    QString m_dir;
    QList<Printout> m_printouts;
};

// Sample person shared by the four referral templates and the reminder's referral, with every
// field the referral writers read filled in.
referral::Person member()
{
    referral::Person p;
    p.surname = QStringLiteral("Brzęczyszczykiewicz");
    p.firstName = QStringLiteral("Grzegorz");
    p.fatherName = QStringLiteral("Bartłomiej");
    p.birthDate = QStringLiteral("1984-09-10");
    p.birthPlace = QStringLiteral("Chrząszczyżewoszyce");
    p.address = QStringLiteral("ul. Strażacka 12/4");
    p.postalCode = QStringLiteral("22-335");
    p.town = QStringLiteral("Żółkiewka");
    p.pesel = QStringLiteral("84091012345");
    p.function = QStringLiteral("Zastępca naczelnika");
    return p;
}

// Sender data for the referrals. `loaded` is passed through to the document writers, and
// referrals() writes every document once with it true and once false, labelled "unit's data" and
// "seal line", so both forms of the sender block are printed.
referral::Sender sender(bool loaded)
{
    referral::Sender s;
    s.loaded = loaded;
    s.unitName = QStringLiteral("Ochotnicza Straż Pożarna w Żółkiewce");
    s.unitAddress = QStringLiteral("ul. Lubelska 3");
    s.unitTown = QStringLiteral("22-335 Żółkiewka");
    s.accountName = QStringLiteral("Gmina Żółkiewka");
    s.accountTown = QStringLiteral("Żółkiewka");
    s.accountAddress = QStringLiteral("ul. Kościuszki 7");
    s.accountCode = QStringLiteral("22-335");
    return s;
}

// Twelve sample names, each "surname first-name" with a space between them. listPrintouts and
// loadYear split every entry at that space and read parts 0 and 1. Callers index either by modulo
// (board, list) or with indices 0 to 11 (equivalent rows, action participants, competition), so
// the list must keep at least twelve entries.
const QStringList Names{"Brzęczyszczykiewicz Grzegorz",
                        "Ćwierćmiłosz Łucja",
                        "Nowak Jan",
                        "Kowalski Piotr",
                        "Wiśniewska Anna",
                        "Zieliński Tomasz",
                        "Woźniak Paweł",
                        "Dąbrowski Marek",
                        "Kozłowski Andrzej",
                        "Mazur Krzysztof",
                        "Jankowski Michał",
                        "Szymański Adam"};

// Ten printouts: each of the four templates with and without the unit's data, using the landscape
// preview codes, then the reminder's referral both ways using the PrintNow codes.
void referrals(Writer& w)
{
    const referral::Person p = member();
    const struct
    {
        referral::Template t;
        const char* label;
    } templates[] = {{referral::Template::Default, "referral (member)"},
                     {referral::Template::Extended, "extended referral"},
                     {referral::Template::DriversPsychological, "referral (driver, psychological)"},
                     {referral::Template::DriversMedical, "referral (driver, medical)"}};
    for (const auto& t : templates) {
        for (bool loaded : {true, false})
            w.add(QString::fromUtf8(t.label) +
                      (loaded ? QStringLiteral(", unit's data") : QStringLiteral(", seal line")),
                  referral::document(t.t, p, sender(loaded), Today), imprimo::PreviewLandscape);
    }
    for (bool loaded : {true, false})
        w.add(QStringLiteral("reminder's referral") +
                  (loaded ? QStringLiteral(", unit's data") : QStringLiteral(", seal line")),
              reminders::referralDocument(p, sender(loaded)), imprimo::PrintNow);
}

// A member sheet with every field filled in, the psychologist, licence and function checkboxes
// set, and six rows in each of the five record lists.
void memberSheet(Writer& w)
{
    member_sheet::Fields f;
    f.nazwisko = QStringLiteral("Brzęczyszczykiewicz");
    f.Imie = QStringLiteral("Grzegorz");
    f.Imie2 = QStringLiteral("Bartłomiej");
    f.imie_ojca = QStringLiteral("Bartłomiej");
    f.Rodzaj = QStringLiteral("Członek czynny");
    f.Grupa = QStringLiteral("Mężczyzna");
    f.Data_urodzenia = QStringLiteral("1984-09-10");
    f.et_wiek = QStringLiteral("Wiek: 40");
    f.miejsce_urodzenia = QStringLiteral("Chrząszczyżewoszyce");
    f.PESEL = QStringLiteral("84091012345");
    f.NIP = QStringLiteral("922-000-00-00");
    f.seria_dowod = QStringLiteral("ABC 123456");
    f.nr_legitymacji = QStringLiteral("12/2004");
    f.Konto_bankowe = QStringLiteral("12 3456 7890 1234 5678 9012 3456");
    f.adres = QStringLiteral("ul. Strażacka 12/4");
    f.kod = QStringLiteral("22-335");
    f.miasto = QStringLiteral("Żółkiewka");
    f.tel_kom = QStringLiteral("600 100 200");
    f.tel_stac = QStringLiteral("84 681 00 00");
    f.e_mail = QStringLiteral("grzegorz.brzeczyszczykiewicz@example.org");
    f.Data_slozby = QStringLiteral("2002-05-01");
    f.et_staz = QStringLiteral("Staż: 22 lata");
    f.funkcja = QStringLiteral("Zastępca naczelnika");
    f.Data_bad_lekarskie = QStringLiteral("2025-03-01");
    f.et_lekarskie = QStringLiteral("Pozostało: 60 dni");
    f.psychologReminder = true;
    f.Data_bad_psycholog = QStringLiteral("2026-01-01");
    f.et_psycholog = QStringLiteral("Pozostało: 366 dni");
    f.prawo_jazdy = QStringLiteral("B, C, C+E");
    f.ch_prawo_jazdy = true;
    f.D_uprawnienia = QStringLiteral("2027-06-30");
    f.et_uprawnienia_za = QStringLiteral("Pozostało: 911 dni");
    f.nr_zaswiadczenia = QStringLiteral("KW/123/2022");
    f.ch_funkcja = true;
    member_sheet::Records r;
    // One row per month from January to June, all on the 15th. The referral's first member cycles
    // 0, 1, 2 through i % 3, so each of the three values appears twice.
    for (int i = 0; i < 6; ++i) {
        const QString date = QStringLiteral("2024-%1-15").arg(i + 1, 2, 10, QLatin1Char('0'));
        r.equipment.append(
            {QStringLiteral("Ubranie specjalne typu NOMEX"), 1, date, QStringLiteral("rozmiar XL")});
        r.trainings.append({QStringLiteral("Szkolenie podstawowe strażaków ratowników OSP"), date,
                            QStringLiteral("zaświadczenie nr 12/2024")});
        r.decorations.append({QStringLiteral("Brązowy Medal za Zasługi dla Pożarnictwa"), date, QString()});
        r.dues.append({QStringLiteral("Składka roczna"), 6000, date, QStringLiteral("gotówką")});
        r.referrals.append(
            {i % 3, date, QStringLiteral("SK/%1/2024").arg(i), QStringLiteral("FV/%1/2024").arg(i)});
    }
    // The sheet's own FileName is passed with the body; the HtmlDocument overload adds the
    // printout index to it.
    w.add(QStringLiteral("member sheet"), {member_sheet::FileName, member_sheet::body(f, r)},
          imprimo::PreviewPortrait);
}

// Writes the board printout and a competition sheet, both with the portrait preview codes.
void boardAndCompetition(Writer& w)
{
    Zarzad z;
    // Every function slot of the board gets a name; when FunctionCount is above twelve, the names
    // wrap round through the modulo.
    for (int f = 0; f < board::FunctionCount; ++f)
        z.functions[f] = Names.at(f % Names.size());
    w.add(QStringLiteral("board"),
          {QStringLiteral("zarzad.htm"), board::printoutBody(QStringLiteral("Obecny Zarząd OSP"), z)},
          imprimo::PreviewPortrait);

    competition::Sheet s;
    s.date = QStringLiteral("2024-06-10");
    s.town = QStringLiteral("Żółkiewka");
    s.level = QStringLiteral("gminny");
    s.group = QStringLiteral("Grupa A - mężczyźni");
    s.place = QStringLiteral("I");
    s.relay = QStringLiteral("55,60");
    s.combat = QStringLiteral("38,20");
    s.penalty = QStringLiteral("5");
    s.total = QStringLiteral("98,80");
    s.remarks = QStringLiteral("Drużyna zakwalifikowana do zawodów powiatowych.");
    // Ten participants named from the list, with a birth date built from the index: for i = 3 the
    // three arguments 3, 4 and 3 give "1983-04-13".
    for (int i = 0; i < 10; ++i)
        s.participants.append({Names.at(i), QStringLiteral("198%1-0%2-1%3").arg(i).arg(i % 9 + 1).arg(i)});
    w.add(QStringLiteral("competition sheet"), {QStringLiteral("zawody.htm"), competition::sheetBody(s)},
          imprimo::PreviewPortrait);
}

// An action report with eight participants and three equipment rows, printed with the landscape
// preview codes.
void actionReport(Writer& w)
{
    action_report::Report r;
    r.departureDate = QStringLiteral("2024-03-10");
    r.departureTime = QStringLiteral("10:05");
    r.arrivalDate = QStringLiteral("2024-03-10");
    r.arrivalTime = QStringLiteral("14:40");
    r.number = QStringLiteral("12/2024");
    r.kind = QStringLiteral("Pożar");
    r.place = QStringLiteral("Las państwowy, oddział 123");
    r.town = QStringLiteral("Żółkiewka");
    r.address = QStringLiteral("ul. Leśna 1");
    r.commander = QStringLiteral("Brzęczyszczykiewicz Grzegorz");
    r.driver = QStringLiteral("Nowak Jan");
    r.hours = QStringLiteral("4");
    r.minutes = QStringLiteral("35");
    r.water = QStringLiteral("12000");
    r.foam = QStringLiteral("40");
    r.sorbent = QStringLiteral("0");
    r.dispersant = QStringLiteral("0");
    r.notes =
        QStringLiteral("Pożar poszycia leśnego na powierzchni około 2 ha. Działania prowadzono wspólnie "
                       "z JRG PSP Krasnystaw.");
    // Each participant copies the report's departure, arrival and time totals, so the per-person
    // columns agree with the report's own figures. Only the first participant is the commander;
    // the rest are rescuers.
    for (int i = 0; i < 8; ++i) {
        ParticipantRow p;
        p.name = Names.at(i);
        // Single-digit suffixes suffice here: i + 1 runs from 1 to 8, giving "1980-01-01" to
        // "1980-01-08".
        p.born = QStringLiteral("1980-01-0%1").arg(i + 1);
        p.function = i == 0 ? QStringLiteral("Dowódca") : QStringLiteral("Ratownik");
        p.fatherName = QStringLiteral("Stanisław");
        p.departureDate = r.departureDate;
        p.departureTime = r.departureTime;
        p.arrivalDate = r.arrivalDate;
        p.arrivalTime = r.arrivalTime;
        p.hours = r.hours;
        p.minutes = r.minutes;
        p.vehicle = QStringLiteral("Jelcz GBA 2,5/16 - LKS 12345");
        r.participants.append(p);
    }
    // Only the first row is a vehicle with a registration number; the other two are engine-driven
    // equipment with an empty registration, so both forms of the row appear.
    for (int i = 0; i < 3; ++i) {
        ActionEquipmentRow e;
        e.name = i == 0 ? QStringLiteral("Jelcz GBA 2,5/16") : QStringLiteral("Motopompa pływająca Niagara");
        e.type = i == 0 ? QStringLiteral("Pojazd") : QStringLiteral("Sprzęt silnikowy");
        e.model = QStringLiteral("005");
        e.registration = i == 0 ? QStringLiteral("LKS 12345") : QString();
        r.equipment.append(e);
    }
    w.add(QStringLiteral("action report"), action_report::document(r), imprimo::PreviewLandscape);
}

// Four printouts: for extended off and then on, an allowance request (Settlement variant) and a
// time accounting (TimeAccounting variant). Each has twelve rows and is written as Printout output
// with the footer and the landscape preview codes.
void equivalentRequests(Writer& w)
{
    // Builds one request of the given variant. Everything except `variant` and `extended` is the
    // same for all four, so differences between the printouts come only from those two choices.
    const auto request = [](equivalent::Variant variant, bool extended) {
        equivalent::Request r;
        r.variant = variant;
        r.unitHeader = true;
        r.extended = extended;
        r.amounts = true;
        r.unitName = QStringLiteral("Ochotnicza Straż Pożarna w Żółkiewce");
        r.unitAddress = QStringLiteral("ul. Lubelska 3");
        r.unitPostalCode = QStringLiteral("22-335");
        r.unitTown = QStringLiteral("Żółkiewka");
        r.recordNumber = QStringLiteral("12/2024");
        r.actionKind = QStringLiteral("Pożar");
        r.town = QStringLiteral("Żółkiewka");
        r.departure = QStringLiteral("2024-03-10");
        r.arrival = QStringLiteral("2024-03-10");
        r.period = QStringLiteral("STYCZEŃ 2024");
        r.remarks = QStringLiteral("Bez uwag.");
        for (int i = 0; i < 12; ++i) {
            equivalent::Row row;
            row.name = Names.at(i);
            // The account ends with the two-digit row index: for i = 7 it reads "12 3456 7890 1234
            // 5678 9012 3407".
            row.account = QStringLiteral("12 3456 7890 1234 5678 9012 34%1").arg(i, 2, 10, QLatin1Char('0'));
            row.fatherName = QStringLiteral("Stanisław");
            row.birthDate = QStringLiteral("1980-01-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            row.hours = 4;
            row.minutes = 35;
            // A settlement row carries one call-out; the time accounting rows carry seven.
            row.callouts = variant == equivalent::Variant::Settlement ? 1 : 7;
            row.amount = 12345;
            r.rows.append(row);
        }
        return r;
    };
    for (bool extended : {false, true}) {
        const QString kind = extended ? QStringLiteral(", extended") : QString();
        // File names are "cur_akcja.htm" and "cur_akcja-ext.htm"; the suffix keeps the extended
        // files from overwriting the plain ones.
        w.addLines(QStringLiteral("allowance request") + kind,
                   QStringLiteral("cur_akcja%1.htm").arg(extended ? "-ext" : ""),
                   equivalent::documentLines(request(equivalent::Variant::Settlement, extended),
                                             equivalent::Output::Printout, Footer),
                   imprimo::PreviewLandscape);
        w.addLines(QStringLiteral("time accounting") + kind,
                   QStringLiteral("rozliczenie_akcji%1.htm").arg(extended ? "-ext" : ""),
                   equivalent::documentLines(request(equivalent::Variant::TimeAccounting, extended),
                                             equivalent::Output::Printout, Footer),
                   imprimo::PreviewLandscape);
    }
}

// An equipment card with the inspection and insurance reminders both on, six repairs and five
// mounted items, printed with the joined landscape preview codes. It is followed by a vehicle's
// road card for the whole year with the unit header, printed with the portrait print codes.
void equipmentAndRoadCard(Writer& w)
{
    equipment_card::Card c;
    c.item.Typ = 0;
    c.item.Nazwa = QStringLiteral("Jelcz GBA 2,5/16");
    c.item.Model = QStringLiteral("005 4x4");
    c.item.Nr_silnika = QStringLiteral("SW680/123456789");
    c.item.Nr_urzadzenia = QStringLiteral("AUT-2024-0001");
    c.item.Nr_rejestracyjny = QStringLiteral("LKS 12345");
    c.item.Data_rej = QStringLiteral("2010-04-01");
    c.item.Data_produkcji = QStringLiteral("1995-01-01");
    c.item.Stan = QStringLiteral("Sprawny");
    c.item.Przypominaj_przeglad = 1;
    c.item.Przeglad_do = QStringLiteral("2025-04-01");
    c.item.Norma_zuzycia = QStringLiteral("35,5");
    c.item.Uwagi = QStringLiteral("Wyposażony w autopompę A16/8 i zbiornik wody 2500 l.");
    c.item.Rodzaj_paliwa = QStringLiteral("ON");
    c.item.przypominaj_OC = 1;
    c.item.OC_do = QStringLiteral("2025-01-31");
    c.item.Nr_inwentarz = QStringLiteral("INW/001/2010");
    c.inspectionCountdown = QStringLiteral("Pozostało: 91 dni");
    c.insuranceReminder = true;
    c.insuranceCountdown = QStringLiteral("Pozostało: 31 dni");
    for (int i = 0; i < 6; ++i) {
        Naprawa n;
        // Months and warranty months run 1 to 6, so a single zero of padding is enough.
        // Czy_gwarancja alternates 0 and 1, so rows with and without a warranty appear.
        n.Data_rej = QStringLiteral("2024-0%1-10").arg(i + 1);
        n.Rodzaj = QStringLiteral("Wymiana oleju i filtrów, przegląd układu hamulcowego");
        n.Koszt = 123456;
        n.Czy_gwarancja = i % 2;
        n.Data_gwarancji = QStringLiteral("2025-0%1-10").arg(i + 1);
        n.Notatka = QStringLiteral("Serwis ASO w Krasnymstawie");
        c.repairs.append(n);
    }
    for (int i = 0; i < 5; ++i)
        c.mounted.append({QStringLiteral("Motopiła spalinowa Stihl"), QStringLiteral("MS 462"), 1, 1});
    w.add(QStringLiteral("equipment card"), {equipment_card::FileName, equipment_card::body(c)},
          imprimo::PreviewLandscapeJoined);

    road_card::Card r;
    r.vehicle = true;
    r.unitHeader = true;
    r.unitName = QStringLiteral("Ochotnicza Straż Pożarna w Żółkiewce");
    r.unitAddress = QStringLiteral("ul. Lubelska 3");
    r.postalCode = QStringLiteral("22-335");
    r.town = QStringLiteral("Żółkiewka");
    r.from = QStringLiteral("2024-01-01");
    r.to = QStringLiteral("2024-12-31");
    r.catalogue = {QStringLiteral("Jelcz GBA 2,5/16"),
                   QStringLiteral("005"),
                   QStringLiteral("INW/001/2010"),
                   QStringLiteral("LKS 12345"),
                   road_card::deviceLabel(true),
                   QStringLiteral("AUT-2024-0001"),
                   true,
                   QStringLiteral("35,5"),
                   QStringLiteral("12,0")};
    r.totals = {40, 600, 580};
    r.use.km = 1234;
    r.use.work = 300;
    r.use.starts = 12;
    r.use.standby = 30;
    r.use.settled = 560;
    r.rates = {35.5f, 12, 0.5f, 4};
    // The road card is the only document here printed with PrintPortrait.
    w.add(QStringLiteral("road card"), {road_card::FileName, road_card::body(r)}, imprimo::PrintPortrait);
}

// The list printout of the export dialog, of the members page: a page, and a few pages.
void listPrintouts(Writer& w)
{
    for (int rows : {12, 120}) {
        ListTable t;
        t.columns = {{QStringLiteral("Nazwisko"), Qt::AlignLeft, 140},
                     {QStringLiteral("Imię"), Qt::AlignLeft, 100},
                     {QStringLiteral("Data urodzenia"), Qt::AlignLeft, 100},
                     {QStringLiteral("Funkcja"), Qt::AlignLeft, 140},
                     {QStringLiteral("Miejscowość"), Qt::AlignLeft, 120},
                     {QStringLiteral("Składka"), Qt::AlignRight, 60}};
        for (int r = 0; r < rows; ++r) {
            // Splits the name at its space: part 0 fills the surname column and part 1 the
            // first-name column.
            const QStringList name = Names.at(r % Names.size()).split(u' ');
            // r % 3 is zero for rows 0, 3, 6 and so on, so every third row gets the longer
            // function name and the rest read "Ratownik".
            t.rows.append({name.at(0), name.at(1),
                           QStringLiteral("1980-01-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
                           r % 3 ? QStringLiteral("Ratownik") : QStringLiteral("Zastępca naczelnika"),
                           QStringLiteral("Żółkiewka"), QStringLiteral("60,00")});
        }
        // Both list sizes go through ListExport::html and are printed with PrintNow. Their files
        // are "lista-12.htm" and "lista-120.htm".
        w.addLines(QStringLiteral("list printout, %1 rows").arg(rows),
                   QStringLiteral("lista-%1.htm").arg(rows),
                   ListExport::html(t, QStringLiteral("Lista członków"), true).lines, imprimo::PrintNow);
    }
}

// Runs one statement on `d`. On failure bench::fail receives the statement itself followed by the
// database's error, so the failing INSERT can be seen.
void exec(QSqlDatabase d, const QString& statement)
{
    QSqlQuery q(d);
    if (!q.exec(statement))
        bench::fail(statement + QStringLiteral(": ") + q.lastError().text());
}

// A year of a unit: members with their sub-records, actions with participants and equipment, and
// a competition, enough for every report and both annual documents to have rows in each section.
void loadYear(QSqlDatabase d)
{
    // Value tuples are gathered per table over the twelve members, and each table is then filled
    // by one multi-row INSERT.
    QStringList members, trainings, decorations, dues, equipment, referralRows, actions, participants,
        actionItems;
    // Member i, with ids 1 to 12, gets Names[i - 1]. Each member gets one training, decoration,
    // due, equipment row and referral, and action i on day i of March.
    for (int i = 1; i <= 12; ++i) {
        const QStringList name = Names.at(i - 1).split(u' ');
        members << QStringLiteral("('%1', %2, '%3', '%4', 2024, '1980-01-%5', 'Czynny', 'Ratownik')")
                       .arg(Unit)
                       .arg(i)
                       .arg(name.at(0), name.at(1))
                       .arg(i, 2, 10, QLatin1Char('0'));
        trainings << QStringLiteral("('%1', %2, 'Szkolenie podstawowe strażaków ratowników OSP', 0, 'zdany', "
                                    "'2024-02-%3', '2024')")
                         .arg(Unit)
                         .arg(i)
                         .arg(i, 2, 10, QLatin1Char('0'));
        decorations << QStringLiteral(
                           "('%1', %2, 'Brązowy Medal za Zasługi dla Pożarnictwa', '2024-05-%3', '2024')")
                           .arg(Unit)
                           .arg(i)
                           .arg(i, 2, 10, QLatin1Char('0'));
        dues << QStringLiteral("('%1', %2, 'Roczna', 60.00, '2024-01-%3', '2024')")
                    .arg(Unit)
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
        equipment << QStringLiteral("('%1', %2, 'Ubranie specjalne typu NOMEX', 1, '2024-04-%3', '2024')")
                         .arg(Unit)
                         .arg(i)
                         .arg(i, 2, 10, QLatin1Char('0'));
        // The referral type cycles 0, 1, 2 through i % 3.
        referralRows << QStringLiteral("('%1', %2, %3, 2024)").arg(Unit).arg(i).arg(i % 3);
        // Odd ids are "Pożar" and even ids "Miejscowe zagrożenie": the two kinds the annual
        // summary asks for.
        actions << QStringLiteral("('%1', %2, '2024', '%3', 'Las państwowy, oddział %2', 'Żółkiewka', "
                                  "'ul. Leśna %2', '2024-03-%4', '10:00', '2024-03-%4', '12:30', 2, 30)")
                       .arg(Unit)
                       .arg(i)
                       .arg(i % 2 ? QStringLiteral("Pożar") : QStringLiteral("Miejscowe zagrożenie"))
                       .arg(i, 2, 10, QLatin1Char('0'));
        // Four participants per action. Member id (i + j) % 12 + 1 is paired with Names[(i + j) %
        // 12], the same pairing the members rows use. For example, i = 12, j = 1 gives member 2.
        // The four values of j are distinct modulo 12, so no member appears twice in an action.
        for (int j = 1; j <= 4; ++j)
            participants << QStringLiteral("('%1', %2, %3, '%4', 'Ratownik', '1980-01-01', '2024')")
                                .arg(Unit)
                                .arg(i)
                                .arg((i + j) % 12 + 1)
                                .arg(Names.at((i + j) % 12));
        // Every action's equipment row refers to equipment id 1, the single Sprzety row inserted
        // below.
        actionItems << QStringLiteral("('%1', %2, 1, 'Jelcz GBA 2,5/16', '005', 'LKS 12345', '2024')")
                           .arg(Unit)
                           .arg(i);
    }
    exec(d,
         "INSERT INTO Czlonkowie (NIP_ID, id, Nazwisko, Imie, Rok, data_urodzenia, Rodzaj, Funkcja) VALUES " +
             members.join(u','));
    exec(d, "INSERT INTO Czlonek_Szkolenia (NIP_ID, id_czlonek, Typ_szkolenia, id_typ_szkolenia, Wynik, "
            "Data_szkolenia, Rok) VALUES " +
                trainings.join(u','));
    exec(d, "INSERT INTO Czlonek_Odznaczenia (NIP_ID, id_czlonek, Typ_odznaczenia, Data_odznaczenia, Rok) "
            "VALUES " +
                decorations.join(u','));
    exec(d, "INSERT INTO Czlonek_Skladki (NIP_ID, id_czlonek, Typ, Kwota, Data_skladki, Rok) VALUES " +
                dues.join(u','));
    exec(d, "INSERT INTO Czlonek_Wyposazenie (NIP_ID, id_czlonek, Nazwa, Ilosc, Data_pobrania, Rok) VALUES " +
                equipment.join(u','));
    exec(d,
         "INSERT INTO Czlonek_skierowanie (NIP_ID, id_czlonek, Typ, Rok) VALUES " + referralRows.join(u','));
    exec(d, "INSERT INTO Akcje (NIP_ID, id, Rok, Rodzaj_akcji, Lokalizacja, Miasto, Adres_zdarzenia, "
            "Data_wyjazdu, "
            "Godz_wyjazdu, Data_przyjazdu, Godz_przyjazdu, Suma_Godzin, Suma_Minut) VALUES " +
                actions.join(u','));
    exec(d,
         "INSERT INTO Akcje_czlonkowie (NIP_ID, id_akcji, id_czlonek, Nazwisko_Imie, Funkcja, Urodzony, Rok) "
         "VALUES " +
             participants.join(u','));
    exec(d, "INSERT INTO Akcje_sprzety (NIP_ID, id_akcji, id_sprzet, Nazwa, Model, Nr_rejestracyjny, Rok) "
            "VALUES " +
                actionItems.join(u','));
    // The one equipment item, id 1, that the action equipment rows point to.
    exec(d, "INSERT INTO Sprzety (NIP_ID, id, Nazwa, Model) VALUES ('" + Unit +
                "', 1, 'Jelcz GBA 2,5/16', '005')");
    // One competition of the unit in 2024, so the reports and annual documents have a competition
    // section with a row.
    exec(d,
         "INSERT INTO Zawody (NIP_ID, id, Rok, Data_zawodow, Szczebel, Miasto_zawodow, Miejsce, SUMA_czasow, "
         "P_karne) VALUES ('" +
             Unit + "', 1, '2024', '2024-06-10', 'gminny', 'Żółkiewka', 'I', 98.8, 5)");
}

// Fills the database through the hosted connection and then writes the documents that read it.
// Each of the five report kinds is built with reports::build for Unit and 2024 and turned into a
// document with report_printouts::document. Then come the annual summary and the general annual
// report. None of these printouts gets Imprimo codes.
void databaseDocuments(Writer& w)
{
    QSqlDatabase d = db::hosted();
    loadYear(d);
    const report_printouts::UnitHeader header{true, QStringLiteral("Ochotnicza Straż Pożarna w Żółkiewce"),
                                              QStringLiteral("ul. Lubelska 3"),
                                              QStringLiteral("22-335 Żółkiewka")};
    const struct
    {
        int kind;
        const char* label;
    } kinds[] = {{reports::Decorations, "report: decorations"},
                 {reports::Trainings, "report: trainings"},
                 {reports::Dues, "report: dues"},
                 {reports::PersonalEquipment, "report: personal equipment"},
                 {reports::Actions, "report: actions"}};
    for (const auto& k : kinds) {
        reports::Choice choice;
        choice.kind = k.kind;
        choice.unit = Unit;
        choice.year = QStringLiteral("2024");
        reports::Report report;
        // reports::build fills `report` from the database for the chosen kind, unit and year; the
        // rows loaded above are what it finds.
        reports::build(choice, report);
        w.add(QString::fromUtf8(k.label), report_printouts::document(k.kind, report, header, Unit),
              imprimo::NoCodes);
    }

    annual_documents::SummaryRequest summary;
    summary.unit = Unit;
    summary.year = QStringLiteral("2024");
    summary.unitName = header.name;
    // The same two action kinds that loadYear alternates, so the summary has rows of both.
    summary.kinds = QStringList{QStringLiteral("Pożar"), QStringLiteral("Miejscowe zagrożenie")};
    w.addLines(QStringLiteral("annual summary"), annual_documents::SummaryFile,
               annual_documents::summaryLines(annual_documents::summaryBody(summary), Footer),
               imprimo::NoCodes);
    annual_documents::GeneralRequest general;
    general.unit = Unit;
    general.year = QStringLiteral("2024");
    general.unitName = header.name;
    // Selects every section of the general report.
    general.chosen.fill(true);
    w.addLines(QStringLiteral("general annual report"), annual_documents::GeneralFile,
               annual_documents::generalLines(annual_documents::generalBody(general), Footer),
               imprimo::NoCodes);
}

// Copies each "*.htm" page of the help folder, in name order, into the output folder under a
// "help-" prefix, and lists it with the portrait preview codes.
void helpPages(Writer& w, const QString& helpDir)
{
    for (const QString& page : QDir(helpDir).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name))
        w.add(
            QStringLiteral("help: ") + page, QStringLiteral("help-") + page,
            [&] {
                // The page is read as raw bytes and written unchanged, with no footer and no
                // re-encoding.
                QFile f(helpDir + u'/' + page);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }(),
            imprimo::PreviewPortrait);
}

// What a PDF shows: its pages and their size, and the rightmost end of a word on any page.
struct Shape
{
    int pages = 0;
    double width = 0, height = 0;
    double rightmost = 0;  // points from the page's left edge
    int lastPageWords = 0; // words on the last page
    QString lastPageText;  // its first words
};

// Measures a PDF with three external commands. pdfinfo gives the page count and the first "Page
// size" line it prints. pdftotext -bbox gives word boxes across all pages, of which the largest
// right edge is kept. pdftotext on the last page alone, in UTF-8, gives that page's words. A
// missing or unreadable PDF yields no matches, which reads as 0 pages and size 0 and skips the
// last-page step.
Shape shapeOf(const QString& pdf)
{
    Shape s;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    s.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    s.width = size.captured(1).toDouble();
    s.height = size.captured(2).toDouble();
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Captures each word's xMax. The pattern expects the attributes in the order xMin, yMin, xMax.
    // Being static, it is compiled only once across calls.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    for (QRegularExpressionMatchIterator it = word.globalMatch(boxes); it.hasNext();)
        s.rightmost = qMax(s.rightmost, it.next().captured(1).toDouble());
    if (s.pages > 0) {
        const QString last = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QString::number(s.pages), QStringLiteral("-l"),
                                  QString::number(s.pages), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                  pdf, QStringLiteral("-")});
        // simplified() collapses line breaks, form feeds and runs of spaces into single spaces, so
        // splitting on a space counts the words. Only the first eight words are kept for the
        // table.
        const QStringList words = last.simplified().split(u' ', Qt::SkipEmptyParts);
        s.lastPageWords = int(words.size());
        s.lastPageText = words.mid(0, 8).join(u' ');
    }
    return s;
}

// Prints one Markdown table row: label, codes or "(none)", page count, orientation, rightmost word
// against page width with its verdict, a last-page summary only for documents of more than one
// page, and a comparison cell only when `compared` is set.
void printRow(const QString& label, const QStringList& codes, const Shape& s, const QString& compared = {})
{
    // No pages gives "-". A page exactly as wide as it is high counts as portrait.
    const QString orientation = s.pages == 0         ? QStringLiteral("-")
                                : s.width > s.height ? QStringLiteral("landscape")
                                                     : QStringLiteral("portrait");
    // The page's 2 cm margin in points: a word past it stands out of the page's body, or off the page.
    const double margin = 72 / 2.54 * 2;
    // The verdict allows 1 pt of slack. On a 595 pt wide page the margin is about 56.7 pt, so a
    // word ending at up to about 539.3 pt is "inside".
    std::printf("| %s | %s | %d | %s | %.0f / %.0f %s | %s |%s\n", qPrintable(label),
                qPrintable(codes.isEmpty() ? QStringLiteral("(none)") : codes.join(u' ')), s.pages,
                qPrintable(orientation), s.rightmost, s.width,
                s.rightmost <= s.width - margin + 1 ? "inside" : "PAST THE MARGIN",
                qPrintable(s.pages > 1
                               ? QStringLiteral("%1 words: %2").arg(s.lastPageWords).arg(s.lastPageText)
                               : QString()),
                qPrintable(compared.isEmpty() ? QString() : QStringLiteral(" %1 |").arg(compared)));
}

// Whether two PDFs have the same pages, pixel for pixel, but for the page's number at the body's
// bottom right corner: it stood on the body's last line before and stands in the bottom margin now.
QString samePages(const QString& pdf, const QString& other, const Shape& shape)
{
    // Page counts are compared first, so PDFs of different lengths are never rendered.
    if (shapeOf(other).pages != shape.pages)
        return QStringLiteral("PAGES DIFFER");
    constexpr int Dpi = 100;
    const double margin = 72 / 2.54 * 2;
    // Converts points to pixels at 100 dpi, truncating. For example, 595 pt gives 826 px.
    const auto pixels = [](double points) { return int(points * Dpi / 72); };
    // The number's places, in pixels: from 40 pt left of the right margin and 24 pt above the body's
    // end down to the page's.
    const QRect number(QPoint(pixels(shape.width - margin - 40), pixels(shape.height - margin - 24)),
                       QPoint(pixels(shape.width - margin + 4), pixels(shape.height)));
    // Renders one page as a grey PGM at 100 dpi and loads it. The rectangle for the page number is
    // blanked to white before comparing, and it is taken from this PDF's shape for both files. On
    // a 595 × 842 pt page it spans x 692 to 753 and y 1057 to 1169.
    const auto picture = [&](const QString& file, int page) {
        const QString out = file + QStringLiteral(".page");
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QString::number(Dpi),
                                         QStringLiteral("-gray"), QStringLiteral("-singlefile"), file, out});
        QImage image(out + QStringLiteral(".pgm"));
        // The rendered file is deleted right after loading, so every page reuses the same name and
        // no pictures are left in the output folder.
        QFile::remove(out + QStringLiteral(".pgm"));
        // The loops are clamped to the image's bounds, so a smaller page never has pixels set
        // outside it. A null image, from a failed render, has no rows and is left as it is.
        for (int y = qMax(0, number.top()); y <= qMin(image.height() - 1, number.bottom()); ++y) {
            for (int x = qMax(0, number.left()); x <= qMin(image.width() - 1, number.right()); ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
        return image;
    };
    // Pages are compared in order and the first difference is reported. A page of this PDF that
    // fails to render counts as differing, and QImage equality needs the same size, format and
    // pixels.
    for (int page = 1; page <= shape.pages; ++page) {
        const QImage mine = picture(pdf, page);
        if (mine.isNull() || mine != picture(other, page))
            return QStringLiteral("DIFFERS on page %1").arg(page);
    }
    return QStringLiteral("same");
}

} // namespace

// Sets up the test database and program folder, and writes every document with the database up.
// The database is dropped before printing, which then needs only the written files. Each printout
// is printed through Imprimo, optionally also through the other build, and measured into one table
// row; the transfer order comes last.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    QString other;
    // "--compare" counts only after the program name and only with a value after it. Both are
    // removed from the list, so OUTDIR and IMPRIMO keep positions 1 and 2 wherever the option
    // stood.
    if (const qsizetype at = args.indexOf(QStringLiteral("--compare")); at > 0 && at + 1 < args.size()) {
        other = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() < 2) {
        std::fputs("usage: document_pages OUTDIR [IMPRIMO] [--compare OTHER]\n", stderr);
        return 2;
    }
    // The output folder is made absolute and created, so every Printout's path, and the PDF names
    // built from it, are absolute.
    const QString out = QDir(args.at(1)).absolutePath();
    QDir().mkpath(out);
    // The build's program folder, "../bin" next to this tool, from which Imprimo, the help pages
    // and the transfer form's picture are taken.
    const QString programDir =
        QDir(QApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    const QString imprimoProgram = args.size() > 2 ? args.at(2) : programDir + QStringLiteral("/Imprimo");

    const QString database = bench::createDatabase(QStringLiteral("document_pages"));
    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    // The working state's unit is set to the one the sample data uses.
    state().NIP_ID = Unit;

    // The order of these calls is the order of the table's rows. databaseDocuments has to run
    // before the hosted connection is closed.
    Writer w(out);
    referrals(w);
    memberSheet(w);
    boardAndCompetition(w);
    actionReport(w);
    equivalentRequests(w);
    equipmentAndRoadCard(w);
    listPrintouts(w);
    databaseDocuments(w);
    helpPages(w, programDir + QStringLiteral("/Help"));
    // Every document is written by now, so the connection is closed and the throw-away database
    // dropped before any printing starts.
    connections::closeHosted();
    bench::dropDatabase();

    std::printf(
        "| document | codes | pages | orientation | rightmost word / page width (pt) | last page (when more "
        "than one) |\n"
        "|---|---|---|---|---|---|\n");
    for (const Printout& p : w.printouts()) {
        // Any PDF from an earlier run is removed first, so a print that produces nothing shows 0
        // pages instead of old figures.
        const QString pdf = p.file + QStringLiteral(".pdf");
        QFile::remove(pdf);
        int exitCode = 0;
        // Imprimo gets the document, then its codes, then "--pdf" with the target file.
        const QString output =
            run(imprimoProgram, QStringList{p.file} + p.codes + QStringList{QStringLiteral("--pdf"), pdf},
                &exitCode);
        // A failed print writes Imprimo's output to standard error, but its row is still measured
        // and listed.
        if (exitCode != 0)
            std::fprintf(stderr, "%s: %s\n", qPrintable(p.label), qPrintable(output));
        const Shape shape = shapeOf(pdf);
        QString compared;
        if (!other.isEmpty()) {
            // The other build prints to its own ".other.pdf" file. Its exit code is not read; any
            // difference shows only in the comparison column.
            const QString otherPdf = p.file + QStringLiteral(".other.pdf");
            QFile::remove(otherPdf);
            run(other, QStringList{p.file} + p.codes + QStringList{QStringLiteral("--pdf"), otherPdf});
            compared = samePages(pdf, otherPdf, shape);
        }
        printRow(p.label, p.codes, shape, compared);
    }

    // The transfer order is no HTML document: its form picture is drawn onto the default printer's page.
    const QString transferPdf = out + QStringLiteral("/polecenie_przelewu.pdf");
    // Points the printers module at `transferPdf`, with a predicate that answers true.
    printers::setForTests([] { return true; }, transferPdf);
    // The order is built on the form picture "Przelew2.bmp" from the program folder and filled in
    // before it is drawn and printed.
    TPolecenie_przelewu order(programDir + QStringLiteral("/Przelew2.bmp"));
    order.setPayeeName(QStringLiteral("Ochotnicza Straż Pożarna w Żółkiewce"));
    order.setPayeeAccount(QStringLiteral("12345678901234567890123456"));
    order.setAmount(QStringLiteral("1234,56"));
    order.setAmountInWords(QStringLiteral("1234,56"));
    order.setTitle(QStringLiteral("Składka członkowska 2024"));
    order.draw();
    // What the print tells goes to the recording, not to a box that would wait for a click.
    Dialogs::setRecording(true);
    order.print(100, nullptr);
    // The transfer order is listed without codes and without a comparison cell, since it never
    // goes through Imprimo.
    printRow(QStringLiteral("transfer order (no Imprimo)"), {}, shapeOf(transferPdf));
    // The tool returns 0 whatever the rows say; the failed prints, margin verdicts and comparisons
    // are reported only in the output.
    return 0;
}
