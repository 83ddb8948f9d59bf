#include "canvas/window/KpCanvasWidget.h"
#include "platform/ui/KpWindowRegistry.h"
#include "canvas/lesson/KpTemplateActions.h"

#include "canvas/commands/KpCommandSlideTransform.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "canvas/office/KpOfficeDoc.h"
#include "canvas/lesson/KpEffectWindow.h"
#include "interfaces/IKpItemEvents.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpTransform.h"
#include "canvas/window/KpCanvasEditing.h"
#include "canvas/window/KpSlideKeys.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideOverlays.h"
#include "helpers/KpHelperSystem.h"
#include "platform/win/KpClock.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDynamicPropertyChangeEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPointer>
#include <QLineF>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTimerEvent>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcCanvas, "kp.canvas.window", QtWarningMsg)

namespace {

// Pointer messages of the module list.
constexpr UINT kDown = CKpModules::MouseDown;
constexpr UINT kDrag = CKpModules::MouseMove;
constexpr UINT kHover = 512;
constexpr UINT kUp = CKpModules::MouseUp;

// The widest pen a stroke can be drawn with, plus room for round caps and
// smoothing: the repaint strip of a pen move is grown by this much.
constexpr int kStrokeMargin = 40;

} // namespace

std::optional<CKpCanvasWidget::DropTool> CKpCanvasWidget::ToolForDroppedFile(const QString& fileName) {
    static const std::map<QString, DropTool> tools = [] {
        std::map<QString, DropTool> t;
        for (const char* e : {"jpg", "bmp", "jpeg", "emf", "wmf", "tif", "tiff", "png", "gif"}) t[QLatin1String(e)] = {10, 0};
        t[QStringLiteral("swf")] = {11, 38};
        for (const char* e : {"avi", "mpg", "mpeg", "wmv", "asf", "dat", "vob", "mp4", "flv", "rm", "rmvb", "mkv"})
            t[QLatin1String(e)] = {11, 39};
        for (const char* e : {"mp3", "wav", "wma", "mid"}) t[QLatin1String(e)] = {11, 40};
        return t;
    }();
    auto it = tools.find(QFileInfo(fileName).suffix().toLower());
    if (it == tools.end()) return std::nullopt;
    return it->second;
}

CKpCanvasWidget::CKpCanvasWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    m_gestureClock.start();
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar->setObjectName(QStringLiteral("PageScrollH"));
    m_vBar->setObjectName(QStringLiteral("PageScrollV"));
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_laying) layoutView();
        });
    }
    layoutView();
}

// --- the view of the page ---------------------------------------------------------

QRect CKpCanvasWidget::viewport() const {
    QRect r = rect();
    if (m_vBar && m_vBar->isVisibleTo(this)) r.setRight(r.right() - m_vBar->sizeHint().width());
    if (m_hBar && m_hBar->isVisibleTo(this)) r.setBottom(r.bottom() - m_hBar->sizeHint().height());
    return r;
}

QRect CKpCanvasWidget::toWindow(const QRectF& page) const { return m_view.mapRect(page).toAlignedRect(); }

void CKpCanvasWidget::setZoom(double percent) {
    const QRect view = viewport();
    const QPointF centre = toPage(QRectF(view).center());
    m_zoom = percent <= 0 ? 0 : std::clamp(percent, 10.0, 400.0);
    layoutView(centre);
}

void CKpCanvasWidget::layoutView(std::optional<QPointF> keepCentre) {
    if (m_laying) return;
    m_laying = true;
    const QSize page = CKpSlide::ScreenSize();
    const double pw = std::max(1, page.width()), ph = std::max(1, page.height());
    const int barW = m_vBar->sizeHint().width(), barH = m_hBar->sizeHint().height();
    // Which bars the page needs: showing one narrows the room for the other.
    bool needH = false, needV = false;
    double scale = 1;
    for (int pass = 0; pass < 3; ++pass) {
        const double vw = std::max(1, width() - (needV ? barW : 0)), vh = std::max(1, height() - (needH ? barH : 0));
        scale = m_zoom > 0 ? m_zoom / 100 : std::min(vw / pw, vh / ph);
        needH = m_zoom > 0 && pw * scale > vw + 0.5;
        needV = m_zoom > 0 && ph * scale > vh + 0.5;
    }
    m_scale = scale;
    const double vw = std::max(1, width() - (needV ? barW : 0)), vh = std::max(1, height() - (needH ? barH : 0));
    const double sw = pw * scale, sh = ph * scale;
    m_hBar->setVisible(needH);
    m_vBar->setVisible(needV);
    if (needH) {
        m_hBar->setGeometry(0, height() - barH, int(vw), barH);
        m_hBar->setRange(0, int(std::ceil(sw - vw)));
        m_hBar->setPageStep(int(vw));
        m_hBar->setSingleStep(std::max(1, int(vw / 20)));
        if (keepCentre) m_hBar->setValue(int(std::lround(keepCentre->x() * scale - vw / 2)));
    }
    if (needV) {
        m_vBar->setGeometry(width() - barW, 0, barW, int(vh));
        m_vBar->setRange(0, int(std::ceil(sh - vh)));
        m_vBar->setPageStep(int(vh));
        m_vBar->setSingleStep(std::max(1, int(vh / 20)));
        if (keepCentre) m_vBar->setValue(int(std::lround(keepCentre->y() * scale - vh / 2)));
    }
    // A page smaller than the room stands in its middle.
    const double ox = needH ? -m_hBar->value() : (vw - sw) / 2;
    const double oy = needV ? -m_vBar->value() : (vh - sh) / 2;
    m_view = QTransform(scale, 0, 0, scale, ox, oy);
    m_inverse = m_view.inverted();
    setProperty("kpPageTransform", QVariant::fromValue(m_view));
    setProperty("kpZoomPercent", scale * 100);
    if (CKpSlide* slide = activeSlide()) {
        slide->put_NeedUpdateRect(VARIANT_TRUE);
        slide->cache().SetClientSize(page);
    }
    m_laying = false;
    update();
}

