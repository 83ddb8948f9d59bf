// The standard frame's dual-board support: the presentation under the
// cursor, the pens' selection, the second board's hot keys, the aid slide's
// colour, the tab panel against the aid canvas and the display change.
#include "frame/window/KpDualBoard.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpPenStateStrip.h"
#include "interfaces/KpBoardLink.h"
#include "frame/window/KpPaneShapeWnd.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdlib>

Q_LOGGING_CATEGORY(dualBoardLog, "kp.frame.dualboard")

namespace {
constexpr UINT kPenStateMessage = kp::boardlink::kFrameMsgPenState;
}

namespace kp::frame {

// Null at any step gives null: no presentation, a failed call, a handle of 0. Callers can thus
// pass the result of aidPresentation().get() without testing it first.
QWidget* canvasWidgetOf(IKpPresentation* presentation) {
    if (!presentation) return nullptr;
    LONG handle = 0;
    if (FAILED(presentation->get_CanvasWnd(&handle)) || handle == 0) return nullptr;
    return kp::ui::registeredWindow(intptr_t(handle));
}

// Works in global screen coordinates, and a missing or hidden canvas counts as outside. A canvas
// at (1920, 0) sized 1920 x 1080 holds x from 1920 to 3839; 3840 is already outside.
bool cursorOutsideCanvas(const QWidget* canvas, QPoint cursor) {
    if (!canvas || !canvas->isVisible()) return true;
    const QRect window(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    return !window.contains(cursor);
}

// With exactly two screens the frame takes the primary screen's own position; with another number
// it goes to the origin at the primary's size. For three screens and a primary at (1920, 0) sized
// 1280 x 1024 the result is (0, 0) with 1280 x 1024. Without a primary the result is empty, which
// the caller must test.
QRect frameRectAfterDisplayChange(const QList<kp::win::ScreenGeometry>& screens) {
    const kp::win::ScreenGeometry* primary = nullptr;
    for (const kp::win::ScreenGeometry& s : screens)
        if (s.primary) primary = &s;
    if (!primary) return {};
    const QRect r = primary->geometry.normalized();
    if (screens.size() == 2) return QRect(r.left(), r.top(), std::abs(r.width()), std::abs(r.height()));
    return QRect(0, 0, r.width(), r.height());
}

// Takes the wanted outer rectangle, title bar and borders included, while setGeometry expects the
// inner one. With borders of 8 and a title bar of 31, an outer (0, 0, 800, 600) becomes an inner
// (8, 31, 784, 561).
void placeFrameRect(QWidget* window, const QRect& frame) {
    if (!window) return;
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    window->setGeometry(frame.marginsRemoved(margins));
}

// The strip lies inside the aid canvas, along its left edge for side 1 and its right edge for
// another value. For a canvas at x = 1920 that is 1920 wide and a panel of 300, left is 1920 or
// 1920 + 1920 - 300 = 3540. A negative width becomes 0.
QRect tabsPanelRectBeside(const QRect& aidCanvas, int side, int panelWidth) {
    const int width = std::max(0, panelWidth);
    const int left = side == 1 ? aidCanvas.left() : aidCanvas.left() + aidCanvas.width() - width;
    return QRect(left, aidCanvas.top(), width, aidCanvas.height());
}

// ------------------------------------------------------------ the frame's side

namespace {
// Only the text 1 switches an option on; an empty answer or a word such as true counts as off.
bool optionOn(CKpMFCMainFrame& frame, const char16_t* name) {
    return frame.QueryFunFromConf(QString::fromUtf16(name)).compare(u"1", Qt::CaseInsensitive) == 0;
}
} // namespace

// Empty when there is no main-frame object or it has no aid presentation. The returned pointer
// holds a reference of its own for as long as the caller keeps it.
kp::ComPtr<IKpPresentation> CKpMFCMainFrame::aidPresentation() const {
    kp::ComPtr<IKpPresentation> aid;
    if (CKpMainFrame* object = state().mainFrame) object->GetAidPresentation(aid.put());
    return aid;
}

// Either source is enough: the builder's flag, or the configuration option, which is read only
// when the flag is not set.
bool CKpMFCMainFrame::dualBoardMode() {
    if (const CUIBuilder* builder = state().builder; builder && builder->dualBoard) return true;
    return optionOn(*this, u"BO_Twinpane");
}

// cursorAt, when set, replaces the real pointer position for the tests that go through here.
QPoint CKpMFCMainFrame::cursorPosition() const { return cursorAt ? cursorAt() : QCursor::pos(); }

bool CKpMFCMainFrame::IsCursorOutsideAidCanvas() {
    const kp::ComPtr<IKpPresentation> aid = aidPresentation();
    if (!aid) return true;
    return cursorOutsideCanvas(canvasWidgetOf(aid.get()), cursorPosition());
}

// The aid presentation is chosen when the cursor is over its visible canvas, otherwise the current
// one, which may be null. The result is a bare pointer without a reference for the caller: do not
// release it, and ask again instead of storing it, because the answer changes with the cursor.
IKpPresentation* CKpMFCMainFrame::GetActivePresentation(bool* isAid) {
    if (isAid) *isAid = false;
    if (!IsCursorOutsideAidCanvas()) {
        // The main-frame object holds the aid presentation with a reference.
        const kp::ComPtr<IKpPresentation> aid = aidPresentation();
        if (aid) {
            if (isAid) *isAid = true;
            return aid.get();
        }
    }
    return currentPresentation();
}

// Outside dual-board mode the cursor plays no part and the current presentation is returned, with
// aid left false.
IKpPresentation* CKpMFCMainFrame::targetPresentation(bool* aid) {
    if (aid) *aid = false;
    if (dualBoardMode()) return GetActivePresentation(aid);
    return currentPresentation();
}

// A module list passed in is used as it is, and only without one is the presentation looked up, by
// cursor in dual-board mode. True promises a non-null selection; after an early failure the output
// is null, as it is cleared before the lookup starts.
bool CKpMFCMainFrame::GetPenSelection(IKpSelection** selection, int32_t penId, IKpModules* modules) {
    if (!selection) return false;
    *selection = nullptr;
    kp::ComPtr<IKpModules> list(modules);
    if (!list) {
        IKpPresentation* presentation = dualBoardMode() ? GetActivePresentation(nullptr) : currentPresentation();
        if (!presentation) return false;
        if (FAILED(presentation->get_Modules(list.put())) || !list) return false;
    }
    return SUCCEEDED(list->get_Selection(penId, selection)) && *selection;
}

// The key passes two gates before the command runs: a listener of the event has to set a non-zero
// answer, and the id has to have a name in the frame. Without a main-frame object nobody can
// answer, so the result is false.
bool CKpMFCMainFrame::OnDualBoardHotKey(int32_t id, int32_t type, uint32_t flag, uint32_t keyId, QPoint point) {
    int32_t answer = 0;
    if (CKpMainFrame* object = state().mainFrame) object->Fire_OnDualBoardHotKeyEvent(&answer, flag, keyId);
    if (!answer) return false;
    if (GetCommandNameById(id).isEmpty()) {
        qCWarning(dualBoardLog) << "dual-board hot key" << keyId << "names command" << id << "which the frame does not know";
        return false;
    }
    return ExecuteDeviceCommandEx(id, QString(), 5, point, type);
}

// The board number serves as both type and flag, and the command id doubles as the key id that
// listeners receive.
void CKpMFCMainFrame::ExecuteTwinBoardCommand(int commandId, int board, int x, int y) {
    if (!OnDualBoardHotKey(commandId, board, uint32_t(board), uint32_t(commandId), QPoint(x, y)))
        qCInfo(dualBoardLog) << "board" << board << "key command" << commandId << "taken by no plug-in: nothing runs";
}

// The picker opens with red selected. The chosen colour is packed with blue in the highest of the
// three bytes: (255, 128, 0) becomes 0x0080FF.
void CKpMFCMainFrame::ChooseAidSlideColor() {
    const kp::ComPtr<IKpPresentation> aid = aidPresentation();
    if (!aid) return;
    QWidget* owner = canvasWidgetOf(aid.get());
    const QColor red(255, 0, 0);
    QColor chosen;
    if (chooseAidColor) {
        chosen = chooseAidColor(owner, red);
    } else {
        chosen = QColorDialog::getColor(red, owner);
    }
    // A cancelled dialog returns an invalid colour, and the slide keeps the one it has.
    if (!chosen.isValid()) return;
    // Fetched after the dialog has closed, so the colour goes to the slide that is active then,
    // not to the one active when the dialog opened.
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> active;
    if (FAILED(aid->get_Slides(slides.put())) || !slides) return;
    if (FAILED(slides->get_ActiveSlide(active.put())) || !active) return;
    // The slide colour is a colour reference (red in the low byte).
    active->put_SlideColor(uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16));
}

// The side panel is whichever pane comes first in the pane order, so reordering the panes changes
// which one the functions below act on.
QDockWidget* CKpMFCMainFrame::sidePanel() const {
    const QStringList order = m_panes.order();
    return order.isEmpty() ? nullptr : m_panes.value(order.first());
}

// Three steps that depend on each other only in part: the panel is floated over the aid canvas if
// panel, canvas and window exist; the named pane is shown in either case; the pointer moves to the
// panel only if it was placed and is visible.
void CKpMFCMainFrame::PlaceTabsManagerPanel(int32_t paneId) {
    QDockWidget* panel = sidePanel();
    QWidget* aidCanvas = canvasWidgetOf(aidPresentation().get());
    const bool placed = panel && aidCanvas && m_window;
    if (placed) {
        const QRect canvas(aidCanvas->mapToGlobal(QPoint(0, 0)), aidCanvas->size());
        const int side = m_sidePanelSide;
        const Qt::DockWidgetArea area = m_window->dockWidgetArea(panel);
        // A docked panel's area gets its tabs on the panel's side. A panel without a dock area in
        // this window has no tab position to set.
        if (area != Qt::NoDockWidgetArea) m_window->setTabPosition(area, side == 1 ? QTabWidget::West : QTabWidget::East);
        // The panel floats over the second board, on top.
        panel->setFeatures(panel->features() | QDockWidget::DockWidgetFloatable);
        // Has to come before the placement, because a docked panel's geometry belongs to the main
        // window's layout.
        panel->setFloating(true);
        placeFrameRect(panel, tabsPanelRectBeside(canvas, side, panel->frameGeometry().width()));
        panel->show();
        panel->raise();
    }
    // An id of 0 means that no pane is to be shown, and an id without a name in the command table
    // is passed over silently.
    if (paneId != 0) {
        QString name;
        if (GetCommandNameTable().GetKey(paneId, &name)) paneAction(name, QStringLiteral("Show"), {});
    }
    // Tested after the pane action, so that the pointer is not sent to a panel that is hidden by
    // now. The test of placed comes first and guards the use of panel.
    if (!placed || !panel->isVisible()) return;
    const QPoint centre = panel->frameGeometry().center();
    if (moveCursor) moveCursor(centre);
    else QCursor::setPos(centre);
}

void CKpMFCMainFrame::OnDisplayChange() {
    // Reads the option alone: the builder's flag, which dualBoardMode() also accepts, is not
    // enough here.
    if (!optionOn(*this, u"BO_Twinpane") || !m_window) return;
    const QRect place = frameRectAfterDisplayChange(kp::win::currentScreenInfo().screens());
    if (place.isEmpty()) {
        qCInfo(dualBoardLog) << "display change without a primary screen: the frame stays where it is";
        return;
    }
    m_window->setGeometry(place);
}

// The value is stored before the strips are updated, since updatePenStateStrips reads it from
// m_penState. The aid presentation gets the original text, not the parsed value, and is skipped
// when it is also the current presentation.
void CKpMFCMainFrame::forwardPenState(const QString& parameter) {
    m_penState = penStateValueOf(parameter);
    const kp::ComPtr<IKpPresentation> aid = aidPresentation();
    if (aid && aid.get() != currentPresentation()) {
        kp::ComPtr<IKpMessageMgr> manager;
        if (SUCCEEDED(aid->QueryInterface(kp::iidOf<IKpMessageMgr>(), manager.putVoid())) && manager)
            manager->MessageRouting(kPenStateMessage, parameter);
    }
    updatePenStateStrips();
}

void CKpMFCMainFrame::updatePenStateStrips() {
    // Held for the whole loop, so the bare pointer in the list below stays valid.
    const kp::ComPtr<IKpPresentation> aid = aidPresentation();
    for (IKpPresentation* presentation : {currentPresentation(), aid.get()}) {
        QWidget* canvas = canvasWidgetOf(presentation);
        // No strip is made while the value is 0; one made before is hidden.
        PenStateStrip* strip = PenStateStrip::of(canvas, m_penState != 0);
        if (!strip) continue;
        strip->setPresentation(presentation);
        strip->setPenState(m_penState);
    }
}

// ------------------------------------------------------------ the side panel's handle

namespace {
// In global coordinates, empty for a null widget. Visibility is not considered: a hidden canvas
// still yields its rectangle, which is why the host answers that question separately.
QRect windowRectOf(const QWidget* w) { return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect(); }

// Lets the handle window ask about the frame and act on it through the PaneShapeHost interface
// alone. Most answers are worked out anew on each call, so changes to the panel, the canvases or
// the presentations show up without notification. It keeps a plain reference to the frame, which
// owns the host through m_paneShapeHost.
class FramePaneShapeHost final : public PaneShapeHost {
public:
    explicit FramePaneShapeHost(CKpMFCMainFrame& frame) : m_frame(frame) {}
    bool frameVisible() const override { return m_frame.window() && m_frame.window()->isVisible(); }
    QRect canvasRect() const override { return windowRectOf(canvasWidgetOf(m_frame.currentPresentation())); }
    QRect aidCanvasRect() const override { return windowRectOf(canvasWidgetOf(m_frame.aidPresentation().get())); }
    bool aidCanvasVisible() const override {
        const QWidget* aid = canvasWidgetOf(m_frame.aidPresentation().get());
        return aid && aid->isVisible();
    }
    QWidget* sidePanel() const override { return m_frame.sidePanel(); }
    // A missing panel is neither docked nor floating, so false here does not prove that there is a
    // floating panel.
    bool panelDocked() const override {
        const QDockWidget* panel = m_frame.sidePanel();
        return panel && !panel->isFloating();
    }
    int panelSide() const override { return m_frame.sidePanelSide(); }
    void setPanelSide(int side) override { m_frame.setSidePanelSide(side); }
    // True as soon as a side panel exists; the button itself is not looked up.
    bool hasAutoHideButton() const override { return m_frame.sidePanel() != nullptr; }
    bool autoHidePressed() const override { return CKpMFCMainFrame::sidePanelAutoHide(m_frame.sidePanel()); }
    QPoint cursor() const override { return m_frame.cursorAt ? m_frame.cursorAt() : QCursor::pos(); }
    void repaintCanvas(bool aid) override {
        // The temporary smart pointer is gone after this statement. The bare pointer stays usable
        // because the main-frame object holds its own reference to the aid presentation.
        IKpPresentation* p = aid ? m_frame.aidPresentation().get() : m_frame.currentPresentation();
        const QWidget* canvas = canvasWidgetOf(p);
        if (p && canvas) p->RepaintRect(0, 0, canvas->width(), canvas->height(), -1);
    }
    // The builder's flag by itself, whereas dualBoardOption below also accepts the configuration
    // option.
    bool dualBoardFlag() const override { return state().builder && state().builder->dualBoard; }
    bool dualBoardLayout() const override { return m_frame.IsTwinBoardLayout(); }
    bool dualBoardOption() const override { return m_frame.dualBoardMode(); }
    void fireShapeEvent(int32_t padding, uint32_t flag) override {
        if (CKpMainFrame* object = state().mainFrame) object->Fire_OnDualBoardShapWndEvent(padding, flag, QString());
    }
    void sendCommand(int32_t id) override { m_frame.OnFrameCommand(id); }

private:
    CKpMFCMainFrame& m_frame;
};
} // namespace

// The pressed state lives on the panel as a dynamic property, so the handle window's host can read
// it without knowing the button. A panel on which it was never set reads as not pressed.
bool CKpMFCMainFrame::sidePanelAutoHide(const QWidget* panel) {
    return panel && panel->property("kpAutoHide").toBool();
}
void CKpMFCMainFrame::setSidePanelAutoHide(QWidget* panel, bool pressed) {
    if (!panel) return;
    panel->setProperty("kpAutoHide", pressed);
    qCInfo(dualBoardLog) << "the side panel's auto-hide button" << (pressed ? "pressed" : "released");
}

namespace {
// The floating side panel's auto-hide button, at the top right corner of the
// panel's content. Pressed, the panel tucks away once the pointer leaves it
// and the handle stands for it at the canvas's edge. Docked, nothing is
// tucked away: it hides.
class SidePanelAutoHide final : public QToolButton {
public:
    SidePanelAutoHide(QDockWidget* panel, QWidget* content) : QToolButton(content), m_panel(panel) {
        setObjectName(QStringLiteral("SidePanelAutoHide"));
        setCheckable(true);
        // Takes over the state stored on the panel. It comes before the connection to toggled, so
        // that this first setting is not written back and logged.
        setChecked(CKpMFCMainFrame::sidePanelAutoHide(panel));
        setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
        setIconSize(QSize(12, 12));
        setToolTip(QStringLiteral("Auto Hide"));
        setAccessibleName(QStringLiteral("Auto Hide"));
        // The panel is the context object, so Qt drops the connection when the panel is destroyed.
        QObject::connect(this, &QToolButton::toggled, panel, [panel](bool on) { CKpMFCMainFrame::setSidePanelAutoHide(panel, on); });
        QObject::connect(panel, &QDockWidget::topLevelChanged, this, [this] { follow(); });
        // The button belongs to no layout, so it has to watch the content's resizing to stay in
        // the corner.
        content->installEventFilter(this);
        setVisible(panel->isFloating());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) place();
        // False lets the event go on to the content, which still needs it for its own layout.
        return false;
    }

private:
    void follow() {
        // Comes before place(), which does nothing while the button is hidden.
        setVisible(m_panel->isFloating());
        place();
    }
    void place() {
        // isHidden() is true only for a widget that is itself hidden. A button whose panel is not
        // on screen yet is therefore still placed.
        if (isHidden() || !parentWidget()) return;
        adjustSize();
        // Two pixels from the top and right edges: in a content 240 wide a button of 20 goes to x
        // = 240 - 20 - 2 = 218.
        move(parentWidget()->width() - width() - 2, 2);
        raise();
    }
    QDockWidget* m_panel;
};
} // namespace

