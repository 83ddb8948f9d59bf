// The command shape recognition records: its strokes stored and read back
// (always as smooth strokes), its queries, and its playback with the pause
// between two strokes as drawn.
#include "canvas/commands/KpCommandItemRecognize.h"
#include "canvas/document/KpPresentation.h"
#include "ink/strokes/KpPenModules.h"
#include "interfaces/IKpCreator.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTestApp.h"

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
