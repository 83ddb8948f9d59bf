// The pens' selections (taking items in and out, picking the item under a
// press and dragging it), the item clipboard with its paste cascade and
// refused clipboard texts, and the slide pan tool.
#include "InputTestKit.h"

#include "canvas/input/KpBuiltinModules.h"
#include "canvas/input/KpClipboard.h"
#include "tests/support/KpTestApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

using M = CKpModules;

// Puts small probe items on a slide, drives the pens' selections, the paste tool and the pan tool
// over them, and checks where the items end up. Some tests call a selection directly; others send
// mouse messages, which a selection frame may take before the pen's module sees them, so the
// module log tells who handled a press. Clipboard tests share the application's clipboard and
// depend on their fixture to empty it first. Expected boxes follow from a probe size of 20 by 10
// and from handles that sit 12 beyond the frame's corners.
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
// Starts from StateStatic, so a getter that writes nothing cannot pass for a selected or an
// unselected item.
StateType stateOf(IKpPrimitiveItem* item) {
    StateType state = StateStatic;
    item->get_StateType(&state);
    return state;
}

TEST(Selection, TakesItemsInAndOutOnce) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto a = f.addProbe(10, 10), b = f.addProbe(40, 10);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    // An empty selection has no range to hand out and reports E_FAIL instead of returning an empty
    // one.
    EXPECT_EQ(s.GetItemRange(range.put()), E_FAIL);
    EXPECT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1), S_OK);
    // The same item cannot be held twice; the second attempt fails and the count below stays at
    // two.
    EXPECT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1), E_FAIL);
    EXPECT_EQ(stateOf(a.get()), StateSelect);
    EXPECT_EQ(s.AddPrimitiveItem(VARIANT_FALSE, b.get(), 1), S_OK); // not selected: nothing
    EXPECT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, b.get(), 1), S_OK);
    LONG count = 0;
    s.Count(&count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(s.GetItemRange(range.put()), S_OK);
    ULONG inRange = 0;
    range->get_Count(&inRange);
    EXPECT_EQ(inRange, 2u);
    kp::ComPtr<IKpPrimitiveItem> got;
    // Valid indexes are 0 and 1 with two items held, so the count itself and -1 are the nearest
    // values outside the range.
    EXPECT_EQ(s.GetItem(2, got.put()), E_FAIL);
    EXPECT_EQ(s.GetItem(-1, got.put()), E_FAIL);
    // The frame joins both probes: x runs from 10 to 40 + 20 = 60 and y from 10 to 20. With the
    // margin of 12, handle 0 is at (72, 32) and handle 2 at (-2, -2).
    EXPECT_EQ(s.frame(), QRectF(10, 10, 50, 10));
    const auto handles = s.handlePoints();
    ASSERT_EQ(handles.size(), 4u);
    EXPECT_EQ(handles[0], QPointF(72, 32));
    EXPECT_EQ(handles[2], QPointF(-2, -2));
    // The scale handle lies outside the frame, so a press there has to be tested against the
    // handles and not just against the frame.
    EXPECT_EQ(s.PickTest(72, 32), CKpSelection::ScaleMode);
    EXPECT_EQ(s.PickTest(15, 15), CKpSelection::MoveMode);
    EXPECT_EQ(s.PickTest(200, 200), CKpSelection::Idle);
    // A false flag takes out an item that is held. For an item that is not held, as with b above,
    // the same call succeeds and does nothing.
    EXPECT_EQ(s.AddPrimitiveItem(VARIANT_FALSE, a.get(), 1), S_OK);
    EXPECT_EQ(stateOf(a.get()), StateUnselect);
    EXPECT_EQ(s.ClearItems(), S_OK);
    // Clearing also resets the state of the items it lets go, so b does not go on looking
    // selected.
    EXPECT_EQ(stateOf(b.get()), StateUnselect);
    s.Count(&count);
    EXPECT_EQ(count, 0);
}