void CKpCanvasWidget::reportContentZoom() {
    // The zoom tools zoom the page's content, not the view: the frame shows
    // the two together as the zoom in effect.
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    const double content = slides ? double(slides->contentZoom()) : 1.0;
    if (std::abs(property("kpContentZoom").toDouble() - content) > 1e-6) setProperty("kpContentZoom", content);
}

void CKpCanvasWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutView();
}

void CKpCanvasWidget::hideEvent(QHideEvent* event) {
    // Nothing is advanced that nobody sees; the next paint starts it again.
    stopAnimation();
    QWidget::hideEvent(event);
}

std::optional<double> CKpCanvasWidget::followAnimation(CKpSlide* slide) {
    KpSlideCache& cache = slide->cache();
    const kp::paint::KpBackgroundAnimation* animation = cache.Animation();
    if (!animation || !animation->moving() || !isVisible()) {
        stopAnimation();
        return std::nullopt;
    }
    const uint64_t now = kp::win::currentClock().nanoseconds();
    if (!m_animationTimer.isActive()) {
        m_animationTimer.start(animation->frameInterval(), Qt::PreciseTimer, this);
        m_animationStartNs = now;
        ++m_animationStarts;
    }
    m_animationRect = cache.AnimationRect();
    return now > m_animationStartNs ? double(now - m_animationStartNs) / 1e9 : 0.0;
}

void CKpCanvasWidget::stopAnimation() { m_animationTimer.stop(); }

void CKpCanvasWidget::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls a zoomed page (with Shift across).
    QScrollBar* bar = (event->modifiers() & Qt::ShiftModifier) || !m_vBar->isVisible() ? m_hBar : m_vBar;
    if (!bar->isVisible()) return;
    const int delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
    bar->setValue(bar->value() - delta * bar->singleStep() / 40);
    event->accept();
}

CKpCanvasWidget::~CKpCanvasWidget() {
    if (m_presentation) {
        m_presentation->SetRepaintHandler({});
        m_presentation->SetCanvasOriginProvider({});
        m_presentation->SetPageToScreenProvider({});
        if (CKpOfficeDoc* office = m_presentation->officeDoc()) detachOffice(office);
    }
    detachLivePainter();
}

void CKpCanvasWidget::detachLivePainter() {
    if (!m_livePainter) return;
    if (m_presentation && m_presentation->defaultCreatingPainter() == static_cast<IKpCreatingPainter*>(m_livePainter.get())) {
        m_presentation->SetDefaultCreatingPainter(nullptr);
        m_presentation->SetContactEndedHandler({});
    }
    m_livePainter->SetPresentation(nullptr);
    m_livePainter.reset();
}

void CKpCanvasWidget::setCanvasHandle(LONG handle) {
    if (m_canvasHandle) kp::ui::unregisterWindow(intptr_t(m_canvasHandle), this);
    m_canvasHandle = handle;
    setProperty(kHandleProperty, handle ? QVariant(qlonglong(handle)) : QVariant());
    // Tools of every module find the canvas by its window in the process's table.
    if (handle) kp::ui::registerWindow(intptr_t(handle), this);
}

CKpCanvasWidget* CKpCanvasWidget::FromHandle(LONG handle) {
    auto* canvas = dynamic_cast<CKpCanvasWidget*>(kp::ui::registeredWindow(intptr_t(handle)));
    return canvas && canvas->m_canvasHandle == handle ? canvas : nullptr;
}

