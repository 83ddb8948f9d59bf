// The page background animations on the offscreen canvas: a page given a
// shipped animation (through the slides' property command, as the young-pupil
// page dialog gives it) moves behind its ink, frame by frame on the canvas's
// timer, while the ink stays the same pixels and the items' cache is not
// rendered again; its printed, exported and thumbnail pictures show one still
// frame; "no animation" stops it; it comes back after save and reopen. A page
// without one never starts the timer, and a movie of another name shows its
// first picture without moving.
#include "CanvasTestKit.h"

#include "canvas/paint/KpBackgroundAnimation.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/window/KpSlidePainting.h"
#include "platform/win/KpClock.h"
#include "tests/support/TempRoot.h"
#include "tests/support/Waits.h"

#include <QFile>
#include <QPainter>

#include <map>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

QString shippedMovie(const QString& folder, const QString& name) {
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/Image/Background/Backgroundflash/%1/%2.swf").arg(folder, name);
}

// Pixels that differ between two pictures of one size, outside an area
// (everywhere for an empty one).
int differing(const QImage& a, const QImage& b, const QRect& outside = QRect()) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!outside.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The positions of the pixels of exactly the ink's colour.
std::vector<QPoint> inkAt(const QImage& image, QRgb ink) {
    std::vector<QPoint> at;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF)) at.emplace_back(x, y);
    return at;
}

// The most frequent colour of an area of a white page other than white (its ink).
QRgb inkOf(const QImage& image, const QRect& area) {
    std::map<QRgb, int> count;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200) ++count[image.pixel(x, y)];
    QRgb best = 0;
    int most = 0;
    for (const auto& [c, n] : count)
        if (n > most) best = c, most = n;
    return best;
}

// The finished pictures that show the page without playing it.
struct Finished {
    const char* name;
    std::function<QImage(CKpSlide*)> make;
};
const Finished kFinished[] = {
    {"slide picture (exports)",
     [](CKpSlide* s) { return s->cache().SlideImage(true).convertToFormat(QImage::Format_RGB32); }},
    {"PDF page",
     [](CKpSlide* s) {
         QImage page(512, 384, QImage::Format_RGB32);
         page.fill(Qt::white);
         QPainter p(&page);
         s->cache().PaintSlideVector(&p, QRectF(0, 0, 512, 384));
         return page;
     }},
    {"thumbnail",
     [](CKpSlide* s) {
         QImage thumb(1024, 768, QImage::Format_RGB32);
         thumb.fill(Qt::white);
         QPainter p(&thumb);
         kp::canvas::PaintSlideArea(p, s, QRectF(0, 0, 1024, 768));
         return thumb.scaled(256, 192);
     }},
};

struct Shipped {
    const char* folder;
    const char* movie;
};
const Shipped kShipped[] = {{"Animals", "Fish"},    {"Animals", "Butterflies"}, {"Animals", "Stars"},
                            {"Weather", "Bubbles"}, {"Weather", "Snow"},        {"Weather", "Rain"}};

} // namespace

