// A stream of frames delivered by a source on a thread of its own into one
// picture that the user-interface thread reads meanwhile: every frame goes
// into the same picture, every read sees one whole frame (never rows of two),
// and a copy a reader still holds is never written. Built also as a program
// checked by the thread sanitizer (KP_TSAN_CAPTURE): its locks are the
// standard library's, which the sanitizer sees.
#include "platform/capture/KpLivePicture.h"
#include "platform/capture/KpTestFrameSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kp::capture;

namespace {
constexpr int kWidth = 1600;
constexpr int kHeight = 1200; // large enough to be converted in bands

// The bytes of a bottom-up 24-bit frame whose every pixel is grey level `n`.
std::vector<uchar> flatFrame(uchar n) { return std::vector<uchar>(size_t(kWidth) * 3 * kHeight, n); }

// The grey level of a picture when all of its pixels have the same one, else -1.
int flatLevel(const QImage& picture) {
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 7) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); x += 13)
            if (row[x] != first) return -1;
    }
    const auto* last = reinterpret_cast<const QRgb*>(picture.constScanLine(picture.height() - 1));
    return last[picture.width() - 1] == first ? qRed(first) : -1;
}
} // namespace

TEST(CaptureThreads, FramesFromTheSourcesThreadFillOnePictureThatReadsSeeWhole) {
    LivePicture live;
    constexpr int kFrames = 40;
    std::atomic<bool> sinkOnWorker{true};
    std::atomic<int> delivered{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const std::thread::id self = std::this_thread::get_id();
        TestFrameSource source(TestFrameSource::ParseDevices(QStringLiteral("Desk:1600x1200")));
        source.SetFrameSink([&](const FrameBuffer& frame) {
            if (std::this_thread::get_id() != self) sinkOnWorker = false;
            return live.Take(frame);
        });
        source.Start(0, 0);
        for (int n = 1; n <= kFrames; ++n) {
            const std::vector<uchar> bytes = flatFrame(uchar(n));
            source.Deliver({bytes.data(), qsizetype(bytes.size()), kWidth, kHeight, 0, PixelLayout::Rgb24, true});
        }
        delivered = source.framesDelivered();
        source.Stop();
        done = true;
    });

    // Reads while frames come: whole frames, one picture, levels never going back.
    int reads = 0, torn = 0, last = 0, backwards = 0;
    const uchar* bits = nullptr;
    int pictures = 0;
    while (!done || reads == 0) {
        live.With([&](const QImage& picture) {
            if (picture.isNull()) return;
            ++reads;
            if (picture.constBits() != bits) ++pictures, bits = picture.constBits();
            const int level = flatLevel(picture);
            if (level < 0) ++torn;
            else if (level < last) ++backwards;
            else last = level;
        });
        std::this_thread::yield(); // as a paint every so often, not a lock held all the time
    }
    worker.join();

    EXPECT_TRUE(sinkOnWorker) << "frames reach the sink on the source's thread";
    EXPECT_EQ(delivered.load(), kFrames);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, some saw rows of two frames";
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(pictures, 1) << "every frame goes into the same picture";
    EXPECT_EQ(flatLevel(live.Picture()), kFrames);
    EXPECT_EQ(live.Size(), QSize(kWidth, kHeight));
}

TEST(CaptureThreads, ACopyStillHeldIsNeverWrittenAndARefusedFrameLeavesThePicture) {
    LivePicture live;
    live.SetSize(QSize(kWidth, kHeight));
    EXPECT_EQ(live.Size(), QSize(kWidth, kHeight)) << "the announced size, before any frame";
    const std::vector<uchar> one = flatFrame(1), two = flatFrame(2);
    const FrameBuffer first{one.data(), qsizetype(one.size()), kWidth, kHeight, 0, PixelLayout::Bgr24, true};
    const FrameBuffer second{two.data(), qsizetype(two.size()), kWidth, kHeight, 0, PixelLayout::Bgr24, true};

    std::thread([&] { ASSERT_TRUE(live.Take(first)); }).join();
    const QImage held = live.Picture(); // a photo or a save still holding it
    std::thread([&] { ASSERT_TRUE(live.Take(second)); }).join();
    EXPECT_EQ(flatLevel(held), 1) << "a copy still held is left as it is";
    EXPECT_EQ(flatLevel(live.Picture()), 2);

    // A frame shorter than its size is refused: the picture stays.
    const FrameBuffer shortFrame{two.data(), qsizetype(two.size()) - 1, kWidth, kHeight, 0, PixelLayout::Bgr24, true};
    std::thread([&] { EXPECT_FALSE(live.Take(shortFrame)); }).join();
    EXPECT_EQ(flatLevel(live.Picture()), 2);

    // A picture put in its place (a stored one read back); a null one leaves the size.
    live.Put(QImage(320, 240, QImage::Format_RGB32));
    EXPECT_EQ(live.Size(), QSize(320, 240));
    live.Put(QImage());
    EXPECT_TRUE(live.Picture().isNull());
    EXPECT_EQ(live.Size(), QSize(320, 240));
}
