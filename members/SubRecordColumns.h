#pragma once

#include "SubRecordStore.h"

#include <QList>
#include <QString>

// How the member editor lists each category of a member's sub-records: the columns of its list and
// the header of the list's export.
namespace sub_records {

struct ColumnLayout
{
    QString caption;
    int width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Column 0 of every list holds the entry's id and is not shown.
QList<ColumnLayout> columnsOf(SubRecordKind kind);

// The header of an exported list, followed by the member's name.
QString exportHeader(SubRecordKind kind);

} // namespace sub_records
