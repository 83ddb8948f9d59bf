// The expanded screen: a second working surface for a second monitor (or a
// strip at the right edge of a single screen) with a blank canvas of its own
// that the frame's pens write on, and the viewer for Office documents from
// a short list the teacher keeps. Each "EXPAND" makes a new one; closing it
// hides it for good.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpToolsImpl.h"
#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/KpTrambleTools.h"
#include "plugins/tools/panels/KpToolsNote.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace kp::gizmark {
class CKpToolsViewer;
}

namespace kp::tramble {

namespace expandcmd {
inline constexpr int Pen = 32781, SoftPen = 32787, Select = 32782, PixelEraser = 32783, Switch = 32786,
                     Shortcuts = 32784, EditList = 32785, ScreenSwitch = 32788, FirstDocument = 32890;
}

// Where the window goes: the last screen that is not the primary one, else a
// strip 450 wide at the primary screen's right edge from y = 100.
QRect ExpandScreenPlace(const QList<QRect>& screens, const QRect& primary);
// The program an Office document opens with, by the text after its last full stop.
QString DocumentProgId(const QString& path);
// The list editor's title and file filter.
QString DocumentListTitle();
QString DocumentListFilter();

class CKpExpandScreenWindow : public QWidget {
    Q_OBJECT
public:
    CKpExpandScreenWindow(QWidget* owner, std::function<void()> closing);
    ~CKpExpandScreenWindow() override;

    // A toolbar or menu command (ids of expandcmd); false when it has none.
    bool command(int id);
    // Places the window again (the screens changed).
    void place();

    const QStringList& documents() const { return m_documents; }
    bool documentShown() const { return m_documentShown; }
    QMenu* shortcutMenu() const { return m_menu; }
    QToolBar* toolbar() const { return m_toolbar; }
    QWidget* canvas() const { return m_canvasHost; }
    QWidget* viewerWidget() const;
    IKpPresentation* presentation() const { return m_canvas.presentation(); }
    kp::gizmark::CKpToolsViewer* viewer() const { return m_viewer.get(); }

    // The list editor (the shared one by default; tests put theirs in place).
    static std::function<bool(QWidget* owner, const QString& title, QStringList* list)>& editList();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCanvas();
    void openDocument(int index);
    void rebuildMenu();
    void switchModule(int32_t module, int32_t sub, const QString& text);
    void showDocument(bool show);

    std::function<void()> m_closing;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_shortcuts = nullptr;
    QPointer<QMenu> m_menu;
    QStackedWidget* m_view = nullptr;
    QWidget* m_canvasHost = nullptr;
    kp::gizmark::KpHostedCanvas m_canvas;
    kp::ComPtr<kp::gizmark::CKpToolsViewer> m_viewer;
    QStringList m_documents;
    bool m_documentShown = false;
};

class CKpToolsExpandScreen
    : public kp::ComObject<CKpToolsExpandScreen, kp::IKpToolsImpl<CKpToolsExpandScreen, IKpToolsExpandScreen>,
                           kp::Via<IDispatch, IKpToolsExpandScreen>, kp::Via<IKpTools, IKpToolsExpandScreen>> {
public:
    static const kp::DispatchTable<CKpToolsExpandScreen>& dispatchTable();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    void applyToolLanguage(uint16_t language) { setTrambleLanguage(language); }

    CKpExpandScreenWindow* screenWindow() const { return static_cast<CKpExpandScreenWindow*>(m_window.data()); }

private:
    LONG m_handle = 0;
};

} // namespace kp::tramble
