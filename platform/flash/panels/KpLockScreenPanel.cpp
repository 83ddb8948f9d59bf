/*
 * Paints a veil with a lock on a track and runs the drag that opens it. The state is m_locked,
 * m_dragging and m_offset, the distance the lock has moved, from which lockRect derives its place
 * for both painting and hit tests. A press on the lock starts the drag, moves set the offset
 * within travel(), and a release at full travel unlocks and emits onUnlockScreen. The call
 * onInitLockScreenFlash returns everything to the locked start.
 */
#include "platform/flash/panels/KpLockScreenPanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcLockPanel, "kp.flash.lockscreen")

namespace kp::flash {

namespace {
constexpr int kTrackWidth = 480;
constexpr int kTrackHeight = 88;
constexpr int kLockSide = 76;
constexpr int kMargin = (kTrackHeight - kLockSide) / 2;
} // namespace

void RegisterLockScreenPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("lockScreen.swf"),
                                   [](QWidget* parent) { return new CKpLockScreenPanel(parent); });
    });
}

CKpLockScreenPanel::CKpLockScreenPanel(QWidget* parent) : CKpMoviePanel(parent) {
    setObjectName(QStringLiteral("LockScreenPanel"));
    setCursor(Qt::ArrowCursor);
}

QString CKpLockScreenPanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call || call->name != u"onInitLockScreenFlash") {
        qCInfo(lcLockPanel) << "no function in" << request.left(80);
        return QString();
    }
    // Setting all three values also ends a drag in progress: further moves are ignored until the
    // lock is pressed again.
    m_locked = true;
    m_dragging = false;
    m_offset = 0;
    RequestFrame();
    return QString();
}

// Worked out from the current width on each call, so a resize needs no handling. A width of 800
// gives a track of 480 starting at 160; 300 gives 260 starting at 20. The track never gets
// narrower than 176, even if the widget does.
QRect CKpLockScreenPanel::trackRect() const {
    const int w = std::min(kTrackWidth, std::max(kTrackHeight * 2, width() - 40));
    return QRect((width() - w) / 2, (height() - kTrackHeight) / 2, w, kTrackHeight);
}

// A full track leaves 480 - 76 - 12 = 392 pixels to move, the narrowest one 88.
int CKpLockScreenPanel::travel() const { return std::max(0, trackRect().width() - kLockSide - 2 * kMargin); }

QRect CKpLockScreenPanel::lockRect() const {
    const QRect t = trackRect();
    return QRect(t.left() + kMargin + m_offset, t.top() + kMargin, kLockSide, kLockSide);
}

void CKpLockScreenPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(12, 18, 30, 235));
    if (!m_locked) return;
    const QRect t = trackRect();
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(t, kTrackHeight / 2.0, kTrackHeight / 2.0);
    // The open padlock at the right end shows where the lock goes.
    const QRect goal(t.right() - kMargin - kLockSide, t.top() + kMargin, kLockSide, kLockSide);
    p.setPen(QPen(QColor(255, 255, 255, 90), 4));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half circle. It is
    // shifted 8 pixels to the right compared with the dragged lock's arc, which makes this padlock
    // look open.
    p.drawArc(QRect(goal.center().x() - 4, goal.top() + 14, 24, 26), 0, 180 * 16);
    p.drawRoundedRect(QRect(goal.center().x() - 16, goal.top() + 30, 32, 26), 4, 4);
    // The lock the user drags.
    const QRect l = lockRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 244, 250));
    p.drawEllipse(l);
    p.setPen(QPen(QColor(40, 60, 90), 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRect(l.center().x() - 12, l.top() + 14, 24, 26), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 90));
    p.drawRoundedRect(QRect(l.center().x() - 17, l.top() + 30, 34, 26), 4, 4);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f = font();
    f.setPointSize(16);
    p.setFont(f);
    p.drawText(QRect(0, t.bottom() + 24, width(), 40), Qt::AlignHCenter | Qt::AlignTop,
               tr("Drag the lock to the right to unlock the screen"));
}

void CKpLockScreenPanel::keyPressEvent(QKeyEvent* event) {
    // Escape opens the lock as the drag does: the cover guards nothing.
    if (m_locked && event->key() == Qt::Key_Escape) {
        // The state is settled before the signal goes out, so a slot that asks locked() gets the
        // new answer. Clearing m_dragging keeps the button release that may follow from unlocking
        // a second time.
        m_locked = false;
        m_dragging = false;
        RequestFrame();
        emit FsCommand(QStringLiteral("onUnlockScreen"), QString());
        return;
    }
    CKpMoviePanel::keyPressEvent(event);
}

void CKpLockScreenPanel::mousePressEvent(QMouseEvent* event) {
    if (!m_locked || event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (!lockRect().contains(at)) return;
    m_dragging = true;
    // Remembering where the lock was taken stops it from jumping to the pointer on the first move.
    m_grabX = at.x() - lockRect().left();
}

void CKpLockScreenPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    // In a panel 800 wide the lock rests at 166. Taken at 180, m_grabX is 14, and a move to 300
    // gives 300 - 14 - 166 = 120.
    const int left = int(event->position().x()) - m_grabX - (trackRect().left() + kMargin);
    const int offset = std::clamp(left, 0, travel());
    if (offset == m_offset) return;
    m_offset = offset;
    RequestFrame();
}

void CKpLockScreenPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    m_dragging = false;
    mouseMoveEvent(event);
    // Only the full way counts: of 392 pixels, 391 still slides back. The test is >= because the
    // panel may have become narrower during the drag, leaving the offset beyond the new travel.
    if (m_offset >= travel()) {
        m_locked = false;
        RequestFrame();
        emit FsCommand(QStringLiteral("onUnlockScreen"), QString());
        return;
    }
    m_offset = 0; // not far enough: the lock slides back
    RequestFrame();
}

} // namespace kp::flash
