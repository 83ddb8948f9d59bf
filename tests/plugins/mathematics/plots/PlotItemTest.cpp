// The three plot items: properties with the one setter pattern, handles,
// the stored XML and the archived record, the simple-function shapes of
// older lessons, and painting.
#include "plugins/mathematics/plots/KpMathPlots.h"

#include "art/KpArchive.h"
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Fonts need the application object.
void ensureApp() {
    // QGuiApplication keeps a reference to argc and to the argv array for its whole life, so these
    // are static. The application object is never deleted, and an instance created elsewhere is
    // used as it is.
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_plots";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Creates a plot item with a property sink and an event sink attached, both writing to one log. A
// test can therefore check the order across the two kinds of notification, not just within each.
template <class T>
class Watched {
public:
    Watched() {
        item = T::create();
        EXPECT_TRUE(item);
        notify = kptest::RecordingNotifySink::create();
        notify->log = &log;
        events = kptest::RecordingEventSink::create();
        events->log = &log;
        advise(kp::iidOf<IPropertyNotifySink>(), notify.get());
        advise(kp::iidOf<_IKpItemEvents>(), events.get());
    }
    // A separate void method because the ASSERT macros return from the enclosing function, which a
    // constructor does not allow. The cookie is dropped: no test disconnects a sink.
    void advise(const IID& iid, IUnknown* sink) {
        auto container = kp::query<IConnectionPointContainer>(static_cast<IKpPrimitiveItem*>(item.get()));
        ASSERT_TRUE(container);
        kp::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    // Whether the next rebuild check reports a change (and takes the copies).
    bool rebuildPending() { return item->IsGeometryChanged(); }
    // Declared first so that it is destroyed last: the sinks hold a plain pointer to it and must
    // not outlive it while the item can still call them.
    kptest::CallLog log;
    kp::ComPtr<T> item;
    kp::ComPtr<kptest::RecordingNotifySink> notify;
    kp::ComPtr<kptest::RecordingEventSink> events;
};

// Saves through the IKpStorage interface, so the tests see the same XML a caller of that interface
// would get.
template <class T>
QString write(T& item) {
    QString xml;
    static_cast<IKpStorage*>(&item)->ToString(saveBaseInformation, &xml);
    return xml;
}

// Loads into an existing item, so whatever the item held before can show through where the reader
// keeps current values. The option is a set of bits; some tests pass 1 or 2 directly.
template <class T>
void read(T& item, const QString& xml, int32_t option = loadBaseInformation) {
    static_cast<IKpStorage*>(&item)->FromString(xml, LoadFileOption(option));
}

// The placement record and a plot's archived record, as bytes built here.
struct ArchiveBytes {
    // Must stay ahead of the archive, which is initialised with its address and appends to it.
    QByteArray bytes;
    KpArchive ar{&bytes};
    // The placement comes first in the stream and the plot's own fields follow it. The default
    // centre (40, 30) differs from a new item's (0, 0), so a test can tell whether the placement
    // was read.
    explicit ArchiveBytes(int32_t cx = 40, int32_t cy = 30) {
        CArtInnerObj placement;
        placement.setCenterPointX(cx);
        placement.setCenterPointY(cy);
        placement.serializeClass(ar);
    }
    // Writes the float's bit pattern unchanged rather than a converted number: 25.0f goes out as
    // 0x41C80000.
    void floatBits(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        ar.writeU32(u);
    }
    // The wide string form: FF FE FF, a length byte, UTF-16 units.
    void wide(const QString& s) {
        // The length takes a single byte, so this helper is only for texts shorter than 255 units.
        // The value 0xFF in that place announces a longer length field, as the damaged record
        // further down uses it.
        ar.writeU8(0xFF);
        ar.writeU16(0xFFFE);
        ar.writeU8(uint8_t(s.size()));
        for (QChar c : s)
            ar.writeU16(c.unicode());
    }
    // Four bytes, with the alpha fixed at opaque.
    void color(uint8_t r, uint8_t g, uint8_t b) {
        ar.writeU8(r), ar.writeU8(g), ar.writeU8(b), ar.writeU8(255);
    }
    // Wraps the bytes collected so far as Base64 in the artobject attribute. Base64 has no
    // characters that need escaping inside an XML attribute, so the text can be inserted directly.
    // Call it after the last field is written.
    QString element(const char* type) const {
        return QStringLiteral("<%1 artobject=\"%2\"/>").arg(QLatin1String(type), QLatin1String(bytes.toBase64()));
    }
};

} // namespace

// --- setters ---------------------------------------------------------------------------------

TEST(PlotSetters, ExpressionsFollowTheChangeSequence) {
    // A new item counts as changed until its first geometry check. That check is used up here so
    // that the later ones report only what the setters did.
    Watched<CKpMathToolCoordinateFunct> w;
    EXPECT_TRUE(w.rebuildPending()); // the first check after creation
    EXPECT_FALSE(w.rebuildPending());
    // This is the expression a new item already has. An unchanged value is refused with E_FAIL,
    // logs nothing and causes no rebuild.
    EXPECT_EQ(w.item->put_fx(QStringLiteral("3*sin(x/3)")), E_FAIL);
    EXPECT_TRUE(w.log.entries().isEmpty());
    EXPECT_FALSE(w.rebuildPending());
    EXPECT_EQ(w.item->put_fx(QStringLiteral("3*Sin(x/3)")), S_OK); // case-sensitive
    // The order is part of the contract: the edit request comes before the change, the change
    // notification after it, and the item event last. 5203 is the expression's property id in this
    // class.
    EXPECT_EQ(w.log.entries(), (QStringList{"OnRequestEdit 5203", "OnChanged 5203", "event 1"}));
    EXPECT_TRUE(w.rebuildPending());
    // A null string is the empty string.
    EXPECT_EQ(w.item->put_fx(QString()), S_OK);
    // The null string above was stored as empty, so an empty string is now the current value and
    // is refused as unchanged.
    EXPECT_EQ(w.item->put_fx(QStringLiteral("")), E_FAIL);
    // The colour fires no item event but notifies.
    w.log.clear();
    // A null colour is accepted, and the two property notifications still go out.
    EXPECT_EQ(w.item->put_color(nullptr), S_OK);
    EXPECT_EQ(w.log.entries(), (QStringList{"OnRequestEdit 5205", "OnChanged 5205"}));
}

TEST(PlotSetters, StepAndRadianMode) {
    Watched<CKpMathToolCoordinateFunct> w;
    auto& f = *w.item;
    // 0 and -3 fail because a step must be positive; 1 fails because it is already the current
    // step.
    for (int32_t bad : {0, -3, 1}) {
        EXPECT_EQ(f.put_StepUnit(bad), E_FAIL) << bad;
    }
    EXPECT_TRUE(w.log.entries().isEmpty());
    // Uses up the change pending since creation, so the check after put_ShowRad can only be
    // answering for that call.
    w.rebuildPending();
    EXPECT_EQ(f.put_ShowRad(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f.put_ShowRad(VARIANT_TRUE), E_FAIL);
    EXPECT_DOUBLE_EQ(f.m_xStep, kp::numerion::plots::kHalfPi);
    EXPECT_TRUE(w.rebuildPending());
    // StepUnit 2 in radian mode: the stored step changes, the ticks stay pi/2 apart.
    EXPECT_EQ(f.put_StepUnit(2), S_OK);
    // Two fields hold the step: m_storedStep keeps what was asked for, m_xStep is the distance the
    // x ticks really use. Radian mode pins the second to pi/2 and leaves the first to be restored
    // later.
    EXPECT_DOUBLE_EQ(f.m_storedStep, 2.0);
    EXPECT_DOUBLE_EQ(f.m_xStep, kp::numerion::plots::kHalfPi);
    // The getter reports the x step in use cut to an integer, not the stored step: pi/2 is about
    // 1.57 and reads as 1, although 2 was just set.
    int32_t step = 0;
    f.get_StepUnit(&step);
    EXPECT_EQ(step, 1);
    // Off again: the stored step, and the scale back to 15.
    f.setControlEvent(2, 100, 0);
    // The scale handle gives x / 2, so 100 becomes 50. It is moved away from 15 first so that the
    // reset on leaving radian mode can be seen.
    EXPECT_FLOAT_EQ(f.m_scale, 50.0f);
    EXPECT_EQ(f.put_ShowRad(VARIANT_FALSE), S_OK);
    EXPECT_DOUBLE_EQ(f.m_xStep, 2.0);
    EXPECT_FLOAT_EQ(f.m_scale, 15.0f);
    // Starts at -1, the value of VARIANT_TRUE, so the test fails if the getter writes nothing.
    VARIANT_BOOL rad = -1;
    f.get_ShowRad(&rad);
    EXPECT_EQ(rad, 0);
}

TEST(PlotSetters, PolarAndParametricRanges) {
    Watched<CKpMathToolCoordinatePolar> p;
    EXPECT_EQ(p.item->put_StepUnit(1), E_FAIL); // equal to the step
    EXPECT_EQ(p.item->put_StepUnit(0), E_FAIL);
    EXPECT_EQ(p.item->put_StepUnit(3), S_OK);
    EXPECT_DOUBLE_EQ(p.item->m_xStep, 3.0);
    p.log.clear();
    // Values out of range give E_INVALIDARG, unlike the E_FAIL for an unchanged value. NaN is in
    // the list because ordinary comparisons with it are false, so a careless range test would let
    // it through.
    for (double bad : {-1.0, 4000.0, 1e9, std::nan("")}) {
        EXPECT_EQ(p.item->put_du(bad), E_INVALIDARG) << bad;
    }
    EXPECT_TRUE(p.log.entries().isEmpty());
    EXPECT_DOUBLE_EQ(p.item->m_degrees, 720.0);
    EXPECT_EQ(p.item->put_du(360), S_OK);
    EXPECT_DOUBLE_EQ(p.item->m_degrees, 360.0);

    Watched<CKpMathToolCoordinateParam> t;
    auto& q = *t.item;
    // The range may not be empty, so a minimum equal to the maximum is refused. -40 fails for
    // another reason: it lies below the lower limit of -10 pi, about -31.4.
    EXPECT_EQ(q.put_mint(q.m_maxT), E_INVALIDARG);
    EXPECT_EQ(q.put_mint(-40), E_INVALIDARG);
    // The minimum is still 0 here, so a maximum of 0 would leave an empty range; 40 is beyond 10
    // pi.
    EXPECT_EQ(q.put_maxt(0), E_INVALIDARG);
    EXPECT_EQ(q.put_maxt(40), E_INVALIDARG);
    EXPECT_TRUE(t.log.entries().isEmpty());
    // Both limits belong to the allowed range: exactly -10 pi and exactly 10 pi are accepted.
    EXPECT_EQ(q.put_mint(-kp::numerion::plots::kTenPi), S_OK);
    EXPECT_EQ(q.put_maxt(kp::numerion::plots::kTenPi), S_OK);
    EXPECT_EQ(q.put_ty(QStringLiteral("4*sin(t)")), E_FAIL);
    EXPECT_EQ(q.put_ty(QStringLiteral("t")), S_OK);
}

TEST(PlotSetters, CaptionsAndNames) {
    auto f = CKpMathToolCoordinateFunct::create();
    auto t = CKpMathToolCoordinateParam::create();
    QString s;
    EXPECT_EQ(f->GetPropertyDisplayName(5203, &s), S_OK);
    EXPECT_EQ(s, "y = f(x) function");
    EXPECT_EQ(f->GetPropertyDisplayName(5209, &s), E_FAIL);
    // Property ids are numbered per class: 5205 is the colour of the function plot but the minimum
    // of t here. An id must not be carried over from one plot kind to another.
    EXPECT_EQ(t->GetPropertyDisplayName(5210, &s), S_OK);
    EXPECT_EQ(s, "Step size");
    EXPECT_EQ(t->GetPropertyDisplayName(5205, &s), S_OK);
    EXPECT_EQ(s, "Minimum value of t (radian)");
    static_cast<IKpPrimitiveItem*>(t.get())->get_Name(&s);
    EXPECT_EQ(s, "Coordinates: parametric equation");
    // Only properties whose value is an object can be created this way: the expression 5203 fails,
    // the colour 5205 succeeds. The caller owns the returned reference and has to release it.
    IUnknown* value = nullptr;
    EXPECT_EQ(f->CreatePropertyValue(5203, &value), E_FAIL);
    EXPECT_EQ(f->CreatePropertyValue(5205, &value), S_OK);
    ASSERT_TRUE(value);
    value->Release();
    // The registered kinds, by type name.
    for (const char* type : {"KpMathToolCoordinateFunct", "KpMathToolCoordinatePolar", "KpMathToolCoordinateParam"})
        EXPECT_TRUE(kp::numerion::IsMathClassRegistered(QString::fromLatin1(type))) << type;
}

// --- handles ---------------------------------------------------------------------------------

TEST(PlotHandles, SizesScaleAndTheClamp) {
    auto f = CKpMathToolCoordinateFunct::create();
    // The limit on the scale depends on the half width, so this is set before the handle moves. x
    // / 2 would be 150 but is held to 37.5 here, while the same drag at half width 20 below gives
    // the full 150.
    f->m_halfWidth = 100;
    f->setControlEvent(2, 300, 0);
    EXPECT_FLOAT_EQ(f->m_scale, 37.5f);
    f->m_halfWidth = 20;
    f->setControlEvent(2, 300, 0);
    EXPECT_FLOAT_EQ(f->m_scale, 150.0f); // not clamped at half width 20
    // x / 2 of 0 keeps the previous scale.
    f->setControlEvent(2, 1, 0);
    EXPECT_FLOAT_EQ(f->m_scale, 150.0f);
    f->setControlEvent(2, -1, 0);
    EXPECT_FLOAT_EQ(f->m_scale, 150.0f);
    // The function plot takes a negative mark, the others do not.
    f->setControlEvent(2, -10, 0);
    // -10 / 2 = -5 is kept by the function plot, while the polar plot ignores the same move and
    // stays at 15.
    EXPECT_FLOAT_EQ(f->m_scale, -5.0f);
    auto p = CKpMathToolCoordinatePolar::create();
    p->setControlEvent(2, -10, 0);
    EXPECT_FLOAT_EQ(p->m_scale, 15.0f);

    // A half width of 2 is ignored and 3 is accepted, so 3 is the smallest size the handle can
    // set.
    f->setControlEvent(0, 2, 0);
    EXPECT_EQ(f->m_halfWidth, 20);
    f->setControlEvent(0, 3, 0);
    EXPECT_EQ(f->m_halfWidth, 3);
    // The height handle sits above the centre and screen y grows downward, so -80 means a half
    // height of 80. -2 is too small and leaves the 150.
    f->setControlEvent(1, 0, -2);
    EXPECT_EQ(f->m_halfHeight, 150);
    f->setControlEvent(1, 0, -80);
    EXPECT_EQ(f->m_halfHeight, 80);
    // Moved, then the control points follow the centre.
    f->setControlEvent(-1, 200, 100);
    f->setControlEvent(-2, 0, 0);
    // The centre is (200, 100). Handle 0 is at 200 + 3 = 203, handle 1 at 100 - 80 = 20, and
    // handle 2 at 200 + 2 * (-5) = 190, the inverse of the x / 2 used when it is dragged.
    EXPECT_EQ(f->m_controlX[0], 203);
    EXPECT_EQ(f->m_controlY[1], 20);
    EXPECT_EQ(f->m_controlX[2], 190);
    int32_t x = 0, y = 0;
    f->getControlEvent(-1, &x, &y);
    EXPECT_EQ(QPoint(x, y), QPoint(200, 100));
    // Relative to the centre, wherever it stands.
    f->setControlEvent(0, 60, 0);
    EXPECT_EQ(f->m_halfWidth, 60);
    // The axes' extent (and the tick labels' beside and below them).
    const KpArtRect r = f->getMinRect();
    // The rectangle is relative to the centre, which stands at x = 200 here. The arrow tip reaches
    // one pixel past the half width of 60, hence -61; the further 8 leave room for labels.
    EXPECT_LE(r.left, -61);
    EXPECT_GE(r.left, -61 - 8);
    EXPECT_GE(r.bottom, 80);
    EXPECT_LE(r.bottom, 80 + 10);
}

// --- storage ---------------------------------------------------------------------------------

TEST(PlotStorage, AllDefaultElementsRoundTrip) {
    auto f = CKpMathToolCoordinateFunct::create();
    f->m_netId = 4242;
    const QString xml = write(*f);
    // The attributes in the order of the item.
    const QStringList order = {"ArtObj_MathStrech", "ArtObj_Mw", "ArtObj_Mh", "ArtObj_Fx", "ArtObj_Type"};
    // Each position must be greater than the one before. A missing attribute gives -1 and fails
    // the same check, so this tests presence as well as order.
    qsizetype at = 0;
    for (const QString& name : order) {
        const qsizetype next = xml.indexOf(name + "=");
        EXPECT_GT(next, at) << name.toStdString() << " " << xml.toStdString();
        at = next;
    }
    EXPECT_TRUE(xml.contains("<ArtObj_Color")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("ArtObj_ShowRad")); // false is the default
    auto back = CKpMathToolCoordinateFunct::create();
    read(*back, xml);
    EXPECT_EQ(write(*back).toStdString(), xml.toStdString());

    // Half width and height at their defaults (-1) are left out and read back.
    auto g = CKpMathToolCoordinateFunct::create();
    // These are the values an absent attribute stands for, not those of a new item, which starts
    // with 150, 150 and scale 15. The reader must therefore overwrite its fields when an attribute
    // is missing.
    g->m_halfWidth = g->m_halfHeight = -1;
    g->m_lineWidth = -1;
    g->m_kind = -1;
    g->m_scale = 1.0f;
    g->m_expression.clear();
    g->m_netId = 4243;
    // The fields were written directly, past the setters, so the control points and bounds are
    // brought up to date by hand before saving.
    g->setControlEvent(-2, 0, 0);
    g->UpdateBoundPoints();
    const QString bare = write(*g);
    EXPECT_FALSE(bare.contains("ArtObj_Mw")) << bare.toStdString();
    EXPECT_FALSE(bare.contains("ArtObj_Fx"));
    auto h = CKpMathToolCoordinateFunct::create();
    read(*h, bare);
    EXPECT_EQ(h->m_halfWidth, -1);
    EXPECT_EQ(h->m_halfHeight, -1);
    EXPECT_EQ(h->m_expression, QString());
    EXPECT_EQ(write(*h).toStdString(), bare.toStdString());

    for (auto polarXml : {write(*CKpMathToolCoordinatePolar::create()), write(*CKpMathToolCoordinateParam::create())}) {
        EXPECT_TRUE(polarXml.contains("ArtObj_Du=\"720\"") || polarXml.contains("ArtObj_MaxT")) << polarXml.toStdString();
    }
}

TEST(PlotStorage, ChangedValuesRoundTripPerClass) {
    auto f = CKpMathToolCoordinateFunct::create();
    f->put_fx(QStringLiteral("tg(x)"));
    f->put_StepUnit(2);
    f->put_ShowRad(VARIANT_TRUE);
    f->setControlEvent(2, 60, 0);
    f->put_hideframe(VARIANT_TRUE);
    auto f2 = CKpMathToolCoordinateFunct::create();
    read(*f2, write(*f));
    EXPECT_EQ(f2->m_expression, "tg(x)");
    EXPECT_TRUE(f2->m_radian);
    EXPECT_DOUBLE_EQ(f2->m_storedStep, 2.0);
    // The tick distance follows from the radian flag when read, while the step of 2 survives
    // separately for when the mode is switched off.
    EXPECT_DOUBLE_EQ(f2->m_xStep, kp::numerion::plots::kHalfPi);
    EXPECT_FLOAT_EQ(f2->m_scale, 30.0f); // the read scale is kept in radian mode
    EXPECT_TRUE(f2->m_hideAxes);
    EXPECT_TRUE(f2->m_changed);

    auto t = CKpMathToolCoordinateParam::create();
    t->put_tx(QStringLiteral("t*cos(t)"));
    // Each setter checks against the other end as it stands at that moment: -3 is below the
    // initial 2 pi, then 3 is above -3.
    t->put_mint(-3.0);
    t->put_maxt(3.0);
    auto t2 = CKpMathToolCoordinateParam::create();
    read(*t2, write(*t));
    EXPECT_EQ(t2->m_xExpression, "t*cos(t)");
    EXPECT_DOUBLE_EQ(t2->m_minT, -3.0);
    EXPECT_DOUBLE_EQ(t2->m_maxT, 3.0);
}

// Each unusable value falls back by itself: in the third case the scale NaN becomes 15 while the
// step of 3 beside it is still taken.
TEST(PlotStorage, UnsoundStoredValuesReadAsTheInitialOnes) {
    struct Case {
        const char* attrs;
        float scale;
        double step;
    } cases[] = {
        {"ArtObj_MathStrech=\"0\" ArtObj_ShowUnit=\"0\" ArtObj_ShowOldUnit=\"0\"", 15.0f, 1.0},
        {"ArtObj_MathStrech=\"-4\" ArtObj_ShowUnit=\"-2\" ArtObj_ShowOldUnit=\"-2\"", 15.0f, 1.0},
        {"ArtObj_MathStrech=\"NaN\" ArtObj_ShowOldUnit=\"3\"", 15.0f, 3.0},
        {"ArtObj_MathStrech=\"20\" ArtObj_ShowOldUnit=\"2\"", 20.0f, 2.0},
    };
    for (const Case& c : cases) {
        auto f = CKpMathToolCoordinateFunct::create();
        read(*f, QStringLiteral("<KpMathToolCoordinateFunct %1/>").arg(QLatin1String(c.attrs)));
        EXPECT_FLOAT_EQ(f->m_scale, c.scale) << c.attrs;
        EXPECT_DOUBLE_EQ(f->m_xStep, c.step) << c.attrs;
        // The check has to come first: it takes the copies of the properties that the rebuild then
        // works from.
        f->IsGeometryChanged();
        f->UpdateFillRegions();
        // At most one tick per pixel across the default half width of 150, with one more for the
        // centre.
        EXPECT_LE(f->m_xLabels.size(), 2u * 150u + 1u) << c.attrs;
    }
    // Ranges outside their bounds keep the current ones.
    auto p = CKpMathToolCoordinatePolar::create();
    read(*p, QStringLiteral("<KpMathToolCoordinatePolar ArtObj_Du=\"1e9\" ArtObj_ShowUnit=\"0\"/>"));
    EXPECT_DOUBLE_EQ(p->m_degrees, 720.0);
    EXPECT_DOUBLE_EQ(p->m_xStep, 1.0);
    auto t = CKpMathToolCoordinateParam::create();
    // The two ends are judged as a pair. A minimum of 5 would fit under the initial maximum of 2
    // pi, but with the stored maximum of 1 the range is reversed, so both keep their initial
    // values.
    read(*t, QStringLiteral("<KpMathToolCoordinateParam ArtObj_MinT=\"5\" ArtObj_MaxT=\"1\"/>"));
    EXPECT_DOUBLE_EQ(t->m_minT, 0.0);
    EXPECT_DOUBLE_EQ(t->m_maxT, kp::numerion::plots::kTwoPi);
    // A huge half width from a document rebuilds with bounded tick counts.
    auto big = CKpMathToolCoordinateFunct::create();
    read(*big, QStringLiteral("<KpMathToolCoordinateFunct ArtObj_Mw=\"2147483647\" ArtObj_Mh=\"2147483647\"/>"));
    // The stored size is kept as read; only the number of ticks built from it is limited.
    EXPECT_EQ(big->m_halfWidth, INT32_MAX);
    big->IsGeometryChanged();
    big->UpdateFillRegions();
    EXPECT_LE(big->m_xLabels.size(), size_t(2 * kp::numerion::plots::kMaxTicksPerSide + 1));
    EXPECT_GE(big->getMinRect().right, INT32_MAX - 1); // line width -1 when not stored; the names beyond
}

TEST(PlotStorage, ArchivedRecordsWithAndWithoutTheMarker) {
    {
        ArchiveBytes a;
        // The marker -2000 announces that a scale follows. After it come the half sizes, the
        // expression, the kind, the hidden axes flag, the line width and the colour. The test
        // values differ from one another, so swapped fields would be noticed.
        a.ar.writeI32(-2000);
        a.floatBits(25.0f);
        a.ar.writeI32(120);
        a.ar.writeI32(90);
        a.wide("x^(2)");
        a.ar.writeI32(7);
        a.ar.writeI32(1);
        a.ar.writeI32(3);
        a.color(10, 20, 30);
        auto f = CKpMathToolCoordinateFunct::create();
        read(*f, a.element("KpMathToolCoordinateFunct"));
        EXPECT_FLOAT_EQ(f->m_scale, 25.0f);
        EXPECT_EQ(f->m_halfWidth, 120);
        EXPECT_EQ(f->m_halfHeight, 90);
        EXPECT_EQ(f->m_expression, "x^(2)");
        EXPECT_EQ(f->m_kind, 7);
        EXPECT_TRUE(f->m_hideAxes);
        EXPECT_EQ(f->m_lineWidth, 3);
        EXPECT_EQ(f->m_curveColor->getg(), 20);
        EXPECT_EQ(QPoint(f->centreX(), f->centreY()), QPoint(40, 30));
    }
    {
        // Without the marker the first field is the half width; the scale stays.
        ArchiveBytes a;
        a.ar.writeI32(80);
        a.ar.writeI32(60);
        a.wide("r");
        a.ar.writeI32(1);
        a.ar.writeI32(0);
        // In the polar record the angle range, a double, stands between the integer fields and the
        // line width, so the three plot kinds cannot share one reading order.
        a.ar.writeDouble(360.0);
        a.ar.writeI32(2);
        a.color(255, 0, 0);
        auto p = CKpMathToolCoordinatePolar::create();
        read(*p, a.element("KpMathToolCoordinatePolar"));
        EXPECT_FLOAT_EQ(p->m_scale, 15.0f);
        EXPECT_EQ(p->m_halfWidth, 80);
        EXPECT_EQ(p->m_halfHeight, 60);
        EXPECT_EQ(p->m_expression, "r");
        EXPECT_DOUBLE_EQ(p->m_degrees, 360.0);
        EXPECT_EQ(p->m_lineWidth, 2);
    }
    {
        ArchiveBytes a;
        a.ar.writeI32(-2000);
        a.floatBits(10.0f);
        a.ar.writeI32(100);
        a.ar.writeI32(100);
        // This record has two expressions, x before y, and after its integers the two ends of t as
        // doubles, minimum first.
        a.wide("cos(t)");
        a.wide("sin(t)");
        a.ar.writeI32(1);
        a.ar.writeI32(0);
        a.ar.writeI32(1);
        a.ar.writeDouble(-1.0);
        a.ar.writeDouble(2.0);
        a.color(0, 0, 0);
        auto t = CKpMathToolCoordinateParam::create();
        read(*t, a.element("KpMathToolCoordinateParam"));
        EXPECT_EQ(t->m_xExpression, "cos(t)");
        EXPECT_EQ(t->m_yExpression, "sin(t)");
        EXPECT_DOUBLE_EQ(t->m_minT, -1.0);
        EXPECT_DOUBLE_EQ(t->m_maxT, 2.0);
        EXPECT_FLOAT_EQ(t->m_scale, 10.0f);
    }
}

TEST(PlotStorage, DamagedArchivesLeaveTheDefaults) {
    // Cut short, and a string claiming a huge length.
    ArchiveBytes cut;
    cut.ar.writeI32(-2000);
    cut.floatBits(25.0f);
    cut.ar.writeI32(120);
    ArchiveBytes huge;
    huge.ar.writeI32(-2000);
    huge.floatBits(25.0f);
    huge.ar.writeI32(120);
    huge.ar.writeI32(90);
    // Steps through the length forms to the longest one: the byte 0xFF, the 16-bit 0xFFFF, then a
    // 32-bit count of 2147483647 units with no text behind it.
    huge.ar.writeU8(0xFF);
    huge.ar.writeU16(0xFFFE);
    huge.ar.writeU8(0xFF);
    huge.ar.writeU16(0xFFFF);
    huge.ar.writeU32(0x7FFFFFFF);
    // Such an element reads as a current one carrying nothing: the attribute defaults.
    for (const ArchiveBytes* a : {&cut, &huge}) {
        auto f = CKpMathToolCoordinateFunct::create();
        read(*f, a->element("KpMathToolCoordinateFunct"));
        // Reading is all or nothing. The scale 25, the half width 120 and the centre (40, 30) were
        // intact before the damage, yet none of them reaches the item.
        EXPECT_FLOAT_EQ(f->m_scale, 1.0f);
        EXPECT_EQ(f->m_halfWidth, -1);
        EXPECT_EQ(f->m_expression, QString());
        EXPECT_EQ(QPoint(f->centreX(), f->centreY()), QPoint(0, 0));
    }
    // The item's own archive reads back into another.
    auto f = CKpMathToolCoordinateFunct::create();
    f->put_fx(QStringLiteral("ln(x)"));
    QByteArray bytes;
    {
        // The placement is written before the plot's own record, the order the reader expects. The
        // block ends the archive before its bytes are used.
        KpArchive ar(&bytes);
        f->serializeClass(ar);
        f->serialize(ar);
    }
    auto g = CKpMathToolCoordinateFunct::create();
    EXPECT_TRUE(kp::numerion::ReadArtArchive(*g, bytes));
    EXPECT_EQ(g->m_expression, "ln(x)");
}

TEST(PlotStorage, SimpleFunctionShapesOpenAsFunctionPlots) {
    // Bound lists four corners as x, y pairs. They span x 100 to 300 and y 100 to 200, which gives
    // the centre (200, 150) and, for this shape, half sizes of 100 and 50.
    const QString shape = QStringLiteral("<KpSimpleFunctionTan Bound=\"300,200,300,100,100,100,100,200\"/>");
    auto f = CKpMathToolCoordinateFunct::create();
    read(*f, shape, 1);
    EXPECT_EQ(f->m_expression, "tg(x)");
    EXPECT_EQ(QPoint(f->centreX(), f->centreY()), QPoint(200, 150));
    EXPECT_EQ(f->m_halfWidth, 100);
    EXPECT_EQ(f->m_halfHeight, 50);
    // Without bit 0 only the shared attributes are read.
    auto g = CKpMathToolCoordinateFunct::create();
    read(*g, shape, 2);
    EXPECT_EQ(g->m_expression, "3*sin(x/3)");
    // Other names: half height a quarter for sine, the initial text for unknown ones.
    auto s = CKpMathToolCoordinateFunct::create();
    read(*s, QStringLiteral("<KpSimpleFunctionSin Bound=\"300,200,300,100,100,100,100,200\"/>"), 1);
    EXPECT_EQ(s->m_expression, "sin(x)");
    // A quarter of the 100 pixel height, where the tangent above takes half of it.
    EXPECT_EQ(s->m_halfHeight, 25);
    auto u = CKpMathToolCoordinateFunct::create();
    read(*u, QStringLiteral("<KpSimpleFunctionOther Bound=\"300,200,300,100,100,100,100,200\"/>"), 1);
    EXPECT_EQ(u->m_expression, "3*sin(x/3)");
}

TEST(PlotItems, CloneKeepsTheXml) {
    auto f = CKpMathToolCoordinateFunct::create();
    f->put_fx(QStringLiteral("x"));
    IKpPrimitiveItem* copy = nullptr;
    EXPECT_EQ(f->Clone(5, 5, nullptr), E_FAIL);
    ASSERT_EQ(f->Clone(10, 20, &copy), S_OK);
    ASSERT_TRUE(copy);
    void* object = nullptr;
    // Gives the implementing object behind the interface, so its fields can be checked. It is used
    // only until the Release() below, which gives back the reference from Clone.
    copy->GetCOMObj(&object);
    auto* c = static_cast<CKpMathToolCoordinateFunct*>(object);
    EXPECT_EQ(c->m_expression, "x");
    EXPECT_DOUBLE_EQ(c->m_matrix.dx(), 10.0);
    copy->Release();
}

// --- painting --------------------------------------------------------------------------------

TEST(PlotItems, PaintsAxesLabelsAndCurve) {
    ensureApp();
    QImage image(400, 400, QImage::Format_ARGB32);
    // Each call starts from a white image, so the counts belong to one item. The painter is local
    // and has finished before any pixel is read.
    auto paint = [&](IKpPrimitiveItem* item) {
        image.fill(Qt::white);
        QPainter painter(&image);
        item->PerformItemPaint(&painter, 0, 0, 400, 400);
    };
    auto count = [&](auto pred) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += pred(QColor(image.pixel(x, y)));
        return n;
    };
    // Thin antialiased lines: tinted pixels count.
    auto blue = [](const QColor& c) { return c.blue() > 200 && c.blue() - c.red() > 40 && c.red() == c.green(); };
    // Grey to black pixels: channels close together and clearly darker than white. This picks out
    // the axes and labels and passes over the coloured curve.
    auto dark = [](const QColor& c) {
        return c.red() < 200 && std::abs(c.red() - c.blue()) < 20 && std::abs(c.red() - c.green()) < 20;
    };
    // Looks at a 5 by 5 block, which allows for rounding and line width. The point must lie at
    // least 2 pixels inside the image.
    auto near = [&](int x, int y, auto pred) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (pred(QColor(image.pixel(x + dx, y + dy)))) return true;
        return false;
    };

    auto f = CKpMathToolCoordinateFunct::create();
    f->setControlEvent(-1, 200, 200);
    paint(f.get());
    const int blueCurve = count(blue), axes = count(dark);
    EXPECT_GT(blueCurve, 100);
    EXPECT_GT(axes, 300);
    EXPECT_FALSE(f->m_xLabels.empty());
    // The sine is drawn near (200 + 15 * 3 * pi / 2, 200 - 3 * 15): above the axis.
    EXPECT_TRUE(near(200 + 71, 200 - 45, blue));
    // The mirrored point below the axis must be empty, which would catch a curve drawn with y
    // upside down.
    EXPECT_FALSE(near(200 + 71, 200 + 45, blue));
    image.save(kptest::testOutputFile(QStringLiteral("plot_function.png")));

    // Hidden axes: only the curve.
    f->put_hideframe(VARIANT_TRUE);
    paint(f.get());
    EXPECT_LT(count(dark), axes / 4);
    EXPECT_GT(count(blue), blueCurve / 2);

    auto p = CKpMathToolCoordinatePolar::create();
    p->setControlEvent(-1, 200, 200);
    paint(p.get());
    EXPECT_GT(count([](const QColor& c) { return c.red() > 200 && c.red() - c.green() > 40 && c.green() == c.blue(); }), 100);
    auto t = CKpMathToolCoordinateParam::create();
    t->setControlEvent(-1, 200, 200);
    paint(t.get());
    // Equal red and blue with less green: the parametric curve is magenta, where the polar one
    // above is red.
    EXPECT_GT(count([](const QColor& c) { return c.red() > 200 && c.red() == c.blue() && c.red() - c.green() > 40; }), 100);
    image.save(kptest::testOutputFile(QStringLiteral("plot_parametric.png")));
}

