// Page layouts, screen capture as a background, the size parameters and the
// scroll rectangle of a slide.
#include "canvas/commands/KpNetworkChannel.h"
#include "canvas/document/DocumentTestKit.h"
#include "platform/win/KpScreenCapture.h"
#include "canvas/paint/KpScrollRange.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "canvas/paint/KpSlideSetup.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A screen of one known colour; counts the waits.
class FakeCapture : public kp::win::ScreenCapture {
public:
    // Nothing is waited for. The count is how the tests see that a capture was attempted, since
    // the call is made even when the grab then yields no picture.
    void waitForHiddenWindows() override { ++waits; }
    // A default QImage is null, so a test makes the capture fail by assigning QImage() to picture.
    // QImage shares its pixels and detaches on write, so refilling picture later does not alter an
    // image already handed out.
    QImage grabPrimaryScreen() override { return picture; }
    QImage picture;
    int waits = 0;
};

// Installs the fake for the length of a scope. The capture is set through a raw pointer to the
// member, so the destructor has to reset it before the fake goes. The tests declare this before
// their DocumentFixture: locals are destroyed in reverse order, so the document goes first, with
// the fake still in place.
struct CaptureScope {
    FakeCapture fake;
    CaptureScope() {
        fake.picture = QImage(1024, 768, QImage::Format_ARGB32);
        fake.picture.fill(qRgb(12, 200, 34));
        kp::win::setScreenCapture(&fake);
    }
    ~CaptureScope() { kp::win::setScreenCapture(nullptr); }
};

// Keeps the exact "Event:3" entries from what the recorder collected. One capture is expected to
// leave two of them, so callers clear the recorder just before the step they measure.
QStringList rootWindowEvents(const QStringList& events) {
    QStringList out;
    for (const QString& e : events)
        if (e == QLatin1String("Event:3")) out << e;
    return out;
}

// An element that has no text becomes "?" instead of being dropped, so the list keeps its length
// and a mismatch shows at the right position.
QList<QString> texts(const KpVariant& v) {
    QList<QString> out;
    for (const KpVariant& e : v.arrayElements()) out << e.toText().value_or(QStringLiteral("?"));
    return out;
}

} // namespace

TEST(SlideSetup, NewTransparentSlideCapturesTheScreenIntoTheMediaFolder) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    CaptureScope capture;
    DocumentFixture f;
    f.presentation->SetDataFolder(root.path());
    // Drops what building the fixture and setting the folder may have recorded, so that the two
    // events counted below belong to this AddSlide alone.
    f.recorder->events.clear();
    // The empty file name is what leads to a capture; a desktop page added with a name takes none.
    // The data folder is set beforehand because the picture is stored under its Media folder.
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    EXPECT_EQ(capture.fake.waits, 1);
    EXPECT_EQ(rootWindowEvents(f.recorder->events).size(), 2) << "hidden, then shown again";
    const QString file = slide->backgroundFile();
    EXPECT_TRUE(file.startsWith(QDir(root.path()).filePath(QStringLiteral("Media")) + QLatin1Char('/')));
    // toULongLong gives 0 for text that is not a plain number, so this requires a base name made
    // of digits only.
    EXPECT_TRUE(QFileInfo(file).completeBaseName().toULongLong() > 0) << file.toStdString();
    // Read back from disk, so it checks the stored file and not just the picture held in memory;
    // the exact colour also requires that saving loses nothing.
    EXPECT_EQ(QImage(file).pixel(5, 5), qRgb(12, 200, 34));
    // AddSlide was given 0xFFFFFFFF, so the desktop page replaces the colour it is passed.
    EXPECT_EQ(slide->color(), 0xFF656565u);
    EXPECT_EQ(slide->displayType(), DisplayUnChanged);
    EXPECT_EQ(slide->cache().placement(), QRectF(0, 0, 1024, 768));
    // The captured desktop shows wherever the see-through page is bare.
    QImage out(1024, 768, QImage::Format_ARGB32);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&out);
        slide->cache().PaintSlideTo(&p, QRectF(0, 0, 1024, 768), true);
    }
    EXPECT_EQ(out.pixel(600, 400), qRgb(12, 200, 34));
}