void CKpCanvasWidget::setPresentation(CKpPresentation* presentation) {
    if (m_presentation) {
        m_presentation->SetRepaintHandler({});
        m_presentation->SetCanvasOriginProvider({});
        m_presentation->SetPageToScreenProvider({});
        if (CKpOfficeDoc* office = m_presentation->officeDoc()) detachOffice(office);
    }
    detachLivePainter();
    m_presentation = kp::ComPtr<CKpPresentation>(presentation);
    // What the pens are drawing shows on this canvas while it grows.
    if (m_presentation) {
        m_livePainter = CKpCanvasLivePainter::create();
        m_livePainter->SetPresentation(m_presentation.get());
        m_presentation->SetDefaultCreatingPainter(m_livePainter.get());
        QPointer<CKpCanvasWidget> self(this);
        m_presentation->SetContactEndedHandler([self] {
            if (!self || !self->m_livePainter) return;
            self->m_livePainter->EndContact();
            self->update();
        });
    }
    m_pressed = false;
    m_attached = nullptr;
    if (m_presentation) {
        QPointer<CKpCanvasWidget> self(this);
        m_presentation->SetRepaintHandler([self](const QRectF& r, bool now) {
            if (!self) return;
            // An empty rectangle asks for the whole window.
            const QRect area = r.isEmpty() ? self->rect() : self->toWindow(r).adjusted(-2, -2, 2, 2);
            if (now) self->repaint(area);
            else self->update(area);
        });
        // Where the page's corner stands on the screen.
        m_presentation->SetCanvasOriginProvider(
            [self] { return self ? self->mapToGlobal(self->m_view.map(QPointF(0, 0))).toPoint() : QPoint(); });
        m_presentation->SetPageToScreenProvider(
            [self](const QPointF& page) { return self ? self->mapToGlobal(self->m_view.map(page)) : page; });
        if (CKpOfficeDoc* office = m_presentation->officeDoc()) attachOffice(office);
    }
    update();
}

void CKpCanvasWidget::attachOffice(CKpOfficeDoc* office) {
    // The office link probes the desktop under this window and, in mouse
    // mode over a show, lets the mouse through this window to the show.
    QPointer<CKpCanvasWidget> self(this);
    office->SetCanvasRectProvider([self] { return self ? QRect(self->mapToGlobal(QPoint(0, 0)), self->size()) : QRect(); });
    office->SetCanvasVisibleProvider([self] { return self && self->isVisible(); });
    office->SetRootWindow([self] { return self && self->window()->windowHandle() ? uint64_t(self->window()->winId()) : 0u; },
                          [self] { return self ? self->window()->frameGeometry() : QRect(); });
    office->SetInputModeHandler([self](bool mouseMode, uint64_t showWindow) {
        if (!self || !self->window()->windowHandle()) return;
        // An empty input shape on X: the show under the window takes the mouse.
        self->window()->windowHandle()->setFlag(Qt::WindowTransparentForInput, mouseMode && showWindow != 0);
    });
}

void CKpCanvasWidget::detachOffice(CKpOfficeDoc* office) {
    office->SetCanvasRectProvider({});
    office->SetCanvasVisibleProvider({});
    office->SetRootWindow({}, {});
    office->SetInputModeHandler({});
    if (window()->windowHandle()) window()->windowHandle()->setFlag(Qt::WindowTransparentForInput, false);
}

CKpSlide* CKpCanvasWidget::activeSlide() const {
    return m_presentation && m_presentation->slides() ? m_presentation->slides()->activeSlide() : nullptr;
}

void CKpCanvasWidget::attachCache(CKpSlide* slide) {
    KpSlideCache& cache = slide->cache();
    cache.SetClientSize(CKpSlide::ScreenSize());
    if (m_attached == slide) return;
    m_attached = slide;
    // The slide asks for repaints of what changed on it; the slide can
    // outlive the window, so the window is held weakly.
    QPointer<CKpCanvasWidget> self(this);
    cache.SetInvalidateHandler([self](const QRect& r) {
        if (self) self->update(self->toWindow(r).adjusted(-2, -2, 2, 2));
    });
}

void CKpCanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    CKpSlide* slide = activeSlide();
    const QRectF pageRect(QPointF(0, 0), QSizeF(CKpSlide::ScreenSize()));
    // Around the page: the workspace's colour, also in the pixel rows and
    // columns the page's edges only pass through. The page's picture covers
    // an edge pixel only when it reaches the pixel's middle, and the window
    // keeps what it held before (opaque painting): an edge pixel left out
    // here would show the last picture there, black at first and the old
    // page after the canvas grew and shrank back (full screen).
    const QRectF onWindow = m_view.mapRect(pageRect);
    const QRect inside(QPoint(int(std::ceil(onWindow.left())), int(std::ceil(onWindow.top()))),
                       QPoint(int(std::floor(onWindow.right())) - 1, int(std::floor(onWindow.bottom())) - 1));
    const QRegion outside = QRegion(event->rect()) - QRegion(inside);
    for (const QRect& r : outside) painter.fillRect(r, palette().color(QPalette::Mid));
    if (!slide) {
        stopAnimation();
        painter.fillRect(event->rect(), palette().color(QPalette::Mid));
        return;
    }
    attachCache(slide);
    reportContentZoom();
    // The page is painted in its own pixels through the view. Items paint a
    // little outside their boxes (pen width, handles): the area is grown by
    // 10 and kept inside the page.
    painter.setTransform(m_view);
    if (m_scale != 1) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = m_inverse.mapRect(QRectF(event->rect())).adjusted(-10, -10, 10, 10).intersected(pageRect);
    if (area.isEmpty()) return;
    // The slide's picture is copied from its cache; only what was marked
    // dirty is rendered again, so the cost follows the area, not the items.
    // A page whose background animation plays shows its frame of now under
    // the lines and items, which the cache keeps apart for it.
    const std::optional<double> seconds = followAnimation(slide);
    if (seconds) slide->cache().DrawLive(&painter, area, *seconds);
    else slide->cache().Draw(&painter, area);
    if (m_livePainter) m_livePainter->PaintLive(&painter, area);
    if (auto* modules = dynamic_cast<CKpModules*>(m_presentation->modules())) modules->PaintPenState(&painter, area);
    if (m_overlays) m_overlays->PaintOverlay(&painter, area);
    // The frames of the item effects playing now, over everything else.
    CKpEffectWnd::PaintOver(this, &painter, area);
}

void CKpCanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutView();
}

QString CKpCanvasWidget::pointerText(QPointF point, float pressure) const {
    int pen = 0;
    if (m_presentation)
        if (auto* modules = dynamic_cast<CKpModules*>(m_presentation->modules())) pen = modules->currentPen();
    // "%f" of the C locale: the decimal point is always ".".
    return QString::asprintf("%d;%d;%d;%u;%f;%d;", pen, int(point.x()), int(point.y()), kp::win::GetTickCount(),
                             double(pressure), 0);
}

void CKpCanvasWidget::route(UINT message, const QString& text) {
    if (routed) routed(message, text);
    if (!m_presentation) return;
    // The list's answer is not acted upon: it logs and refuses by itself.
    static_cast<IKpMessageMgr*>(m_presentation.get())->MessageRouting(message, text);
    showPenCursor();
}

intptr_t CKpCanvasWidget::penCursor() const {
    auto* modules = m_presentation ? dynamic_cast<CKpModules*>(m_presentation->modules()) : nullptr;
    CKpMultiPen* pen = modules ? modules->pen(modules->currentPen()) : nullptr;
    return pen ? pen->cursor : 0;
}

void CKpCanvasWidget::showPenCursor() {
    // The cursor of the current pen's record, as the tool or the hover over
    // a selection's handles set it.
    const intptr_t handle = penCursor();
    if (handle == m_shownCursor) return;
    m_shownCursor = handle;
    setCursor(kp::canvas::CursorFor(handle));
}

void CKpCanvasWidget::pointerDown(QPointF point, float pressure) {
    if (m_pressed) return;
    kp::canvas::UpdateHoverCursor(m_presentation.get(), toPage(point));
    m_pressed = true;
    m_last = point;
    route(kDown, pointerText(toPage(point), pressure));
    invalidateStroke(point);
}

void CKpCanvasWidget::pointerMove(QPointF point, float pressure) {
    if (!m_pressed) kp::canvas::UpdateHoverCursor(m_presentation.get(), toPage(point));
    route(m_pressed ? kDrag : kHover, pointerText(toPage(point), pressure));
    if (m_pressed) invalidateStroke(point);
}

void CKpCanvasWidget::pointerUp(QPointF point, float pressure) {
    if (!m_pressed) return;
    route(kUp, pointerText(toPage(point), pressure));
    m_pressed = false;
    // The finished stroke can be smoothed into a different shape than the
    // one drawn while writing: the window is painted again.
    update();
}

void CKpCanvasWidget::invalidateStroke(QPointF point) {
    const QRect strip = QRectF(m_last, point).normalized().toAlignedRect().adjusted(-kStrokeMargin, -kStrokeMargin,
                                                                                     kStrokeMargin, kStrokeMargin);
    m_last = point;
    update(strip);
}

void CKpCanvasWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_touchDrives) return;
    pointerDown(event->position());
}

void CKpCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on an item with an editor opens it; any other is a press.
    if (event->button() == Qt::LeftButton && !m_touchDrives && !m_pressed &&
        kp::canvas::EditByDoubleClick(m_presentation.get(), toPage(event->position()))) {
        update();
        return;
    }
    mousePressEvent(event);
}

void CKpCanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_touchDrives) return;
    pointerMove(event->position());
}

void CKpCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        kp::canvas::SelectByRightClick(m_presentation.get(), toPage(event->position()));
        update();
        return;
    }
    if (m_touchDrives) return;
    pointerUp(event->position());
}

