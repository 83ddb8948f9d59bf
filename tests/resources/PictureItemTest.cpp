// The picture item linked directly: opening files (and the default picture),
// transparency and colour key in paint, frames and delays of animations,
// sizes made by the pen, its XML and the bad input it refuses.
#include "resources/media/KpItemPic.h"

#include "PictureFiles.h"
#include "resources/KpStoweryHelpers.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QCryptographicHash>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// Drives the picture item directly through its interfaces and checks what it reports, paints and
// stores. A test typically writes small picture files with file(), opens one in a fresh item,
// gives the item a box with Initialization and then reads pixels from the canvas that paint()
// returns. xml() gives the stored form, which is compared as text, as a hash or after being read
// into a second item. The test framework builds the fixture anew for each test, so the folder in
// root is not shared between tests and the same file name can be used again.
struct PictureItem : ::testing::Test {
    kptest::TempRoot root;
    void SetUp() override { kptest::ensureGuiApp(); }
    // Writes the bytes under the test's folder and returns the full path, so it can stand inside a
    // table of cases. A failed write is only recorded as a failure: the test goes on, and later
    // checks on that path may then fail as well.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = root.file(name);
        EXPECT_TRUE(kppic::write(path, bytes));
        return path;
    }
    static kp::ComPtr<CKpItemPic> make() { return CKpItemPic::create(); }
    // The three casts pick one interface of the item and add no reference, so the pointer they
    // return is good only while the caller's ComPtr holds the item.
    static IKpPrimitiveItem* prim(CKpItemPic* p) { return static_cast<IKpPrimitiveItem*>(p); }
    static IKpCreator* creator(CKpItemPic* p) { return static_cast<IKpCreator*>(p); }
    static IKpStorage* storage(CKpItemPic* p) { return static_cast<IKpStorage*>(p); }
    // The canvas starts fully transparent, so the alpha of a pixel tells whether, and how
    // strongly, the item painted there. The area handed to the item is the whole canvas; an item
    // reaching past 200 x 200 needs a larger size, or its pixels cannot be read.
    static QImage paint(CKpItemPic* p, QSize size = QSize(200, 200)) {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        prim(p)->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
        return canvas;
    }
    // Takes the flags as an int because callers join several with |, which is then cast back to
    // the option type.
    static QString xml(CKpItemPic* p, int flags) {
        QString text;
        storage(p)->ToString(SaveFileOption(flags), &text);
        return text;
    }
};

} // namespace

