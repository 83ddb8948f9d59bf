// Readable variants in test failure messages.
#pragma once

#include "platform/com/KpVariant.h"

#include <ostream>

inline void PrintTo(const KpVariant& v, std::ostream* os) { *os << v.debugText().toStdString(); }
