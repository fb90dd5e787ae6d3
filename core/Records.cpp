#include "Records.h"

#include "Format.h"
#include "Helpers.h"
#include "Notices.h"
#include "Retry.h"
#include "WorkingState.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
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
// update see what the previous holder of the lock committed. The table read locks too, so that it
// reads the newest rows even when the caller's transaction already holds an older snapshot.
// `storing` tells a failure to store the counter (the caller gets -1) from a failed read.
int allocate(QSqlDatabase database, const IdKind& k, bool* storing)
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
    update.bindValue(QStringLiteral(":id"), id);
    if (!update.exec())
        throw DbError(database, update.lastError(), QLatin1String(k.storeCounter));
    return id;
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

    bool storing = false;
    try {
        // Inside the caller's transaction: no commit here, the lock stays until the caller ends it.
        // A deadlock has rolled the caller's whole transaction back, so only the caller can retry.
        if (DbTransaction::active(database))
            return allocate(database, *k, &storing);
        return retryingDeadlocks([&] {
            storing = false;
            DbTransaction tx(database); // a failure to begin passes on like a failed read
            const int id = allocate(database, *k, &storing);
            // Not stored when the commit fails; in a cluster this is where a conflicting allocation
            // on another node shows up.
            tx.commit();
            return id;
        });
    } catch (const DbError& e) {
        // A conflict inside the caller's transaction has ended that transaction: the caller's own
        // retry must run it again, so it learns of the conflict whichever statement met it. A broken
        // link is told as such, whatever statement met it.
        const bool passOn =
            db::linkBroken(e.code()) || (retry::conflict(e) && DbTransaction::active(database));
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
