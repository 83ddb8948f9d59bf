/*
 * Exercises an IDispatch implementation driven by one static table, which ties identifiers and
 * names to typed member functions. Name lookup, calls and type information are each checked
 * against that table, and the object's plain fields show what a call really changed. The fixture's
 * invoke takes arguments last first, as DISPPARAMS stores them, while kp::invokeDispatch takes
 * them in call order. The type information test relies on the order of the table, so an entry
 * added in the middle shifts its rows and the fixed index it uses.
 */
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "VariantPrinter.h"

#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// Crosses IDispatch as its integer: putting 2 sets Dark, and getting it gives back an int32_t of
// 2.
enum class Shade : int32_t { Light = 1, Dark = 2 };

struct ITestAuto : IDispatch {
    virtual HRESULT get_Width(float* value) = 0;
    virtual HRESULT put_Width(float value) = 0;
    virtual HRESULT get_Title(QString* value) = 0;
    virtual HRESULT put_Title(const QString& value) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Count(int32_t* value) = 0;
    // The index comes before the value in both accessors; in the getter the last pointer is the
    // result, not an argument the caller passes.
    virtual HRESULT get_Parameter(const QString& name, KpVariant* value) = 0;
    virtual HRESULT put_Parameter(const QString& name, const KpVariant& value) = 0;
    virtual HRESULT Join(const QString& a, int32_t b, QString* out) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Center(float* x, float* y) = 0;
    virtual HRESULT get_Shade(Shade* value) = 0;
    virtual HRESULT put_Shade(Shade value) = 0;
    virtual HRESULT get_Self(ITestAuto** value) = 0;
};

} // namespace

