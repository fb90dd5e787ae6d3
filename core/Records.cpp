#include "Records.h"

#include "Format.h"
#include "Helpers.h"
#include "Notices.h"
#include "Retry.h"
#include "WorkingState.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <atomic>

namespace {

// How the new id of a kind follows from its counter.
enum class Rule {
    CounterOrTableMax, // max(counter, highest id of the table) + 1
    CounterElseTable,  // counter + 1; while the counter is 0, the table's highest id + 1
};

struct IdKind
{
    const char* kind;
    Rule rule;
    const char* lockCounter; // reads the counter and locks its row until the transaction ends
    const char* tableMax;
    const char* storeCounter;
    bool inBlocks; // handed out from blocks reserved ahead, else one at a time
};

// The record kinds' table reads run in a reservation's own fresh transaction, which sees what
// was committed before it took the counter's lock; an account is allocated in the caller's
// transaction, whose snapshot may be older, so its read locks to see the newest rows.
const IdKind kIdKinds[] = {
    {"CZLONEK", Rule::CounterOrTableMax, "SELECT Czlonek FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Czlonkowie", "UPDATE MAX_ID SET Czlonek=:id WHERE id=1", true},
    {"AKCJA", Rule::CounterElseTable, "SELECT Akcja FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Akcje", "UPDATE MAX_ID SET Akcja=:id WHERE id=1", true},
    {"SPRZET", Rule::CounterElseTable, "SELECT Sprzet FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Sprzety", "UPDATE MAX_ID SET Sprzet=:id WHERE id=1", true},
    {"ZAWODY", Rule::CounterElseTable, "SELECT Zawody FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Zawody", "UPDATE MAX_ID SET Zawody=:id WHERE id=1", true},
    // Accounts registered before the counter existed must not be handed out again.
    {"HEAD_ID", Rule::CounterOrTableMax, "SELECT Head_ID FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(ID) AS maks FROM Jednostki_Head LOCK IN SHARE MODE",
     "UPDATE MAX_ID SET Head_ID=:id WHERE id=1", false},
};

const IdKind* idKind(const QString& kind)
{
    for (const IdKind& k : kIdKinds) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

QVariant readOne(QSqlDatabase database, const char* statement, bool* found = nullptr)
{
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(statement)))
        throw DbError(database, q.lastError(), QLatin1String(statement));
    const bool row = q.next();
    if (found)
        *found = row;
    return row ? q.value(0) : QVariant();
}

// Runs inside a transaction: the counter's row lock is taken first, so the table read and the
// update see what the previous holder of the lock committed. Takes `count` ids: the first is
// returned, the counter is left at the last. `storing` tells a failure to store the counter (the
// caller gets -1) from a failed read.
int allocate(QSqlDatabase database, const IdKind& k, int count, bool* storing)
{
    *storing = false;
    bool counterRow = false;
    const int counter = readOne(database, k.lockCounter, &counterRow).toInt();
    // Without the counter row nothing could be stored and the same id would come back every time.
    if (!counterRow) {
        *storing = true;
        throw DbError(QStringLiteral("Brak wiersza licznika MAX_ID."));
    }
    int id = counter + 1;
    if (k.rule == Rule::CounterOrTableMax) {
        id = std::max(counter, readOne(database, k.tableMax).toInt()) + 1;
    } else if (k.rule == Rule::CounterElseTable && counter == 0) {
        // An empty table starts at 1, and that id is stored like any other: otherwise every caller
        // would receive 1 until the first record is saved.
        id = readOne(database, k.tableMax).toInt() + 1;
    }
    *storing = true;
    QSqlQuery update(database);
    if (!update.prepare(QLatin1String(k.storeCounter)))
        throw DbError(database, update.lastError(), QLatin1String(k.storeCounter));
    update.bindValue(QStringLiteral(":id"), id + count - 1);
    if (!update.exec())
        throw DbError(database, update.lastError(), QLatin1String(k.storeCounter));
    return id;
}

