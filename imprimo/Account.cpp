#include "Account.h"

#include "PagedTables.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace imprimo {

namespace {

// Where a table's rows stand in the document read for the account, and where its caption begins:
// characters of Unicode's private use, which no printout uses.
constexpr QChar UnitsMark(0xE000);
constexpr QChar CaptionMark(0xE001);

// The rows of a table are read for the account this many units at a time: the whole table read at
// once would take as much memory again as its layout.
constexpr int UnitsRead = 2000;

// How many places the account remembers where a text drawn next may go on.
constexpr int Ends = 64;
constexpr int RepeatStarts = 16;
// How many further places the search for a text drawn away from every remembered place tries
// before it gives up on it.
constexpr int SearchTries = 4000;
// How many faults of each kind are kept to name.
constexpr int FaultsNamed = 3;
// How long a text named in a message is.
constexpr int Quoted = 60;
// How many letters of texts drawn without a place in the document are kept to weigh against those
// never drawn.
constexpr qsizetype MaxUnplaced = 4 * 1024 * 1024;

// Blanks, the zero-width spaces where long words may break, soft hyphens and the places of
// pictures draw no letter.
bool isLetter(QChar c)
{
    if (c.isSpace())
        return false;
    switch (c.unicode()) {
    case 0x00AD:
    case 0xFFFC:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
        return false;
    default:
        return c.category() != QChar::Other_Format && c.category() != QChar::Other_Control;
    }
}

QString lettersOf(QStringView text)
{
    QString letters;
    letters.reserve(text.size());
    for (QChar c : text) {
        if (isLetter(c))
            letters += c;
    }
    return letters;
}

void remember(QList<qsizetype>& places, qsizetype at, int most)
{
    places.removeOne(at);
    places.prepend(at);
    if (places.size() > most)
        places.removeLast();
}

} // namespace

void Account::append(QStringView text, bool repeatable)
{
    bool blank = !m_text.isEmpty();
    for (QChar c : text) {
        if (!isLetter(c)) {
            blank = true;
            continue;
        }
        const qsizetype at = m_text.size();
        m_text += c;
        if (m_blank.size() <= at) {
            const qsizetype size = qMax<qsizetype>(1024, at * 2);
            m_blank.resize(size);
            m_repeat.resize(size);
        }
        m_blank.setBit(at, blank);
        m_repeat.setBit(at, repeatable);
        blank = false;
    }
}

void Account::expectBlock(const QTextBlock& block, bool repeatable, const std::function<void()>& units)
{
    QString text = block.text();
    if (units && text.contains(UnitsMark)) {
        units();
        return;
    }
    if (text.contains(CaptionMark)) {
        text.remove(CaptionMark);
        repeatable = true;
    }
    // Numbered lists draw their item's number before its text; bullets are drawn, not written.
    if (const QTextList* list = block.textList()) {
        const QTextListFormat::Style style = list->format().style();
        if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
            style != QTextListFormat::ListSquare && style != QTextListFormat::ListStyleUndefined)
            append(list->itemText(block), repeatable);
    }
    append(text, repeatable);
    // The next block begins after a blank.
    append(u" ", repeatable);
}

void Account::expectFrame(const QTextFrame* frame, bool repeatable, const std::function<void()>& units)
{
    const auto* table = qobject_cast<const QTextTable*>(frame);
    const int headRows = table ? qMin(table->format().headerRowCount(), table->rows()) : 0;
    const auto inHead = [&](int position) {
        return repeatable || (headRows > 0 && table->cellAt(position).row() < headRows);
    };
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame())
            expectFrame(child, inHead(child->firstPosition()), units);
        else
            expectBlock(it.currentBlock(), inHead(it.currentBlock().position()), units);
    }
}

void Account::expect(const QTextDocument& doc)
{
    expectFrame(doc.rootFrame(), false, {});
    m_covered = QBitArray(m_text.size());
}

void Account::expect(const QTextDocument& doc, const PagedTables& tables)
{
    const auto read = [&doc](const QString& html) {
        auto part = std::make_unique<QTextDocument>();
        part->setUndoRedoEnabled(false);
        part->setDefaultStyleSheet(doc.defaultStyleSheet());
        part->setHtml(html);
        return part;
    };
    int table = 0;
    const auto units = [&] {
        if (table >= tables.tables())
            return;
        const PagedTables::Table& t = tables.table(table++);
        for (int first = t.firstUnit; first < t.firstUnit + t.units; first += UnitsRead) {
            const auto part = read(tables.unitsAlone(first, qMin(UnitsRead, t.firstUnit + t.units - first)));
            expectFrame(part->rootFrame(), false, {});
        }
    };
    const auto marked = read(tables.marked(UnitsMark, CaptionMark));
    expectFrame(marked->rootFrame(), false, units);
    m_covered = QBitArray(m_text.size());
}

