#pragma once

#include <QString>

#include <functional>

class QPrinter;

// The default printer as the program's windows print on it, with the stand-ins tests put in place.
namespace printers {

// Whether a printer is installed.
bool installed();
// Points `printer` at the default printer, or at the PDF file that stands in for it in tests.
void prepare(QPrinter& printer);

// Tests: whether a printer is installed (empty for the real answer), and a PDF file that stands in
// for the default printer (empty for none).
void setForTests(std::function<bool()> installed, const QString& pdfFile = QString());

} // namespace printers
