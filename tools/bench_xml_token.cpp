// Times XmlGlance reading a document that is one huge token: a comment, a processing instruction, a
// CDATA section, a text, an attribute value or a comment in the document type declaration, each of
// the given sizes in megabytes, read from a file as the viewer reads it (with its progress). Limits
// wide enough to take the largest size, so that every size is read whole. The floor: a bare
// QXmlStreamReader pass over the whole file handed to it at once.
//
//   build/tools/bench_xml_token [megabytes...]        (default: 5 10 20 40)

#include "XmlTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

struct Kind
{
    const char* name;
    QByteArray before;
    QByteArray after;
};

double floorMs(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = in.readAll();
    QElapsedTimer clock;
    clock.start();
    QXmlStreamReader reader(all);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? -1 : clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {5, 10, 20, 40};
    const QList<Kind> kinds{
        {"comment", "<a><!--", "--></a>"},
        {"processing instruction", "<a><?pi ", "?></a>"},
        {"CDATA section", "<a><![CDATA[", "]]></a>"},
        {"text", "<a>", "</a>"},
        {"attribute value", "<a v=\"", "\"/>"},
        {"comment in the DTD", "<!DOCTYPE a [<!--", "-->]><a/>"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("token.xml"));
    const int largest = *std::max_element(sizes.cbegin(), sizes.cend());
    xmlview::Limits limits;
    limits.text = qsizetype(largest + 1) * 1024 * 1024;

    for (const Kind& kind : kinds) {
        for (const int megabytes : sizes) {
            {
                QFile out(path);
                const QByteArray body(qsizetype(megabytes) * 1024 * 1024, 'x');
                if (!out.open(QIODevice::WriteOnly) || out.write(kind.before) < 0 || out.write(body) < 0 ||
                    out.write(kind.after) < 0)
                    return 1;
            }
            QElapsedTimer clock;
            clock.start();
            const xmlview::LoadResult r = xmlview::loadFile(
                path, [](int) { return true; }, limits);
            const double ms = clock.nsecsElapsed() / 1e6;
            const double floor = floorMs(path);
            std::printf("%-22s %4d MB: %9.1f ms %s | floor (QXmlStreamReader, whole file) %7.1f ms | ratio "
                        "%.1f\n",
                        kind.name, megabytes, ms, r.error.isEmpty() ? "read" : qPrintable(r.error), floor,
                        ms / floor);
            std::fflush(stdout);
        }
    }
    return 0;
}
