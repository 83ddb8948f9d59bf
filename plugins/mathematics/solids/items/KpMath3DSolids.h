// The ten solids as maths items: cylinder, cone, frustum of a cone, pyramid,
// prism, cube, frustum of a prism, sphere, half sphere and the intersecting
// planes, each a class on the discipline item base over its solid's art
// object (KpSolidStraight.h, KpSolidRound.h).
//
// One property table per class (SolidClass::properties) drives the dual
// interface (IDispatch by DISPID), the writes and all property browsing.
// Every write follows the items' protocol: compare with the current value
// (equal: E_FAIL), let the property-notify sinks veto (OnRequestEdit),
// change, OnChanged, ItemChanged (not for colours), Refresh; frozen events
// skip the two sink calls. A value a handle rule would refuse is answered
// E_INVALIDARG before anything is sent, and the frustum's Scale takes 0.1 to
// 2.0 only.
#pragma once

#include "interfaces/KpPropertyBrowsing.h"
#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/solids/KpSolidCopy.h"
#include "plugins/mathematics/solids/KpSolidRound.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include <QPointF>
#include <QString>
#include <QStringView>
#include <QTransform>
#include <QVarLengthArray>

#include <cmath>
#include <span>
#include <string_view>
#include <utility>

namespace kp::solids {

enum class SolidValue { Int, Flag, Colour, Point, Ratio };
// How a write changes the item: the field itself, through a shape handle of
// the art object (its rule decides), or by copying into the value object.
enum class SolidWrite { Direct, Handle, Copy };

struct SolidProperty {
    DISPID dispid;
    const char16_t* name;
    SolidValue type;
    const char* caption;
    // Appended to the caption ("1", "2"), or null.
    const char* digit;
    SolidWrite write;
    // Hidden from the property grid.
    bool hidden;
    // Shown only with the extended-hatch option ("BO_MathMatics_ExtendHatch").
    bool extendHatch;
};

struct SolidClass {
    const char16_t* typeName;
    uint32_t toolId;
    int32_t handles;
    bool uniformScale;
    std::span<const SolidProperty> properties;
};

// The ten classes, in the order of the maths class table.
std::span<const SolidClass> SolidClasses();
// The class of a type name (exact case), or null.
const SolidClass* FindSolidClass(QStringView typeName);
const SolidProperty* FindSolidProperty(const SolidClass& c, DISPID dispid);
// The caption a property browser shows (with the appended digit).
QString SolidCaption(const SolidProperty& p);

// The extended-hatch switch, asked of the host application at every use:
// on when the option is configured and its value is not "0".
bool SolidExtendHatch();
// The property's category: minus the thousands of DISPIDs 1000 to 11999 (E_FAIL
// otherwise); a property shown only with the extended hatch gets category 0
// while the option is not configured or "0" (with no host or a failing query
// the normal category).
HRESULT SolidCategory(const SolidClass& c, DISPID dispid, PROPCAT* category);

// The line styles of linemode (5202): the stored texts the display string
// shows, the captions of the predefined entries with cookies 0 to 3, and a
// cookie's value.
QString LineModeText(int32_t mode);
HRESULT LineModeStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies);
HRESULT LineModeValue(DWORD cookie, KpVariant* value);
// A fresh colour or point value object for a colour or point property of
// the class (E_FAIL for any other).
HRESULT SolidValueObject(const SolidClass& c, DISPID dispid, IUnknown** value);

// The name string of a tool id in the current caption language.
QString SolidName(uint32_t toolId);

// --- stored form ---------------------------------------------------------------------------
// The members a solid's element stores, in writing order: the colour
// children (then the planes' three points), the integer attributes
// ("ArtObj_Width", "ArtObj_Mode", the fills, the dimensions, "ArtObj_Angle")
// and the frustum of a prism's ratio.
struct SolidStoredForm {
    struct Int {
        const char* name;
        int32_t* field;
    };
    struct Colour {
        const char* name;
        IColor* value;
    };
    struct Point {
        const char* name;
        IPoint* value;
    };
    QVarLengthArray<Colour, 6> colours;
    QVarLengthArray<Point, 3> points;
    QVarLengthArray<Int, 14> ints;
    double* ratio = nullptr;
};
// Writes the members after the discipline attributes: each integer with
// default -1 (a member of -1 is not written), the ratio with default 0.5.
void WriteSolidMembers(const kp::xml::Document& document, const kp::xml::Element& element, SaveFileOption option,
                       const SolidStoredForm& form);
