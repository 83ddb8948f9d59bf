// A dual-interface object of a dozen properties with the browsing
// interfaces, whose answers a test sets, for the property grid's tests.
#pragma once

#include "interfaces/IKpValueTypes.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <QHash>
#include <QImage>
#include <cmath>
#include <functional>

namespace fake {

// `Other` has no entry among the predefined strings, whose cookies are 1 and 2. As it is also the
// starting shade, the object begins with a value that the list cannot name.
enum class Shade : int32_t { Light = 1, Dark = 2, Other = 3 };

// Holds only the properties reached through the interface itself. The others of the fake, such as
// Scale or Name, are plain methods of the class and are reached through its dispatch table.
struct IFakeProperties : IDispatch {
    virtual HRESULT get_RectLeft(float* v) = 0;
    virtual HRESULT put_RectLeft(float v) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* v) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL v) = 0;
    virtual HRESULT get_LockIn(VARIANT_BOOL* v) = 0;
    virtual HRESULT put_LockIn(VARIANT_BOOL v) = 0;
    virtual HRESULT get_InfiniteClone(VARIANT_BOOL* v) = 0;
    virtual HRESULT put_InfiniteClone(VARIANT_BOOL v) = 0;
    virtual HRESULT get_Width(KpVariant* v) = 0;
    virtual HRESULT put_Width(const KpVariant& v) = 0;
};

} // namespace fake
KP_DECLARE_IID(fake::IFakeProperties, "5A1E3C70-2B4D-4E8F-9A10-7C3B2D1E0F01")

