/*
 * Shows the desktop clock as a frameless window, a round analog dial or a digital bar, and turns
 * clicks, keys and menu choices into changes of a KpClockTimer. A 200 ms poll takes the elapsed
 * time from the timer, plays the sounds and repaints when the shown text has changed. A click
 * opens the menu after the double-click interval, and a drag moves the window. Menu entries and
 * the Escape key both end in command, which checks that an entry is enabled before acting.
 */
#include "plugins/desktop/clock/KpClockWindow.h"

#include "plugins/desktop/clock/KpClockTexts.h"
#include "plugins/desktop/clock/KpCountdownDialog.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpDayClock.h"
#include "platform/win/KpScreenInfo.h"

#include "platform/ui/KpUiWidgets.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QUrl>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(trambleLog)

namespace kp::tramble {

namespace {

// Indexed by command id minus Countdown5, and the transparencies below by id minus Opaque, so the
// order here must follow the order of the ids.
constexpr int kCountdownMinutes[] = {5, 10, 15, 20, 30, 45, 60};
constexpr int kTransparencies[] = {0, 10, 25, 50, 75, 90};

bool isCountdownEntry(int id) {
    return id == clockcmd::Custom || (id >= clockcmd::Countdown5 && id <= clockcmd::Countdown60);
}

} // namespace

// Integer division drops the fraction of the part taken away: 25 percent gives 6375 / 100 = 63 and
// so 192, 90 percent gives 229 and so 26.
int ClockAlpha(int percent) { return 255 - percent * 255 / 100; }

QSize AnalogClockSize(int size) {
    const int side = size == 1 ? 180 : size == 3 ? 720 : 360;
    return QSize(side, side);
}

QSize DigitalClockSize(int size) {
    return size == 1 ? QSize(135, 30) : size == 3 ? QSize(540, 120) : QSize(270, 60);
}

// Draws the parts of the dial that stay still, so that a repaint only copies the picture and adds
// the hands.
QImage ClockSkin(int side) {
    QImage skin(side, side, QImage::Format_ARGB32_Premultiplied);
    skin.fill(Qt::transparent);
    QPainter p(&skin);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = side / 2.0;
    p.translate(r, r);
    QRadialGradient rim(0, 0, r);
    rim.setColorAt(0.90, QColor(58, 92, 140));
    rim.setColorAt(1.0, QColor(30, 50, 82));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setBrush(QColor(250, 251, 253));
    p.drawEllipse(QPointF(0, 0), r * 0.9, r * 0.9);
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        p.setPen(QPen(QColor(40, 48, 60), hour ? std::max(2.0, side / 90.0) : std::max(1.0, side / 240.0)));
        // One minute is 6 degrees, counted clockwise from the top: x takes the sine and y the
        // negated cosine, since y grows downwards. Mark 15 has the angle pi / 2 and so lies at the
        // right, at 3 o'clock.
        const double a = i * M_PI / 30;
        const double outer = r * 0.86, inner = r * (hour ? 0.76 : 0.81);
        p.drawLine(QPointF(std::sin(a) * inner, -std::cos(a) * inner), QPointF(std::sin(a) * outer, -std::cos(a) * outer));
    }
    QFont f = QApplication::font();
    f.setPixelSize(std::max(8, side / 13));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 38, 50));
    for (int h = 1; h <= 12; ++h) {
        const double a = h * M_PI / 6;
        const QPointF c(std::sin(a) * r * 0.63, -std::cos(a) * r * 0.63);
        p.drawText(QRectF(c.x() - side / 12.0, c.y() - side / 16.0, side / 6.0, side / 8.0), Qt::AlignCenter, QString::number(h));
    }
    return skin;
}