KP_DECLARE_IID(ITestAuto, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E20")

namespace {

// ITestAuto derives from IDispatch, and the Via entry names it as the way to IDispatch, so both
// queries are expected to end at the same address.
class CTestAuto : public kp::ComObject<CTestAuto, kp::DispatchImpl<CTestAuto, ITestAuto>, kp::Via<IDispatch, ITestAuto>> {
public:
    static const kp::DispatchTable<CTestAuto>& dispatchTable() {
        // One property entry serves both get and put, and a null or absent setter makes it
        // read-only. The flags and help calls apply to the entry just before them, here Width and
        // Count, while describe names its entry by identifier. VT_INT replaces the type that
        // Count's int32_t would otherwise give.
        static const auto table = kp::DispatchTable<CTestAuto>()
                                      .property(4000, u"Width", &CTestAuto::get_Width, &CTestAuto::put_Width)
                                      .flags(FUNCFLAG_FHIDDEN)
                                      .property(1, u"Title", &CTestAuto::get_Title, &CTestAuto::put_Title)
                                      .property(6000, u"Visible", &CTestAuto::get_Visible, &CTestAuto::put_Visible)
                                      .property(2, u"Count", &CTestAuto::get_Count, nullptr, VT_INT)
                                      .help(QStringLiteral("225F7B7F-DF2E-4461-8EEF-D90000000008"))
                                      .property(3, u"Parameter", &CTestAuto::get_Parameter, &CTestAuto::put_Parameter)
                                      .method(10, u"Join", &CTestAuto::Join)
                                      .method(11, u"Reset", &CTestAuto::Reset)
                                      .method(12, u"Center", &CTestAuto::Center)
                                      .property(13, u"Shade", &CTestAuto::get_Shade, &CTestAuto::put_Shade)
                                      .property(14, u"Self", &CTestAuto::get_Self)
                                      .describe(14, FUNCFLAG_FRESTRICTED | FUNCFLAG_FNONBROWSABLE)
                                      .method(15, u"Throw", &CTestAuto::Throw);
        return table;
    }

    HRESULT get_Width(float* v) override { *v = width; return S_OK; }
    HRESULT put_Width(float v) override {
        // Checked before the field is written, so a refused put leaves the old width in place.
        if (v < 0) return E_INVALIDARG;
        width = v;
        return S_OK;
    }
    HRESULT get_Title(QString* v) override { *v = title; return S_OK; }
    HRESULT put_Title(const QString& v) override { title = v; return S_OK; }
    HRESULT get_Visible(VARIANT_BOOL* v) override { *v = visible; return S_OK; }
    HRESULT put_Visible(VARIANT_BOOL v) override { visible = v; return S_OK; }
    HRESULT get_Count(int32_t* v) override { *v = 5; return S_OK; }
    // There is a single stored value whatever the name; the name asked for is only put in front of
    // it. With 800 stored under "SlideSize", asking for "Size" gives "Size=800".
    HRESULT get_Parameter(const QString& name, KpVariant* v) override {
        *v = KpVariant(name + u'=' + parameter.toText().value_or(QString()));
        return S_OK;
    }
    HRESULT put_Parameter(const QString& name, const KpVariant& v) override {
        parameterName = name;
        parameter = v;
        return S_OK;
    }
    HRESULT Join(const QString& a, int32_t b, QString* out) override {
        *out = a + QString::number(b);
        return S_OK;
    }
    HRESULT Reset() override { ++resets; return S_OK; }
    // Both pointers are read and written. The type information counts the last one as the return
    // value (VT_R4 with one parameter), yet a caller may pass both as by-reference arguments.
    HRESULT Center(float* x, float* y) override {
        *x += 1;
        *y += 2;
        return S_OK;
    }
    HRESULT get_Shade(Shade* v) override { *v = shade; return S_OK; }
    HRESULT put_Shade(Shade v) override { shade = v; return S_OK; }
    HRESULT get_Self(ITestAuto** v) override {
        *v = this;
        // The pointer handed out carries its own reference; through IDispatch it ends up in the
        // result variant, which releases it.
        AddRef();
        return S_OK;
    }
    // Not part of ITestAuto: the table also accepts a member that only the class has. It throws to
    // show what Invoke makes of an exception.
    HRESULT Throw() { throw std::runtime_error("broken member"); }

    float width = 10.5f;
    QString title = QStringLiteral("first");
    VARIANT_BOOL visible = VARIANT_TRUE;
    QString parameterName;
    KpVariant parameter;
    int resets = 0;
    Shade shade = Shade::Light;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        object = CTestAuto::create();
        ASSERT_TRUE(object);
        dispatch = object.as<IDispatch>();
        ASSERT_TRUE(dispatch);
    }
    // Invokes with the arguments already in rgvarg (reverse) order.
    HRESULT invoke(DISPID id, WORD flags, QList<KpVariant> rgvarg, KpVariant* result, bool namedPut = false,
                   UINT* argErr = nullptr) {
        // The parameter block points at this local, so it has to stay in scope until Invoke has
        // returned.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params;
        // An empty list gives a null pointer with a count of 0; a null pointer with any other
        // count is a broken block and is refused.
        params.rgvarg = rgvarg.isEmpty() ? nullptr : rgvarg.data();
        params.cArgs = UINT(rgvarg.size());
        // COM marks the new value of a property put by naming it DISPID_PROPERTYPUT. Without the
        // flag the named fields stay as DISPPARAMS starts out, so tests can try both forms.
        if (namedPut) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        return dispatch->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, argErr);
    }
    kp::ComPtr<CTestAuto> object;
    kp::ComPtr<IDispatch> dispatch;
};

TEST_F(DispatchTest, DispatchInterfaceIsTheClassesDualInterface) {
    EXPECT_EQ(static_cast<IDispatch*>(object.as<ITestAuto>().get()), dispatch.get());
    UINT count = 9;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    // A marker that is never dereferenced: it shows that the failing call sets the pointer to null
    // and does not just leave it alone.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
    // With a type information count of 1, index 0 is the only valid one.
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
}

