// Reading a render property stored at its defaults (an element without
// attributes, as every property left at its defaults is written) takes a
// short way. What it leaves must be what the full read leaves, which an
// element naming one attribute at its default value goes through: the same
// values, pen, pen texture and fill, whatever the property held before.
#include "ItemTestSupport.h"
#include "ProbeItem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <random>

namespace {

// Gives a plain pointer without a reference of its own, so it can be used only while the item is
// held elsewhere.
IKpRenderProperty* renderOf(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpRenderProperty*>(item.get()); }

// A random run of setters, stored reads and a caller's own changes of the
// pen and fill handed out; the same seed gives the same state.
void prepare(IKpRenderProperty* r, uint32_t seed) {
    // The standard fixes the sequence of mt19937 for a given seed, and the code takes remainders
    // instead of using the library's distributions, whose results may differ between
    // implementations. A seed that fails can therefore be replayed.
    std::mt19937 random(seed);
    const int32_t caps[] = {kp::kLineCapFlat, kp::kLineCapSquare, kp::kLineCapRound, kp::kLineCapTriangle,
                            kp::kLineCapArrowAnchor};
    // Between 0 and 6 steps: a first draw of 13 gives 13 % 7 = 6, and a draw of 14 gives none,
    // which leaves the item as created.
    const int steps = int(random() % 7);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 14) {
        // Here and in several other cases, half of the draws set one fixed value and the rest a
        // random one. Only the chosen branch of the conditional draws again, and it does so after
        // the test, so the order of draws is fixed.
        case 0: r->SetDrawColor(random() % 2 ? ULONG(random()) : 0xFFFF0000u); break;
        case 1: r->SetDrawColorTransparency(random() % 2 ? int32_t(random() % 256) : 255); break;
        // Random widths run from 0 to 399/16 = 24.9375 in steps of 1/16, which a float holds
        // exactly; a draw of 40 gives 2.5.
        case 2: r->SetWidth(random() % 2 ? float(random() % 400) / 16.0f : 5.0f); break;
        case 3: r->SetDashStyle(int32_t(random() % 6)); break;
        case 4: r->SetStartCap(caps[random() % 5]); break;
        case 5: r->SetEndCap(caps[random() % 5]); break;
        case 6: r->SetFillColor(random() % 2 ? ULONG(random()) : 0xFFFF0000u); break;
        case 7: r->SetHatchStyle(int32_t(random() % 6)); break;
        case 8: {
            // A new picture is made on each call, so two items prepared from one seed hold
            // pictures with equal pixels but not the same image object.
            QImage picture(4, 4, QImage::Format_ARGB32);
            picture.fill(QColor::fromRgba(QRgb(random())));
            r->SetDrawTextureBitmap(&picture);
            break;
        }
        case 9: {  // the caller changes the pen it was handed
            // These changes go past the setters and touch parts of the pen for which this function
            // calls no setter: miter limit, cosmetic flag, dash offset and brush transform.
            // expectSameState compares each of them after the read.
            QPen* pen = nullptr;
            r->GetDrawPen(&pen);
            switch (random() % 4) {
            case 0: pen->setMiterLimit(7.5); break;
            case 1: pen->setCosmetic(true); break;
            case 2: pen->setDashOffset(3.0); break;
            default: {
                // QPen::brush() is taken as a copy here, so the changed brush has to be set on the
                // pen again to have an effect.
                QBrush brush = pen->brush();
                brush.setTransform(QTransform::fromScale(2, 2));
                pen->setBrush(brush);
            }
            }
            break;
        }
        case 10: {  // the caller changes the fill it was handed
            QBrush* fill = nullptr;
            r->GetFillBrush(&fill);
            // There may be no fill at this point. Leaving early skips a draw, which does no harm
            // to the pairing: the other item with this seed has been through the same steps.
            if (!fill) break;
            if (random() % 2) fill->setTransform(QTransform::fromTranslate(1, 1));
            else fill->setStyle(Qt::Dense4Pattern);
            break;
        }
        case 11: {  // a stored form read in, written by a property of its own
            // The writer is a separate item, so what is read in doesn't depend on the state of r.
            // If neither setter runs and defaults aren't saved, the element has no attributes, and
            // this step takes the short way itself.
            auto writer = CKpProbeItem::create();
            if (random() % 2) renderOf(writer)->SetFillColor(ULONG(random()));
            if (random() % 2) renderOf(writer)->SetWidth(float(random() % 40));
            kp::xml::Document document;
            kp::xml::Element element = document.createElement("RenderProperty");
            // The cast is needed because joining two enum values with | gives an integer.
            renderOf(writer)->RenderPropertyToXmlElement(
                document, element,
                random() % 2 ? saveBaseInformation : SaveFileOption(saveBaseInformation | saveDefaultInformation));
            r->RenderPropertyFromXmlElement(document, element, loadBaseInformation);
            break;
        }
        case 12: r->SetDrawTexture(QStringLiteral("no-such-picture.png")); break;
        default: r->SetFillTexture(QStringLiteral("no-such-fill.png")); break;
        }
    }
}

