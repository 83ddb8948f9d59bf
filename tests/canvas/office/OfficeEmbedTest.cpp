// The ink of the active slide put into the office document under it: the
// screen rectangle, the placement per view, and the edge and failure cases.
#include "OfficeTestKit.h"

#include "canvas/office/KpOfficePlacement.h"
#include "canvas/paint/KpSlideCache.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

using kp::office::DesktopWindow;
using kp::office::ScreenRectOfItems;
using kp::office::ShowSlideRect;
using kp::office::ViewDocumentRect;

// Left, top, right and bottom are each truncated towards zero first, and the size is the
// difference of the truncated edges, so it can differ from the rounded width. The origin is added
// only after that: with bounds from x -5.7 to 4.7 and origin -20 the result is -25, 9 wide, while
// adding the origin first would give -25 to -15, 10 wide. Ink smaller than a pixel can come out
// with no size at all, as 3 .. 3.5 does.
TEST(OfficePlacement, TheScreenRectangleOfTheInk) {
    struct Case {
        QRectF bounds;
        QPoint origin;
        QRect expected;
    } cases[] = {
        {QRectF(10.9, 20.2, 30.5, 40.7), QPoint(0, 0), QRect(10, 20, 31, 40)},  // right 41.4 -> 41, bottom 60.9 -> 60
        {QRectF(10.9, 20.2, 30.5, 40.7), QPoint(100, 50), QRect(110, 70, 31, 40)},
        {QRectF(0, 0, 1024, 768), QPoint(0, 0), QRect(0, 0, 1024, 768)},
        {QRectF(-5.7, -3.2, 10.4, 8.9), QPoint(0, 0), QRect(-5, -3, 9, 8)},  // truncated towards zero: -5 .. 4
        {QRectF(-5.7, -3.2, 10.4, 8.9), QPoint(-20, 300), QRect(-25, 297, 9, 8)},
        {QRectF(3, 3, 0.5, 0.5), QPoint(0, 0), QRect(3, 3, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenRectOfItems(c.bounds, c.origin), c.expected) << c.bounds.x();
}

TEST(OfficePlacement, ThePictureRectanglePerView) {
    // The ink starts at the middle of a 1920 x 1080 screen, so in a show it must land at the
    // middle of the slide: (14000, 10500) for 4:3 and (14000, 7875) for 16:9. If the 240 px bar
    // were not taken off, the 4:3 case would give x = 18666.7.
    const QRect ink(960, 540, 96, 48);
    struct Case {
        const char* name;
        // The expected values are written out as arithmetic to show the scale. In the edit cases
        // the window's corner comes off first (960 - 100 = 860 px), the rest is multiplied by 2540
        // / (96 * zoom / 100), and the corner of the visible area is added last, unscaled.
        QRectF got, expected;
    } cases[] = {
        // A 4:3 deck on 1920 x 1080: 1440 x 1080 px centred, 240 px bars.
        {"show 4:3", ShowSlideRect(ink, QRect(0, 0, 1920, 1080), QSizeF(28000, 21000)),
         QRectF((960 - 240) * 28000.0 / 1440, 540 * 21000.0 / 1080, 96 * 28000.0 / 1440, 48 * 28000.0 / 1440)},
        // A 16:9 deck fills the screen: 28000 units over 1920 px.
        {"show 16:9", ShowSlideRect(ink, QRect(0, 0, 1920, 1080), QSizeF(28000, 15750)),
         QRectF(960 * 28000.0 / 1920, 540 * 28000.0 / 1920, 96 * 28000.0 / 1920, 48 * 28000.0 / 1920)},
        {"show 16:9 on a second screen", ShowSlideRect(ink.translated(1920, 0), QRect(1920, 0, 1920, 1080), QSizeF(28000, 15750)),
         QRectF(14000, 7875, 1400, 700)},
        // Edit view: the window at (100, 80), its visible area from (-500, 1000).
        {"edit view 50 %", ViewDocumentRect(ink, QPoint(100, 80), QPointF(-500, 1000), 50),
         QRectF(-500 + 860 * 2540.0 / 48, 1000 + 460 * 2540.0 / 48, 96 * 2540.0 / 48, 48 * 2540.0 / 48)},
        {"edit view 100 %", ViewDocumentRect(ink, QPoint(100, 80), QPointF(-500, 1000), 100),
         QRectF(-500 + 860 * 2540.0 / 96, 1000 + 460 * 2540.0 / 96, 2540, 1270)},
        {"edit view 200 %", ViewDocumentRect(ink, QPoint(100, 80), QPointF(-500, 1000), 200),
         QRectF(-500 + 860 * 2540.0 / 192, 1000 + 460 * 2540.0 / 192, 1270, 635)},
        {"Writer 100 %", ViewDocumentRect(ink, QPoint(0, 0), QPointF(0, 29700), 100),
         QRectF(25400, 29700 + 14287.5, 2540, 1270)},
        {"Writer 150 %", ViewDocumentRect(ink, QPoint(0, 0), QPointF(0, 29700), 150),
         QRectF(25400 / 1.5, 29700 + 14287.5 / 1.5, 2540 / 1.5, 1270 / 1.5)},
        // Calc: the visible top-left cell (B3 at 2258, 903) plus the offset.
        {"Calc 100 %", ViewDocumentRect(ink, QPoint(60, 120), QPointF(2258, 903), 100),
         QRectF(2258 + 900 * 2540.0 / 96, 903 + 420 * 2540.0 / 96, 2540, 1270)},
        {"Calc 150 %", ViewDocumentRect(ink, QPoint(60, 120), QPointF(2258, 903), 150),
         QRectF(2258 + 900 * 2540.0 / 144, 903 + 420 * 2540.0 / 144, 2540 / 1.5, 1270 / 1.5)},
    };
    for (const Case& c : cases) {
        // The two sides reach the same value through a different order of divisions, so they are
        // compared with a tolerance and not for equality.
        EXPECT_NEAR(c.got.x(), c.expected.x(), 1e-6) << c.name;
        EXPECT_NEAR(c.got.y(), c.expected.y(), 1e-6) << c.name;
        EXPECT_NEAR(c.got.width(), c.expected.width(), 1e-6) << c.name;
        EXPECT_NEAR(c.got.height(), c.expected.height(), 1e-6) << c.name;
    }
    // An empty window gives no scale and a zoom of 0 would be a divisor; both answer with a null
    // rectangle, which a caller can test for before it asks for an insertion.
    EXPECT_TRUE(ShowSlideRect(ink, QRect(0, 0, 0, 0), QSizeF(28000, 21000)).isNull()) << "no window, no place";
    EXPECT_TRUE(ViewDocumentRect(ink, QPoint(), QPointF(), 0).isNull()) << "no zoom, no place";
}

namespace {
struct EmbedCase {
    const char* name;
    // Listed from the top of the stack down. The checks below take the last entry as the office
    // window, so a case that expects a picture has to keep it there.
    std::vector<DesktopWindow> windows;
    // A plain function pointer, so the lambdas of the table cannot capture; all they change is
    // reached through the fixture.
    void (*setUp)(OfficeFixture&);
    bool inkAt;       // a probe item at (200, 150), else none
    bool inserted;    // a picture arrived and the slide was cleared
    int position;     // where it arrived: a show slide, 0 through the view
    // Filled only where another program's window lies over the office window; a case with a free
    // office window expects no raising at all.
    QStringList raised;
};
} // namespace

// DocEmbed answers S_OK in every case, the failures included, so its result says nothing about the
// outcome. That is read from the pictures the fake deck received and from the ink left on the
// slide.
TEST(OfficeEmbed, DocEmbedCasesAndFailures) {
    const DesktopWindow show{kShow, "libreoffice-impress", QRect(0, 0, 1024, 768)};
    const DesktopWindow edit{kImpressEdit, "libreoffice-impress", QRect(50, 40, 900, 700)};
    const DesktopWindow writer{kWriter, "libreoffice-writer", QRect(0, 0, 1024, 768)};
    const DesktopWindow calc{kCalc, "libreoffice-calc", QRect(0, 0, 1024, 768)};
    const DesktopWindow other{kOther, "xterm", QRect(0, 0, 1024, 768)};
    auto none = [](OfficeFixture&) {};
    const EmbedCase cases[] = {
        {"no ink", {show}, none, false, false, 0, {}},
        {"the Impress show", {show}, none, true, true, 1, {}},
        {"the Impress edit view", {edit}, [](OfficeFixture& f) { f.deck->running = false; }, true, true, 0, {}},
        {"a windowed show: the edit view", {edit}, [](OfficeFixture& f) { f.deck->windowed = true; }, true, true, 0, {}},
        {"a Writer page", {writer}, none, true, true, 0, {}},
        {"a Calc sheet", {calc}, none, true, true, 0, {}},
        {"no window under the ink", {}, none, true, false, 0, {}},
        {"another program over a Writer page", {other, writer}, none, true, true, 0, {"7002<42"}},
        {"another program and no office frame", {other}, none, true, false, 0, {}},
        {"a read-only document", {writer}, [](OfficeFixture& f) { f.deck->shownView.readOnly = true; }, true, false, 0, {}},
        {"a protected sheet", {calc}, [](OfficeFixture& f) { f.deck->shownView.protectedSheet = true; }, true, false, 0, {}},
        {"LibreOffice gone between probe and insert", {writer}, [](OfficeFixture& f) { f.deck->available = false; }, true,
         false, 0, {}},
        {"the ink wholly off the screen", {writer},
         [](OfficeFixture& f) {
             // A see-through page without a picture, its canvas moved off the screen.
             f.active()->SetBackgroundFileValue(QString());
             // The file name and the cached picture both have to go. While the page has a picture
             // of the screen, the ink is placed through that picture and the moved canvas would
             // not count; without it the ink lands at about (5200, 5150), outside the 1024 x 768
             // screen.
             f.active()->cache().DropBackgroundPicture();
             f.doc.presentation->SetCanvasOriginProvider([] { return QPoint(5000, 5000); });
         },
         true, false, 0, {}},
        {"an unwritable working folder", {writer},
         [](OfficeFixture& f) {
             // A plain file takes the place of the folder, so nothing can be created below that
             // path. Unlike permission bits, this also holds when the tests run as root. The QFile
             // closes at the end of the lambda, but the file stays on the disk.
             QFile blocker(f.root.file(QStringLiteral("blocked")));
             blocker.open(QIODevice::WriteOnly);
             f.doc.presentation->SetDataFolder(f.root.file(QStringLiteral("blocked")));
         },
         true, false, 0, {}},
    };
    for (const EmbedCase& c : cases) {
        OfficeFixture f(false);
        f.desktop.list = c.windows;
        f.office->SetRootWindow([] { return uint64_t(42); }, [] { return QRect(0, 0, 1024, 768); });
        f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        if (c.inkAt) f.doc.addProbe(200, 150);
        // Runs after the slide and the ink exist, because some set-ups work on the active slide.
        c.setUp(f);
        // Drops the events of adding the slide, the probe and the set-up, so that the count of two
        // further down covers DocEmbed alone.
        f.doc.recorder->events.clear();
        ASSERT_EQ(f.office->DocEmbed(), S_OK) << c.name;
        const QString insert = QDir(f.office->workingFolder()).filePath(QStringLiteral("insert.png"));
        const size_t items = f.active()->itemList()->items(CKpPrimitiveItems::List::Shown).size();
        EXPECT_EQ(f.deck->pictures.size(), c.inserted ? 1u : 0u) << c.name;
        // The rule for the user's work: the slide is cleared only when the picture arrived. Any
        // failure on the way must leave the one probe item where it was.
        EXPECT_EQ(items, c.inkAt && !c.inserted ? 1u : 0u) << c.name << ": the ink stays unless it went in";
        EXPECT_EQ(f.desktop.raised, c.raised) << c.name;
        // Without ink the embed must end before it writes insert.png or asks the bridge anything.
        if (!c.inkAt) {
            EXPECT_FALSE(QFileInfo::exists(insert)) << c.name;
            EXPECT_TRUE(f.deck->calls.isEmpty()) << c.name << ": no office call";
            continue;
        }
        // The failure cases are done here; what follows reads the first picture, which they do not
        // have.
        if (!c.inserted) continue;
        EXPECT_EQ(f.deck->pictures[0].position, c.position) << c.name;
        EXPECT_EQ(QImage(f.deck->pictures[0].file).size(), QSize(20, 10)) << c.name << ": cropped to the ink";
        // Hidden around the insertion, shown again after it.
        EXPECT_EQ(f.doc.recorder->events.count(QStringLiteral("Event:3")), 2) << c.name;
        // The probe is 20 x 10 and the canvas starts at the screen's corner, so page and screen
        // coordinates are the same here.
        const QRect screen(200, 150, 20, 10);
        QRectF expected;
        // Position 0 means that the picture went through the document view, which needs the
        // window's corner, the visible area and the zoom. A show needs only its window and the
        // slide size.
        if (c.position) expected = ShowSlideRect(screen, show.rect, f.deck->size);
        else
            expected = ViewDocumentRect(screen, c.windows.back().rect.topLeft(), f.deck->shownView.visibleArea.topLeft(),
                                        f.deck->shownView.zoom);
        EXPECT_EQ(f.deck->pictures[0].rect, expected) << c.name;
        EXPECT_NE(f.active()->backgroundFile(), QString()) << c.name << ": a new capture as background";
    }
}

TEST(OfficeEmbed, TheMaskWindowCoversTheFrameOnlyWhileWriterOrCalcTakeThePicture) {
    OfficeFixture f(false);
    f.desktop.list = {{kWriter, "libreoffice-writer", QRect(0, 0, 1024, 768)}};
    // The rectangle differs from the Writer window's on purpose: the geometry seen during the
    // insertion then tells that the mask follows the root window's rectangle and not the
    // document's.
    f.office->SetRootWindow([] { return uint64_t(42); }, [] { return QRect(10, 20, 800, 600); });
    EXPECT_EQ(f.office->maskWindow(), nullptr) << "made on the first embed";
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    f.doc.addProbe(200, 150);
    // The bridge sees the mask shown over the frame while it inserts.
    struct Watch : kp::office::KpFakeOfficeBridge {
        // Has to be set before DocEmbed, since insertPicture goes through it without a check.
        CKpOfficeDoc* office = nullptr;
        QRect seen;
        bool visible = false;
        // The mask is hidden again by the time DocEmbed returns, so its state can only be recorded
        // from inside the call.
        bool insertPicture(const QString& file, const QRectF& rect) override {
            if (QWidget* m = office->maskWindow()) {
                visible = m->isVisible();
                seen = m->geometry();
            }
            // Passed on to the fake, so that the insertion still takes its usual course after the
            // look at the mask.
            return KpFakeOfficeBridge::insertPicture(file, rect);
        }
    };
    auto watch = std::make_shared<Watch>();
    watch->office = f.office;
    f.office->SetBridge(watch);
    f.office->DocEmbed();
    ASSERT_NE(f.office->maskWindow(), nullptr);
    EXPECT_TRUE(watch->visible);
    EXPECT_EQ(watch->seen, QRect(10, 20, 800, 600));
    EXPECT_FALSE(f.office->maskWindow()->isVisible());
    EXPECT_TRUE(f.office->maskWindow()->geometry().isEmpty()) << "zero-sized between uses";
    QWidget* mask = f.office->maskWindow();
    // The first embed took the ink off the slide. Without a new item the second one would stop at
    // "no ink" and say nothing about the mask being used again.
    f.doc.addProbe(200, 150);
    f.office->DocEmbed();
    EXPECT_EQ(f.office->maskWindow(), mask) << "kept until the link goes";
}

// Where the ink of a page goes on the screen, whatever the canvas's zoom: a
// page with a picture of the screen through that picture (over the screen,
// or moved as a window-relative copy), one without through the canvas's
// view of the page; the show's slide then takes it at that place.
TEST(OfficeEmbed, TheInkGoesWhereThePageShowedTheScreenAtAnyZoom) {
    const DesktopWindow show{kShow, "libreoffice-impress", QRect(0, 0, 1024, 768)};
    struct Case {
        const char* name;
        bool picture;        // the page keeps its copy of the screen
        // The screen place comes from the placement in reverse: a copy with its corner at (-100,
        // -50) puts page point (200, 150) at (300, 200), and a copy drawn 512 wide for 1024 px
        // doubles everything to (400, 300, 40 x 20).
        QRectF placement;    // where that copy lies on the page
        QRect screen;        // where the ink at (200, 150, 20 x 10) of the page stood on the screen
    } cases[] = {
        {"a copy over the screen", true, QRectF(0, 0, 1024, 768), QRect(200, 150, 20, 10)},
        {"a copy moved by its window", true, QRectF(-100, -50, 1024, 768), QRect(300, 200, 20, 10)},
        {"a copy at half its size", true, QRectF(0, 0, 512, 384), QRect(400, 300, 40, 20)},
        {"no copy, the page at 50 % from (239, 213)", false, QRectF(), QRect(339, 288, 10, 5)},
    };
    for (const Case& c : cases) {
        OfficeFixture f(false);
        f.desktop.list = {show};
        f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        f.doc.addProbe(200, 150);
        // The canvas shows the page at 50 % with its corner at (239, 213) of the screen.
        f.doc.presentation->SetCanvasOriginProvider([] { return QPoint(239, 213); });
        // Set for all cases, also those with a copy, to show that the copy wins: through this
        // provider the ink would stand at (239 + 100, 213 + 75) = (339, 288), which only the last
        // case expects.
        f.doc.presentation->SetPageToScreenProvider([](const QPointF& p) { return QPointF(239, 213) + p * 0.5; });
        KpSlideCache& cache = f.active()->cache();
        if (c.picture) {
            // Stops here if adding the slide made no copy, because a placement would then have
            // nothing to place.
            ASSERT_NE(cache.BackgroundPicture(), nullptr) << c.name << ": the page copied the screen";
            cache.SetPlacement(c.placement);
        } else {
            f.active()->SetBackgroundFileValue(QString());
            cache.DropBackgroundPicture();
        }
        ASSERT_EQ(f.office->DocEmbed(), S_OK) << c.name;
        ASSERT_EQ(f.deck->pictures.size(), 1u) << c.name;
        EXPECT_EQ(f.deck->pictures[0].rect, ShowSlideRect(c.screen, show.rect, f.deck->size)) << c.name;
    }
}
