// Dispatch by DISPID without type libraries: a table maps DISPIDs and names
// to a class's property getters, putters and methods, and DispatchImpl
// answers IDispatch from that table.
//
//   class CKpThing : public kp::ComObject<CKpThing, kp::DispatchImpl<CKpThing, IKpThing>,
//                                         kp::Via<IDispatch, IKpThing>> {
//   public:
//       static const kp::DispatchTable<CKpThing>& dispatchTable() {
//           static const auto table = kp::DispatchTable<CKpThing>()
//               .property(1, u"Value", &CKpThing::get_Value, &CKpThing::put_Value)
//               .property(2, u"Name", &CKpThing::get_Name)             // read-only
//               .method(3, u"Move", &CKpThing::Move);
//           return table;
//       }
//       ...
//   };
//
// Members are the class's interface operations as they are: in parameters by
// value (or const reference), the last parameter a pointer for the result.
// A pointer parameter before the last, or a last one that the caller fills,
// binds to a VT_BYREF argument of its type so the member writes through it.
//
// The variant type of a C++ type: bool and int16_t (VARIANT_BOOL) VT_BOOL,
// int8_t VT_I1, uint8_t VT_UI1, uint16_t VT_UI2, int32_t and enumerations
// VT_I4, uint32_t VT_UI4, int64_t VT_I8, uint64_t VT_UI8, float VT_R4, double
// VT_R8, CY VT_CY, DECIMAL VT_DECIMAL, QString VT_BSTR, KpVariant VT_VARIANT,
// QByteArray VT_ARRAY|VT_UI1, QStringList VT_ARRAY|VT_BSTR, QList<KpVariant>
// VT_ARRAY|VT_VARIANT, pointers to interfaces VT_DISPATCH when the interface
// derives from IDispatch, else VT_UNKNOWN. A property may name another
// variant type for its value (VT_I2 for a short, VT_DATE, VT_INT, ...).
//
// Invoke answers: DISP_E_UNKNOWNINTERFACE for an interface id other than
// GUID_NULL, DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind of call the
// member does not have, DISP_E_BADPARAMCOUNT for a wrong argument count,
// DISP_E_PARAMNOTFOUND for a put whose named argument is not
// DISPID_PROPERTYPUT or for an omitted argument of a typed parameter,
// DISP_E_NONAMEDARGS for other named arguments, the conversion's result for
// an argument of the wrong type (its index in rgvarg in argErr), and
// otherwise the member's own result. A C++ exception from a member becomes
// DISP_E_EXCEPTION with the exception information filled.
#pragma once

#include "platform/com/KpTypeInfo.h"
#include "platform/com/KpVariant.h"

#include <QHash>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kp {

// ---- C++ types and variants ----

namespace detail {

template <class T>
concept ComInterface = std::is_class_v<T> && std::is_base_of_v<IUnknown, T>;

template <class T>
constexpr VARTYPE naturalVt() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return VT_BOOL;
    else if constexpr (std::is_same_v<U, int8_t>) return VT_I1;
    else if constexpr (std::is_same_v<U, uint8_t>) return VT_UI1;
    else if constexpr (std::is_same_v<U, int16_t>) return VT_BOOL; // VARIANT_BOOL
    else if constexpr (std::is_same_v<U, uint16_t>) return VT_UI2;
    else if constexpr (std::is_same_v<U, int32_t>) return VT_I4;
    else if constexpr (std::is_same_v<U, uint32_t>) return VT_UI4;
    else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>) return VT_I8;
    else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>) return VT_UI8;
    else if constexpr (std::is_same_v<U, float>) return VT_R4;
    else if constexpr (std::is_same_v<U, double>) return VT_R8;
    else if constexpr (std::is_same_v<U, CY>) return VT_CY;
    else if constexpr (std::is_same_v<U, DECIMAL>) return VT_DECIMAL;
    else if constexpr (std::is_same_v<U, QString>) return VT_BSTR;
    else if constexpr (std::is_same_v<U, KpVariant>) return VT_VARIANT;
    else if constexpr (std::is_same_v<U, QByteArray>) return VT_ARRAY | VT_UI1;
    else if constexpr (std::is_same_v<U, QStringList>) return VT_ARRAY | VT_BSTR;
    else if constexpr (std::is_same_v<U, QList<KpVariant>>) return VT_ARRAY | VT_VARIANT;
    else if constexpr (std::is_enum_v<U>) return VT_I4;
    else if constexpr (std::is_pointer_v<U> && ComInterface<std::remove_pointer_t<U>>)
        return std::is_base_of_v<IDispatch, std::remove_pointer_t<U>> ? VT_DISPATCH : VT_UNKNOWN;
    else static_assert(sizeof(U) == 0, "no variant type for this parameter type");
}