// May be called repeatedly: the object name set in the button's constructor shows whether the
// panel already has one. The button's parent is the panel's content, or the panel itself while it
// has no content, and that parent deletes it.
void CKpMFCMainFrame::giveSidePanelAutoHide() {
    QDockWidget* panel = sidePanel();
    if (!panel || panel->findChild<QToolButton*>(QStringLiteral("SidePanelAutoHide"))) return;
    new SidePanelAutoHide(panel, panel->widget() ? panel->widget() : panel);
}

// The unchecked cast relies on m_paneShape holding nothing but the CPaneShapeWnd stored by
// createPaneShapeWindow.
CPaneShapeWnd* CKpMFCMainFrame::paneShapeWindow() const { return static_cast<CPaneShapeWnd*>(m_paneShape.data()); }

// Makes at most one handle window at a time, and only for a standard frame that already has its
// window; other calls return without effect.
void CKpMFCMainFrame::createPaneShapeWindow() {
    if (m_paneShape || kind() != FrameWindowKind::Standard || !m_window) return;
    const CUIBuilder* builder = state().builder;
    // The builder's image folder has priority; the fallback needs programFolder() to end with a
    // separator, as the parts are simply joined.
    const QString folder = builder && !builder->imageFolder.isEmpty() ? builder->imageFolder : programFolder() + QStringLiteral("Image/");
    const QImage left(QDir(folder).filePath(QStringLiteral("NotifyLeft.png")));
    const QImage right(QDir(folder).filePath(QStringLiteral("NotifyRight.png")));
    // Missing pictures are reported but do not stop the creation; the handle window then receives
    // null images.
    if (left.isNull() || right.isNull()) qCInfo(dualBoardLog) << "the side panel's handle pictures are missing in" << folder;
    // Has to exist before the handle window, whose constructor is given a reference to it. A host
    // from an earlier call is used again.
    if (!m_paneShapeHost) m_paneShapeHost = std::make_unique<FramePaneShapeHost>(*this);
    m_paneShape = new CPaneShapeWnd(*m_paneShapeHost, left, right,
                                    GetOrAssignCommandId(QStringLiteral("Twinpane.UIPanelSetParam")), m_window);
    giveSidePanelAutoHide();
}

// Call it once for a window, as each call adds a further set of connections. m_window is their
// context object, so they end with it.
void CKpMFCMainFrame::watchDisplays() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !m_window) return;
    auto follow = [this] { OnDisplayChange(); };
    // Screens report geometry changes individually, so this is applied both to the screens present
    // now and to those added later.
    auto watchScreen = [this, follow](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, m_window, follow);
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, m_window, [follow, watchScreen](QScreen* screen) {
        // Without this a new screen would trigger one update on arrival, but later changes of its
        // resolution or position would go unnoticed.
        watchScreen(screen);
        follow();
    });
    // One change of the display can raise several of these signals. OnDisplayChange reads the
    // current screens anew each time, so a repeat arrives at the same rectangle.
    QObject::connect(app, &QGuiApplication::screenRemoved, m_window, follow);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_window, follow);
}

} // namespace kp::frame
