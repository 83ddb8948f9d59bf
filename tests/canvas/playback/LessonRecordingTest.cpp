// A lesson recorded, saved as a lesson document and played: real brush
// strokes on a real presentation, the recording files in a
// temporary folder, the container written and read back, the sound through
// the test capture and output, and the playback on a manual clock.
#include "canvas/commands/KpCommandInsertQuestion2NewSlide.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/playback/KpRecordingAndPlay.h"
#include "helpers/KpHelperSystem.h"
#include "ink/strokes/KpPenModules.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp::playback;
using namespace kp::sound;

namespace {

constexpr uint64_t ms = kNsPerMs;

// The brush tool linked in, so that its strokes take their times from the
// test's clock.
kp::ComPtr<IKpModule> brushModule() {
    kp::ComPtr<CKpModuleBrush> m = CKpModuleBrush::create();
    return kp::ComPtr<IKpModule>(static_cast<IKpModule*>(m.get()));
}

// A presentation with one slide, the brush strokes' builder and test sound devices.
struct LessonDocument {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    KpTestAudioCapture* capture = nullptr;
    KpTestAudioOutput* output = nullptr;

    LessonDocument(IKpModule* module, bool withSlide) {
        module->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(module);
        auto c = std::make_unique<KpTestAudioCapture>();
        auto o = std::make_unique<KpTestAudioOutput>();
        capture = c.get();
        output = o.get();
        presentation->recordingAndPlay()->SetDevices(std::move(c), std::move(o));
        if (withSlide)
            presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    CKpCommandsBuffer& buffer() { return *presentation->commandBuffer(); }
    CKpRecordingAndPlay& lesson() { return *presentation->recordingAndPlay(); }
    ULONG shownItems() const {
        CKpSlide* slide = presentation->slides() ? presentation->slides()->activeSlide() : nullptr;
        ULONG count = 0;
        if (slide && slide->itemList()) slide->itemList()->get_Count(&count);
        return count;
    }
    // A stroke drawn over 200 ms of pen time, stored through its creation command.
    void drawStroke(float y) {
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(presentation->CreateItemByName(QStringLiteral("KpBrushStroke"), item.put()), S_OK);
        kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(item.get());
        ASSERT_TRUE(c);
        c->CreateStart(100, y, 0, 0.5f, 0);
        for (int i = 1; i < 10; ++i) c->CreateDrag(100 + 10.0f * i, y + (i % 3), uint64_t(20 * i), 0.5f, 0);
        c->CreateEnd(200, y, 200, 0.5f, 0);
        ASSERT_EQ(presentation->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 0), S_OK);
    }
};


// A temporary root, the screen, the brush tool and the suite clock: a
// manual one, ahead of every time stamped so far (stamps never run backwards).
struct LessonSetup {
    LessonSetup() {
        kptest::ensureGuiApp();
        CKpSlide::SetScreenSize(1024, 768);
    }
    kptest::TempRoot root;
    kp::win::ManualClock clock{KpHelperSystem::GetTimeNanoseconds() + 1000000 * ms};
    kp::win::ScopedClock scoped{clock};
    kp::ComPtr<IKpModule> module = brushModule();
};

} // namespace

