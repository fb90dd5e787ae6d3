// Times Imprimo saving a PDF of the documents whose cost grows with their size: elements nested N
// levels deep (<div>, <span>, <blockquote>, <ul><li>), one large picture drawn small N times under
// the different names of one file, and the program's own list printout of N rows of its widest list
// (the actions page, 12 columns) up to 100,000 rows, the most a unit holds, with that printout's size
// against the document limit; (shapes) a table of 140,000 rows and a word of 900,000 letters;
// (tables) tens of thousands of small tables; and (sizes) one large picture drawn at every width from
// 1 to N. For each it prints the time, the time per unit of size (constant when the time grows
// linearly), the program's peak memory (its largest resident set, as /usr/bin/time tells it) and the
// PDF's size. A run still going after the limit is stopped and shown as such.
//
//   QT_QPA_PLATFORM=offscreen build/tools/bench_imprimo [nesting|pictures|lists|shapes|tables|sizes ...]
//       [--imprimo PATH] [--earlier PATH] [--rows N,N,...] [--limit SECONDS]
//
// PATH defaults to the Imprimo of the build's program folder; another build's Imprimo shows the
// figures before a change. For the lists, the tables and the sizes, --earlier prints each document
// with that Imprimo as well, side by side in one table: seconds and peak memory, and for the lists
// the PDF's pages and whether it holds every row and the closing line, with wkhtmltopdf's (when
// installed) beside them.

#include "ListExport.h"
#include "ListTable.h"
#include "ReadLimits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

struct Timed
{
    double seconds = 0;
    bool finished = false;
    int exitCode = -1;
    qint64 pdfBytes = 0;
    qint64 peakKilobytes = 0; // 0 when not known
};

// /usr/bin/time, when installed, runs the program and writes its peak memory in KB into a file.
const QString timeTool = QStringLiteral("/usr/bin/time");

// Runs a program that writes `pdf`, stopped after the limit.
Timed runTimed(const QString& program, const QStringList& args, const QString& pdf, int limitSeconds)
{
    QFile::remove(pdf);
    const QString peakFile = pdf + QStringLiteral(".peak");
    QFile::remove(peakFile);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // A group of its own, so that a run stopped at the limit takes the program with /usr/bin/time.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    const bool measured = QFileInfo(timeTool).isExecutable();
    QElapsedTimer timer;
    timer.start();
    if (measured)
        process.start(timeTool, QStringList{"-f", "%M", "-o", peakFile, program} + args);
    else
        process.start(program, args);
    Timed t;
    t.finished = process.waitForFinished(limitSeconds * 1000);
    t.seconds = timer.nsecsElapsed() / 1e9;
    if (!t.finished) {
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
    } else {
        t.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (t.exitCode != 0)
            std::fputs(process.readAllStandardError().constData(), stderr);
    }
    t.pdfBytes = QFileInfo(pdf).size();
    QFile peak(peakFile);
    if (t.finished && peak.open(QIODevice::ReadOnly))
        t.peakKilobytes = peak.readAll().trimmed().split('\n').last().toLongLong();
    return t;
}

