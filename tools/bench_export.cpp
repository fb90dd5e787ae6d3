// Times the list export of 10,000 rows × 8 columns in each format: the bare writers (lines, XML
// document, workbook file) and the whole export as the dialog runs it (progress window, events let
// through, file written and handed to the desktop, here recorded instead of opened). Prints the
// median of `repeats` runs of each, and the ratio of the export to its bare writer, its floor. The
// word-processor document is held against the HTML export of
// the same rows, its floor: it prints that time and the ratio beside its own.
//
//   QT_QPA_PLATFORM=offscreen build/tools/bench_export [repeats]

#include "Launcher.h"
#include "ListExport.h"
#include "ListTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

ListTable fixture(int rows)
{
    ListTable t;
    t.columns = {{"Lp.", Qt::AlignHCenter, 30},   {"Nazwisko", Qt::AlignLeft, 120},
                 {"Imię", Qt::AlignLeft, 90},     {"Data ur.", Qt::AlignHCenter, 80},
                 {"Funkcja", Qt::AlignLeft, 100}, {"Miejscowość", Qt::AlignLeft, 110},
                 {"Składka", Qt::AlignRight, 60}, {"Uwagi", Qt::AlignLeft, 200}};
    t.rows.reserve(rows);
    for (int r = 0; r < rows; ++r)
        t.rows.append({QString::number(r + 1), QStringLiteral("Żółkiewski-%1").arg(r),
                       QStringLiteral("Stanisław"),
                       QStringLiteral("1980-03-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Ratownik & kierowca"), QStringLiteral("Łódź <Bałuty>"),
                       QStringLiteral("%1,00").arg(r % 500), QStringLiteral("Badania do \"2026-01-01\"")});
    return t;
}

double medianMs(int repeats, const std::function<void()>& run)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    qputenv("KESTROV_HOME", dir.path().toLocal8Bit());
    QDir().mkpath(dir.filePath("tmp_obj"));
    Launcher::setRecording(true);

    const ListTable list = fixture(10000);
    std::printf("10,000 rows x 8 columns, median of %d runs (ms)\n", repeats);
    std::printf("%-6s %10s %10s %8s\n", "format", "writer", "export", "ratio");

    const auto row = [](const char* name, double writer, double whole) {
        std::printf("%-6s %10.1f %10.1f %8.2f\n", name, writer, whole, whole / writer);
    };
    const auto engine = [&](const QString& format, const QString& file, const QString& header) {
        return medianMs(repeats, [&] {
            TExportuj_Liste e(list, "open", dir.filePath("tmp_obj/" + file), format, header, 1);
            e.Eksportuj();
        });
    };

    const double htmlExport = engine("HTML", "report.htm", "Lista");
    row("HTML",
        medianMs(repeats,
                 [&] {
                     ListExport::writeLines(dir.filePath("w.htm"),
                                            ListExport::html(list, "Lista", true).lines);
                 }),
        htmlExport);
    row("XLSX", medianMs(repeats, [&] { ListExport::workbook(list, "Lista", true, dir.filePath("w.xlsx")); }),
        engine("XLS", "report.xlsx", "Lista"));
    row("XML", medianMs(repeats, [&] { ListExport::xml(list, "Sample"); }),
        engine("XML", "report.xml", "Sample"));
    row("TXT",
        medianMs(repeats,
                 [&] {
                     ListExport::writeLines(dir.filePath("w.txt"),
                                            ListExport::text(list, "Lista", " * ").lines);
                 }),
        engine("TXT", "report.txt", "Lista^ * "));
    const double odtExport = engine("DOC", "report.odt", "Lista");
    row("ODT", medianMs(repeats, [&] { ListExport::document(list, "Lista", dir.filePath("w.odt")); }),
        odtExport);
    std::printf("ODT export %.1f ms, floor (HTML export) %.1f ms, ratio %.2f\n", odtExport, htmlExport,
                odtExport / htmlExport);
    return 0;
}