TEST(Selection, RotateCentreMaskFollowsTheTransformBits) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    // A put of -2 means ask without setting. It cannot be mistaken for a real value, since
    // VARIANT_TRUE is -1 and VARIANT_FALSE is 0.
    struct Step {
        VARIANT_BOOL put;
        TransformType type;
        TransformType asked;
        VARIANT_BOOL want;
    };
    // Steps build on each other and must keep their order. Clearing translate leaves scale set.
    // Type 0 addresses the mask as a whole: asking with it is still true while scale remains, and
    // putting false with it empties the mask. Setting rotate afterwards brings back that bit
    // alone, so flip reads false.
    const Step steps[] = {
        {-2, TransformType(0), translateTransform, VARIANT_TRUE},
        {VARIANT_FALSE, translateTransform, translateTransform, VARIANT_FALSE},
        {-2, TransformType(0), scaleTransform, VARIANT_TRUE},
        {-2, TransformType(0), TransformType(0), VARIANT_TRUE},
        {VARIANT_FALSE, TransformType(0), TransformType(0), VARIANT_FALSE},
        {VARIANT_TRUE, rotateTransform, rotateTransform, VARIANT_TRUE},
        {-2, TransformType(0), flipTransform, VARIANT_FALSE},
    };
    for (const Step& step : steps) {
        if (step.put != -2) s.PutRotateCenterEffectedByTransform(step.put, step.type);
        // 7 is neither boolean value, so an out parameter that was never written fails the
        // comparison.
        VARIANT_BOOL got = 7;
        s.GetRotateCenterEffectedByTransform(&got, step.asked);
        EXPECT_EQ(got, step.want) << int(step.asked);
    }
}

TEST(Selection, SelectionToolPicksTheTopmostItemAndDragsIt) {
    InputFixture f;
    // The probes overlap: low covers (50, 50) to (70, 60) and top covers (55, 52) to (75, 62). The
    // first press, at (60, 55), is inside both.
    auto low = f.addProbe(50, 50), top = f.addProbe(55, 52);
    // Pen 3 holds the item; pen 0 takes it over.
    ASSERT_EQ(f.modules->pen(3)->selection->AddPrimitiveItem(VARIANT_TRUE, top.get(), 1), S_OK);
    f.modules->SetPensSame(VARIANT_FALSE);
    ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    // Adding an item that is already held fails, so S_OK shows that the tool change above took it
    // out of pen 3's selection. It is put back to give pen 3 a frame under the coming press.
    ASSERT_EQ(f.modules->pen(3)->selection->AddPrimitiveItem(VARIANT_TRUE, top.get(), 1), S_OK);
    // The frame of pen 3 would take the press first; it does not cover (200, 200).
    moduleLog().clear();
    f.route(M::MouseDown, mouseText(60, 55));
    VARIANT_BOOL held = 0;
    f.modules->pen(3)->selection->IsItemInSelection(top.get(), &held);
    // Pen 3's frame handled the press: it drags for pen 0.
    EXPECT_EQ(f.modules->pen(3)->selection->mode(), CKpSelection::MoveMode);
    // The owner is the pen that pressed, not the pen whose selection is dragged. Pen 0's later
    // moves and its up therefore have to be led to pen 3's selection.
    EXPECT_EQ(f.modules->pen(3)->selection->ownerPen(), 0);
    f.route(M::MouseMove, mouseText(70, 60));
    // The lift is further on than the last move and counts as well. From (60, 55) to (80, 65) is
    // (20, 10), which takes top from (55, 52) to (75, 62); low is under the press too but is not
    // selected and stays.
    f.route(M::MouseUp, mouseText(80, 65));
    EXPECT_EQ(boxOf(top.get()).topLeft(), QPointF(75, 62));
    EXPECT_EQ(boxOf(low.get()).topLeft(), QPointF(50, 50));
    // The tool sees no press and no drag; its pen-up still comes.
    EXPECT_EQ(moduleLog(), QStringList{"P0 up 80,65 -0.5"});
    EXPECT_EQ(f.modules->pen(3)->selection->mode(), CKpSelection::Idle);

    // Without any frame: pen 0's own tool picks the topmost item under the press.
    f.modules->pen(3)->selection->ClearItems();
    // The first drag moved top away to (75, 62), so low is the one item left under (56, 53).
    f.route(M::MouseDown, mouseText(56, 53));
    LONG count = 0;
    f.modules->pen(0)->selection->Count(&count);
    ASSERT_EQ(count, 1);
    kp::ComPtr<IKpPrimitiveItem> picked;
    f.modules->pen(0)->selection->GetItem(0, picked.put());
    EXPECT_EQ(picked.get(), low.get());
    f.route(M::MouseMove, mouseText(66, 63));
    f.route(M::MouseUp, mouseText(66, 63));
    // The drag from (56, 53) to (66, 63) adds 10 in both directions.
    EXPECT_EQ(boxOf(low.get()).topLeft(), QPointF(60, 60));
    // The log was not cleared in between, so it holds both lifts. The press that picks the item
    // and the drag after it are missing because the selection used them up.
    EXPECT_EQ(moduleLog(), (QStringList{"P0 up 80,65 -0.5", "P0 up 66,63 -0.5"}));
    moduleLog().clear();

    // A press on nothing reaches the selection tool itself.
    f.route(M::MouseDown, mouseText(400, 400));
    f.route(M::MouseUp, mouseText(400, 400));
    EXPECT_EQ(moduleLog(), (QStringList{"P0 down 400,400 -0.5", "P0 up 400,400 -0.5"}));
}

