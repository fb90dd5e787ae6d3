/*
 * Bounds the lengths held by a document's formats to MaxLength. boundLengths first runs bound on a
 * copy of each entry of doc.allFormats() to collect the indexes of formats with a length out of
 * range, and changes nothing while doing so. Only when that set is not empty does it walk the
 * frame tree (boundFrames) and then every block and fragment, giving each object whose format
 * index is in the set its bounded format. The set is built before any edit, so the indexes it
 * holds are those the document had at the start.
 */
#include "Lengths.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>

#include <cmath>
#include <initializer_list>

namespace imprimo {

namespace {

// The properties that hold a length in the document's pixels.
constexpr std::initializer_list<int> LengthProperties{
    QTextFormat::FrameBorder,          QTextFormat::FrameMargin,
    QTextFormat::FramePadding,         QTextFormat::FrameWidth,
    QTextFormat::FrameHeight,          QTextFormat::FrameTopMargin,
    QTextFormat::FrameBottomMargin,    QTextFormat::FrameLeftMargin,
    QTextFormat::FrameRightMargin,     QTextFormat::TableCellSpacing,
    QTextFormat::TableCellPadding,     QTextFormat::TableColumnWidthConstraints,
    QTextFormat::TableCellTopPadding,  QTextFormat::TableCellBottomPadding,
    QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding,
    QTextFormat::TableCellTopBorder,   QTextFormat::TableCellBottomBorder,
    QTextFormat::TableCellLeftBorder,  QTextFormat::TableCellRightBorder,
    QTextFormat::BlockTopMargin,       QTextFormat::BlockBottomMargin,
    QTextFormat::BlockLeftMargin,      QTextFormat::BlockRightMargin,
    QTextFormat::TextIndent,           QTextFormat::ImageWidth,
    QTextFormat::ImageHeight};

// An indent counts steps of 40 pixels.
constexpr int IndentStep = 40;

// Only a fixed length is bounded, and its sign is kept: -25000 becomes -10000. Percentage and
// variable lengths come back unchanged.
QTextLength bounded(const QTextLength& length)
{
    if (length.type() == QTextLength::FixedLength && std::abs(length.rawValue()) > MaxLength)
        return QTextLength(QTextLength::FixedLength, std::copysign(MaxLength, length.rawValue()));
    return length;
}

// The format with its lengths bounded; false when none was too long.
bool bound(QTextFormat& format)
{
    bool changed = false;
    // A property holds a plain number, one QTextLength, or a list of them (the column width
    // constraints), and each kind is handled in its own branch.
    for (int property : LengthProperties) {
        if (!format.hasProperty(property))
            continue;
        const QVariant value = format.property(property);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ||
            value.typeId() == QMetaType::Int) {
            const qreal length = value.toDouble();
            // A finite length within ±MaxLength is kept. 12000 becomes 10000 and -12000 becomes
            // -10000; NaN or an infinity becomes 0, since it has no side to bound it to.
            if (std::isfinite(length) && std::abs(length) <= MaxLength)
                continue;
            format.setProperty(property, std::isfinite(length) ? std::copysign(MaxLength, length) : 0.0);
            changed = true;
        } else if (value.canConvert<QTextLength>()) {
            const QTextLength length = value.value<QTextLength>();
            // Comparing with the bounded value makes only an out-of-range fixed length count as a
            // change.
            if (bounded(length) == length)
                continue;
            format.setProperty(property, bounded(length));
            changed = true;
        } else if (value.canConvert<QList<QTextLength>>()) {
            QList<QTextLength> lengths = value.value<QList<QTextLength>>();
            // Every length of the list is bounded, but the property is written back only if at
            // least one of them changed, so a list within range leaves `changed` false.
            bool any = false;
            for (QTextLength& length : lengths) {
                any = any || bounded(length) != length;
                length = bounded(length);
            }
            if (any) {
                format.setProperty(property, QVariant::fromValue(lengths));
                changed = true;
            }
        }
    }
    // BlockIndent counts steps of 40 pixels, not pixels. With MaxLength 10000 the limit is 250
    // steps, so an indent of 300 becomes 250.
    if (format.hasProperty(QTextFormat::BlockIndent) &&
        std::abs(format.intProperty(QTextFormat::BlockIndent)) > MaxLength / IndentStep) {
        format.setProperty(QTextFormat::BlockIndent, int(MaxLength / IndentStep));
        changed = true;
    }
    return changed;
}

// Walks the frame tree from the root. Nested tables are reached as child frames and are bounded
// the same way.
void boundFrames(QTextFrame* frame, const QSet<int>& tooLong, QTextDocument& doc)
{
    if (tooLong.contains(frame->formatIndex())) {
        QTextFormat format = frame->frameFormat();
        bound(format);
        frame->setFrameFormat(format.toFrameFormat());
    }
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                // cellAt on a position covered by a spanning cell returns that spanning cell,
                // whose row or column differs from the position asked for. Skipping those
                // positions bounds each spanning cell once, at its top-left.
                if (cell.row() != row || cell.column() != column ||
                    !tooLong.contains(cell.tableCellFormatIndex()))
                    continue;
                QTextFormat format = cell.format();
                bound(format);
                // In Qt a cell's format is a char format, so the bounded format goes back as one.
                cell.setFormat(format.toCharFormat());
            }
        }
    }
    for (QTextFrame* child : frame->childFrames())
        boundFrames(child, tooLong, doc);
}

} // namespace

void boundLengths(QTextDocument& doc)
{
    // The indexes into doc.allFormats() of formats that have a length out of range.
    QSet<int> tooLong;
    const QList<QTextFormat> formats = doc.allFormats();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        QTextFormat format = formats.at(i);
        if (bound(format))
            tooLong.insert(int(i));
    }
    // A document with no length out of range gets no cursor edits at all.
    if (tooLong.isEmpty())
        return;
    boundFrames(doc.rootFrame(), tooLong, doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (tooLong.contains(block.blockFormatIndex())) {
            QTextFormat format = block.blockFormat();
            bound(format);
            QTextCursor(block).setBlockFormat(format.toBlockFormat());
        }
        // A fragment whose char format is too long is selected again by its position and length,
        // and that exact range is given the bounded format.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !tooLong.contains(fragment.charFormatIndex()))
                continue;
            QTextFormat format = fragment.charFormat();
            bound(format);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format.toCharFormat());
        }
    }
}

} // namespace imprimo