// Reads them back: a missing child keeps its value, a missing integer
// attribute gives -1 and a missing ratio 0.5 (text that is no number: the
// same, with a log line).
void ReadSolidMembers(const kp::xml::Document& document, const kp::xml::Element& element, LoadFileOption option,
                      const SolidStoredForm& form);

// What an older document's solid element ("KpThreeDCylinder" ..
// "KpThreeDCrossPlanes") becomes: the reference point the solid moves to,
// the properties set (by automation name, in order; `afterRotation` after
// the rotation centre is set), the planes' points, and the rotation centre
// of the rows that name one. All points are mapped by the item matrix.
struct OlderSolidPlan {
    struct Put {
        const char16_t* property;
        int32_t value;
        bool afterRotation;
    };
    struct PointPut {
        const char16_t* property;
        QPointF value;
    };
    QPointF reference;
    QVarLengthArray<Put, 4> puts;
    QVarLengthArray<PointPut, 3> points;
    bool rotated = false;
    QPointF centre;
};
// The plan of an older element named `name`. False (a log line) for a name
// without a row and for point lists shorter than the row reads: the solid
// then keeps its creation members.
bool PlanOlderSolid(QStringView name, const kp::xml::Element& element, const QTransform& matrix, OlderSolidPlan* plan);
// The line mode an older element's dash style gives: 0 to 3 as they are,
// anything else 3.
int32_t OlderLineMode(int32_t dashStyle);

// The item class over solid art Solid<Base>. T names its type (kTypeName)
// and maps DISPIDs to its fields: IntField, FlagField, ColourField,
// PointField (null for a DISPID of another type) and HandleOf (the handle a
// handle write goes through, the point it is handed, and whether the rule
// takes the value).
template <class T, class I, template <class> class Solid>
class CKpMath3DSolidItem : public Solid<CDisciplineObject<T, I>> {
public:
    using Art = Solid<CDisciplineObject<T, I>>;
    struct HandleMove {
        int32_t handle = -1;
        int32_t x = 0, y = 0;
        bool taken = false;
    };

    CKpMath3DSolidItem() {
        this->m_typeName = QString::fromUtf16(T::kTypeName);
        this->m_name = SolidName(solidClass().toolId);
        this->InitArt();
        this->UpdateBoundPoints();
    }

