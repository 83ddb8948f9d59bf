/*
 * Draws the state of two pens over a canvas and watches canvases and floating toolbars for
 * resizing, through event filters rather than subclasses. The value given to setPenState gates the
 * strip: while it is not 0, each paint asks the stored source for fresh boxes, so pen data is not
 * kept between paints, and a strip without a source draws nothing. penStateBoxesOf fills the boxes
 * and paintPenStateStrip draws them. The strip and both proxies are children of the widget they
 * watch, and their lookup functions return an existing child before making another.
 */
#include "frame/window/KpPenStateStrip.h"

#include "frame/commands/BuiltinCommands.h"
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/com/KpUnknown.h"

#include <algorithm>

#include <QEvent>
#include <QToolBar>
#include <QFont>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace kp::frame {

// The branch matters only for modules 9 and 16, where an unlisted branch gives 0 just as an
// unknown module does: module 16 with branch 2 gives the zoom-out command, with branch 0 nothing.
int32_t penStateIconCommand(uint32_t module, uint32_t branch) {
    switch (module) {
    case 1: return cmd::ID_ITEM_STROKE_SMOOTH;
    case 2: case 8: case 10: case 11: case 12: case 13: return cmd::ID_ITEM_STROKE_BRUSH;
    case 3: return cmd::ID_ITEM_STROKE_LASER;
    case 4: return 37377; // the tool of module 4 (no named command)
    case 5: return cmd::ID_ITEM_STROKE_FLUORESCENT;
    case 6: return cmd::ID_ITEM_SELECT;
    case 7: return cmd::IDR_ERASE_TOOLS;
    case 9: return branch == 0 ? cmd::ID_ITEM_TEXT_KEYBOARD : branch == 1 ? cmd::ID_TOOL_HANDWRITINGRECO : 0;
    case 14: return cmd::ID_ITEM_EXTERNALLINK;
    case 15: return cmd::ID_ITEM_GEOMETRY_FREEHAND;
    case 16: return branch == 1 ? cmd::ID_SLIDE_TRANSFORMER_ROVE : branch == 2 ? cmd::ID_SLIDE_TRANSFORMER_ZOOMOUT : branch == 3 ? cmd::ID_SLIDE_TRANSFORMER_ZOOMIN : 0;
    case 24: return cmd::ID_ITEM_GEOMETRY_GESTURE;
    case 25: return cmd::ID_ITEM_STROKE_TEXTURE;
    case 30: return 14799; // the tool of module 30 (no named command)
    default: return 0;
    }
}

QString penWidthText(float width) {
    // Only a NaN differs from itself.
    if (!(width == width)) return QStringLiteral("?"); // not a number
    // 2.50 loses one zero and becomes 2.5. 10.00 shrinks to "10." and then "10", where the test
    // for a point ends the loop and so saves the zero of the ten.
    QString text = QString::number(double(width), 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.'))) text.chop(1);
    // A tiny negative width such as -0.001 is formatted as -0.00 and trimmed to -0.
    return text == u"-0" ? QStringLiteral("0") : text;
}

namespace {
void paintBox(QPainter& painter, const QRect& box, const PenStateBox& pen) {
    const QColor colour = QColor::fromRgba(pen.argb);
    // Text in opaque black would vanish on the black box, so that one colour swaps the background.
    painter.fillRect(box, pen.argb == 0xFF000000u ? Qt::white : Qt::black);
    QFont font(QStringLiteral("Arial"));
    // The size falls from 20 in steps of 2 and stops at 6, where the text is drawn even if it is
    // still too wide.
    font.setPixelSize(20);
    const QString text = penWidthText(pen.width);
    // Shrink the text until it fits the box.
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > box.width()) font.setPixelSize(font.pixelSize() - 2);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}
} // namespace

void paintPenStateStrip(QPainter& painter, int width, const PenStateBox& first, const PenStateBox& second) {
    const int s = kPenStateStripHeight;
    QRect box(0, 0, s, s);
    if (!first.icon.isNull()) {
        // The target rectangle stretches the 16-pixel picture from penStateBoxesOf to the full 32
        // pixels.
        painter.drawImage(QRect(0, 0, s, s), first.icon);
        box.moveLeft(s + 2);
    }
    paintBox(painter, box, first);
    // On a canvas 800 pixels wide this box starts at x 768 and the picture at 734. Unlike the
    // first pen's box, it does not move when there is no picture.
    const QRect right(width - s, 0, s, s);
    paintBox(painter, right, second);
    if (!second.icon.isNull()) painter.drawImage(QRect(right.left() - 2 - s, 0, s, s), second.icon);
}

