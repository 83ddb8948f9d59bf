// The element proxy as the frame asks it: identities, captions and pictures
// of the subject tool bar's buttons, the masked formula, and the pictures
// read from the frame's interface folder with the module's own as fallback.
#include "plugins/mathematics/shell/KpMathCommands.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"

#include "support/KpFakeApplication.h"
#include "support/KpMainFrameStub.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <memory>

namespace {

using kp::numerion::CKpMathematicsElementProxy;
using kp::numerion::CKpMathematicsManager;

// Answers one folder, under category 2 only; other categories get an empty string with S_OK.
// Because `folder` is a plain member, a test can change it before connecting.
class PictureFrame : public kp::ComObject<PictureFrame, kptest::MainFrameStub> {
public:
    QString folder;
    // The null check comes first because the answer is written through the pointer without a
    // further test.
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        *text = category == 2 ? folder : QString();
        return S_OK;
    }
    HRESULT EnableCommand(const QString&, VARIANT_BOOL) override { return S_OK; }
};

// SetUp() stops short of connecting: each test first arranges its files, switches or frame and
// then calls connect(). The members are destroyed in reverse order, so `root`, declared first,
// outlives the manager and the frame that refer to its folder.
struct ElementProxy : ::testing::Test {
    kptest::TempRoot root;
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<PictureFrame> frame = PictureFrame::create();
    kp::ComPtr<CKpMathematicsManager> manager = CKpMathematicsManager::create();