// The type a type description gives a C++ type: the natural variant type,
// but an interface pointer other than IUnknown* and IDispatch* is VT_PTR (a
// pointer to an interface the description names) and an enumeration
// VT_USERDEFINED, as type libraries describe them.
template <class T>
constexpr VARTYPE describedVt() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) return VT_USERDEFINED;
    else if constexpr (std::is_pointer_v<U> && ComInterface<std::remove_pointer_t<U>>) {
        using I = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<I, IUnknown>) return VT_UNKNOWN;
        else if constexpr (std::is_same_v<I, IDispatch>) return VT_DISPATCH;
        else return VT_PTR;
    } else return naturalVt<U>();
}
// The described type of a parameter: out parameters are pointers.
template <class P>
constexpr VARTYPE describedParameterVt() {
    using U = std::remove_cvref_t<P>;
    if constexpr (std::is_pointer_v<U> && !ComInterface<std::remove_pointer_t<U>>) return VT_PTR;
    else return describedVt<U>();
}

// The value of a variant already converted to naturalVt<T>().
template <class T>
T readNatural(const KpVariant& v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return v.boolVal() != VARIANT_FALSE;
    else if constexpr (std::is_same_v<U, int16_t>) return v.boolVal();
    else if constexpr (std::is_same_v<U, int8_t>) return v.i1();
    else if constexpr (std::is_same_v<U, uint8_t>) return v.ui1();
    else if constexpr (std::is_same_v<U, uint16_t>) return v.ui2();
    else if constexpr (std::is_same_v<U, int32_t>) return v.i4();
    else if constexpr (std::is_same_v<U, uint32_t>) return v.ui4();
    else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>) return U(v.i8());
    else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>) return U(v.ui8());
    else if constexpr (std::is_same_v<U, float>) return v.r4();
    else if constexpr (std::is_same_v<U, double>) return v.r8();
    else if constexpr (std::is_same_v<U, CY>) return v.cy();
    else if constexpr (std::is_same_v<U, DECIMAL>) return v.decimal();
    else if constexpr (std::is_same_v<U, QString>) return v.bstr();
    else if constexpr (std::is_same_v<U, QByteArray>) return v.bytes();
    else if constexpr (std::is_same_v<U, QStringList>) return v.texts();
    else if constexpr (std::is_same_v<U, QList<KpVariant>>) return v.variants();
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(v.i4());
}

// A variant of the natural type holding value.
template <class T>
KpVariant makeNatural(const T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return KpVariant(value);
    else if constexpr (std::is_same_v<U, int16_t>) return KpVariant::fromI2(value);
    else if constexpr (std::is_same_v<U, int8_t>) return KpVariant::fromI1(value);
    else if constexpr (std::is_same_v<U, uint8_t>) return KpVariant::fromUI1(value);
    else if constexpr (std::is_same_v<U, uint16_t>) return KpVariant::fromUI2(value);
    else if constexpr (std::is_same_v<U, int32_t>) return KpVariant::fromI4(value);
    else if constexpr (std::is_same_v<U, uint32_t>) return KpVariant::fromUI4(value);
    else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>) return KpVariant::fromI8(value);
    else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>) return KpVariant::fromUI8(value);
    else if constexpr (std::is_same_v<U, float>) return KpVariant::fromR4(value);
    else if constexpr (std::is_same_v<U, double>) return KpVariant::fromR8(value);
    else if constexpr (std::is_same_v<U, CY>) return KpVariant::fromCurrency(value);
    else if constexpr (std::is_same_v<U, DECIMAL>) return KpVariant::fromDecimal(value);
    else if constexpr (std::is_same_v<U, QString> || std::is_same_v<U, QByteArray> || std::is_same_v<U, QStringList>
                       || std::is_same_v<U, QList<KpVariant>> || std::is_same_v<U, KpVariant>)
        return KpVariant(value);
    else if constexpr (std::is_enum_v<U>) return KpVariant::fromI4(static_cast<int32_t>(value));
}

