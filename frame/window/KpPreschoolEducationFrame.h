// The young-pupil frame: the standard window (menus, bars, panes) with what
// the young-pupil edition adds on top of it. So far that is the material
// panel ("material.swf"), the page effects a child puts on the selected
// items: its tiles and buttons reach the plug-ins as PluginNotify 100
// (append the effect named by the text), 101 (remove all effects) and 102
// (remove the effect), and the panel is hidden while a screen-annotation
// page is shown.
#pragma once

#include "frame/window/KpMFCMainFrame.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class CFlashControlHost;

namespace kp::frame {

constexpr int32_t IDR_SLIDES_EFFECTS = 12279;

// PluginNotify codes of the material panel.
enum MaterialNotifyCode : int32_t {
    materialAppendEffect = 100,
    materialRemoveAllEffects = 101,
    materialRemoveEffect = 102,
};

class CPreschoolEducationFrame : public CKpMFCMainFrame {
public:
    CPreschoolEducationFrame();
    ~CPreschoolEducationFrame() override;

    // 12279 toggles the material panel at the cursor.
    bool OnFrameCommand(int32_t id) override;
    // 12279 from a board key or pen button toggles it at the key's point.
    bool ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) override;
    QString activeSlideType() const override;

    // Shows (1), hides (0) or toggles (-1) the material panel next to the
    // point (null: the cursor). A panel made by this call is always shown.
    // On a screen-annotation page no panel is shown: the user is told why.
    void ShowMaterialPanel(const QPoint* point, int show);
    // The panel's screen rectangle for a request at the point on a screen
    // of that size: 100 x 240 at the point's height, 64 pixels in from the
    // left edge when the point lies in the left half, else from the right edge.
    static QRect materialPanelRect(QPoint point, QSize screen);
    // The material host, null before the first show.
    CFlashControlHost* materialPanel() const { return m_materialPanel.get(); }
    bool materialPanelVisible() const;
    // The movie the material panel plays.
    static QString materialMovie();
    // The panels' callback: the material panel's commands as plug-in
    // notices and frame commands. Always answers 0.
    static int OnPanelCallback(int code, const wchar_t* text, void* frame);

    // The box telling the user that a screen annotation takes no page effects (tests replace it).
    std::function<void(const QString& text)> showRefusal;
    static QString materialRefusedText();

protected:
    bool buildBars() override;
    void onSlideActivated(IUnknown* slide) override;

private:
    std::unique_ptr<CFlashControlHost> m_materialPanel;
    void panelCommand(int code, const QString* text);
};

} // namespace kp::frame
