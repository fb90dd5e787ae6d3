// Times two things of the competitions:
// - the element picker (TF_Akcje_rozne, competition mode) listing units of 1,000, 20,000 and 100,000
//   members, from show() until the list holds every row and has painted once, against a bare Qt SQL
//   fetch of the same statement with every column read; both in turns in one process, after one
//   warm-up each;
// - saving a new competition with 200 participants through the editor (TF_Zawody::Zapisz_Zawody:
//   the id, the competition row and the participants in one transaction, then the participants read
//   back for the list).
// Build it optimised (RelWithDebInfo, as scripts/test does).
//
// Needs a MariaDB server on the Unix socket in KESTROV_TEST_SOCKET (user root, no password), as the
// tests do. Creates a throw-away database and drops it at the end.
//
//   KESTROV_TEST_SOCKET=/tmp/kdb/mysqld.sock build/tools/bench_competitions [repeats]

#include "BenchDatabase.h"
#include "Connections.h"
#include "Db.h"
#include "Frm_Akcje_rozne.h"
#include "Frm_Zawody.h"
#include "MemberPickerRows.h"
#include "WorkingState.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

using bench::median;
using bench::ms;
using bench::pairedRatio;

using Size = bench::ListSize;
const QList<Size>& Sizes = bench::ListSizes;
// The unit whose members a new competition takes.
const QString Unit = QStringLiteral("7770020000");
const QString OtherUnit = QStringLiteral("7779999990");
constexpr int Participants = 200;

// The picker's statement without a list: every column of every row read.
qint64 bareFetch(const Size& size)
{
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    Sql q = picker::MemberRows().statement(size.unit, {}).prepare(db::hosted());
    q.exec();
    qint64 chars = 0;
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < 6; ++c)
            chars += q.value(c).toString().size();
        ++rows;
    }
    const qint64 ns = t.nsecsElapsed();
    if (rows != size.rows || chars == 0)
        bench::fail(QStringLiteral("the bare fetch read %1 rows").arg(rows));
    return ns;
}

// The picker from show() until its list is full and painted.
qint64 pickerLoad(const Size& size)
{
    QTreeWidget target;
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    TF_Akcje_rozne p;
    p.setMode(QStringLiteral("U2"));
    p.setRows(std::make_unique<picker::MemberRows>());
    p.setTarget(&target);
    p.show();
    p.findChild<QTreeView*>(QStringLiteral("Lista"))->viewport()->repaint();
    const qint64 ns = t.nsecsElapsed();
    if (p.model()->rowCount() != size.rows)
        bench::fail(QStringLiteral("the picker listed %1 rows").arg(p.model()->rowCount()));
    return ns;
}

struct Picked
{
    QString id, name, born;
};

QList<Picked> firstMembers()
{
    Sql q(db::hosted(),
          QStringLiteral("SELECT id,Nazwisko,Imie,data_urodzenia FROM Czlonkowie WHERE NIP_ID=:nip "
                         "ORDER BY id LIMIT 200"));
    q.bind(QStringLiteral(":nip"), Unit).exec();
    QList<Picked> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString(),
                    q.value(3).toString()});
    return out;
}

// Zapisz_Zawody of a new competition with the participants listed.
qint64 saveWithParticipants(const QList<Picked>& picked)
{
    TF_Zawody editor;
    editor.findChild<QComboBox*>(QStringLiteral("miasto"))->setEditText(QStringLiteral("Gdów"));
    for (const Picked& m : picked)
        editor.findChild<QTreeWidget*>(QStringLiteral("Lista"))
            ->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), m.id, m.name, m.born}));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const bool saved = editor.Zapisz_Zawody();
    const qint64 ns = t.nsecsElapsed();
    if (!saved || editor.findChild<QTreeWidget*>(QStringLiteral("Lista"))
                      ->topLevelItem(Participants - 1)
                      ->text(0)
                      .isEmpty())
        bench::fail(QStringLiteral("the competition was not saved"));
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTROV_TEST_SOCKET")) {
        std::fprintf(stderr, "bench_competitions: set KESTROV_TEST_SOCKET to the test server's socket\n");
        return 2;
    }
    QApplication app(argc, argv);
    const int repeats = std::max(3, app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 9);

    const QString database = bench::createDatabase(QStringLiteral("bench_competitions_"));
    {
        QSqlDatabase d = bench::connect(QStringLiteral("bench_fill"), database);
        QList<bench::UnitMembers> units;
        for (const Size& size : Sizes)
            units.append({size.unit, size.rows});
        units.append({OtherUnit, 50});
        bench::fillMembers(d, units);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));

    QTemporaryDir home;
    bench::openProgramFolder(home, database);
    state().Polaczono = 1;
    state().NIP_ID = Unit;
    state().unitActive = true;
    state().Data_serwera = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    std::printf("picker, %d runs each in turns after one warm-up (median ms):\n%8s | %8s %8s %6s\n", repeats,
                "members", "bare", "picker", "ratio");
    for (const Size& size : Sizes) {
        state().NIP_ID = size.unit;
        // The server's caches and the program's first-use costs warm up once.
        bareFetch(size);
        pickerLoad(size);
        QList<double> bare, picker;
        for (int i = 0; i < repeats; ++i) {
            bare.append(ms(bareFetch(size)));
            picker.append(ms(pickerLoad(size)));
        }
        std::printf("%8d | %8.1f %8.1f %6.2f\n", size.rows, median(bare), median(picker),
                    pairedRatio(picker, bare));
        std::fflush(stdout);
    }
    std::printf("ratio = median of picker/bare over pairs; aim: ratio <= 1.25.\n\n");
    state().NIP_ID = Unit;

    const QList<Picked> picked = firstMembers();
    if (picked.size() != Participants)
        bench::fail(QStringLiteral("too few members"));
    saveWithParticipants(picked);
    QList<double> saves;
    for (int i = 0; i < repeats; ++i)
        saves.append(ms(saveWithParticipants(picked)));
    std::printf("new competition with %d participants saved, %d runs (ms): median %.1f, slowest %.1f "
                "(aim: < 300)\n",
                Participants, repeats, median(saves), *std::max_element(saves.begin(), saves.end()));
    std::fflush(stdout);
    connections::closeHosted();
    return bench::dropDatabase() ? 0 : 1;
}
