#include "Przelew_Class.h"

#include "Printers.h"

#include "AmountInWords.h"
#include "TransferFormFields.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <span>
#include <stdexcept>

namespace {

// Positions on the form were laid out for a screen of 96 dots per inch.
constexpr double LayoutDpi = 96.0;
constexpr int NameLine = 37;  // characters of a name per line on the left part
constexpr int WordsLine = 34; // characters of the amount in words per full line on the left part
constexpr int WordsTop = 580;
constexpr int WordsStep = 38;
// Below this size a printed order is no longer comfortably read.
constexpr int MinSize = 20;
// Room kept between a text and its field's frame.
constexpr int Margin = 6;

// a * b / c rounded to the nearest integer, as the page arithmetic of printing wants it.
int mulDiv(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return 0;
    return int((a * b + c / 2) / c);
}

QFont formFont(int size)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    font.setPixelSize(qRound(size * LayoutDpi / 72.0));
    return font;
}

// The field of the form picture that holds a position; the whole picture when none does.
QRect fieldAt(QPoint at)
{
    using Fields = std::span<const transfer_form::Field>;
    for (const Fields fields : {Fields(transfer_form::Left), Fields(transfer_form::Right)})
        for (const transfer_form::Field& f : fields)
            if (f.box.contains(at))
                return f.box;
    return QRect(QPoint(0, 0), transfer_form::Size);
}

// The room a text starting at `at` has inside its field.
QSize roomFrom(QPoint at)
{
    const QRect field = fieldAt(at);
    return {field.right() - Margin - at.x(), field.bottom() - 1 - at.y()};
}

// Lines of at most `width` pixels, broken at blanks; a word wider than a line is broken inside.
QStringList wrap(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (QString word : text.split(QLatin1Char(' '))) {
        QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        while (metrics.horizontalAdvance(word) > width && word.size() > 1) {
            int n = word.size() - 1;
            while (n > 1 && metrics.horizontalAdvance(word.left(n)) > width)
                --n;
            lines.append(word.left(n));
            word = word.mid(n);
        }
        line = word;
    }
    lines.append(line);
    return lines;
}

// Lays out the pieces of the form and notes every field whose text cannot be written whole.
class Layout
{
public:
    explicit Layout(QStringList* overflow) : m_overflow(overflow) {}

    // A text at its place: in its size when it fits its field, else in the largest smaller size
    // (down to MinSize) at which it fits, going on to continuation lines where the field has room
    // for them.
    void fit(int size, QPoint at, const QString& text, const char* field, bool oneLine = false)
    {
        const QSize room = roomFrom(at);
        for (int s = size; s >= MinSize; --s) {
            const QFontMetrics metrics(formFont(s));
            const QStringList lines = wrap(text, metrics, room.width());
            const bool fits =
                lines.size() == 1 ||
                (!oneLine && (lines.size() - 1) * metrics.lineSpacing() + metrics.height() <= room.height());
            if (fits) {
                if (lines.size() == 1) {
                    m_out.append({s, at, text});
                    return;
                }
                for (int i = 0; i < lines.size(); ++i)
                    m_out.append({s, at + QPoint(0, i * metrics.lineSpacing()), lines.at(i)});
                return;
            }
        }
        m_out.append({MinSize, at, text});
        noteOverflow(field);
    }

    // The amount in words on the left part: full lines of up to 34 characters, broken at blanks,
    // then the rest in a smaller size; when those lines leave the field, the field's width and
    // height are filled in a smaller size instead.
    void leftWords(const QString& words)
    {
        QList<TransferText> lines;
        int y = WordsTop;
        QString rest = words;
        while (rest.size() >= WordsLine) {
            int cut = rest.lastIndexOf(QLatin1Char(' '), WordsLine);
            const bool atBlank = cut > 0;
            if (!atBlank)
                cut = WordsLine;
            lines.append({28, {76, y}, rest.left(cut)});
            rest = rest.mid(atBlank ? cut + 1 : cut);
            y += WordsStep;
        }
        lines.append({24, {76, y}, rest});
        const QRect field = fieldAt({76, WordsTop});
        bool fits = true;
        for (const TransferText& line : lines) {
            const QFontMetrics metrics(formFont(line.size));
            fits = fits && metrics.horizontalAdvance(line.text) <= field.right() - Margin - 76 &&
                   line.at.y() + metrics.height() <= field.bottom() - 1;
        }
        if (fits)
            m_out.append(lines);
        else
            fit(24, {76, WordsTop}, words, "Kwota");
    }

