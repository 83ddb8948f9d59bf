// A text box in the lesson's XML, linked directly: what it writes with and
// without an editor, what a stored box comes back as (scale, heights, line
// count, background), the older hyperlink element with the actions its
// link kinds give through a real action pool, and hostile stored values.
#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpTransform.h"
#include "platform/xml/KpXml.h"
#include "resources/text/KpItemText.h"
#include "tests/interfaces/ItemTestSupport.h"
#include "tests/support/KpTestApp.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <functional>
#include <cmath>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// Both options carry just the base information flag. The writes and reads below use this pair, so
// a box is read back at the level of detail it was written with.
constexpr auto kSave = SaveFileOption(saveBaseInformation);
constexpr auto kLoad = LoadFileOption(loadBaseInformation);

// The usual path is box() to xml() to load(), then bounds(), text() or attribute() on the result.
// The helpers are static, so the lambdas in the tests can call them without capturing the fixture.
struct TextStorage : ::testing::Test {
    void SetUp() override {
        kptest::ensureWidgetApp();
        // The switch belongs to the class, not to one box, so it is set before each test; a value
        // left by an earlier test would otherwise decide how these boxes behave.
        CKpItemText::SetUseOldVersion(false);
    }
    // The cast takes no reference: the pointer is good for as long as the caller's ComPtr holds
    // the item.
    static IKpStorage* storage(CKpItemText* p) { return static_cast<IKpStorage*>(p); }
    // Makes a box through Initialization, which takes a corner and a size, not two corners. With
    // an empty string PutString is not called at all, which gives the box that has an editor and
    // was never given text.
    static kp::ComPtr<CKpItemText> box(const QString& text, QRectF r = QRectF(40, 30, 200, 50)) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(item.get())
            ->Initialization(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        if (!text.isEmpty()) item->PutString(text);
        return item;
    }
    // The result code is dropped: a failed write shows up as an empty or incomplete string in the
    // checks that follow.
    static QString xml(CKpItemText* item) {
        QString out;
        storage(item)->ToString(kSave, &out);
        return out;
    }
    // The document is passed in, so that it outlives the element returned from it. A string that
    // does not parse marks the test as failed, yet the test goes on.
    static kp::xml::Element element(kp::xml::Document& d, const QString& text) {
        EXPECT_TRUE(d.loadXml(text)) << text.toStdString();
        return d.documentElement();
    }
    // An absent attribute gives nullopt and an empty one gives an empty string, so EXPECT_FALSE on
    // the result means "not written", not "written without a value".
    static std::optional<QString> attribute(const QString& text, const char* name) {
        kp::xml::Document d;
        return element(d, text).attribute(name);
    }
    // Returns the box whatever FromString answers, and asks it nothing on the way. The test of low
    // stored boxes needs this: a question asked here would already lay the text out.
    static kp::ComPtr<CKpItemText> load(const QString& text) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        storage(item.get())->FromString(text, kLoad);
        return item;
    }
    // Not a neutral look at the box: on a box whose fit is still pending, this question lays the
    // text out and may change the height.
    static QRectF bounds(CKpItemText* item) {
        QRectF r;
        item->GetBoundRect(&r);
        return r;
    }
    static QString text(CKpItemText* item) {
        QString s;
        item->GetString(&s);
        return s;
    }
};

