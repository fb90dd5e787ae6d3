#include "TablePages.h"

#include "Borders.h"
#include "Lengths.h"
#include "Paper.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

namespace imprimo {

namespace {

// The bottom of the lowest line of rows [row, row + rows) of the table, cells spanning into them
// included.
qreal unitBottom(const LaidOut& laid, const QTextTable* table, int row, int rows)
{
    qreal bottom = 0;
    for (int r = row; r < row + rows && r < table->rows(); ++r)
        bottom = qMax(bottom, laid.rowBottom(table, r));
    return bottom;
}

} // namespace

LaidOut& TablePages::sample()
{
    if (!m_sample) {
        m_sample = laidOut(m_tables.sample(widestUnits()));
        m_line.fill(0, m_tables.tables());
        for (int t = 0; t < m_tables.tables(); ++t) {
            if (QTextTable* table = m_sample->table(m_tables.table(t).tablesBefore))
                m_line[t] = separateUniformBorders(*table);
        }
    }
    return *m_sample;
}

LaidOut& TablePages::measure(QPagedPaintDevice& device, qreal lowest)
{
    sample().layOut(device, 1);
    if (m_sample->tooWide())
        m_sample->layOut(device, m_sample->page().width() / m_sample->width());
    shrinkToWholeWords(*m_sample, device, lowest);
    // A table of many columns is drawn smaller still, until no word of it is broken.
    shrinkToWholeWords(*m_sample, device, MinTableScale);
    m_repeatsHead.fill(true, m_tables.tables());
    m_closed.fill(false, m_tables.tables());
    const QList<bool> closed = m_sample->closedByLines();
    m_widths.clear();
    for (int t = 0; t < m_tables.tables(); ++t) {
        const PagedTables::Table& info = m_tables.table(t);
        QTextTable* table = m_sample->table(info.tablesBefore);
        if (table && info.headRows > 0)
            m_repeatsHead[t] = m_sample->rowBottom(table, info.headRows - 1) - m_sample->tableTop(table) <=
                               m_sample->page().height() / 2;
        m_widths << columnWidths(t, device);
        m_closed[t] = closed.value(info.tablesBefore);
    }
    return *m_sample;
}

bool TablePages::walk(QPagedPaintDevice& device, const PageVisitor& page, QString* error)
{
    const qreal scale = m_sample->scale();
    const int units = m_tables.units();
    int next = 0;
    int guess = 0;
    // Whether the page's document begins with its first unit's table alone (Break).
    bool bare = false;
    // The height of the shortest unit laid out so far, with the spacing above it.
    qreal shortest = std::numeric_limits<qreal>::max();
    while (next < units) {
        // Laid out with as many units as the last page held; with more, to see where this one ends,
        // unless the room left below them is less than any unit has taken so far, or a table among them
        // begins a new page: the document ends before the last such table.
        int count = qMin(units - next, guess > 0 ? guess : 64);
        std::unique_ptr<LaidOut> laid;
        Cut cut;
        for (;;) {
            laid = pageOf(next, count, bare, device, scale);
            cut = cutOf(*laid, next, count, bare);
            shortest = qMin(shortest, cut.shortest);
            if (cut.found || next + count == units)
                break;
            if (cut.room < shortest) {
                cut = {true, count, cut.lastPage};
                break;
            }
            if (cut.last.units > 0) {
                cut = {true, cut.last.units, cut.last.lastPage, 0, shortest, cut.last.bare};
                break;
            }
            count = qMin(units - next, count == guess ? count + 1 : count * 2);
        }
        if (next + count == units)
            closeWithRows(laid, cut, next, count, bare, device, scale);
        // A page's document that holds no unit, or one laid out past the coordinates, is not printed.
        if (cut.units == 0 || !laid->withinReach()) {
            *error = TooLong;
            return false;
        }
        qreal until = std::numeric_limits<qreal>::max();
        int pages = laid->pages();
        if (cut.found) {
            const QList<Place> places = placesOf(next, count, bare);
            keepClosingWithRows(*laid, places, next, cut);
            // The units that do not fit go, and with them what follows: the table of the last unit kept
            // ends the page. A unit that opens its table begins on a page after it already.
            if (cut.units < count && !places.at(cut.units).opens) {
                const Place& cutAt = places.at(cut.units);
                // Qt's layout fails on a table with cells spanning rows once rows are taken from it: such
                // a page is laid out again with the units that stay, and its tables moved again.
                const bool spans = std::any_of(places.cbegin(), places.cend(), [&](const Place& p) {
                    return p.table == cutAt.table && p.rows > 1;
                });
                if (spans) {
                    laid = pageOf(next, cut.units, bare, device, scale);
                    cutOf(*laid, next, cut.units, bare);
                } else {
                    laid->keepRows(laid->table(cutAt.table), cutAt.row);
                }
            }
            // Ending before a table alone, the last page holds all that stands before that table.
            if (!cut.bare)
                until = laid->tableBottom(laid->table(places.at(cut.units - 1).table));
            pages = cut.lastPage + 1;
        }
        for (int i = 0; i < pages; ++i) {
            if (!page(*laid, i, i + 1 == pages ? until : std::numeric_limits<qreal>::max()))
                return true;
        }
        next += cut.units;
        guess = cut.units;
        bare = cut.found && cut.bare;
    }
    return true;
}

QList<TablePages::Place> TablePages::placesOf(int first, int count, bool bare) const
{
    const PagedTables::Unit& opening = m_tables.unit(first);
    const PagedTables::Table& own = m_tables.table(opening.table);
    // The tables of the page's document that stand before the first unit's table: on the document's
    // first page all before it; on a page where it begins after what stands before it, those since the
    // table before it.
    int base = own.tablesBefore;
    if (first == 0)
        base = 0;
    else if (own.firstUnit == first && !bare)
        base = m_tables.table(opening.table - 1).tablesBefore + 1;
    QList<Place> places;
    places.reserve(count);
    int current = -1;
    int row = 0;
    for (int k = first; k < first + count; ++k) {
        const PagedTables::Unit& unit = m_tables.unit(k);
        const PagedTables::Table& table = m_tables.table(unit.table);
        Place place;
        place.table = table.tablesBefore - base;
        place.rows = unit.rows;
        if (unit.table != current) {
            current = unit.table;
            place.opens = true;
            place.headRows = k == table.firstUnit || m_repeatsHead.at(unit.table) ? table.headRows : 0;
            row = place.headRows;
        }
        place.row = row;
        row += unit.rows;
        places << place;
    }
    return places;
}

TablePages::Cut TablePages::cutOf(LaidOut& laid, int first, int count, bool bare) const
{
    const QList<Place> places = placesOf(first, count, bare);
    qreal above = 0;
    int reached = 0;
    qreal shortest = std::numeric_limits<qreal>::max();
    Break last;
    // The page each unit ends on.
    QList<int> ends;
    ends.reserve(count);
    for (int k = 0; k < count; ++k) {
        const Place& place = places.at(k);
        QTextTable* table = laid.table(place.table);
        if (!table || place.row + place.rows > table->rows())
            return {true, k, reached, 0, shortest};
        const int before = reached;
        // A closing line after the table before, begun on a page after its last unit's, takes that
        // unit along: the page's document ends before it.
        if (place.opens && k > 1 && !places.at(k - 1).opens &&
            m_closed.value(m_tables.unit(first + k - 1).table) &&
            closingPage(laid, places.at(k - 1)) > before)
            return {true, k - 1, ends.at(k - 2), 0, shortest};
        // Moving a table moves only what follows its caption: the units before it stand where they
        // stood, and the unit is measured again where it went.
        for (bool moved = false;;) {
            if (place.opens) {
                // What stands before the table is laid out whole, over the pages it needs.
                above = place.headRows > 0 ? laid.rowBottom(table, place.headRows - 1) : laid.tableTop(table);
                reached = place.headRows > 0 ? laid.pageEnding(above) : laid.pageAt(above);
            }
            const qreal bottom = unitBottom(laid, table, place.row, place.rows);
            const int end = laid.pageEnding(bottom);
            const qreal step = bottom - above;
            above = bottom;
            if (end == reached) {
                shortest = qMin(shortest, step);
                break;
            }
            if (!place.opens)
                return {true, k, reached, 0, shortest};
            // A table whose first unit does not fit below what stands before it begins on the next page,
            // with its caption; one at the top of a page already goes on over the pages its unit needs.
            if (!moved && !laid.atPageTop(laid.rowTop(table, 0))) {
                laid.moveToNextPage(table);
                moved = true;
                continue;
            }
            reached = end;
            break;
        }
        if (place.opens && k > 0) {
            if (const Break here = breakBefore(laid, places, k, before); here.units > 0)
                last = here;
        }
        ends << reached;
    }
    return {false, count, reached, (reached + 1) * laid.page().height() - above, shortest, false, last};
}

int TablePages::closingPage(const LaidOut& laid, const Place& place)
{
    const QTextTable* table = laid.table(place.table);
    if (!table)
        return -1;
    const QTextDocument& doc = laid.document();
    QTextBlock block = doc.findBlock(table->lastPosition() + 1);
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.next();
    const QList<QTextLine> lines = LaidOut::textLines(block);
    if (lines.isEmpty())
        return -1;
    // A line is drawn on the page where it ends.
    return laid.pageEnding(doc.documentLayout()->blockBoundingRect(block).top() +
                           lines.first().rect().bottom());
}

TablePages::Break TablePages::breakBefore(const LaidOut& laid, const QList<Place>& places, int k, int before)
{
    const QTextTable* previous = laid.table(places.at(k - 1).table);
    QTextTable* table = laid.table(places.at(k).table);
    if (!previous || !table)
        return {};
    const int tablePage = laid.pageAt(laid.tableTop(table));
    if (tablePage <= before)
        return {};
    // The pages of what stands between the two tables and shows: a line with text, a picture, a rule,
    // a list's item, a background, or a frame laid out with the document.
    const QTextDocument& doc = laid.document();
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int firstPage = tablePage;
    int lastPage = -1;
    for (QTextBlock block = doc.findBlock(previous->lastPosition() + 1);
         block.isValid() && block.position() < table->firstPosition(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const bool shows = !block.text().trimmed().isEmpty() || block.textList() ||
                           format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ||
                           format.background().style() != Qt::NoBrush ||
                           QTextCursor(block).currentFrame() != doc.rootFrame();
        if (!shows)
            continue;
        const QRectF box = layout->blockBoundingRect(block);
        firstPage = qMin(firstPage, laid.pageAt(box.top()));
        lastPage = qMax(lastPage, laid.pageEnding(box.bottom()));
    }
    // All of it on the pages after: the next page's document begins with it.
    if (firstPage > before)
        return {k, before, false};
    // All of it on the pages before the table's: the next page's document begins with the table.
    if (lastPage < tablePage)
        return {k, tablePage - 1, true};
    return {};
}

void TablePages::keepClosingWithRows(const LaidOut& laid, const QList<Place>& places, int first,
                                     Cut& cut) const
{
    const int following = first + cut.units;
    if (cut.bare || cut.units < 2 || following >= m_tables.units())
        return;
    const int previous = m_tables.unit(following - 1).table;
    if (m_tables.unit(following).table == previous || !m_closed.at(previous))
        return;
    const Place& last = places.at(cut.units - 1);
    const QTextTable* table = laid.table(last.table);
    if (last.opens || !table)
        return;
    cut.units -= 1;
    const Place& before = places.at(cut.units - 1);
    if (const QTextTable* kept = laid.table(before.table))
        cut.lastPage = laid.pageEnding(unitBottom(laid, kept, before.row, before.rows));
}

void TablePages::closeWithRows(std::unique_ptr<LaidOut>& laid, Cut& cut, int next, int count, bool bare,
                               QPaintDevice& device, qreal scale) const
{
    const int pages = laid->pages();
    if (pages < 2 || laid->lastPageShare() > ClosingShare)
        return;
    if (next == 0) {
        const qreal share = qMax(laid->lastPageShare(), qreal(0));
        for (qreal smaller = scale * (pages - 1) / (pages - 1 + share); smaller >= scale * MinClosingScale;
             smaller -= scale * ClosingStep) {
            std::unique_ptr<LaidOut> fewer = pageOf(next, count, bare, device, smaller);
            const Cut whole = cutOf(*fewer, next, count, bare);
            if (!whole.found && fewer->pages() < pages) {
                laid = std::move(fewer);
                cut = whole;
                return;
            }
        }
        return;
    }
    if (cut.found || count < 2)
        return;
    const QList<Place> places = placesOf(next, count, bare);
    const auto bottomOf = [&](const Place& place) {
        const QTextTable* table = laid->table(place.table);
        return table ? unitBottom(*laid, table, place.row, place.rows) : 0;
    };
    const int last = laid->pageEnding(bottomOf(places.at(count - 1)));
    if (last < pages - 1)
        cut = {true, count - 1, laid->pageEnding(bottomOf(places.at(count - 2)))};
}

std::unique_ptr<LaidOut> TablePages::laidOut(const QString& html) const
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

std::unique_ptr<LaidOut> TablePages::pageOf(int first, int count, bool bare, QPaintDevice& device,
                                            qreal scale) const
{
    const bool closing = first + count == m_tables.units();
    const int own = m_tables.unit(first).table;
    std::unique_ptr<LaidOut> laid =
        laidOut(m_tables.page(first, count, closing, m_repeatsHead.at(own), !bare));
    const QList<Place> places = placesOf(first, count, bare);
    bool opens = first == 0 || closing;
    for (int k = 0; k < count; ++k) {
        const Place& place = places.at(k);
        QTextTable* table = place.opens ? laid->table(place.table) : nullptr;
        if (!table)
            continue;
        const int t = m_tables.unit(first + k).table;
        opens = opens || first + k == m_tables.table(t).firstUnit;
        // Drawn as the sample was measured.
        if (m_line.at(t) > 0)
            separateUniformBorders(*table);
        QTextTableFormat format = table->format();
        if (!m_widths.at(t).isEmpty())
            format.setColumnWidthConstraints(m_widths.at(t));
        // A head taller than half a page is not repeated.
        if (!m_repeatsHead.at(t))
            format.setHeaderRowCount(0);
        table->setFormat(format);
    }
    laid->layOut(device, scale);
    if (opens)
        laid->keepHeadingsWithWhatFollows();
    return laid;
}

QList<int> TablePages::widestUnits() const
{
    constexpr int Kept = 3;
    const QFontMetricsF metrics(m_doc.defaultFont());
    const auto keep = [](QList<std::pair<qreal, int>>& list, qreal width, int unit) {
        if (list.size() == Kept && width <= list.last().first)
            return;
        auto at = std::find_if(list.begin(), list.end(), [width](const auto& w) { return w.first < width; });
        list.insert(at, {width, unit});
        if (list.size() > Kept)
            list.removeLast();
    };
    // A list's columns repeat their texts (dates, kinds, names): each text is measured once.
    constexpr qsizetype MaxMeasuredTexts = 20000;
    QHash<QString, std::pair<qreal, qreal>> measured;
    QList<int> units;
    for (int t = 0; t < m_tables.tables(); ++t) {
        const PagedTables::Table& table = m_tables.table(t);
        const int columns = table.columns;
        // For each column and measure, the widest units so far, widest first.
        QList<QList<std::pair<qreal, int>>> widest(2 * columns);
        for (int u = table.firstUnit; u < table.firstUnit + table.units; ++u) {
            for (const auto& [column, text] : m_tables.cellTexts(u)) {
                if (column < 0 || column >= columns)
                    continue;
                auto known = measured.constFind(text);
                if (known == measured.cend()) {
                    qreal whole = 0;
                    qreal word = 0;
                    for (const QStringView line : QStringView(text).split(u'\n')) {
                        whole = qMax(whole, metrics.horizontalAdvance(line.toString()));
                        for (const QStringView w : line.split(u' ', Qt::SkipEmptyParts))
                            word = qMax(word, metrics.horizontalAdvance(w.toString()));
                    }
                    // Unique texts (a column of numbers) are not kept past a bound.
                    if (measured.size() >= MaxMeasuredTexts)
                        measured.clear();
                    known = measured.insert(text, {whole, word});
                }
                keep(widest[2 * column], known->first, u);
                keep(widest[2 * column + 1], known->second, u);
            }
        }
        for (const auto& list : widest) {
            for (const auto& w : list)
                units << w.second;
        }
        // A table whose cells all span columns is measured on its first unit.
        if (widest.isEmpty() ||
            std::all_of(widest.cbegin(), widest.cend(), [](const auto& l) { return l.isEmpty(); }))
            units << table.firstUnit;
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

QList<QTextLength> TablePages::columnWidths(int t, const QPaintDevice& device) const
{
    QTextTable* table = m_sample->table(m_tables.table(t).tablesBefore);
    if (!table || table->columns() < 2)
        return {};
    // For each column the text box of a cell that begins in it and spans it alone: in the body's rows
    // first, since the head's cells may span columns.
    const int columns = table->columns();
    const int head = qMin(m_tables.table(t).headRows, table->rows());
    QList<QRectF> boxes(columns);
    int found = 0;
    for (int i = 0; i < table->rows() && found < columns; ++i) {
        const int r = (head + i) % table->rows();
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!boxes.at(c).isNull() || cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            boxes[c] =
                m_sample->document().documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
            ++found;
        }
    }
    if (found < columns)
        return {};
    // A column's width in the document's pixels runs from where its text begins to where the next
    // column's does, less the borders and spacing between two cells; the last one's is its text with
    // the same padding as the first's.
    const QTextTableFormat format = table->format();
    const qreal between =
        format.borderCollapse() ? format.border() : 2 * format.border() + format.cellSpacing();
    const qreal pixels = device.logicalDpiY() / 96.0;
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c) {
        const qreal width = c + 1 < columns ? boxes.at(c + 1).left() - boxes.at(c).left()
                                            : boxes.at(c).width() + boxes.at(1).left() - boxes.at(0).right();
        widths << QTextLength(QTextLength::FixedLength,
                              width / pixels - between + (c + 1 < columns ? 0 : m_line.at(t)));
    }
    return widths;
}

} // namespace imprimo
