#include "Przelew_Class.h"

#include "Printers.h"

#include "AmountInWords.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <stdexcept>

namespace {

// Positions on the form were laid out for a screen of 96 dots per inch.
constexpr double LayoutDpi = 96.0;
constexpr int NameLine = 37;  // characters of a name per line on the left part
constexpr int WordsLine = 34; // characters of the amount in words per full line on the left part
constexpr int WordsTop = 580;
constexpr int WordsStep = 38;

// a * b / c rounded to the nearest integer, as the page arithmetic of printing wants it.
int mulDiv(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return 0;
    return int((a * b + c / 2) / c);
}

// The name, address and town on the left part; a long name takes two lines of 37 characters.
void leftBlock(QList<TransferText>& out, const QString& name, const QString& address, const QString& town,
               int top, int longSize, int shortSize, int shortTop)
{
    if (name.size() > NameLine) {
        out.append({longSize, {90, top}, name.left(NameLine)});
        out.append({longSize, {90, top + 40}, name.mid(NameLine, NameLine)});
        out.append({longSize, {90, top + 80}, address});
        out.append({longSize, {90, top + 120}, town});
    } else {
        out.append({shortSize, {90, shortTop}, name});
        out.append({shortSize, {90, shortTop + 40}, address});
        out.append({shortSize, {90, shortTop + 80}, town});
    }
}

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

QList<TransferText> TPolecenie_przelewu::layout(const TransferTexts& t)
{
    QList<TransferText> out;
    out.append({32, {100, 60}, t.payeeAccount.left(27)});
    out.append({32, {80, 180}, t.payeeAccount.mid(27)});
    leftBlock(out, t.payeeName, t.payeeAddress, t.payeeTown, 280, 24, 26, 290);
    out.append({28, {965, 60}, t.payeeName + QStringLiteral(", ") + t.payeeAddress});
    out.append({28, {965, 170}, t.payeeTown});
    out.append({36, {965, 270}, t.payeeAccount});
    out.append({32, {300, 500}, t.amount});
    out.append({36, {1940, 380}, t.amount});
    out.append({24, {960, 500}, t.amountInWords});
    out.append({28, {965, 610}, t.payerName});
    out.append({28, {965, 720}, t.payerAddress + QStringLiteral(", ") + t.payerTown});
    out.append({28, {965, 830}, t.title});
    out.append({28, {965, 940}, QStringLiteral("e-mail: ") + t.email});
    // Full lines of 34 characters, then whatever remains (possibly nothing) in a smaller size.
    int y = WordsTop;
    QString rest = t.amountInWords;
    while (rest.size() >= WordsLine) {
        out.append({28, {76, y}, rest.left(WordsLine)});
        rest = rest.mid(WordsLine);
        y += WordsStep;
    }
    out.append({24, {76, y}, rest});
    leftBlock(out, t.payerName, t.payerAddress, t.payerTown, 790, 24, 24, 790);
    return out;
}

void TPolecenie_przelewu::draw()
{
    if (!m_loaded || m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    for (const TransferText& piece : layout(m_texts)) {
        font.setPixelSize(qRound(piece.size * LayoutDpi / 72.0));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        painter.drawText(piece.at.x(), piece.at.y() + metrics.ascent(), piece.text);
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

bool TPolecenie_przelewu::print(int percent) const
{
    if (!printers::installed() || m_picture.isNull())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printers::prepare(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    painter.drawImage(printRect(m_picture.size(), page, percent), m_picture);
    return painter.end();
}
