#include "Printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace printers {

namespace {

struct Seam
{
    std::function<bool()> installed;
    QString pdfFile;
};

Seam& seam()
{
    static Seam s;
    return s;
}

} // namespace

bool installed()
{
    if (seam().installed)
        return seam().installed();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void prepare(QPrinter& printer)
{
    if (!seam().pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(seam().pdfFile);
    }
}

void setForTests(std::function<bool()> installed, const QString& pdfFile)
{
    seam() = {std::move(installed), pdfFile};
}

} // namespace printers
