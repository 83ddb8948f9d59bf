// The pen list settings dialog in pen-tube and single-pen mode over the
// real pen list panel and pages: adding, deleting and moving pens, the kind
// of the selected pen following the tab, Cancel and Escape giving back the
// tube, Restore, the kept layout, and the pen panels drawing anchor and
// arrow caps as such.
#include "frame/young/dialogs/PenKinds.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpPenListPanel.h"
#include "platform/flash/panels/KpPenPreviewPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "support/KpTestApp.h"
#include "tests/frame/young/PenDialogsFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace kp::young;
using kp::frame::KpPen;
using kp::frame::KpPenTube;

namespace {

// Flattens a tube to its type strings in slot order, so one comparison checks the count, the kinds
// and the order of the pens together. An empty tube gives an empty list.
QStringList typesOf(const KpPenTube& tube) {
    QStringList types;
    for (int i = 0; i < tube.count(); ++i) types << tube.GetPen(i)->GetType();
    return types;
}

// Takes the first argument of each recorded penListCalled, the name of the call, in sending order.
// Comparing the whole list also shows that no further call went out. The second argument, the text
// sent along, is read from the spy directly where a test needs it.
QStringList names(const QSignalSpy& spy) {
    QStringList n;
    for (const QList<QVariant>& call : spy) n << call.at(0).toString();
    return n;
}

// Anna's tube holds a smooth, a laser and a texture pen at indexes 0, 1 and 2, and the Restore
// user's tube a single brush. Dialogs built without a pen work on the current user's tube, so the
// tests look at Anna's tube directly to see what a dialog did. Googletest builds a new fixture for
// each test, so edits do not carry over.
class PenListDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout memory is static and outlives dialogs and fixtures. Without this call the
        // single-pen test, which expects its own first dialog to do the recording, would depend on
        // which tests ran before it.
        CPenPropertySetting::ForgetLayout();
        tube().AddPen(kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 5, 0xFFFF0000));
        tube().AddPen(kptest::makePen(u"ID_ITEM_STROKE_LASER"_qs, 9, 0xFF00FF00));
        tube().AddPen(kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 12, 0xFF0000FF));
        // makePen leaves out width, colour and caps when a pen has no render property. Stopping
        // here keeps the test body from running on such pens and failing later in less obvious
        // places.
        ASSERT_NE(tube().GetPen(0)->renderProperty(), nullptr) << "the render-property module loads";
        // A brush is a kind that Anna's tube lacks, so after Restore a replaced tube cannot be
        // mistaken for the old one.
        env.restore->penTube.AddPen(kptest::makePen(u"ID_ITEM_STROKE_BRUSH"_qs, 20, 0xFF000000));
    }
    KpPenTube& tube() { return env.anna->penTube; }
    // Gives null when the dialog has no list, as in single-pen mode, or when the panel is of
    // another class. Tests assert on it before they use the rows.
    kp::flash::CKpPenListPanel* list(CPenPropertySetting& d) {
        return qobject_cast<kp::flash::CKpPenListPanel*>(d.penList());
    }

    // As a member it outlives the dialogs declared in the test bodies, so the builder and both
    // users are there until the last dialog is gone. Its destructor then clears the global builder
    // pointer.
    kptest::PenDialogEnvironment env;
};

TEST_F(PenListDialog, TubeModeStartsWithTheUsersPens) {
    CPenPropertySetting dialog;
    // The spy has to exist before OnInitDialog, because setPenList is sent during the start and a
    // later spy would miss it.
    QSignalSpy calls(&dialog, &CPenPropertySetting::penListCalled);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.mode(), 1);
    EXPECT_EQ(dialog.windowTitle(), u"Pen Tube"_qs);
    ASSERT_EQ(dialog.tabStrip()->count(), 5);
    QStringList captions;
    for (int i = 0; i < 5; ++i) captions << dialog.tabStrip()->tabText(i);
    EXPECT_EQ(captions, (QStringList{u"Smooth pen"_qs, u"Brush"_qs, u"Highlight Pen"_qs, u"Laser pen"_qs,
                                     u"Texture pen"_qs}));
    EXPECT_EQ(names(calls), QStringList{u"setPenList"_qs});
    EXPECT_EQ(calls.at(0).at(1).toString(), tube().ToString());
    ASSERT_NE(list(dialog), nullptr) << "the pen list panel opens in the dialog";
    EXPECT_EQ(list(dialog)->pens().size(), 3);
    // A tube with pens still starts without a selection; -1 stands for none.
    EXPECT_EQ(dialog.selected(), -1);
    // The backup is taken at the start, before any edit. It is what Cancel and Escape put back.
    EXPECT_EQ(dialog.backupTube().ToString(), tube().ToString());
}

