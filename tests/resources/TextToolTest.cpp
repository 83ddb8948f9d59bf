// The text tool as a teacher uses it on an offscreen canvas with the
// product's own module list (Stowery.so from the program folder): a click
// opens a box in edit, typing fills it, a click away ends the editing and
// tells the frame, a click into a box edits it with the caret at the tap.
// The module linked directly: presentation, pending box, commands, item
// building, and the frame's text information through a real main-frame event.
#include "../canvas/window/CanvasTestKit.h"
#include "canvas/export/KpExportFileDoc.h"
#include "frame/KpMainFrame.h"
#include "interfaces/IKpItemTextBox.h"
#include "platform/win/KpWindowMessages.h"
#include "platform/scrivane/SyntheticInk.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpSelection.h"
#include "resources/KpStoweryStrings.h"
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpHWRecogModule.h"
#include "resources/text/KpModuleText.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/TempRoot.h"

#include <QProcess>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace kptest;
using namespace kp::stowery;

namespace {

// A window standing for the frame's: the requests the tool posts to the
// presentation's root window.
struct FrameWindowProbe {
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> got;
    HWND hwnd = kp::win::CreateMessageWindow(QStringLiteral("TextToolProbe"), QString(),
                                             [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                 got.push_back({m, w, l});
                                                 return 0;
                                             });
    ~FrameWindowProbe() { kp::win::DestroyWindow(hwnd); }
    LONG number() const { return LONG(reinterpret_cast<uintptr_t>(hwnd) & 0x7FFFFFFFu); }
    int count(UINT message, WPARAM wParam, LPARAM lParam) {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        return int(std::count_if(got.begin(), got.end(), [&](const Message& m) {
            return m.message == message && m.wParam == wParam && m.lParam == lParam;
        }));
    }
};

struct TextCanvas {
    CanvasFixture f{RealPens{}, QSize(600, 400)};
    FrameWindowProbe frame;
    TextCanvas() {
        f.control->put_CanvasWnd(0x7E11);
        f.presentation()->put_RootWnd(frame.number());
        f.control->modules()->ProcessSwitchModule(kTextToolModule, 0, KpVariant(QString()), -1);
    }
    void click(QPoint p) {
        QTest::mouseClick(f.canvas, Qt::LeftButton, {}, p);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(); // the click into the text is posted
    }
    kp::ComPtr<IKpPrimitiveItem> item(int i) {
        kp::ComPtr<IKpPrimitiveItem> out;
        f.items()->Item(KpVariant(int32_t(i)), out.put());
        return out;
    }
    static StateType state(IKpPrimitiveItem* item) {
        StateType s = StateStatic;
        item->get_StateType(&s);
        return s;
    }
    static QString text(IKpPrimitiveItem* item) {
        QString s;
        kp::query<IKpItemTextBox>(item)->GetString(&s);
        return s;
    }
    QTextEdit* editor() { return f.canvas->findChild<QTextEdit*>(QStringLiteral("RICHEDIT50W")); }
    LONG selected() {
        kp::ComPtr<IKpSelection> s;
        f.control->modules()->get_Selection(-1, s.put());
        LONG n = -1;
        if (s) s->Count(&n);
        return n;
    }
};

TEST(TextTool, AClickOpensAFittedBoxInEditAndAClickAwayEndsItAndTellsTheFrame) {
    TextCanvas t;
    t.click(QPoint(100, 80));
    ASSERT_EQ(t.f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> box = t.item(0);
    QString type;
    box->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpTextBoard"));
    EXPECT_EQ(t.state(box.get()), StateEdit);
    EXPECT_EQ(t.selected(), 1);
    QTextEdit* edit = t.editor();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    // A box of the minimum size where the pen was, fitted to its empty text.
    EXPECT_EQ(edit->geometry().topLeft(), QPoint(100, 80));
    EXPECT_LT(edit->width(), 60);
    EXPECT_GE(t.frame.count(kWmTextToolBox, kTextRequest, reinterpret_cast<LPARAM>(box.get())), 1);

    QTest::keyClicks(edit, QStringLiteral("Hello"));
    // Keys the canvas gets while the box is edited (its pen routing takes
    // the focus after a tap) are the editor's.
    QTest::keyClicks(t.f.canvas, QStringLiteral(" board"));
    EXPECT_EQ(t.text(box.get()), QStringLiteral("Hello board"));
    EXPECT_GT(edit->width(), 60) << "the box grows with its text";

    t.click(QPoint(450, 300));
    EXPECT_EQ(t.f.itemCount(), 1u) << "the click that ends editing opens no box";
    EXPECT_NE(t.state(box.get()), StateEdit);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(t.frame.count(kWmTextEditEnded, kTextRequest, 0), 1);
    // The canvas shows the text the box paints itself.
    const QImage shown = t.f.picture();
    int dark = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 100; x < 260; ++x) dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 40);
    // The PDF export holds the text as text.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        kptest::TempRoot root;
        const QString pdf = root.file(QStringLiteral("text.pdf"));
        ASSERT_EQ(t.f.presentation()->exportDocument()->ExportPDF(pdf, 0, 0, KpVariant()), S_OK);
        QProcess reader;
        reader.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_TRUE(reader.readAllStandardOutput().contains("Hello board"));
    }

    // The creation was one command.
    EXPECT_EQ(t.f.presentation()->UndoCommand(), S_OK);
    EXPECT_EQ(t.f.itemCount(), 0u);
    EXPECT_EQ(t.f.presentation()->RedoCommand(), S_OK);
    EXPECT_EQ(t.f.itemCount(), 1u);
}