// Converts a variant argument into a C++ value; for a property value the
// variant type vt replaces the natural one (VT_EMPTY: natural).
template <class T>
HRESULT fromVariant(const KpVariant& arg, VARTYPE vt, T* out) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, KpVariant>) {
        *out = arg.dereferenced();
        return S_OK;
    } else {
        KpVariant v = arg.dereferenced();
        if (v.isMissing()) return DISP_E_PARAMNOTFOUND;
        constexpr VARTYPE natural = naturalVt<U>();
        if (vt != VT_EMPTY && vt != natural) {
            HRESULT hr = v.changeTypeInPlace(vt);
            if (FAILED(hr)) return hr;
        }
        HRESULT hr = v.changeTypeInPlace(natural);
        if (FAILED(hr)) return hr;
        *out = readNatural<U>(v);
        return S_OK;
    }
}

template <class T>
HRESULT toVariant(const T& value, VARTYPE vtIn, KpVariant* out) {
    KpVariant v = makeNatural(value);
    const VARTYPE vt = vtIn != VT_EMPTY ? vtIn : naturalVt<T>();
    if (vt != VT_VARIANT && vt != v.vt()) {
        HRESULT hr = v.changeTypeInPlace(vt);
        if (FAILED(hr)) return hr;
    }
    *out = std::move(v);
    return S_OK;
}

// ---- parameter binding ----

template <class P>
struct IsOutParameter : std::false_type {};
template <class P>
    requires(!ComInterface<P>)
struct IsOutParameter<P*> : std::true_type {};

// An in parameter: a value converted from its argument.
template <class P>
struct InBinder {
    using Value = std::remove_cvref_t<P>;
    Value value{};
    HRESULT bind(const KpVariant& arg, VARTYPE vt) { return fromVariant(arg, vt, &value); }
    const Value& get() const { return value; }
};
// An in interface pointer: the argument's object asked for the interface.
template <class I>
    requires ComInterface<I>