TEST(LessonRecording, RecordTwoStrokesWithSoundSaveReopenAndPlay) {
    LessonSetup setup;
    kptest::TempRoot& root = setup.root;
    kp::win::ManualClock& clock = setup.clock;
    kp::ComPtr<IKpModule>& module = setup.module;
    ASSERT_TRUE(module);

    LessonDocument rec(module.get(), true);
    rec.drawStroke(50);  // drawn before the recording: not part of the lesson
    ASSERT_EQ(rec.lesson().StartDpbRecord(), S_FALSE) << "recorded, but no frame to hide the tabs of";
    const QString folder = rec.lesson().folder();
    EXPECT_TRUE(folder.startsWith(root.path())) << folder.toStdString();
    clock.advanceMilliseconds(1000);
    rec.drawStroke(100);
    clock.advanceMilliseconds(10000);
    rec.drawStroke(200);
    clock.advanceMilliseconds(1000);
    EXPECT_EQ(rec.capture->Feed(QByteArray(12 * 16000, '\x11')), 96) << "12 s of sound in 2000-byte blocks";
    ASSERT_EQ(rec.lesson().StopDpbRecord(), S_FALSE);

    // The three files of the recording.
    const QString cnd = folder + QStringLiteral("/Unique.cnd"), wav = folder + QStringLiteral("/Unique.wav"),
                  xml = folder + QStringLiteral("/Unique.xml");
    for (const QString& f : {cnd, wav, xml}) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_EQ(QFileInfo(wav).size(), 46 + 12 * 16000);
    {
        QFile f(cnd);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray commands = f.readAll();
        EXPECT_EQ(commands.count("Name=\"Item_Create\""), 2) << "exactly the two recorded strokes";
        QFile d(xml);
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        EXPECT_EQ(d.readAll().count("<KpBrushStroke"), 3) << "the document in its final state";
    }

    const QString dpb = root.file(QStringLiteral("lesson.dpb"));
    ASSERT_EQ(rec.lesson().SaveOwnDefineFile(dpb), S_OK);
    QProcess list;
    list.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import zipfile,sys;print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                                           dpb});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(list.readAllStandardOutput().trimmed().toStdString(), "['lesson.cnd', 'lesson.wav', 'lesson.xml']");

    // Reopened, the lesson document plays itself.
    LessonDocument play(module.get(), false);
    KpManualPlaybackTimer timer(clock);
    play.buffer().Playback().SetClockAndTimer(&clock, &timer);
    const uint64_t opened = clock.nanoseconds();
    ASSERT_TRUE(play.presentation->OpenDocument(dpb, 17));
    EXPECT_EQ(play.buffer().Local().Count(), 2);
    EXPECT_EQ(play.shownItems(), 1u) << "both recorded strokes undone, the earlier one stays";
    EXPECT_TRUE(play.output->loaded.endsWith(QStringLiteral("lesson.wav")));
    EXPECT_EQ(timer.intervalMs(), 100);

    std::vector<std::pair<ULONG, uint64_t>> appeared;  // shown count and the clock when it changed
    int soundRunsAtFirstStroke = -1;
    play.buffer().Playback().SetTickObserver([&] {
        const ULONG n = play.shownItems();
        if (appeared.empty() ? n != 1 : n != appeared.back().first) {
            appeared.emplace_back(n, clock.nanoseconds() - opened);
            if (n == 2) soundRunsAtFirstStroke = play.output->runs;
        }
    });
    int32_t console = -1;
    play.lesson().GetPlayBackConsoleType(&console);
    EXPECT_EQ(console, 0);
    timer.runUntil([&] { return play.buffer().PlaybackState() == stateStopped; }, 1000);

    const uint64_t stoppedAfter = clock.nanoseconds() - opened;
    ASSERT_GE(appeared.size(), 1u);
    EXPECT_EQ(appeared[0].first, 2u);
    EXPECT_GE(appeared[0].second, 1000 * ms) << "the first stroke 1 s after the sound began";
    EXPECT_LE(appeared[0].second, 1500 * ms);
    // The second stroke starts 10 s later; the lesson ends once it is drawn.
    const auto& starts = play.buffer().Playback().StartLog();
    ASSERT_EQ(starts.size(), 2u);
    const uint64_t soundStart = play.buffer().Playback().SoundStart();
    EXPECT_GE(starts[1].second - soundStart, 11000 * ms);
    EXPECT_LE(starts[1].second - soundStart, 11100 * ms);
    EXPECT_GE(stoppedAfter, 11000 * ms);
    EXPECT_LE(stoppedAfter, 11500 * ms);
    EXPECT_EQ(soundRunsAtFirstStroke, 1) << "the sound started with the lesson";
    LONG close = 0;
    EXPECT_EQ(play.lesson().GetCloseDpbFileFlag(&close), S_OK);
    EXPECT_EQ(close, 1) << "the player reports the lesson finished";
    EXPECT_GE(play.output->stops, 1);
    // The lesson document closes itself once played.
    EXPECT_TRUE(play.presentation->slides()->visible().empty());
    QString path;
    play.presentation->get_PathName(&path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dpb + QStringLiteral(".Directory")));
    play.buffer().Playback().SetClockAndTimer(nullptr, nullptr);
}

