/*
 * Gives the windows access to printing, with a seam for tests. A static Seam can replace the
 * installed-printer check and send output to a PDF file. tellSent reports the destination and the
 * page count in a message box.
 */
#include "Printers.h"

#include "Dialogs.h"
#include "ImprimoCore.h"

#include <QFileInfo>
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
    // A function-local static is built on first use, and every function shares the same one.
    static Seam s;
    return s;
}

} // namespace

bool installed()
{
    // A set seam answers in place of the system's printer list.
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

void tellSent(QWidget* owner, const QPrinter& printer, int pages)
{
    // With file output only the file's name is shown, without its path.
    const QString to = printer.outputFileName().isEmpty() ? printer.printerName()
                                                          : QFileInfo(printer.outputFileName()).fileName();
    Dialogs::messageBox(owner, QMessageBox::Information, QStringLiteral("Komunikat..."),
                        imprimo::sentToPrinter({to, printer.docName(), pages}));
}

void setForTests(std::function<bool()> installed, const QString& pdfFile)
{
    seam() = {std::move(installed), pdfFile};
}

} // namespace printers