// Runs `allocate` in a short transaction of its own on `database`, again after a conflict.
int allocateAlone(QSqlDatabase database, const IdKind& k, int count, bool* storing)
{
    return retryingDeadlocks([&] {
        *storing = false;
        DbTransaction tx(database); // a failure to begin passes on like a failed read
        const int id = allocate(database, k, count, storing);
        // Not stored when the commit fails; in a cluster this is where a conflicting allocation
        // on another node shows up.
        tx.commit();
        return id;
    });
}

// --- blocks of ids ---------------------------------------------------------------------------

// The ids of a block not yet handed out: next to last.
struct Block
{
    int next = 0;
    int last = -1;
};

// Blocks per allocator (a connection's name and the server and database it reaches) and kind.
QMutex blocksMutex;
QHash<QString, Block> blocks;

QString serverOf(const QSqlDatabase& d)
{
    return d.hostName() + QLatin1Char('|') + QString::number(d.port()) + QLatin1Char('|') +
           d.connectOptions() + QLatin1Char('|') + d.databaseName();
}

// The reservation connections this thread opened, by the name of the connection they serve. They
// are closed when the thread ends, or when the connection they serve reaches another server.
struct IdConnections
{
    QHash<QString, QString> names;
    ~IdConnections()
    {
        for (const QString& name : std::as_const(names)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};

thread_local IdConnections idConnections;
std::atomic_int threadSerial{0};
thread_local const int thisThread = ++threadSerial;

bool sameSettings(const QSqlDatabase& a, const QSqlDatabase& b)
{
    return serverOf(a) == serverOf(b) && a.userName() == b.userName() && a.password() == b.password() &&
           a.driverName() == b.driverName();
}

QString operationName(const QString& code)
{
    if (code == QLatin1String("ADD") || code == QLatin1String("NEW"))
        return QStringLiteral("Dodanie");
    if (code == QLatin1String("EDT"))
        return QStringLiteral("Edycja");
    if (code == QLatin1String("DEL"))
        return QStringLiteral("Usunięcie");
    return QLatin1String("");
}

} // namespace

QSqlDatabase idConnection(QSqlDatabase database)
{
    const QString source = database.connectionName();
    const QString name = source + QStringLiteral("#ids%1").arg(thisThread);
    QSqlDatabase d;
    if (idConnections.names.contains(source)) {
        d = QSqlDatabase::database(name, false);
        if (!sameSettings(d, database)) {
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            idConnections.names.remove(source);
        }
    }
    if (!idConnections.names.contains(source)) {
        d = QSqlDatabase::cloneDatabase(database, name);
        idConnections.names.insert(source, name);
    }
    if (!d.isOpen()) {
        if (!d.open())
            throw DbError(d, d.lastError());
        // The session works in the mode of the connection it serves (strict: a counter that would
        // not fit is refused, not cut).
        const QString mode = readOne(database, "SELECT @@SESSION.sql_mode").toString();
        QSqlQuery q(d);
        q.prepare(QStringLiteral("SET SESSION sql_mode=:mode"));
        q.bindValue(QStringLiteral(":mode"), mode);
        if (!q.exec())
            throw DbError(d, q.lastError(), QStringLiteral("SET SESSION sql_mode"));
    }
    return d;
}

void forgetIdBlocks()
{
    const QMutexLocker lock(&blocksMutex);
    blocks.clear();
}

int Nastepne_ID(const QString& kind, QSqlDatabase database)
{
    const IdKind* k = idKind(kind);
    if (!k)
        return -1;

    QSqlDatabase target = database;
    bool storing = false;
    try {
        if (!k->inBlocks) {
            // Inside the caller's transaction: no commit here, the lock stays until the caller ends
            // it. A deadlock has rolled the caller's whole transaction back, so only the caller can
            // retry.
            if (DbTransaction::active(database))
                return allocate(database, *k, 1, &storing);
            return allocateAlone(database, *k, 1, &storing);
        }
        const QString key = database.connectionName() + QLatin1Char('|') + serverOf(database) +
                            QLatin1Char('|') + QLatin1String(k->kind);
        const QMutexLocker lock(&blocksMutex);
        Block& block = blocks[key];
        if (block.next > block.last) {
            // The reservation commits on a connection of its own, whatever the caller's
            // transaction does: the counter's row is locked only for the reservation, and ids
            // of a record that is rolled back are not handed out again.
            target = idConnection(database);
            int first = 0;
            try {
                first = allocateAlone(target, *k, IdBlockSize, &storing);
            } catch (const DbError& e) {
                // The connection waits idle between reservations, and the server may have closed
                // it meanwhile. Reserving again is safe even if the lost commit went through: its
                // block is then only left unused.
                if (!db::linkBroken(e.code()))
                    throw;
                target.close();
                target = idConnection(database);
                first = allocateAlone(target, *k, IdBlockSize, &storing);
            }
            block = Block{first, first + IdBlockSize - 1};
        }
        return block.next++;
    } catch (const DbError& e) {
        // A conflict inside the caller's transaction has ended that transaction: the caller's own
        // retry must run it again, so it learns of the conflict whichever statement met it. A
        // conflict that outlasted the reservation's own retries is passed on likewise, and a broken
        // link is told as such, whatever statement met it.
        const bool passOn = db::linkBroken(e.code()) ||
                            (retry::conflict(e) && (k->inBlocks || DbTransaction::active(database)));
        if (db::linkBroken(e.code()) && target.connectionName() != database.connectionName())
            target.close(); // opened again on the next reservation
        if (storing && !passOn)
            return -1;
        throw;
    }
}

void Dodaj_rok_archiwum(const QString& year)
{
    Sql(db::hosted(), QStringLiteral("INSERT INTO Archiwa (Rok,NIP_ID) VALUES (:Rok,:NIP_ID)"))
        .bind(QStringLiteral(":Rok"), year.trimmed())
        .bind(QStringLiteral(":NIP_ID"), state().NIP_ID)
        .exec();
}

void Zapisz_log(const QString& kind, const QString& code, const QString& description)
{
    const QString data = Konwertuj_date(state().Data_serwera);
    const QDate date = QDate::fromString(data, format::Date);
    const QString headText = state().HEAD_ID.trimmed();
    bool numeric = false;
    const int headNumber = headText.toInt(&numeric);
    // A non-numeric account id goes to the server as it is, which refuses it.
    const QVariant headId = headText.isEmpty() ? QVariant(-1)
                            : numeric          ? QVariant(headNumber)
                                               : QVariant(headText);

    Sql(db::hosted(),
        QStringLiteral("INSERT INTO Logi (Data,Rok,Godz,HEAD_ID,NIP_ID,Uzytkownik,Typ,Operacja,OSP,"
                       "Opis,Wersja_KSTV) VALUES (:Data,:Rok,:Godz,:HEAD_ID,:NIP_ID,:Uzytkownik,"
                       ":Typ,:Operacja,:OSP,:Opis,:Wersja_KSTV)"))
        .bind(QStringLiteral(":Data"), data)
        .bind(QStringLiteral(":Rok"),
              date.isValid() ? QVariant(date.year()) : QVariant(QMetaType::fromType<int>()))
        .bind(QStringLiteral(":Godz"), QTime::currentTime().toString(format::TimeSeconds))
        .bind(QStringLiteral(":HEAD_ID"), headId)
        .bind(QStringLiteral(":NIP_ID"), state().NIP_ID)
        .bind(QStringLiteral(":Uzytkownik"), state().Uzytkownik.trimmed())
        .bind(QStringLiteral(":Typ"), kind)
        .bind(QStringLiteral(":Operacja"), operationName(code))
        .bind(QStringLiteral(":OSP"), state().accountCaption.trimmed())
        .bind(QStringLiteral(":Opis"), description)
        .bind(QStringLiteral(":Wersja_KSTV"), QStringLiteral("Vandel"))
        .exec();
}

bool logAfterSave(const QString& kind, const QString& code, const QString& description)
{
    try {
        Zapisz_log(kind, code, description);
        return true;
    } catch (const DbError& e) {
        notices::Okno_Komunikatu(
            QStringLiteral("Błąd zapisu logu..."),
            QStringLiteral("Dane zostały zapisane, ale nie udało się zapisać wpisu w dzienniku "
                           "zdarzeń:\r\n") +
                e.text(),
            2);
        return false;
    }
}
