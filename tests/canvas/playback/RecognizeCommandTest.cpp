// The command shape recognition records: its strokes stored and read back
// (always as smooth strokes), its queries, and its playback with the pause
// between two strokes as drawn.
#include "canvas/commands/KpCommandItemRecognize.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/playback/KpRecordingAndPlay.h"
#include "ink/strokes/KpInkModules.h"
#include "ink/strokes/KpPenModules.h"
#include "interfaces/IKpCreator.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

class RecordingPlayer : public kp::ComObject<RecordingPlayer, IKpCommandsPlayer> {
public:
    std::vector<ULONG> waits;
    HRESULT put_CommandsPlayBackInfo(LONG*, int32_t) override { return S_OK; }
    HRESULT WaitTime(ULONG ms) override {
        waits.push_back(ms);
        return E_FAIL;
    }
};

struct RecognizeRig {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<CKpModuleSmooth> smooth = CKpModuleSmooth::create();
    kp::ComPtr<CKpModuleBrush> brush = CKpModuleBrush::create();

    RecognizeRig() {
        kptest::ensureGuiApp();
        for (IKpModule* m : {static_cast<IKpModule*>(smooth.get()), static_cast<IKpModule*>(brush.get())}) {
            m->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
            presentation->AddItemBuilder(m);
        }
        presentation->SetModules(modules.get());
    }
    IKpPresentation* ip() { return static_cast<IKpPresentation*>(presentation.get()); }
    // A stroke of the type whose pen times run from `t0` to `t0 + 200`.
    kp::ComPtr<IKpPrimitiveItem> stroke(const char* type, uint64_t t0, float y) {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QString::fromLatin1(type), item.put());
        kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(item.get());
        c->CreateStart(10, y, t0, 0.5f, 0);
        for (int i = 1; i < 5; ++i) c->CreateDrag(10 + 20.0f * i, y + i, t0 + 40 * i, 0.5f, 0);
        c->CreateEnd(110, y, t0 + 200, 0.5f, 0);
        return item;
    }
    kp::ComPtr<CKpCommandItemRecognize> command() {
        CKpCommandItemRecognize* raw = nullptr;
        CKpCommandItemRecognize::Create(ip(), &raw);
        return kp::ComPtr<CKpCommandItemRecognize>::adopt(raw);
    }
};

} // namespace

TEST(RecognizeCommand, StrokesReplayWithThePauseBetweenThemAsDrawn) {
    RecognizeRig rig;
    const struct {
        uint64_t secondStart;
        ULONG expectedWait;
    } cases[] = {{1000, 800}, {200, 0}, {50, 0}};  // 800 apart, touching, out of drawing order
    for (const auto& c : cases) {
        kp::ComPtr<CKpCommandItemRecognize> command = rig.command();
        command->AddStroke(rig.stroke("KpSmoothStroke", 0, 10).get());
        command->AddStroke(rig.stroke("KpSmoothStroke", c.secondStart, 40).get());
        kp::ComPtr<RecordingPlayer> player = RecordingPlayer::create();
        LONG none = 0;
        EXPECT_EQ(command->LocalPlayBack(&none, player.get()), S_OK);
        // Each stroke waits between its six points (40 ms steps); between
        // the strokes the player waits the recorded pause.
        ASSERT_EQ(player->waits.size(), 5u + 1u + 5u) << c.secondStart;
        EXPECT_EQ(player->waits[5], c.expectedWait) << c.secondStart;
        EXPECT_EQ(player->waits[0], 40u);
    }
}

TEST(RecognizeCommand, StoredStrokesReadBackAsSmoothStrokes) {
    RecognizeRig rig;
    kp::ComPtr<CKpCommandItemRecognize> command = rig.command();
    kp::ComPtr<IKpPrimitiveItem> drawn = rig.stroke("KpBrushStroke", 0, 10);
    command->AddStroke(drawn.get());
    command->AddStroke(rig.stroke("KpSmoothStroke", 1000, 40).get());
    QString xml;
    ASSERT_EQ(command->ToString(saveBaseInformation, &xml), S_OK);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Items><KpBrushStroke"))) << xml.toStdString();

    kp::ComPtr<CKpCommandItemRecognize> back = rig.command();
    ASSERT_EQ(back->FromString(xml, loadBaseInformation), S_OK);
    ASSERT_EQ(back->Strokes().size(), 2u);
    for (const auto& s : back->Strokes()) {
        QString type;
        s->get_Type(&type);
        EXPECT_EQ(type, QStringLiteral("KpSmoothStroke"));
    }
    int64_t first = 0, last = 0;
    ASSERT_TRUE(kp::commands::StrokeTimeRange(back->Strokes()[1].get(), &first, &last));
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(last, 1200);
    const QRectF a = kp::commands::UnionItemBounds({drawn});
    const QRectF b = kp::commands::UnionItemBounds({back->Strokes()[0]});
    // The points come from the element (the pen widths differ between the types).
    EXPECT_NEAR(a.center().x(), b.center().x(), 0.5);
    EXPECT_NEAR(a.center().y(), b.center().y(), 0.5);
    EXPECT_GT(b.width(), 100.0);

    // Without "Items", or with no strokes: nothing to replay, S_OK.
    kp::ComPtr<CKpCommandItemRecognize> empty = rig.command();
    ASSERT_EQ(empty->FromString(QStringLiteral("<Command Name=\"Item_Recognize\"/>"), loadBaseInformation), S_OK);
    EXPECT_TRUE(empty->Strokes().empty());
    kp::ComPtr<RecordingPlayer> player = RecordingPlayer::create();
    LONG none = 0;
    EXPECT_EQ(empty->LocalPlayBack(&none, player.get()), S_OK);
    EXPECT_TRUE(player->waits.empty());
    EXPECT_TRUE(kp::commands::UnionItemBounds({}).isEmpty());
    IKpPrimitiveItem* out = nullptr;
    EXPECT_EQ(kp::commands::CreateSmoothStrokeObject(rig.ip(), nullptr), E_INVALIDARG);
    EXPECT_EQ(kp::commands::CreateSmoothStrokeObject(rig.ip(), &out), S_OK);
    if (out) out->Release();
}

