/*
 * Draws bars, page number and date-time text over the active slide, and asks for repaints when the
 * text goes out of date. PaintOverlay does the drawing, and it also starts and stops the
 * one-second timer. The text it last drew is kept in m_dateTimeText, which ClockTick compares with
 * the current time before it invalidates anything. Panel positions hang on the right edge of the
 * active slide's client area.
 */
#include "canvas/paint/KpSlideOverlays.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/paint/KpSlideCache.h"

#include <QFont>
#include <QPainter>

namespace {
constexpr double kEmpty = 1.1920929e-7;
bool meets(const QRectF& a, const QRectF& b) {
    const QRectF i = a & b;
    return i.width() > kEmpty && i.height() > kEmpty;
}
// The alpha byte is masked off, so only the colour itself is compared.
bool sameRgb(uint32_t a, uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }
QFont arial(int points) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    return f;
}
} // namespace

KpSlideOverlays::KpSlideOverlays(CKpSlides* slides, QObject* parent) : QObject(parent), m_slides(slides) {
    // The clock runs on the GUI thread, like everything that touches the slides.
    m_clock.setInterval(1000);
    // Only connected here; the timer starts when PaintOverlay first draws the time.
    connect(&m_clock, &QTimer::timeout, this, &KpSlideOverlays::ClockTick);
    m_now = [] { return QDateTime::currentDateTime(); };
}

QString KpSlideOverlays::PageNumberText(int activeIndex, int count) {
    return QStringLiteral("%1  /  %2").arg(activeIndex + 1).arg(count);
}

QString KpSlideOverlays::DateTimeText(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    // Only the minute is padded: hour 9 and minute 5 give "9:05".
    return QString::asprintf(h.minute() >= 10 ? "%d-%d-%d   %d:%d" : "%d-%d-%d   %d:0%d", d.year(), d.month(), d.day(),
                             h.hour(), h.minute());
}

// With the time shown the panel drops from 30 to 60, which puts the middle of its text at 80,
// below the date-time text centred at 60.
QRectF KpSlideOverlays::PageNumberPanel(double right, bool showTime) {
    return QRectF(right - kPanelWidth, showTime ? 60 : 30, kPanelWidth, kPanelHeight);
}
QRectF KpSlideOverlays::DateTimePanel(double right) { return QRectF(right - kPanelWidth, 40, kPanelWidth, kPanelHeight); }

// At most one pair of bars, with the width tested first. A 1440 x 1080 page on a 1920 x 1080
// screen gives bars 240 wide at x = 0 and x = 1680.
std::vector<QRectF> KpSlideOverlays::PageBars(const QSizeF& screen, const QSizeF& page) {
    const double SW = screen.width(), SH = screen.height(), PW = page.width(), PH = page.height();
    if (PW < SW) return {QRectF(0, 0, (SW - PW) / 2, SH), QRectF(SW / 2 + PW / 2, 0, (SW - PW) / 2, SH)};
    if (PH < SH) return {QRectF(0, 0, SW, (SH - PH) / 2), QRectF(0, SH / 2 + PH / 2, SW, (SH - PH) / 2)};
    return {};
}

// Only an exact match switches from red to blue; a page of 0xFE0000 still gets red text.
uint32_t KpSlideOverlays::PageNumberColor(uint32_t c) { return sameRgb(c, 0xFFFF0000u) ? 0xC80000FFu : 0xC8FF0000u; }
uint32_t KpSlideOverlays::DateTimeColor(uint32_t c) { return sameRgb(c, 0xFF000000u) ? 0xC8FF00FFu : 0xC8000000u; }

double KpSlideOverlays::clientRight() const {
    CKpSlide* slide = m_slides ? m_slides->activeSlide() : nullptr;
    return slide ? slide->cache().clientSize().width() : CKpSlide::ScreenSize().width();
}

bool KpSlideOverlays::pageBarsWanted() const {
    CKpSlide* slide = m_slides ? m_slides->activeSlide() : nullptr;
    CKpPresentation* p = m_slides ? m_slides->presentation() : nullptr;
    if (!slide || !p || !slide->seeThrough() || !p->isProjecting()) return false;
    VARIANT_BOOL rangeBuild = 0;
    p->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &rangeBuild);
    return rangeBuild != 0;
}

void KpSlideOverlays::PaintOverlay(QPainter* g, const QRectF& clip) {
    if (!g || !g->isActive() || !m_slides) return;
    CKpSlide* slide = m_slides->activeSlide();
    // A true answer implies an active slide, so slide needs no test inside. The bars come first
    // because the texts may lie over them.
    if (pageBarsWanted()) {
        const QSize screen = CKpSlide::ScreenSize();
        for (const QRectF& bar : PageBars(QSizeF(screen), slide->showModeRect().size()))
            g->fillRect(bar, QColor::fromRgba(0xFF000000u));
    }
    const double right = clientRight();
    if (slide) {
        // Stored before the call because PaintPageNumber draws into m_pagePanel.
        m_pagePanel = PageNumberPanel(right, m_showTime);
        if (meets(m_pagePanel, clip)) PaintPageNumber(g);
    }
    m_timePanel = DateTimePanel(right);
    if (!meets(m_timePanel, clip)) return;
    if (!m_showTime) {
        // Once the time is switched off, the timer runs on until a paint reaches this panel;
        // ClockTick does nothing meanwhile.
        m_clock.stop();
        return;
    }
    // Remembers what is on screen, so ClockTick can tell when it is outdated.
    m_dateTimeText = DateTimeText(m_now());
    g->save();
    g->setFont(arial(16));
    g->setPen(QColor::fromRgba(DateTimeColor(slide ? slide->color() : 0xFFFFFFFFu)));
    g->drawText(m_timePanel, Qt::AlignRight | Qt::AlignVCenter, m_dateTimeText);
    g->restore();
    if (!m_clock.isActive()) m_clock.start();
}

// Relies on PaintOverlay having checked m_slides and set m_pagePanel.
void KpSlideOverlays::PaintPageNumber(QPainter* g) {
    if (!m_showPageNumber) return;
    CKpSlide* slide = m_slides->activeSlide();
    g->save();
    g->setFont(arial(28));
    g->setPen(QColor::fromRgba(PageNumberColor(slide ? slide->color() : 0xFFFFFFFFu)));
    g->drawText(m_pagePanel, Qt::AlignRight | Qt::AlignVCenter,
                PageNumberText(m_slides->activeIndex(), int(m_slides->visible().size())));
    g->restore();
}

void KpSlideOverlays::InvalidatePanels() {
    CKpSlide* slide = m_slides ? m_slides->activeSlide() : nullptr;
    // The strip from y = 30 to 110 covers the date-time panel and both positions of the page
    // number, so it also clears the place the number has just left.
    if (slide) slide->cache().InvalidateSlideRect(QRectF(clientRight() - kPanelWidth, 30, kPanelWidth, 80), true);
}

// Runs every second but invalidates only when the text differs, normally once a minute. The new
// text is kept even with no active slide.
void KpSlideOverlays::ClockTick() {
    if (!m_showTime) return;
    const QString text = DateTimeText(m_now());
    if (text.compare(m_dateTimeText, Qt::CaseInsensitive) == 0) return;
    if (CKpSlide* slide = m_slides ? m_slides->activeSlide() : nullptr)
        slide->cache().InvalidateSlideRect(DateTimePanel(clientRight()), true);
    m_dateTimeText = text;
}