    static const SolidClass& solidClass() { return *FindSolidClass(T::kTypeName); }

    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table = [] {
            kp::DispatchTable<T> t;
            T::AddItemProperties(t);
            addRows(t, std::make_integer_sequence<DISPID, 19>{});
            return t;
        }();
        return table;
    }

    // --- item -----------------------------------------------------------------------------
    bool ExtendHatchOn() override { return SolidExtendHatch(); }
    // A solid draws nothing but its regions and handles: the base's key
    // holds all its painting depends on.
    bool AddPaintKey(kp::numerion::PaintKey&) override { return true; }
    bool KeepsProportions() override { return solidClass().uniformScale; }
    HRESULT get_Name(QString* name) override {
        if (!name) return E_POINTER;
        this->m_name = SolidName(solidClass().toolId);
        *name = this->m_name;
        return S_OK;
    }
    HRESULT GetItemFlag(const QString&, ItemFlagType* flag) override {
        if (!solidClass().uniformScale) {
            if (flag) *flag = ItemFlagNormal;
            return S_FALSE;
        }
        if (!flag) return S_FALSE;
        *flag = ItemFlagUniformScale;
        return S_OK;
    }
    // Copies go through the item's stored text (KpSolidCopy.h).
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        return CloneSolid(self(), dx, dy, copy);
    }
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override {
        return MirrorSolid(self(), direction, xRef, yRef, copy);
    }

    // --- storage ------------------------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        Discipline::ItemToXmlElement(document, element, option);
        if (element.isNull()) return S_OK;
        WriteSolidMembers(document, element, option, self().StoredForm());
        return S_OK;
    }
    // The own element (the half sphere: any element) after the discipline
    // attributes, unless those restored the whole solid from its archive;
    // an older document's element through its row of conversions. The cube
    // reads the discipline attributes first, whatever the element.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        if (element.isNull()) return Discipline::ItemFromXmlElement(document, element, option);
        constexpr bool cube = std::u16string_view(T::kTypeName) == u"KpMath3DCube";
        constexpr bool anyName = std::u16string_view(T::kTypeName) == u"KpMath3DHalfSphere";
        if (cube && Discipline::ItemFromXmlElement(document, element, option) == S_FALSE) return S_OK;
        const bool own = anyName || element.tagName() == QStringView(T::kTypeName);
        if (own) {
            if (!cube && Discipline::ItemFromXmlElement(document, element, option) == S_FALSE) return S_OK;
            ReadSolidMembers(document, element, option, self().StoredForm());
        } else {
            readOlderElement(document, element, option);
        }
        this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
        this->UpdateBoundPoints();
        return S_OK;
    }

    // --- values by DISPID ------------------------------------------------------------------
    HRESULT GetInt(DISPID d, int32_t* v) {
        int32_t* f = self().IntField(d);
        if (!f) return DISP_E_MEMBERNOTFOUND;
        if (!v) return E_POINTER;
        *v = *f;
        return S_OK;
    }
    HRESULT PutInt(DISPID d, int32_t v) {
        int32_t* f = self().IntField(d);
        const SolidProperty* row = FindSolidProperty(solidClass(), d);
        if (!f || !row) return DISP_E_MEMBERNOTFOUND;
        if (*f == v) return E_FAIL;
        if (row->write == SolidWrite::Handle) {
            const HandleMove move = self().HandleOf(d, v);
            if (!move.taken) return E_INVALIDARG;
            return kp::numerion::NotifiedPut(self(), d, true, [&] {
                self().MoveHandle(move);
                this->UpdateBoundPoints();
                return S_OK;
            });
        }
        return kp::numerion::NotifiedPut(self(), d, true, [&] {
            *f = v;
            this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
            this->UpdateBoundPoints();
            return S_OK;
        });
    }
    HRESULT GetFlag(DISPID d, VARIANT_BOOL* v) {
        int32_t* f = self().FlagField(d);
        if (!f) return DISP_E_MEMBERNOTFOUND;
        if (!v) return E_POINTER;
        *v = *f ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PutFlag(DISPID d, VARIANT_BOOL v) {
        int32_t* f = self().FlagField(d);
        if (!f) return DISP_E_MEMBERNOTFOUND;
        // The member is compared as -1 or 0 with the value as given, so 1 on
        // a filled face passes (and stores 1 again) where -1 does not.
        if (VARIANT_BOOL(*f ? VARIANT_TRUE : VARIANT_FALSE) == v) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), d, true, [&] {
            *f = v ? 1 : 0;
            return S_OK;
        });
    }
    HRESULT GetColour(DISPID d, IKpColor** v) {
        IColor* c = self().ColourField(d);
        if (!c) return DISP_E_MEMBERNOTFOUND;
        return this->GetSharedColor(c, v);
    }
    HRESULT PutColour(DISPID d, IKpColor* v) {
        IColor* c = self().ColourField(d);
        if (!c) return DISP_E_MEMBERNOTFOUND;
        return this->PutSharedColor(d, c, v);
    }
    HRESULT GetPoint(DISPID d, IKpPoint** v) {
        IPoint* p = self().PointField(d);
        if (!p) return DISP_E_MEMBERNOTFOUND;
        if (!v) return E_POINTER;
        IUnknown* container = kp::numerion::ValueContainer(p);
        if (!container) return S_OK;
        return container->QueryInterface(kp::iidOf<IKpPoint>(), reinterpret_cast<void**>(v));
    }
    HRESULT PutPoint(DISPID d, IKpPoint* v) {
        IPoint* p = self().PointField(d);
        if (!p) return DISP_E_MEMBERNOTFOUND;
        return kp::numerion::NotifiedPut(self(), d, true, [&] {
            if (v) {
                float x = 0, y = 0;
                v->get_X(&x);
                v->get_Y(&y);
                p->setx(kp::art::truncToInt(x));
                p->sety(kp::art::truncToInt(y));
                this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
                this->UpdateBoundPoints();
            }
            return S_OK;
        });
    }
    HRESULT GetRatio(DISPID d, double* v) {
        double* f = self().RatioField(d);
        if (!f) return DISP_E_MEMBERNOTFOUND;
        if (!v) return E_POINTER;
        *v = *f;
        return S_OK;
    }
    HRESULT PutRatio(DISPID d, double v) {
        double* f = self().RatioField(d);
        if (!f) return DISP_E_MEMBERNOTFOUND;
        if (!std::isfinite(v) || v < 0.1 || v > 2.0) return E_INVALIDARG;
        if (*f == v) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), d, true, [&] {
            *f = v;
            this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
            this->UpdateBoundPoints();
            return S_OK;
        });
    }
    // Fields the class does not have.
    int32_t* IntField(DISPID) { return nullptr; }
    int32_t* FlagField(DISPID) { return nullptr; }
    IColor* ColourField(DISPID) { return nullptr; }
    IPoint* PointField(DISPID) { return nullptr; }
    double* RatioField(DISPID) { return nullptr; }
    HandleMove HandleOf(DISPID, int32_t) { return {}; }
    void MoveHandle(const HandleMove& m) { this->setControlEvent(m.handle, m.x, m.y); }

    // --- browsing ----------------------------------------------------------------------------
    HRESULT GetDisplayString(DISPID dispid, QString* text) override {
        if (!text) return E_POINTER;
        text->clear();
        int32_t mode = 0;
        if (dispid != 5202 || GetInt(dispid, &mode) != S_OK) return S_FALSE;
        *text = LineModeText(mode);
        return text->isEmpty() ? S_FALSE : S_OK;
    }
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override {
        if (!name) return E_POINTER;
        const SolidProperty* row = FindSolidProperty(solidClass(), dispid);
        if (!row) return E_FAIL;
        *name = SolidCaption(*row);
        return S_OK;
    }
    HRESULT GetPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) override {
        return LineModeStrings(dispid, strings, cookies);
    }
    HRESULT GetPredefinedValue(DISPID, DWORD cookie, KpVariant* value) override {
        return LineModeValue(cookie, value);
    }
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override {
        return SolidValueObject(solidClass(), dispid, value);
    }
    // Only the frustum of a prism has a range: its ratio, 0.1 to 2.0 by 0.1.
    HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) override {
        if (!minimum && !maximum && !step) return E_POINTER;
        if (!self().RatioField(5219)) return E_NOTIMPL;
        if (dispid != 5219) return E_FAIL;
        if (minimum) *minimum = 0.1;
        if (maximum) *maximum = 2.0;
        if (step) *step = 0.1f;
        return S_OK;
    }
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override {
        return SolidCategory(solidClass(), dispid, category);
    }

