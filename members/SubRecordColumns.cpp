/*
 * Maps each sub-record kind to the columns of its list and to the text its export starts with.
 * Both switches send Due to the return after them, so that return also answers any value outside
 * the enum's four.
 */
#include "SubRecordColumns.h"

namespace sub_records {

QList<ColumnLayout> columnsOf(SubRecordKind kind)
{
    // Every layout begins with this captionless column, so the visible columns start at index 1
    // for each kind.
    const ColumnLayout id{QString(), 1};
    switch (kind) {
    case SubRecordKind::Equipment:
        // Columns given no alignment take ColumnLayout's default, Qt::AlignLeft. Only the quantity
        // and the due's amount are right-aligned, and the training result and its reminder flag
        // are centred.
        return {id,
                {QStringLiteral("Nazwa"), 250},
                {QStringLiteral("Data pobrania"), 120},
                {QStringLiteral("Ilość"), 90, Qt::AlignRight},
                {QStringLiteral("Uwagi"), 150}};
    case SubRecordKind::Training:
        return {id,
                {QStringLiteral("Nazwa szkolenia"), 250},
                {QStringLiteral("Wynik"), 100, Qt::AlignHCenter},
                {QStringLiteral("Data szkolenia"), 120},
                {QStringLiteral("Uwagi"), 250},
                {QStringLiteral("Przyp."), 70, Qt::AlignHCenter}};
    case SubRecordKind::Decoration:
        return {id,
                {QStringLiteral("Typ odznaczenia"), 250},
                {QStringLiteral("Data odznaczenia"), 120},
                {QStringLiteral("Uwagi"), 250}};
    case SubRecordKind::Due:
        break;
    }
    // Reached by Due through the break above and by any value the switch does not list.
    return {id,
            {QStringLiteral("Typ składki"), 250},
            {QStringLiteral("Data składki"), 120},
            {QStringLiteral("Kwota"), 100, Qt::AlignRight},
            {QStringLiteral("Uwagi"), 150}};
}

QString exportHeader(SubRecordKind kind)
{
    switch (kind) {
    case SubRecordKind::Equipment:
        return QStringLiteral("Wyposażenie: ");
    case SubRecordKind::Training:
        return QStringLiteral("Lista szkoleń: ");
    case SubRecordKind::Decoration:
        return QStringLiteral("Odznaczenia: ");
    case SubRecordKind::Due:
        break;
    }
    // Due's header, and the fallback for any value the switch does not list.
    return QStringLiteral("Lista składek: ");
}

} // namespace sub_records