TEST_F(PenListDialog, MovingAtTheEndsAndDeletingTheLastPen) {
    CPenPropertySetting dialog;
    // This test clicks with the mouse and so needs a dialog that is shown and laid out. Showing it
    // also runs the start that other tests trigger through OnInitDialog, as the list exists right
    // afterwards.
    dialog.show();
    ASSERT_NE(list(dialog), nullptr);
    // Until the layout has settled, the row at index 2 could lie outside the panel and a click on
    // its centre would miss. The list must be taller than three rows before the first pick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list(dialog)->height() > 3 * list(dialog)->rowHeight(); }, 5000));
    // The teacher picks a pen in the list.
    const auto pick = [&](int i) { QTest::mouseClick(list(dialog), Qt::LeftButton, {}, list(dialog)->rowRect(i).center()); };
    // Made after the start, so the initial setPenList is not among the calls.
    QSignalSpy calls(&dialog, &CPenPropertySetting::penListCalled);
    // Button 14757 deletes, 14758 moves the selected pen up and 14759 moves it down.
    dialog.button(14757)->click();
    EXPECT_EQ(tube().count(), 3) << "Delete without a selection does nothing";
    pick(0);
    EXPECT_EQ(dialog.selected(), 0);
    dialog.button(14758)->click();
    pick(2);
    EXPECT_EQ(dialog.selected(), 2);
    dialog.button(14759)->click();
    // The pen at index 0 cannot go up and the one at index 2 cannot go down. Neither attempt sends
    // anything to the list, and neither do the two picks.
    EXPECT_TRUE(calls.isEmpty()) << names(calls).join(u',').toStdString();
    EXPECT_EQ(typesOf(tube()), (QStringList{u"ID_ITEM_STROKE_SMOOTH"_qs, u"ID_ITEM_STROKE_LASER"_qs,
                                            u"ID_ITEM_STROKE_TEXTURE"_qs}));
    // Pen 2 is still selected. Moving it up swaps it with the laser pen, giving smooth, texture,
    // laser, and the selection follows the pen from 2 to 1.
    dialog.button(14758)->click();
    EXPECT_EQ(dialog.selected(), 1);
    EXPECT_EQ(typesOf(tube()).at(1), u"ID_ITEM_STROKE_TEXTURE"_qs);
    EXPECT_EQ(names(calls), QStringList{u"onUpMovePen"_qs});
    EXPECT_EQ(list(dialog)->pens().at(1).kind, u"ID_ITEM_STROKE_TEXTURE"_qs) << "the panel moved it too";

    // Down to one pen, then none.
    dialog.OnDeletePen();
    dialog.OnDeletePen();
    // Two deletions in a row take three pens to one. The second works without a new pick, so a
    // deletion must leave a neighbour selected while pens remain. With one pen left that can only
    // be index 0.
    EXPECT_EQ(tube().count(), 1);
    EXPECT_EQ(dialog.selected(), 0);
    dialog.OnDeletePen();
    EXPECT_EQ(tube().count(), 0);
    // Once the last pen is gone, the dialog and the panel must both fall back to -1, or the next
    // command would index an empty tube.
    EXPECT_EQ(dialog.selected(), -1);
    EXPECT_TRUE(list(dialog)->pens().isEmpty());
    EXPECT_EQ(list(dialog)->selected(), -1);
    // On an empty tube the three commands must return without touching a pen and without sending a
    // call.
    calls.clear();
    dialog.OnDeletePen();
    dialog.OnMovePenUp();
    dialog.OnMovePenDown();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PenListDialog, AddCopiesTheCurrentPen) {
    CPenPropertySetting dialog;
    // The type "x" is no pen kind. The kind of the added pen therefore has to come from the module
    // number that the source reports, not from this pen's type.
    auto current = kptest::makePen(u"x"_qs, 17, 0xFF123456, 20, 18, 2);
    // The dialog asks this callback for the current pen: it fills in the property and the module
    // and returns true, or returns false when there is no current pen. The lambda holds "current"
    // by reference, so that pen must stay alive while the dialog may still ask.
    dialog.currentPenSource = [&](kp::ComPtr<IKpRenderProperty>* property, uint32_t* module) {
        *property = kp::ComPtr<IKpRenderProperty>(current->renderProperty());
        *module = 5;
        return true;
    };
    ASSERT_TRUE(dialog.OnInitDialog());
    QSignalSpy calls(&dialog, &CPenPropertySetting::penListCalled);
    dialog.OnAddPen();
    ASSERT_EQ(tube().count(), 4);
    KpPen* added = tube().GetPen(3);
    // Module 5 maps to the highlighter kind. The new pen goes to the end of the tube, at index 3.
    EXPECT_EQ(added->GetType(), u"ID_ITEM_STROKE_FLUORESCENT"_qs);
    EXPECT_EQ(added->GetRenderPropertyText(), current->GetRenderPropertyText());
    // Equal text with a different property object means the values were copied. If the object were
    // shared, editing the tube's pen would change the current pen too.
    EXPECT_NE(added->renderProperty(), current->renderProperty()) << "a copy";
    ASSERT_EQ(names(calls), QStringList{u"onAddPen"_qs});
    // A call about one pen carries ";" and then that pen's text, while setPenList carries the text
    // of the whole tube. onUpdatePen uses the same form.
    EXPECT_EQ(calls.at(0).at(1).toString(), u';' + added->ToString());
    EXPECT_EQ(list(dialog)->pens().size(), 4);
    // Adding does not select the new pen.
    EXPECT_EQ(dialog.selected(), -1);

    // An unknown module gives a smooth pen; no current pen adds nothing.
    dialog.currentPenSource = [&](kp::ComPtr<IKpRenderProperty>* property, uint32_t* module) {
        *property = kp::ComPtr<IKpRenderProperty>(current->renderProperty());
        *module = 77;
        return true;
    };
    dialog.OnAddPen();
    EXPECT_EQ(tube().GetPen(4)->GetType(), u"ID_ITEM_STROKE_SMOOTH"_qs);
    // When the source returns false, the count stays at 5: the three first pens, the highlighter
    // and the smooth pen.
    dialog.currentPenSource = [](kp::ComPtr<IKpRenderProperty>*, uint32_t*) { return false; };
    dialog.OnAddPen();
    EXPECT_EQ(tube().count(), 5);
}

