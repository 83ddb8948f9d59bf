// The effects plug-in's pictures, loaded by resource id from the module's
// own resources (":/Glamorel/<id>.png"), and the services of the plug-in
// object that its windows use: the application (the lesson is reached
// through it), the show flag, the education manager's requests and the
// snapshots of canvas items.
#pragma once

#include "interfaces/IKpApplication.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace kp::glamorel {

class IKpPageEffectAccess;

// The picture of a resource id; null when the module has none (logged).
QImage LoadEffectPicture(int32_t id);
// The folder the pictures are read from (":/Glamorel" unless set; an empty
// text restores it). Lets a copy of the pictures stand in for the module's.
void SetEffectPictureFolder(const QString& folder);

struct EffectServices {
    // The application of the connected plug-in object (no reference), or null.
    IKpApplication* application = nullptr;
    // Whether a slide show runs (the workspace's show flag).
    std::function<bool()> slideShowRunning;
    // A request to the education-mode manager (name, parameter, flag).
    std::function<void(const QString&, const QString&, int32_t)> raiseEvent;
    // The PNG file a picture of the active slide's items with these NetIDs
    // was rendered into; empty when there is none.
    std::function<QString(const QList<uint64_t>&)> renderItems;
    // The page-effect object of the active lesson (null outside the multi-subject mode).
    std::function<IKpPageEffectAccess*()> pageEffect;
};
// The services of this module (set by the plug-in object while connected).
EffectServices& Services();
inline IKpApplication* EffectApplication() { return Services().application; }

} // namespace kp::glamorel
