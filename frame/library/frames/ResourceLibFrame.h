// The resource strip: a small caption-less window floating above the main
// window with one thumbnail view and a toolbar ("TopBar": the folder popup,
// the insert sizes, the folder pane, paging and Exit). It is moved by dragging
// its toolbar and resized at its edges in whole cells. Exit, Escape and the
// window's close put it away (HideFrame); the frame that made it shows it
// again. CResourceLibExFrame is the young-pupil puzzle library: five subject
// buttons each show one folder of the BoutiqueFlash folder.
//
// Entry points for the frames:
// - the standard frame: MakeResourceLibraryStrip() for ShowResourceLibraryStrip
//   (frame/commands/SmallCommands.h);
// - the young-pupil frame: ToggleLibraryWindow() for 37209 and 37211.
#pragma once

#include "frame/commands/SmallCommands.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QTreeView;

namespace kp::frame {

class CLocalResourceView;

enum ResourceLibCommand : int {
    IDR_RESOURCE_FOLDERS = 12047,      // the folder popup over ImageLib
    ID_RESOURCE_BROWSER = 13009,       // the floating folder pane
    IDR_RESOURCE_LIB_BAR = 13049,      // the strip's toolbar
    IDR_PUZZLE_LIB_BAR = 13137,        // the puzzle library's toolbar
    ID_RESOURCE_EXIT = 35310,
    ID_RESOURCE_SIZE_ORIGINAL = 37204,
    ID_RESOURCE_SIZE_SMALL = 37205,
    ID_RESOURCE_SIZE_MIDDLE = 37206,
    ID_RESOURCE_SIZE_LARGE = 37207,
    ID_RESOURCE_LIBRARY = 37209,       // the frames' command of the strip
    ID_PUZZLE_LIBRARY = 37211,         // the young-pupil frame's puzzle library
    ID_PUZZLE_FIRST = 37212,
    ID_PUZZLE_SCIENCE = 37213,
    ID_PUZZLE_LANGUAGE = 37217,
    ID_PUZZLE_LAST = 37218,
    ID_RESOURCE_FOLDER_PANE = 38493,
};

// The insert size of a size button (0 by 0: the resource's own size).
QSize ResourceLibInsertSize(int id);

class CResourceLibFrame : public QWidget {
    Q_OBJECT
public:
    // toolbarMode: 0 for the standard frame (only Exit shown), 1 for the young-pupil frame.
    explicit CResourceLibFrame(QWidget* owner, int toolbarMode = 0);
    ~CResourceLibFrame() override;

    // Where the folder popup reads its folders (the picture library) and the
    // board type is read; set before the toolbar is made.
    QString imageLibFolder;
    QString boutiqueFlashFolder;
    QString configurePath;
    bool largeIcons = false;
    // When put away with rememberFolder on, the folder shown goes here.
    bool rememberFolder = true;
    std::function<void(const QString& folder)> folderHandedBack;

    int toolbarMode() const { return m_toolbarMode; }
    // Makes the toolbar again (texts of the current language); folder and page stay.
    virtual bool CreateTopBar();
    bool CreateFolderPane();
    void OnToggleFolderPane();

    QString GetFolder() const { return m_folder; }
    // Lists the folder unless it shows it already; false when nothing was listed.
    bool ShowFolder(const QString& folder);
    int GetItemCount() const;
    // True when the action, or for a popup any entry of its menus, carries the parameter.
    static bool FindControlByParameter(const QAction* control, const QString& parameter);
    virtual void HideFrame();

    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    void UpdateCommands();

    CLocalResourceView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }
    QAction* commandAction(int id) const;
    QWidget* folderPane() const { return m_pane; }
    QTreeView* folderTree() const { return m_tree; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // The window's size around its view (borders and toolbar).
    QSize frameExtra() const;
    // The edge width where the pointer resizes the window.
    static constexpr int kBorder = 4;

protected:
    // The parameter (folder) a toolbar button carries.
    static constexpr const char* kParameter = "kpParameter";
    QAction* addCommand(int id, bool checkable = false);
    void finishTopBar(int firstRightAligned);
    virtual void fillTopBar();

    // A window just put up takes the keyboard, so Escape puts it away again.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QToolBar* m_bar = nullptr;
    QString m_folder;

private:
    Qt::Edges edgesAt(QPoint local) const;
    void showFolderMenu();

    int m_toolbarMode = 0;
    CLocalResourceView* m_view = nullptr;
    int m_columns = 9;
    int m_rows = 1;
    QPointer<QWidget> m_pane;
    QTreeView* m_tree = nullptr;
    QPointer<QMenu> m_folderMenu;
    // The edge drag and the toolbar drag in progress.
    Qt::Edges m_dragEdges;
    QRect m_dragStart;
    QPoint m_pressGlobal;
    bool m_moving = false;
};

class CResourceLibExFrame : public CResourceLibFrame {
    Q_OBJECT
public:
    explicit CResourceLibExFrame(QWidget* owner);

    // Whether the young-pupil interface is on: only then the folder goes back.
    std::function<bool()> youngPupilInterface;
    // The pause before a subject button's folder is shown.
    int subjectDelayMs = 400;

    void HideFrame() override;
    // A subject button: its folder shown after the pause.
    void OnSubjectCommand(int id);
    static QString subjectFolderName(int id);

protected:
    void fillTopBar() override;

private:
    QTimer m_subjectTimer;
    QString m_pendingFolder;
};

// The standard frame's strip for ShowResourceLibraryStrip: a CResourceLibFrame
// of toolbar mode 0 made hidden over `owner`, its view bound by `bindView`.
// The returned object deletes the window with it (unless its owner went first).
std::unique_ptr<ResourceLibraryStrip> MakeResourceLibraryStrip(QWidget* owner, const QString& imageLibFolder,
                                                               const QString& configurePath, bool largeIcons,
                                                               const std::function<void(CLocalResourceView&)>& bindView);
// The frame window of a strip made by MakeResourceLibraryStrip (null for another strip).
CResourceLibFrame* ResourceLibFrameOf(ResourceLibraryStrip* strip);

// The young-pupil frame's two library windows and the folder they share.
struct LibraryWindows {
    QPointer<CResourceLibFrame> resource;   // 37209
    QPointer<CResourceLibExFrame> puzzle;   // 37211
    QString libraryFolder;
};
struct LibraryWindowPlace {
    QWidget* owner = nullptr;
    QRect workspace;   // the workspace's screen rectangle
    QString imageLibFolder, boutiqueFlashFolder, configurePath;
    QString annotationFolder;   // the resource library's first folder
    bool largeIcons = false;
    std::function<void(CLocalResourceView&)> bindView;
    std::function<bool()> youngPupilInterface;
};
// 37209 or 37211: made on first use; a visible window is put away, else it is
// placed along the bottom of the workspace (64 pixels in from the left, the
// right and the bottom, as many columns as fit, one row) and shows the shared
// folder (at first the annotation folder, or the Science folder of the
// puzzles). False for another id or when the window cannot be made.
bool ToggleLibraryWindow(LibraryWindows& windows, int id, const LibraryWindowPlace& place);
// Puts both windows away (the frame's close or its item going).
void HideLibraryWindows(LibraryWindows& windows);
// A language switch: the open windows' toolbars in the new language.
void RelabelLibraryWindows(LibraryWindows& windows);

} // namespace kp::frame