// Each way a file can fail has the same two results: E_FAIL from opening, and an item that still
// has a picture to show. The good row keeps the test honest, since an item that refused everything
// would pass the other rows.
TEST_F(PictureItem, AMissingOrUndecodableFileShowsTheDefaultPictureAndFails) {
    const QString good = file(QStringLiteral("good.png"), kppic::png(40, 20));
    const struct {
        const char* name;
        QString path;
        HRESULT result;
    } cases[] = {
        {"good", good, S_OK},
        {"missing", root.file(QStringLiteral("missing.png")), E_FAIL},
        {"empty name", QString(), E_FAIL},
        {"zero bytes", file(QStringLiteral("zero.png"), QByteArray()), E_FAIL},
        {"garbage", file(QStringLiteral("garbage.jpg"), QByteArray(5000, 'x')), E_FAIL},
        {"huge", file(QStringLiteral("huge.png"), kppic::hugePng(30000, 30000)), E_FAIL},
        {"folder", root.path(), E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpItemPic> item = make();
        EXPECT_EQ(item->OpenFileName(c.path), c.result);
        QString name;
        item->GetFileName(&name);
        if (c.result == S_OK) {
            EXPECT_EQ(name, c.path);
            EXPECT_FALSE(item->ShowsDefaultPicture());
            // The file is 40 x 20 pixels, so width over height is 2.
            EXPECT_FLOAT_EQ(item->AspectRatio(), 2.0f);
        } else {
            // The item never names a file that is no picture (it would travel
            // with the lesson): it names the default picture, which it shows.
            EXPECT_EQ(name, CKpItemPic::DefaultPicturePath());
            // ShowsDefaultPicture alone would only prove a flag; fetching the image and comparing
            // its size proves that the pixels of the default picture were loaded.
            EXPECT_TRUE(item->ShowsDefaultPicture());
            QImage* shown = nullptr;
            item->GetGdiplusImage(&shown);
            ASSERT_TRUE(shown) << "defPic.jpg is shipped in the program folder";
            EXPECT_EQ(shown->size(), QSize(320, 240));
        }
    }
}

// The second put of 128 must answer S_FALSE, which tells a caller that nothing changed. The stored
// value is an alpha out of 255: 128 / 255 is 0.502, and that is the opacity an otherwise opaque
// red pixel gets.
TEST_F(PictureItem, TransparencyIsPainterOpacityAndTheSameValueChangesNothing) {
    kp::ComPtr<CKpItemPic> item = make();
    item->OpenFileName(file(QStringLiteral("red.png"), kppic::png(10, 10, QColor(255, 0, 0))));
    // The last two numbers are width and height, so the box runs from 10 to 110: the pixel at
    // 50,50 lies inside it and the one at 150,150 outside.
    prim(item.get())->Initialization(10, 10, 100, 100);
    EXPECT_EQ(qAlpha(paint(item.get()).pixel(50, 50)), 255);
    EXPECT_EQ(item->put_DrawTransparency(128), S_OK);
    EXPECT_EQ(item->put_DrawTransparency(128), S_FALSE);
    int32_t t = 0;
    item->get_DrawTransparency(&t);
    EXPECT_EQ(t, 128);
    EXPECT_NEAR(qAlpha(paint(item.get()).pixel(50, 50)) / 255.0, 0.502, 0.01);
    // Outside the item nothing is painted.
    EXPECT_EQ(qAlpha(paint(item.get()).pixel(150, 150)), 0);
}

TEST_F(PictureItem, TheColourKeyMakesItsRangeSeeThrough) {
    // The range reaches from 70 to 130 percent of each channel, cut to a whole number and held at
    // 255. For white, 255 * 0.7 = 178.5 gives 178 as the low end, while the high end would pass
    // 255 and stops there.
    const ColorKeyRange white = ColorKeyOf(0xFFFFFF);
    EXPECT_EQ(white.low[0], 178);
    EXPECT_EQ(white.high[2], 255);
    // The low byte is red, the reverse of Qt's QRgb order. Here 0x64 is 100, so red matches from
    // 70 to 130; swapping the order would put the blue channel's range into low[0].
    const ColorKeyRange mid = ColorKeyOf(0x0000FF64);  // red 100, green 255 (low byte first)
    EXPECT_EQ(mid.low[0], 70);
    EXPECT_EQ(mid.high[0], 130);
    QImage two(2, 1, QImage::Format_ARGB32);
    two.setPixel(0, 0, qRgb(180, 200, 250));
    two.setPixel(1, 0, qRgb(177, 200, 250));
    // A pixel is cleared only when all three channels are in range. 180, 200, 250 all lie within
    // 178 to 255, so the first pixel goes; the second differs only in red, 177, one below the low
    // end, and stays opaque.
    const QImage keyed = ApplyColorKey(two, 0xFFFFFF);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 255);

    kp::ComPtr<CKpItemPic> item = make();
    item->OpenFileName(file(QStringLiteral("white.png"), kppic::png(10, 10, Qt::white)));
    prim(item.get())->Initialization(0, 0, 100, 100);
    item->SetTransColor(0xFFFFFF);
    EXPECT_EQ(qAlpha(paint(item.get()).pixel(50, 50)), 0);
    // Taking the key away brings the white pixels back, so the key must not destroy the colours of
    // the opened picture.
    item->UnsetTransColor();
    EXPECT_EQ(qAlpha(paint(item.get()).pixel(50, 50)), 255);
}

// A count of -1 means the frames have not been counted. Selecting the item triggers the count, but
// for a PNG it stays -1, while a GIF with a single frame goes from -1 to 1. Selecting also starts
// the animation and unselecting stops it, even when there is just one frame.
TEST_F(PictureItem, FrameCountsOfEachKind) {
    const QString pngFile = file(QStringLiteral("a.png"), kppic::png(4, 4));
    const QString oneFrame = file(QStringLiteral("one.gif"), kppic::gif({10}));
    kp::ComPtr<CKpItemPic> item = make();
    item->OpenFileName(pngFile);
    LONG count = 0;
    EXPECT_EQ(item->GetFrameCount(&count), S_OK);
    EXPECT_EQ(count, -1);
    prim(item.get())->put_StateType(StateSelect);
    item->GetFrameCount(&count);
    EXPECT_EQ(count, -1) << "frames are counted only for GIF and TIFF";

    kp::ComPtr<CKpItemPic> gif = make();
    ASSERT_EQ(gif->OpenFileName(oneFrame), S_OK);
    gif->GetFrameCount(&count);
    EXPECT_EQ(count, -1);
    prim(gif.get())->put_StateType(StateSelect);
    gif->GetFrameCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(gif->Animating());
    prim(gif.get())->put_StateType(StateUnselect);
    EXPECT_FALSE(gif->Animating());
}

