#pragma once

#include "LaidOut.h"
#include "PagedTables.h"

#include <QList>
#include <QPagedPaintDevice>
#include <QTextLength>

namespace imprimo {

// The pages of a document whose tables are laid out a page at a time (PagedTables.h): each page a
// small document of the whole rows that fit it, under their table's head, with what stands between
// the tables where it stands; the first page begins with what stands before the first table and the
// last one ends with what follows the last. The columns of a table are as wide on every page as the
// whole table would have them: they are measured once, on a sample of the rows whose texts are
// widest in each column.
class TablePages
{
public:
    TablePages(const QTextDocument& doc, const PagedTables& tables, PrintedPictures& pictures)
        : m_doc(doc), m_tables(tables), m_pictures(pictures)
    {
    }

    // The document with its tables' heads and widest rows.
    LaidOut& sample();

    // The sample laid out for the device at the scale the document is drawn at, with its columns
    // measured: no wider than the page, with its words whole from `lowest` down to MinTableScale
    // where a table needs it. False with the reason in *error when no scale keeps the tables' words
    // whole.
    LaidOut& measure(QPagedPaintDevice& device, qreal lowest);

    // Goes through the pages as they come out on the device, laid out as measure() left the sample;
    // `page` gets each page's document, the index of the page in it and how far down the page shows
    // it, and stops the walk by returning false. False with the reason in *error when the document
    // cannot be laid out so.
    bool walk(QPagedPaintDevice& device, const PageVisitor& page, QString* error);

private:
    // A place where a page's document may end, before a unit that opens its table: what follows the
    // table before it begins on a new page, or (`bare`) the table itself does, and what stands before
    // it ends on the pages before. The next page's document then begins with that unit: after the
    // table before it, or with the table alone when what stood before was printed.
    struct Break
    {
        int units = 0; // 0: none
        int lastPage = 0;
        bool bare = false;
    };

    // Where a page's document ends: after `units` units of rows, the last of them on `lastPage`.
    // Not found when the units laid out end before a page does.
    struct Cut
    {
        bool found = false;
        int units = 0;
        int lastPage = 0;
        // Not found: the room left on the last page below the last unit.
        qreal room = 0;
        // The shortest unit that did not cross a page's end, with the spacing above it.
        qreal shortest = std::numeric_limits<qreal>::max();
        // Found at a break: the next page's document begins with the table alone.
        bool bare = false;
        // The last break among the units laid out.
        Break last = {};
    };

    // Where a unit of a page's document stands in it: its table among the tables of the document's
    // root frame, and its rows.
    struct Place
    {
        int table = 0;
        int row = 0;
        int rows = 1;
        // The first unit of its table in the page's document, below the table's head when it has one.
        bool opens = false;
        int headRows = 0;
    };
    // `bare`: the page's document begins with the table of its first unit, which opens it, without
    // what stands before that table.
    QList<Place> placesOf(int first, int count, bool bare) const;

    // The units a page's document holds on its pages: they end where the first unit that would fit a
    // page does not end on the page the unit before it ends on. A unit taller than a page, at the top
    // of its page already, goes on over the pages it needs; a table, with its caption, begins on a new
    // page when its first unit does not fit below what stands before it. Units that end before a page
    // does come with the last break among them.
    Cut cutOf(LaidOut& laid, int first, int count, bool bare) const;

    // The page on which the closing line after the unit's table begins; -1 when no text follows it.
    static int closingPage(const LaidOut& laid, const Place& place);

    // Whether the page's document may end before the unit at `k`, which opens its table, the unit
    // before it ending on page `before`.
    static Break breakBefore(const LaidOut& laid, const QList<Place>& places, int k, int before);

    // A page's document that ends with the last unit of a table whose closing line follows it (the
    // next page's document would begin with that line) ends a unit earlier: the closing line goes on
    // with the table's last unit, under its head, unless that unit is the only one of its table on
    // the page.
    void keepClosingWithRows(const LaidOut& laid, const QList<Place>& places, int first, Cut& cut) const;

    // The last page's document: when its last page would hold little (Paper::fitted), a document laid
    // out as one page's document is drawn smaller, as a whole document is, where that ends it a page
    // earlier with its rows whole; otherwise a last page holding only what follows the last table takes
    // a unit along from the page before.
    void closeWithRows(std::unique_ptr<LaidOut>& laid, Cut& cut, int next, int count, bool bare,
                       QPaintDevice& device, qreal scale) const;

    std::unique_ptr<LaidOut> laidOut(const QString& html) const;

    std::unique_ptr<LaidOut> pageOf(int first, int count, bool bare, QPaintDevice& device, qreal scale) const;

    // The units whose texts are the widest in some column of their table, as a whole and in their
    // longest word: with them the tables' columns come out as wide as with all their rows.
    QList<int> widestUnits() const;

    // The widths of a table's columns in the sample, as the table's own widths on every page; none
    // when they cannot be told.
    QList<QTextLength> columnWidths(int table, const QPaintDevice& device) const;

    const QTextDocument& m_doc;
    const PagedTables& m_tables;
    PrintedPictures& m_pictures;
    std::unique_ptr<LaidOut> m_sample;
    // For each table: the width of the line round each cell when its borders were made separate
    // (separateUniformBorders), 0 when they were not; whether its head is repeated on every page (not
    // when it is taller than half a page); its columns' widths.
    QList<qreal> m_line;
    QList<bool> m_repeatsHead;
    // For each table: whether a closing line follows it (LaidOut::closedByLines).
    QList<bool> m_closed;
    QList<QList<QTextLength>> m_widths;
};

} // namespace imprimo
