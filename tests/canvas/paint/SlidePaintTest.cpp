// The slide cache and its layers, painted on offscreen images: what reaches
// the picture, what gets rendered again and what does not.
#include "canvas/document/DocumentTestKit.h"
#include "platform/win/KpScreenCapture.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// One call of the render observer. The tests compare the number of entries to tell a real render
// from a copy out of the cache, and the order of entries to tell which area was rendered first.
struct Render {
    int mode;
    QRectF area;
};

// Adds one white slide to the document and records what its cache reports. Both handlers capture
// this, so the fixture must stay where it was built. They hang on the cache of that first slide: a
// test that points slide at another one gets no entries in renders or invalidated unless it sets
// handlers again.
struct PaintFixture : DocumentFixture {
    CKpSlide* slide = nullptr;
    std::vector<Render> renders;
    std::vector<QRect> invalidated;

    // The slide has to be added before activeSlide() is asked for it. The client size is set
    // before the handlers, so nothing that happens during this setup ends up in the records.
    PaintFixture() {
        kptest::ensureGuiApp();
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        slide = slides()->activeSlide();
        slide->cache().SetClientSize(QSize(1024, 768));
        slide->cache().SetRenderObserver([this](int mode, const QRectF& a) { renders.push_back({mode, a}); });
        slide->cache().SetInvalidateHandler([this](const QRect& r) { invalidated.push_back(r); });
    }
    KpSlideCache& cache() { return slide->cache(); }
    // The cast is unchecked, so it may only be given items that came from addProbe.
    CKpProbeItem* probe(const kp::ComPtr<IKpPrimitiveItem>& item) { return static_cast<CKpProbeItem*>(item.get()); }
    // A window-sized picture painted through the cache.
    QImage drawAll() {
        // The image starts as transparent black, so a pixel the cache never painted reads 0 and
        // cannot be mistaken for the white page.
        QImage screen(1024, 768, QImage::Format_ARGB32);
        screen.fill(0);
        QPainter p(&screen);
        cache().Draw(&p, QRectF(0, 0, 1024, 768));
        return screen;
    }
    // Counts exact matches of the text among the recorded events, over the whole life of the
    // fixture. Tests that paint several times therefore compare with an earlier count or expect
    // the running total.
    int slidePaintOvers() const { return int(recorder->events.count(QStringLiteral("SlideChanged:SlidePaintOver"))); }
};

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }
// A picture file of one colour; its path.
QString writePicture(const QString& path, QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    // A failed save is recorded as a test failure but does not stop the test, and the path is
    // returned all the same. Qt picks the file format from the extension.
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}
// The probe items draw a red outline.
bool inked(QRgb p) { return qRed(p) > 128 && qGreen(p) < 128 && qBlue(p) < 128; }

} // namespace

TEST(SlidePaint, FirstDrawRendersTheScreenOnceAndFiresPaintOverAgainAfterTheCacheIsFreed) {
    PaintFixture f;
    auto item = f.addProbe(100, 100);
    f.drawAll();
    ASSERT_EQ(f.renders.size(), 1u);
    EXPECT_EQ(f.renders[0].area, QRectF(0, 0, 1024, 768));
    EXPECT_EQ(f.slidePaintOvers(), 1);
    // Kept as the base for the second draw, which must leave it unchanged.
    const int painted = f.probe(item)->paintCount;
    EXPECT_EQ(painted, 1);

    // An unchanged slide is copied from the cache: no layer, no item is painted.
    const QImage again = f.drawAll();
    EXPECT_EQ(f.renders.size(), 1u);
    EXPECT_EQ(f.probe(item)->paintCount, painted);
    // The probe's box is 20 x 10 at (100, 100), so (110, 100) is the middle of its top edge.
    EXPECT_TRUE(inked(at(again, 110, 100))) << "the probe's outline is in the copy";
    EXPECT_EQ(at(again, 500, 500), 0xFFFFFFFFu);

    // Dropping the pictures turns the next draw into a first draw again: one more render and one
    // more SlidePaintOver, which makes two of each since the fixture was built.
    f.cache().FreeCacheBitmaps();
    f.drawAll();
    EXPECT_EQ(f.slidePaintOvers(), 2);
    EXPECT_EQ(f.renders.size(), 2u);
}

