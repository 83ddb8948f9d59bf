// Small frame commands: the text tool, the table size, the thumbnails'
// multi-selection, the pen styles of electromagnetic boards, and the
// resource-library strip at the bottom of the workspace.
#pragma once

#include "frame/commands/CommandFrame.h"

#include <QRect>
#include <QSize>

namespace kp::frame {

void SelectTextTool(CommandFrame& frame);                           // 37148
// 41731 from the table-size selector: true (handled) when a switch was made.
bool InsertTableFromSelector(CommandFrame& frame, int columns, int rows);
void ToggleThumbnailMultiSelect(CommandFrame& frame);               // 38461
// 38695 .. 38697 (the dispatcher calls them only with a current presentation).
void OnElectromagneticPenStyle(CommandFrame& frame, int32_t id);

// The resource-library strip window as the frame builds it.
class ResourceLibraryStrip {
public:
    virtual ~ResourceLibraryStrip() = default;
    virtual bool isVisible() const = 0;
    // Remembers nothing itself: the caller keeps the folder.
    virtual QString currentFolder() const = 0;
    // Empties the view, closes its floating pane and hides the window.
    virtual void hideStrip() = 0;
    virtual QSize itemSize() const = 0;
    virtual QSize itemMargin() const = 0;
    // The client size the list needs for a grid of columns x rows of items.
    virtual QSize neededSize(int columns, int rows) const = 0;
    // The window frame added around a client area (the caption included).
    virtual QSize frameExtra() const = 0;
    virtual void showAt(const QRect& geometry) = 0;
    // Shows the folder; nothing when it shows it already.
    virtual void navigate(const QString& folder) = 0;
};

struct ResourceStripState {
    std::unique_ptr<ResourceLibraryStrip> strip;
    QString folder;    // the folder last shown
    bool shownByFrame = false;
};

// Where the strip goes in the parent rectangle (screen coordinates):
// one row of as many columns as fit (at least one), centred, at the bottom.
QRect ResourceStripGeometry(const QRect& parent, const ResourceLibraryStrip& strip);

// mode 0 hides, a positive mode shows, a negative one toggles. `create`
// makes the strip on first use (null: it cannot be made).
void ShowResourceLibraryStrip(ResourceStripState& state, int mode, const QString& folder, const QRect& parent,
                              const std::function<std::unique_ptr<ResourceLibraryStrip>()>& create,
                              const QString& annotationFolder);

} // namespace kp::frame
