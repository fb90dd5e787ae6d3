#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// The texts of one transfer order as they are written onto the blank form.
struct TransferTexts
{
    QString payeeName, payeeAddress, payeeTown; // payeeTown: postal code + " " + town
    QString amountInWords;
    QString payeeAccount;
    QString amount; // as typed
    QString payerName, payerAddress, payerTown;
    QString title;
    QString email;
};

// One piece of text on the form: its font size in points and the left and top of the text in
// pixels of the form picture.
struct TransferText
{
    int size;
    QPoint at;
    QString text;
    bool operator==(const TransferText& o) const { return size == o.size && at == o.at && text == o.text; }
};

// Draws a transfer order onto the picture of the blank bank form and prints it.
class QWidget;

class TPolecenie_przelewu
{
public:
    // An empty path makes a renderer without a form picture, which draws nothing.
    explicit TPolecenie_przelewu(const QString& templatePath);

    void setPayeeName(const QString& text) { m_texts.payeeName = text; }
    void setPayeeAddress(const QString& text) { m_texts.payeeAddress = text; }
    void setPayeeTown(const QString& text) { m_texts.payeeTown = text; }
    // Stores the amount written out in Polish words; an amount that cannot be read leaves it empty.
    void setAmountInWords(const QString& amount);
    void setPayeeAccount(const QString& text) { m_texts.payeeAccount = text; }
    void setAmount(const QString& text) { m_texts.amount = text; }
    void setPayerName(const QString& text) { m_texts.payerName = text; }
    void setPayerAddress(const QString& text) { m_texts.payerAddress = text; }
    void setPayerTown(const QString& text) { m_texts.payerTown = text; }
    void setTitle(const QString& text) { m_texts.title = text; }
    void setEmail(const QString& text) { m_texts.email = text; }

    const TransferTexts& texts() const { return m_texts; }
    bool loaded() const { return m_loaded; }

    void draw();
    // Prints the picture scaled to the page at `percent` per cent and tells `owner` the printer has
    // it; false when no printer is installed or the print job cannot start.
    bool print(int percent, QWidget* owner) const;
    const QImage& picture() const { return m_picture; }

    // The pieces of text in drawing order, with their sizes and places on the form. A text wider
    // than its field is set smaller, on continuation lines where the field has room for them;
    // `overflow`, when given, receives the form's name of every field whose text still does not fit.
    static QList<TransferText> layout(const TransferTexts& texts, QStringList* overflow = nullptr);
    // The fields ("Tytułem", "Kwota", ...) whose texts cannot be written whole onto the form.
    static QStringList overflowingFields(const TransferTexts& texts);
    // Writes the texts onto a painter laid over the form picture.
    static void paint(QPainter& painter, const TransferTexts& texts);
    // Where a picture goes on a page: as large as the page allows at its own proportions, then scaled
    // to `percent`, from the page's top-left corner.
    static QRect printRect(QSize picture, QSize page, int percent);

private:
    bool m_loaded = false;
    QImage m_picture;
    TransferTexts m_texts;
};
