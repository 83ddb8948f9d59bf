// The string table of the picture and media server: the texts its items and
// modules show, by id.
#pragma once

#include <QString>

namespace kp::stowery {

// The text of a string-table entry; empty for an unknown id.
QString StoweryString(int id);

} // namespace kp::stowery