bool Account::uncovered(qsizetype at, qsizetype length) const
{
    for (qsizetype i = at; i < at + length; ++i) {
        if (m_covered.testBit(i))
            return false;
    }
    return true;
}

bool Account::repeatable(qsizetype at, qsizetype length) const
{
    for (qsizetype i = at; i < at + length; ++i) {
        if (!m_repeat.testBit(i) || !m_covered.testBit(i))
            return false;
    }
    return true;
}

void Account::cover(qsizetype at, qsizetype length)
{
    m_covered.fill(true, at, at + length);
    if (at <= m_lowest) {
        m_lowest = at + length;
        while (m_lowest < m_text.size() && m_covered.testBit(m_lowest))
            ++m_lowest;
    }
    if (m_repeat.testBit(at) && (at == 0 || !m_repeat.testBit(at - 1)))
        remember(m_repeatStarts, at, RepeatStarts);
    remember(m_ends, at + length, Ends);
    m_last = at + length;
}

void Account::fault(QList<Fault>& list, int& count, QString text, qreal points)
{
    ++count;
    if (list.size() < FaultsNamed)
        list.append({std::move(text), m_page, points});
}

void Account::drawn(QStringView drawnText, qreal scale, qreal points, qreal left, qreal right, qreal width)
{
    if (m_keepTexts) {
        if (m_firstPage == 0)
            m_firstPage = m_page;
        const qsizetype index = m_page - m_firstPage;
        if (index >= 0) {
            if (m_pageTexts.size() <= index)
                m_pageTexts.resize(index + 1);
            QString& page = m_pageTexts[index];
            if (!page.isEmpty())
                page += u' ';
            page += drawnText.trimmed();
        }
    }
    const QString text = lettersOf(drawnText);
    if (text.isEmpty())
        return;
    // A part of a pixel of the layout's rounding is no fault.
    if (scale < MinLegibleScale * 0.999 && points < MinLegiblePoints)
        fault(m_small, m_smallCount, drawnText.toString(), points);
    const qreal slack = width / 1000;
    if (left < -slack || right > width + slack)
        fault(m_outside, m_outsideCount, drawnText.toString());

    const qsizetype length = text.size();
    const auto at = [&](qsizetype from) { return QStringView(m_text).sliced(from).startsWith(text); };
    // Going on from a text drawn before: from inside a word only right after the last text drawn for
    // the first time, which drew the word's first part in another format or on the line before (a
    // table's head drawn again at a page's top may stand between them).
    const qsizetype last = m_last;
    for (qsizetype end : std::as_const(m_ends)) {
        const bool insideWord = end < m_text.size() && end > 0 && !m_blank.testBit(end);
        if (insideWord && end != last)
            continue;
        if (end + length <= m_text.size() && at(end) && uncovered(end, length)) {
            cover(end, length);
            return;
        }
    }
    // Going on with a repeat, or beginning one where a repeatable text drawn before begins.
    for (QList<qsizetype>* places : {&m_repeatEnds, &m_repeatStarts}) {
        for (qsizetype from : std::as_const(*places)) {
            if (from + length <= m_text.size() && at(from) && repeatable(from, length)) {
                remember(m_repeatEnds, from + length, Ends);
                return;
            }
        }
    }
    // Elsewhere: the first place not drawn yet that holds it as whole words, else a repeatable text
    // drawn before that holds it so; else, where it stands as whole words only where it was drawn
    // before, it is drawn again; a part of a word (a word of two formats) may begin anywhere.
    const auto whole = [&](qsizetype from) {
        return (from == 0 || m_blank.testBit(from)) &&
               (from + length == m_text.size() || m_blank.testBit(from + length));
    };
    const auto first = [&](qsizetype from, const std::function<bool(qsizetype)>& fits) {
        qsizetype found = m_text.indexOf(text, from);
        for (int tries = 0; found >= 0 && tries < SearchTries && !fits(found); ++tries)
            found = m_text.indexOf(text, found + 1);
        return found >= 0 && fits(found) ? found : -1;
    };
    if (const qsizetype found =
            first(m_lowest, [&](qsizetype f) { return whole(f) && uncovered(f, length); });
        found >= 0) {
        cover(found, length);
        return;
    }
    if (const qsizetype found = first(0, [&](qsizetype f) { return whole(f) && repeatable(f, length); });
        found >= 0) {
        remember(m_repeatEnds, found + length, Ends);
        return;
    }
    if (first(0, whole) < 0) {
        if (const qsizetype found = first(m_lowest, [&](qsizetype f) { return uncovered(f, length); });
            found >= 0) {
            cover(found, length);
            return;
        }
        if (const qsizetype found = first(0, [&](qsizetype f) { return repeatable(f, length); });
            found >= 0) {
            remember(m_repeatEnds, found + length, Ends);
            return;
        }
    }
    m_last = -1;
    if (m_unplaced.size() < MaxUnplaced)
        m_unplaced += text;
    if (m_text.contains(text))
        fault(m_repeated, m_repeatedCount, drawnText.toString());
    else
        fault(m_foreign, m_foreignCount, drawnText.toString());
}

