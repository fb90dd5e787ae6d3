/*
 * Guards the save of one row by its Ost_Edit stamp and, optionally, by a fingerprint of the rows
 * beside it. loaded() remembers what the editor holds. save() and saveBeside() then run short
 * transactions through retryingDeadlocks. Each attempt either ends with an Outcome or reports that
 * the row changed elsewhere, and in that case the question is asked once the transaction is over.
 * A "yes" makes the found stamp and fingerprint the new expectation for the next attempt. The
 * static helpers restamp rows inside a caller's transaction with nextStamp, and ownChange folds
 * such a restamp back into the remembered state.
 */
#include "SaveGuard.h"

#include "Db.h"
#include "Format.h"
#include "Notices.h"
#include "Retry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace {

// The question is answered with the normal cursor, whatever the caller shows while saving.
class NormalCursor
{
public:
    // The cursor is touched only under a QGuiApplication; in a plain core application, or with
    // none, both constructor and destructor do nothing.
    NormalCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~NormalCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // Not copyable, so each override that was set is restored exactly once.
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool m_on;
};

// Used only inside Q_ASSERT, which release builds drop, hence maybe_unused. The whole name must be
// word characters: an empty name, a space, a dot or a quote fails.
[[maybe_unused]] bool isTableName(const QString& table)
{
    static const QRegularExpression name(QStringLiteral("^\\w+$"));
    return name.match(table).hasMatch();
}

} // namespace

const QString SaveGuard::QuestionCaption = QStringLiteral("Wpis zmieniony na innym stanowisku");

SaveGuard::SaveGuard(const QString& table, AfterNo afterNo) : m_table(table), m_afterNo(afterNo)
{
    // The name goes into the statement as it stands, so it must be one of the program's own.
    Q_ASSERT(isTableName(table));
}

// Only remembers the values and reads nothing. It must be called after every load, or the next
// save compares against a stale stamp.
void SaveGuard::loaded(const QString& nip, int id, const std::optional<QString>& stamp,
                       const QByteArray& beside)
{
    m_nip = nip;
    m_id = id;
    m_stamp = stamp;
    m_beside = beside;
}

// The stamp is named only when present and not blank after trimming, so nothing or a blank stamp
// gives no parenthesis.
QString SaveGuard::question(const std::optional<QString>& otherStamp, AfterNo afterNo)
{
    const QString when =
        otherStamp && !otherStamp->trimmed().isEmpty()
            ? QStringLiteral(" (ostatnia edycja: ") + otherStamp->trimmed() + QLatin1Char(')')
            : QString();
    return QStringLiteral("Ten wpis został zmieniony na innym stanowisku, gdy był tu otwarty") + when +
           QStringLiteral(".") + format::CRLF +
           QStringLiteral("Czy mam zapisać Twoje dane w jego miejsce? Zmiany z innego stanowiska zostaną "
                          "utracone.") +
           format::CRLF +
           (afterNo == AfterNo::ShowsStored
                ? QStringLiteral(
                      "Przy odpowiedzi „Nie” okno pokaże zapisane dane, a wpisane tu zmiany przepadną.")
                : QStringLiteral(
                      "Przy odpowiedzi „Nie” nic nie zostanie zapisane, a wpisane tu dane zostaną w "
                      "oknie."));
}