TEST(LessonRecording, WithoutSoundOrEditsTheLessonEndsInADefinedState) {
    LessonSetup setup;
    kptest::TempRoot& root = setup.root;
    kp::win::ManualClock& clock = setup.clock;
    kp::ComPtr<IKpModule>& module = setup.module;
    LessonDocument doc(module.get(), true);
    KpManualPlaybackTimer timer(clock);
    doc.buffer().Playback().SetClockAndTimer(&clock, &timer);

    // Nothing recorded yet: the lesson range is empty and nothing changes.
    doc.drawStroke(10);
    const qsizetype history = doc.buffer().Local().Count();
    EXPECT_EQ(doc.lesson().StartPlayPreOwnFile(QString()), S_OK);
    EXPECT_EQ(doc.buffer().PlaybackState(), stateStopped);
    EXPECT_EQ(doc.shownItems(), 1u);
    EXPECT_EQ(doc.buffer().Local().Count(), history);

    // No microphone: the start fails, but the edits are recorded.
    doc.capture->refuseOpen = true;
    EXPECT_EQ(doc.lesson().StartDpbRecord(), E_FAIL);
    clock.advanceMilliseconds(500);
    doc.drawStroke(40);
    clock.advanceMilliseconds(3000);
    doc.drawStroke(70);
    EXPECT_EQ(doc.lesson().StopDpbRecord(), S_FALSE);
    // The sound file holds a header only; a damaged one plays nothing either.
    QFile::resize(doc.buffer().Recording().wav, 20);

    // Played back: the two recorded strokes go, then the lesson is paused
    // and stopped while paused: everything is shown at once.
    EXPECT_EQ(doc.lesson().StartPlayPreOwnFile(QString()), S_OK);
    EXPECT_EQ(doc.shownItems(), 1u);
    EXPECT_TRUE(doc.output->loaded.isEmpty()) << "the damaged sound is not played";
    timer.runUntil([&] { return doc.shownItems() == 2; }, 100);
    EXPECT_EQ(doc.shownItems(), 2u);
    doc.lesson().CommansdPaused();
    int32_t console = -1;
    doc.lesson().GetPlayBackConsoleType(&console);
    EXPECT_EQ(console, 1);
    for (int i = 0; i < 50; ++i) timer.fire();
    EXPECT_EQ(doc.shownItems(), 2u) << "nothing plays while paused";
    doc.lesson().CommandsStop();
    timer.fire();
    EXPECT_EQ(doc.shownItems(), 3u) << "stop leaves the final state";
    doc.lesson().GetPlayBackConsoleType(&console);
    EXPECT_EQ(console, 2);
    LONG close = 0;
    doc.lesson().GetCloseDpbFileFlag(&close);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(doc.presentation->slides()->visible().size(), 1u) << "a recording of this document is not closed";
    // Skip at the end and a second stop change nothing.
    doc.lesson().CommandsSpeedSetting();
    doc.lesson().CommandsStop();
    timer.fire();
    EXPECT_EQ(doc.shownItems(), 3u);
    doc.buffer().Playback().SetClockAndTimer(nullptr, nullptr);

    // An object whose presentation is gone answers without effect.
    kp::ComPtr<CKpRecordingAndPlay> orphan = CKpRecordingAndPlay::create();
    EXPECT_EQ(orphan->StartDpbRecord(), E_FAIL);
    EXPECT_EQ(orphan->StopDpbRecord(), E_FAIL);
    EXPECT_EQ(orphan->SaveOwnDefineFile(root.file(QStringLiteral("x.dpb"))), E_FAIL);
    EXPECT_EQ(orphan->StartPlayPreOwnFile(QString()), S_OK);
    orphan->GetPlayBackConsoleType(&console);
    EXPECT_EQ(console, 2);
    orphan->GetCloseDpbFileFlag(&close);
    EXPECT_EQ(close, 0);
}