TEST(TextTool, AClickIntoABoxEditsItWithTheCaretAtTheTapAndOpensNoOther) {
    TextCanvas t;
    t.click(QPoint(100, 80));
    QTextEdit* edit = t.editor();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("Hello board"));
    t.click(QPoint(450, 300));
    kp::ComPtr<IKpPrimitiveItem> box = t.item(0);
    float x = 0, y = 0, w = 0, h = 0;
    box->GetBoundingBox(&x, &y, &w, &h);
    const struct {
        QPoint tap;
        int caret;
    } taps[] = {
        {QPoint(int(x + w) - 3, int(y + h / 2)), 11}, // behind the last letter
        {QPoint(int(x) + 2, int(y + h / 2)), 0},      // in front of the first
    };
    for (const auto& tap : taps) {
        t.click(tap.tap);
        EXPECT_EQ(t.f.itemCount(), 1u) << "the box made at the tap never reaches the slide";
        EXPECT_EQ(t.state(box.get()), StateEdit);
        ASSERT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->textCursor().position(), tap.caret);
        EXPECT_EQ(t.selected(), 1) << "a box of its own size joins the pen's selection";
        t.click(QPoint(450, 300));
        EXPECT_NE(t.state(box.get()), StateEdit);
    }
    EXPECT_EQ(t.text(box.get()), QStringLiteral("Hello board"));
}

TEST(TextTool, ADragOpensABoxOverTheDraggedWidth) {
    TextCanvas t;
    QTest::mousePress(t.f.canvas, Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseMove(t.f.canvas, QPoint(150, 70));
    QTest::mouseMove(t.f.canvas, QPoint(250, 90));
    QTest::mouseRelease(t.f.canvas, Qt::LeftButton, {}, QPoint(250, 90));
    ASSERT_EQ(t.f.itemCount(), 1u);
    EXPECT_EQ(t.state(t.item(0).get()), StateEdit);
    QTextEdit* edit = t.editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->geometry().left(), 50);
    EXPECT_EQ(edit->width(), 200);
}

// The dark pixels' bounds in the picture (none: a null rectangle).
QRect inkOf(const QImage& picture, const QRect& area) {
    QRect ink;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) ink = ink.united(QRect(x, y, 1, 1));
    return ink;
}