TEST_F(PenListDialog, TheTabGivesTheSelectedPenItsKind) {
    CPenPropertySetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    QSignalSpy calls(&dialog, &CPenPropertySetting::penListCalled);
    // The argument is the index as text. Pages are addressed by kind, a single bit: 1 smooth, 2
    // brush, 8 laser, 16 texture.
    dialog.OnPenListCommand(u"onSelectPen"_qs, u"1"_qs);
    EXPECT_EQ(dialog.currentPage(), dialog.page(8)) << "the laser pen shows on the laser page";
    // Selecting a pen switches the tab from code. That switch must not take the path by which a
    // tab change gives the pen a new kind, or merely looking at a pen would send an update.
    EXPECT_TRUE(calls.isEmpty()) << "selecting changes no pen";
    dialog.OnPenListCommand(u"onSelectPen"_qs, u"0"_qs);
    EXPECT_EQ(dialog.currentPage(), dialog.page(1));
    // This stands for the user's click on another tab: with pen 0 selected, the smooth pen becomes
    // a brush.
    dialog.tabStrip()->setCurrentWidget(dialog.page(2));
    KpPen* pen = tube().GetPen(0);
    EXPECT_EQ(pen->GetType(), u"ID_ITEM_STROKE_BRUSH"_qs);
    // The pen keeps its identity. Only its type changes, and the new page takes over the same
    // object with its width 5.
    EXPECT_EQ(dialog.page(2)->pen(), pen);
    EXPECT_EQ(dialog.page(2)->width(), 5);
    // The pen was made with ARGB 0xFFFF0000, which is red. The page holds a COLORREF, where red is
    // the low byte, so the same red reads 0x0000FF.
    EXPECT_EQ(dialog.page(2)->colour(), 0x0000FFu);
    // Only the last call is checked, so several updates on one tab change are allowed as long as
    // the final one carries the pen's present state.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().at(0).toString(), u"onUpdatePen"_qs);
    EXPECT_EQ(calls.last().at(1).toString(), u';' + pen->ToString());
    EXPECT_EQ(list(dialog)->pens().at(0).kind, u"ID_ITEM_STROKE_BRUSH"_qs);
    // Message 10438 with 1 does the same; other values nothing.
    dialog.tabStrip()->blockSignals(true);
    // With the strip's signals blocked, the tab moves to the texture page without the dialog
    // hearing of it. Any change of kind after this can come only from the message.
    dialog.tabStrip()->setCurrentWidget(dialog.page(16));
    dialog.tabStrip()->blockSignals(false);
    EXPECT_EQ(dialog.SendMessage(10438, 2, 0), 0);
    EXPECT_EQ(pen->GetType(), u"ID_ITEM_STROKE_BRUSH"_qs);
    dialog.SendMessage(10438, 1, 0);
    EXPECT_EQ(pen->GetType(), u"ID_ITEM_STROKE_TEXTURE"_qs);
    // A page's change goes to the list as well.
    calls.clear();
    // Selecting already showed that a page can be filled quietly; an edit on the page, by
    // contrast, must send exactly one update. The panel reads the new width 25 back from the pen
    // text in that call.
    dialog.page(16)->OnThick();
    ASSERT_EQ(names(calls), QStringList{u"onUpdatePen"_qs});
    EXPECT_EQ(list(dialog)->pens().at(0).width, 25.0);
}