bool penStateBoxesOf(IKpPresentation* presentation, PenStateBox* first, PenStateBox* second) {
    if (!presentation) return false;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> active;
    // The active slide is only a condition here; the pens themselves are read from the module
    // list.
    if (FAILED(presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(active.put())) || !active)
        return false;
    kp::ComPtr<IKpModules> modules;
    if (FAILED(presentation->get_Modules(modules.put())) || !modules) return false;
    PenStateBox* boxes[2] = {first, second};
    for (int pen = 0; pen < 2; ++pen) {
        kp::ComPtr<IKpRenderProperty> property;
        // A failure on pen 1 comes after pen 0's box was already written, so the boxes count only
        // when the result is true. paintEvent draws neither on false.
        if (FAILED(modules->GetPenRenderProperty(pen, property.put())) || !property) return false;
        PenStateBox box;
        property->GetWidth(&box.width);
        ULONG colour = 0xFF000000;
        property->GetDrawColor(&colour);
        box.argb = uint32_t(colour);
        // The tool of the same pen as the width (a pen shows what it draws with).
        ULONG module = 0, branch = 0;
        // When the tool can't be read, or its command has no 16-pixel picture, the icon stays null
        // and the pen still counts as read.
        if (SUCCEEDED(modules->GetPenModuleID(pen, &module, &branch)))
            if (const int32_t command = penStateIconCommand(module, branch); command && hasCommandPicture(command, 16))
                box.icon = frameCommandIcon(command, 16).pixmap(16, 16).toImage();
        // Either pointer may be null; that pen must still be readable for the result to be true.
        if (boxes[pen]) *boxes[pen] = box;
    }
    return true;
}

PenStateStrip* PenStateStrip::of(QWidget* canvas, bool create) {
    if (!canvas) return nullptr;
    // The search needs the object name set in the constructor, and it looks at direct children
    // only, so the strip of a canvas nested in this one is not taken for its own.
    if (auto* strip = canvas->findChild<PenStateStrip*>(QStringLiteral("PenStateStrip"), Qt::FindDirectChildrenOnly)) return strip;
    return create ? new PenStateStrip(canvas) : nullptr;
}

PenStateStrip::PenStateStrip(QWidget* canvas) : QWidget(canvas) {
    setObjectName(QStringLiteral("PenStateStrip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a filled background the canvas stays visible between the two ends of the strip.
    setAttribute(Qt::WA_NoSystemBackground);
    canvas->installEventFilter(this);
    follow();
    // Hidden explicitly, because a child that was not would appear together with its canvas before
    // setPenState asks for it.
    hide();
}

void PenStateStrip::setPresentation(IKpPresentation* presentation) {
    // Only the bare pointer is captured, so the presentation must live as long as the strip may
    // paint, or be replaced by another call first.
    setSource([presentation](PenStateBox* first, PenStateBox* second) { return penStateBoxesOf(presentation, first, second); });
}

void PenStateStrip::follow() {
    if (QWidget* canvas = parentWidget()) setGeometry(0, 0, canvas->width(), kPenStateStripHeight);
}

void PenStateStrip::setPenState(int64_t value) {
    m_value = value;
    follow();
    // On a strip already shown this changes nothing, so going from 1 to 2 relies on the raise and
    // update below.
    setVisible(value != 0);
    if (value != 0) {
        raise();
        update();
    }
}

bool PenStateStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        // A new child of the canvas lies above the strip. It is still being set up when ChildAdded
        // arrives, so the raise waits for the event loop; with the strip as the timer's context it
        // is dropped if the strip dies first.
        if (event->type() == QEvent::Resize) follow();
        else if (event->type() == QEvent::MouseButtonRelease && m_value != 0) update();
        else if (event->type() == QEvent::ChildAdded && m_value != 0) QTimer::singleShot(0, this, [this] { raise(); });
    }
    return false;
}

