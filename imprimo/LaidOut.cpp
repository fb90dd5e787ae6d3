#include "LaidOut.h"

namespace imprimo {

QRectF bodyOf(const QPaintDevice& device)
{
    const qreal x = MarginInches * device.logicalDpiX();
    const qreal y = MarginInches * device.logicalDpiY();
    return QRectF(x, y, device.width() - 2 * x, device.height() - 2 * y);
}

void drawPageNumber(QPainter& painter, const QPaintDevice& device, int number)
{
    const QRectF body = bodyOf(device);
    const QString text = QString::number(number);
    const QFontMetricsF metrics = painter.fontMetrics();
    painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(text),
                             body.bottom() + metrics.ascent() + 5 * device.logicalDpiY() / 72.0),
                     text);
}

const QString TooLong = QStringLiteral("dokument jest za długi, aby ułożyć go na stronach");

void shrinkToWholeWords(LaidOut& laid, QPaintDevice& device, qreal lowest)
{
    const qreal start = laid.scale();
    for (qreal scale = start; laid.breaksWords() && scale > lowest;) {
        scale = qMax(lowest, scale - start * WordStep);
        laid.layOut(device, scale);
    }
}

} // namespace imprimo