void CKpCanvasWidget::tabletEvent(QTabletEvent* event) {
    event->accept();  // no mouse event is made from it
    const float pressure = float(event->pressure());
    switch (event->type()) {
    case QEvent::TabletPress: pointerDown(event->position(), pressure); break;
    case QEvent::TabletMove: pointerMove(event->position(), pressure); break;
    case QEvent::TabletRelease: pointerUp(event->position(), pressure); break;
    default: break;
    }
}

bool CKpCanvasWidget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    case QEvent::DynamicPropertyChange:
        // The frame's zoom commands (0 fits the page).
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kpZoom") {
            bool ok = false;
            const double percent = property("kpZoom").toDouble(&ok);
            if (ok && std::isfinite(percent)) setZoom(percent);
        }
        return QWidget::event(event);
    default: return QWidget::event(event);
    }
}

void CKpCanvasWidget::gesture(QTouchEvent* event) {
    const qint64 now = m_gestureClock.elapsed();
    bool pressed = false;
    if (event->type() == QEvent::TouchCancel) {
        // Every contact ends, listed or not.
        m_contacts.clear();
        m_contactStarts.clear();
    }
    for (const QEventPoint& p : event->points()) {
        if (p.state() == QEventPoint::Released || event->type() == QEvent::TouchCancel) {
            m_contacts.erase(p.id());
            m_contactStarts.erase(p.id());
            continue;
        }
        // The fingers in the page's pixels.
        if (p.state() == QEventPoint::Pressed) {
            m_contactStarts[p.id()] = {now, toPage(p.position())};
            pressed = true;
        }
        m_contacts[p.id()] = toPage(p.position());
    }
    if (m_contacts.size() != 2) {
        endGestures();
        return;
    }
    const QPointF a = m_contacts.begin()->second, b = std::next(m_contacts.begin())->second;
    const double distance = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    if (m_slideGesture) {
        if (distance >= 1) slideGestureStep((a + b) / 2, distance);
        return;
    }
    if (m_gestureTarget) {
        itemGestureStep(distance, angle);
        return;
    }
    // Only two fingers that land together start a gesture; fingers of an
    // ended gesture, or a second writer joining a stroke, do not.
    if (!pressed || !m_gestureContacts.empty()) return;
    for (const auto& [id, at] : m_contacts) {
        const ContactStart& start = m_contactStarts[id];
        if (now - start.ms > kGestureWindowMs || QLineF(start.at, at).length() > kGestureSlop) return;
    }
    CKpSlide* slide = activeSlide();
    if (!slide || !slide->itemList()) return;
    std::vector<int> contacts;
    for (const auto& entry : m_contacts) contacts.push_back(entry.first);
    cancelStrokesOf(contacts);
    m_gestureContacts = contacts;
    if (distance < 1) {
        // No factor or angle comes from a zero distance: the fingers do nothing.
        qCInfo(lcCanvas) << "two-finger gesture with the fingers at one point ignored";
        return;
    }

    // The topmost item meeting a 100 x 100 square around the fingers' centre.
    m_gestureCentre = (a + b) / 2;
    QPainterPath square;
    square.addRect(QRectF(m_gestureCentre - QPointF(50, 50), QSizeF(100, 100)));
    ULONG count = 0;
    slide->itemList()->get_Count(&count);
    for (ULONG i = count; i-- > 0;) {
        kp::ComPtr<IKpPrimitiveItem> item;
        slide->itemList()->Item(KpVariant(int32_t(i)), item.put());
        auto pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL picked = VARIANT_FALSE;
        if (pick && SUCCEEDED(pick->PickByRegion(&square, &picked)) && picked == VARIANT_TRUE &&
            kp::query<IKpTransform>(item.get())) {
            m_gestureTarget = item;
            break;
        }
    }
    if (!m_gestureTarget) {
        // Over no item: the fingers hold the slide.
        m_slideGesture = true;
        m_slideMiddle = m_gestureCentre;
        m_gestureDistance = distance;
        m_slideScale = 1;
        m_slideOffset = {};
        m_slideSteps = 0;
        return;
    }
    m_itemGesture = ItemGesture::Undecided;
    m_gestureBaseDistance = m_gestureDistance = distance;
    m_gestureBaseAngle = m_gestureAngle = angle;
    m_gestureScale = 1;
    m_gestureTurn = 0;
    m_gestureTrack.clear();
    m_gestureStartTime = KpHelperSystem::GetTimeNanoseconds();
}

void CKpCanvasWidget::endGestures() {
    if (m_slideGesture) endSlideGesture();
    if (m_gestureTarget) endItemGesture();
}

