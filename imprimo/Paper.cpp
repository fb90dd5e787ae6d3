#include "Paper.h"

#include "Account.h"
#include "ImprimoCore.h"
#include "LaidOut.h"
#include "Pictures.h"
#include "TablePages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace imprimo {

Paper::Paper(const QTextDocument& doc) : m_doc(doc), m_pictures(std::make_unique<PrintedPictures>())
{
    if (const auto* printed = dynamic_cast<const Document*>(&doc); printed && printed->pagedTables()) {
        m_tables = printed->pagedTables();
        m_table = std::make_unique<TablePages>(doc, *m_tables, *m_pictures);
    }
}

Paper::~Paper() = default;

LaidOut& Paper::laidOut(QPaintDevice& device, qreal scale)
{
    if (!m_laid)
        m_laid = std::make_unique<LaidOut>(
            std::unique_ptr<QTextDocument>(m_doc.clone(const_cast<QTextDocument*>(&m_doc))), *m_pictures);
    m_laid->layOut(device, scale);
    return *m_laid;
}

// The document laid out for the device at the scale that keeps it on the paper: no wider than the
// page, with its words whole where MinWordScale allows (MinTableScale for a table's), and without a
// last page holding only its closing lines where MinClosingScale allows.
LaidOut& Paper::fitted(QPagedPaintDevice& device)
{
    LaidOut& laid = laidOut(device, 1);
    // A line that may not break but would have the document drawn too small to read breaks after all.
    if (laid.tooWide() && laid.page().width() / laid.width() < MinLegibleScale)
        laid.breakLinesWiderThan(device, laid.page().width() / MinLegibleScale);
    if (laid.tooWide())
        laid.layOut(device, laid.page().width() / laid.width());
    shrinkToWholeWords(laid, device, MinWordScale);
    // A table whose column is too narrow for a word of it, or for a text joined by no-break spaces
    // (an amount with its currency), is drawn smaller still, as a table laid out a page at a time is.
    if (laid.breaksWords() && laid.table())
        shrinkToWholeWords(laid, device, MinTableScale);
    laid.keepHeadingsWithWhatFollows();
    const int pages = laid.pages();
    const qreal share = laid.lastPageShare();
    if (pages < 2 || share > ClosingShare)
        return laid;
    // First the scale at which the other pages would take the last page's content, if the lines
    // stayed as they are; wider pages hold longer lines, so that is mostly enough. Each scale tried
    // lays the copy out again, with its headings where they belong at that scale, and the copy goes
    // back to the width's scale when none ends it earlier.
    const qreal widthScale = laid.scale();
    for (qreal scale = widthScale * (pages - 1) / (pages - 1 + qMax(share, qreal(0)));
         scale >= widthScale * MinClosingScale; scale -= widthScale * ClosingStep) {
        laid.layOut(device, scale);
        laid.keepHeadingsWithWhatFollows();
        if (laid.pages() < pages)
            return laid;
    }
    laid.layOut(device, widthScale);
    laid.keepHeadingsWithWhatFollows();
    return laid;
}

bool Paper::byPages(QPagedPaintDevice& device)
{
    if (!m_table)
        return false;
    if (m_tables->isLong())
        return true;
    const LaidOut& whole = fitted(device);
    // A page at a time, a table's closing line that would begin a page takes the table's last row
    // along.
    return whole.withinReach() && (whole.splitsRows() || whole.leavesClosingAlone());
}

void setUpPdfPage(QPdfWriter& writer, bool landscape)
{
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Point));
}

bool Paper::needsLandscape()
{
    if (!m_portrait) {
        // Only measured on, never painted: nothing is written.
        m_nowhere = std::make_unique<QBuffer>();
        m_portrait = std::make_unique<QPdfWriter>(m_nowhere.get());
        setUpPdfPage(*m_portrait, false);
    }
    const bool sample = m_table && m_tables->isLong();
    LaidOut& portrait = sample ? m_table->sample() : laidOut(*m_portrait, 1);
    portrait.layOut(*m_portrait, 1);
    if (!sample && portrait.tooWide() && portrait.page().width() / portrait.width() < MinLegibleScale)
        portrait.breakLinesWiderThan(*m_portrait, portrait.page().width() / MinLegibleScale);
    if (!portrait.tooWide() && !portrait.breaksWords())
        return false;
    if (sample || portrait.pages() > 1)
        return true;
    // A one-page form that stands out, or breaks a word, by a little keeps its portrait page, drawn a
    // little smaller, as it will be printed there (fitted).
    if (portrait.tooWide())
        portrait.layOut(*m_portrait, portrait.page().width() / portrait.width());
    if (portrait.scale() < MinWordScale)
        return true;
    shrinkToWholeWords(portrait, *m_portrait, MinWordScale);
    return portrait.breaksWords() || portrait.pages() > 1;
}

