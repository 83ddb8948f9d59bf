// An item's element gets the same attributes whether it is new (defaults
// are simply left out) or was written into before (defaults are removed,
// other values replaced): the item, its render property and its triggers,
// over many states with values at, near and far from their defaults, in
// ordinary and write-only documents.
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/storage/PlainProbe.h"

#include "interfaces/IKpTransform.h"

#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// A probe whose render property and triggers a test can set directly.
class CKpStateProbe : public CKpPlainProbe<CKpStateProbe> {
public:
    CKpStateProbe() { m_typeName = QStringLiteral("KpStateProbe"); }

    struct Render {
        int32_t penType, drawAlpha, dash, startCap, endCap, brushType, fillAlpha, hatchStyle;
        ULONG drawColor, fillColor, hatchBack, hatchFore;
        float width;
        QString drawTexture, fillTexture;
    };
    void setRender(const Render& r) {
        m_penType = r.penType;
        m_drawColorTransparency = r.drawAlpha;
        m_dashStyle = r.dash;
        m_startCap = r.startCap;
        m_endCap = r.endCap;
        m_brushType = r.brushType;
        m_fillColorTransparency = r.fillAlpha;
        m_hatchStyle = r.hatchStyle;
        m_drawColor = r.drawColor;
        m_fillColor = r.fillColor;
        m_hatchBackColor = r.hatchBack;
        m_hatchForeColor = r.hatchFore;
        m_width = r.width;
        m_drawTexture = r.drawTexture;
        m_fillTexture = r.fillTexture;
    }
    // Triggers after the first: names kept or refused by the writer.
    void setTriggers(const QStringList& extra, VARIANT_BOOL executeOne, VARIANT_BOOL loop) {
        m_multiActions.truncate(1);
        for (const QString& name : extra) m_multiActions.push_back(std::make_unique<CKpMultiActions>(name));
        for (const auto& m : m_multiActions) {
            m->m_executeOneAction = executeOne;
            m->m_loopExecute = loop;
        }
    }
    VARIANT_BOOL executeOne() const { return m_multiActions[0]->m_executeOneAction; }
    VARIANT_BOOL loop() const { return m_multiActions[0]->m_loopExecute; }
};

// Every attribute name the writers of the item, its render property and its
// triggers may touch.
const QStringList kItemNames = {"ID",     "NetID",  "Bound",   "TransformMatrix", "Factor",        "Angle",
                                "XScale", "YScale", "Visible", "LockIn",          "InfiniteClone", "HorizontalFlip",
                                "VerticalFlip"};
const QStringList kRenderNames = {"PenType",   "DrawColor",  "DrawColorTransparency", "Width",          "DashStyle",
                                  "StartCap",  "EndCap",     "DrawTexture",           "BrushType",      "FillColor",
                                  "FillColorTransparency",   "HatchStyle",            "HatchBackColor", "HatchForeColor",
                                  "FillTexture"};
const QStringList kTriggerNames = {"ExecuteOneAction", "LoopExecute"};
constexpr char kOld[] = "old value";

// Values at, next to, within and beyond the equality margin of a default,
// and values no default has.
float pickFloat(std::mt19937& rng, float dflt) {
    const float inf = std::numeric_limits<float>::infinity();
    switch (rng() % 12) {
    case 0:
    case 1: return dflt;
    case 2: return std::nextafter(dflt, inf);
    case 3: return std::nextafter(dflt, -inf);
    case 4: return dflt + 9e-7f;
    case 5: return dflt - 2e-6f;
    case 6: return -0.0f;
    case 7: return std::numeric_limits<float>::quiet_NaN();
    case 8: return rng() % 2 ? inf : -inf;
    case 9: return float(int(rng() % 2001) - 1000);
    default: return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
    }
}
VARIANT_BOOL pickBool(std::mt19937& rng) {
    static constexpr VARIANT_BOOL kValues[] = {VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, 1, 5, -2};
    return kValues[rng() % std::size(kValues)];
}
int32_t pickInt(std::mt19937& rng, int32_t dflt) {
    switch (rng() % 4) {
    case 0:
    case 1: return dflt;
    case 2: return dflt + 1;
    default: return int32_t(rng());
    }
}
ULONG pickColor(std::mt19937& rng, ULONG dflt) { return rng() % 2 ? dflt : ULONG(rng()); }
double pickEntry(std::mt19937& rng, double identity) {
    switch (rng() % 8) {
    case 0: return -identity;
    case 1: return identity == 0.0 ? -0.0 : identity;
    case 2: return identity + 1e-13;  // fuzzy-equal to the identity, not equal as stored
    case 3: return identity + 1e-9;
    case 4: return std::uniform_real_distribution<double>(-50, 50)(rng);
    default: return identity;
    }
}

