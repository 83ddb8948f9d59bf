// PowerPoint decks: the fit rule, the transition and sound tables, the
// package reader on packages written here, bad files, and a deck that
// LibreOffice writes from a generated presentation imported into a real
// lesson (skipped without LibreOffice).
#include "plugins/import/office/KpPptxImport.h"

#include "ImportLessonFixture.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpPageEffectTag.h"
#include "helpers/office/KpLibreOffice.h"
#include "interfaces/IKpTags.h"
#include "plugins/import/office/KpOfficeImport.h"
#include "plugins/import/shell/KpIWBRelatedManager.h"
#include "support/KpQuestionPartFakes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace kp::tiberel;

namespace {

// Runs FitSlideSize over slide sizes in points, with 96 dots per inch on both axes, and expects
// either a pixel size with the enlargement used or no result at all. The refused cases cover a
// side ratio of ten in both directions and a zero width.
TEST(PptxImport, SlidesAreFittedAtTheScreenResolution) {
    struct Case {
        QSizeF points;
        double w, h, scale;  // w < 0: refused
    };
    // The points are first turned into pixels, and scale is what is applied after that. For 288 x
    // 216 points the pixels are 384 x 288; 600 / 288 gives 2.0833 and a width of 800. For 216 x
    // 288 the width of 288 pixels is the side that counts, so 800 / 288 gives 2.7778 and the
    // height grows to 1066.67. 720 x 540 becomes 960 x 720 and stays at scale 1.
    const Case cases[] = {
        {{720, 540}, 960, 720, 1.0},          // 10 x 7.5 in
        {{288, 216}, 800, 600, 2.0833333},    // 4 x 3 in: landscape, brought to 600 high
        {{216, 288}, 800, 1066.6667, 2.7778}, // portrait: brought to 800 wide
        {{3000, 2000}, 4000, 2666.6667, 1.0}, // large, inside the bounds
        {{450, 450}, 800, 800, 1.3333},       // square below the bounds: 800 wide
        {{7200, 720}, -1, 0, 0},              // ten times as wide as high
        {{72, 720}, -1, 0, 0},
        {{0, 540}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<PptxFit> fit = FitSlideSize(c.points, 96, 96);
        // A refused size comes back as an empty optional, so the loop has to move on before the
        // lines that dereference fit.
        if (c.w < 0) {
            EXPECT_FALSE(fit) << c.points.width() << "x" << c.points.height();
            continue;
        }
        ASSERT_TRUE(fit) << c.points.width() << "x" << c.points.height();
        // The expected values in the table are rounded to at most seven decimals, for example
        // 1066.6667 for 1066.666..., so they are compared within a tolerance instead of exactly.
        EXPECT_NEAR(fit->pixels.width(), c.w, 0.01) << c.points.width();
        EXPECT_NEAR(fit->pixels.height(), c.h, 0.01) << c.points.width();
        EXPECT_NEAR(fit->scale, c.scale, 0.001) << c.points.width();
    }
    // The message is compared word for word, so any change to the wording stored under this number
    // fails here.
    EXPECT_EQ(importText(32769),
              QStringLiteral("The size of the original document is not in conformity with the request of the system, "
                             "which does not support of the lead-in of this page."));
}

// Checks the two halves of the transition path separately: EntryEffectOfTransition turns a slide's
// transition XML into an effect number, and the PageEffect functions turn that number, the sound
// and the speed into the words written in the slide's tag. The tests further down run both halves
// together.
TEST(PptxImport, TransitionsMapToClipsSoundsAndSpeeds) {
    // Several numbers share one clip: 3851, 3586 and 513 all give erase_29_mc. The effect number
    // can therefore not be recovered from the clip name.
    const QPair<int, const char*> clips[] = {{3851, "erase_29_mc"}, {257, "fade_3_mc"},   {3849, "fade_1_mc"},
                                             {1793, "fade_2_mc"},   {3587, "erase_24_mc"}, {3586, "erase_29_mc"},
                                             {1288, "push_11_mc"},  {3855, "push_4_mc"},   {513, "erase_29_mc"}};
    for (const auto& [effect, clip] : clips) EXPECT_EQ(PageEffectClipOf(effect), QLatin1String(clip)) << effect;
    EXPECT_EQ(PageEffectSoundOf(2, QStringLiteral("Applause.wav")), QStringLiteral("CHIMES"));  // exact names only
    // With sound type 2 a known file name gives its own word and an unknown one falls back to
    // CHIMES. The match is case sensitive, which is why "Applause.wav" above counts as unknown
    // while "applause.wav" is found.
    EXPECT_EQ(PageEffectSoundOf(2, QStringLiteral("applause.wav")), QStringLiteral("APPLAUSE"));
    EXPECT_EQ(PageEffectSoundOf(2, QStringLiteral("laser.wav")), QStringLiteral("LASER"));
    // With type 1 the file name is not looked at: laser.wav is a known name, yet the result is
    // empty.
    EXPECT_EQ(PageEffectSoundOf(1, QStringLiteral("laser.wav")), QString());
    EXPECT_EQ(PageEffectSoundOf(0, QString()), QString());
    // The speed numbers run from slow to fast while the written values shrink: 1 gives 5.0 and 3
    // gives 1.0. A number outside the three, such as 7, gives an empty string and no default
    // speed.
    EXPECT_EQ(PageEffectSpeedOf(1), QStringLiteral("5.0"));
    EXPECT_EQ(PageEffectSpeedOf(2), QStringLiteral("2.5"));
    EXPECT_EQ(PageEffectSpeedOf(3), QStringLiteral("1.0"));
    EXPECT_EQ(PageEffectSpeedOf(7), QString());

    // The rows pair an element and its attributes with the expected number. Elements without a
    // direction pin the default: cover gives 1281, push 3853 and split 3585. The thruBlk flag must
    // be accepted both as "1" and as "true". A transition holding just a sound action, or nothing,
    // has no effect and gives 0.
    const QPair<const char*, int> transitions[] = {
        {"<p:fade/>", 3849},
        {"<p:fade thruBlk=\"1\"/>", 1793},
        {"<p:cut/>", 257},
        {"<p:cut thruBlk=\"true\"/>", 258},
        {"<p:blinds dir=\"vert\"/>", 770},
        {"<p:checker/>", 1025},
        {"<p:cover dir=\"rd\"/>", 1288},
        {"<p:cover/>", 1281},
        {"<p:dissolve/>", 1537},
        {"<p:pull dir=\"u\"/>", 2050},
        {"<p:randomBar dir=\"vert\"/>", 2306},
        {"<p:wipe dir=\"d\"/>", 2820},
        {"<p:split orient=\"vert\" dir=\"in\"/>", 3588},
        {"<p:split/>", 3585},
        {"<p:circle/>", 3845},
        {"<p:diamond/>", 3846},
        {"<p:comb dir=\"vert\"/>", 3848},
        {"<p:newsflash/>", 3850},
        {"<p:plus/>", 3851},
        {"<p:push dir=\"d\"/>", 3852},
        {"<p:push/>", 3853},
        {"<p:push dir=\"u\"/>", 3855},
        {"<p:wedge/>", 3856},
        {"<p:zoom/>", 513},
        {"<p:sndAc><p:endSnd/></p:sndAc>", 0},
        {"", 0},
    };
    for (const auto& [inner, effect] : transitions) {
        // The prefix p is bound to a made-up namespace here and in the packages below, so the
        // expectations hold only while the reader does not insist on the published namespace
        // address.
        const QString xml = QStringLiteral("<p:transition xmlns:p=\"urn:p\" spd=\"med\">%1</p:transition>").arg(QLatin1String(inner));
        EXPECT_EQ(EntryEffectOfTransition(xml), effect) << inner;
    }
    // XML without a transition and text that is not XML both give 0, the same value as a
    // transition without an effect. A caller cannot tell these cases apart from the result.
    EXPECT_EQ(EntryEffectOfTransition(QStringLiteral("<p:sld/>")), 0);
    EXPECT_EQ(EntryEffectOfTransition(QStringLiteral("not xml")), 0);
}

// A package written part by part: two slides listed in the presentation in
// the order opposite to their file names, with text, a picture, movies and
// sounds by their own relationships, and relationships that leave the
// package.
const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Builds the XML of one relationships part. The start of the id decides the relationship type:
// "main1" becomes officeDocument, "layout1" slideLayout and "master1" slideMaster, while ids such
// as "rPoster" get the neutral type "part". Renaming an id can therefore change how the reader
// follows it. Ids and targets go in unescaped and must already be valid inside an XML attribute.
QByteArray rels(const QList<QPair<QString, QString>>& idTargets, const QString& external = {}) {
    QByteArray out = QByteArray("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kRelsNs + "\">";
    for (const auto& [id, target] : idTargets)
        out += QStringLiteral("<Relationship Id=\"%1\" Type=\"http://x/relationships/%2\" Target=\"%3\"/>")
                   .arg(id,
                        id.startsWith(u"main")     ? QStringLiteral("officeDocument")
                        : id.startsWith(u"layout") ? QStringLiteral("slideLayout")
                        : id.startsWith(u"master") ? QStringLiteral("slideMaster")
                                                   : QStringLiteral("part"),
                        target)
                   .toUtf8();
    // The external relationship has the fixed id "ext", which the video shapes in crafted() refer
    // to with r:link. TargetMode says that its target is not a part of the package.
    if (!external.isEmpty())
        out += QStringLiteral("<Relationship Id=\"ext\" Type=\"http://x/relationships/video\" Target=\"%1\" TargetMode=\"External\"/>")
                   .arg(external)
                   .toUtf8();
    return out + "</Relationships>";
}

// Wraps shapes in a minimal slide. The tree goes inside the shape tree, and the tail follows
// p:cSld, where a transition belongs. Layouts and masters are built with it too, so they also have
// p:sld as their root element. With shown set to false the root gets show="0".
QByteArray slideXml(const QString& tree, const QString& tail, bool shown = true) {
    // The three texts are passed in one call to arg, which replaces all the markers in a single
    // pass. With chained calls, a percent sign and digit inside the shape XML could be taken for a
    // marker.
    return QStringLiteral("<?xml version=\"1.0\"?><p:sld %3xmlns:a=\"urn:a\" xmlns:p=\"urn:p\" xmlns:r=\"urn:r\" "
                          "xmlns:p14=\"urn:p14\" xmlns:mc=\"urn:mc\"><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>%1"
                          "</p:spTree></p:cSld>%2</p:sld>")
        .arg(tree, tail, shown ? QString() : QStringLiteral("show=\"0\" "))
        .toUtf8();
}

// Offsets and extents are in EMU, of which 12700 make one point. Callers multiply by 12700, so the
// boxes expected in the tests can be read directly in points.
QString xfrm(int x, int y, int cx, int cy) {
    return QStringLiteral("<a:xfrm><a:off x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>").arg(x).arg(y).arg(cx).arg(cy);
}

// Builds a picture shape, which also serves for movies and sounds: those differ just in the media
// element passed as nvPr, and the blip is then the poster image. The position is fixed at 127000,
// 254000, 1270000, 635000 EMU, that is x 10, y 20, width 100 and height 50 in points.
QString pic(const char* name, const QString& nvPr, const QString& blip, bool hidden = false) {
    return QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"%1\"%2/><p:cNvPicPr/><p:nvPr>%3</p:nvPr></p:nvPicPr>"
                          "<p:blipFill><a:blip r:embed=\"%4\"/></p:blipFill><p:spPr>%5</p:spPr></p:pic>")
        .arg(QLatin1String(name), hidden ? QStringLiteral(" hidden=\"1\"") : QString(), nvPr, blip,
             xfrm(127000, 254000, 1270000, 635000));
}

// Returns the package as pairs of entry name and bytes for writePackage. The slide with content
// has eleven shapes, and the package test addresses them by index, so adding or moving one means
// renumbering the checks there.
QList<QPair<QString, QByteArray>> crafted() {
    // The two runs differ in size and typeface to pin which values are taken. Sizes are in
    // hundredths of a point, so the first run's 2800 must give 28, and not the 12 of the second
    // run. The first typeface refers to the theme, so the family has to come from the second run.
    // The second paragraph holds a field and no run, and its text must still be collected after a
    // line break.
    const QString text =
        QStringLiteral(
            "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
            "<p:spPr>%1</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"2800\"><a:latin "
            "typeface=\"+mn-lt\"/></a:rPr><a:t>Hello</a:t></a:r>"
            "<a:r><a:rPr sz=\"1200\"><a:latin typeface=\"Times New Roman\"/></a:rPr><a:t> "
            "world</a:t></a:r></a:p><a:p><a:fld><a:t>2</a:t></a:fld></a:p>"
            "</p:txBody></p:sp>")
            .arg(xfrm(12700 * 10, 12700 * 20, 12700 * 300, 12700 * 40));
    // The text body holds a paragraph end mark and no run, so it has no characters although the
    // element is there. That separates "has a text body" from "has text".
    const QString empty = QStringLiteral(
                              "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>%1</p:spPr>"
                              "<p:txBody><a:bodyPr/><a:p><a:endParaRPr sz=\"1800\"/></a:p></p:txBody></p:sp>")
                              .arg(xfrm(0, 0, 12700, 12700));
    // Has both an outside link and an embedded media part, which must win. The next shape has the
    // link alone and so ends up as a video without a file.
    const QString movie = pic("Movie",
                              QStringLiteral("<a:videoFile r:link=\"ext\"/><p:extLst><p:ext uri=\"x\"><p14:media r:embed=\"rMovie\"/>"
                                             "</p:ext></p:extLst>"),
                              QStringLiteral("rPoster"));
    const QString linked = pic("Linked", QStringLiteral("<a:videoFile r:link=\"ext\"/>"), QStringLiteral("rPoster"));
    // The id rGone is listed in the slide's relationships, but its target media7.wav is not among
    // the entries. This is a different case from an id that is not listed at all.
    const QString sound = pic("Sound", QStringLiteral("<a:audioFile r:link=\"rGone\"/>"), QStringLiteral("rPoster"));
    const QString sound2 = pic("Sound2", QStringLiteral("<a:audioFile r:link=\"rSound\"/>"), QStringLiteral("rPoster"));
    const QString hidden = pic("Hidden", QString(), QStringLiteral("rPoster"), true);
    // Its target climbs three levels from ppt/slides, one more than the package is deep, and so
    // ends beside the folder the package is unpacked to.
    const QString escape = pic("Escape", QString(), QStringLiteral("rOut"));
    const QString hiddenBox = QStringLiteral(
                                  "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"HiddenBox\" hidden=\"1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                                  "<p:spPr>%1</p:spPr></p:sp>")
                                  .arg(xfrm(0, 0, 12700, 12700));
    // Placeholders placed by the layout (by index) and by the master (by kind).
    const auto placeholder = [](const char* ph, const char* words) {
        // The shape properties are left empty, so the shape has no position of its own. Its box
        // has to come from a matching placeholder in the layout or the master.
        return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"10\" name=\"P\"/><p:cNvSpPr/><p:nvPr>%1</p:nvPr></p:nvSpPr><p:spPr/>"
                              "<p:txBody><a:bodyPr/><a:p><a:r><a:t>%2</a:t></a:r></a:p></p:txBody></p:sp>")
            .arg(QLatin1String(ph), QLatin1String(words));
    };
    // The layout has two title placeholders, index 9 at x 300 first and index 4 at x 200 second.
    // Matching by kind alone, or taking the first, would give 300; matching by index gives 200.
    const QString title = placeholder("<p:ph type=\"title\" idx=\"4\"/>", "Title");
    // This placeholder has an index and no type. The layout offers no index 1, so the search goes
    // on to the master, where the body at x 50 is expected, not the title at x 1.
    const QString body = placeholder("<p:ph idx=\"1\"/>", "Body");
    // All these shapes share y 5, width 100 and height 30 and differ in x. The x of a resolved box
    // thus tells which placeholder it was taken from.
    const auto layoutShape = [](const char* ph, int x) {
        return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"L\"/><p:cNvSpPr/><p:nvPr>%1</p:nvPr></p:nvSpPr>"
                              "<p:spPr>%2</p:spPr></p:sp>")
            .arg(QLatin1String(ph), xfrm(12700 * x, 12700 * 5, 12700 * 100, 12700 * 30));
    };
    // The choice needs the p14 extension and holds an effect from it, while the fallback holds the
    // plain plus effect and a sound. The expected number 3851 can come from the fallback alone.
    // The sound's name has a capital A, so it later maps to CHIMES and not to APPLAUSE.
    const QString fallback = QStringLiteral(
        "<mc:AlternateContent><mc:Choice Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"2000\"><p14:vortex/></p:transition>"
        "</mc:Choice><mc:Fallback><p:transition spd=\"slow\"><p:plus/><p:sndAc><p:stSnd><p:snd r:embed=\"rApplause\" name=\"Applause.wav\"/>"
        "</p:stSnd></p:sndAc></p:transition></mc:Fallback></mc:AlternateContent>");
    // The presentation lists rB, rA and rNone, which lead to slide2, slide1 and a slide9 that has
    // no entry. Slide order must therefore come from this list, not from file names. The slide
    // size of 9144000 x 6858000 EMU is 720 x 540 points. Slide1 has no relationships entry, so the
    // reader must manage without one. The media entries hold three letters each, which lets a test
    // recognise a copied file by its contents.
    return {
        {QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
        {QStringLiteral("_rels/.rels"), rels({{"main1", "ppt/presentation.xml"}})},
        {QStringLiteral("ppt/presentation.xml"),
         QByteArray("<?xml version=\"1.0\"?><p:presentation xmlns:p=\"urn:p\" xmlns:r=\"urn:r\"><p:sldIdLst>"
                    "<p:sldId id=\"256\" r:id=\"rB\"/><p:sldId id=\"257\" r:id=\"rA\"/><p:sldId id=\"258\" r:id=\"rNone\"/></p:sldIdLst>"
                    "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>")},
        {QStringLiteral("ppt/_rels/presentation.xml.rels"),
         rels({{"rA", "slides/slide1.xml"}, {"rB", "slides/slide2.xml"}, {"rNone", "slides/slide9.xml"}})},
        {QStringLiteral("ppt/slides/slide1.xml"), slideXml(QString(), QString(), false)},  // hidden from the show
        {QStringLiteral("ppt/slides/slide2.xml"), slideXml(text + empty + movie + linked + sound + sound2 + hidden + escape + hiddenBox + title + body, fallback)},
        {QStringLiteral("ppt/slides/_rels/slide2.xml.rels"),
         rels({{"rPoster", "../media/image1.png"},
               {"rMovie", "../media/media2.mp4"},
               {"rSound", "/ppt/media/media1.wav"},
               {"rGone", "../media/media7.wav"},
               {"rApplause", "../media/applause.wav"},
               {"rOut", "../../../outside.png"},
               {"layout1", "../slideLayouts/slideLayout1.xml"}},
              QStringLiteral("file:///etc/passwd"))},
        {QStringLiteral("ppt/slideLayouts/slideLayout1.xml"),
         slideXml(layoutShape("<p:ph type=\"title\" idx=\"9\"/>", 300) + layoutShape("<p:ph type=\"title\" idx=\"4\"/>", 200),
                  QString())},
        {QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"), rels({{"master1", "../slideMasters/slideMaster1.xml"}})},
        {QStringLiteral("ppt/slideMasters/slideMaster1.xml"),
         slideXml(layoutShape("<p:ph type=\"title\"/>", 1) + layoutShape("<p:ph type=\"body\"/>", 50), QString())},
        {QStringLiteral("ppt/media/image1.png"), QByteArray("png")},
        {QStringLiteral("ppt/media/media1.wav"), QByteArray("wav")},
        {QStringLiteral("ppt/media/media2.mp4"), QByteArray("mp4")},
    };
}

// Unpacks the crafted package, reads it and checks the shapes one by one, then writes the two
// derived packages from the same folder and reads those back. The reader works on an unpacked
// folder, so a written package has to be extracted before it can be checked.
TEST(PptxImport, ThePackageGivesSlidesInOrderWithEachShapesOwnParts) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crafted.pptx"));
    ASSERT_TRUE(importtest::writePackage(file, crafted()));
    // The file has to exist. Otherwise the escaping picture would have an empty path merely
    // because nothing is there, and the check on s[7] would prove nothing.
    QFile outside(dir.filePath(QStringLiteral("outside.png")));  // where the escaping target points
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const QString folder = dir.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(folder);
    ASSERT_TRUE(KpHelperArchiveFiles(QByteArray()).ExtractTree(file, folder));
    QString why;
    const std::optional<PptxDeck> deck = ReadPptxPackage(folder, &why);
    ASSERT_TRUE(deck) << why.toStdString();
    EXPECT_EQ(deck->points, QSizeF(720, 540));
    // The checks from here on index into the list, so a wrong count must end the test at once;
    // EXPECT would let it run on past the end.
    ASSERT_EQ(deck->slides.size(), 2);  // the listed slide without a part is left out
    EXPECT_TRUE(deck->slides[0].part.endsWith(u"slide2.xml"));
    EXPECT_TRUE(deck->slides[1].part.endsWith(u"slide1.xml"));
    EXPECT_TRUE(deck->slides[1].shapes.isEmpty());
    EXPECT_EQ(deck->slides[1].transition.entryEffect, 0);

    const QList<PptxShape>& s = deck->slides[0].shapes;
    // All eleven shapes are reported, including the hidden ones and those whose media could not be
    // found. Leaving them out is left to the later steps.
    ASSERT_EQ(s.size(), 11);
    using K = PptxShape::Kind;
    EXPECT_EQ(s[0].kind, K::Text);
    EXPECT_EQ(s[0].text, QStringLiteral("Hello world\n2"));
    EXPECT_EQ(s[0].fontPoints, 28);
    EXPECT_EQ(s[0].fontFamily, QStringLiteral("Times New Roman")) << "a theme's font is no family name";
    EXPECT_EQ(s[0].box, QRectF(10, 20, 300, 40));
    EXPECT_EQ(s[1].kind, K::Drawn);  // a shape whose text is empty stays drawn
    const auto name = [](const PptxShape& p) { return QFileInfo(p.file).fileName(); };
    EXPECT_EQ(s[2].kind, K::Video);
    EXPECT_EQ(name(s[2]), QStringLiteral("media2.mp4"));  // the embedded part, not the outside link
    EXPECT_EQ(s[2].box, QRectF(10, 20, 100, 50));
    EXPECT_EQ(s[3].kind, K::Video);
    EXPECT_TRUE(s[3].file.isEmpty());  // an outside link is not followed
    EXPECT_EQ(s[4].kind, K::Audio);
    EXPECT_TRUE(s[4].file.isEmpty());  // its part is missing
    EXPECT_EQ(s[5].kind, K::Audio);
    EXPECT_EQ(name(s[5]), QStringLiteral("media1.wav"));  // the shape's own part, named from the root
    EXPECT_TRUE(s[6].hidden);
    EXPECT_EQ(s[7].kind, K::Picture);
    EXPECT_TRUE(s[7].file.isEmpty());  // "../../../outside.png" leaves the package
    EXPECT_TRUE(s[8].hidden);
    EXPECT_EQ(s[8].kind, K::Drawn);
    EXPECT_EQ(s[9].box, QRectF(200, 5, 100, 30));  // the layout's placeholder of index 4
    EXPECT_EQ(s[10].box, QRectF(50, 5, 100, 30));  // no index 1 in the layout: the master's body
    for (const PptxShape& p : s)
        if (!p.file.isEmpty()) {
            // The slash at the end matters: without it a path in a neighbouring folder whose name
            // merely begins with "unpacked" would pass as well.
            EXPECT_TRUE(p.file.startsWith(QDir::cleanPath(folder) + u'/')) << p.file.toStdString();
        }

    const PptxTransition& t = deck->slides[0].transition;
    EXPECT_EQ(t.entryEffect, 3851);  // the fallback's plus
    // Speed 1 comes from spd="slow" and corresponds to the written value 5.0.
    EXPECT_EQ(t.speed, 1);
    EXPECT_EQ(t.soundType, 2);
    EXPECT_EQ(t.soundName, QStringLiteral("Applause.wav"));
    EXPECT_EQ(PageEffectSoundOf(t.soundType, t.soundName), QStringLiteral("CHIMES"));

    // The drawn shape alone, on a black and on a white slide, in a package
    // of its own; the deck's files stay as they were.
    const QString shapes = dir.filePath(QStringLiteral("shapes.pptx"));
    // Two shapes of the first slide are of kind Drawn, s[1] and the hidden s[8]. The result must
    // hold s[1] alone, repeated on two slides.
    ASSERT_TRUE(WriteShapesPackage(folder, *deck, shapes, &why)) << why.toStdString();
    const QString alone = dir.filePath(QStringLiteral("alone"));
    QDir().mkpath(alone);
    ASSERT_TRUE(KpHelperArchiveFiles(QByteArray()).ExtractTree(shapes, alone));
    const std::optional<PptxDeck> drawn = ReadPptxPackage(alone, &why);
    ASSERT_TRUE(drawn) << why.toStdString();
    ASSERT_EQ(drawn->slides.size(), 2);
    for (const QString colour : {QStringLiteral("000000"), QStringLiteral("FFFFFF")}) {
        // The order of the two slides is part of what is checked: black comes first and white
        // second.
        const PptxSlide& one = drawn->slides[colour == u"000000" ? 0 : 1];
        ASSERT_EQ(one.shapes.size(), 1);
        EXPECT_EQ(one.shapes[0].kind, K::Drawn);
        // The shape keeps the position it has in the deck, so the place of its drawing on the page
        // can be related to the slide.
        EXPECT_EQ(one.shapes[0].box, s[1].box);
        QFile part(one.part);
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        const QByteArray xml = part.readAll();
        // With showMasterSp set to 0 the shapes of the master stay out of the drawing, which would
        // otherwise mix them with the single shape.
        EXPECT_TRUE(xml.contains("showMasterSp=\"0\""));
        EXPECT_TRUE(xml.contains(colour.toLatin1())) << xml.toStdString();
    }
    // Reads the source folder a second time. WriteBackgroundPackage starts from the same folder
    // below, so shapes removed or slides added there by the first writer would spoil its result.
    const std::optional<PptxDeck> same = ReadPptxPackage(folder, &why);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->slides.size(), 2);
    EXPECT_EQ(same->slides[0].shapes.size(), 11);

    // The background package keeps no shape: each is an item (or hidden).
    const QString derived = dir.filePath(QStringLiteral("derived.pptx"));
    ASSERT_TRUE(WriteBackgroundPackage(folder, *deck, derived, &why)) << why.toStdString();
    const QString again = dir.filePath(QStringLiteral("again"));
    QDir().mkpath(again);
    ASSERT_TRUE(KpHelperArchiveFiles(QByteArray()).ExtractTree(derived, again));
    const std::optional<PptxDeck> left = ReadPptxPackage(again, &why);
    ASSERT_TRUE(left) << why.toStdString();
    EXPECT_TRUE(left->slides[0].shapes.isEmpty());
    // Taking the shapes out must leave the rest of the slide's XML in place, here the transition.
    EXPECT_EQ(left->slides[0].transition.entryEffect, 3851);
    // A slide hidden from the show is drawn all the same (one page per slide).
    QFile hiddenSlide(again + QStringLiteral("/ppt/slides/slide1.xml"));
    // slide1.xml is the second slide of the deck, the one written with show="0". The attribute has
    // to be gone from the derived copy.
    ASSERT_TRUE(hiddenSlide.open(QIODevice::ReadOnly));
    EXPECT_FALSE(hiddenSlide.readAll().contains("show=")) << "the hidden slide would have no page";
}

// Sound items as the video stand-in (the stand-ins have no sound item).
class SoundBuilder : public kp::ComObject<SoundBuilder, IKpItemBuilder> {
public:
    // Answers just for KpMediaAudio. detach() passes the new object's reference to the caller, who
    // then has to release it. For other types the pointer is set to null and the call fails, so
    // the caller does not see a leftover value.
    HRESULT GetSupportItem(const QString& type, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = type == u"KpMediaAudio" ? static_cast<IKpPrimitiveItem*>(kptest::FakeMedia::create().detach()) : nullptr;
        return *item ? S_OK : E_FAIL;
    }
    // Reports success with a null item, so a caller has to look at the item and not at the result
    // code alone.
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

// The lesson with sound items as well; the converter is put back afterwards.
struct Decks : importtest::ImportLesson {
    // Copied while the fixture is being built, before a test body can replace the converter. The
    // replacements capture a local list by reference, so one left in place after its test would
    // write to a list that no longer exists.
    OfficeConverter keptConverter = officeConverter();