struct InBinder<I*> {
    ComPtr<I> value;
    HRESULT bind(const KpVariant& argIn, VARTYPE) {
        KpVariant arg = argIn.dereferenced();
        if (arg.isMissing()) return DISP_E_PARAMNOTFOUND;
        if (arg.vt() == VT_EMPTY || arg.vt() == VT_NULL) return S_OK;
        if (arg.vt() != VT_UNKNOWN && arg.vt() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        IUnknown* p = arg.vt() == VT_UNKNOWN ? arg.unknown() : static_cast<IUnknown*>(arg.dispatch());
        if (!p) return S_OK;
        if constexpr (std::is_same_v<I, IUnknown>) {
            value = p;
            return S_OK;
        } else {
            HRESULT hr = p->QueryInterface(iidOf<I>(), value.putVoid());
            return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
        }
    }
    I* get() const { return value.get(); }
};

// An out parameter: either the result (retval) or a by-reference argument.
template <class P>
struct OutBinder;
template <class T>
struct OutBinder<T*> {
    T storage{};
    T* target = &storage;
    // By-reference argument of exactly the parameter's type.
    HRESULT bindByRef(const KpVariant& arg) {
        constexpr VARTYPE natural = naturalVt<T>();
        if (arg.vt() != VARTYPE(natural | VT_BYREF) || !arg.byRefStorage()) return DISP_E_TYPEMISMATCH;
        target = static_cast<T*>(arg.byRefStorage());
        return S_OK;
    }
    T* get() { return target; }
    // The retval into result, in the property's variant type.
    HRESULT finish(VARTYPE vt, KpVariant* result) {
        if constexpr (std::is_pointer_v<T>) {
            // An interface handed out with one reference: the variant takes its own.
            KpVariant v(storage);
            if (storage) storage->Release();
            storage = nullptr;
            if (result) *result = std::move(v);
            return S_OK;
        } else {
            if (!result) return S_OK;
            return toVariant(storage, vt, result);
        }
    }
};

template <class P>
using BinderFor = std::conditional_t<IsOutParameter<P>::value, OutBinder<P>, InBinder<P>>;

template <class Params>
struct LastIsOut : std::false_type {};
template <class... Args>
    requires(sizeof...(Args) > 0)
struct LastIsOut<std::tuple<Args...>>
    : IsOutParameter<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>> {};

template <class M>
struct MemberTraits;
template <class C, class... Args>
struct MemberTraits<HRESULT (C::*)(Args...)> {
    using Class = C;
    using Params = std::tuple<Args...>;
    static constexpr size_t count = sizeof...(Args);
    // The described types of the parameters, and of the value: a getter's
    // (or a method's) last out parameter, a putter's last in parameter.
    static std::vector<VARTYPE> parameterTypes() { return {describedParameterVt<Args>()...}; }
    static VARTYPE resultType() {
        if constexpr (count == 0) return VT_VOID;
        else {
            using Last = std::tuple_element_t<count - 1, Params>;
            if constexpr (IsOutParameter<Last>::value) return describedVt<std::remove_pointer_t<Last>>();
            else return VT_VOID;
        }
    }
    static VARTYPE lastInType() {
        if constexpr (count == 0) return VT_EMPTY;
        else return describedParameterVt<std::tuple_element_t<count - 1, Params>>();
    }
    static constexpr bool lastIsOut() {
        if constexpr (count == 0) return false;
        else return IsOutParameter<std::tuple_element_t<count - 1, Params>>::value;
    }
};
template <class C, class... Args>
struct MemberTraits<HRESULT (C::*)(Args...) noexcept> : MemberTraits<HRESULT (C::*)(Args...)> {};


} // namespace detail

// One kind of call of a member (get, put, put by reference or method).
template <class T>
using DispatchCall = std::function<HRESULT(T& object, const DISPPARAMS& params, KpVariant* result, UINT* argErr)>;

// A whole member taking the raw call; for members the table cannot describe.
template <class T>
using DispatchCustom = std::function<HRESULT(T& object, WORD flags, DISPPARAMS* params, KpVariant* result,
                                             EXCEPINFO* excepInfo, UINT* argErr)>;

// Which value a call's variant type applies to: the result, or the last
// argument (the value of a put).
enum class DispatchValue { Result, LastArgument };

