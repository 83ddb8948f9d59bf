// The media tool as a teacher uses it: Stowery.so makes it by name and
// builds media items for lessons; a clip made by ffmpeg and dropped on the
// offscreen canvas becomes a selected, playing video at the drop point that
// Ctrl+Z removes; a file that does not decode drops its item and shows its
// message with the frame's user interface disabled.
#include "../canvas/document/DocumentTestKit.h"
#include "../canvas/window/CanvasTestKit.h"
#define KP_MEDIA_TEXTS_PRINTED
#include "MediaTestKit.h"
#include "canvas/export/KpExportFileDoc.h"
#include "canvas/input/KpModules.h"
#include "canvas/storage/KpStorageSettings.h"
#include "platform/zip/KpZip.h"
#include "canvas/window/KpSlidePainting.h"
#include "resources/KpStoweryStrings.h"
#include "resources/media/KpItemFlash.h"
#include "resources/media/KpModuleMedia.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/TempRoot.h"

#include <QElapsedTimer>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <gtest/gtest.h>

using namespace kpmedia;
using kptest::CanvasFixture;
using kptest::RealPens;

namespace {

// A main frame that records what it is asked for and names a data folder.
class RecordingFrame : public kp::ComObject<RecordingFrame, kptest::MainFrameStub> {
public:
    // Requests are kept in order of arrival, so a test can tell whether a message came before or
    // after the interface was enabled again.
    QStringList requests;
    QString dataFolder;
    HRESULT Require(const QString& request) override {
        requests << request;
        return S_OK;
    }
    // Category 4 is the one that answers with the data folder. Other categories succeed with a
    // null string, and a null out pointer gives E_POINTER.
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        *text = category == 4 ? dataFolder : QString();
        return S_OK;
    }
};

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry of a saved lesson with its bytes.
std::map<QString, QByteArray> lessonEntries(const QString& container) {
    // An archive that does not open gives an empty map, so a caller has to check for emptiness
    // before it trusts a loop over the entries. An entry that cannot be read is left out, and a
    // repeated name keeps the bytes read last.
    std::map<QString, QByteArray> out;
    kp::zip::Archive a;
    if (!a.open(container, kp::zip::Archive::Mode::ReadOnly)) return out;
    for (int64_t i = 0; i < a.count(); ++i) {
        QByteArray bytes;
        if (a.read(i, kp::storage::documentPassword(), &bytes, 1u << 30)) out[a.entry(i).name] = bytes;
    }
    return out;
}

// Polls about every 10 ms through QTest::qWait, which keeps the event loop running so that timers
// and playback can move on meanwhile. The condition is called once more for the result, so it must
// bear repeated calls and still hold a moment after it first became true.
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
    // A cast from void* adjusts no pointer, so this is right only because the module is handed out
    // as an IKpModule pointer. Another interface has to be asked for with kp::query, as is done
    // for the builder below.
    kp::ComPtr<IKpModule> module(static_cast<IKpModule*>(out));
    ULONG id = 0;
    module->get_ModuleID(&id);
    EXPECT_EQ(id, 11u);
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(module.get());
    ASSERT_TRUE(builder);
    // All three types, sound included, answer to IKpItemVideo. The test of paths outside the
    // lesson relies on this when it reads the file name of a KpMediaAudio item.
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
    // Near misses: the first differs in case alone, and the second has a valid name as its prefix.
    // A lookup that ignored case or compared prefixes would build an item here; a refusal must
    // also leave the out pointer null.
    for (const char* type : {"kpmediavideo", "KpMediaVideo2", "KpImagePic", ""}) {
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(type), item.put()), E_FAIL) << type;
        EXPECT_FALSE(item);
    }
    // A clone is a fresh tool.
    module->OnProcessCommand(39, KpVariant(QStringLiteral("/x.mp4")));
    // The original has just been given command 39 and a path, so a clone that copied its state
    // would not report branch 0.
    kp::ComPtr<IKpModule> copy;
    ASSERT_EQ(module->Clone(copy.put()), S_OK);
    // Starts at 7 so that a getter that writes nothing cannot pass for the expected 0.
    ULONG branch = 7;
    copy->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 0u);
}

