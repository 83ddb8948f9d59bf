// The document camera's string table: the texts its messages show. The
// language id chooses the table (simplified Chinese 2052, else English).
#pragma once

#include <QString>

#include <cstdint>

namespace kp::camera {

enum StringId : uint32_t {
    kStrCaption = 1,     // the title of the camera's messages
    kStrNoCamera = 2,    // no camera could be started
    kStrNoLanguages = 3, // %1: the recognition languages that cannot be loaded
};

// The text in the language of the thread's locale.
QString CameraString(uint32_t id);
QString CameraString(uint32_t id, uint16_t language);

} // namespace kp::camera