void fillItem(CKpStateProbe& item, std::mt19937& rng) {
    static constexpr uint32_t kIds[] = {0, 1, 77, 0xFFFFFFFFu};
    item.m_id = rng() % 2 ? kIds[rng() % std::size(kIds)] : uint32_t(rng());
    item.m_netId = rng() % 3 == 0 ? 0 : int64_t((uint64_t(rng()) << 32) | rng());
    item.m_boundPoints.clear();
    switch (rng() % 4) {
    case 0: break;
    case 1: {  // the corners of a box, as items keep them
        const double x0 = pickFloat(rng, 0.0f), y0 = pickFloat(rng, 0.0f);
        const double x1 = pickFloat(rng, 20.0f), y1 = pickFloat(rng, 10.0f);
        item.m_boundPoints = {QPointF(x1, y1), QPointF(x1, y0), QPointF(x0, y0), QPointF(x0, y1)};
        break;
    }
    default: {  // up to 14 points from few values, many repeated
        static constexpr double kPool[] = {0.0,   -0.0,  0.001, 0.004, 0.005,  -0.005, 12.5, 1e300, -1e300,
                                           1e17,  99.995, 1.0 / 3.0, 0.0};
        const int points = 1 + int(rng() % 14);
        for (int i = 0; i < points; ++i) {
            auto value = [&] {
                if (rng() % 5 == 0) return double(pickFloat(rng, 0.0f));
                return kPool[rng() % std::size(kPool)];
            };
            const double x = value();
            item.m_boundPoints.append(QPointF(x, value()));
        }
    }
    }
    if (rng() % 2) {
        item.m_matrix = QTransform();
    } else {
        const double m13 = rng() % 4 == 0 ? 0.001 : 0.0;  // not stored
        item.m_matrix = QTransform(pickEntry(rng, 1), pickEntry(rng, 0), m13, pickEntry(rng, 0), pickEntry(rng, 1),
                                   0.0, pickEntry(rng, 0), pickEntry(rng, 0), 1.0);
    }
    item.m_factor = pickFloat(rng, 1.0f);
    item.m_rotateAngle = pickFloat(rng, 0.0f);
    item.m_xScale = pickFloat(rng, rng() % 2 ? 1.0f : 0.0f);
    item.m_yScale = pickFloat(rng, rng() % 2 ? 1.0f : 0.0f);
    item.m_visible = pickBool(rng);
    item.m_lockIn = pickBool(rng);
    item.m_infiniteClone = pickBool(rng);
    item.m_horizontalFlip = pickBool(rng);
    item.m_verticalFlip = pickBool(rng);

    using R = IKpRenderPropertyImpl<CKpStateProbe, false>;
    CKpStateProbe::Render r{};
    r.penType = rng() % 3 == 0 ? kp::kPenTypeTextureFill : pickInt(rng, R::kDefaultPenType);
    r.drawAlpha = pickInt(rng, R::kDefaultTransparency);
    r.dash = pickInt(rng, R::kDefaultDashStyle);
    r.startCap = pickInt(rng, R::kDefaultCap);
    r.endCap = pickInt(rng, R::kDefaultCap);
    r.brushType = int32_t(rng() % 6);  // every kind, and one no writer knows
    r.fillAlpha = pickInt(rng, R::kDefaultTransparency);
    r.hatchStyle = pickInt(rng, R::kDefaultHatchStyle);
    r.drawColor = pickColor(rng, R::kDefaultDrawColor);
    r.fillColor = pickColor(rng, R::kDefaultFillColor);
    r.hatchBack = pickColor(rng, R::kDefaultHatchBackColor);
    r.hatchFore = pickColor(rng, R::kDefaultHatchForeColor);
    r.width = pickFloat(rng, R::kDefaultWidth);
    r.drawTexture = rng() % 2 ? QString() : QStringLiteral("pen & <texture>.png");
    r.fillTexture = rng() % 2 ? QString() : QStringLiteral("fill.png");
    item.setRender(r);

    static const QStringList kExtra[] = {{}, {QStringLiteral("MouseRightDown")}, {QStringLiteral("1 refused")},
                                         {QStringLiteral("MouseLeftUp"), QStringLiteral("MouseLeftDown")}};
    item.setTriggers(kExtra[rng() % std::size(kExtra)], pickBool(rng), pickBool(rng));
}

