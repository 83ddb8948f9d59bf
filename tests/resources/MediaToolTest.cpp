// The media tool as a teacher uses it: Stowery.so makes it by name and
// builds media items for lessons; a clip made by ffmpeg and dropped on the
// offscreen canvas becomes a selected, playing video at the drop point that
// Ctrl+Z removes; a file that does not decode drops its item and shows its
// message with the frame's user interface disabled.
#include "../canvas/document/DocumentTestKit.h"
#include "../canvas/window/CanvasTestKit.h"
#define KP_MEDIA_TEXTS_PRINTED
#include "MediaTestKit.h"
#include "canvas/input/KpModules.h"
#include "resources/KpStoweryStrings.h"
#include "resources/media/KpItemFlash.h"
#include "resources/media/KpModuleMedia.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/TempRoot.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace kpmedia;
using kptest::CanvasFixture;
using kptest::RealPens;

namespace {

// A main frame that records what it is asked for and names a data folder.
class RecordingFrame : public kp::ComObject<RecordingFrame, kptest::MainFrameStub> {
public:
    QStringList requests;
    QString dataFolder;
    HRESULT Require(const QString& request) override {
        requests << request;
        return S_OK;
    }
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        *text = category == 4 ? dataFolder : QString();
        return S_OK;
    }
};

template <class F>
bool until(F condition, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) QTest::qWait(10);
    return condition();
}

TEST(MediaTool, StoweryMakesItByNameAndItBuildsMediaItemsByExactTypeName) {
    kptest::ensureWidgetApp();
    void* out = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Stowery.dll", QStringLiteral("Stowery.KpModuleMedia"), &out), S_OK);
    kp::ComPtr<IKpModule> module(static_cast<IKpModule*>(out));
    ULONG id = 0;
    module->get_ModuleID(&id);
    EXPECT_EQ(id, 11u);
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(module.get());
    ASSERT_TRUE(builder);
    for (const char* type : {"KpMediaVideo", "KpMediaFile", "KpMediaAudio"}) {
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(type), item.put()), S_OK) << type;
        ASSERT_TRUE(item) << type;
        EXPECT_TRUE(kp::query<IKpItemVideo>(item.get())) << type;
    }
    kp::ComPtr<IKpPrimitiveItem> flash;
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpMediaFlash"), flash.put()), S_OK);
    ASSERT_TRUE(flash);
    EXPECT_TRUE(kp::query<IKpItemFlash>(flash.get()));
    QString flashType;
    flash->get_Type(&flashType);
    EXPECT_EQ(flashType, QStringLiteral("KpMediaFlash"));
    for (const char* type : {"kpmediavideo", "KpMediaVideo2", "KpImagePic", ""}) {
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(type), item.put()), E_FAIL) << type;
        EXPECT_FALSE(item);
    }
    // A clone is a fresh tool.
    module->OnProcessCommand(39, KpVariant(QStringLiteral("/x.mp4")));
    kp::ComPtr<IKpModule> copy;
    ASSERT_EQ(module->Clone(copy.put()), S_OK);
    ULONG branch = 7;
    copy->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 0u);
}

TEST(MediaTool, ADroppedClipBecomesASelectedPlayingVideoThatUndoRemoves) {
    kptest::TempRoot root;
    const QString clip = root.file(QStringLiteral("drop.mp4"));
    ASSERT_TRUE(makeClip(clip, {320, 240}, 3.0));
    CanvasFixture f{RealPens{}, QSize(800, 600)};
    f.control->put_CanvasWnd(0x6C01);
    f.presentation()->SetCanvasWnd(0x6C01);
    ASSERT_TRUE(f.canvas->dropFiles({clip}, QPoint(120, 90)));
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(0)), item.put());
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaVideo"));
    EXPECT_EQ(boxOf(item.get()), QRectF(120, 90, 160, 80));
    kp::ComPtr<IKpItemVideo> video = kp::query<IKpItemVideo>(item.get());
    ASSERT_TRUE(video);
    QString file;
    video->GetFileName(&file);
    EXPECT_EQ(file, clip);
    // It plays: its host shows changing frames.
    QWidget* host = nullptr;
    for (QWidget* w : f.canvas->findChildren<QWidget*>())
        if (w->objectName() == QLatin1String("CKpWindow")) host = w;
    ASSERT_TRUE(host);
    EXPECT_EQ(host->geometry(), QRect(120, 90, 160, 80));
    const QImage first = host->grab().toImage();
    EXPECT_TRUE(until([&] { return host->grab().toImage() != first; }));
    EXPECT_TRUE(hasDetail(host->grab().toImage()));
    LONG state = -1;
    video->GetState(&state);
    EXPECT_EQ(state, 2);
    ULONG module = 0, branch = 0;
    f.control->modules()->GetPenModuleID(-1, &module, &branch);
    kp::ComPtr<IKpSelection> selection;
    f.control->modules()->get_Selection(-1, selection.put());
    LONG selected = 0;
    if (selection) selection->Count(&selected);
    EXPECT_EQ(selected, 1);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
}