TEST(ItemPlayback, TheSelectedItemsDisappearAndAreDrawnAgainFromTheirHistory) {
    LessonSetup setup;
    LessonDocument doc(setup.module.get(), true);
    KpManualPlaybackTimer timer(setup.clock);
    doc.buffer().Playback().SetClockAndTimer(&setup.clock, &timer);
    doc.drawStroke(10);
    setup.clock.advanceMilliseconds(10000);
    doc.drawStroke(60);
    CKpSlide* slide = doc.presentation->slides()->activeSlide();
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(doc.presentation->GetCommandItemRange(range.put()), S_OK);

    // An empty range, and items without history, stop at once.
    doc.buffer().SetPlaybackState(statePlaying);
    EXPECT_EQ(range->PlayBack(VARIANT_FALSE), S_OK);
    EXPECT_EQ(doc.buffer().PlaybackState(), stateStopped);
    kp::ComPtr<IKpPrimitiveItem> stranger;
    doc.presentation->CreateItemByName(QStringLiteral("KpBrushStroke"), stranger.put());
    range->AddPrimitiveItem(VARIANT_TRUE, stranger.get());
    doc.buffer().SetPlaybackState(statePlaying);
    EXPECT_EQ(range->PlayBack(VARIANT_FALSE), S_OK);
    EXPECT_EQ(doc.buffer().PlaybackState(), stateStopped);
    range->AddPrimitiveItem(VARIANT_FALSE, stranger.get());

    // Both strokes: undone at once, drawn again 2 s of player clock apart.
    for (int i = 0; i < 2; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        slide->itemList()->Item(KpVariant(int32_t(i)), item.put());
        range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    ASSERT_EQ(range->PlayBack(VARIANT_FALSE), S_OK);
    EXPECT_EQ(doc.shownItems(), 0u);
    EXPECT_EQ(doc.buffer().PlaybackState(), statePlaying);
    timer.runUntil([&] { return doc.buffer().PlaybackState() == stateStopped; }, 1000);
    EXPECT_EQ(doc.shownItems(), 2u);
    const auto& starts = doc.buffer().Playback().StartLog();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(doc.buffer().PlaybackCompleted(), 2);
    EXPECT_LE(starts[1].second - starts[0].second, 2100 * ms) << "the 10 s pause is cut to 2 s";
    EXPECT_GE(starts[1].second - starts[0].second, 2000 * ms);
    doc.buffer().Playback().SetClockAndTimer(nullptr, nullptr);
}

namespace {
class TabFrame : public kp::ComObject<TabFrame, kptest::MainFrameStub> {
public:
    std::vector<VARIANT_BOOL> shown;
    HRESULT ShowTabbedDocTabButton(VARIANT_BOOL show) override {
        shown.push_back(show);
        return S_OK;
    }
};
} // namespace

TEST(LessonRecording, TheFramesTabButtonsHideWhileRecording) {
    LessonSetup setup;
    LessonDocument doc(setup.module.get(), true);
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<TabFrame> frame = TabFrame::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    doc.presentation->put_Application(static_cast<IKpApplication*>(app.get()));
    EXPECT_EQ(doc.lesson().StartDpbRecord(), S_OK);
    EXPECT_EQ(frame->shown, (std::vector<VARIANT_BOOL>{VARIANT_FALSE}));
    doc.drawStroke(10);
    EXPECT_EQ(doc.lesson().StopDpbRecord(), S_OK);
    EXPECT_EQ(frame->shown, (std::vector<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_TRUE}));
    kp::ComPtr<IKpCommandsRecordingAndPlay> through;
    ASSERT_EQ(doc.presentation->GetRecordingAndPlayInterface(through.put()), S_OK);
    EXPECT_EQ(static_cast<void*>(through.get()),
              static_cast<void*>(static_cast<IKpCommandsRecordingAndPlay*>(&doc.lesson())));
    doc.presentation->put_Application(nullptr);
}