TEST(SlidePaint, AreasWithoutWidthOrHeightNeverRender) {
    PaintFixture f;
    f.drawAll();
    f.renders.clear();
    // Besides zero width or height the list has a negative width and a box of 1e-8 each way. The
    // last is larger than zero and still has to count as empty.
    const QRectF cases[] = {{0, 0, 0, 0}, {10, 10, 0, 50}, {10, 10, 50, 0}, {10, 10, -20, 30}, {5, 5, 1e-8, 1e-8}};
    for (const QRectF& r : cases) {
        // The flag is raised before each case so that an empty record means the area was refused,
        // not that there was nothing to update.
        f.slide->put_NeedUpdateRect(VARIANT_TRUE);
        f.cache().UpdateCache(r);
        EXPECT_TRUE(f.renders.empty()) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    QImage screen(64, 64, QImage::Format_ARGB32);
    QPainter p(&screen);
    f.cache().Draw(&p, QRectF(qQNaN(), 0, 10, 10)); // refused, no crash
    EXPECT_TRUE(f.renders.empty());
}

TEST(SlidePaint, InvalidatedRectangleIsRenderedAloneAndTheWindowIsAskedToRepaintIt) {
    PaintFixture f;
    auto near = f.addProbe(100, 100);
    auto far = f.addProbe(800, 600);
    f.drawAll();
    f.renders.clear();
    // Counts taken after the first full draw, so the checks below see only the paints caused by
    // the small area.
    const int nearBefore = f.probe(near)->paintCount, farBefore = f.probe(far)->paintCount;

    // With true the rectangle is also marked for rendering, which the following Draw carries out.
    // With false, further down, only the window hears of it.
    f.cache().InvalidateSlideRect(QRectF(90.5, 95.2, 40.9, 20.1), true);
    ASSERT_EQ(f.invalidated.size(), 1u);
    // A QRect built from two points includes both corners. The right side is 90.5 + 40.9 = 131.4,
    // cut to 131, so the last column is 130; the bottom is 95.2 + 20.1 = 115.3, cut to 115, so the
    // last row is 114.
    EXPECT_EQ(f.invalidated[0], QRect(QPoint(90, 95), QPoint(130, 114))) << "x, y, x + w, y + h truncated";
    QImage screen(1024, 768, QImage::Format_ARGB32);
    QPainter p(&screen);
    f.cache().Draw(&p, QRectF(90, 95, 41, 21));
    ASSERT_EQ(f.renders.size(), 1u);
    EXPECT_EQ(f.renders[0].mode, KpSlideCache::Normal);
    EXPECT_EQ(f.renders[0].area, QRectF(90, 95, 41, 21));
    EXPECT_EQ(f.probe(near)->paintCount, nearBefore + 1);
    EXPECT_EQ(f.probe(far)->paintCount, farBefore) << "an item away from the area is not asked to paint";

    // Without the flag only the window is told; the cache stays as it is.
    f.cache().InvalidateSlideRect(QRectF(0, 0, 10, 10), false);
    // The count of renders stays at one, so this area was served from the picture the cache
    // already holds.
    f.cache().Draw(&p, QRectF(0, 0, 10, 10));
    EXPECT_EQ(f.renders.size(), 1u);
    // A paint area larger than any before renders even without the flag.
    f.cache().Draw(&p, QRectF(0, 0, 1100, 10));
    // The largest area so far was 1024 x 768. Being wider is enough: 1100 x 10 is far lower than
    // that and still renders.
    EXPECT_EQ(f.renders.size(), 2u);
}

TEST(SlidePaint, ChangedItemIsPaintedIntoTheCacheClippedToItsBox) {
    PaintFixture f;
    auto item = f.addProbe(200, 200);
    f.drawAll();
    // Move the item and repaint it alone: the new place shows it, the old
    // place keeps the stale picture until its rectangle is rendered.
    kp::query<IKpTransform>(item.get())->Translate(300, 0, 0);
    // Cleared after the move so that the next check covers the single-item repaint alone, which
    // must paint into the cache without a render of any area.
    f.renders.clear();
    f.cache().DrawItemAndNotifySlide(item.get(), true);
    EXPECT_TRUE(f.renders.empty());
    ASSERT_EQ(f.invalidated.size(), 1u);
    // The moved box is 20 x 10 at (500, 200), and the inclusive corners make its last pixel (519,
    // 209).
    EXPECT_EQ(f.invalidated.back(), QRect(QPoint(500, 200), QPoint(519, 209)));
    const QImage* cache = f.cache().cacheImage();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(inked(cache->pixel(510, 200)));
    EXPECT_TRUE(inked(cache->pixel(210, 200))) << "old place untouched";

    // The kept bounds followed the item: a repaint of the old place asks
    // the item nothing and clears it, one of the new place asks it again.
    const int before = f.probe(item)->paintCount;
    // This rectangle surrounds the old box with a few pixels to spare. The item's count must not
    // rise here, which holds only if the cache looks the item up by its new bounds and not by
    // those of the first draw.
    f.cache().InvalidateSlideRect(QRectF(195, 195, 30, 20), true);
    f.cache().UpdateCache(QRectF(195, 195, 30, 20));
    EXPECT_EQ(f.probe(item)->paintCount, before);
    EXPECT_EQ(f.cache().cacheImage()->pixel(210, 200), 0xFFFFFFFFu);
    // No InvalidateSlideRect comes before this call, so the one extra paint comes from UpdateCache
    // working on the area it was given.
    f.cache().UpdateCache(QRectF(495, 195, 30, 20));
    EXPECT_EQ(f.probe(item)->paintCount, before + 1);

    // Without a cache the item paints into nothing; the item notice asks for
    // the repaint at once.
    f.cache().FreeCacheBitmaps();
    // Emptied so that the one entry expected below can only come from the item notice.
    f.invalidated.clear();
    f.cache().DrawItemAndNotifyItem(item.get(), false);
    EXPECT_EQ(f.invalidated.size(), 1u);
    EXPECT_EQ(f.cache().cacheImage(), nullptr);
}

TEST(SlidePaint, PanRendersExactlyTheTwoUncoveredStripsGrownByOne) {
    struct Case {
        // The offset of the page in pixels; positive values move it right and down. The strips are
        // given before they are grown by one.
        float dx, dy;
        QRectF strip1, strip2;
    };
    const double W = 1024, H = 768;
    // For (30, -20) the page moves right and up. That uncovers the bottom 20 rows over the full
    // width, (0, 748, 1024, 20), and the left 30 columns of the other 748 rows, (0, 0, 30, 748).
    // The corner belongs to the horizontal strip, so the two do not overlap before they are grown.
    // The other rows mirror this for each pair of signs.
    const Case cases[] = {
        {30, -20, {0, H - 20, W, 20}, {0, 0, 30, H - 20}},
        {30, 20, {0, 0, W, 20}, {0, 20, 30, H - 20}},
        {-30, 20, {0, 0, W, 20}, {W - 30, 20, 30, H - 20}},
        {-30, -20, {0, H - 20, W, 20}, {W - 30, 0, 30, H - 20}},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, because pan mode, the offset and the shifted picture stay
        // in the cache.
        PaintFixture f;
        auto item = f.addProbe(300, 300);
        f.drawAll();
        f.cache().SetPanMode(true);
        f.cache().SetPanOffset(c.dx, c.dy);
        f.renders.clear();
        const QImage screen = f.drawAll(); // need-update is not set: copy only
        EXPECT_TRUE(f.renders.empty());
        // Only with this flag does a draw during a pan shift the cached picture and render the
        // strips; the draw before it showed that the offset alone renders nothing.
        f.slide->put_NeedUpdateRect(VARIANT_TRUE);
        f.drawAll();
        ASSERT_EQ(f.renders.size(), 2u) << c.dx << "," << c.dy;
        EXPECT_EQ(f.renders[0].mode, KpSlideCache::Panned);
        // Growing by one on each side turns (0, 748, 1024, 20) into (-1, 747, 1026, 22). The order
        // matters too: the full-width strip comes first, the side strip second.
        EXPECT_EQ(f.renders[0].area, c.strip1.adjusted(-1, -1, 1, 1)) << c.dx << "," << c.dy;
        EXPECT_EQ(f.renders[1].area, c.strip2.adjusted(-1, -1, 1, 1)) << c.dx << "," << c.dy;
        // The cached picture moved with the page.
        const QImage* moved = f.cache().cacheImage();
        // A point on the probe's top edge, (310, 300), must follow the page, for (30, -20) to
        // (340, 280). Each offset is larger than the 20 x 10 box, so the old point is clear of the
        // moved probe and has to be white.
        EXPECT_TRUE(inked(moved->pixel(int(310 + c.dx), int(300 + c.dy))));
        EXPECT_EQ(moved->pixel(310, 300), 0xFFFFFFFFu);
        // A smaller area during the pan renders normally, without a shift.
        f.renders.clear();
        f.slide->put_NeedUpdateRect(VARIANT_TRUE);
        // The offset grows before the small update, so a shift would have something to act on. The
        // render must still be a normal one over just the area asked for.
        f.cache().AddPanOffset(5, 5);
        f.cache().UpdateCache(QRectF(0, 0, 100, 100));
        ASSERT_EQ(f.renders.size(), 1u);
        EXPECT_EQ(f.renders[0].mode, KpSlideCache::Normal);
        EXPECT_EQ(f.renders[0].area, QRectF(0, 0, 100, 100));
    }
}

TEST(SlidePaint, SnapshotModeDrawsPannedStripsFromOnePictureAndLimitsItsSize) {
    PaintFixture f;
    auto item = f.addProbe(10, 700);
    f.drawAll();
    f.cache().SetSnapshotMode(true);
    f.cache().CaptureItemsSnapshot();
    // The probe reaches from (10, 700) to (30, 710). Starting the union at the origin makes it 30
    // x 710 instead of 20 x 10.
    EXPECT_EQ(f.cache().snapshotRect(), QRectF(0, 0, 30, 710)) << "the union starts at the origin";
    const int before = f.probe(item)->paintCount;
    f.cache().SetPanMode(true);
    // A purely vertical pan of 40 pixels up. The probe's top edge goes from row 700 to row 660,
    // and the snapshot's rectangle moves by the same amount while its size stays.
    f.cache().SetPanOffset(0, -40);
    f.slide->put_NeedUpdateRect(VARIANT_TRUE);
    f.drawAll();
    EXPECT_EQ(f.probe(item)->paintCount, before) << "the strips come from the snapshot";
    EXPECT_EQ(f.cache().snapshotRect(), QRectF(0, -40, 30, 710));
    EXPECT_TRUE(inked(f.cache().cacheImage()->pixel(20, 660)));

    // An item with an enormous box: the snapshot keeps to the reach of a pan.
    auto huge = f.addProbe(0, 0);
    // The box covers 2e7 x 2e7 units, far more than an image could hold, so the union cannot be
    // used as it is.
    huge->Initialization(-1e7f, -1e7f, 2e7f, 2e7f);
    f.cache().CaptureItemsSnapshot();
    const QRectF s = f.cache().snapshotRect();
    EXPECT_LE(s.width() * s.height(), double(KpSlideCache::kMaxImagePixels));
    // The limit is one client size in each direction around the client: from (-1024, -768), 3072 x
    // 2304, about 7.1 million pixels.
    EXPECT_EQ(s, QRectF(-1024, -768, 3 * 1024, 3 * 768));
}

namespace {
// A desktop that cannot be copied, or one of a single colour.
class DesktopCapture : public kp::win::ScreenCapture {
public:
    // There are no real windows to wait for, so the call returns at once and the tests do not
    // depend on timing.
    void waitForHiddenWindows() override {}
    QImage grabPrimaryScreen() override { return picture; }
    QImage picture; // null: the screen cannot be copied
};
struct DesktopScope {
    DesktopCapture desktop;
    DesktopScope() { kp::win::setScreenCapture(&desktop); }
    ~DesktopScope() { kp::win::setScreenCapture(nullptr); }
};
} // namespace

TEST(SlidePaint, ATransparentSlideShowsTheDesktopItWasMadeOver) {
    kptest::TempRoot root;
    DesktopScope scope;
    scope.desktop.picture = QImage(1024, 768, QImage::Format_ARGB32);
    // The desktop has to be in place before the transparent slide is added, because the slide
    // shows the desktop it was made over.
    scope.desktop.picture.fill(qRgb(12, 200, 34));
    PaintFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    // The new slide has its own cache with its own client size, and drawAll() paints whatever
    // slide points to, so both are set again.
    f.slide = f.slides()->activeSlide();
    f.slide->cache().SetClientSize(QSize(1024, 768));
    const QImage screen = f.drawAll();
    EXPECT_EQ(at(screen, 600, 600), qRgb(12, 200, 34)) << "the desktop, never the key colour";
    EXPECT_EQ(f.slide->color(), 0xFF656565u) << "the page still reports its key colour";
}

TEST(SlidePaint, TransparentSlideIsPaintedInItsKeyColourWithoutAntiAliasing) {
    DesktopScope noDesktop; // without a picture of the desktop the key colour stands
    // Collects the different pixel values in a rectangle. QRect's right() and bottom() are the
    // last column and row inside it, hence the <= in both loops.
    auto distinctColours = [](const QImage& img, const QRect& r) {
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) seen.insert(img.pixel(x, y));
        return seen;
    };
    for (bool transparent : {true, false}) {
        PaintFixture f;
        f.slides()->AddSlide(-1, transparent ? QStringLiteral("Transparent") : QStringLiteral("Normal"), 0xFFFFFFFFu, {},
                             nullptr);
        f.slide = f.slides()->activeSlide();
        f.slide->cache().SetClientSize(QSize(1024, 768));
        auto item = f.addProbe(0, 0);
        // A slanted outline shows whether edges were smoothed.
        kp::query<IKpTransform>(item.get())->Rotate(100, 100, 0.3f, 0);
        // Brings the tilted outline from the origin into the square from 80 to 159 that is scanned
        // below, clear of the picture's edges.
        kp::query<IKpTransform>(item.get())->Translate(100, 100, 0);
        const QImage screen = f.drawAll();
        const QSet<QRgb> colours = distinctColours(screen, QRect(80, 80, 80, 80));
        if (transparent) {
            // 101 is 0x65, so this is the same colour as the 0xFF656565 the slide reports.
            EXPECT_EQ(at(screen, 600, 600), qRgb(101, 101, 101));
            EXPECT_EQ(f.slide->color(), 0xFF656565u) << "the page reports the key colour, opaque";
            EXPECT_EQ(colours.size(), 2u) << "key colour and pen colour only";
        } else {
            EXPECT_EQ(at(screen, 600, 600), 0xFFFFFFFFu);
            // Smoothing blends the pen with the white page along the slanted edges, which gives
            // shades beyond the two plain colours.
            EXPECT_GT(colours.size(), 2u) << "smoothed edges";
        }
    }
}