// A plain read without a lock, used after a write that changed nothing, to tell a deleted row
// (false) from one restamped elsewhere. A NULL stamp becomes nothing.
bool SaveGuard::readStamp(QSqlDatabase database, std::optional<QString>* stamp) const
{
    Sql q(database, QStringLiteral("SELECT Ost_Edit FROM ") + m_table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id=:id"));
    q.bind(QStringLiteral(":nip"), m_nip).bind(QStringLiteral(":id"), m_id).exec();
    if (!q.next())
        return false;
    const QVariant value = q.value(0);
    *stamp = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    return true;
}

SaveGuard::Found SaveGuard::lockAndCompare(QSqlDatabase database, const std::optional<QString>& expected,
                                           const QByteArray& beside, const ReadBeside& readBeside,
                                           Stored* stored) const
{
    // Compared by the server, as a save's `Ost_Edit <=> :expected` compares.
    Sql q(database, QStringLiteral("SELECT Ost_Edit, Ost_Edit <=> :expected FROM ") + m_table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id=:id FOR UPDATE"));
    // A null QString makes :expected SQL NULL, and the NULL-safe <=> then gives 1 when the stored
    // stamp is NULL too. Any other value counts as moved.
    q.bind(QStringLiteral(":expected"),
           expected ? QVariant(*expected) : QVariant(QMetaType::fromType<QString>()))
        .bind(QStringLiteral(":nip"), m_nip)
        .bind(QStringLiteral(":id"), m_id)
        .exec();
    if (!q.next())
        return Found::Missing;
    const QVariant stamp = q.value(0);
    stored->stamp = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    stored->stampMoved = q.value(1).toInt() != 1;
    // The result set is released before readBeside runs its own queries on the same connection.
    q.query().finish();
    // Read with the row locked: a writer of the rows beside it locks the row first, so none is
    // halfway through.
    stored->beside = readBeside();
    // A moved stamp or a different fingerprint gives ChangedElsewhere; `stored` keeps both, for
    // the question and for the next attempt's expectation.
    return stored->stampMoved || stored->beside != beside ? Found::ChangedElsewhere : Found::AsLoaded;
}

SaveGuard::Outcome SaveGuard::save(QSqlDatabase database, const Write& write, const ReadBeside& readBeside)
{
    // The retry reruns a whole transaction of its own, which it could not do inside a caller's.
    Q_ASSERT(!DbTransaction::active(database));
    std::optional<QString> expected = m_stamp;
    QByteArray beside = m_beside;
    for (;;) {
        Stored found;
        // A conflict rolls the whole attempt back; running it again finds any save that won meanwhile.
        // Saved or Gone; nothing when another save has changed the row since.
        const std::optional<Outcome> done = retryingDeadlocks([&]() -> std::optional<Outcome> {
            DbTransaction tx(database);
            if (readBeside) {
                switch (lockAndCompare(database, expected, beside, readBeside, &found)) {
                case Found::Missing:
                    return Outcome::Gone;
                case Found::ChangedElsewhere:
                    return std::nullopt;
                case Found::AsLoaded:
                    break;
                }
            }
            // Derived from the expected stamp, so the new stamp is later than the one being
            // written over, even within the same second.
            const QString stamp = nextStamp(expected, QDateTime::currentDateTime());
            // Only 0 means "not written"; a driver that cannot count is taken at its word.
            if (write(expected, stamp) != 0) {
                // The fingerprint is read after the write, in the same transaction, so this
                // editor's own changes to the rows beside it become the new baseline and are not
                // later taken for changes made elsewhere.
                const QByteArray written = readBeside ? readBeside() : QByteArray();
                tx.commit();
                m_stamp = stamp;
                m_beside = written;
                return Outcome::Saved;
            }
            // A write that changed nothing means the row is gone or carries another stamp. The
            // fingerprint is not compared on this path, so the expected one is carried on
            // unchanged.
            if (!readStamp(database, &found.stamp))
                return Outcome::Gone;
            found.stampMoved = true;
            found.beside = beside;
            return std::nullopt;
        });
        // The transaction is over: no lock is held while the user thinks.
        if (done)
            return *done;
        // Reached only after the transaction has ended, so no lock is held while the question
        // waits.
        if (!overwrite(found, m_afterNo))
            return Outcome::Declined;
        // After "yes", the next attempt writes over exactly the save just found; if yet another
        // save comes in between, the user is asked again.
        expected = found.stamp;
        beside = found.beside;
    }
}

// Only an answer of 1 from the window counts as "yes".
bool SaveGuard::overwrite(const Stored& found, AfterNo afterNo)
{
    NormalCursor normal;
    // When only the rows beside it changed, the row still carries the stamp the editor showed.
    return notices::Okno_Komunikatu(QuestionCaption,
                                    question(found.stampMoved ? found.stamp : std::nullopt, afterNo), 5,
                                    notices::OpensOn::No) == 1;
}

// Unlike save(), the lock and comparison always run first and the row is never written. The
// remembered stamp becomes the expected one, which after a "yes" is the stamp found on the row.
SaveGuard::Outcome SaveGuard::saveBeside(QSqlDatabase database, const std::function<void()>& write,
                                         const ReadBeside& readBeside)
{
    Q_ASSERT(!DbTransaction::active(database));
    Q_ASSERT(readBeside);
    std::optional<QString> expected = m_stamp;
    QByteArray beside = m_beside;
    for (;;) {
        Stored found;
        const std::optional<Outcome> done = retryingDeadlocks([&]() -> std::optional<Outcome> {
            DbTransaction tx(database);
            switch (lockAndCompare(database, expected, beside, readBeside, &found)) {
            case Found::Missing:
                return Outcome::Gone;
            case Found::ChangedElsewhere:
                return std::nullopt;
            case Found::AsLoaded:
                break;
            }
            write();
            const QByteArray written = readBeside();
            tx.commit();
            // The row keeps its stamp, so the stamp the row was just checked against is
            // remembered.
            m_stamp = expected;
            m_beside = written;
            return Outcome::Saved;
        });
        if (done)
            return *done;
        if (!overwrite(found, m_afterNo))
            return Outcome::Declined;
        expected = found.stamp;
        beside = found.beside;
    }
}

// Static and stateless: the list of loaded values stands in for the stamp and is compared whole,
// in order. The remembered stamp and fingerprint are not touched.
SaveGuard::Outcome SaveGuard::saveOverValues(QSqlDatabase database, AfterNo afterNo,
                                             const QStringList& loaded, const ReadValues& readLocked,
                                             const std::function<void()>& write)
{
    Q_ASSERT(!DbTransaction::active(database));
    QStringList expected = loaded;
    for (;;) {
        QStringList found;
        const std::optional<Outcome> done = retryingDeadlocks([&]() -> std::optional<Outcome> {
            DbTransaction tx(database);
            const std::optional<QStringList> current = readLocked();
            if (!current)
                return Outcome::Gone;
            if (*current != expected) {
                found = *current;
                return std::nullopt;
            }
            write();
            tx.commit();
            return Outcome::Saved;
        });
        if (done)
            return *done;
        // No stamp tells when the other save was made.
        if (!overwrite(Stored{}, afterNo))
            return Outcome::Declined;
        // After "yes", the values just read become the expectation for the next attempt.
        expected = found;
    }
}

// Reads the stamp under FOR UPDATE, then writes the next one. besideBefore and besideAfter stay
// empty here, for the caller to fill.
std::optional<SaveGuard::Restamp> SaveGuard::stampRow(QSqlDatabase database, const QString& table,
                                                      const QString& nip, int id)
{
    Q_ASSERT(isTableName(table));
    Q_ASSERT(DbTransaction::active(database));
    Sql read(database, QStringLiteral("SELECT Ost_Edit FROM ") + table +
                           QStringLiteral(" WHERE NIP_ID=:nip AND id=:id FOR UPDATE"));
    read.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":id"), id).exec();
    if (!read.next())
        return std::nullopt;
    Restamp r;
    const QVariant stamp = read.value(0);
    r.before = stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString());
    r.after = nextStamp(r.before, QDateTime::currentDateTime());
    // The read is finished before the UPDATE runs on the same connection.
    read.query().finish();
    Sql write(database, QStringLiteral("UPDATE ") + table +
                            QStringLiteral(" SET Ost_Edit=:stamp WHERE NIP_ID=:nip AND id=:id"));
    write.bind(QStringLiteral(":stamp"), r.after)
        .bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":id"), id)
        .exec();
    return r;
}