TEST_F(PictureItem, EachFrameStaysForItsDelay) {
    // Delays turn into whole ticks, ten units to a tick, and never fewer than one: 20 gives 2,
    // while 5, 0 and a negative value give 1. Without that lower limit a frame with delay 0 would
    // have no tick of its own.
    EXPECT_EQ(FrameTicks(0), 1);
    EXPECT_EQ(FrameTicks(5), 1);
    EXPECT_EQ(FrameTicks(20), 2);
    EXPECT_EQ(FrameTicks(-3), 1);
    // The delays come back as the file holds them, not rounded to ticks; that is left to
    // FrameTicks. An empty optional means the delays could not be had, as for a GIF written
    // without them or one cut off after its six-byte signature, and differs from a list of zeros.
    EXPECT_EQ(GifFrameDelays(kppic::gif({0, 5, 20})), (std::optional<std::vector<int>>(std::vector<int>{0, 5, 20})));
    EXPECT_FALSE(GifFrameDelays(kppic::gif({0, 0}, false)));
    EXPECT_FALSE(GifFrameDelays(QByteArray("GIF89a")));

    // Frames 0, 1, 2 with delays 0, 5 and 20: frame 1 comes on the first
    // tick, frame 2 on the next, and frame 0 only two ticks after that.
    kp::ComPtr<CKpItemPic> item = make();
    ASSERT_EQ(item->OpenFileName(file(QStringLiteral("three.gif"), kppic::gif({0, 5, 20}))), S_OK);
    prim(item.get())->Initialization(0, 0, 50, 50);
    LONG count = 0;
    item->GetFrameCount(&count);
    // A file with several frames has its count right after opening, without being selected, unlike
    // the single-frame GIF in the test of frame counts.
    ASSERT_EQ(count, 3);
    item->AnimationTick();
    // The frame shown is the one painted: odd frames are white, even ones black.
    EXPECT_EQ(qRed(paint(item.get()).pixel(25, 25)), 255);
    // The list starts with the frame reached by the tick above, so the loop begins at 1 and six
    // ticks are recorded in all.
    std::vector<int> shown{item->CurrentFrame()};
    for (int tick = 1; tick < 6; ++tick) {
        item->AnimationTick();
        shown.push_back(item->CurrentFrame());
    }
    // Frame 2 appears twice because its delay of 20 lasts two ticks; then the sequence wraps to
    // frame 0, which holds for one tick, and starts over. The last frame recorded is 2, an even
    // one, which is why the paint below must be black.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 0, 1, 2}));
    const QRgb black = paint(item.get()).pixel(25, 25);
    EXPECT_EQ(qRed(black), 0);
    EXPECT_EQ(qAlpha(black), 255);

    kp::ComPtr<CKpItemPic> still = make();
    ASSERT_EQ(still->OpenFileName(file(QStringLiteral("nodelay.gif"), kppic::gif({0, 0, 0}, false))), S_OK);
    prim(still.get())->Initialization(0, 0, 50, 50);
    // Three frames without delays do not advance, however many ticks arrive: the item stays on
    // frame 0 instead of falling back to one tick per frame.
    for (int tick = 0; tick < 5; ++tick) still->AnimationTick();
    EXPECT_EQ(still->CurrentFrame(), 0);

}

// An image given in place of the file forgets all of the animation: the
// frame it had reached, the frames and their delays; the image is what is
// painted and a tick changes nothing.
TEST_F(PictureItem, AGivenImageForgetsTheAnimationItReplaces) {
    kp::ComPtr<CKpItemPic> item = make();
    ASSERT_EQ(item->OpenFileName(file(QStringLiteral("three.gif"), kppic::gif({0, 5, 20}))), S_OK);
    prim(item.get())->Initialization(0, 0, 50, 50);
    item->AnimationTick();
    // The item must have left frame 0 first; otherwise finding frame 0 after the image is given
    // would prove nothing.
    ASSERT_EQ(item->CurrentFrame(), 1);

    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_EQ(item->PutGdiplusImage(&red), S_OK);
    EXPECT_EQ(item->CurrentFrame(), 0);
    LONG count = 0;
    item->GetFrameCount(&count);
    // The count returns to -1, not to 1, because the item has not been selected since the image
    // was given.
    EXPECT_EQ(count, -1);
    for (int tick = 0; tick < 3; ++tick) item->AnimationTick();
    EXPECT_EQ(item->CurrentFrame(), 0);
    const QRgb shown = paint(item.get()).pixel(25, 25);
    EXPECT_EQ(qRed(shown), 255);
    EXPECT_EQ(qGreen(shown), 0);
    EXPECT_EQ(item->PictureSize(), QSize(8, 8));

    // The item's own pixels given back to it stay what they were.
    QImage* own = nullptr;
    ASSERT_EQ(item->GetGdiplusImage(&own), S_OK);
    ASSERT_NE(own, nullptr);
    // Source and target are the same image here, so the item must not clear its old picture before
    // it has taken the new one.
    ASSERT_EQ(item->PutGdiplusImage(own), S_OK);
    EXPECT_EQ(qRed(paint(item.get()).pixel(25, 25)), 255);
    EXPECT_EQ(item->PictureSize(), QSize(8, 8));
}

