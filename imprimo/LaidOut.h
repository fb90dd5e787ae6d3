#pragma once

// A document laid out on a device's pages, and what Paper and the page-at-a-time table layout share
// of the page: its body, its number, the limits of the layout.

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

class QPainter;
class QPaintDevice;

namespace imprimo {

class Account;
class PrintedPictures;

inline constexpr qreal MarginInches = 2 / 2.54;
// Content this much wider than the page still ends inside the right margin.
inline constexpr qreal WidthTolerance = 1.01;
// The steps by which a document is drawn smaller to leave out the page of its closing lines, and to
// keep its words whole.
inline constexpr qreal ClosingStep = 0.02;
inline constexpr qreal WordStep = 0.02;
// The layout's positions are 32-bit numbers with 6 bits of fraction: a document is laid out no lower
// than this, in the device's pixels (some 2,700 pages of A4 at 1200 dpi).
inline constexpr qreal MaxLaidOutHeight = 33000000;
// How far inside its page's edges a line must reach to be drawn on it, in the document's pixels.
inline constexpr qreal EdgeTolerance = 0.5;
// A paragraph of at most this many lines with text right before a table is its caption, kept on the
// table's page.
inline constexpr int MaxCaptionLines = 3;
// How many headings are moved to the page of what they head, one after another.
inline constexpr int MaxHeadingRounds = 32;

// The page inside its 2 cm margins, in the device's pixels.
QRectF bodyOf(const QPaintDevice& device);

// The page's number where QTextDocument::print puts it: ending at the right margin, in the bottom
// margin 5 pt below the body, so that it never stands on the body's last line.
void drawPageNumber(QPainter& painter, const QPaintDevice& device, int number);

// A document laid out on a device's pages to be drawn at a scale: its pages are the body of the
// device's page enlarged by 1 / scale. The document is a child of the one printed, so that the latter
// loads the pictures and style sheets it asks for: a copy of that whole document, or one page of its
// headed table. A long list takes seconds to lay out, so one copy is laid out again for each page it
// is measured on.
class LaidOut
{
public:
    LaidOut(std::unique_ptr<QTextDocument> copy, PrintedPictures& pictures);

    // Lays the copy out for the pages of `device` at `scale`, unless it already is; it is then drawn
    // there.
    void layOut(QPaintDevice& device, qreal scale);

    QTextDocument& document() const { return *m_copy; }
    qreal scale() const { return m_scale; }
    QSizeF page() const { return m_copy->pageSize(); }
    int pages() const { return m_copy->pageCount(); }
    bool tooWide() const { return m_size.width() > page().width() * WidthTolerance; }
    qreal width() const { return m_size.width(); }

    // Whether the layout stayed inside the coordinates it can express. Past them (a document of some
    // thousands of pages) positions wrap around: the pages come out blank or fewer than the content.
    bool withinReach() const;

    // The share of the last page's height that its content takes.
    qreal lastPageShare() const;

    // Whether a line begins inside a word, or inside a text joined by no-break spaces ("7 473,80 zł"):
    // its column was too narrow for it, and the layout broke it where no line may break. Other blanks
    // may end up anywhere, and a word or joined text longer than any line (isLongWord) breaks.
    bool breaksWords() const;

    // Lets every line that may not be broken (preformatted text, cells that keep their text on one
    // line) and is wider than `width` break like any other, and lays the copy out again; false when
    // there is no such line.
    bool breakLinesWiderThan(QPaintDevice& device, qreal width);

    // Whether a row of a table of the copy's root frame that a page could hold stands on two pages.
    bool splitsRows() const;

    // For each table of the copy's root frame, in order, whether a closing line follows it: a short
    // paragraph (not a heading) right after it that is not the caption of a table right after it
    // ("W sumie: 1 234,50" under a member's dues, before the next member's name; "W sumie pozycji: 7"
    // before a table whose head begins with its title).
    QList<bool> closedByLines() const;

    // Whether a table's closing line begins a page after the one its last row ends on, where the
    // table has more than one row under its head.
    bool leavesClosingAlone() const;

    // The lines of a block that hold text: not those that line breaks before or after it leave empty
    // (a heading written as "<br><b>...</b><br>").
    static QList<QTextLine> textLines(const QTextBlock& block);

    // The table of the copy's root frame after `index` others. The tables are listed once: a page's
    // document asks for each of its tables by its index, and the sample of a document of many tables
    // for thousands.
    QTextTable* table(int index = 0) const;

