/*
 * Answers the frame's questions with modal dialogs over the parent window and turns the outcome
 * into the interface's plain values. The file choosers share one helper and differ in title and
 * filter.
 */
#include "frame/window/KpFrameSeams.h"
#include "frame/commands/LessonFolderHiding.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "frame/window/KpFrameWnd.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>

namespace kp::frame {

std::optional<uint32_t> SystemFrameDialogs::chooseColor(uint32_t initialColorRef) {
    // Red sits in the lowest byte: 0x0000FF opens the dialog on (255, 0, 0). The result is packed
    // the same way, without the alpha.
    const QColor start(int(initialColorRef & 0xFF), int(initialColorRef >> 8 & 0xFF), int(initialColorRef >> 16 & 0xFF));
    const QColor c = QColorDialog::getColor(start, m_parent);
    if (!c.isValid()) return std::nullopt;
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

QString SystemFrameDialogs::choosePictureFile() {
    return ChooseExistingFile(m_parent, QString(), QString(), InsertMediaFilter());
}

QString SystemFrameDialogs::chooseTemplateFile() {
    return ChooseExistingFile(m_parent, QStringLiteral("Use a Template"), QString(),
                              QStringLiteral("Templates (*.kst *.kit);;Slide templates (*.kst);;Object templates (*.kit)"));
}

bool SystemFrameDialogs::runKeyCommandDialog(KpUniFKCmdDlg& dialog) { return dialog.exec() == QDialog::Accepted; }

} // namespace kp::frame
