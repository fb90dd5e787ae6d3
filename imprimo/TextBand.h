#pragma once

// A page drawn through a TextBand reaches the device as it is drawn, but for text that stands wholly
// above or below the band of the page it belongs to. Qt's QTextLayout::draw begins one line above the
// clip it is given, so a paragraph that goes on from the page before has that page's last line drawn
// again; the painter's clip hides it, but a PDF holds the text all the same, where a search or a copy
// of the page finds it twice.

#include <QPaintDevice>
#include <QRectF>

#include <memory>

class QPainter;

namespace imprimo {

class Account;
class BandEngine;

class TextBand : public QPaintDevice
{
public:
    // Draws on `target`, whose device is `device`, keeping text whose base line lies within `band`, in
    // the device's pixels. The target's state is kept for the time a painter is active on the band.
    // Each text kept is entered into `account`, when given.
    TextBand(QPainter& target, const QPaintDevice& device, const QRectF& band, Account* account = nullptr);
    ~TextBand() override;
    TextBand(const TextBand&) = delete;
    TextBand& operator=(const TextBand&) = delete;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    const QPaintDevice& m_device;
    std::unique_ptr<BandEngine> m_engine;
};

} // namespace imprimo