// Null is a valid state, meaning no brush, as long as both sides agree. A failed ASSERT leaves
// only this helper, so the caller goes on with its remaining checks.
void expectSameBrush(const QBrush* a, const QBrush* b, const char* what) {
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (!a) return;
    // Pictures made for each property apart compare by their pixels.
    if (a->style() != Qt::TexturePattern) {
        // Comparing whole texture brushes would compare the identity of their pictures, and two
        // equal pictures made apart would count as different. The checks below cover those brushes
        // part by part, and run for the other styles too.
        EXPECT_EQ(*a, *b) << what;
    }
    EXPECT_EQ(a->style(), b->style()) << what;
    EXPECT_EQ(a->color(), b->color()) << what;
    EXPECT_EQ(a->transform(), b->transform()) << what;
    EXPECT_EQ(a->textureImage(), b->textureImage()) << what;
}

void expectSameState(IKpRenderProperty* a, IKpRenderProperty* b) {
    // Gathering the values in one vector lets a single comparison cover them all, and a failure
    // prints both lists; the position tells which getter differs, so index 2 is the dash style.
    // The array starts at zero, so a getter that writes nothing can't bring in a random value.
    auto ints = [](IKpRenderProperty* r) {
        int32_t v[9] = {};
        r->GetPenType(&v[0]);
        r->GetDrawColorTransparency(&v[1]);
        r->GetDashStyle(&v[2]);
        r->GetStartCap(&v[3]);
        r->GetEndCap(&v[4]);
        r->GetBrushType(&v[5]);
        r->GetFillColorTransparency(&v[6]);
        r->GetHatchStyle(&v[7]);
        return std::vector<int32_t>(v, v + 9);
    };
    auto colors = [](IKpRenderProperty* r) {
        ULONG v[4] = {};
        r->GetDrawColor(&v[0]);
        r->GetFillColor(&v[1]);
        r->GetHatchBackColor(&v[2]);
        r->GetHatchForeColor(&v[3]);
        return std::vector<ULONG>(v, v + 4);
    };
    EXPECT_EQ(ints(a), ints(b));
    EXPECT_EQ(colors(a), colors(b));
    float wa = 0, wb = 0;
    a->GetWidth(&wa);
    b->GetWidth(&wb);
    // Compared exactly, without a tolerance: both reads have to end at the same float.
    EXPECT_EQ(wa, wb);
    QString ta, tb;
    a->GetDrawTexture(&ta);
    b->GetDrawTexture(&tb);
    EXPECT_EQ(ta, tb);
    // A null and an empty QString compare equal, so the line above can't tell "no texture" from "a
    // texture with an empty name". This one can.
    EXPECT_EQ(ta.isNull(), tb.isNull());
    a->GetFillTexture(&ta);
    b->GetFillTexture(&tb);
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(ta.isNull(), tb.isNull());

    QPen* pa = nullptr;
    QPen* pb = nullptr;
    a->GetDrawPen(&pa);
    b->GetDrawPen(&pb);
    // The checks below dereference both pens, so the function has to stop here if either is
    // missing.
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(*pa, *pb);
    // The whole pens have just been compared; going through the parts again makes a failure name
    // the one that differs.
    EXPECT_EQ(pa->style(), pb->style());
    EXPECT_EQ(pa->widthF(), pb->widthF());
    EXPECT_EQ(pa->capStyle(), pb->capStyle());
    EXPECT_EQ(pa->joinStyle(), pb->joinStyle());
    EXPECT_EQ(pa->miterLimit(), pb->miterLimit());
    EXPECT_EQ(pa->isCosmetic(), pb->isCosmetic());
    EXPECT_EQ(pa->dashOffset(), pb->dashOffset());
    EXPECT_EQ(pa->dashPattern(), pb->dashPattern());
    // Held in named variables because brush() returns by value and the helper needs addresses that
    // stay valid during the call.
    const QBrush penA = pa->brush(), penB = pb->brush();
    expectSameBrush(&penA, &penB, "pen brush");

    // No ASSERT follows these getters, since the helper accepts null on both sides.
    QBrush* ba = nullptr;
    QBrush* bb = nullptr;
    a->GetDrawBrush(&ba);
    b->GetDrawBrush(&bb);
    expectSameBrush(ba, bb, "pen texture");
    a->GetFillBrush(&ba);
    b->GetFillBrush(&bb);
    expectSameBrush(ba, bb, "fill");

    // The saved form is compared as well, so a difference that matters only when the property is
    // written still shows.
    QString sa, sb;
    a->RenderPropertyToString(saveBaseInformation, &sa);
    b->RenderPropertyToString(saveBaseInformation, &sb);
    EXPECT_EQ(sa, sb);
}

} // namespace