TEST(MediaTool, ADroppedClipBecomesASelectedPlayingVideoThatUndoRemoves) {
    kptest::TempRoot root;
    const QString clip = root.file(QStringLiteral("drop.mp4"));
    ASSERT_TRUE(makeClip(clip, {320, 240}, 3.0));
    CanvasFixture f{RealPens{}, QSize(800, 600)};
    // The control and the presentation get the same window number, so that both speak of one
    // canvas. Each test that sets one uses a number of its own.
    f.control->put_CanvasWnd(0x6C01);
    f.presentation()->SetCanvasWnd(0x6C01);
    ASSERT_TRUE(f.canvas->dropFiles({clip}, QPoint(120, 90)));
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(0)), item.put());
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaVideo"));
    EXPECT_EQ(boxOf(item.get()), QRectF(120, 90, 320, 240)) << "a dropped clip keeps its own size";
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
    EXPECT_EQ(host->geometry(), QRect(120, 90, 320, 240));
    // This first grab is the baseline. Playback is proved by a later grab that differs from it
    // within the five seconds until() allows, not by the reported state alone; the detail check
    // then rules out a change to a plain, empty surface.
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
    // Stays 0 when no selection object comes back, so a missing selection fails the check below
    // instead of crashing it.
    LONG selected = 0;
    if (selection) selection->Count(&selected);
    EXPECT_EQ(selected, 1);
    // A single key press must take back the whole drop, from one item to none, so placing the clip
    // has to be one undo step.
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
}

TEST(MediaTool, ADroppedMovieBecomesASelectedStandInThatUndoRemoves) {
    kptest::TempRoot root;
    const QString movie = root.file(QStringLiteral("drop.swf"));
    // QFile::copy refuses to overwrite, which is fine here because the temporary folder is new.
    // Working on a copy lets the test check that the item names the dropped file and not the
    // default movie.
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
    // The drop point gives the corner, and 350 x 280 is the same size a plain click gives in the
    // flash branch test below.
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
    // isHidden() asks whether the widget itself was hidden. Unlike isVisible(), it does not depend
    // on the parent windows being shown.
    EXPECT_FALSE(host->isHidden());
    kp::ComPtr<IKpSelection> selection;
    f.control->modules()->get_Selection(-1, selection.put());
    LONG selected = 0;
    if (selection) selection->Count(&selected);
    EXPECT_EQ(selected, 1);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
}

