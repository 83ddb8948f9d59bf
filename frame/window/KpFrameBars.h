// The standard frame's further bars: the subject toolbars, the tabbed
// category bar 13107 and command toolbar 13121 (floating, hidden until a
// state or a request shows them), the two sets of toggle toolbars of the
// toggle style, and the two galleries (background lines and background
// pictures).
#pragma once

#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpToggleToolBar.h"

#include <optional>
#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class QMenu;
class QTabWidget;

namespace kp::frame {

constexpr int32_t IDR_MAIN_TOOLBAR = 13107;      // the category bar
constexpr int32_t IDR_DESKTOP_MODE_BAR = 13121;  // the command toolbar

// The sizes the bars take after a layout is loaded on a board of type 2:
// the icon and the button of each kind of bar, by the screen's width
// (1440 pixels and wider, or narrower), from the frame's large and medium
// icon sizes.
enum class LoadedBar { MenuBar, MainToolBar, SideBar, CategoryBar, DesktopModeBar, ActionPaneBar };
struct LoadedBarSize {
    QSize icon, button;
    bool operator==(const LoadedBarSize&) const = default;
};
LoadedBarSize loadedBarSize(LoadedBar bar, int screenWidth, int medium, int large);
constexpr int32_t ID_SLIDE_DRAWBACKGROUND_PROPERTY = 36354;
constexpr int32_t ID_SLIDE_BACKGROUND_CHANGE = 36511;
constexpr int32_t ID_UTILITY_TABLE = 41731;

// The buttons of the further toolbars and of the tabs (0: a separator).
const QList<ToolBarResource>& furtherToolBars();
// The buttons of a toolbar resource of the frame (null for an unknown id),
// and the items of a menu resource.
const ToolBarResource* resourceOf(int32_t id);
std::optional<QList<int32_t>> menuItemsOf(int32_t id);
// The subject toolbars in creation order (maths, physics, chemistry,
// letters, utility, music, Chinese, English).
const QList<int32_t>& subjectToolBarIds();

// One tab of a tabbed bar: a toolbar resource or a menu resource.
struct TabResource {
    int32_t id;
    bool menu;
};
// The category bar's tabs (the fifth is the subject toolbar in the
// layout variant, else the Tools menu).
QList<TabResource> categoryTabs(bool layoutVariant);

// A gallery: its items' size, label and items.
struct GalleryItem {
    int32_t id = 0;       // the command an item runs (grid items)
    QString description;  // the picture's path (picture items)
    QIcon icon;
};
struct GallerySet {
    QSize itemSize{72, 56};
    QString label;
    QList<GalleryItem> items;
};
// The ten background-line items (commands 36356 .. 36365), each drawn as its lines.
GallerySet backgroundGridGallery();
// Every file of `folder` that loads as a picture, in name order, as a 62 x 46
// item; files that do not load take no index.
GallerySet backgroundPictureGallery(const QString& folder);
// The picture of a background-line type 1 .. 10 in the palette's colours.
QPixmap drawBackgroundLines(int type, QSize size);

// The toolbar ids of the two toggle sets (main, second; first bar first):
// the multi-subject edition has its own first and second bars.
struct ToggleBarIds {
    int32_t sets[2][3];
};
ToggleBarIds toggleBarIds(int productMode);

// The bars and galleries made for one frame (the frame owns them; the tab
// captions follow the window's language changes).
class KpFrameBars : public QObject, public FrameOptionsPart {
public:
    // Builds them on the frame (after its main toolbar and side bars);
    // false when a bar cannot be made (no name for its id).
    bool build(CKpMFCMainFrame& frame);

    QToolBar* bar(int32_t id) const;
    QTabWidget* tabs(int32_t id) const; // the tabs of 13107 / 13121 (null for a plain bar)
    CToggleToolBar& mainToggle() { return m_mainToggle; }
    CToggleToolBar& secondToggle() { return m_secondToggle; }
    const GallerySet& gridGallery() const { return m_grids; }
    const GallerySet& pictureGallery() const { return m_pictures; }
    // Sets every tab's text again from the command id it keeps (after a language change).
    void RestoreTabCaptions();
    // The first main toggle bar placed (centred the first time) and shown.
    void placeFirstToggleBar();
    // After a layout was read: the desktop trio on one row, centred on the
    // desktop, and the main trio centred too when the layout kept no place for it.
    void arrangeTogglesAfterLoad(const QRect& desktop);
    // The stretch command: wraps the toggle set the teacher sees.
    void StretchToggleToolBar(int productMode);
    // The main toggle set's layout, rows and position in the layout file's
    // options ("ToggleToolBarMainLayout", "...Rows", "...Pos" as
    // "left,top,right,bottom"); the toggle style always starts in full screen.
    int32_t exchangeToggleOptions(const kp::xml::Element& options, bool loading);
    // The frame's options part while the main toggle set is managed: the toggle state is its state.
    std::optional<int32_t> exchangeOptions(const kp::xml::Element& options, bool loading) override {
        return exchangeToggleOptions(options, loading);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* makeBar(CKpMFCMainFrame& frame, const ToolBarResource& r, QWidget* parent, bool floating);
    QToolBar* makeTabbedBar(CKpMFCMainFrame& frame, int32_t id, const QList<TabResource>& tabs);
    void fill(CKpMFCMainFrame& frame, QToolBar* bar, const QList<int32_t>& commands);
    QMenu* galleryMenu(CKpMFCMainFrame& frame, const GallerySet& set, int32_t command);
    FrameBarSet m_bars; // the bars this set built, by id
    QHash<int32_t, QTabWidget*> m_tabs;
    CToggleToolBar m_mainToggle, m_secondToggle;
    bool m_togglePlaced = false;
    GallerySet m_grids, m_pictures;
};

// The bars of the standard frame (made with its window; null before).
KpFrameBars* frameBarsOf(const CKpMFCMainFrame& frame);

} // namespace kp::frame

namespace kp::frame {
class KpFrameTimers;
// Builds the further bars and galleries on the frame, hands the bars to its
// toolbar list (so requests and the layout file find them) and starts its
// timers; false when a bar cannot be made.
bool buildFrameBarsAndTimers(CKpMFCMainFrame& frame);
KpFrameTimers* frameTimersOf(const CKpMFCMainFrame& frame);
} // namespace kp::frame