// On the page as the frame shows it by default (70 %) and zoomed in (150 %):
// what is typed shows in the editor as large as the page shows it when the
// editing ends; the box keeps its width, and a box edited again grows with
// what is added instead of wrapping it at its old width.
TEST(TextTool, OnAZoomedPageTypedTextKeepsItsSizeAndItsWidth) {
    const struct {
        double zoom;
        QString first, added;
    } cases[] = {
        {70, QStringLiteral("Plants need light"), QStringLiteral("!")},
        {70, QStringLiteral("abc"), QStringLiteral("d")},
        {150, QStringLiteral("Hello class"), QStringLiteral("es")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        TextCanvas t;
        t.f.canvas->resize(900, 700);
        t.f.canvas->setZoom(c.zoom);
        QCoreApplication::processEvents();
        const QTransform view = t.f.canvas->property("kpPageTransform").value<QTransform>();
        ASSERT_NEAR(view.m11(), c.zoom / 100, 1e-9);
        const QPoint tap(150, 150), away(800, 600);
        t.click(tap);
        ASSERT_EQ(t.f.itemCount(), 1u);
        QTextEdit* edit = t.editor();
        ASSERT_TRUE(edit && edit->isVisible());
        QTest::keyClicks(edit, c.first);
        QCoreApplication::processEvents();
        kp::ComPtr<IKpPrimitiveItem> box = t.item(0);
        const QRectF typing = boxOf(box.get());
        // The text where the box is shown (the selection's handles stand outside it), the caret left out.
        const QRect area = view.mapRect(typing).toAlignedRect().adjusted(-1, -1, 6, 1);
        edit->clearFocus();
        const QRect edited = inkOf(t.f.picture(), area);
        edit->setFocus();
        ASSERT_FALSE(edited.isNull()) << "the editor shows the text";
        // The editor stands over the box as the page shows it.
        const QRectF shownBox = view.mapRect(typing);
        EXPECT_NEAR(edit->x(), shownBox.x(), 1);
        EXPECT_NEAR(edit->y(), shownBox.y(), 1);
        EXPECT_NEAR(edit->width(), shownBox.width(), 2) << "page box " << typing.width();
        EXPECT_NEAR(edit->height(), shownBox.height(), 2);

        t.click(away);
        ASSERT_NE(t.state(box.get()), StateEdit);
        const QRect painted = inkOf(t.f.picture(), area);
        EXPECT_NEAR(painted.width(), edited.width(), 3) << "typed " << edited.width() << " px, shown " << painted.width();
        EXPECT_NEAR(painted.height(), edited.height(), 3);
        EXPECT_NEAR(painted.left(), edited.left(), 2);
        EXPECT_NEAR(painted.top(), edited.top(), 2);
        EXPECT_EQ(boxOf(box.get()).size(), typing.size()) << "the box keeps its size when the editing ends";

        // Edited again with a tap behind the last letter: what is added stays on the line.
        const QRectF ended = boxOf(box.get());
        t.click(view.map(QPointF(ended.right() - 3, ended.center().y())).toPoint());
        ASSERT_EQ(t.state(box.get()), StateEdit);
        ASSERT_EQ(t.f.itemCount(), 1u);
        QTest::keyClicks(edit, c.added);
        EXPECT_EQ(t.text(box.get()), c.first + c.added);
        void* object = nullptr;
        ASSERT_EQ(box->GetCOMObj(&object), S_OK);
        EXPECT_EQ(static_cast<CKpItemText*>(object)->EditControl().GetLineCount(), 1) << "no wrap at the old width";
        t.click(away);
        EXPECT_GT(boxOf(box.get()).width(), ended.width());
        EXPECT_EQ(boxOf(box.get()).height(), ended.height());
    }
}

// An edit of a box that is on the page is one step: undo takes the edit
// back (the box stays, as it was), redo does it again; the box's creation
// is the step before.
TEST(TextTool, AnEditOfABoxIsOneUndoStepAndTheBoxStays) {
    TextCanvas t;
    t.click(QPoint(100, 80));
    QTextEdit* edit = t.editor();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    t.click(QPoint(450, 300));
    kp::ComPtr<IKpPrimitiveItem> box = t.item(0);
    const QRectF first = boxOf(box.get());
    t.click(QPoint(int(first.right()) - 2, int(first.center().y())));
    ASSERT_EQ(t.state(box.get()), StateEdit);
    QTest::keyClicks(edit, QStringLiteral("d"));
    t.click(QPoint(450, 300));
    ASSERT_EQ(t.text(box.get()), QStringLiteral("abcd"));
    const QRectF second = boxOf(box.get());
    // A tap into the box and away again without typing is no step.
    t.click(QPoint(int(second.center().x()), int(second.center().y())));
    t.click(QPoint(450, 300));

    EXPECT_EQ(t.f.presentation()->UndoCommand(), S_OK);
    ASSERT_EQ(t.f.itemCount(), 1u) << "undo took the box, not the edit";
    EXPECT_EQ(t.text(box.get()), QStringLiteral("abc"));
    EXPECT_EQ(boxOf(box.get()), first);
    EXPECT_FALSE(edit->isVisible()) << "the box is not edited after the undo";
    EXPECT_EQ(t.state(box.get()), StateStatic);
    const QImage undone = t.f.picture();
    EXPECT_FALSE(inkOf(undone, first.toAlignedRect().adjusted(-2, -2, 2, 2)).isNull()) << "the slide shows the text";

    EXPECT_EQ(t.f.presentation()->RedoCommand(), S_OK);
    EXPECT_EQ(t.text(box.get()), QStringLiteral("abcd"));
    EXPECT_EQ(boxOf(box.get()), second);
    EXPECT_EQ(t.f.itemCount(), 1u);

    EXPECT_EQ(t.f.presentation()->UndoCommand(), S_OK);
    EXPECT_EQ(t.f.presentation()->UndoCommand(), S_OK);
    EXPECT_EQ(t.f.itemCount(), 0u) << "the step before the edit is the box's creation";
}

struct TextModule : ::testing::Test {
    void SetUp() override { widgetApp(); }
};

// Writes the strokes with the tool's pen, the manual clock moving 10 ms a
// point and 50 ms between strokes.
void writeWithPen(IKpModule* module, const std::vector<scrivane::Stroke>& strokes, kp::win::ManualClock& clock) {
    for (const scrivane::Stroke& s : strokes) {
        EXPECT_EQ(module->PerformLButtonDown(0, s.front().x, s.front().y, 0, 0), S_OK);
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            clock.advanceMilliseconds(10);
            EXPECT_EQ(module->PerformDrag(0, s[i].x, s[i].y, 0, 0), S_OK);
        }
        EXPECT_EQ(module->PerformLButtonUp(0, s.back().x, s.back().y, 0, 0), S_OK);
        clock.advanceMilliseconds(50);
    }
}

// The ink strokes on the fixture's slide.
ULONG inkStrokes(CanvasFixture& f) {
    ULONG ink = 0;
    for (ULONG i = 0; i < f.itemCount(); ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        f.items()->Item(KpVariant(int32_t(i)), item.put());
        QString type;
        if (item) item->get_Type(&type);
        if (type == QLatin1String("KpSmoothStroke")) ++ink;
    }
    return ink;
}