// New slides by type, made on this board (the first set-up with capture)
// or received from a peer (without): the display type they start with, the
// screen pictures taken, and what a background picture then makes of them.
TEST(SlideSetup, NewSlidesByTypeAndWhatABackgroundPictureMakesOfThem) {
    kptest::ensureGuiApp();
    enum Made { Here, FromAPeer };
    // One row is one new slide: how it is made, the state expected right after that, and the state
    // expected once laterPicture has been set as its background.
    const struct Case {
        const char* what;
        const char* type;
        Made made;
        const char* givenPicture;  // the new slide's own background file, or null
        ImageDisplayType display;
        int captures;
        bool capturedPicture;      // the background file is the screen picture taken
        const char* laterPicture;  // then given as background
        const char* typeAfter;
        ImageDisplayType displayAfter;
    } cases[] = {
        {"a normal slide", "Normal", Here, nullptr, DisplayCenter, 0, false, "board.png", "Normal", DisplayCenter},
        {"a screen slide", "Screen", Here, nullptr, DisplayUnChanged, 1, true, "board.png", "Normal", DisplayCenter},
        {"a screen slide given a picture", "Screen", Here, "given.png", DisplayUnChanged, 0, false, "board.png",
         "Normal", DisplayCenter},
        {"a screen slide keeps a captured Office page", "Screen", Here, nullptr, DisplayUnChanged, 1, true,
         "PPT_3.png", "Screen", DisplayUnChanged},
        {"a peer's screen slide", "Screen", FromAPeer, nullptr, DisplayStretchWhole, 0, false, "board.png", "Normal",
         DisplayCenter},
        {"a peer's normal slide", "Normal", FromAPeer, nullptr, DisplayCenter, 0, false, "board.png", "Normal",
         DisplayCenter},
        {"a desktop page", "Transparent", Here, nullptr, DisplayUnChanged, 1, true, "board.png", "Transparent",
         DisplayUnChanged},
    };
    // Each row gets its own folder, capture and document, so the wait count starts at 0 and the
    // active slide is the one the row has just made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kptest::TempRoot root;
        CaptureScope capture;
        DocumentFixture f;
        f.presentation->SetDataFolder(root.path());
        f.presentation->SetCanvasWnd(7);
        // The three files hold the same 40 x 30 picture, in a colour unlike the fake desktop's.
        // Where board.png and PPT_3.png lead to different results, only the file name can be the
        // cause.
        for (const char* name : {"given.png", "board.png", "PPT_3.png"}) {
            QImage picture(40, 30, QImage::Format_ARGB32);
            picture.fill(qRgb(90, 60, 30));
            ASSERT_TRUE(picture.save(root.file(QLatin1String(name))));
        }
        // A row without a picture passes an empty name. For a screen slide made here this decides
        // the capture: an empty name gives one, "given.png" gives none.
        const QString given = c.givenPicture ? root.file(QLatin1String(c.givenPicture)) : QString();
        if (c.made == Here) {
            ASSERT_EQ(f.slides()->AddSlide(-1, QLatin1String(c.type), 0xFFFFFFFFu, given, nullptr), S_OK);
        } else {
            // A peer's slide arrives as a command record and not through AddSlide: the XML is
            // built into a record with no further data, handed over as bytes, and carried out by
            // ProcessNetCommands. The slide is looked up only after both calls have succeeded.
            const QString xml = QStringLiteral(R"(<Slide_Create Name="Slide_Create" IDs="424242,0," SlideType="%1"/>)")
                                    .arg(QLatin1String(c.type));
            const QByteArray record = kp::network::BuildRecord(xml, nullptr, 0);
            ASSERT_EQ(f.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()),
                                               LONG(record.size()), 0),
                      S_OK);
            ASSERT_EQ(f.presentation->ProcessNetCommands(), S_OK);
        }
        CKpSlide* slide = f.slides()->activeSlide();
        ASSERT_TRUE(slide);
        ASSERT_EQ(slide->type().toStdString(), c.type);
        EXPECT_EQ(slide->displayType(), c.display);
        EXPECT_EQ(capture.fake.waits, c.captures);
        // A captured file gets a generated name that the table cannot know, so it is recognised by
        // the fake desktop's colour. In the other rows the path must equal the given one, which is
        // empty for normal and peer slides.
        if (c.capturedPicture)
            EXPECT_EQ(QImage(slide->backgroundFile()).pixel(5, 5), qRgb(12, 200, 34)) << slide->backgroundFile().toStdString();
        else
            EXPECT_EQ(slide->backgroundFile(), given);
        // This page has no picture yet, but its placement already covers the whole 1024 x 768
        // page.
        if (c.display == DisplayStretchWhole) EXPECT_EQ(slide->cache().placement(), QRectF(0, 0, 1024, 768));

        // Setting a background can change the slide's type. A screen slide turns into a normal,
        // centred one with board.png but stays a screen slide with PPT_3.png, and a desktop page
        // keeps its type.
        ASSERT_EQ(slide->put_SlideBackFile(root.file(QLatin1String(c.laterPicture))), S_OK);
        EXPECT_EQ(slide->type().toStdString(), c.typeAfter);
        EXPECT_EQ(slide->displayType(), c.displayAfter);
        // Centred, the 40 x 30 picture covers x from 492 to 532 and y from 369 to 399, as (1024 -
        // 40) / 2 = 492 and (768 - 30) / 2 = 369. So (512, 384) lies on the picture and (5, 5) on
        // the bare page.
        if (c.displayAfter == DisplayCenter) {
            // What the teacher sees: the small picture in the middle of the page.
            slide->cache().SetClientSize(QSize(1024, 768));
            QImage out(1024, 768, QImage::Format_ARGB32);
            // Starting from 0 means the white expected at (5, 5) must have been painted by the
            // slide.
            out.fill(0);
            {
                QPainter p(&out);
                slide->cache().PaintSlideTo(&p, QRectF(0, 0, 1024, 768), true);
            }
            EXPECT_EQ(out.pixel(512, 384), qRgb(90, 60, 30));
            EXPECT_EQ(out.pixel(5, 5), qRgb(255, 255, 255));
        }
    }
}