TEST(RenderPropertyDefaults, ElementWithoutAttributesReadsAsTheFullRead) {
    kp::xml::Document document;
    const kp::xml::Element bare = document.createElement("RenderProperty");
    kp::xml::Element named = document.createElement("RenderProperty");
    named.setAttribute("PenType", "0");  // the default pen type: the full read, the same values
    // If this element had an attribute, both items would take the full read, and the test would
    // compare that read with itself.
    ASSERT_EQ(bare.attributeCount(), 0);
    for (uint32_t seed = 0; seed < 1500; ++seed) {
        // Adds the seed to any failure message, so that the state can be built again by calling
        // prepare with it.
        SCOPED_TRACE(seed);
        auto shortWay = CKpProbeItem::create();
        auto fullWay = CKpProbeItem::create();
        // Each item is built from the seed on its own. Cloning one from the other would go through
        // saving and loading and lose changes made directly to the pen or fill.
        prepare(renderOf(shortWay), seed);
        prepare(renderOf(fullWay), seed);
        ASSERT_EQ(renderOf(shortWay)->RenderPropertyFromXmlElement(document, bare, loadBaseInformation), S_OK);
        ASSERT_EQ(renderOf(fullWay)->RenderPropertyFromXmlElement(document, named, loadBaseInformation), S_OK);
        expectSameState(renderOf(shortWay), renderOf(fullWay));
        // A failed ASSERT inside expectSameState returns only from that function, so the loop has
        // to check for itself. Stopping at the first bad seed keeps the output short.
        if (HasFailure()) break;
    }
}

// A property at its defaults keeps the default pen and fill through the
// short read, and a change after it is its own (the defaults stay shared).
TEST(RenderPropertyDefaults, DefaultsReadIntoNewItemsStayTheirOwn) {
    kp::xml::Document document;
    const kp::xml::Element bare = document.createElement("RenderProperty");
    // Three roles: first is read and then changed, second is read and left alone, and fresh is
    // never read, which makes it the measure of a new property.
    auto first = CKpProbeItem::create();
    auto second = CKpProbeItem::create();
    auto fresh = CKpProbeItem::create();
    // The list holds copies of the smart pointers, not of the items, so the reads reach first and
    // second themselves.
    for (const auto& item : {first, second})
        ASSERT_EQ(renderOf(item)->RenderPropertyFromXmlElement(document, bare, loadBaseInformation), S_OK);
    expectSameState(renderOf(first), renderOf(fresh));
    // The property is changed in two ways, through a setter and through the fill it hands out,
    // because the second goes past the setter code.
    renderOf(first)->SetWidth(11.0f);
    QBrush* fill = nullptr;
    renderOf(first)->GetFillBrush(&fill);
    ASSERT_NE(fill, nullptr);
    fill->setColor(Qt::blue);
    // second took the same short read as first, so a change to first that reached it through
    // shared data would make it differ from fresh here.
    expectSameState(renderOf(second), renderOf(fresh));
}

namespace {
// A stand-alone render property whose stored values a test sets directly, as
// item classes do.
class CFieldProbe : public kp::ComObject<CFieldProbe, IKpRenderPropertyImpl<CFieldProbe>> {
public:
    using Render = IKpRenderPropertyImpl<CFieldProbe>;
    using Render::m_brushType, Render::m_dashStyle, Render::m_drawColor, Render::m_drawColorTransparency,
        Render::m_drawTexture, Render::m_endCap, Render::m_fillBrush, Render::m_fillColor,
        Render::m_fillColorTransparency, Render::m_fillTexture, Render::m_hatchBackColor, Render::m_hatchForeColor,
        Render::m_hatchStyle, Render::m_pen, Render::m_penType, Render::m_startCap, Render::m_width;
};
} // namespace

