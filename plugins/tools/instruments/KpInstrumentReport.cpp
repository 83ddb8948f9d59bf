/*
 * Turns a finished line, arc, sector, circle or angle into an item on the slide under an
 * instrument, and sends shape records to a window of this process. Both adding functions first
 * resolve the parent window to a target slide, then map screen pixels to page coordinates, choose
 * a render property from the slide's colour and add the item. They hold no state between calls, so
 * the slide, canvas rectangle and view transform are looked up afresh each time.
 */
#include "plugins/tools/instruments/KpInstrumentReport.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpMath2DShapes.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QLoggingCategory>
#include <QVariant>
#include <QWidget>

#include <cmath>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(gizmarkLog)

namespace kp::gizmark {

// All or nothing for what an item needs: a missing presentation, slide, canvas rectangle or item
// collection gives nullopt. The root window, view transform and slide colour have fallbacks
// instead.
std::optional<TargetSlide> FindTargetSlide(LONG parentWindow) {
    IKpApplication* application = moduleApplication().get();
    if (!application) return std::nullopt;
    TargetSlide target;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(application->get_Presentation(target.presentation.put())) || !target.presentation) return std::nullopt;
    if (FAILED(application->get_MainFrame(frame.put())) || !frame) return std::nullopt;
    LONG root = 0;
    if (FAILED(target.presentation->get_RootWnd(&root))) root = 0;
    // A failed root lookup counts as 0, so a nonzero parent window then leads to the aid
    // presentation.
    if (root != parentWindow) {
        // Over another window: the aid presentation's slide.
        target.presentation.reset();
        if (FAILED(frame->GetAidPresentation(target.presentation.put())) || !target.presentation) return std::nullopt;
    }
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(target.presentation->get_Slides(slides.put())) || !slides) return std::nullopt;
    if (FAILED(slides->get_ActiveSlide(target.slide.put())) || !target.slide) return std::nullopt;
    LONG canvas = 0;
    if (FAILED(target.presentation->get_CanvasWnd(&canvas)) || !canvas) return std::nullopt;
    // Without a lookup function the rectangle stays null, which ends the search just as an unknown
    // canvas does.
    target.canvas = windowRectLookup() ? windowRectLookup()(canvas) : QRect();
    if (target.canvas.isNull()) return std::nullopt;
    // A zoomed or scrolled canvas shows its page through a transform (page to window).
    if (const QWidget* widget = findWindowWidget(canvas)) {
        // An unset property gives an invalid QVariant, and a singular transform has no inverse; in
        // both cases toPage keeps its initial value.
        const QVariant view = widget->property("kpPageTransform");
        if (view.canConvert<QTransform>() && view.value<QTransform>().isInvertible())
            target.toPage = view.value<QTransform>().inverted();
    }
    if (FAILED(target.slide->get_PrimitiveItems(target.items.put())) || !target.items) return std::nullopt;
    // An unreadable colour counts as white, so slideProperty then returns no property.
    if (FAILED(target.slide->get_SlideColor(&target.colour))) target.colour = 0xFFFFFF;
    return target;
}

namespace {

// The white line of width 1 on a black slide; none on any other (the
// canvas's defaults) or without the property server.
kp::ComPtr<IKpRenderProperty> slideProperty(const TargetSlide& target) {
    kp::ComPtr<IKpRenderProperty> property;
    if (target.colour != 0) return property;
    if (FAILED(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"), QStringLiteral("Bedrove.KpRenderProperty"),
                                                      property.put())) ||
        !property) {
        // A null property does not stop the drawing: the callers pass it on and the item is still
        // added.
        property.reset();
    } else {
        property->SetDrawColor(0xFFFFFFFFu);
        property->SetWidth(1.0f);
    }
    return property;
}

} // namespace

bool AddInstrumentLine(LONG parentWindow, QPointF start, QPointF end) {
    const std::optional<TargetSlide> target = FindTargetSlide(parentWindow);
    if (!target) return false;
    kp::ComPtr<IKpRenderProperty> property = slideProperty(*target);
    const QPointF corner = target->canvas.topLeft();
    // Subtracting the canvas corner must come before the mapping, because toPage starts from
    // window coordinates. With the canvas at (100, 50) and a view enlarged twice, screen point
    // (300, 250) becomes (200, 200) in the window and (100, 100) on the page.
    const QPointF a = target->toPage.map(start - corner), b = target->toPage.map(end - corner);
    kp::ComPtr<IKpPrimitiveItem> item;
    const HRESULT hr = target->items->AddSegment(float(a.x()), float(a.y()), float(b.x()), float(b.y()), -1,
                                                 SEGMENT_WITHOUT_ARROW, property.get(), item.put());
    if (FAILED(hr)) qCInfo(gizmarkLog) << "the slide took no segment from the instrument";
    return SUCCEEDED(hr);
}

