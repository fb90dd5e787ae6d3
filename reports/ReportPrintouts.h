#pragma once

#include "Documents.h"
#include "Reports.h"

#include <QString>
#include <QStringList>

#include <functional>

// The printed documents of the report wizard's reports: decorations, trainings, dues, personal
// equipment and actions (the training level is printed through the export dialog).
namespace report_printouts {

inline const QString FileName = QStringLiteral("reports.htm");

// The unit's name, address and town above the title, when asked for.
struct UnitHeader
{
    bool on = false;
    QString name, address, town;
};

// Whether a report kind has a document of its own.
bool printable(int kind);

// The body lines of the document of a shown report, read row by row; `step` hears each row done.
// The actions document reads each action's participants and equipment of `unit` again; throws DbError.
QStringList body(int kind, const reports::Report& report, const UnitHeader& header, const QString& unit,
                 const std::function<void(int)>& step = {});

// The whole document as it is written to tmp_obj as reports.htm and printed (Imprimo gets no codes).
Documents::HtmlDocument document(int kind, const reports::Report& report, const UnitHeader& header,
                                 const QString& unit, const std::function<void(int)>& step = {});

} // namespace report_printouts
