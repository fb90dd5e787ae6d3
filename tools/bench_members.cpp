// Times the members page's list load on a large unit against a bare fetch of the same rows.
// Build it optimised (RelWithDebInfo, as scripts/test and scripts/run do): unoptimised code says
// little about the loader.
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as
// the tests do. Creates a throw-away database, fills one unit with 20,000 members (a few of them
// with dates the list cannot read), times MembersPage::Zaladuj_czlonkow filling lista_czlonek and the
// same statement fetched bare through Qt SQL, prints both and their ratio, and drops the database.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_members [members [runs]]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Frm_Main.h"
#include "MemberList.h"
#include "MembersPage.h"
#include "WorkingState.h"
#include "ui_Frm_Main.h"
#include "ui_MembersPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString Unit = QStringLiteral("7771234560");
const QString OtherUnit = QStringLiteral("7779999990");

// The statement of the loader, fetched without a list: every column of every row read.
qint64 bareFetch(int* rows)
{
    QElapsedTimer t;
    t.start();
    Sql q = MemberList::query(Unit, MemberFilter::all()).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int n = 0;
    while (q.next()) {
        for (int c = MemberList::ColumnId; c <= MemberList::ColumnDrivingLicence; ++c)
            chars += q.value(c).toString().size();
        ++n;
    }
    const qint64 ns = t.nsecsElapsed();
    *rows = n;
    if (chars == 0)
        bench::fail(QStringLiteral("nothing read"));
    return ns;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double best(const QList<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_members: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;

    QTemporaryDir home;
    qputenv("KESTROV_HOME", home.path().toUtf8());
    const QString database = bench::createDatabase(QStringLiteral("bench_members_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QElapsedTimer t;
        t.start();
        bench::fillMembers(d, {{Unit, count}, {OtherUnit, 50}});
        std::printf("filled %d members of one unit (+50 of another) in %.0f ms\n", count,
                    ms(t.nsecsElapsed()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    {
        QSettings ini(home.filePath(QStringLiteral("KestrovDesk.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Baza/Socket"), qEnvironmentVariable("KESTROV_TEST_SOCKET"));
        ini.setValue(QStringLiteral("Baza/DataBase"), database);
        ini.setValue(QStringLiteral("Baza/User_Name"), QStringLiteral("root"));
    }

    int status = 0;
    {
        auto w = std::make_unique<TForm1>();
        state().Zamykanie = 1; // no start-up sequence: the state is set here
        w->FormActivate();
        state().Zamykanie = 0;
        w->resize(1400, 900);
        w->show();
        QString error;
        if (!connections::openHosted(&error))
            bench::fail(error);
        state().Polaczono = 1;
        state().NIP_ID = Unit;
        state().unitActive = true;
        state().unitName = QStringLiteral("OSP Benchmark");
        state().Data_serwera = get_Data_MySQL();
        w->ui->PC1->setCurrentIndex(3);
        QApplication::processEvents();

        // The few unreadable dates open the connection-test window once the list is full; it is
        // closed as soon as it shows, and the moment it showed marks the end of the filling.
        QElapsedTimer clock;
        qint64 windowAt = -1;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (windowAt < 0)
                    windowAt = clock.nsecsElapsed();
                modal->close();
            }
        });

        int rows = 0;
        bareFetch(&rows); // the server's caches warm, as for any list opened twice
        const int runs = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7);
        QList<double> loads, fills, bares, paints;
        for (int run = 0; run < runs; ++run) {
            // The window is idle before each load, as it is when the user asks for the list.
            QApplication::processEvents();
            windowAt = -1;
            closer.start();
            clock.start();
            w->members->Zaladuj_czlonkow(w->progressBar(), true);
            const qint64 load = clock.nsecsElapsed();
            closer.stop();
            QElapsedTimer paint;
            paint.start();
            w->members->ui->lista_czlonek->viewport()->repaint();
            paints << ms(paint.nsecsElapsed());
            loads << ms(load);
            fills << ms(windowAt < 0 ? load : windowAt);
            bares << ms(bareFetch(&rows));
            if (w->members->ui->lista_czlonek->topLevelItemCount() != count || rows != count)
                bench::fail(QStringLiteral("expected %1 rows, list %2, fetch %3")
                                .arg(count)
                                .arg(w->members->ui->lista_czlonek->topLevelItemCount())
                                .arg(rows));
        }
        std::printf("%-6s %14s %14s %14s %12s %8s\n", "run", "loader (ms)", "list full (ms)",
                    "bare fetch (ms)", "paint (ms)", "ratio");
        for (int run = 0; run < runs; ++run)
            std::printf("%-6d %14.1f %14.1f %14.1f %12.1f %8.2f\n", run + 1, loads[run], fills[run],
                        bares[run], paints[run], fills[run] / bares[run]);
        std::printf("%-6s %14.1f %14.1f %14.1f %12.1f %8.2f\n", "median", median(loads), median(fills),
                    median(bares), median(paints), median(fills) / median(bares));
        std::printf("%-6s %14.1f %14.1f %14.1f %12.1f %8.2f\n", "best", best(loads), best(fills), best(bares),
                    best(paints), best(fills) / best(bares));
        std::printf(
            "ratio = time until the list is full (the unreadable-date window is extra) / bare fetch; "
            "aim: within 2x. Run 1 fills an empty list, later runs also clear the previous 20,000 rows.\n");
        std::printf("commanders %lld, drivers %lld, towns %lld\n", qlonglong(state().Lista_dowodcow.size()),
                    qlonglong(state().Lista_kierowcow.size()), qlonglong(state().Lista_miast.size()));
        w.reset();
    }
    if (!bench::dropDatabase())
        status = 1;
    return status;
}
