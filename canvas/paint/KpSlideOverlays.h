// What the slide list paints over the active slide after the canvas painted
// it: black bars beside a projected see-through lecture page, the page
// number and the slide count, and the date and time kept current by a clock.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <vector>

class CKpSlides;
class QPainter;

class KpSlideOverlays : public QObject {
    Q_OBJECT
public:
    static constexpr double kPanelWidth = 230, kPanelHeight = 40;

    explicit KpSlideOverlays(CKpSlides* slides, QObject* parent = nullptr);

    // The user settings "ShowTime" and "ShowPageNUM".
    void SetShowTime(bool on) { m_showTime = on; }
    void SetShowPageNumber(bool on) { m_showPageNumber = on; }
    bool showTime() const { return m_showTime; }
    bool showPageNumber() const { return m_showPageNumber; }
    // The local time (replaceable for tests).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Paints the overlays that meet the clip rectangle (canvas client coordinates).
    void PaintOverlay(QPainter* painter, const QRectF& clip);
    // Asks for a repaint of both panels (a setting changed).
    void InvalidatePanels();
    // One clock tick: repaints the date-time panel when the minute text changed.
    void ClockTick();
    bool clockRunning() const { return m_clock.isActive(); }
    const QString& dateTimeText() const { return m_dateTimeText; }
    QRectF pageNumberPanel() const { return m_pagePanel; }
    QRectF dateTimePanel() const { return m_timePanel; }

    static QString PageNumberText(int activeIndex, int count);
    static QString DateTimeText(const QDateTime& t);
    static QRectF PageNumberPanel(double clientRight, bool showTime);
    static QRectF DateTimePanel(double clientRight);
    // The bars outside a page of the show-mode size on the screen.
    static std::vector<QRectF> PageBars(const QSizeF& screen, const QSizeF& page);
    // Text colours: the usual one, or the other when the page has that colour.
    static uint32_t PageNumberColor(uint32_t slideColor);
    static uint32_t DateTimeColor(uint32_t slideColor);

protected:
    // The page number of this list; a dual-board list paints its board's.
    virtual void PaintPageNumber(QPainter* painter);

private:
    double clientRight() const;
    bool pageBarsWanted() const;

    CKpSlides* m_slides;
    bool m_showTime = false, m_showPageNumber = false;
    QRectF m_pagePanel, m_timePanel;
    QString m_dateTimeText;
    QTimer m_clock;
    std::function<QDateTime()> m_now;
};