    // The name, address and town on the left part; a long name takes two lines of 37 characters.
    void leftBlock(const QString& name, const QString& address, const QString& town, int top, int longSize,
                   int shortSize, int shortTop, const char* field)
    {
        if (name.size() > NameLine) {
            fit(longSize, {90, top}, name.left(NameLine), field, true);
            fit(longSize, {90, top + 40}, name.mid(NameLine, NameLine), field, true);
            fit(longSize, {90, top + 80}, address, field, true);
            fit(longSize, {90, top + 120}, town, field, true);
        } else {
            fit(shortSize, {90, shortTop}, name, field, true);
            fit(shortSize, {90, shortTop + 40}, address, field, true);
            fit(shortSize, {90, shortTop + 80}, town, field, true);
        }
    }

    QList<TransferText> pieces() const { return m_out; }

private:
    void noteOverflow(const char* field)
    {
        if (m_overflow && !m_overflow->contains(QString::fromUtf8(field)))
            m_overflow->append(QString::fromUtf8(field));
    }

    QStringList* m_overflow;
    QList<TransferText> m_out;
};

} // namespace

TPolecenie_przelewu::TPolecenie_przelewu(const QString& templatePath)
{
    if (templatePath.isEmpty())
        return;
    m_loaded = true;
    if (!m_picture.load(templatePath))
        throw std::runtime_error("Nie można wczytać obrazu polecenia przelewu: " +
                                 templatePath.toStdString());
    m_picture = m_picture.convertToFormat(QImage::Format_RGB32);
}

void TPolecenie_przelewu::setAmountInWords(const QString& amount)
{
    m_texts.amountInWords = Kwota_slownie(amount, QStringLiteral("pl")).value_or(QString());
}

QList<TransferText> TPolecenie_przelewu::layout(const TransferTexts& t, QStringList* overflow)
{
    Layout l(overflow);
    const char* payee = "Dane odbiorcy";
    const char* payer = "Dane zleceniodawcy";
    l.fit(32, {100, 60}, t.payeeAccount.left(27), "Konto bankowe", true);
    l.fit(32, {80, 180}, t.payeeAccount.mid(27), "Konto bankowe", true);
    l.leftBlock(t.payeeName, t.payeeAddress, t.payeeTown, 280, 24, 26, 290, payee);
    l.fit(28, {965, 60}, t.payeeName + QStringLiteral(", ") + t.payeeAddress, payee);
    l.fit(28, {965, 170}, t.payeeTown, payee);
    l.fit(36, {965, 270}, t.payeeAccount, "Konto bankowe");
    l.fit(32, {300, 500}, t.amount, "Kwota", true);
    l.fit(36, {1940, 380}, t.amount, "Kwota");
    l.fit(24, {960, 500}, t.amountInWords, "Kwota");
    l.fit(28, {965, 610}, t.payerName, payer);
    l.fit(28, {965, 720}, t.payerAddress + QStringLiteral(", ") + t.payerTown, payer);
    l.fit(28, {965, 830}, t.title, "Tytułem");
    l.fit(28, {965, 940}, QStringLiteral("e-mail: ") + t.email, "Adres e-mail");
    l.leftWords(t.amountInWords);
    l.leftBlock(t.payerName, t.payerAddress, t.payerTown, 790, 24, 24, 790, payer);
    return l.pieces();
}

QStringList TPolecenie_przelewu::overflowingFields(const TransferTexts& texts)
{
    QStringList fields;
    layout(texts, &fields);
    return fields;
}

void TPolecenie_przelewu::draw()
{
    if (!m_loaded || m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    paint(painter, m_texts);
}

void TPolecenie_przelewu::paint(QPainter& painter, const TransferTexts& texts)
{
    for (const TransferText& piece : layout(texts)) {
        const QFont font = formFont(piece.size);
        painter.setFont(font);
        painter.drawText(piece.at.x(), piece.at.y() + QFontMetrics(font).ascent(), piece.text);
    }
}

QRect TPolecenie_przelewu::printRect(QSize picture, QSize page, int percent)
{
    if (picture.isEmpty() || page.isEmpty())
        return {};
    int width, height;
    // Compare width/height ratios without division: w1/h1 > w2/h2  <=>  w1*h2 > w2*h1.
    if (qint64(picture.width()) * page.height() > qint64(page.width()) * picture.height()) {
        width = page.width();
        height = mulDiv(picture.height(), page.width(), picture.width());
    } else {
        height = page.height();
        width = mulDiv(picture.width(), page.height(), picture.height());
    }
    return QRect(0, 0, mulDiv(width, percent, 100), mulDiv(height, percent, 100));
}

bool TPolecenie_przelewu::print(int percent, QWidget* owner) const
{
    if (!printers::installed() || m_picture.isNull())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printers::prepare(printer);
    printer.setDocName(QStringLiteral("Polecenie przelewu"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    painter.drawImage(printRect(m_picture.size(), page, percent), m_picture);
    if (!painter.end())
        return false;
    printers::tellSent(owner, printer, 1);
    return true;
}