protected:
    using Discipline = CDisciplineObject<T, I>;
    T& self() { return *static_cast<T*>(this); }

    // An older document's element: the shared item attributes; with bit 0 of
    // the mode, the row's conversion (its points taken into the solid, so
    // the item matrix keeps only the rotation the element had) and the line
    // of its render property.
    void readOlderElement(const kp::xml::Document& document, const kp::xml::Element& element, LoadFileOption option) {
        this->LoadItemAttributes(document, element, option);
        if (!(int32_t(option) & loadBaseInformation)) return;
        OlderSolidPlan plan;
        if (PlanOlderSolid(QString::fromUtf8(element.tagNameUtf8()), element, this->m_matrix, &plan)) {
            this->m_matrix = QTransform();
            this->setControlEvent(CArtInnerObj::HandleCenter, kp::art::truncToInt(plan.reference.x()),
                                  kp::art::truncToInt(plan.reference.y()));
            for (const OlderSolidPlan::Put& put : plan.puts)
                if (!put.afterRotation) putByName(put.property, put.value);
            for (const OlderSolidPlan::PointPut& put : plan.points)
                putPointByName(put.property, put.value);
            if (plan.rotated) {
                int32_t rx = 0, ry = 0;
                this->getControlEvent(CArtInnerObj::HandleCenter, &rx, &ry);
                this->setRotateX(kp::art::truncToInt(plan.centre.x() - rx));
                this->setRotateY(kp::art::truncToInt(plan.centre.y() - ry));
                const double theta = double(this->m_rotateAngle);
                this->setRotateV(kp::art::truncToInt(360.0 - theta * 180.0 / 3.141592653589793));
                QTransform turn;
                turn.rotate(theta * 180.0 / 3.141592653589793);
                if (std::isfinite(theta))
                    this->m_matrix = QTransform::fromTranslate(-plan.centre.x(), -plan.centre.y()) * turn *
                                     QTransform::fromTranslate(plan.centre.x(), plan.centre.y());
            }
            for (const OlderSolidPlan::Put& put : plan.puts)
                if (put.afterRotation) putByName(put.property, put.value);
        }
        if (!element.firstChildElement("RenderProperty").isNull()) {
            if (auto render = this->template facet<IKpRenderProperty>()) {
                float width = 0;
                int32_t dash = -1;
                if (SUCCEEDED(render->GetWidth(&width))) *self().IntField(5201) = kp::art::truncToInt(width);
                render->GetDashStyle(&dash);
                *self().IntField(5202) = OlderLineMode(dash);
            }
        }
    }
    const SolidProperty* propertyNamed(const char16_t* name) {
        for (const SolidProperty& p : solidClass().properties)
            if (QStringView(p.name) == QStringView(name)) return &p;
        return nullptr;
    }
    void putByName(const char16_t* name, int32_t value) {
        if (const SolidProperty* p = propertyNamed(name)) PutInt(p->dispid, value);
    }
    void putPointByName(const char16_t* name, const QPointF& value) {
        const SolidProperty* p = propertyNamed(name);
        kp::ComPtr<IKpPoint> point;
        if (!p || ValueManager().CreateValueInterface(point.putVoid(), kp::numerion::kValuePoint) != S_OK || !point)
            return;
        point->put_X(float(value.x()));
        point->put_Y(float(value.y()));
        PutPoint(p->dispid, point.get());
    }

    template <DISPID D>
    HRESULT getInt(int32_t* v) { return GetInt(D, v); }
    template <DISPID D>
    HRESULT putInt(int32_t v) { return PutInt(D, v); }
    template <DISPID D>
    HRESULT getFlag(VARIANT_BOOL* v) { return GetFlag(D, v); }
    template <DISPID D>
    HRESULT putFlag(VARIANT_BOOL v) { return PutFlag(D, v); }
    template <DISPID D>
    HRESULT getColour(IKpColor** v) { return GetColour(D, v); }
    template <DISPID D>
    HRESULT putColour(IKpColor* v) { return PutColour(D, v); }
    template <DISPID D>
    HRESULT getPoint(IKpPoint** v) { return GetPoint(D, v); }
    template <DISPID D>
    HRESULT putPoint(IKpPoint* v) { return PutPoint(D, v); }
    template <DISPID D>
    HRESULT getRatio(double* v) { return GetRatio(D, v); }
    template <DISPID D>
    HRESULT putRatio(double v) { return PutRatio(D, v); }

