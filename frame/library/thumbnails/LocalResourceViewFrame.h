// Ties a local resource view to the standard frame: a click goes to the
// frame's InsertMediaFile, a drop to InsertResourceItem, and the pens switch
// to the selection tool (module 6) of the frame's active presentation. Header
// only, since the frame window library builds on the library windows.
#pragma once

#include "frame/library/thumbnails/LocalResourceView.h"
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"

namespace kp::frame {

// Every pen of the frame's active presentation switches to the selection tool.
inline void SwitchPensToSelect(CKpFrameWnd* frame) {
    IKpPresentation* p = frame ? frame->currentPresentation() : nullptr;
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    modules->ProcessSwitchModule(6, 0, KpVariant(QString()), -1);
    frame->RefreshPenState();
}

inline void BindResourceViewToFrame(CLocalResourceView& view, CKpFrameWnd* frame) {
    view.insertMediaFile = [frame](const QString& path) {
        if (frame) frame->InsertMediaFile(path);
    };
    view.insertResourceItem = [frame](const QString& path, const QString& type, float x, float y, float w, float h) {
        return frame ? frame->InsertResourceItem(path, type, x, y, w, h) : 0;
    };
    view.switchPensToSelect = [frame] { SwitchPensToSelect(frame); };
}

} // namespace kp::frame
