// The curtain, the spotlight and the wrap screen as tools: COM objects of
// the tool contract, each holding its model and its window and doing its
// menu's commands, with the colour, picture and rectangle dialogs they share.
#pragma once

#include "interfaces/IKpTools.h"
#include "plugins/tools/shades/KpShadeModels.h"
#include "plugins/tools/shades/KpShadeWindows.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kp::gizmark {

// The dialogs of the shades (tests put theirs in place; the defaults are
// the colour dialog with the plug-in's 16 custom colours, the open-file
// dialog and the rectangle picker, each modal over the owner).
struct ShadeDialogs {
    // The chosen colour; none when cancelled.
    std::function<std::optional<QColor>(QColor initial, QWidget* owner)> colour;
    // The chosen file; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& filter)> picture;
    // The two corners dragged on the picker (overlay pixels from the origin).
    std::function<std::pair<QPoint, QPoint>(QPoint origin, QWidget* owner)> rectangle;
};
ShadeDialogs& shadeDialogs();
void resetShadeDialogs();

// The picture filters of the curtain and the wrap screen.
QString CurtainPictureFilter();
QString WrapScreenPictureFilter();

// The curtain and the wrap screen: one cover tool over their model.
template <class Derived, class Interface>
class CKpCoverTool : public IKpToolsImpl<Derived, Interface>, public KpShadeHost {
public:
    CKpCoverTool();
    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;

    void onShadeCommand(int32_t id) override;
    bool topmostChecked() const override { return this->m_topmost; }

    KpCoverModel& model() { return *m_model; }
    KpCoverWindow* window() const { return static_cast<KpCoverWindow*>(this->m_window.data()); }

private:
    void applyTopmost();
    std::unique_ptr<KpCoverModel> m_model;
};

class CKpToolsCurtain
    : public kp::ComObject<CKpToolsCurtain, CKpCoverTool<CKpToolsCurtain, IKpToolsCurtain>,
                           kp::Via<IKpTools, IKpToolsCurtain>, kp::Via<IDispatch, IKpToolsCurtain>> {
public:
    static constexpr KpCoverModel::Kind kKind = KpCoverModel::Kind::Curtain;
    static const kp::DispatchTable<CKpToolsCurtain>& dispatchTable();
};

class CKpToolsWrapScreen
    : public kp::ComObject<CKpToolsWrapScreen, CKpCoverTool<CKpToolsWrapScreen, IKpToolsWrapScreen>,
                           kp::Via<IKpTools, IKpToolsWrapScreen>, kp::Via<IDispatch, IKpToolsWrapScreen>> {
public:
    static constexpr KpCoverModel::Kind kKind = KpCoverModel::Kind::WrapScreen;
    static const kp::DispatchTable<CKpToolsWrapScreen>& dispatchTable();
};

class CKpToolsSpotLight
    : public kp::ComObject<CKpToolsSpotLight,
                           IKpToolsImpl<CKpToolsSpotLight, IKpToolsSpotLight>,
                           kp::Via<IKpTools, IKpToolsSpotLight>, kp::Via<IDispatch, IKpToolsSpotLight>>,
      public KpShadeHost {
public:
    CKpToolsSpotLight();
    static const kp::DispatchTable<CKpToolsSpotLight>& dispatchTable();
    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;

    void onShadeCommand(int32_t id) override;
    bool topmostChecked() const override { return m_topmost; }

    KpSpotlightModel& model() { return *m_model; }
    KpSpotlightWindow* window() const { return static_cast<KpSpotlightWindow*>(m_window.data()); }

private:
    void applyTopmost();
    std::unique_ptr<KpSpotlightModel> m_model;
};

} // namespace kp::gizmark
