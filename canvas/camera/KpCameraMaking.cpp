// The presentation makes its document-camera items here: each gets the
// lesson (for the text box of its recognised text) and the application's
// data folder (for the camera index it keeps), the main frame's when there
// is one, else the lesson's own.
#include "canvas/camera/KpVisualizer.h"
#include "canvas/document/KpPresentation.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "platform/win/KpKnownFolders.h"

kp::ComPtr<IKpPrimitiveItem> CKpPresentation::MakeCamera() {
    kp::ComPtr<CKpVisualizer> camera = CKpVisualizer::create();
    if (!camera) return {};
    camera->SetPresentation(this);
    QString folder = kp::modules::DataFolder(this);
    if (folder.isEmpty()) folder = dataFolder();
    if (folder.isEmpty()) folder = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData);
    camera->SetDataFolder(folder);
    return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(camera.get()));
}
