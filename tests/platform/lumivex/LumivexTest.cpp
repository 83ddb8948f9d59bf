// The camera-control library over V4L2: the built Videocontrol/Lumivex.so
// has the twelve entries and initialises the binding; lights and modes have
// no standard control; nodes that are no video devices drive nothing; and,
// where a camera with a focus control is plugged in, its name and focus.
#include "platform/lumivex/Lumivex.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Exercises the camera-control entries in two ways: the first test loads the built library by path
// and looks its entries up by name, while the others call the entries directly. Those two first
// set the list of device nodes, which the library keeps as state, and then ask for cameras,
// records and focus changes. A result of -1 stands for refusal throughout.
TEST(Lumivex, TheBuiltLibraryHasItsTwelveEntriesInTheProgramsVideocontrolFolder) {
    EXPECT_TRUE(QString::fromUtf8(KP_LUMIVEX_PATH).endsWith(QStringLiteral("/Videocontrol/Lumivex.so")));
    // RTLD_NOW resolves all symbols at load time, so an unmet function dependency fails here with
    // a dlerror text and not at a later call.
    void* handle = dlopen(KP_LUMIVEX_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : {"Tev_InitDll", "Tev_GetCurConNumber", "Tev_GetCamInfo", "Tev_GetAttrList", "Tev_GetFuncList",
                             "Tev_GetAttrDetail", "Tev_GetAttrStrValue", "Tev_GetAttrIntValue", "Tev_SetAttrStrValue",
                             "Tev_SetAttrIntValue", "Tev_SetAttrAdjustValue", "Tev_ExecuteFunc"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    auto init = reinterpret_cast<int (*)()>(dlsym(handle, "Tev_InitDll"));
    auto lights = reinterpret_cast<int (*)(int, int, int)>(dlsym(handle, "Tev_SetAttrIntValue"));
    // Fatal, because both pointers are called next.
    ASSERT_TRUE(init && lights);
    EXPECT_EQ(init(), 0);
    for (int value : {0, 1, 2}) EXPECT_EQ(lights(0, 9, value), -1) << "no standard control for the lights";
    EXPECT_EQ(lights(0, 17, 1), -1) << "nor for the text mode";
    dlclose(handle);
}

TEST(Lumivex, NodesThatAreNoCamerasDriveNothing) {
    QTemporaryDir dir;
    const std::string plain = dir.filePath(QStringLiteral("video0")).toStdString();
    QFile f(QString::fromStdString(plain));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Three ways of being no camera: a plain file with a camera's name, a character device of
    // another kind, and a path that does not exist.
    const char* nodes[] = {plain.c_str(), "/dev/null", "/nonexistent/video9"};
    kp::lumivex::SetDeviceNodes(nodes, 3);
    std::vector<char> record(392, 0);
    EXPECT_EQ(Tev_GetCurConNumber(), 0);
    EXPECT_EQ(Tev_GetCamInfo(1, record.data()), -1);
    EXPECT_EQ(std::count(record.begin(), record.end(), 0), 392) << "the record is left as it was";
    // Attribute 7 is the one that succeeds with a real camera in the next test, so here the
    // refusal comes from the nodes.
    EXPECT_EQ(Tev_SetAttrAdjustValue(0, 7, 4), -1);
    EXPECT_EQ(Tev_ExecuteFunc(0, 3), -1);
    EXPECT_EQ(Tev_SetAttrAdjustValue(0, 8, 4), -1) << "another attribute";
    EXPECT_EQ(Tev_ExecuteFunc(0, 2), -1) << "another function";
    EXPECT_EQ(Tev_GetCamInfo(1, nullptr), -1);
}

TEST(Lumivex, ACameraWithAFocusControlIsNamedAndFocused) {
    std::vector<std::string> present;
    for (int i = 0; i < 64; ++i) {
        const std::string node = "/dev/video" + std::to_string(i);
        if (access(node.c_str(), F_OK) == 0) present.push_back(node);
    }
    // The pointers are taken only once `present` has stopped growing; a reallocation would move
    // the strings and leave earlier c_str() results dangling.
    std::vector<const char*> nodes;
    for (const std::string& n : present) nodes.push_back(n.c_str());
    kp::lumivex::SetDeviceNodes(nodes.data(), int(nodes.size()));
    if (Tev_GetCurConNumber() == 0)
        GTEST_SKIP() << "no video device with a focus control is plugged in here (" << present.size() << " video nodes)";
    std::vector<char> record(392, 0);
    ASSERT_EQ(Tev_GetCamInfo(1, record.data()), 0);
    // The name is zero-terminated text that starts 136 bytes into the 392-byte record.
    const std::string text(record.data() + 136);
    EXPECT_FALSE(text.empty());
    // Any value from 0 up counts as success; these calls act on the camera that is plugged in.
    EXPECT_GE(Tev_SetAttrAdjustValue(0, 7, 4), 0);
    EXPECT_GE(Tev_SetAttrAdjustValue(0, 7, 6), 0);
}