TEST(SlidePaint, SpecifiedImageLayersFollowTheFlags) {
    kptest::TempRoot root;
    PaintFixture f;
    f.slide->SetBackgroundFile(writePicture(root.path() + QStringLiteral("/back.png"), {64, 64}, qRgb(0, 0, 255)));
    f.slide->SetSlideColor(0xFF00FF00u);
    f.slide->put_SlideBackgroundTextureLine(DRAWBACKGROUND_HORIZONLINE);
    f.addProbe(10, 10);
    // The picture is centred in the client (64 x 64 in 1024 x 768).
    const QPoint inPicture(512, 384), onRule(300, 85), plain(300, 40);
    struct Case {
        int flags;
        bool picture, lines, items;
    };
    // The picture and lines columns count only for flags without bit 1; the checks below combine
    // them with !(flags & 1). So 8 | 1 expects the items on the plain colour, although its row
    // says true for all three.
    const Case cases[] = {{1, false, false, true}, {2, true, false, false}, {4, true, true, false},
                          {8 | 4, true, true, false}, {8 | 1, true, true, true}};
    for (const Case& c : cases) {
        const QImage img = f.cache().SpecifiedImage(c.flags);
        ASSERT_EQ(img.size(), QSize(1024, 768));
        // Both sides are truth values, so the check fails when a layer is missing and also when
        // one appears that should not.
        EXPECT_EQ(img.pixel(inPicture) == qRgb(0, 0, 255), c.picture && !(c.flags & 1)) << c.flags;
        EXPECT_EQ(img.pixel(onRule) != qRgb(0, 255, 0), c.lines && !(c.flags & 1)) << c.flags;
        EXPECT_EQ(img.pixel(plain), qRgb(0, 255, 0)) << c.flags;
        EXPECT_EQ(inked(img.pixel(20, 10)), c.items) << c.flags;
    }
}

