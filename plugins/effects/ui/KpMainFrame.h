// The effect editor frame, the content of the "Effects interactive panel":
// one toolbar "TopBar" with the interaction editor's commands (Page in,
// Delete, Up, Down, Preview) and one pane (1312) holding the effect list
// view, made the first time the pane is shown. The frame passes its commands
// to the view and decides when Preview can be used.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <cstdint>
#include <functional>

namespace kp::glamorel {

class CPropertiesView;
class KpEffectPane;

inline constexpr int32_t kPropertiesPane = 1312;
inline constexpr int32_t ID_PAGE_IN = 32852;
inline constexpr int32_t ID_ADD = 32836;
inline constexpr int32_t ID_DELETE = 32769;
inline constexpr int32_t ID_UP = 32770;
inline constexpr int32_t ID_DOWN = 32771;
inline constexpr int32_t ID_PREVIEW = 32901;

// Whether Preview can be used for action j of entry i of the active slide's
// interactions while a slide show runs or not: the indices lie inside the
// store and the action is none of go-to-slide, show and hide.
bool PreviewAllowed(int32_t i, int32_t j, bool slideShowRunning);

class KpMainFrame : public QMainWindow {
public:
    KpMainFrame();
    ~KpMainFrame() override;

    // Builds "TopBar" and pane 1312; false when one of them cannot be made.
    bool Create();

    // The effect list view, or null before pane 1312 was first shown.
    CPropertiesView* GetPropertiesView() const;
    // After a change of the interface language: "TopBar" again in the new
    // language and the list rebuilt; the pane keeps its view.
    void RefreshLanguage();
    // Runs one of the frame's commands (the five of "TopBar" and Add); false
    // for another id. Without a view nothing happens.
    bool OnCommand(int32_t id);
    // The states of the commands (Preview by its rule, the others enabled).
    void UpdateCommandStates();

    // Whether a slide show runs (the workspace's show flag is 1).
    std::function<bool()> slideShowRunning;

    QToolBar* topBar() const { return m_topBar; }
    QAction* commandAction(int32_t id) const;
    KpEffectPane* pane() const { return m_pane; }
    // Closes and destroys the frame (the panel's proxy ends it this way).
    void CloseWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateTopBar();
    bool CreatePane();

    QToolBar* m_topBar = nullptr;
    QAction* m_add = nullptr;
    KpEffectPane* m_pane = nullptr;
    QPointer<CPropertiesView> m_view;
    bool m_closing = false;
};

} // namespace kp::glamorel
