// The pen kind table and the five pen property pages against real render
// properties: what each kind reads and writes, the width presets and the
// labels with values, the texture swatches and the refusal of programs and
// other files that are no pictures.
#include "frame/young/StyleButton.h"
#include "frame/young/dialogs/PenKinds.h"
#include "frame/young/dialogs/PenProperty.h"
#include "platform/flash/KpMoviePanel.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpPenPreviewPanel.h"
#include "support/KpTestApp.h"
#include "tests/frame/young/PenDialogsFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kp::young;
using kp::frame::KpPen;

namespace {

// The numbers start at -1, so a getter that fails to fill its output shows up in a comparison
// instead of passing as a plausible 0. The colour is unsigned and starts at 0.
struct Props {
    ULONG colour = 0;
    int32_t transparency = -1, start = -1, end = -1, dash = -1;
    float width = -1;
    QString texture;
};

// Reads the pen's property directly and not through the page, so a test sees what was really
// written. The result is a snapshot and has to be taken again after each change. The pen must have
// a render property.
Props read(KpPen& pen) {
    Props s;
    IKpRenderProperty* p = pen.renderProperty();
    p->GetDrawColor(&s.colour);
    p->GetDrawColorTransparency(&s.transparency);
    p->GetStartCap(&s.start);
    p->GetEndCap(&s.end);
    p->GetDashStyle(&s.dash);
    p->GetWidth(&s.width);
    p->GetDrawTexture(&s.texture);
    return s;
}

// Each test gets a fresh environment, whose builder supplies the texture folder that the texture
// page's swatches come from. The table tests below need no builder and do without the fixture.
class PenPages : public ::testing::Test {
protected:
    kptest::PenDialogEnvironment env;
};

TEST(PenKinds, LookupsGoThroughOneTable) {
    // Kinds are single bits from 1 to 16, while module ids are numbers of their own: module 5 is
    // kind 4 and module 25 is kind 16. Module 4 is unknown although 4 is a valid kind, so the two
    // must not be mixed up.
    EXPECT_EQ(PenKindFromModuleId(5), 4u);
    EXPECT_EQ(PenKindFromModuleId(25), 16u);
    EXPECT_EQ(PenKindFromModuleId(4), 0u);
    EXPECT_EQ(PenCommandNameFromKind(16), u"ID_ITEM_STROKE_TEXTURE"_qs);
    EXPECT_EQ(PenCommandNameFromKind(1), u"ID_ITEM_STROKE_SMOOTH"_qs);
    // 3 is the bits of smooth and brush together. Names exist for single kinds only, so a
    // combination gives an empty name.
    EXPECT_TRUE(PenCommandNameFromKind(3).isEmpty());
    EXPECT_EQ(PenCommandNameFromId(37068), u"ID_ITEM_STROKE_FLUORESCENT"_qs);
    EXPECT_EQ(PenModuleIdFromTypeName(u"ID_ITEM_STROKE_LASER"_qs), 3u);
    EXPECT_EQ(PenKindFromTypeName(u"ID_ITEM_STROKE_BRUSH"_qs), 2u);
    // The names are matched exactly, including case, so the lower-case laser name is not found. 0
    // means that there is no such kind or module.
    for (const QString& unknown : {u"ID_KP_FILE_NEW"_qs, u"id_item_stroke_laser"_qs, QString(), u"nonsense"_qs}) {
        EXPECT_EQ(PenKindFromTypeName(unknown), 0u) << unknown.toStdString();
        EXPECT_EQ(PenModuleIdFromTypeName(unknown), 0u) << unknown.toStdString();
    }
    // The users' pens take their module from the same table.
    EXPECT_EQ(kp::frame::penModuleOfType(u"ID_ITEM_STROKE_FLUORESCENT"_qs), 5u);
    EXPECT_EQ(kp::frame::penModuleOfType(u"ID_ITEM_STROKE_TEXTURE"_qs), 25u);
    EXPECT_EQ(kp::frame::penModuleOfType(u"ID_KP_FILE_NEW"_qs), 0u);
    EXPECT_EQ(PenKindCaption(37068), u"Highlight Pen"_qs);
}

TEST_F(PenPages, BrushAndLaserRewriteTheirFixedValues) {
    // The pen starts with caps, a dash, a transparency and an alpha that differ from the fixed
    // values of a brush, so each value the page rewrites can be seen.
    auto brushPen = kptest::makePen(u"ID_ITEM_STROKE_BRUSH"_qs, 9, 0x80102030, 20, 18, 3);
    brushPen->renderProperty()->SetDrawColorTransparency(40);
    CBrushPenProperty brush;
    // The page is created before it is given a pen, here and in the other tests, because SetPen
    // fills the controls that CreatePage makes.
    ASSERT_TRUE(brush.CreatePage(nullptr));
    brush.SetPen(brushPen.get());
    Props s = read(*brushPen);
    EXPECT_EQ(s.start, 2);
    EXPECT_EQ(s.end, 2);
    EXPECT_EQ(s.dash, 0);
    EXPECT_EQ(s.transparency, 255) << "loading alone rewrites the brush";
    // From 0x80102030 red is 10, green 20 and blue 30 in hex. A COLORREF has blue on top and red
    // at the bottom, which gives 0x302010.
    EXPECT_EQ(brush.colour(), 0x302010u) << "COLORREF of the pen's colour, alpha dropped";
    EXPECT_EQ(brush.width(), 9);
    // The mask leaves out the alpha, so only the red, green and blue parts are held to be
    // unchanged by loading.
    EXPECT_EQ(s.colour & 0xFFFFFF, 0x102030u) << "the colour is written only on a change";

    brush.OnColorChosen(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(read(*brushPen).colour, 0xFF123456u) << "colours go out with alpha 255";

    auto laserPen = kptest::makePen(u"ID_ITEM_STROKE_LASER"_qs, 4, 0xFF00FF00, 0, 20, 1);
    laserPen->renderProperty()->SetDrawColorTransparency(10);
    CLaserPenProperty laser;
    ASSERT_TRUE(laser.CreatePage(nullptr));
    // Loading a laser pen also resets the caps and the dash, but unlike the brush it leaves the
    // transparency alone until the first change.
    laser.SetPen(laserPen.get());
    s = read(*laserPen);
    EXPECT_EQ(s.start, 2);
    EXPECT_EQ(s.end, 2);
    EXPECT_EQ(s.dash, 0);
    EXPECT_EQ(s.transparency, 10) << "the laser writes its transparency when it writes";
    // One preset click writes the full set: the transparency goes from 10 to 255, the width from 4
    // to 15, and the colour goes back as it was.
    laser.OnMedium();
    s = read(*laserPen);
    EXPECT_EQ(s.transparency, 255);
    EXPECT_EQ(s.width, 15.f);
    EXPECT_EQ(s.colour, 0xFF00FF00u);
}

TEST_F(PenPages, SmoothHighlighterAndTextureWriteWhatTheyShow) {
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 12.7f, 0xFFAA0000, 20, 17, 2);
    pen->renderProperty()->SetDrawColorTransparency(100);
    CSmoothPenProperty smooth;
    ASSERT_TRUE(smooth.CreatePage(nullptr));
    smooth.SetPen(pen.get());
    EXPECT_EQ(smooth.width(), 12) << "widths are truncated";
    EXPECT_EQ(smooth.transparency(), 100);
    // Head is the start cap, body the dash style and tail the end cap, hence 20, 2 and 17.
    EXPECT_EQ(smooth.head(), 20);
    EXPECT_EQ(smooth.body(), 2);
    EXPECT_EQ(smooth.tail(), 17);
    EXPECT_EQ(smooth.headCombo()->GetSelectedLineType(), 20);
    EXPECT_EQ(smooth.tailCombo()->GetSelectedLineType(), 17);
    // The entry is looked up by its stored cap value, not by its position in the combo box. The
    // test then calls the handler itself, as the page's own slot would be called after a user's
    // choice.
    smooth.tailCombo()->setCurrentIndex(smooth.tailCombo()->findData(3));
    smooth.OnTailChanged();
    Props s = read(*pen);
    EXPECT_EQ(s.end, 3);
    EXPECT_EQ(s.start, 20);
    // A change of one control writes back every value the page shows. The truncated width goes
    // along, so choosing a tail turns the pen's 12.7 into 12.
    EXPECT_EQ(s.width, 12.f);
    EXPECT_EQ(s.transparency, 100);
    smooth.OnTransparencyScrolled(30);
    EXPECT_EQ(read(*pen).transparency, 30);

    auto hi = kptest::makePen(u"ID_ITEM_STROKE_FLUORESCENT"_qs, 20, 0xFFFFFF00, 1, 1, 4);
    hi->renderProperty()->SetDrawColorTransparency(77);
    CFluorescentPenProperty highlighter;
    ASSERT_TRUE(highlighter.CreatePage(nullptr));
    highlighter.SetPen(hi.get());
    EXPECT_EQ(read(*hi).transparency, 77) << "loading changes nothing";
    // The first change sets the highlighter's transparency to 255 but keeps its dash 4, whereas
    // the brush and the laser force the dash to 0.
    highlighter.OnWidthScrolled(22);
    s = read(*hi);
    EXPECT_EQ(s.transparency, 255);
    EXPECT_EQ(s.width, 22.f);
    EXPECT_EQ(s.dash, 4);

    // makePen sets no texture, so this pen comes without one and the page has to fall back on a
    // default.
    auto tex = kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 8, 0xFF000000);
    CTexturePenProperty texture;
    ASSERT_TRUE(texture.CreatePage(nullptr));
    EXPECT_EQ(texture.colourPicker(), nullptr) << "the texture page has no colour";
    texture.SetPen(tex.get());
    EXPECT_EQ(texture.texturePath(), env.builder->textureFolder + u"TE01.bmp"_qs) << "an empty texture is TE01";
    EXPECT_TRUE(QFileInfo::exists(texture.texturePath())) << "the swatches ship with the program";
    EXPECT_FALSE(texture.swatch(0)->iconPicture().isNull()) << "swatches show their pictures";
    // A change of width also stores the texture shown, so a pen that came without one has TE01
    // from then on.
    texture.OnThin();
    EXPECT_EQ(read(*tex).texture, env.builder->textureFolder + u"TE01.bmp"_qs);
    // Swatches count from 0 and the files from 1 with two digits, so swatch 3 is TE04.
    texture.OnTexture(3);
    EXPECT_EQ(read(*tex).texture, env.builder->textureFolder + u"TE04.bmp"_qs);
}