bool AddInstrumentArc(LONG parentWindow, const InstrumentArc& arc) {
    if (!std::isfinite(arc.radius) || !std::isfinite(arc.begin) || !std::isfinite(arc.sweep)) return false;
    const std::optional<TargetSlide> target = FindTargetSlide(parentWindow);
    if (!target) return false;
    kp::ComPtr<IKpRenderProperty> property;
    // Only a whole circle with circleProperty off goes without the property; angles, arcs and
    // sectors ask for it whatever that flag says.
    if (arc.kind == SHAPE_ANGLE || !arc.circle || arc.circleProperty) property = slideProperty(*target);
    const QPointF corner = target->canvas.topLeft();
    const QPointF c = target->toPage.map(arc.centre - corner);
    // The page's scale of the canvas's view (the same both ways).
    const float r = arc.radius * float(std::sqrt(std::fabs(target->toPage.determinant())));
    // The item calls take the top-left corner of the bounding square, not the centre. In a view
    // enlarged twice the determinant of toPage is 0.25 and its root 0.5, so radius 80 becomes 40;
    // a centre at (100, 100) then gives corner (60, 60) and side 80.
    const float x = float(c.x()) - r, y = float(c.y()) - r;
    kp::ComPtr<IKpPrimitiveItem> item;
    HRESULT hr = E_FAIL;
    // The angle is tested before the circle flag, so an angle stays an angle even when that flag
    // is set. Its vertex goes between the two arm ends.
    if (arc.kind == SHAPE_ANGLE) {
        const QPointF a = target->toPage.map(arc.arm1 - corner), b = target->toPage.map(arc.arm3 - corner);
        hr = target->items->AddCorner(float(a.x()), float(a.y()), float(c.x()), float(c.y()), float(b.x()), float(b.y()), -1,
                                      property.get(), item.put());
    } else if (arc.circle) {
        hr = target->items->AddCircle(x, y, 2 * r, arc.circleIndex, property.get(), item.put());
    } else {
        hr = target->items->AddArc(x, y, 2 * r, 2 * r, arc.begin, arc.sweep, -1, ARC_WITHOUT_ARROW, property.get(),
                                   item.put());
        if (SUCCEEDED(hr) && arc.kind == SHAPE_SECTOR) {
            // A sector is added as an arc and converted afterwards. If the item lacks this
            // interface it remains a plain arc, and the function still reports success.
            if (kp::ComPtr<IKpMath2DNewArc> sector = kp::query<IKpMath2DNewArc>(item.get())) {
                sector->put_KindType(2);
                sector->put_IsFill(VARIANT_FALSE);
            }
        }
    }
    if (FAILED(hr)) qCInfo(gizmarkLog) << "the slide took no arc, circle or angle from the instrument";
    return SUCCEEDED(hr);
}

// True means the message was sent; the receiver's answer is dropped. The record travels by address
// and stays the caller's.
bool SendShapeRecord(UINT message, int32_t window, const KpToolsShapeRecord& record) {
    if (window == 0) return false;
    // A 32-bit handle names a window of this process; the record's address
    // means nothing anywhere else.
    const HWND hwnd = reinterpret_cast<HWND>(
        static_cast<uintptr_t>((uint64_t(uint32_t(::getpid())) << 32) | uint32_t(window)));
    // The handle carries the process id in its upper half and the window number in its lower half.
    // The number is made unsigned before widening, since a negative one would otherwise spread its
    // sign bits over the process id.
    if (!kp::win::IsWindow(hwnd)) {
        qCInfo(gizmarkLog) << "instrument event window" << window << "is no window of this program; no message sent";
        return false;
    }
    kp::win::SendMessage(hwnd, message, 0, reinterpret_cast<LPARAM>(&record));
    return true;
}

} // namespace kp::gizmark
