// The whiteboard-package import on a real lesson: packages written with the
// zip layer into temporary folders, the pages as slides, the elements as the
// item list's adds (recorded), and packages that try to reach outside.
#include "plugins/import/iwb/KpIWBFileImport.h"

#include "ImportFakes.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "interfaces/IKpItemProperties.h"
#include "support/KpTestApp.h"
#include "tests/helpers/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kp::tiberel;
using importtest::drawing;
using importtest::writePackage;

namespace {

// The pages reach the element importer: which element of which slide.
class RecordingImport : public CIWBFileImport {
public:
    using CIWBFileImport::CIWBFileImport;
    // The count is read while the element is being imported, so it shows whether the page's slide
    // was already added. With the one slide the fixture starts with, elements of the first page
    // carry a 2.
    QStringList seen; // "<slide count>:<name>#<id>"
    // Must be set before ImportFile runs, because ImportElement dereferences it without a check;
    // Lesson::recorder() does so.
    kp::ComPtr<CKpPresentation> presentation;
    void ImportElement(const QString& name, const kp::xml::Document&, const kp::xml::Element& element, IKpPrimitiveItems*,
                       bool, const IWBGroupStyle&, int) override {
        LONG count = 0;
        presentation->slides()->get_SlideCount(&count);
        // Name and id go through one two-argument call, so a percent sign in the name cannot be
        // taken for the place of the id. An element without an id ends in a bare "#".
        seen << QStringLiteral("%1:%2#%3").arg(count).arg(name, element.attributeOr("id", QString()));
    }
};

// Ties a lesson, a frame and an application together as ImportFile needs them. GoogleTest builds a
// new one for each test, so slide counts and package numbers start afresh.
struct Lesson : ::testing::Test {
    // Declared first and therefore destroyed last, after the objects that were given paths inside
    // it.
    QTemporaryDir dir;
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<importtest::TestFrame> frame = importtest::TestFrame::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();