TEST(MediaTool, ADroppedMovieBecomesASelectedStandInThatUndoRemoves) {
    kptest::TempRoot root;
    const QString movie = root.file(QStringLiteral("drop.swf"));
    ASSERT_TRUE(QFile::copy(CKpItemFlash::DefaultMoviePath(), movie));
    CanvasFixture f{RealPens{}, QSize(800, 600)};
    f.control->put_CanvasWnd(0x6C02);
    f.presentation()->SetCanvasWnd(0x6C02);
    ASSERT_TRUE(f.canvas->dropFiles({movie}, QPoint(100, 70)));
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(0)), item.put());
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaFlash"));
    EXPECT_EQ(boxOf(item.get()), QRectF(100, 70, 350, 280));
    kp::ComPtr<IKpItemFlash> flash = kp::query<IKpItemFlash>(item.get());
    ASSERT_TRUE(flash);
    QString file;
    flash->GetFileName(&file);
    EXPECT_EQ(file, movie);
    QWidget* host = nullptr;
    for (QWidget* w : f.canvas->findChildren<QWidget*>())
        if (w->objectName() == QLatin1String("CKpWindow")) host = w;
    ASSERT_TRUE(host);
    EXPECT_EQ(host->geometry(), QRect(100, 70, 350, 280));
    EXPECT_FALSE(host->isHidden());
    kp::ComPtr<IKpSelection> selection;
    f.control->modules()->get_Selection(-1, selection.put());
    LONG selected = 0;
    if (selection) selection->Count(&selected);
    EXPECT_EQ(selected, 1);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
}