PageFit Paper::fitOnPages(QPagedPaintDevice& device)
{
    if (byPages(device)) {
        const qreal scale = m_table->measure(device, MinWordScale).scale();
        int pages = 0;
        m_error.clear();
        if (!m_table->walk(
                device, [&pages](const LaidOut&, int, qreal) { return ++pages > 0; }, &m_error))
            return {scale, 0};
        return {scale, pages};
    }
    const LaidOut& laid = fitted(device);
    return {laid.scale(), laid.withinReach() ? laid.pages() : 0};
}

bool Paper::printOnPages(QPagedPaintDevice& device, const PagePrinted& printed)
{
    m_error.clear();
    m_cancelled = false;
    const LaidOut* whole = nullptr;
    const bool pages = byPages(device);
    if (pages) {
        m_table->measure(device, MinWordScale);
    } else {
        whole = &fitted(device);
        if (!whole->withinReach()) {
            m_error = TooLong;
            return false;
        }
    }
    QPainter painter(&device);
    if (!painter.isActive()) {
        m_error = QStringLiteral("nie można rysować na stronach");
        return false;
    }
    painter.setFont(m_doc.defaultFont());
    // Every text drawn is held against the document: a printout that loses a text, draws one twice
    // or too small to read, or past the page's edge, is refused.
    Account account;
    if (m_keepTexts)
        account.keepPageTexts();
    if (m_tables)
        account.expect(m_doc, *m_tables);
    else
        account.expect(m_doc);
    const QPageRanges range = device.pageRanges();
    int number = 0;
    bool first = true;
    bool refused = false;
    // Draws a page of a laid-out document as the next page of the device; false to stop.
    const auto page = [&](const LaidOut& laid, int index, qreal until) {
        ++number;
        if (!range.isEmpty() && !range.contains(number))
            return range.lastPage() > number;
        if (!first && !device.newPage()) {
            refused = true;
            return false;
        }
        first = false;
        account.beginPage(number);
        laid.draw(painter, device, index, until, &account);
        drawPageNumber(painter, device, number);
        if (printed && !printed(number)) {
            m_cancelled = true;
            return false;
        }
        return true;
    };
    if (pages) {
        if (!m_table->walk(device, page, &m_error))
            return false;
    } else {
        for (int index = 0; index < whole->pages() && page(*whole, index, std::numeric_limits<qreal>::max());
             ++index) {
        }
    }
    if (refused)
        m_error = QStringLiteral("urządzenie nie przyjęło kolejnej strony");
    else if (m_cancelled)
        m_error = QStringLiteral("drukowanie przerwano");
    else
        m_error = account.verdict(range.isEmpty());
    m_texts = account.pageTexts();
    return m_error.isEmpty();
}

namespace {

// Takes whatever is written to it and keeps nothing.
class Discard : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

} // namespace

bool Paper::check(const QPagedPaintDevice& device)
{
    Discard nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter pages(&nowhere);
    // The same pages, so that the layout made here is the one the printout is drawn from.
    pages.setResolution(device.logicalDpiY());
    pages.setPageLayout(device.pageLayout());
    pages.setPageRanges(device.pageRanges());
    return printOnPages(pages);
}

bool needsLandscape(const QTextDocument& doc)
{
    return Paper(doc).needsLandscape();
}

PageFit fitOnPages(const QTextDocument& doc, QPagedPaintDevice& device)
{
    return Paper(doc).fitOnPages(device);
}

bool printOnPages(const QTextDocument& doc, QPagedPaintDevice& device)
{
    return Paper(doc).printOnPages(device);
}

} // namespace imprimo
