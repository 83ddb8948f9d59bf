/*
 * Offers the focus of a camera as exported C functions over V4L2 controls. The calls that reach a
 * camera take g_lock, search the device nodes for the first one with a focus control, do their
 * work and close it, so no descriptor outlives a call and a replugged camera is found by the next
 * one. Their first argument, where they have one to select a camera, is ignored. SetDeviceNodes
 * replaces the nodes searched, and LumivexDrives tells which requests the camera found can carry
 * out.
 */
#include "platform/lumivex/Lumivex.h"

#include "platform/capture/KpFrameSource.h"

#include <linux/videodev2.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define KP_LUMIVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::vector<std::string> g_nodes;
// Kept apart from the list, so that an empty list set on purpose means no nodes and not the
// default 64.
bool g_nodesSet = false;

// The caller holds g_lock.
std::vector<std::string> nodes() {
    if (g_nodesSet) return g_nodes;
    std::vector<std::string> list;
    for (int i = 0; i < 64; ++i) list.push_back("/dev/video" + std::to_string(i));
    return list;
}

int xioctl(int fd, unsigned long request, void* argument) {
    int r;
    // A signal can interrupt the request before it is done; it is then repeated.
    do r = ioctl(fd, request, argument);
    while (r < 0 && errno == EINTR);
    return r;
}

bool hasControl(int fd, uint32_t id, v4l2_queryctrl* out = nullptr) {
    v4l2_queryctrl query{};
    query.id = id;
    // A control that the driver lists as disabled counts as absent.
    if (xioctl(fd, VIDIOC_QUERYCTRL, &query) < 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED)) return false;
    if (out) *out = query;
    return true;
}

// An open device with a focus control, or -1; its node in `path`.
int openDriven(std::string* path) {
    for (const std::string& node : nodes()) {
        const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (hasControl(fd, V4L2_CID_FOCUS_ABSOLUTE) || hasControl(fd, V4L2_CID_FOCUS_RELATIVE)) {
            if (path) *path = node;
            // The descriptor passes to the caller, who has to close it.
            return fd;
        }
        close(fd);
    }
    return -1;
}

int setControl(int fd, uint32_t id, int32_t value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return xioctl(fd, VIDIOC_S_CTRL, &control) < 0 ? -1 : 0;
}

int getControl(int fd, uint32_t id, int32_t* value) {
    v4l2_control control{};
    control.id = id;
    if (xioctl(fd, VIDIOC_G_CTRL, &control) < 0) return -1;
    *value = control.value;
    return 0;
}

constexpr int kRecordSize = 392;
constexpr int kTextOffset = 136;

} // namespace

namespace kp::lumivex {
void SetDeviceNodes(const char* const* list, int count) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_nodes.clear();
    // The strings are copied, so the caller's array may go away after the call.
    for (int i = 0; i < count; ++i) g_nodes.emplace_back(list[i]);
    g_nodesSet = true;
}
} // namespace kp::lumivex

KP_LUMIVEX_EXPORT int Tev_InitDll() { return 0; }

KP_LUMIVEX_EXPORT int Tev_GetCurConNumber() {
    std::lock_guard<std::mutex> lock(g_lock);
    std::string path;
    const int fd = openDriven(&path);
    if (fd < 0) return 0;
    close(fd);
    // The search ends at the first match, so the count is 0 or 1.
    return 1;
}

KP_LUMIVEX_EXPORT int Tev_GetCamInfo(int, char* record) {
    if (!record) return -1;
    std::lock_guard<std::mutex> lock(g_lock);
    std::string path;
    const int fd = openDriven(&path);
    if (fd < 0) return -1;
    // Zeroed first, so a failed query leaves an empty card name and not stray bytes.
    v4l2_capability caps{};
    xioctl(fd, VIDIOC_QUERYCAP, &caps);
    close(fd);
    const kp::capture::UsbIds ids = kp::capture::UsbIdsOf(QByteArray::fromStdString(path));
    // 392 - 136 = 256 bytes of text. The caller's record must hold 392 bytes; those before the
    // text are left untouched.
    char text[kRecordSize - kTextOffset] = {};
    std::snprintf(text, sizeof text, "%.64s %s&%s", reinterpret_cast<const char*>(caps.card),
                  ids.vendorId.toLatin1().constData(), ids.productId.toLatin1().constData());
    // Copies 255 bytes to 136 through 390, zeros after the text included; the next line ends the
    // record at 391.
    std::memcpy(record + kTextOffset, text, sizeof text - 1);
    record[kRecordSize - 1] = 0;
    return 0;
}