TEST(RecognizeCommand, BelongsToItsSlideAndItsFirstItemOnly) {
    RecognizeRig rig;
    kp::ComPtr<CKpCommandItemRecognize> command = rig.command();
    KpNetIDList* ids = nullptr;
    command->get_NetIDs(&ids);
    ids->append(11);  // the slide only
    LONG need = 1;
    command->IsNeedItemCommands(11, &need);
    EXPECT_EQ(need, 0);
    command->IsNeedSlideCommands(11, &need);
    EXPECT_EQ(need, 1);
    ids->append(22);
    ids->append(33);
    command->IsNeedItemCommands(22, &need);
    EXPECT_EQ(need, 1);
    command->IsNeedItemCommands(33, &need);
    EXPECT_EQ(need, 0);
    command->IsNeedToSaveCommands(11, &need);
    EXPECT_EQ(need, 1);
    // Without a module list nothing is replayed.
    kp::ComPtr<CKpPresentation> bare = CKpPresentation::create();
    CKpCommandItemRecognize* raw = nullptr;
    CKpCommandItemRecognize::Create(static_cast<IKpPresentation*>(bare.get()), &raw);
    kp::ComPtr<CKpCommandItemRecognize> lonely = kp::ComPtr<CKpCommandItemRecognize>::adopt(raw);
    LONG none = 0;
    EXPECT_EQ(lonely->LocalPlayBack(&none, nullptr), S_FALSE);
}

