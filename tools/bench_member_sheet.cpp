// Times the member data sheet czlonek_rep.htm of a member with 200 sub-records (40 each of issued
// equipment, trainings, decorations, dues and referrals), in a unit of 2,000 members whose other
// members have five rows in each of those tables too:
// - the sheet itself (member_sheet::Generuj_Raport: the five bound reads, the document, the file);
// - the editor's "Drukuj" button (TF_Nowy_czlonek::DrukujClick on a loaded member, nothing changed),
//   from the click until the sheet is written and handed to the printing program; outside programs
//   are recorded, not started, so nothing reaches a printer.
// Build it optimised (RelWithDebInfo, as scripts/test does).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_member_sheet [repeats]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Frm_Nowy_czlonek.h"
#include "Launcher.h"
#include "MemberSheet.h"
#include "WorkingState.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::median;
using bench::ms;

const QString Unit = QStringLiteral("7770002000");
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int Members = 2000;
constexpr int Measured = 7; // the member whose sheet is timed
constexpr int MeasuredRowsPerTable = 40;
constexpr int OtherRowsPerTable = 5;

// `rows` rows of every member of the unit in a table, many rows a statement; `value` gives the
// values after NIP_ID and id_czlonek of row `n` of member `member`.
void fillTable(QSqlDatabase d, const QString& insert, int placeholders,
               const std::function<QVariantList(int member, int n)>& value)
{
    const QString row =
        QStringLiteral("(?,?") + QStringLiteral(",?").repeated(placeholders) + QLatin1Char(')');
    for (int first = 1; first <= Members; first += 100) {
        const int last = std::min(Members, first + 99);
        QStringList rows;
        QVariantList values;
        for (int member = first; member <= last; ++member) {
            const int count = member == Measured ? MeasuredRowsPerTable : OtherRowsPerTable;
            for (int n = 0; n < count; ++n) {
                rows << row;
                values << Unit << member << value(member, n);
            }
        }
        QSqlQuery q(d);
        if (!q.prepare(insert + rows.join(QLatin1Char(','))))
            bench::fail(q.lastError().text());
        for (const QVariant& v : std::as_const(values))
            q.addBindValue(v);
        if (!q.exec())
            bench::fail(q.lastError().text());
    }
}

QString date(int n)
{
    return QDate(2000, 1, 1).addDays(n * 97).toString(QStringLiteral("yyyy-MM-dd"));
}

void fillSubRecords(QSqlDatabase d)
{
    const QString notes =
        QStringLiteral("Uwagi do wpisu: wydano w obecności naczelnika,\r\nzwrot po sezonie");
    fillTable(d,
              QStringLiteral("INSERT INTO Czlonek_Wyposazenie (NIP_ID,id_czlonek,Nazwa,Ilosc,Data_pobrania,"
                             "Uwagi,Rok) VALUES "),
              5, [&](int, int n) {
                  return QVariantList{QStringLiteral("Ubranie specjalne nr %1").arg(n), n % 3 + 1, date(n),
                                      notes, date(n).left(4)};
              });
    fillTable(
        d,
        QStringLiteral("INSERT INTO Czlonek_Szkolenia (NIP_ID,id_czlonek,Typ_szkolenia,id_typ_szkolenia,"
                       "Data_szkolenia,Wynik,Przypominaj,Uwagi,Rok) VALUES "),
        7, [&](int, int n) {
            return QVariantList{QStringLiteral("Szkolenie podstawowe strażaka ratownika OSP"),
                                n % 10,
                                date(n),
                                QStringLiteral("zaliczone"),
                                n % 2,
                                notes,
                                date(n).left(4)};
        });
    fillTable(d,
              QStringLiteral("INSERT INTO Czlonek_Odznaczenia (NIP_ID,id_czlonek,Typ_odznaczenia,"
                             "Data_odznaczenia,Uwagi,Rok) VALUES "),
              4, [&](int, int n) {
                  return QVariantList{QStringLiteral("ZŁOTY MEDAL ZA ZASŁUGI DLA POŻARNICTWA %1").arg(n),
                                      date(n), notes, date(n).left(4)};
              });
    fillTable(
        d,
        QStringLiteral("INSERT INTO Czlonek_Skladki (NIP_ID,id_czlonek,Typ,Kwota,Data_skladki,Uwagi,Rok) "
                       "VALUES "),
        5, [&](int, int n) {
            return QVariantList{QStringLiteral("Składka członkowska"), QStringLiteral("%1.50").arg(100 + n),
                                date(n), notes, date(n).left(4)};
        });
    fillTable(
        d,
        QStringLiteral("INSERT INTO Czlonek_skierowanie (NIP_ID,id_czlonek,Nazwisko,Imie,Data,Godz,Typ,Rok,"
                       "Nr_dokumentu,Nr_faktury) VALUES "),
        8, [&](int, int n) {
            return QVariantList{QStringLiteral("Kowalski"),
                                QStringLiteral("Jan"),
                                date(n),
                                QStringLiteral("10:00"),
                                n % 3,
                                date(n).left(4).toInt(),
                                QStringLiteral("SK/%1/2024").arg(n),
                                QStringLiteral("FV/%1/2024").arg(n)};
        });
}