TEST_F(TextStorage, WhatABoxWritesWithAndWithoutItsEditor) {
    // No editor: none of the text attributes; the opaque colour always.
    kp::ComPtr<CKpItemText> bare = CKpItemText::create();
    const QString none = xml(bare.get());
    for (const char* name : {"OldLineCount", "TextContent", "Text"}) EXPECT_FALSE(attribute(none, name)) << name;
    EXPECT_EQ(attribute(none, "EditBkColor"), QStringLiteral("255,255,255,255,"));
    // An empty box with its editor still writes the RTF of its empty text.
    kp::ComPtr<CKpItemText> empty = box(QString());
    const QString blank = xml(empty.get());
    EXPECT_FALSE(attribute(blank, "TextContent"));
    ASSERT_TRUE(attribute(blank, "Text"));
    EXPECT_TRUE(attribute(blank, "Text")->startsWith(QLatin1String("{\\rtf")));
    EXPECT_EQ(attribute(blank, "Transparency"), QStringLiteral("-1")) << "a new box is transparent";
    // A box with text: both forms, a transparent one "-1", an opaque one none.
    kp::ComPtr<CKpItemText> hello = box(QStringLiteral("Hello board"));
    // VARIANT_TRUE is -1 as a number, and that is the value the Transparency attribute shows.
    hello->put_Transparency(VARIANT_TRUE);
    const QString written = xml(hello.get());
    EXPECT_EQ(attribute(written, "TextContent"), QStringLiteral("Hello board"));
    EXPECT_EQ(attribute(written, "Transparency"), QStringLiteral("-1"));
    EXPECT_EQ(attribute(written, "OldLineCount"), QStringLiteral("1"));
    EXPECT_FALSE(attribute(written, "SHOWBACKCOLOR"));
    // Giving a colour also ends the transparency set above, without a call to put_Transparency:
    // SHOWBACKCOLOR appears and Transparency goes.
    hello->put_BackColor(0x0000FF); // red as a colour reference
    const QString opaque = xml(hello.get());
    // The stored order is alpha, red, green, blue, with a comma after each number. The colour
    // reference keeps red in its lowest byte, so 0x0000FF becomes 255 for alpha, then 255, 0, 0.
    EXPECT_EQ(attribute(opaque, "EditBkColor"), QStringLiteral("255,255,0,0,"));
    EXPECT_EQ(attribute(opaque, "SHOWBACKCOLOR"), QStringLiteral("1"));
    EXPECT_FALSE(attribute(opaque, "Transparency"));
}

TEST_F(TextStorage, ABoxComesBackWithItsTextFormatsAndBackground) {
    kp::ComPtr<CKpItemText> first = box(QStringLiteral("Hello board"));
    // The whole text is selected before bold and size are set, and again on the loaded box before
    // they are asked for, so that both sides speak of the same characters.
    first->EditControl().SelectAll();
    first->PutBold(VARIANT_TRUE);
    first->PutSize(30);
    // Green reads the same with red and blue swapped, so this colour says nothing about byte
    // order; the red of the previous test does.
    first->put_BackColor(0x00FF00);
    first->ClearGlyphList();
    const QString stored = xml(first.get());
    kp::ComPtr<CKpItemText> again = load(stored);
    EXPECT_EQ(text(again.get()), QStringLiteral("Hello board"));
    again->EditControl().SelectAll();
    // The variables handed to the getters start at values other than the expected ones, so a
    // getter that writes nothing fails the check. The state below starts as StateEdit for the same
    // reason.
    VARIANT_BOOL bold = VARIANT_FALSE;
    again->GetBold(&bold);
    EXPECT_EQ(bold, VARIANT_TRUE);
    LONG size = 0;
    again->GetSize(&size);
    EXPECT_EQ(size, 30);
    uint32_t back = 0;
    again->get_BackColor(&back);
    EXPECT_EQ(back, 0x00FF00u);
    StateType state = StateEdit;
    static_cast<IKpPrimitiveItem*>(again.get())->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
    EXPECT_FALSE(again->EditWindowVisible());
    // Read once, the box is laid out for its text: read again, it writes
    // the same element.
    const QString laidOut = xml(again.get());
    // The comparison includes the NetID: the first read gave the box one, and the second read has
    // to keep it.
    EXPECT_EQ(xml(load(laidOut).get()).toStdString(), laidOut.toStdString());
}