// Builds the call of a member function from its signature. valueType is the
// variant type of the value (VT_EMPTY keeps the natural type).
template <class T, class M>
DispatchCall<T> makeDispatchCall(M member, VARTYPE valueType = VT_EMPTY,
                                 DispatchValue role = DispatchValue::Result) {
    using Traits = detail::MemberTraits<M>;
    using Params = typename Traits::Params;
    constexpr size_t n = Traits::count;
    const VARTYPE argumentType = role == DispatchValue::LastArgument ? valueType : VARTYPE(VT_EMPTY);
    const VARTYPE resultType = role == DispatchValue::Result ? valueType : VARTYPE(VT_EMPTY);
    return [member, argumentType, resultType](T& object, const DISPPARAMS& params, KpVariant* result,
                                              UINT* argErr) -> HRESULT {
        return [&]<size_t... I>(std::index_sequence<I...>) -> HRESULT {
            constexpr bool lastIsOut = detail::LastIsOut<Params>::value;
            const UINT given = params.cArgs;
            const bool retval = lastIsOut && given == n - 1;
            if (given != n && !retval) return DISP_E_BADPARAMCOUNT;
            std::tuple<detail::BinderFor<std::tuple_element_t<I, Params>>...> binders;
            HRESULT hr = S_OK;
            // Argument i (in parameter order) is rgvarg[given - 1 - i].
            auto bindOne = [&]<size_t K>(std::integral_constant<size_t, K>) {
                if (FAILED(hr)) return;
                using P = std::tuple_element_t<K, Params>;
                auto& binder = std::get<K>(binders);
                if (K >= given) return; // the retval
                const UINT index = given - 1 - UINT(K);
                const KpVariant& arg = params.rgvarg[index];
                if constexpr (detail::IsOutParameter<P>::value) {
                    // A plain value where only the result or a reference can stand: one argument too many.
                    if (K == n - 1 && !arg.isByRef()) {
                        hr = DISP_E_BADPARAMCOUNT;
                        return;
                    }
                    hr = binder.bindByRef(arg);
                }
                else hr = binder.bind(arg, K == n - 1 ? argumentType : VARTYPE(VT_EMPTY));
                if (FAILED(hr) && argErr) *argErr = index;
            };
            (bindOne(std::integral_constant<size_t, I>{}), ...);
            (void)bindOne;
            if (FAILED(hr)) return hr;
            hr = (object.*member)(std::get<I>(binders).get()...);
            if constexpr (lastIsOut) {
                if (retval) {
                    HRESULT out = std::get<n - 1>(binders).finish(resultType, SUCCEEDED(hr) ? result : nullptr);
                    if (SUCCEEDED(hr) && FAILED(out)) hr = out;
                }
            }
            return hr;
        }(std::make_index_sequence<n>{});
    };
}

template <class T>
class DispatchTable {
public:
    struct Entry {
        DISPID id = DISPID_UNKNOWN;
        QString name;
        DispatchCall<T> get;
        DispatchCall<T> put;
        DispatchCall<T> putRef;
        DispatchCall<T> method;
        DispatchCustom<T> custom;
        // What the type information says of the member: the value's type
        // (a property's value, a method's result), the method's parameter
        // types, the function flags (FUNCFLAG_*) and the help string.
        VARTYPE valueType = VT_EMPTY;
        std::vector<VARTYPE> methodParameters;
        uint16_t flags = 0;
        QString help;
    };

    // A property with its getter and, unless read-only, its putter.
    template <class G, class P = std::nullptr_t>
    DispatchTable& property(DISPID id, const char16_t* name, G get, P put = nullptr, VARTYPE valueType = VT_EMPTY) {
        Entry& e = entry(id, name);
        e.get = makeDispatchCall<T>(get, valueType);
        e.valueType = valueType != VT_EMPTY ? valueType : detail::MemberTraits<G>::resultType();
        if constexpr (!std::is_same_v<P, std::nullptr_t>)
            e.put = makeDispatchCall<T>(put, valueType, DispatchValue::LastArgument);
        return *this;
    }
    // A write-only property.
    template <class P>
    DispatchTable& propertyPut(DISPID id, const char16_t* name, P put, VARTYPE valueType = VT_EMPTY) {
        Entry& e = entry(id, name);
        e.put = makeDispatchCall<T>(put, valueType, DispatchValue::LastArgument);
        if (e.valueType == VT_EMPTY)
            e.valueType = valueType != VT_EMPTY ? valueType : detail::MemberTraits<P>::lastInType();
        return *this;
    }
    // The by-reference put of a property holding an object.
    template <class P>
    DispatchTable& propertyPutRef(DISPID id, const char16_t* name, P putRef) {
        Entry& e = entry(id, name);
        e.putRef = makeDispatchCall<T>(putRef);
        if (e.valueType == VT_EMPTY) e.valueType = detail::MemberTraits<P>::lastInType();
        return *this;
    }
    template <class M>
    DispatchTable& method(DISPID id, const char16_t* name, M member, VARTYPE resultType = VT_EMPTY) {
        Entry& e = entry(id, name);
        e.method = makeDispatchCall<T>(member, resultType);
        using Traits = detail::MemberTraits<M>;
        e.methodParameters = Traits::parameterTypes();
        if (Traits::lastIsOut() && !e.methodParameters.empty()) e.methodParameters.pop_back(); // the retval
        if (e.valueType == VT_EMPTY) e.valueType = resultType != VT_EMPTY ? resultType : Traits::resultType();
        return *this;
    }
    // A member that takes the call as it comes.
    DispatchTable& custom(DISPID id, const char16_t* name, DispatchCustom<T> call) {
        entry(id, name).custom = std::move(call);
        return *this;
    }