TEST_F(PenPages, PresetsAndLabels) {
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 7, 0xFF000000);
    CSmoothPenProperty smooth;
    ASSERT_TRUE(smooth.CreatePage(nullptr));
    smooth.SetPen(pen.get());
    // GetCheck gives 0 or 1, so a sum of 0 means that none of the three buttons is pressed.
    EXPECT_EQ(smooth.thinButton()->GetCheck() + smooth.mediumButton()->GetCheck() + smooth.thickButton()->GetCheck(), 0)
        << "width 7 is no preset";
    EXPECT_EQ(smooth.widthSlider()->value(), 7);
    EXPECT_EQ(smooth.widthGroup()->title(), u"Width:7"_qs);
    // A preset has to bring the other controls along: its button is pressed, the two others are
    // released, and the slider moves from 7 to 25.
    smooth.OnThick();
    EXPECT_EQ(smooth.width(), 25);
    EXPECT_EQ(smooth.thickButton()->GetCheck(), 1);
    EXPECT_EQ(smooth.thinButton()->GetCheck() + smooth.mediumButton()->GetCheck(), 0);
    EXPECT_EQ(smooth.widthSlider()->value(), 25);
    float width = 0;
    pen->renderProperty()->GetWidth(&width);
    EXPECT_EQ(width, 25.f);
    smooth.OnThin();
    EXPECT_EQ(smooth.thinButton()->GetCheck(), 1);
    EXPECT_EQ(smooth.thickButton()->GetCheck(), 0);

    // The stored value works as opacity, so the title shows its complement in percent. 255 gives
    // 0%, 0 gives 100%, and 128 gives 127 * 100 / 255 = 49.8, shown as 50%. The percentage is
    // therefore rounded and not cut off.
    const struct {
        int transparency;
        const char16_t* title;
    } cases[] = {{255, u"Pen color - transparency:0%"}, {0, u"Pen color - transparency:100%"},
                 {128, u"Pen color - transparency:50%"}};
    for (const auto& c : cases) {
        smooth.OnTransparencyScrolled(c.transparency);
        EXPECT_EQ(smooth.colourGroup()->title(), QString::fromUtf16(c.title)) << c.transparency;
    }

    CBrushPenProperty brush;
    ASSERT_TRUE(brush.CreatePage(nullptr));
    EXPECT_EQ(brush.widthGroup()->title(), u"Brush width:5"_qs) << "a label without colon keeps its text before the width";
    auto brushPen = kptest::makePen(u"ID_ITEM_STROKE_BRUSH"_qs, 5, 0xFF000000);
    brush.SetPen(brushPen.get());
    // The new width must replace the old one in the title. Appending to the present title would
    // give "Brush width:5:11".
    brush.OnWidthScrolled(11);
    EXPECT_EQ(brush.widthGroup()->title(), u"Brush width:11"_qs);
    EXPECT_EQ(brush.colourGroup()->title(), u"Pen color"_qs) << "only the smooth pen shows its transparency";
}