TEST(Selection, AnItemMovesOutOfAnotherPensSelection) {
    InputFixture f;
    auto item = f.addProbe(50, 50);
    ASSERT_EQ(f.modules->pen(2)->selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    // The pen number passed in is the one to spare: pen 0 is to have the item, so it is removed
    // from the selections of the others, here pen 2's.
    EXPECT_TRUE(f.modules->RemoveItemFromOtherPenSelections(0, item.get()));
    // Starts as VARIANT_TRUE, so the test cannot pass unless the call writes its answer.
    VARIANT_BOOL held = -1;
    f.modules->pen(2)->selection->IsItemInSelection(item.get(), &held);
    EXPECT_EQ(held, VARIANT_FALSE);
}

// The clipboard belongs to the application, not to the fixture. QGuiApplication has to exist
// before it is used, and text left by an earlier test has to go, or the case without clipboard
// data would paste it.
struct ClipboardFixture : InputFixture {
    ClipboardFixture() {
        ensureGuiApp();
        QGuiApplication::clipboard()->clear();
    }
};

TEST(Clipboard, CopiedItemsPasteInACascadeAsNewItems) {
    ClipboardFixture f;
    auto a = f.addProbe(100, 90), b = f.addProbe(110, 80);
    QString text;
    ASSERT_EQ(kp::input::CopyItems(f.presentation.get(), {a.get(), b.get()}, &text), S_OK);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<KpSelectionItemRange>"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<KpProbeItem")), 2);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QStringLiteral("KpSelectionItemRange")));
    QString back;
    // Reading back by format name gives the text that CopyItems returned, character for character.
    ASSERT_TRUE(kp::input::ReadRegisteredClipboardText(kp::input::kItemRangeFormat, &back));
    EXPECT_EQ(back, text);

    const qsizetype before = f.undoCount();
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    // The joint box of the copied items starts at (100, 80), and each paste moves on by 15 in both
    // directions: (115, 95), then (130, 110). The press at (400, 300) has no influence on the
    // place.
    const QPointF want[] = {{115, 95}, {130, 110}};
    for (const QPointF& at : want) {
        const auto old = f.items()->items(CKpPrimitiveItems::List::Shown);
        f.route(M::MouseDown, mouseText(400, 300));
        f.route(M::MouseUp, mouseText(400, 300));
        const auto now = f.items()->items(CKpPrimitiveItems::List::Shown);
        // Stops the test if fewer items are there, because the unsigned size() - 2 below would
        // wrap around.
        ASSERT_EQ(now.size(), old.size() + 2);
        // Pasted items are appended, so the last two in the list are the new pair. Their joint box
        // is checked because the cascade moves the group as a whole.
        QRectF joint = boxOf(now[now.size() - 2]).united(boxOf(now.back()));
        EXPECT_EQ(joint.topLeft(), at);
        uint64_t id1 = 0, id2 = 0, src = 0;
        now.back()->get_NetID(&id1);
        now[now.size() - 2]->get_NetID(&id2);
        b->get_NetID(&src);
        // A copy needs a NetID of its own; sharing one with the source or with its neighbour would
        // make two items on the slide indistinguishable by ID.
        EXPECT_NE(id1, src);
        EXPECT_NE(id1, id2);
    }
    EXPECT_EQ(f.undoCount(), before + 2) << "one undoable paste per pen-up";
    EXPECT_EQ(f.moduleOf(0), 8u) << "the paste tool stays";
    // One undo takes back both items of the last paste.
    const qsizetype shown = f.items()->items(CKpPrimitiveItems::List::Shown).size();
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    // Two originals and two pastes of two make six items, and one undo leaves four.
    EXPECT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown).size(), shown - 2);
}

