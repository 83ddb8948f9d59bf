// What the frame's command handlers (slides, items, pens, render
// properties, files, export and print) need of the standard frame. The
// frame window implements it; every hook has a default that either does
// the plain thing on the presentation itself or nothing, so a frame that has
// no tray, no aid board or no tabs still runs every command. Dialogs and
// message boxes go through hooks too: the frame shows Qt's dialogs (the
// defaults here), tests answer them directly.
#pragma once

#include "frame/UIBuilder.h"
#include "frame/commands/FrameCommandHost.h"

#include <QDateTime>
#include "platform/com/KpUnknown.h"

#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QProgressDialog;
struct IKpPrimitiveItem;
struct IKpSlides;
struct IKpModules;
struct IKpSelection;

class QWidget;

namespace kp::frame {

class KpConfigUser;

// User-interface states the handlers switch between.
constexpr int32_t kUIStateDesktopReturn = 35333;
constexpr int32_t kUIStateDesktop = 35334;
// The slide show's own state: none of the states the frame offers by command or index.
constexpr int32_t kUIStateSlideShow = 35342;

// The texts of the string table the handlers show.
QString commandText(int32_t stringId);

// A page background of the current user: a colour (red, green, blue) or a picture.
struct UserPageBackground {
    bool isColor = false;
    uint8_t red = 0, green = 0, blue = 0;
    QString picture; // empty: not set
};

// What a file dialog answered.
struct FileChoice {
    QString path;
    int filterIndex = 1; // 1-based, as the filter pairs stand
};

// What the print dialog answered.
struct PrintChoice {
    bool allPages = false;
    int fromPage = 1, toPage = 1; // 1-based
    int copies = 1;
};

class CommandFrame : public FrameCommandHost {
public:
    CommandFrame();
    ~CommandFrame() override;
    CommandFrame(const CommandFrame&) = delete;
    CommandFrame& operator=(const CommandFrame&) = delete;

    // --- frame state the handlers read and write (owned by the frame)
    int32_t lastNewSlideKind = 36304;
    bool slideShow = false;
    bool aidCommand = false;        // a command for the aid board is running
    bool recordingPlayback = false;
    bool aidSide = false;           // the command came from the aid side
    int32_t currentWidthCommand = 0;
    QString lastToolStatus;         // last tool status sent to the tray
    IKpSelection* storedSelection = nullptr; // set by the item context menu for one call

    // --- presentations
    virtual IKpPresentation* currentPresentation() { return nullptr; }
    virtual IKpPresentation* aidPresentation() { return nullptr; }
    virtual bool dualBoard() const { return false; }
    virtual bool multiDocument() const { return false; }
    // The target presentation, or the current one when the frame has no target.
    IKpPresentation* target();

