// What the young-pupil frame decides about its bars, as tables: the control
// notifications it takes and the ones it leaves to the bars, the tear-off
// range and the captions of tear-off popups, the menus' icon-and-caption popups.
#include "frame/young/YoungBarControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace kp::young;

// Code and id decide together. Id 37150 is a size query with 4097, a chosen format with 4096, and
// nothing with 100 or 4102. A lookup by id alone would fail here.
TEST(YoungBarControls, OnlyThePairsOfTheTableAreTaken) {
    using A = YoungControlAction;
    struct Case {
        int32_t code, id;
        A action;
    } cases[] = {
        {100, 37161, A::TextColor},        {100, 37164, A::TextBackColor},   {100, 37202, A::PictureTransparency},
        {100, 41731, A::TablePick},        {100, 42575, A::MediaSlider},     {100, 42576, A::MediaSlider},
        {100, 42596, A::MediaSlider},      {100, 42597, A::MediaSlider},     {4097, 37150, A::SizeQuery},
        {4096, 37149, A::FormatChosen},    {4096, 37150, A::FormatChosen},   {4102, 41731, A::TableHover},
        // Taken by the standard frame, not by this one.
        {100, 37547, A::None},             {100, 37641, A::None},            {100, 43079, A::None},
        // Right id, wrong code.
        {4097, 37149, A::None},            {4102, 37150, A::None},           {4096, 41731, A::None},
        {100, 37150, A::None},             {4103, 43077, A::None},
        // Nonsense.
        {0, 0, A::None},                   {-1, 37161, A::None},             {100, -37161, A::None},
        {100, 65535, A::None},
    };
    // The failing pair is printed, since the row itself is not named.
    for (const Case& c : cases) EXPECT_EQ(youngControlAction(c.code, c.id), c.action) << c.code << " " << c.id;
}