TEST(Clipboard, PasteToolWithoutClipboardDataDoesNothing) {
    ClipboardFixture f;
    // The tool can be chosen with an empty clipboard; the switch succeeds, and it is the lift that
    // finds nothing to paste.
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    // Lifting without a down pastes nothing either.
    kp::ComPtr<CKpModulePaste> paste = CKpModulePaste::create();
    paste->PutPresentation(f.ip());
    // S_FALSE says that nothing was done without calling it an error. The tool is driven directly
    // here, so no routing filters out the lone lift first.
    EXPECT_EQ(paste->PerformLButtonUp(0, 1, 1, 0, -0.5f), S_FALSE);
    f.route(M::MouseDown, mouseText(10, 10));
    f.route(M::MouseUp, mouseText(10, 10));
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 0);
}

struct BadClipboard {
    const char* name;
    QString text;
};

// Prints the name alone, which keeps the very long texts of the nested and huge cases out of the
// test output.
void PrintTo(const BadClipboard& b, std::ostream* os) { *os << b.name; }

class RefusedClipboard : public ::testing::TestWithParam<BadClipboard> {};

TEST_P(RefusedClipboard, PastesNothing) {
    ClipboardFixture f;
    // File references in the pasted text are judged against this folder, so it has to be set
    // before the paste.
    f.presentation->SetDataFolder(QStringLiteral("/lessons/doc"));
    // Writing to the clipboard does no checking and must succeed even for these texts. Refusal
    // happens on the way back in, at the lift.
    ASSERT_TRUE(kp::input::WriteRegisteredClipboardText(kp::input::kItemRangeFormat, GetParam().text));
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    f.route(M::MouseDown, mouseText(10, 10));
    f.route(M::MouseUp, mouseText(10, 10));
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 0) << GetParam().name;
    // CheckPastedText answers with a reason, and an empty string means accepted. Asking it
    // directly shows that the text itself is refused, not merely that the tool did nothing.
    EXPECT_FALSE(kp::input::CheckPastedText(GetParam().text, QStringLiteral("/lessons/doc")).isEmpty());
}

// Every opened element is closed again, so the text is well formed and its depth is the one thing
// left to refuse.
QString nested(int depth) {
    return QStringLiteral("<KpSelectionItemRange>") + QStringLiteral("<a>").repeated(depth) +
           QStringLiteral("</a>").repeated(depth) + QStringLiteral("</KpSelectionItemRange>");
}