    // --- per-command state and the builder's folders
    virtual CUIManager& uiManager() { return m_ui; }
    virtual QString tempFolder() const { return {}; }   // ends with "/" or is empty
    virtual QString configFolder() const { return {}; } // ends with "/" or is empty
    virtual QString imageFolder() const { return {}; }
    virtual KpConfigUser* currentUser() { return nullptr; }
    virtual std::optional<UserPageBackground> currentUserBackground() { return std::nullopt; }
    virtual int lineWidthRange() const { return 30; }
    virtual QString queryOption(const QString& name) { (void)name; return {}; }
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    // --- user-interface state, tray, devices, bars
    virtual int32_t uiState() const { return m_uiState; }
    // The state the UI-state commands show as checked: the current one, or in
    // the desktop state the state it was entered from.
    virtual int32_t displayedUIState() const { return uiState(); }
    virtual void setUIState(int32_t state) { m_uiState = state; }
    virtual void returnToRememberedUIState() { m_uiState = 35335; }
    virtual void returnToWritingPanel() {}
    virtual bool hasTray() const { return false; }
    virtual void invokeTray(const QString& function, const QString& argument) { (void)function; (void)argument; }
    virtual void sendDeviceCommand(int32_t code, intptr_t value) { (void)code; (void)value; }
    virtual bool isToolBarVisible(int32_t toolbarId) const { (void)toolbarId; return false; }
    virtual bool hasToolBar(int32_t toolbarId) const { (void)toolbarId; return false; }
    // Whether a missing bar is made from its resource when asked for (the floating-bar edition).
    virtual bool canMakeToolBar(int32_t toolbarId) const { (void)toolbarId; return false; }
    virtual void showToolBar(int32_t toolbarId, bool show) { (void)toolbarId; (void)show; }
    virtual void enableToolBar(int32_t toolbarId, bool enable) { (void)toolbarId; (void)enable; }
    virtual void placeVotingToolBar() {}
    // Opens the popup bar of the first control of this id at the cursor + (5, 5); false without it.
    virtual bool trackPopupAtCursor(int32_t controlId) { (void)controlId; return false; }
    virtual void setDocumentTabsVisible(bool visible) { (void)visible; }
    virtual void repaintCanvas(IKpPresentation* presentation) { (void)presentation; }
    virtual void enterRecordingPlayback(bool nextCommandButton) { (void)nextCommandButton; recordingPlayback = true; }
    virtual void enableMainUI(bool enable) { (void)enable; }
    virtual void showPasteToolbar() {}
    // A short word in the status bar (what a command did where no question is asked).
    virtual void showStatusNotice(const QString& text) { (void)text; }
    virtual void showItemToolbar(IKpPrimitiveItem* item) { (void)item; }
    // The item the item toolbars act on. The frame holds a reference, and
    // toolbarItem() answers null (and lets it go) once the item is no longer
    // on the active slide (undone, deleted by a peer, another slide shown).
    virtual void setToolbarItem(IKpPrimitiveItem* item);
    IKpPrimitiveItem* toolbarItem();
    // The item held for the bars as it is, without looking whether it is still shown.
    IKpPrimitiveItem* heldToolbarItem() const { return m_toolbarItem.get(); }

    // --- the item toolbars: floating bars under the selected item (ItemToolbars.h)
    // The screen position of the presentation's canvas window (none without one).
    virtual std::optional<QPoint> canvasScreenOrigin(IKpPresentation* presentation) { (void)presentation; return std::nullopt; }
    // An item's box on the screen: through the canvas's view of the page (its
    // zoom and scroll), by default moved by the canvas window's origin.
    virtual std::optional<QRectF> canvasBoxOnScreen(IKpPresentation* presentation, const QRectF& box) {
        const std::optional<QPoint> origin = canvasScreenOrigin(presentation);
        return origin ? std::optional<QRectF>(box.translated(*origin)) : std::nullopt;
    }
    // The screen rectangle of the presentation's root window.
    virtual std::optional<QRect> rootWindowScreenRect(IKpPresentation* presentation) { (void)presentation; return std::nullopt; }
    // Shows an item toolbar, made from its resource when missing; false when it cannot be made.
    virtual bool openItemToolBar(int32_t toolbarId) { (void)toolbarId; return false; }
    // Moves the bar's window to a screen point (size and stacking unchanged).
    virtual void placeToolBar(int32_t toolbarId, QPoint screen) { (void)toolbarId; (void)screen; }
    virtual void raiseToolBar(int32_t toolbarId) { (void)toolbarId; }
    virtual int toolBarControlCount(int32_t toolbarId) const { (void)toolbarId; return 0; }
    virtual void removeToolBarControl(int32_t toolbarId, int index) { (void)toolbarId; (void)index; }
    // The bars' slider of a command: position, and its marked part (loop range).
    virtual void setBarSlider(int32_t controlId, int32_t position) { (void)controlId; (void)position; }
    virtual std::optional<int32_t> barSlider(int32_t controlId) const { (void)controlId; return std::nullopt; }
    virtual void setBarSliderSelection(int32_t controlId, int32_t start, int32_t end) {
        (void)controlId; (void)start; (void)end;
    }
    virtual std::optional<std::pair<int32_t, int32_t>> barSliderSelection(int32_t controlId) const {
        (void)controlId;
        return std::nullopt;
    }
    virtual void focusCanvas(IKpPresentation* presentation) { (void)presentation; }
    // Posts the frame's private request 10438 (code, value).
    virtual void postFrameRequest(int32_t code, intptr_t value) { (void)code; (void)value; }
    // The play-range dialog (caption "Set"): start and end seconds as texts; none when cancelled.
    virtual std::optional<std::pair<QString, QString>> playRangeDialog(const QString& start, const QString& end) {
        (void)start; (void)end;
        return std::nullopt;
    }
    // Shows the item context menu at the cursor and waits: the command chosen, 0 when dismissed.
    // The entries are command ids; 0 is a separator, a submenu is its id followed by its entries
    // between -1 and -2.
    virtual int32_t trackItemMenu(const QList<int32_t>& entries) { (void)entries; return 0; }
    // The text box the canvas reports as edited (null when none).
    virtual IKpPrimitiveItem* editedTextBox() { return nullptr; }
    virtual void setPropertyBrowserObjectIfShown(IUnknown* object) { (void)object; }
    // Runs a command through the frame's dispatcher (menu entries other parts add).
    virtual void runFrameCommand(int32_t id) { (void)id; }

