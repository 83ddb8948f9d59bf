// CControlHost's window on a real X display: a drag made through XTest gives
// 22, 23 ... 23, 24 in order; a move without a press gives nothing.
#include "plugins/desktop/KpControlHost.h"

#include "platform/flash/KpMovieHost.h"
#include "platform/flash/KpScriptedPanel.h"
#include "support/KpMovieFiles.h"
#include "support/XvfbWidgetApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// The codes stay in the order in which record is called. Nothing clears the list, so the checks on
// its front, back and count hold for one run of the test in a process.
std::vector<uint32_t> g_codes;

int record(uint32_t code, void*, uint32_t) {
    g_codes.push_back(code);
    return 0;
}

} // namespace

TEST(ControlHostXvfbTest, ADragGivesPressMovesAndReleaseInOrder) {
    if (!kptest::xvfbWidgetApp()) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    QTemporaryDir dir;
    const QString movie = kptest::writeMovieFile(dir, u"Scripted.swf"_qs);
    ASSERT_FALSE(movie.isEmpty());
    // The factory is registered under the bare file name, while OpenFlashFile below gets the full
    // path of the movie.
    kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, [](QWidget* parent) {
        auto* panel = new kp::flash::CKpScriptedPanel(parent);
        panel->setAutoFillBackground(true);
        return panel;
    });
    QWidget owner;
    CControlHost host;
    const std::wstring path = movie.toStdWString();
    // The rectangle spans 100 to 399 across and 100 to 299 down, so the first four pointer targets
    // lie inside the window and (600, 500) lies outside it.
    ASSERT_EQ(host.OpenFlashFile(path.c_str(), QRect(100, 100, 300, 200), RenderOpaque, EventNone, &owner, record, 5,
                                 0, 1, 0),
              1);
    QWidget* window = host.GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));

    pointer.moveTo(150, 150);
    pointer.moveTo(200, 180);
    EXPECT_TRUE(g_codes.empty());  // moving without a press reports nothing

    pointer.press();
    pointer.moveTo(220, 190);
    pointer.moveTo(260, 210);
    pointer.moveTo(600, 500);  // off the window: the grab keeps the moves coming
    pointer.release();
    // The result of the wait is not checked: after a timeout the checks below still run and show
    // which codes came.
    QTest::qWaitFor([] { return !g_codes.empty() && g_codes.back() == 24u; }, 30000); // the release reported
    // This must stop the test when too few codes came, because front() and back() are undefined on
    // an empty vector.
    ASSERT_GE(g_codes.size(), 4u);
    EXPECT_EQ(g_codes.front(), 22u);
    EXPECT_EQ(g_codes.back(), 24u);
    // The bound leaves out the last entry: with 22, 23, 23, 23, 24 it looks at indices 1 to 3.
    for (std::size_t i = 1; i + 1 < g_codes.size(); ++i) EXPECT_EQ(g_codes[i], 23u);
    EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), 23u), 3);
    kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, nullptr);
}
