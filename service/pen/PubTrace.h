// Progress lines of the pen layer (channel 1 of the service log).
#pragma once

#if __has_include("service/pen/ServiceLog.h")
#include "service/pen/ServiceLog.h"
#define PUB_LOG(level, ...) WriteDebugLog(1, __func__, (level), __VA_ARGS__)
// The same with the name of the service routine the line belongs to.
#define PUB_LOGN(name, level, ...) WriteDebugLog(1, (name), (level), __VA_ARGS__)
#else
#define PUB_LOG(level, ...) ((void)0)
#define PUB_LOGN(name, level, ...) ((void)0)
#endif