TEST(SlidePaint, BackgroundFilesThatCannotBeShownLeaveTheColourOnly) {
    kptest::TempRoot root;
    const QString dir = root.path();
    // A PNG header that claims a picture of 60000 x 60000 pixels.
    auto crc = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    QByteArray ihdr = QByteArray("IHDR") + be32(60000) + be32(60000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c", 2);
    const QByteArray iend("IEND");
    // Each chunk is its length, its type and data, and its checksum. The length counts the data
    // alone (13, 2 and 0), while the checksum covers the type as well. The file is tiny, but at
    // four bytes a pixel the picture it claims would need 14.4 billion bytes.
    QByteArray huge = QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc(ihdr)) + be32(2) + idat +
                      be32(crc(idat)) + be32(0) + iend + be32(crc(iend));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"missing.png", {}}, {"corrupt.png", QByteArray("\x89PNG\r\n\x1a\nnot a picture at all", 28)},
                 {"empty.png", QByteArray("")}, {"huge.png", huge}};
    for (const auto& c : files) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        // missing.png is never written, so its case tests a path with no file behind it; empty.png
        // is created with no bytes in it.
        if (QLatin1String(c.name) != QLatin1String("missing.png")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        // The loader is asked directly first, then the same file goes through a slide, which has
        // to paint its colour at the centre, where a picture would be.
        EXPECT_TRUE(kp::paint::LoadPictureFile(path).isNull()) << c.name;
        PaintFixture f;
        f.slide->SetSlideColor(0xFF102030u);
        f.slide->SetBackgroundFile(path);
        const QImage screen = f.drawAll();
        EXPECT_EQ(at(screen, 512, 384), 0xFF102030u) << c.name;
        EXPECT_EQ(f.cache().BackgroundPicture(), nullptr) << c.name;
    }
}