    // Fixes the resolution at 96 dots per inch, so the expected pixel sizes, such as 960 x 720, do
    // not depend on the machine the tests run on.
    Decks() {
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(SoundBuilder::create().get()));
        screenDpi() = [] { return QSizeF(96, 96); };
    }
    ~Decks() override { officeConverter() = keptConverter; }
    // Tells whether the import's working folder is still there. The tests ask for it after
    // success, failure and cancelling alike.
    bool workLeft() const { return QFileInfo::exists(frame->dataFolder + QStringLiteral("TempPPT")); }
    static bool haveLibreOffice() { return !kp::office::LibreOfficeProgram().isEmpty(); }
    // The index counts from 0, and the lesson starts with one slide of its own. The first imported
    // slide is therefore slide(1).
    kp::ComPtr<IKpSlide> slide(LONG i) const {
        kp::ComPtr<IKpSlide> s;
        presentation->slides()->get_Slide(i, s.put());
        return s;
    }
    // Gives the items in the order of the slide's collection, which the tests compare with the
    // order of the shapes in the deck. If the slide or its collection is missing, the count stays
    // 0 and the list is empty.
    QList<kp::ComPtr<IKpPrimitiveItem>> itemsOf(LONG i) const {
        QList<kp::ComPtr<IKpPrimitiveItem>> out;
        kp::ComPtr<IKpPrimitiveItems> items;
        if (kp::ComPtr<IKpSlide> s = slide(i)) s->get_PrimitiveItems(items.put());
        ULONG n = 0;
        if (items) items->get_Count(&n);
        for (ULONG k = 0; k < n; ++k) {
            kp::ComPtr<IKpPrimitiveItem> item;
            items->Item(KpVariant(int32_t(k)), item.put());
            out << item;
        }
        return out;
    }
};

TEST_F(Decks, BadFilesSaySoAddNothingAndLeaveNoWorkFiles) {
    QStringList asked;
    // Stands in for the conversion, records the file name and the wanted suffix, and refuses. The
    // list later shows which of the files got as far as being converted.
    officeConverter() = [&asked](const QString& input, const QString& suffix, const QString&, QString* why) -> std::optional<QString> {
        asked << QFileInfo(input).fileName() + u' ' + suffix;
        *why = QStringLiteral("refused");
        return std::nullopt;
    };
    // The file is closed when f goes out of scope at the return, so its bytes are on disk before
    // the importer opens it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString whole = dir.filePath(QStringLiteral("whole.pptx"));
    ASSERT_TRUE(importtest::writePackage(whole, crafted()));
    QFile w(whole);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    const QByteArray bytes = w.readAll();
    // The files fail in different ways. The first has the start of a zip and nothing usable after
    // it. The second is cut in half, which loses the directory a zip keeps at its end. The third
    // is no zip at all, and the fourth is a valid zip whose main relationship points above its
    // root.
    const QStringList files = {
        write("corrupt.pptx", QByteArray("PK\x03\x04 this is not a zip at all", 30)),
        write("truncated.pptx", bytes.left(bytes.size() / 2)),
        write("old.pptx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0')),
        dir.filePath(QStringLiteral("leaving.pptx")),
    };
    // A package whose main part lies outside it.
    ASSERT_TRUE(importtest::writePackage(files[3], {{QStringLiteral("_rels/.rels"), rels({{"main1", "../ppt/presentation.xml"}})},
                                                    {QStringLiteral("ppt/presentation.xml"), QByteArray("<p:presentation/>")}}));
    for (const QString& f : files) {
        // Cleared for each file, so a count of one below means exactly one message for this file,
        // neither silence nor a second report.
        messages.clear();
        EXPECT_EQ(ImportPptxFile(app(), f), 0) << f.toStdString();
        EXPECT_EQ(slideCount(), 1) << f.toStdString();
        EXPECT_EQ(messages.size(), 1) << f.toStdString();
        // Without LibreOffice the message is the same for all four files, because its absence is
        // reported ahead of any fault in the file itself.
        if (!haveLibreOffice()) {
            EXPECT_EQ(messages.value(0), importText(104));
        }
        EXPECT_FALSE(workLeft()) << f.toStdString();
    }
    // An old binary deck named .pptx goes to LibreOffice to be made a .pptx.
    if (haveLibreOffice()) {
        // The comparison covers the whole list: the other three files must be turned down without
        // a conversion being tried.
        EXPECT_EQ(asked, QStringList{QStringLiteral("old.pptx pptx")});
    }
    // A path that does not exist gives 0 like the damaged files.
    EXPECT_EQ(ImportPptxFile(app(), dir.filePath(QStringLiteral("gone.pptx"))), 0);
}

TEST_F(Decks, WithoutLibreOfficeNothingIsAdded) {
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // Hides LibreOffice by pointing PATH at an empty folder. This depends on the program being
    // searched for through PATH again at the time of the import; a result remembered from an
    // earlier test would defeat it.
    qputenv("PATH", empty.path().toLocal8Bit());
    const QString whole = dir.filePath(QStringLiteral("whole.pptx"));
    importtest::writePackage(whole, crafted());
    const int result = ImportPptxFile(app(), whole);
    // The environment belongs to the whole process, so PATH is put back straight after the import
    // and before the results are checked.
    qputenv("PATH", path);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(messages, QStringList{importText(104)});
    EXPECT_EQ(slideCount(), 1);
    EXPECT_FALSE(workLeft());
}

// The crafted deck end to end, its backgrounds drawn by a stand-in that
// writes one PDF page per slide: the parts become items by their own
// relationships, the transition the slide's tag; Cancel keeps the slides so
// far.
TEST_F(Decks, ShapesBecomeItemsByTheirOwnPartsAndCancelKeepsTheSlidesSoFar) {
    if (!haveLibreOffice()) GTEST_SKIP() << "the import asks for LibreOffice first";
    QStringList asked;
    // Serves both conversions of an import. The shapes package has a black and a white slide and
    // the background package has the deck's two slides, so a document of two pages fits either
    // one. The first page has a green square in its corner and the second is blank.
    officeConverter() = [&asked](const QString& input, const QString& suffix, const QString& out, QString*) -> std::optional<QString> {
        asked << QFileInfo(input).fileName() + u' ' + suffix;
        const QString pdf = out + QStringLiteral("/background.pdf");
        QPdfWriter writer(pdf);
        // At 72 dots per inch one painter unit is one point, so the square below measures 100 x
        // 100 points on a page of 720 x 540.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(720, 540), QPageSize::Point));
        // Declared after the writer and so destroyed before it. Both are gone when the lambda
        // returns, which completes the PDF before the importer reads it.
        QPainter p(&writer);
        p.fillRect(QRectF(0, 0, 100, 100), QColor(10, 200, 10));
        writer.newPage();
        return pdf;
    };
    const QString file = dir.filePath(QStringLiteral("crafted.pptx"));
    ASSERT_TRUE(importtest::writePackage(file, crafted()));
    ASSERT_EQ(ImportPptxFile(app(), file), 1) << messages.join(u'|').toStdString();
    // One conversion for the drawn shapes, one for all backgrounds.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("shapes.pptx pdf"), QStringLiteral("background.pptx pdf")}));
    // One slide was there before and two were added. The listed slide without a part adds none.
    ASSERT_EQ(slideCount(), 3);
    const QList<kp::ComPtr<IKpPrimitiveItem>> items = itemsOf(1);
    // The text, the drawn shape, the embedded movie, the sound of its own part, two placeholders.
    ASSERT_EQ(items.size(), 6);
    auto* text = dynamic_cast<kptest::FakeTextBoard*>(items[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("Hello world\n2"));
    EXPECT_EQ(text->size, 28);
    EXPECT_EQ(text->font, QStringLiteral("Times New Roman"));
    EXPECT_NE(dynamic_cast<kptest::FakePicture*>(items[1].get()), nullptr) << "the drawn shape, in its place";
    auto* movie = dynamic_cast<kptest::FakeMedia*>(items[2].get());
    auto* sound = dynamic_cast<kptest::FakeMedia*>(items[3].get());
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(sound, nullptr);
    // Compares contents and not paths, since the item's file need not have the name of the part. A
    // file that cannot be opened gives an empty array, which fails the comparison.
    const auto bytes = [](const QString& f) {
        QFile in(f);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(movie->file), QByteArray("mp4"));
    EXPECT_EQ(bytes(sound->file), QByteArray("wav"));
    QString t;
    kp::query<IKpTags>(slide(1).get())->GetTag(PageEffectTagKey(), &t);
    // The whole chain for the first slide: the fallback's plus is 3851 and gives erase_29_mc, slow
    // is 1 and gives 5.0, and "Applause.wav" is not an exact match and gives CHIMES.
    EXPECT_TRUE(t.contains(QStringLiteral("<type value= \"erase_29_mc\"/>"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("<speed value= \"5.0\"/>"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("<sound value= \"CHIMES\" />"))) << t.toStdString();
    QString back;
    slide(1)->get_SlideBackFile(&back);
    // Pixel 50 at 96 dots per inch is 37.5 points, well inside the green square. The colour shows
    // that the first page of the PDF became the background of the first slide.
    EXPECT_EQ(QImage(back).pixelColor(50, 50), QColor(10, 200, 10));
    EXPECT_FALSE(workLeft());

    // Cancel as the second slide comes: the first stays.
    struct CancelSecond : ImportProgress {
        // Counts the progress texts, which come once per slide, as the list "1/2", "2/2" in the
        // last test shows. After the second text cancelled() turns true, so the import stops
        // before the second slide is added.
        int n = 0;
        void setText(const QString&) override { ++n; }
        bool cancelled() override { return n >= 2; }
    };
    importProgress() = [] { return std::make_unique<CancelSecond>(); };
    // A cancelled import still returns 1 when a slide was kept. The count goes from 3 to 4, where
    // a complete run would have reached 5.
    ASSERT_EQ(ImportPptxFile(app(), file), 1);
    EXPECT_EQ(slideCount(), 4);
    EXPECT_FALSE(workLeft());
}

// A presentation of two slides: a text box, a rectangle, a picture and a
// hidden rectangle with a fade on the first, nothing on the second.
QString writeFodp(const QString& path) {
    // The picture is a single colour, so one pixel is enough to recognise it later. It is encoded
    // in memory and goes into the document as base64, which keeps the presentation in one file.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // The page of 25.4 x 19.05 cm is 10 x 7.5 inches, which makes 960 x 720 pixels at 96 dots per
    // inch. Positions are in centimetres, and the last test repeats them in its calls to mapped()
    // and at(), so both places have to change together. The picture data fills the marker %1;
    // another percent sign followed by a digit in this text would be taken for a marker too.
    const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles/>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="25.4cm" fo:page-height="19.05cm" style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties smil:type="fade" smil:subtype="crossfade" presentation:transition-speed="slow"/></style:style>
<style:style style:name="dp2" style:family="drawing-page"/>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366cc" draw:stroke="none"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="24pt" fo:font-family="Arial" style:font-family-generic="swiss"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>
<draw:page draw:name="one" draw:master-page-name="Default" draw:style-name="dp1">
<draw:frame draw:name="Text" svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="2cm"><draw:text-box><text:p><text:span text:style-name="T1">Hello import</text:span></text:p></draw:text-box></draw:frame>
<draw:rect draw:name="Rect" draw:style-name="gr1" svg:x="2cm" svg:y="6cm" svg:width="6cm" svg:height="4cm"/>
<draw:frame draw:name="Pic" svg:x="12cm" svg:y="6cm" svg:width="4cm" svg:height="4cm"><draw:image><office:binary-data>%1</office:binary-data></draw:image></draw:frame>
<draw:rect draw:name="Hidden" draw:style-name="gr1" svg:x="14cm" svg:y="12cm" svg:width="4cm" svg:height="3cm"/>
</draw:page>
<draw:page draw:name="two" draw:master-page-name="Default" draw:style-name="dp2"/>
</office:presentation></office:body></office:document>)")
                            .arg(QString::fromLatin1(png.toBase64()));
    QFile f(path);
    // An empty path signals that the file could not be written.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(xml.toUtf8());
    return path;
}

// The deck LibreOffice writes from it, with the last rectangle marked
// hidden as PowerPoint marks it (LibreOffice's own writer has no such mark).
QString deckFromLibreOffice(const QString& folder, QString* why) {
    // Converts the flat document with the real LibreOffice, unpacks the result, changes one slide
    // and packs everything again. An empty string means that a step failed; why is filled by the
    // conversion alone.
    const QString fodp = writeFodp(folder + QStringLiteral("/deck.fodp"));
    QString made;
    if (!kp::office::ConvertWithLibreOffice(fodp, QStringLiteral("pptx"), folder, &made, why)) return {};
    const QString tree = folder + QStringLiteral("/tree");
    QDir().mkpath(tree);
    if (!KpHelperArchiveFiles(QByteArray()).ExtractTree(made, tree)) return {};
    QList<QPair<QString, QByteArray>> entries;
    // The Hidden filter is needed for _rels/.rels: its name starts with a dot, so on Unix it would
    // be passed over, and the new package would lack the relationship that leads to its main part.
    QDirIterator it(tree, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        // Works on the exact bytes of the name attribute. If the rectangle's name were written in
        // another way nothing would be replaced, and the test would find a fourth item.
        if (file.endsWith(u"slide1.xml")) bytes.replace("name=\"Hidden\"", "name=\"Hidden\" hidden=\"1\"");
        // Entry names in a package are relative to its root, so the path of the temporary folder
        // is removed.
        entries.append({QDir(tree).relativeFilePath(file), bytes});
    }
    const QString deck = folder + QStringLiteral("/marked.pptx");
    return importtest::writePackage(deck, entries) ? deck : QString();
}

TEST_F(Decks, ADeckFromLibreOfficeBecomesSlidesWithItsPartsAsItems) {
    if (!haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    QString why;
    const QString deck = deckFromLibreOffice(dir.path(), &why);
    ASSERT_FALSE(deck.isEmpty()) << why.toStdString();
    ASSERT_EQ(ImportPptxFile(app(), deck), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(slideCount(), 3);
    EXPECT_EQ(progress, (QStringList{"1/2", "2/2"}));
    KpVariant size;
    presentation->slides()->get_SlidesParameter(QStringLiteral("SlideSize"), &size);
    ASSERT_TRUE(size.isArray());
    // The size is stored as text with six decimals, so the comparison is one of strings and not of
    // numbers.
    EXPECT_EQ(size.arrayElements()[0].toText().value_or(QString()), QStringLiteral("960.000000"));
    EXPECT_EQ(size.arrayElements()[1].toText().value_or(QString()), QStringLiteral("720.000000"));

    kp::ComPtr<IKpSlide> first = slide(1);
    ASSERT_TRUE(first);
    float percent = 100;
    presentation->slides()->get_SlideRatioSize(&percent);
    // Items are placed in the scaled edit area and not in slide pixels, so expected boxes need
    // both this ratio and the offset read below.
    const double f = percent / 100.0;
    KpVariant area;
    first->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &area);
    const QList<double> offset = NumbersOfValue(area);
    ASSERT_EQ(offset.size(), 4);
    const double px = 96.0 / 2.54;  // pixels per cm at 96 dpi
    // Turns centimetres on the slide into the coordinates of an item. The text box at 2 cm starts
    // at 2 x 37.795 = 75.59 pixels, which is then multiplied by the ratio and moved by the offset.
    // Widths and heights are scaled but not moved.
    const auto mapped = [&](double x, double y, double w, double h) {
        return QRectF(x * px * f + offset[0], y * px * f + offset[1], w * px * f, h * px * f);
    };
    const auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.x() - b.x()) < 1 && std::abs(a.y() - b.y()) < 1 && std::abs(a.width() - b.width()) < 1 &&
               std::abs(a.height() - b.height()) < 1;
    };
    // The text box, the rectangle as a picture of its own and the picture;
    // the hidden rectangle is nowhere.
    const QList<kp::ComPtr<IKpPrimitiveItem>> items = itemsOf(1);
    ASSERT_EQ(items.size(), 3);
    auto* text = dynamic_cast<kptest::FakeTextBoard*>(items[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("Hello import"));
    // The deck's typeface by its name and its size in points (the text box
    // lays out at 96 dots per inch, as the box was mapped).
    EXPECT_EQ(text->font, QStringLiteral("Arial"));
    // The size stays at the 24 points of the deck; it is not multiplied by the display ratio as
    // the box is.
    EXPECT_EQ(text->size, 24);
    QRectF box;
    text->GetBoundRect(&box);
    EXPECT_TRUE(near(box, mapped(2, 2, 10, 2))) << box.x() << " " << box.y() << " " << box.width() << " " << box.height();
    auto* rectangle = dynamic_cast<kptest::FakePicture*>(items[1].get());
    ASSERT_NE(rectangle, nullptr);
    const QImage drawn(rectangle->file);
    ASSERT_FALSE(drawn.isNull()) << rectangle->file.toStdString();
    // The pixel in the middle lies clear of the edges, where the drawing may blend with its
    // surroundings. The comparison includes alpha, so the fill has to be fully opaque as well as
    // of the right colour.
    const QColor fill = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    EXPECT_EQ(fill, QColor(0x33, 0x66, 0xcc)) << fill.name(QColor::HexArgb).toStdString();
    rectangle->GetBoundRect(&box);
    // Allows two pixels in position and three in size, more than the one pixel near() allows for
    // the text box and the picture.
    EXPECT_TRUE(std::abs(box.x() - mapped(2, 6, 6, 4).x()) < 2 && std::abs(box.y() - mapped(2, 6, 6, 4).y()) < 2 &&
                std::abs(box.width() - mapped(2, 6, 6, 4).width()) < 3 &&
                std::abs(box.height() - mapped(2, 6, 6, 4).height()) < 3)
        << box.x() << " " << box.y() << " " << box.width() << " " << box.height();
    auto* picture = dynamic_cast<kptest::FakePicture*>(items[2].get());
    ASSERT_NE(picture, nullptr);
    const QImage shown(picture->file);
    ASSERT_FALSE(shown.isNull()) << picture->file.toStdString();
    EXPECT_EQ(shown.pixelColor(4, 4).red(), 200);
    picture->GetBoundRect(&box);
    EXPECT_TRUE(near(box, mapped(12, 6, 4, 4))) << box.x() << " " << box.y() << " " << box.width() << " " << box.height();

    QString backFile;
    first->get_SlideBackFile(&backFile);
    const QImage back(backFile);
    ASSERT_EQ(back.size(), QSize(960, 720)) << backFile.toStdString();
    // Converts centimetres to pixels of the background image itself, without ratio or offset,
    // since that image has the full 960 x 720. The points tested are the centres of the four
    // shapes: the rectangle from 2 to 8 cm across and 6 to 10 cm down is probed at 5 and 8.
    const auto at = [&](double xCm, double yCm) { return back.pixelColor(int(xCm * px), int(yCm * px)); };
    EXPECT_EQ(at(5, 8), QColor(Qt::white)) << "the rectangle is an item, not drawn";
    EXPECT_EQ(at(14, 8), QColor(Qt::white)) << "the picture is an item, not drawn";
    EXPECT_EQ(at(16, 13.5), QColor(Qt::white)) << "the hidden shape";
    EXPECT_EQ(at(7, 3), QColor(Qt::white)) << "the text box";

    // The fade on the first slide only, written in the page-effect form.
    const auto tag = [&](LONG i) {
        // The text stays empty if the slide has no tags or no page effect among them, which is
        // what the second slide must show.
        QString t;
        if (kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide(i).get())) tags->GetTag(PageEffectTagKey(), &t);
        return t;
    };
    uint64_t id = 0;
    first->get_NetID(&id);
    const QString written = tag(1);
    EXPECT_TRUE(written.contains(QStringLiteral("<type value= \"fade_1_mc\"/>"))) << written.toStdString();
    // The tag carries the slide's own id, so it is read from the imported slide and not written
    // here as a constant.
    EXPECT_TRUE(written.contains(QStringLiteral("<pageId value= \"%1\"/>").arg(qint64(id)))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<speed value= \"5.0\"/>"))) << written.toStdString();
    EXPECT_TRUE(tag(2).isEmpty());
    EXPECT_TRUE(itemsOf(2).isEmpty());
    EXPECT_FALSE(workLeft());
}

} // namespace
