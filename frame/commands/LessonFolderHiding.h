// A lesson being edited keeps its unpacked parts in a working folder beside
// it ("<lesson file>.Directory", while it is saved also
// "<lesson file>.Directory.new-..."). The teacher never opens those folders,
// so the frame's file dialogs leave them out.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace kp::frame {

// Whether the folder at this path is a lesson's working folder: its name is
// a lesson file's name followed by ".Directory" (the file beside it), or a
// save's staging folder of such a name.
bool IsLessonWorkingFolder(const QString& path);

// Leaves the lesson working folders out of this dialog's lists (the dialog
// then shows its own, not the desktop's, window).
void HideLessonWorkingFolders(QFileDialog* dialog);

// The frame's dialog for one existing file (a caption, a start folder and a
// Qt filter, as QFileDialog::getOpenFileName takes them), without the
// working folders; empty when cancelled.
QString ChooseExistingFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

} // namespace kp::frame