void PaintAnalogClock(QPainter& p, int side, const QImage& skin, int hours, int minutes, int seconds) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, skin);
    const double r = side / 2.0;
    p.save();
    p.translate(r, r);
    // The value turns is a fraction of a full clockwise turn. The hand is drawn upright, with a
    // short tail below the centre, and rotated into place; save and restore keep one hand's
    // rotation out of the next.
    const auto hand = [&](double turns, double length, double width, const QColor& colour) {
        p.save();
        p.rotate(turns * 360.0);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, r * 0.1), QPointF(0, -r * length));
        p.restore();
    };
    // The hour hand creeps with the minutes: 15:30 gives (3 + 0.5) / 12 = 0.2917 turns, or 105
    // degrees, halfway between 3 and 4.
    hand(((hours % 12) + minutes / 60.0) / 12.0, 0.45, std::max(3.0, side / 45.0), QColor(30, 38, 50));
    hand((minutes + seconds / 60.0) / 60.0, 0.7, std::max(2.0, side / 70.0), QColor(30, 38, 50));
    hand(seconds / 60.0, 0.78, std::max(1.0, side / 180.0), QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(0, 0), side / 60.0 + 1, side / 60.0 + 1);
    p.restore();
}

KpClockSounds::KpClockSounds(const QString& folder) {
    const auto load = [&folder](QSoundEffect& effect, const char* name) {
        const QString path = QDir(folder).filePath(QLatin1StringView(name));
        // Without the file the effect gets no source and its flag becomes false, so tick and ring
        // count the request but play nothing.
        if (!QFileInfo(path).isFile()) {
            qCInfo(trambleLog).noquote() << "clock: no sound at" << path << "- it stays silent";
            return false;
        }
        effect.setSource(QUrl::fromLocalFile(path));
        return true;
    };
    m_hasTick = load(m_tick, "MediaFiles/Clock.wav");
    m_hasRing = load(m_ring, "MediaFiles/Ring.wav");
}

void KpClockSounds::tick() {
    ++m_ticks;
    if (m_hasTick) m_tick.play();
}

void KpClockSounds::ring() {
    ++m_rings;
    if (m_hasRing) m_ring.play();
}

CKpClockWindow::CKpClockWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_sounds(kp::win::programFolder()) {
    setObjectName(QStringLiteral("DesktopClock"));
    setWindowTitle(ClockText(kClockTitle));
    // As the clock starts: a timer at zero, stopped.
    m_timer.SetTimerStart(false);
    m_timer.SetTimerTimeSeconds(0);
    applyMode(m_timer.IsTimer());
    m_autoHide.SetAnimationInterval(16);
    m_autoHide.SetAnimationDelay(100);
    m_autoHide.SetDockBorderSize(10);
    m_autoHide.SetPopupEnable(true);
    m_autoHide.Attach(this);
    applyDisplay(AnalogDisplay);
    applyTransparency(m_percent);
    m_poll.setInterval(200);
    connect(&m_poll, &QTimer::timeout, this, &CKpClockWindow::poll);
    m_poll.start();
    m_menuDelay.setSingleShot(true);
    connect(&m_menuDelay, &QTimer::timeout, this, [this] { showMenu(m_menuAt); });
    // The default way to ask for a custom countdown. A cancelled dialog gives nullopt, which
    // command takes as no change.
    askCountdown = [](QWidget* owner) -> std::optional<int64_t> {
        CCustomCountdownDlg dialog(QApplication::activeWindow() ? QApplication::activeWindow() : owner);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.total();
    };
}

CKpClockWindow::~CKpClockWindow() {
    // A menu still open is deleted here rather than by the QWidget destructor, which runs after
    // this class's members are gone. A closed one has deleted itself, hence the test.
    if (m_menu) delete m_menu.data();
}

void CKpClockWindow::hms(int* h, int* m, int* s) const {
    if (m_mode == ClockModeOn) {
        const QTime now = kp::win::timeOfDay();
        *h = now.hour();
        *m = now.minute();
        *s = now.second();
        return;
    }
    // 3725 seconds give 1, 2 and 5. The hours are not wrapped at a day, so the longest countdown
    // starts at 24:00:00.
    const int64_t shown = m_timer.ShownSeconds();
    *h = int(shown / 3600);
    *m = int(shown / 60 % 60);
    *s = int(shown % 60);
}