TEST_F(TextModule, KeepsItsFirstPresentationAndLeavesNoPendingBoxBehind) {
    CanvasFixture f{RealPens{}};
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    IKpPresentation* first = f.presentation();
    EXPECT_EQ(module->PutPresentation(first), S_OK);
    kp::ComPtr<CKpPresentation> other = CKpPresentation::create();
    EXPECT_EQ(module->PutPresentation(other.get()), E_FAIL);
    EXPECT_EQ(tool->presentation(), first);
    other->finalRelease();

    EXPECT_EQ(module->Revert(0, 10, 10, 0, 0, KpVariant()), E_FAIL) << "no box pending";
    module->PerformLButtonDown(0, 40, 40, 0, 0);
    EXPECT_TRUE(tool->PendingBox());
    EXPECT_EQ(module->Revert(0, 40, 40, 0, 0, KpVariant()), S_OK);
    EXPECT_FALSE(tool->PendingBox());
    module->PerformLButtonDown(0, 40, 40, 0, 0);
    EXPECT_EQ(module->Clearup(), S_OK);
    EXPECT_FALSE(tool->PendingBox());
    EXPECT_FALSE(tool->CurrentBox());
    EXPECT_EQ(f.itemCount(), 0u);
    EXPECT_EQ(module->PerformDrag(0, 50, 50, 0, 0), E_FAIL) << "nothing pending to drag";
    EXPECT_EQ(module->PerformLButtonUp(0, 50, 50, 0, 0), E_FAIL);
}

TEST_F(TextModule, BuildsTextBoxesByTheirTwoNamesOnly) {
    // The server makes the tool by its name.
    void* made = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Stowery.dll", QStringLiteral("Stowery.KpModuleText"), &made), S_OK);
    kp::ComPtr<IKpModule> served(static_cast<IKpModule*>(made));
    ULONG id = 0;
    served->get_ModuleID(&id);
    EXPECT_EQ(id, kTextToolModule);
    kp::ComPtr<IKpItemBuilder> byName = kp::query<IKpItemBuilder>(served.get());
    ASSERT_TRUE(byName);
    kp::ComPtr<IKpPrimitiveItem> servedItem;
    EXPECT_EQ(byName->GetSupportItem(QStringLiteral("KpTextBoard"), servedItem.put()), S_OK);
    EXPECT_TRUE(servedItem);
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpItemBuilder* builder = static_cast<IKpItemBuilder*>(tool.get());
    const struct {
        const char* name;
        HRESULT result;
    } names[] = {{"KpTextBoard", S_OK}, {"KpExternalLink", S_OK}, {"KpImagePic", E_FAIL}, {"kptextboard", E_FAIL}};
    for (const auto& n : names) {
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(n.name), item.put()), n.result) << n.name;
        EXPECT_EQ(bool(item), n.result == S_OK) << n.name;
        if (!item) continue;
        QString type;
        item->get_Type(&type);
        EXPECT_EQ(type, QStringLiteral("KpTextBoard"));
    }
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpTextBoard"), nullptr), E_POINTER);
}

TEST_F(TextModule, TheFirstStrokeCommandSwitchesToHandwritingUntilRevert) {
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    intptr_t cursor = 0;
    module->get_ModuleCursor(&cursor);
    EXPECT_EQ(cursor, kTextCursor);
    const struct {
        ULONG command;
        const char* parameter;
        bool handwriting;
        ULONG branch;
    } commands[] = {{0, "first", true, 1}, {1, "", true, 1}, {0, "", false, 0}, {0, "First", false, 0}, {5, "", false, 5}};
    for (const auto& c : commands) {
        module->Revert(0, 0, 0, 0, 0, KpVariant());
        EXPECT_FALSE(tool->HandwritingMode());
        module->OnProcessCommand(c.command, KpVariant(QString::fromLatin1(c.parameter)));
        EXPECT_EQ(tool->HandwritingMode(), c.handwriting) << c.command << c.parameter;
        ULONG branch = 99;
        module->get_ModuleBranchID(&branch);
        EXPECT_EQ(branch, c.branch);
        intptr_t cursor = 0;
        module->get_ModuleCursor(&cursor);
        if (c.handwriting) EXPECT_EQ(cursor, kHandwritingCursor);
        EXPECT_EQ(tool->PenPhase(), c.handwriting ? 0 : 1);
        // Clearup leaves the handwriting branch as it is.
        module->Clearup();
        EXPECT_EQ(tool->HandwritingMode(), c.handwriting);
    }
}

// The recognition settings the frame's text information reaches.
struct RecordingRecognition : ITextRecognitionModule {
    QStringList calls;
    void SetRecognitionLanguage(int v) override { calls << QStringLiteral("language %1").arg(v); }
    void SetRecognitionDelay(int v) override { calls << QStringLiteral("delay %1").arg(v); }
    void SetRecognitionFontSize(int v) override { calls << QStringLiteral("size %1").arg(v); }
};