// Saved and read again, a box keeps the box it was stored with (a short
// text in a taller box, a box under an even scale as imported boxes have,
// a question's option box) and writes the same element again.
TEST_F(TextStorage, ABoxComesBackInItsStoredBoxAndWritesTheSameElement) {
    const struct {
        const char* what;
        QRectF made;
        // A scale of exactly 1 means that Scale is not called, so these boxes never get a
        // transform from the test.
        float scale;
    } cases[] = {{"one line in a taller box", QRectF(100, 100, 200, 60), 1.0f},
                 {"under an imported scale", QRectF(100, 100, 380, 60), 1.0078f},
                 {"a question's option", QRectF(40, 300, 300, 50), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kp::ComPtr<CKpItemText> made = box(QStringLiteral("One line"), c.made);
        // The fixed point is the box's own top left corner, so the place stays and the size grows:
        // 380 by 60 at 1.0078 becomes about 382.96 by 60.47, still from 100, 100.
        if (c.scale != 1.0f)
            static_cast<IKpTransform*>(made.get())->Scale(float(c.made.x()), float(c.made.y()), c.scale, c.scale, 0);
        // A loaded box is in the static state, so the made one is put there too before it is
        // measured and written.
        static_cast<IKpPrimitiveItem*>(made.get())->put_StateType(StateStatic);
        // The matrix is stored to six places.
        auto near = [](const QRectF& a, const QRectF& b) {
            return std::fabs(a.left() - b.left()) < 1e-3 && std::fabs(a.top() - b.top()) < 1e-3 &&
                   std::fabs(a.right() - b.right()) < 1e-3 && std::fabs(a.bottom() - b.bottom()) < 1e-3;
        };
        // The made box has no NetID yet; a read one is given one.
        static const QRegularExpression netId(QStringLiteral(" NetID=\"[0-9]*\""));
        auto stored = [&](CKpItemText* item) { return xml(item).remove(netId).toStdString(); };
        const QRectF drawn = bounds(made.get());
        EXPECT_EQ(drawn.height(), c.made.height() * c.scale);
        kp::ComPtr<CKpItemText> again = load(xml(made.get()));
        EXPECT_TRUE(near(bounds(again.get()), drawn)) << bounds(again.get()).width() << "x" << bounds(again.get()).height();
        EXPECT_EQ(text(again.get()), QStringLiteral("One line"));
        EXPECT_EQ(stored(again.get()), stored(made.get()));
        // From here on the identifier stays in the comparison: the third box must write back the
        // NetID it read, along with everything else.
        const QString second = xml(again.get());
        kp::ComPtr<CKpItemText> third = load(second);
        EXPECT_TRUE(near(bounds(third.get()), drawn));
        EXPECT_EQ(xml(third.get()).toStdString(), second.toStdString());
    }
}

// The bytes a text box writes stay what they were: boxes made, moved,
// scaled, turned, coloured, copied, opened by dragging and read back, each
// compared by the SHA-256 of its element with what the storage wrote when
// the list was made (the element is shown when one differs).
TEST_F(TextStorage, SavedBoxesAreTheBytesTheyAlwaysWere) {
    auto transform = [](CKpItemText* item) { return static_cast<IKpTransform*>(item); };
    // The element of an item with a fixed NetID, left as a teacher leaves it.
    auto stored = [](IKpPrimitiveItem* item) {
        // Without this the digest could not be fixed: a made box has no NetID and a read one is
        // given its own. Both setters change the item itself, not just the string.
        item->put_NetID(1604085532509001ull);
        item->put_StateType(StateStatic);
        QString out;
        // The item may be the clone, which is held only as an IKpPrimitiveItem, so the storage
        // interface is asked for instead of being reached by a cast from the class.
        kp::query<IKpStorage>(item)->ToString(kSave, &out);
        return out.toUtf8();
    };
    auto prim = [](CKpItemText* item) { return static_cast<IKpPrimitiveItem*>(item); };
    kp::ComPtr<CKpItemText> plain = box(QStringLiteral("Hello board"));
    kp::ComPtr<CKpItemText> moved = box(QStringLiteral("Moved and turned"), QRectF(10.5, 20.25, 180, 46));
    // The move takes the corner from 10.5, 20.25 to 23, 17.25. The turn that follows is about the
    // fixed point 100, 43, so swapping the two calls would give another matrix and another digest.
    transform(moved.get())->Translate(12.5f, -3.0f, 0);
    transform(moved.get())->Rotate(100, 43, 0.7f, 0);
    kp::ComPtr<CKpItemText> scaled = box(QStringLiteral("Scaled evenly"), QRectF(100, 60, 120, 40));
    // Scaled about its own corner, 120 by 40 becomes 180 by 60 and the corner stays at 100, 60.
    transform(scaled.get())->Scale(100, 60, 1.5f, 1.5f, 0);
    kp::ComPtr<CKpItemText> opaque = box(QStringLiteral("On red"));
    opaque->put_BackColor(0x0000FF);
    kp::ComPtr<IKpPrimitiveItem> copy;
    // The copy is taken before the loop below gives its source a NetID and the static state. A
    // failed clone ends the test here, because the loop would use the null pointer.
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(moved.get())->Clone(30, 40, copy.put()), S_OK);
    kp::ComPtr<CKpItemText> dragged = CKpItemText::create();
    auto* creator = static_cast<IKpCreator*>(dragged.get());
    // The three creator calls take the place of Initialization and have to come in this order. The
    // drag runs from 200, 150 to 330, 180, and the text is put in after it has ended.
    creator->CreateStart(200, 150, 0, 0, 0);
    creator->CreateDrag(320, 170, 0, 0, 0);
    creator->CreateEnd(330, 180, 0, 0, 0);
    dragged->PutString(QStringLiteral("Opened by a drag"));
    // Bound lists four corners, clockwise from the top left, here a box of 200 by 50 at 50, 50.
    // The Text value is plain words instead of RTF, so this case also covers reading such a value.
    kp::ComPtr<CKpItemText> read =
        load(QStringLiteral("<KpTextBoard Bound=\"50,50,250,50,250,100,50,100,\" OldLineCount=\"2\" "
                            "TextContent=\"Read back\" Text=\"Read back\"/>"));
    const struct {
        const char* what;
        // Borrowed pointers: the ComPtrs above own the items and must stay alive until the loop is
        // done.
        IKpPrimitiveItem* item;
        const char* sha256;
    } cases[] = {
        {"plain", prim(plain.get()),
         "d55f0566081d8589aca9c2f65ff870cf8bd585319224f8a96be3f176e2363767"},
        {"moved and turned", prim(moved.get()),
         "53030c848a40c012c9cde815d5a21adfd7b1b11749bf7e6b4e7a647003a77695"},
        {"scaled", prim(scaled.get()),
         "aa93e71146fb2a67fc0c96202ef4c777d0ad92f6d2076e4a720eef3a0fd26cc2"},
        {"opaque", prim(opaque.get()),
         "05ab404757f33b4dface757e3ed5a957ad154ff2ea498d2efd8bece39fd35acc"},
        {"copy", copy.get(),
         "4dbc705a1c5ede1e2ea672fc7814b20a4402ab3afe9f3858090dc4b3cf0082e6"},
        {"opened by a drag", prim(dragged.get()),
         "58b31d9220e15cbb4eb216bfb6c4e7df7a53514bbb41438da34791d88de9dd05"},
        {"read back", prim(read.get()),
         "6900c9db0af8ad05a7cc88674f482323f2d731fceb30d0937fac286d752ba39f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = stored(c.item);
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), c.sha256)
            << bytes.toStdString();
    }
}