void CKpCanvasWidget::cancelStrokesOf(const std::vector<int>& contacts) {
    auto* modules = m_presentation ? dynamic_cast<CKpModules*>(m_presentation->modules()) : nullptr;
    if (!modules) return;
    bool cancelled = false;
    for (int id : contacts) {
        if (id == m_primaryId && m_touchDrives) {
            // The primary contact writes through the pointer path.
            cancelled |= modules->CancelStroke(-1);
            m_pressed = false;
            m_touchDrives = false;
        } else if (id != m_primaryId) {
            cancelled |= modules->CancelStroke(id);
        }
    }
    if (!cancelled) return;
    if (m_livePainter) m_livePainter->EndContact();
    update();
}

namespace {
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
// An angle step brought into (-pi, pi]: the fingers' line crossing the
// horizontal is no full turn.
double wrapped(double turn) { return std::remainder(turn, 2 * M_PI); }
// The first change that decides the gesture: a tenth of the distance, or
// about 8.6 degrees.
constexpr double kZoomStart = 1.1;
constexpr double kTurnStart = 0.15;
} // namespace

void CKpCanvasWidget::invalidateItemArea(const QRectF& area) {
    // Items reach a little beyond their boxes (pen width, handles).
    const QRectF grown = area.adjusted(-24, -24, 24, 24);
    if (CKpSlide* slide = activeSlide()) {
        // The slide's item index keeps the boxes it last read.
        if (m_gestureTarget) slide->cache().itemIndex().UpdateItem(m_gestureTarget.get());
        slide->cache().InvalidateSlideRect(grown, true);
    }
    update(toWindow(grown));
}

void CKpCanvasWidget::itemGestureStep(double distance, double angle) {
    auto transform = kp::query<IKpTransform>(m_gestureTarget.get());
    if (!transform) return;
    const QRectF before = boxOf(m_gestureTarget.get());
    if (m_itemGesture == ItemGesture::Undecided) {
        const double ratio = distance / m_gestureBaseDistance;
        if (distance >= 1 && std::abs(std::log(ratio)) >= std::log(kZoomStart)) {
            // Zoom about the fingers' centre.
            m_itemGesture = ItemGesture::Zoom;
            transform->BeginTransform(scaleTransform, 0);
        } else if (std::abs(wrapped(angle - m_gestureBaseAngle)) >= kTurnStart) {
            // Turn about the item's own centre.
            m_itemGesture = ItemGesture::Rotate;
            m_gestureCentre = before.center();
            transform->BeginTransform(rotateTransform, 0);
        } else {
            return;
        }
    }
    if (m_itemGesture == ItemGesture::Zoom) {
        if (distance < 1) return; // the fingers met: no factor from a zero distance
        const double factor = distance / m_gestureDistance;
        if (std::abs(factor - 1) < 1e-6) return;
        transform->Scale(float(m_gestureCentre.x()), float(m_gestureCentre.y()), float(factor), float(factor), 0);
        m_gestureScale *= factor;
        m_gestureDistance = distance;
        m_gestureTrack.append({float(factor), float(factor), 0, kp::win::GetTickCount()});
    } else {
        const double turn = wrapped(angle - m_gestureAngle);
        if (std::abs(turn) < 1e-6) return;
        transform->Rotate(float(m_gestureCentre.x()), float(m_gestureCentre.y()), float(turn), 0);
        m_gestureTurn += turn;
        m_gestureAngle = angle;
        m_gestureTrack.append({float(turn), 0, 0, kp::win::GetTickCount()});
    }
    // A selection holding the item moves its frame with it.
    if (auto* modules = dynamic_cast<CKpModules*>(m_presentation->modules()))
        for (int i = 0; i < CKpModules::kPenCount; ++i) {
            CKpMultiPen* pen = modules->pen(i);
            VARIANT_BOOL held = VARIANT_FALSE;
            if (pen && pen->selection && SUCCEEDED(pen->selection->IsItemInSelection(m_gestureTarget.get(), &held)) &&
                held)
                pen->selection->OnItemEvent(kp::DISPID_OnItemChanged);
        }
    invalidateItemArea(before.united(boxOf(m_gestureTarget.get())));
}

void CKpCanvasWidget::endItemGesture() {
    const kp::ComPtr<IKpPrimitiveItem> target = std::move(m_gestureTarget);
    const ItemGesture done = std::exchange(m_itemGesture, ItemGesture::Undecided);
    if (done == ItemGesture::Undecided || !target || !m_presentation) return; // nothing changed
    const bool zoom = done == ItemGesture::Zoom;
    if (auto transform = kp::query<IKpTransform>(target.get()))
        transform->EndTransform(zoom ? scaleTransform : rotateTransform, 0);
    if (CKpSlide* slide = activeSlide()) slide->cache().itemIndex().UpdateItem(target.get());
    invalidateItemArea(boxOf(target.get()));
    if (m_gestureTrack.isEmpty()) return;
    // The item shows the result already: the command is filed for undo, redo
    // and the peers without being performed again.
    KpCommandArguments arguments;
    arguments.objects << static_cast<IUnknown*>(target.get());
    const QVariant track = QVariant::fromValue(m_gestureTrack);
    if (zoom)
        arguments.values = {float(m_gestureScale), float(m_gestureScale), m_gestureCentre, track};
    else
        arguments.values = {float(m_gestureTurn), m_gestureCentre, track};
    const QString name = zoom ? QStringLiteral("Item_Scale") : QStringLiteral("Item_Rotate");
    auto* presentation = static_cast<IKpPresentation*>(m_presentation.get());
    kp::ComPtr<IKpCommand> command;
    if (FAILED(CKpCommandsBuffer::MakeCommand(presentation, name, arguments, command.put())) || !command) {
        qCWarning(lcCanvas) << "the item's" << (zoom ? "zoom" : "turn") << "could not be recorded; it cannot be undone";
        return;
    }
    command->put_StartTime(m_gestureStartTime);
    command->put_ExecuteType(cmdExecuteNot);
    presentation->AddCommand(command.get());
}