TEST_F(PenPages, ProgramsAndOtherFilesAreNoTextures) {
    QTemporaryDir dir;
    // The file is a local object that closes when the lambda returns, so the bytes are on disk
    // before anything reads the path it gives back.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Builds the least that counts as a Windows program: "MZ" at the start, the header offset at
    // byte 60 with its low byte first, here 0x80, and "PE" with two zero bytes at that offset. The
    // length 4 is given explicitly because a plain string would end at the first zero.
    QByteArray pe(256, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[60] = char(0x80);
    pe.replace(0x80, 4, QByteArray("PE\0\0", 4));
    QByteArray farOff = pe;
    farOff[60] = char(0xFE); // e_lfanew 254: its four bytes pass the end
    QByteArray huge = pe;
    // Byte 63 is the highest byte of the offset, which becomes 0x7F000080, more than two thousand
    // million in a file of 256 bytes. The check must compare the offset with the file size before
    // it reads there.
    huge[63] = char(0x7F); // e_lfanew far past the file
    const QString pePath = write(u"pe.bmp"_qs, pe);
    // The literal is split after \x7F because E is a hex digit too and would otherwise be read as
    // part of the escape.
    const QString elfPath = write(u"elf.bmp"_qs, QByteArray("\x7F" "ELF\x02\x01\x01", 7) + QByteArray(100, '\0'));
    const QString scriptPath = write(u"script.bmp"_qs, "#!/bin/sh\necho hello\n");
    // Only ten bytes, so there is no offset at byte 60 to read. The two letters alone do not make
    // a program.
    const QString tiny = write(u"tiny.bmp"_qs, "MZ12345678");
    const QString past = write(u"past.bmp"_qs, farOff);
    const QString pastFar = write(u"far.bmp"_qs, huge);
    // Long enough to hold an offset, but the bytes there are all "x" and point far beyond the 102
    // bytes of the file.
    const QString mzOnly = write(u"mz.bmp"_qs, QByteArray("MZ") + QByteArray(100, 'x'));
    EXPECT_TRUE(IsExecutableFile(pePath));
    EXPECT_TRUE(IsExecutableFile(elfPath));
    EXPECT_TRUE(IsExecutableFile(scriptPath));
    // A folder and a missing file also give false, so false does not mean that the path can be
    // used. ChooseTextureFile has to turn those down on its own, as the list of refused paths
    // below checks.
    for (const QString& p : {tiny, past, pastFar, mzOnly, dir.path(), dir.filePath(u"missing"_qs)})
        EXPECT_FALSE(IsExecutableFile(p)) << p.toStdString();
    EXPECT_TRUE(IsExecutableFile(QCoreApplication::applicationFilePath())) << "the test program itself";

    auto pen = kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 8, 0xFF000000);
    CTexturePenProperty texture;
    ASSERT_TRUE(texture.CreatePage(nullptr));
    texture.SetPen(pen.get());
    // Starting from TE02 makes a refusal distinguishable from a fall back to the default TE01.
    texture.OnTexture(1);
    const QString before = texture.texturePath();
    QStringList refused{pePath, elfPath, scriptPath, dir.path(), dir.filePath(u"missing.bmp"_qs)};
    const QString link = dir.filePath(u"link.bmp"_qs);
    // The link leads to a real swatch, so its refusal is due to being a link and not to the
    // content behind it.
    ASSERT_TRUE(QFile::link(env.builder->textureFolder + u"TE03.bmp"_qs, link));
    refused << link;
    const QString locked = write(u"locked.bmp"_qs, "BM");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    if (::geteuid() != 0) refused << locked; // root reads every file
    for (const QString& p : refused) {
        EXPECT_FALSE(texture.ChooseTextureFile(p)) << p.toStdString();
        // A refused file leaves the former choice in place, so the page still shows TE02 after
        // each attempt.
        EXPECT_EQ(texture.texturePath(), before);
    }
    // The pen is checked as well as the page, since a refused path must not reach the property
    // even for a moment that the page does not show.
    QString stored;
    pen->renderProperty()->GetDrawTexture(&stored);
    EXPECT_EQ(stored, before);
    // A real picture is taken.
    const QString picture = dir.filePath(u"wood.bmp"_qs);
    ASSERT_TRUE(QFile::copy(env.builder->textureFolder + u"TE05.bmp"_qs, picture));
    // The copy lies outside the texture folder, so pictures from elsewhere are accepted, and the
    // pen stores the full path.
    EXPECT_TRUE(texture.ChooseTextureFile(picture));
    pen->renderProperty()->GetDrawTexture(&stored);
    EXPECT_EQ(stored, picture);
}