TEST_F(TextStorage, AnUnevenScaleIsDroppedAndAnEvenOneKept) {
    kp::ComPtr<CKpItemText> first = box(QStringLiteral("Scaled"), QRectF(100, 60, 120, 40));
    static_cast<IKpTransform*>(first.get())->Scale(100, 60, 2.0f, 1.0f, 0);
    // The doubled width is not expected back. Of this rectangle just the top left corner is
    // compared after loading, since the loaded box has lost its transform.
    const QRectF drawn = bounds(first.get());
    kp::ComPtr<CKpItemText> uneven = load(xml(first.get()));
    EXPECT_FALSE(attribute(xml(uneven.get()), "TransformMatrix")) << "the transform is dropped";
    EXPECT_EQ(bounds(uneven.get()).topLeft(), drawn.topLeft()) << "placed unscaled where it was";
    EXPECT_EQ(text(uneven.get()), QStringLiteral("Scaled"));

    kp::ComPtr<CKpItemText> twice = box(QStringLiteral("Scaled"), QRectF(100, 60, 120, 40));
    twice->EditControl().SelectAll();
    twice->PutSize(10);
    static_cast<IKpTransform*>(twice.get())->Scale(100, 60, 2.0f, 2.0f, 0);
    const QRectF scaled = bounds(twice.get());
    kp::ComPtr<CKpItemText> even = load(xml(twice.get()));
    // No tolerance is needed here: a factor of 2 is stored exactly in six places, unlike the
    // 1.0078 of the earlier test.
    EXPECT_EQ(bounds(even.get()), scaled) << "read as stored";
    even->EditControl().SelectAll();
    LONG size = 0;
    even->GetSize(&size);
    // Loading alone leaves the characters at 10; the factor of 2 still sits in the matrix, as the
    // next check shows.
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(attribute(xml(even.get()), "TransformMatrix"));
    // Edited, the even scale goes into the character heights.
    static_cast<IKpPrimitiveItem*>(even.get())->put_StateType(StateEdit);
    static_cast<IKpPrimitiveItem*>(even.get())->put_StateType(StateStatic);
    even->EditControl().SelectAll();
    even->GetSize(&size);
    EXPECT_EQ(size, 20) << "the even scale went into the character heights";
    // Once the characters are 20 high, the matrix must be gone from the element. If it were still
    // written, the next load would scale the text a second time and draw it as if it were 40 high.
    EXPECT_FALSE(attribute(xml(even.get()), "TransformMatrix"));
}

