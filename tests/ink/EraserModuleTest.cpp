// The eraser module through the built Inkrill.so and a real presentation: a
// scripted pixel-eraser drag over a stroke on a slide records one
// pixel-delete command; the hole is checked by painting the stroke and
// probing pixels, through undo, redo, saving and reloading the slide, and a
// peer presentation that receives the command record.
#include "canvas/commands/KpCommandItemPixelDelete.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpStroke.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

kp::ComPtr<IKpModule> inkModule(const QString& name) {
    void* out = nullptr;
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", name, &out), S_OK) << name.toStdString();
    kp::ComPtr<IKpModule> m;
    *m.put() = static_cast<IKpModule*>(out);
    return m;
}

// A presentation with one slide and the smooth and eraser modules as item builders.
struct Board {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<IKpModule> smooth = inkModule(QStringLiteral("Inkrill.KpModuleSmooth"));
    kp::ComPtr<IKpModule> eraser = inkModule(QStringLiteral("Inkrill.KpModuleDelete"));
    CKpSlide* slide = nullptr;

    Board() {
        presentation->AddItemBuilder(smooth.get());
        presentation->AddItemBuilder(eraser.get());
        eraser->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        slide = presentation->slides()->activeSlide();
    }
    ~Board() { presentation->finalRelease(); }

    // A horizontal ink line 10 wide across x = 100 .. 300 at y, on the slide.
    kp::ComPtr<IKpPrimitiveItem> addLine(float y = 100) {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), item.put());
        kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(item.get());
        render->SetWidth(10.0f);
        render->SetDrawColor(0xFF0000FFu);
        kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(item.get());
        c->CreateStart(100, y, 0, 0.5f, 0);
        for (int i = 1; i < 40; ++i) c->CreateDrag(100 + 5.0f * i, y, uint64_t(10 * i), 0.5f, 0);
        c->CreateEnd(300, y, 400, 0.5f, 0);
        slide->itemList()->AddPrimitiveItem(-1, item.get(), 0);
        return item;
    }
    ULONG items() const {
        ULONG n = 0;
        slide->itemList()->get_Count(&n);
        return n;
    }
    // A vertical pen drag with the module at x across y = 40 .. 160.
    void drag(float x) {
        ASSERT_EQ(eraser->PerformLButtonDown(0, x, 40, 0, 0.5f), S_OK);
        for (int i = 1; i < 24; ++i) ASSERT_EQ(eraser->PerformDrag(0, x, 40 + 5.0f * i, ULONG(10 * i), 0.5f), S_OK);
        ASSERT_EQ(eraser->PerformLButtonUp(0, x, 160, 250, 0.5f), S_OK);
    }
};

bool inkedAt(IKpPrimitiveItem* item, int x, int y = 100) {
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, 400, 200);
    painter.end();
    return qAlpha(image.pixel(x, y)) > 128;
}

VARIANT_BOOL canUndo(CKpPresentation* p) {
    VARIANT_BOOL v = VARIANT_FALSE;
    p->IsUndoCommand(&v);
    return v;
}

} // namespace

