// The frame window as the main-frame object and the UI builder reach it.
// The windows themselves (the standard frame and the young-pupil frame) are
// built on top of this seam: they register a factory, and CreateMainFrame
// builds the window through it. Until a factory is registered no frame window
// can be made, and CreateMainFrame fails cleanly.
#pragma once

#include "platform/com/KpTypes.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

struct IKpPresentation;
struct IUnknown;
struct IKpUIElmentProxy;
struct KpLoopMessage;

namespace kp::frame {

enum class FrameWindowKind { Standard, YoungPupil };

class KpFrameWindow {
public:
    virtual ~KpFrameWindow() = default;
    virtual FrameWindowKind kind() const = 0;

    // Creates the window (style WS_OVERLAPPEDWINDOW, 0,0 - 800,600); false on failure.
    virtual bool create() = 0;
    // The window handle, 0 before create().
    virtual intptr_t handle() const = 0;

    // The canvas under a screen point: its presentation (one reference for the
    // caller) and its window handle; null when there is no canvas there.
    virtual IKpPresentation* presentationAt(QPoint screen, intptr_t* canvasWindow) = 0;
    // Converts a screen point to the client coordinates of a window.
    virtual QPoint screenToClient(intptr_t window, QPoint screen) const = 0;
    // The current presentation (no reference), null without one.
    virtual IKpPresentation* currentPresentation() const = 0;
    // Hands message 1424 (pen state) on to the aid presentations.
    virtual void forwardPenState(const QString& parameter) { (void)parameter; }

    virtual bool preTranslateMessage(KpLoopMessage* message) { (void)message; return false; }
    virtual void idleUpdate() {}

    virtual bool loadUIState(const QString& file, const QString& section) { (void)file; (void)section; return false; }
    virtual bool saveUIState(const QString& file, const QString& section) { (void)file; (void)section; return false; }