TEST(SlidePaint, BackgroundPicturePlacementTable) {
    using kp::paint::BackgroundContext;
    // Client and screen differ in both directions, so a placement shows which of the two it was
    // computed from.
    const QSizeF client(1024, 700), screen(1280, 800);
    struct Case {
        const char* file;
        ImageDisplayType type;
        const char* slideType;
        QSizeF picture;
        QRectF placement;
        // Placing a picture can also change the display type. In this table only the page of type
        // "Screen" does so, from centred to unchanged.
        ImageDisplayType typeAfter;
    };
    // A centred 200 x 100 picture starts at (1024 - 200) / 2 = 412 and (700 - 100) / 2 = 300. One
    // larger than the screen both ways fills the screen. Others too large for the client shrink in
    // proportion: 500 x 1400 is halved to 250 x 700 and starts at 387, and 1100 x 1400 is halved
    // too, because height is the tighter limit. Names starting with PPT_ or NET_ after the folder
    // fill the screen whatever the display type.
    const Case cases[] = {
        {"a.png", DisplayCenter, "Normal", {200, 100}, {412, 300, 200, 100}, DisplayCenter},
        {"a.png", DisplayCenter, "Normal", {2000, 1000}, {0, 0, 1280, 800}, DisplayCenter},
        {"a.png", DisplayCenter, "Normal", {500, 1400}, {387, 0, 250, 700}, DisplayCenter},
        {"a.png", DisplayCenter, "Normal", {2048, 350}, {0, 262.5, 1024, 175}, DisplayCenter},
        {"a.png", DisplayCenter, "Normal", {1100, 1400}, {237, 0, 550, 700}, DisplayCenter},
        {"a.png", DisplayUnChanged, "Normal", {300, 200}, {0, 0, 300, 200}, DisplayUnChanged},
        {"a.png", DisplayStretchWhole, "Normal", {300, 200}, {0, 0, 1280, 800}, DisplayStretchWhole},
        {"a.png", DisplayCenter, "Screen", {300, 200}, {0, 0, 300, 200}, DisplayUnChanged},
        {"d\\PPT_1.png", DisplayCenter, "Normal", {300, 200}, {0, 0, 1280, 800}, DisplayCenter},
        {"NET_x.png", DisplayUnChanged, "Normal", {300, 200}, {0, 0, 1280, 800}, DisplayUnChanged},
        {"a.png", DisplayBySlideRange, "Normal", {300, 200}, {0, 16, 1024, 768}, DisplayBySlideRange},
    };
    const auto placeWith = [&](const Case& c, const QRectF& slideRect) {
        BackgroundContext ctx;
        ctx.fileName = QLatin1String(c.file);
        ctx.displayType = c.type;
        ctx.slideType = QLatin1String(c.slideType);
        ctx.picture = c.picture;
        ctx.client = client;
        ctx.screen = screen;
        ctx.slideRect = slideRect;
        return kp::paint::PlaceBackgroundPicture(ctx);
    };
    // A page without a range shows a range picture from its origin at its size.
    const Case noRange{"a.png", DisplayBySlideRange, "Normal", {960, 720}, {0, 0, 960, 720}, DisplayBySlideRange};
    // The empty rectangle stands for a page without a range; the picture then keeps its own 960 x
    // 720 and is not stretched to the client.
    EXPECT_EQ(placeWith(noRange, QRectF()).placement, noRange.placement);
    for (const Case& c : cases) {
        BackgroundContext ctx;
        ctx.fileName = QLatin1String(c.file);
        ctx.displayType = c.type;
        ctx.slideType = QLatin1String(c.slideType);
        ctx.picture = c.picture;
        ctx.client = client;
        ctx.screen = screen;
        ctx.slideRect = QRectF(0, 16, 1024, 768);
        const auto placed = kp::paint::PlaceBackgroundPicture(ctx);
        EXPECT_EQ(placed.placement, c.placement) << c.file << " " << c.type << " " << c.picture.width();
        EXPECT_EQ(placed.displayType, c.typeAfter) << c.file;
    }
}