TEST_F(PenListDialog, CancelAndEscapeGiveTheTubeBack) {
    // The tube's whole text is the reference for both rounds. The second round starts from what
    // the first one gave back, so an incomplete return would also show there.
    const QString start = tube().ToString();
    for (const bool escape : {false, true}) {
        CPenPropertySetting dialog;
        auto current = kptest::makePen(u"x"_qs, 3, 0xFF000000);
        dialog.currentPenSource = [&](kp::ComPtr<IKpRenderProperty>* property, uint32_t* module) {
            *property = kp::ComPtr<IKpRenderProperty>(current->renderProperty());
            *module = 1;
            return true;
        };
        dialog.show();
        // The edits cover an added pen, a changed width and a deleted pen. The pen that is widened
        // is also the one deleted, so the backup must hold its old width on its own and not share
        // the pen's property.
        dialog.OnAddPen();
        dialog.OnPenListCommand(u"onSelectPen"_qs, u"0"_qs);
        dialog.page(1)->OnThick();
        dialog.OnDeletePen();
        // Makes sure the edits did change the tube; otherwise giving it back would prove nothing.
        ASSERT_NE(tube().ToString(), start);
        if (escape) {
            CPenProperty* page = dialog.currentPage();
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(dialog.isVisible());
            // The key goes to the page and not to the dialog, since the focus usually lies inside
            // a page. Escape has to find its way from there to the dialog's reject.
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            dialog.button(2)->click();
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible()) << (escape ? "Escape" : "Cancel");
        EXPECT_EQ(typesOf(tube()).join(u','), start.isEmpty() ? QString() : typesOf(tube()).join(u','));
        EXPECT_EQ(tube().ToString().toStdString(), start.toStdString()) << (escape ? "Escape" : "Cancel");
    }
    // OK keeps the changes.
    CPenPropertySetting dialog;
    dialog.show();
    dialog.OnPenListCommand(u"onSelectPen"_qs, u"2"_qs);
    dialog.OnDeletePen();
    // Button 1 is OK and button 2 is Cancel. After OK the deletion of pen 2 stays, leaving two of
    // the three pens.
    dialog.button(1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(tube().count(), 2);
}

TEST_F(PenListDialog, RestoreTakesTheRestoreUsersTube) {
    CPenPropertySetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    QSignalSpy calls(&dialog, &CPenPropertySetting::penListCalled);
    dialog.OnRestorePens();
    EXPECT_EQ(typesOf(tube()), QStringList{u"ID_ITEM_STROKE_BRUSH"_qs});
    // The restored pens must have render properties of their own, since the user goes on to edit
    // them.
    EXPECT_NE(tube().GetPen(0)->renderProperty(), env.restore->penTube.GetPen(0)->renderProperty());
    // Unlike at the start, Restore selects the first pen, and so the dialog turns to the brush
    // page.
    EXPECT_EQ(dialog.selected(), 0);
    EXPECT_EQ(dialog.currentPage(), dialog.page(2));
    // The tube is replaced as a whole, so the list gets one setPenList and no calls for single
    // pens.
    ASSERT_EQ(names(calls), QStringList{u"setPenList"_qs});
    EXPECT_EQ(list(dialog)->pens().size(), 1);
    // Changing the restored pens leaves the Restore user's alone.
    dialog.page(2)->OnMedium();
    float width = 0;
    env.restore->penTube.GetPen(0)->renderProperty()->GetWidth(&width);
    EXPECT_EQ(width, 20.f);
}

// Passing a pen to the constructor puts the dialog in single-pen mode, with no list. The test owns
// the pens and the dialog edits them through the pointer, so each pen is declared before its
// dialog.
TEST_F(PenListDialog, SinglePenModeAndTheKeptLayout) {
    auto odd = kptest::makePen(u"ID_KP_FILE_NEW"_qs, 3, 0xFF000000);
    CPenPropertySetting first(odd.get());
    // The two dialogs are moved to different places, so an unchanged kept.window later on proves
    // that the second start recorded nothing.
    first.move(40, 30);
    ASSERT_TRUE(first.OnInitDialog());
    EXPECT_EQ(first.kinds(), 0u);
    EXPECT_EQ(first.tabStrip()->count(), 0) << "a type that is no kind shows no page";
    EXPECT_EQ(first.penList(), nullptr);
    EXPECT_FALSE(first.penListShown());
    EXPECT_EQ(first.windowTitle(), u"Pen Attributes"_qs);
    const CPenPropertySetting::LayoutMemory kept = CPenPropertySetting::layoutMemory();
    ASSERT_TRUE(kept.recorded);
    // The memory holds the full layout with the list. Hiding the list frees the distance between
    // the left edges of the two groups. With edges at 10 and 210, d is 200: the window gets 200
    // narrower and the attributes group slides 200 to the left, to where the list began.
    const int d = kept.attributesGroup.left() - kept.listGroup.left();
    EXPECT_EQ(first.width(), kept.window.width() - d);
    EXPECT_EQ(first.attributesGroup()->geometry(), kept.attributesGroup.translated(-d, 0));
    // The dialog is not shown in this test, so isVisible would be false for every child. isHidden
    // is true only for a child that was hidden on purpose.
    EXPECT_TRUE(first.listGroup()->isHidden());

    auto brush = kptest::makePen(u"ID_ITEM_STROKE_BRUSH"_qs, 8, 0xFF00FF00);
    CPenPropertySetting second(brush.get());
    // A second dialog made larger before it starts keeps the first one's layout.
    second.resize(900, 700);
    second.move(300, 200);
    ASSERT_TRUE(second.OnInitDialog());
    EXPECT_EQ(CPenPropertySetting::layoutMemory().window, kept.window) << "recorded once per process";
    EXPECT_EQ(second.size(), first.size());
    ASSERT_EQ(second.tabStrip()->count(), 1);
    EXPECT_EQ(second.currentPage(), second.page(2));
    EXPECT_EQ(second.page(2)->pen(), brush.get());
    second.page(2)->OnThick();
    float width = 0;
    brush->renderProperty()->GetWidth(&width);
    EXPECT_EQ(width, 25.f) << "the pen is edited in place";
    QSignalSpy calls(&second, &CPenPropertySetting::penListCalled);
    second.page(2)->OnThin();
    EXPECT_TRUE(calls.isEmpty()) << "no pen list in single-pen mode";

    // The cast gives the null its type, so the constructor taking a pen is meant. A null pen shows
    // the page of kind 1, while a pen of an unknown type shows none.
    CPenPropertySetting none(static_cast<KpPen*>(nullptr));
    ASSERT_TRUE(none.OnInitDialog());
    EXPECT_EQ(none.kinds(), 1u);
    EXPECT_EQ(none.tabStrip()->count(), 1);
}

TEST_F(PenListDialog, BadSelectionsAndLongTubes) {
    CPenPropertySetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    // A selection is made first, so that input which is ignored can be told from input which
    // clears the selection.
    dialog.OnPenListCommand(u"onSelectPen"_qs, u"1"_qs);
    const QString before = tube().ToString();
    // Text that is no whole number is ignored and the selection stays at 1. A number outside the
    // tube, in the next loop, clears it.
    for (const QString& bad : {u"abc"_qs, u""_qs, u"1x"_qs}) {
        dialog.OnPenListCommand(u"onSelectPen"_qs, bad);
        EXPECT_EQ(dialog.selected(), 1) << bad.toStdString();
    }
    for (const QString& outside : {u"-1"_qs, u"99999"_qs}) {
        dialog.OnPenListCommand(u"onSelectPen"_qs, outside);
        EXPECT_EQ(dialog.selected(), -1) << outside.toStdString();
        // The page must let go of its pen as well, or its controls would go on changing a pen that
        // is no longer selected.
        EXPECT_EQ(dialog.currentPage()->pen(), nullptr);
    }
    EXPECT_EQ(tube().ToString(), before);
    // With the selection cleared, neither command may change the tube.
    dialog.OnMovePenDown();
    dialog.OnDeletePen();
    EXPECT_EQ(tube().ToString(), before);

    // Texture paths with "|" and ";" travel whole through the tube text.
    KpPenTube odd;
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 6, 0xFF000000);
    // The path holds both characters that have a meaning in the list text: "|" ends a pen and ";"
    // stands before one. Splitting at every such character would tear this pen apart.
    pen->renderProperty()->SetDrawTexture(u"/tmp/a|b;c/x.bmp"_qs);
    odd.AddPen(std::move(pen));
    // A plain pen follows, to show that reading picks up at the right place after the odd path.
    odd.AddPen(kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 4, 0xFF000000));
    // CopyFrom replaces Anna's three pens with these two. The 195 laser pens added next make 197,
    // so the last index is 196.
    tube().CopyFrom(&odd);
    for (int i = 0; i < 195; ++i) tube().AddPen(kptest::makePen(u"ID_ITEM_STROKE_LASER"_qs, i % 30, 0xFF00FF00));
    CPenPropertySetting many;
    ASSERT_TRUE(many.OnInitDialog());
    ASSERT_EQ(list(many)->pens().size(), 197);
    EXPECT_EQ(list(many)->pens().at(0).texture, u"/tmp/a|b;c/x.bmp"_qs);
    EXPECT_EQ(list(many)->pens().at(1).kind, u"ID_ITEM_STROKE_SMOOTH"_qs);
    many.OnPenListCommand(u"onSelectPen"_qs, u"196"_qs);
    EXPECT_EQ(many.selected(), 196);
    // Index 196 is the end of the tube, so moving down changes nothing, while moving up still
    // works and takes the selection to 195.
    many.OnMovePenDown();
    EXPECT_EQ(many.selected(), 196);
    many.OnMovePenUp();
    EXPECT_EQ(many.selected(), 195);
}

