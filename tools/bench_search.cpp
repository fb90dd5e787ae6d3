// Times the search in a page list (keeping the rows that contain a phrase) for growing lists, to
// show that its cost grows with the number of rows and not faster. The floor is the bare work of the
// search: the same column's texts in a plain list, the numbers of the rows that contain the phrase
// (ignoring case) collected in a loop.
//   build/tools/bench_search [rows...]    (default: 20000 100000)

#include "PageList.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QStringList>

#include <cstdio>

namespace {

QString surname(int r)
{
    return (r % 2 ? QStringLiteral("Kowalski") : QStringLiteral("Nowak")) + QString::number(r);
}

void fill(PageList& list, int rows)
{
    ListModel::Filler fill(list.listModel(), rows);
    for (int r = 0; r < rows; ++r) {
        fill.addRow();
        fill.set(0, QString::number(r + 1));
        fill.set(1, surname(r));
        fill.set(2, QStringLiteral("Jan"));
        fill.set(3, QStringLiteral("2001-01-01"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {20000, 100000};
    double first = 0;
    for (int rows : sizes) {
        PageList list;
        list.listModel()->setHeaders({QStringLiteral("id"), QStringLiteral("Nazwisko"),
                                      QStringLiteral("Imię"), QStringLiteral("Data")});
        list.resize(800, 600);
        list.show();
        double best = 1e12;
        for (int repeat = 0; repeat < 5; ++repeat) {
            fill(list, rows);
            list.setCurrentRow(rows / 2);
            QElapsedTimer clock;
            clock.start();
            const int kept = list.keepRowsContaining(1, QStringLiteral("kowal"));
            best = qMin(best, clock.nsecsElapsed() / 1e6);
            if (kept != rows / 2)
                std::fprintf(stderr, "unexpected: %d rows kept of %d\n", kept, rows);
        }
        QStringList column;
        column.reserve(rows);
        for (int r = 0; r < rows; ++r)
            column << surname(r);
        double floor = 1e12;
        for (int repeat = 0; repeat < 5; ++repeat) {
            QElapsedTimer clock;
            clock.start();
            QList<int> kept;
            for (int r = 0; r < rows; ++r)
                if (column.at(r).contains(QLatin1String("kowal"), Qt::CaseInsensitive))
                    kept << r;
            floor = qMin(floor, clock.nsecsElapsed() / 1e6);
            if (kept.size() != rows / 2)
                std::fprintf(stderr, "unexpected: the floor kept %lld rows of %d\n",
                             static_cast<long long>(kept.size()), rows);
        }
        if (first == 0)
            first = best / rows;
        std::printf(
            "%7d rows: %8.2f ms  floor %6.2f ms  ratio %5.1f  (%.2f x the first size's cost per row)\n", rows,
            best, floor, best / floor, best / rows / first);
    }
    return 0;
}
