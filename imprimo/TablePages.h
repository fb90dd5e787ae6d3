#pragma once

#include "Borders.h"
#include "HeadedTable.h"
#include "LaidOut.h"
#include "Lengths.h"

#include <QHash>

namespace imprimo {

// The pages of a headed table: each a small document of the table's head and the whole rows that fit
// it, with the first page beginning with what stands before the table and the last one ending with what
// follows it. The columns are as wide on every page as the whole table would have them: they are
// measured once, on a sample of the rows whose texts are widest in each column.
class TablePages
{
public:
    TablePages(const QTextDocument& doc, const HeadedTable& table, PrintedPictures& pictures)
        : m_doc(doc), m_table(table), m_pictures(pictures)
    {
    }

    // The table's head and its widest rows, between what stands before and after the table.
    LaidOut& sample()
    {
        if (!m_sample) {
            m_sample = laidOut(m_table.sample(widestRows()));
            if (QTextTable* table = tableOf(*m_sample, true))
                m_line = separateUniformBorders(*table);
        }
        return *m_sample;
    }

    // The sample laid out for the device at the scale the table is drawn at, with its columns measured.
    LaidOut& measure(QPagedPaintDevice& device, qreal lowest)
    {
        sample().layOut(device, 1);
        if (m_sample->tooWide())
            m_sample->layOut(device, m_sample->page().width() / m_sample->width());
        shrinkToWholeWords(*m_sample, device, lowest);
        m_repeatsHead = true;
        if (QTextTable* table = tableOf(*m_sample, true); table && m_table.headRows() > 0)
            m_repeatsHead = m_sample->rowBottom(table, m_table.headRows() - 1) - m_sample->tableTop(table) <=
                            m_sample->page().height() / 2;
        return *m_sample;
    }

    // Goes through the pages as they come out on the device, laid out as measure() left the sample;
    // `page` gets each page's document, the index of the page in it and how far down the page shows
    // it, and stops the walk by returning false. False with the reason in *error when the table cannot
    // be laid out so.
    bool walk(QPagedPaintDevice& device, const PageVisitor& page, QString* error)
    {
        const qreal scale = m_sample->scale();
        const QList<QTextLength> widths = columnWidths(device);
        const int rows = m_table.rows();
        int next = 0;
        int guess = 0;
        // The height of the shortest row laid out so far, with the spacing above it.
        qreal shortest = std::numeric_limits<qreal>::max();
        while (next < rows) {
            const bool opening = next == 0;
            // Laid out with as many rows as the last page held; with more, to see where this one ends,
            // unless the room left below them is less than any row has taken so far.
            int count = qMin(rows - next, guess > 0 ? guess : 64);
            std::unique_ptr<LaidOut> laid;
            Cut cut;
            for (;;) {
                laid = pageOf(next, count, opening, next + count == rows, widths, device, scale);
                cut = cutOf(*laid, opening);
                shortest = qMin(shortest, cut.shortest);
                if (cut.found || next + count == rows)
                    break;
                if (cut.room < shortest) {
                    cut = {true, count, cut.lastPage};
                    break;
                }
                count = qMin(rows - next, count == guess ? count + 1 : count * 2);
            }
            if (next + count == rows)
                closeWithRows(laid, cut, next, count, opening, widths, device, scale);
            // A page's document that holds no row, or one laid out past the coordinates, is not printed.
            if (cut.rows == 0 || !laid->withinReach()) {
                *error = TooLong;
                return false;
            }
            QTextTable* table = tableOf(*laid, opening);
            qreal until = std::numeric_limits<qreal>::max();
            int pages = laid->pages();
            if (cut.found) {
                // The rows that do not fit go, and with them what follows the table: it ends the page.
                if (cut.rows < count)
                    laid->keepRows(table, headOf(opening) + cut.rows);
                until = laid->tableBottom(table);
                pages = cut.lastPage + 1;
            }
            for (int i = 0; i < pages; ++i) {
                if (!page(*laid, i, i + 1 == pages ? until : std::numeric_limits<qreal>::max()))
                    return true;
            }
            next += cut.rows;
            guess = cut.rows;
        }
        return true;
    }

private:
    // Where a page's document ends: after `rows` rows of the table, the last of them on `lastPage`.
    // Not found when the rows laid out end before a page does.
    struct Cut
    {
        bool found = false;
        int rows = 0;
        int lastPage = 0;
        // Not found: the room left on the last page below the last row.
        qreal room = 0;
        // The shortest row that did not cross a page's end, with the spacing above it.
        qreal shortest = std::numeric_limits<qreal>::max();
    };