TEST_F(TextModule, TheFramesTextInformationSetsTheDelayOnlyWhileABoxWithARecognitionModuleIsCurrent) {
    // The presentation does not own its application: both outlive it.
    kp::ComPtr<CKpMainFrame> frame = CKpMainFrame::create();
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    CanvasFixture f{RealPens{}};
    f.presentation()->put_Application(static_cast<IKpApplication*>(application.get()));
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    module->PutPresentation(f.presentation());
    // The first pen-down connects the tool to the frame's events.
    EXPECT_FALSE(tool->EventsAdvised());
    module->PerformLButtonDown(0, 100, 80, 0, 0);
    module->PerformLButtonUp(0, 100, 80, 0, 0);
    EXPECT_TRUE(tool->EventsAdvised());
    ASSERT_TRUE(tool->CurrentBox());

    RecordingRecognition recognition;
    frame->Fire_OnTextInfor(1, 800); // kind 1, value 800: no module attached
    EXPECT_TRUE(recognition.calls.isEmpty());
    tool->AttachRecognition(tool->CurrentBox(), &recognition);
    const struct {
        int32_t kind, value;
        const char* call;
    } infos[] = {{1, 800, "delay 800"}, {0, 2052, "language 2052"}, {2, 36, "size 36"}, {3, 7, nullptr}};
    for (const auto& info : infos) {
        recognition.calls.clear();
        frame->Fire_OnTextInfor(info.kind, info.value);
        EXPECT_EQ(recognition.calls, info.call ? QStringList{QString::fromLatin1(info.call)} : QStringList())
            << info.kind;
    }
    // Once the box is no longer current nothing is set.
    module->Clearup();
    EXPECT_FALSE(tool->EventsAdvised());
    recognition.calls.clear();
    frame->Fire_OnTextInfor(1, 800);
    EXPECT_TRUE(recognition.calls.isEmpty());
}

} // namespace

// Branch 1 with the built engine: block capitals written into a new box go
// in as text one delay after the last stroke, and the ink leaves the canvas.
TEST_F(TextModule, HandwritingIntoANewBoxBecomesItsTextAfterTheDelay) {
    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    CanvasFixture f{RealPens{}};
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    module->PutPresentation(f.presentation());
    module->OnProcessCommand(1, KpVariant());
    const ULONG before = f.itemCount();
    bool first = true;
    for (const scrivane::Stroke& s : kptest::ink::BlockWord("HELLO", 60, 60, 120)) {
        if (!first) EXPECT_EQ(f.itemCount(), before + 1) << "the first stroke puts the box on the slide";
        first = false;
        ASSERT_EQ(module->PerformLButtonDown(0, s.front().x, s.front().y, 0, 0), S_OK);
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            clock.advanceMilliseconds(10);
            ASSERT_EQ(module->PerformDrag(0, s[i].x, s[i].y, 0, 0), S_OK);
        }
        ASSERT_EQ(module->PerformLButtonUp(0, s.back().x, s.back().y, 0, 0), S_OK);
        clock.advanceMilliseconds(50);
    }
    CHWRecogModueAtl* recognition = GetHWRecogModule();
    ASSERT_TRUE(recognition);
    ASSERT_TRUE(tool->CurrentBox());
    EXPECT_EQ(recognition->TargetTextBox(), tool->CurrentBox());
    EXPECT_EQ(recognition->PendingStrokes().size(), 12u);
    EXPECT_TRUE(recognition->TimerActive());
    clock.advanceMilliseconds(800);
    recognition->OnRecognitionTimer();
    CKpItemText* box = tool->CurrentBox();
    EXPECT_EQ(box->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
    // The box fits its recognised text as it fits typed text: nothing cut off.
    QRectF placed;
    box->GetBoundRect(&placed);
    EXPECT_GE(placed.height(), double(box->EditControl().TextHeight()));
    EXPECT_GE(placed.width(), box->EditControl().document()->idealWidth());
    // Saved and read again (the lesson's save, a copy), the box keeps its text.
    QString stored;
    ASSERT_EQ(static_cast<IKpStorage*>(box)->ToString(SaveFileOption(saveBaseInformation), &stored), S_OK);
    EXPECT_TRUE(stored.contains(QStringLiteral("HELLO")));
    kp::ComPtr<CKpItemText> reopened = CKpItemText::create();
    ASSERT_EQ(static_cast<IKpStorage*>(reopened.get())->FromString(stored, LoadFileOption(loadBaseInformation)), S_OK);
    EXPECT_EQ(reopened->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(box)->Clone(20, 20, copy.put()), S_OK);
    QString copied;
    kp::query<IKpItemTextBox>(copy.get())->GetString(&copied);
    EXPECT_EQ(copied.trimmed(), QStringLiteral("HELLO"));
    for (const auto& item : recognition->PendingStrokes()) {
        VARIANT_BOOL visible = VARIANT_TRUE;
        static_cast<IKpItemProperties*>(item.get())->get_Visible(&visible);
        EXPECT_FALSE(visible);
    }
    // Leaving the branch detaches the module and its ink.
    module->Revert(0, 0, 0, 0, 0, KpVariant());
    EXPECT_TRUE(recognition->PendingStrokes().empty());
    EXPECT_EQ(recognition->TargetTextBox(), nullptr);
    ReleaseHWRecogModule();
}