// The huge case puts kMaxClipboardChars blanks between the root's tags, so the tags alone push it
// over the limit. The file cases leave the document folder in three ways, by climbing up, by a
// root path and by a drive letter, and each uses a different attribute, so a check of ImageFile
// alone would miss two of them.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedClipboard,
    ::testing::Values(
        BadClipboard{"malformed", QStringLiteral("<KpSelectionItemRange><KpProbeItem>")},
        BadClipboard{"other root", QStringLiteral("<Slide><KpProbeItem/></Slide>")},
        BadClipboard{"not XML", QStringLiteral("hello")},
        BadClipboard{"deeply nested", nested(5000)},
        BadClipboard{"huge", QStringLiteral("<KpSelectionItemRange>") + QString(kp::input::kMaxClipboardChars, u' ') +
                                 QStringLiteral("</KpSelectionItemRange>")},
        BadClipboard{"file above the document",
                     QStringLiteral("<KpSelectionItemRange><KpProbeItem ImageFile=\"../../etc/passwd\"/></KpSelectionItemRange>")},
        BadClipboard{"absolute file", QStringLiteral("<KpSelectionItemRange><KpProbeItem FilePath=\"/etc/passwd\"/></KpSelectionItemRange>")},
        BadClipboard{"drive letter", QStringLiteral("<KpSelectionItemRange><KpProbeItem MediaFile=\"C:\\x\\y.png\"/></KpSelectionItemRange>")},
        BadClipboard{"entities", QStringLiteral("<!DOCTYPE r [<!ENTITY e \"x\">]><KpSelectionItemRange>&e;</KpSelectionItemRange>")}));

TEST(Clipboard, FilesInsideTheDocumentFolderAreAccepted) {
    const QString folder = QStringLiteral("/lessons/doc");
    // Accepted are a relative path, an absolute one that stays inside the folder, a backslash as
    // separator, and an empty value, which names no file at all.
    for (const char* path : {"pictures/a.png", "/lessons/doc/pictures/a.png", "pictures\\b.png", ""}) {
        const QString text = QStringLiteral("<KpSelectionItemRange><KpProbeItem ImageFile=\"%1\"/></KpSelectionItemRange>")
                                 .arg(QString::fromLatin1(path));
        EXPECT_TRUE(kp::input::CheckPastedText(text, folder).isEmpty()) << path;
    }
    // The folder /lessons/docx begins with the same characters as /lessons/doc, so a bare prefix
    // comparison would let it through. The match has to end at a separator.
    EXPECT_FALSE(kp::input::CheckPastedText(
                     QStringLiteral("<KpSelectionItemRange><KpProbeItem ImageFile=\"/lessons/docx/a.png\"/></KpSelectionItemRange>"),
                     folder)
                     .isEmpty());
}

TEST(PanTool, MovesTheSlidesItemsWithThePen) {
    InputFixture f;
    auto a = f.addProbe(10, 10), b = f.addProbe(100, 40);
    ASSERT_EQ(f.modules->ProcessSwitchModule(16, 1, KpVariant(), 0), S_OK);
    f.route(M::MouseDown, mouseText(200, 200));
    // Seven moves of (5, 2) add up to (35, 14), which takes the first probe from (10, 10) to (45,
    // 24). Both probes move by the same amount although the press is on neither.
    for (int i = 1; i <= 7; ++i) f.route(M::MouseMove, mouseText(200 + 5 * i, 200 + 2 * i));
    f.route(M::MouseUp, mouseText(235, 214));
    EXPECT_EQ(boxOf(a.get()).topLeft(), QPointF(45, 24));
    EXPECT_EQ(boxOf(b.get()).topLeft(), QPointF(135, 54));
    // The cast is unchecked and relies on the asserted switch above having put the pan tool on pen
    // 0.
    auto* pan = static_cast<CKpModuleTransformer*>(f.modules->pen(0)->module.get());
    // One entry per move; the lift at the last point adds none.
    EXPECT_EQ(pan->moves().size(), 7u);

    DocumentFixture empty; // no slide: nothing to pan
    kp::ComPtr<CKpModuleTransformer> lone = CKpModuleTransformer::create();
    lone->PutPresentation(empty.ip());
    EXPECT_EQ(lone->PerformLButtonDown(0, 1, 1, 0, -0.5f), S_FALSE);
    EXPECT_EQ(lone->PerformDrag(0, 2, 2, 0, -0.5f), S_FALSE);
}

} // namespace