TEST(SlideSetup, SlidesThatDoNotCaptureAndACaptureThatFails) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    CaptureScope capture;
    DocumentFixture f;
    f.presentation->SetDataFolder(root.path());
    // An Office annotation page, a captured Office page, a page with its own
    // picture and ordinary pages take no capture.
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, root.path() + QStringLiteral("/given.png"), nullptr);
    // This test writes no given.png, so the name alone is enough to prevent the capture.
    EXPECT_EQ(capture.fake.waits, 0);
    // Leaving that desktop page freezes it: the desktop is captured once.
    f.slides()->AddSlide(-1, QStringLiteral("OfficePluginAnnotation"), 0xFFFFFFFFu, {}, nullptr);
    EXPECT_EQ(capture.fake.waits, 1);
    f.slides()->AddSlide(-1, QStringLiteral("Transparent_PPT"), 0xFFFFFFFFu, {}, nullptr);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    // Still 1: neither making these pages nor leaving the two Office ones has copied the desktop.
    EXPECT_EQ(capture.fake.waits, 1);

    const QDir media(QDir(root.path()).filePath(QStringLiteral("Media")));
    // The freeze above has already stored a picture, so the folder is compared with its present
    // file count and not with zero.
    const qsizetype mediaFiles = media.entryList(QDir::Files).size();
    // A null image makes the next grab fail, while the windows are still hidden and waited for
    // beforehand.
    capture.fake.picture = QImage();
    f.recorder->events.clear();
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    EXPECT_EQ(rootWindowEvents(f.recorder->events).size(), 2) << "the windows come back";
    EXPECT_TRUE(slide->backgroundFile().isEmpty());
    EXPECT_EQ(slide->cache().BackgroundPicture(), nullptr);
    EXPECT_EQ(media.entryList(QDir::Files).size(), mediaFiles) << "no picture written";

    // Window-relative placement puts the picture at minus the canvas origin.
    capture.fake.picture = QImage(1024, 768, QImage::Format_ARGB32);
    const QString path = root.path() + QStringLiteral("/cap.png");
    // Called directly, the function stores the picture under the path it is given, here outside
    // the Media folder. With the window-relative flag set, the origin (40, 25) places the picture
    // at (-40, -25), which keeps it over the same spot of the screen.
    ASSERT_TRUE(kp::paint::CaptureScreenAsBackground(*slide, QStringLiteral("png"), path, true, QPoint(40, 25)));
    EXPECT_EQ(slide->backgroundFile(), path);
    EXPECT_EQ(slide->cache().placement(), QRectF(-40, -25, 1024, 768));
}

