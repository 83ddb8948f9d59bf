// A camera-control library with the twelve entries (or all but
// Tev_GetAttrDetail, built with KP_FAKE_WITHOUT_ATTR_DETAIL) for the tests
// of its binding: every call is appended as a line "name(arguments)=result"
// to the file named by KP_FAKE_LUMIVEX_LOG; Tev_GetCamInfo writes the text of
// KP_FAKE_LUMIVEX_CAMERA at offset 136 of the record, or, for the text
// "garbage", fills the whole record without a zero byte. LumivexDrives (left
// out of the library built without Tev_GetAttrDetail) answers 0 for the
// controls listed in KP_FAKE_LUMIVEX_UNDRIVEN ("a9 a17 f3": attributes 9 and
// 17, function 3) and 1 for all others.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_lock;
int note(const char* name, const char* arguments, int result) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (const char* path = std::getenv("KP_FAKE_LUMIVEX_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s(%s)=%d\n", name, arguments, result);
            std::fclose(f);
        }
    }
    return result;
}
int note3(const char* name, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d", a, b, c);
    return note(name, text, 0);
}
} // namespace

#define KP_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

KP_FAKE_EXPORT int Tev_InitDll() { return note("Tev_InitDll", "", 0); }
KP_FAKE_EXPORT int Tev_GetCurConNumber() { return note("Tev_GetCurConNumber", "", 1); }
KP_FAKE_EXPORT int Tev_GetCamInfo(int index, char* record) {
    const char* camera = std::getenv("KP_FAKE_LUMIVEX_CAMERA");
    if (camera && std::strcmp(camera, "garbage") == 0) std::memset(record, 'v', 392);
    else if (camera) std::strncpy(record + 136, camera, 392 - 136 - 1);
    char text[16];
    std::snprintf(text, sizeof text, "%d", index);
    return note("Tev_GetCamInfo", text, 0);
}
KP_FAKE_EXPORT int Tev_GetAttrList() { return note("Tev_GetAttrList", "", 0); }
KP_FAKE_EXPORT int Tev_GetFuncList() { return note("Tev_GetFuncList", "", 0); }
#ifndef KP_FAKE_WITHOUT_ATTR_DETAIL
KP_FAKE_EXPORT int Tev_GetAttrDetail() { return note("Tev_GetAttrDetail", "", 0); }
#endif
KP_FAKE_EXPORT int Tev_GetAttrStrValue() { return note("Tev_GetAttrStrValue", "", 0); }
KP_FAKE_EXPORT int Tev_GetAttrIntValue() { return note("Tev_GetAttrIntValue", "", 0); }
KP_FAKE_EXPORT int Tev_SetAttrStrValue() { return note("Tev_SetAttrStrValue", "", 0); }
KP_FAKE_EXPORT int Tev_SetAttrIntValue(int camera, int attribute, int value) {
    return note3("Tev_SetAttrIntValue", camera, attribute, value);
}
KP_FAKE_EXPORT int Tev_SetAttrAdjustValue(int camera, int attribute, int step) {
    return note3("Tev_SetAttrAdjustValue", camera, attribute, step);
}
KP_FAKE_EXPORT int Tev_ExecuteFunc(int camera, int function) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", camera, function);
    return note("Tev_ExecuteFunc", text, 0);
}
#ifndef KP_FAKE_WITHOUT_ATTR_DETAIL
KP_FAKE_EXPORT int LumivexDrives(int kind, int id) {
    char token[16];
    std::snprintf(token, sizeof token, "%c%d", kind == 0 ? 'a' : 'f', id);
    const char* undriven = std::getenv("KP_FAKE_LUMIVEX_UNDRIVEN");
    bool listed = false;
    if (undriven) {
        const size_t length = std::strlen(token);
        for (const char* p = std::strstr(undriven, token); p && !listed; p = std::strstr(p + 1, token))
            listed = (p == undriven || p[-1] == ' ') && (p[length] == 0 || p[length] == ' ');
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", kind, id);
    return note("LumivexDrives", text, listed ? 0 : 1);
}
#endif
