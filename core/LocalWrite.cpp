#include "LocalWrite.h"

#include "Connections.h"
#include "ProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool execute(const QString& statement, QString* error)
{
    QSqlQuery q(db::local());
    if (q.exec(statement))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

LocalWrite::LocalWrite()
{
    if (begin())
        return;
    // SQLite decides at opening whether a connection may write, and a connection that found the
    // file read-only stays so: a file made writable since is only seen by a new connection.
    connections::openLocal();
    if (!begin())
        throw LocalFileError(m_error);
}

LocalWrite::~LocalWrite()
{
    if (m_open) {
        QString ignored;
        execute(QStringLiteral("ROLLBACK"), &ignored);
    }
}

bool LocalWrite::begin()
{
    if (!db::local().isOpen()) {
        m_error = QStringLiteral("Brak połączenia z plikiem ") + path();
        return false;
    }
    // IMMEDIATE takes the write lock now, but SQLite opens a file it may not write with a read
    // transaction without complaint: writing the header's version number back, unchanged, proves
    // that the file and its journal can be written.
    if (!execute(QStringLiteral("BEGIN IMMEDIATE"), &m_error))
        return false;
    m_open = true;
    QSqlQuery version(db::local());
    if (version.exec(QStringLiteral("PRAGMA user_version")) && version.next()) {
        const QString number = QString::number(version.value(0).toLongLong());
        version.finish();
        if (execute(QStringLiteral("PRAGMA user_version=") + number, &m_error))
            return true;
    } else {
        m_error = version.lastError().text();
    }
    QString ignored;
    execute(QStringLiteral("ROLLBACK"), &ignored);
    m_open = false;
    return false;
}

void LocalWrite::commit()
{
    if (!execute(QStringLiteral("COMMIT"), &m_error))
        throw LocalFileError(m_error);
    m_open = false;
}

QString LocalWrite::path()
{
    return programPath(QLatin1String(connections::LocalFileName));
}