    bool pasteBarToPlace = true; // the paste toolbar has not been placed since it was shown
    bool itemMenuOpen = false;   // the item context menu shows
    // The text format the frame keeps for the font and size boxes.
    struct TextFormat {
        QString face;           // at most 31 characters
        int32_t size = 0;       // points
        uint8_t charSet = 0, pitchAndFamily = 0;
    } textFormat;
    virtual bool setPropertyBrowserObject(IUnknown* object) { (void)object; return false; }
    virtual void showSidePanelAt(int code, int32_t paneId) { (void)code; (void)paneId; }
    virtual int sidePanelSide() const { return 1; }
    virtual bool cursorOverAidCanvas() const { return false; }
    virtual bool sidePanelInLeftHalf() const { return true; }
    virtual void selectMainToolbarTab(int index) { (void)index; }
    virtual void recalcLayout() {}
    virtual bool hasFramePane(const QString& name) const { (void)name; return false; }
    virtual void rebuildCommandMenu(int32_t menuId) { (void)menuId; }
    virtual void votingResync() {}
    virtual void showFirstToggleToolbar() {}

    // The host that knows the plug-ins' buttons and events (the frame window itself).
    virtual FrameCommandHost& pluginHost() { return *this; }

    // --- events of the main-frame object
    virtual void fireProjectChanged(int32_t code) { (void)code; }
    virtual void fireDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t id) { (void)answer; (void)flag; (void)id; }
    virtual void fireDualBoardShapWndEvent(int32_t position, uint32_t flag, const QString& type) {
        (void)position; (void)flag; (void)type;
    }
    virtual void fireShowAidTools(int32_t show, const QString& text) { (void)show; (void)text; }
    virtual void fireChangeActivePresentation(const QString& type) { (void)type; }
    virtual void adviseAidPresentation(bool connect) { (void)connect; }

    // --- slide operations of the frame (defaults act on the slide list)
    virtual void showSlide(IKpPresentation* presentation, int32_t showId);
    virtual void copySlides(IKpPresentation* presentation);
    virtual void cutSlides(IKpPresentation* presentation);
    virtual void pasteSlides(IKpPresentation* presentation);
    virtual void deleteSlides(IKpPresentation* presentation);

