// The render property behaviour as every item mixes it in: setters and their
// invariants, the "RenderProperty" element in both save modes, reading with
// bad input, textures, hatches and line caps.
#include "interfaces/IKpRenderPropertyImpl.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <limits>

namespace {

// Concrete host for the mixin, adding just the three IUnknown methods. The flag is passed on to
// the base, where it decides whether CopyFrom takes over the source's pen type and draw texture or
// keeps the item's own.
template <bool CopiesPenType>
class RenderProbeT : public IKpRenderPropertyImpl<RenderProbeT<CopiesPenType>, CopiesPenType> {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        // Both ids answer with the same pointer, so a caller comparing identities through IUnknown
        // sees one object.
        if (iid == kp::iidOf<IUnknown>() || iid == kp::iidOf<IKpRenderProperty>()) {
            *out = static_cast<IKpRenderProperty*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Counts down but does not delete at zero, because the probes live on the stack or inside the
    // fixture and are destroyed by scope.
    ULONG Release() override { return --m_refs; }

private:
    // Starts at one, standing for the scope that owns the probe.
    ULONG m_refs = 1;
};
using RenderProbe = RenderProbeT<true>;
using ItemRenderProbe = RenderProbeT<false>;

// Keeps the order in which the element lists its attributes, so comparing against a list checks
// the writing order as well as the set of names.
QStringList attributeNames(const kp::xml::Element& e) {
    QStringList names;
    for (const auto& a : e.attributes()) names << a.name;
    return names;
}

// Saves into a new element that is created by doc but not inserted into it. The check is an EXPECT
// because gtest's ASSERT macros need a function returning void, so a failed save is reported and
// the element is still returned.
kp::xml::Element written(IKpRenderProperty& p, SaveFileOption option, kp::xml::Document& doc) {
    kp::xml::Element e = doc.createElement(QStringLiteral("RenderProperty"));
    EXPECT_EQ(p.RenderPropertyToXmlElement(doc, e, option), S_OK);
    return e;
}

// Loads the text into the caller's document, which the caller keeps alongside the returned root
// element. A parse failure is reported without stopping the test.
kp::xml::Element elementFrom(kp::xml::Document& doc, const QString& xml) {
    EXPECT_TRUE(doc.loadXml(xml).ok()) << xml.toStdString();
    return doc.documentElement();
}

// Snapshot of the property's plain values, without the pens and brushes built from them.
struct Defaults {
    int32_t penType, drawTransparency, dash, startCap, endCap, brushType, fillTransparency, hatch;
    ULONG drawColor, fillColor, hatchBack, hatchFore;
    float width;
    QString drawTexture, fillTexture;
};
Defaults valuesOf(IKpRenderProperty& p) {
    // Zeroed first, so a getter that leaves its output alone yields a fixed value instead of stack
    // garbage.
    Defaults d{};
    p.GetPenType(&d.penType);
    p.GetDrawColorTransparency(&d.drawTransparency);
    p.GetDashStyle(&d.dash);
    p.GetStartCap(&d.startCap);
    p.GetEndCap(&d.endCap);
    p.GetBrushType(&d.brushType);
    p.GetFillColorTransparency(&d.fillTransparency);
    p.GetHatchStyle(&d.hatch);
    p.GetDrawColor(&d.drawColor);
    p.GetFillColor(&d.fillColor);
    p.GetHatchBackColor(&d.hatchBack);
    p.GetHatchForeColor(&d.hatchFore);
    p.GetWidth(&d.width);
    p.GetDrawTexture(&d.drawTexture);
    p.GetFillTexture(&d.fillTexture);
    return d;
}
// The values a new property holds and an attribute-free element must restore. Colours are packed
// as alpha, red, green, blue, so 0xFFFF0000 is opaque red, and both transparencies of 255 agree
// with that top byte.
void expectInitial(IKpRenderProperty& p) {
    const Defaults d = valuesOf(p);
    EXPECT_EQ(d.penType, 0);
    EXPECT_EQ(d.drawColor, 0xFFFF0000u);
    EXPECT_EQ(d.drawTransparency, 255);
    EXPECT_FLOAT_EQ(d.width, 5.0f);
    EXPECT_EQ(d.dash, 0);
    EXPECT_EQ(d.startCap, 2);
    EXPECT_EQ(d.endCap, 2);
    EXPECT_EQ(d.brushType, 0);
    EXPECT_EQ(d.fillColor, 0xFFFF0000u);
    EXPECT_EQ(d.fillTransparency, 255);
    EXPECT_EQ(d.hatch, 0);
    EXPECT_EQ(d.hatchBack, 0xFF000000u);
    EXPECT_EQ(d.hatchFore, 0xFFFFFFFFu);
    EXPECT_TRUE(d.drawTexture.isEmpty());
    EXPECT_TRUE(d.fillTexture.isEmpty());
}

// Returns the path it was given so a call can sit inside an initialiser. PNG is lossless, so tests
// can compare the loaded pixels exactly.
QString writePng(const QString& path, QColor color) {
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(color);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

class RenderPropertyTest : public ::testing::Test {
protected:
    // Qt allows one application object per process, so an existing one is reused. The object
    // created here is left alive for later suites.
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance()) {
            // QGuiApplication holds on to argc by reference and to argv, so both must live as long
            // as the application; locals on the stack would dangle once this function returned.
            static int argc = 1;
            static char name[] = "test_interfaces";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
    kptest::TempRoot root;
    // gtest builds a new fixture for each test, so this probe begins with the initial values every
    // time.
    RenderProbe p;
    kp::xml::Document doc;
};

TEST_F(RenderPropertyTest, FreshPropertyWritesEmptyElementAndReadsBackInitialValues) {
    QString text;
    ASSERT_EQ(p.RenderPropertyToString(saveBaseInformation, &text), S_OK);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<RenderProperty"))) << text.toStdString();
    // Without an equals sign the element can carry no attributes, since each default value has
    // been left out.
    EXPECT_FALSE(text.contains(QLatin1Char('='))) << text.toStdString();
    kp::xml::Document parsed;
    ASSERT_TRUE(parsed.loadXml(text).ok());
    EXPECT_EQ(parsed.documentElement().tagName(), QStringLiteral("RenderProperty"));
    EXPECT_EQ(parsed.documentElement().attributeCount(), 0);

    // Changed beforehand so that reading the empty element has to reset values; a reader that
    // merely skips missing attributes would leave width 9 and green behind.
    RenderProbe other;
    other.SetWidth(9);
    other.SetDrawColor(0xFF00FF00);
    ASSERT_EQ(other.RenderPropertyFromString(text, loadBaseInformation), S_OK);
    expectInitial(other);
    // The pen is checked separately from the stored numbers, because a reset that did not rebuild
    // it would still pass the getters.
    QPen* pen = nullptr;
    other.GetDrawPen(&pen);
    EXPECT_EQ(pen->color().rgba(), 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(pen->widthF(), 5.0);
    EXPECT_EQ(pen->joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(pen->capStyle(), Qt::RoundCap);
}

TEST_F(RenderPropertyTest, SaveDefaultInformationWritesTheAttributeSetOfEachBrushType) {
    // These nine attributes come first for every brush type; the tail depends on the type. Type 0,
    // for instance, gives nine plus two, eleven in all.
    const QStringList common{"PenType", "DrawColor", "DrawColorTransparency", "Width", "DashStyle",
                             "StartCap", "EndCap", "DrawTexture", "BrushType"};
    struct Case {
        int brushType;
        QStringList tail;
    } cases[] = {
        {0, {"FillColor", "FillColorTransparency"}},
        {1, {"FillColorTransparency", "HatchStyle", "HatchBackColor", "HatchForeColor"}},
        {2, {"FillColorTransparency", "FillTexture"}},
        {3, {"FillColor", "FillColorTransparency"}},
        {4, {"FillColor", "FillColorTransparency"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brushType);
        RenderProbe q;
        kp::xml::Document d;
        // Going through XML reaches all five types by one route and leaves everything else at its
        // default.
        const QString xml = QStringLiteral("<RenderProperty BrushType=\"%1\"/>").arg(c.brushType);
        q.RenderPropertyFromXmlElement(d, elementFrom(d, xml), loadBaseInformation);
        kp::xml::Element e = written(q, saveBaseInformation | saveDefaultInformation, d);
        EXPECT_EQ(attributeNames(e), common + c.tail);
        // Alpha is written first and each number is followed by a comma, including the last.
        EXPECT_EQ(e.attributeOr("DrawColor", {}), QStringLiteral("255,255,0,0,"));
        // The fallback "x" tells the two cases apart: a missing attribute would return it, while
        // one written with an empty value returns an empty string.
        EXPECT_EQ(e.attributeOr("DrawTexture", "x"), QString());
        EXPECT_EQ(e.attributeOr("Width", {}).toDouble(), 5.0);
        // A non-null marker that must not be dereferenced. It shows that the getter really stores
        // null for types 3 and 4 rather than leaving the output as it was.
        QBrush* brush = reinterpret_cast<QBrush*>(1);
        q.GetFillBrush(&brush);
        EXPECT_EQ(brush == nullptr, c.brushType >= 3);
    }
}

TEST_F(RenderPropertyTest, OnlyTheDefaultInformationBitChangesWhatIsWritten) {
    p.SetDrawColor(0xFF00FF00);
    p.SetDashStyle(1);
    QString plain;
    p.RenderPropertyToString(saveBaseInformation, &plain);
    // The options are bits that can be combined. 63 sets the six lowest at once and still has to
    // give the short text, so the default-information bit is not among them.
    const SaveFileOption options[] = {SaveFileOption(0),      saveBaseInformation,    savePasteInformation,
                                      saveAttachInformation,  saveNetworkInformation, saveDPBInformation,
                                      saveAutoSaveProcess,    SaveFileOption(63)};
    for (SaveFileOption option : options) {
        SCOPED_TRACE(int(option));
        QString text;
        p.RenderPropertyToString(option, &text);
        EXPECT_EQ(text, plain);
        QString all;
        p.RenderPropertyToString(option | saveDefaultInformation, &all);
        kp::xml::Document d;
        ASSERT_TRUE(d.loadXml(all).ok());
        // The brush is still type 0, so the full form has the nine common attributes plus
        // FillColor and FillColorTransparency.
        EXPECT_EQ(d.documentElement().attributeCount(), 11);
        // Whatever was written reads back to the same property.
        for (const QString& form : {text, all}) {
            // Each form is read into a new probe and saved in the short form. Equality shows that
            // defaults spelled out in the full text do not count as changes after reading.
            RenderProbe back;
            back.RenderPropertyFromString(form, loadBaseInformation);
            QString again;
            back.RenderPropertyToString(saveBaseInformation, &again);
            EXPECT_EQ(again, plain);
        }
    }
    // Pins the exact text, so the comparisons above cannot succeed merely because every option
    // wrote the same wrong thing.
    EXPECT_EQ(plain, QStringLiteral("<RenderProperty DrawColor=\"255,0,255,0,\" DashStyle=\"1\"/>"));
}

TEST_F(RenderPropertyTest, WritesOnlyChangedAttributesInTableOrder) {
    // The setters run in a different order from the expected names, which shows that the writing
    // order does not follow the calls.
    p.SetFillTexture(root.file("missing.png"));  // brush type 2
    p.SetEndCap(3);
    p.SetDrawColorTransparency(128);
    p.SetWidth(2.5f);
    kp::xml::Element e = written(p, saveBaseInformation, doc);
    EXPECT_EQ(attributeNames(e),
              (QStringList{"DrawColor", "DrawColorTransparency", "Width", "EndCap", "BrushType", "FillTexture"}));
    // SetDrawColor was not called, yet the colour is written: transparency 128 replaces the alpha
    // byte, turning 0xFFFF0000 into 0x80FF0000, which differs from the default.
    EXPECT_EQ(e.attributeOr("DrawColor", {}), QStringLiteral("128,255,0,0,"));
    EXPECT_EQ(e.attributeOr("DrawColorTransparency", {}), QStringLiteral("128"));
    EXPECT_EQ(e.attributeOr("EndCap", {}), QStringLiteral("3"));
    EXPECT_EQ(e.attributeOr("BrushType", {}), QStringLiteral("2"));

    // Rewriting the same element after going back to defaults removes them.
    p.SetDrawColorTransparency(255);
    p.SetWidth(5);
    p.SetEndCap(2);
    // Setting a fill colour also returns the brush from texture to solid, which is what makes
    // BrushType a default again.
    p.SetFillColor(0xFFFF0000);
    written(p, saveBaseInformation, doc);
    // The element still holds its six attributes from the first save. Five now match their
    // defaults or are no longer changed and must be removed, not just skipped, or a reused element
    // would keep stale values.
    p.RenderPropertyToXmlElement(doc, e, saveBaseInformation);
    EXPECT_EQ(attributeNames(e), (QStringList{"FillTexture"}))
        << "FillTexture is only looked at for brush type 2 and so stays";
}

TEST_F(RenderPropertyTest, HatchAndTextureBrushesNeverWriteFillColor) {
    // Choosing a hatch style also switches the brush to type 1. The back colour stays at its
    // default and so is missing from the expected names.
    p.SetHatchStyle(5);
    p.SetHatchForeColor(0x80102030);
    kp::xml::Element e = written(p, saveBaseInformation, doc);
    EXPECT_EQ(attributeNames(e), (QStringList{"BrushType", "HatchStyle", "HatchForeColor"}));
    // 0x80102030 split into bytes is 128, 16, 32 and 48, alpha first. The hatch colour keeps its
    // own alpha although the fill transparency is 255.
    EXPECT_EQ(e.attributeOr("HatchForeColor", {}), QStringLiteral("128,16,32,48,"));

    RenderProbe back;
    back.RenderPropertyFromXmlElement(doc, e, loadBaseInformation);
    int32_t type = 0, style = 0;
    ULONG fore = 0;
    back.GetBrushType(&type);
    back.GetHatchStyle(&style);
    back.GetHatchForeColor(&fore);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(style, 5);
    EXPECT_EQ(fore, 0x80102030u);
}

TEST_F(RenderPropertyTest, WidthsWithinAMillionthOfTheDefaultAreNotWritten) {
    // Floats near 5 lie about 0.00000048 apart, so the first and third widths are the direct
    // neighbours of 5 and count as equal to it. 5.00001 is off by ten millionths and must be
    // written, as must a width of zero.
    struct Case {
        float width;
        bool writtenOut;
    } cases[] = {{5.0000005f, false}, {5.0f, false}, {4.9999995f, false}, {5.1f, true}, {5.00001f, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        p.SetWidth(c.width);
        kp::xml::Element e = written(p, saveBaseInformation, doc);
        EXPECT_EQ(e.hasAttribute("Width"), c.writtenOut);
        if (c.writtenOut) {
            RenderProbe back;
            back.RenderPropertyFromXmlElement(doc, e, loadBaseInformation);
            float w = -1;
            back.GetWidth(&w);
            // The comparison tolerates four float steps, whereas 5.00001 is about 21 steps from 5,
            // so text rounded to too few digits would fail here.
            EXPECT_FLOAT_EQ(w, c.width);
        }
    }
}

TEST_F(RenderPropertyTest, ColourTextsOfEveryLengthReadByTheirCount) {
    // Empty parts are skipped and the rest counted. Three numbers are red, green, blue with full
    // alpha; four start with alpha; other counts give opaque black, even for an empty attribute.
    // Each number keeps its low byte, so 300 becomes 44 (0x2C) and -1 becomes 255, while letters
    // read as 0.
    struct Case {
        const char* text;
        ULONG expected;
    } cases[] = {
        {"0,0,255,", 0xFF0000FFu},    {"1,2,", 0xFF000000u},        {"", 0xFF000000u},
        {"300,1,2,3,", 0x2C010203u},  {"1,2,3,4,5,", 0xFF000000u},  {",,10,,20,,30,,", 0xFF0A141Eu},
        {"128,255,0,0", 0x80FF0000u}, {"a,b,c,d,", 0x00000000u},    {"-1,256,257,2,", 0xFF000102u},
        {"7", 0xFF000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RenderProbe q;
        kp::xml::Document d;
        // One arg call replaces both %1 places, so the pen and the fill read the same text.
        const QString xml = QStringLiteral("<RenderProperty DrawColor=\"%1\" FillColor=\"%1\"/>").arg(c.text);
        q.RenderPropertyFromXmlElement(d, elementFrom(d, xml), loadBaseInformation);
        ULONG draw = 0, fill = 0;
        q.GetDrawColor(&draw);
        q.GetFillColor(&fill);
        EXPECT_EQ(draw, c.expected);
        EXPECT_EQ(fill, c.expected);
        QPen* pen = nullptr;
        QBrush* brush = nullptr;
        q.GetDrawPen(&pen);
        q.GetFillBrush(&brush);
        // Reading differs from the setters here: the alpha in the text reaches the pen unchanged,
        // although no transparency attribute is present and the stored transparency is still 255.
        EXPECT_EQ(pen->color().rgba(), c.expected) << "colours are applied as read";
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->color().rgba(), c.expected);
    }
}

TEST_F(RenderPropertyTest, UnusableNumbersReadAsDefaultsOrZero) {
    // A width that is present but unreadable becomes 0, not the default 5. Parsing skips leading
    // blanks and stops at the first character that does not fit, so "2,5" gives 2. Infinity and
    // NaN by name give 0, while a number too large for a float is capped at the largest one.
    struct Case {
        const char* width;
        float expected;
    } cases[] = {{"NaN", 0.0f},  {"nan", 0.0f},        {"inf", 0.0f},    {"-INF", 0.0f},
                 {"abc", 0.0f},  {"7.25xyz", 7.25f},   {" 3", 3.0f},     {"2,5", 2.0f},
                 {"1e999", std::numeric_limits<float>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        RenderProbe q;
        kp::xml::Document d;
        q.RenderPropertyFromXmlElement(
            d, elementFrom(d, QStringLiteral("<RenderProperty Width=\"%1\" DashStyle=\"x\"/>").arg(c.width)),
            loadBaseInformation);
        // Starting from -1, which no row expects, exposes a getter that writes nothing.
        float w = -1;
        int32_t dash = -1;
        q.GetWidth(&w);
        q.GetDashStyle(&dash);
        EXPECT_FLOAT_EQ(w, c.expected);
        EXPECT_EQ(dash, 0);
        QPen* pen = nullptr;
        q.GetDrawPen(&pen);
        // Holds for the capped 1e999 row too: the pen must not receive an infinite width.
        EXPECT_TRUE(std::isfinite(pen->widthF()));
    }
    // The setter refuses NaN outright, where the reader turns it into 0, and the width set before
    // the call stays in force.
    EXPECT_EQ(p.SetWidth(std::nanf("")), E_INVALIDARG);
    float w = 0;
    p.GetWidth(&w);
    EXPECT_FLOAT_EQ(w, 5.0f);
}

TEST_F(RenderPropertyTest, MalformedTextLeavesThePropertyUnchanged) {
    // 8 differs from the default 5, so an accidental reset would show. Text that does not parse
    // changes nothing, unlike a well-formed element without attributes, which resets everything.
    p.SetWidth(8);
    for (const char* text : {"", "<RenderProperty", "not xml at all", "<a><b></a>"}) {
        SCOPED_TRACE(text);
        // Bad text still reports S_OK, so a caller cannot learn from the result whether anything
        // was read.
        EXPECT_EQ(p.RenderPropertyFromString(QString::fromUtf8(text), loadBaseInformation), S_OK);
        float w = 0;
        p.GetWidth(&w);
        EXPECT_FLOAT_EQ(w, 8.0f);
    }
}

TEST_F(RenderPropertyTest, ColourSettersKeepAlphaFromTheTransparency) {
    // Makes the pen a texture pen first, so that the colour setter below has something to switch
    // back.
    p.SetDrawTexture(root.file("nothing.png"));
    p.SetDrawColorTransparency(128);
    p.SetDrawColor(0x12345678);
    ULONG color = 0;
    int32_t penType = -1;
    p.GetDrawColor(&color);
    p.GetPenType(&penType);
    // The 0x12 in the given colour is dropped and the alpha comes from transparency 128, which is
    // 0x80. The setter has also turned the texture pen back into a plain one.
    EXPECT_EQ(color, 0x80345678u);
    EXPECT_EQ(penType, 0);
    QPen* pen = nullptr;
    p.GetDrawPen(&pen);
    EXPECT_EQ(pen->brush().style(), Qt::SolidPattern);
    EXPECT_EQ(pen->color().rgba(), 0x80345678u);

    // Fill colour while hatching: back to a solid brush.
    p.SetHatchStyle(3);
    QBrush* hatch = nullptr;
    p.GetFillBrush(&hatch);
    // The hatch is painted from a small tile image, so Qt reports a texture pattern instead of one
    // of its own hatch styles.
    EXPECT_EQ(hatch->style(), Qt::TexturePattern);
    p.SetFillColorTransparency(0x140);  // low byte 0x40 counts
    p.SetFillColor(0xFF00FF00);
    int32_t brushType = -1;
    ULONG fill = 0;
    QBrush* solid = nullptr;
    p.GetBrushType(&brushType);
    p.GetFillColor(&fill);
    p.GetFillBrush(&solid);
    EXPECT_EQ(brushType, 0);
    // The stored transparency of 0x140 contributes 0x40 as alpha, replacing the 0xFF that was
    // passed in.
    EXPECT_EQ(fill, 0x4000FF00u);
    EXPECT_EQ(solid->style(), Qt::SolidPattern);
    EXPECT_EQ(solid->color().rgba(), 0x4000FF00u);

    // Hatch colours are taken whole.
    p.SetHatchBackColor(0x11223344);
    ULONG back = 0;
    p.GetHatchBackColor(&back);
    // The fill transparency set above is still in force, yet the alpha 0x11 survives.
    EXPECT_EQ(back, 0x11223344u);
}

TEST_F(RenderPropertyTest, TexturePenFromABitmapWritesNoPathAndReadsBackWithoutPicture) {
    // S_FALSE is a success code, so a SUCCEEDED check passes even though no bitmap was taken and
    // the pen type stays 0.
    EXPECT_EQ(p.SetDrawTextureBitmap(nullptr), S_FALSE);
    int32_t penType = -1;
    p.GetPenType(&penType);
    EXPECT_EQ(penType, 0);

    QImage bitmap(3, 3, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    ASSERT_EQ(p.SetDrawTextureBitmap(&bitmap), S_OK);
    QBrush* brush = nullptr;
    p.GetDrawBrush(&brush);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->textureImage().pixel(1, 1), QColor(Qt::blue).rgba());
    kp::xml::Element e = written(p, saveBaseInformation, doc);
    // A bitmap brings no path, so DrawTexture remains empty, equals its default and is left out.
    // Nothing but the pen type records that a texture was in use.
    EXPECT_EQ(attributeNames(e), QStringList{"PenType"});
    EXPECT_EQ(e.attributeOr("PenType", {}), QStringLiteral("2"));

    RenderProbe back;
    back.RenderPropertyFromXmlElement(doc, e, loadBaseInformation);
    back.GetPenType(&penType);
    EXPECT_EQ(penType, 2);
    QBrush* backBrush = nullptr;
    back.GetDrawBrush(&backBrush);
    ASSERT_NE(backBrush, nullptr) << "a texture brush exists, holding no picture";
    EXPECT_TRUE(backBrush->textureImage().isNull());
}

TEST_F(RenderPropertyTest, TexturePicturesLoadOnlyFromReadableRegularFiles) {
    const QString good = writePng(root.file("wood.png"), Qt::green);
    QFile junk(root.file("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing flushes the bytes to disk before the property opens the same path.
    junk.close();
    // The rows cover a missing file, a folder, two devices, a regular file that does not decode
    // and no path at all. Reading /dev/zero would not end, so the kind of file has to be checked
    // before its contents are read.
    struct Case {
        QString path;
        bool hasPicture;
    } cases[] = {{good, true},           {root.file("absent.png"), false}, {root.path(), false},
                 {"/dev/zero", false},   {"/dev/null", false},             {junk.fileName(), false},
                 {QString(), false},     {QString(good).replace('/', '\\'), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RenderProbe q;
        // A picture that cannot be loaded is not an error: the setter succeeds and a brush exists,
        // just without an image.
        ASSERT_EQ(q.SetDrawTexture(c.path), S_OK);
        ASSERT_EQ(q.SetFillTexture(c.path), S_OK);
        QBrush* pen = nullptr;
        QBrush* fill = nullptr;
        q.GetDrawBrush(&pen);
        q.GetFillBrush(&fill);
        ASSERT_NE(pen, nullptr);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(!pen->textureImage().isNull(), c.hasPicture);
        EXPECT_EQ(!fill->textureImage().isNull(), c.hasPicture);
        QString stored;
        q.GetDrawTexture(&stored);
        // The path is kept as given. In the last row the backslashes are converted for loading,
        // but the stored text still has them.
        EXPECT_EQ(stored, c.path);
    }
}

TEST_F(RenderPropertyTest, TextureAttributesReloadTheirPictures) {
    const QString good = writePng(root.file("tex.png"), Qt::red);
    p.SetDrawTexture(good);
    p.SetFillTexture(good);
    QString text;
    p.RenderPropertyToString(saveBaseInformation, &text);
    // The text carries the path and not the pixels, so the picture file must still be there when
    // the text is read.
    RenderProbe back;
    back.RenderPropertyFromString(text, loadBaseInformation);
    QBrush* pen = nullptr;
    QBrush* fill = nullptr;
    back.GetDrawBrush(&pen);
    back.GetFillBrush(&fill);
    ASSERT_TRUE(pen && fill);
    EXPECT_EQ(pen->textureImage().pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(fill->textureImage().pixel(0, 0), QColor(Qt::red).rgba());
    QPen* qpen = nullptr;
    back.GetDrawPen(&qpen);
    EXPECT_EQ(qpen->brush().style(), Qt::TexturePattern);
}

TEST_F(RenderPropertyTest, CopyFromTakesEverythingOrKeepsTheItemsOwnPen) {
    const QString tex = writePng(root.file("pen.png"), Qt::yellow);
    RenderProbe src;
    src.SetDrawColorTransparency(100);
    // Must come after the transparency, which supplies the alpha, and before SetDrawTexture,
    // because setting a colour turns the pen back to a plain one.
    src.SetDrawColor(0xFF112233);
    src.SetWidth(3);
    src.SetDashStyle(2);
    src.SetStartCap(0);
    src.SetEndCap(20);
    src.SetDrawTexture(tex);
    src.SetFillColorTransparency(50);
    src.SetFillColor(0xFF445566);

    RenderProbe full;
    ASSERT_EQ(full.CopyFrom(&src), S_OK);
    QString a, b;
    src.RenderPropertyToString(saveDefaultInformation, &a);
    full.RenderPropertyToString(saveDefaultInformation, &b);
    // The full form lists defaults as well, so equal texts cover each attribute written for a
    // solid brush.
    EXPECT_EQ(a, b);
    QBrush* brush = nullptr;
    full.GetDrawBrush(&brush);
    ASSERT_NE(brush, nullptr);
    // The text comparison sees only the path, so the loaded picture has to be checked on its own.
    EXPECT_FALSE(brush->textureImage().isNull());
    QBrush* fill = nullptr;
    full.GetFillBrush(&fill);
    // Transparency 50 is 0x32, which replaced the 0xFF alpha when the source's fill colour was
    // set.
    EXPECT_EQ(fill->color().rgba(), 0x32445566u);

    // With the flag off, the pen type and texture path stay the item's own, while colour, caps and
    // dash style still come from the source. The pen must therefore be built as a plain coloured
    // one, with alpha 100, or 0x64.
    ItemRenderProbe item;
    ASSERT_EQ(item.CopyFrom(&src), S_OK);
    int32_t penType = -1, endCap = -1;
    QString path;
    ULONG color = 0;
    item.GetPenType(&penType);
    item.GetDrawTexture(&path);
    item.GetEndCap(&endCap);
    item.GetDrawColor(&color);
    EXPECT_EQ(penType, 0);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(endCap, 20);
    EXPECT_EQ(color, 0x64112233u);
    QPen* pen = nullptr;
    item.GetDrawPen(&pen);
    EXPECT_EQ(pen->color().rgba(), 0x64112233u);
    EXPECT_EQ(pen->style(), Qt::CustomDashLine);
    // A null source is refused with an error, unlike the null bitmap above, which gives S_FALSE.
    EXPECT_EQ(full.CopyFrom(nullptr), E_POINTER);
}

TEST(HatchPatternTest, EveryStyleHasItsOwnTileInForeAndBackColours) {
    QList<QImage> tiles;
    // Covers 53 styles. Each tile is compared with all earlier ones, so every pair is checked once
    // and a duplicated pattern names both styles.
    for (int style = 0; style <= 52; ++style) {
        const QImage tile = kp::hatchTile(style, 0xFF000000u, 0xFFFFFFFFu);
        int fore = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const QRgb px = tile.pixel(x, y);
                ASSERT_TRUE(px == 0xFF000000u || px == 0xFFFFFFFFu);
                fore += px == 0xFF000000u;
            }
        // Of the 64 pixels at least one and at most 63 must be in the fore colour; an
        // all-or-nothing tile would look like a solid fill.
        EXPECT_GT(fore, 0) << style;
        EXPECT_LT(fore, 64) << style;
        for (int other = 0; other < tiles.size(); ++other) EXPECT_NE(tiles[other], tile) << style << " vs " << other;
        tiles << tile;
    }
    // Horizontal: the top row only; vertical: the left column only.
    const QImage h = kp::hatchTile(0, 0xFFFF0000u, 0x00000000u);
    EXPECT_EQ(h.pixel(5, 0), 0xFFFF0000u);
    // The back colour is fully transparent here and must come out as such, not be replaced by an
    // opaque one.
    EXPECT_EQ(h.pixel(5, 1), 0x00000000u);
    const QImage v = kp::hatchTile(1, 0xFFFF0000u, 0x00000000u);
    EXPECT_EQ(v.pixel(0, 6), 0xFFFF0000u);
    EXPECT_EQ(v.pixel(1, 6), 0x00000000u);
    // Densities of the percentage styles grow.
    int last = -1;
    // The count must rise strictly from each style to the next, so these twelve patterns have to
    // stay in order of density. Starting last at -1 lets the first one pass.
    for (int style = 6; style <= 17; ++style) {
        const QImage t = kp::hatchTile(style, 0xFF000000u, 0xFFFFFFFFu);
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) n += t.pixel(x, y) == 0xFF000000u;
        EXPECT_GT(n, last) << style;
        last = n;
    }
    // A style number beyond the range falls back to style 0. The colours 1 and 2 only need to
    // differ from each other.
    EXPECT_EQ(kp::hatchTile(99, 1, 2), kp::hatchTile(0, 1, 2));
}

TEST(LineCapTest, CapsQtLacksAreDrawnBeyondTheLineEnd) {
    // A horizontal line from x 20 to x 60 at y 50, width 10; the pixel at x 64
    // lies beyond the end and is covered only by caps that reach out.
    struct Case {
        int32_t endCap;
        bool reachesOut;
        // The line covers y 45 to 55, so y 58 is outside it. The x differs by shape: the arrow is
        // sampled at 52, behind the tip, where it has spread, and the round and diamond anchors at
        // 60, level with the line end.
        QPoint outsideLine;  // a point off the line's band that wide caps cover
        bool widerThanLine;
    } cases[] = {{kp::kLineCapFlat, false, {58, 58}, false},         {kp::kLineCapTriangle, true, {58, 58}, false},
                 {kp::kLineCapArrowAnchor, true, {52, 58}, true},    {kp::kLineCapRoundAnchor, true, {60, 58}, true},
                 {kp::kLineCapSquareAnchor, true, {58, 58}, true},   {kp::kLineCapDiamondAnchor, true, {60, 58}, true},
                 {kp::kLineCapSquare, true, {58, 58}, false},        {kp::kLineCapRound, true, {58, 58}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endCap);
        QImage img(100, 100, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        QPen pen(Qt::black);
        pen.setWidthF(10);
        // The caps go to both calls: this one prepares the pen, and strokeWithCaps draws the line
        // with the same pair, so the two must be given matching values.
        kp::applyCaps(pen, kp::kLineCapFlat, c.endCap);
        QPainterPath path(QPointF(20, 50));
        path.lineTo(60, 50);
        kp::strokeWithCaps(painter, path, pen, kp::kLineCapFlat, c.endCap);
        painter.end();
        // QPainter does not antialias unless told to, so a pixel is either pure black or still
        // white and can be compared exactly. Pixel 63 is past the end at 60 but within the half
        // width of 5 that a round or square cap adds.
        EXPECT_EQ(img.pixel(63, 50) == QColor(Qt::black).rgba(), c.reachesOut);
        EXPECT_EQ(img.pixel(c.outsideLine) == QColor(Qt::black).rgba(), c.widerThanLine);
        // Three pixels before the start at 20, so any end cap drawn at the wrong end would be
        // caught.
        EXPECT_EQ(img.pixel(17, 50), QColor(Qt::white).rgba()) << "flat start cap";
    }
}

} // namespace

// Under the save-all option every attribute is written, so a value that
// happens to equal the old comparison values (transparent white, -1, -2)
// is kept rather than read back as the default.
TEST_F(RenderPropertyTest, SaveAllKeepsValuesThatLookLikeLeftOutOnes) {
    // The hatch rows also set BrushType 1, because hatch colours are written for that brush type
    // alone.
    struct Case {
        const char* name;
        const char* source;  // attributes read in
        const char* text;    // what must be written for `name`
    } cases[] = {
        {"DrawColor", R"(DrawColor="0,255,255,255,")", "0,255,255,255,"},
        {"FillColor", R"(FillColor="0,255,255,255,")", "0,255,255,255,"},
        {"HatchBackColor", R"(BrushType="1" HatchBackColor="0,255,255,255,")", "0,255,255,255,"},
        {"HatchForeColor", R"(BrushType="1" HatchForeColor="0,255,255,255,")", "0,255,255,255,"},
        {"PenType", R"(PenType="-2")", "-2"},
        {"DashStyle", R"(DashStyle="-1")", "-1"},
        {"DrawColorTransparency", R"(DrawColorTransparency="-1")", "-1"},
        {"DrawTexture", R"(DrawTexture="-1")", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderProbe q;
        kp::xml::Document d;
        q.RenderPropertyFromXmlElement(d, elementFrom(d, QStringLiteral("<RenderProperty %1/>").arg(c.source)),
                                       loadBaseInformation);
        QString all;
        ASSERT_EQ(q.RenderPropertyToString(saveBaseInformation | saveDefaultInformation, &all), S_OK);
        kp::xml::Document parsed;
        ASSERT_TRUE(parsed.loadXml(all).ok());
        // The fallback text makes a left-out attribute fail visibly instead of passing for an
        // empty value.
        EXPECT_EQ(parsed.documentElement().attributeOr(c.name, QStringLiteral("<absent>")), QString::fromUtf8(c.text))
            << all.toStdString();

        RenderProbe back;
        // Given a different colour first, so the value seen afterwards must come from the text or
        // from a reset, not from an untouched probe.
        back.SetDrawColor(0xFF123456);
        back.RenderPropertyFromString(all, loadBaseInformation);
        QString again;
        back.RenderPropertyToString(saveBaseInformation | saveDefaultInformation, &again);
        EXPECT_EQ(again, all) << "reads back to the same property";
    }
    // Repeats the colour case with the default-information bit alone, and checks the number itself
    // where the loop compared texts. Had the attribute been dropped, reading would give the
    // initial 0xFFFF0000.
    RenderProbe white;
    kp::xml::Document d;
    white.RenderPropertyFromXmlElement(d, elementFrom(d, R"(<RenderProperty DrawColor="0,255,255,255,"/>)"),
                                       loadBaseInformation);
    QString all;
    white.RenderPropertyToString(saveDefaultInformation, &all);
    RenderProbe back;
    back.RenderPropertyFromString(all, loadBaseInformation);
    ULONG color = 0;
    back.GetDrawColor(&color);
    EXPECT_EQ(color, 0x00FFFFFFu) << "transparent white, not opaque red";
}
