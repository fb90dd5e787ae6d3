#pragma once

#include <QChartView>

#include <functional>

class QAbstractBarSeries;
class QChart;
class QValueAxis;

// A bar chart as the statistics windows show it: a 3-D look drawn as a depth effect behind the
// bars (depth as a percentage of a bar's width, turned by a rotation in degrees), zoom, saving as a
// picture on white and printing on the default printer.
class BarChartView : public QChartView
{
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);

    bool view3D() const { return m_view3D; }
    void setView3D(bool on);
    int depth() const { return m_depth; } // 3-D depth percentage, 1-100
    void setDepth(int percent);
    int rotation() const { return m_rotation; } // 0-360
    void setRotation(int degrees);
    bool orthogonal() const { return m_orthogonal; }
    void setOrthogonal(bool on);

    // Value marks of every bar series.
    void setMarksVisible(bool on);

    // Zooms by `factor` of the current scale (1.1 in, 0.9 out); resetZoom undoes every zoom.
    void zoomBy(double factor);
    void resetZoom();
    bool zoomed() const;

    // The chart on white as a picture.
    QImage picture();
    // Saves the picture as a Windows bitmap; `path` gets ".bmp" only when it has no such ending.
    bool saveBitmap(const QString& path);
    // The name a chosen file is saved under.
    static QString bitmapPath(const QString& chosen);

    // Prints on the default printer as large as the page holds it in its own proportion, centred
    // (margins 0): landscape when the chart is wider than tall, else portrait, and tells `owner` the
    // printer has it. False when no printer is installed or the print cannot start.
    bool printChart(QWidget* owner);

    // The save and print buttons of the statistics windows: asks where to save (the save dialog
    // offering `filter`) and saves there, telling `owner` when the file cannot be written; prints,
    // telling `owner` when no printer is installed.
    void saveAsChosen(QWidget* owner, const QString& filter);
    void printOrWarn(QWidget* owner);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void drawDepth(QPainter* painter, QAbstractBarSeries* series);

    bool m_view3D = false;
    int m_depth = 15;
    int m_rotation = 360;
    bool m_orthogonal = true;
};

// Sets a count axis from 0 to a little above `highest` in round whole-number steps, so that every
// label of its whole-number format stands at its own value.
void setWholeNumberRange(QValueAxis* axis, double highest);

// Whole numbers on `axis` and on the bars' value marks as the program writes numbers elsewhere,
// digits grouped in threes ("139 718").
void showNumbersAsWritten(QChart* chart, QValueAxis* axis);