TEST(EraserModule, APixelEraserDragCutsAHoleThatIsSavedAndSurvivesUndoAndRedo) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    Board board;
    kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
    const VARIANT_BOOL undoBefore = canUndo(board.presentation.get());
    ASSERT_EQ(board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel"))), S_OK);
    board.drag(200);
    ASSERT_EQ(board.items(), 1u);  // the eraser never lands on the slide
    EXPECT_FALSE(inkedAt(line.get(), 200));
    EXPECT_TRUE(inkedAt(line.get(), 150));
    EXPECT_TRUE(inkedAt(line.get(), 250));
    EXPECT_EQ(canUndo(board.presentation.get()), VARIANT_TRUE);
    ASSERT_EQ(board.presentation->m_eraserLists.applied.size(), 1u);
    ASSERT_EQ(board.presentation->m_eraserLists.known.size(), 1u);
    kp::ComPtr<IUnknown> eraser = board.presentation->m_eraserLists.known[0];

    // Saved and read again into another document: the hole comes back once
    // the eraser is bound (the document that knows it).
    const QString xml = board.slide->GetXml(saveBaseInformation);
    EXPECT_TRUE(xml.contains(QStringLiteral("PixelDeleteInfos")));
    {
        Board reader;
        ASSERT_EQ(reader.slide->LoadXml(xml, loadBaseInformation), S_OK);
        ASSERT_EQ(reader.items(), 1u);
        kp::ComPtr<IKpPrimitiveItem> read;
        reader.slide->itemList()->Item(KpVariant(int32_t(0)), read.put());
        EXPECT_TRUE(inkedAt(read.get(), 200));  // eraser not known there yet
        kp::ComPtr<IKpPixelDelete> f = kp::query<IKpPixelDelete>(read.get());
        ASSERT_TRUE(f);
        f->BindEraser(eraser.get());
        f->RebuildClipRegion();
        EXPECT_FALSE(inkedAt(read.get(), 200));
        EXPECT_TRUE(inkedAt(read.get(), 150));
    }

    // Undo and redo in any order.
    ASSERT_EQ(board.presentation->UndoCommand(), S_OK);
    EXPECT_TRUE(inkedAt(line.get(), 200));
    EXPECT_TRUE(board.presentation->m_eraserLists.applied.empty());
    EXPECT_EQ(board.presentation->m_eraserLists.known.size(), 1u);
    EXPECT_EQ(canUndo(board.presentation.get()), undoBefore);
    ASSERT_EQ(board.presentation->RedoCommand(), S_OK);
    EXPECT_FALSE(inkedAt(line.get(), 200));
    EXPECT_EQ(board.presentation->m_eraserLists.applied.size(), 1u);

    // A second cut; undo takes back only the second.
    board.drag(260);
    EXPECT_FALSE(inkedAt(line.get(), 260));
    ASSERT_EQ(board.presentation->m_eraserLists.applied.size(), 2u);
    board.presentation->UndoCommand();
    EXPECT_TRUE(inkedAt(line.get(), 260));
    EXPECT_FALSE(inkedAt(line.get(), 200));
    ASSERT_EQ(board.presentation->m_eraserLists.applied.size(), 1u);
    EXPECT_EQ(board.presentation->m_eraserLists.applied[0].get(), eraser.get());
    board.presentation->UndoCommand();
    EXPECT_TRUE(inkedAt(line.get(), 200));
    board.presentation->RedoCommand();
    board.presentation->RedoCommand();
    EXPECT_FALSE(inkedAt(line.get(), 200));
    EXPECT_FALSE(inkedAt(line.get(), 260));
}

TEST(EraserModule, APixelEraseOverNothingErasableRecordsNoCommand) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    Board board;
    board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel")));
    const VARIANT_BOOL before = canUndo(board.presentation.get());
    board.drag(200);  // empty slide
    kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
    board.drag(350);  // beside the stroke
    EXPECT_EQ(canUndo(board.presentation.get()), before);
    EXPECT_TRUE(board.presentation->m_eraserLists.known.empty());
    EXPECT_TRUE(inkedAt(line.get(), 200));
    // An empty range refuses; a range of one stroke records one command.
    kp::ComPtr<IKpPrimitiveItemRange> range;
    board.presentation->GetCommandItemRange(range.put());
    kp::ComPtr<IKpPrimitiveItem> eraser;
    board.presentation->CreateItemByName(QStringLiteral("KpStrokeDeletePixel"), eraser.put());
    EXPECT_EQ(range->PixelDelete(eraser.get()), E_FAIL);
}

