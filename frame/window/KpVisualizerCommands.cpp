/*
 * Runs five document-camera commands against the camera interface. The item entry point looks up
 * the toolbar's current item and passes its camera, or null, to the shared function, which another
 * caller can use with a camera it found itself. Both give false for a foreign id, so true means
 * the id belongs here, not that something happened.
 */
#include "frame/window/KpVisualizerCommands.h"

#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpVisualizer.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
kp::ComPtr<IKpVisualizer> editedCamera(CKpMFCMainFrame& frame) {
    IKpPrimitiveItem* item = commandFrameOf(frame).toolbarItem();
    if (!item) return {};
    QString type;
    if (FAILED(item->get_Type(&type)) || type != QLatin1String("KpVisualizer")) return {};
    return kp::query<IKpVisualizer>(item);
}
} // namespace

bool RunVisualizerItemCommand(CKpMFCMainFrame& frame, int32_t id) {
    if (id != 43046 && id != 43047 && id != 43050 && id != 43051 && id != 43058) return false;
    // The temporary smart pointer lives until the end of this full expression, so the raw pointer
    // stays valid for the whole call, the save dialog included.
    return RunVisualizerCameraCommand(commandFrameOf(frame), editedCamera(frame).get(), id);
}

bool RunVisualizerCameraCommand(CommandFrame& frame, IKpVisualizer* camera, int32_t id) {
    if (id != 43046 && id != 43047 && id != 43050 && id != 43051 && id != 43058) return false;
    if (!camera) {
        qCDebug(frameWindowLog) << "document-camera command" << id << "without a document camera";
        return true;
    }
    switch (id) {
    case 43046: camera->Play(); break;
    case 43047: camera->Pause(); break;
    case 43050: camera->SwitchDevice(); break;
    case 43058: camera->RotateAngle(0.0f); break;
    case 43051: {
        const std::optional<FileChoice> choice = frame.saveFileDialog(
            QStringLiteral("(*.jpg;*jpeg)|*.jpg;*.jpeg|(*.bmp)|*.bmp||"), QStringLiteral("*.jpg"), QString());
        // A cancelled dialog gives no choice, and then nothing is written.
        if (choice && !choice->path.isEmpty()) camera->SaveToImageFile(choice->path);
        break;
    }
    default: break;
    }
    return true;
}

} // namespace kp::frame
