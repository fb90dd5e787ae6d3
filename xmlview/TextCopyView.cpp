/*
 * Holds the text copy as ShownLines, so the editor shows cut lines while marks and copies are
 * mapped between the shown and whole text.
 */
#include "TextCopyView.h"

#include <QMimeData>
#include <QTextCursor>

TextCopyView::TextCopyView(QWidget* parent) : QPlainTextEdit(parent) {}

void TextCopyView::setTextCopy(const QString& text)
{
    m_lines = xmlview::ShownLines(text);
    setPlainText(m_lines.text());
}

void TextCopyView::markPhrase(const QString& phrase, const QTextCharFormat& format)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // The spans come in shown positions, which are positions in this document because it holds
    // exactly the shown text.
    for (const auto& [start, end] : m_lines.marks(phrase)) {
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

QMimeData* TextCopyView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    // The selection is in shown positions, and fullText() widens a selection that touches a note
    // to the whole hidden part.
    mime->setText(m_lines.fullText(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}
