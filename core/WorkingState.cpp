/*
 * Holds the process-wide working state in function-local statics created on first use: started()
 * fills it, and resetState() replaces it whole. switchWorkingYear stores the year before emitting,
 * so slots that read state() already see the new year.
 */
#include "WorkingState.h"

#include "Format.h"
#include <QDate>

namespace {

WorkingState started()
{
    WorkingState s;
    const QString today = QDate::currentDate().toString(format::Date);
    s.Rok_roboczy = today.left(4);
    s.Rok_biezacy = s.Rok_roboczy;
    s.Stopka_wydruku = QStringLiteral("<div align=right><font size=1 color=black>Wydrukowano: ") + today +
                       QStringLiteral("</font></div>");
    return s;
}

} // namespace

WorkingState& state()
{
    static WorkingState s = started();
    return s;
}

void resetState()
{
    state() = started();
}

void WorkingState::giveFullRights()
{
    Cz_Add = Cz_Edt = Cz_Del = 1;
    Ak_Add = Ak_Edt = Ak_Del = 1;
    Sp_Add = Sp_Edt = Sp_Del = 1;
    Cz_RO = Cz_LOCK = Ak_RO = Ak_LOCK = Sp_RO = Sp_LOCK = 0;
}

QStringList WorkingState::dataYearNames() const
{
    QStringList years;
    for (const QString& y : Lista_lat) {
        // Comparing and storing the trimmed text merges "2020" and "2020 " into one entry.
        if (!y.trimmed().isEmpty() && !years.contains(y.trimmed()))
            years << y.trimmed();
    }
    years.sort();
    return years;
}

StateEvents& stateEvents()
{
    static StateEvents events;
    return events;
}

void switchWorkingYear(const QString& year)
{
    state().Rok_roboczy = year;
    emit stateEvents().workingYearChanged(year);
}
