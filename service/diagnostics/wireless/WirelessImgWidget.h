// The signal bars of the wireless receiver's 16 radio channels: a bar per
// channel (green for the channel in use, yellow above the lower reference
// level, red at or below it), the two reference lines, the axes and the
// legend. The drawing is a pure function of one reading.
#pragma once

#include "service/diagnostics/wireless/WirelessDevice.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>

namespace wireless {

inline constexpr int kBarWidgetW = 650, kBarWidgetH = 350;
inline constexpr int kPictureW = 470, kPictureH = 300;
inline constexpr int kPictureX = 20;
inline constexpr int kBarCount = 16, kBarWidth = 20, kBarGap = 10;
inline constexpr int kLowerLevel = 150;
inline constexpr int kStep = kPictureH * 50 / 255;         // 58
inline constexpr int kUpperLineY = kPictureH - 1 - 4 * kStep; // 67, level 200
inline constexpr int kLowerLineY = kPictureH - 1 - 3 * kStep; // 125, level 150

struct SignalReading {
    int channel = 0; // 1 to 16; anything else marks no channel
    std::array<uint8_t, 16> values{};
};
SignalReading ReadingFromBytes(const uint8_t bytes[17]);
// The bars picture alone (470 x 300).
QImage SignalPicture(const SignalReading& r);
// The whole widget (650 x 350): the picture at (20, 0), the channel numbers,
// the triangle under the channel in use, the value scale and the legend
// (`legend`: the texts of the weak, medium and strong levels).
QImage SignalWidgetImage(const SignalReading& r, const QStringList& legend);

} // namespace wireless

class WirelessImgWidget : public QWidget {
    Q_OBJECT
public:
    explicit WirelessImgWidget(std::function<void(uint8_t out[17])> reading, QWidget* parent = nullptr);
    const wireless::SignalReading& lastReading() const { return m_last; }
    QTimer& timer() { return m_timer; }

public slots:
    void UpdateImg() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(uint8_t out[17])> m_reading;
    wireless::SignalReading m_last;
    QTimer m_timer;
};