TEST_F(TextStorage, StoredLineCountsAndNegativeHeights) {
    // A text that wraps in the stored width.
    const QString words = QStringLiteral("Hello board, these words wrap in the box");
    // RTF gives \fs in half units, so -40 stands for a height of 20 once the sign is dropped.
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs-40 %1\\par}").arg(words);
    // Hides the fixture's element() within this test. The first argument is a whole attribute, so
    // an empty string leaves the line count out. Both arguments go in with one arg() call, so a
    // percent sign in the text could not be taken for a placeholder.
    auto element = [&](const QString& lines) {
        return QStringLiteral("<KpTextBoard Bound=\"50,50,250,50,250,100,50,100,\" %1 Text=\"%2\"/>")
            .arg(lines, rtf.toHtmlEscaped());
    };
    // Fifty lines is far more than these words need at this width. The check against the box
    // without a count shows that the number does not stretch it.
    kp::ComPtr<CKpItemText> kept = load(element(QStringLiteral("OldLineCount=\"50\"")));
    EXPECT_EQ(text(kept.get()), words);
    kept->EditControl().SelectAll();
    LONG size = 0;
    kept->GetSize(&size);
    EXPECT_EQ(size, 20) << "a negative stored height loads positive";
    // With or without a stored line count the box keeps its stored box.
    kp::ComPtr<CKpItemText> uncounted = load(element(QString()));
    EXPECT_EQ(bounds(uncounted.get()), bounds(kept.get()));
    EXPECT_EQ(bounds(kept.get()).width(), 200.0);
    // Absurd counts: the box loads and stays within the slide's width.
    for (const char* lines : {"OldLineCount=\"2147483647\"", "OldLineCount=\"-5\"", "OldLineCount=\"x\""}) {
        kp::ComPtr<CKpItemText> odd = load(element(QString::fromLatin1(lines)));
        EXPECT_EQ(text(odd.get()), words) << lines;
        EXPECT_LE(bounds(odd.get()).width(), 1024.0) << lines;
    }
}

// A stored box lower than its text (characters of another font) is read
// without laying its text out; whatever first asks about its size, place,
// paint, stored form or text lays it out, and the answer is the grown box.
TEST_F(TextStorage, ALowStoredBoxIsLaidOutAtTheFirstQuestionAndAnswersGrown) {
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs40 "
                                       "These words wrap to three lines or more\\par}");
    const QString element =
        QStringLiteral("<KpTextBoard Bound=\"50,50,250,50,250,60,50,60,\" OldLineCount=\"3\" Text=\"%1\"/>")
            .arg(rtf.toHtmlEscaped());
    kp::ComPtr<CKpItemText> reference = load(element);
    // This has to be the first thing asked. EditControl() and bounds() below both lay the text
    // out, after which nothing is pending any more.
    ASSERT_TRUE(reference->FitPending()) << "reading lays the text out";
    const int needed = reference->EditControl().TextHeight();
    // The margin also serves the hit test below: with more than 30 needed, its point at 50 +
    // needed - 4 lies below 76, well under the stored bottom edge at 60.
    ASSERT_GT(needed, 30) << "the text needs more than the stored 10 pixels";
    // Only the bottom edge moves: corner and width stay as stored, and the height becomes that of
    // the text.
    EXPECT_EQ(bounds(reference.get()), QRectF(50, 50, 200, needed));

    const struct {
        const char* what;
        // Some of these lambdas capture needed by reference, so the table must not outlive this
        // test body.
        std::function<void(CKpItemText*)> ask;
    } questions[] = {
        {"its bounds", [](CKpItemText* item) { bounds(item); }},
        {"its bounding box",
         [](CKpItemText* item) {
             float x, y, w, h;
             static_cast<IKpPrimitiveItem*>(item)->GetBoundingBox(&x, &y, &w, &h);
         }},
        {"a hit test below the stored box",
         [&](CKpItemText* item) {
             VARIANT_BOOL hit = VARIANT_FALSE;
             // Four pixels above the grown bottom edge. Tested against the stored box, which ends
             // at 60, the point would miss.
             item->HitTest(60, float(50 + needed - 4), &hit);
             EXPECT_EQ(hit, VARIANT_TRUE);
         }},
        {"a paint",
         [](CKpItemText* item) {
             // The image is not filled and its pixels are not looked at: what counts is that
             // painting lays the text out. It is declared before the painter, which must be
             // destroyed first.
             QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
             QPainter painter(&image);
             item->PerformItemPaint(&painter, 0, 0, 400, 300);
         }},
        {"its stored element",
         [&](CKpItemText* item) {
             const QString bound = attribute(xml(item), "Bound").value_or(QString());
             // Looks for the grown bottom edge as Bound writes it, with two decimals: if 90 were
             // needed, the string would contain ",140.00,".
             EXPECT_TRUE(bound.contains(QStringLiteral(",%1.00,").arg(50 + needed))) << bound.toStdString();
         }},
        {"a move", [](CKpItemText* item) { static_cast<IKpTransform*>(item)->Translate(0, 0, 0); }},
        {"its font",
         [](CKpItemText* item) {
             QString face;
             item->GetFont(&face);
         }},
        {"its editing control", [](CKpItemText* item) { item->EditControl(); }},
    };
    for (const auto& q : questions) {
        SCOPED_TRACE(q.what);
        // A new box for each question, because the first question uses up the pending state.
        kp::ComPtr<CKpItemText> item = load(element);
        ASSERT_TRUE(item->FitPending());
        q.ask(item.get());
        // Checked before bounds() is called, since that call would lay the text out itself and
        // hide a question that did not.
        EXPECT_FALSE(item->FitPending());
        EXPECT_EQ(bounds(item.get()), QRectF(50, 50, 200, needed));
    }
}