qint64 sheetOnly(const member_sheet::Fields& f)
{
    QElapsedTimer t;
    t.start();
    const QString path = member_sheet::Generuj_Raport(f, Unit, Measured);
    const qint64 ns = t.nsecsElapsed();
    if (QFile(path).size() < 20000)
        bench::fail(QStringLiteral("the sheet is too short"));
    return ns;
}

qint64 button(TF_Nowy_czlonek& editor)
{
    Launcher::clearCalls();
    QElapsedTimer t;
    t.start();
    editor.DrukujClick();
    const qint64 ns = t.nsecsElapsed();
    if (Launcher::calls().size() != 1 || !Dialogs::shown().isEmpty())
        bench::fail(QStringLiteral("the button did not hand the sheet on"));
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_member_sheet: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const int repeats = std::max(3, app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 21);

    const QString database = bench::createDatabase(QStringLiteral("bench_member_sheet_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        bench::fillMembers(d, {{Unit, Members}, {OtherUnit, 50}});
        fillSubRecords(d);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    state().giveFullRights();
    state().Przypomnienia = 1;
    state().Ile_dni = 7;
    Launcher::setRecording(true);
    Dialogs::setRecording(true);

    TF_Nowy_czlonek editor;
    if (!editor.Wczytaj_czlonka(QString::number(Measured), QStringLiteral("-1"), QString()))
        bench::fail(QStringLiteral("the member does not load"));

    // The server's caches and the program's first-use costs warm up once.
    sheetOnly({});
    button(editor);
    // The floor: the statements of the sheet run bare (the button runs the same ones).
    const QStringList statements = bench::recordStatements([] { sheetOnly({}); });
    QSqlDatabase bare = bench::connect(QStringLiteral("bench_bare"), database);
    QList<double> sheet, click, floor;
    for (int i = 0; i < repeats; ++i) {
        sheet.append(ms(sheetOnly({})));
        click.append(ms(button(editor)));
        floor.append(ms(bench::runBare(bare, statements)));
    }
    const int subRecords = 5 * MeasuredRowsPerTable;
    std::printf(
        "member sheet with %d sub-records, %d runs each in turns, medians; the floor is its %lld statements "
        "run bare\n",
        subRecords, repeats, static_cast<long long>(statements.size()));
    std::printf("  sheet: %s (slowest %.2f ms)\n", qPrintable(bench::floorText(median(sheet), median(floor))),
                *std::max_element(sheet.begin(), sheet.end()));
    std::printf("  Drukuj button: %s (slowest %.2f ms; aim: < 100)\n",
                qPrintable(bench::floorText(median(click), median(floor))),
                *std::max_element(click.begin(), click.end()));
    std::fflush(stdout);
    connections::closeHosted();
    return bench::dropDatabase() ? 0 : 1;
}
