// The ruler and the set squares as tools on the offscreen platform, between
// a recording presentation, slide and item list: where their window goes,
// the line a drag along an edge adds (in canvas pixels, once), the black
// slide's white line, the aid presentation, the event message, the menu and
// its commands.
#include "plugins/tools/instruments/KpInstrumentReport.h"
#include "plugins/tools/instruments/KpToolsMathInstruments.h"
#include "tests/plugins/tools/InstrumentFakes.h"
#include "tests/plugins/tools/ToolFakes.h"

#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QMenu>

using namespace kp::gizmark;
using namespace instrumenttest;

namespace {

// Adds the two steps most tests here share: opening a ruler over a given parent window and
// dragging along its scale edge through the window's own pointer methods, without real mouse
// events.
class InstrumentTool : public InstrumentSlideFixture {
protected:
    // The parent number decides where lines go: 77 is the root window of the fixture's lesson, and
    // another number stands for a different window. CreateTool has to come before ShowTool, which
    // fails while there is no window.
    kp::ComPtr<CKpToolsMathRuler> openRuler(LONG parent = 77) {
        kp::ComPtr<CKpToolsMathRuler> ruler = CKpToolsMathRuler::create();
        ruler->SetResetRange(0, 0, 1920, 1080);
        LONG* none = nullptr;
        EXPECT_EQ(ruler->CreateTool(parent, 5, &none), S_OK);
        EXPECT_EQ(ruler->ShowTool(1), S_OK);
        return ruler;
    }
    // A drag along the ruler's scale edge, client pixels from its top-left corner.
    template <class Tool>
    void drawAlongTop(Tool& tool, int from, int to) {
        KpInstrumentWindow* w = tool.window();
        const QPoint tl = tool.model().corner(KpInstrumentModel::TopLeft).toPoint();
        w->pointerPress(tl + QPoint(from, 6));
        w->pointerMove(tl + QPoint((from + to) / 2, 9));
        w->pointerMove(tl + QPoint(to, 4));
        w->pointerRelease(tl + QPoint(to, 4));
    }
};

} // namespace

TEST_F(InstrumentTool, ARulerOpensCentredInTheWorkAreaAndItsLineLandsOnceInCanvasPixels) {
    kp::ComPtr<CKpToolsMathRuler> ruler = openRuler();
    KpInstrumentWindow* w = ruler->window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(462, 462));
    EXPECT_EQ(w->geometry().center(), QRect(0, 0, 1920, 1040).center());
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
    // Only the skin takes input: the window's empty corner is outside its shape.
    EXPECT_FALSE(w->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(w->mask().contains(ruler->model().centre().toPoint()));
    const QPoint tl = ruler->model().corner(KpInstrumentModel::TopLeft).toPoint();
    w->pointerPress(tl + QPoint(40, 6));
    w->pointerMove(tl + QPoint(200, 9));
    EXPECT_TRUE(KpRubberBand::instance().showing());
    // The rubber band is kept in screen pixels and lies on the edge itself: y is 0 although the
    // pointer was 6 and 9 px below it.
    EXPECT_EQ(KpRubberBand::instance().line(), QLine(w->mapToGlobal(tl + QPoint(40, 0)), w->mapToGlobal(tl + QPoint(200, 0))));
    w->pointerMove(tl + QPoint(300, 4));
    w->pointerRelease(tl + QPoint(300, 4));
    EXPECT_FALSE(KpRubberBand::instance().showing()) << "the release takes the rubber band away";
    ASSERT_EQ(lesson->segments().size(), 1);
    const Segment& s = lesson->segments().at(0);
    // From client to canvas pixels: add the window's place on the screen, then take away the
    // canvas's. A 462 px window centred on (959, 519) starts at (729, 289), so with the canvas at
    // (100, 50) the origin is (629, 239).
    const QPointF origin = QPointF(w->mapToGlobal(QPoint(0, 0))) - QPointF(100, 50);
    EXPECT_EQ(s.start, origin + QPointF(tl + QPoint(40, 0)));
    EXPECT_EQ(s.end, origin + QPointF(tl + QPoint(300, 0)));
    EXPECT_EQ(s.index, -1);
    EXPECT_EQ(s.type, SEGMENT_WITHOUT_ARROW);
    EXPECT_FALSE(s.property) << "a slide of any colour but 0 gets the canvas's defaults";
}