TEST(RecognizeCommand, TheShapePenRecordsItAndARecordedLessonReplaysTheStrokesWithTheirPause) {
    kptest::TempRoot root;
    CKpSlide::SetScreenSize(1024, 768);
    RecognizeRig rig;
    kp::ComPtr<CKpModuleSketchRecognition> pen = CKpModuleSketchRecognition::create();
    pen->PutPresentation(rig.ip());
    CKpCommandsBuffer& history = *rig.presentation->commandBuffer();
    std::vector<kp::ComPtr<IKpPrimitiveItem>> strokes = {rig.stroke("KpSmoothStroke", 0, 10),
                                                         rig.stroke("KpSmoothStroke", 1000, 40)};

    // Without an active slide, or without strokes, nothing is recorded.
    EXPECT_EQ(pen->RecordRecognition(strokes), E_FAIL);
    rig.presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    EXPECT_EQ(pen->RecordRecognition({}), E_INVALIDARG);
    const qsizetype before = history.Local().Count();  // the slide's creation

    kp::ComPtr<IKpCommand> recorded;
    ASSERT_EQ(pen->RecordRecognition(strokes, recorded.put()), S_OK);
    ASSERT_EQ(history.Local().Count(), before + 1);
    EXPECT_EQ(history.Local().Items().back(), recorded.get());
    QString name;
    recorded->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Item_Recognize"));
    KpNetIDList* ids = nullptr;
    recorded->get_NetIDs(&ids);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, KpNetIDList{rig.presentation->slides()->activeSlide()->netId()});
    uint64_t begun = 0, start = 0;
    kp::query<IKpCreator>(strokes[0].get())->GetCreateTime(&begun);
    recorded->get_StartTime(&start);
    EXPECT_EQ(start, begun) << "the record starts when the first stroke was begun";
    EXPECT_NE(start, 0u);
    LONG kept = 0;
    kp::query<IKpRecognizeCommand>(recorded.get())->get_RecognizedStrokeCount(&kept);
    EXPECT_EQ(kept, 2);
    // It stays on this board: there is no copy to send to a peer.
    IKpCommand* copy = reinterpret_cast<IKpCommand*>(1);
    EXPECT_EQ(recorded->GetPublishCommand(&copy), E_FAIL);
    EXPECT_EQ(copy, nullptr);

    // The recording's command file is read by a fresh document through the
    // presentation's builder (the built-in table does not know the name).
    const QString cnd = root.file(QStringLiteral("Unique.cnd"));
    ASSERT_EQ(history.SaveCommandPump(cnd, SaveFileOption(17), {{recorded.get()}}), S_OK);
    RecognizeRig replay;
    replay.presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpCommandsBuffer& loaded = *replay.presentation->commandBuffer();
    kp::ComPtr<IKpCommand> fromTable;
    EXPECT_EQ(loaded.CreateCommandByName(QStringLiteral("Item_Recognize"), fromTable.put()), E_FAIL);
    const qsizetype mark = loaded.Local().Count();
    ASSERT_EQ(loaded.LoadCommandPump(cnd), S_OK);
    ASSERT_EQ(loaded.Local().Count(), mark + 1);
    auto* read = dynamic_cast<CKpCommandItemRecognize*>(loaded.Local().Items().back());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Strokes().size(), 2u);

    // Played as a lesson on the manual clock: each stroke draws itself in
    // 200 ms and the player waits the 800 ms between them as drawn.
    kp::win::ManualClock clock(1000000000000ull);
    kp::playback::KpManualPlaybackTimer timer(clock);
    loaded.Playback().SetClockAndTimer(&clock, &timer);
    replay.presentation->recordingAndPlay()->SetDevices(std::make_unique<kp::sound::KpTestAudioCapture>(),
                                                        std::make_unique<kp::sound::KpTestAudioOutput>());
    read->get_StartTime(&start);
    loaded.SetStartTime(start);
    loaded.SetStartMark(mark);
    loaded.SetStopMark(mark + 1);
    const uint64_t playFrom = clock.nanoseconds();
    uint64_t drawn = 0;
    loaded.Playback().SetTickObserver([&] {
        if (!drawn && loaded.Playback().Completed() == 1) drawn = clock.nanoseconds() - playFrom;
    });
    ASSERT_EQ(replay.presentation->recordingAndPlay()->StartPlayPreOwnFile(QString()), S_OK);
    timer.runUntil([&] { return loaded.PlaybackState() == kp::playback::stateStopped; }, 1000);
    EXPECT_EQ(loaded.PlaybackState(), kp::playback::stateStopped);
    ASSERT_EQ(loaded.Playback().StartLog().size(), 1u);
    EXPECT_GE(drawn, 1200 * kp::playback::kNsPerMs) << "200 + 800 + 200 ms";
    EXPECT_LT(drawn, 1400 * kp::playback::kNsPerMs);
    loaded.Playback().SetClockAndTimer(nullptr, nullptr);
}

TEST(RecognizeCommand, StrokesStoredWithoutUsablePointsDoNotBreakTheReplay) {
    RecognizeRig rig;
    kp::ComPtr<CKpCommandItemRecognize> good = rig.command();
    good->AddStroke(rig.stroke("KpSmoothStroke", 0, 10).get());
    QString xml;
    ASSERT_EQ(good->ToString(saveBaseInformation, &xml), S_OK);
    const int items = xml.indexOf(QStringLiteral("<Items>")) + 7;
    ASSERT_GT(items, 7) << xml.toStdString();
    // Beside the one good stroke: an element of no stroke type, a stroke
    // without points and one whose points and times are not numbers.
    xml.insert(items, QStringLiteral("<Garbage/><KpSmoothStroke/>"
                                     "<KpSmoothStroke><Points Value=\"a,b,c\"/><Time Value=\"x,y\"/></KpSmoothStroke>"));
    kp::ComPtr<CKpCommandItemRecognize> back = rig.command();
    ASSERT_EQ(back->FromString(xml, loadBaseInformation), S_OK);
    // Each element reads as a smooth stroke; the odd ones have no point to draw.
    ASSERT_EQ(back->Strokes().size(), 4u);
    kp::ComPtr<RecordingPlayer> player = RecordingPlayer::create();
    LONG none = 0;
    EXPECT_EQ(back->LocalPlayBack(&none, player.get()), S_OK);
    // Strokes without times wait nothing between them and draw nothing;
    // the good one still draws itself point by point.
    EXPECT_GE(std::count(player->waits.begin(), player->waits.end(), 40u), 5);
    for (ULONG w : player->waits) EXPECT_TRUE(w == 0 || w == 40u) << w;
    // Text that is no XML at all reads as a command without strokes.
    kp::ComPtr<CKpCommandItemRecognize> broken = rig.command();
    broken->FromString(QStringLiteral("<Command Name=\"Item_Recognize\"><Items>"), loadBaseInformation);
    EXPECT_TRUE(broken->Strokes().empty());
    EXPECT_EQ(broken->LocalPlayBack(&none, player.get()), S_OK);
}