// Capital letters written with the mouse, a stroke every 0.35 s or so: the
// mouse gives a point every few pixels. Read one delay after the last
// stroke, they become the word, in a text as tall as the writing and
// standing where it stood; the box fits the text (the text bar placed under
// the box sits at the text).
TEST_F(TextModule, CapitalsWrittenWithTheMouseBecomeTextOfTheirSizeWhereTheyStand) {
    const struct {
        const char* word;
        float height;
        int gapMs;   // between strokes
        int pointMs; // between the mouse's points
        float step;  // pixels between them
    } cases[] = {
        {"HELL", 120, 350, 30, 12},
        {"HELLO", 120, 350, 20, 8},
        {"TEA", 90, 400, 40, 15},
        {"HELLO", 60, 50, 10, 2},
        {"HELL", 120, 350, 60, 1000}, // a press, one move to the line's end, the release
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        kp::win::ManualClock clock{5000ull * 1000000ull};
        kp::win::ScopedClock scoped{clock};
        CanvasFixture f{RealPens{}, QSize(900, 600)};
        kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
        IKpModule* module = static_cast<IKpModule*>(tool.get());
        module->PutPresentation(f.presentation());
        module->OnProcessCommand(1, KpVariant());
        const QPointF origin(80, 90);
        QRectF written;
        for (const scrivane::Stroke& line : kptest::ink::BlockWord(c.word, float(origin.x()), float(origin.y()), c.height)) {
            // The mouse's points along the line.
            scrivane::Stroke s;
            float walked = 0;
            for (size_t i = 0; i < line.size(); ++i) {
                if (i > 0) walked += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
                if (i == 0 || i + 1 == line.size() || walked >= c.step) {
                    s.push_back(line[i]);
                    walked = 0;
                }
            }
            for (const scrivane::InkPoint& p : s) written = written.united(QRectF(p.x, p.y, 0.01, 0.01));
            ASSERT_EQ(module->PerformLButtonDown(0, s.front().x, s.front().y, 0, 0), S_OK);
            for (size_t i = 1; i + 1 < s.size(); ++i) {
                clock.advanceMilliseconds(uint64_t(c.pointMs));
                ASSERT_EQ(module->PerformDrag(0, s[i].x, s[i].y, 0, 0), S_OK);
            }
            clock.advanceMilliseconds(uint64_t(c.pointMs));
            ASSERT_EQ(module->PerformLButtonUp(0, s.back().x, s.back().y, 0, 0), S_OK);
            clock.advanceMilliseconds(uint64_t(c.gapMs));
        }
        CHWRecogModueAtl* recognition = GetHWRecogModule();
        ASSERT_TRUE(recognition);
        ASSERT_FALSE(recognition->PendingStrokes().empty());
        // The writing as it shows: its lines as wide as the pen draws them.
        const float pen = recognition->PendingStrokes().front()->GetInputStroke()->RenderProperty().GetWidth();
        const QRectF ink = written.adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
        clock.advanceMilliseconds(uint64_t(recognition->RecognitionDelay()));
        recognition->OnRecognitionTimer();
        CKpItemText* box = tool->CurrentBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->EditControl().GetText().trimmed(), QString::fromLatin1(c.word));
        EXPECT_EQ(inkStrokes(f), 0u) << "nothing written stays as ink";
        // The text as the slide shows it.
        static_cast<IKpPrimitiveItem*>(box)->put_StateType(StateUnselect);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QRect text = inkOf(f.picture(), QRect(0, 0, 900, 600));
        ASSERT_FALSE(text.isNull());
        EXPECT_NEAR(text.height(), ink.height(), ink.height() * 0.15) << "text " << text.height() << " px, writing " << ink.height();
        EXPECT_NEAR(text.top(), ink.top(), ink.height() * 0.15);
        EXPECT_NEAR(text.left(), ink.left(), ink.height() * 0.2);
        const QRectF placed = boxOf(static_cast<IKpPrimitiveItem*>(box));
        EXPECT_LE(placed.bottom(), text.bottom() + ink.height() * 0.5) << "the box ends at its text";
        EXPECT_GE(placed.bottom(), text.bottom());
        module->Revert(0, 0, 0, 0, 0, KpVariant());
        ReleaseHWRecogModule();
    }
}

// Another tool picked before the delay has run out: the writing no pass has
// read stays on the slide as ink.
TEST_F(TextModule, WritingLeftBeforeTheDelayStaysAsInk) {
    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    CanvasFixture f{RealPens{}};
    int told = 0;
    CHWRecogModueAtl::SetMessageSink([&](QWidget*, const QString&, const QString&) { ++told; });
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    module->PutPresentation(f.presentation());
    module->OnProcessCommand(1, KpVariant());
    const auto strokes = kptest::ink::BlockWord("HI", 60, 60, 120);
    writeWithPen(module, strokes, clock);
    ASSERT_TRUE(GetHWRecogModule());
    EXPECT_EQ(GetHWRecogModule()->PendingStrokes().size(), strokes.size());
    module->Revert(0, 0, 0, 0, 0, KpVariant());
    EXPECT_EQ(inkStrokes(f), ULONG(strokes.size()));
    EXPECT_EQ(told, 1);
    CHWRecogModueAtl::SetMessageSink({});
    ReleaseHWRecogModule();
}

