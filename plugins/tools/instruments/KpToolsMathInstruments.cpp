#include "plugins/tools/instruments/KpToolsMathInstruments.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/instruments/KpInstrumentReport.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QApplication>

namespace kp::gizmark {

template <class D, class I>
CKpInstrumentTool<D, I>::CKpInstrumentTool()
    : m_model(std::make_unique<KpInstrumentModel>(D::kShape, kp::win::currentScreenInfo().primaryScreen().size())) {}

template <class D, class I>
CKpInstrumentTool<D, I>::~CKpInstrumentTool() = default;

template <class D, class I>
HRESULT CKpInstrumentTool<D, I>::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_parent = parentWindow;
    if (!this->m_window) {
        // An owned window stays above its owner: the parent's widget, else the window in front.
        QWidget* owner = findWindowWidget(parentWindow);
        if (owner) owner = owner->window();
        else owner = QApplication::activeWindow();
        this->m_window = new KpInstrumentWindow(*m_model, *this, owner);
    }
    if (nShow != 0) {
        place();
        this->m_window->show();
    }
    return S_OK;
}

template <class D, class I>
HRESULT CKpInstrumentTool<D, I>::SetEventHandle(UINT messageId, int32_t window) {
    this->m_eventMessage = messageId;
    this->m_eventWindow = window;
    return S_OK;
}

template <class D, class I>
void CKpInstrumentTool<D, I>::place() {
    KpInstrumentWindow* w = window();
    if (!w) return;
    w->refresh();
    const QWidget* owner = findWindowWidget(m_parent);
    const bool shown = owner && owner->isVisible() && !owner->window()->isMinimized();
    w->centreOver(shown ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : QRect());
}

template <class D, class I>
void CKpInstrumentTool<D, I>::applyTopmost() {
    KpInstrumentWindow* w = window();
    if (!w) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, this->m_topmost);
    if (visible) w->show(); // a changed flag takes the window down
}

template <class D, class I>
void CKpInstrumentTool<D, I>::onInstrumentCommand(int32_t id) {
    switch (id) {
    case ID_INSTRUMENT_TOPMOST:
        this->m_topmost = !this->m_topmost;
        applyTopmost();
        return;
    case ID_INSTRUMENT_EXIT:
        this->m_state = ToolsState_Hide;
        if (window()) window()->hide();
        return;
    case ID_INSTRUMENT_RESET:
        m_model->reset();
        if (window()) window()->move(0, 0);
        place();
        return;
    default:
        break;
    }
    for (const InstrumentSize& s : instrumentSizes(D::kShape)) {
        if (s.command != id) continue;
        if (!m_model->setSize(s.name)) return; // the size already set: nothing at all
        if (window()) window()->move(0, 0);
        place();
        return;
    }
}

template <class D, class I>
QColor CKpInstrumentTool<D, I>::rubberBandColour() {
    const std::optional<TargetSlide> target = FindTargetSlide(m_parent);
    if (!target) return {};
    return target->colour == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x7D, 0x7D, 0x7D);
}

template <class D, class I>
void CKpInstrumentTool<D, I>::onInstrumentLine(QPointF start, QPointF end) {
    AddInstrumentLine(m_parent, start, end);
    if (this->m_eventWindow == 0) return;
    KpToolsShapeRecord record;
    record.kind = 0;
    record.beginX = float(start.x());
    record.beginY = float(start.y());
    record.endX = float(end.x());
    record.endY = float(end.y());
    SendShapeRecord(this->m_eventMessage, this->m_eventWindow, record);
}

template class CKpInstrumentTool<CKpToolsMathRuler, IKpToolsMathRuler>;
template class CKpInstrumentTool<CKpToolsMath3060Triangle, IKpToolsMath3060Triangle>;
template class CKpInstrumentTool<CKpToolsMath4545Triangle, IKpToolsMath4545Triangle>;

const kp::DispatchTable<CKpToolsMathRuler>& CKpToolsMathRuler::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMathRuler> table;
    return table;
}
const kp::DispatchTable<CKpToolsMath3060Triangle>& CKpToolsMath3060Triangle::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMath3060Triangle> table;
    return table;
}
const kp::DispatchTable<CKpToolsMath4545Triangle>& CKpToolsMath4545Triangle::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMath4545Triangle> table;
    return table;
}

} // namespace kp::gizmark
