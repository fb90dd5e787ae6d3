/*
 * Builds the log query for a filter and account, copies its rows into the list model while moving
 * an optional progress bar, and picks a row's text colour from its object kind and operation.
 * statement binds every placeholder it adds, so load only has to execute and read. The field order
 * of the SELECT matches the Column enum, and load relies on that when it copies values by index.
 */
#include "LogList.h"

#include "Db.h"
#include "Format.h"
#include "PageList.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include <algorithm>

namespace log_list {

Sql statement(const Filter& filter, const QString& headId)
{
    const QString select = QStringLiteral("SELECT Data,Godz,Typ,Operacja,Opis,OSP,Uzytkownik,Wersja_KSTV "
                                          "FROM Logi WHERE HEAD_ID=:head");
    // The filter picks one of three WHERE tails: a month of a year, a single day (from equals to),
    // or an inclusive range of days.
    QString where;
    if (filter.byMonth)
        where = QStringLiteral(" AND Rok=:rok AND MONTH(Data)=:miesiac");
    else if (filter.from == filter.to)
        where = QStringLiteral(" AND Data=:od");
    else
        where = QStringLiteral(" AND Data BETWEEN :od AND :do");
    // ORDER BY id keeps the rows in the order they were written.
    Sql q(db::hosted(), select + where + QStringLiteral(" ORDER BY id"));
    q.bind(QStringLiteral(":head"), headId.trimmed());
    if (filter.byMonth) {
        // A year without actions carries a trailing blank in the list of data years.
        q.bind(QStringLiteral(":rok"), filter.year.trimmed());
        q.bind(QStringLiteral(":miesiac"), filter.month);
    } else {
        q.bind(QStringLiteral(":od"), filter.from.toString(format::Date));
        // For a single day only :od appears in the text, so :do is bound only when the range spans
        // more than one day.
        if (filter.from != filter.to)
            q.bind(QStringLiteral(":do"), filter.to.toString(format::Date));
    }
    return q;
}

void load(ListModel* model, const Filter& filter, const QString& headId, QProgressBar* bar)
{
    // The list learns of the rows once, when the filler goes: whatever was read by then.
    ListModel::Filler rows(model);
    Sql q = statement(filter, headId);
    q.exec();
    // size() is -1 when the driver cannot give a count, so reserve is clamped to 0 and the bar
    // maximum to 1.
    const int size = q.query().size();
    rows.reserve(std::max(size, 0));
    if (bar) {
        bar->setValue(0);
        bar->setMaximum(std::max(size, 1));
    }
    // The bar repaints at once on every change: a few steps a second are enough.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    // count starts at 1, so after addRow it equals the number of rows read so far.
    for (int count = 1; q.next(); ++count) {
        rows.addRow();
        for (int c = 0; c < Columns; ++c)
            rows.set(c, q.value(c).toString());
        // The timer is read only on every 256th row, such as 256 or 512. The bar moves only if
        // more than 100 ms have passed since its last step.
        if (bar && (count & 0xFF) == 0 && sinceRepaint.elapsed() > 100) {
            bar->setValue(count);
            sinceRepaint.restart();
        }
    }
}

QColor rowColour(QStringView objectKind, QStringView operation)
{
    // A deletion is checked first and wins over the kind, so a deleted member row is red, not
    // blue.
    if (operation == u"Usunięcie")
        return QColor(255, 0, 0);
    if (objectKind == u"Członkowie OSP" || objectKind == u"Członkowie")
        return QColor(0, 0, 255);
    if (objectKind == u"Akcje - Wyjazdy")
        return QColor(128, 0, 128);
    if (objectKind == u"Sprzęty" || objectKind == u"Sprzęt - Tankowanie" ||
        objectKind == u"Sprzęt - Rozliczenie paliwa")
        return QColor(0, 128, 0);
    return QColor();
}

} // namespace log_list