    // Sends a window message to the frame window and answers its result.
    virtual intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        (void)message; (void)wParam; (void)lParam; return 0;
    }
    virtual bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        (void)message; (void)wParam; (void)lParam; return false;
    }
    // The command bars' normal icon size (32 until the bars exist).
    virtual int normalIconSize() const { return 32; }
    virtual int largeIconSize() const { return 48; }
    // Enables or disables the whole window.
    virtual void setEnabled(bool enabled) { (void)enabled; }
    // Shows or hides the controls of a command id in every command bar (-1: every control).
    virtual void setCommandVisible(int32_t id, bool visible) { (void)id; (void)visible; }

    // What lies under a screen point, for the editions' position tests.
    // True when the window under the point is the visible canvas window.
    virtual bool canvasUnderPoint(QPoint screen) const { (void)screen; return false; }
    // The visible canvas window's screen rectangle (empty without one).
    virtual QRect canvasScreenRect() const { return {}; }
    // The command id of a frame window or control under the point that the
    // position test names (recycle bin 35543, panels and resource windows
    // 12047, object templates 38455), -1 for none.
    virtual int32_t controlAt(QPoint screen) const { (void)screen; return -1; }
    // True when the window under the point belongs to another process.
    virtual bool otherProcessAt(QPoint screen) const { (void)screen; return false; }
    virtual QString activeSlideType() const { return {}; }

    // The board device list as the hidden-command rules ask it.
    virtual QString deviceKindName() const { return {}; }
    virtual bool supportsTwoPens() const { return false; }
    virtual void passPenSwitchToDevice() {}
    // The current device reads its function keys and pen buttons again (the user's file).
    virtual void reloadDeviceSolutions() {}
    // The favourites menu of every favourite-resources control (12282); the
    // standard frame only.
    virtual void setFavouritesMenu(const QStringList& favourites) { (void)favourites; }

    // The standard frame's user-interface state as an index 0..5 (-1: none).
    virtual int32_t uiStateIndex() const { return -1; }
    virtual void switchUIStateByIndex(int32_t index) { (void)index; }

    // Command bars: toolbars by id, popup controls by command id.
    virtual bool hasToolBar(int32_t toolbarId) const { (void)toolbarId; return false; }
    virtual void setToolBarVisible(int32_t toolbarId, bool visible) { (void)toolbarId; (void)visible; }
    // Adds a button for a command at the end of a toolbar (on a tab toolbar
    // to the tab whose parameter is tabName); false when refused.
    virtual bool addToolBarButton(int32_t toolbarId, int32_t commandId, const QString& name, const QString& caption,
                                  const QString& tabName) {
        (void)toolbarId; (void)commandId; (void)name; (void)caption; (void)tabName; return false;
    }
    virtual bool hasPopupControl(int32_t commandId) const { (void)commandId; return false; }
    virtual bool addMenuButton(int32_t popupId, int32_t commandId, const QString& caption) {
        (void)popupId; (void)commandId; (void)caption; return false;
    }
    // Sets the picture of a command in the command bars' images.
    virtual bool setCommandIcon(int32_t commandId, const QImage& image) { (void)commandId; (void)image; return false; }

    // Resource panes and windows of the standard frame.
    // Category 16: the local resource tree adds the folder; 17: the object
    // templates list it. False when the window is missing or refuses.
    virtual bool addResourceFolder(int32_t category, const QString& folder) { (void)category; (void)folder; return false; }
    // Category 16: the folder the local resource tree shows; 17: the folder
    // the object templates list. False when the window is missing.
    virtual bool currentResourceFolder(int32_t category, QString* folder) const { (void)category; (void)folder; return false; }
    // show 1 shows, 0 hides; the path (when given) is opened.
    virtual void showResourceLibrary(bool show, const QString& path) { (void)show; (void)path; }
    virtual bool addSubjectTools(IKpUIElmentProxy* proxy, const QString& tools) { (void)proxy; (void)tools; return false; }
    // A plug-in panel docked left of the frame and tabbed with the last pane,
    // holding the child window; false when there is no pane to join or the
    // child cannot be attached.
    virtual bool addPanel(const QString& name, int32_t id, const QString& caption, const QImage& icon, intptr_t child) {
        (void)name; (void)id; (void)caption; (void)icon; (void)child; return false;
    }
    enum class TabPane { Resource, Slide };
    // A tab of the resource or slide pane: 1 added, 0 a tab of that id
    // exists, -1 refused (no such pane or tab control, insertion failed).
    virtual int addPaneTab(TabPane pane, int32_t id, const QString& caption, const QImage& icon, intptr_t child) {
        (void)pane; (void)id; (void)caption; (void)icon; (void)child; return -1;
    }
    virtual bool hasAidToolWindow() const { return false; }
    // The standard frame's side of a request text of IKpMainFrame::Require
    // ("Twinpane.ShapeWndStopLeft", "NoPopupMenu", ...), exact spelling.
    virtual void frameRequest(const QString& request) { (void)request; }
    virtual void showTabButton(bool show) { (void)show; }

    // Tabbed documents (the multi-document frame).
    virtual bool multiDocument() const { return false; }
    // The documents in tab order: their number, one's presentation (no
    // reference; null outside the list), a new one (its index, -1 on
    // failure), making one current (events, pens and title follow) and
    // closing one (the last one is emptied instead).
    virtual int documentCount() const { return currentPresentation() ? 1 : 0; }
    virtual IKpPresentation* documentPresentation(int index) const { return index == 0 ? currentPresentation() : nullptr; }
    virtual int newDocument() { return -1; }
    virtual bool activateDocument(int index) { (void)index; return false; }
    virtual bool closeDocument(int index) { (void)index; return false; }
    // The language the interface changed to (the frame switches its texts).
    virtual void languageChanged(uint16_t languageId) { (void)languageId; }

    // What the frame does for the events of the documents it shows.
    virtual void onBuildMenus(IUnknown* selection) { (void)selection; }
    virtual void onPropertyOwnerChanged(IUnknown* owner) { (void)owner; }
    virtual void showFrameBars(bool show) { (void)show; }
    virtual void onSelectionChanged(IUnknown* selection, IUnknown* presentation) { (void)selection; (void)presentation; }
    virtual void onSlideActivated(IUnknown* slide) { (void)slide; }
    // A document was opened from outside the auto-save folder (recent files).
    virtual void documentOpened(const QString& path) { (void)path; }
    // The frame's title names the document just opened (its file name).
    virtual void setDocumentTitle(const QString& fileName) { (void)fileName; }
    virtual void unregisterTouchWindow() {}
    // A command to every board device of the frame's device list.
    virtual void sendDeviceCommand(int32_t code, intptr_t value) { (void)code; (void)value; }
    // The user-interface state command (35333..35340), 0 before one is set.
    virtual int32_t uiStateCommand() const { return 0; }

    // Docking panes by name (exact case). An action or property on a pane
    // that does not exist answers false / an invalid value.
    virtual bool hasPane(const QString& name) const { (void)name; return false; }
    virtual bool paneAction(const QString& name, const QString& action, const QVariantList& args = {}) {
        (void)name; (void)action; (void)args; return false;
    }
    virtual QVariant paneProperty(const QString& name, const QString& property) const {
        (void)name; (void)property; return {};
    }
};

using FrameWindowFactory = std::function<std::unique_ptr<KpFrameWindow>(FrameWindowKind)>;
// Registers the factory the frame windows are built with (null removes it).
void setFrameWindowFactory(FrameWindowFactory factory);
const FrameWindowFactory& frameWindowFactory();

} // namespace kp::frame