TEST(EraserModule, APeerPresentationCutsTheSameHoleFromTheCommandRecord) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    Board board;
    kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
    board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel")));
    board.drag(200);
    ASSERT_EQ(board.presentation->m_eraserLists.known.size(), 1u);

    // The peer holds the same slide and stroke (same NetIDs).
    Board peer;
    const QString slideXml = board.slide->GetXml(saveBaseInformation);
    uint64_t slideId = 0;
    board.slide->get_NetID(&slideId);
    peer.slide->SetNetID(slideId);
    {
        // The peer's copy of the stroke before the erase.
        kp::ComPtr<IKpPrimitiveItem> copy;
        line->Clone(0, 0, copy.put());
        ASSERT_TRUE(copy);
        uint64_t id = 0;
        line->get_NetID(&id);
        kp::query<IKpPixelDelete>(copy.get())->UndoPixelDelete();  // clones carry the records: step back
        peer.slide->itemList()->AddPrimitiveItem(-1, copy.get(), 0);
        copy->put_NetID(id);  // adding gives the item a fresh NetID
    }
    kp::ComPtr<IKpPrimitiveItem> peerLine;
    peer.slide->itemList()->Item(KpVariant(int32_t(0)), peerLine.put());
    ASSERT_TRUE(peerLine);
    ASSERT_TRUE(inkedAt(peerLine.get(), 200));

    // The record as sent: the eraser's NetID and its own stroke text.
    kp::ComPtr<IKpCommand> sent;
    board.presentation->CreateCommandByName(QStringLiteral("Item_Pixel_Delete"), sent.put());
    ASSERT_TRUE(sent);
    auto* own = static_cast<CKpCommandItemPixelDelete*>(sent.get());
    kp::ComPtr<IKpPrimitiveItemRange> range;
    board.presentation->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, line.get());
    kp::ComPtr<IKpPrimitiveItem> newEraser;
    board.presentation->CreateItemByName(QStringLiteral("KpStrokeDeletePixel"), newEraser.put());
    {
        kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(newEraser.get());
        kp::query<IKpRenderProperty>(newEraser.get())->SetWidth(20);
        c->CreateStart(150, 40, 0, 0.5f, 0);
        for (int i = 1; i < 24; ++i) c->CreateDrag(150, 40 + 5.0f * i, uint64_t(10 * i), 0.5f, 0);
        c->CreateEnd(150, 160, 250, 0.5f, 0);
    }
    own->SetParameters(range.get(), newEraser.get());
    QString local, network;
    sent->ToString(saveBaseInformation, &local);
    sent->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &network);
    EXPECT_TRUE(local.contains(QStringLiteral("Create="))) << local.toStdString();
    EXPECT_FALSE(local.contains(QStringLiteral("PixelStroke")));
    EXPECT_TRUE(network.contains(QStringLiteral("PixelStroke"))) << network.toStdString();

    const struct {
        const char* what;
        QString text;
        bool cuts;
    } received[] = {
        {"without the eraser", local, false},
        {"with the eraser", network, true},
    };
    for (const auto& r : received) {
        kp::ComPtr<IKpCommand> got;
        peer.presentation->CreateCommandByName(QStringLiteral("Item_Pixel_Delete"), got.put());
        ASSERT_EQ(got->FromString(r.text, LoadFileOption(loadBaseInformation | loadNetworkInformation)), S_OK) << r.what;
        got->put_NetCommand(VARIANT_TRUE);
        got->Execute(cmdExecuteYes);
        EXPECT_EQ(inkedAt(peerLine.get(), 150), !r.cuts) << r.what;
        EXPECT_EQ(peer.presentation->m_eraserLists.known.size(), r.cuts ? 1u : 0u) << r.what;
    }

    // Records the peer cannot use.
    const struct {
        const char* what;
        QString text;
        HRESULT result;
    } bad[] = {
        {"no slide", QStringLiteral("<Item_Pixel_Delete Name=\"Item_Pixel_Delete\"/>"), E_INVALIDARG},
        {"eraser of another type",
         QString(network).replace(QStringLiteral("KpStrokeDeletePixel"), QStringLiteral("KpSmoothStroke")), S_OK},
    };
    for (const auto& b : bad) {
        Board other;
        kp::ComPtr<IKpCommand> got;
        other.presentation->CreateCommandByName(QStringLiteral("Item_Pixel_Delete"), got.put());
        EXPECT_EQ(got->FromString(b.text, LoadFileOption(loadBaseInformation | loadNetworkInformation)), b.result)
            << b.what;
        EXPECT_EQ(static_cast<CKpCommandItemPixelDelete*>(got.get())->Eraser(), nullptr) << b.what;
        EXPECT_TRUE(other.presentation->m_eraserLists.known.empty()) << b.what;
    }

    // An old lesson record binds no eraser and only steps records forward.
    kp::ComPtr<IKpCommand> old;
    peer.presentation->CreateCommandByName(QStringLiteral("Item_Pixel_Delete"), old.put());
    ASSERT_EQ(old->FromString(network, LoadFileOption(loadBaseInformation | loadOldDpbInformation)), S_OK);
    auto* oldOwn = static_cast<CKpCommandItemPixelDelete*>(old.get());
    EXPECT_TRUE(oldOwn->IsOldRecord());
    EXPECT_EQ(oldOwn->Eraser(), nullptr);
    const size_t applied = peer.presentation->m_eraserLists.applied.size();
    LONG list = 0;
    EXPECT_EQ(old->LocalPlayBack(&list, nullptr), S_OK);
    EXPECT_EQ(peer.presentation->m_eraserLists.applied.size(), applied);  // no empty entry
}

