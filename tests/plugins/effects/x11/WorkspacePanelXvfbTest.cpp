// The workspace panel ("Main.swf") on a real X display over a plain window:
// half-way through a fade the screen shows the picture partly transparent
// over the window below, the end report follows, and a click beside the
// picture reaches the window below.
#include "plugins/effects/host/KpHostWindow.h"
#include "plugins/effects/host/KpWorkspacePanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/win/KpClock.h"
#include "support/KpMovieFiles.h"
#include "support/XvfbWidgetApp.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

using kp::glamorel::CKpEffectHostWindow;
using kp::glamorel::CKpWorkspacePanel;

namespace {

class ClickRecorder : public QWidget {
public:
    QList<QPoint> clicks;

protected:
    void mousePressEvent(QMouseEvent* e) override { clicks.append(e->position().toPoint()); }
};

// Whether a compositor owns the screen's compositing selection (it composites from then on).
bool compositing() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != 0;
    XCloseDisplay(d);
    return owned;
}

} // namespace

TEST(WorkspacePanelXvfbTest, AFadeShowsThePictureHalfWayAndClicksBesideItGoBelow) {
    if (!kptest::xvfbWidgetApp(QSize(800, 600))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    // A compositor, when installed, blends the translucent panel as a desktop does.
    QProcess compositor;
    const QString xcompmgr = QStandardPaths::findExecutable(u"xcompmgr"_qs);
    if (!xcompmgr.isEmpty()) {
        compositor.start(xcompmgr, {});
        compositor.waitForStarted(3000);
        QTest::qWaitFor(compositing, 30000);
    }

    ClickRecorder below;
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::white);
    below.setPalette(palette);
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setGeometry(0, 0, 800, 600);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 30000));

    QTemporaryDir dir;
    const QString movie = kptest::writeMovieFile(dir, u"Main.swf"_qs);
    ASSERT_FALSE(movie.isEmpty());
    QImage picture(200, 150, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    const QString snapshot = dir.filePath(u"item.png"_qs);
    ASSERT_TRUE(picture.save(snapshot, "PNG"));

    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    CKpEffectHostWindow host;
    QStringList reports;
    host.toManager = [&](const QString& name, const QString& param, int32_t) { reports << name + u' ' + param; };
    host.placement.canvasScreenRect = [] { return std::optional<QRect>(QRect(100, 100, 600, 400)); };
    host.placement.slideSize = [] { return std::optional<QStringList>(QStringList()); };
    ASSERT_EQ(host.LoadMovie(movie, 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->geometry() == QRect(100, 100, 600, 400); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));

    host.CallFunction(kp::flash::FormatInvoke(
        u"onInteractive"_qs,
        u"<workspace><command value=\"onInteractive\"><action value=\"onShowItemEffect\"/><pages><page>"
        "<pageId value=\"77\"/><effects><effect><uuid value=\"9\"/><type value=\"ANIMATION_FADE_IN\"/>"
        "<snapshot value=\""_qs + snapshot +
            u"\"/><width value=\"200.000000\"/><height value=\"150.000000\"/><x value=\"50.000000\"/>"
            "<y value=\"40.000000\"/><speed value=\"1.000000\"/><scale value=\"1.000000\"/><loops value=\"1\"/>"
            "</effect></effects></page></pages></command></workspace>"_qs));
    ASSERT_TRUE(panel->playing());
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0) / 2);
    panel->RequestFrame();
    const QImage screen = kptest::screenAtRest();
    screen.save(QDir::temp().filePath(u"kp-workspace-fade-half.png"_qs));
    // The picture at (150, 140) on the screen: blue and white mixed when
    // composed; at least not the full blue of the end and not the white below.
    const QColor mid = screen.pixelColor(250, 210);
    EXPECT_GT(mid.blue(), 90);
    EXPECT_LT(mid.red(), 200);
    EXPECT_GT(mid.red(), 40) << "half-way the picture is partly transparent";
    EXPECT_EQ(screen.pixelColor(650, 450), QColor(Qt::white));  // beside it the window below shows

    // A click beside the picture goes to the window below.
    pointer.moveTo(600, 420);
    pointer.press();
    pointer.release();
    ASSERT_EQ(below.clicks.size(), 1);
    EXPECT_EQ(below.clicks.first(), QPoint(600, 420));

    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0));
    QTest::qWaitFor([&] { return !reports.isEmpty(); }, 30000);
    EXPECT_EQ(reports, QStringList{u"OnEndPlayItemEffect 9;77"_qs});
    if (compositor.state() != QProcess::NotRunning) {
        compositor.terminate();
        compositor.waitForFinished(3000);
    }
}
