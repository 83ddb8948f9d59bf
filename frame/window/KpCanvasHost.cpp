/*
 * Gives the frame a widget showing a document's slides, from one of two sources.
 * makeCanvasControlView builds a view around the external canvas control, which brings its own
 * presentation. makeCanvasView takes a presentation from the caller, asks the installed maker
 * first and falls back to KpSlideView, which paints a plain page. The maker sits in one
 * process-wide slot, so it has to be installed before the views that should use it are made. A
 * view is taken down through dispose, whose order of release matters for the control.
 */
#include "frame/window/KpCanvasHost.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IATLCanvasWindow.h"

#include "interfaces/IKpSlides.h"
#include "platform/com/KpUnknown.h"
#include "platform/win/KpWindowMessages.h"

#include <QPainter>
#include <QPointer>

namespace kp::frame {
namespace {
// The slot is a local static, built on first use, so a maker can be installed even during start-up
// of other static objects.
CanvasViewMaker& makerSlot() {
    static CanvasViewMaker maker;
    return maker;
}
} // namespace

void setCanvasViewMaker(CanvasViewMaker maker) { makerSlot() = std::move(maker); }
bool hasCanvasViewMaker() { return bool(makerSlot()); }

namespace {
// Holds the control for as long as the workspace shows its widget. The
// control lets go of its widget first, then the widget goes.
class KpCanvasControlView : public KpCanvasView {
public:
    // Takes over both references by move. The two widgets stay plain pointers here and are deleted
    // in dispose.
    KpCanvasControlView(kp::ComPtr<IATLCanvasWindow> control, kp::ComPtr<IKpPresentation> presentation,
                        QWidget* widget, QWidget* thumbnails)
        : m_control(std::move(control)), m_presentation(std::move(presentation)), m_widget(widget),
          m_thumbnails(thumbnails) {
        // The canvas gets a window of the frame's own, so that board devices
        // and the frame's pen routing find it; the presentation knows it by
        // its number within this process (the handle less the process part).
        m_window = kp::win::CreateMessageWindow(QStringLiteral("KpCanvasWindow"), QString(),
                                                [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        // The mask keeps the low 31 bits, so the number never turns negative as a LONG: a handle
        // ending in 0x80000010 is passed as 0x10.
        if (m_window) m_control->put_CanvasWnd(LONG(reinterpret_cast<uintptr_t>(m_window) & 0x7FFFFFFFu));
        else qWarning("the canvas window could not be made; board pens will not reach this canvas");
    }
    QWidget* widget() override { return m_widget; }
    IKpPresentation* presentation() const override { return m_presentation.get(); }
    void refresh() override { m_widget->update(); }
    QWidget* thumbnails() override { return m_thumbnails; }
    // Ends with delete this, so the view must live on the heap and may not be touched afterwards.
    // The widget pointers are copied first, and the thumbnails through a QPointer: if the strip
    // died with its pane or with the widget, the second delete gets null.
    void dispose() override {
        QWidget* widget = m_widget;
        QPointer<QWidget> thumbnails = m_thumbnails;
        if (m_window) {
            // The control forgets the window before it is destroyed, so it is never left with the
            // number of a dead window.
            m_control->put_CanvasWnd(0);
            kp::win::DestroyWindow(m_window);
        }
        m_control.reset();
        m_presentation.reset();
        delete widget;
        delete thumbnails.data();
        delete this;
    }

private:
    kp::ComPtr<IATLCanvasWindow> m_control;
    kp::ComPtr<IKpPresentation> m_presentation;
    // Not guarded like the strip: dispose must run before a parent deletes this widget, or it
    // would be deleted twice.
    QWidget* m_widget;
    QPointer<QWidget> m_thumbnails; // the slide pane may hold it
    HWND m_window = nullptr;
};
} // namespace

// Returns null at the first step that fails; the references gathered so far are released by their
// ComPtr.
KpCanvasView* makeCanvasControlView(QWidget* parent) {
    kp::ComPtr<IUnknown> object;
    if (KpHelperSystem::CreateObjectFromModule(QStringLiteral("Slatewell.dll"), QStringLiteral("Slatewell.ATLCanvasWindow"),
                                               object.put()) != S_OK ||
        !object) {
        qWarning("the canvas window control cannot be made; the page is shown without a canvas");
        return nullptr;
    }
    kp::ComPtr<IATLCanvasWindow> control;
    if (FAILED(object->QueryInterface(kp::iidOf<IATLCanvasWindow>(), reinterpret_cast<void**>(control.put()))) ||
        !control)
        return nullptr;
    kp::ComPtr<IKpPresentation> presentation;
    QWidget* widget = nullptr;
    if (FAILED(control->get_Presentation(presentation.put())) || !presentation ||
        FAILED(control->get_CanvasWidget(&widget)) || !widget)
        return nullptr;
    widget->setParent(parent);
    widget->setObjectName(QStringLiteral("CanvasWindow"));
    QWidget* thumbnails = nullptr;
    // The strip is optional: without it the view is still made, and thumbnails() answers null.
    if (FAILED(control->get_ThumbnailWidget(&thumbnails))) thumbnails = nullptr;
    // An explicitly hidden child stays hidden when its parent is shown, so the strip does not
    // appear over the workspace.
    if (thumbnails) thumbnails->setParent(parent), thumbnails->hide();
    return new KpCanvasControlView(std::move(control), std::move(presentation), widget, thumbnails);
}

KpCanvasView* makeCanvasView(IKpPresentation* presentation, QWidget* parent) {
    if (makerSlot()) {
        // A maker may decline by returning null; the slide view then takes its place, so the
        // caller gets a view either way.
        if (KpCanvasView* view = makerSlot()(presentation, parent)) return view;
    }
    return new KpSlideView(presentation, parent);
}

KpSlideView::KpSlideView(IKpPresentation* presentation, QWidget* parent) : QWidget(parent), m_presentation(presentation) {
    // Balanced by the Release in the destructor; both accept a view without a presentation.
    if (m_presentation) m_presentation->AddRef();
    setObjectName(QStringLiteral("CanvasWindow"));
    setMinimumSize(160, 120);
    setAutoFillBackground(false);
}

KpSlideView::~KpSlideView() {
    if (m_presentation) m_presentation->Release();
}

// Fits the width first, then the height if the page would be too tall. A 424 x 224 view leaves 400
// x 200: height 300 does not fit, so the page becomes 266 x 200. Views of 24 pixels or less in
// either direction give an empty rectangle.
QRect KpSlideView::pageRect() const {
    const QRect area = rect().adjusted(12, 12, -12, -12);
    if (area.width() <= 0 || area.height() <= 0) return {};
    int w = area.width();
    int h = w * 3 / 4;
    if (h > area.height()) {
        h = area.height();
        w = h * 4 / 3;
    }
    return QRect(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

void KpSlideView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x5a, 0x63, 0x70));
    const QRect page = pageRect();
    if (page.isEmpty()) return;
    // The shadow goes first so that the page covers all but its right and bottom edge.
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(page, Qt::white);
    LONG count = 0;
    int32_t active = -1;
    kp::ComPtr<IKpSlides> slides;
    if (m_presentation && SUCCEEDED(m_presentation->get_Slides(slides.put())) && slides) {
        slides->get_SlideCount(&count);
        slides->get_ShowSlideID(&active);
    }
    if (count > 0) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        p.setFont(f);
        p.setPen(QColor(0x88, 0x88, 0x88));
        // The active index counts from 0: index 2 of 5 slides reads "3 / 5". A negative index,
        // none known, is shown as slide 1.
        p.drawText(page.adjusted(8, 4, -8, -4), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("%1 / %2").arg(active >= 0 ? active + 1 : 1).arg(count));
    }
}

} // namespace kp::frame