// Every shipped animation: two frames of the page differ behind the ink, the
// ink's own pixels stay where they were, the timer advances frames without
// rendering the items again; the finished pictures are one still frame (the
// same at any time, not the plain page); "no animation" stops the timer and
// the page stands still.
TEST(BackgroundAnimation, EveryShippedAnimationMovesBehindTheInkAndStopsWithNoAnimation) {
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.movie);
        const QString movie = shippedMovie(QString::fromLatin1(s.folder), QString::fromLatin1(s.movie));
        ASSERT_TRUE(QFile::exists(movie)) << movie.toStdString();
        kp::win::ManualClock clock(1'000'000'000);
        kp::win::ScopedClock useClock(clock);
        CanvasFixture f(QSize(600, 450));
        std::vector<QPoint> path;
        for (int i = 0; i <= 40; ++i)
            path.emplace_back(80 + i * 10, 200 + int(60 * std::sin(i / 6.0)));
        f.drawWithMouse(path);
        ASSERT_EQ(f.itemCount(), 1u);
        CKpSlide* slide = f.presentation()->slides()->activeSlide();
        const QImage plain = f.picture();
        std::vector<QImage> plainFinished;
        for (const Finished& k : kFinished)
            plainFinished.push_back(k.make(slide));
        EXPECT_EQ(f.canvas->backgroundAnimationStarts(), 0);

        ASSERT_EQ(f.presentation()->slides()->SetSlidesProperty(0x00FFFFFFu, QString(), movie), S_OK);
        EXPECT_EQ(slide->flashFile(), movie);
        const QImage first = f.picture();
        ASSERT_TRUE(f.canvas->backgroundAnimationRunning()) << "the timer did not start";
        EXPECT_EQ(f.canvas->backgroundAnimationStarts(), 1);
        f.canvas->grab(); // the whole window once, the scroll bars' corner too
        int renders = 0;
        slide->cache().SetRenderObserver([&](int, const QRectF&) { ++renders; });
        clock.advanceMilliseconds(400);
        const QImage second = f.picture();
        savePictures(f.canvas, QStringLiteral("background-animation-") + QString::fromLatin1(s.movie));
        const QRect ink = QRect(path.front(), path.back()).normalized().adjusted(-70, -70, 70, 70);
        EXPECT_GT(differing(first, second, ink), 300) << "the background did not move";
        EXPECT_GT(differing(plain, first, ink), 300) << "the animation does not show";
        const QRgb inkColour = inkOf(plain, ink);
        const std::vector<QPoint> inkBefore = inkAt(first, inkColour);
        EXPECT_GT(inkBefore.size(), 100u);
        EXPECT_EQ(inkBefore, inkAt(second, inkColour)) << "the ink changed with the frame";
        EXPECT_EQ(inkBefore, inkAt(plain, inkColour)) << "the ink is not the ink of the plain page";
        // The timer advances the frames by itself; the items are not rendered again.
        const int frames = f.canvas->backgroundAnimationFrames();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.canvas->backgroundAnimationFrames() >= frames + 3; }, 20000));
        EXPECT_EQ(renders, 0) << "a frame rendered the items' cache";
        slide->cache().SetRenderObserver({});

        // The finished pictures: one still frame, whatever the time.
        for (size_t i = 0; i < std::size(kFinished); ++i) {
            SCOPED_TRACE(kFinished[i].name);
            const QImage now = kFinished[i].make(slide);
            clock.advanceMilliseconds(700);
            EXPECT_EQ(now, kFinished[i].make(slide)) << "the picture moved with the time";
            EXPECT_GT(differing(now, plainFinished[i]), 0) << "the picture shows no animation";
        }
        EXPECT_TRUE(f.canvas->backgroundAnimationRunning());

        // No animation: the timer stops and the page is the plain page again.
        ASSERT_EQ(f.presentation()->slides()->SetSlidesProperty(0x00FFFFFFu, QString(), QString()), S_OK);
        const QImage stopped = f.picture();
        EXPECT_FALSE(f.canvas->backgroundAnimationRunning());
        clock.advanceMilliseconds(400);
        EXPECT_EQ(stopped, f.picture());
        EXPECT_EQ(differing(stopped, plain), 0);
    }
}

