/*
 * Passes a painter's work on to a real target painter, dropping only text whose baseline falls
 * outside a horizontal band of the device. A QPainter opened on a TextBand drives its BandEngine.
 * The engine's begin saves the target's state and end restores it. In between, updateState copies
 * each change onto the target and the draw calls are forwarded unchanged, except drawTextItem,
 * which filters by baseline. metric reports the wrapped device's measures, so text is laid out on
 * the band as on the device. Each text item that is kept is reported to the optional Account with
 * its span, scale and size.
 */
#include "TextBand.h"

#include "Account.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <cmath>

namespace imprimo {

// Hands every call on to the target painter with the state it was given, but text outside the band.
class BandEngine : public QPaintEngine
{
public:
    // `width` and `dpi` are taken from the device when the band is built. `dpi` turns pixel-sized
    // fonts into points, and `width` is handed to the Account unchanged.
    BandEngine(QPainter& target, const QRectF& band, Account* account, qreal width, qreal dpi)
        : QPaintEngine(AllFeatures), m_target(target), m_band(band), m_account(account), m_width(width),
          m_dpi(dpi)
    {
    }

    bool begin(QPaintDevice*) override
    {
        // Pairs with the restore in end, so the pen, clip and transform that the band's painter
        // sets on the target last only while that painter is active.
        m_target.save();
        return true;
    }
    bool end() override
    {
        m_target.restore();
        return true;
    }
    Type type() const override { return User; }

    // Only the flags marked dirty are copied, so the target follows the band painter's changes
    // without resetting anything else. The transform replaces the target's world transform instead
    // of combining with it.
    void updateState(const QPaintEngineState& given) override
    {
        const DirtyFlags dirty = given.state();
        if (dirty & DirtyTransform)
            m_target.setWorldTransform(given.transform());
        if (dirty & DirtyPen)
            m_target.setPen(given.pen());
        if (dirty & DirtyBrush)
            m_target.setBrush(given.brush());
        if (dirty & DirtyBrushOrigin)
            m_target.setBrushOrigin(given.brushOrigin());
        if (dirty & DirtyFont)
            m_target.setFont(given.font());
        if (dirty & DirtyBackground)
            m_target.setBackground(given.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_target.setBackgroundMode(given.backgroundMode());
        if (dirty & DirtyHints)
            m_target.setRenderHints(given.renderHints());
        if (dirty & DirtyCompositionMode)
            m_target.setCompositionMode(given.compositionMode());
        if (dirty & DirtyOpacity)
            m_target.setOpacity(given.opacity());
        // The clip operation is passed along, so an intersecting clip on the band painter also
        // intersects on the target.
        if (dirty & DirtyClipRegion)
            m_target.setClipRegion(given.clipRegion(), given.clipOperation());
        if (dirty & DirtyClipPath)
            m_target.setClipPath(given.clipPath(), given.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_target.setClipping(given.isClipEnabled());
    }

    void drawRects(const QRectF* rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { m_target.drawLines(lines, count); }
    void drawEllipse(const QRectF& rect) override { m_target.drawEllipse(rect); }
    void drawPath(const QPainterPath& path) override { m_target.drawPath(path); }
    void drawPoints(const QPointF* points, int count) override { m_target.drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // PolylineMode draws an open line and ConvexMode a convex fill. The default branch covers
        // both fill rules: WindingMode maps to WindingFill and anything else to OddEvenFill.
        switch (mode) {
        case PolylineMode:
            m_target.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_target.drawConvexPolygon(points, count);
            break;
        default:
            m_target.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        }
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        m_target.drawPixmap(rect, pixmap, source);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        m_target.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(rect, image, source, flags);
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // The world transform was set by updateState, so this baseline is in device pixels, the
        // same units as the band.
        const qreal baseline = m_target.worldTransform().map(at).y();
        // The bounds are inclusive. For example, with a band from 0 to 1000, a baseline at `at.y`
        // 20 under a translation of -100 maps to -80 and is dropped: it is neither drawn nor
        // reported.
        if (baseline < m_band.top() || baseline > m_band.bottom())
            return;
        m_target.drawTextItem(at, item);
        if (m_account) {
            const QTransform& world = m_target.worldTransform();
            const qreal left = world.map(at).x();
            // The right edge is the point one item width further along the same baseline. min and
            // max order the two edges, because a mirroring transform puts the end to the left of
            // the start.
            const qreal right = world.map(QPointF(at.x() + item.width(), at.y())).x();
            // The square root of the absolute determinant is the mean linear scale. A scale of 2
            // on both axes gives a determinant of 4 and a scale of 2, while a pure rotation gives
            // 1.
            const qreal scale = std::sqrt(std::abs(world.determinant()));
            const QFont font = item.font();
            // Without a point size, the pixel size is converted to points. For example, 24 px at
            // 96 dpi gives 24 × 72 / 96 = 18 pt, which is then multiplied by the scale.
            const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / m_dpi;
            m_account->drawn(item.text(), scale, size * scale, qMin(left, right), qMax(left, right), m_width);
        }
    }

private:
    QPainter& m_target;
    QRectF m_band;
    Account* m_account;
    qreal m_width;
    qreal m_dpi;
};

// The band keeps a reference to `device` and reads it on every metric call, so the device must
// outlive the band.
TextBand::TextBand(QPainter& target, const QPaintDevice& device, const QRectF& band, Account* account)
    : m_device(device),
      m_engine(std::make_unique<BandEngine>(target, band, account, device.width(), device.logicalDpiY()))
{
}

TextBand::~TextBand() = default;

QPaintEngine* TextBand::paintEngine() const
{
    return m_engine.get();
}

// Each metric is read from the wrapped device, so fonts and text layout measured on the band match
// the real output.
int TextBand::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_device.width();
    case PdmHeight:
        return m_device.height();
    case PdmWidthMM:
        return m_device.widthMM();
    case PdmHeightMM:
        return m_device.heightMM();
    case PdmNumColors:
        return m_device.colorCount();
    case PdmDepth:
        return m_device.depth();
    case PdmDpiX:
        return m_device.logicalDpiX();
    case PdmDpiY:
        return m_device.logicalDpiY();
    case PdmPhysicalDpiX:
        return m_device.physicalDpiX();
    case PdmPhysicalDpiY:
        return m_device.physicalDpiY();
    case PdmDevicePixelRatio:
        return int(m_device.devicePixelRatio());
    case PdmDevicePixelRatioScaled:
        // The fractional ratio is carried as an integer by multiplying by devicePixelRatioFScale.
        // The plain ratio above is truncated.
        return int(m_device.devicePixelRatioF() * devicePixelRatioFScale());
    }
    // Any metric not listed reports 0.
    return 0;
}

} // namespace imprimo