QString CKpClockWindow::shownText() const {
    int h = 0, m = 0, s = 0;
    hms(&h, &m, &s);
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

void CKpClockWindow::poll() {
    const KpClockTimer::Poll p = m_timer.Update();
    // One sound per poll, even when a late poll reports several seconds at once.
    if (p.ticks > 0) m_sounds.tick();
    if (p.ring) m_sounds.ring();
    const QString shown = shownText();
    if (shown != m_lastShown) {
        m_lastShown = shown;
        update();
    }
}

void CKpClockWindow::applyMode(bool timer) {
    // Switching to the clock also clears the timer, set time included, while passing true to a
    // running timer leaves it running; the size commands rely on that.
    m_timer.EnableTimer(timer);
    m_mode = timer ? TimerModeOn : ClockModeOn;
    update();
}

void CKpClockWindow::applyDisplay(Display display) {
    m_display = display;
    if (display == DigitalDisplay) {
        clearMask();
        resize(DigitalClockSize(m_size));
    } else {
        const QSize s = AnalogClockSize(m_size);
        resize(s);
        // The mask cuts the window to the dial's circle, so the corners are neither drawn nor
        // clickable. The digital display has to clear it, or the bar would lose its corners.
        setMask(QRegion(QRect(QPoint(0, 0), s), QRegion::Ellipse));
        if (autoHide()) keepOnScreen();
        if (m_skin.width() != s.width()) m_skin = ClockSkin(s.width());
    }
    update();
}

void CKpClockWindow::applyTransparency(int percent) {
    m_percent = percent;
    setWindowOpacity(ClockAlpha(percent) / 255.0);
}

void CKpClockWindow::setTopmost(bool on) {
    m_topmost = on;
    // Read before the flag changes, because the change hides the window; a clock that was hidden
    // must stay hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show(); // a change of flags hides the window
}

void CKpClockWindow::keepOnScreen() {
    const QRect screen = kp::win::currentScreenInfo().primaryScreen();
    QPoint at = pos();
    if (at.x() < screen.left()) at.setX(screen.left());
    // The sum left() + width() is used because QRect::right() is one less. The far edge is tested
    // after the near one, so a window too big for the screen hangs over at the left or top: 720
    // high on a 600 high screen, it gets y = top - 120.
    if (at.x() + width() > screen.left() + screen.width()) at.setX(screen.left() + screen.width() - width());
    if (at.y() < screen.top()) at.setY(screen.top());
    if (at.y() + height() > screen.top() + screen.height()) at.setY(screen.top() + screen.height() - height());
    if (at != pos()) move(at);
}

bool CKpClockWindow::entryEnabled(int id) const {
    // Choosing a countdown resets the run, so these entries are open only in timer mode and while
    // the timer is stopped. Other ids need just a text, which also turns unknown ones away.
    if (isCountdownEntry(id)) return m_mode == TimerModeOn && !m_timer.GetTimerStart();
    return !ClockText(uint32_t(id)).isEmpty();
}

bool CKpClockWindow::entryChecked(int id) const {
    switch (id) {
    case clockcmd::Digital: return m_display == DigitalDisplay;
    case clockcmd::Analog: return m_display == AnalogDisplay;
    case clockcmd::Large: return m_size == 3;
    case clockcmd::Medium: return m_size == 2;
    case clockcmd::Small: return m_size == 1;
    case clockcmd::TimerMode: return m_mode == TimerModeOn;
    case clockcmd::ClockMode: return m_mode == ClockModeOn;
    case clockcmd::AutoHide: return autoHide();
    case clockcmd::Topmost: return m_topmost;
    default: break;
    }
    if (id >= clockcmd::Opaque && id <= clockcmd::Percent90) return kTransparencies[id - clockcmd::Opaque] == m_percent;
    return false;
}

bool CKpClockWindow::command(int id) {
    // Menu ids only (the texts' own numbers lie below 10000); greyed entries do nothing.
    if (id < 10000 || !entryEnabled(id)) return false;
    if (id >= clockcmd::Countdown5 && id <= clockcmd::Countdown60) {
        // The third id has index 2 and sets 15 * 60 = 900 seconds. The countdown is set but not
        // started; that takes TimeStartPause.
        m_timer.SetTimerTimeSeconds(int64_t(kCountdownMinutes[id - clockcmd::Countdown5]) * 60);
        update();
        return true;
    }
    if (id >= clockcmd::Opaque && id <= clockcmd::Percent90) {
        applyTransparency(kTransparencies[id - clockcmd::Opaque]);
        return true;
    }
    switch (id) {
    case clockcmd::TimeStartPause: m_timer.SetTimerStart(!m_timer.GetTimerStart()); break;
    case clockcmd::Custom:
        if (askCountdown) {
            if (const std::optional<int64_t> total = askCountdown(this)) m_timer.SetTimerTimeSeconds(*total);
        }
        break;
    case clockcmd::ResetTime: m_timer.ResetTimer(); break;
    case clockcmd::StopTiming: m_timer.ClearTimer(); break;
    case clockcmd::Digital: applyDisplay(DigitalDisplay); break;
    case clockcmd::Analog: applyDisplay(AnalogDisplay); break;
    case clockcmd::Large: case clockcmd::Medium: case clockcmd::Small:
        m_size = id == clockcmd::Large ? 3 : id == clockcmd::Medium ? 2 : 1;
        // The mode is applied again unchanged, which keeps a running timer going; applyDisplay
        // then takes the new m_size for the window, the mask and the dial.
        applyMode(m_timer.IsTimer());
        applyDisplay(m_display);
        break;
    case clockcmd::TimerMode: applyMode(true); break;
    case clockcmd::ClockMode: applyMode(false); break;
    case clockcmd::AutoHide: m_autoHide.SetPopupEnable(!autoHide()); break;
    case clockcmd::Topmost: setTopmost(!m_topmost); break;
    case clockcmd::Exit:
        // The callback runs before the timer is cleared and the window hidden. hide() does not
        // destroy the window, so it can be shown again, with the timer at zero.
        if (onExit) onExit();
        m_timer.ClearTimer();
        hide();
        break;
    default: return false;
    }
    update();
    return true;
}

// Builds the menu afresh each time, as the enabled and checked states are read only during
// building. popup returns at once, so the menu outlives this call and frees itself on closing.
void CKpClockWindow::showMenu(const QPoint& global) {
    if (m_menu) delete m_menu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ClockMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto entry = [this](QMenu* into, int id) {
        QAction* a = into->addAction(ClockText(uint32_t(id)));
        a->setProperty("kpMenuId", id);
        a->setEnabled(entryEnabled(id));
        const bool checkable = id != clockcmd::TimeStartPause && id != clockcmd::ResetTime && id != clockcmd::StopTiming &&
                               id != clockcmd::Exit && !isCountdownEntry(id);
        a->setCheckable(checkable);
        a->setChecked(checkable && entryChecked(id));
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    };
    entry(menu, clockcmd::TimeStartPause);
    QMenu* countdown = menu->addMenu(ClockText(kCountdownMenu));
    // Custom stands for the whole group here, since entryEnabled treats every countdown entry
    // alike.
    countdown->setEnabled(entryEnabled(clockcmd::Custom));
    for (int id = clockcmd::Countdown5; id <= clockcmd::Countdown60; ++id) entry(countdown, id);
    entry(countdown, clockcmd::Custom);
    entry(menu, clockcmd::ResetTime);
    entry(menu, clockcmd::StopTiming);
    menu->addSeparator();
    entry(menu, clockcmd::Digital);
    entry(menu, clockcmd::Analog);
    QMenu* sizes = menu->addMenu(ClockText(kSizeMenu));
    for (int id : {clockcmd::Large, clockcmd::Medium, clockcmd::Small}) entry(sizes, id);
    menu->addSeparator();
    entry(menu, clockcmd::TimerMode);
    entry(menu, clockcmd::ClockMode);
    QMenu* transparency = menu->addMenu(ClockText(kTransparencyMenu));
    for (int id = clockcmd::Opaque; id <= clockcmd::Percent90; ++id) entry(transparency, id);
    entry(menu, clockcmd::AutoHide);
    entry(menu, clockcmd::Topmost);
    menu->addSeparator();
    entry(menu, clockcmd::Exit);
    m_menu = menu;
    menu->popup(global);
}

void CKpClockWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_display == AnalogDisplay) {
        int h = 0, m = 0, s = 0;
        hms(&h, &m, &s);
        // Covers a change of width that did not go through applyDisplay, so the dial still fits
        // the window.
        if (m_skin.width() != width()) m_skin = ClockSkin(width());
        PaintAnalogClock(p, width(), m_skin, h, m, s);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 32, 44));
    p.drawRoundedRect(rect(), height() / 6.0, height() / 6.0);
    QFont f = font();
    f.setPixelSize(std::max(8, height() * 2 / 3));
    f.setBold(true);
    f.setStyleHint(QFont::Monospace);
    p.setFont(f);
    p.setPen(QColor(120, 230, 160));
    p.drawText(rect(), Qt::AlignCenter, shownText());
}

void CKpClockWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // With the mouse grabbed, moves and the release reach this window even when the pointer leaves
    // it; mouseReleaseEvent must let go again.
    grabMouse();
    m_pressPoint = m_lastPoint = event->position().toPoint();
    m_pressed = true;
    m_stillCount = 0;
    m_stillLimit = 100000;
}

void CKpClockWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPointF step = QPointF(at - m_lastPoint);
    if (std::hypot(step.x(), step.y()) < 1.0) ++m_stillCount;
    else m_stillCount = 0;
    m_lastPoint = at;
    if (m_stillCount >= m_stillLimit) {
        QMouseEvent up(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &up);
        return;
    }
    // The position is relative to the window, which follows the pointer, so v is the step since
    // the last move: pressed at (50, 50) and now at (53, 54), v is (3, 4) and 5 is added. Adding
    // stops above 5, because mouseReleaseEvent only asks whether the path reached 5 and so was a
    // drag.
    const QPoint v = at - m_pressPoint;
    if (m_dragDistance <= 5) m_dragDistance += int(std::hypot(double(v.x()), double(v.y())));
    if (!v.isNull()) move(pos() + v); // the press point stays under the pointer
}

void CKpClockWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends press, release, double click, release. The double click does not set m_pressed, so
    // its release is ignored here and starts no menu.
    if (!m_pressed || event->button() != Qt::LeftButton) return;
    m_pressed = false;
    m_stillCount = 0;
    releaseMouse();
    keepOnScreen();
    if (m_dragDistance >= 5) {
        m_dragDistance = 0;
        return;
    }
    m_dragDistance = 0;
    // The menu waits out a double click, which switches the display instead.
    m_menuAt = event->globalPosition().toPoint();
    m_menuDelay.start(QApplication::doubleClickInterval());
}

void CKpClockWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    kp::ui::takeKeyboardOnceShown(this);
}

void CKpClockWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape takes the same way as the menu's Exit entry, with onExit and the cleared timer.
        command(clockcmd::Exit);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CKpClockWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_menuDelay.stop();
    if (m_menu) m_menu->close();
    applyDisplay(m_display == AnalogDisplay ? DigitalDisplay : AnalogDisplay);
}

} // namespace kp::tramble