struct MediaToolModule : ::testing::Test {
    kptest::TempRoot root;
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<RecordingFrame> frame = RecordingFrame::create();
    Canvas canvas{0x6D01};
    DocumentFixture doc;
    kp::ComPtr<CKpModules> modules;
    kp::ComPtr<CKpModuleMedia> tool = CKpModuleMedia::create();
    QStringList shown;
    void SetUp() override {
        frame->dataFolder = root.file(QStringLiteral("appdata"));
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        doc.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        doc.presentation->SetCanvasWnd(canvas.handle);
        modules = CKpModules::CreateFor(doc.presentation.get());
        doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        tool->PutPresentation(static_cast<IKpPresentation*>(doc.presentation.get()));
        CKpModuleMedia::SetMessageSink([this](QWidget*, const QString& text, const QString& caption) {
            shown << frame->requests.join(',') + QLatin1Char('|') + text + QLatin1Char('|') + caption;
        });
    }
    void TearDown() override {
        CKpModuleMedia::SetMessageSink({});
        doc.presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    ULONG itemCount() const {
        ULONG n = 0;
        doc.slides()->activeSlide()->itemList()->get_Count(&n);
        return n;
    }
};

TEST_F(MediaToolModule, AFileThatDoesNotDecodeDropsItsItemAndShowsItsMessageWithTheFrameDisabled) {
    const QString noise = root.file(QStringLiteral("noise.mp4"));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    tool->OnProcessCommand(CKpModuleMedia::kVideoBranch, KpVariant(noise));
    ASSERT_EQ(tool->PerformLButtonDown(0, 50, 60, 0, 0), S_OK);
    ASSERT_TRUE(tool->CreatingItem());
    EXPECT_EQ(tool->PerformLButtonUp(0, 50, 60, 0, 0), E_FAIL);
    EXPECT_FALSE(tool->CreatingItem());
    EXPECT_EQ(itemCount(), 0u);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), QStringLiteral("disableUI|") + kp::stowery::StoweryString(104) + QLatin1Char('|') +
                                 kp::stowery::StoweryString(105));
    EXPECT_EQ(frame->requests, (QStringList{"disableUI", "enableUI"}));
    // The next press works; a second press drops the first item.
    const QString clip = root.file(QStringLiteral("ok.mp4"));
    ASSERT_TRUE(makeClip(clip, {160, 120}, 1.0, false));
    tool->OnProcessCommand(CKpModuleMedia::kVideoBranch, KpVariant(clip));
    tool->PerformLButtonDown(0, 10, 10, 0, 0);
    kp::ComPtr<IKpPrimitiveItem> first(tool->CreatingItem());
    tool->PerformLButtonDown(0, 300, 200, 0, 0);
    EXPECT_NE(tool->CreatingItem(), first.get());
    tool->PerformDrag(0, 500, 400, 0, 0);
    ASSERT_EQ(tool->PerformLButtonUp(0, 500, 400, 0, 0), S_OK);
    ASSERT_EQ(itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> made;
    doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), made.put());
    EXPECT_EQ(boxOf(made.get()), QRectF(300, 200, 200, 200));
    // The item lives in the frame's data folder.
    EXPECT_EQ(static_cast<CKpItemVideo*>(kp::query<IKpItemVideo>(made.get()).get())->DataFolder(), frame->dataFolder);
    // Drag, release and revert without a press fail; an unknown branch makes nothing.
    EXPECT_EQ(tool->PerformDrag(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->PerformLButtonUp(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->Revert(0, 1, 1, 0, 0, KpVariant()), E_FAIL);
    tool->OnProcessCommand(41, KpVariant(clip));
    EXPECT_EQ(tool->PerformLButtonDown(0, 10, 10, 0, 0), S_OK);
    EXPECT_FALSE(tool->CreatingItem());
    // A sound placed by a click.
    const QString tone = root.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeClip(tone, QSize(), 1.0, true));
    tool->OnProcessCommand(CKpModuleMedia::kAudioBranch, KpVariant(tone));
    tool->PerformLButtonDown(0, 40, 40, 0, 0);
    ASSERT_EQ(tool->PerformLButtonUp(0, 40, 40, 0, 0), S_OK);
    ASSERT_EQ(itemCount(), 2u);
    doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(1)), made.put());
    QString type;
    made->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaAudio"));
    EXPECT_EQ(boxOf(made.get()), QRectF(40, 40, 58, 34));
}

TEST_F(MediaToolModule, TheFlashBranchPlacesAMovieAndRefusesAFileThatIsNone) {
    const QString text = root.file(QStringLiteral("text.swf"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no movie in here");
    }
    tool->OnProcessCommand(CKpModuleMedia::kFlashBranch, KpVariant(text));
    ASSERT_EQ(tool->PerformLButtonDown(0, 30, 40, 0, 0), S_OK);
    ASSERT_TRUE(kp::query<IKpItemFlash>(tool->CreatingItem()));
    EXPECT_EQ(tool->PerformLButtonUp(0, 30, 40, 0, 0), E_FAIL);
    EXPECT_EQ(itemCount(), 0u);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), QStringLiteral("disableUI|") + kp::stowery::StoweryString(104) + QLatin1Char('|') +
                                 kp::stowery::StoweryString(105));
    EXPECT_EQ(frame->requests, (QStringList{"disableUI", "enableUI"}));
    // The shipped default movie, placed with a click at its usual size.
    tool->OnProcessCommand(CKpModuleMedia::kFlashBranch, KpVariant(CKpItemFlash::DefaultMoviePath()));
    tool->PerformLButtonDown(0, 30, 40, 0, 0);
    ASSERT_EQ(tool->PerformLButtonUp(0, 30, 40, 0, 0), S_OK);
    ASSERT_EQ(itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> made;
    doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), made.put());
    QString type;
    made->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaFlash"));
    EXPECT_EQ(boxOf(made.get()), QRectF(30, 40, 350, 280));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(MediaToolModule, TheFramePaintedVideoIsAskedForOnlyByOne) {
    for (const char* value : {"1", "true", "2", ""}) {
        application->switches[QStringLiteral("BO_Stowery_UseNewVideoItem")] = QString::fromLatin1(value);
        EXPECT_EQ(tool->UseNewVideoItem(), QByteArray(value) == "1") << value;
    }
    application->switches.clear();
    EXPECT_FALSE(tool->UseNewVideoItem());
}

} // namespace