    int headOf(bool opening) const { return opening || m_repeatsHead ? m_table.headRows() : 0; }

    QTextTable* tableOf(const LaidOut& laid, bool opening) const
    {
        return laid.table(opening ? m_table.tablesBefore() : 0);
    }

    // The rows a page's document holds on its pages: they end where the first row that would fit a
    // page does not end on the page the row before it ends on. A row taller than a page, at the top
    // of its page already, goes on over the pages it needs; at the top of the document's first page
    // the table, with its caption, begins on a new page when its first row does not fit there.
    Cut cutOf(LaidOut& laid, bool opening) const
    {
        QTextTable* table = tableOf(laid, opening);
        if (!table)
            return {true, 0, laid.pages() - 1};
        const int head = headOf(opening);
        const int rows = table->rows() - head;
        bool moved = false;
    again:
        qreal above = head > 0 ? laid.rowBottom(table, head - 1) : laid.tableTop(table);
        int reached = head > 0 ? laid.pageEnding(above) : laid.pageAt(above);
        qreal shortest = std::numeric_limits<qreal>::max();
        for (int i = 0; i < rows; ++i) {
            const qreal bottom = laid.rowBottom(table, head + i);
            const int end = laid.pageEnding(bottom);
            const qreal step = bottom - above;
            above = bottom;
            if (end == reached) {
                shortest = qMin(shortest, step);
                continue;
            }
            if (i > 0)
                return {true, i, reached, 0, shortest};
            if (opening && !moved && !laid.atPageTop(laid.rowTop(table, 0))) {
                laid.moveToNextPage(table);
                moved = true;
                goto again;
            }
            reached = end;
        }
        return {false, rows, reached, (reached + 1) * laid.page().height() - above, shortest};
    }

    // The last page's document: when its last page would hold little (Paper::fitted), a document laid
    // out as one page's document is drawn smaller, as a whole document is, where that ends it a page
    // earlier with its rows whole; otherwise a last page holding only what follows the table takes a
    // row along from the page before.
    void closeWithRows(std::unique_ptr<LaidOut>& laid, Cut& cut, int next, int count, bool opening,
                       const QList<QTextLength>& widths, QPaintDevice& device, qreal scale) const
    {
        QTextTable* table = tableOf(*laid, opening);
        const int pages = laid->pages();
        if (!table || pages < 2 || laid->lastPageShare() > ClosingShare)
            return;
        if (opening) {
            const qreal share = qMax(laid->lastPageShare(), qreal(0));
            for (qreal smaller = scale * (pages - 1) / (pages - 1 + share);
                 smaller >= scale * MinClosingScale; smaller -= scale * ClosingStep) {
                std::unique_ptr<LaidOut> fewer = pageOf(next, count, true, true, widths, device, smaller);
                const Cut whole = cutOf(*fewer, true);
                if (!whole.found && fewer->pages() < pages) {
                    laid = std::move(fewer);
                    cut = whole;
                    return;
                }
            }
            return;
        }
        const int head = headOf(opening);
        const int last = laid->pageEnding(laid->rowBottom(table, table->rows() - 1));
        if (!cut.found && last < pages - 1 && table->rows() - head >= 2)
            cut = {true, count - 1, laid->pageEnding(laid->rowBottom(table, table->rows() - 2))};
    }

    std::unique_ptr<LaidOut> laidOut(const QString& html) const
    {
        auto* parent = const_cast<QTextDocument*>(&m_doc);
        auto copy = std::make_unique<QTextDocument>(parent);
        copy->setLayoutEnabled(false);
        copy->setDefaultFont(m_doc.defaultFont());
        copy->setDefaultStyleSheet(m_doc.defaultStyleSheet());
        copy->setDefaultTextOption(m_doc.defaultTextOption());
        copy->setIndentWidth(m_doc.indentWidth());
        copy->setUseDesignMetrics(m_doc.useDesignMetrics());
        copy->setHtml(html);
        // Each page is checked as the whole document was, so no crafted length hangs its layout.
        boundLengths(*copy);
        return std::make_unique<LaidOut>(std::move(copy), m_pictures);
    }