TEST_F(TextStorage, GarbageAndHugeTextLeaveAUsableBox) {
    // 10,485,760 characters without a break or a space, so there is no word boundary at which the
    // text could wrap.
    const QString huge(10 * 1024 * 1024, QLatin1Char('a'));
    for (const QString& value : {QStringLiteral("not rtf at all"), QStringLiteral("{\\rtf1 {{{{"), huge}) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        kp::xml::Document d;
        // The element is built directly instead of being parsed from a string, so the values reach
        // the box exactly as given, with no escaping and no parser limit in between.
        kp::xml::Element e = d.createElement("KpTextBoard");
        e.setAttribute("Bound", "10,10,110,10,110,40,10,40,");
        e.setAttribute(QStringLiteral("Text"), value);
        // Text that cannot be read as RTF is no reason to refuse the element: the read must still
        // answer S_OK and leave an editor with its window.
        EXPECT_EQ(static_cast<IKpStorage*>(item.get())->FromXmlElement(d, e, kLoad), S_OK);
        EXPECT_TRUE(item->EditControl().HasWindow());
    }
}

// Text read without a face (no font table, plain text, an empty name in the
// table) is written and copied in the box's default face.
TEST_F(TextStorage, TextWithoutAFaceIsSavedAndCopiedInTheBoxsDefaultFace) {
    const QString face = CTextCtrl::kInitialFace;
    for (const char* stored : {"{\\rtf1 hello}", "hello", "{\\rtf1{\\fonttbl{\\f0 ;}}\\f0 hello}"}) {
        SCOPED_TRACE(stored);
        kp::xml::Document d;
        kp::xml::Element e = d.createElement("KpTextBoard");
        e.setAttribute("Bound", "100,100,300,100,300,160,100,160,");
        e.setAttribute(QStringLiteral("Text"), QString::fromLatin1(stored));
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        ASSERT_EQ(storage(item.get())->FromXmlElement(d, e, kLoad), S_OK);
        EXPECT_EQ(text(item.get()), QStringLiteral("hello"));
        const QString saved = xml(item.get());
        const std::optional<QString> rtf = attribute(saved, "Text");
        ASSERT_TRUE(rtf);
        // The face must stand in the stored RTF itself. Checking the reloaded box alone would not
        // do, as loading could fill in the default again.
        EXPECT_TRUE(rtf->contains(face)) << rtf->toStdString();
        kp::ComPtr<CKpItemText> again = load(saved);
        EXPECT_EQ(text(again.get()), QStringLiteral("hello"));
        again->EditControl().SelectAll();
        EXPECT_EQ(again->EditControl().GetFaceName(), face);
        kp::ComPtr<IKpPrimitiveItem> copy;
        // Cloned from the first box, which was read without a face, and not from the reloaded one,
        // whose stored text already names it.
        ASSERT_EQ(static_cast<IKpPrimitiveItem*>(item.get())->Clone(10, 10, copy.put()), S_OK);
        ASSERT_TRUE(copy);
        QString copied;
        kp::query<IKpItemTextBox>(copy.get())->GetString(&copied);
        EXPECT_EQ(copied, QStringLiteral("hello"));
    }
}

