/*
 * Checks for a newer build. fetchVersionFile reads the server settings and downloads the version
 * file over FTP with libcurl into a local path. Sprawdz_wersje compares the build number on the
 * file's first line with the program's own. TAktualizacje runs both on its own thread, reports the
 * outcome through updateFound, noUpdate or checkFailed to the receivers given in a Handover, and
 * deletes itself once the thread ends. The local file is removed once it has been read, and also
 * after a failed transfer or an exception.
 */
#include "UpdateCheck.h"

#include "Ini.h"
#include "Net.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace update {
namespace {

// In seconds, as CURLOPT_CONNECTTIMEOUT takes it.
constexpr long ConnectTimeoutSeconds = 20;
// A server that stops sending for this long ends the download: the worker must end some time.
constexpr long StallSeconds = 60;

// Whether a transfer that libcurl ended as timed out after `tookMs` ran into the whole check's time
// limit rather than into the connect or the stall time-out. libcurl reckons the limit from clock
// readings of its own, and on a busy machine ends a 500 ms limit when QElapsedTimer, started before
// the transfer, has counted 499 ms. A time-out within a hundredth of the limit is the limit's.
bool reachedTimeLimit(qint64 tookMs, std::chrono::milliseconds timeLimit)
{
    // For a 500 ms limit the threshold is 500 - 5 = 495 ms, so a time-out at 499 ms counts as the
    // limit's. For a 20 000 ms limit the threshold is 19 800 ms.
    return tookMs >= timeLimit.count() - timeLimit.count() / 100;
}

// Shared with writeToFile through CURLOPT_WRITEDATA. tooLarge tells the caller that the cap
// stopped the transfer, not a failed write.
struct Download
{
    QFile* file;
    qint64 maxBytes;
    qint64 received = 0;
    bool tooLarge = false;
};

// A server need not announce the size, so the cap is also kept while the bytes arrive.
size_t writeToFile(char* data, size_t size, size_t count, void* target)
{
    auto* d = static_cast<Download*>(target);
    const qint64 bytes = qint64(size * count);
    // received never exceeds maxBytes, so the difference stays non-negative. For example, with a
    // cap of 100, 90 received and a chunk of 20, the chunk is refused. Returning a count other
    // than the bytes handed over makes libcurl abort the transfer.
    if (bytes > d->maxBytes - d->received) {
        d->tooLarge = true;
        return 0;
    }
    d->received += bytes;
    // A short write by QFile also returns 0, which ends the transfer.
    return d->file->write(data, bytes) == bytes ? size * count : 0;
}

// Stores the reason only when error is non-null, and returns it in either case.
QString fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return why;
}

} // namespace

Server serverFromSettings()
{
    Server s;
    s.host = iniValue(QStringLiteral("Aktualizacje/HostName")).toString().trimmed();
    // The port defaults to 21 when the setting is missing.
    s.port = iniValue(QStringLiteral("Aktualizacje/Port"), 21).toInt();
    s.user = iniValue(QStringLiteral("Aktualizacje/User_Name")).toString();
    s.password = iniValue(QStringLiteral("Aktualizacje/Password")).toString();
    s.folder = iniValue(QStringLiteral("Aktualizacje/Folder")).toString().trimmed();
    s.caFile = iniValue(QStringLiteral("Aktualizacje/CaFile")).toString().trimmed();
    return s;
}

QString updatePage()
{
    const QString page = iniValue(QStringLiteral("Aktualizacje/Strona")).toString().trimmed();
    return page.isEmpty() ? QString::fromLatin1(DefaultUpdatePage) : page;
}

QString Sprawdz_wersje(const QString& path, int ownBuild)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VersionFileError("the version file cannot be read: " + file.errorString().toStdString());
    // At most one byte more than MaxVersionLineBytes is read. The line counts as whole when it
    // ends with a newline or the file ends right there; otherwise it is too long.
    const QByteArray raw = file.readLine(MaxVersionLineBytes + 1);
    const bool whole = raw.endsWith('\n') || file.atEnd();
    file.close();
    // The file is removed before its line is judged, so it is gone on every return and throw after
    // this point.
    file.remove();
    if (!whole)
        throw VersionFileError("the version file's first line is too long");
    const QString line = QString::fromLatin1(raw).trimmed();

    // A first line of "1234" against ownBuild 1233 gives "OK". A build of 1233 or lower gives
    // "BRAK", as does an empty line. A line that is no number throws.
    if (line.isEmpty() || line == QLatin1String("BRAK"))
        return QStringLiteral("BRAK");
    bool ok = false;
    const qlonglong build = line.toLongLong(&ok);
    if (!ok)
        throw VersionFileError("the version file names no build: " + line.toStdString());
    return build > ownBuild ? QStringLiteral("OK") : QStringLiteral("BRAK");
}

