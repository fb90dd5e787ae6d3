#pragma once

// What the Imprimo tests share: running the real program and the PDF tools, and writing fixtures.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace imprimo_test {

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString errorOutput;
};

QString imprimoPath();

// The program under test gets this process's environment, forced to the offscreen platform;
// `prepare` may change the process further before it starts. A run still going after `timeout`
// milliseconds is killed and counts as not finished.
Run runImprimo(const QStringList& args, const QString& workDir,
               const std::function<void(QProcess&, QProcessEnvironment&)>& prepare = {}, int timeout = 60000);

// The standard output of a tool that succeeded, else nothing.
QString runTool(const QString& tool, const QStringList& args);

// The pictures a PDF holds as "WIDTHxHEIGHT", one for each picture and each transparency mask
// however often its pages show it.
QStringList pictureSizes(const QString& pdf);

void writeFile(const QString& path, const QByteArray& bytes);

// The words of each page of a PDF as `pdftotext -bbox` reads them, with their boxes in points from the
// page's top left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};
struct PdfPage
{
    QSizeF size;
    QList<PdfWord> words;
};
QList<PdfPage> pdfPages(const QString& pdf);

} // namespace imprimo_test
