#include "plugins/tools/instruments/KpInstrumentReport.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QLoggingCategory>
#include <QVariant>
#include <QWidget>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(gizmarkLog)

namespace kp::gizmark {

std::optional<TargetSlide> FindTargetSlide(LONG parentWindow) {
    IKpApplication* application = moduleApplication().get();
    if (!application) return std::nullopt;
    TargetSlide target;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(application->get_Presentation(target.presentation.put())) || !target.presentation) return std::nullopt;
    if (FAILED(application->get_MainFrame(frame.put())) || !frame) return std::nullopt;
    LONG root = 0;
    if (FAILED(target.presentation->get_RootWnd(&root))) root = 0;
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
    target.canvas = windowRectLookup() ? windowRectLookup()(canvas) : QRect();
    if (target.canvas.isNull()) return std::nullopt;
    // A zoomed or scrolled canvas shows its page through a transform (page to window).
    if (const QWidget* widget = findWindowWidget(canvas)) {
        const QVariant view = widget->property("kpPageTransform");
        if (view.canConvert<QTransform>() && view.value<QTransform>().isInvertible())
            target.toPage = view.value<QTransform>().inverted();
    }
    if (FAILED(target.slide->get_PrimitiveItems(target.items.put())) || !target.items) return std::nullopt;
    if (FAILED(target.slide->get_SlideColor(&target.colour))) target.colour = 0xFFFFFF;
    return target;
}

bool AddInstrumentLine(LONG parentWindow, QPointF start, QPointF end) {
    const std::optional<TargetSlide> target = FindTargetSlide(parentWindow);
    if (!target) return false;
    kp::ComPtr<IKpRenderProperty> property;
    if (target->colour == 0) {
        // A black slide: a white line, width 1; without the property server, none.
        if (FAILED(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                          QStringLiteral("Bedrove.KpRenderProperty"), property.put())) ||
            !property) {
            property.reset();
        } else {
            property->SetDrawColor(0xFFFFFFFFu);
            property->SetWidth(1.0f);
        }
    }
    const QPointF corner = target->canvas.topLeft();
    const QPointF a = target->toPage.map(start - corner), b = target->toPage.map(end - corner);
    kp::ComPtr<IKpPrimitiveItem> item;
    const HRESULT hr = target->items->AddSegment(float(a.x()), float(a.y()), float(b.x()), float(b.y()), -1,
                                                 SEGMENT_WITHOUT_ARROW, property.get(), item.put());
    if (FAILED(hr)) qCInfo(gizmarkLog) << "the slide took no segment from the instrument";
    return SUCCEEDED(hr);
}

bool SendShapeRecord(UINT message, int32_t window, const KpToolsShapeRecord& record) {
    if (window == 0) return false;
    // A 32-bit handle names a window of this process; the record's address
    // means nothing anywhere else.
    const HWND hwnd = reinterpret_cast<HWND>(
        static_cast<uintptr_t>((uint64_t(uint32_t(::getpid())) << 32) | uint32_t(window)));
    if (!kp::win::IsWindow(hwnd)) {
        qCInfo(gizmarkLog) << "instrument event window" << window << "is no window of this program; no message sent";
        return false;
    }
    kp::win::SendMessage(hwnd, message, 0, reinterpret_cast<LPARAM>(&record));
    return true;
}

} // namespace kp::gizmark