bool requiresTls(const Server& server)
{
    // With neither a password nor a CA file set, TLS is only tried (CURLUSESSL_TRY), not required.
    return !server.password.isEmpty() || !server.caFile.isEmpty();
}

bool fetchVersionFile(const Server& server, const QString& localPath, QString* error, qint64 maxBytes,
                      std::chrono::milliseconds timeLimit)
{
    net::curlReady();

    if (server.host.isEmpty()) {
        fail(error, QStringLiteral("no update server is set"));
        return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    // StrictMode lets a malformed host make the URL invalid, which the check below catches.
    url.setHost(server.host, QUrl::StrictMode);
    url.setPort(server.port);
    QString folder = server.folder;
    // Slashes are trimmed at both ends, so a folder of "/pub/" gives "/pub/<VersionFile>" and an
    // empty folder gives "/<VersionFile>".
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    url.setPath(QLatin1Char('/') + (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                QLatin1String(VersionFile));
    if (!url.isValid() || url.host().isEmpty()) {
        fail(error, QStringLiteral("the update server's name is not valid: ") + server.host);
        return false;
    }

    QFile file(localPath);
    // Truncate drops whatever an earlier check left in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(error, file.errorString());
        return false;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        file.remove();
        fail(error, QStringLiteral("no transfer could be prepared"));
        return false;
    }
    CURL* c = curl.get();
    // libcurl writes its own failure text here, and that text is preferred over
    // curl_easy_strerror.
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    const QByteArray user = server.user.isEmpty() ? QByteArray("anonymous") : server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Only the ftp protocol is accepted for this transfer.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(requiresTls(server) ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // One CWD to the whole folder path, then the file is fetched.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // libcurl uses no signals, as the transfer runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    // A server silent for StallSeconds, or sending under 1 byte/s for as long, ends the transfer.
    // CURLOPT_TIMEOUT_MS bounds the whole check.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, StallSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeLimit.count()));
    // Refuses up front a file whose size the server announces above the cap; writeToFile covers
    // the case where no size is announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    Download download{&file, maxBytes};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

    // Measures only the transfer, for reachedTimeLimit.
    QElapsedTimer took;
    took.start();
    const CURLcode result = curl_easy_perform(c);
    file.close();
    if (result != CURLE_OK) {
        file.remove();
        // The cap is tested first, since a refused chunk ends as a write error. A time-out is
        // blamed on the whole-check limit only near that limit; anything else keeps libcurl's
        // text.
        if (download.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            fail(error, QStringLiteral("the version file is larger than %1 bytes").arg(maxBytes));
        else if (result == CURLE_OPERATION_TIMEDOUT && reachedTimeLimit(took.elapsed(), timeLimit))
            fail(error, QStringLiteral("the update check did not end within %1 s")
                            .arg(QString::number(timeLimit.count() / 1000.0)));
        else
            fail(error, QString::fromUtf8(detail[0] ? detail : curl_easy_strerror(result)));
        return false;
    }
    return true;
}

} // namespace update

TAktualizacje::TAktualizacje(const update::Server& server, const QString& localPath, int ownBuild,
                             std::chrono::milliseconds timeLimit)
    : m_server(server), m_localPath(localPath), m_ownBuild(ownBuild), m_timeLimit(timeLimit)
{
    // The object deletes itself once run has ended, so no caller may keep its pointer.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TAktualizacje::start(const update::Server& server, const QString& localPath, int ownBuild,
                          const Handover& handover, std::chrono::milliseconds timeLimit)
{
    auto* worker = new TAktualizacje(server, localPath, ownBuild, timeLimit);
    connect(worker, &TAktualizacje::updateFound, handover.context, handover.updateFound);
    connect(worker, &TAktualizacje::noUpdate, handover.context, handover.noUpdate);
    connect(worker, &TAktualizacje::checkFailed, handover.context, handover.checkFailed);
    // Qualified because the static start hides QThread::start.
    worker->QThread::start();
}

// Whatever goes wrong in the worker ends as the check's failure: an exception must not leave the
// thread, where nothing would catch it and the program would end.
void TAktualizacje::run()
{
    try {
        QString why;
        if (!update::fetchVersionFile(m_server, m_localPath, &why, update::MaxVersionFileBytes,
                                      m_timeLimit)) {
            emit checkFailed(why);
            return;
        }
        if (update::Sprawdz_wersje(m_localPath, m_ownBuild) == QLatin1String("OK"))
            emit updateFound();
        else
            emit noUpdate();
    } catch (const std::exception& e) {
        // An exception may leave a partly written or unread file behind, so it is removed here.
        QFile::remove(m_localPath);
        emit checkFailed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QFile::remove(m_localPath);
        emit checkFailed(QStringLiteral("the update check failed"));
    }
}
