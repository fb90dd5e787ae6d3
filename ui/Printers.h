#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The default printer as the program's windows print on it, with the stand-ins tests put in place.
namespace printers {

// Whether a printer is installed.
bool installed();
// Points `printer` at the default printer, or at the PDF file that stands in for it in tests.
void prepare(QPrinter& printer);

// Tells the user, in a box over `owner`, that `printer` has taken the `pages` pages of its document:
// the printer's name (the file's where a file stands in for it) and the document's.
void tellSent(QWidget* owner, const QPrinter& printer, int pages);

// Tests: whether a printer is installed (empty for the real answer), and a PDF file that stands in
// for the default printer (empty for none).
void setForTests(std::function<bool()> installed, const QString& pdfFile = QString());

} // namespace printers
