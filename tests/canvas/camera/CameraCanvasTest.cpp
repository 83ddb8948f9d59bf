// What the teacher sees: on the canvas the camera tool (module 29) drags a
// camera open with the mouse, the live picture shows and moves from frame to
// frame, and the text command puts the picture's words in a text box beside
// it. Under Xvfb the pictures are saved ("camera-*.png" in the test output folder).
#include "../window/CanvasTestKit.h"

#include "canvas/camera/KpVisualizer.h"
#include "platform/capture/KpTestFrameSource.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"
#include "support/TestOutput.h"
#include "tests/support/ThreadStacks.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace kptest;

namespace {
CKpVisualizer* cameraOn(CanvasFixture& f) {
    for (IKpPrimitiveItem* item : f.items()->items(CKpPrimitiveItems::List::Shown)) {
        QString type;
        item->get_Type(&type);
        if (type != QLatin1String("KpVisualizer")) continue;
        void* object = nullptr;
        item->GetCOMObj(&object);
        return static_cast<CKpVisualizer*>(object);
    }
    return nullptr;
}
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
} // namespace

TEST(CameraCanvas, TheToolDragsALivePictureAndItsTextBecomesATextBox) {
    TempRoot root;
    kp::capture::SetFrameSourceFactory(
        [] { return std::make_unique<kp::capture::TestFrameSource>(kp::capture::TestFrameSource::ParseDevices("Cam:1600x1200")); });
    QStringList messages;
    CKpVisualizer::SetMessageSink([&](const QString& text) { messages << text; });
    {
        CanvasFixture f({640, 480});
        kp::ComPtr<QuestionPartBuilder> texts = QuestionPartBuilder::create();
        f.presentation()->AddItemBuilder(static_cast<IKpItemBuilder*>(texts.get()));
        ASSERT_EQ(f.control->modules()->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
        const ULONG before = f.itemCount();
        f.drawWithMouse({{60, 60}, {120, 100}, {200, 150}, {300, 200}});
        settle();
        ASSERT_EQ(f.itemCount(), before + 1);
        CKpVisualizer* camera = cameraOn(f);
        ASSERT_TRUE(camera);
        EXPECT_TRUE(camera->Capturing());
        EXPECT_EQ(camera->ItemRect(), QRectF(60, 60, 240, 180)) << "240 wide, 4:3 as the camera";
        auto* source = static_cast<kp::capture::TestFrameSource*>(camera->Source());
        source->DeliverFrame();
        settle();
        const QImage first = f.picture();
        savePictures(f.canvas, QStringLiteral("camera-live-1"));
        for (int i = 0; i < 4; ++i) source->DeliverFrame();
        settle();
        const QImage later = f.picture();
        savePictures(f.canvas, QStringLiteral("camera-live-2"));
        const QRect shown(60, 60, 240, 180);
        EXPECT_GT(inkedPixels(first, shown), 500) << "the words and the bar show";
        EXPECT_NE(first.copy(shown), later.copy(shown)) << "the picture moves";
        EXPECT_EQ(inkedPixels(first, QRect(400, 300, 200, 150)), 0) << "nothing outside the camera";

        ASSERT_EQ(camera->RotateAngle(0.0f), S_OK);
        // About a second alone; a bound that holds on a loaded machine. One
        // that does not end says where every thread of this process stands.
        const bool recognised = QTest::qWaitFor([&] { return !camera->Recognizing(); }, 120000);
        ASSERT_TRUE(recognised) << "the text recognition still runs after two minutes; the threads:\n"
                                << kptest::threadStacks(QCoreApplication::applicationPid()).toStdString();
        settle();
        ASSERT_EQ(f.itemCount(), before + 2);
        IKpPrimitiveItem* text = f.items()->items(CKpPrimitiveItems::List::Shown).back();
        EXPECT_EQ(boxOf(text), QRectF(60 + 240 + 23, 60, 240, 180));
        QString words;
        kp::query<IKpItemTextBox>(text)->GetString(&words);
        EXPECT_TRUE(words.contains(QStringLiteral("HELLO"))) << words.toStdString();
        f.canvas->repaint();
        savePictures(f.canvas, QStringLiteral("camera-text"));
        EXPECT_TRUE(messages.isEmpty());
    }
    kp::capture::SetFrameSourceFactory({});
    CKpVisualizer::SetMessageSink({});
}

TEST(CameraCanvas, ScreenshotsUnderXvfb) {
    const QString out = kptest::testOutputFolder();
    const XvfbRun run = runUnderXvfb(QStringLiteral("CameraCanvas.TheToolDragsALivePictureAndItsTextBecomesATextBox"), out);
    if (!run.available) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QImage(QDir(out).filePath("camera-live-2.png")).isNull());
}