// Looked up by the binding, never called by it: nothing to answer.
KP_LUMIVEX_EXPORT int Tev_GetAttrList() { return -1; }
KP_LUMIVEX_EXPORT int Tev_GetFuncList() { return -1; }
KP_LUMIVEX_EXPORT int Tev_GetAttrDetail() { return -1; }
KP_LUMIVEX_EXPORT int Tev_GetAttrStrValue() { return -1; }
KP_LUMIVEX_EXPORT int Tev_GetAttrIntValue() { return -1; }
KP_LUMIVEX_EXPORT int Tev_SetAttrStrValue() { return -1; }

// Lights (9) and the text or picture mode (17): no standard V4L2 control.
KP_LUMIVEX_EXPORT int Tev_SetAttrIntValue(int, int, int) { return -1; }

KP_LUMIVEX_EXPORT int Tev_SetAttrAdjustValue(int, int attribute, int step) {
    // Only attribute 7, the focus, is handled: step 4 raises it, 5 lowers it and 6 stops it.
    if (attribute != 7 || (step != 4 && step != 5 && step != 6)) return -1;
    std::lock_guard<std::mutex> lock(g_lock);
    const int fd = openDriven(nullptr);
    if (fd < 0) return -1;
    int result = -1;
    v4l2_queryctrl absolute{};
    // Relative focus is preferred, as it needs no current value to be read.
    if (hasControl(fd, V4L2_CID_FOCUS_RELATIVE)) {
        result = setControl(fd, V4L2_CID_FOCUS_RELATIVE, step == 4 ? 1 : step == 5 ? -1 : 0);
    } else if (hasControl(fd, V4L2_CID_FOCUS_ABSOLUTE, &absolute)) {
        if (step == 6) {
            result = 0; // an absolute focus does not keep moving
        } else {
            // The result is ignored, since a camera may have no automatic focus to end.
            setControl(fd, V4L2_CID_FOCUS_AUTO, 0); // a manual step ends the automatic focus
            int32_t value = 0;
            if (getControl(fd, V4L2_CID_FOCUS_ABSOLUTE, &value) == 0) {
                // One call moves eight driver steps. With step 5 the stride is 40, so 230 raised
                // under a maximum of 255 gives 270 and is held at 255.
                const int32_t stride = absolute.step > 0 ? absolute.step * 8 : 1;
                // 64 bits keep the sum from overflowing before it is brought into range.
                int64_t next = int64_t(value) + (step == 4 ? stride : -stride);
                if (next < absolute.minimum) next = absolute.minimum;
                if (next > absolute.maximum) next = absolute.maximum;
                result = setControl(fd, V4L2_CID_FOCUS_ABSOLUTE, int32_t(next));
            }
        }
    }
    close(fd);
    return result;
}

KP_LUMIVEX_EXPORT int Tev_ExecuteFunc(int, int function) {
    if (function != 3) return -1;
    std::lock_guard<std::mutex> lock(g_lock);
    const int fd = openDriven(nullptr);
    if (fd < 0) return -1;
    int result = -1;
    // A single focusing run is preferred; continuous automatic focus is switched on only where
    // that control is absent.
    if (hasControl(fd, V4L2_CID_AUTO_FOCUS_START)) result = setControl(fd, V4L2_CID_AUTO_FOCUS_START, 1);
    else if (hasControl(fd, V4L2_CID_FOCUS_AUTO)) result = setControl(fd, V4L2_CID_FOCUS_AUTO, 1);
    close(fd);
    return result;
}

// Answers 1 for driven, 0 for not driven and -1 without a camera. Kind 0 asks about an attribute,
// kind 1 about a function, by the numbers that Tev_SetAttrAdjustValue and Tev_ExecuteFunc accept,
// so the three have to change together.
KP_LUMIVEX_EXPORT int LumivexDrives(int kind, int id) {
    std::lock_guard<std::mutex> lock(g_lock);
    const int fd = openDriven(nullptr);
    if (fd < 0) return -1;
    int drives = 0;
    if (kind == 0 && id == 7) drives = 1; // the driven camera is the one with a focus control
    else if (kind == 1 && id == 3)
        drives = hasControl(fd, V4L2_CID_AUTO_FOCUS_START) || hasControl(fd, V4L2_CID_FOCUS_AUTO);
    close(fd);
    return drives;
}