namespace {

TEST(Clipboard, ACopiedQuestionIsNotPastedAsItems) {
    ClipboardFixture f;
    const QString text = QStringLiteral("<KpSelectionItemRange><KpQuestion NetID=\"5\"/><KpProbeItem/></KpSelectionItemRange>");
    const qsizetype before = f.undoCount();
    // The slide list's question manager places the question alone, as one step.
    EXPECT_EQ(kp::input::PasteItemRange(f.presentation.get(), text, 10, 10), S_OK);
    ASSERT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 1);
    QString type;
    f.items()->items(CKpPrimitiveItems::List::Shown)[0]->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpQuestion"));
    EXPECT_EQ(f.undoCount(), before + 1);
    // Without a manager nothing is pasted.
    f.slides()->SetQuestionManager(nullptr);
    // With the manager gone the answer is S_FALSE and the count stays at one, so the paste does
    // not fall back to placing the probe alone.
    EXPECT_EQ(kp::input::PasteItemRange(f.presentation.get(), text, 10, 10), S_FALSE);
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 1);
    // A plain item range still pastes through the presentation's own routing.
    ASSERT_TRUE(kp::input::WriteRegisteredClipboardText(
        kp::input::kItemRangeFormat, kp::input::ItemRangeText({f.addProbe(5, 5).get()})));
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    EXPECT_EQ(f.presentation->MessageRouting(M::MouseDown, mouseText(1, 1)), S_OK);
    EXPECT_EQ(f.presentation->MessageRouting(M::MouseUp, mouseText(1, 1)), S_OK);
    // Three items are the question, the probe that addProbe put on the slide to make the text, and
    // its pasted copy.
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 3);
}

} // namespace