namespace fake {

// DISPIDs of the fake's own properties.
enum : DISPID {
    Width = 5001,   // VT_R4, range 1..30
    Scale = 5002,   // VT_R8, range with step -1
    Count = 5003,   // VT_INT, range 0.5..9.7
    Name = 5004,    // VT_BSTR with a property page
    Folder = 5005,  // VT_BSTR, folder marker
    Dash = 5006,    // VT_INT, dash-style marker
    StartCap = 5007,
    Shading = 5008, // enumeration with predefined values
    Kind = 5009,    // enumeration without
    Position = 5010, // point value object
    Color = 5011,   // colour value object
    Ignored = 5012, // category 0
    Note = 2,       // text without a category
};

// A point whose getters can be made to fail. With failGet set they return E_FAIL and leave the
// caller's variable untouched, while the setters go on working.
class CPoint : public kp::ComObject<CPoint, IKpPoint> {
public:
    HRESULT get_X(float* v) override { return failGet ? E_FAIL : (*v = x, S_OK); }
    HRESULT put_X(float v) override { x = v; return S_OK; }
    HRESULT get_Y(float* v) override { return failGet ? E_FAIL : (*v = y, S_OK); }
    HRESULT put_Y(float v) override { y = v; return S_OK; }
    float x = 0, y = 0;
    bool failGet = false;
};

class CColor : public kp::ComObject<CColor, IKpColor> {
public:
    HRESULT get_Red(unsigned char* v) override { *v = r; return S_OK; }
    HRESULT put_Red(unsigned char v) override { r = v; return S_OK; }
    HRESULT get_Green(unsigned char* v) override { *v = g; return S_OK; }
    HRESULT put_Green(unsigned char v) override { g = v; return S_OK; }
    HRESULT get_Blue(unsigned char* v) override { *v = b; return S_OK; }
    HRESULT put_Blue(unsigned char v) override { b = v; return S_OK; }
    HRESULT get_Alpha(unsigned char* v) override { *v = a; return S_OK; }
    HRESULT put_Alpha(unsigned char v) override { a = v; return S_OK; }
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

// The page named for the Name property alone; see MapPropertyToPage.
inline constexpr CLSID kNamePage = kp::guid("5A1E3C70-2B4D-4E8F-9A10-7C3B2D1E0F02");

// Declared ahead because the base's template arguments name the class before it is defined.
class CFakeObject;
using FakeBase = kp::ComObject<CFakeObject, kp::DispatchImpl<CFakeObject, IFakeProperties>,
                               kp::Via<IDispatch, IFakeProperties>, kp::ConnectionPointContainerImpl>;

// The browsing facets come through the fallback, so a test can take them away.
class CFakeObject : public FakeBase,
                    public ICategorizeProperties,
                    public IPerPropertyBrowsing2 {
public:
    // Built once, on the first call, and shared by all objects of the class, so a test cannot vary
    // it per object. Each entry ties a DISPID and a name to a getter and a setter.
    static const kp::DispatchTable<CFakeObject>& dispatchTable() {
        static const auto table = [] {
            kp::DispatchTable<CFakeObject> t;
            using C = CFakeObject;
            t.property(4000, u"RectLeft", &C::get_RectLeft, &C::put_RectLeft).flags(FUNCFLAG_FHIDDEN);
            t.property(6000, u"Visible", &C::get_Visible, &C::put_Visible);
            t.property(6001, u"LockIn", &C::get_LockIn, &C::put_LockIn);
            t.property(6002, u"InfiniteClone", &C::get_InfiniteClone, &C::put_InfiniteClone);
            // The type is stated because the accessors deal in KpVariant, which does not tell what
            // it will hold.
            t.property(Width, u"Width", &C::get_Width, &C::put_Width, VT_R4);
            t.property(Scale, u"Scale", &C::get_Scale, &C::put_Scale);
            t.property(Count, u"Count", &C::get_Count, &C::put_Count, VT_INT);
            t.property(Name, u"Name", &C::get_Name, &C::put_Name);
            t.property(Folder, u"Folder", &C::get_Folder, &C::put_Folder)
                .help(QStringLiteral("225F7B7F-DF2E-4461-8EEF-D90000000006"));
            t.property(Dash, u"Dash", &C::get_Dash, &C::put_Dash, VT_INT)
                .help(QStringLiteral("225F7B7F-DF2E-4461-8EEF-D90000000008"));
            t.property(StartCap, u"StartCap", &C::get_StartCap, &C::put_StartCap, VT_INT)
                .help(QStringLiteral("225F7B7F-DF2E-4461-8EEF-D90000000009"));
            t.property(Shading, u"Shading", &C::get_Shading, &C::put_Shading);
            t.property(Kind, u"Kind", &C::get_Kind, &C::put_Kind);
            t.property(Position, u"Position", &C::get_Position, &C::put_Position);
            t.property(Color, u"Color", &C::get_Color, &C::put_Color);
            // Shares the accessors of Scale, so a write to Ignored changes `scale` and is recorded
            // under Scale's DISPID.
            t.property(Ignored, u"Ignored", &C::get_Scale, &C::put_Scale);
            t.property(Note, u"Note", &C::get_Note, &C::put_Note);
            return t;
        }();
        return table;
    }

    // --- which facets it offers
    bool offersBrowsing = true;
    // Read at each query, so a test can withdraw a facet at any time. Pointers handed out earlier
    // keep working.
    bool offersCategories = true;
    // One pointer serves both browsing interfaces, as the second extends the first. Success adds a
    // reference for the caller to release; a refusal leaves `out` as it was.
    HRESULT queryInterfaceFallback(const IID& iid, void** out) {
        if (offersCategories && iid == kp::iidOf<ICategorizeProperties>()) {
            *out = static_cast<ICategorizeProperties*>(this);
        } else if (offersBrowsing && (iid == kp::iidOf<IPerPropertyBrowsing2>() || iid == kp::iidOf<IPerPropertyBrowsing>())) {
            *out = static_cast<IPerPropertyBrowsing2*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // Each facet brings its own IUnknown methods. These three overrides send them all to the same
    // base, so the object has one reference count and one identity whichever interface is used.
    ULONG AddRef() override { return FakeBase::AddRef(); }
    ULONG Release() override { return FakeBase::Release(); }
    HRESULT QueryInterface(const IID& iid, void** out) override { return FakeBase::QueryInterface(iid, out); }

    // --- values
    HRESULT get_RectLeft(float* v) override { *v = 10; return S_OK; }
    // Accepts the value without keeping, recording or announcing it; the getter goes on answering
    // 10.
    HRESULT put_RectLeft(float) override { return S_OK; }
    HRESULT get_Visible(VARIANT_BOOL* v) override { *v = visible; return S_OK; }
    HRESULT put_Visible(VARIANT_BOOL v) override { return written(6000, KpVariant::fromBool(visible = v)); }
    HRESULT get_LockIn(VARIANT_BOOL* v) override { *v = VARIANT_FALSE; return S_OK; }
    // The write is recorded but not kept, so the getter still says false afterwards. InfiniteClone
    // behaves the same way.
    HRESULT put_LockIn(VARIANT_BOOL v) override { return written(6001, KpVariant::fromBool(v)); }
    HRESULT get_InfiniteClone(VARIANT_BOOL* v) override { *v = VARIANT_FALSE; return S_OK; }
    HRESULT put_InfiniteClone(VARIANT_BOOL v) override { return written(6002, KpVariant::fromBool(v)); }
    HRESULT get_Width(KpVariant* v) override { *v = KpVariant::fromR4(width); return S_OK; }
    // A value that cannot be read as a number sets the width to 0, yet the record keeps the
    // variant exactly as it was passed, so a test can check its type too.
    HRESULT put_Width(const KpVariant& v) override {
        width = float(v.toDouble().value_or(0));
        return written(Width, v);
    }
    HRESULT get_Scale(double* v) { *v = scale; return S_OK; }
    HRESULT put_Scale(double v) { scale = v; return written(Scale, KpVariant::fromR8(v)); }
    HRESULT get_Count(int32_t* v) { *v = count; return S_OK; }
    HRESULT put_Count(int32_t v) { count = v; return written(Count, KpVariant::fromI4(v)); }
    HRESULT get_Name(QString* v) { *v = name; return S_OK; }
    HRESULT put_Name(const QString& v) { name = v; return written(Name, KpVariant(v)); }
    HRESULT get_Note(QString* v) { *v = note; return S_OK; }
    HRESULT put_Note(const QString& v) { note = v; return written(Note, KpVariant(v)); }
    HRESULT get_Folder(QString* v) { *v = folder; return S_OK; }
    HRESULT put_Folder(const QString& v) { folder = v; return written(Folder, KpVariant(v)); }
    HRESULT get_Dash(int32_t* v) { *v = dash; return S_OK; }
    HRESULT put_Dash(int32_t v) { dash = v; return written(Dash, KpVariant::fromI4(v)); }
    HRESULT get_StartCap(int32_t* v) { *v = startCap; return S_OK; }
    HRESULT put_StartCap(int32_t v) { startCap = v; return written(StartCap, KpVariant::fromI4(v)); }
    HRESULT get_Shading(Shade* v) { *v = shade; return S_OK; }
    HRESULT put_Shading(Shade v) { shade = v; return written(Shading, KpVariant::fromI4(int32_t(v))); }
    HRESULT get_Kind(Shade* v) { *v = Shade::Light; return S_OK; }
    HRESULT put_Kind(Shade) { return S_OK; }
    // Makes a new point at each call and hands its reference to the caller. Changing that point
    // does not move the object until it is given back through put_Position.
    HRESULT get_Position(IKpPoint** v) {
        auto p = CPoint::create();
        p->x = positionX;
        p->y = positionY;
        *v = p.detach();
        return S_OK;
    }
    HRESULT put_Position(IKpPoint* v) {
        if (!v) return E_POINTER;
        // The results are not looked at: a point that refuses to answer leaves the stored position
        // unchanged, and the write is recorded all the same.
        v->get_X(&positionX);
        v->get_Y(&positionY);
        return written(Position, KpVariant(static_cast<IUnknown*>(v)));
    }
    // Only the alpha is taken from the object's state; red, green and blue are always 10, 20 and
    // 30.
    HRESULT get_Color(IKpColor** v) {
        auto c = CColor::create();
        c->r = 10, c->g = 20, c->b = 30, c->a = alpha;
        *v = c.detach();
        return S_OK;
    }
    HRESULT put_Color(IKpColor* v) {
        if (!v) return E_POINTER;
        v->get_Alpha(&alpha);
        // Kept for a test to look at; get_Color does not use it.
        v->get_Red(&red);
        return written(Color, KpVariant(static_cast<IUnknown*>(v)));
    }

    // Every put lands here: it is recorded, the object tells its sinks (as
    // items do, from inside the put) and the test's hook runs.
    HRESULT written(DISPID id, const KpVariant& value) {
        // Recorded before anyone is told, and the setters that keep a value have stored it by now.
        // A sink or hook that reads the object back therefore sees the new value and the new entry
        // in `writes`.
        writes.append({id, value});
        propertyNotify.changed(id);
        if (duringPut) duringPut(id);
        return S_OK;
    }

    // --- categories
    QHash<DISPID, PROPCAT> categories{{6000, -6}, {6001, -6}, {6002, -6}, {Ignored, 0}};
    // A DISPID not in the table falls into category -5: Width gives -5, Visible -6 and Ignored 0.
    // Note fails instead, without touching the caller's variable.
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override {
        if (dispid == Note) return E_FAIL;
        *category = categories.value(dispid, -5);
        return S_OK;
    }
    HRESULT GetCategoryName(PROPCAT category, LCID, QString* name) override {
        *name = QStringLiteral("Own %1").arg(category);
        return S_OK;
    }

    // --- browsing
    HRESULT GetDisplayString(DISPID, QString*) override { return E_NOTIMPL; }
    // The page is written even on failure, as GUID_NULL, so the caller never sees an old value.
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override {
        *page = dispid == Name ? kNamePage : GUID_NULL;
        return dispid == Name ? S_OK : E_FAIL;
    }
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return E_NOTIMPL; }
    // The cookie is the value itself: 2 gives the integer 2, which is Shade::Dark. The cookies
    // handed out with the strings must therefore stay equal to the enumeration's numbers.
    HRESULT GetPredefinedValue(DISPID dispid, DWORD cookie, KpVariant* value) override {
        if (dispid != Shading || failPredefinedValue) return E_FAIL;
        *value = KpVariant::fromI4(int32_t(cookie));
        return S_OK;
    }
    // Counts its calls in `rebuilds`, so a test can tell how often it was called, and keeps the
    // last locale.
    HRESULT SetLocaleID(LCID lcid) override {
        ++rebuilds;
        locale = lcid;
        return S_OK;
    }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override {
        if (dispid >= 6000 && dispid <= 6002) return E_FAIL; // the built-in captions
        // With longName set, the caption is 1 << 20 = 1048576 characters long.
        if (dispid == Width && longName) {
            *name = QString(1 << 20, QLatin1Char('w'));
            return S_OK;
        }
        *name = QStringLiteral("P%1").arg(dispid);
        return S_OK;
    }
    // Names and cookies are paired by position, Light with 1 and Dark with 2. The cookies are
    // fixed, so a test that changes the number of names upsets the pairing.
    HRESULT GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                          QList<intptr_t>* icons) override {
        if (dispid != Shading) return E_NOTIMPL;
        strings->elems = shadingNames;
        cookies->elems = {1, 2};
        if (icons) {
            icons->clear();
            // The icons are passed as addresses of the images in shadingIcons. The object keeps
            // them, so the numbers are good only while it lives and the list is not changed. A
            // caller may pass null for no icons.
            for (QImage& i : shadingIcons) icons->append(reinterpret_cast<intptr_t>(&i));
        }
        return S_OK;
    }
    // The step of -1 for Scale and the fractional bounds of Count are edge cases for the grid:
    // between 0.5 and 9.7 the whole numbers are 1 to 9. Other DISPIDs fail and leave the three
    // variables unset.
    HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) override {
        switch (dispid) {
        case Width: *minimum = widthMinimum, *maximum = 30, *step = 1; return S_OK;
        case Scale: *minimum = 0, *maximum = 5, *step = -1; return S_OK;
        case Count: *minimum = 0.5, *maximum = 9.7, *step = 1; return S_OK;
        default: return E_FAIL;
        }
    }
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override {
        *value = nullptr;
        if (failCreate) return E_FAIL;
        // Counts every attempt that gets past failCreate, including one for a property that has no
        // value object and fails below.
        ++created;
        if (dispid == Position) *value = static_cast<IKpPoint*>(CPoint::create().detach());
        else if (dispid == Color) *value = static_cast<IKpColor*>(CColor::create().detach());
        else return E_FAIL;
        return S_OK;
    }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }

    kp::PropertyNotifyConnectionPoint propertyNotify{this};

    VARIANT_BOOL visible = VARIANT_TRUE;
    float width = 5;
    double widthMinimum = 1;
    double scale = 1.5;
    int32_t count = 3;
    QString name = QStringLiteral("Board");
    QString folder = QStringLiteral("/tmp");
    QString note = QStringLiteral("Chalk board");
    int32_t dash = 2;
    int32_t startCap = 17;
    Shade shade = Shade::Other;
    // Fractions on both sides of zero tell rounding from truncation: 2.7 gives 3 or 2, and -1.9
    // gives -2 or -1.
    float positionX = 2.7f, positionY = -1.9f;
    unsigned char alpha = 128, red = 0;
    QStringList shadingNames{QStringLiteral("Light"), QStringLiteral("Dark")};
    QList<QImage> shadingIcons{QImage(8, 8, QImage::Format_ARGB32), QImage(8, 8, QImage::Format_ARGB32)};
    bool failPredefinedValue = false, failCreate = false, longName = false;
    int rebuilds = 0, created = 0;
    LCID locale = 0;
    // Every recorded put in order, repeats included, so a test can check how often a value was
    // written as well as what it was.
    QList<QPair<DISPID, KpVariant>> writes;
    // Runs inside the put, after the sinks have been told and before the setter returns. It may be
    // left empty.
    std::function<void(DISPID)> duringPut;
};

} // namespace fake
