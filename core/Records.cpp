#include "Records.h"

#include "Format.h"
#include "Helpers.h"
#include "Notices.h"
#include "WorkingState.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTime>

#include <algorithm>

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
};

const IdKind kIdKinds[] = {
    {"CZLONEK", Rule::CounterOrTableMax, "SELECT Czlonek FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Czlonkowie LOCK IN SHARE MODE", "UPDATE MAX_ID SET Czlonek=:id WHERE id=1"},
    {"AKCJA", Rule::CounterElseTable, "SELECT Akcja FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Akcje LOCK IN SHARE MODE", "UPDATE MAX_ID SET Akcja=:id WHERE id=1"},
    {"SPRZET", Rule::CounterElseTable, "SELECT Sprzet FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Sprzety LOCK IN SHARE MODE", "UPDATE MAX_ID SET Sprzet=:id WHERE id=1"},
    {"ZAWODY", Rule::CounterElseTable, "SELECT Zawody FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(id) AS maks FROM Zawody LOCK IN SHARE MODE", "UPDATE MAX_ID SET Zawody=:id WHERE id=1"},
    // Accounts registered before the counter existed must not be handed out again.
    {"HEAD_ID", Rule::CounterOrTableMax, "SELECT Head_ID FROM MAX_ID WHERE id=1 FOR UPDATE",
     "SELECT MAX(ID) AS maks FROM Jednostki_Head LOCK IN SHARE MODE",
     "UPDATE MAX_ID SET Head_ID=:id WHERE id=1"},
};

constexpr int MaxAttempts = 5;

const IdKind* idKind(const QString& kind)
{
    for (const IdKind& k : kIdKinds) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

// A failed statement of the allocation, with the server's error so that the caller can tell a
// read from the store and a deadlock from anything else.
struct AllocationFailure
{
    bool store;
    QSqlError error;
};

// Deadlock (also a cluster's certification conflict) or lock wait timeout: the same work may
// succeed when run again.
bool worthRetrying(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("1213") || code == QLatin1String("1205");
}

QVariant readOne(QSqlDatabase database, const char* statement, bool* found = nullptr)
{
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(statement)))
        throw AllocationFailure{false, q.lastError()};
    const bool row = q.next();
    if (found)
        *found = row;
    return row ? q.value(0) : QVariant();
}

// Runs inside a transaction: the counter's row lock is taken first, so the table read and the
// update see what the previous holder of the lock committed. The table read locks too, so that it
// reads the newest rows even when the caller's transaction already holds an older snapshot.
int allocate(QSqlDatabase database, const IdKind& k)
{
    bool counterRow = false;
    const int counter = readOne(database, k.lockCounter, &counterRow).toInt();
    // Without the counter row nothing could be stored and the same id would come back every time.
    if (!counterRow)
        throw AllocationFailure{true, QSqlError(QString(), QStringLiteral("Brak wiersza licznika MAX_ID."),
                                                QSqlError::StatementError)};
    int id = counter + 1;
    if (k.rule == Rule::CounterOrTableMax) {
        id = std::max(counter, readOne(database, k.tableMax).toInt()) + 1;
    } else if (k.rule == Rule::CounterElseTable && counter == 0) {
        // An empty table starts at 1, and that id is stored like any other: otherwise every caller
        // would receive 1 until the first record is saved.
        id = readOne(database, k.tableMax).toInt() + 1;
    }
    QSqlQuery update(database);
    if (!update.prepare(QLatin1String(k.storeCounter)))
        throw AllocationFailure{true, update.lastError()};
    update.bindValue(QStringLiteral(":id"), id);
    if (!update.exec())
        throw AllocationFailure{true, update.lastError()};
    return id;
}

void pauseBeforeRetry(int attempt)
{
    QThread::msleep(attempt * QRandomGenerator::global()->bounded(10, 50));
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

int Nastepne_ID(const QString& kind, QSqlDatabase database)
{
    const IdKind* k = idKind(kind);
    if (!k)
        return -1;

    // Inside the caller's transaction: no commit here, the lock stays until the caller ends it.
    // A deadlock has rolled the caller's whole transaction back, so it cannot be retried here.
    if (DbTransaction::active(database)) {
        try {
            return allocate(database, *k);
        } catch (const AllocationFailure& f) {
            if (f.store)
                return -1;
            throw DbError(f.error.text());
        }
    }

    for (int attempt = 1;; ++attempt) {
        try {
            DbTransaction tx(database); // a failure to begin passes on like a failed read
            const int id = allocate(database, *k);
            try {
                tx.commit();
            } catch (const DbError&) {
                // Not stored; in a cluster this is where a conflicting allocation shows up.
                throw AllocationFailure{true, database.lastError()};
            }
            return id;
        } catch (const AllocationFailure& f) {
            if (worthRetrying(f.error) && attempt < MaxAttempts) {
                pauseBeforeRetry(attempt);
                continue;
            }
            if (f.store)
                return -1;
            throw DbError(f.error.text());
        }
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
