// Process-wide state of the frame server: the main-frame object, the frame
// window, the UI builder, the edition kind and the product mode. Every part
// of the server reaches them through these functions.
#pragma once

#include "interfaces/IKpMainFrame.h"

#include <QString>

class CKpMainFrame;
class CUIBuilder;

namespace kp::frame {

class KpFrameWindow;

enum EditionKind : int { editionStandard = 0, editionYoungPupil = 1 };

struct ShellwardState {
    CKpMainFrame* mainFrame = nullptr;
    KpFrameWindow* frameWindow = nullptr;
    CUIBuilder* builder = nullptr;
    int editionKind = editionStandard;
    int mode = modeTottSparkDesk;
    // The program folder the builders take their folders from (the folder of
    // the running program unless set).
    QString programFolder;
};

ShellwardState& state();
// The program folder with a trailing "/".
QString programFolder();
void setProgramFolder(const QString& folder);

} // namespace kp::frame