void CKpCanvasWidget::slideGestureStep(const QPointF& middle, double distance) {
    // One step: the content follows the fingers' middle and is zoomed about
    // it by the change of their distance: x -> f * (x - m0) + m.
    const double f = distance / m_gestureDistance;
    const QPointF d = middle - m_slideMiddle;
    if (std::abs(f - 1) < 1e-9 && d.isNull()) return;
    auto* presentation = static_cast<IKpPresentation*>(m_presentation.get());
    kp::commands::SlideTransform step{float(d.x()), float(d.y()), float(middle.x()), float(middle.y()), float(f),
                                      float(f)};
    kp::commands::TransformSlideContent(presentation, kp::commands::SlideContentIds(presentation), step, false);
    m_slideOffset = f * (m_slideOffset + d - middle) + middle;
    m_slideScale *= f;
    m_slideMiddle = middle;
    m_gestureDistance = distance;
    ++m_slideSteps;
    update();
}

void CKpCanvasWidget::endSlideGesture() {
    m_slideGesture = false;
    if (m_slideSteps == 0 || !m_presentation || m_slideScale <= 0) return;
    // The whole gesture as one translate-and-scale about the origin:
    // x -> s * (x + offset / s). It is on screen already, so the command is
    // only recorded; undo takes it back in one step.
    const double s = m_slideScale;
    const float dx = float(m_slideOffset.x() / s), dy = float(m_slideOffset.y() / s);
    KpTransformTrack track{KpTransformStep{float(s), float(s), 0, kp::win::GetTickCount()}};
    KpCommandArguments arguments{.values = {dx, dy, 0.0f, 0.0f, float(s), float(s), QVariant::fromValue(track)}};
    auto* presentation = static_cast<IKpPresentation*>(m_presentation.get());
    kp::ComPtr<IKpCommand> command;
    if (FAILED(CKpCommandsBuffer::MakeCommand(presentation, QStringLiteral("Slide_Translate_And_Scale"), arguments,
                                              command.put())) ||
        !command) {
        qCWarning(lcCanvas) << "the slide zoom could not be recorded; it cannot be undone";
        return;
    }
    command->put_ExecuteType(cmdExecuteNot);
    presentation->AddCommand(command.get());
}

void CKpCanvasWidget::touch(QTouchEvent* event) {
    gesture(event);
    const auto& points = event->points();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QEventPoint& p = points[i];
        // The first contact down while none is primary becomes the primary one.
        if (p.state() == QEventPoint::Pressed && m_primaryId < 0) m_primaryId = p.id();
        const bool primary = p.id() == m_primaryId;
        int flags = 0;
        UINT message = 0;
        switch (p.state()) {
        case QEventPoint::Pressed: flags = 2; message = CKpModules::TouchDown; break;
        case QEventPoint::Updated: flags = 1; message = CKpModules::TouchMove; break;
        case QEventPoint::Released: flags = 4; message = CKpModules::TouchUp; break;
        default: continue;
        }
        if (event->type() == QEvent::TouchCancel) { flags = 4; message = CKpModules::TouchUp; }
        const QPointF at = p.position();
        // A gesture's contacts write nothing until they lift.
        if (const auto held = std::find(m_gestureContacts.begin(), m_gestureContacts.end(), p.id());
            held != m_gestureContacts.end()) {
            if (message == CKpModules::TouchUp) {
                m_gestureContacts.erase(held);
                if (primary) m_primaryId = -1;
            }
            continue;
        }
        if (primary) {
            // The primary contact drives the pointer path itself.
            if (message == CKpModules::TouchDown && !m_pressed) {
                m_touchDrives = true;
                pointerDown(at);
            } else if (message == CKpModules::TouchMove && m_touchDrives) {
                pointerMove(at);
            } else if (message == CKpModules::TouchUp && m_touchDrives) {
                pointerUp(at);
                m_touchDrives = false;
            }
            if (message == CKpModules::TouchUp) m_primaryId = -1;
        }
        const QPointF onPage = toPage(at);
        route(message, QString::asprintf("%d;%d;%d;%u;%f;%d;%d;%d;%d;", primary ? 1 : 0, int(onPage.x()), int(onPage.y()),
                                         kp::win::GetTickCount(), -0.5, 0, int(p.id()), flags, primary ? 1 : 0));
    }
    // A cancelled touch may not list every contact it ends: the primary
    // contact's stroke ends where it was, and a gesture's contact that is
    // gone no longer holds the next gesture back.
    if (event->type() == QEvent::TouchCancel) {
        if (m_touchDrives) pointerUp(m_last);
        m_touchDrives = false;
        m_primaryId = -1;
    }
    std::erase_if(m_gestureContacts, [&](int id) { return !m_contacts.count(id); });
}