    // --- document operations of the frame (defaults call the presentation)
    virtual HRESULT FileNew(IKpPresentation* presentation);
    virtual HRESULT FileOpen(IKpPresentation* presentation, const QString& path);
    virtual HRESULT FileSave(IKpPresentation* presentation, const QString& path);
    virtual HRESULT FileSaveAs(IKpPresentation* presentation, const QString& path);
    virtual HRESULT FileClose(IKpPresentation* presentation, bool closeFlag);
    virtual HRESULT FileCloseLast(IKpPresentation* presentation);
    virtual void setDocumentTitle(const QString& path) { (void)path; }
    // Multi-document mode: the documents are tabs 0 .. documentCount() - 1.
    virtual int documentCount() const { return 1; }
    virtual int activeDocument() const { return 0; }
    virtual QString documentTabText(int index) const { (void)index; return {}; }
    virtual void setActiveDocumentTabText(const QString& text) { (void)text; }
    virtual bool activateDocument(int index) { (void)index; return false; }
    // A new document window that becomes active and current; false on failure.
    virtual bool createDocumentChild() { return false; }
    // Removes the active document window; the next one becomes active (and current).
    virtual void destroyActiveDocument() {}
    virtual bool sendFileByMail(const QString& path) { (void)path; return false; }
    virtual bool openScreenKeyboard() { return true; }
    // Runs a long operation while a progress window shows from before the
    // work starts until it ends; without a widget application, or inside a
    // running one, the work runs alone. The long steps of a save or an open
    // inside the work (interfaces/KpLongSteps.h) run off this thread: the
    // window's bar moves and its Cancel (or Escape) stops the step; outside
    // such a step the window takes no input and its Cancel stands greyed.
    virtual void runWithProgress(const std::function<void()>& work);
    // The progress window of the operation running (null otherwise).
    QProgressDialog* busyWindow() const { return m_busyWindow.data(); }
    // Whether the teacher cancelled a step of the last operation run with
    // progress (its save or open then did not happen).
    bool progressCancelled() const { return m_progressCancelled; }
    // A page of a print job is done: the default shows a progress window
    // ("Printing page 2 of 5") from the first page of a job of several pages
    // until its last, and lets the windows repaint (no user input is taken
    // while printing).
    virtual void printProgress(int done, int total);
    // The progress window of the print job running (null between jobs).
    QProgressDialog* printProgressWindow() const { return m_printProgress.get(); }
    // The screen recorder (whole screen): true when it records; the default
    // has none and says so.
    virtual bool startScreenRecorder();
    virtual void stopScreenRecorder() {}
    // Whether the screen recorder records now.
    virtual bool screenRecording() const { return false; }

    // --- dialogs (defaults: Qt's dialogs on the frame's window)
    // The frame's main window, the window the teacher sees (null: none).
    virtual QWidget* frameWindow() const { return nullptr; }
    // The window the frame's dialogs belong to, so the window manager keeps
    // them above it: the frame's main window while it is shown, else the
    // application's active window.
    QWidget* dialogOwner() const;
    virtual int question(const QString& text, uint32_t buttons);
    virtual std::optional<FileChoice> saveFileDialog(const QString& filter, const QString& defaultExtension,
                                                     const QString& proposedName);
    virtual std::optional<QString> openFileDialog(const QString& filter);
    virtual std::optional<uint32_t> colorDialog(uint32_t initialColorRef);
    // The aid slide's background colour chosen over the aid board (its
    // dialog owned by the aid canvas); false when the frame leaves it to the
    // plain colour dialog.
    virtual bool chooseAidSlideColor() { return false; }
    // The slide size dialog over the lesson's slides: the width and height texts as chosen or typed.
    virtual std::optional<std::pair<QString, QString>> slideSizeDialog(IKpSlides* slides);
    virtual std::optional<PrintChoice> printDialog(QPrinter& printer, int minPage, int maxPage);
    // The print preview of every slide (modal, full screen): Qt's preview over the print path.
    virtual void printPreviewDialog(IKpSlides* slides);
    // The part-of-slide dialog: the rectangle marked on the canvas, empty
    // when none (the default has no canvas to show).
    virtual QRect printPartDialog() { return {}; }
    // Size of the primary screen in pixels (slides are laid out on it).
    virtual QSize screenSize() const;

private:
    kp::ComPtr<IKpPrimitiveItem> m_toolbarItem;
    CUIManager m_ui;
    int32_t m_uiState = 35335;
    std::unique_ptr<QProgressDialog> m_printProgress;
    QPointer<QProgressDialog> m_busyWindow;
    bool m_progressCancelled = false;
};

// Turns an MFC-style filter ("(*.tev)|*.tev||") into Qt's ";;" form.
QString qtFilterOf(const QString& filter);
// The folder a file dialog starts in: the lesson's own, else the user's documents.
QString startFolderOf(const QString& lessonPath);

} // namespace kp::frame