TEST(LessonRecording, ADesktopPagePlaysFullScreenAndIsTransparentAgainAfterwards) {
    LessonSetup setup;
    kp::win::ManualClock& clock = setup.clock;
    LessonDocument doc(setup.module.get(), false);
    doc.presentation->SetCanvasOriginProvider([] { return QPoint(30, 40); });
    CKpSlides* slides = doc.presentation->slides();
    slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    slides->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, QString(), nullptr);
    ASSERT_EQ(slides->visible().size(), 2u);
    CKpSlide* normal = slides->visible()[0];
    CKpSlide* desktop = slides->visible()[1];
    ASSERT_EQ(desktop->type(), QStringLiteral("Transparent"));
    ASSERT_EQ(slides->activeSlide(), desktop);
    const QRectF editRect = normal->slideRect();
    KpManualPlaybackTimer timer(clock);
    doc.buffer().Playback().SetClockAndTimer(&clock, &timer);

    doc.lesson().StartDpbRecord();
    clock.advanceMilliseconds(500);
    doc.drawStroke(100);
    clock.advanceMilliseconds(3000);
    doc.drawStroke(200);
    doc.lesson().StopDpbRecord();

    ASSERT_EQ(doc.lesson().StartPlayPreOwnFile(QString()), S_OK);
    EXPECT_EQ(doc.shownItems(), 0u);
    // While the recording plays, the desktop page is a screen page over the
    // whole screen, its corner at minus the canvas window's; the other page is as it was.
    EXPECT_EQ(desktop->type(), QStringLiteral("Screen"));
    EXPECT_EQ(desktop->slideRect(), QRectF(-30, -40, 1024, 768));
    EXPECT_EQ(normal->type(), QStringLiteral("Normal"));
    EXPECT_EQ(normal->slideRect(), editRect);
    timer.runUntil([&] { return doc.shownItems() == 1; }, 100);
    EXPECT_EQ(desktop->type(), QStringLiteral("Screen")) << "still playing";
    timer.runUntil([&] { return doc.buffer().PlaybackState() == stateStopped; }, 1000);
    EXPECT_EQ(doc.shownItems(), 2u);

    EXPECT_EQ(desktop->type(), QStringLiteral("Transparent"));
    EXPECT_EQ(desktop->slideRect(), QRectF(0, 0, 1024, 768));
    EXPECT_EQ(normal->type(), QStringLiteral("Normal"));
    LONG close = 0;
    doc.lesson().GetCloseDpbFileFlag(&close);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(slides->visible().size(), 2u) << "its own recording does not close the document";
    doc.buffer().Playback().SetClockAndTimer(nullptr, nullptr);
}

TEST(LessonRecording, ANewRecordingReplacesTheFilesOfTheEarlierOne) {
    LessonSetup setup;
    LessonDocument doc(setup.module.get(), true);
    doc.lesson().StartDpbRecord();
    doc.drawStroke(10);
    setup.clock.advanceMilliseconds(1000);
    doc.drawStroke(20);
    doc.capture->Feed(QByteArray(4000, '\x22'));
    doc.lesson().StopDpbRecord();
    const CKpCommandsBuffer::RecordingFiles first = doc.buffer().Recording();
    for (const QString& f : {first.cnd, first.wav, first.xml}) ASSERT_TRUE(QFile::exists(f)) << f.toStdString();

    // Started again in the same folder: the earlier files are gone at once
    // (the sound is written beside its place until it is complete).
    ASSERT_NE(doc.lesson().StartDpbRecord(), E_FAIL);
    EXPECT_EQ(doc.buffer().Recording().cnd, first.cnd);
    for (const QString& f : {first.cnd, first.wav, first.xml}) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    setup.clock.advanceMilliseconds(500);
    doc.drawStroke(30);
    doc.lesson().StopDpbRecord();
    QFile cnd(first.cnd);
    ASSERT_TRUE(cnd.open(QIODevice::ReadOnly));
    EXPECT_EQ(cnd.readAll().count("Name=\"Item_Create\""), 1) << "only the new recording's edit";
    EXPECT_EQ(QFileInfo(first.wav).size(), 46) << "no sound this time: a header only";
}

namespace {
// A one-colour picture file; its folder is made.
QString writePicture(const QString& path, Qt::GlobalColor colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}
// The entry names of a zip file, sorted, as Python's zipfile lists them.
QString zipEntries(const QString& zip) {
    QProcess list;
    list.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import zipfile,sys;print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))"), zip});
    return list.waitForFinished(30000) ? QString::fromUtf8(list.readAllStandardOutput().trimmed()) : QString();
}
// The colour of a picture file, or an invalid colour when there is none.
QColor pictureColour(const QString& path) {
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(1, 1);
}