// ---------------------------------------------------------------- caps by pixels

// Pixels of the colour within the radius of a point.
int inked(const QImage& image, QPointF at, double radius, QColor colour) {
    int n = 0;
    // The loops cover a square with both borders included, and the bounds are truncated to whole
    // pixels. Around x = 100.5 with radius 12 they run from 88 to 112, which is 25 columns.
    for (int y = int(at.y() - radius); y <= int(at.y() + radius); ++y)
        for (int x = int(at.x() - radius); x <= int(at.x() + radius); ++x) {
            // Near an edge the square can reach beyond the image, where pixelColor has no valid
            // pixel to give.
            if (!image.rect().contains(x, y)) continue;
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up, so slightly blended edge pixels
            // still count. Against (0, 0, 192), the pixel (20, 20, 200) differs by 48 and counts;
            // (30, 30, 210) differs by 78 and does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

// Width, colour and dash are fixed and only the caps vary, so a difference in ink between two such
// pens comes from their ends. The colour must match "ink" in the test below.
QString penText(int start, int end) {
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 10, 0xFF0000C0, start, end, 0);
    return pen->ToString();
}

TEST_F(PenListDialog, ArrowsAndAnchorsAreDrawnAtTheEnds) {
    // This test opens the movies directly, without a dialog or page, so it registers the panel
    // classes that the casts below expect.
    kp::flash::RegisterPenTubePanel();
    RegisterPenPanels();
    const QString folder = env.builder->interfaceFolder + u"Neutrality/"_qs;
    const QColor ink(0, 0, 0xC0);

    // The preview: both ends of the stroke.
    std::unique_ptr<kp::flash::CKpMoviePanel> panel(kp::flash::KpMovieHost::Open(folder + u"PenPreview.swf"_qs));
    auto* preview = qobject_cast<kp::flash::CKpPenPreviewPanel*>(panel.get());
    ASSERT_NE(preview, nullptr);
    preview->resize(240, 160);
    // Sends a pen with the same cap at both ends and counts the ink around the start and the end
    // point. grab renders the widget into an image, so the panel need not be on screen.
    const auto previewEnds = [&](int cap) {
        preview->CallFunction(kp::flash::FormatInvoke(u"onPreview"_qs, penText(cap, cap)));
        const QImage image = preview->grab().toImage();
        return std::pair{inked(image, preview->startPoint(), 12, ink), inked(image, preview->endPoint(), 12, ink)};
    };
    const auto round = previewEnds(2);
    const auto arrow = previewEnds(20);
    const auto anchor = previewEnds(18);
    // The plain cap is the yardstick for the others. If it left no ink, any stray pixel would pass
    // the comparisons that follow.
    EXPECT_GT(round.first, 0);
    // The product is taken before the integer division, so little is lost: from 101 plain pixels
    // the bound is 303 / 2 = 151.
    EXPECT_GT(anchor.first, round.first * 3 / 2) << "a round anchor is twice the pen across";
    EXPECT_GT(anchor.second, round.second * 3 / 2);
    EXPECT_NE(arrow.first, round.first);
    EXPECT_GT(arrow.second, round.second * 5 / 4) << "an arrow is wider than the line";

    // The pen tube: the top and bottom of each slot.
    std::unique_ptr<kp::flash::CKpMoviePanel> tubePanel(kp::flash::KpMovieHost::Open(folder + u"Pentube.swf"_qs));
    auto* tube = qobject_cast<kp::flash::CKpPenTubePanel*>(tubePanel.get());
    ASSERT_NE(tube, nullptr);
    tube->resize(620, 250);
    // Three pens in one text: slot 0 plain, slot 1 with arrows, slot 2 with anchors. Each pen is
    // ended by "|", and the last one must not produce a fourth, empty slot.
    tube->CallFunction(kp::flash::FormatInvoke(
        u"setPenList"_qs, penText(2, 2) + u'|' + penText(20, 20) + u'|' + penText(18, 18) + u'|'));
    ASSERT_EQ(tube->pens().size(), 3);
    const QImage image = tube->grab().toImage();
    // The centre lies 18 pixels inside the slot and the radius is 12, so rows 6 to 30 below the
    // slot's top are searched. bottomOf mirrors this at the other end.
    const auto topOf = [&](int i) {
        const QRect slot = tube->penRect(i);
        return inked(image, QPointF(slot.center().x(), slot.top() + 18), 12, ink);
    };
    const auto bottomOf = [&](int i) {
        const QRect slot = tube->penRect(i);
        return inked(image, QPointF(slot.center().x(), slot.bottom() - 18), 12, ink);
    };
    EXPECT_GT(topOf(0), 0);
    EXPECT_GT(topOf(1), topOf(0) * 5 / 4) << "arrow at the start";
    EXPECT_GT(bottomOf(1), bottomOf(0) * 5 / 4) << "arrow at the end";
    EXPECT_GT(topOf(2), topOf(0) * 3 / 2) << "anchor at the start";
    EXPECT_GT(bottomOf(2), bottomOf(0) * 3 / 2) << "anchor at the end";
}

} // namespace