    // Function flags (FUNCFLAG_FHIDDEN, ...) and the help string of the
    // member added or named last; the type information reports them.
    DispatchTable& flags(uint16_t functionFlags) {
        if (!m_entries.empty()) m_entries[m_last].flags = functionFlags;
        return *this;
    }
    DispatchTable& help(const QString& text) {
        if (!m_entries.empty()) m_entries[m_last].help = text;
        return *this;
    }
    // The same for a member by DISPID (item classes mark members of their bases).
    DispatchTable& describe(DISPID id, uint16_t functionFlags, const QString& text = QString()) {
        auto it = m_byId.constFind(id);
        if (it == m_byId.cend()) return *this;
        m_entries[*it].flags = functionFlags;
        if (!text.isNull()) m_entries[*it].help = text;
        return *this;
    }

    // The functions of the type information: per member in table order its
    // property get, put and put by reference, then its method; a custom
    // member is one method.
    std::vector<TypeInfoFunction> typeInfoFunctions() const {
        std::vector<TypeInfoFunction> out;
        out.reserve(m_entries.size() * 2);
        for (const Entry& e : m_entries) {
            auto add = [&](INVOKEKIND kind, VARTYPE type, std::vector<VARTYPE> parameters) {
                TypeInfoFunction f;
                f.memid = e.id;
                f.kind = kind;
                f.flags = e.flags;
                f.type = type;
                f.parameters = std::move(parameters);
                f.name = e.name;
                f.doc = e.help;
                out.push_back(std::move(f));
            };
            if (e.get) add(INVOKE_PROPERTYGET, e.valueType, {});
            if (e.put) add(INVOKE_PROPERTYPUT, VT_HRESULT, {e.valueType});
            if (e.putRef) add(INVOKE_PROPERTYPUTREF, VT_HRESULT, {e.valueType});
            if (e.method) add(INVOKE_FUNC, e.valueType == VT_EMPTY ? VARTYPE(VT_VOID) : e.valueType, e.methodParameters);
            if (e.custom && !e.get && !e.put && !e.putRef && !e.method) add(INVOKE_FUNC, VT_VARIANT, {});
        }
        return out;
    }

    const Entry* find(DISPID id) const {
        auto it = m_byId.constFind(id);
        return it == m_byId.cend() ? nullptr : &m_entries[*it];
    }
    // Compared without case, as automation names are.
    DISPID idOfName(const QString& name) const { return m_byName.value(name.toCaseFolded(), DISPID_UNKNOWN); }
    const std::vector<Entry>& entries() const { return m_entries; }

