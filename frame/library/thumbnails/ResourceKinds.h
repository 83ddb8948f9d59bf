// What a resource library file is, by the frame's four extension lists
// ("*.gif;*.bmp;..." of pictures, videos, sounds and Flash movies,
// `CUIManager::fileTypes`) and the file's lower-case extension.
#pragma once

#include <QString>

namespace kp::frame {

enum class ResourceKind { None, Picture, Video, Sound, Flash };

ResourceKind ResourceKindOf(const QString& path);

} // namespace kp::frame