// The same writing through the pen, twenty times, on the real clock and the
// delay's real timer: every time it becomes the box's text one delay after
// the last stroke (a timer firing a little early waits for the rest).
TEST_F(TextModule, TheSameWritingBecomesTextEveryTime) {
    CanvasFixture f{RealPens{}};
    const auto strokes = kptest::ink::BlockWord("HELLO", 60, 60, 120);
    int read = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
        IKpModule* module = static_cast<IKpModule*>(tool.get());
        module->PutPresentation(f.presentation());
        module->OnProcessCommand(1, KpVariant());
        CHWRecogModueAtl* recognition = nullptr;
        for (const scrivane::Stroke& s : strokes) {
            ASSERT_EQ(module->PerformLButtonDown(0, s.front().x, s.front().y, 0, 0), S_OK);
            if (!recognition) {
                recognition = GetHWRecogModule();
                ASSERT_TRUE(recognition);
                recognition->SetRecognitionDelay(150);
            }
            for (size_t i = 1; i + 1 < s.size(); ++i) ASSERT_EQ(module->PerformDrag(0, s[i].x, s[i].y, 0, 0), S_OK);
            ASSERT_EQ(module->PerformLButtonUp(0, s.back().x, s.back().y, 0, 0), S_OK);
        }
        CKpItemText* box = tool->CurrentBox();
        ASSERT_TRUE(box);
        if (QTest::qWaitFor([&] { return !box->EditControl().GetText().trimmed().isEmpty(); }, 10000)) ++read;
        EXPECT_EQ(box->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
        module->Revert(0, 0, 0, 0, 0, KpVariant());
    }
    EXPECT_EQ(read, 20);
    ReleaseHWRecogModule();
}

// Ink on the slide read into a box through "HANDLERECOGNIZE" with the built
// engine: "Cancel" brings the ink back and keeps the box off the slide;
// dismissing the line menu deletes the ink and the box is the last item.
TEST_F(TextModule, SelectedInkBecomesATextBoxOrComesBackOnCancel) {
    CanvasFixture f{RealPens{}, QSize(800, 400)};
    int menuEntries = 0;
    const struct {
        const char* label;
        bool cancel;
        bool foreign; // another kind of item selected beside the ink
    } cases[] = {{"other item selected", false, true}, {"cancel", true, false}, {"dismissed", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        kp::ComPtr<IKpSelection> selection;
        ASSERT_EQ(f.presentation()->modules()->get_Selection(-1, selection.put()), S_OK);
        selection->ClearItems();
        std::vector<kp::ComPtr<IKpPrimitiveItem>> ink;
        for (const scrivane::Stroke& s : kptest::ink::BlockWord("HELLO", 60, 60, 120)) {
            kp::ComPtr<IKpPrimitiveItem> stroke;
            ASSERT_EQ(f.presentation()->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put()), S_OK);
            auto creator = kp::query<IKpCreator>(stroke.get());
            creator->CreateStart(s.front().x, s.front().y, 0, 0.5f, 1);
            for (size_t i = 1; i + 1 < s.size(); ++i) creator->CreateDrag(s[i].x, s[i].y, 0, 0.5f, 1);
            creator->CreateEnd(s.back().x, s.back().y, 0, 0.5f, 1);
            f.items()->AddPrimitiveItem(-1, stroke.get(), 1);
            selection->AddPrimitiveItem(VARIANT_TRUE, stroke.get(), 0);
            ink.push_back(stroke);
        }
        kp::ComPtr<CKpItemText> other;
        if (c.foreign) {
            other = CKpItemText::create();
            static_cast<IKpPrimitiveItem*>(other.get())->Initialization(400, 300, 100, 46);
            f.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(other.get()), 1);
            selection->AddPrimitiveItem(VARIANT_TRUE, static_cast<IKpPrimitiveItem*>(other.get()), 0);
        }
        const ULONG before = f.itemCount();
        kp::ComPtr<CKpItemText> box = CKpItemText::create();
        box->SetPresentation(f.presentation());
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(60, 60, 300, 46);
        SetCandidateMenuRunner([&](QMenu& menu, const QPoint&) {
            menuEntries = int(menu.actions().size());
            return c.cancel ? menuEntries : 0;
        });
        menuEntries = 0;
        EXPECT_EQ(box->PutString(QStringLiteral("HANDLERECOGNIZE")), S_OK);
        SetCandidateMenuRunner({});
        EXPECT_FALSE(box->Recognising());
        if (c.foreign) {
            // Nothing happens: no menu, no text, the slide and the ink as they were.
            EXPECT_EQ(menuEntries, 0);
            EXPECT_EQ(box->EditControl().GetText(), QString());
            EXPECT_EQ(f.itemCount(), before);
            for (auto& stroke : ink) {
                VARIANT_BOOL visible = VARIANT_FALSE;
                kp::query<IKpItemProperties>(stroke.get())->get_Visible(&visible);
                EXPECT_TRUE(visible);
            }
            kp::ComPtr<IKpPrimitiveItemRange> range;
            ASSERT_EQ(selection->GetItemRange(range.put()), S_OK);
            range->Delete();
            continue;
        }
        EXPECT_GE(menuEntries, 1);
        EXPECT_EQ(box->EditControl().GetText().trimmed(), QStringLiteral("HELLO"));
        EXPECT_FALSE(box->Recognising());
        if (c.cancel) {
            EXPECT_EQ(f.itemCount(), before);
            for (auto& stroke : ink) {
                VARIANT_BOOL visible = VARIANT_FALSE;
                kp::query<IKpItemProperties>(stroke.get())->get_Visible(&visible);
                EXPECT_TRUE(visible);
            }
            // The strokes leave the slide for the next case.
            kp::ComPtr<IKpPrimitiveItemRange> range;
            ASSERT_EQ(selection->GetItemRange(range.put()), S_OK);
            range->Delete();
        } else {
            ASSERT_EQ(f.itemCount(), before - ULONG(ink.size()) + 1);
            kp::ComPtr<IKpPrimitiveItem> last;
            f.items()->Item(KpVariant(int32_t(f.itemCount() - 1)), last.put());
            EXPECT_EQ(last.get(), static_cast<IKpPrimitiveItem*>(box.get()));
        }
    }
    ReleaseHWRecogModule();
}

