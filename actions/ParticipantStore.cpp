#include "ParticipantStore.h"

namespace participant_store {

namespace {

// MariaDB counts only rows whose values changed; a row rewritten with its own values still exists.
bool rowExists(QSqlDatabase database, const QString& table, const QString& nip, int actionId, int rowId)
{
    Sql q(database, QStringLiteral("SELECT COUNT(*) FROM ") + table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId)
        .bind(QStringLiteral(":id"), rowId);
    return q.scalar().toInt() > 0;
}

bool removeRow(QSqlDatabase database, const QString& table, const QString& nip, int actionId, int rowId)
{
    Sql q(database, QStringLiteral("DELETE FROM ") + table +
                        QStringLiteral(" WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId)
        .bind(QStringLiteral(":id"), rowId);
    q.exec();
    return q.rowsAffected() > 0;
}

void bindTimes(Sql& q, const Times& t)
{
    q.bind(QStringLiteral(":Data_wyjazdu"), t.departureDate)
        .bind(QStringLiteral(":Godz_wyjazdu"), t.departureTime)
        .bind(QStringLiteral(":Data_przyjazdu"), t.arrivalDate)
        .bind(QStringLiteral(":Godz_przyjazdu"), t.arrivalTime)
        .bind(QStringLiteral(":Suma_Godzin"), t.hours)
        .bind(QStringLiteral(":Suma_Minut"), t.minutes);
}

} // namespace

bool removeParticipant(const QString& nip, int actionId, int rowId, QSqlDatabase database)
{
    return removeRow(database, QStringLiteral("Akcje_czlonkowie"), nip, actionId, rowId);
}

bool removeEquipment(const QString& nip, int actionId, int rowId, QSqlDatabase database)
{
    return removeRow(database, QStringLiteral("Akcje_sprzety"), nip, actionId, rowId);
}

bool saveTimes(const QString& nip, int actionId, int rowId, const Times& t, const QString& vehicle,
               QSqlDatabase database)
{
    Sql q(database,
          QStringLiteral("UPDATE Akcje_czlonkowie SET Data_wyjazdu=:Data_wyjazdu,Godz_wyjazdu=:Godz_wyjazdu,"
                         "Data_przyjazdu=:Data_przyjazdu,Godz_przyjazdu=:Godz_przyjazdu,"
                         "Suma_Godzin=:Suma_Godzin,Suma_Minut=:Suma_Minut,Sprzet=:Sprzet "
                         "WHERE NIP_ID=:nip AND id_akcji=:akcja AND id=:id"));
    bindTimes(q, t);
    q.bind(QStringLiteral(":Sprzet"), vehicle);
    q.bind(QStringLiteral(":nip"), nip)
        .bind(QStringLiteral(":akcja"), actionId)
        .bind(QStringLiteral(":id"), rowId);
    q.exec();
    return q.rowsAffected() > 0 ||
           rowExists(database, QStringLiteral("Akcje_czlonkowie"), nip, actionId, rowId);
}

int repairDates(const QString& nip, int actionId, const Times& t, QSqlDatabase database)
{
    Sql q(database,
          QStringLiteral("UPDATE Akcje_czlonkowie SET Data_wyjazdu=:Data_wyjazdu,Godz_wyjazdu=:Godz_wyjazdu,"
                         "Data_przyjazdu=:Data_przyjazdu,Godz_przyjazdu=:Godz_przyjazdu,"
                         "Suma_Godzin=:Suma_Godzin,Suma_Minut=:Suma_Minut "
                         "WHERE NIP_ID=:nip AND id_akcji=:akcja"));
    bindTimes(q, t);
    q.bind(QStringLiteral(":nip"), nip).bind(QStringLiteral(":akcja"), actionId);
    q.exec();
    return q.rowsAffected();
}

} // namespace participant_store