// An image given in place of an animated file is what the item shows from
// then on: selecting the item again counts the given image as its one frame
// and never plays the file's own frames over it.
TEST_F(PictureItem, AGivenImageStaysShownWhenTheAnimatedItemIsSelectedAgain) {
    // Both file kinds whose frames are counted are tried, since a GIF and a multi-page TIFF must
    // both give way to the image put in their place.
    const struct {
        const char* name;
        QByteArray bytes;
        LONG fileFrames;
    } cases[] = {
        {"three.gif", kppic::gif({5, 5, 5}), 3},
        {"pages.tif", kppic::tiffPages({255, 0, 255}), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpItemPic> item = make();
        ASSERT_EQ(item->OpenFileName(file(QString::fromLatin1(c.name), c.bytes)), S_OK);
        prim(item.get())->Initialization(0, 0, 50, 50);
        LONG count = 0;
        item->GetFrameCount(&count);
        ASSERT_EQ(count, c.fileFrames) << "the file's frames are read";

        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_EQ(item->PutGdiplusImage(&red), S_OK);
        // Selecting is what makes the item count frames, so this pair of calls is the moment at
        // which the file's three frames could come back.
        prim(item.get())->put_StateType(StateUnselect);
        prim(item.get())->put_StateType(StateSelect);
        item->GetFrameCount(&count);
        EXPECT_EQ(count, 1);
        // At a delay of 5 each GIF frame lasts one tick, so twelve ticks would run through its
        // three frames four times. Red at 255 rules out a black frame, and green at 0 rules out a
        // white one, whose red is 255 too.
        for (int tick = 0; tick < 12; ++tick) {
            item->AnimationTick();
            const QRgb shown = paint(item.get()).pixel(25, 25);
            ASSERT_EQ(qRed(shown), 255) << "tick " << tick;
            ASSERT_EQ(qGreen(shown), 0) << "tick " << tick;
        }
        EXPECT_EQ(item->CurrentFrame(), 0);
        EXPECT_EQ(item->PictureSize(), QSize(8, 8));

        // Opening a file again plays that file's frames.
        ASSERT_EQ(item->OpenFileName(file(QStringLiteral("again-") + QString::fromLatin1(c.name), c.bytes)), S_OK);
        prim(item.get())->put_StateType(StateSelect);
        item->GetFrameCount(&count);
        EXPECT_EQ(count, c.fileFrames);
    }
}

// The picture is 60 x 30, and the start point is cut to 100,100. A drag to 200,200 is bounded by
// its width and gives 100 x 50; one to 300,150 is bounded by its height of 50 and gives the same.
// Dragging up and left to 0,0 keeps the start as the bottom right corner, so the top is 100 - 50 =
// 50. A move of about 3 units counts as a click and puts the natural size at the end point.
TEST_F(PictureItem, ThePenDragsInProportionAndAClickGivesTheNaturalSize) {
    const QString wide = file(QStringLiteral("wide.png"), kppic::png(60, 30));
    const struct {
        QPointF end;
        QRectF box;
    } cases[] = {
        {{200, 200}, {100, 100, 100, 50}},
        {{300, 150}, {100, 100, 100, 50}},
        {{0, 0}, {0, 50, 100, 50}},
        {{104, 103}, {104, 103, 60, 30}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        kp::ComPtr<CKpItemPic> item = make();
        item->OpenFileName(wide);
        creator(item.get())->CreateStart(100.7f, 100.2f, 0, 0, 0);
        creator(item.get())->CreateDrag(float(c.end.x()), float(c.end.y()), 0, 0, 0);
        creator(item.get())->CreateEnd(float(c.end.x()), float(c.end.y()), 0, 0, 0);
        // CreateEnd closes the creation, and the item must then ignore further pen calls, or a
        // late drag would resize a finished picture.
        EXPECT_FALSE(item->Creating());
        QRectF box;
        item->GetBoundRect(&box);
        EXPECT_EQ(box, c.box);
        // Later creation calls change nothing.
        creator(item.get())->CreateDrag(500, 500, 0, 0, 0);
        QRectF after;
        item->GetBoundRect(&after);
        EXPECT_EQ(after, box);
    }
}

// For a picture this large a short drag gives a box of 160 x 80 at the end point, not the natural
// 6000 x 100 and not its proportions. The box reaches to 450,375, so the canvas is made 500 x 500
// to take in the point that is read.
TEST_F(PictureItem, ALargePictureIsDraggedOpenWithARubberBandAndPaintedFromACopy) {
    const QString big = file(QStringLiteral("big.png"), kppic::png(6000, 100));
    kp::ComPtr<CKpItemPic> item = make();
    ASSERT_EQ(item->OpenFileName(big), S_OK);
    EXPECT_TRUE(item->TooLarge());
    creator(item.get())->CreateStart(300, 300, 0, 0, 0);
    creator(item.get())->CreateDrag(290, 295, 0, 0, 0);
    creator(item.get())->CreateEnd(290, 295, 0, 0, 0);
    QRectF box;
    item->GetBoundRect(&box);
    EXPECT_EQ(box, QRectF(290, 295, 160, 80));
    const QImage shown = paint(item.get(), QSize(500, 500));
    EXPECT_EQ(shown.pixel(350, 330), QColor(40, 120, 200).rgba());
}

// Attributes at their default values are left out of the element, so a plain picture names neither
// a colour key nor its use. Once set, the key is written in decimal: 0x00FF00 is 65280.
TEST_F(PictureItem, StoredWithItsFileAndWithoutDefaults) {
    const QString path = file(QStringLiteral("p.png"), kppic::png(8, 8));
    kp::ComPtr<CKpItemPic> item = make();
    item->OpenFileName(path);
    prim(item.get())->Initialization(1, 2, 30, 40);
    prim(item.get())->put_NetID(4242);
    const QString plain = xml(item.get(), saveBaseInformation);
    EXPECT_TRUE(plain.contains(QStringLiteral("MultiMediaFile=\"%1\"").arg(path))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("ColorTrans")));
    EXPECT_FALSE(plain.contains(QStringLiteral("NeedPaintTrans")));
    item->SetTransColor(0x00FF00);
    item->put_DrawTransparency(100);
    const QString keyed = xml(item.get(), saveBaseInformation);
    EXPECT_TRUE(keyed.contains(QStringLiteral("ColorTrans=\"65280\"")));
    EXPECT_TRUE(keyed.contains(QStringLiteral("NeedPaintTrans=\"1\"")));

    kp::ComPtr<CKpItemPic> back = make();
    storage(back.get())->FromString(keyed, loadBaseInformation);
    // Comparing the whole text after a round trip covers every attribute written, the net ID and
    // the box among them, without naming each one.
    EXPECT_EQ(xml(back.get(), saveBaseInformation), keyed);
    QString name;
    back->GetFileName(&name);
    EXPECT_EQ(name, path);
    int32_t t = 0;
    back->get_DrawTransparency(&t);
    EXPECT_EQ(t, 100);

    // The network form names the file as the peer receives it.
    static_cast<IKpAttachFileInfo*>(item.get())->SetAttachFilePath(0, QStringLiteral("Temp/"), QStringLiteral("n.png"));
    // Only the network form uses the path set for the attachment. The item itself keeps its local
    // file, which GetAttachFile still returns below, because that is the file to be sent.
    EXPECT_TRUE(xml(item.get(), saveBaseInformation | saveNetworkInformation)
                    .contains(QStringLiteral("MultiMediaFile=\"Temp/n.png\"")));
    int32_t files = 0;
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFileCount(&files);
    EXPECT_EQ(files, 1);
    QString attached;
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFile(0, &attached);
    EXPECT_EQ(attached, path);
}

// The bytes a picture item writes stay what they were: pictures placed,
// moved, scaled, turned, colour-keyed, copied, in the network form and read
// back, each compared by the SHA-256 of its element (the test's folder
// written as "<root>") with what the storage wrote when the list was made.
TEST_F(PictureItem, SavedPicturesAreTheBytesTheyAlwaysWere) {
    const QString path = file(QStringLiteral("p.png"), kppic::png(8, 8));
    // Returns an item that owns its picture and box; the ComPtrs made from it must outlive the
    // table below, which holds bare pointers.
    auto placed = [&](QRectF box) {
        kp::ComPtr<CKpItemPic> item = make();
        EXPECT_EQ(item->OpenFileName(path), S_OK);
        prim(item.get())->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
        return item;
    };
    auto transform = [](CKpItemPic* item) { return static_cast<IKpTransform*>(item); };
    kp::ComPtr<CKpItemPic> plain = placed(QRectF(1, 2, 30, 40));
    kp::ComPtr<CKpItemPic> moved = placed(QRectF(10.5, 20.25, 64, 48));
    transform(moved.get())->Translate(12.5f, -3.0f, 0);
    transform(moved.get())->Rotate(40, 44, 0.7f, 0);
    transform(moved.get())->Scale(40, 44, 1.5f, 0.75f, 0);
    kp::ComPtr<CKpItemPic> keyed = placed(QRectF(0, 0, 16, 16));
    keyed->SetTransColor(0x00FF00);
    keyed->put_DrawTransparency(100);
    kp::ComPtr<IKpPrimitiveItem> copy;
    // The copy is taken after the move, turn and scale, so its bytes also show that Clone carries
    // the transform over, shifted by 30 and 40.
    ASSERT_EQ(prim(moved.get())->Clone(30, 40, copy.put()), S_OK);
    kp::ComPtr<CKpItemPic> network = placed(QRectF(5, 5, 20, 20));
    static_cast<IKpAttachFileInfo*>(network.get())->SetAttachFilePath(0, QStringLiteral("Temp/"), QStringLiteral("n.png"));
    kp::ComPtr<CKpItemPic> read = make();
    // The bound lists four corners, x before y, clockwise from the top left: 50,50 to 250,100, a
    // box of 200 x 50. Factor and angle are read along with it and must survive being written
    // again.
    storage(read.get())
        ->FromString(QStringLiteral("<KpImagePic Bound=\"50,50,250,50,250,100,50,100,\" MultiMediaFile=\"%1\" "
                                    "Factor=\"1.25\" Angle=\"30\"/>")
                         .arg(path),
                     loadBaseInformation);
    const struct {
        const char* what;
        IKpPrimitiveItem* item;
        int flags;
        const char* sha256;
    } cases[] = {
        {"plain", prim(plain.get()), saveBaseInformation,
         "9cf71cb5edc5db78b187b87d6cb50db992edcc238a19729ba2fec5866358e592"},
        {"moved, turned and scaled", prim(moved.get()), saveBaseInformation,
         "cbe0d6409b6b57d1d13d69dc23b7980eb7ab328f3497ae409d35ea95a36cfebc"},
        {"colour-keyed", prim(keyed.get()), saveBaseInformation,
         "98b00eae66c337d25c83443de16efd6065caa2d5b87993bc1d522dc1ddc1f053"},
        {"copy", copy.get(), saveBaseInformation | savePasteInformation,
         "8db29d7f2f5f2b3c42c4c06e07abbf61921abda9a6a2dd895e23d47039274550"},
        {"network form", prim(network.get()), saveBaseInformation | saveNetworkInformation,
         "3f2ea0ff2509b9e1d54f0e4f5c5d060196832b3382a4448c134b185cec8cbfb7"},
        {"read back", prim(read.get()), saveBaseInformation,
         "02a7e28061ad6d406ace2d6df6dc78b0f35d9f0e182e19d333518b5593b7650a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ID and the folder are the parts that would differ between runs, so the ID is fixed
        // before writing and the folder replaced afterwards. The text is printed when a hash
        // differs, since the hash alone does not show which attribute changed.
        c.item->put_NetID(1604085532509002ull);
        QString text;
        kp::query<IKpStorage>(c.item)->ToString(SaveFileOption(c.flags), &text);
        const QByteArray bytes = text.replace(root.path(), QStringLiteral("<root>")).toUtf8();
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), c.sha256)
            << bytes.toStdString();
    }
}