// The text tool keeps the module of the process while the engine is of the
// library's own kind; an engine without a model for the language cannot
// read, so the strokes stay on the slide as ink and the teacher is told once.
TEST_F(TextModule, HandwritingWithoutAModelForTheLanguageStaysAsInkWithAMessage) {
    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    CanvasFixture f{RealPens{}};
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    EXPECT_TRUE(TextToolKeepsHWRecogModule());
    CHWRecogModueAtl* recognition = GetHWRecogModule();
    ASSERT_TRUE(recognition && recognition->Engine());
    EXPECT_EQ(recognition->Engine()->GetEngineType(), 2);
    recognition->Engine()->SetModelPath(scrivane::ModelLatin, "/nonexistent/tessdata");
    QStringList told;
    CHWRecogModueAtl::SetMessageSink([&](QWidget*, const QString& caption, const QString& text) {
        told << caption + QLatin1Char('|') + text;
    });
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    module->PutPresentation(f.presentation());
    module->OnProcessCommand(1, KpVariant());
    const auto strokes = kptest::ink::BlockWord("HI", 60, 60, 120);
    writeWithPen(module, strokes, clock);
    // One delay after the last stroke the engine is asked and cannot read.
    CHWRecogModueAtl* attached = tool->CurrentBox() ? tool->CurrentBox()->RecognitionModule() : nullptr;
    EXPECT_EQ(attached, recognition);
    clock.advanceMilliseconds(800);
    recognition->OnRecognitionTimer();
    // Every stroke is ink on the slide (beside the box the first stroke placed).
    EXPECT_EQ(inkStrokes(f), ULONG(strokes.size()));
    EXPECT_TRUE(recognition->PendingStrokes().empty());
    EXPECT_FALSE(recognition->PenDown());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front(), StoweryString(107) + QLatin1Char('|') + StoweryString(108));
    // With the model back the same module reads again.
    recognition->Engine()->SetModelPath(scrivane::ModelLatin, "");
    EXPECT_EQ(GetHWRecogModule(), recognition) << "the text tool kept the module";
    module->Revert(0, 0, 0, 0, 0, KpVariant());
    CHWRecogModueAtl::SetMessageSink({});
    ReleaseHWRecogModule();
}

// A box being edited that is told "second" takes handwriting: the text
// tool's pen goes to the box's recognition module, which reads the strokes
// one delay after the last.
TEST_F(TextModule, ABoxTakingHandwritingGetsTheToolsPenThroughItsModule) {
    kp::win::ManualClock clock{5000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    CanvasFixture f{RealPens{}};
    kp::ComPtr<CKpModuleText> tool = CKpModuleText::create();
    IKpModule* module = static_cast<IKpModule*>(tool.get());
    module->PutPresentation(f.presentation());
    // A click opens a box in edit.
    ASSERT_EQ(module->PerformLButtonDown(0, 40, 40, 0, 0), S_OK);
    ASSERT_EQ(module->PerformLButtonUp(0, 40, 40, 0, 0), S_OK);
    CKpItemText* box = tool->CurrentBox();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->PutString(QStringLiteral("second")), S_OK);
    ASSERT_EQ(box->InputMode(), 1);
    CHWRecogModueAtl* recognition = box->RecognitionModule();
    ASSERT_TRUE(recognition);
    EXPECT_EQ(recognition, GetHWRecogModule());
    writeWithPen(module, kptest::ink::BlockWord("HELLO", 60, 60, 120), clock);
    EXPECT_EQ(tool->CurrentBox(), box);
    EXPECT_EQ(recognition->PendingStrokes().size(), 12u);
    EXPECT_TRUE(recognition->TimerActive());
    clock.advanceMilliseconds(800);
    recognition->OnRecognitionTimer();
    ASSERT_FALSE(recognition->WordAlternatives().empty());
    EXPECT_EQ(recognition->WordAlternatives()[0].word, QStringLiteral("HELLO"));
    module->Revert(0, 0, 0, 0, 0, KpVariant());
    ReleaseHWRecogModule();
}
