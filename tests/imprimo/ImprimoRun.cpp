/*
 * Test helpers that run the Imprimo executable found under KESTROV_BUILD_HOME with Qt's offscreen
 * platform, recording whether it finished, its exit code and its stderr. They also inspect the
 * PDFs it produces through the pdfimages and pdftotext command-line tools. runTool is the path
 * both PDF helpers share: it returns stdout only on exit code zero within 30 seconds and an empty
 * string otherwise, so a failed tool yields empty lists. writeFile uses QtTest macros, so it must
 * be called from inside a test function.
 */
#include "ImprimoRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace imprimo_test {

QString imprimoPath()
{
    return qEnvironmentVariable("KESTROV_BUILD_HOME") + QStringLiteral("/Imprimo");
}

Run runImprimo(const QStringList& args, const QString& workDir,
               const std::function<void(QProcess&, QProcessEnvironment&)>& prepare, int timeout)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The callback runs after the offscreen setting is inserted, so it can override it or add
    // other variables.
    if (prepare)
        prepare(process, env);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.start(imprimoPath(), args);
    Run run;
    run.finished = process.waitForFinished(timeout);
    if (!run.finished) {
        // After a timeout the process is killed and waited on so that exitStatus and stderr are
        // read from a process that has ended.
        process.kill();
        process.waitForFinished();
    }
    // A crash or a kill reports -1 instead of Qt's exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pictureSizes(const QString& pdf)
{
    QStringList sizes;
    QStringList objects;
    // Two header lines, then per picture shown: page, number, type, width, height, colour, components,
    // bits, encoding, interpolation, object number and generation, ...
    for (const QString& line : runTool(QStringLiteral("pdfimages"), {"-list", pdf}).split(u'\n').mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        // The key below reads columns 2, 10 and 11, so shorter lines, such as the trailing empty
        // one, are skipped.
        if (columns.size() <= 11)
            continue;
        // A picture and its mask share the object's number.
        const QString object = columns.at(2) + u' ' + columns.at(10) + u' ' + columns.at(11);
        // Only the first line for each key is kept, and its width and height become an entry such
        // as "640x480".
        if (objects.contains(object))
            continue;
        objects << object;
        sizes << columns.at(3) + u'x' + columns.at(4);
    }
    return sizes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace imprimo_test

namespace imprimo_test {

QList<PdfPage> pdfPages(const QString& pdf)
{
    QList<PdfPage> pages;
    const QString boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (QRegularExpressionMatchIterator it = item.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 captures only when the page alternative matched.
        if (!m.capturedView(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
            pages.last().words.append({m.captured(7), QRectF(from, to)});
        }
    }
    return pages;
}

} // namespace imprimo_test