QMap<QString, QString> attributeMap(const kp::xml::Element& e) {
    QMap<QString, QString> map;
    for (const kp::xml::Attribute& a : e.attributes()) map.insert(a.name, a.value);
    return map;
}

// Gives `e` an old value in each of `names`.
void fillOld(const kp::xml::Element& e, const QStringList& names) {
    for (const QString& name : names) e.setAttribute(name, QString::fromLatin1(kOld));
}

// What is left of the old values once the writer has run: names it does not
// touch in this state.
QStringList untouchedRenderNames(int32_t brushType) {
    QStringList names;
    if (brushType != kp::kBrushTypeSolidColor && brushType != kp::kBrushTypePathGradient &&
        brushType != kp::kBrushTypeLinearGradient)
        names << QStringLiteral("FillColor");
    if (brushType != kp::kBrushTypeHatchFill)
        names << QStringLiteral("HatchStyle") << QStringLiteral("HatchBackColor") << QStringLiteral("HatchForeColor");
    if (brushType != kp::kBrushTypeTextureFill) names << QStringLiteral("FillTexture");
    return names;
}

// The element's attributes without the old values the writer leaves alone;
// fails when any other old value is left.
QMap<QString, QString> withoutUntouched(const kp::xml::Element& e, const QStringList& untouched) {
    QMap<QString, QString> map = attributeMap(e);
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == QLatin1String(kOld)) {
            EXPECT_TRUE(untouched.contains(it.key())) << "old value left in " << it.key().toStdString();
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    return map;
}

} // namespace

