#pragma once

// The parts of Imprimo that need no window: reading the command line, decoding a document by its
// charset, loading what it links to, and printing a loaded document to PDF or to the default printer.
// main.cpp only wires them to the application and the preview window.

#include "PagedTables.h"
#include "ReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <utility>

namespace imprimo {

class Paper;

enum class Mode { Preview, Print };

struct Request
{
    QString document;
    // Without codes the document is previewed: the user sees it before anything reaches the paper.
    Mode mode = Mode::Preview;
    QString pdfPath; // set by --pdf: write this file instead of previewing or printing
    // Set by --remove-after-load: the main program hands over a document that holds personal data and
    // leaves its removal to us, once read (see removeLoadedDocument).
    bool removeAfterLoad = false;
    QStringList ignored; // codes that mean nothing to us; reported, but they do not stop the printout
    QString error;       // set when the command line cannot be used at all
};

// Arguments without the program name: the document, then "0"/"1" and "TAK"/"NIE" as separate
// arguments or joined by a comma in one, and "--pdf OUT.pdf" and "--remove-after-load" anywhere.
// "TAK" and "NIE" are taken but turn no page: the document's content chooses its orientation
// (needsLandscape), since the program asks for landscape also for letters that fit a portrait page.
Request parseArguments(const QStringList& args);

// Where the document of a request goes: into the PDF file of --pdf, the preview window, or the
// default printer. Sent to the printer where no default printer is set up, it opens in the preview,
// from which it can be saved to a file or printed on a printer the user picks.
enum class Output { Pdf, Preview, Printer };
Output outputFor(const Request& request, const std::function<bool()>& hasDefaultPrinter);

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

// A document whose pictures and style sheets come only from local files LimitedFile accepts;
// nothing is fetched from the network. A file is read once however the document names it, and its
// pictures are decoded within one PictureBudget. A picture that cannot be had prints as empty space.
class Document : public QTextDocument
{
public:
    explicit Document(qint64 pictureBudget = MaxDecodedPictureBytes, QObject* parent = nullptr);

    const PictureBudget& pictures() const { return m_pictures; }