void PenStateStrip::paintEvent(QPaintEvent*) {
    if (m_value == 0) return;
    PenStateBox first, second;
    if (!m_source || !m_source(&first, &second)) return;
    // Counts only the paints that had pens to draw.
    ++m_paints;
    QPainter painter(this);
    paintPenStateStrip(painter, width(), first, second);
}

CanvasResizeProxy* CanvasResizeProxy::attach(QWidget* canvas) {
    if (!canvas) return nullptr;
    // The empty name matches any child, so the type alone picks out the proxy.
    if (auto* proxy = canvas->findChild<CanvasResizeProxy*>(QString(), Qt::FindDirectChildrenOnly)) return proxy;
    return new CanvasResizeProxy(canvas);
}

CanvasResizeProxy::CanvasResizeProxy(QWidget* canvas) : QObject(canvas) { canvas->installEventFilter(this); }

bool CanvasResizeProxy::eventFilter(QObject* watched, QEvent* event) {
    // The release stands for the end of a resize without comparing sizes, so a plain click on a
    // resizable canvas gives the signal too.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* canvas = qobject_cast<QWidget*>(watched);
        // A window that can be resized: its size is not fixed.
        if (canvas && canvas->minimumSize() != canvas->maximumSize())
            QMetaObject::invokeMethod(this, &CanvasResizeProxy::resizeEnded, Qt::QueuedConnection);
    }
    return false;
}

ToolbarResizeProxy* ToolbarResizeProxy::attach(QToolBar* bar) {
    if (!bar) return nullptr;
    if (auto* proxy = bar->findChild<ToolbarResizeProxy*>(QString(), Qt::FindDirectChildrenOnly)) return proxy;
    return new ToolbarResizeProxy(bar);
}

ToolbarResizeProxy::ToolbarResizeProxy(QToolBar* bar) : QObject(bar), m_bar(bar) {
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering over the grip.
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
}

bool ToolbarResizeProxy::onGrip(const QPoint& point) const {
    // On a floating bar 100 pixels high the grip is rows 94 to 99.
    return m_bar && m_bar->isWindow() && point.x() >= 0 && point.x() < m_bar->width() &&
           point.y() >= m_bar->height() - kGrip && point.y() < m_bar->height();
}

bool ToolbarResizeProxy::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_bar) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !onGrip(e->position().toPoint())) return false;
        m_dragging = true;
        m_startY = qRound(e->globalPosition().y());
        m_startHeight = m_bar->height();
        // Taking the press keeps the toolbar from acting on it as well.
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            // Height only: the width stays whatever the corner's x does.
            const int floor = std::max(m_bar->minimumSizeHint().height(), m_bar->minimumHeight());
            // Measured from the press, not from the last move, so rounding does not add up: a bar
            // 60 high pressed at y 500 and dragged to 530 becomes 90.
            const int height = std::max(floor, m_startHeight + qRound(e->globalPosition().y()) - m_startY);
            // The maximum is applied last, so it wins over the floor if the two conflict.
            m_bar->resize(m_bar->width(), std::min(height, m_bar->maximumHeight()));
            return true;
        }
        const bool grip = onGrip(e->position().toPoint());
        if (grip && !m_cursorSet) m_bar->setCursor(Qt::SizeVerCursor);
        else if (!grip && m_cursorSet) m_bar->unsetCursor();
        m_cursorSet = grip;
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Another button released during the drag passes on to the bar and does not end the drag.
        if (!m_dragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        m_dragging = false;
        return true;
    case QEvent::Leave:
        if (m_cursorSet && !m_dragging) m_bar->unsetCursor();
        // The pointer may leave the bar in mid-drag; the resize cursor and its flag then stay.
        m_cursorSet = m_cursorSet && m_dragging;
        return false;
    default:
        return false;
    }
}

// "3;7" gives 3, and empty text or a word gives 0. Twenty nines overflow 64 bits and give 1, since
// callers need to tell such a number from 0.
int64_t penStateValueOf(const QString& parameter) {
    const QString first = parameter.section(u';', 0, 0).trimmed();
    bool ok = false;
    const qlonglong value = first.toLongLong(&ok);
    if (ok) return value;
    // A number too long for 64 bits is still a number that is not 0.
    if (!first.isEmpty() && first.size() < 4096 && std::all_of(first.begin(), first.end(), [](QChar c) { return c.isDigit(); }))
        return first.count(u'0') == first.size() ? 0 : 1;
    return 0;
}

} // namespace kp::frame
