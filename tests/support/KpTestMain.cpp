// The main of every test program: one widget application object for the
// whole process (kptest::ensureWidgetApp), made before the first case
// (offscreen unless the caller chose a platform), so that the cases of a
// program pass the same in any order and alone: no case decides which kind
// of application object the others get. Between cases it puts back what a
// case may leave behind in the process: the environment (a data root, a
// switch), the current folder and objects waiting for their deferred
// deletion. A case that sets no data root of its own writes into a fresh
// temporary one, never into the user's.
//
// Programs whose cases run on a private X server make their own application
// object (support/XvfbWidgetApp.cpp says so through ownsApplication()).
#include "support/KpTestMain.h"

#include "support/KpTestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace kptest {

bool& ownsApplication() {
    static bool owns = false;
    return owns;
}

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> values;
    for (char** e = environ; e && *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        if (!equals) continue;
        values.emplace(std::string(*e, size_t(equals - *e)), std::string(equals + 1));
    }
    return values;
}

class CaseIsolation : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        m_environment = environment();
        m_folder = QDir::currentPath();
        m_root.reset();
        if (!qEnvironmentVariableIsSet("KP_DATA_ROOT")) {
            m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kptest-root-XXXXXX"));
            if (m_root->isValid()) ::setenv("KP_DATA_ROOT", m_root->path().toLocal8Bit().constData(), 1);
        }
    }

    void OnTestEnd(const testing::TestInfo&) override {
        // Objects a case handed to deleteLater go now, while what they
        // point at still lives.
        if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::map<std::string, std::string> now = environment();
        for (const auto& [name, value] : now)
            if (!m_environment.count(name)) ::unsetenv(name.c_str());
        for (const auto& [name, value] : m_environment) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != value) ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (QDir::currentPath() != m_folder) QDir::setCurrent(m_folder);
        m_root.reset();
    }

private:
    std::map<std::string, std::string> m_environment;
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_root;
};

} // namespace

} // namespace kptest

int main(int argc, char** argv) {
    // A caller's broken contract (KP_CHECK, platform/com/KpCheck.h) aborts in
    // every test, and in the modules and programs the tests load or start,
    // unless the run says otherwise.
    ::setenv("KP_CHECK_ABORTS", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (test discovery) needs no application object.
    if (!GTEST_FLAG_GET(list_tests) && !kptest::ownsApplication()) kptest::ensureWidgetApp();
    testing::UnitTest::GetInstance()->listeners().Append(new kptest::CaseIsolation);
    return RUN_ALL_TESTS();
}