TEST_F(InstrumentTool, OnABlackSlideTheLineIsWhiteAndOneWide) {
    // Set before the stroke, because the colour of the active slide decides whether the line gets
    // a render property of its own.
    lesson->slides->active->colour = 0;
    kp::ComPtr<CKpToolsMathRuler> ruler = openRuler();
    const QPoint tl = ruler->model().corner(KpInstrumentModel::TopLeft).toPoint();
    ruler->window()->pointerPress(tl + QPoint(40, 6));
    ruler->window()->pointerMove(tl + QPoint(200, 6));
    EXPECT_EQ(ruler->rubberBandColour(), QColor(Qt::white));
    ruler->window()->pointerRelease(tl + QPoint(200, 6));
    ASSERT_EQ(lesson->segments().size(), 1);
    EXPECT_TRUE(lesson->segments().at(0).property);
    // White with a full alpha byte, whereas the slide's colour has only its three colour bytes.
    EXPECT_EQ(lesson->segments().at(0).colour, 0xFFFFFFFFu);
    EXPECT_EQ(lesson->segments().at(0).width, 1.0f);
    // The same ruler answers differently as soon as the slide changes, so the colour is read from
    // the slide when asked for and not kept from the opening.
    lesson->slides->active->colour = 0x123456;
    EXPECT_EQ(ruler->rubberBandColour(), QColor(0x7D, 0x7D, 0x7D));
}

TEST_F(InstrumentTool, OverAnotherWindowTheLineGoesToTheAidPresentationOrNowhere) {
    // 99 is not the root window of the lesson, so the lesson must not receive this ruler's lines.
    kp::ComPtr<CKpToolsMathRuler> ruler = openRuler(99);
    drawAlongTop(*ruler, 40, 200);
    EXPECT_TRUE(lesson->segments().isEmpty()) << "no aid presentation: nothing added";
    kp::ComPtr<Lesson> aid = Lesson::create();
    // The root equals the ruler's parent, which is what ties the two together. Canvas 6 is the
    // other window the fixture's lookup knows.
    aid->root = 99;
    aid->canvas = 6;
    // The aid presentation appears after the ruler was opened and has already drawn once. The next
    // stroke still finds it, so the target is looked up for each line.
    frame->aid = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(aid.get()));
    drawAlongTop(*ruler, 40, 200);
    EXPECT_TRUE(lesson->segments().isEmpty());
    EXPECT_EQ(aid->segments().size(), 1);
    // No active slide, no item list, no canvas, no presentation: nothing, no crash.
    kp::ComPtr<Slide> aidSlide = aid->slides->active;
    aid->slides->active.reset();
    drawAlongTop(*ruler, 40, 200);
    // Still the one segment from the stroke before; the latest stroke added none.
    EXPECT_EQ(aidSlide->items->segments.size(), 1);
    kp::ComPtr<CKpToolsMathRuler> main = openRuler();
    // The losses add up from here: the canvas stays 0 while first the presentation and then the
    // application go as well, with one stroke after each step.
    lesson->canvas = 0;
    drawAlongTop(*main, 40, 200);
    app->current.reset();
    drawAlongTop(*main, 40, 200);
    moduleApplication().reset();
    drawAlongTop(*main, 40, 200);
    EXPECT_TRUE(lesson->segments().isEmpty());
}

