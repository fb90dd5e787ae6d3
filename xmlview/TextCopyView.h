#pragma once

#include "ShownText.h"

#include <QPlainTextEdit>

class QTextCharFormat;

// The text page of the viewer: the text copy with its long lines cut (ShownLines). A copy of a
// selection takes the whole text under it, and the marks of a search show where the phrase occurs,
// in view or hidden behind a note.
class TextCopyView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextCopyView(QWidget* parent = nullptr);

    void setTextCopy(const QString& text);
    void clearTextCopy() { setTextCopy({}); }
    const QString& textCopy() const { return m_lines.full(); }

    // Marks every place of the phrase, ignoring case, in this format.
    void markPhrase(const QString& phrase, const QTextCharFormat& format);

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    xmlview::ShownLines m_lines;
};