void CKpCanvasWidget::keyPressEvent(QKeyEvent* event) {
    keyCommand(event);
    setFocus();
    event->accept();
}

bool CKpCanvasWidget::keyCommand(QKeyEvent* event) {
    if (!m_presentation || !m_presentation->slides()) return false;
    // While the document is shared over the network its keys are off.
    VARIANT_BOOL shared = VARIANT_FALSE;
    if (SUCCEEDED(m_presentation->HasNetworkSink(&shared)) && shared) return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    HRESULT hr = S_FALSE;
    if (ctrl && event->key() == Qt::Key_Z) hr = m_presentation->UndoCommand();
    else if (ctrl && event->key() == Qt::Key_Y) hr = m_presentation->RedoCommand();
    else if ((hr = kp::canvas::EditingKey(m_presentation.get(), *event, m_inverse.mapRect(QRectF(viewport())))) != S_FALSE) {
        // an editing key: the command repaints what it changed
    } else if ((hr = kp::canvas::NavigateSlides(m_presentation->slides(), *event)) == S_FALSE) {
        return false;
    }
    update();
    return hr == S_OK;
}

bool CKpCanvasWidget::dropFiles(const QStringList& files, const QPoint& at) {
    if (files.size() != 1) {
        qCInfo(lcCanvas) << "drop of" << files.size() << "files ignored: only one file is placed at a time";
        return false;
    }
    if (kp::lesson::IsTemplateFile(files.front())) {
        const bool applied = m_presentation && SUCCEEDED(kp::lesson::ApplyDroppedTemplate(
                                                   m_presentation.get(), files.front(), toPage(at),
                                                   m_inverse.mapRect(QRectF(viewport())).intersected(
                                                       QRectF(QPointF(0, 0), QSizeF(CKpSlide::ScreenSize())))));
        update();
        return applied;
    }
    const std::optional<DropTool> tool = ToolForDroppedFile(files.front());
    if (!tool) {
        qCInfo(lcCanvas) << "dropped file of an unknown kind ignored:" << QFileInfo(files.front()).fileName();
        return false;
    }
    if (!m_presentation || !m_presentation->modules()) return false;
    m_presentation->modules()->ProcessSwitchModule(tool->module, tool->branch, KpVariant(files.front()), -1);
    pointerDown(at);
    pointerUp(at);
    return true;
}

void CKpCanvasWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKpCanvasWidget::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (dropFiles(files, event->position().toPoint())) event->acceptProposedAction();
}

void CKpCanvasWidget::startCanvasTimer(int id, int milliseconds) { m_timers[id].start(milliseconds, this); }

void CKpCanvasWidget::stopCanvasTimer(int id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end()) it->second.stop();
}

void CKpCanvasWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_animationTimer.timerId()) {
        // The next frame: the animation's area is painted again (the paint
        // stops the timer when the page no longer has a moving animation).
        ++m_animationFrames;
        update(toWindow(m_animationRect).adjusted(-1, -1, 1, 1) & rect());
        return;
    }
    for (auto& [id, timer] : m_timers) {
        if (timer.timerId() != event->timerId()) continue;
        if (id == 1 && m_presentation) m_presentation->ProcessNetCommands();
        return;
    }
    QWidget::timerEvent(event);
}

void CKpCanvasWidget::queuePenHookEvent(int event, QPoint screen) {
    if (event == 1003) {
        // A move already waiting is replaced: the burst costs one move.
        const bool waiting = m_pendingHookMove.has_value();
        m_pendingHookMove = screen;
        if (waiting) return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, event, screen] {
            QPoint at = screen;
            if (event == 1003) {
                if (!m_pendingHookMove) return;
                at = *m_pendingHookMove;
                m_pendingHookMove.reset();
            }
            const QPointF client = mapFromGlobal(QPointF(at));
            switch (event) {
            case 1000: activateWindow(); setFocus(); break;
            case 1001: raise(); pointerDown(client); break;
            case 1002: pointerUp(client); break;
            case 1003: pointerMove(client); break;
            default: break;
            }
        },
        Qt::QueuedConnection);
}