Timed printPdf(const QString& imprimo, const QString& document, int limitSeconds)
{
    const QString pdf = document + QStringLiteral(".pdf");
    return runTimed(imprimo,
                    {document, QStringLiteral("0"), QStringLiteral("NIE"), QStringLiteral("--pdf"), pdf}, pdf,
                    limitSeconds);
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void report(const char* what, qint64 size, const char* unit, double unitSize, const Timed& t)
{
    if (!t.finished) {
        std::printf("%-12s %9lld %-8s  stopped after %.0f s\n", what, static_cast<long long>(size), unit,
                    t.seconds);
    } else {
        std::printf("%-12s %9lld %-8s %8.2f s  %8.3f ms per %-8s exit %d  peak %6.0f MB  PDF %8.0f KB\n",
                    what, static_cast<long long>(size), unit, t.seconds, t.seconds * 1000 / (size / unitSize),
                    qPrintable(QString::number(unitSize) + u' ' + QString::fromLatin1(unit)), t.exitCode,
                    t.peakKilobytes / 1024.0, t.pdfBytes / 1024.0);
    }
    std::fflush(stdout);
}

void nesting(const QString& imprimo, const QString& dir, int limit)
{
    struct Element
    {
        const char* name;
        QByteArray open;
        QByteArray close;
    };
    const Element elements[] = {{"div", "<div>", "</div>"},
                                {"span", "<span>", "</span>"},
                                {"blockquote", "<blockquote>", "</blockquote>"},
                                {"ul/li", "<ul><li>", "</li></ul>"}};
    std::printf("Nesting: <html><body>, N start tags, \"x\", N end tags\n");
    for (const Element& e : elements) {
        for (int levels : {10000, 20000, 40000, 200000, 1000000}) {
            const QString path =
                dir +
                QStringLiteral("/nest-%1-%2.htm").arg(QString::fromLatin1(e.name).remove(u'/')).arg(levels);
            write(path, "<html><body>" + e.open.repeated(levels) + "x" + e.close.repeated(levels) +
                            "</body></html>");
            report(e.name, levels, "levels", 1000, printPdf(imprimo, path, limit));
        }
    }
}

// Smooth shades, partly transparent as a unit's logo is, and a few shapes: PNG keeps it a few
// megabytes.
QString bigPicture(const QString& dir)
{
    const QString file = dir + QStringLiteral("/big.png");
    if (QFileInfo::exists(file))
        return file;
    QImage picture(5600, 5600, QImage::Format_ARGB32);
    {
        QPainter painter(&picture);
        QRadialGradient shade(2800, 2800, 2800);
        shade.setColorAt(0, Qt::yellow);
        shade.setColorAt(1, QColor(0, 0, 128, 96));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(picture.rect(), shade);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QPoint(2800, 2800), 1800, 1200);
        painter.setPen(QPen(Qt::white, 40));
        for (int i = 0; i < 5600; i += 400)
            painter.drawLine(0, i, 5600, 5600 - i);
    }
    if (!picture.save(file, "PNG"))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

void pictures(const QString& imprimo, const QString& dir, int limit)
{
    const QString file = bigPicture(dir);
    std::printf("Pictures: one 5600x5600 PNG of %lld KB drawn at 20x20 under N names\n",
                static_cast<long long>(QFileInfo(file).size() / 1024));
    for (int uses : {5, 10, 20, 40, 80}) {
        QByteArray body;
        for (int i = 0; i < uses; ++i)
            body += (i % 2 ? "<img src=\"./big.png#" : "<img src=\"big.png?") + QByteArray::number(i) +
                    "\" width=\"20\" height=\"20\"> ";
        const QString path = dir + QStringLiteral("/pictures-%1.htm").arg(uses);
        write(path, "<html><body><p>" + body + "</p></body></html>");
        report("pictures", uses, "uses", 1, printPdf(imprimo, path, limit));
    }
}

// A run's seconds, peak memory and PDF's size, for a table of this Imprimo's figures beside the earlier
// one's.
QString figures(const Timed& t)
{
    if (!t.finished)
        return QStringLiteral("stopped after %1 s").arg(t.seconds, 0, 'f', 0);
    if (t.exitCode != 0)
        return QStringLiteral("%1 s, exit %2").arg(t.seconds, 0, 'f', 1).arg(t.exitCode);
    return QStringLiteral("%1 s, %2 MB, PDF %3 KB")
        .arg(t.seconds, 0, 'f', 1)
        .arg(t.peakKilobytes / 1024.0, 0, 'f', 0)
        .arg(t.pdfBytes / 1024);
}

// Prints each document with this Imprimo and the earlier one when given, one line of a table each.
void sideBySide(const QString& imprimo, const QString& earlier, const QString& dir, int limit,
                const QList<std::pair<QString, QByteArray>>& documents)
{
    std::printf("| document | Imprimo |%s\n|---|---|%s\n", earlier.isEmpty() ? "" : " earlier Imprimo |",
                earlier.isEmpty() ? "" : "---|");
    std::fflush(stdout);
    for (const auto& [name, html] : documents) {
        const QString path = dir + QStringLiteral("/dokument.htm");
        write(path, html);
        QString line = QStringLiteral("| %1 | %2 |").arg(name, figures(printPdf(imprimo, path, limit)));
        if (!earlier.isEmpty())
            line += QStringLiteral(" %1 |").arg(figures(printPdf(earlier, path, limit)));
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

// The large picture drawn at every width from 1 to N pixels of the document: each size is an image of
// its own, and the sizes together take more than the smaller images may.
void sizes(const QString& imprimo, const QString& earlier, const QString& dir, int limit)
{
    bigPicture(dir);
    std::printf("Sizes: the 5600x5600 picture drawn at every width from 1 to N\n");
    QList<std::pair<QString, QByteArray>> documents;
    for (int widths : {100, 150, 300}) {
        QByteArray body;
        for (int w = 1; w <= widths; ++w)
            body += "<img src=\"big.png\" width=" + QByteArray::number(w) + "> ";
        documents.append(
            {QStringLiteral("widths 1 to %1").arg(widths), "<html><body><p>" + body + "</p></body></html>"});
    }
    sideBySide(imprimo, earlier, dir, limit, documents);
}

// Many small tables, each laid out a page at a time with the others: 40,000 and 20,000 tables of two
// rows, and 3,000 tables of a head and one row, each after a paragraph.
void tables(const QString& imprimo, const QString& earlier, const QString& dir, int limit)
{
    const auto twoRowTables = [](int count) {
        QByteArray html;
        for (int t = 0; t < count; ++t)
            html += "<table border=1 width=100%><tr><td>R" + QByteArray::number(2 * t + 1) +
                    "</td><td>wiersz</td></tr><tr><td>R" + QByteArray::number(2 * t + 2) +
                    "</td><td>wiersz</td></tr></table>";
        return html;
    };
    QByteArray headed;
    for (int t = 1; t <= 3000; ++t)
        headed +=
            "<p>Akapit " + QByteArray::number(t) +
            "</p><table border=1 width=100%><thead><tr><td>Numer</td><td>Opis</td></tr></thead><tr><td>R" +
            QByteArray::number(t) + "</td><td>wiersz</td></tr></table>";
    const auto document = [](const QByteArray& body) {
        return "<html><head><meta charset=\"utf-8\"></head><body>" + body + "<p>Koniec</p></body></html>";
    };
    std::printf("Tables: many small tables\n");
    sideBySide(imprimo, earlier, dir, limit,
               {{QStringLiteral("40,000 two-row tables"), document(twoRowTables(40000))},
                {QStringLiteral("20,000 two-row tables"), document(twoRowTables(20000))},
                {QStringLiteral("3,000 headed one-row tables after paragraphs"), document(headed)}});
}

// The actions page's list, its widest, with texts as long as its columns take.
ListTable actions(int rows)
{
    ListTable t;
    const int widths[] = {0, 245, 115, 115, 115, 120, 220, 200, 150, 90, 70, 65};
    const char* captions[] = {"id",       "Rodzaj zdarzenia", "Data wyjazdu", "Godz. wyjazdu",
                              "Powrót",   "Godz. powrotu",    "Miejsce",      "Dowódca",
                              "Kierowca", "Liczba osób",      "Km",           "Czas"};
    for (int c = 0; c < 12; ++c)
        t.columns.append(
            {QString::fromUtf8(captions[c]), c >= 9 ? Qt::AlignRight : Qt::AlignLeft, widths[c]});
    t.rows.reserve(rows);
    for (int r = 0; r < rows; ++r)
        t.rows.append(
            {QString::number(100000 + r), QStringLiteral("Pożar budynku mieszkalnego wielorodzinnego"),
             QStringLiteral("2026-03-14"), QStringLiteral("14:35"), QStringLiteral("2026-03-14"),
             QStringLiteral("18:05"), QStringLiteral("Żółtańce Kolonia, ul. Świętokrzyska 128/14"),
             QStringLiteral("Grzegorz Brzęczyszczykiewicz"), QStringLiteral("Łukasz Wąsowicz-Żmuda"),
             QString::number(r % 20 + 1), QString::number(r % 90 + 3), QStringLiteral("3:30")});
    return t;
}

// The pages of a list's PDF, and whether it holds every row and the closing line.
QString wholeness(const QString& pdf, int rows)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QByteArray infoText = info.readAllStandardOutput();
    const qsizetype at = infoText.indexOf("Pages:");
    const int pages = at < 0 ? 0 : infoText.mid(at + 6, 40).trimmed().split('\n').first().toInt();
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    text.waitForFinished(600000);
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    const bool whole = all.count(QStringLiteral("wielorodzinnego")) == rows &&
                       all.contains(QStringLiteral("Pozycji na liście: %1").arg(rows));
    return QStringLiteral("%1 pages, %2")
        .arg(pages)
        .arg(whole ? QStringLiteral("every row") : QStringLiteral("ROWS MISSING"));
}

QString column(const Timed& t, const QString& pdf, int rows)
{
    if (!t.finished)
        return QStringLiteral("stopped after %1 s").arg(t.seconds, 0, 'f', 0);
    if (t.exitCode != 0)
        return QStringLiteral("%1 s, exit %2").arg(t.seconds, 0, 'f', 1).arg(t.exitCode);
    return QStringLiteral("%1 s, %2 MB, %3")
        .arg(t.seconds, 0, 'f', 1)
        .arg(t.peakKilobytes / 1024.0, 0, 'f', 0)
        .arg(wholeness(pdf, rows));
}

// The list printouts, each printed by this Imprimo, the earlier one when given, and wkhtmltopdf when
// installed (landscape A4, as Imprimo prints a list), one after the other on the same file.
void lists(const QString& imprimo, const QString& earlier, const QString& dir, int limit,
           const QList<int>& sizes)
{
    const QString wkhtmltopdf = QStringLiteral("/usr/bin/wkhtmltopdf");
    const bool withWk = QFileInfo(wkhtmltopdf).isExecutable();
    std::printf("Lists: the list printout of N rows of the actions page (12 columns)\n");
    std::printf("| rows | MB | Imprimo | %s%s\n", earlier.isEmpty() ? "" : "earlier Imprimo | ",
                withWk ? "wkhtmltopdf |" : "");
    std::printf("|---|---|---|%s%s\n", earlier.isEmpty() ? "" : "---|", withWk ? "---|" : "");
    std::fflush(stdout);
    for (int rows : sizes) {
        const QString path = dir + QStringLiteral("/lista-%1.htm").arg(rows);
        ListExport::writeHtmlLines(
            path, ListExport::html(actions(rows), QStringLiteral("Lista akcji - wyjazdów"), true).lines);
        const qint64 size = QFileInfo(path).size();
        const QString pdf = path + QStringLiteral(".pdf");
        QString line = QStringLiteral("| %1 | %2 | %3 |")
                           .arg(rows)
                           .arg(size / 1048576.0, 0, 'f', 1)
                           .arg(column(printPdf(imprimo, path, limit), pdf, rows));
        if (!earlier.isEmpty())
            line += QStringLiteral(" %1 |").arg(column(printPdf(earlier, path, limit), pdf, rows));
        if (withWk)
            line += QStringLiteral(" %1 |").arg(column(
                runTimed(wkhtmltopdf,
                         {QStringLiteral("-q"), QStringLiteral("-O"), QStringLiteral("Landscape"), path, pdf},
                         pdf, limit),
                pdf, rows));
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        QFile::remove(path);
        QFile::remove(pdf);
    }
    std::printf("The document limit is %lld MB.\n",
                static_cast<long long>(imprimo::MaxDocumentSize / 1048576));
}

// Documents made to take long, under the document limit: a table of 140,000 one-line rows, a word of
// 900,000 letters in a table's cell and in a paragraph. Each is to print whole, or be refused, within
// 30 s and 1 GB.
void shapes(const QString& imprimo, const QString& dir, int limit)
{
    QByteArray rows;
    for (int r = 1; r <= 140000; ++r)
        rows += "<tr><td>R" + QByteArray::number(r) + "</td><td>wiersz</td></tr>";
    const QByteArray head = "<table border=1 width=100%><thead><tr><td>Numer</td><td>Opis</td></tr></thead>";
    const QByteArray word(900000, 'x');
    const QList<std::pair<const char*, QByteArray>> documents{
        {"140,000 rows with a head", head + rows + "</table>"},
        {"140,000 rows without a head", "<table border=1>" + rows + "</table>"},
        {"a 900,000-letter word in a cell", head + "<tr><td>R1</td><td>" + word + "</td></tr></table>"},
        {"a 900,000-letter word in a paragraph", "<p>" + word + "</p>"},
    };
    std::printf("Long documents\n| document | seconds | peak MB | exit | pages |\n|---|---|---|---|---|\n");
    for (const auto& [name, body] : documents) {
        const QString path = dir + QStringLiteral("/dokument.htm");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write("<html><head><meta charset=\"utf-8\"></head><body>" + body +
                       "<p>Koniec</p></body></html>") < 0)
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        const Timed t = printPdf(imprimo, path, limit);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path + QStringLiteral(".pdf")});
        info.waitForFinished(60000);
        const QByteArray infoText = info.readAllStandardOutput();
        const qsizetype at = infoText.indexOf("Pages:");
        const int pages = at < 0 ? 0 : infoText.mid(at + 6, 40).trimmed().split('\n').first().toInt();
        std::printf("| %s | %s | %.0f | %d | %d |\n", name,
                    t.finished ? qPrintable(QString::number(t.seconds, 'f', 1)) : "stopped",
                    t.peakKilobytes / 1024.0, t.exitCode, pages);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString imprimo = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Imprimo");
    QString earlier;
    int limit = 120;
    QList<int> rows{1000, 2000, 5000, 10000, 20000, 100000};
    QStringList parts;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == u"--imprimo" && i + 1 < args.size())
            imprimo = args.at(++i);
        else if (args.at(i) == u"--earlier" && i + 1 < args.size())
            earlier = args.at(++i);
        else if (args.at(i) == u"--limit" && i + 1 < args.size())
            limit = args.at(++i).toInt();
        else if (args.at(i) == u"--rows" && i + 1 < args.size()) {
            rows.clear();
            for (const QString& n : args.at(++i).split(u','))
                rows << n.toInt();
        } else
            parts << args.at(i);
    }
    if (parts.isEmpty())
        parts = {QStringLiteral("nesting"), QStringLiteral("pictures"), QStringLiteral("lists")};
    QTemporaryDir dir;
    if (!dir.isValid() || !QFileInfo(imprimo).isExecutable())
        qFatal("no temporary folder, or no Imprimo at %s", qPrintable(imprimo));
    std::printf("Imprimo: %s, each run stopped after %d s\n",
                qPrintable(QFileInfo(imprimo).canonicalFilePath()), limit);
    if (!earlier.isEmpty())
        std::printf("Earlier Imprimo: %s\n", qPrintable(QFileInfo(earlier).canonicalFilePath()));
    if (parts.contains(u"nesting"))
        nesting(imprimo, dir.path(), limit);
    if (parts.contains(u"pictures"))
        pictures(imprimo, dir.path(), limit);
    if (parts.contains(u"lists"))
        lists(imprimo, earlier, dir.path(), limit, rows);
    if (parts.contains(u"shapes"))
        shapes(imprimo, dir.path(), limit);
    if (parts.contains(u"tables"))
        tables(imprimo, earlier, dir.path(), limit);
    if (parts.contains(u"sizes"))
        sizes(imprimo, earlier, dir.path(), limit);
    return 0;
}