private:
    template <DISPID... K>
    static void addRows(kp::DispatchTable<T>& t, std::integer_sequence<DISPID, K...>) {
        (addRow<5201 + K>(t), ...);
    }
    template <DISPID D>
    static void addRow(kp::DispatchTable<T>& t) {
        const SolidProperty* row = FindSolidProperty(solidClass(), D);
        if (!row) return;
        using B = CKpMath3DSolidItem;
        switch (row->type) {
        case SolidValue::Int: t.property(D, row->name, &B::template getInt<D>, &B::template putInt<D>); break;
        case SolidValue::Flag: t.property(D, row->name, &B::template getFlag<D>, &B::template putFlag<D>); break;
        case SolidValue::Colour: t.property(D, row->name, &B::template getColour<D>, &B::template putColour<D>); break;
        case SolidValue::Point: t.property(D, row->name, &B::template getPoint<D>, &B::template putPoint<D>); break;
        case SolidValue::Ratio: t.property(D, row->name, &B::template getRatio<D>, &B::template putRatio<D>); break;
        }
    }
};

} // namespace kp::solids

// --- the ten classes ----------------------------------------------------------------------------

// The straight solids: width, mode, a, b, h, angle, six colours and fills, ratio.
template <class T, class I, template <class> class Solid>
class CKpMath3DStraightItem : public kp::solids::CKpMath3DSolidItem<T, I, Solid> {
public:
    using Base = kp::solids::CKpMath3DSolidItem<T, I, Solid>;
    using HandleMove = typename Base::HandleMove;
    kp::solids::KpStraightSolid& core() { return this->m_solid; }
    // The only handle write of these solids is the height's (handle 2,
    // y = -h), which goes through the height rule whatever drag is under way.
    void MoveHandle(const HandleMove& m) { core().PutHeight(this->records(), -m.y); }
};
// The round solids and the planes.
template <class T, class I, template <class> class Solid>
class CKpMath3DRoundItem : public kp::solids::CKpMath3DSolidItem<T, I, Solid> {
public:
    kp::solids::KpRoundSolid& core() { return this->m_solid; }
};

