/*
 * Maps the numeric file type that CUIManager reports for a path to a ResourceKind; any unlisted
 * number becomes None.
 */
#include "frame/library/thumbnails/ResourceKinds.h"

#include "frame/UIBuilder.h"

namespace kp::frame {

ResourceKind ResourceKindOf(const QString& path) {
    switch (CUIManager::GetFileType(path)) {
    case 512: return ResourceKind::Flash;
    case 768: return ResourceKind::Picture;
    case 1024: return ResourceKind::Video;
    case 1280: return ResourceKind::Sound;
    default: return ResourceKind::None;
    }
}

} // namespace kp::frame
