#pragma once

// What a printout draws, held against what its document says. Every text of the document is drawn
// exactly once across the pages: a table's head and caption drawn again at the top of the pages the
// table goes on to are repeats, and nothing else may be drawn twice; no text is drawn smaller than
// MinLegibleScale of the size the document gives it, nor past the page's edges. The layout has many
// ways of going wrong with a shape of document nobody tried (a line dropped at a page's end, a row
// drawn on every page, a page drawn too small to read); the account catches each of them the same
// way, and a printout that does not balance is refused with the text it lost, repeated or could not
// draw legibly.
//
// Texts are compared without their blanks: a line broken elsewhere, or a cell's lines drawn in
// another order around a page's end, draw the same letters.

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QTextBlock;
class QTextDocument;
class QTextFrame;

namespace imprimo {

class PagedTables;

// Text drawn at less than this share of its size, and smaller than MinLegiblePoints, is too small
// to read; the widest tables are drawn down to that share. Text a document writes small itself is
// drawn at its size; large text may be drawn smaller still.
inline constexpr qreal MinLegibleScale = 0.4;
inline constexpr qreal MinLegiblePoints = 4;

class Account
{
public:
    // The texts of the document, in order: its paragraphs and cells, with the numbers of its
    // numbered lists' items, and the head rows of its tables as texts that may be drawn again.
    void expect(const QTextDocument& doc);
    // The same for a document whose tables are laid out a page at a time: the document with each
    // table's rows in their places, read a part at a time, and their captions as texts that may
    // be drawn again as well.
    void expect(const QTextDocument& doc, const PagedTables& tables);

    // Drawing begins page `number` (1 for the document's first).
    void beginPage(int number) { m_page = number; }

    // Keeps the text drawn on each page, in the order drawn, for a screen reader to read the page
    // shown (pageTexts(), from the first page drawn).
    void keepPageTexts() { m_keepTexts = true; }
    const QStringList& pageTexts() const { return m_pageTexts; }
    // A text drawn on the page at `scale` of its size, `points` high, from `left` to `right` on a page
    // `width` wide (in the device's pixels).
    void drawn(QStringView text, qreal scale, qreal points, qreal left, qreal right, qreal width);

    // Empty when every text was drawn once, legibly and on its page; else what went wrong, for the
    // user. `whole`: every page was drawn, so a text never drawn is missing.
    QString verdict(bool whole) const;

    // The letters of the document as expected, without blanks, for tests.
    const QString& expected() const { return m_text; }

private:
    void expectFrame(const QTextFrame* frame, bool repeatable, const std::function<void()>& units);
    void expectBlock(const QTextBlock& block, bool repeatable, const std::function<void()>& units);
    void append(QStringView text, bool repeatable);
    void cover(qsizetype at, qsizetype length);
    bool uncovered(qsizetype at, qsizetype length) const;
    bool repeatable(qsizetype at, qsizetype length) const;
    // The expected text from `at`, `length` letters long, with its blanks, for naming it.
    QString quote(qsizetype at, qsizetype length) const;

    struct Fault
    {
        QString text;
        int page = 0;
        qreal points = 0;
    };
    void fault(QList<Fault>& list, int& count, QString text, qreal points = 0);

    QString m_text;         // the document's letters, without blanks
    QBitArray m_blank;      // a blank stood before the letter
    QBitArray m_repeat;     // the letter may be drawn again
    QBitArray m_covered;    // the letter was drawn
    qsizetype m_lowest = 0; // no letter before this one is left to draw
    // Where the last texts drawn ended: the next one mostly goes on from one of them (a cell's
    // next line, the next cell).
    QList<qsizetype> m_ends;
    qsizetype m_last = -1; // where the last text drawn for the first time ended
    // Where the repeats drawn last ended, and where the repeatable texts drawn last begin.
    QList<qsizetype> m_repeatEnds;
    QList<qsizetype> m_repeatStarts;
    int m_page = 1;
    bool m_keepTexts = false;
    int m_firstPage = 0;
    QStringList m_pageTexts;

    // Whether the letters of the texts drawn without a place in the document are those of the texts
    // never drawn.
    bool placesTheUnplaced() const;

    QList<Fault> m_repeated, m_foreign, m_small, m_outside;
    QString m_unplaced; // the letters of the texts drawn without a place in the document
    int m_repeatedCount = 0, m_foreignCount = 0, m_smallCount = 0, m_outsideCount = 0;
};

} // namespace imprimo
