/*
 * Drives an instrument as a tool: it creates the model and window, places the window, carries out
 * menu commands and passes finished shapes on. One template serves the five instruments, and the
 * classes at the end supply only their shape and dispatch table. CreateTool must come first, since
 * it stores the parent window by which the target slide is found later. The window calls back
 * through KpInstrumentHost, and each finished line or arc goes to the slide and then, if an event
 * window is set, to that window as a record.
 */
#include "plugins/tools/instruments/KpToolsMathInstruments.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/instruments/KpInstrumentReport.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QApplication>

#include <type_traits>

namespace kp::gizmark {

namespace {
// The instrument's name for assistive technology (its window has no title:
// it is only the instrument's picture).
QString instrumentName(InstrumentShape shape) {
    // There is no default case, so a compiler can warn when a shape is added without a name; an
    // unlisted value gives an empty name.
    switch (shape) {
    case InstrumentShape::Ruler: return QStringLiteral("Ruler");
    case InstrumentShape::Triangle3060: return QStringLiteral("30-60 set square");
    case InstrumentShape::Triangle4545: return QStringLiteral("45-45 set square");
    case InstrumentShape::Protractor: return QStringLiteral("Protractor");
    case InstrumentShape::Compasses: return QStringLiteral("Compasses");
    }
    return {};
}
} // namespace

template <class D, class I, class M>
CKpInstrumentTool<D, I, M>::CKpInstrumentTool() {
    // Models are built from the primary screen's size. The compasses' model takes nothing else,
    // while the shared model also needs the shape, hence the compile-time choice.
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    // The compasses are laid out again over the reset range by CreateTool.
    if constexpr (std::is_same_v<M, KpCompassesModel>) m_model = std::make_unique<M>(screen);
    else m_model = std::make_unique<M>(D::kShape, screen);
}

template <class D, class I, class M>
CKpInstrumentTool<D, I, M>::~CKpInstrumentTool() = default;

// May be called again: the parent is updated, but the window and its owner stay those of the first
// call. With nShow 0 the window is made but neither placed nor shown.
template <class D, class I, class M>
HRESULT CKpInstrumentTool<D, I, M>::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_parent = parentWindow;
    // Done before the window exists, because its constructor already renders the model. The
    // replacement range is stored in m_resetRange, so place() uses the same rectangle.
    if (m_model->coversRange()) {
        // Over the reset range, the whole primary screen when none was given.
        if (!this->m_resetRange.isValid() || this->m_resetRange.isEmpty())
            this->m_resetRange = kp::win::currentScreenInfo().primaryScreen();
        if constexpr (std::is_same_v<M, KpCompassesModel>) m_model->setRange(this->m_resetRange.size());
    }
    if (!this->m_window) {
        // An owned window stays above its owner: the parent's widget, else the window in front.
        QWidget* owner = findWindowWidget(parentWindow);
        if (owner) owner = owner->window();
        else owner = QApplication::activeWindow();
        this->m_window = new KpInstrumentWindow(*m_model, *this, owner);
        this->m_window->setAccessibleName(instrumentName(D::kShape));
    }
    if (nShow != 0) {
        // Placed before show(), so that it does not appear elsewhere first.
        place();
        this->m_window->show();
    }
    return S_OK;
}

// The number and message are only stored; they are used when a shape is finished. Window 0 turns
// the messages off.
template <class D, class I, class M>
HRESULT CKpInstrumentTool<D, I, M>::SetEventHandle(UINT messageId, int32_t window) {
    this->m_eventMessage = messageId;
    this->m_eventWindow = window;
    return S_OK;
}

template <class D, class I, class M>
void CKpInstrumentTool<D, I, M>::place() {
    KpInstrumentWindow* w = window();
    if (!w) return;
    // Brings the size up to date first, as centring works from it.
    w->refresh();
    if (m_model->coversRange()) {
        w->setGeometry(this->m_resetRange);
        return;
    }
    const QWidget* owner = findWindowWidget(m_parent);
    // A hidden or minimised parent has no useful place on the screen, so an invalid rectangle is
    // passed and centreOver() falls back to the work area.
    const bool shown = owner && owner->isVisible() && !owner->window()->isMinimized();
    w->centreOver(shown ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : QRect());
}

