#pragma once

// How a document goes onto its paper. The page is portrait unless the document's content is wider
// than a portrait page, and the content is drawn a little smaller where that keeps it on the paper:
// a document wider than its page, one with a column too narrow for a word of it, and one whose last
// page would hold no more than its closing lines. Otherwise the pages look as QTextDocument::print
// makes them: 2 cm margins and the page's number at the bottom right, in the bottom margin.

#include "Account.h"

#include <QPagedPaintDevice>
#include <QStringList>
#include <QTextDocument>

#include <functional>
#include <memory>

class QBuffer;
class QPdfWriter;

namespace imprimo {

// A last page filled to at most this share of its height holds only the document's closing lines
// (a signature, a final rule, a total); the document is then drawn smaller, down to
// MinClosingScale, if that ends it a page earlier.
inline constexpr qreal ClosingShare = 0.2;
inline constexpr qreal MinClosingScale = 0.85;
// A column too narrow for a word of it is made wide enough by drawing the document smaller, down to
// this scale; a one-page form that would break a word on a portrait page keeps that page so.
inline constexpr qreal MinWordScale = 0.9;
// A table of many columns is drawn smaller still, down to this scale, so that every column stands on
// the page with its words whole.
inline constexpr qreal MinTableScale = MinLegibleScale;

// An A4 page of a PDF in the given orientation, as a high-resolution QPrinter makes it (1200 dpi, 10 pt
// margins), but without a printer: a printer loads the system's printer support and asks its print
// server for printers, which takes longer than writing a short document.
void setUpPdfPage(QPdfWriter& writer, bool landscape);

// Whether the document needs a landscape page: laid out on a portrait A4 page, a word of it would have
// to be broken to fit its column, or a part of it would stand out past the right margin; except for a
// one-page form that, drawn smaller down to MinWordScale, fits its portrait page with its words whole.
bool needsLandscape(const QTextDocument& doc);

// How the document goes onto the device's pages as they are set up: the scale it is drawn at and
// the pages it takes.
struct PageFit
{
    qreal scale = 1;
    int pages = 0;
};
PageFit fitOnPages(const QTextDocument& doc, QPagedPaintDevice& device);

// Prints the document onto the device's pages as fitOnPages fits it, only the pages of the device's
// page range when it has one. False when the device cannot be painted on or refuses a new page.
bool printOnPages(const QTextDocument& doc, QPagedPaintDevice& device);

class LaidOut;
class PagedTables;
class PrintedPictures;
class TablePages;

// The functions above for one document that is asked which page it needs and then printed. A layout
// of a long list takes seconds and as much memory as the document again, so the document is copied
// once and that copy is laid out for each page and scale it is measured on: the portrait PDF layout
// that tells whether the document needs landscape is the one a portrait PDF of it prints from.
class Paper
{
public:
    explicit Paper(const QTextDocument& doc);
    ~Paper();
    Paper(const Paper&) = delete;
    Paper& operator=(const Paper&) = delete;

    const QTextDocument& document() const { return m_doc; }
    bool needsLandscape();
    PageFit fitOnPages(QPagedPaintDevice& device);
    // Told the number of each page (1 for the document's first) once it is drawn; pages outside the
    // device's page range are neither drawn nor told. Returning false cancels the printing.
    using PagePrinted = std::function<bool(int number)>;
    // False with the reason in error() when the document cannot be put on the pages: the device
    // refused a page, the document is longer than its layout can hold, or `printed` cancelled it
    // (cancelled() then). The pages are laid out as they are drawn: `printed` is told of each as it
    // comes.
    bool printOnPages(QPagedPaintDevice& device, const PagePrinted& printed = {});
    const QString& error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }

    // With `keep`, printOnPages keeps the text it draws on each page: pageTexts() holds them, the
    // first page drawn first.
    void keepPageTexts(bool keep) { m_keepTexts = keep; }
    const QStringList& pageTexts() const { return m_texts; }

    // Draws the pages as printOnPages would draw them on `device`, where nothing is printed: false,
    // with the reason in error(), when the printout would be refused. A printer's job, once begun,
    // cannot be taken back.
    bool check(const QPagedPaintDevice& device);

private:
    LaidOut& fitted(QPagedPaintDevice& device);
    // Whether the document's tables are laid out a page at a time on the device: a long document's
    // always, a shorter one's where its whole layout splits a row or begins a page with a table's
    // closing line.
    bool byPages(QPagedPaintDevice& device);
    LaidOut& laidOut(QPaintDevice& device, qreal scale);

    const QTextDocument& m_doc;
    // Draws the pictures of the copy below, sharing their smaller images; outlives it.
    std::unique_ptr<PrintedPictures> m_pictures;
    // The portrait PDF page needsLandscape measures on.
    std::unique_ptr<QBuffer> m_nowhere;
    std::unique_ptr<QPdfWriter> m_portrait;
    // The copy of the document, laid out for the page and scale it was last measured on.
    std::unique_ptr<LaidOut> m_laid;
    // The pages of the document's tables (PagedTables.h), when it has such: laid out a page at a time
    // instead of whole.
    const PagedTables* m_tables = nullptr;
    std::unique_ptr<TablePages> m_table;
    QString m_error;
    bool m_cancelled = false;
    bool m_keepTexts = false;
    QStringList m_texts;
};

} // namespace imprimo