    // Sets the document's HTML. A long document whose tables are laid out a page at a time
    // (PagedTables.h) keeps their rows aside (Paper.h): the document itself holds their heads only.
    void setPrintedHtml(const QString& html);
    const PagedTables* pagedTables() const { return m_table.get(); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QVariant loadFile(int type, const QString& path);

    QHash<QString, QVariant> m_loaded;                     // by the resource's type and URL
    QHash<std::pair<int, FileIdentity>, QVariant> m_files; // by the resource's type and file
    PictureBudget m_pictures;
    std::unique_ptr<PagedTables> m_table;
};

// Qt lays a paragraph out as one piece, in time that grows faster than its length: a paragraph of
// 16 MB of words, or of 100,000 pictures, takes many minutes. A document with a longer paragraph, or
// one with more pictures, is refused; the printouts' longest paragraphs hold a few hundred characters.
inline constexpr int MaxParagraphLength = 1000000;
inline constexpr int MaxParagraphPictures = 2000;

// Reads and decodes the file and sets it as the document's HTML, with relative links resolved against
// the file's folder; *read, when given, receives the identity of the file read. The file must be a
// regular file of at most MaxDocumentSize bytes (LimitedFile), and its paragraphs within
// MaxParagraphLength and MaxParagraphPictures. On failure returns false with the
// user's message, naming the file, in *error.
bool loadDocument(Document& doc, const QString& path, QString* error, FileIdentity* read = nullptr);

// Removes the document read from `path` once it is loaded, as --remove-after-load asks, through the
// program's one writer of its folder (folder_write): only a regular file (not a link) named directly
// in `folder`, the program's tmp_obj, which is refused when it is a link itself, and only while it
// is still the file that was read (the main program may have written the next document under the
// same name meanwhile). Anything else stays; false with the reason in *error.
bool removeLoadedDocument(const QString& path, const FileIdentity& read, const QString& folder,
                          QString* error);

// A4 in the given orientation; the name is what print queues and PDF readers show.
void setUpPrinter(QPrinter& printer, bool landscape, const QString& docName);

// The three ways of printing below put the document onto its pages as printOnPages (Paper.h) does.

// Writes the PDF into a temporary file beside pdfPath and puts it in place only once every byte is on
// the disk, so a full disk leaves neither a broken file nor the temporary one; an earlier file of that
// name stays as it was.
bool printToPdf(const QTextDocument& doc, const QString& pdfPath, bool landscape, QString* error);
// The same for the document of `paper`, from the layout it already has where that fits.
bool printToPdf(Paper& paper, const QString& pdfPath, bool landscape, QString* error);

// A print handed to a printer: the printer that took it, the document and the pages it has.
struct PrintJob
{
    QString printer;
    QString document;
    int pages = 0;
};
// What the user is told of a print sent to a printer without a preview, once the printer has it.
QString sentToPrinter(const PrintJob& job);

// The same for the document of `paper`, from the layout it already has where that fits: the layout
// that chose the page is not made again. *job, when given, receives what was handed to the printer.
bool printToDefaultPrinter(Paper& paper, bool landscape, QString* error, PrintJob* job = nullptr);
// Prints the document of `paper` on the printer as it is set up. False with the user's message in
// *error: what the printout was going to (the printer or the file) and why it failed. *pages, when
// given, receives the number of pages printed.
bool printOnPrinter(Paper& paper, QPrinter& printer, QString* error, int* pages = nullptr);
// A print without a preview: the document of `paper` on the default printer; once the job is handed
// over, `tell` is given sentToPrinter's text, once. False with the user's message in *error, and
// nothing told.
bool printNow(Paper& paper, bool landscape, QString* error, const std::function<void(const QString&)>& tell);

// Tests: the default printer of printToDefaultPrinter becomes one of this name that writes the PDF
// file `pdfFile`, so that nothing reaches a printer of the machine; empty names put the real one back.
void setDefaultPrinterForTests(const QString& name, const QString& pdfFile);

// The document's <title>, or its file name when it has none.
QString documentTitle(const QTextDocument& doc);

// Names the program and puts Qt's own texts of its windows (the preview's tool bar, the print and
// page set-up dialogs, the file dialog of "Drukuj do pliku") into Polish.
void setUpApplication();

// A printer that asks before each new page whether to go on, so that a long printout can tell how far
// it has come and be stopped between two pages.
class PagedPrinter : public QPrinter
{
public:
    using QPrinter::QPrinter;
    // Called before each new page; returning false refuses it. Empty: every page is taken.
    void beforeNewPage(std::function<bool()> ask) { m_ask = std::move(ask); }
    bool newPage() override;

private:
    std::function<bool()> m_ask;
};

// The preview window with its own A4 printer; the document (or `paper`) must outlive it. The pages are
// made before the window shows and again when the user changes their orientation or prints them: a
// progress window meanwhile tells the page reached, and its "Anuluj" ends the preview at the next page.
class Preview
{
public:
    Preview(const QTextDocument& doc, bool landscape);
    Preview(Paper& paper, bool landscape);
    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    QPrintPreviewDialog& dialog() { return m_dialog; }
    // Whether the user ended the preview from the progress window.
    bool cancelled() const { return m_cancelled; }

private:
    static QPrinter* setUp(QPrinter& printer, bool landscape, const QString& title);
    void paint(QPrinter& printer);
    // The window by keys and with a screen reader: it opens on its pages, named by the page shown;
    // Tab reaches the tool bar's controls, its fields are named, and the keys of a document viewer
    // print (Ctrl+P), turn the pages (Page Up/Down, Home, End) and zoom (Ctrl+Plus, Ctrl+Minus).
    void useByKeys();

    std::unique_ptr<Paper> m_own;
    Paper& m_paper;
    PagedPrinter m_printer;
    QPrintPreviewDialog m_dialog;
    QPointer<QWidget> m_pages; // the view of the pages, in the window
    QStringList m_texts;       // the text of each page previewed, told with the page shown
    bool m_cancelled = false;
};

} // namespace imprimo