// Each field moves only when the remembered value equals the one before the change. For example,
// with S remembered and r going from S to T, the editor now holds T. If r went from U to T,
// another save came between, the editor keeps S, and its next save finds T and asks. Empty
// fingerprints on both sides also match.
void SaveGuard::ownChange(const Restamp& r)
{
    if (m_stamp == r.before)
        m_stamp = r.after;
    if (m_beside == r.besideBefore)
        m_beside = r.besideAfter;
}

// Truncates `now` to whole seconds. A current stamp that fails to parse, or nothing, gives `now`
// as it is. With `now` at 10:15:30.7 and current 10:15:30 the result is 10:15:31; with a clock
// behind, current 10:20:00 and now 10:15:30, it is 10:20:01.
QString SaveGuard::nextStamp(const std::optional<QString>& current, const QDateTime& now)
{
    QDateTime next(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (current) {
        const QDateTime last = QDateTime::fromString(current->trimmed(), format::Stamp);
        if (last.isValid() && next <= last)
            next = last.addSecs(1);
    }
    return next.toString(format::Stamp);
}

// `condition` is put into the statement as it stands, and only its placeholders are bound. Rows
// are grouped by their next stamp, so there is one UPDATE per distinct stamp, with ids bound as
// :id0, :id1 and so on. A selection of no rows writes nothing.
void SaveGuard::stampRows(QSqlDatabase database, const QString& table, const QString& nip,
                          const QString& condition, const QVariantMap& values)
{
    Q_ASSERT(isTableName(table));
    Q_ASSERT(DbTransaction::active(database));
    Sql read(database, QStringLiteral("SELECT id, Ost_Edit FROM ") + table +
                           QStringLiteral(" WHERE NIP_ID=:nip AND (") + condition +
                           QStringLiteral(") FOR UPDATE"));
    read.bind(QStringLiteral(":nip"), nip);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        read.bind(it.key(), it.value());
    read.exec();
    // Each row moves past its own stamp; most share `now` and are written together.
    const QDateTime now = QDateTime::currentDateTime();
    QMap<QString, QList<int>> rowsByStamp;
    while (read.next()) {
        const QVariant stamp = read.value(1);
        rowsByStamp[nextStamp(stamp.isNull() ? std::nullopt : std::optional<QString>(stamp.toString()), now)]
            .append(read.value(0).toInt());
    }
    // The lock taken by the read lasts until the caller's transaction ends; only the result set is
    // released here, before the updates.
    read.query().finish();
    for (auto it = rowsByStamp.cbegin(); it != rowsByStamp.cend(); ++it) {
        QStringList placeholders;
        for (int i = 0; i < it.value().size(); ++i)
            placeholders << QStringLiteral(":id") + QString::number(i);
        Sql write(database, QStringLiteral("UPDATE ") + table +
                                QStringLiteral(" SET Ost_Edit=:stamp WHERE NIP_ID=:nip AND id IN (") +
                                placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
        write.bind(QStringLiteral(":stamp"), it.key()).bind(QStringLiteral(":nip"), nip);
        for (int i = 0; i < it.value().size(); ++i)
            write.bind(placeholders[i], it.value()[i]);
        write.exec();
    }
}

// The :: is needed: an unqualified call inside the class would name this member itself and
// recurse.
QString SaveGuard::refusedColumn(const DbError& error)
{
    return ::refusedColumn(error);
}
