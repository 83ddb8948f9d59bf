/*
 * Follows the left mouse button on one canvas and builds a text of points from press to release.
 * The press decides whether an area starts, moves append to it, and the release sends it through
 * m_call; with the eraser the answer then goes to m_notify. Each event asks the presentation anew
 * for the current tool, and the filter returns false on every path, so the canvas handles the
 * event as well.
 */
#include "plugins/effects/education/KpAreaSelect.h"

#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "plugins/effects/education/KpPluginSupport.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace {

constexpr ULONG kSelectModule = 6;
constexpr ULONG kEraserModule = 7;

// Whether any item of the active slide contains the point (items without a
// picking facet never do).
bool hitsItem(IKpApplication* application, float x, float y) {
    kp::ComPtr<IKpSlide> slide;
    // Without an active slide or its items nothing counts as hit, so the press is treated as
    // falling on an empty spot.
    if (!KpHelperSlide::GetActiveSlide(application, slide) || !slide) return false;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return false;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (pick && SUCCEEDED(pick->HitTest(x, y, &hit)) && hit) return true;
    }
    return false;
}

} // namespace

CKpAreaSelect::CKpAreaSelect(IKpApplication* application, AreaCall call, Notify notify)
    : m_application(application), m_call(std::move(call)), m_notify(std::move(notify)) {}

CKpAreaSelect::~CKpAreaSelect() {
    Hook(nullptr);
}

// Changing the canvas drops a half-drawn area without telling the movie. Hooking the same canvas
// again returns early and leaves a running area alone.
void CKpAreaSelect::Hook(QWidget* canvas) {
    if (m_canvas == canvas) return;
    if (m_canvas) m_canvas->removeEventFilter(this);
    m_canvas = canvas;
    m_collecting = false;
    m_area.clear();
    if (canvas) canvas->installEventFilter(this);
}

bool CKpAreaSelect::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_canvas.data()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Qt reports no button() for a move, so only presses and releases are tested for the left
    // button.
    if (type != QEvent::MouseMove && mouse->button() != Qt::LeftButton) return false;
    kp::ComPtr<IKpPresentation> presentation;
    if (!m_application || FAILED(m_application->get_Presentation(presentation.put())) || !presentation) return false;
    kp::ComPtr<IKpModules> modules;
    if (FAILED(presentation->get_Modules(modules.put())) || !modules) return false;
    ULONG tool = 0, branch = 0;
    // Tool 0 is neither of the two modules, so when the query fails a press sends the empty
    // argument and starts no area.
    if (FAILED(modules->GetPenModuleID(-1, &tool, &branch))) tool = 0;
    // Floor rather than truncation keeps points left of or above the canvas apart from pixel 0:
    // -0.5 becomes -1.
    const int x = int(std::floor(mouse->position().x()));
    const int y = int(std::floor(mouse->position().y()));
    const QString point = QString::number(x) + QLatin1Char(';') + QString::number(y);

    if (type == QEvent::MouseMove) {
        if (m_collecting) m_area += point + QLatin1Char('|');
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // The items are searched only when the tool fits, since the hit test comes second in the
        // condition.
        if ((tool != kSelectModule && tool != kEraserModule) || hitsItem(m_application.get(), float(x), float(y))) {
            if (m_call) m_call(QString());
            return false;
        }
        m_area = QLatin1StringView(tool == kSelectModule ? "moduleSelect|" : "moduleDele|") + point + QLatin1Char('|');
        m_collecting = true;
        return false;
    }
    // The release that ends an area.
    if (!m_collecting) return false;
    // The last point gets no closing bar. A press at 10;20, a move to 15;25 and a release there
    // give "moduleSelect|10;20|15;25|15;25".
    m_area += point;
    m_collecting = false;
    // The movie call may lead to this filter being deleted, so the guard is checked before any
    // member is used again.
    const QPointer<CKpAreaSelect> self(this);
    const QString answer = m_call ? m_call(m_area) : QString();
    if (!self) return false;
    // The tool at release time decides (it may have changed during the drag).
    if (tool == kEraserModule && m_notify) m_notify(QStringLiteral("OnDeleteItems"), answer, -1);
    return false;
}
