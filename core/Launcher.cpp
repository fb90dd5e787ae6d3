/*
 * Lets the program start other programs, open files and links, print, and ask whether the desktop
 * has an application for a file suffix or link scheme. Every call first checks g_recording: when
 * it is set, start, open and print append a Call to g_calls and start nothing, and the two queries
 * answer from g_apps and g_schemes, which the test setters fill. Otherwise the queries turn the
 * suffix or scheme into a MIME type and search the application folders for it through
 * desktopHandles.
 */
#include "Launcher.h"

#include "Notices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace Launcher {
namespace {

// Recorded calls and canned answers stay in place when recording is switched off; only clearCalls
// empties the calls.
bool g_recording = false;
QList<Call> g_calls;
// Keyed by lower-case suffix or scheme, as both the setters and the lookups fold case.
QHash<QString, bool> g_apps;
QHash<QString, bool> g_schemes;

QStringList applicationDirs()
{
    // The user's own application folders come first; the two system folders are appended only when
    // not already listed, so no folder is searched twice.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& d :
         {QStringLiteral("/usr/local/share/applications"), QStringLiteral("/usr/share/applications")}) {
        if (!dirs.contains(d))
            dirs.append(d);
    }
    return dirs;
}

// Looks for the MIME type among the desktop entries' declared types (mimeapps.list defaults,
// the mimeinfo.cache index and the entries themselves).
bool desktopHandles(const QString& mime)
{
    // Index lines look like "type=entry.desktop;..."; requiring a character after "=" keeps an
    // empty assignment from counting as a handler.
    const QString needle = mime + QLatin1Char('=');
    for (const QString& dir : applicationDirs()) {
        for (const QString& index : {QStringLiteral("mimeinfo.cache"), QStringLiteral("mimeapps.list")}) {
            QFile f(dir + QLatin1Char('/') + index);
            if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                QTextStream in(&f);
                while (!in.atEnd()) {
                    const QString line = in.readLine().trimmed();
                    if (line.startsWith(needle) && line.size() > needle.size())
                        return true;
                }
            }
        }
        const QFileInfoList entries = QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo& e : entries) {
            QFile f(e.filePath());
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&f);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                // mid(9) skips the nine characters of "MimeType="; the type must equal one whole
                // item of the semicolon list, so "text/plain" does not match "text/plainx".
                if (line.startsWith(QLatin1String("MimeType=")) &&
                    line.mid(9).split(QLatin1Char(';')).contains(mime))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

bool start(const QString& program, const QStringList& arguments)
{
    if (g_recording) {
        g_calls.append({QStringLiteral("start"), program, arguments});
        // In recording mode the answer is only whether the path exists, not whether it could be
        // run.
        return QFileInfo::exists(program);
    }
    if (!QFileInfo(program).isExecutable())
        return false;
    // The program runs in its own folder as working directory.
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

bool open(const QUrl& url)
{
    if (g_recording) {
        g_calls.append({QStringLiteral("open"), url.toString(), {}});
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path)
{
    // A relative path is resolved against the current working directory; the call goes through
    // open, so in recording mode it is recorded as "open" with the file URL.
    return open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool print(const QString& path)
{
    if (g_recording) {
        g_calls.append({QStringLiteral("print"), path, {}});
        return true;
    }
    return notices::printDocument(path);
}

bool hasApplicationFor(const QString& suffix)
{
    if (g_recording)
        return g_apps.value(suffix.toLower(), false);
    // "x." plus the suffix is a made-up name, so the type comes from the extension alone and no
    // file is read.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, which counts as having no application.
    if (!type.isValid() || type.isDefault())
        return false;
    return desktopHandles(type.name());
}

bool hasApplicationForScheme(const QString& scheme)
{
    if (g_recording)
        return g_schemes.value(scheme.toLower(), true);
    // Desktops register link handlers as pseudo MIME types "x-scheme-handler/<scheme>".
    return desktopHandles(QStringLiteral("x-scheme-handler/") + scheme.toLower());
}

void setRecording(bool on)
{
    g_recording = on;
}

bool recording()
{
    return g_recording;
}

const QList<Call>& calls()
{
    return g_calls;
}

void setApplicationForScheme(const QString& scheme, bool present)
{
    g_schemes.insert(scheme.toLower(), present);
}

void clearCalls()
{
    g_calls.clear();
}

void setApplicationFor(const QString& suffix, bool present)
{
    g_apps.insert(suffix.toLower(), present);
}

} // namespace Launcher