// Each picture the active slide shows while an opened lesson plays to its
// end, with the picture file's colour at that moment.
struct ShownPictures {
    std::vector<std::pair<QString, QColor>> list;
    QString text() const {
        QString t;
        for (const auto& [file, colour] : list) t += file + QLatin1Char(' ') + colour.name() + QLatin1Char(';');
        return t;
    }
};
template <class Document>
ShownPictures playWatchingPictures(Document& play, KpManualPlaybackTimer& timer) {
    auto activeFile = [&] {
        CKpSlide* now = play.presentation->slides()->activeSlide();
        return now ? now->backgroundFile() : QString();
    };
    ShownPictures shown;
    shown.list.emplace_back(activeFile(), pictureColour(activeFile()));
    play.buffer().Playback().SetTickObserver([&] {
        // The lesson document closes (no slide is left) once played.
        if (play.presentation->slides()->activeSlide() && activeFile() != shown.list.back().first)
            shown.list.emplace_back(activeFile(), pictureColour(activeFile()));
    });
    timer.runUntil([&] { return play.buffer().PlaybackState() == stateStopped; }, 1000);
    play.buffer().Playback().SetTickObserver(nullptr);
    return shown;
}
} // namespace

// The pictures a lesson shows come with the lesson document: the slide's
// picture from before the recording, one that a recorded edit put on and
// a later one replaced (it lives only in the recorded edit; it has the same
// file name as the first), and the final one. Opened on another computer
// (another folder, the teacher's pictures gone), every picture is shown
// at its moment.
TEST(LessonRecording, ThePicturesOfTheRecordedEditsTravelWithTheLessonDocument) {
    LessonSetup setup;
    kp::win::ManualClock& clock = setup.clock;
    const QString teacher = setup.root.file(QStringLiteral("teacher"));
    const QString before = writePicture(teacher + QStringLiteral("/old/board.png"), Qt::red);
    const QString first = writePicture(teacher + QStringLiteral("/new/board.png"), Qt::green);
    const QString last = writePicture(teacher + QStringLiteral("/new/last.png"), Qt::blue);
    ASSERT_FALSE(before.isEmpty() || first.isEmpty() || last.isEmpty());

    LessonDocument rec(setup.module.get(), true);
    CKpSlide* slide = rec.presentation->slides()->activeSlide();
    ASSERT_EQ(slide->put_SlideBackFile(before), S_OK);
    rec.lesson().StartDpbRecord();
    clock.advanceMilliseconds(1000);
    ASSERT_EQ(slide->put_SlideBackFile(first), S_OK);
    clock.advanceMilliseconds(2000);
    rec.drawStroke(100);
    clock.advanceMilliseconds(2000);
    ASSERT_EQ(slide->put_SlideBackFile(last), S_OK);
    clock.advanceMilliseconds(1000);
    rec.drawStroke(200);
    clock.advanceMilliseconds(500);
    rec.lesson().StopDpbRecord();
    ASSERT_EQ(slide->backgroundFile(), last);
    const QString saved = teacher + QStringLiteral("/lesson.dpb");
    ASSERT_EQ(rec.lesson().SaveOwnDefineFile(saved), S_OK);
    EXPECT_TRUE(rec.presentation->attachFileTags().empty()) << "the files were lent for the save only";
    const QString entries = zipEntries(saved);
    EXPECT_EQ(entries.count(QStringLiteral(".png'")), 3) << "the two of one name apart: " << entries.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("'last.png'"))) << entries.toStdString();
    // An ordinary document holds only what its slides use now.
    const QString plain = teacher + QStringLiteral("/plain.tev");
    ASSERT_TRUE(rec.presentation->SaveDocument(plain, 1));
    EXPECT_EQ(zipEntries(plain).count(QStringLiteral(".png'")), 1) << zipEntries(plain).toStdString();

    // The document goes to another computer; the teacher's folder is gone.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString dpb = elsewhere.filePath(QStringLiteral("lesson.dpb"));
    ASSERT_TRUE(QFile::copy(saved, dpb));
    ASSERT_TRUE(QDir(teacher).removeRecursively());

    LessonDocument play(setup.module.get(), false);
    KpManualPlaybackTimer timer(clock);
    play.buffer().Playback().SetClockAndTimer(&clock, &timer);
    ASSERT_TRUE(play.presentation->OpenDocument(dpb, 17));
    ASSERT_TRUE(play.presentation->slides()->activeSlide());
    const ShownPictures shown = playWatchingPictures(play, timer);
    const auto& pictures = shown.list;
    LONG close = 0;
    play.lesson().GetCloseDpbFileFlag(&close);
    EXPECT_EQ(close, 1);
    EXPECT_TRUE(play.presentation->attachFileTags().empty()) << "the lesson's files are not the document's";

    ASSERT_EQ(pictures.size(), 3u) << shown.text().toStdString();
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(pictures[i].first.toStdString());
        EXPECT_EQ(pictures[i].second, expected[i]) << "the picture is there while it is shown";
        EXPECT_TRUE(pictures[i].first.startsWith(elsewhere.path())) << "from the opened document";
    }
    play.buffer().Playback().SetClockAndTimer(nullptr, nullptr);
}