TEST(SlideSetup, PageRectangleTables) {
    using kp::paint::LayoutSlideRect;
    using kp::paint::PrepareRect;
    using kp::paint::ShowModeRect;
    using kp::paint::TeachRect;
    struct Case {
        const char* what;
        // LayoutSlideRect also has an overload that takes a slide; this pointer type selects the
        // one that works on the page and area sizes.
        QRectF (*fn)(const QSizeF&, const QSizeF&);
        QSizeF page, area;
        QRectF expected;
    };
    // Layout and prepare keep the page size and centre it on each axis, never starting below 0:
    // 1000 - 1024 is negative, so x is 0, and (868 - 768) / 2 gives y = 50. Show mode and teach
    // scale by the smaller ratio: for 1920 x 1080 that is 1080 / 768 = 1.40625, giving 1440 x 1080
    // with (1920 - 1440) / 2 = 240 on the left. For 1280 x 1024 it is 1.25, giving 960 in height
    // and 32 above. A page with a zero side gives an empty rectangle.
    const Case cases[] = {
        {"layout, client smaller", LayoutSlideRect, {1024, 768}, {800, 600}, {0, 0, 1024, 768}},
        {"layout, taller client", LayoutSlideRect, {1024, 768}, {1000, 868}, {0, 50, 1024, 768}},
        {"layout, wider client", LayoutSlideRect, {1024, 768}, {1224, 700}, {100, 0, 1024, 768}},
        {"layout, larger client", LayoutSlideRect, {1024, 768}, {1224, 868}, {100, 50, 1024, 768}},
        {"show mode, wide screen", ShowModeRect, {1024, 768}, {1920, 1080}, {240, 0, 1440, 1080}},
        {"show mode, 5:4 screen", ShowModeRect, {1024, 768}, {1280, 1024}, {0, 32, 1280, 960}},
        {"show mode, no page", ShowModeRect, {0, 768}, {1280, 1024}, {}},
        {"teach, wide screen", TeachRect, {1024, 768}, {1920, 1080}, {240, 0, 1440, 1080}},
        {"teach, 5:4 screen", TeachRect, {1024, 768}, {1280, 1024}, {0, 32, 1280, 960}},
        {"teach, zero page", TeachRect, {1024, 0}, {1920, 1080}, {}},
        {"prepare, case 3", PrepareRect, {1024, 768}, {1280, 700}, {128, 0, 1024, 768}},
        {"prepare, case 2", PrepareRect, {1024, 768}, {900, 1000}, {0, 116, 1024, 768}},
        {"prepare, case 1", PrepareRect, {1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
        {"prepare, case 4", PrepareRect, {1024, 768}, {1224, 968}, {100, 100, 1024, 768}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.page, c.area), c.expected) << c.what;

    int h = 0, v = 0;
    kp::paint::PageMargins(QRectF(0, 0, 1440, 1080), &h, &v);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(v, 12);
    // The corner stays and 9 is taken off both width and height: 1024 to 1015 and 768 to 759.
    EXPECT_EQ(kp::paint::PageFrame(QRectF(10, 20, 1024, 768)), QRectF(10, 20, 1015, 759));
    EXPECT_EQ(kp::paint::PageFrame(QRectF(0, 0, 5, 5)), QRectF(0, 0, 5, 5)) << "no margin larger than the page";
    // The height limits the scale to 700 / 768, so the page becomes about 933.33 wide. The left
    // edge is still 128, half of 1280 - 1024: it follows from the unscaled width.
    EXPECT_EQ(kp::paint::FitPageIntoClient({1024, 768}, {1280, 700}), QRectF(128, 0, 1024 * 700.0 / 768, 700));
}

TEST(SlideSetup, SlideRectangleIsLaidOutOnceFromThePage) {
    kptest::ensureGuiApp();
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    // AddSlide has already laid the page out, and LayoutSlideRect leaves a page that has a
    // rectangle alone. Emptying it makes the next call compute one from the client size.
    slide->SetSlideRect({});
    slide->cache().SetClientSize(QSize(1224, 868));
    kp::paint::LayoutSlideRect(*slide);
    EXPECT_EQ(slide->slideRect(), QRectF(100, 50, 1024, 768));
    // A fresh layout in 800 x 600 would start at (0, 0), so the unchanged (100, 50) shows that the
    // second call kept the old rectangle.
    slide->cache().SetClientSize(QSize(800, 600));
    kp::paint::LayoutSlideRect(*slide);
    EXPECT_EQ(slide->slideRect(), QRectF(100, 50, 1024, 768)) << "a laid-out page stays";
    EXPECT_FALSE(slide->cache().snapshotMode());
    // The page is already laid out at this point, so the option has to take effect even when the
    // rectangle is kept.
    f.presentation->SetBuildOption(QStringLiteral("BO_Slatewell_RoverStart_CaptureAllItemImages"), true);
    kp::paint::LayoutSlideRect(*slide);
    EXPECT_TRUE(slide->cache().snapshotMode()) << "panning takes the items from one picture in that build";
}

// The page of every slide stands in the canvas at the slide list's size: a new
// slide answers its area at once, and a new page size lays the pages out again
// (imports place their pages by it).
TEST(SlideSetup, PagesAreLaidOutAtThePageSizeAndFollowItsChanges) {
    kptest::ensureGuiApp();
    DocumentFixture f;
    // The screen size is set on the class, not on one slide. It must be in place before AddSlide,
    // because new pages are centred in it.
    CKpSlide::SetScreenSize(1600, 1000);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    KpVariant value;
    slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value);
    // Left, top, width and height as text with six decimals: (1600 - 1024) / 2 = 288 and (1000 -
    // 768) / 2 = 116.
    EXPECT_EQ(texts(value), (QList<QString>{"288.000000", "116.000000", "1024.000000", "768.000000"}));

    // The size is passed as two texts, width first. Centring again gives (1600 - 605) / 2 = 497.5
    // and (1000 - 852) / 2 = 74.
    f.slides()->put_SlidesParameter(
        QStringLiteral("SlideSize"), KpVariant(QList<KpVariant>{KpVariant(QStringLiteral("605")), KpVariant(QStringLiteral("852"))}));
    slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value);
    EXPECT_EQ(texts(value), (QList<QString>{"497.500000", "74.000000", "605.000000", "852.000000"}));
    // The parameter above was asked of the active slide only; this checks that the other page was
    // laid out again as well. The pointer is declared inside the loop, so each pass starts with an
    // empty one and releases its own reference.
    for (LONG i = 0; i < 2; ++i) {
        kp::ComPtr<IKpSlide> each;
        f.slides()->get_Slide(i, each.put());
        ASSERT_TRUE(each);
        EXPECT_EQ(static_cast<CKpSlide*>(each.get())->slideRect(), QRectF(497.5, 74, 605, 852)) << "slide " << i;
    }

    // A stored slide without its page rectangle takes the laid-out size at
    // the origin; a stored rectangle stays.
    CKpSlide* read = f.slides()->activeSlide();
    ASSERT_EQ(read->LoadXml(QStringLiteral("<Slide ID=\"3\"/>"), 1), S_OK);
    EXPECT_EQ(read->slideRect(), QRectF(0, 0, 605, 852));
    ASSERT_EQ(read->LoadXml(QStringLiteral("<Slide ID=\"3\" SlideSourceRect=\"10,20,300,200,\"/>"), 1), S_OK);
    EXPECT_EQ(read->slideRect(), QRectF(10, 20, 300, 200));
    // This setting does not belong to the fixture and would outlive it, so the 1024 x 768 the
    // other tests count on is put back.
    CKpSlide::SetScreenSize(1024, 768);
}