TEST(SlidePaint, TransparentSlideHandedToAnotherSurfaceShowsItsPictureThroughTheKeyColour) {
    kptest::TempRoot root;
    PaintFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    f.slide = f.slides()->activeSlide();
    QImage capture(1024, 768, QImage::Format_ARGB32);
    capture.fill(qRgb(200, 10, 10));
    // The picture is handed to the cache directly, in a colour that differs from the key colour,
    // so the check below can tell which of the two reached the other surface.
    f.slide->cache().SetBackgroundPicture(capture);
    f.addProbe(100, 100);
    QImage out(1024, 768, QImage::Format_ARGB32);
    out.fill(0);
    {
        QPainter p(&out);
        f.slide->cache().PaintSlideTo(&p, QRectF(0, 0, 1024, 768), true);
    }
    // No item is near this point. Without the replacement it would show the key colour (101, 101,
    // 101).
    EXPECT_EQ(out.pixel(500, 500), qRgb(200, 10, 10));
    EXPECT_TRUE(inked(out.pixel(110, 100))) << "items stay on top";
}

TEST(SlidePaint, ItemsPictureCoversTheItemsInTheClientArea) {
    kptest::TempRoot root;
    PaintFixture f;
    const QString path = root.path() + QStringLiteral("/items.png");
    QRectF r;
    // With no items there is nothing to cover: the call reports false and must not leave a file
    // behind.
    EXPECT_FALSE(f.cache().SaveItemsImage(&r, path));
    EXPECT_FALSE(QFile::exists(path));
    f.addProbe(100, 100);
    f.addProbe(300, 150);
    f.addProbe(5000, 5000); // outside the client area
    ASSERT_TRUE(f.cache().SaveItemsImage(&r, path));
    // The union of the two boxes inside the client: 300 + 20 - 100 = 220 wide and 150 + 10 - 100 =
    // 60 high. The probe at (5000, 5000) must not stretch it.
    EXPECT_EQ(r, QRectF(100, 100, 220, 60));
    QImage written(path);
    ASSERT_EQ(written.size(), QSize(220, 60));
    // Pixel (0, 0) of the file is (100, 100) on the slide, the corner of the first outline. Pixel
    // (100, 30) is (200, 130), between the two probes, and has to stay transparent.
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(written.pixel(100, 30)), 0) << "no background in the items picture";
    // A picture that cannot be written is not reported as written.
    EXPECT_FALSE(f.cache().SaveItemsImage(&r, root.path() + QStringLiteral("/no/such/folder/items.png")));
}

TEST(SlidePaint, SlideImageFileIsWrittenInTheFormatOfItsExtension) {
    kptest::TempRoot root;
    PaintFixture f;
    f.slide->SetSlideColor(0xFF336699u);
    // The upper-case JPG shows that the case of the extension does not matter.
    for (const char* name : {"s.png", "s.JPG", "s.bmp", "s.jpeg"}) {
        const QString path = root.path() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(f.cache().SaveSlideImageFile(path, true));
        QImage img(path);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(1024, 768));
        const QRgb p = img.pixel(500, 500);
        // JPEG is lossy, so the colour may be off by a few steps; the same tolerance of 3 is used
        // for every format.
        EXPECT_NEAR(qRed(p), 0x33, 3) << name;
        EXPECT_NEAR(qBlue(p), 0x99, 3) << name;
    }
    // An inactive slide gives its pictures back afterwards.
    EXPECT_TRUE(f.cache().SaveSlideImageFile(root.path() + QStringLiteral("/t.png"), false));
    EXPECT_EQ(f.cache().cacheImage(), nullptr);
    // A folder that does not exist: still reported done, nothing crashes.
    EXPECT_TRUE(f.cache().SaveSlideImageFile(root.path() + QStringLiteral("/no/such/x.png"), true));
}

TEST(SlidePaint, PluginPaintTextNamesThePainterAndTheArea) {
    // The text holds the number, then x, y, width and height with six decimals. A comma follows
    // the last value too, before the closing semicolon, and has to be kept.
    EXPECT_EQ(KpSlideCache::PerformPaintText(1234, QRectF(0, 0, 800, 600)),
              QStringLiteral("AllInOne;PerformPaint;1234;0.000000,0.000000,800.000000,600.000000,;"));
    EXPECT_EQ(KpSlideCache::PerformPaintText(7, QRectF(-1.5, 2.25, 3, 4)),
              QStringLiteral("AllInOne;PerformPaint;7;-1.500000,2.250000,3.000000,4.000000,;"));
}

