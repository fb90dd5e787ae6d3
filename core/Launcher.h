#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Starts outside programs and hands files and links to the desktop. Arguments always travel as a
// list, never through a shell. In recording mode (tests) calls are recorded and nothing starts.
namespace Launcher {

struct Call
{
    QString verb;   // "start", "open", "print"
    QString target; // program path, file path or URL
    QStringList arguments;
};

// Starts `program` detached. False when the file is missing or cannot be started.
bool start(const QString& program, const QStringList& arguments = {});

// Opens a file or URL (mailto:, http:) with the desktop's default application.
bool open(const QUrl& url);
bool openFile(const QString& path);

// Prints an HTML file on the default printer. False when it cannot be read or there is no printer.
bool print(const QString& path);

// Does the desktop have an application registered for files with this suffix ("odt", "xlsx")?
bool hasApplicationFor(const QString& suffix);
// Does the desktop have an application registered for links of this scheme ("mailto")?
bool hasApplicationForScheme(const QString& scheme);

// --- test support ---
void setRecording(bool on);
bool recording();
const QList<Call>& calls();
void clearCalls();
// In recording mode, the answer of hasApplicationFor() for a suffix (default: false).
void setApplicationFor(const QString& suffix, bool present);
// In recording mode, the answer of hasApplicationForScheme() for a scheme (default: true).
void setApplicationForScheme(const QString& scheme, bool present);

} // namespace Launcher
