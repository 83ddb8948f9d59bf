/*
 * Draws a flat button that shows an edge only while hovered or pressed, and that can also act as a
 * two-state check box. PreSubclassWindow picks the mode from style bits, and m_checkBox then
 * steers clicking, checking and painting. Mouse moves turn the hover flag on; leaving, losing
 * focus, being disabled or window deactivation turn it off through hoverOff. The setters and
 * handlers only change state and ask for a repaint, and paintEvent works out the look from that
 * state.
 */
#include "frame/young/StyleButton.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace kp::young {

CStyleButton::CStyleButton(QWidget* parent) : QAbstractButton(parent) {
    // Face and text colours are copied once here, so a later palette change does not alter them;
    // the edge and disabled-text colours are read from the palette at each paint.
    m_face = palette().color(QPalette::Button);
    m_text = palette().color(QPalette::ButtonText);
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // A check box keeps its own state: it turns on every click, before the
    // owner sees the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Qt calls slots in the order they were connected, so this one, connected in the
        // constructor, runs before the owner's, and GetCheck there already gives the new state.
        setFocus(Qt::MouseFocusReason);
        if (m_checkBox) {
            m_check = m_check ? 0 : 1;
            update();
        }
    });
}

void CStyleButton::PreSubclassWindow(int style) {
    m_type = style & kTypeMask;
    // The flag is only ever turned on here: a later call without the check-box bit leaves a check
    // box as it is.
    if (style & kStyleCheckBox) m_checkBox = true;
    if (m_type == kTypeDefaultPush) {
        m_default = true;
        m_type = 0;
    }
    update();
}

// Returns 0 on success, 5 for a null icon or when neither side is positive, and 1 when no picture
// could be made. On failure the earlier icon stays.
int CStyleButton::SetIcon(const QIcon& icon, int width, int height) {
    if (icon.isNull() || (width <= 0 && height <= 0)) return 5;
    const QSize wanted(std::max(width, 1), std::max(height, 1));
    QPixmap picture = icon.pixmap(wanted);
    if (picture.isNull()) return 1;
    // An icon without a picture of the wanted size is drawn at that size all
    // the same.
    if (picture.deviceIndependentSize().toSize() != wanted)
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) return 1;
    picture.setDevicePixelRatio(1);
    m_icon = picture;
    updateGeometry();
    update();
    return 0;
}

int CStyleButton::SetBackgroundColor(const QColor& colour) {
    m_face = colour;
    update();
    return 0;
}

void CStyleButton::SetTooltipText(const QString& text) {
    // A null string leaves the present tooltip alone, while an empty but non-null one clears it.
    if (text.isNull()) return;
    setToolTip(text);
}

void CStyleButton::SetCheck(int state) {
    if (!m_checkBox) return;
    // States 1 and 2 both count as checked and anything else as unchecked, so GetCheck gives 1
    // after SetCheck(2).
    m_check = state == 1 || state == 2 ? 1 : 0;
    update();
}

int CStyleButton::GetCheck() const {
    return m_checkBox ? m_check : 0;
}

bool CStyleButton::drawnPressed() const {
    // A check box looks pressed while checked as well as while held; a push button only while
    // held.
    return m_checkBox ? (isDown() || m_check) : isDown();
}

QRect CStyleButton::iconRect() const {
    if (m_icon.isNull()) return QRect();
    const QSize size = m_icon.size();
    // Without a caption the icon is centred: 24 pixels wide in a 100-pixel button, it starts at x
    // = 38. With a caption it sits 3 pixels from the left.
    QPoint at(text().isEmpty() ? (width() - size.width()) / 2 : 3, (height() - size.height()) / 2);
    // Moves with the caption, which paintEvent shifts by the same pixel for a pressed push button.
    if (isDown() && !m_checkBox) at += QPoint(1, 1);
    return QRect(at, size);
}

QSize CStyleButton::sizeHint() const {
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const int iconWidth = m_icon.isNull() ? 0 : m_icon.width() + 3;
    const int iconHeight = m_icon.isNull() ? 0 : m_icon.height();
    // For a 24 by 24 icon and a 40 by 16 caption this gives 24 + 3 + 40 + 16 = 83 wide and 24 + 10
    // = 34 high.
    return QSize(iconWidth + textSize.width() + 16, std::max(iconHeight, textSize.height()) + 10);
}

void CStyleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect item = rect();
    const bool pressed = drawnPressed();
    const bool disabled = !isEnabled();
    p.fillRect(item, m_face);
    if (pressed || m_hover) {
        // Pressed: dark top-left, light bottom-right; raised the reverse.
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const QColor topLeft = pressed ? shadow : light;
        const QColor bottomRight = pressed ? light : shadow;
        p.setPen(topLeft);
        p.drawLine(item.topLeft(), item.topRight());
        p.drawLine(item.topLeft(), item.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(item.bottomLeft(), item.bottomRight());
        p.drawLine(item.topRight(), item.bottomRight());
    }
    QRect caption = item;
    if (!m_icon.isNull()) {
        const QRect icon = iconRect();
        // Keeps the caption clear of the icon: a 24-pixel icon covers x 3 to 26, and the caption
        // area starts at 27.
        if (!text().isEmpty()) caption.setLeft(caption.left() + m_icon.width() + 3);
        p.drawPixmap(icon.topLeft(), disabled ? QIcon(m_icon).pixmap(m_icon.size(), QIcon::Disabled) : m_icon);
    }
    if (text().isEmpty()) return;
    if (pressed && !m_checkBox) caption.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (disabled) {
        p.setPen(palette().color(QPalette::Light));
        // The light copy, one pixel down and right, must be drawn first so that the dark text lies
        // over it and looks engraved.
        p.drawText(caption.translated(1, 1), flags, text());
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(caption, flags, text());
    } else {
        p.setPen(m_text);
        p.drawText(caption, flags, text());
    }
}

void CStyleButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    // While a button is held over a push button the edge stays as it is.
    if ((event->buttons() & (Qt::LeftButton | Qt::RightButton)) && !m_checkBox) return;
    // Qt keeps sending moves to a widget while a button is held on it, even with the cursor
    // outside, so the position has to be tested.
    const bool over = rect().contains(event->position().toPoint());
    if (over && !m_hover) {
        m_hover = true;
        update();
    } else if (!over && m_hover) {
        hoverOff();
    }
}

void CStyleButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click counts as a press.
    mousePressEvent(event);
}

void CStyleButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hoverOff();
}

void CStyleButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    hoverOff();
}

void CStyleButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button hands the focus on.
        if (hasFocus()) focusNextChild();
        hoverOff();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        hoverOff();
    }
}

void CStyleButton::hoverOff() {
    // Lets every handler call this freely: without a hover there is no needless repaint.
    if (!m_hover) return;
    m_hover = false;
    update();
}

} // namespace kp::young