// Wires one tool to a document, a canvas and a recording frame, so that tests can call its mouse
// methods directly. Members are destroyed in reverse order: root comes first so that the temporary
// folder outlives the objects that may still use files in it.
struct MediaToolModule : ::testing::Test {
    kptest::TempRoot root;
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<RecordingFrame> frame = RecordingFrame::create();
    Canvas canvas{0x6D01};
    DocumentFixture doc;
    kp::ComPtr<CKpModules> modules;
    kp::ComPtr<CKpModuleMedia> tool = CKpModuleMedia::create();
    // One string for each message: the requests made so far, the text and the caption, parted by
    // bars.
    QStringList shown;
    void SetUp() override {
        frame->dataFolder = root.file(QStringLiteral("appdata"));
        // The frame is hung on the application before the presentation receives the application,
        // so whoever reaches the frame through the presentation finds it in place.
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        doc.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        doc.presentation->SetCanvasWnd(canvas.handle);
        modules = CKpModules::CreateFor(doc.presentation.get());
        // The tests need an active slide: itemCount() follows activeSlide() without a null check.
        doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        tool->PutPresentation(static_cast<IKpPresentation*>(doc.presentation.get()));
        // The sink is static, so it serves every tool and not just this one, and it captures this
        // fixture. Joining the requests at the moment of the message records how far the disable
        // and enable pair had got.
        CKpModuleMedia::SetMessageSink([this](QWidget*, const QString& text, const QString& caption) {
            shown << frame->requests.join(',') + QLatin1Char('|') + text + QLatin1Char('|') + caption;
        });
    }
    void TearDown() override {
        // The sink goes first because its lambda points at this fixture, which is about to be
        // destroyed.
        CKpModuleMedia::SetMessageSink({});
        // The presentation lets go of the module list before the list gets its final release, so
        // it is not left pointing at a released one.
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
        // The name ends in .mp4 but the bytes are 2048 times the letter x, so the file exists and
        // can be read, and fails only when it is decoded.
        f.write(QByteArray(2048, 'x'));
    }
    tool->OnProcessCommand(CKpModuleMedia::kVideoBranch, KpVariant(noise));
    // The press makes the item and succeeds even for this file. The failure comes out at the
    // release, which returns E_FAIL, clears the item being created and leaves the slide empty.
    ASSERT_EQ(tool->PerformLButtonDown(0, 50, 60, 0, 0), S_OK);
    ASSERT_TRUE(tool->CreatingItem());
    EXPECT_EQ(tool->PerformLButtonUp(0, 50, 60, 0, 0), E_FAIL);
    EXPECT_FALSE(tool->CreatingItem());
    EXPECT_EQ(itemCount(), 0u);
    ASSERT_EQ(shown.size(), 1);
    // Just disableUI stands before the first bar, which shows that the message appeared while the
    // interface was disabled and before enableUI was asked for.
    EXPECT_EQ(shown.front(), QStringLiteral("disableUI|") + kp::stowery::StoweryString(104) + QLatin1Char('|') +
                                 kp::stowery::StoweryString(105));
    EXPECT_EQ(frame->requests, (QStringList{"disableUI", "enableUI"}));
    // The next press works; a second press drops the first item.
    const QString clip = root.file(QStringLiteral("ok.mp4"));
    ASSERT_TRUE(makeClip(clip, {160, 120}, 1.0, false));
    tool->OnProcessCommand(CKpModuleMedia::kVideoBranch, KpVariant(clip));
    tool->PerformLButtonDown(0, 10, 10, 0, 0);
    // Holding a reference keeps the first item's address from being reused, so the comparison
    // after the second press really tells two items apart.
    kp::ComPtr<IKpPrimitiveItem> first(tool->CreatingItem());
    tool->PerformLButtonDown(0, 300, 200, 0, 0);
    EXPECT_NE(tool->CreatingItem(), first.get());
    tool->PerformDrag(0, 500, 400, 0, 0);
    ASSERT_EQ(tool->PerformLButtonUp(0, 500, 400, 0, 0), S_OK);
    ASSERT_EQ(itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> made;
    doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), made.put());
    // The drag from (300, 200) to (500, 400) offers 200 x 200. The 160 x 120 clip scales by the
    // smaller of 200/160 = 1.25 and 200/120 = 1.67, which gives 200 x 150 with its corner at the
    // press.
    EXPECT_EQ(boxOf(made.get()), QRectF(300, 200, 200, 150)) << "the 4:3 clip in the dragged 200 x 200";
    // The item lives in the frame's data folder.
    EXPECT_EQ(static_cast<CKpItemVideo*>(kp::query<IKpItemVideo>(made.get()).get())->DataFolder(), frame->dataFolder);
    // Drag, release and revert without a press fail; an unknown branch makes nothing.
    EXPECT_EQ(tool->PerformDrag(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->PerformLButtonUp(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->Revert(0, 1, 1, 0, 0, KpVariant()), E_FAIL);
    tool->OnProcessCommand(41, KpVariant(clip));
    // The press still answers S_OK for such a branch, so the null creating item is what tells that
    // nothing was made.
    EXPECT_EQ(tool->PerformLButtonDown(0, 10, 10, 0, 0), S_OK);
    EXPECT_FALSE(tool->CreatingItem());
    // A sound placed by a click.
    const QString tone = root.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeClip(tone, QSize(), 1.0, true));
    tool->OnProcessCommand(CKpModuleMedia::kAudioBranch, KpVariant(tone));
    tool->PerformLButtonDown(0, 40, 40, 0, 0);
    ASSERT_EQ(tool->PerformLButtonUp(0, 40, 40, 0, 0), S_OK);
    // The clip placed earlier is still on the slide at index 0, so the sound is the second item,
    // at index 1.
    ASSERT_EQ(itemCount(), 2u);
    doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(1)), made.put());
    QString type;
    made->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaAudio"));
    // A sound has no picture size to take over; a click gives it a control of 58 x 34 with its
    // corner at the press.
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
    // As with the video, the press makes an item of the right kind before the file is judged, and
    // the release then refuses it.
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
    // Still the one message from the refused file: placing a good movie adds none.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(MediaToolModule, TheFramePaintedVideoIsAskedForOnlyByOne) {
    for (const char* value : {"1", "true", "2", ""}) {
        // The same tool is asked after each change, so the switch has to be read anew on each call
        // and not remembered from the first. Just the exact text 1 turns it on; even true and 2
        // leave it off.
        application->switches[QStringLiteral("BO_Stowery_UseNewVideoItem")] = QString::fromLatin1(value);
        EXPECT_EQ(tool->UseNewVideoItem(), QByteArray(value) == "1") << value;
    }
    // With no entry at all the answer is the same as for a value other than 1.
    application->switches.clear();
    EXPECT_FALSE(tool->UseNewVideoItem());
}

} // namespace