// A page without an animation never starts the timer, in a lesson whose other
// page has one: the timer runs only while that page is shown, and stops when
// the canvas is hidden.
TEST(BackgroundAnimation, OnlyThePageWithAnAnimationRunsTheTimerWhileItIsShown) {
    kp::win::ManualClock clock(1'000'000'000);
    kp::win::ScopedClock useClock(clock);
    CanvasFixture f(QSize(600, 450), 2);
    f.drawWithMouse({{100, 100}, {200, 150}, {300, 120}});
    const QImage still = f.picture();
    clock.advanceMilliseconds(500);
    letTimePass(300); // the timer has its chance to run
    EXPECT_EQ(still, f.picture());
    EXPECT_EQ(f.canvas->backgroundAnimationStarts(), 0);
    EXPECT_EQ(f.canvas->backgroundAnimationFrames(), 0);

    // The second page gets the fish; the first page stays without.
    CKpSlides* slides = f.presentation()->slides();
    slides->SlideChangeShow(1, nullptr);
    ASSERT_EQ(slides->SetSlidesProperty(0x00FFFFFFu, QString(), shippedMovie(u"Animals"_qs, u"Fish"_qs)), S_OK);
    f.picture();
    EXPECT_TRUE(f.canvas->backgroundAnimationRunning());
    slides->SlideChangeShow(0, nullptr);
    EXPECT_TRUE(slides->visible()[0]->flashFile().isEmpty());
    const QImage back = f.picture();
    EXPECT_FALSE(f.canvas->backgroundAnimationRunning()) << "a page without an animation keeps the timer";
    const int frames = f.canvas->backgroundAnimationFrames();
    clock.advanceMilliseconds(500);
    letTimePass(300);
    EXPECT_EQ(f.canvas->backgroundAnimationFrames(), frames);
    EXPECT_EQ(back, f.picture());

    slides->SlideChangeShow(1, nullptr);
    f.picture();
    EXPECT_TRUE(f.canvas->backgroundAnimationRunning());
    f.canvas->hide();
    EXPECT_FALSE(f.canvas->backgroundAnimationRunning()) << "a hidden canvas keeps the timer";
}

// Saved and opened again, the page keeps its animation, and it plays.
TEST(BackgroundAnimation, TheAnimationComesBackAfterSaveAndReopen) {
    TempRoot root;
    kp::win::ManualClock clock(1'000'000'000);
    kp::win::ScopedClock useClock(clock);
    const QString movie = shippedMovie(u"Weather"_qs, u"Snow"_qs);
    const QString lesson = root.file(u"snowy.tev"_qs);
    {
        CanvasFixture f(QSize(600, 450));
        ASSERT_EQ(f.presentation()->slides()->SetSlidesProperty(0x00FFFFFFu, QString(), movie), S_OK);
        ASSERT_EQ(f.presentation()->FileSaveAs(lesson), S_OK);
    }
    CanvasFixture g(QSize(600, 450), 0);
    ASSERT_EQ(g.presentation()->FileOpen(lesson), S_OK);
    ASSERT_EQ(g.presentation()->slides()->visible().size(), 1u);
    EXPECT_EQ(g.presentation()->slides()->activeSlide()->flashFile(), movie);
    const QImage first = g.picture();
    EXPECT_TRUE(g.canvas->backgroundAnimationRunning());
    clock.advanceMilliseconds(300);
    EXPECT_GT(differing(first, g.picture()), 300);
}

// A movie of a name without a native animation shows its first picture over
// the page and does not move; a movie that is gone shows nothing; neither
// starts the timer.
TEST(BackgroundAnimation, AnotherMovieShowsItsFirstPictureStill) {
    TempRoot root;
    const QString aquarium = root.file(u"Aquarium.swf"_qs);
    ASSERT_TRUE(QFile::copy(shippedMovie(u"Animals"_qs, u"Fish"_qs), aquarium));
    // The same movie compressed: its body as a zlib stream behind the header.
    QFile plain(aquarium);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    QByteArray compressed = "CWS" + bytes.mid(3, 5) + qCompress(bytes.mid(8)).mid(4);
    const QString pond = root.file(u"Pond.swf"_qs);
    QFile packed(pond);
    ASSERT_TRUE(packed.open(QIODevice::WriteOnly) && packed.write(compressed) == compressed.size());
    packed.close();
    for (const QString& movie : {aquarium, pond}) {
        const auto animation = kp::paint::KpBackgroundAnimation::ForMovie(movie);
        ASSERT_TRUE(animation) << movie.toStdString();
        EXPECT_FALSE(animation->moving());
        EXPECT_EQ(animation->frameInterval(), 83);
    }
    EXPECT_EQ(kp::paint::KpBackgroundAnimation::ForMovie(root.file(u"gone.swf"_qs)), nullptr);
    EXPECT_EQ(kp::paint::KpBackgroundAnimation::ForMovie(shippedMovie(u"Animals"_qs, u"Fish"_qs))->frameInterval(), 83)
        << "the movie's twelve frames a second";

    for (const QString& movie : {aquarium, pond, root.file(u"gone.swf"_qs)}) {
        SCOPED_TRACE(movie.toStdString());
        CanvasFixture f(QSize(600, 450));
        ASSERT_EQ(f.presentation()->slides()->SetSlidesProperty(0x00FFFFFFu, QString(), movie), S_OK);
        const QImage shown = f.picture();
        EXPECT_FALSE(f.canvas->backgroundAnimationRunning());
        EXPECT_EQ(f.canvas->backgroundAnimationStarts(), 0);
        // The still's sea (the fish movie's picture) covers the page; a gone movie leaves it white.
        int sea = 0, white = 0;
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) {
                const QRgb p = shown.pixel(x, y);
                sea += std::abs(qRed(p) - 30) + std::abs(qGreen(p) - 120) + std::abs(qBlue(p) - 200) < 40;
                white += (p & 0xFFFFFF) == 0xFFFFFF;
            }
        const int all = (shown.width() / 4) * (shown.height() / 4);
        if (movie != root.file(u"gone.swf"_qs))
            EXPECT_GT(sea, all / 3);
        else
            EXPECT_GT(white, all * 9 / 10);
    }
}
