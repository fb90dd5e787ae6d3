#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class DbError;

// Saving a row that several installations edit. The last save wins, but never silently: an editor
// remembers the row's edit stamp `Ost_Edit` when it loads the row, and a save writes only over that
// stamp. A row saved elsewhere in the meantime is overwritten once the user agrees; a row deleted in
// the meantime is reported to the caller, who keeps the editor open with its input.
// The table is one of the program's own, with the columns NIP_ID, id and Ost_Edit.
//
// A row may stand for rows beside it that a save can write without stamping the row (an action's
// participants and equipment, whose allowance ticks are saved alone). Those rows carry no stamp, so
// the guard compares a fingerprint of them instead: the one read when the editor loaded them with
// the one read when it saves, once the row is locked. Rows changed elsewhere meanwhile are asked
// about as a save made elsewhere is.
class SaveGuard
{
public:
    enum class Outcome { Saved, Declined, Gone };

    // What the editor does after "no" to the question: keeps the input in the window, unsaved, or
    // replaces it with what is stored now. The question says which, so that nobody loses a long
    // entry unawares.
    enum class AfterNo { KeepsInput, ShowsStored };

    // Rewrites the row only where its Ost_Edit still equals `expected` (nothing: NULL; in SQL
    // `Ost_Edit <=> :expected`), stamps it with `stamp`, and returns the number of rows it changed.
    using Write = std::function<int(const std::optional<QString>& expected, const QString& stamp)>;

    // Reads the fingerprint of the rows beside the guarded row in the caller's transaction.
    using ReadBeside = std::function<QByteArray()>;

    explicit SaveGuard(const QString& table, AfterNo afterNo = AfterNo::KeepsInput);

    // The row an editor has loaded or stored, the stamp it carries (nothing for NULL) and the
    // fingerprint of the rows beside it as the editor loaded them (empty for a row without any).
    void loaded(const QString& nip, int id, const std::optional<QString>& stamp,
                const QByteArray& beside = {});
    const std::optional<QString>& stamp() const { return m_stamp; }

    // Runs `write` in a short transaction of its own, so it must not run inside another one. When
    // no row was changed, the row is read again: a missing row gives Gone; a row stamped by another
    // save asks the user whether to overwrite it ("no" gives Declined; "yes" writes over the stamp
    // just read). With `readBeside`, the row is locked and its stamp and the rows beside it are
    // compared before `write` runs, and a difference in either is asked about. Nothing is locked
    // while the question waits. A database error is thrown as DbError after the rollback; a
    // deadlock reported by the server (or the cluster) is retried first.
    Outcome save(QSqlDatabase database, const Write& write, const ReadBeside& readBeside = {});

    // Saves the rows beside the guarded row while the row itself stays unwritten and keeps its
    // stamp. `write` runs, in a short transaction of its own, only while the row still carries the
    // stamp remembered here and the rows beside it are as loaded, and the row is locked until the
    // commit; otherwise the same question as save() is asked, and a missing row gives Gone.
    Outcome saveBeside(QSqlDatabase database, const std::function<void()>& write,
                       const ReadBeside& readBeside);

    // Saving a row that carries no edit stamp (the account and unit rows): the values of the columns
    // the editor loaded and writes stand in for the stamp. `readLocked` reads those columns of the row
    // in the caller's transaction, locking it until that ends (nothing when the row is gone); `write`
    // writes the row. A row that no longer holds `loaded` is asked about as save() asks, with nothing
    // locked while the question waits; "yes" writes over the values just read. Runs in short
    // transactions of its own, retried on a deadlock; a database error is thrown as DbError.
    using ReadValues = std::function<std::optional<QStringList>()>;
    static Outcome saveOverValues(QSqlDatabase database, AfterNo afterNo, const QStringList& loaded,
                                  const ReadValues& readLocked, const std::function<void()>& write);

    // How a write outside the editor's save moved the stamp of the row that stands for what it
    // changed, and changed the rows beside it (their fingerprints; empty where not read).
    struct Restamp
    {
        std::optional<QString> before;
        QString after;
        QByteArray besideBefore;
        QByteArray besideAfter;
    };
    // Stamps row `id` of unit `nip` in `table` as a save would, in the caller's open transaction,
    // locking it until that transaction ends; nothing when the unit has no such row.
    static std::optional<Restamp> stampRow(QSqlDatabase database, const QString& table, const QString& nip,
                                           int id);
    // The editor itself made the change `r` after it committed: its save does not ask about its own
    // change. When the row carried another stamp, or the rows beside it other values, than the
    // remembered ones before it, a save elsewhere came between, and the editor's next save still asks.
    void ownChange(const Restamp& r);

    // The stamp a save writes over a row stamped `current`: `now` to the second, or one second past
    // `current` when `now` is not later (two saves within one second, a clock running behind). Every
    // save thus changes the stamp, and a later save can tell that one came between.
    static QString nextStamp(const std::optional<QString>& current, const QDateTime& now);

    // A write that changes rows besides the one an editor saves (the items that follow their renamed
    // vehicle, dates repaired outside the editor) stamps each of them as a save would, so that an
    // editor holding one asks before writing its old values back. The rows are those of unit `nip`
    // in `table` that `condition` selects, with its placeholders bound from `values`; they are locked
    // until the caller's transaction, which must be open, ends with the change.
    static void stampRows(QSqlDatabase database, const QString& table, const QString& nip,
                          const QString& condition, const QVariantMap& values = {});

    // The column named by the server's refusal of a text that its column cannot hold (too long, or
    // characters the column's character set lacks); empty for any other error.
    static QString refusedColumn(const DbError& error);

    // The question asked before overwriting a save made elsewhere; its last line tells what "no"
    // does in the editor that asks.
    static const QString QuestionCaption;
    static QString question(const std::optional<QString>& otherStamp, AfterNo afterNo = AfterNo::KeepsInput);

private:
    // What a save found of the row before writing it.
    enum class Found { AsLoaded, ChangedElsewhere, Missing };
    // What a save read of the row before writing it.
    struct Stored
    {
        std::optional<QString> stamp; // the row's stamp
        bool stampMoved = false;      // not the one the save expected
        QByteArray beside;            // the fingerprint of the rows beside it
    };

    // The row's stamp as stored now; false when the row is gone.
    bool readStamp(QSqlDatabase database, std::optional<QString>* stamp) const;
    // Locks the row until the transaction ends and compares its stamp with `expected` and the
    // fingerprint of the rows beside it with `beside`; what it read goes to `stored`.
    Found lockAndCompare(QSqlDatabase database, const std::optional<QString>& expected,
                         const QByteArray& beside, const ReadBeside& readBeside, Stored* stored) const;
    // Asks whether to write over the save found; true for "yes".
    static bool overwrite(const Stored& found, AfterNo afterNo);

    QString m_table;
    AfterNo m_afterNo;
    QString m_nip;
    int m_id = 0;
    std::optional<QString> m_stamp;
    QByteArray m_beside;
};