TEST_F(PenPages, PreviewShowsThePenAsWritten) {
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_SMOOTH"_qs, 9, 0xFF0000FF, 0, 20, 1);
    CSmoothPenProperty smooth;
    ASSERT_TRUE(smooth.CreatePage(nullptr));
    // The panel exists as soon as the page is created, before there is a pen to show.
    ASSERT_NE(smooth.preview(), nullptr) << "the preview panel opens beside the page";
    auto* preview = qobject_cast<kp::flash::CKpPenPreviewPanel*>(smooth.preview());
    ASSERT_NE(preview, nullptr);
    // Loading a pen is enough to send it to the preview, without a change by the user. The
    // preview's pen is optional, so it is checked before it is read.
    smooth.SetPen(pen.get());
    ASSERT_TRUE(preview->pen().has_value());
    EXPECT_EQ(preview->pen()->kind, u"ID_ITEM_STROKE_SMOOTH"_qs);
    EXPECT_EQ(preview->pen()->endCapCode, 20);
    EXPECT_EQ(preview->pen()->dash, 1);
    smooth.OnThick();
    EXPECT_EQ(preview->pen()->width, 25.0) << "every change is previewed";
    smooth.OnColorChosen(QColor(0, 200, 0));
    EXPECT_EQ(preview->pen()->colour, QColor(0, 200, 0));

    // The texture pen's preview draws the swatch's picture (red and yellow checks).
    auto tex = kptest::makePen(u"ID_ITEM_STROKE_TEXTURE"_qs, 24, 0xFF0000FF);
    CTexturePenProperty texture;
    ASSERT_TRUE(texture.CreatePage(nullptr));
    texture.SetPen(tex.get());
    // Swatch 0 is TE01. The pen's own colour is blue, which the picture lacks, so blue pixels
    // would show that the stroke was drawn with the colour.
    texture.OnTexture(0);
    auto* texturePreview = qobject_cast<kp::flash::CKpPenPreviewPanel*>(texture.preview());
    ASSERT_NE(texturePreview, nullptr);
    texturePreview->resize(220, 160);
    const QImage shown = texturePreview->grab().toImage();
    int red = 0, yellow = 0, blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Each condition adds 0 or 1. The bounds for green, below 70 for red and above 180 for
            // yellow, leave a gap, so no pixel counts as both and blended pixels between two
            // checks count as neither.
            red += c.red() > 180 && c.green() < 70 && c.blue() < 70;
            yellow += c.red() > 220 && c.green() > 180 && c.blue() < 100;
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(yellow, 50);
    EXPECT_EQ(blue, 0) << "the texture, not the colour";
}