TEST_F(InstrumentTool, TheEventWindowGetsOneRecordPerLine) {
    QList<KpToolsShapeRecord> records;
    QList<UINT> messages;
    const HWND window = kp::win::CreateMessageWindow(QStringLiteral("InstrumentEvents"), QString(),
                                                     [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
                                                         messages.append(msg);
                                                         // The message carries only a pointer to the record,
                                                         // so the handler copies the record while the call
                                                         // lasts and does not keep the address.
                                                         records.append(*reinterpret_cast<const KpToolsShapeRecord*>(lParam));
                                                         return 0;
                                                     });
    ASSERT_TRUE(window);
    // The tool takes the window as a 32-bit number. The mask keeps the low 31 bits of the handle,
    // so the number is never negative.
    const int32_t number = int32_t(reinterpret_cast<uintptr_t>(window) & 0x7FFFFFFFu);
    kp::ComPtr<CKpToolsMath3060Triangle> square = CKpToolsMath3060Triangle::create();
    LONG* none = nullptr;
    // ShowTool is not called in this test: the window exists after CreateTool, and its pointer
    // methods work while it is hidden.
    square->CreateTool(77, 5, &none);
    EXPECT_EQ(square->SetEventHandle(0x0400 + 7, number), S_OK);
    KpInstrumentWindow* w = square->window();
    const QPoint bl = square->model().corner(KpInstrumentModel::BottomLeft).toPoint();
    w->pointerPress(bl + QPoint(50, -5));
    w->pointerMove(bl + QPoint(250, -8));
    w->pointerRelease(bl + QPoint(250, -8));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(messages, QList<UINT>{0x0400 + 7});
    const KpToolsShapeRecord& r = records.at(0);
    EXPECT_EQ(r.kind, 0);
    // The record is in screen pixels, while the segment added to the slide is in canvas pixels.
    // With the canvas at (100, 50), the same point differs by exactly that offset.
    EXPECT_EQ(QPointF(r.beginX, r.beginY), QPointF(w->mapToGlobal(bl + QPoint(50, 0))));
    EXPECT_EQ(QPointF(r.endX, r.endY), QPointF(w->mapToGlobal(bl + QPoint(250, 0))));
    // A line fills only its kind and its two ends; the fields for a centre, a radius and angles
    // stay 0.
    EXPECT_EQ(r.centreX, 0);
    EXPECT_EQ(r.centreY, 0);
    EXPECT_EQ(r.radius, 0);
    EXPECT_EQ(r.beginAngle, 0);
    EXPECT_EQ(r.sweepAngle, 0);
    ASSERT_EQ(lesson->segments().size(), 1);
    EXPECT_EQ(lesson->segments().at(0).start.y(), lesson->segments().at(0).end.y()) << "horizontal";
    // Window 0 turns off the message but not the drawing, so the next stroke raises the segment
    // count to 2 and leaves the records at 1.
    square->SetEventHandle(0x0400 + 7, 0);
    w->pointerPress(bl + QPoint(50, -5));
    w->pointerMove(bl + QPoint(250, -8));
    w->pointerRelease(bl + QPoint(250, -8));
    EXPECT_EQ(records.size(), 1) << "window 0: no message";
    EXPECT_EQ(lesson->segments().size(), 2);
    // A number that is no window of this program: nothing sent.
    EXPECT_FALSE(SendShapeRecord(0x0400, 0x7FFFFFF0, r));
    // Destroyed while records and messages still exist, because the window's handler refers to
    // both.
    kp::win::DestroyWindow(window);
}

TEST_F(InstrumentTool, TheMenuOffersSizeResetTopmostAndExit) {
    kp::ComPtr<CKpToolsMathRuler> ruler = openRuler();
    KpInstrumentWindow* w = ruler->window();
    // Away from the scale edge, since a click in the drawing band opens no menu. The release lies
    // only (2, 1) px further on, which still counts as a click and not as a drag.
    const QPoint body = ruler->model().centre().toPoint() + QPoint(60, 0);
    w->pointerPress(body);
    w->pointerRelease(body + QPoint(2, 1));
    QMenu* menu = w->menu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Size", "Reset", "Topmost", "-", "Exit"}));
    QMenu* sizes = menu->actions().at(0)->menu();
    ASSERT_TRUE(sizes);
    QStringList sizeTexts;
    for (QAction* a : sizes->actions()) sizeTexts << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(sizeTexts, (QStringList{"Large", "Medium*", "Small"}));
    // The current size: nothing changes, not even the position.
    w->move(300, 200);
    // The window was moved off centre first; a fresh layout would centre it again and show up as a
    // changed position.
    ruler->onInstrumentCommand(ID_INSTRUMENT_MEDIUM);
    EXPECT_EQ(w->pos(), QPoint(300, 200));
    // Another size: laid out, straight and centred again.
    ruler->onInstrumentCommand(ID_INSTRUMENT_LARGE);
    EXPECT_EQ(w->size(), QSize(596, 596));
    EXPECT_EQ(w->geometry().center(), QRect(0, 0, 1920, 1040).center());
    // The model's size names differ from the menu's texts: Big, Middle and Small stand behind
    // Large, Medium and Small.
    EXPECT_EQ(ruler->model().sizeName(), QStringLiteral("Big"));
    ruler->onInstrumentCommand(ID_INSTRUMENT_RESET);
    EXPECT_EQ(ruler->model().sizeName(), QStringLiteral("Middle"));
    EXPECT_EQ(w->size(), QSize(462, 462));
    // Topmost follows its flag.
    EXPECT_FALSE(ruler->topmostChecked());
    ruler->onInstrumentCommand(ID_INSTRUMENT_TOPMOST);
    EXPECT_TRUE(ruler->topmostChecked());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when its window flags change, so the tool has to show the window again
    // after switching the flag.
    EXPECT_TRUE(w->isVisible());
    // Exit hides with state 1; the next command of the tool shows it.
    ruler->onInstrumentCommand(ID_INSTRUMENT_EXIT);
    EXPECT_FALSE(w->isVisible());
    VARIANT_BOOL hidden = 0;
    ruler->IsHide(&hidden);
    // The answer is a plain 1 and not VARIANT_TRUE, which is -1, so callers should test it against
    // 0.
    EXPECT_EQ(hidden, 1);
    // After Exit, ShowTool answers S_FALSE. It is the Show state set next that is checked to bring
    // the window back.
    EXPECT_EQ(ruler->ShowTool(1), S_FALSE);
    ruler->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(w->isVisible());
    // A click in the drawing band opens no menu.
    delete menu;
    const QPoint edge = ruler->model().corner(KpInstrumentModel::TopLeft).toPoint() + QPoint(60, 5);
    w->pointerPress(edge);
    w->pointerRelease(edge);
    // The earlier menu was deleted above, so null shows both that this click made no new one and
    // that the window no longer points to the old one.
    EXPECT_EQ(w->menu(), nullptr);
}

