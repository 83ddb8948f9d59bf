// Movies without a native panel: the placeholder shows the movie's name and
// the size its header gives once the frame has installed its describer; a
// damaged header leaves the name alone.
#include "frame/young/YoungMovies.h"
#include "frame/library/ThumbnailTestKit.h"
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns the full path, or a null string when the file could not be opened or was written short;
// the caller checks this with isEmpty. The file is closed when `f` goes out of scope, before a
// movie host reads it.
QString writeMovie(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return f.fileName();
}

// Fills the callback place; these tests do not look at what a movie sends.
int ignore(int, const wchar_t*, void*) {
    return 0;
}

} // namespace

TEST(YoungMoviesTest, APlaceholderShowsTheMoviesNameAndHeaderSize) {
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    // A movie header gives its bounds in twips, 20 to the pixel, so these values mean 640 x 480
    // pixels.
    const QString sized = writeMovie(dir, u"Tray.swf"_qs, kptest::fwsMovie(10, 15, 0, 640 * 20, 0, 480 * 20));
    // The length is passed because the bytes contain a zero. Six bytes end inside the header's
    // length field, before any bounds, so no size can be read.
    const QString damaged = writeMovie(dir, u"Broken.swf"_qs, QByteArray("FWS\x0a\x10\x00", 6));
    ASSERT_FALSE(sized.isEmpty());
    ASSERT_FALSE(damaged.isEmpty());
    QWidget owner;
    // The cast gives null when the host made some other kind of window, and callers assert on
    // that. The lambda itself uses EXPECT, since ASSERT needs a function that returns nothing.
    const auto open = [&](CFlashControlHost& host, const QString& path) {
        EXPECT_TRUE(host.CreateFlashWindow(&owner, path.toStdWString().c_str(), ignore, &owner, 4, false,
                                           QRect(10, 10, 320, 240)));
        return qobject_cast<kp::flash::CKpPlaceholderPanel*>(host.GetHwnd());
    };

    {
        // The describer is shared by the whole process, so it is cleared first in case an earlier
        // test left one installed.
        kp::flash::SetMovieDescriber({});
        CFlashControlHost host;
        auto* panel = open(host, sized);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->TileText(), u"Tray.swf"_qs);  // nothing known without the frame
    }
    kp::young::InstallMovieDescriber();
    {
        CFlashControlHost host;
        auto* panel = open(host, sized);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->description().size, QSize(640, 480));
        // The two-line text is checked when there is no still picture; whether one exists may
        // depend on the machine.
        if (panel->description().still.isNull()) EXPECT_EQ(panel->TileText(), u"Tray.swf\n640 x 480"_qs);
        EXPECT_TRUE(panel->CallFunction(kp::flash::FormatInvoke(u"f"_qs, u"x"_qs)).isEmpty());
        panel->grab().save(QDir::temp().filePath(u"kp-movie-placeholder.png"_qs));
    }
    {
        CFlashControlHost host;
        auto* panel = open(host, damaged);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->description().size.isValid());
        EXPECT_EQ(panel->TileText(), u"Broken.swf"_qs);
    }
    // Removes the describer again, so that later tests in the same process start without it.
    kp::flash::SetMovieDescriber({});
}