TEST(YoungBarControls, TearOffPopupsAndTheirCaptions) {
    // The range is closed at both ends, 12052 to 12199; the ids just outside, 12051 and 12200, pin
    // the limits.
    EXPECT_FALSE(isTearOffPopup(12051));
    EXPECT_TRUE(isTearOffPopup(12052));
    EXPECT_TRUE(isTearOffPopup(12060));
    EXPECT_TRUE(isTearOffPopup(12199));
    EXPECT_FALSE(isTearOffPopup(12200));
    EXPECT_FALSE(isTearOffPopup(12276));
    // Lines are counted with the empty ones. In "a\n\nc\nd" the second line is empty, yet "c" is
    // still the third, so a split that drops empty parts would answer "d". Lines after the third
    // are ignored.
    struct Case {
        const char16_t* text;
        const char16_t* caption;
    } cases[] = {
        {u"Draws ready-made shapes\nShapes\nShape tools", u"Shape tools"}, // the third line
        {u"Draws ready-made shapes\nShapes", u"Shapes"},                  // else the second
        {u"Shapes", u"Shapes"},                                           // else the whole text
        {u"", u""},
        {u"a\n\nc\nd", u"c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tearOffCaption(QString::fromUtf16(c.text)), QString::fromUtf16(c.caption)) << QString::fromUtf16(c.text).toStdString();
}

TEST(YoungBarControls, ButtonPopupsAndTheMenusThatShowIconAndCaption) {
    for (int32_t id : {12001, 12008, 12010, 12205, 12251, 12276, 13000}) EXPECT_TRUE(isButtonPopupId(id)) << id;
    // These ids lie next to accepted ones: 12009 sits between 12008 and 12010, and 12206 and 12250
    // between 12205 and 12251. One wide range check would wrongly accept them.
    for (int32_t id : {12000, 12009, 12206, 12250, 13001, 37028}) EXPECT_FALSE(isButtonPopupId(id)) << id;
    // The id is not enough: the same popup shows icon and caption in a menu and keeps its own
    // style in a toolbar, which the second argument tells apart.
    for (int32_t id : {12204, 12251, 12252, 12253, 12254, 12263, 12264}) {
        EXPECT_TRUE(menuPopupShowsIconAndCaption(id, true)) << id;
        EXPECT_FALSE(menuPopupShowsIconAndCaption(id, false)) << "toolbars keep their style " << id;
    }
    // Being a button popup does not imply this style: 12276 is accepted as a button popup above
    // and refused here.
    for (int32_t id : {12203, 12255, 12262, 12265, 12276}) EXPECT_FALSE(menuPopupShowsIconAndCaption(id, true)) << id;
}

TEST(YoungBarControls, MediaSlidersFollowTheItem) {
    // NaN compares false with everything, so a test such as `length <= 0` does not catch it. It
    // needs its own rows, once as length and once as position.
    const double nan = std::nan("");
    // The position is a percentage held to 0..100: 30 of 120 gives 25, and 130 of 120 gives 100.
    // Sound volume is a tenth of the percentage, so 70 gives 7. Video volume runs from -5000 to 0
    // in steps of 50 for each percent, so 50 gives -2500. A position that cannot be worked out
    // disables its slider but leaves the volume slider correct.
    struct Case {
        double length, position;
        int32_t volume;
        bool video;
        MediaSliders expected;
    } cases[] = {
        {120, 30, 100, false, {25, true, 10}}, // 30 s of 120 s; full volume
        {120, 30, 70, false, {25, true, 7}},
        {120, 130, 0, false, {100, true, 0}},  // past the end
        {120, -5, 50, true, {0, true, -2500}},
        {60, 60, 100, true, {100, true, 0}},
        {60, 0, 0, true, {0, true, -5000}},
        {0, 10, 50, false, {0, false, 5}},     // no length: 0 and disabled
        {-3, 10, 50, false, {0, false, 5}},
        {nan, 10, 50, true, {0, false, -2500}},
        {100, nan, 50, true, {0, false, -2500}},
        {100, 50, 250, false, {50, true, 10}}, // an absurd volume is held to 100
        {100, 50, -4, true, {50, true, -5000}},
    };
    for (const Case& c : cases) {
        const MediaSliders s = mediaSlidersOf(c.length, c.position, c.volume, c.video);
        // The three fields are compared as one tuple, so one expectation covers a row and the
        // message gives its input.
        EXPECT_EQ(std::tuple(s.position, s.positionEnabled, s.volume),
                  std::tuple(c.expected.position, c.expected.positionEnabled, c.expected.volume))
            << c.length << " " << c.position << " " << c.volume;
    }
    // The way back for video is (slider + 5000) / 50: -2500 gives 50. Values beyond the slider's
    // ends are held, so 900 gives 100 and -9000 gives 0.
    EXPECT_EQ(videoVolumeOfSlider(-5000), 0);
    EXPECT_EQ(videoVolumeOfSlider(-2500), 50);
    EXPECT_EQ(videoVolumeOfSlider(0), 100);
    EXPECT_EQ(videoVolumeOfSlider(900), 100);
    EXPECT_EQ(videoVolumeOfSlider(-9000), 0);
}

// The text bar's font record: a face takes the record's face and character
// set; a size of 12 points (240 twips) is height -24 and size 24 for the box;
// what is no face or no size changes nothing; the size box gets the record
// with the size, face and character-set bits, and its update shows x 10 twips.
TEST(YoungBarControls, TheFontRecordTakesTheChosenFaceAndSize) {
    using kp::frame::CharFormat;
    using kp::frame::kCfmCharset;
    using kp::frame::kCfmFace;
    using kp::frame::kCfmSize;
    // Longer than the 31 letters a record keeps, so the cut is visible in both directions: when a
    // face is chosen and when the record is turned into a format.
    const QString longFace = QStringLiteral("A face name that is longer than thirty-one letters");
    // `chosen` lists mask, twips, character set, pitch and family, and face. Just the fields
    // behind a set mask bit count. A face choice therefore leaves the pitch at 0 although 7 is
    // given, while a size choice does take the 34. An empty `face` or `size` means that the box is
    // left as it is, and a height of -16 is the record's starting value.
    struct Case {
        const char* name;
        CharFormat chosen;
        std::optional<QString> face;
        std::optional<int32_t> size;
        int32_t height;
        uint8_t charSet, pitchAndFamily;
        QString recordFace;
    } cases[] = {
        {"a face", {kCfmFace | kCfmCharset, 0, 134, 7, QStringLiteral("Serif")}, QStringLiteral("Serif"), std::nullopt, -16, 134, 0, QStringLiteral("Serif")},
        {"12 points", {kCfmSize, 240, 0, 34, {}}, std::nullopt, 24, -24, 0, 34, QStringLiteral("Sans")},
        {"a fraction goes toward zero", {kCfmSize, 245, 0, 0, {}}, std::nullopt, 24, -24, 0, 0, QStringLiteral("Sans")},
        {"a long face is cut to 31 letters", {kCfmFace, 0, 0, 0, longFace}, longFace.left(31), std::nullopt, -16, 0, 0, longFace.left(31)},
        {"an empty face", {kCfmFace | kCfmCharset, 0, 134, 0, QStringLiteral("  ")}, std::nullopt, std::nullopt, -16, 0, 0, QStringLiteral("Sans")},
        {"no twips", {kCfmSize, 0, 0, 34, {}}, std::nullopt, std::nullopt, -16, 0, 0, QStringLiteral("Sans")},
        {"too few twips for a height", {kCfmSize, 9, 0, 34, {}}, std::nullopt, std::nullopt, -16, 0, 0, QStringLiteral("Sans")},
        {"beyond the kit's twips", {kCfmSize, 200000, 0, 34, {}}, std::nullopt, std::nullopt, -16, 0, 0, QStringLiteral("Sans")},
    };
    // Heights are twips divided by 10, made negative: 240 and 245 both give -24. With 9 twips the
    // quotient is 0, so the choice is refused and pitch and family stay as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so that a refused choice is compared with the starting values
        // and not with the previous row's result.
        YoungFontRecord record;
        record.face = QStringLiteral("Sans");
        // The call does two things at once: it changes the record in place and returns what the
        // text box has to change. Both are checked, as they could drift apart.
        const TextBoxFormatChange change = chooseTextFormat(record, c.chosen);
        EXPECT_EQ(change.face, c.face);
        EXPECT_EQ(change.size, c.size);
        EXPECT_EQ(record.height, c.height);
        EXPECT_EQ(record.charSet, c.charSet);
        EXPECT_EQ(record.pitchAndFamily, c.pitchAndFamily);
        EXPECT_EQ(record.face, c.recordFace);
    }
    // The long face is put in directly, past the cut in chooseTextFormat, so that fontRecordFormat
    // has to do the cutting itself.
    YoungFontRecord record;
    record.face = longFace;
    chooseTextFormat(record, CharFormat{kCfmSize, 240, 0, 34, {}});
    const CharFormat asked = fontRecordFormat(record);
    EXPECT_EQ(asked.mask, 0xA8000000u);
    // The record's height goes out unchanged, negative and not converted back to 240 twips.
    EXPECT_EQ(asked.heightTwips, -24);
    EXPECT_EQ(asked.pitchAndFamily, 34);
    EXPECT_EQ(asked.face, longFace.left(31));
    // 24 x 10 = 240. The call also stores the size in the record, this time as positive 24 and not
    // -24, so the format has to be asked for before it.
    EXPECT_EQ(sizeBoxTwips(record, 24), 240);
    EXPECT_EQ(record.height, 24);
}