// Lessons whose sounds, videos and movies name files outside the lesson: a
// path climbing out of the working folder (either separator) or a system
// file. Each item is refused into its error state, and the lesson saved
// from them holds none of those files and names none of them.
TEST_F(MediaToolModule, HostileMediaPathsAreRefusedAndTheSavedLessonHoldsNoOutsideFile) {
    // The working folder two below the root: "../../" names the root.
    const QString work = root.file(QStringLiteral("run/here"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString before = QDir::currentPath();
    // The relative paths below count from here: from run/here, "../../etc/passwd" leads to the
    // file planted under the root. The targets therefore exist, and a refusal cannot be mistaken
    // for a file that was merely not found.
    ASSERT_TRUE(QDir::setCurrent(work));
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("etc"))));
    {
        QFile outside(root.file(QStringLiteral("etc/passwd")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("root:x:0:0:outside\n");
    }
    // QFile::copy does not overwrite, so a leftover of that name would make the copy fail.
    QFile::remove(root.file(QStringLiteral("a.swf")));
    ASSERT_TRUE(QFile::copy(CKpItemFlash::DefaultMoviePath(), root.file(QStringLiteral("a.swf"))));
    // The contents are kept as well as the names, so that a file copied into the lesson under some
    // other name is still noticed.
    const QByteArray movieBytes = readAll(root.file(QStringLiteral("a.swf")));
    const QByteArray systemBytes = readAll(QStringLiteral("/etc/passwd"));
    // One path climbs with slashes, one is absolute and one climbs with backslashes. On Linux a
    // backslash is an ordinary character in a file name, so the last one reaches a.swf only where
    // the code turns backslashes into slashes.
    const char* const paths[] = {"../../etc/passwd", "/etc/passwd", "..\\..\\a.swf"};
    const char* const types[] = {"KpMediaVideo", "KpMediaAudio", "KpMediaFlash"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        QString items;
        // Each path stands on both sides of the bar in MultiMediaFile, so it must be refused
        // whichever half is read.
        for (const char* path : paths)
            items += QStringLiteral("<%1 Bound=\"10,10,110,10,110,90,10,90,\" MultiMediaFile=\"%2|%2\"/>")
                         .arg(QLatin1String(type), QLatin1String(path));
        const QByteArray lesson = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><WorkSpace>"
                                                 "<DataManager Tev-Version=\"5\"><Slides><Slide><Items>%1</Items>"
                                                 "</Slide></Slides></DataManager></WorkSpace>")
                                      .arg(items)
                                      .toUtf8();
        // Each media type starts from no slides, so the loaded slide is the single visible one and
        // can be shown as number 0.
        doc.slides()->RemoveAllSlides();
        ASSERT_EQ(doc.presentation->LoadDocumentXml(lesson, loadBaseInformation), S_OK);
        ASSERT_EQ(doc.slides()->visible().size(), 1u);
        doc.slides()->SlideChangeShow(0, nullptr);
        // Refused items stay on the slide, so all three are still there to be asked for their file
        // and to be saved.
        ASSERT_EQ(itemCount(), 3u);
        for (ULONG i = 0; i < 3; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            doc.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(i)), item.put());
            ASSERT_TRUE(item);
            QString file;
            if (kp::ComPtr<IKpItemVideo> video = kp::query<IKpItemVideo>(item.get())) video->GetFileName(&file);
            else if (kp::ComPtr<IKpItemFlash> flash = kp::query<IKpItemFlash>(item.get())) flash->GetFileName(&file);
            else ADD_FAILURE() << "item " << i << " is no media item";
            EXPECT_FALSE(file.contains(QStringLiteral("passwd")) || file.contains(QStringLiteral("a.swf")))
                << file.toStdString();
        }
        const QString tev = root.file(QStringLiteral("saved-%1.tev").arg(QLatin1String(type)));
        ASSERT_EQ(doc.ip()->FileSaveAs(tev), S_OK);
        const std::map<QString, QByteArray> entries = lessonEntries(tev);
        // Without this check a lesson that could not be opened would pass, since the loop below
        // would have nothing to look at.
        ASSERT_FALSE(entries.empty());
        for (const auto& [name, bytes] : entries) {
            EXPECT_FALSE(name.contains(QStringLiteral("passwd")) || name.contains(QStringLiteral("a.swf")))
                << name.toStdString();
            EXPECT_NE(bytes, systemBytes) << name.toStdString();
            EXPECT_NE(bytes, movieBytes) << name.toStdString();
            // The other entries are compared as whole files; the XML is searched for the names
            // too, because a refused path could live on there as plain text.
            if (name.endsWith(QStringLiteral(".xml"))) {
                EXPECT_FALSE(bytes.contains("passwd")) << bytes.toStdString();
                EXPECT_FALSE(bytes.contains("a.swf")) << bytes.toStdString();
            }
        }
    }
    QDir::setCurrent(before);
}