// The file outside.png exists and decodes, and it lies beside the data folder, so the rows that
// climb out of that folder are refused for their path and not for a missing picture. The same
// absolute path is refused with flag 8 but accepted with flag 1.
TEST_F(PictureItem, HostileStoredDataIsRefusedWithTheDefaultPicture) {
    const QString outside = file(QStringLiteral("outside.png"), kppic::png(8, 8));
    const QString data = root.file(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/Temp"));
    kppic::write(data + QStringLiteral("/Temp/peer.png"), kppic::png(5, 5));
    const struct {
        const char* name;
        QString element;
        int flags;
        bool defaultPicture;
    } cases[] = {
        {"temp-relative escape", QStringLiteral("<KpImagePic MultiMediaFile=\".\\..\\outside.png\"/>"), 1, true},
        {"peer with ..", QStringLiteral("<KpImagePic MultiMediaFile=\"../outside.png\"/>"), 8, true},
        {"peer absolute", QStringLiteral("<KpImagePic MultiMediaFile=\"%1\"/>").arg(outside), 8, true},
        {"peer Temp escape", QStringLiteral("<KpImagePic MultiMediaFile=\"Temp/../../outside.png\"/>"), 8, true},
        {"peer bare name", QStringLiteral("<KpImagePic MultiMediaFile=\"Temp/peer.png\"/>"), 8, false},
        {"no file", QStringLiteral("<KpImagePic/>"), 1, true},
        {"colour key no number", QStringLiteral("<KpImagePic ColorTrans=\"red\" NeedPaintTrans=\"1\" MultiMediaFile=\"%1\"/>").arg(outside), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpItemPic> item = make();
        // The folder has to be set before the element is read, because relative names are resolved
        // against it: Temp/peer.png becomes the file of that name under data.
        item->SetDataFolder(data);
        storage(item.get())->FromString(c.element, LoadFileOption(c.flags));
        EXPECT_EQ(item->ShowsDefaultPicture(), c.defaultPicture);
        QString name;
        item->GetFileName(&name);
        if (c.defaultPicture) EXPECT_EQ(name, CKpItemPic::DefaultPicturePath());
        if (c.flags == 8 && !c.defaultPicture) EXPECT_EQ(name, data + QStringLiteral("/Temp/peer.png"));
    }
    kp::ComPtr<CKpItemPic> keyed = make();
    // Index 6 is the row with the colour key that is no number, so rows may be added only after
    // it. The bad key is dropped while the picture itself is kept.
    storage(keyed.get())->FromString(cases[6].element, loadBaseInformation);
    EXPECT_FALSE(xml(keyed.get(), 1).contains(QStringLiteral("ColorTrans")));
}

// Of the two property numbers tried, 5004 has a display name and a range from 1 to 255, while 5003
// is refused. A null output pointer gives E_POINTER. The copy is shifted by the offset given to
// Clone, 10 + 5 = 15, keeps its size and names the same file.
TEST_F(PictureItem, NamesBrowsingAndCopies) {
    kp::ComPtr<CKpItemPic> item = make();
    QString name;
    prim(item.get())->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Images"));
    QString display;
    auto* browse = static_cast<IPerPropertyBrowsing2*>(item.get());
    EXPECT_EQ(browse->GetPropertyDisplayName(5004, &display), S_OK);
    EXPECT_EQ(display, QStringLiteral("Transparency"));
    EXPECT_EQ(browse->GetPropertyDisplayName(5003, &display), E_FAIL);
    double low = 0, high = 0;
    float step = 0;
    EXPECT_EQ(browse->GetPropertyRange(5004, &low, &high, &step), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(browse->GetPropertyRange(5004, nullptr, nullptr, nullptr), E_POINTER);

    item->OpenFileName(file(QStringLiteral("c.png"), kppic::png(8, 8)));
    prim(item.get())->Initialization(10, 10, 40, 40);
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(prim(item.get())->Clone(5, 5, copy.put()), S_OK);
    QRectF box;
    static_cast<CKpItemPic*>(static_cast<IKpPrimitiveItem*>(copy.get()))->GetBoundRect(&box);
    EXPECT_EQ(box, QRectF(15, 15, 40, 40));
    QString copiedName;
    kp::query<IKpItemPic>(copy.get())->GetFileName(&copiedName);
    EXPECT_EQ(copiedName, root.file(QStringLiteral("c.png")));
}

// For a metafile GetFrameCount answers S_FALSE with a count of 2, whether or not the item is
// selected. The colour checks use limits and the ratio a tolerance, because playing vector records
// into a 180 x 90 box need not give exact values.
TEST_F(PictureItem, MetafilesArePlayedAsVectorsAndCountTwoFrames) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"red.wmf", kppic::wmf(200, 100, 0x000000FF)},
        {"red.emf", kppic::emf(200, 100, 0x000000FF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpItemPic> item = make();
        ASSERT_EQ(item->OpenFileName(file(QString::fromLatin1(c.name), c.bytes)), S_OK);
        LONG count = 0;
        EXPECT_EQ(item->GetFrameCount(&count), S_FALSE);
        EXPECT_EQ(count, 2);
        EXPECT_NEAR(item->AspectRatio(), 2.0f, 0.05f);
        prim(item.get())->Initialization(0, 0, 180, 90);
        const QRgb middle = paint(item.get()).pixel(90, 45);
        EXPECT_GT(qRed(middle), 200);
        EXPECT_LT(qBlue(middle), 60);
        EXPECT_EQ(qAlpha(middle), 255);
    }
    kp::ComPtr<CKpItemPic> broken = make();
    EXPECT_EQ(broken->OpenFileName(file(QStringLiteral("broken.wmf"), QByteArray(300, '\x01'))), E_FAIL);
    EXPECT_TRUE(broken->ShowsDefaultPicture());
}

// The picture is 20 pixels wide and shown 100 wide, so each pixel covers 5 units and the halves
// meet at 20 + 50 = 70. The point at 100,40 is therefore in the blue half and the one at 40,40 in
// the grey half. PNG keeps the colours exact, which the key relies on.
TEST_F(PictureItem, TheFrameMarkBoundsAndTheColourPickedWithThePen) {
    kp::ComPtr<CKpItemPic> item = make();
    QImage halves(20, 10, QImage::Format_RGB32);
    halves.fill(QColor(250, 250, 250));
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) halves.setPixel(x, y, qRgb(0, 100, 200));
    const QString path = root.file(QStringLiteral("halves.png"));
    ASSERT_TRUE(halves.save(path));
    item->OpenFileName(path);
    kp::ComPtr<IKpHideShortCut> shortcut = kp::query<IKpHideShortCut>(prim(item.get()));
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->SetBounds(20, 20, 100, 50), S_OK);
    QRectF box;
    item->GetBoundRect(&box);
    EXPECT_EQ(box, QRectF(20, 20, 100, 50));
    EXPECT_EQ(shortcut->SetFrame(VARIANT_TRUE), S_OK);
    EXPECT_EQ(shortcut->SetFrame(VARIANT_TRUE), S_FALSE);
    const QImage framed = paint(item.get());
    // The frame is drawn outside the bounds: x = 19 is one pixel left of the box, which starts at
    // 20.
    EXPECT_EQ(framed.pixelColor(19, 40), QColor(255, 0, 0));
    EXPECT_EQ(shortcut->SetMouseTarget(0), E_FAIL);

    // The pen picks the colour under it: the blue half becomes see-through.
    auto* mouse = static_cast<IKpPrimitiveItemProcessMouse*>(item.get());
    VARIANT_BOOL wants = VARIANT_TRUE;
    mouse->GetProcessMouse(&wants);
    EXPECT_EQ(wants, VARIANT_FALSE);
    EXPECT_EQ(mouse->Reserved1(100, 40), S_FALSE);
    // Picking is armed for one hit. Before this call Reserved1 answers S_FALSE and takes nothing;
    // the hit below takes the colour, sets the key and ends the mode, so the item stops asking for
    // the mouse.
    item->StartMouseTransColor(1);
    mouse->GetProcessMouse(&wants);
    EXPECT_EQ(wants, VARIANT_TRUE);
    EXPECT_EQ(mouse->Reserved1(100, 40), S_OK);
    mouse->GetProcessMouse(&wants);
    EXPECT_EQ(wants, VARIANT_FALSE);
    const QImage keyed = paint(item.get());
    EXPECT_EQ(qAlpha(keyed.pixel(100, 40)), 0);
    // The picked colour has green 100, which matches from 70 to 130; the grey half has 250 there
    // and so stays opaque.
    EXPECT_EQ(qAlpha(keyed.pixel(40, 40)), 255);
}

// A TIFF with one page behaves like a GIF with one frame: -1 until the item is selected, then 1.
// The file is written by Qt itself, so the test needs the TIFF plug-in for writing as well as for
// reading.
TEST_F(PictureItem, ATiffPictureCountsItsPagesOnceSelected) {
    QImage page(12, 8, QImage::Format_RGB32);
    page.fill(QColor(0, 200, 0));
    const QString path = root.file(QStringLiteral("page.tif"));
    ASSERT_TRUE(page.save(path, "TIFF")) << "the TIFF plug-in of Qt's image formats is installed";
    kp::ComPtr<CKpItemPic> item = make();
    ASSERT_EQ(item->OpenFileName(path), S_OK);
    LONG count = 0;
    item->GetFrameCount(&count);
    EXPECT_EQ(count, -1);
    prim(item.get())->put_StateType(StateSelect);
    item->GetFrameCount(&count);
    EXPECT_EQ(count, 1);
}