TEST(PixelDeleteCommand, PlaybackTouchesOnlyTheItemsThePlayerNames) {
    using kp::commands::PixelDeletePlaybackIds;
    const struct {
        KpNetIDList ids, player, expected;
    } cases[] = {
        {{1, 10, 20}, {}, {1, 10, 20}},
        {{1, 10, 20}, {99, 10}, {1, 10}},
        {{1, 10, 20}, {99, 20, 10}, {1, 10, 20}},
        {{1, 10, 10}, {99, 10}, {1, 10}},
        {{1, 10, 20}, {10}, {1, 10}},  // every entry of the player's list is an item
        {{1, 10, 20}, {1}, {1}},
        {{}, {5}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PixelDeletePlaybackIds(c.ids, c.player), c.expected);
}

// A lesson played back for a selection: the undo, redo and replay of one
// pixel erase drawn across two strokes step back and forth only the erase
// records of the strokes the player names; an empty list plays every stroke.
TEST(EraserModule, PlayingBackASelectionStepsOnlyTheErasesOfItsStrokes) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    enum Pick { A = 1, B = 2, Outsider = 4 };
    const struct Case {
        const char* what;
        QList<Pick> named;  // the player's list, in order
        bool playsA, playsB;
    } cases[] = {
        {"the whole lesson (an empty list)", {}, true, true},
        {"a selection of the first stroke", {A}, true, false},
        {"a selection of the second stroke", {B}, false, true},
        {"a selection of both strokes", {B, A}, true, true},
        {"a selection without the erased strokes", {Outsider}, false, false},
        {"the first stroke and one never erased", {Outsider, A}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        kp::ComPtr<IKpPrimitiveItem> a = board.addLine(100), b = board.addLine(140), outsider = board.addLine(190);
        ASSERT_EQ(board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel"))), S_OK);
        board.drag(200);
        const auto& history = board.presentation->commandBuffer()->Local();
        ASSERT_GT(history.Count(), 0);
        IKpCommand* erase = history.At(history.Count() - 1);
        QString name;
        erase->get_Name(&name);
        ASSERT_EQ(name, QStringLiteral("Item_Pixel_Delete"));
        auto idOf = [](IKpPrimitiveItem* item) {
            uint64_t id = 0;
            item->get_NetID(&id);
            return id;
        };
        KpNetIDList* ids = nullptr;
        erase->get_NetIDs(&ids);
        ASSERT_TRUE(ids);
        ASSERT_EQ(ids->mid(1), (KpNetIDList{idOf(a.get()), idOf(b.get())})) << "the erase crosses both strokes only";
        KpNetIDList named;
        for (Pick p : c.named) named << idOf(p == A ? a.get() : p == B ? b.get() : outsider.get());
        kp::commands::KpPlayerNetIDs player(named), everything;
        auto holes = [&] { return std::pair{!inkedAt(a.get(), 200, 100), !inkedAt(b.get(), 200, 140)}; };
        ASSERT_EQ(holes(), std::pair(true, true));

        // Stepping back to the start of the lesson and forward again.
        ASSERT_EQ(erase->PlayBackUndo(player.value()), S_OK);
        EXPECT_EQ(holes(), std::pair(!c.playsA, !c.playsB)) << "after the playback's undo";
        ASSERT_EQ(erase->PlayBackRedo(player.value()), S_OK);
        EXPECT_EQ(holes(), std::pair(true, true)) << "after the playback's redo";

        // The replay from a lesson start with every erase stepped back.
        ASSERT_EQ(erase->PlayBackUndo(everything.value()), S_OK);
        ASSERT_EQ(holes(), std::pair(false, false));
        ASSERT_EQ(erase->LocalPlayBack(player.value(), nullptr), S_OK);
        EXPECT_EQ(holes(), std::pair(c.playsA, c.playsB)) << "after the replay";
        EXPECT_TRUE(inkedAt(outsider.get(), 200, 190));
    }
}

// The stroke eraser (branch 244): a tap on a stroke or a loop around it
// takes the stroke off the slide through one undoable delete; undo brings
// it back, redo takes it again. A trail that touches nothing records nothing.
TEST(EraserModule, TheStrokeEraserDeletesWhatItPicksAndUndoBringsItBack) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    struct Step {
        float x, y;
    };
    const struct Case {
        const char* what;
        std::vector<Step> trail;
        bool deletes;
    } cases[] = {
        {"a tap on the stroke", {{200, 100}, {200, 100}}, true},
        {"a loop around the stroke", {{80, 70}, {320, 70}, {320, 130}, {80, 130}, {80, 72}}, true},
        {"a loop beside the stroke", {{80, 150}, {320, 150}, {320, 190}, {80, 190}, {80, 152}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
        kp::ComPtr<IKpPrimitiveItem> other;  // a second stroke far away stays
        board.presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), other.put());
        {
            kp::ComPtr<IKpCreator> cr = kp::query<IKpCreator>(other.get());
            cr->CreateStart(600, 500, 0, 0.5f, 0);
            cr->CreateDrag(650, 500, 10, 0.5f, 0);
            cr->CreateEnd(700, 500, 20, 0.5f, 0);
            board.slide->itemList()->AddPrimitiveItem(-1, other.get(), 0);
        }
        const VARIANT_BOOL undoBefore = canUndo(board.presentation.get());
        ASSERT_EQ(board.eraser->OnProcessCommand(244, KpVariant()), S_OK);
        ASSERT_EQ(board.eraser->PerformLButtonDown(0, c.trail.front().x, c.trail.front().y, 0, 0.5f), S_OK);
        for (size_t i = 1; i + 1 < c.trail.size(); ++i)
            ASSERT_EQ(board.eraser->PerformDrag(0, c.trail[i].x, c.trail[i].y, ULONG(10 * i), 0.5f), S_OK);
        ASSERT_EQ(board.eraser->PerformLButtonUp(0, c.trail.back().x, c.trail.back().y, 100, 0.5f), S_OK);
        CKpPrimitiveItems* list = board.slide->itemList();
        const uint64_t lineId = kp::commands::netIdOf(line.get());
        EXPECT_EQ(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, lineId) == nullptr, c.deletes);
        EXPECT_NE(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, kp::commands::netIdOf(other.get())), nullptr);
        if (!c.deletes) {
            EXPECT_EQ(canUndo(board.presentation.get()), undoBefore);
            continue;
        }
        EXPECT_EQ(board.items(), 1u);
        EXPECT_NE(list->FindItemByNetID(CKpPrimitiveItems::List::All, lineId), nullptr) << "kept for undo";
        ASSERT_EQ(canUndo(board.presentation.get()), VARIANT_TRUE);
        ASSERT_EQ(board.presentation->UndoCommand(), S_OK);
        EXPECT_EQ(board.items(), 2u);
        EXPECT_NE(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, lineId), nullptr);
        ASSERT_EQ(board.presentation->RedoCommand(), S_OK);
        EXPECT_EQ(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, lineId), nullptr);
    }
}