// A sound shows its control in the slide's picture and its thumbnail at
// once, however it was made: placed by the media tool, or added as the
// resource pane adds one, before the lesson is ever saved or reopened.
TEST_F(MediaToolModule, SoundsAndVideosJustMadeAreInTheSlidePictureAndItsThumbnail) {
    // Fixes the page at 1024 x 768 units, the figures by which the scales further down are worked
    // out.
    CKpSlide::SetScreenSize(1024, 768);
    const QString sound = root.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeClip(sound, QSize(), 1.0, true));
    // Counts the pixels whose red, green and blue each lie less than 40 from (32, 96, 176), which
    // leaves room for smoothing and scaling. A pixel of (40, 120, 200) is off by 8, 24 and 24 and
    // counts. Both edges of the area are included, and points outside the picture are skipped.
    const auto blueNear = [](const QImage& picture, const QRect& area) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (picture.rect().contains(x, y)) {
                    const QColor c = picture.pixelColor(x, y);
                    found += std::abs(c.red() - 0x20) < 40 && std::abs(c.green() - 0x60) < 40 && std::abs(c.blue() - 0xB0) < 40;
                }
        return found;
    };
    // Two ways to get one sound with its corner at (300, 200), so that the same checks serve both.
    // A failed ASSERT in one of these lambdas leaves just the lambda; the item count checked after
    // make() is what stops the test.
    const struct {
        const char* how;
        std::function<void()> make;
    } ways[] = {
        {"added as the resource pane adds it",
         [&] {
             kp::ComPtr<IKpPrimitiveItems> items;
             static_cast<IKpSlide*>(doc.slides()->activeSlide())->get_PrimitiveItems(items.put());
             kp::ComPtr<IKpPrimitiveItem> item;
             // The box asked for is 160 x 80, yet the checks below look at the 58 x 34 in its
             // upper left corner, where both ways must show the control.
             ASSERT_EQ(items->AddAudio(sound, 300, 200, 160, 80, -1, 0, item.put()), S_OK);
         }},
        {"placed by the media tool",
         [&] {
             // This goes through the presentation's module list, as canvas input does, and not
             // through the fixture's own tool. Module 11 is the ID the first test reads from the
             // media module.
             modules->ProcessSwitchModule(11, CKpModuleMedia::kAudioBranch, KpVariant(sound), -1);
             // The second and third fields are the position, 300 and 200. Press and release share
             // the string, which makes a click without any movement.
             const QString at = QStringLiteral("0;300;200;1000;-0.5;0;");
             modules->MessageRouting(CKpModules::MouseDown, at);
             modules->MessageRouting(CKpModules::MouseUp, at);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        doc.slides()->RemoveAllSlides();
        doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        way.make();
        ASSERT_EQ(itemCount(), 1u);
        CKpSlide* slide = doc.slides()->activeSlide();
        QImage page;
        ASSERT_EQ(slide->get_SpecifiedImage(1, &page), S_OK);
        ASSERT_FALSE(page.isNull());
        // The picture need not be 1024 wide. At 512 x 384 both scales are 0.5, and the control is
        // looked for at (150, 100) in an area of 30 x 18; the extra pixel each way makes up for
        // rounding down.
        const double sx = page.width() / 1024.0, sy = page.height() / 768.0;
        EXPECT_GT(blueNear(page, QRect(int(300 * sx), int(200 * sy), int(58 * sx) + 1, int(34 * sy) + 1)), 10)
            << "the control in the slide's picture";
        // Inside this loop the name hides the fixture's list of messages. GetThumbnailTransform
        // fills it with the area of the slide that is then painted.
        QRectF shown;
        const QTransform place = slide->GetThumbnailTransform(320, &shown);
        QImage thumb(320, 240, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which could otherwise be counted as blue.
        thumb.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&thumb);
            painter.setTransform(place);
            kp::canvas::PaintSlideArea(painter, slide, shown);
        }
        // With the whole slide in 320 pixels the scale is 320/1024 = 0.3125, which makes the
        // control about 18 x 11 pixels, so fewer blue ones are asked for than in the full picture.
        const QRect control = place.mapRect(QRectF(300, 200, 58, 34)).toAlignedRect();
        EXPECT_GT(blueNear(thumb, control), 3) << "the control in the thumbnail";
        // The PDF export, drawn at twice its points.
        const QString pdfPath = root.file(QStringLiteral("sound.pdf"));
        ASSERT_EQ(doc.presentation->exportDocument()->ExportPDF(pdfPath, 0, 0, KpVariant()), S_OK);
        std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
        ASSERT_TRUE(pdf);
        std::unique_ptr<poppler::page> first(pdf->create_page(0));
        ASSERT_TRUE(first);
        poppler::page_renderer renderer;
        // PDF points are 72 to the inch, so 144 dots per inch gives two pixels for each point.
        const poppler::image rendered = renderer.render_page(first.get(), 144, 144);
        // This QImage constructor only wraps the renderer's buffer; copy() gives the picture
        // pixels of its own that no longer depend on it.
        const QImage printed = QImage(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(),
                                      rendered.height(), rendered.bytes_per_row(), QImage::Format_ARGB32)
                                   .copy();
        const double px = printed.width() / 1024.0, py = printed.height() / 768.0;
        EXPECT_GT(blueNear(printed, QRect(int(300 * px), int(200 * py), int(58 * px) + 1, int(34 * py) + 1)), 10)
            << "the control in the PDF";
    }
    // A video added so shows its first frame there too.
    const QString clip = root.file(QStringLiteral("blue.mp4"));
    ASSERT_TRUE(makeClip(clip, QSize(160, 120), 1.0, false));
    doc.slides()->RemoveAllSlides();
    doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<IKpPrimitiveItems> items;
    static_cast<IKpSlide*>(doc.slides()->activeSlide())->get_PrimitiveItems(items.put());
    kp::ComPtr<IKpPrimitiveItem> video;
    ASSERT_EQ(items->AddVideo(clip, 300, 200, 160, 120, -1, video.put()), S_OK);
    QImage page;
    ASSERT_EQ(doc.slides()->activeSlide()->get_SpecifiedImage(1, &page), S_OK);
    const double sx = page.width() / 1024.0, sy = page.height() / 768.0;
    int coloured = 0;
    // The video covers 300 to 460 across and 200 to 320 down. The scan stays at least 10 units
    // inside that, so a frame or handle along the edge cannot count as picture.
    for (int y = int(210 * sy); y < int(310 * sy); ++y)
        for (int x = int(310 * sx); x < int(450 * sx); ++x) coloured += page.pixelColor(x, y) != QColor(Qt::white);
    // The slide is white, so each pixel of another colour must come from the video. At full scale
    // 140 x 100 = 14000 pixels are looked at, and just over 100 are enough.
    EXPECT_GT(coloured, 100) << "the video's frame in the slide's picture";
}