TEST(ItemAttributesWrite, NewAndWrittenElementsEndWithTheSameAttributes) {
    std::mt19937 rng(20261219);
    kp::ComPtr<CKpStateProbe> item = CKpStateProbe::create();
    ASSERT_TRUE(item);
    auto* storage = static_cast<IKpStorage*>(item.get());
    int rounds = 0, removed = 0, written = 0;
    for (int round = 0; round < 600; ++round) {
        fillItem(*item, rng);
        const int32_t brushType = [&] {
            int32_t b = 0;
            static_cast<IKpRenderProperty*>(item.get())->GetBrushType(&b);
            return b;
        }();
        const SaveFileOption option =
            SaveFileOption(rng() % 4 == 0 ? saveBaseInformation | saveDefaultInformation : saveBaseInformation);
        SCOPED_TRACE(round);

        // A new element.
        kp::xml::Document document;
        const kp::xml::Element fresh = document.createElement("KpStateProbe");
        ASSERT_EQ(storage->ToXmlElement(document, fresh, option), S_OK);

        // An element that already holds a value for every name.
        const kp::xml::Element writtenElement = document.createElement("KpStateProbe");
        fillOld(writtenElement, kItemNames);
        const kp::xml::Element oldRender = writtenElement.appendChildElement("RenderProperty");
        fillOld(oldRender, kRenderNames);
        ASSERT_EQ(storage->ToXmlElement(document, writtenElement, option), S_OK);
        EXPECT_EQ(withoutUntouched(writtenElement, {}), attributeMap(fresh));
        // The "Bound" text is every number with two decimals and a comma.
        std::string bound;
        for (const QPointF& p : item->m_boundPoints) {
            KpHelperString::Utf8::AppendFixed(bound, p.x(), 2);
            bound += ',';
            KpHelperString::Utf8::AppendFixed(bound, p.y(), 2);
            bound += ',';
        }
        EXPECT_EQ(fresh.attributeOr("Bound", QString()), QString::fromStdString(bound));
        EXPECT_EQ(fresh.hasAttribute("Bound"), !bound.empty());
        // The reals are those of the typed setter.
        const kp::xml::Element reals = document.createElement("Reals");
        KpHelperXml::SetAttrFloat(reals, "Factor", item->m_factor, 1.0f);
        KpHelperXml::SetAttrFloat(reals, "Angle", item->m_rotateAngle, 0.0f);
        KpHelperXml::SetAttrFloat(reals, "XScale", item->m_xScale, 0.0f);
        KpHelperXml::SetAttrFloat(reals, "YScale", item->m_yScale, 0.0f);
        for (const char* name : {"Factor", "Angle", "XScale", "YScale"})
            EXPECT_EQ(fresh.attribute(name), reals.attribute(name)) << name;

        // The children: the old render property first, then the new one and
        // the triggers as in the new element.
        const QList<kp::xml::Element> freshChildren = fresh.childElements();
        QList<kp::xml::Element> writtenChildren = writtenElement.childElements();
        ASSERT_EQ(writtenChildren.size(), freshChildren.size() + 1);
        writtenChildren.removeFirst();
        ASSERT_EQ(freshChildren.size(), 2);
        EXPECT_EQ(freshChildren[0].xml(), writtenChildren[0].xml());
        EXPECT_EQ(freshChildren[1].xml(), writtenChildren[1].xml());

        // The render property into an element written before, on its own.
        const kp::xml::Element render = document.createElement("RenderProperty");
        fillOld(render, kRenderNames);
        ASSERT_EQ(static_cast<IKpRenderProperty*>(item.get())->RenderPropertyToXmlElement(document, render, option),
                  S_OK);
        EXPECT_EQ(withoutUntouched(render, untouchedRenderNames(brushType)), attributeMap(freshChildren[0]));

        // Each trigger element is new: its attributes are those the typed
        // setters leave in an element that held old values.
        for (const kp::xml::Element& trigger : freshChildren[1].childElements()) {
            const kp::xml::Element old = document.createElement(trigger.tagName());
            fillOld(old, kTriggerNames);
            KpHelperXml::SetAttrVariantBool(old, "ExecuteOneAction", item->executeOne(), VARIANT_FALSE);
            KpHelperXml::SetAttrVariantBool(old, "LoopExecute", item->loop(), VARIANT_TRUE);
            EXPECT_EQ(attributeMap(old), attributeMap(trigger)) << trigger.tagName().toStdString();
        }

        // The same text from a write-only document.
        const kp::xml::Document writeOnly = kp::xml::Document::writeOnly();
        const kp::xml::Element kept = writeOnly.createElement("KpStateProbe");
        ASSERT_EQ(storage->ToXmlElement(writeOnly, kept, option), S_OK);
        std::string text;
        ASSERT_TRUE(writeOnly.takeText(kept, text));
        EXPECT_EQ(QString::fromStdString(text), fresh.xml());

        ++rounds;
        removed += int(kItemNames.size()) - writtenElement.attributeCount();
        written += fresh.attributeCount();
    }
    // Defaults and other values were both met often.
    EXPECT_EQ(rounds, 600);
    EXPECT_GT(removed, 600);
    EXPECT_GT(written, 600);
}

// A trigger name that changes between saves is written as it now stands.
TEST(ItemAttributesWrite, TriggerElementsFollowTheirNames) {
    kp::ComPtr<CKpStateProbe> item = CKpStateProbe::create();
    ASSERT_TRUE(item);
    auto* storage = static_cast<IKpStorage*>(item.get());
    // Names of the same length in turn, within one save and from one save
    // to the next.
    const QStringList names = {"MouseLeftUp", "MouseLeftUq", "MouseLeftUp", "Tap", "Tip", "Über", "", "2nd", "Tap"};
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const QString& name = names[i];
        item->setTriggers({name, names[i + 1]}, VARIANT_FALSE, VARIANT_TRUE);
        kp::xml::Document document;
        const kp::xml::Element e = document.createElement("KpStateProbe");
        ASSERT_EQ(storage->ToXmlElement(document, e, saveBaseInformation), S_OK);
        const kp::xml::Element actions = e.firstChildElement("ActionSettings");
        const QList<kp::xml::Element> triggers = actions.childElements();
        QStringList expected = {QStringLiteral("MouseLeftDown")};
        for (const QString& n : {name, names[i + 1]})
            if (!n.isEmpty() && !n.front().isDigit()) expected << n;
        QStringList got;
        for (const kp::xml::Element& t : triggers) got << t.tagName();
        EXPECT_EQ(got, expected) << name.toStdString();
    }
}

