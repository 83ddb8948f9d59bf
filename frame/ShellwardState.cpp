/*
 * Keeps the one process-wide state object and the frame window factory in function-local statics,
 * so both are built on first use, whatever order the program's other statics start in.
 */
#include "frame/ShellwardState.h"

#include "frame/KpFrameWindowSeam.h"
#include "platform/win/KpKnownFolders.h"

namespace kp::frame {

ShellwardState& state() {
    static ShellwardState s;
    return s;
}

QString programFolder() {
    QString folder = state().programFolder.isEmpty() ? kp::win::programFolder() : state().programFolder;
    // Callers append folder names straight to this result.
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

void setProgramFolder(const QString& folder) { state().programFolder = folder; }

namespace {
FrameWindowFactory& factorySlot() {
    static FrameWindowFactory f;
    return f;
}
} // namespace

void setFrameWindowFactory(FrameWindowFactory factory) { factorySlot() = std::move(factory); }
const FrameWindowFactory& frameWindowFactory() { return factorySlot(); }

} // namespace kp::frame