    void SetUp() override {
        kptest::ensureGuiApp();
        app->mainFrame = kp::ComPtr<IKpMainFrame>(frame.get());
        // The folder as the frame names it: backslashes, a closing one.
        frame->folder = QDir::toNativeSeparators(root.path()).replace(u'/', u'\\') + u'\\';
    }
    // This runs after every test, also after the masked formula test, which has already
    // disconnected in its loop. Disconnecting twice in a row therefore has to be harmless.
    void TearDown() override { manager->OnDisConnection(); }
    // The failed check is not fatal here, so the proxy is returned whatever OnConnection()
    // answered. text() and picture() ask the manager for its proxy again and need this call first.
    CKpMathematicsElementProxy* connect() {
        EXPECT_EQ(manager->OnConnection(app.get()), S_OK);
        return manager->proxy();
    }
    // A text answer of the proxy (the frame deletes it); "<none>" when it
    // left the value as it was.
    QString text(const char* index, const QString& subindex) {
        // 7 is a marker that no real answer uses. Still 7 afterwards means the key was not
        // answered; 0 means a null pointer was written, shown as "<null>". An unknown name must
        // therefore give an allocated empty string, since "<null>" would not equal QString().
        intptr_t value = 7;
        EXPECT_EQ(manager->proxy()->GetParameter(QString::fromLatin1(index), subindex, &value), S_OK);
        if (value == 7) return QStringLiteral("<none>");
        // The proxy hands over ownership of a text, so it is deleted here once its value has been
        // copied out. Pictures follow the opposite rule and are never deleted by the caller.
        std::unique_ptr<QString> owned(reinterpret_cast<QString*>(value));
        return owned ? *owned : QStringLiteral("<null>");
    }
    // Meant for the two picture keys only, which write a pointer or null. A key that leaves the
    // value alone would bring back the marker 7 as a pointer that must not be followed.
    const QImage* picture(const char* index, const QString& subindex) {
        intptr_t value = 7;
        manager->proxy()->GetParameter(QString::fromLatin1(index), subindex, &value);
        return reinterpret_cast<const QImage*>(value);
    }
    // Builds Neutrality/<size>/<name>.png below the root, the layout the proxy looks in. A failed
    // open ends only this helper, not the calling test. The file is closed when `f` goes out of
    // scope, so the bytes are complete before connect().
    void writePicture(const char* size, const char* name, const QByteArray& bytes) {
        QDir(root.path()).mkpath(QStringLiteral("Neutrality/%1").arg(QLatin1StringView(size)));
        QFile f(root.file(QStringLiteral("Neutrality/%1/%2.png").arg(QLatin1StringView(size), QLatin1StringView(name))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray png(QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(ElementProxy, AnswersEachKeyAsTheFrameAsksIt) {
    connect();
    ASSERT_EQ(manager->proxy()->commands().size(), 49);
    const QString circle = QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE");
    const struct {
        const char* index;
        QString subindex;
        QString answer;
    } cases[] = {
        {"ID", QStringLiteral("ID_MATH_2D_CIRCLE"), circle},
        {"ID", circle, QString()}, // "ID" takes the bare name
        {"ID", QStringLiteral("id_math_2d_circle"), QString()},
        {"ID", QString(), QString()},
        {"Caption", circle, QStringLiteral("Circle")},
        {"Caption", QStringLiteral("MathematicsPlugIn.ID_TOOL_3060TRIANGLE"), QStringLiteral("30-60 set square")},
        // Commands without a text in the string table.
        {"Caption", QStringLiteral("MathematicsPlugIn.ID_MATH_2D_RHOMBUS"), QString()},
        {"Caption", QStringLiteral("MathematicsPlugIn.ID_MATH_3D_TETRAHEDRAL"), QString()},
        // "Caption" takes the command text, prefix and name exact.
        {"Caption", QStringLiteral("ID_MATH_2D_CIRCLE"), QString()},
        {"Caption", QStringLiteral("mathematicsplugin.ID_MATH_2D_CIRCLE"), QString()},
        {"Caption", QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE "), QString()},
        {"Caption", QStringLiteral("PhysicsPlugIn.ID_MATH_2D_CIRCLE"), QString()},
        {"Caption", QStringLiteral("MathematicsPlugIn.IDR_SUBJECT_MATH_TOOLBAR"), QStringLiteral("Math")},
        // Keys the proxy does not answer leave the value as it was.
        {"UIEState", circle, QStringLiteral("<none>")},
        {"UIEState", QString(), QStringLiteral("<none>")},
        {"id", QStringLiteral("ID_MATH_2D_CIRCLE"), QStringLiteral("<none>")},
        {"caption", circle, QStringLiteral("<none>")},
        {"Tooltip", circle, QStringLiteral("<none>")},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.index, c.subindex), c.answer) << c.index << " " << c.subindex.toStdString();
    // Pictures: the module's own (no files), borrowed, at their two sizes.
    const QImage* small = picture("Image_Small", circle);
    const QImage* large = picture("Image_Large", circle);
    // Both pointers are checked before their sizes are read; a missing picture stops the test here
    // instead of crashing it.
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->size(), QSize(24, 24));
    EXPECT_EQ(large->size(), QSize(32, 32));
    // Null has to be written for an unknown command, as the marker 7 would fail this check.
    // Pictures, like captions, want the full command text, so the bare name below finds nothing.
    EXPECT_EQ(picture("Image_Small", QStringLiteral("MathematicsPlugIn.ID_UNKNOWN")), nullptr);
    EXPECT_EQ(picture("Image_Large", QStringLiteral("ID_MATH_2D_CIRCLE")), nullptr);
    // Nothing is written without an out value.
    for (const char* index : {"ID", "Caption", "Image_Small", "UIEState"})
        EXPECT_EQ(manager->proxy()->GetParameter(QString::fromLatin1(index), circle, nullptr), S_OK) << index;
}

// Every command of the bar, in the table's order, with the caption of the
// module's English string table; the arrow segments, rhombus, trapezoid,
// regular polygons, plane, tetrahedron and many-sided solids have none.
TEST_F(ElementProxy, EveryCommandAnswersTheCaptionOfTheStringTable) {
    // Rows are matched to the command list by position, so a command added or moved there needs
    // the same change here. An empty caption stands for a command without a text.
    const struct {
        const char* name;
        const char* caption;
    } rows[] = {
        {"IDR_SUBJECT_MATH_TOOLBAR", "Math"},
        {"ID_MATH_2D_DOT", "Dot"},
        {"ID_MATH_2D_SEGMENT", "Segment"},
        {"ID_MATH_2D_SEGMENT_WITH1ARROW", ""},
        {"ID_MATH_2D_SEGMENT_WITH2ARROW", ""},
        {"ID_MATH_2D_GEO_SEGMENT", "Geometric line segments"},
        {"ID_MATH_2D_ANGLE", "Angle"},
        {"ID_MATH_2D_ARC_SECTOR", "Arc, fan"},
        {"ID_MATH_2D_CIRCLE", "Circle"},
        {"ID_MATH_2D_ELLIPSE", "Ellipse"},
        {"ID_MATH_2D_TRIANGLE", "Arbitrary triangle"},
        {"ID_MATH_2D_GEO_TRIANGLE", "Geometric triangle"},
        {"ID_MATH_2D_RECTANGLE", "Square, rectangle"},
        {"ID_MATH_2D_QUADRANGLE", "Arbitrary quadrilateral"},
        {"ID_MATH_2D_PARALLELOGRAM", "Parallelogram, rhombus"},
        {"ID_MATH_2D_RHOMBUS", ""},
        {"ID_MATH_2D_TRAPEZOID", ""},
        {"ID_MATH_2D_PENTAGON", "Arbitrary pentagon"},
        {"ID_MATH_2D_NormalTrilateral", ""},
        {"ID_MATH_2D_NormalQuadrilateral", ""},
        {"ID_MATH_2D_NormalPentagon", ""},
        {"ID_MATH_2D_NormalHexagon", ""},
        {"ID_MATH_2D_NormalHeptagon", ""},
        {"ID_MATH_2D_NormalOctagon", ""},
        {"ID_MATH_3D_SPHERE", "Sphere"},
        {"ID_MATH_3D_HALF_SPHERE", "Spherical crown"},
        {"ID_MATH_3D_CONE", "Cone"},
        {"ID_MATH_3D_PYRAMID", "Pyramid"},
        {"ID_MATH_3D_COLUMN", "Cylinder"},
        {"ID_MATH_3D_FRUSTUMOFCONE", "Rotary-table"},
        {"ID_MATH_3D_PRISM", "Cuboid"},
        {"ID_MATH_3D_FRUSTUMOFPRISM", "Frustum pyramid"},
        {"ID_MATH_3D_INTERSECTANTPLANE", "Dihedral angle"},
        {"ID_MATH_3D_MultiSurface_PYRAMID", ""},
        {"ID_MATH_3D_MultiSurface_FrustumofPrism", ""},
        {"ID_MATH_3D_MultiSurface_Prism", ""},
        {"ID_MATH_3D_CUBE", "Cube"},
        {"ID_MATH_2D_PLANE", ""},
        {"ID_MATH_3D_TETRAHEDRAL", ""},
        {"ID_MATH_TOOL_EXPRESSIONS", "Mathematical formula"},
        {"ID_MATH_TOOL_COORDINATE_FUNCT", "Coordinates: explicit function"},
        {"ID_MATH_TOOL_COORDINATE_POLAR", "Coordinates: polar coordinate equation"},
        {"ID_MATH_TOOL_COORDINATE_PARAM", "Coordinates: parametric equation"},
        {"ID_MATH_TOOL_EXPRESSIONS_FREEHAND", "Hand-drawing mathematical formula"},
        {"ID_TOOL_PROTRACTOR", "Protractor"},
        {"ID_TOOL_COMPASS", "Compass"},
        {"ID_TOOL_RULER", "Ruler"},
        {"ID_TOOL_3060TRIANGLE", "30-60 set square"},
        {"ID_TOOL_4545TRIANGLE", "45-45 set square"},
    };
    connect();
    const QList<kp::numerion::MathCommandEntry>& entries = manager->proxy()->commands();
    // Fatal on purpose: the loop indexes `rows` by the position in `entries`, and a longer list
    // would read past the array.
    ASSERT_EQ(entries.size(), qsizetype(std::size(rows)));
    int empty = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString name = QString::fromLatin1(rows[i].name);
        EXPECT_EQ(entries[i].name, name) << "row " << i;
        // The answer to "ID" is fed straight into the "Caption" question, which proves that the
        // two keys agree on the form of a command text.
        const QString command = text("ID", name);
        EXPECT_EQ(command, QStringLiteral("MathematicsPlugIn.") + name);
        EXPECT_EQ(text("Caption", command), QString::fromLatin1(rows[i].caption)) << rows[i].name;
        if (!*rows[i].caption) ++empty;
    }
    // 2 arrow segments, rhombus, trapezoid, 6 regular polygons, 3 many-sided solids, plane and
    // tetrahedron: 2 + 1 + 1 + 6 + 3 + 1 + 1 = 15.
    EXPECT_EQ(empty, 15);
}

TEST_F(ElementProxy, AMaskedFormulaIsAnUnknownCommandButStaysInTheToolList) {
    const struct {
        const char* value; // null: no option
        bool masked;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
    // Only the exact value "1" masks; an empty value, "yes" and a missing option do not. Each
    // value gets its own connection, with the switches cleared first, so no case inherits the
    // previous one's state.
    for (const auto& c : cases) {
        app->switches.clear();
        if (c.value) app->switches[QStringLiteral("BO_MATH_MASKEXPRESSION")] = QString::fromLatin1(c.value);
        connect();
        EXPECT_EQ(manager->IsFormulaMasked(), c.masked) << (c.value ? c.value : "none");
        // Masking removes exactly one entry, 49 - 1 = 48; the hand-drawn formula command stays.
        EXPECT_EQ(manager->proxy()->commands().size(), c.masked ? 48 : 49);
        const QString formula = QStringLiteral("MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS");
        EXPECT_EQ(text("ID", QStringLiteral("ID_MATH_TOOL_EXPRESSIONS")), c.masked ? QString() : formula);
        EXPECT_EQ(text("Caption", formula), c.masked ? QString() : QStringLiteral("Mathematical formula"));
        EXPECT_EQ(picture("Image_Small", formula) == nullptr, c.masked);
        if (c.masked) EXPECT_EQ(manager->RunCommand(formula, nullptr), S_FALSE);
        manager->OnDisConnection();
    }
    // The semicolons on both sides matter: without the closing one,
    // ID_MATH_TOOL_EXPRESSIONS_FREEHAND would match as well and hide a missing entry.
    EXPECT_TRUE(kp::numerion::subjectToolList().contains(QStringLiteral(";ID_MATH_TOOL_EXPRESSIONS;")));
}

TEST_F(ElementProxy, PicturesComeFromTheFrameFolderElseTheModule) {
    // The two sizes get different colours, so a picture taken from the wrong size folder shows up
    // as the wrong colour.
    writePicture("24_24", "ID_MATH_2D_CIRCLE", png({24, 24}, Qt::red));
    writePicture("32_32", "ID_MATH_2D_CIRCLE", png({32, 32}, Qt::green));
    writePicture("24_24", "ID_MATH_2D_DOT", QByteArray("\\x89PNG broken"));
    // 4000 x 4000 is 16 million pixels, yet one flat colour compresses to a small file, so the
    // pixel count rather than the file size has to rule it out.
    writePicture("24_24", "ID_MATH_2D_ANGLE", png({4000, 4000}, Qt::blue)); // too many pixels
    {
        // A 100 MB file is not read at all.
        QFile big(root.file(QStringLiteral("Neutrality/24_24/ID_MATH_2D_ELLIPSE.png")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(100LL * 1024 * 1024));
    }
    connect();
    // Samples the centre, (12, 12) for a 24 pixel picture. A missing picture gives an invalid
    // colour, which equals neither red nor green, so the check fails without a null access.
    auto pixel = [&](const char* index, const char* name) {
        const QImage* image = picture(index, QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name));
        return image ? image->pixelColor(image->width() / 2, image->height() / 2) : QColor();
    };
    EXPECT_EQ(pixel("Image_Small", "ID_MATH_2D_CIRCLE"), QColor(Qt::red));
    EXPECT_EQ(pixel("Image_Large", "ID_MATH_2D_CIRCLE"), QColor(Qt::green));
    for (const char* name : {"ID_MATH_2D_DOT", "ID_MATH_2D_ANGLE", "ID_MATH_2D_ELLIPSE"}) {
        const QImage* own = picture("Image_Small", QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name));
        ASSERT_TRUE(own) << name;
        EXPECT_EQ(own->size(), QSize(24, 24)) << name;
        // The size alone would not show where the picture came from; comparing every pixel with
        // the module's own drawing does.
        EXPECT_EQ(*own, kp::numerion::MathCommandPicture(
                            kp::numerion::findMathCommand(QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name))->id, 24))
            << name;
    }
    // Every command has a picture of its own that is not empty.
    for (const auto& c : kp::numerion::mathCommands()) {
        const QImage own = kp::numerion::MathCommandPicture(c.id, 24);
        // One pixel that is not fully transparent is enough; both loops stop as soon as it is
        // found.
        bool drawn = false;
        for (int y = 0; y < own.height() && !drawn; ++y)
            for (int x = 0; x < own.width() && !drawn; ++x) drawn = qAlpha(own.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << c.name;
    }
    // Sizes at both extremes must give a null image. At four bytes a pixel, 100000 x 100000 would
    // take 40 GB.
    EXPECT_TRUE(kp::numerion::MathCommandPicture(39728, 0).isNull());
    EXPECT_TRUE(kp::numerion::MathCommandPicture(39728, 100000).isNull());
}

TEST_F(ElementProxy, WithoutAFrameTheModulePicturesAreNotLoaded) {
    // SetUp() has already installed the frame, so it is taken away before connecting. Commands and
    // captions do not depend on it, but pictures do: even the module's own fallback is absent, and
    // the answer is null.
    app->mainFrame.reset();
    connect();
    EXPECT_EQ(manager->proxy()->commands().size(), 49);
    EXPECT_EQ(picture("Image_Small", QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE")), nullptr);
    EXPECT_EQ(text("Caption", QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE")), QStringLiteral("Circle"));
}

} // namespace
