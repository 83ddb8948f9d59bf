// The text box item linked directly: its interface's answers, its geometry
// from creation and dragging, the transforms of the old paint mode, picking
// of empty boxes, painting outside editing (offscreen pixel checks), the
// string channel's commands, and entering and leaving the edit state with
// the editor on a canvas widget.
#include "resources/text/KpHWRecogModule.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpRecoEngine.h"

#include "resources/text/KpCanvasWidgetLookup.h"
#include "interfaces/IKpItemEvents.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpEventSink.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpTestApp.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// The fixture gives this face to the boxes made without a canvas, so their pixel counts and line
// heights come from one named font and not from the default of the editor.
const QString kFace = QStringLiteral("DejaVu Sans");

// Fixture for boxes with and without a canvas widget. The paint mode is a static switch of the
// item class, so a test that turns it on changes later boxes too; it is put back both before and
// after each test. The helpers are static and keep no state between calls.
struct TextItem : ::testing::Test {
    void SetUp() override {
        kptest::ensureWidgetApp();
        CKpItemText::SetUseOldVersion(false);
    }
    void TearDown() override { CKpItemText::SetUseOldVersion(false); }
    // A headless box (no canvas widget) at the rectangle, holding the text.
    static kp::ComPtr<CKpItemText> make(QRectF r = QRectF(10, 10, 200, 60), const QString& text = QString()) {
        // Initialization has to come first: a box without it has no editor, and its text and font
        // calls answer E_FAIL. The rectangle is narrowed to float, so fractions compare only
        // within a small tolerance.
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        prim(item.get())->Initialization(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        item->EditControl().SelectAll();
        item->EditControl().SetFaceName(kFace);
        if (!text.isEmpty()) {
            // Face and size go to the selected characters, so the new text is selected and
            // formatted again after it is put. This formatting goes straight to the editor control
            // and not through the item, so the item's glyph list is cleared by hand; otherwise a
            // paint could use an older layout.
            item->PutString(text);
            item->EditControl().SelectAll();
            item->EditControl().SetFaceName(kFace);
            item->EditControl().SetFontSize(20);
            item->ClearGlyphList();
        }
        return item;
    }
    // These four casts pick one interface base of the item. They take no reference, so the result
    // may be used only while the caller still holds the item.
    static IKpPrimitiveItem* prim(CKpItemText* p) { return static_cast<IKpPrimitiveItem*>(p); }
    static IKpTransform* transform(CKpItemText* p) { return static_cast<IKpTransform*>(p); }
    static IKpPickOperation* pick(CKpItemText* p) { return static_cast<IKpPickOperation*>(p); }
    static IKpCreator* creator(CKpItemText* p) { return static_cast<IKpCreator*>(p); }
    static QImage paint(CKpItemText* p, QSize size = QSize(300, 120)) {
        // The page is white, and the painted region is the whole image starting at 0,0. What lies
        // outside the size is not seen: a box moved down needs a taller size, as 300 by 120 ends
        // at row 119.
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        prim(p)->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
        return canvas;
    }
    // Pixels clearly darker than the white page.
    static int darkPixels(const QImage& image, QRect area = QRect()) {
        // A null area means the whole image; a given one must lie inside the image, since the
        // pixels are read without a range check. QRect's bottom() and right() are inclusive, hence
        // the <= in both loops.
        if (area.isNull()) area = image.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++count;
        return count;
    }
    // The rectangle includes the item's movement: a box made at 0,0 and translated by 5,7 and 1,1
    // is returned at 6,8.
    static QRectF box(CKpItemText* p) {
        QRectF r;
        p->GetBoundRect(&r);
        return r;
    }
};

// A canvas widget the editor is put on (found by its handle).
struct Canvas {
    QWidget widget;
    // The number under which the item finds the widget. It is stored twice below, as a property of
    // the widget and in the window registry, so that a lookup through either meets the same
    // widget.
    LONG handle;
    explicit Canvas(LONG h) : handle(h) {
        widget.resize(800, 600);
        widget.setProperty(kCanvasHandleProperty, qlonglong(h));
        kp::ui::registerWindow(intptr_t(h), &widget);
    }
    // Unlike make(), this sets neither face nor size. Declare the Canvas before the items it
    // makes: locals are destroyed in reverse order, so the items are then released while the
    // widget that parents their editors still exists.
    kp::ComPtr<CKpItemText> box(QRectF r, const QString& text) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        // The handle must be set before Initialization, which creates the editor; that is when the
        // editor gets the canvas widget as its parent.
        item->m_canvasWnd = handle;
        static_cast<IKpPrimitiveItem*>(item.get())
            ->Initialization(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        item->PutString(text);
        return item;
    }
};

// Two kinds of refusal are kept apart here: E_FAIL when there is no editor to ask, E_POINTER when
// the caller gives no place for the answer. The rest of the test runs on a single box, so the
// order of its steps matters: the later text checks rely on "abc" still being there.
TEST_F(TextItem, InterfaceAnswersWithoutWindowAndForNullPointers) {
    kp::ComPtr<CKpItemText> bare = CKpItemText::create();  // never initialised: no editor
    QString s;
    LONG n = 0;
    VARIANT_BOOL b = VARIANT_FALSE;
    uint32_t* colour = nullptr;
    EXPECT_EQ(bare->GetFont(&s), E_FAIL);
    EXPECT_EQ(bare->PutFont(kFace), E_FAIL);
    EXPECT_EQ(bare->GetSize(&n), E_FAIL);
    EXPECT_EQ(bare->PutBold(VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(bare->GetString(&s), E_FAIL);
    EXPECT_EQ(bare->PutString(QStringLiteral("abc")), E_FAIL);
    EXPECT_EQ(bare->SetSelectAll(), E_FAIL);
    EXPECT_EQ(bare->GetFrontColor(&colour), E_FAIL);
    // The null check comes before the check for an editor: this box has none, and the answer is
    // still E_POINTER.
    EXPECT_EQ(bare->PutFrontColor(nullptr), E_POINTER);
    EXPECT_EQ(transform(bare.get())->Translate(5, 5, 0), E_FAIL);

    kp::ComPtr<CKpItemText> item = make(QRectF(0, 0, 200, 50), QStringLiteral("abc"));
    EXPECT_EQ(item->GetFont(nullptr), E_POINTER);
    EXPECT_EQ(item->GetSize(nullptr), E_POINTER);
    EXPECT_EQ(item->GetBold(nullptr), E_POINTER);
    EXPECT_EQ(item->GetLeft(nullptr), E_POINTER);
    EXPECT_EQ(item->GetString(nullptr), E_POINTER);
    EXPECT_EQ(item->GetFrontColor(nullptr), E_POINTER);
    EXPECT_EQ(item->get_BackColor(nullptr), E_POINTER);
    EXPECT_EQ(item->get_Transparency(nullptr), E_POINTER);

    // PutSize takes the absolute value; INT_MIN is clamped, never a crash.
    ASSERT_EQ(item->SetSelectAll(), S_OK);
    EXPECT_EQ(item->PutSize(-12), S_OK);
    item->GetSize(&n);
    EXPECT_EQ(n, 12);
    // INT_MIN has no positive counterpart in an int, so plain negation would overflow. The call
    // must succeed; which size results is not checked.
    EXPECT_EQ(item->PutSize(INT_MIN), S_OK);
    EXPECT_EQ(item->PutSize(0), E_FAIL);
    item->GetString(&s);
    EXPECT_EQ(s, QStringLiteral("abc"));

    // The alignment putters align whatever their argument says.
    item->PutCenter(VARIANT_TRUE);
    EXPECT_EQ(item->PutLeft(VARIANT_FALSE), S_OK);
    item->GetLeft(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    item->PutRight(VARIANT_FALSE);
    item->GetRight(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    // The alignments exclude each other: once right is set, left reads false.
    item->GetLeft(&b);
    EXPECT_EQ(b, VARIANT_FALSE);

    // The front colour is handed out by address.
    const uint32_t red = 0x0000FF;
    EXPECT_EQ(item->PutFrontColor(&red), S_OK);
    ASSERT_EQ(item->GetFrontColor(&colour), S_OK);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, red);

    // Selections before or beyond the text are cut to it.
    EXPECT_EQ(item->SetSelect(-50, 1000), S_OK);
    int first = -1, last = -1;
    item->EditControl().GetSel(&first, &last);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(item->SetSelect(0, 0), E_FAIL);
    item->GetString(&s);
    EXPECT_EQ(s, QStringLiteral("abc"));

    // Item flag: uniform scaling when selected, normal while edited; always S_OK.
    EXPECT_EQ(item->GetItemFlag(QString(), nullptr), S_OK);
    prim(item.get())->put_StateType(StateSelect);
    item->GetItemFlag(QString(), &n);
    EXPECT_EQ(n, kItemFlagUniformScale);
    prim(item.get())->put_StateType(StateEdit);
    item->GetItemFlag(QString(), &n);
    EXPECT_EQ(n, kItemFlagNormal);

    // Display names of the background colour and transparency only.
    EXPECT_EQ(item->GetPropertyDisplayName(-501, &s), S_OK);
    EXPECT_EQ(s, QStringLiteral("Background color"));
    EXPECT_EQ(item->GetPropertyDisplayName(8301, &s), S_OK);
    EXPECT_EQ(s, QStringLiteral("Transparent background"));
    EXPECT_EQ(item->GetPropertyDisplayName(8302, &s), E_FAIL);
    EXPECT_EQ(item->GetPropertyDisplayName(kp::DISPID_Visible, &s), E_FAIL);
    prim(item.get())->get_Name(&s);
    EXPECT_EQ(s, QStringLiteral("Text box"));
    // The branch starts at 7 so that reading 0 proves it was written. The third pointer may be
    // null.
    ULONG module = 0, branch = 7;
    item->GetEditModuleInfo(&module, &branch, nullptr);
    EXPECT_EQ(module, 9u);
    EXPECT_EQ(branch, 0u);
}

TEST_F(TextItem, InitializationSizesAndSmallCreation) {
    // A creation counts as small when either side is 20 or less: 300 by 20 is small, 21 by 21 is
    // not. A negative width replaces both sides by 3, even though the height of 40 was usable, and
    // leaves no maximum width. The maximum width is the whole part of the width, so 300.7 gives
    // 300 while the box keeps its fraction.
    const struct {
        QRectF in;
        QSizeF size;
        int maxWidth;
        int small;
    } cases[] = {
        {QRectF(5, 6, -10, 40), QSizeF(3, 3), 0, 1},
        {QRectF(5, 6, 20, 500), QSizeF(20, 500), 20, 1},
        {QRectF(5, 6, 300, 20), QSizeF(300, 20), 300, 1},
        {QRectF(5, 6, 300.7f, 40), QSizeF(300.7f, 40), 300, 0},
        {QRectF(5, 6, 21, 21), QSizeF(21, 21), 21, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.width());
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        EXPECT_EQ(prim(item.get())->Initialization(float(c.in.x()), float(c.in.y()), float(c.in.width()),
                                                   float(c.in.height())),
                  S_OK);
        EXPECT_TRUE(item->EditControl().HasWindow());
        const QRectF r = box(item.get());
        EXPECT_NEAR(r.width(), c.size.width(), 1e-3);
        EXPECT_NEAR(r.height(), c.size.height(), 1e-3);
        EXPECT_EQ(item->EditControl().m_maxWidth, c.maxWidth);
        EXPECT_EQ(item->EditControl().m_smallCreation, c.small);
    }
    // Numbers that are not finite leave the box as it was.
    kp::ComPtr<CKpItemText> item = make(QRectF(1, 2, 100, 40));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad number refuses the whole call: the y of 0 and the height of 10 are valid here and
    // still not taken over.
    prim(item.get())->Initialization(nan, 0, std::numeric_limits<float>::infinity(), 10);
    EXPECT_EQ(box(item.get()), QRectF(1, 2, 100, 40));
}

// Character scaling needs both switches, the old paint mode and ScaleCharacters. With both on, a
// scale changes the font sizes and leaves the matrices alone; with the second off, the same call
// goes to the matrices.
TEST_F(TextItem, OldModeScalesCharacterSizesWithAFloorOfTenPoints) {
    kp::ComPtr<CKpItemText> item = make(QRectF(0, 0, 300, 80), QStringLiteral("AB"));
    CTextCtrl& ctrl = item->EditControl();
    ctrl.SetSel(0, 1);
    ctrl.SetFontSize(40);  // 800 twips
    // A twip is a twentieth of a point, so 12 points are 240 twips. Halved they would be 6 points,
    // which is below the floor, so the size read back is 10. The two characters get different
    // sizes to show that each is scaled as its own run.
    ctrl.SetSel(1, 2);
    ctrl.SetFontSize(12);  // 240 twips
    CKpItemText::SetUseOldVersion(true);
    item->SetScaleCharacters(true);
    const QTransform before = item->LoadMatrix();
    EXPECT_EQ(transform(item.get())->Scale(0, 0, 0.5f, 0.5f, 0), S_OK);
    ctrl.SetSel(0, 1);
    EXPECT_EQ(ctrl.GetFontSize(), 10);
    ctrl.SetSel(1, 2);
    EXPECT_EQ(ctrl.GetFontSize(), 10);
    EXPECT_EQ(item->LoadMatrix(), before);  // the matrices stay
    // Without ScaleCharacters the matrices scale; NaN factors are refused.
    item->SetScaleCharacters(false);
    EXPECT_EQ(transform(item.get())->Scale(0, 0, 2, 2, 0), S_OK);
    EXPECT_NEAR(item->LoadMatrix().m11(), 2.0, 1e-9);
    // Refused factors and offsets are answered before anything is stored; the matrix checked at
    // the end still holds the 2 from the accepted scale.
    EXPECT_EQ(transform(item.get())->Scale(0, 0, std::nanf(""), 2, 0), E_INVALIDARG);
    EXPECT_EQ(transform(item.get())->Translate(std::numeric_limits<float>::infinity(), 0, 0), E_INVALIDARG);
    EXPECT_NEAR(item->LoadMatrix().m11(), 2.0, 1e-9);
}

// The lock answers S_FALSE, which is a success code: SUCCEEDED() does not tell a caller that
// nothing moved. Both the matrix and the bounding box are checked, since either could change
// without the other.
TEST_F(TextItem, ALockedBoxKeepsItsMatrices) {
    kp::ComPtr<CKpItemText> item = make(QRectF(0, 0, 100, 40), QStringLiteral("x"));
    static_cast<IKpItemProperties*>(item.get())->put_LockIn(VARIANT_TRUE);
    EXPECT_EQ(transform(item.get())->Translate(5, 5, 0), S_FALSE);
    EXPECT_EQ(transform(item.get())->Scale(0, 0, 2, 2, 0), S_FALSE);
    EXPECT_EQ(transform(item.get())->Rotate(0, 0, 1, 0), S_FALSE);
    EXPECT_TRUE(item->LoadMatrix().isIdentity());
    EXPECT_EQ(box(item.get()), QRectF(0, 0, 100, 40));
    // Putting the value the lock already has also answers S_FALSE.
    EXPECT_EQ(static_cast<IKpItemProperties*>(item.get())->put_LockIn(VARIANT_TRUE), S_FALSE);
    // Unlocked it moves, and the translation adds up in the default mode.
    static_cast<IKpItemProperties*>(item.get())->put_LockIn(VARIANT_FALSE);
    EXPECT_EQ(transform(item.get())->Translate(5, 7, 0), S_OK);
    EXPECT_EQ(transform(item.get())->Translate(1, 1, 0), S_OK);
    // The two moves are summed, 5 + 1 and 7 + 1, instead of the second replacing the first.
    EXPECT_EQ(item->AccumulatedTranslation(), QPointF(6, 8));
    EXPECT_EQ(box(item.get()), QRectF(6, 8, 100, 40));
}

// Both boxes cover x 10 to 110 and y 10 to 50, and get the same point and region, so the text is
// the one difference between them. The point 50,30 and the region at 20,20 lie inside; x = 5 lies
// left of the edge.
TEST_F(TextItem, AnEmptyBoxIsNeverHitOrPicked) {
    kp::ComPtr<CKpItemText> empty = make(QRectF(10, 10, 100, 40));
    kp::ComPtr<CKpItemText> full = make(QRectF(10, 10, 100, 40), QStringLiteral("text"));
    QPainterPath region;
    region.addRect(QRectF(20, 20, 10, 10));
    QPainterPath away;
    away.addRect(QRectF(300, 300, 10, 10));
    // Both start as true, so a false afterwards shows that the calls write their answer and do not
    // merely leave it untouched.
    VARIANT_BOOL hit = VARIANT_TRUE, picked = VARIANT_TRUE;
    pick(empty.get())->HitTest(50, 30, &hit);
    pick(empty.get())->PickByRegion(&region, &picked);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(picked, VARIANT_FALSE);
    pick(full.get())->HitTest(50, 30, &hit);
    pick(full.get())->PickByRegion(&region, &picked);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(picked, VARIANT_TRUE);
    pick(full.get())->HitTest(5, 30, &hit);
    pick(full.get())->PickByRegion(&away, &picked);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(picked, VARIANT_FALSE);
}

TEST_F(TextItem, PaintsItsTextOutsideEditingAndNothingWhenHiddenOrEmptied) {
    kp::ComPtr<CKpItemText> item = make(QRectF(10, 10, 260, 60), QStringLiteral("Hello"));
    const QImage shown = paint(item.get());
    EXPECT_GT(darkPixels(shown, QRect(10, 10, 260, 60)), 30);
    EXPECT_EQ(darkPixels(shown, QRect(0, 80, 300, 40)), 0);  // nothing below the box
    // 100 paints lay the text out once; a change of the text lays it out again.
    const int before = item->LayoutCount();
    for (int i = 0; i < 100; ++i) paint(item.get());
    EXPECT_EQ(item->LayoutCount(), before);
    item->PutString(QStringLiteral("World"));
    paint(item.get());
    EXPECT_EQ(item->LayoutCount(), before + 1);
    // Moved, the text moves with the box.
    transform(item.get())->Translate(0, 50, 0);
    const QImage moved = paint(item.get(), QSize(300, 200));
    EXPECT_EQ(darkPixels(moved, QRect(0, 0, 300, 55)), 0);
    EXPECT_GT(darkPixels(moved, QRect(10, 60, 260, 60)), 30);
    transform(item.get())->Translate(0, -50, 0);

    static_cast<IKpItemProperties*>(item.get())->put_Visible(VARIANT_FALSE);
    // A null painter is allowed here: a hidden item answers S_FALSE without painting.
    EXPECT_EQ(prim(item.get())->PerformItemPaint(nullptr, 0, 0, 0, 0), S_FALSE);
    EXPECT_EQ(darkPixels(paint(item.get())), 0);
    static_cast<IKpItemProperties*>(item.get())->put_Visible(VARIANT_TRUE);
    EXPECT_GT(darkPixels(paint(item.get())), 30);

    // A box whose editing ended empty paints nothing, also its background.
    kp::ComPtr<CKpItemText> emptied = make(QRectF(10, 10, 260, 60), QStringLiteral("x"));
    // Black makes a wrongly painted background visible to darkPixels, which could not tell a light
    // one from the page. The text must be emptied between entering and leaving the edit state,
    // since WasEmpty() is checked for an editing that ended empty.
    emptied->put_BackColor(0x000000);
    prim(emptied.get())->put_StateType(StateEdit);
    emptied->PutString(QString());
    prim(emptied.get())->put_StateType(StateStatic);
    EXPECT_TRUE(emptied->WasEmpty());
    EXPECT_EQ(darkPixels(paint(emptied.get())), 0);
}

TEST_F(TextItem, AnOpaqueBoxPaintsItsBackgroundAndRightToLeftTextShows) {
    kp::ComPtr<CKpItemText> item = make(QRectF(20, 20, 200, 60), QStringLiteral("abc"));
    // Putting a colour is enough to make the box opaque; no call to put_Transparency comes before
    // the first paint. Setting the transparency afterwards hides the background again.
    item->put_BackColor(0x00FF00);  // green
    const QImage opaque = paint(item.get());
    // The box spans x 20 to 220 and y 20 to 80, so 215,75 is in its lower right corner, away from
    // the short left-aligned text, and 5,5 is outside it.
    EXPECT_EQ(opaque.pixelColor(215, 75), QColor(0, 255, 0));
    EXPECT_EQ(opaque.pixelColor(5, 5), QColor(Qt::white));
    item->put_Transparency(VARIANT_TRUE);
    EXPECT_EQ(paint(item.get()).pixelColor(215, 75), QColor(Qt::white));

    kp::ComPtr<CKpItemText> rtl = CKpItemText::create();
    // The direction is set before Initialization, so it is already known when the editor is
    // created.
    rtl->SetRightToLeft(true);
    prim(rtl.get())->Initialization(20, 20, 200, 60);
    rtl->PutString(QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc"));  // Hebrew and Latin
    EXPECT_GT(darkPixels(paint(rtl.get()), QRect(20, 20, 200, 60)), 20);
    // Its paragraph is right-aligned at the box's right edge, the left half stays empty.
    const QImage right = paint(rtl.get());
    // The box is 200 wide from x = 20. The strips compared are its first 50 columns, 20 to 69, and
    // its last 50, 170 to 219; the text must fill the one and leave the other blank.
    EXPECT_EQ(darkPixels(right, QRect(20, 20, 50, 60)), 0);
    EXPECT_GT(darkPixels(right, QRect(170, 20, 50, 60)), 20);
    // Aligned left, the text goes to the left edge.
    rtl->SetSelectAll();
    rtl->PutLeft(VARIANT_TRUE);
    EXPECT_EQ(darkPixels(paint(rtl.get()), QRect(170, 20, 50, 60)), 0);
}

TEST_F(TextItem, CommandWordsOnlyInTheirExactCase) {
    kp::ComPtr<CKpItemText> item = make(QRectF(0, 0, 200, 60), QStringLiteral("start"));
    // Each word differs only by case from a command used in these tests: "second", "%&-PASTE-&%",
    // "HANDLERECOGNIZE" and "fayin". Each must therefore arrive as ordinary text and replace the
    // one before it. A comparison that ignored case would make such texts impossible to enter.
    const char* words[] = {"Second", "SECOND", "%&-paste-&%", "handlerecognize", "Fayin", "FAYIN"};
    for (const char* w : words) {
        SCOPED_TRACE(w);
        EXPECT_EQ(item->PutString(QString::fromLatin1(w)), S_OK);
        QString text;
        item->GetString(&text);
        EXPECT_EQ(text, QString::fromLatin1(w));
    }
    // The exact words are commands: the text stays.
    item->PutString(QStringLiteral("kept"));
    EXPECT_EQ(item->PutString(QStringLiteral("fayin")), S_OK);
    EXPECT_EQ(item->PutString(QStringLiteral("HANDLERECOGNIZE")), S_OK);
    // The input mode tells the commands apart: 2 after "HANDLERECOGNIZE", 1 after "second", and 0
    // again once the state changes.
    EXPECT_EQ(item->InputMode(), 2);
    // Without a recognition module handwriting input answers S_FALSE and leaves the box edited.
    kp::stowery::ReleaseHWRecogModule();
    kp::stowery::SetRecoEngineLibrary(QStringLiteral("/nonexistent/Scrivane.so"));
    EXPECT_EQ(item->PutString(QStringLiteral("second")), S_FALSE);
    kp::stowery::SetRecoEngineLibrary(QString());
    EXPECT_EQ(item->InputMode(), 1);
    StateType state = StateStatic;
    prim(item.get())->get_StateType(&state);
    EXPECT_EQ(state, StateEdit);
    QString text;
    item->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    // A megabyte of text is refused and changes nothing.
    EXPECT_EQ(item->PutString(QString((1 << 20) + 1, QChar(u'a'))), E_INVALIDARG);
    item->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST_F(TextItem, PasteKeepsWhatTheUserWroteAndLeavesNoEmptyLastParagraph) {
    Canvas canvas(0x7101);
    kp::ComPtr<CKpItemText> item = canvas.box(QRectF(10, 10, 200, 40), QStringLiteral("abc"));
    prim(item.get())->put_StateType(StateEdit);
    // The paste goes in at the caret, so the caret is put behind the three characters; "xyz" then
    // follows "abc" and replaces nothing. The clipboard belongs to the whole application, so each
    // step fills it itself.
    item->EditControl().SetSel(3, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(item->PutString(QStringLiteral("%&-PASTE-&%")), S_OK);
    QString text;
    item->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("abcxyz"));
    // A pasted paragraph mark at the end leaves no empty paragraph.
    item->EditControl().SetSel(6, 6);
    QGuiApplication::clipboard()->setText(QStringLiteral("line\n"));
    item->PutString(QStringLiteral("%&-PASTE-&%"));
    item->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("abcxyzline"));
}

TEST_F(TextItem, OpeningByDragGivesTheBoxItsWidthAndTheStandardHeight) {
    // The height is 46 whatever the drag was, while the left and top edges are the smaller of the
    // two coordinates, so dragging up and left works too. Whether the creation is small is judged
    // by the drag, not by the result: a drag of 300 by 10 is small although its box is 46 high,
    // one of 300 by 100 is not. A width of 1 is raised to 3.
    const struct {
        QPointF from, to;
        QRectF box;
        int maxWidth;
        int small;
    } cases[] = {
        {QPointF(50, 40), QPointF(60, 340), QRectF(50, 40, 10, 46), 0, 1},
        {QPointF(50, 40), QPointF(350, 50), QRectF(50, 40, 300, 46), 300, 1},
        {QPointF(350, 140), QPointF(50, 40), QRectF(50, 40, 300, 46), 300, 0},
        {QPointF(50, 40), QPointF(51, 40), QRectF(50, 40, 3, 46), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.x());
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        // The three calls belong together in this order. The band exists from CreateStart to
        // CreateEnd, and the editor is there after CreateEnd although the test never calls
        // Initialization.
        creator(item.get())->CreateStart(float(c.from.x()), float(c.from.y()), 0, 0, 0);
        EXPECT_TRUE(item->Rubberband());
        creator(item.get())->CreateDrag(float(c.to.x()), float(c.to.y()), 0, 0, 0);
        // The band is drawn grey between the start and the pen.
        const QImage band = paint(item.get(), QSize(400, 400));
        EXPECT_EQ(band.pixelColor(int(c.from.x()), int(c.from.y())), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(band.pixelColor(int(std::min(c.from.x(), c.to.x())) + 1, 5), QColor(Qt::white));
        EXPECT_EQ(creator(item.get())->CreateEnd(float(c.to.x()), float(c.to.y()), 0, 0, 0), S_OK);
        EXPECT_FALSE(item->Rubberband());
        EXPECT_EQ(box(item.get()), c.box);
        EXPECT_EQ(item->EditControl().m_maxWidth, c.maxWidth);
        EXPECT_EQ(item->EditControl().m_smallCreation, c.small);
        EXPECT_TRUE(item->EditControl().HasWindow());
    }
}

TEST_F(TextItem, UpdateContentCopiesTextAndBackgroundFromAnotherTextBoxOnly) {
    kp::ComPtr<CKpItemText> from = make(QRectF(0, 0, 200, 60), QStringLiteral("bold words"));
    // Just the first four characters are made bold, so finding them bold in the target shows that
    // formatting is copied along with the plain text.
    from->EditControl().SetSel(0, 4);
    from->EditControl().SetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD, true);
    from->put_BackColor(0x123456);
    kp::ComPtr<CKpItemText> to = make(QRectF(0, 0, 200, 60), QStringLiteral("old"));
    EXPECT_EQ(to->ItemUpdateContent(prim(from.get())), S_OK);
    QString text;
    to->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("bold words"));
    to->EditControl().SetSel(0, 4);
    EXPECT_TRUE(to->EditControl().GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    uint32_t back = 0;
    to->get_BackColor(&back);
    EXPECT_EQ(back, 0x123456u);

    // Another item type, or none: S_FALSE and nothing changes.
    kp::ComPtr<CKpItemText> other = make(QRectF(0, 0, 200, 60), QStringLiteral("other"));
    // The type name decides, not the C++ class: this is still a CKpItemText, yet with another name
    // it is refused as a source.
    other->m_typeName = QStringLiteral("KpImagePic");
    EXPECT_EQ(to->ItemUpdateContent(prim(other.get())), S_FALSE);
    EXPECT_EQ(to->ItemUpdateContent(nullptr), S_FALSE);
    to->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("bold words"));
}

// Follows one box through select, edit and static. While edited, the editor widget shows the text;
// otherwise it is hidden and the item paints the text itself. The transform is turned into font
// size on entering edit, and the widget's rectangle is turned into the box on leaving.
TEST_F(TextItem, EditingShowsTheEditorAndLeavingItCommitsTheGeometry) {
    Canvas canvas(0x7102);
    kp::ComPtr<CKpItemText> item = canvas.box(QRectF(40, 30, 200, 50), QStringLiteral("words"));
    QTextEdit* edit = item->EditControl().editWidget();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget(), &canvas.widget);
    prim(item.get())->put_StateType(StateSelect);
    EXPECT_FALSE(item->EditWindowVisible());
    EXPECT_EQ(prim(item.get())->PerformItemPaint(nullptr, 0, 0, 0, 0), S_FALSE);
    EXPECT_GT(darkPixels(paint(item.get(), QSize(400, 200))), 20);

    // Scaled by 2 and edited: the character heights double, the transform resets.
    item->EditControl().SelectAll();
    item->EditControl().SetFontSize(12);
    // The scale is made before editing, when it changes only the transform. Entering edit moves it
    // into the characters, 12 x 2 = 24 points, and resets the matrix; if the matrix stayed, the
    // factor would count twice.
    transform(item.get())->Scale(40, 30, 2, 2, 0);
    prim(item.get())->put_StateType(StateEdit);
    EXPECT_TRUE(item->EditWindowVisible());
    EXPECT_EQ(prim(item.get())->PerformItemPaint(nullptr, 0, 0, 0, 0), S_FALSE);
    item->EditControl().SetSel(0, 1);
    EXPECT_EQ(item->EditControl().GetFontSize(), 24);
    QTransform matrix;
    prim(item.get())->GetItemMatrix(&matrix);
    EXPECT_TRUE(matrix.isIdentity());

    // Leaving edit hides the editor and takes its rectangle as the box.
    prim(item.get())->put_StateType(StateStatic);
    EXPECT_FALSE(item->EditWindowVisible());
    // A hidden widget keeps its geometry, so it can still be read after leaving edit. The box
    // becomes this whole-pixel rectangle, with the matrix at identity.
    const QRect window = item->EditControl().geometry();
    EXPECT_EQ(box(item.get()), QRectF(window));
    prim(item.get())->GetItemMatrix(&matrix);
    EXPECT_TRUE(matrix.isIdentity());

    // An invisible item never keeps its editor shown.
    prim(item.get())->put_StateType(StateEdit);
    ASSERT_TRUE(item->EditWindowVisible());
    // Hiding the item must close the editor at once, without a state change from edit first.
    static_cast<IKpItemProperties*>(item.get())->put_Visible(VARIANT_FALSE);
    EXPECT_FALSE(item->EditWindowVisible());
}

// The document a box works in: an application with its switches and one
// active slide with its editing area parameter.
class AreaSlide : public kp::ComObject<AreaSlide, kptest::SlideStub> {
public:
    // The value handed out as it is, so that a test can also give it a wrong shape.
    KpVariant area;
    bool has = true;
    // Answers to the one parameter name the item asks for and fails for others, so asking under a
    // wrong name shows up as a missing area.
    HRESULT get_SlideParameter(const QString& name, KpVariant* value) override {
        if (!has || name != QLatin1String("EditMode-SlideSize")) return E_FAIL;
        *value = area;
        return S_OK;
    }
};
class AreaSlides : public kp::ComObject<AreaSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<AreaSlide> active = AreaSlide::create();
    HRESULT get_ActiveSlide(IKpSlide** out) override { return kp::ComPtr<IKpSlide>(active.get()).copyTo(out); }
};
// The Office document under the slides: records the mouse modes put.
class OfficeDoc : public kp::ComObject<OfficeDoc, IKpOfficeDocOperating> {
public:
    // Starts at a value other than the 1 that handwriting puts, so that restoring it can be told
    // from leaving the mode alone.
    LONG mode = 7;
    // Kept in call order; the tests compare the whole list, so an extra or swapped call fails as
    // well.
    QList<LONG> put;
    HRESULT ShowPptPrevious() override { return S_OK; }
    HRESULT ShowPptNext() override { return S_OK; }
    HRESULT PptEnd(LONG) override { return S_OK; }
    HRESULT DocEmbed() override { return S_OK; }
    HRESULT PutMouseMode(LONG m) override {
        mode = m;
        put << m;
        return S_OK;
    }
    HRESULT OfficeToolbarShow(int32_t*, LONG*) override { return S_OK; }
    HRESULT GetMouseMode(LONG* m) override {
        *m = mode;
        return S_OK;
    }
};
class Lesson : public kp::ComObject<Lesson, kptest::PresentationStub> {
public:
    // Empty until a test sets it. Without it GetOfficeDocOperating answers E_NOINTERFACE with a
    // null result, which stands for a lesson with no Office document.
    kp::ComPtr<OfficeDoc> office;
    kp::ComPtr<AreaSlides> slides = AreaSlides::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    HRESULT get_Slides(IKpSlides** out) override { return kp::ComPtr<IKpSlides>(slides.get()).copyTo(out); }
    HRESULT get_Application(IKpApplication** out) override {
        return kp::ComPtr<IKpApplication>(application.get()).copyTo(out);
    }
    HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** out) override {
        *out = nullptr;
        if (!office) return E_NOINTERFACE;
        return kp::ComPtr<IKpOfficeDocOperating>(office.get()).copyTo(out);
    }
    HRESULT RepaintRect(float, float, float, float, VARIANT_BOOL) override { return S_OK; }
};

// Builds an array value whose elements are strings, not numbers; turning them into numbers is the
// item's work.
KpVariant texts(QStringList values) {
    QList<KpVariant> elements;
    for (const QString& v : values) elements << KpVariant(v);
    return KpVariant(elements);
}

TEST_F(TextItem, EditingAreaOfTheActiveSlideAndThePaintModeOption) {
    kp::ComPtr<Lesson> lesson = Lesson::create();
    kp::ComPtr<CKpItemText> item = make();
    EXPECT_FALSE(item->GetEditModeSlideRect());  // no presentation
    item->SetPresentation(lesson.get());
    // The four texts are left, top, width and height. A wide area loses 40 on the right: 10 + 300
    // - 40 = 270, while the one 80 wide keeps its right edge at 90. Fractions are cut after
    // adding: 1.5 + 100.9 - 40 = 62.4 gives 62 and 2.5 + 3.7 = 6.2 gives 6, where cutting first
    // would give 61 and 5. Anything but an array of exactly four numbers gives no area. The
    // expected rectangles are built from two corner points, not from a size.
    const struct {
        const char* name;
        KpVariant value;
        std::optional<QRect> area;
    } cases[] = {
        {"wide", texts({"10", "20", "300", "400"}), QRect(QPoint(10, 20), QPoint(270, 420))},
        {"narrow", texts({"10", "20", "80", "40"}), QRect(QPoint(10, 20), QPoint(90, 60))},
        {"fractions", texts({"1.5", "2.5", "100.9", "3.7"}), QRect(QPoint(1, 2), QPoint(62, 6))},
        {"three", texts({"10", "20", "300"}), std::nullopt},
        {"five", texts({"1", "2", "3", "4", "5"}), std::nullopt},
        {"no number", texts({"10", "x", "300", "400"}), std::nullopt},
        {"not an array", KpVariant(QStringLiteral("10,20,300,400")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lesson->slides->active->area = c.value;
        EXPECT_EQ(item->GetEditModeSlideRect(), c.area);
    }
    lesson->slides->active->has = false;
    EXPECT_FALSE(item->GetEditModeSlideRect());

    // The paint mode: "1" in any case chooses the old one.
    const struct {
        const char* value;
        bool old;
    } modes[] = {{"1", true}, {"0", false}, {"11", false}, {"", false}, {nullptr, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.value ? m.value : "missing");
        lesson->application->switches.clear();
        if (m.value) lesson->application->switches.insert(QStringLiteral("BO_ITEMTEXT_USEOLDVERSION"),
                                                          QString::fromLatin1(m.value));
        // The switch is read when the presentation is set, so it is set again after each change,
        // even though it is the same object.
        item->SetPresentation(lesson.get());
        EXPECT_EQ(CKpItemText::UseOldVersion(), m.old);
    }
}

class EventLog : public kptest::EventSink<EventLog, _IKpItemEvents> {
public:
    // Holds the ids in the order they arrive; the arguments are ignored, so the tests can check
    // which events came but not what they carried.
    QList<DISPID> events;
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override {
        events << id;
        return S_OK;
    }
};

TEST_F(TextItem, LeavingEditFiresTheEditEndAndTheItemChange) {
    Canvas canvas(0x7103);
    kp::ComPtr<CKpItemText> item = canvas.box(QRectF(40, 30, 200, 50), QStringLiteral("words"));
    kp::ComPtr<EventLog> sink = EventLog::create();
    auto container = kp::query<IConnectionPointContainer>(prim(item.get()));
    kp::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(kp::iidOf<_IKpItemEvents>(), point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);
    prim(item.get())->put_StateType(StateEdit);
    // Drops what entering edit has fired, so that the log holds just the move and the leaving.
    sink->events.clear();
    transform(item.get())->Translate(10, 0, 0);
    prim(item.get())->put_StateType(StateSelect);
    EXPECT_TRUE(sink->events.contains(kp::DISPID_OnItemChanged));
    // Counted and not merely looked for: a second edit end would be an error too.
    EXPECT_EQ(sink->events.count(kEventEditEnded), 1);
    // Neither again without an edit state to leave.
    sink->events.clear();
    prim(item.get())->put_StateType(StateStatic);
    EXPECT_FALSE(sink->events.contains(kEventEditEnded));
    // The cookie from Advise is what identifies this connection; ending it stops the item from
    // calling the sink.
    point->Unadvise(cookie);
}

TEST_F(TextItem, ACloneHoldsTheSameFormattedTextMovedByTheOffsets) {
    kp::ComPtr<CKpItemText> item = make(QRectF(10, 20, 200, 50), QStringLiteral("copy me"));
    item->EditControl().SetSel(0, 4);
    item->EditControl().SetCharEffect(CTextCtrl::CFM_ITALIC, CTextCtrl::CFE_ITALIC, true);
    kp::ComPtr<IKpPrimitiveItem> copy;
    // The offsets are added to the position and the size stays: 10 + 30 and 20 + 40 give a copy at
    // 40,60.
    ASSERT_EQ(prim(item.get())->Clone(30, 40, copy.put()), S_OK);
    ASSERT_TRUE(copy);
    void* object = nullptr;
    // Reaches the implementing object behind the interface. The cast from void* is unchecked and
    // relies on the clone being a text box; the pointer is used only while the clone is held. The
    // local name hides the fixture's box() helper, so GetBoundRect is called directly below.
    copy->GetCOMObj(&object);
    auto* box = static_cast<CKpItemText*>(object);
    QString text;
    box->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("copy me"));
    box->EditControl().SetSel(0, 4);
    EXPECT_TRUE(box->EditControl().GetCharEffect(CTextCtrl::CFM_ITALIC, CTextCtrl::CFE_ITALIC));
    QRectF r;
    box->GetBoundRect(&r);
    EXPECT_EQ(r, QRectF(40, 60, 200, 50));
}

// Handwriting puts the document's mouse mode to 1 for its duration and then puts back the mode it
// found. The same pair must appear when recognition fails, or the document would be left in the
// wrong mode.
TEST_F(TextItem, HandwritingIntoTheBoxRestoresTheMouseModeOfTheOfficeDocument) {
    kp::ComPtr<Lesson> lesson = Lesson::create();
    kp::ComPtr<CKpItemText> item = make(QRectF(0, 0, 200, 50), QStringLiteral("ink"));
    item->SetPresentation(lesson.get());
    // Without an Office document nothing is guarded.
    EXPECT_EQ(item->PutString(QStringLiteral("second")), S_OK);
    lesson->office = OfficeDoc::create();
    // The state change ends the input begun by the call above, so the next "second" starts afresh.
    prim(item.get())->put_StateType(StateSelect);
    EXPECT_EQ(item->PutString(QStringLiteral("second")), S_OK);
    // First the 1 for writing, then the 7 the document had before.
    EXPECT_EQ(lesson->office->put, (QList<LONG>{1, 7}));
    // Also when no recognition module can be had (no engine).
    kp::stowery::ReleaseHWRecogModule();
    kp::stowery::SetRecoEngineLibrary(QStringLiteral("/nonexistent/Scrivane.so"));
    lesson->office->put.clear();
    EXPECT_EQ(item->PutString(QStringLiteral("second")), S_FALSE);
    kp::stowery::SetRecoEngineLibrary(QString());
    EXPECT_EQ(lesson->office->put, (QList<LONG>{1, 7}));
    EXPECT_EQ(item->InputMode(), 1);
    // The next state change ends the handwriting input.
    prim(item.get())->put_StateType(StateSelect);
    EXPECT_EQ(item->InputMode(), 0);
    // The module is held outside the item, so it is released here to keep it from reaching later
    // tests.
    kp::stowery::ReleaseHWRecogModule();
}

} // namespace

// A text taller (or wider) than the box it is given grows the box to it, as
// typing does: on the canvas and without one, and after its size changes.
TEST_F(TextItem, ABoxGrowsToATextTallerThanItself) {
    const QString text = QStringLiteral("first line\nsecond line\nthird line\nfourth line\nfifth line");
    // Declared before the cases, so that the boxes in them are released before the widget.
    Canvas canvas(0x7103);
    struct Case {
        const char* what;
        kp::ComPtr<CKpItemText> item;
    };
    Case cases[] = {
        {"on the canvas", canvas.box(QRectF(40, 30, 200, 30), text)},
        {"without a canvas", make(QRectF(40, 30, 200, 30), text)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        prim(c.item.get())->put_StateType(StateStatic);
        // The box is read after the state is set, with a given height of 30; five lines of 20
        // points need more than 100.
        QRectF r = box(c.item.get());
        const QImage shown = paint(c.item.get(), QSize(400, 400));
        EXPECT_GT(r.height(), 5 * 20.0) << "five lines of 20 points";
        // The strip is the lowest 40 rows of the grown box: at a height of 130 it would start at
        // 30 + 130 - 40 = 120. Dark pixels there show that the last line is painted and not cut
        // off at the old height.
        EXPECT_GT(darkPixels(shown, QRect(40, 30 + int(r.height()) - 40, 200, 40)), 10) << "the last line shows";
        // Larger characters (as an import sets them): the box grows with them.
        prim(c.item.get())->put_StateType(StateEdit);
        c.item->SetSelectAll();
        c.item->PutSize(40);
        c.item->SetSelect(-1, 0);
        prim(c.item.get())->put_StateType(StateStatic);
        r = box(c.item.get());
        EXPECT_GT(r.height(), 5 * 40.0) << "five lines of 40 points";
    }
}
