#include "TmpObj.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The patterns of names end in "\z": "$" would also match before a line break ending the name, and
// "report.htm.AbC123\n", a file the program never writes, would go with the program's own.

// A fixed name, or one written beside a held file of a fixed name ("report_2.xlsx").
bool fixedOrNumbered(const QString& name)
{
    if (fixedNames().contains(name))
        return true;
    static const QRegularExpression numbered(QStringLiteral("^(.+)_[0-9]+(\\.[^.]+)\\z"));
    const QRegularExpressionMatch m = numbered.match(name);
    return m.hasMatch() && fixedNames().contains(m.captured(1) + m.captured(2));
}

// An export of the export wizard, a file the user keeps: "eksport_czlonkowie_2026-12-15_10-02-33.xlsx",
// "..._2.xlsx" for a second one within the same second.
bool wizardExport(const QString& name)
{
    static const QRegularExpression exported(
        QStringLiteral("^eksport_(czlonkowie|sprzety|akcje)_") +
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}") +
        QStringLiteral("(_[0-9]+)?\\.xlsx\\z"));
    return exported.match(name).hasMatch();
}

bool ownName(const QString& name)
{
    return fixedOrNumbered(name) || wizardExport(name);
}

QString lockName(const QString& name)
{
    return QStringLiteral(".~lock.") + name + QLatin1Char('#');
}

// The document a lock file ".~lock.<name>#" stands for; empty for any other name.
QString lockedName(const QString& name)
{
    static const QRegularExpression lock(QStringLiteral("^\\.~lock\\.(.+)#\\z"));
    return lock.match(name).captured(1);
}

// The fields of an office program's lock file: "<user>,<login>,<computer>,<time>,<profile>;", a comma
// inside a field written as "\,".
QStringList lockFields(const QByteArray& content)
{
    QStringList fields{QString()};
    const QString text = QString::fromUtf8(content).section(QLatin1Char(';'), 0, 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            fields.last() += text[++i];
        else if (text[i] == QLatin1Char(','))
            fields.append(QString());
        else
            fields.last() += text[i];
    }
    return fields;
}

bool thisComputer(const QString& host)
{
    const QString own = QSysInfo::machineHostName();
    return !host.isEmpty() &&
           (host.compare(own, Qt::CaseInsensitive) == 0 ||
            host.section(QLatin1Char('.'), 0, 0)
                    .compare(own.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0);
}

QString ownLogin()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Whether a process of this computer has the file (device, inode) open, among those whose open files
// this process may see.
bool openInAProcess(dev_t device, ino_t inode)
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toInt() <= 0 || pid.toLongLong() == ::getpid())
            continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        for (const QString& fd :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st;
            if (::stat(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), &st) == 0 &&
                st.st_dev == device && st.st_ino == inode)
                return true;
        }
    }
    return false;
}

// Whether the office program that left the lock file of `name` in the folder still holds `name`. Only
// a lock this computer's office program wrote, for the user who runs this program (or for anyone, to
// the administrator, who sees every process), can be found left behind: the document is then open in
// no process and locked by none. Any other lock is taken as held.
bool lockHeld(const folder_write::Folder& folder, const QString& name)
{
    const QStringList fields = lockFields(folder.read(lockName(name), 4096));
    if (fields.size() < 3 || !thisComputer(fields[2]) || (::geteuid() != 0 && fields[1] != ownLogin()))
        return true;
    const int fd = folder.openFile(name);
    if (fd < 0)
        return errno != ENOENT;
    struct stat st;
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fstat(fd, &st) != 0 || ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK ||
                      openInAProcess(st.st_dev, st.st_ino);
    ::close(fd);
    return held;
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

void make()
{
    try {
        open();
    } catch (const std::runtime_error&) {
        // Refused again, and told, where the program writes there.
    }
}

bool ownFile(const QString& name)
{
    if (ownName(name))
        return true;
    // The staging file of a write cut off (".report.htm.AbC123"), also one that QSaveFile left
    // ("report.htm.AbC123").
    static const QRegularExpression staging(QStringLiteral("^\\.?(.+)\\.[A-Za-z0-9]{6}\\z"));
    const QRegularExpressionMatch m = staging.match(name);
    return m.hasMatch() && ownName(m.captured(1));
}

int clear()
{
    // Nothing there, nothing to remove; a link there, even one leading nowhere, is refused.
    const QFileInfo info(path());
    if (!info.exists() && !info.isSymLink())
        return 0;
    const auto folder = std::make_unique<folder_write::Folder>(path(), false);
    int removed = 0;
    const auto shown = [&folder](const QString& name) {
        return folder->entry(lockName(name)) == folder_write::Folder::Entry::File && lockHeld(*folder, name);
    };
    for (const QString& name : folder->names()) {
        // A file an office program shows is in use: it stays, as it stays where files in use
        // cannot be removed. The lock of an own file the office program no longer holds (it was
        // ended without closing the file) goes, else no export could replace that file again.
        const QString locked = lockedName(name);
        const bool leftLock = !locked.isEmpty() && ownName(locked) &&
                              folder->entry(name) == folder_write::Folder::Entry::File && !shown(locked);
        if ((leftLock || (ownFile(name) && !shown(name))) && folder->remove(name))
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
