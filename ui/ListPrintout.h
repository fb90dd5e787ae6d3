#pragma once

#include "Documents.h"

#include <QString>

class QTreeWidget;

// A list of a form printed as an HTML table: its header, the captions of the shown columns, the rows
// as the list shows them (every second one in the list colour while the colouring is on) and the
// count of rows. Stored texts are escaped, so a cell prints as its text whatever it holds.
namespace ListPrintout {

// The document of `list` under `header`, named `name` in tmp_obj.
Documents::HtmlDocument document(const QTreeWidget* list, const QString& header,
                                 const QString& name = QStringLiteral("report.htm"));

// Writes the document and hands it to Imprimo for a preview (or to the default printer without
// Imprimo). Returns the path written. Throws std::runtime_error when the file cannot be written.
QString print(const QTreeWidget* list, const QString& header);

} // namespace ListPrintout
