#include "service/diagnostics/wireless/WirelessImgWidget.h"

#include "service/shell/MainWindow.h"

#include <QPainter>

namespace wireless {

SignalReading ReadingFromBytes(const uint8_t bytes[17]) {
    SignalReading r;
    r.channel = bytes[0] >= 1 && bytes[0] <= kBarCount ? bytes[0] : 0;
    for (int k = 0; k < kBarCount; ++k) r.values[size_t(k)] = bytes[k + 1];
    return r;
}

QImage SignalPicture(const SignalReading& r) {
    QImage pic(kPictureW, kPictureH, QImage::Format_RGB32);
    pic.fill(QColor(128, 128, 128));
    QPainter p(&pic);
    for (int k = 0; k < kBarCount; ++k) {
        const int v = r.values[size_t(k)];
        const int top = kPictureH - kPictureH * v / 255;
        QColor c = k + 1 == r.channel ? QColor(Qt::green) : v > kLowerLevel ? QColor(Qt::yellow) : QColor(Qt::red);
        if (top < kPictureH) p.fillRect(QRect(QPoint(30 * k, top), QPoint(30 * k + kBarWidth, kPictureH - 1)), c);
    }
    QPen dotted(Qt::green, 1, Qt::DotLine);
    p.setPen(dotted);
    p.drawLine(0, kUpperLineY, kPictureW, kUpperLineY);
    dotted.setColor(Qt::red);
    p.setPen(dotted);
    p.drawLine(0, kLowerLineY, kPictureW, kLowerLineY);
    return pic;
}

QImage SignalWidgetImage(const SignalReading& r, const QStringList& legend) {
    QImage img(kBarWidgetW, kBarWidgetH, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.drawImage(QRect(QPoint(kPictureX, 0), QPoint(kPictureX + kPictureW - 1, kPictureH - 1)), SignalPicture(r));
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    for (int k = 0; k < kBarCount; ++k)
        p.drawText(QRect(30 * k + 25, kPictureH - 1, 20, 40), Qt::AlignLeft | Qt::AlignVCenter, QString::number(k + 1));
    if (r.channel >= 1 && r.channel <= kBarCount) {
        const int x = 30 * (r.channel - 1);
        const QPoint tri[3] = {{x + 30, 309}, {x + 20, 324}, {x + 40, 324}};
        p.save();
        p.setBrush(Qt::green);
        p.setPen(Qt::green);
        p.drawPolygon(tri, 3);
        p.restore();
    }
    for (int j = 0; j <= 5; ++j) {
        const int y = kPictureH - 1 - j * kStep;
        p.drawText(QRect(0, y, 20, kStep), Qt::AlignLeft | Qt::AlignTop, QString::number(50 * j));
        p.drawLine(10, y, 20, y);
    }
    p.drawLine(489, kUpperLineY, 499, kUpperLineY);
    p.drawLine(489, kLowerLineY, 499, kLowerLineY);
    const int ys[3] = {kPictureH - kPictureH * 75 / 255, kPictureH - kPictureH * 175 / 255,
                       kPictureH - kPictureH * 225 / 255};
    for (int i = 0; i < 3 && i < legend.size(); ++i) p.drawText(QRect(500, ys[i], 40, 20), Qt::AlignLeft, legend[i]);
    return img;
}

} // namespace wireless

WirelessImgWidget::WirelessImgWidget(std::function<void(uint8_t out[17])> reading, QWidget* parent)
    : QWidget(parent), m_reading(std::move(reading)) {
    setFixedSize(wireless::kBarWidgetW, wireless::kBarWidgetH);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &WirelessImgWidget::UpdateImg);
    m_timer.start();
}

void WirelessImgWidget::paintEvent(QPaintEvent*) {
    uint8_t bytes[17] = {};
    if (m_reading) m_reading(bytes);
    m_last = wireless::ReadingFromBytes(bytes);
    QPainter p(this);
    p.drawImage(0, 0, wireless::SignalWidgetImage(m_last, {ShellText(685), ShellText(684), ShellText(683)}));
}
