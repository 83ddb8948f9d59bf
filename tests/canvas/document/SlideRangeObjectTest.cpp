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
struct RangeFixture : DocumentFixture {
    kp::ComPtr<IKpSlideRange> range;
    explicit RangeFixture(int slides) {
        kptest::ensureGuiApp();
        for (int i = 0; i < slides; ++i) this->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        CreateSlideRange(presentation.get(), range.put());
    }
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
    f.range->Add(f.slide(2));
    f.range->Add(f.slide(0));
    f.range->Count(&count);
    EXPECT_EQ(count, 2);
    kp::ComPtr<IKpSlide> got;
    ASSERT_EQ(f.range->GetSlideFromRange(0, got.put()), S_OK);
    EXPECT_EQ(got.get(), f.slide(2));
    for (LONG bad : {-1L, 2L}) {
        IKpSlide* none = reinterpret_cast<IKpSlide*>(1);
        EXPECT_EQ(f.range->GetSlideFromRange(bad, &none), E_FAIL) << bad;
        EXPECT_EQ(none, nullptr);
    }
    IKpSlide* out = reinterpret_cast<IKpSlide*>(1);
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
    EXPECT_EQ(f.range->ChangeColor(QStringLiteral("255,0,128,255,")), S_OK);
    EXPECT_EQ(f.history(), before + 1);
    EXPECT_EQ(f.slides()->GetSlideAt(1)->color(), 0xFF0080FFu);
    EXPECT_EQ(f.slides()->GetSlideAt(3)->color(), 0xFF0080FFu);
    EXPECT_EQ(f.slides()->GetSlideAt(0)->color(), 0xFFFFFFFFu);

    const uint64_t kept = f.slides()->GetSlideAt(2)->netId();
    EXPECT_EQ(f.range->Delete(), S_OK);
    EXPECT_EQ(f.visibleCount(), 2);
    EXPECT_EQ(f.slides()->GetSlideAt(1)->netId(), kept);
    f.ip()->UndoCommand();
    EXPECT_EQ(f.visibleCount(), 4);
}

TEST(SlideRangeObject, CopyLeavesTheLastSlideOnTheClipboardAndAnnouncesItOnce) {
    RangeFixture f(3);
    for (int i = 0; i < 3; ++i) f.range->Add(f.slide(i));
    f.recorder->events.clear();
    ASSERT_EQ(f.range->Copy(), S_OK);
    EXPECT_EQ(f.recorder->events.count(QStringLiteral("SlideChanged:PreSlidesCopy")), 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(QStringLiteral("KpSlide"));
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2 - 1);
    EXPECT_TRUE(xml.contains(QString::number(f.slides()->GetSlideAt(2)->netId()))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QString::number(f.slides()->GetSlideAt(0)->netId())));

    // A range with more slides than the presentation is refused.
    f.range->Add(f.slide(0));
    EXPECT_EQ(f.range->Copy(), E_FAIL);
    EXPECT_EQ(f.range->Cut(), E_FAIL);
    EXPECT_EQ(f.visibleCount(), 3);
}