// A property that differs from a new one in a single stored value, text, pen
// or fill reads an element without attributes as the full read does.
TEST(RenderPropertyDefaults, OneValueOffItsDefaultReadsAsTheFullRead) {
    using Change = void (*)(CFieldProbe&);
    // Each row has a label for failure messages and a lambda without captures, which converts to
    // the plain function pointer. Writing a field directly updates nothing that depends on it: the
    // width row sets m_width to 2.5 and leaves m_pen as it was. The "none" row is the baseline,
    // and the rows with an empty texture set a string that is empty but not null.
    const std::pair<const char*, Change> changes[] = {
        {"none", [](CFieldProbe&) {}},
        {"pen type", [](CFieldProbe& p) { p.m_penType = kp::kPenTypeTextureFill; }},
        {"draw colour", [](CFieldProbe& p) { p.m_drawColor = 0xFF00FF00u; }},
        {"draw transparency", [](CFieldProbe& p) { p.m_drawColorTransparency = 17; }},
        {"width", [](CFieldProbe& p) { p.m_width = 2.5f; }},
        {"dash", [](CFieldProbe& p) { p.m_dashStyle = 2; }},
        {"start cap", [](CFieldProbe& p) { p.m_startCap = kp::kLineCapFlat; }},
        {"end cap", [](CFieldProbe& p) { p.m_endCap = kp::kLineCapSquare; }},
        {"brush type", [](CFieldProbe& p) { p.m_brushType = kp::kBrushTypeHatchFill; }},
        {"fill colour", [](CFieldProbe& p) { p.m_fillColor = 0x7F0000FFu; }},
        {"fill transparency", [](CFieldProbe& p) { p.m_fillColorTransparency = 3; }},
        {"hatch style", [](CFieldProbe& p) { p.m_hatchStyle = 4; }},
        {"hatch back", [](CFieldProbe& p) { p.m_hatchBackColor = 0xFF123456u; }},
        {"hatch fore", [](CFieldProbe& p) { p.m_hatchForeColor = 0xFF654321u; }},
        {"draw texture", [](CFieldProbe& p) { p.m_drawTexture = QStringLiteral("a.png"); }},
        {"empty draw texture", [](CFieldProbe& p) { p.m_drawTexture = QString(""); }},
        {"fill texture", [](CFieldProbe& p) { p.m_fillTexture = QStringLiteral("b.png"); }},
        {"empty fill texture", [](CFieldProbe& p) { p.m_fillTexture = QStringLiteral(""); }},
        {"no fill", [](CFieldProbe& p) { p.m_fillBrush.reset(); }},
        {"fill of another colour", [](CFieldProbe& p) { p.m_fillBrush->setColor(Qt::blue); }},
        {"fill of the same colour, own copy", [](CFieldProbe& p) { p.m_fillBrush->setColor(QColor(0xFF, 0, 0)); }},
        {"pen of another width", [](CFieldProbe& p) { p.m_pen.setWidthF(1.0); }},
        {"pen with a miter limit", [](CFieldProbe& p) { p.m_pen.setMiterLimit(9.0); }},
        {"pen, own copy", [](CFieldProbe& p) { p.m_pen.setWidthF(p.m_pen.widthF()); p.m_pen.setCosmetic(false); }},
    };
    kp::xml::Document document;
    const kp::xml::Element bare = document.createElement("RenderProperty");
    kp::xml::Element named = document.createElement("RenderProperty");
    // The same pairing as in the seeded test: one attribute at its default value is enough to send
    // this element through the full read.
    named.setAttribute("PenType", "0");
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // New objects for each row, so no change carries over into the next one.
        auto shortWay = CFieldProbe::create();
        auto fullWay = CFieldProbe::create();
        ASSERT_TRUE(shortWay && fullWay);
        // The same change is made to both, so any difference found later comes from the two reads.
        change(*shortWay);
        change(*fullWay);
        ASSERT_EQ(shortWay->RenderPropertyFromXmlElement(document, bare, loadBaseInformation), S_OK);
        ASSERT_EQ(fullWay->RenderPropertyFromXmlElement(document, named, loadBaseInformation), S_OK);
        expectSameState(shortWay.get(), fullWay.get());
        // Starts with text in it, so the check below passes only if the getter really writes a
        // null string; a getter that left it alone would fail. This also ties the result to a
        // fixed value, where expectSameState only compares the two reads with each other.
        QString texture = QStringLiteral("x");
        shortWay->GetDrawTexture(&texture);
        EXPECT_TRUE(texture.isNull());
    }
}