// One older link element and what it must turn into. When action is null, parameter is not
// compared.
struct LinkCase {
    const char* name;
    // Fields parted by semicolons: the text comes first, the slide number second, the kind seventh
    // and the target eighth. The slide case ends in a semicolon and so has an empty eighth field;
    // the same shape without it has seven, and then neither text nor action is taken. A null
    // string leaves the attribute out.
    QString gotoInfo;
    // May list several files, of which the first is used: "m.mp4;other.mp4" gives the parameter
    // "m.mp4|0". Empty leaves the attribute out.
    QString media;
    const char* action; // null: none
    QString parameter;
    QString text;
};

TEST_F(TextStorage, OlderLinkBoxesBecomeTextBoxesWithTheActionOfTheirKind) {
    const LinkCase cases[] = {
        {"slide", QStringLiteral("Go on;4;0;255,0,0,255;300;0;2;"), {}, "actionGotoSlide", QStringLiteral("slideindex|4|"),
         QStringLiteral("Go on")},
        {"media", QStringLiteral("Film;0;0;255,0,0,0;300;1;0;ignored"), QStringLiteral("m.mp4;other.mp4"), "actionOpen",
         QStringLiteral("m.mp4|0"), QStringLiteral("Film")},
        {"web", QStringLiteral("Site;0;0;255,0,0,255;300;0;1;https://example.org/a"), {}, "actionHyperlink",
         QStringLiteral("https://example.org/a|"), QStringLiteral("Site")},
        {"script", QStringLiteral("Bad;0;0;255,0,0,255;300;0;1;javascript:alert(1)"), {}, nullptr, {}, QStringLiteral("Bad")},
        {"file", QStringLiteral("Bad;0;0;255,0,0,255;300;0;1;file:///etc/passwd"), {}, nullptr, {}, QStringLiteral("Bad")},
        {"program", QStringLiteral("Run;0;0;255,0,0,255;300;0;0;C:\\Windows\\calc.exe"), {}, nullptr, {},
         QStringLiteral("Run")},
        {"unknown kind", QStringLiteral("Odd;0;0;255,0,0,255;300;0;7;x"), {}, nullptr, {}, QStringLiteral("Odd")},
        {"seven fields", QStringLiteral("Short;4;0;255,0,0,255;300;0;2"), {}, nullptr, {}, QString()},
        {"no fields", QString(), {}, nullptr, {}, QString()},
    };
    for (const LinkCase& c : cases) {
        kp::ComPtr<CKpItemText> item = CKpItemText::create();
        // A pool of the three link actions as the lesson offers them.
        kp::ComPtr<kptest::RecordingPool> pool = kptest::RecordingPool::create();
        for (const char* type : {"actionOpen", "actionHyperlink", "actionGotoSlide"})
            pool->prototypes.emplace_back(kptest::RecordingAction::make(QString::fromLatin1(type), QString(), nullptr));
        // The pool has to be in place before the element is read, because the action is made
        // during the read from one of its prototypes.
        item->SetActionPool(pool.get());
        kp::xml::Document d;
        kp::xml::Element e = d.createElement("KpExternalLink");
        e.setAttribute("Bound", "10,10,110,10,110,40,10,40,");
        if (!c.gotoInfo.isNull()) e.setAttribute(QStringLiteral("GotoInfo"), c.gotoInfo);
        if (!c.media.isEmpty()) e.setAttribute(QStringLiteral("MultiMediaFile"), c.media);
        EXPECT_EQ(static_cast<IKpStorage*>(item.get())->FromXmlElement(d, e, kLoad), S_OK) << c.name;
        EXPECT_EQ(text(item.get()), c.text) << c.name;
        // Starts at -1, so a call that leaves the count untouched cannot pass for "no action".
        int32_t count = -1;
        item->GetActionCount(0, &count);
        EXPECT_EQ(count, c.action ? 1 : 0) << c.name;
        // With a wrong count the check above has already failed; skipping the rest lets the loop
        // go on to the remaining cases.
        if (c.action && count == 1) {
            kp::ComPtr<IKpActionSetting> action;
            item->GetAction(0, KpVariant::fromInt(0), action.put());
            ASSERT_TRUE(action) << c.name;
            QString type, parameter;
            action->get_Action(&type);
            action->get_Param(&parameter);
            EXPECT_EQ(type, QString::fromLatin1(c.action)) << c.name;
            EXPECT_EQ(parameter, c.parameter) << c.name;
        }
    }
}

