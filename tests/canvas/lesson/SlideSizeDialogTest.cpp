// The slide size dialog over a lesson's own slide list: the entry and boxes
// it opens on, what OK hands back for presets, typed and screen sizes, and
// typed sizes brought into range.
#include "LessonTestKit.h"

#include "frame/young/dialogs/SlideSettingsDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using kp::young::TevSlideSettingsDlg;

namespace {

// Opens the slide size dialog on a lesson, acts on its list and boxes as a user would, and reads
// what OK hands back. The last special choice and the screen size for tests are values shared by
// all dialogs, so the constructor sets both and no test depends on an earlier one. A test stores
// the lesson's size first, because the dialog takes it in when it is made.
struct SizeFixture : kptest::LessonFixture {
    SizeFixture() {
        TevSlideSettingsDlg::LastSpecialChoice() = TevSlideSettingsDlg::kUserDefined;
        TevSlideSettingsDlg::ScreenSizeForTests() = QSize(1440, 810);
    }
    ~SizeFixture() { TevSlideSettingsDlg::ScreenSizeForTests() = QSize(); }
    void size(int w, int h) {
        // ASSERT_EQ leaves just this helper when it fails; the calling test goes on with the old
        // size.
        ASSERT_EQ(slides()->put_SlidesParameter(QStringLiteral("SlideSize"),
                                                KpVariant(QStringList{QString::number(w), QString::number(h)})),
                  S_OK);
    }
};

void choose(TevSlideSettingsDlg& d, int index) {
    // Setting the index from code does not make Qt send activated, which it keeps for a choice by
    // the user, so the signal is sent by hand.
    d.sizeList->setCurrentIndex(index);
    emit d.sizeList->activated(index);
}

TEST(SlideSizeDialog, OpensOnThePresentSizeAndRemembersTheScreenChoice) {
    SizeFixture f;
    f.size(1024, 768);
    {
        TevSlideSettingsDlg d(f.slides());
        EXPECT_EQ(d.sizeList->currentIndex(), 1);
        // A size shown on opening has a space on each side, unlike one picked from the list, which
        // gives "1280".
        EXPECT_EQ(d.widthBox->text(), QStringLiteral(" 1024 "));
        EXPECT_EQ(d.heightBox->text(), QStringLiteral(" 768 "));
        EXPECT_FALSE(d.widthBox->isEnabled());
        choose(d, 3);
        EXPECT_EQ(d.widthBox->text(), QStringLiteral("1280"));
        d.accept();
        EXPECT_EQ(d.widthText(), QStringLiteral("1280"));
        EXPECT_EQ(d.heightText(), QStringLiteral("768"));
    }
    f.size(1000, 700);
    {
        TevSlideSettingsDlg d(f.slides());
        EXPECT_EQ(d.sizeList->currentIndex(), TevSlideSettingsDlg::kUserDefined);
        EXPECT_TRUE(d.widthBox->isEnabled());
        d.accept();
        EXPECT_EQ(d.widthText(), QStringLiteral("1000"));
        EXPECT_EQ(d.heightText(), QStringLiteral("700"));
    }
    {
        TevSlideSettingsDlg d(f.slides());
        // The choice is remembered as soon as it is made: the next dialog opens on it although
        // this one is cancelled.
        choose(d, TevSlideSettingsDlg::kScreenSize);
        d.reject();
    }
    TevSlideSettingsDlg d(f.slides());
    EXPECT_EQ(d.sizeList->currentIndex(), TevSlideSettingsDlg::kScreenSize) << "the last special choice is kept";
    EXPECT_EQ(d.widthBox->text(), QStringLiteral("1440"));
    EXPECT_FALSE(d.widthBox->isEnabled());
    d.accept();
    EXPECT_EQ(d.heightText(), QStringLiteral("810"));

    TevSlideSettingsDlg none(nullptr);
    EXPECT_EQ(none.sizeList->currentIndex(), -1);
    none.accept();
    EXPECT_TRUE(none.widthText().isEmpty());
}

TEST(SlideSizeDialog, TypedSizesAreKeptAsTypedOrBroughtIntoRange) {
    SizeFixture f;
    f.size(1024, 768);
    struct Case {
        const char *width, *height, *wantWidth, *wantHeight;
    } cases[] = {
        {"7000", "100", "5000", "600"},  {"1200x", "900", "1200x", "900"}, {"", "", "800", "600"},
        {"-5", "abc", "800", "600"},     {"99999999999", "601", "5000", "601"},
    };
    // Numbers are brought to at least 800 by 600 and at most 5000 wide, so 7000 by 100 becomes
    // 5000 by 600. "99999999999" does not fit 32 bits and still counts as too large, while "1200x"
    // is kept as typed.
    for (const Case& c : cases) {
        TevSlideSettingsDlg d(f.slides());
        choose(d, TevSlideSettingsDlg::kUserDefined);
        EXPECT_EQ(d.widthBox->text(), QStringLiteral("800"));
        d.widthBox->setText(QString::fromLatin1(c.width));
        d.heightBox->setText(QString::fromLatin1(c.height));
        d.accept();
        EXPECT_EQ(d.widthText(), QString::fromLatin1(c.wantWidth)) << c.width;
        EXPECT_EQ(d.heightText(), QString::fromLatin1(c.wantHeight)) << c.height;
        EXPECT_EQ(d.widthBox->text(), QString::fromLatin1(c.wantWidth)) << "the box shows what is handed back";
    }
}

} // namespace