    std::unique_ptr<LaidOut> pageOf(int first, int count, bool opening, bool closing,
                                    const QList<QTextLength>& widths, QPaintDevice& device, qreal scale) const
    {
        std::unique_ptr<LaidOut> laid = laidOut(m_table.page(first, count, opening, closing, m_repeatsHead));
        if (QTextTable* table = tableOf(*laid, opening)) {
            // Drawn as the sample was measured.
            if (m_line > 0)
                separateUniformBorders(*table);
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(widths);
            // A head taller than a page is not repeated.
            if (!m_repeatsHead)
                format.setHeaderRowCount(0);
            table->setFormat(format);
        }
        laid->layOut(device, scale);
        if (opening || closing)
            laid->keepHeadingsWithWhatFollows();
        return laid;
    }

    // The rows whose texts are the widest in some column, as a whole and in their longest word: with
    // them the table's columns come out as wide as with all its rows.
    QList<int> widestRows() const
    {
        constexpr int Kept = 3;
        const QFontMetricsF metrics(m_doc.defaultFont());
        const int columns = m_table.columns();
        // For each column and measure, the widest rows so far, widest first.
        QList<QList<std::pair<qreal, int>>> widest(2 * columns);
        const auto keep = [](QList<std::pair<qreal, int>>& list, qreal width, int row) {
            if (list.size() == Kept && width <= list.last().first)
                return;
            auto at =
                std::find_if(list.begin(), list.end(), [width](const auto& w) { return w.first < width; });
            list.insert(at, {width, row});
            if (list.size() > Kept)
                list.removeLast();
        };
        // A list's columns repeat their texts (dates, kinds, names): each text is measured once.
        constexpr qsizetype MaxMeasuredTexts = 20000;
        QHash<QString, std::pair<qreal, qreal>> measured;
        for (int r = 0; r < m_table.rows(); ++r) {
            const QStringList cells = m_table.cellTexts(r);
            for (int c = 0; c < qMin(columns, int(cells.size())); ++c) {
                auto known = measured.constFind(cells.at(c));
                if (known == measured.cend()) {
                    qreal whole = 0;
                    qreal word = 0;
                    for (const QStringView line : QStringView(cells.at(c)).split(u'\n')) {
                        whole = qMax(whole, metrics.horizontalAdvance(line.toString()));
                        for (const QStringView w : line.split(u' ', Qt::SkipEmptyParts))
                            word = qMax(word, metrics.horizontalAdvance(w.toString()));
                    }
                    // Unique texts (a column of numbers) are not kept past a bound.
                    if (measured.size() >= MaxMeasuredTexts)
                        measured.clear();
                    known = measured.insert(cells.at(c), {whole, word});
                }
                keep(widest[2 * c], known->first, r);
                keep(widest[2 * c + 1], known->second, r);
            }
        }
        QList<int> rows;
        for (const auto& list : widest) {
            for (const auto& w : list)
                rows << w.second;
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    // The widths of the sample's columns, as the table's own widths of every page.
    QList<QTextLength> columnWidths(const QPaintDevice& device) const
    {
        // Measured on the first row of the body: the head's cells may span columns.
        const QList<QRectF> boxes = m_sample->columns(tableOf(*m_sample, true), m_table.headRows());
        QList<QTextLength> widths;
        if (boxes.size() < 2)
            return widths;
        // A column's width in the document's pixels runs from where its text begins to where the next
        // column's does; the last one's is its text with the same borders and padding as the first's.
        const qreal pixels = device.logicalDpiY() / 96.0;
        for (qsizetype c = 0; c < boxes.size(); ++c) {
            const qreal width = c + 1 < boxes.size()
                                    ? boxes.at(c + 1).left() - boxes.at(c).left()
                                    : boxes.at(c).width() + boxes.at(1).left() - boxes.at(0).right();
            widths << QTextLength(QTextLength::FixedLength,
                                  width / pixels + (c + 1 < boxes.size() ? 0 : m_line));
        }
        return widths;
    }

    const QTextDocument& m_doc;
    const HeadedTable& m_table;
    PrintedPictures& m_pictures;
    std::unique_ptr<LaidOut> m_sample;
    // The width of the line round each cell when the table's borders were made separate
    // (separateUniformBorders), 0 when they were not.
    qreal m_line = 0;
    // Whether the table's head is repeated on every page: not when it is taller than half a page.
    bool m_repeatsHead = true;
};

} // namespace imprimo