// The type information describes the table: one function per kind of call,
// in table order, with the value types, flags and help strings it was given.
TEST_F(DispatchTest, TypeInformationDescribesTheTable) {
    kp::ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put()), S_OK);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info.as<ITypeInfo>()); // a real object with the standard identifier
    EXPECT_EQ(kp::formatGuid(kp::iidOf<ITypeInfo>()), QStringLiteral("{00020401-0000-0000-C000-000000000046}"));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The description carries the identifier of the dual interface, not that of IDispatch.
    EXPECT_EQ(attr->guid, kp::iidOf<ITestAuto>());
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    struct Row {
        MEMBERID memid;
        INVOKEKIND kind;
        VARTYPE type;
        int params;
        uint16_t flags;
    };
    // A property with a setter takes two rows, the get before the put; the get reports the value's
    // type and the put VT_HRESULT. Count and Self have no setter and take one row each, which
    // makes 16 rows in all.
    const Row rows[] = {
        {4000, INVOKE_PROPERTYGET, VT_R4, 0, FUNCFLAG_FHIDDEN}, {4000, INVOKE_PROPERTYPUT, VT_HRESULT, 1, FUNCFLAG_FHIDDEN},
        {1, INVOKE_PROPERTYGET, VT_BSTR, 0, 0},        {1, INVOKE_PROPERTYPUT, VT_HRESULT, 1, 0},
        {6000, INVOKE_PROPERTYGET, VT_BOOL, 0, 0},     {6000, INVOKE_PROPERTYPUT, VT_HRESULT, 1, 0},
        {2, INVOKE_PROPERTYGET, VT_INT, 0, 0},         {3, INVOKE_PROPERTYGET, VT_VARIANT, 0, 0},
        {3, INVOKE_PROPERTYPUT, VT_HRESULT, 1, 0},     {10, INVOKE_FUNC, VT_BSTR, 2, 0},
        {11, INVOKE_FUNC, VT_VOID, 0, 0},              {12, INVOKE_FUNC, VT_R4, 1, 0},
        {13, INVOKE_PROPERTYGET, VT_USERDEFINED, 0, 0}, {13, INVOKE_PROPERTYPUT, VT_HRESULT, 1, 0},
        {14, INVOKE_PROPERTYGET, VT_PTR, 0, FUNCFLAG_FRESTRICTED | FUNCFLAG_FNONBROWSABLE},
        {15, INVOKE_FUNC, VT_VOID, 0, 0},
    };
    // Stops the test on a mismatch, since the loop below takes its indexes from rows. The count
    // has to be read before the attributes are released on the next line.
    ASSERT_EQ(attr->cFuncs, std::size(rows));
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
        EXPECT_EQ(desc->memid, rows[i].memid);
        EXPECT_EQ(desc->invkind, rows[i].kind);
        EXPECT_EQ(desc->elemdescFunc.tdesc.vt, rows[i].type);
        EXPECT_EQ(desc->cParams, rows[i].params);
        EXPECT_EQ(desc->wFuncFlags, rows[i].flags);
        EXPECT_EQ(desc->funckind, FUNC_DISPATCH);
        // Each description fetched is handed back to the type information it came from, after the
        // last field is read.
        info->ReleaseFuncDesc(desc);
    }
    FUNCDESC* none = reinterpret_cast<FUNCDESC*>(0x1);
    // Valid indexes run from 0 to 15, so 16 is the first one past the end.
    EXPECT_EQ(info->GetFuncDesc(UINT(std::size(rows)), &none), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(none, nullptr);
    // The put of Title takes a text; the method Join a text and an integer.
    FUNCDESC* join = nullptr;
    // Index 9 counts functions, not table entries: Width, Title and Visible take 0 to 5, Count 6,
    // Parameter 7 and 8, and Join follows.
    ASSERT_EQ(info->GetFuncDesc(9, &join), S_OK);
    ASSERT_EQ(join->cParams, 2);
    // Parameters are described in call order, unlike the reversed rgvarg, and Join's out pointer
    // is not among them because it is the return value.
    EXPECT_EQ(join->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(join->lprgelemdescParam[1].tdesc.vt, VT_I4);
    info->ReleaseFuncDesc(join);

    QString name, doc;
    ASSERT_EQ(info->GetDocumentation(2, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(name, QStringLiteral("Count"));
    EXPECT_EQ(doc, QStringLiteral("225F7B7F-DF2E-4461-8EEF-D90000000008"));
    EXPECT_EQ(info->GetDocumentation(777, &name, &doc, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
    MEMBERID id = 0;
    const QString wanted = QStringLiteral("visible");
    EXPECT_EQ(info->GetIDsOfNames(&wanted, 1, &id), S_OK);
    EXPECT_EQ(id, 6000);
    // Invoke through the type information reaches the object's.
    KpVariant width;
    DISPPARAMS none2;
    // The type information describes the class, not one object, so the instance to call is passed
    // in.
    ASSERT_EQ(info->Invoke(static_cast<IDispatch*>(dispatch.get()), 4000, DISPATCH_PROPERTYGET, &none2, &width,
                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(width, KpVariant(10.5f));
    ITypeComp* comp = reinterpret_cast<ITypeComp*>(0x1);
    EXPECT_EQ(info->GetTypeComp(&comp), E_NOTIMPL);
    EXPECT_EQ(comp, nullptr);
}

TEST_F(DispatchTest, PropertyGetAndPut) {
    KpVariant result;
    ASSERT_EQ(invoke(4000, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, KpVariant(10.5f));
    // Put with the named argument; the value converts from any number or text.
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUT, {KpVariant(QStringLiteral("2.25"))}, nullptr, true), S_OK);
    EXPECT_EQ(object->width, 2.25f);
    // A put is also accepted without the named argument, and the integer 3 is converted to the
    // float the setter takes.
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUT, {KpVariant(int32_t(3))}, nullptr, false), S_OK);
    EXPECT_EQ(object->width, 3.0f);
    // The member's refusal comes back unchanged.
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUT, {KpVariant(-1.0)}, nullptr, true), E_INVALIDARG);
    EXPECT_EQ(object->width, 3.0f);

    ASSERT_EQ(kp::putProperty(dispatch.get(), 1, KpVariant(QStringLiteral("second"))), S_OK);
    EXPECT_EQ(object->title, QStringLiteral("second"));
    ASSERT_EQ(kp::getProperty(dispatch.get(), 1, &result), S_OK);
    EXPECT_EQ(result, KpVariant(QStringLiteral("second")));

    ASSERT_EQ(kp::putProperty(dispatch.get(), 6000, KpVariant(false)), S_OK);
    EXPECT_EQ(object->visible, VARIANT_FALSE);
    ASSERT_EQ(kp::getProperty(dispatch.get(), 6000, &result), S_OK);
    EXPECT_EQ(result, KpVariant(false)) << "VARIANT_BOOL travels as VT_BOOL";

    // The getter writes an int32_t, and the VT_INT given in the table decides the type of the
    // variant, so the result has to equal fromInt(5).
    ASSERT_EQ(kp::getProperty(dispatch.get(), 2, &result), S_OK);
    EXPECT_EQ(result, KpVariant::fromInt(5)) << "the property's own variant type";

    ASSERT_EQ(kp::putProperty(dispatch.get(), 13, KpVariant(int32_t(2))), S_OK);
    EXPECT_EQ(object->shade, Shade::Dark);
    ASSERT_EQ(kp::getProperty(dispatch.get(), 13, &result), S_OK);
    EXPECT_EQ(result, KpVariant(int32_t(2)));

    // An object property hands out a reference the variant owns.
    const ULONG refs = object->refCount();
    // get_Self adds one reference and the variant takes it over without adding another: the count
    // goes to refs + 1 and returns to refs on clear.
    ASSERT_EQ(kp::getProperty(dispatch.get(), 14, &result), S_OK);
    EXPECT_EQ(result.vt(), VT_DISPATCH);
    EXPECT_EQ(object->refCount(), refs + 1);
    result.clear();
    EXPECT_EQ(object->refCount(), refs);
}

TEST_F(DispatchTest, IndexedPropertyTakesItsIndexBeforeTheValue) {
    // rgvarg: value first (named), then the index.
    ASSERT_EQ(invoke(3, DISPATCH_PROPERTYPUT, {KpVariant(int32_t(800)), KpVariant(QStringLiteral("SlideSize"))},
                     nullptr, true),
              S_OK);
    EXPECT_EQ(object->parameterName, QStringLiteral("SlideSize"));
    EXPECT_EQ(object->parameter, KpVariant(int32_t(800)));
    KpVariant result;
    // A get passes the index alone; the value comes back through the result.
    ASSERT_EQ(invoke(3, DISPATCH_PROPERTYGET, {KpVariant(QStringLiteral("Size"))}, &result), S_OK);
    EXPECT_EQ(result, KpVariant(QStringLiteral("Size=800")));
}

TEST_F(DispatchTest, MethodsTakeArgumentsInReverseOrder) {
    KpVariant result;
    // kp::invokeDispatch takes the arguments as a caller would write them and reverses them
    // itself: "n" and 7 give "n7".
    ASSERT_EQ(kp::invokeDispatch(dispatch.get(), 10, DISPATCH_METHOD,
                                 {KpVariant(QStringLiteral("n")), KpVariant(int32_t(7))}, &result),
              S_OK);
    EXPECT_EQ(result, KpVariant(QStringLiteral("n7")));
    // Raw block: rgvarg[0] is the last argument.
    ASSERT_EQ(invoke(10, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                     {KpVariant(QStringLiteral("8")), KpVariant(QStringLiteral("m"))}, &result),
              S_OK);
    EXPECT_EQ(result, KpVariant(QStringLiteral("m8")));

    // Filled beforehand, so that finding it empty afterwards proves the call cleared it.
    result = KpVariant(int32_t(1));
    ASSERT_EQ(invoke(11, DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(object->resets, 1);
    EXPECT_TRUE(result.isEmpty()) << "a method without result leaves an empty result";

    // By-reference arguments are written through.
    float x = 1, y = 1;
    // y stands first because the block is reversed. Center adds 1 to x and 2 to y, so 1 and 1
    // become 2 and 3.
    ASSERT_EQ(invoke(12, DISPATCH_METHOD, {KpVariant::byRef(VT_R4, &y), KpVariant::byRef(VT_R4, &x)}, nullptr), S_OK);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 3.0f);
    UINT argErr = 99;
    EXPECT_EQ(invoke(12, DISPATCH_METHOD, {KpVariant::byRef(VT_R4, &y), KpVariant(1.0f)}, nullptr, false, &argErr),
              DISP_E_TYPEMISMATCH);
    // The plain value stands in for x, the first parameter, but the index reported is its place in
    // rgvarg, which is 1.
    EXPECT_EQ(argErr, 1u);
}

TEST_F(DispatchTest, RefusesUnknownMembersAndWrongCalls) {
    KpVariant result;
    UINT argErr = 99;
    EXPECT_EQ(invoke(777, DISPATCH_PROPERTYGET, {}, &result), DISP_E_MEMBERNOTFOUND);
    // Count has an entry but a null setter, and a put gets the same answer as an unknown
    // identifier.
    EXPECT_EQ(invoke(2, DISPATCH_PROPERTYPUT, {KpVariant(int32_t(1))}, nullptr, true), DISP_E_MEMBERNOTFOUND)
        << "read-only property";
    EXPECT_EQ(invoke(11, DISPATCH_PROPERTYGET, {}, &result), DISP_E_MEMBERNOTFOUND) << "a method is no property";
    // Width can be put by value only; a put by reference is a separate kind of call and does not
    // fall back to the setter.
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUTREF, {KpVariant(1.0)}, nullptr, true), DISP_E_MEMBERNOTFOUND);
    // Argument counts.
    EXPECT_EQ(invoke(10, DISPATCH_METHOD, {KpVariant(int32_t(7))}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(11, DISPATCH_METHOD, {KpVariant(int32_t(7))}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYGET, {KpVariant(int32_t(7))}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUT, {}, nullptr, false), DISP_E_BADPARAMCOUNT);
    // Wrong argument types, reported by their index in rgvarg.
    EXPECT_EQ(invoke(10, DISPATCH_METHOD, {KpVariant(QStringLiteral("x")), KpVariant(QStringLiteral("a"))}, &result,
                     false, &argErr),
              DISP_E_TYPEMISMATCH);
    // The text "x" was meant for the integer b, the second parameter, and that is rgvarg[0].
    EXPECT_EQ(argErr, 0u);
    // The missing argument is at rgvarg[1], so it stands for the first parameter. It is reported
    // as not found, not as a wrong type.
    EXPECT_EQ(invoke(10, DISPATCH_METHOD, {KpVariant(int32_t(1)), KpVariant::missing()}, &result), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(invoke(4000, DISPATCH_PROPERTYPUT, {KpVariant(QStringLiteral("wide"))}, nullptr, true),
              DISP_E_TYPEMISMATCH);
    // Still the starting value: none of the refused puts above reached the setter.
    EXPECT_EQ(object->width, 10.5f);
    // Named arguments other than the put's value.
    DISPID named = 5;
    KpVariant arg(1.0);
    DISPPARAMS params{&arg, &named, 1, 1};
    // The same block gets two answers. A put may name its value, so a name other than
    // DISPID_PROPERTYPUT is one it cannot find; the method call below takes no named arguments at
    // all.
    EXPECT_EQ(dispatch->Invoke(4000, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(10, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    // Interface id must be null; broken blocks are refused.
    EXPECT_EQ(dispatch->Invoke(4000, kp::iidOf<IUnknown>(), 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    // Claims two arguments but has no array; this has to be caught before anything reads from
    // rgvarg.
    DISPPARAMS broken{nullptr, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(10, GUID_NULL, 0, DISPATCH_METHOD, &broken, &result, nullptr, nullptr), E_INVALIDARG);
    // A null block counts as no arguments.
    EXPECT_EQ(dispatch->Invoke(4000, GUID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr), S_OK);
}

TEST_F(DispatchTest, ExceptionsBecomeExceptionResults) {
    EXCEPINFO info;
    DISPPARAMS none;
    // The exception must not leave Invoke, as a COM caller sees only the HRESULT. Its text travels
    // in the EXCEPINFO, with E_UNEXPECTED as the code.
    EXPECT_EQ(dispatch->Invoke(15, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_UNEXPECTED);
    EXPECT_EQ(info.bstrDescription, QStringLiteral("broken member"));
}

TEST_F(DispatchTest, NamesAreFoundWithoutCase) {
    struct Case {
        const char* name;
        DISPID id;
        HRESULT hr;
    };
    const Case cases[] = {{"Width", 4000, S_OK},
                          {"width", 4000, S_OK},
                          {"VISIBLE", 6000, S_OK},
                          {"join", 10, S_OK},
                          {"Height", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                          {"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Set to a number no member has, so the test can tell that a failed lookup really writes
        // DISPID_UNKNOWN.
        DISPID id = 12345;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    // Parameter names are not known.
    const QString names[] = {QStringLiteral("Join"), QStringLiteral("a")};
    DISPID ids[2] = {0, 0};
    // The first name is the member and those after it would be its parameters. The call fails as a
    // whole, but the member's identifier is still filled in and only the unknown name gets
    // DISPID_UNKNOWN.
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // As in Invoke, the interface identifier is reserved and has to be null, even when the name
    // itself is known.
    EXPECT_EQ(dispatch->GetIDsOfNames(kp::iidOf<IUnknown>(), names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

} // namespace