TEST_F(PenPages, TheColourPickerOpensTheStandardGrid) {
    auto pen = kptest::makePen(u"ID_ITEM_STROKE_FLUORESCENT"_qs, 12, 0xFF000000);
    CFluorescentPenProperty page;
    ASSERT_TRUE(page.CreatePage(nullptr));
    page.SetPen(pen.get());
    // The grid opens in a popup placed at the picker and is then clicked with the mouse, so the
    // page has to be shown first.
    page.show();
    page.colourPicker()->click();
    ASSERT_NE(page.colourPicker()->popup(), nullptr) << "the grid opens below the picker";
    auto* grid = page.colourPicker()->popup()->findChild<kp::flash::CKpPalettePanel*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->colours().size(), 3);
    // The colour is copied before the click, because the grid goes away with the popup.
    const QColor chosen = grid->colours().at(3);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->colourRect(3).center());
    // The popup closes through the event loop, so the test lets events run until the picker has
    // dropped it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.colourPicker()->popup() == nullptr; }, 5000)) << "it closes";
    EXPECT_EQ(page.colourPicker()->GetColor(), chosen);
    ULONG colour = 0;
    pen->renderProperty()->GetDrawColor(&colour);
    // The picker and the pen must agree on the choice. The pen's value is the chosen red, green
    // and blue with alpha 255 in the top byte.
    EXPECT_EQ(colour, 0xFF000000u | (chosen.rgb() & 0xFFFFFF));
}

} // namespace