QString Account::quote(qsizetype at, qsizetype length) const
{
    QString quoted;
    for (qsizetype i = at; i < at + length && quoted.size() <= Quoted; ++i) {
        if (i > at && m_blank.testBit(i))
            quoted += u' ';
        quoted += m_text.at(i);
    }
    return quoted;
}

bool Account::placesTheUnplaced() const
{
    if (m_unplaced.size() >= MaxUnplaced)
        return false;
    QString missing;
    for (qsizetype i = m_lowest; i < m_text.size(); ++i) {
        if (!m_covered.testBit(i))
            missing += m_text.at(i);
    }
    if (missing.size() != m_unplaced.size())
        return false;
    QString drawn = m_unplaced;
    std::sort(missing.begin(), missing.end());
    std::sort(drawn.begin(), drawn.end());
    return missing == drawn;
}

QString Account::verdict(bool whole) const
{
    // Texts drawn where the letters around them did not say which of the document's texts they are
    // (a text written many times over, a word broken where a page ends), and the texts left without
    // a drawing, hold the same letters: each text was drawn once all the same.
    if (whole && m_small.isEmpty() && m_outside.isEmpty() && !m_unplaced.isEmpty() && placesTheUnplaced())
        return {};
    QStringList faults;
    const auto named = [](QString text) {
        text = text.simplified();
        if (text.size() > Quoted)
            text = text.first(Quoted) + QStringLiteral("...");
        return QStringLiteral("„%1”").arg(text);
    };
    const auto more = [](int count, int shown) {
        return count > shown ? QStringLiteral(" i %1 innych").arg(count - shown) : QString();
    };
    if (whole) {
        // The parts of the document never drawn, by their first letters.
        QStringList missing;
        int count = 0;
        for (qsizetype i = m_lowest; i < m_text.size();) {
            if (m_covered.testBit(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < m_text.size() && !m_covered.testBit(end))
                ++end;
            if (++count <= FaultsNamed)
                missing << named(quote(i, end - i));
            i = end;
        }
        if (count > 0)
            faults << QStringLiteral("pominięto tekst %1%2")
                          .arg(missing.join(QStringLiteral(", ")), more(count, int(missing.size())));
    }
    const auto list = [&](const QList<Fault>& found, int count, const QString& what) {
        if (found.isEmpty())
            return;
        QStringList named_;
        for (const Fault& f : found)
            named_ << QStringLiteral("%1 (strona %2)").arg(named(f.text)).arg(f.page);
        faults << what.arg(named_.join(QStringLiteral(", ")), more(count, int(found.size())));
    };
    list(m_repeated, m_repeatedCount, QStringLiteral("tekst wydrukowany ponownie: %1%2"));
    list(m_foreign, m_foreignCount, QStringLiteral("tekst spoza dokumentu: %1%2"));
    if (!m_small.isEmpty()) {
        QStringList named_;
        for (const Fault& f : m_small)
            named_ << QStringLiteral("%1 (strona %2, %3 pt)")
                          .arg(named(f.text))
                          .arg(f.page)
                          .arg(QLocale(QLocale::Polish).toString(f.points, 'f', 1));
        faults << QStringLiteral("tekst za mały do odczytania: %1%2")
                      .arg(named_.join(QStringLiteral(", ")), more(m_smallCount, int(m_small.size())));
    }
    list(m_outside, m_outsideCount, QStringLiteral("tekst poza stroną: %1%2"));
    if (faults.isEmpty())
        return {};
    return QStringLiteral("wydruk nie zgadza się z dokumentem: ") + faults.join(QStringLiteral("; "));
}

} // namespace imprimo
