// Times XmlGlance on a list export of about 50 MB (the export's own XML writer, 8 columns): the whole
// open as the window runs it (worker thread reading, text copy written, tree shown), the longest pause
// of the window's event loop meanwhile and how often the progress bar moved, then the tree search for
// a phrase in the last row and for one that is nowhere. The floors: a bare QXmlStreamReader pass over
// the file (every token read) for the open, and a plain search of the file's decoded text, ignoring
// case, for the tree search.
//
//   QT_QPA_PLATFORM=offscreen build/tools/bench_xmlglance [megabytes]

#include "Dialogs.h"
#include "Frm_XML_TreeView.h"
#include "ListExport.h"
#include "ListTable.h"
#include "XmlTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>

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

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    QTemporaryDir home;
    qputenv("KESTROV_HOME", home.path().toLocal8Bit());
    Dialogs::setRecording(true);

    // About 380 bytes a row.
    const QByteArray xml =
        ListExport::xml(fixture(megabytes * 1024 * 1024 / 380), QStringLiteral("Członek"), {}).document;
    const QString path = home.filePath(QStringLiteral("eksport.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return 1;
    f.close();
    std::printf("file: %.1f MB\n", xml.size() / 1048576.0);

    // The parts of the open alone.
    QElapsedTimer part;
    part.start();
    const xmlview::LoadResult read = xmlview::loadFile(path, [](int) { return true; });
    std::printf("reading the tree: %lld ms\n", part.elapsed());
    part.restart();
    const QByteArray copy = xmlview::textCopyBytes(read.tree);
    std::printf("text copy bytes: %lld ms (%.1f MB)\n", part.elapsed(), copy.size() / 1048576.0);

    TF_XML_TreeView viewer;
    viewer.useArguments({path});
    auto* bar = viewer.findChild<QProgressBar*>(QStringLiteral("Postep"));
    int barMoves = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++barMoves; });
    // The longest the event loop went without running a 10 ms timer: how long the window could not paint.
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    QElapsedTimer clock;
    bool ok = false;
    QObject::connect(&viewer, &TF_XML_TreeView::loadFinished, [&](bool result) {
        ok = result;
        app.quit();
    });
    clock.start();
    gap.start();
    tick.start(10);
    viewer.show();
    app.exec();
    tick.stop();
    const qint64 openMs = clock.elapsed();
    if (!ok)
        return 1;
    std::printf("nodes: %d\n", viewer.tree()->size());
    // The floor of the open: the file read and every token of it parsed, nothing kept.
    part.restart();
    qint64 tokens = 0;
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        QXmlStreamReader reader(&in);
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        if (reader.hasError())
            return 1;
    }
    const double openFloor = part.nsecsElapsed() / 1e6;
    std::printf(
        "open (read, text copy, tree shown): %lld ms | floor (QXmlStreamReader pass, %lld tokens) %.1f ms "
        "| ratio %.1f\n",
        openMs, tokens, openFloor, openMs / openFloor);
    std::printf("longest pause of the window while opening: %lld ms; progress bar moved %d times\n", longest,
                barMoves);

    const xmlview::XmlTree& tree = *viewer.tree();
    const QString last = QStringLiteral("żółkiewski-%1").arg(megabytes * 1024 * 1024 / 380 - 1);
    const QString text = QString::fromUtf8(xml);
    for (const QString& phrase : {last, QStringLiteral("nigdzie-nie-ma")}) {
        clock.restart();
        const int node = xmlview::findNode(tree, phrase, 0);
        const double search = clock.nsecsElapsed() / 1e6;
        clock.restart();
        const qsizetype at = text.indexOf(phrase, 0, Qt::CaseInsensitive);
        const double floor = clock.nsecsElapsed() / 1e6;
        std::printf(
            "search \"%s\": node %d in %.2f ms | floor (the text searched, found at %lld) %.2f ms | ratio "
            "%.1f\n",
            qPrintable(phrase), node, search, static_cast<long long>(at), floor, search / floor);
    }
    return 0;
}