TEST(SlidePaint, ItemIndexAnswersWhatAWalkOverEveryItemAnswers) {
    PaintFixture f;
    // The fixed seed gives the same boxes on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 400; ++i) {
        const float x = float(rng.bounded(2000) - 500), y = float(rng.bounded(1500) - 300);
        auto item = f.addProbe(x, y);
        if (rng.bounded(10) == 0) item->Initialization(x, y, 400, 300); // spans many cells
        items.push_back(item);
    }
    // A few special boxes: huge, a point, hidden.
    items[0]->Initialization(-1e6f, -1e6f, 2e6f, 2e6f);
    // A box without size at (333, 333). The query (330, 330, 5, 5) contains that point and must
    // return the item.
    items[1]->Initialization(333, 333, 0, 0);
    kp::query<IKpItemProperties>(items[2].get())->put_Visible(VARIANT_FALSE);
    CKpPrimitiveItems* list = f.slide->itemList();
    // The plain answer the index is measured against: every shown, visible item in list order. The
    // vectors are compared element by element, so Query has to return the same items in the same
    // order, each once.
    auto walk = [&](const QRectF& rect) {
        std::vector<IKpPrimitiveItem*> out;
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
            VARIANT_BOOL visible = VARIANT_TRUE;
            kp::query<IKpItemProperties>(item)->get_Visible(&visible);
            float x, y, w, h;
            item->GetBoundingBox(&x, &y, &w, &h);
            const QRectF b(x, y, w, h);
            // QRectF::intersects is false for a box without width or height, so the test of the
            // top-left corner is what lets a point item be found.
            if (visible && (b.intersects(rect) || rect.contains(b.topLeft()))) out.push_back(item);
        }
        return out;
    };
    KpItemIndex index;
    index.Refresh(list);
    // The areas run from a single unit to one that spans the field of random boxes. (1e5, 1e5)
    // lies beyond all of those but inside the huge first box, which reaches to 1e6, so even there
    // the answer is not empty.
    const QRectF rects[] = {{0, 0, 16, 16}, {330, 330, 5, 5}, {-600, -400, 3000, 2000}, {700, 200, 1, 300},
                            {1e5, 1e5, 10, 10}, {63.5, 63.5, 1, 1}};
    for (const QRectF& r : rects) {
        std::vector<IKpPrimitiveItem*> got;
        index.Query(r, got);
        EXPECT_EQ(got, walk(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    // A moved item is found at its new place once it is told of the change;
    // a list change rebuilds by itself.
    kp::query<IKpTransform>(items[5].get())->Translate(5000, 5000, 0);
    // The move takes the item to at least (4500, 4700), inside the area queried next. The index
    // has to be told, because a moved item does not change the list itself.
    EXPECT_TRUE(index.UpdateItem(items[5].get()));
    std::vector<IKpPrimitiveItem*> got;
    index.Query(QRectF(4000, 4000, 3000, 3000), got);
    EXPECT_EQ(got, walk(QRectF(4000, 4000, 3000, 3000)));
    const uint64_t builds = index.builds();
    f.addProbe(4500, 4500);
    index.Refresh(list);
    EXPECT_EQ(index.builds(), builds + 1);
    // got still holds the previous answer, so Query has to replace the contents and not append to
    // them.
    index.Query(QRectF(4000, 4000, 3000, 3000), got);
    EXPECT_EQ(got, walk(QRectF(4000, 4000, 3000, 3000)));
    index.Refresh(list);
    EXPECT_EQ(index.builds(), builds + 1) << "no rebuild without a change";
}

TEST(SlidePaint, OnlyTheActiveSlideKeepsItsPictures) {
    PaintFixture f;
    f.drawAll();
    CKpSlide* first = f.slide;
    ASSERT_NE(first->cache().cacheImage(), nullptr);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* second = f.slides()->activeSlide();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->cache().cacheImage(), nullptr);
    QImage screen(1024, 768, QImage::Format_ARGB32);
    {
        QPainter p(&screen);
        // The second slide is painted so that it has a picture to lose; otherwise the check after
        // switching back would prove nothing.
        second->cache().Draw(&p, QRectF(0, 0, 1024, 768));
    }
    f.slides()->ShowSlideByIndex(0);
    EXPECT_EQ(second->cache().cacheImage(), nullptr);
    // The slide painted again after it comes back starts afresh.
    const int before = f.slidePaintOvers();
    f.drawAll();
    EXPECT_EQ(f.slidePaintOvers(), before + 1);
}

TEST(SlidePaint, PicturesThroughTheSlideInterface) {
    PaintFixture f;
    IKpSlide* slide = static_cast<IKpSlide*>(f.slide);
    f.slide->SetSlideColor(0xFF204060u);
    f.addProbe(512, 384); // 20 x 10
    // A pointer that is not null and never followed. It shows that the call itself writes null
    // when there is no picture, rather than leaving the variable alone.
    QImage* content = reinterpret_cast<QImage*>(1);
    slide->get_ContentImage(&content);
    EXPECT_EQ(content, nullptr) << "nothing painted yet";
    f.drawAll();
    slide->get_ContentImage(&content);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(1024, 768));

    QImage image;
    ASSERT_EQ(slide->GetBackgroundImage(10, 10, 50, 40, &image), S_OK);
    EXPECT_EQ(image.size(), QSize(50, 40));
    EXPECT_EQ(image.pixel(25, 20), 0xFF204060u);
    // A negative width, a size no image could have and a coordinate that is not a number must each
    // be refused with E_FAIL.
    for (const QRectF& bad : {QRectF(0, 0, -5, 10), QRectF(0, 0, 1e9, 1e9), QRectF(qQNaN(), 0, 5, 5)})
        EXPECT_EQ(slide->GetBackgroundImage(bad.x(), bad.y(), bad.width(), bad.height(), &image), E_FAIL);

    // Without a painter both calls answer S_FALSE, which the SUCCEEDED macro counts as success, so
    // a caller has to compare with S_OK to know that something was drawn.
    EXPECT_EQ(slide->PrintSlide(nullptr), S_FALSE);
    EXPECT_EQ(slide->DrawPrintViewThumbnail(nullptr, 0, 0, 10, 10), S_FALSE);
    QImage thumb(256, 192, QImage::Format_ARGB32);
    thumb.fill(0);
    {
        QPainter p(&thumb);
        ASSERT_EQ(slide->DrawPrintViewThumbnail(&p, 0, 0, 256, 192), S_OK);
    }
    EXPECT_EQ(thumb.pixel(20, 20), 0xFF204060u);
    // The item at a quarter of its place.
    bool inked = false;
    // The probe at (512, 384) lands at (128, 96) and shrinks to 5 x 2.5 pixels. The scan leaves a
    // margin for smoothing, and a red above 0x60 cannot come from the page, whose red is 0x20.
    for (int x = 126; x <= 134; ++x)
        for (int y = 94; y <= 100; ++y) inked |= qRed(thumb.pixel(x, y)) > 0x60;
    EXPECT_TRUE(inked);
}