TEST_F(TextStorage, ALinkBoxShowsItsTextUnderlinedInItsColourAndSize) {
    kp::ComPtr<CKpItemText> item = CKpItemText::create();
    kp::xml::Document d;
    kp::xml::Element e = d.createElement("KpExternalLink");
    e.setAttribute("Bound", "10,10,110,10,110,40,10,40,");
    // The colour field is alpha, red, green, blue, here opaque blue. The field after it holds the
    // character height in tenths, so 300 is expected back as 30.
    e.setAttribute(QStringLiteral("GotoInfo"), QStringLiteral("T;0;0;255,0,0,255;300;0;1;https://example.org"));
    static_cast<IKpStorage*>(item.get())->FromXmlElement(d, e, kLoad);
    item->EditControl().SelectAll();
    VARIANT_BOOL underline = VARIANT_FALSE;
    item->GetUnderline(&underline);
    EXPECT_EQ(underline, VARIANT_TRUE);
    // The getter hands out a pointer to the colour instead of filling in a value, so it is checked
    // for null before it is read.
    uint32_t* colour = nullptr;
    item->GetFrontColor(&colour);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, 0xFF0000u) << "opaque blue as a colour reference";
    LONG size = 0;
    item->GetSize(&size);
    EXPECT_EQ(size, 30);
    QString face;
    item->GetFont(&face);
    // The element names no face, so Verdana comes from the reading of link boxes.
    EXPECT_EQ(face, QStringLiteral("Verdana"));
    VARIANT_BOOL transparent = VARIANT_FALSE;
    item->get_Transparency(&transparent);
    EXPECT_EQ(transparent, VARIANT_TRUE);
}

} // namespace

namespace {

TEST_F(TextStorage, TheLockAsksItsWatchersFirstTellsThemAfterAndKeepsARefusedValue) {
    kp::ComPtr<CKpItemText> item = box(QStringLiteral("locked"));
    kptest::CallLog log;
    kp::ComPtr<kptest::RecordingNotifySink> sink = kptest::RecordingNotifySink::create();
    // The sink holds a plain pointer to the log, so the log must live for as long as the sink can
    // still be called.
    sink->log = &log;
    auto container = kp::query<IConnectionPointContainer>(static_cast<IKpPrimitiveItem*>(item.get()));
    ASSERT_TRUE(container);
    kp::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(), point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);
    const QString request = QStringLiteral("OnRequestEdit %1").arg(kp::DISPID_LockIn);
    const QString changed = QStringLiteral("OnChanged %1").arg(kp::DISPID_LockIn);
    EXPECT_EQ(item->put_LockIn(VARIANT_TRUE), S_OK);
    EXPECT_EQ(log.entries(), (QStringList{request, changed}));
    // S_FALSE is a success code, so the test compares the exact value. That the watcher heard
    // nothing is shown by the log check further down.
    EXPECT_EQ(item->put_LockIn(VARIANT_TRUE), S_FALSE) << "no change, no notice";
    sink->refuse = true;
    // The watcher is asked before the value changes, so a refusal leaves the lock as it was and no
    // OnChanged follows.
    EXPECT_EQ(item->put_LockIn(VARIANT_FALSE), E_FAIL);
    VARIANT_BOOL locked = VARIANT_FALSE;
    item->get_LockIn(&locked);
    EXPECT_EQ(locked, VARIANT_TRUE);
    // Three entries for three calls: a pair for the first, none for the repeated value, and a lone
    // request for the refused one.
    EXPECT_EQ(log.entries(), (QStringList{request, changed, request}));
    // A locked box neither moves nor scales.
    const QRectF before = bounds(item.get());
    EXPECT_EQ(static_cast<IKpTransform*>(item.get())->Translate(30, 0, 0), S_FALSE);
    EXPECT_EQ(static_cast<IKpTransform*>(item.get())->Scale(0, 0, 2, 2, 0), S_FALSE);
    EXPECT_EQ(bounds(item.get()), before);
    // Ends the reference the connection point took in Advise. The item is declared before the log
    // and so outlives it; without this call it would still hold a sink that points to a destroyed
    // log.
    point->Unadvise(cookie);
}

} // namespace