TEST_F(InstrumentTool, TheManagerMakesThemByTheirCommands) {
    resetToolFactory();
    for (const char* name : {"ID_TOOL_RULER", "ID_TOOL_3060TRIANGLE", "ID_TOOL_4545TRIANGLE"}) {
        const ToolMaker maker = toolFactory().value(QString::fromLatin1(name));
        // Looking up an unknown command gives an empty maker, which must not be called, hence the
        // fatal check before the next line.
        ASSERT_TRUE(maker) << name;
        kp::ComPtr<IKpTools> tool = maker();
        ASSERT_TRUE(tool) << name;
        EXPECT_EQ(tool->ShowTool(1), E_FAIL) << "no window before CreateTool";
        kp::ComPtr<IConnectionPointContainer> points = kp::query<IConnectionPointContainer>(tool.get());
        EXPECT_TRUE(points) << name << " offers its event interface";
    }
    kp::ComPtr<IKpTools> ruler = toolFactory().value(QStringLiteral("ID_TOOL_RULER"))();
    EXPECT_TRUE(kp::ConnectionPointOf(ruler.get(), kp::iidOf<_IToolsRulerEvents>()));
    EXPECT_TRUE(kp::query<IKpToolsMathRuler>(ruler.get()));
    EXPECT_FALSE(toolFactory().contains(QStringLiteral("ID_TOOL_SUBTITLE"))) << "no command opens the subtitle";
}

namespace {
// Opens one instrument without showing it and returns its window's accessible name. The canvas
// number is 0, so the name must not depend on a canvas.
template <class Tool>
QString accessibleNameOf() {
    kp::ComPtr<Tool> tool = Tool::create();
    tool->SetResetRange(0, 0, 1920, 1080);
    LONG* none = nullptr;
    EXPECT_EQ(tool->CreateTool(77, 0, &none), S_OK);
    QWidget* w = tool->window();
    // Without a window the placeholder text makes the caller's comparison fail with a readable
    // message instead of crashing here. The name is copied because the tool is released when the
    // function returns.
    const QString name = w ? w->accessibleName() : QStringLiteral("<no window>");
    tool->ShowTool(0);
    return name;
}
} // namespace

// An instrument's window is only its picture, without a title: assistive
// technology reads the instrument's name for it.
TEST_F(InstrumentTool, EachInstrumentsWindowIsNamed) {
    EXPECT_EQ(accessibleNameOf<CKpToolsMathRuler>(), QStringLiteral("Ruler"));
    EXPECT_EQ(accessibleNameOf<CKpToolsMath3060Triangle>(), QStringLiteral("30-60 set square"));
    EXPECT_EQ(accessibleNameOf<CKpToolsMath4545Triangle>(), QStringLiteral("45-45 set square"));
    EXPECT_EQ(accessibleNameOf<CKpToolsMathProtractor>(), QStringLiteral("Protractor"));
    EXPECT_EQ(accessibleNameOf<CKpToolsMathCompasses>(), QStringLiteral("Compasses"));
}
