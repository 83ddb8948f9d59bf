// The standard main frame: menu bar, main toolbar, the side bars "LeftBar"
// and "RightBar", the docking panes (slide thumbnails, properties, subject
// tools) and the status bar around the workspace.
#pragma once

#include "frame/window/KpFrameWnd.h"

#include <QList>

class QLabel;

namespace kp::frame {

// The buttons of one toolbar (0 stands for a separator).
struct ToolBarResource {
    int32_t id;
    const char* objectName; // the name the bar is kept and stored by
    QList<int32_t> commands;
};
// The toolbars the standard frame builds, with their commands.
const QList<ToolBarResource>& standardToolBars();
// The popups of the menu bar: the popup's command id and its items.
struct MenuResource {
    int32_t id;
    QList<int32_t> commands;
};
const QList<MenuResource>& standardMenus();

constexpr int32_t ID_TABS_THUMBNAIL = 38429;
constexpr int32_t ID_TABS_PROPERTY_BROWSER = 38443;
constexpr int32_t ID_SUBJECT_PANE = 12044;
constexpr int32_t ID_KP_FILE_SAVEALL = 35375;

class CKpMFCMainFrame : public CKpFrameWnd {
public:
    CKpMFCMainFrame();
    ~CKpMFCMainFrame() override;
    static CKpMFCMainFrame* standardFrame();

    QToolBar* toolBar(int32_t id) const { return m_toolbars.value(id); }
    QDockWidget* pane(const QString& name) const { return m_panes.value(name); }
    QLabel* pageLabel() const { return m_pageLabel; }
    // The pens carried from one document to the next by the module rule:
    // the module each document's pens last held (index = document).
    QString statusText() const;

protected:
    bool buildBars() override;
    void onDocumentSwitched(int previous, int current) override;
    void onDocumentChanged() override { updateStatus(); }
    bool onFrameCommand(int32_t id) override;

private:
    void buildMenus();
    bool buildToolBars();
    void buildPanes();
    void buildStatusBar();
    void updateStatus();
    QLabel* m_pageLabel = nullptr;
    QLabel* m_stateLabel = nullptr;
};

} // namespace kp::frame