    // Where the text of each column of the table begins and how wide it is, in the given row.
    QList<QRectF> columns(const QTextTable* t, int row) const;

    // The top of the row's first line and the bottom of its last one.
    qreal rowTop(const QTextTable* t, int row) const;
    qreal rowBottom(const QTextTable* t, int row) const;
    qreal tableTop(QTextTable* t) const { return m_copy->documentLayout()->frameBoundingRect(t).top(); }
    qreal tableBottom(QTextTable* t) const { return m_copy->documentLayout()->frameBoundingRect(t).bottom(); }

    // The page (from 0) a position of the copy stands on, and the page on which something ending there
    // ends.
    int pageAt(qreal y) const { return int(std::floor(y / page().height())); }
    int pageEnding(qreal y) const { return qMax(0, int(std::ceil(y / page().height())) - 1); }
    bool atPageTop(qreal y) const { return y - pageAt(y) * page().height() < 1; }

    // Removes the table's rows from `row` on, and lays the copy out again.
    void keepRows(QTextTable* t, int row);

    // Begins the table on a new page, with the heading or caption that stands right before it.
    void moveToNextPage(QTextTable* t);

    // Begins each heading that stands alone at the foot of a page, and each caption whose table begins
    // on the next page, on the next page with what it heads; a few rounds, since moving one moves
    // what follows it.
    // The page breaks set for the layout before are taken back first. A layout past the coordinates is
    // left as it is: it is not printed.
    void keepHeadingsWithWhatFollows();

    // Draws the copy's page `index` (from 0) onto the device's page, down to `until` on the copy,
    // entering each text drawn into `account` when given.
    void draw(QPainter& painter, QPaintDevice& device, int index,
              qreal until = std::numeric_limits<qreal>::max(), Account* account = nullptr) const;

private:
    // Lays the copy out for the first time, in one pass. Qt lays a document that gets its page out
    // lazily: the first pass stops at the first part of the root frame past the first 1,000
    // characters and the next one begins again at the top, so a page's table is laid out twice. A
    // document laid out while empty, whose content then comes in one edit, is laid out once: the copy
    // is moved into such a document, which takes its settings as QTextDocument::clone gives them.
    void layOutFirst(QPaintDevice& device, const QSizeF& page);

    // Whether the word around `at`, with the words no-break spaces join to it, is longer than any line
    // holds (LongestWholeWord): drawn smaller it still breaks.
    static bool isLongWord(const QString& text, qsizetype at);

    // Whether the word around `at` is joined to another by a no-break space.
    static bool isJoined(const QString& text, qsizetype at);

    // A heading (h1-h6), or a paragraph of a few lines with text right before a table: its caption.
    static bool isCaption(const QTextBlock& block);

    // Whether the table's head begins with its title: a row of one cell across all its columns.
    static bool hasTitleRow(const QTextTable* t);

    // Whether a block right before the table is its caption: a heading, or a paragraph of a few lines
    // before a table whose head does not begin with its title (the paragraph then closes what stands
    // before it).
    static bool captionOf(const QTextBlock& block, const QTextTable* t);

    // The first heading that ends on a page before the one where what follows it begins, unless it
    // stands at the top of its page already.
    QTextBlock loneHeading() const;

    struct Geometry
    {
        int width, height, dpiX, dpiY;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    std::unique_ptr<QTextDocument> m_copy;
    PrintedPictures& m_pictures;
    // The tables of the copy's root frame in order, once asked for; none taken out since.
    mutable QList<QTextTable*> m_tables;
    mutable bool m_tablesListed = false;
    // The headings begun on a new page, by their position, with the page breaks they had before.
    QList<std::pair<int, QTextFormat::PageBreakFlags>> m_moved;
    bool m_laidOut = false;
    qreal m_scale = 1;
    QSizeF m_size;
    Geometry m_device{};
};

extern const QString TooLong;

// Gets each page of a walk: its document, the index of the page in it and how far down the page
// shows it; false stops the walk.
using PageVisitor = std::function<bool(const LaidOut&, int, qreal)>;

// The scale at which the laid-out document has no word broken, from its present scale down to
// `lowest`; it is left laid out at that scale, or at `lowest` when even that breaks words.
void shrinkToWholeWords(LaidOut& laid, QPaintDevice& device, qreal lowest);

} // namespace imprimo
