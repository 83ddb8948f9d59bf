// The four extension lists of the resource library ("*.gif;*.bmp;..."), and
// which list a file belongs to by its lower-case extension.
#pragma once

#include <QString>

namespace kp::frame {

extern const char* const kPictureExtensions;
extern const char* const kVideoExtensions;
extern const char* const kSoundExtensions;
extern const char* const kFlashExtensions;

enum class ResourceKind { None, Picture, Video, Sound, Flash };

// True when the lower-case extension of the path (after its last full stop)
// is one of the list's.
bool IsInExtensionList(const QString& path, const char* list);
ResourceKind ResourceKindOf(const QString& path);

} // namespace kp::frame
