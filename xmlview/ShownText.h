#pragma once

// What the viewer lays out of a long node text. A view that elides or scrolls a line lays out all of
// it first, and one text node of tens of megabytes then freezes the window at every repaint; so the
// tree and the text page show the start of such a text, marked as cut, while copying, searching,
// saving and printing take the whole text.

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace xmlview {

// The characters of one node text laid out on screen.
inline constexpr qsizetype ShownLength = 4000;

// The text whole when it is short enough; else its first ShownLength characters and the note of
// the cut, "… [pokazano 4 000 z 5 008 znaków]".
QString shownText(QStringView text);

// A text copy (node lines, each indented by tabs, joined by '\n') with every line cut as
// shownText() cuts its node's text, and the way back from the text shown to the whole text.
class ShownLines
{
public:
    explicit ShownLines(const QString& full = {});

    const QString& full() const { return m_full; }
    const QString& text() const { return m_text; } // what is shown

    // The whole text under a selection of the shown text from `start` to `end`; a selection that
    // takes in any part of a note takes in the whole part of the line that the note hides.
    QString fullText(qsizetype start, qsizetype end) const;

    // The shown spans (start, end) to mark for every place the phrase occurs, ignoring case: a place
    // in view as it is, one reaching past a cut up to the end of the note; the part a note hides is
    // marked by its note once, however often the phrase occurs in it.
    QList<std::pair<qsizetype, qsizetype>> marks(const QString& phrase) const;

private:
    struct Span
    {
        qsizetype start;
        qsizetype end;
    };
    // A line cut short: the part of the whole text it hides, and the note shown in its place.
    struct Cut
    {
        Span hidden;
        Span note;
    };

    enum class Side { Start, End };
    // A position in the text on the `from` side of the cuts as a position on their `to` side.
    qsizetype map(qsizetype position, Side side, Span Cut::*from, Span Cut::*to) const;

    QString m_full;
    QString m_text;
    QList<Cut> m_cuts; // in text order
};

} // namespace xmlview