    Lesson() {
        kptest::ensureWidgetApp();
        CKpSlide::SetScreenSize(1024, 768);
        // The slash at the end matters: dataFolderClean() appends the folder name directly to this
        // text.
        frame->dataFolder = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(frame->dataFolder);
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        // The lesson starts with one slide, so a package of three pages ends at four.
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        setSlideSize(1024, 768);
    }
    // The destructor body runs before any member is destroyed, so the presentation gets its final
    // release while the frame, the application and the folder still exist.
    ~Lesson() override { presentation->finalRelease(); }
    CKpSlides* slides() const { return presentation->slides(); }
    void setSlideSize(int w, int h) {
        // The size is handed over as a list of two texts, width first, not as two numbers.
        slides()->put_SlidesParameter(QStringLiteral("SlideSize"),
                                      KpVariant(QList<KpVariant>{KpVariant(QString::number(w)), KpVariant(QString::number(h))}));
    }
    LONG slideCount() const {
        LONG n = 0;
        slides()->get_SlideCount(&n);
        return n;
    }
    // Each call writes a package under a new name, so one test can import several without
    // overwriting an earlier one. The extra entries use paths relative to the package root.
    QString package(const QByteArray& xml, QList<QPair<QString, QByteArray>> more = {},
                    const QString& xmlName = QStringLiteral("page.xml")) {
        const QString path = dir.filePath(QStringLiteral("lesson%1.iwb").arg(++made));
        // The drawing becomes the first entry, ahead of pictures and other extras.
        more.prepend({xmlName, xml});
        // EXPECT and not ASSERT, since GoogleTest's fatal checks can only stand in functions
        // returning void. After a failed write the path is still returned and the import then
        // fails as well.
        EXPECT_TRUE(writePackage(path, more));
        return path;
    }
    // Gives an import that runs the real package and page reading but only notes the elements, so
    // no items are made on the slides.
    std::unique_ptr<RecordingImport> recorder() {
        auto r = std::make_unique<RecordingImport>(static_cast<IKpApplication*>(application.get()));
        r->presentation = presentation;
        return r;
    }
    // Nothing of any import is left below the data folder.
    bool dataFolderClean() const {
        return !QFileInfo::exists(frame->dataFolder + QStringLiteral("TempIWB"));
    }
    // Raised before use, so the first package is lesson1.iwb.
    int made = 0;
};

// The smaller of the two side ratios wins, then the zoom in percent is applied. The numbers match
// a view box of 800 by 600: on 1280 by 720 the sides give 1.6 and 1.2, so the scale is 1.2, and
// 0.6 at a zoom of 50.
TEST_F(Lesson, TheViewBoxFitsIntoTheSlideWithTheZoomRatio) {
    const struct {
        int w, h;
        float ratio;
        float scale;
    } cases[] = {{1024, 768, 100, 1.28f}, {1280, 720, 100, 1.2f}, {1024, 768, 50, 0.64f}, {1280, 720, 50, 0.6f}};
    for (const auto& c : cases) {
        setSlideSize(c.w, c.h);
        slides()->put_SlideRatioSize(c.ratio);
        auto import = recorder();
        // ImportFile answers 1 for success and 0 for a refusal. The slides pile up over the loop,
        // which does not matter here because only the scale is compared.
        EXPECT_EQ(import->ImportFile(package(drawing(QStringLiteral("<svg:rect id=\"r\"/>")))), 1);
        EXPECT_NEAR(import->scale(), c.scale, 1e-5) << c.w << "x" << c.h << " at " << c.ratio;
    }
}

TEST_F(Lesson, PagesBecomeSlidesInTheirOrderAfterTheActiveOne) {
    const QByteArray three = drawing(QStringLiteral(
        "<svg:pageset><svg:rect id=\"before\"/>"
        "<svg:page><svg:rect id=\"a\"/></svg:page>"
        "<svg:other><svg:circle id=\"b\"/></svg:other>"
        "<svg:page><svg:line id=\"c\"/><svg:a id=\"d\"/></svg:page>"
        "</svg:pageset>"));
    auto import = recorder();
    ASSERT_EQ(import->ImportFile(package(three)), 1);
    // One slide from the fixture and one for each of the three pages.
    EXPECT_EQ(slideCount(), 4);
    // The child before the first page is no page; a differently named one is.
    EXPECT_EQ(import->seen, (QStringList{"2:svg:rect#a", "3:svg:circle#b", "4:svg:line#c", "4:svg:a#d"}));
    // Counted from zero, 3 is the last of the four slides, so the import leaves the last page
    // active.
    EXPECT_EQ(slides()->activeIndex(), 3);

    // Without a page set the drawing itself is the one page.
    auto single = recorder();
    ASSERT_EQ(single->ImportFile(package(drawing(QStringLiteral("<svg:rect id=\"x\"/><svg:text id=\"y\">t</svg:text>")))), 1);
    // The same lesson is used again, so the new page is the fifth slide. Both elements carry the
    // same count because they share that page.
    EXPECT_EQ(single->seen, (QStringList{"5:svg:rect#x", "5:svg:text#y"}));
}

TEST_F(Lesson, BackgroundsColourTheSlideInsteadOfMakingItems) {
    // The two records for "bg" contradict each other on purpose: the rectangle can only become a
    // background if the first one decides.
    const QString records = QStringLiteral("<iwb:element ref=\"bg\" background=\"true\"/>"
                                           "<iwb:element ref=\"bg\" background=\"false\"/>"
                                           "<iwb:element ref=\"plain\" background=\"false\"/>");
    auto import = recorder();
    ASSERT_EQ(import->ImportFile(package(drawing(
                  QStringLiteral("<svg:rect id=\"bg\" fill=\"#336699\"/><svg:rect id=\"plain\" fill=\"#112233\"/>"),
                  records))),
              1);
    // The background rectangle never reaches ImportElement; only the plain one does.
    EXPECT_EQ(import->seen, QStringList{"2:svg:rect#plain"});
    kp::ComPtr<IKpSlide> slide;
    // The import made its new page the active slide, so this is the slide that was just coloured.
    slides()->get_ActiveSlide(slide.put());
    uint32_t colour = 0;
    slide->get_SlideColor(&colour);
    // The drawing's 336699 comes back as 996633 because the slide keeps its bytes in the opposite
    // order. The mask drops the top byte, which is not part of this check.
    EXPECT_EQ(colour & 0xFFFFFFu, 0x996633u); // red in the low byte
    // A background picture is kept where it outlives the unpacked package.
    auto pictured = recorder();
    // The link is relative to the package root, so it names the extra entry packed beside the
    // drawing.
    ASSERT_EQ(pictured->ImportFile(package(drawing(QStringLiteral("<svg:image id=\"p\" xlink:href=\"pics/back.png\"/>"),
                                                   QStringLiteral("<iwb:element ref=\"p\" background=\"true\"/>")),
                                           {{QStringLiteral("pics/back.png"), QByteArray("picture bytes")}})),
              1);
    EXPECT_TRUE(pictured->seen.isEmpty());
    slide.reset();
    slides()->get_ActiveSlide(slide.put());
    QString back;
    slide->get_SlideBackFile(&back);
    // The kept copy retains the path it had inside the package but lies outside the unpacking
    // folder, which is gone once ImportFile returns.
    EXPECT_TRUE(back.endsWith(u"/pics/back.png")) << back.toStdString();
    EXPECT_FALSE(back.contains(u"TempIWB"));
    QFile kept(back);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Reading the bytes after the import shows that the slide's path leads to a real copy, not
    // just to a name.
    EXPECT_EQ(kept.readAll(), QByteArray("picture bytes"));
    // Of two records with one ref the first counts.
    const kp::xml::Document d = kp::xml::Document::fromXml(QString::fromUtf8(drawing({}, records)));
    EXPECT_EQ(CIWBFileImport::FindIwbElement(d, QStringLiteral("bg")).attributeOr("background", QString()), u"true");
    // An empty reference finds no record, so an element without an id cannot pick one up by
    // accident.
    EXPECT_TRUE(CIWBFileImport::FindIwbElement(d, QString()).isNull());
}

TEST_F(Lesson, ImportsLeaveNothingBehindAndUseFoldersOfTheirOwn) {
    QStringList folders;
    for (int i = 0; i < 2; ++i) {
        // The plain importer is used here, not the recorder, so the element import itself also
        // runs before the folder is looked for.
        CIWBFileImport import(static_cast<IKpApplication*>(application.get()));
        ASSERT_EQ(import.ImportFile(package(drawing(QStringLiteral("<svg:rect width=\"5\" height=\"5\"/>")))), 1);
        folders << import.extractionFolder();
        EXPECT_TRUE(import.extractionFolder().contains(u"/TempIWB/."));
        // The folder is already gone while the import object still lives: the clean-up belongs to
        // ImportFile, not to the destructor. The object still reports the path it used.
        EXPECT_FALSE(QFileInfo::exists(import.extractionFolder()));
    }
    // The first folder no longer exists when the second is made, so different names cannot come
    // merely from avoiding a clash on disk.
    EXPECT_NE(folders[0], folders[1]);
    // The shared parent folder has to go too, not only the folder of each import.
    EXPECT_TRUE(dataFolderClean());
}

TEST_F(Lesson, PackagesThatCannotBeReadAddNoSlide) {
    // Each case has a label for failure messages, the entries to pack and a fragment the error
    // text must contain. The fragment shows that the package was refused for the intended reason
    // and not for some other one. The last case packs 20 << 20 = 20,971,520 zero bytes.
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
        const char* reason;
    } cases[] = {
        {"the drawing only in a subfolder", {{"inner/page.xml", drawing(QStringLiteral("<svg:rect/>"))}}, "no drawing"},
        {"no drawing at all", {{"picture.png", QByteArray("x")}}, "no drawing"},
        {"not XML", {{"page.xml", QByteArray("<iwb><svg:svg")}}, "does not read"},
        {"no svg:svg", {{"page.xml", QByteArray("<iwb><svg/></iwb>")}}, "no svg:svg"},
        {"a view box without size", {{"page.xml", drawing(QStringLiteral("<svg:rect/>"), {}, QStringLiteral("0 0 0 600"))}}, "no size"},
        {"no view box", {{"page.xml", drawing(QStringLiteral("<svg:rect/>"), {}, QString())}}, "no size"},
        {"an entry leaving the folder", {{"page.xml", drawing({})}, {"../../escaped.txt", QByteArray("x")}}, "outside"},
        {"an absolute entry", {{"page.xml", drawing({})}, {"/tmp/absolute.txt", QByteArray("x")}}, "outside"},
        {"a bomb", {{"page.xml", drawing({})}, {"zeros.bin", QByteArray(20 << 20, '\0')}}, "expands"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.iwb"));
        // One file name serves all the cases, so the package of the previous case is removed
        // before the next is written.
        QFile::remove(path);
        ASSERT_TRUE(writePackage(path, c.entries)) << c.what;
        // Taken anew for each case, so a slide added by one bad package would not be hidden in, or
        // blamed on, the next.
        const LONG before = slideCount();
        CIWBFileImport import(static_cast<IKpApplication*>(application.get()));
        EXPECT_EQ(import.ImportFile(path), 0) << c.what;
        EXPECT_TRUE(import.lastError().contains(QString::fromUtf8(c.reason))) << c.what << ": " << import.lastError().toStdString();
        EXPECT_EQ(slideCount(), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped.txt"))));
        // The path is shared by the whole machine, so an old file of that name is no failure; only
        // one changed within the last 60 seconds counts.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute.txt")) &&
                     QFileInfo(QStringLiteral("/tmp/absolute.txt")).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
    }
    // Not a package, not there, not a whiteboard file.
    CIWBFileImport import(static_cast<IKpApplication*>(application.get()));
    EXPECT_EQ(import.ImportFile(dir.filePath(QStringLiteral("missing.iwb"))), 0);
    // An empty file whose ending is not that of a whiteboard package.
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(import.ImportFile(other.fileName()), 0);
    // Here the ending is right and the content is wrong, so the refusal has to come from reading
    // the file.
    QFile junk(dir.filePath(QStringLiteral("junk.iwb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_EQ(import.ImportFile(junk.fileName()), 0);
    // Without a frame or lesson nothing is tried.
    CIWBFileImport alone;
    EXPECT_EQ(alone.ImportFile(package(drawing({}))), 0);
}

TEST_F(Lesson, TooManyEntriesAreRefused) {
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("page.xml"), drawing({})}};
    // The entries are empty, so their number and not their size is what the import can object to.
    // With the drawing the package holds 20002 entries.
    for (int i = 0; i < 20001; ++i) entries.append({QStringLiteral("f%1").arg(i), QByteArray()});
    const QString path = dir.filePath(QStringLiteral("many.iwb"));
    ASSERT_TRUE(writePackage(path, entries));
    CIWBFileImport import(static_cast<IKpApplication*>(application.get()));
    EXPECT_EQ(import.ImportFile(path), 0);
    // The reason must mention the entries; a refusal on other grounds would not pass.
    EXPECT_TRUE(import.lastError().contains(u"entries"));
}

// --- the element mapping through a recording item list -----------------------------------

struct Mapping : ::testing::Test {
    QTemporaryDir dir;
    kp::ComPtr<importtest::RecordingItems> items = importtest::RecordingItems::create();
    // Built without an application, since these tests call ImportElement directly and skip
    // ImportFile. What ImportFile would otherwise prepare, the folder and the mapping, is
    // therefore set by hand.
    CIWBFileImport import;
    kp::xml::Document document;

    Mapping() {
        kptest::ensureWidgetApp();
        import.setExtractionFolder(dir.path() + QLatin1Char('/'));
        QDir().mkpath(dir.filePath(QStringLiteral("media")));
        // Each file holds the single byte x, so the tests can only depend on names and places, not
        // on readable media.
        for (const char* name : {"media/clip.mp4", "media/song.mp3", "media/movie.swf", "media/pic.png"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    // Imports the page's children as the page reader does.
    QStringList run(const QString& page, const QString& records = {}) {
        // Only the call texts are emptied here. The recorded items, renders and text boxes are
        // left alone, so a test that indexes those lists should call run() once.
        items->calls.clear();
        document = kp::xml::Document::fromXml(QString::fromUtf8(drawing(page, records)));
        const kp::xml::Element svg = document.documentElement().firstChildElement("svg:svg");
        for (kp::xml::Element e = svg.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            import.ImportElement(e.tagName(), document, e, static_cast<IKpPrimitiveItems*>(items.get()), false, {}, 0);
        return items->calls;
    }
};

const QString kIdentity = QStringLiteral("1.000000,0.000000,0.000000,1.000000,0.000000,0.000000,");

TEST_F(Mapping, ShapesAreMappedOntoTheSlide) {
    // The matrix text of an untransformed shape is made by the same formatter, so the expected
    // texts do not depend on how it writes numbers.
    const QString id = KpHelperString::FormatMatrix(QTransform());
    import.setMapping(2, 10, 20);
    // A coordinate becomes offset plus scale times value, and a size is only scaled: x is 10 + 2 *
    // 5 = 20, y is 20 + 2 * 5 = 30, and 10 by 4 becomes 20 by 8.
    EXPECT_EQ(run(QStringLiteral("<svg:rect x=\"5\" y=\"5\" width=\"10\" height=\"4\"/>")),
              QStringList{QStringLiteral("KpMath2DIWBRectangle 20 30 20 8 [] [%1]").arg(id)});
    import.setMapping(1, 0, 0);
    // The circle is passed by its left and top, 50 - 10 = 40, with the diameter 20 as width. The
    // height stays 0.
    EXPECT_EQ(run(QStringLiteral("<svg:circle cx=\"50\" cy=\"50\" r=\"10\"/>")),
              QStringList{QStringLiteral("KpMath2DIWBCircle 40 40 20 0 [] [%1]").arg(id)});
    // An ellipse fills both sizes: left 50 - 10, top 40 - 5, then twice each radius.
    EXPECT_EQ(run(QStringLiteral("<svg:ellipse cx=\"50\" cy=\"40\" rx=\"10\" ry=\"5\"/>")),
              QStringList{QStringLiteral("KpMath2DIWBEllipse 40 35 20 10 [] [%1]").arg(id)});
    import.setMapping(1, 100, 100);
    // For a line the four numbers are its two end points, not a place and a size, so the offset is
    // added to the second pair as well.
    EXPECT_EQ(run(QStringLiteral("<svg:line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"/>")),
              QStringList{QStringLiteral("KpMath2DIWBSegment 100 100 110 100 [] [%1]").arg(id)});
    import.setMapping(2, 5, 5);
    // Point shapes leave the four numbers at 0 and carry mapped points in the first brackets: 10
    // becomes 5 + 2 * 10 = 25. Commas and blanks both separate numbers, and the polygon's first
    // point is not repeated at its end.
    EXPECT_EQ(run(QStringLiteral("<svg:polyline points=\"0,0 10,10\"/><svg:polygon points=\"0 0, 1 0, 1 1\"/>")),
              (QStringList{QStringLiteral("KpMath2DIWBPolyline 0 0 0 0 [5.00,5.00 25.00,25.00] [%1]").arg(id),
                           QStringLiteral("KpMath2DIWBPolygon 0 0 0 0 [5.00,5.00 7.00,5.00 7.00,7.00] [%1]").arg(id)}));
    // Nothing for a polyline without points, odd or junk points, coordinates
    // out of range, a link or an unknown element.
    EXPECT_TRUE(run(QStringLiteral("<svg:polyline/><svg:polyline points=\"\"/><svg:polyline points=\"1,2,3\"/>"
                                   "<svg:polygon points=\"1,x 2,3\"/><svg:rect x=\"1e30\"/><svg:line x1=\"-1e300\"/><svg:circle r=\"inf\" cx=\"1e8\"/>"
                                   "<svg:a><svg:rect/></svg:a><svg:path d=\"M0 0\"/>"))
                    .isEmpty());
}

// Point lists are written in the C form whatever the program's locale: a
// full stop, and exact halves to the even text.
TEST_F(Mapping, PointsAreWrittenWithFullStopsUnderADecimalCommaLocale) {
    kptest::DecimalCommaLocale comma;
    if (!comma.cLocaleActive()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    const QString id = KpHelperString::FormatMatrix(QTransform());
    import.setMapping(1, 0, 0);
    // Both 0.125 and 0.375 are exact in binary, so they are true halves at two decimals and go to
    // 0.12 and 0.38. The small negative number keeps its sign as -0.00.
    EXPECT_EQ(run(QStringLiteral("<svg:polyline points=\"0.125,0.375 1.5,-0.001\"/>")),
              QStringList{QStringLiteral("KpMath2DIWBPolyline 0 0 0 0 [0.12,0.38 1.50,-0.00] [%1]").arg(id)});
}

// An item list that copies each shape's render property, as real items do,
// and keeps none: the import then hands every shape the same object.
class CopyingItems : public kp::ComObject<CopyingItems, kptest::PrimitiveItemsStub> {
public:
    // The values are copied during the call, because a reused property may hold the next shape's
    // style as soon as the call returns.
    struct Seen {
        IKpRenderProperty* render;
        ULONG fill;
        int32_t fillAlpha;
        float width;
        // The render pointer is left out of the comparison, so a record can equal the defaults,
        // whose pointer is null.
        bool operator==(const Seen& o) const { return fill == o.fill && fillAlpha == o.fillAlpha && width == o.width; }
    };
    std::vector<Seen> seen;
    HRESULT AddSpecialItem(const QString&, float, float, float, float, const QString&, const QString&,
                           IKpRenderProperty* render, IKpPrimitiveItem** out) override {
        Seen s{render, 0, 0, 0};
        render->GetFillColor(&s.fill);
        render->GetFillColorTransparency(&s.fillAlpha);
        render->GetWidth(&s.width);
        seen.push_back(s);
        // Success without an item: the import has to go on to the next shape although it gets
        // nothing to work with.
        if (out) *out = nullptr;
        return S_OK;
    }
};

TEST_F(Mapping, EachShapeStartsFromTheDefaultPenWhenTheRenderPropertyIsReused) {
    kptest::ensureGuiApp();
    const kp::ComPtr<IKpRenderProperty> fresh = importtest::newRenderProperty();
    ASSERT_TRUE(fresh);
    // The defaults are read from a new property and not written as numbers, so the test holds
    // whatever the default pen is.
    CopyingItems::Seen defaults{nullptr, 0, 0, 0};
    fresh->GetFillColor(&defaults.fill);
    fresh->GetFillColorTransparency(&defaults.fillAlpha);
    fresh->GetWidth(&defaults.width);
    kp::ComPtr<CopyingItems> list = CopyingItems::create();
    import.setMapping(1, 0, 0);
    // A styled shape comes first and a bare one follows it, which is where a left-over colour or
    // width would show.
    document = kp::xml::Document::fromXml(QString::fromUtf8(drawing(QStringLiteral(
        "<svg:rect width=\"1\" fill=\"#00FF00\" stroke-width=\"3\"/><svg:rect width=\"1\"/>"
        "<svg:circle r=\"1\" fill=\"none\"/><svg:line x2=\"1\"/>"))));
    const kp::xml::Element svg = document.documentElement().firstChildElement("svg:svg");
    for (kp::xml::Element e = svg.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        import.ImportElement(e.tagName(), document, e, static_cast<IKpPrimitiveItems*>(list.get()), false, {}, 0);
    ASSERT_EQ(list->seen.size(), 4u);
    EXPECT_EQ(list->seen[0].fill & 0xFFFFFFu, 0x00FF00u);
    EXPECT_FLOAT_EQ(list->seen[0].width, 3.f);
    // Nothing of the shape before is left on the next one.
    EXPECT_EQ(list->seen[1], defaults);
    // "none" makes the fill fully transparent and leaves the colour at its default, so the two
    // values are checked apart.
    EXPECT_EQ(list->seen[2].fillAlpha, 0);
    EXPECT_EQ(list->seen[2].fill & 0xFFFFFFu, defaults.fill & 0xFFFFFFu);
    EXPECT_EQ(list->seen[3], defaults);
    // One address for all four shapes proves that the property really was reused; with a new one
    // each time the checks above would show nothing.
    for (const auto& s : list->seen) EXPECT_EQ(s.render, list->seen[0].render);
}

TEST_F(Mapping, AShapesTransformLandsWhereTheDrawingPutsIt) {
    import.setMapping(2, 100, 0);
    // The scale applies first and the move second: x = 5 becomes 10 and then 20.
    const QStringList calls = run(QStringLiteral("<svg:rect x=\"5\" width=\"1\" height=\"1\" transform=\"translate(10,0) scale(2)\"/>"));
    ASSERT_EQ(calls.size(), 1);
    // The call text ends in two bracketed parts, points and then matrix. Taking what follows the
    // second opening bracket and dropping the last character leaves the matrix numbers.
    const QString matrixText = calls[0].section(u'[', 2).chopped(1);
    QTransform m;
    KpHelperString::ParseMatrix(matrixText, m);
    // The drawing's (5, 0) goes to (20, 0), on the slide 100 + 2 * 20.
    const QPointF placed = m.map(QPointF(110, 0));
    EXPECT_NEAR(placed.x(), 140, 1e-3);
    EXPECT_NEAR(placed.y(), 0, 1e-3);
}

TEST_F(Mapping, RecordsLockAndOverrideStrokesAndGroupsHandDownTheirStyle) {
    import.setMapping(1, 0, 0);
    run(QStringLiteral("<svg:rect id=\"r\" fill=\"#FF0000\" stroke-width=\"3\"/>"
                       "<svg:g fill=\"#00FF00\"><svg:rect id=\"inner\"/><svg:rect fill=\"#0000FF\"/>"
                       "<svg:g stroke-width=\"7\"><svg:circle r=\"1\"/></svg:g></svg:g>"),
        QStringLiteral("<iwb:element ref=\"r\" locked=\"true\" stroke-width=\"5\"/><iwb:element ref=\"inner\"/>"));
    // Four shapes and no more: the groups themselves make no item. The order is that of the
    // drawing, so the circle in the inner group is number 3.
    ASSERT_EQ(items->renders.size(), 4);
    auto fill = [&](int i) {
        ULONG c = 0;
        items->renders[i]->GetFillColor(&c);
        return c & 0xFFFFFFu;
    };
    auto width = [&](int i) {
        float w = 0;
        items->renders[i]->GetWidth(&w);
        return w;
    };
    EXPECT_EQ(fill(0), 0xFF0000u);
    EXPECT_FLOAT_EQ(width(0), 5.f); // the record's stroke wins
    EXPECT_EQ(fill(1), 0x00FF00u);  // a record without a fill keeps the group's
    EXPECT_EQ(fill(2), 0x0000FFu);  // the element's own fill stays
    EXPECT_EQ(fill(3), 0x00FF00u);  // from the outer group, through the inner one
    EXPECT_FLOAT_EQ(width(3), 7.f);
    VARIANT_BOOL locked = VARIANT_FALSE;
    kp::query<IKpItemProperties>(items->items[0].get())->get_LockIn(&locked);
    EXPECT_NE(locked, VARIANT_FALSE);
    // The variable still holds true from the first item, so this passes only if the second item
    // really writes its own answer.
    kp::query<IKpItemProperties>(items->items[1].get())->get_LockIn(&locked);
    EXPECT_EQ(locked, VARIANT_FALSE);
}

TEST_F(Mapping, GroupsNestedBeyondTheLimitStopThere) {
    import.setMapping(1, 0, 0);
    QString deep;
    // The limit lies somewhere between the 10 levels that work and the 10000 that do not; the test
    // does not fix its exact value.
    for (int i = 0; i < 10000; ++i) deep += QStringLiteral("<svg:g>");
    deep += QStringLiteral("<svg:rect/>");
    for (int i = 0; i < 10000; ++i) deep += QStringLiteral("</svg:g>");
    EXPECT_TRUE(run(deep).isEmpty());
    QString shallow;
    for (int i = 0; i < 10; ++i) shallow += QStringLiteral("<svg:g>");
    shallow += QStringLiteral("<svg:rect/>");
    for (int i = 0; i < 10; ++i) shallow += QStringLiteral("</svg:g>");
    EXPECT_EQ(run(shallow).size(), 1);
}

TEST_F(Mapping, MediaAndPicturesComeOnlyFromInsideThePackage) {
    import.setMapping(2, 0, 0);
    // The picture is the only one of the five to be added, although media/clip.mp4 exists: being
    // there is not enough for a video whose link starts with another folder. The picture's numbers
    // are doubled by the mapping.
    EXPECT_EQ(run(QStringLiteral("<svg:video xlink:href=\"media/clip.mp4\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                                 "<svg:video xlink:href=\"audio/../media/song.mp3\"/>"
                                 "<svg:video xlink:href=\"flash/../media/movie.swf\" width=\"5\" height=\"5\"/>"
                                 "<svg:video xlink:href=\"Video/clip.mp4\"/>"
                                 "<svg:image xlink:href=\"media/pic.png\" x=\"1\" y=\"1\" width=\"10\" height=\"10\"/>")),
              QStringList{QStringLiteral("picture pic.png 2 2 20 20 -1")});
    // Media kinds by the start of the link; the file must lie in the package.
    import.setExtractionFolder(dir.path() + QStringLiteral("/"));
    QDir().mkpath(dir.filePath(QStringLiteral("video")));
    QDir().mkpath(dir.filePath(QStringLiteral("audio")));
    QFile::copy(dir.filePath(QStringLiteral("media/clip.mp4")), dir.filePath(QStringLiteral("video/clip.mp4")));
    QFile::copy(dir.filePath(QStringLiteral("media/song.mp3")), dir.filePath(QStringLiteral("audio/song.mp3")));
    // The same contents under video/ and audio/ are accepted. A missing place or size counts as 0.
    EXPECT_EQ(run(QStringLiteral("<svg:video xlink:href=\"video/clip.mp4\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                                 "<svg:video xlink:href=\"audio/song.mp3\"/>")),
              (QStringList{QStringLiteral("video clip.mp4 2 4 6 8"), QStringLiteral("audio song.mp3 0 0 0 0 0")}));
    // The process id keeps test runs at the same time apart. The file really exists, so the
    // refusals below come from where it lies and not from its absence.
    const QString outside = QDir::temp().filePath(QStringLiteral("outside-%1.png").arg(QCoreApplication::applicationPid()));
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.close();
    // The temporary folder of the test lies in the same parent as this file, so "../" and its name
    // would lead to it. The last link stays inside the package but names no file.
    for (const QString& href : {outside, QStringLiteral("../") + QFileInfo(outside).fileName(), QStringLiteral("file://") + outside,
                                QStringLiteral("https://example.org/p.png"), QStringLiteral("media\\..\\..\\x.png"),
                                QStringLiteral("media/none.png")})
        EXPECT_TRUE(run(QStringLiteral("<svg:image xlink:href=\"%1\" width=\"5\" height=\"5\"/>").arg(href)).isEmpty())
            << href.toStdString();
    // It lies beside the temporary folder, so it is not removed together with it.
    QFile::remove(outside);
}

TEST_F(Mapping, TextBoxesGetTheDrawingsStyle) {
    import.setMapping(2, 0, 0);
    const QStringList calls = run(QStringLiteral(
        "<svg:textarea id=\"t\" x=\"1.7\" y=\"2\" width=\"30\" height=\"10\" font-size=\"30\" font-family=\"Serif\" "
        "text-align=\"center\" fill=\"#112233\" background-fill=\"#445566\">Hello</svg:textarea>"
        "<svg:text x=\"0\" y=\"0\" text-align=\"start\">Hi</svg:text>"),
        QStringLiteral("<iwb:element ref=\"t\" locked=\"1\"/>"));
    ASSERT_EQ(calls.size(), 2);
    // The x of 1.7 loses its fraction before it is scaled: 1 * 2 = 2, where 1.7 * 2 would give
    // 3.4.
    EXPECT_EQ(calls[0], QStringLiteral("text Hello 2 4 60 20 -1 0"));
    // The text is selected before it is formatted and the selection is dropped afterwards, so the
    // order of the calls is part of the check. Colours arrive with their bytes turned round,
    // 112233 as 332211. The size 42 equals 30 * 2 * 0.7.
    EXPECT_EQ(items->textBoxes[0]->calls,
              (QStringList{"state 3", "select all", "font Serif", "center", "colour 332211", "back 665544", "size 42",
                           "select -1 0", "state 0"}));
    // Sized to its text; a size of 20 when none is given.
    EXPECT_TRUE(calls[1].startsWith(u"text Hi 0 0 "));
    // Field 4 is the width. Only a lower bound is checked, because the measured width depends on
    // the installed font.
    EXPECT_GT(calls[1].section(u' ', 4, 4).toDouble(), 12);
    // The default size is merely scaled, 20 * 2 = 40. An alignment of "start" produces no call,
    // and neither do the missing font and colours.
    EXPECT_EQ(items->textBoxes[1]->calls, (QStringList{"state 3", "select all", "size 40", "select -1 0", "state 0"}));
    VARIANT_BOOL locked = VARIANT_FALSE;
    // The record says "1" here and "true" in the test of the shapes; both lock the item.
    kp::query<IKpItemProperties>(items->items[0].get())->get_LockIn(&locked);
    EXPECT_NE(locked, VARIANT_FALSE);
}

} // namespace
