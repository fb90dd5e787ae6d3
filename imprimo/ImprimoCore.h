#pragma once

// The parts of Imprimo that need no window: reading the command line, decoding a document by its
// charset, and printing a loaded document to PDF or to the default printer. main.cpp only wires
// them to the application and the preview window.

#include <QByteArray>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace imprimo {

enum class Mode { Preview, Print };

struct Request
{
    QString document;
    // Without codes the document is previewed in portrait: the user sees it before anything reaches
    // the paper and can still turn the page, and most printouts and help pages are portrait.
    Mode mode = Mode::Preview;
    bool landscape = false;
    QString pdfPath;     // set by --pdf: write this file instead of previewing or printing
    QStringList ignored; // codes that mean nothing to us; reported, but they do not stop the printout
    QString error;       // set when the command line cannot be used at all
};

// Arguments without the program name: the document, then "0"/"1" and "TAK"/"NIE" as separate
// arguments or joined by a comma in one, and "--pdf OUT.pdf" anywhere.
Request parseArguments(const QStringList& args);

struct DecodedDocument
{
    QString html;
    QString charset; // the encoding actually used, lower case
};

// The charset named by a <meta> tag of the document's head, lower case; empty when there is none.
QString declaredCharset(const QByteArray& data);

// A byte order mark wins, then a charset meta Qt can decode; otherwise UTF-8 when the bytes are valid
// UTF-8, else Windows-1250, the code page of the documents the main program writes.
DecodedDocument decodeDocument(const QByteArray& data);

// Reads and decodes the file and sets it as the document's HTML, with relative links resolved against
// the file's folder. On failure returns false with the user's message in *error.
bool loadDocument(QTextDocument& doc, const QString& path, QString* error);

// A4 in the given orientation; the name is what print queues and PDF readers show.
void setUpPrinter(QPrinter& printer, bool landscape, const QString& docName);

bool printToPdf(const QTextDocument& doc, const QString& pdfPath, bool landscape, QString* error);
bool printToDefaultPrinter(const QTextDocument& doc, bool landscape, QString* error);

// The document's <title>, or its file name when it has none.
QString documentTitle(const QTextDocument& doc);

// The preview window with its own A4 printer; the document must outlive it.
class Preview
{
public:
    Preview(const QTextDocument& doc, bool landscape);
    QPrintPreviewDialog& dialog() { return dialog_; }

private:
    QPrinter printer_;
    QPrintPreviewDialog dialog_;
};

} // namespace imprimo
