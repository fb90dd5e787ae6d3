#include "TmpObj.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tmp_obj {
namespace {

// Every file the program writes into tmp_obj under a fixed name: the list export, the printouts of
// the forms, the word processor's documents and XmlGlance's text copy; and export_report.odt, the
// list's text document of earlier versions, which clearing tmp_obj still removes.
const QSet<QString>& fixedNames()
{
    static const QSet<QString> names{QStringLiteral("report.htm"),
                                     QStringLiteral("report.xml"),
                                     QStringLiteral("report.txt"),
                                     QStringLiteral("report.xlsx"),
                                     QStringLiteral("report.odt"),
                                     QStringLiteral("export_report.odt"),
                                     QStringLiteral("czlonek_rep.htm"),
                                     QStringLiteral("bad_lekarskie.htm"),
                                     QStringLiteral("bad_lekarskie2.htm"),
                                     QStringLiteral("bad_psycholog.htm"),
                                     QStringLiteral("zarzad.htm"),
                                     QStringLiteral("zawody.htm"),
                                     QStringLiteral("sprzet.htm"),
                                     QStringLiteral("tankowania_raport.htm"),
                                     QStringLiteral("akcja_rep.htm"),
                                     QStringLiteral("cur_akcja.htm"),
                                     QStringLiteral("cur_akcja_new.odt"),
                                     QStringLiteral("rozliczenie_akcji.htm"),
                                     QStringLiteral("rozliczenie_akcji2.odt"),
                                     QStringLiteral("reports.htm"),
                                     QStringLiteral("roczne_zes.htm"),
                                     QStringLiteral("roczne_zes_doc.odt"),
                                     QStringLiteral("General_Report.htm"),
                                     QStringLiteral("General_Report2.odt"),
                                     QStringLiteral("print_txt.txt")};
    return names;
}

// A fixed name, or one written beside a held file of a fixed name ("report_2.xlsx").
bool fixedOrNumbered(const QString& name)
{
    if (fixedNames().contains(name))
        return true;
    static const QRegularExpression numbered(QStringLiteral("^(.+)_[0-9]+(\\.[^.]+)$"));
    const QRegularExpressionMatch m = numbered.match(name);
    return m.hasMatch() && fixedNames().contains(m.captured(1) + m.captured(2));
}

QString lockName(const QString& name)
{
    return QStringLiteral(".~lock.") + name + QLatin1Char('#');
}

} // namespace

QString path()
{
    return programPath(QStringLiteral("tmp_obj"));
}

std::unique_ptr<folder_write::Folder> open()
{
    return std::make_unique<folder_write::Folder>(path(), true);
}

bool ownFile(const QString& name)
{
    if (fixedOrNumbered(name))
        return true;
    // The staging file of a write cut off (".report.htm.AbC123"), also one that QSaveFile left
    // ("report.htm.AbC123").
    static const QRegularExpression staging(QStringLiteral("^\\.?(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = staging.match(name);
    return m.hasMatch() && fixedOrNumbered(m.captured(1));
}

int clear()
{
    // Nothing there, nothing to remove; a link there, even one leading nowhere, is refused.
    const QFileInfo info(path());
    if (!info.exists() && !info.isSymLink())
        return 0;
    const auto folder = std::make_unique<folder_write::Folder>(path(), false);
    int removed = 0;
    for (const QString& name : folder->names()) {
        // A file an office program shows is in use: it stays, as it stays where files in use
        // cannot be removed.
        if (!ownFile(name) || folder->entry(lockName(name)) == folder_write::Folder::Entry::File)
            continue;
        if (folder->remove(name))
            ++removed;
    }
    return removed;
}

bool heldByOfficeProgram(const QString& path)
{
    const QFileInfo info(path);
    return QFileInfo(info.dir().filePath(lockName(info.fileName()))).isFile();
}

QString unheldPath(const QString& path)
{
    if (!heldByOfficeProgram(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString next =
            info.dir().filePath(info.completeBaseName() + QLatin1Char('_') + QString::number(n) + suffix);
        if (!heldByOfficeProgram(next))
            return next;
    }
}

} // namespace tmp_obj
