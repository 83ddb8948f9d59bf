// The slide range: what it holds, and the slide commands its operations make.
#include "canvas/document/DocumentTestKit.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpSlideRange.h"
#include "support/KpTestApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {
// Starts with the wanted slides and an empty range bound to their presentation. The constructor's
// parameter hides the method of the same name, hence this->slides().
struct RangeFixture : DocumentFixture {
    kp::ComPtr<IKpSlideRange> range;
    explicit RangeFixture(int slides) {
        kptest::ensureGuiApp();
        for (int i = 0; i < slides; ++i) this->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        CreateSlideRange(presentation.get(), range.put());
    }
    // Looks up by present position, so the same index can mean another slide after a delete or a
    // move.
    IKpSlide* slide(int i) { return static_cast<IKpSlide*>(slides()->GetSlideAt(i)); }
    qsizetype history() const { return presentation->commandBuffer()->Local().Count(); }
    int visibleCount() const { return int(slides()->visible().size()); }
};
} // namespace

TEST(SlideRangeObject, HoldsSlidesInOrderAndRefusesWhatIsNotThere) {
    RangeFixture f(3);
    ASSERT_TRUE(f.range);
    LONG count = -1;
    f.range->Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(f.range->Add(nullptr), E_FAIL);
    // The range keeps the order of the Add calls and not that of the presentation: slide 2 is
    // entry 0 and slide 0 is entry 1.
    f.range->Add(f.slide(2));
    f.range->Add(f.slide(0));
    f.range->Count(&count);
    EXPECT_EQ(count, 2);
    kp::ComPtr<IKpSlide> got;
    ASSERT_EQ(f.range->GetSlideFromRange(0, got.put()), S_OK);
    EXPECT_EQ(got.get(), f.slide(2));
    // With two entries the valid positions are 0 and 1, so these are the nearest values outside on
    // either side.
    for (LONG bad : {-1L, 2L}) {
        // A pointer that is not null beforehand shows that the failed call clears it.
        IKpSlide* none = reinterpret_cast<IKpSlide*>(1);
        EXPECT_EQ(f.range->GetSlideFromRange(bad, &none), E_FAIL) << bad;
        EXPECT_EQ(none, nullptr);
    }
    IKpSlide* out = reinterpret_cast<IKpSlide*>(1);
    // S_OK does not promise a slide here: the result is cleared, so callers have to test the
    // pointer.
    EXPECT_EQ(f.range->ChangePos(0, 1, &out), S_OK);
    EXPECT_EQ(out, nullptr);
}

TEST(SlideRangeObject, DeleteAndColourGoThroughUndoableCommands) {
    RangeFixture f(4);
    const qsizetype before = f.history();
    EXPECT_EQ(f.range->Delete(), S_OK) << "an empty range";
    EXPECT_EQ(f.history(), before) << "makes no command";

    f.range->Add(f.slide(1));
    f.range->Add(f.slide(3));
    // The text lists alpha, red, green and blue: 255, 0, 128, 255 becomes 0xFF0080FF. Both slides
    // change through one command, so the history grows by 1 and not by 2.
    EXPECT_EQ(f.range->ChangeColor(QStringLiteral("255,0,128,255,")), S_OK);
    EXPECT_EQ(f.history(), before + 1);
    EXPECT_EQ(f.slides()->GetSlideAt(1)->color(), 0xFF0080FFu);
    EXPECT_EQ(f.slides()->GetSlideAt(3)->color(), 0xFF0080FFu);
    EXPECT_EQ(f.slides()->GetSlideAt(0)->color(), 0xFFFFFFFFu);

    // Remembered by NetID because the position changes: with slides 1 and 3 gone, the former slide
    // 2 stands at index 1.
    const uint64_t kept = f.slides()->GetSlideAt(2)->netId();
    EXPECT_EQ(f.range->Delete(), S_OK);
    EXPECT_EQ(f.visibleCount(), 2);
    EXPECT_EQ(f.slides()->GetSlideAt(1)->netId(), kept);
    // One undo brings back both slides, so the range's delete is a single step.
    f.ip()->UndoCommand();
    EXPECT_EQ(f.visibleCount(), 4);
}