// A question put on a new slide with its picture, whose picture is then
// replaced: the new slide shows the question's picture, then the other,
// both from the opened document.
TEST(LessonRecording, AQuestionSlidesPictureTravelsWithTheLessonDocument) {
    LessonSetup setup;
    kp::win::ManualClock& clock = setup.clock;
    const QString teacher = setup.root.file(QStringLiteral("teacher"));
    const QString question = writePicture(teacher + QStringLiteral("/question.png"), Qt::yellow);
    const QString replaced = writePicture(teacher + QStringLiteral("/answer.png"), Qt::magenta);
    ASSERT_FALSE(question.isEmpty() || replaced.isEmpty());

    LessonDocument rec(setup.module.get(), true);
    rec.lesson().StartDpbRecord();
    clock.advanceMilliseconds(1000);
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(rec.presentation->CreateItemByName(QStringLiteral("KpBrushStroke"), item.put()), S_OK);
    kp::ComPtr<IKpCommand> made;
    rec.presentation->CreateCommandByName(QStringLiteral("InsertQuestion_NewSlide"), made.put());
    ASSERT_TRUE(made);
    auto* insert = static_cast<CKpCommandInsertQuestion2NewSlide*>(made.get());
    ASSERT_EQ(insert->SetParameters(item.get(), 1, 1), S_OK);
    insert->m_bstrFileName = question;
    ASSERT_EQ(rec.presentation->AddCommand(made.get()), S_OK);
    CKpSlide* slide = rec.presentation->slides()->activeSlide();
    ASSERT_EQ(rec.presentation->slides()->visible().size(), 2u);
    ASSERT_EQ(slide->backgroundFile(), question);
    clock.advanceMilliseconds(2000);
    ASSERT_EQ(slide->put_SlideBackFile(replaced), S_OK);
    clock.advanceMilliseconds(1000);
    rec.drawStroke(100);
    clock.advanceMilliseconds(500);
    rec.lesson().StopDpbRecord();
    EXPECT_TRUE(rec.lesson().LessonFiles().contains(question)) << "the question's picture is the lesson's";
    QTemporaryDir elsewhere;
    const QString dpb = elsewhere.filePath(QStringLiteral("question.dpb"));
    ASSERT_EQ(rec.lesson().SaveOwnDefineFile(dpb), S_OK);
    ASSERT_TRUE(QDir(teacher).removeRecursively());

    LessonDocument play(setup.module.get(), false);
    KpManualPlaybackTimer timer(clock);
    play.buffer().Playback().SetClockAndTimer(&clock, &timer);
    ASSERT_TRUE(play.presentation->OpenDocument(dpb, 17));
    ASSERT_EQ(play.presentation->slides()->visible().size(), 1u) << "the question's slide is undone";
    const ShownPictures shown = playWatchingPictures(play, timer);
    const auto& pictures = shown.list;
    const std::string seen = shown.text().toStdString();
    ASSERT_EQ(pictures.size(), 3u) << seen;
    EXPECT_TRUE(pictures[0].first.isEmpty()) << "the first slide has no picture";
    EXPECT_EQ(pictures[1].second, QColor(Qt::yellow)) << seen;
    EXPECT_EQ(pictures[2].second, QColor(Qt::magenta)) << seen;
    for (size_t i = 1; i < 3; ++i) EXPECT_TRUE(pictures[i].first.startsWith(elsewhere.path())) << seen;
    play.buffer().Playback().SetClockAndTimer(nullptr, nullptr);
}