TEST(SlideSetup, SizeParametersAndTheScrollRectangle) {
    kptest::ensureGuiApp();
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    KpVariant value;
    ASSERT_EQ(slide->get_SlideParameter(QStringLiteral("ScrollRange"), &value), S_OK);
    // With no items the range is empty; the page rectangle does not count towards it.
    EXPECT_EQ(texts(value), (QList<QString>{"0.000000", "0.000000", "0.000000", "0.000000"}));
    auto item = f.addProbe(0, 0);
    item->Initialization(100, 100, 50, 50);
    slide->get_SlideParameter(QStringLiteral("ScrollRange"), &value);
    // The range reaches from the origin to the item's far corner, 100 + 50 = 150 each way, and
    // does not begin at the item itself.
    EXPECT_EQ(texts(value), (QList<QString>{"0.000000", "0.000000", "150.000000", "150.000000"}));
    f.addProbe(-30.5f, 400); // 20 x 10
    slide->get_SlideParameter(QStringLiteral("ScrollRange"), &value);
    // An item left of the origin moves the left edge to -30.5 while the right edge stays at 150,
    // hence the width of 180.5. The lower item ends at 400 + 10 = 410, and the top remains 0.
    EXPECT_EQ(texts(value), (QList<QString>{"-30.500000", "0.000000", "180.500000", "410.000000"}));

    slide->SetSlideRect(QRectF(1.5, 2, 3, 4));
    slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value);
    EXPECT_EQ(texts(value), (QList<QString>{"1.500000", "2.000000", "3.000000", "4.000000"}));
    slide->SetShowModeRect(QRectF(240, 0, 1440, 1080));
    slide->get_SlideParameter(QStringLiteral("ShowMode-SlideSize"), &value);
    EXPECT_EQ(texts(value), (QList<QString>{"240.000000", "0.000000", "1440.000000", "1080.000000"}));

    // An unknown name still returns S_OK and leaves the output as it was, so a caller cannot tell
    // from the result whether a value was filled in.
    KpVariant untouched(QStringLiteral("keep"));
    EXPECT_EQ(slide->get_SlideParameter(QStringLiteral("NoSuchSize"), &untouched), S_OK);
    EXPECT_EQ(untouched.toText().value_or(QString()), QStringLiteral("keep"));

    // Without a slide the last rectangle is answered; a frame joins in.
    CKpScrollRange range;
    // The frame spans -10 to 490 across and -10 to 10 down. Joined with the items' range, the left
    // stays -30.5 and the right becomes 490, a width of 520.5; the top becomes -10 and the bottom
    // stays 410, a height of 420.
    const QRectF frame(-10, -10, 500, 20);
    EXPECT_EQ(range.Compute(slide, &frame), QRectF(-30.5, -10, 520.5, 420));
    // The last rectangle is kept in the range object, and the frame joined in by the previous call
    // is still part of it.
    EXPECT_EQ(range.Compute(nullptr), QRectF(-30.5, -10, 520.5, 420));
}

