#include "BarChartView.h"

#include "Dialogs.h"
#include "Printers.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

bool horizontal(const QAbstractBarSeries* s)
{
    return s->type() == QAbstractSeries::SeriesTypeHorizontalBar ||
           s->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar ||
           s->type() == QAbstractSeries::SeriesTypeHorizontalPercentBar;
}

} // namespace

BarChartView::BarChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // The view paints the white ground and the depth behind the bars, so the chart's own stays off.
    chart()->setBackgroundVisible(false);
    setBackgroundBrush(Qt::white);
}

void BarChartView::setView3D(bool on)
{
    m_view3D = on;
    resetCachedContent();
    viewport()->update();
}

void BarChartView::setDepth(int percent)
{
    m_depth = qBound(1, percent, 100);
    viewport()->update();
}

void BarChartView::setRotation(int degrees)
{
    m_rotation = qBound(0, degrees, 360);
    viewport()->update();
}

void BarChartView::setOrthogonal(bool on)
{
    m_orthogonal = on;
    viewport()->update();
}

void BarChartView::setMarksVisible(bool on)
{
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            bars->setLabelsVisible(on);
    }
}

void BarChartView::zoomBy(double factor)
{
    chart()->zoom(factor);
}

void BarChartView::resetZoom()
{
    chart()->zoomReset();
}

bool BarChartView::zoomed() const
{
    return chart()->isZoomed();
}

QImage BarChartView::picture()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(&painter);
    return image;
}

QString BarChartView::bitmapPath(const QString& chosen)
{
    return chosen.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) ? chosen
                                                                        : chosen + QStringLiteral(".bmp");
}

bool BarChartView::saveBitmap(const QString& path)
{
    return picture().save(bitmapPath(path), "BMP");
}

bool BarChartView::printChart(QWidget* owner)
{
    if (!printers::installed())
        return false;
    // A printer object of its own: the default printer's orientation is left as it was.
    QPrinter printer(QPrinter::HighResolution);
    printers::prepare(printer);
    // The chart's title names the print job, else the window's.
    const QString title = chart()->title().simplified();
    printer.setDocName(title.isEmpty() ? window()->windowTitle() : title);
    const QRect shown = viewport()->rect();
    printer.setPageOrientation(shown.width() > shown.height() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    painter.fillRect(page, Qt::white);
    // Drawn as the window shows it, only larger: its texts are not stretched one way.
    QRect target(QPoint(0, 0), shown.size().scaled(page.size(), Qt::KeepAspectRatio));
    target.moveCenter(page.center());
    render(&painter, target, shown, Qt::KeepAspectRatio);
    if (!painter.end())
        return false;
    printers::tellSent(owner, printer, 1);
    return true;
}

void BarChartView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawBackground(painter, rect);
    if (!m_view3D)
        return;
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s); bars && bars->isVisible())
            drawDepth(painter, bars);
    }
}

// Each bar gets a side and a top face, darker than the bar, pushed back along the rotation's
// direction (45 degrees while the view is orthogonal); the bar itself is painted over the front.
void BarChartView::drawDepth(QPainter* painter, QAbstractBarSeries* series)
{
    const QList<QBarSet*> sets = series->barSets();
    if (sets.isEmpty())
        return;
    const bool across = horizontal(series);
    const double groupWidth = series->barWidth();
    const double setWidth = groupWidth / double(sets.size());
    const double angle =
        qDegreesToRadians(m_orthogonal ? 45.0 : double(m_rotation % 360 == 0 ? 45 : m_rotation));

    painter->save();
    painter->setClipRect(chart()->mapToScene(chart()->plotArea()).boundingRect());
    for (int i = 0; i < sets.size(); ++i) {
        QBarSet* set = sets.at(i);
        for (int j = 0; j < set->count(); ++j) {
            const double from = j - groupWidth / 2 + i * setWidth;
            const double to = from + setWidth;
            const double value = set->at(j);
            const QPointF a = across ? QPointF(0, from) : QPointF(from, 0);
            const QPointF b = across ? QPointF(value, to) : QPointF(to, value);
            const QRectF bar = QRectF(chart()->mapToScene(chart()->mapToPosition(a, series)),
                                      chart()->mapToScene(chart()->mapToPosition(b, series)))
                                   .normalized();
            const double thickness = across ? bar.height() : bar.width();
            const double d = thickness * m_depth / 100.0 * 2.0;
            const QPointF shift(d * qCos(angle), -d * qSin(angle));
            const QColor face = set->color().darker(140);
            painter->setPen(QPen(face.darker(130), 0.5));
            painter->setBrush(face);
            // Top (or end) face and side face of the block behind the bar.
            const QPolygonF top = across ? QPolygonF{bar.topRight(), bar.topRight() + shift,
                                                     bar.bottomRight() + shift, bar.bottomRight()}
                                         : QPolygonF{bar.topLeft(), bar.topLeft() + shift,
                                                     bar.topRight() + shift, bar.topRight()};
            const QPolygonF side = across ? QPolygonF{bar.topLeft(), bar.topLeft() + shift,
                                                      bar.topRight() + shift, bar.topRight()}
                                          : QPolygonF{bar.topRight(), bar.topRight() + shift,
                                                      bar.bottomRight() + shift, bar.bottomRight()};
            painter->drawPolygon(side);
            painter->drawPolygon(top);
        }
    }
    painter->restore();
}

void setWholeNumberRange(QValueAxis* axis, double highest)
{
    // The top stands a tenth above the highest bar, on the smallest round step (1, 2, 2.5, 4 or 5
    // times a power of ten, whole) that reaches it in at most five steps: 0 / 40 000 / ... / 160 000
    // for 139 718, not 0 / 38 423 / ... / 153 692.
    constexpr int MaxSteps = 5;
    const double reach = std::max(1.0, highest * 1.1);
    double step = 1;
    for (double power = 1;; power *= 10) {
        const auto fits = [&](double factor) {
            const double candidate = factor * power;
            if (candidate != std::floor(candidate) || std::ceil(reach / candidate) > MaxSteps)
                return false;
            step = candidate;
            return true;
        };
        if (fits(1) || fits(2) || fits(2.5) || fits(4) || fits(5))
            break;
    }
    const int steps = std::max(2, int(std::ceil(reach / step)));
    axis->setRange(0, step * steps);
    axis->setTickCount(steps + 1);
}

void showNumbersAsWritten(QChart* chart, QValueAxis* axis)
{
    // Labels of whole numbers only need the digit grouping, which the Polish locale leaves out
    // below five digits ("2500"), while the program's own pattern groups from four on ("2 500", as
    // format::number writes beside the chart); the Czech locale groups its numbers that way, with
    // the same no-break blank.
    chart->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    chart->setLocalizeNumbers(true);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

void BarChartView::saveAsChosen(QWidget* owner, const QString& filter)
{
    const QString chosen = Dialogs::saveFileName(owner, QStringLiteral("Zapisz wykres"), QString(), filter);
    if (chosen.isEmpty())
        return;
    if (!saveBitmap(chosen))
        Dialogs::messageBox(owner, QMessageBox::Critical, QStringLiteral("Błąd zapisu..."),
                            QStringLiteral("Nie można zapisać wykresu w pliku ") + bitmapPath(chosen));
}

void BarChartView::printOrWarn(QWidget* owner)
{
    if (!printChart(owner))
        Dialogs::messageBox(owner, QMessageBox::Warning, QStringLiteral("Brak drukarki..."),
                            QStringLiteral("Nie można wydrukować. Nie masz zainstalowanej żadnej drukarki"));
}