// The bounds of a plot hold everything it paints (a partial repaint of its
// bounds clips nothing): the axes' arrows, the tick labels below and beside
// the axes and the axis names, for each kind, default and resized.
TEST(PlotItems, TheBoundsHoldEverythingThePlotPaints) {
    ensureApp();
    auto check = [](IKpPrimitiveItem* item, const char* what) {
        SCOPED_TRACE(what);
        QImage image(600, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            item->PerformItemPaint(&painter, 0, 0, 600, 600);
        }
        // Grows to the smallest rectangle around every pixel that is not pure white, so even the
        // faintest antialiased edge counts as painted.
        QRect painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) painted |= QRect(x, y, 1, 1);
        ASSERT_FALSE(painted.isEmpty());
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        const QRectF bounds(x, y, w, h);
        EXPECT_LE(bounds.left(), painted.left()) << "painted from column " << painted.left();
        EXPECT_LE(bounds.top(), painted.top()) << "painted from row " << painted.top();
        // QRect::right() is the last column inside, while the edge of a QRectF lies after it: a
        // pixel in column 449 needs bounds reaching 450. The same holds for the bottom.
        EXPECT_GE(bounds.right(), painted.right() + 1) << "painted to column " << painted.right();
        EXPECT_GE(bounds.bottom(), painted.bottom() + 1) << "painted to row " << painted.bottom();
    };
    // Moves the plot to the middle of the 600 pixel image. At the origin three quarters of it
    // would fall outside, and paint beyond the bounds there would go unseen.
    auto place = [](IKpPrimitiveItem* item) { kp::query<IKpTransform>(item)->Translate(300, 300, 0); };
    auto f = CKpMathToolCoordinateFunct::create();
    place(f.get());
    check(f.get(), "function");
    f->put_width(97);
    f->put_heigh(121);
    check(f.get(), "function resized");
    auto p = CKpMathToolCoordinatePolar::create();
    place(p.get());
    check(p.get(), "polar");
    auto t = CKpMathToolCoordinateParam::create();
    place(t.get());
    check(t.get(), "parametric");
}