TEST(SlideSetup, LeavingADesktopPageFreezesItIntoAScreenPage) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    CaptureScope capture;
    DocumentFixture f;
    f.presentation->SetDataFolder(root.path());
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* page = f.slides()->activeSlide();
    auto item = f.addProbe(100, 100);
    // A state other than 0, so that the reset to 0 on leaving the page can be seen.
    item->put_StateType(StateType(2));
    // Gives the page an offset and a matrix that is not the identity; freezing has to clear both.
    // The item's box is read after this move, so it is the moved place that must survive.
    page->Translate(7, 9, VARIANT_TRUE);
    ASSERT_EQ(capture.fake.waits, 1);
    const QString made = page->backgroundFile();
    ASSERT_FALSE(made.isEmpty());
    QFile madeFile(made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    // Kept for a byte-by-byte comparison: an unchanged path alone would not show that the file had
    // been written again.
    const QByteArray madeBytes = madeFile.readAll();
    madeFile.close();
    const QRectF placed = page->cache().placement();
    float x0, y0, w0, h0;
    item->GetBoundingBox(&x0, &y0, &w0, &h0);

    // Leaving it for an ordinary page, with the canvas away from the screen's
    // corner and another desktop on the screen: the page keeps the desktop it
    // was made over, its file and its items where they were.
    capture.fake.picture.fill(qRgb(1, 2, 250));
    // If the picture were placed anew relative to the window, it would move to (-240, -230). The
    // provider is set only around this AddSlide, which freezes the page being left.
    f.presentation->SetCanvasOriginProvider([] { return QPoint(240, 230); });
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    f.presentation->SetCanvasOriginProvider({});
    // The one wait is from making the page; freezing reuses the picture it already has.
    EXPECT_EQ(capture.fake.waits, 1) << "the desktop was copied again";
    EXPECT_EQ(page->type(), QStringLiteral("Screen"));
    EXPECT_EQ(page->color(), 0xFFFFFFFFu);
    EXPECT_EQ(page->xOffset(), 0);
    EXPECT_TRUE(page->slideMatrix().isIdentity());
    EXPECT_EQ(page->backgroundFile(), made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(madeFile.readAll(), madeBytes) << "the stored picture was rewritten";
    madeFile.close();
    EXPECT_EQ(page->cache().placement(), placed);
    float x, y, w, h;
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(x0, y0, w0, h0)) << "items stay over the picture they were drawn on";
    // Starts at a value that is neither the 2 set earlier nor the 0 expected, so the check passes
    // only if get_StateType really writes the state.
    StateType state = StateType(9);
    item->get_StateType(&state);
    EXPECT_EQ(state, StateType(0));

    // Pages whose making found no picture: the one left for another desktop
    // page takes that page's picture, the one left for an ordinary page
    // copies the desktop, placed from the screen's corner.
    const struct {
        const char* name;
        const char* nextType;
        QRgb expected;
        int captures;
    } cases[] = {
        {"left for another desktop page", "Transparent", qRgb(250, 2, 1), 1},
        {"left for an ordinary page", "Normal", qRgb(3, 140, 3), 1},
    };
    for (const auto& c : cases) {
        // Null while the page is made, so it ends up bare; a real picture is supplied again before
        // the page is left.
        capture.fake.picture = QImage();
        f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        CKpSlide* bare = f.slides()->activeSlide();
        ASSERT_EQ(bare->cache().BackgroundPicture(), nullptr) << c.name;
        capture.fake.picture = QImage(1024, 768, QImage::Format_ARGB32);
        capture.fake.picture.fill(c.expected);
        // Taken after the bare page's failed attempt, so the difference counts only the captures
        // caused by leaving it. For the next desktop page that is one capture serving both pages.
        const int before = capture.fake.waits;
        f.presentation->SetCanvasOriginProvider([] { return QPoint(240, 230); });
        f.slides()->AddSlide(-1, QString::fromLatin1(c.nextType), 0xFFFFFFFFu, {}, nullptr);
        f.presentation->SetCanvasOriginProvider({});
        EXPECT_EQ(capture.fake.waits - before, c.captures) << c.name;
        EXPECT_EQ(bare->type(), QStringLiteral("Screen")) << c.name;
        EXPECT_EQ(QImage(bare->backgroundFile()).pixel(3, 3), c.expected) << c.name;
        // The origin provider answers (240, 230) here, yet the frozen picture starts at the
        // screen's corner and not at minus that origin.
        EXPECT_EQ(bare->cache().placement().topLeft(), QPointF(0, 0)) << c.name;
    }
    CKpSlide* second = f.slides()->activeSlide();

    // An ordinary page is left as it is.
    second->FreezeTransparentSlide(nullptr, QPoint());
    // Index 1 is the ordinary page added when the first desktop page was left. Freezing is called
    // directly here, and a page that is not a desktop page must keep its type.
    CKpSlide* normal = f.slides()->GetSlideAt(1);
    normal->FreezeTransparentSlide(nullptr, QPoint(5, 5));
    EXPECT_EQ(normal->type(), QStringLiteral("Normal"));
}