TEST(SlideRangeObject, CopyLeavesTheLastSlideOnTheClipboardAndAnnouncesItOnce) {
    RangeFixture f(3);
    for (int i = 0; i < 3; ++i) f.range->Add(f.slide(i));
    f.recorder->events.clear();
    // Each slide of the range replaces the one before it on the clipboard, so slide 2, added last,
    // remains, while the event is raised once for the whole range.
    ASSERT_EQ(f.range->Copy(), S_OK);
    EXPECT_EQ(f.recorder->events.count(QStringLiteral("SlideChanged:PreSlidesCopy")), 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(QStringLiteral("KpSlide"));
    // The bytes are read as UTF-16, two per unit, and the last unit is left out.
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2 - 1);
    EXPECT_TRUE(xml.contains(QString::number(f.slides()->GetSlideAt(2)->netId()))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QString::number(f.slides()->GetSlideAt(0)->netId())));

    // A range with more slides than the presentation is refused.
    f.range->Add(f.slide(0));
    EXPECT_EQ(f.range->Copy(), E_FAIL);
    EXPECT_EQ(f.range->Cut(), E_FAIL);
    EXPECT_EQ(f.visibleCount(), 3);
}

// Moving slides through the slide list's range: the slide at the range's
// current position goes to the target; a range of the active slide moves it.
TEST(SlideRangeObject, MovesTheSlideAtItsCurrentPosition) {
    struct Case {
        const char* name;
        const char* text; // ToSlideRange: "" the active slide, else every slide
        int active;
        LONG from, to;
        // For example {2, 0, 1} means that the former third slide now comes first and the other
        // two each move down by one.
        std::vector<int> order; // the former positions, in the new order
    };
    const Case cases[] = {
        {"every slide, the third to the top", "all", 0, 2, 0, {2, 0, 1}},
        {"every slide, the first to the end", "all", 1, 0, 2, {1, 2, 0}},
        {"every slide, the second one down", "all", 0, 1, 2, {0, 2, 1}},
        {"the active slide to the top", "", 2, 2, 0, {2, 0, 1}},
        {"the active slide up", "", 1, 1, 0, {1, 0, 2}},
        {"the active slide to where it is", "", 1, 1, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeFixture f(3);
        std::vector<uint64_t> ids;
        for (int i = 0; i < 3; ++i) ids.push_back(f.slides()->GetSlideAt(i)->netId());
        // The active slide is chosen before the range is made, since an empty text picks it. In
        // the rows with every slide it differs from the start position, so moving the active slide
        // by mistake would fail.
        f.slides()->ShowSlideByIndex(c.active);
        kp::ComPtr<IKpSlideRange> range;
        ASSERT_EQ(f.slides()->ToSlideRange(KpVariant(QString::fromUtf8(c.text)), range.put()), S_OK);
        ASSERT_TRUE(range);
        LONG held = 0;
        range->Count(&held);
        EXPECT_EQ(held, *c.text ? 3 : 1);
        kp::ComPtr<IKpSlide> moved;
        EXPECT_EQ(range->ChangePos(c.from, c.to, moved.put()), S_OK);
        std::vector<uint64_t> expected;
        // Turns former positions into the NetIDs noted before the move, which stay with their
        // slides.
        for (int i : c.order) expected.push_back(ids[size_t(i)]);
        std::vector<uint64_t> now;
        for (int i = 0; i < 3; ++i) now.push_back(f.slides()->GetSlideAt(i)->netId());
        EXPECT_EQ(now, expected);
    }
    // An empty list has no range.
    RangeFixture empty(0);
    kp::ComPtr<IKpSlideRange> none;
    // An empty text asks for the active slide, and without slides there is none to hold.
    EXPECT_EQ(empty.slides()->ToSlideRange(KpVariant(QString()), none.put()), E_FAIL);
}