    HRESULT getIDsOfNames(const IID& iid, const QString* names, UINT count, DISPID* ids) const {
        if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (count == 0) return S_OK;
        if (!names || !ids) return E_POINTER;
        // The member's name first; parameter names are not known here.
        ids[0] = idOfName(names[0]);
        HRESULT hr = ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT invoke(T& object, DISPID id, const IID& iid, WORD flags, DISPPARAMS* paramsIn, KpVariant* result,
                   EXCEPINFO* excepInfo, UINT* argErr) const {
        if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
        DISPPARAMS none;
        DISPPARAMS* params = paramsIn ? paramsIn : &none;
        if ((params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs
            || (params->cNamedArgs && !params->rgdispidNamedArgs))
            return E_INVALIDARG;
        const Entry* e = find(id);
        if (!e) return DISP_E_MEMBERNOTFOUND;
        if (e->custom) return e->custom(object, flags, params, result, excepInfo, argErr);
        if (result) result->clear();
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            const DispatchCall<T>* call = nullptr;
            if ((flags & DISPATCH_PROPERTYPUTREF) && e->putRef) call = &e->putRef;
            else if ((flags & DISPATCH_PROPERTYPUT) && e->put) call = &e->put;
            if (!call) return DISP_E_MEMBERNOTFOUND;
            if (params->cNamedArgs > 1
                || (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
                return DISP_E_PARAMNOTFOUND;
            if (params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
            return (*call)(object, *params, nullptr, argErr);
        }
        const DispatchCall<T>* call = nullptr;
        if ((flags & DISPATCH_METHOD) && e->method) call = &e->method;
        else if ((flags & DISPATCH_PROPERTYGET) && e->get) call = &e->get;
        if (!call) return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
        return (*call)(object, *params, result, argErr);
    }

private:
    Entry& entry(DISPID id, const char16_t* name) {
        auto it = m_byId.constFind(id);
        if (it != m_byId.cend()) {
            m_last = *it;
            return m_entries[*it];
        }
        Entry e;
        e.id = id;
        e.name = QString::fromUtf16(name);
        m_byName.insert(e.name.toCaseFolded(), id);
        m_byId.insert(id, m_entries.size());
        m_last = m_entries.size();
        m_entries.push_back(std::move(e));
        return m_entries.back();
    }

    std::vector<Entry> m_entries;
    size_t m_last = 0;
    QHash<DISPID, size_t> m_byId;
    QHash<QString, DISPID> m_byName;
};

// Fills exception information for a call that failed with a C++ exception.
void fillExceptionInfo(EXCEPINFO* excepInfo, HRESULT scode, const QString& description);

// IDispatch of a class over its table: derive the class's interface map entry
// from DispatchImpl<Class, IKpInterface> (the dual interface) and give the
// class a static dispatchTable(). The type information describes the
// table (TKIND_DISPATCH of the interface; the table's flags and help strings).
template <class Derived, class Interface = IDispatch>
class DispatchImpl : public Interface {
    static_assert(std::is_base_of_v<IDispatch, Interface>, "DispatchImpl implements an interface derived from IDispatch");

public:
    using KpImplementedInterface = Interface;

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        try {
            ComPtr<ITypeInfo> info = makeTypeInfo(iidOf<Interface>(), Derived::dispatchTable().typeInfoFunctions());
            if (!info) return E_OUTOFMEMORY;
            *out = info.detach();
            return S_OK;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT GetIDsOfNames(const IID& iid, const QString* names, UINT count, LCID, DISPID* ids) override {
        try {
            return Derived::dispatchTable().getIDsOfNames(iid, names, count, ids);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT Invoke(DISPID id, const IID& iid, LCID, WORD flags, DISPPARAMS* params, KpVariant* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override {
        try {
            return Derived::dispatchTable().invoke(*static_cast<Derived*>(this), id, iid, flags, params, result,
                                                   excepInfo, argErr);
        } catch (const std::exception& e) {
            fillExceptionInfo(excepInfo, E_UNEXPECTED, QString::fromLocal8Bit(e.what()));
            return DISP_E_EXCEPTION;
        } catch (...) {
            fillExceptionInfo(excepInfo, E_UNEXPECTED, QString());
            return DISP_E_EXCEPTION;
        }
    }
};

// Caller side: invokes a member with the arguments in their natural order
// (they are passed reversed, as dispatch requires).
HRESULT invokeDispatch(IDispatch* target, DISPID id, WORD flags, const QList<KpVariant>& args,
                       KpVariant* result = nullptr, EXCEPINFO* excepInfo = nullptr, UINT* argErr = nullptr);
HRESULT getProperty(IDispatch* target, DISPID id, KpVariant* result);
// A property put: the value travels named DISPID_PROPERTYPUT.
HRESULT putProperty(IDispatch* target, DISPID id, const KpVariant& value);

} // namespace kp