// The "Bound" text copies the text of a value met before: it must be the text
// each number gives on its own, for lists longer than the values it keeps,
// values of long text, values of the same text but other bits, and both zeros.
TEST(ItemAttributesWrite, BoundTextIsTheTextOfEveryNumberInTurn) {
    std::mt19937_64 rng(77);
    static constexpr double kPool[] = {0.0,  -0.0,   0.001, 0.004,     0.005,   -0.005,  12.5,
                                       1e300, -1e300, 1e17,  99.995,   1.0 / 3, -7.125,  2.0,
                                       3.0,  4.0,    5.0,   6.0,       7.0,     8.0,     9.0};
    std::string text;
    for (int round = 0; round < 1500; ++round) {
        QList<QPointF> points;
        const int count = int(rng() % 41);
        const size_t pool = 2 + rng() % std::size(kPool);  // few values or many
        auto value = [&] {
            switch (rng() % 6) {
            case 0: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
            case 1: {
                double v;
                const uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);  // any bits: NaNs, infinities, tiny values
                return v;
            }
            default: return kPool[rng() % std::min(pool, std::size(kPool))];
            }
        };
        for (int i = 0; i < count; ++i) {
            const double x = value();
            points.append(QPointF(x, value()));
        }
        std::string expected;
        for (const QPointF& p : points) {
            KpHelperString::Utf8::AppendFixed(expected, p.x(), 2);
            expected += ',';
            KpHelperString::Utf8::AppendFixed(expected, p.y(), 2);
            expected += ',';
        }
        text = "left from before";
        CKpComItemBase<CKpStateProbe>::boundText(points, text);
        ASSERT_EQ(text, expected) << "round " << round;
    }
}

// Each shown item carries its matrix within the slide: the stored form of
// its own matrix times the inverse of the slide matrix, for items never
// moved (the identity) and moved ones, under slide matrices of every kind.
TEST(ItemAttributesWrite, ItemMatrixInTheSlideIsTheStoredMatrixTimesTheInverseSlideMatrix) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 6; ++i) items.push_back(f.addProbe(float(i) * 4.0f, 2.0f));
    auto transform = [&](int i) { return kp::query<IKpTransform>(items[size_t(i)].get()); };
    transform(1)->Translate(0.5f, -3.25f, 0);
    transform(2)->Scale(1, 1, 2.0f, 0.5f, 0);
    transform(3)->Rotate(3, 4, 0.7f, 0);
    transform(4)->Translate(1e-7f, 0, 0);  // all but the identity
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    QTransform rotated;
    rotated.rotate(33);
    const QTransform slideMatrices[] = {QTransform(),
                                        QTransform::fromScale(2, 2) * QTransform::fromTranslate(-10, 5),
                                        rotated,
                                        QTransform(1, 0, 0.001, 0, 1, 0, 0, 0, 1),
                                        QTransform(-1.0, -0.0, 0.0, -1.0, 1e-13, 0.0)};
    for (const QTransform& slideMatrix : slideMatrices) {
        kp::xml::Document document;
        const kp::xml::Element slide = document.createElement("Slide");
        ASSERT_EQ(list->WriteXml(document, slide, saveBaseInformation, slideMatrix, 3), S_OK);
        const QList<kp::xml::Element> written = slide.firstChildElement("Items").childElements();
        ASSERT_EQ(written.size(), qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            QTransform own, stored;
            ASSERT_EQ(items[i]->GetItemMatrix(&own), S_OK);
            KpHelperString::Utf8::StoredMatrix(own, stored);
            const kp::xml::Element expected = document.createElement("Expected");
            KpHelperXml::SetAttrMatrix(expected, "OnlyItemTransformMatrix", stored * slideMatrix.inverted());
            EXPECT_EQ(written[qsizetype(i)].attribute("OnlyItemTransformMatrix"),
                      expected.attribute("OnlyItemTransformMatrix"))
                << "item " << i;
        }
    }
}