TEST(SlidePaint, LecturePageIsSavedAsItsPageScaledIntoThePicture) {
    kptest::TempRoot root;
    PaintFixture f;
    f.presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), true);
    // The page is now a 400 x 300 part of the slide, which starts at (100, 50); saved pictures and
    // scaled views are measured from that corner.
    f.slide->SetSlideRect(QRectF(100, 50, 400, 300));
    f.slide->SetSlideColor(0xFF00A000u);
    auto item = f.addProbe(0, 0);
    item->Initialization(100, 50, 200, 150); // the page's top-left quarter
    const QString path = root.path() + QStringLiteral("/page.png");
    ASSERT_TRUE(f.cache().SaveSlideImageFile(path, true));
    const QImage saved(path);
    // The file has the size of the page and not of the 1024 x 768 client.
    ASSERT_EQ(saved.size(), QSize(400, 300));
    EXPECT_EQ(saved.pixel(300, 250), 0xFF00A000u);
    // The point (200, 50) on the slide becomes (100, 0) in the file. The outline lies on the very
    // border, so its ink may fall on the first or the second row.
    EXPECT_TRUE(inked(saved.pixel(100, 0)) || inked(saved.pixel(100, 1))) << "the item's top edge at the top";

    // Scaled view into another rectangle: the page maps onto it.
    QImage half(200, 150, QImage::Format_ARGB32);
    half.fill(0);
    {
        QPainter p(&half);
        f.cache().PaintSlideRangeView(&p, QRectF(0, 0, 200, 150));
    }
    EXPECT_EQ(half.pixel(150, 120), 0xFF00A000u);
    // The target is half the page's size, so the item's right edge, 200 from the page's left side,
    // comes to 100, give or take a pixel.
    EXPECT_TRUE(inked(half.pixel(99, 40)) || inked(half.pixel(100, 40))) << "the item's right edge at the middle";

    // Module drawings are the last layer of a render.
    int calls = 0;
    f.cache().SetModuleDrawings([&](QPainter* g, const QRectF& a) {
        ++calls;
        // Cutting with the area keeps the drawing inside what is being rendered. The blue corner
        // must survive in the final picture, which shows that nothing is painted over it.
        g->fillRect(a.intersected(QRectF(0, 0, 4, 4)), Qt::blue);
    });
    const QImage screen = f.drawAll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screen.pixel(1, 1), qRgb(0, 0, 255));
}

TEST(SlidePaint, LecturePagePictureLiesInsideThePageFrameWhileEditing) {
    kptest::TempRoot root;
    PaintFixture f;
    f.presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), true);
    f.slide->SetSlideRect(QRectF(0, 0, 1024, 768));
    f.slide->SetDisplayType(DisplayBySlideRange);
    f.slide->SetBackgroundFile(writePicture(root.path() + QStringLiteral("/page.png"), {64, 48}, qRgb(0, 0, 200)));
    f.slide->SetSlideColor(0xFFFFFFFFu);
    QImage screen = f.drawAll();
    // The placement is the whole page even while editing; the margins are taken off only when the
    // picture is drawn.
    EXPECT_EQ(f.cache().placement(), QRectF(0, 0, 1024, 768));
    // Margins 9 x 9 come off the right and bottom.
    EXPECT_EQ(qBlue(screen.pixel(1010, 700)), 200);
    // The page is 1024 x 768, so with 9 off each way the picture ends at 1015 and 759. Column 1020
    // and row 764 are past that and show the white page.
    EXPECT_EQ(screen.pixel(1020, 700), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(500, 764), 0xFFFFFFFFu);
    // While projecting the picture fills the page.
    f.presentation->OnProjectChanged(1);
    // Raises the flag so that the next draw renders again instead of copying the picture made
    // while editing.
    f.slide->put_NeedUpdateRect(VARIANT_TRUE);
    screen = f.drawAll();
    EXPECT_EQ(qBlue(screen.pixel(1020, 764)), 200);
}

TEST(SlidePaint, ThumbnailBoardHearsOfEveryChangeButPanFrames) {
    PaintFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    f.slide = f.slides()->activeSlide(); // the second slide
    f.cache().SetClientSize(QSize(1024, 768));
    QStringList notices;
    // The notifier keeps a reference to notices, and each entry joins the notice with the slide's
    // index, which counts from zero: the second slide is 1.
    f.cache().SetThumbnailNotifier([&](const QString& n, int i) { notices << n + QLatin1Char(':') + QString::number(i); });
    auto item = f.addProbe(10, 10);
    f.drawAll();
    f.cache().DrawItemAndNotifySlide(item.get(), false);
    f.cache().DrawItemAndNotifyItem(item.get(), false);
    // In order: the full draw, the item painted with the slide notice, and the item painted with
    // the item notice.
    EXPECT_EQ(notices, QStringList({"SlideUpdateNotify:1", "SlideUpdateNotify:1", "ItemUpdateNotify:1"}));
    notices.clear();
    f.cache().SetPanMode(true);
    f.cache().SetPanOffset(10, 10);
    // The flag makes the panned draw really render its strips, so the silence checked below
    // belongs to a frame that did change the picture.
    f.slide->put_NeedUpdateRect(VARIANT_TRUE);
    f.drawAll();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u' ').toStdString();
}