// Visibility is read before the flag changes, because Qt hides the window during the change. A
// hidden window just carries the flag to its next show.
template <class D, class I, class M>
void CKpInstrumentTool<D, I, M>::applyTopmost() {
    KpInstrumentWindow* w = window();
    if (!w) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, this->m_topmost);
    if (visible) w->show(); // a changed flag takes the window down
}

template <class D, class I, class M>
void CKpInstrumentTool<D, I, M>::onInstrumentCommand(int32_t id) {
    switch (id) {
    case ID_INSTRUMENT_TOPMOST:
        this->m_topmost = !this->m_topmost;
        applyTopmost();
        return;
    // Only hides: window and model are kept, so a later CreateTool with a nonzero nShow shows the
    // instrument again as it was left.
    case ID_INSTRUMENT_EXIT:
        this->m_state = ToolsState_Hide;
        if (window()) window()->hide();
        return;
    default:
        break;
    }
    // Topmost and Exit have returned by now; the model's answer says how much of the window must
    // follow the change.
    switch (m_model->command(id)) {
    case KpInstrumentGestures::Effect::None: return;
    case KpInstrumentGestures::Effect::Repaint:
        if (window()) window()->refresh();
        return;
    // Size and place are both redone, so an instrument the user had dragged away returns to the
    // centre.
    case KpInstrumentGestures::Effect::Place:
        if (window() && !m_model->coversRange()) window()->move(0, 0);
        place();
        return;
    }
}

// The slide is looked up on every call, so a change of slide or of its colour shows at the next
// step of a drag. Colour 0 is black and gets a white band.
template <class D, class I, class M>
QColor CKpInstrumentTool<D, I, M>::rubberBandColour() {
    const std::optional<TargetSlide> target = FindTargetSlide(m_parent);
    if (!target) return {};
    return target->colour == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x7D, 0x7D, 0x7D);
}

template <class D, class I, class M>
QColor CKpInstrumentTool<D, I, M>::previewInk() {
    const std::optional<TargetSlide> target = FindTargetSlide(m_parent);
    if (!target) return {};
    return target->colour == 0 ? QColor(Qt::white) : QColor(Qt::black);
}

// The result of adding to the slide is ignored, so the event window hears of the arc even when no
// slide took it.
template <class D, class I, class M>
void CKpInstrumentTool<D, I, M>::onInstrumentArc(const InstrumentArc& arc) {
    AddInstrumentArc(m_parent, arc);
    if (this->m_eventWindow == 0) return;
    // The begin and end points stay 0 for every kind, an angle's arms included; a receiver has the
    // centre, radius and angles to work from. Positions are screen pixels narrowed to float.
    KpToolsShapeRecord record;
    record.kind = arc.kind;
    record.centreX = float(arc.centre.x());
    record.centreY = float(arc.centre.y());
    record.radius = arc.radius;
    record.beginAngle = arc.begin;
    record.sweepAngle = arc.sweep;
    SendShapeRecord(this->m_eventMessage, this->m_eventWindow, record);
}

// Like an arc, the line is reported whether or not a slide took it. Kind 0 tells the receiver to
// read the two end points; centre, radius and angles stay 0.
template <class D, class I, class M>
void CKpInstrumentTool<D, I, M>::onInstrumentLine(QPointF start, QPointF end) {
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

// The template's members are defined in this source file, so each instrument has to be
// instantiated here for other sources to link. A new instrument needs its own line. The first four
// use the default model.
template class CKpInstrumentTool<CKpToolsMathRuler, IKpToolsMathRuler>;
template class CKpInstrumentTool<CKpToolsMath3060Triangle, IKpToolsMath3060Triangle>;
template class CKpInstrumentTool<CKpToolsMath4545Triangle, IKpToolsMath4545Triangle>;
template class CKpInstrumentTool<CKpToolsMathProtractor, IKpToolsMathProtractor>;
template class CKpInstrumentTool<CKpToolsMathCompasses, IKpToolsMathCompasses, KpCompassesModel>;

// The table is built on the first call and shared by all objects of the class; the other four work
// the same way.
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

const kp::DispatchTable<CKpToolsMathProtractor>& CKpToolsMathProtractor::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMathProtractor> table;
    return table;
}
const kp::DispatchTable<CKpToolsMathCompasses>& CKpToolsMathCompasses::dispatchTable() {
    static const kp::DispatchTable<CKpToolsMathCompasses> table;
    return table;
}

} // namespace kp::gizmark