// The pixel eraser's width follows data option 23 (the ratio of the pen
// width, 20 without a pen list): read when the eraser is chosen and again at
// every pen-down when it changed. The option keeps numbers only: a text is
// read up to its first character that is no part of a number.
TEST(EraserModule, ThePixelEraserWidthFollowsTheWidthRatioOption) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    const struct Case {
        const char* what;
        const char* chosenWith;
        const char* changedTo;  // null: left as chosen
        int diameter;
    } cases[] = {
        {"half the pen", "0.5", nullptr, 20},
        {"twice the pen", "2", nullptr, 80},
        {"changed before the pen goes down", "0.5", "2", 80},
        {"a text that is no number reads as 0: the smallest eraser", "2", "wide", 20},
        {"below the smallest eraser", "0.5", "0.1", 20},
        {"a decimal comma ends the number", "2", "1,5", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
        kp::ComPtr<IKpDataOptions> options;
        ASSERT_EQ(board.presentation->get_DataOptions(options.put()), S_OK);
        options->PutProperty(dataOptionsPixelWidthRatio, QString::fromLatin1(c.chosenWith));
        ASSERT_EQ(board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel"))), S_OK);
        if (c.changedTo) options->PutProperty(dataOptionsPixelWidthRatio, QString::fromLatin1(c.changedTo));
        board.drag(200);
        const int half = c.diameter / 2;
        EXPECT_FALSE(inkedAt(line.get(), 200 + half - 4)) << "inside the eraser's reach";
        EXPECT_FALSE(inkedAt(line.get(), 200 - half + 4));
        EXPECT_TRUE(inkedAt(line.get(), 200 + half + 6)) << "outside it";
        EXPECT_TRUE(inkedAt(line.get(), 200 - half - 6));
    }
}

// A mirrored copy of an erased stroke carries the erase records: once the
// presentation's known erasers are bound to it, it shows the same hole,
// turned over with the copy. Undo hides the copy, redo shows it again.
TEST(EraserModule, AMirroredCopyOfAnErasedStrokeShowsTheSameHole) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    Board board;
    kp::ComPtr<IKpPrimitiveItem> line = board.addLine();
    ASSERT_EQ(board.eraser->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel"))), S_OK);
    board.drag(200);
    ASSERT_FALSE(inkedAt(line.get(), 200));
    auto inked = [](IKpPrimitiveItem* item, int x, int y) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item->PerformItemPaint(&painter, 0, 0, 400, 400);
        painter.end();
        return qAlpha(image.pixel(x, y)) > 128;
    };
    kp::ComPtr<IKpPrimitiveItemRange> range, mirrored;
    board.presentation->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, line.get());
    ASSERT_EQ(range->Mirror(Top, 0, 150, mirrored.put()), S_OK);  // y 100 turned over y = 150
    ASSERT_TRUE(mirrored);
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(mirrored->GetItem(KpVariant(int32_t(0)), copy.put()), S_OK);
    EXPECT_TRUE(inked(copy.get(), 150, 200));
    EXPECT_TRUE(inked(copy.get(), 250, 200));
    EXPECT_FALSE(inked(copy.get(), 200, 200)) << "the hole is there on the copy too";
    EXPECT_TRUE(inked(line.get(), 150, 100)) << "the source stays";
    EXPECT_EQ(board.items(), 2u);
    ASSERT_EQ(board.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(board.items(), 1u);
    ASSERT_EQ(board.presentation->RedoCommand(), S_OK);
    EXPECT_EQ(board.items(), 2u);
}