namespace {

TEST(Selection, PenStatePaintsTheHandlesOfEverySelection) {
    InputFixture f;
    auto item = f.addProbe(100, 80);
    // Pen 2 holds the item while pen 0 is the current pen, so the handles must be painted for
    // other pens' selections too.
    ASSERT_EQ(f.modules->pen(2)->selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    f.modules->PaintPenState(&painter, QRectF(0, 0, 300, 200));
    // Painting is finished before the image is saved and its pixels are read.
    painter.end();
    // The picture is saved for viewing only if the variable names a folder; the checks do not
    // depend on it.
    if (const QByteArray out = qgetenv("KP_TEST_PICTURES"); !out.isEmpty())
        canvas.save(QString::fromLocal8Bit(out) + QStringLiteral("/pen-state.png"));
    // The item spans (100, 80)-(120, 90): handles sit 12 pixels beyond its corners.
    for (QPoint handle : {QPoint(132, 102), QPoint(132, 68), QPoint(88, 68), QPoint(88, 102)})
        EXPECT_NE(canvas.pixelColor(handle), QColor(Qt::white)) << handle.x() << "," << handle.y();
    EXPECT_EQ(canvas.pixelColor(200, 150), QColor(Qt::white));

    // Outside the clip nothing is drawn.
    QImage other(300, 200, QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::white);
    QPainter second(&other);
    // The clip covers (200, 150) to (250, 190), well away from the handle at (132, 102) that was
    // painted in the first image.
    f.modules->PaintPenState(&second, QRectF(200, 150, 50, 40));
    second.end();
    EXPECT_EQ(other.pixelColor(132, 102), QColor(Qt::white));
}

TEST(ModuleListTwoBoards, ThePartnerPenFollowsOntoTheSelectionTool) {
    InputFixture f;
    f.presentation->SetBuildOption(QStringLiteral("BO_Twinpane"), true);
    // The request is ignored while the two-board option is on, which is why the option has to be
    // set first.
    f.modules->SetPensSame(VARIANT_TRUE); // stays off with two boards
    EXPECT_FALSE(f.modules->pensSame());
    ASSERT_EQ(f.modules->ProcessSwitchModule(10, 0, KpVariant(), 0), S_OK);
    // Switching pen 0 leaves the partner where it was. The tools of pens 0 and 1 go from 10 and 1,
    // through 6 and 1 after the first press, to 6 and 6 after the second.
    EXPECT_EQ(f.moduleOf(1), 1u);
    f.route(M::MouseDown, mouseText(5, 5));
    f.route(M::MouseUp, mouseText(5, 5));
    // The picture tool is used once; no partner follows a non-selection tool.
    EXPECT_EQ(f.moduleOf(0), 6u);
    EXPECT_EQ(f.moduleOf(1), 1u);
    f.route(M::MouseDown, mouseText(400, 400));
    f.route(M::MouseUp, mouseText(400, 400));
    // The partner changes with a press made while pen 0 already has the selection tool, not at the
    // moment when pen 0 falls back to it.
    EXPECT_EQ(f.moduleOf(1), 6u);
}

} // namespace

namespace {

// Gestures on the frame's handles, driven as the routing drives them.
TEST(Selection, ScaleAndRotateHandlesTransformTheItems) {
    InputFixture f;
    auto item = f.addProbe(100, 100); // 20 x 10
    CKpSelection& s = *f.modules->pen(0)->selection;
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    // Scale handle P1 (132, 122), left-top handle P3 (88, 88): dragging P1 to
    // (176, 156) doubles the distance from P3 in both directions.
    ASSERT_EQ(s.PenDown(132, 122), CKpSelection::ScaleMode);
    EXPECT_EQ(s.ClearItems(), E_FAIL) << "not while a gesture runs";
    s.PenMove(154, 139);
    // The move before it already reached a factor of 1.5, and the result is still 2: the factor is
    // measured from the press and not multiplied from step to step.
    s.PenUp(176, 156);
    EXPECT_NEAR(s.scale().x(), 2.0, 1e-4);
    EXPECT_NEAR(s.scale().y(), 2.0, 1e-4);
    QRectF box = boxOf(item.get());
    // P3 stays fixed at (88, 88). The item began 12 away from it, so its corner ends 24 away, at
    // (112, 112).
    EXPECT_NEAR(box.left(), 88 + 2 * 12, 0.01);
    EXPECT_NEAR(box.top(), 88 + 2 * 12, 0.01);
    EXPECT_NEAR(box.width(), 40, 0.01);
    EXPECT_NEAR(box.height(), 20, 0.01);
    EXPECT_EQ(s.mode(), CKpSelection::Idle);
    // One move and one lift leave one entry each.
    EXPECT_EQ(s.transformHistory().size(), 2u);

    // A quarter turn about the frame centre.
    s.ClearItems();
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    const QPointF centre = s.rotateCentre();
    // Handle 1 starts a rotation, while handle 0 starts scaling. Its place is read after the item
    // was scaled and added again, so it fits the new size.
    const QPointF rotate = s.handlePoints()[1];
    ASSERT_EQ(s.PenDown(float(rotate.x()), float(rotate.y())), CKpSelection::RotateMode);
    // The pen goes from the rotate handle's direction a quarter turn on.
    const QPointF arm = rotate - centre;
    // Turning (x, y) into (-y, x) is a quarter turn, clockwise on screen because y grows
    // downwards. The pen goes there in one step, without a move in between.
    s.PenUp(float(centre.x() - arm.y()), float(centre.y() + arm.x()));
    // fmod keeps the sign of its first argument, so two full turns are added first. An angle of
    // -3/2 pi then counts as pi/2, the same quarter turn.
    EXPECT_NEAR(std::fmod(s.angle() + 4 * M_PI, 2 * M_PI), M_PI / 2, 1e-3);
    box = boxOf(item.get());
    // A quarter turn swaps width and height and leaves the centre in place, so a turn about any
    // other point would fail the centre checks below.
    EXPECT_NEAR(box.width(), 20, 0.05) << "a 40 x 20 item turned a quarter";
    EXPECT_NEAR(box.height(), 40, 0.05);
    EXPECT_NEAR(box.center().x(), centre.x(), 0.05);
    EXPECT_NEAR(box.center().y(), centre.y(), 0.05);
}

} // namespace
