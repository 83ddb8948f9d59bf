// Small routines the frame, the input devices and the resource library share:
// a token splitter, the extension of a file path, the placement of a popup
// next to a toolbar control on a multi-monitor desktop, and a cascading popup
// menu of a folder's sub-folders. (Boolean XML attributes with a default are
// KpHelperXml::GetAttrBoolDefault / SetAttrBoolDefault.)
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

class QMenu;
class QWidget;

namespace kp::frame {

// Appends the tokens of the text (maximal runs of characters that are not
// delimiters) to the list, which is not emptied first; answers how many.
int SplitTokens(const QString& text, const QString& delimiters, QStringList& list);

// The text after the last full stop of the path's file name, without the
// full stop; empty when the file name has none (a full stop in a folder
// name does not count) or ends in one.
QString GetFileExtension(const QString& path);

// A screen rectangle with exclusive right and bottom edges.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// Places a popup of the size rectangle's width and height next to a control:
// below it when it fits, else above, else beside it; kept inside the work
// area of the control's monitor (workAreas: one per monitor). The result is
// also written to the size rectangle.
ScreenRect PlacePopupNextTo(ScreenRect& size, const ScreenRect& control, const QList<ScreenRect>& workAreas);
// The same over the work areas of the screens of the running application.
ScreenRect PlacePopupNextTo(ScreenRect& size, const ScreenRect& control);

// What a folder popup's entries carry.
struct FolderPopupRequest {
    int32_t commandId = 0;   // every entry carries this command id
    int32_t barNumber = 0;   // goes up by one per nested popup when not 0
};
// The action property names of the entries: the command id, and the folder
// path (also the action's data).
inline constexpr const char* kFolderPopupCommandProperty = "commandId";
inline constexpr const char* kFolderPopupBarProperty = "barNumber";

// A popup menu of the folder's sub-folders: a sub-folder with sub-folders of
// its own opens a nested popup, the others are plain entries; entries show
// the folder's title (its name without the last extension) and hold its full
// path as data. Files are not listed. Null for an empty or missing folder.
QMenu* BuildFolderPopup(const FolderPopupRequest& request, const QString& folder, QWidget* parent = nullptr);

} // namespace kp::frame
