// The instruments as tools (ruler, set squares, protractor, compasses): each
// a COM object of the tool contract with SetEventHandle, holding its model
// and its window, doing the menu's commands (Topmost and Exit here, the rest
// by the model) and reporting each finished line or arc to the target slide
// and the event window.
#pragma once

#include "interfaces/IKpTools.h"
#include "platform/com/KpConnectionPoint.h"
#include "plugins/tools/instruments/KpCompassesModel.h"
#include "plugins/tools/instruments/KpInstrumentModel.h"
#include "plugins/tools/instruments/KpInstrumentWindow.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <memory>

namespace kp::gizmark {

// The part they share, over the instrument's default interface and model.
template <class Derived, class Interface, class Model = KpInstrumentModel>
class CKpInstrumentTool : public IKpToolsImpl<Derived, Interface>, public KpInstrumentHost {
public:
    // Builds the model only. The window waits for CreateTool, so window() is null until then.
    CKpInstrumentTool();
    ~CKpInstrumentTool();

    // Can be called repeatedly; the window is made once and reused. The toolWindow argument is not
    // used.
    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    // A host that wants messages must call this before a shape is finished, since earlier shapes
    // are not kept for it.
    HRESULT SetEventHandle(UINT messageId, int32_t window) override;

    // KpInstrumentHost
    void onInstrumentLine(QPointF start, QPointF end) override;
    // Receives angles, sectors and circles too; arc.kind tells them apart.
    void onInstrumentArc(const InstrumentArc& arc) override;
    // Also reached when the window is closed, which the window turns into the Exit command.
    void onInstrumentCommand(int32_t id) override;
    // An invalid colour means no slide was found, and the window then draws no band.
    QColor rubberBandColour() override;
    // Unlike the default in KpInstrumentHost, this looks at the slide, so it can be white or
    // invalid as well as black.
    QColor previewInk() override;
    bool topmostChecked() const override { return this->m_topmost; }

    // Valid as long as the tool lives. A change made through it shows only after the window's
    // refresh().
    Model& model() { return *m_model; }
    // The cast holds because CreateTool stores nothing but a KpInstrumentWindow in m_window.
    // Callers must be ready for null.
    KpInstrumentWindow* window() const { return static_cast<KpInstrumentWindow*>(this->m_window.data()); }
    LONG parentWindow() const { return m_parent; }

private:
    // Refreshes the window, then lays it over the reset range or centres it on the parent,
    // depending on the model's coversRange().
    void place();
    void applyTopmost();
    // The window holds a reference to this model, so it must not be replaced while the window
    // exists.
    std::unique_ptr<Model> m_model;
    // The window number last given to CreateTool, by which both the owner widget and the target
    // slide are found.
    LONG m_parent = 0;
};

// The class passes itself to the template, which reads kShape from it; the shared code therefore
// needs no virtual call to learn which instrument it is.
class CKpToolsMathRuler
    : public kp::ComObject<CKpToolsMathRuler, CKpInstrumentTool<CKpToolsMathRuler, IKpToolsMathRuler>,
                           kp::Via<IKpTools, IKpToolsMathRuler>, kp::Via<IDispatch, IKpToolsMathRuler>,
                           kp::ConnectionPointContainerImpl> {
public:
    static constexpr InstrumentShape kShape = InstrumentShape::Ruler;
    static const kp::DispatchTable<CKpToolsMathRuler>& dispatchTable();
    // Finished lines do not go through this connection point; onInstrumentLine sends them as
    // window messages.
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IToolsRulerEvents>()};
};

class CKpToolsMath3060Triangle
    : public kp::ComObject<CKpToolsMath3060Triangle, CKpInstrumentTool<CKpToolsMath3060Triangle, IKpToolsMath3060Triangle>,
                           kp::Via<IKpTools, IKpToolsMath3060Triangle>, kp::Via<IDispatch, IKpToolsMath3060Triangle>,
                           kp::ConnectionPointContainerImpl> {
public:
    // Given to the model's constructor and also used for the window's accessible name, so the two
    // cannot disagree.
    static constexpr InstrumentShape kShape = InstrumentShape::Triangle3060;
    static const kp::DispatchTable<CKpToolsMath3060Triangle>& dispatchTable();
    kp::DispatchConnectionPoint events{this, kp::iidOf<_ITools3060TriangleEvents>()};
};

class CKpToolsMath4545Triangle
    : public kp::ComObject<CKpToolsMath4545Triangle, CKpInstrumentTool<CKpToolsMath4545Triangle, IKpToolsMath4545Triangle>,
                           kp::Via<IKpTools, IKpToolsMath4545Triangle>, kp::Via<IDispatch, IKpToolsMath4545Triangle>,
                           kp::ConnectionPointContainerImpl> {
public:
    static constexpr InstrumentShape kShape = InstrumentShape::Triangle4545;
    static const kp::DispatchTable<CKpToolsMath4545Triangle>& dispatchTable();
    kp::DispatchConnectionPoint events{this, kp::iidOf<_ITools4545TriangleEvents>()};
};

class CKpToolsMathProtractor
    : public kp::ComObject<CKpToolsMathProtractor, CKpInstrumentTool<CKpToolsMathProtractor, IKpToolsMathProtractor>,
                           kp::Via<IKpTools, IKpToolsMathProtractor>, kp::Via<IDispatch, IKpToolsMathProtractor>,
                           kp::ConnectionPointContainerImpl> {
public:
    static constexpr InstrumentShape kShape = InstrumentShape::Protractor;
    static const kp::DispatchTable<CKpToolsMathProtractor>& dispatchTable();
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IToolsProtractorEvents>()};
};

// The only instrument that names its own model. That type also selects the compile-time branches
// for construction and for setRange().
class CKpToolsMathCompasses
    : public kp::ComObject<CKpToolsMathCompasses,
                           CKpInstrumentTool<CKpToolsMathCompasses, IKpToolsMathCompasses, KpCompassesModel>,
                           kp::Via<IKpTools, IKpToolsMathCompasses>, kp::Via<IDispatch, IKpToolsMathCompasses>,
                           kp::ConnectionPointContainerImpl> {
public:
    // Used only for the accessible name here, since the compasses' model is built without a shape.
    static constexpr InstrumentShape kShape = InstrumentShape::Compasses;
    static const kp::DispatchTable<CKpToolsMathCompasses>& dispatchTable();
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IToolsCompassEvents>()};
};

} // namespace kp::gizmark