#define KP_SOLID_CLASS(Class, Family, Solid, Type)                                                                   \
    class Class : public Family<Class, kp::numerion::KindInterface<Type>, kp::solids::Solid> {                       \
    public:                                                                                                          \
        Class();                                                                                                     \
        int32_t* IntField(DISPID d);                                                                                 \
        int32_t* FlagField(DISPID d);                                                                                \
        IColor* ColourField(DISPID d);                                                                               \
        IPoint* PointField(DISPID d);                                                                                \
        double* RatioField(DISPID d);                                                                                \
        HandleMove HandleOf(DISPID d, int32_t v);                                                                    \
        kp::solids::SolidStoredForm StoredForm();                                                                    \
    };
KP_SOLID_CLASS(CKpMath3DColumn, CKpMath3DRoundItem, KpSolidCylinder, u"KpMath3DColumn")
KP_SOLID_CLASS(CKpMath3DCone, CKpMath3DRoundItem, KpSolidCone, u"KpMath3DCone")
KP_SOLID_CLASS(CKpMath3DFrustumofCone, CKpMath3DRoundItem, KpSolidFrustumOfCone,
               u"KpMath3DFrustumofCone")
KP_SOLID_CLASS(CKpMath3DPyramid, CKpMath3DStraightItem, KpSolidPyramid, u"KpMath3DPyramid")
KP_SOLID_CLASS(CKpMath3DPrism, CKpMath3DStraightItem, KpSolidPrism, u"KpMath3DPrism")
KP_SOLID_CLASS(CKpMath3DCube, CKpMath3DStraightItem, KpSolidCube, u"KpMath3DCube")
KP_SOLID_CLASS(CKpMath3DFrustumofPrism, CKpMath3DStraightItem, KpSolidFrustumOfPrism,
               u"KpMath3DFrustumofPrism")
KP_SOLID_CLASS(CKpMath3DSphere, CKpMath3DRoundItem, KpSolidSphere, u"KpMath3DSphere")
KP_SOLID_CLASS(CKpMath3DHalfSphere, CKpMath3DRoundItem, KpSolidHalfSphere, u"KpMath3DHalfSphere")
KP_SOLID_CLASS(CKpMath3DIntersectantPlane, CKpMath3DRoundItem, KpSolidIntersectingPlanes,
               u"KpMath3DIntersectantPlane")
#undef KP_SOLID_CLASS
