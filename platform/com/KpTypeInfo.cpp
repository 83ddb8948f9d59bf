// The type description made from function records.
#include "platform/com/KpTypeInfo.h"

#include "platform/com/KpObject.h"

#include <algorithm>
#include <cstddef>

#include <QLoggingCategory>
#include <memory>

namespace kp {
namespace {

// Serves type information for one dispatch interface out of a list of function records kept in
// memory. makeTypeInfo stores the interface identifier and the records in a new object, and the
// methods afterwards only read them, finding a record by index, member id or name. Attribute
// blocks and function descriptions are allocated for each request and belong to the caller until
// given back through the matching Release method, with a counter tracking each kind. Invoke uses
// the records only to check the member id, then passes the call to the instance's own IDispatch.
Q_LOGGING_CATEGORY(lcTypeInfo, "kp.com.typeinfo")

// A FUNCDESC handed out together with the storage of its parameters.
struct FuncDescBlock {
    FUNCDESC desc{};
    std::vector<ELEMDESC> parameters;
};

ELEMDESC element(VARTYPE vt, uint16_t paramFlags) {
    ELEMDESC e{};
    e.tdesc.lptdesc = nullptr;
    e.tdesc.vt = vt;
    e.paramdesc.pparamdescex = nullptr;
    e.paramdesc.wParamFlags = paramFlags;
    return e;
}

// Reference counted by hand: ITypeInfo has an operation CreateInstance of
// its own, which the object template's creator would hide.
class CKpTypeInfo final : public ITypeInfo {
public:
    // A live type description holds one module count like any other object, so exportCanUnloadNow
    // answers S_FALSE until the destructor gives it back.
    CKpTypeInfo() { moduleLock(); }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == iidOf<IUnknown>() || iid == iidOf<ITypeInfo>()) {
            *out = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // Starts at zero, not one: the ComPtr built in makeTypeInfo takes the first reference. The
    // count is a plain integer, so AddRef and Release must not run on several threads at once.
    ULONG m_refs = 0;
    IID m_iid = GUID_NULL;
    std::vector<TypeInfoFunction> m_functions;
    LONG m_attrsOut = 0;
    LONG m_descsOut = 0;

    ~CKpTypeInfo() {
        // The counters go up on each successful hand-out and down on each non-null return. A value
        // other than zero means the two did not balance, and it is only logged here.
        if (m_attrsOut || m_descsOut)
            qCWarning(lcTypeInfo) << "type information released with" << m_attrsOut << "attribute blocks and"
                                  << m_descsOut << "function descriptions not given back";
        moduleUnlock();
    }

    // Answers the first record with the id, so where several records share one, the later ones are
    // reached only by index through GetFuncDesc. The pointer points into m_functions and stays
    // good because the list is not changed after makeTypeInfo.
    const TypeInfoFunction* byMemid(MEMBERID memid) const {
        for (const TypeInfoFunction& f : m_functions)
            if (f.memid == memid) return &f;
        return nullptr;
    }

    HRESULT GetTypeAttr(TYPEATTR** attr) override {
        if (!attr) return E_POINTER;
        auto* a = new (std::nothrow) TYPEATTR{};
        *attr = a;
        if (!a) return E_OUTOFMEMORY;
        a->guid = m_iid;
        a->lcid = 0;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->lpstrSchema = nullptr;
        a->cbSizeInstance = sizeof(void*);
        a->typekind = TKIND_DISPATCH;
        // The field has 16 bits, so the count is capped rather than wrapped: 70000 records would
        // report 65535, where a bare cast would give 4464.
        a->cFuncs = uint16_t(std::min<size_t>(m_functions.size(), 0xFFFF));
        a->cImplTypes = 1; // IDispatch
        a->cbSizeVft = uint16_t(7 * sizeof(void*));
        a->cbAlignment = uint16_t(alignof(void*));
        a->wTypeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION;
        a->wMajorVerNum = 1;
        a->tdescAlias.lptdesc = nullptr;
        a->tdescAlias.vt = VT_EMPTY;
        ++m_attrsOut;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (comp) *comp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        if (index >= m_functions.size() || index > 0xFFFF) return TYPE_E_ELEMENTNOTFOUND;
        const TypeInfoFunction& f = m_functions[index];
        // The smart pointer owns the block until the final release(), so an exception while the
        // parameters are being added frees it.
        auto block = std::unique_ptr<FuncDescBlock>(new (std::nothrow) FuncDescBlock);
        if (!block) return E_OUTOFMEMORY;
        for (VARTYPE vt : f.parameters) block->parameters.push_back(element(vt, PARAMFLAG_FIN));
        FUNCDESC& d = block->desc;
        d.memid = f.memid;
        d.lprgscode = nullptr;
        // Taken only after the last push_back, since growth of the vector could move its storage
        // and leave this pointer dangling.
        d.lprgelemdescParam = block->parameters.empty() ? nullptr : block->parameters.data();
        d.funckind = FUNC_DISPATCH;
        d.invkind = f.kind;
        d.callconv = CC_STDCALL;
        d.cParams = int16_t(std::min<size_t>(block->parameters.size(), 0x7FFF));
        d.cParamsOpt = 0;
        d.oVft = 0;
        d.cScodes = 0;
        d.elemdescFunc = element(f.type, PARAMFLAG_NONE);
        d.wFuncFlags = f.flags;
        // The block starts with its FUNCDESC, so the pointer given back frees the block.
        static_assert(offsetof(FuncDescBlock, desc) == 0);
        *desc = &block.release()->desc;
        ++m_descsOut;
        return S_OK;
    }
    HRESULT GetVarDesc(UINT, VARDESC** desc) override {
        if (desc) *desc = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetNames(MEMBERID memid, QString* names, UINT maxNames, UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        const TypeInfoFunction* f = byMemid(memid);
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        // Only the member's own name is given, never parameter names, so count is at most 1. With
        // no room for names the call still succeeds and leaves count at 0.
        if (maxNames > 0 && names) {
            names[0] = f->name;
            *count = 1;
        }
        return S_OK;
    }
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* type) override {
        if (!type) return E_POINTER;
        *type = 0;
        // Index 0 is the one base that GetTypeAttr announces in cImplTypes, so it exists but has
        // no type handle to give; any other index is not found.
        return index == 0 ? E_NOTIMPL : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetImplTypeFlags(UINT index, int32_t* flags) override {
        if (!flags) return E_POINTER;
        *flags = 0;
        return index == 0 ? S_OK : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetIDsOfNames(const QString* names, UINT count, MEMBERID* ids) override {
        if (count == 0) return S_OK;
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = MEMBERID_NIL;
        for (const TypeInfoFunction& f : m_functions)
            if (f.name.compare(names[0], Qt::CaseInsensitive) == 0) {
                ids[0] = f.memid;
                break;
            }
        // Only names[0] is looked up, the first match winning without regard to case. Asking for a
        // known member plus one parameter name fills ids[0], leaves ids[1] at MEMBERID_NIL and
        // returns DISP_E_UNKNOWNNAME.
        if (ids[0] == MEMBERID_NIL || count > 1) hr = DISP_E_UNKNOWNNAME;
        return hr;
    }
    HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, KpVariant* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override {
        if (!instance) return E_INVALIDARG;
        if (!byMemid(memid)) return DISP_E_MEMBERNOTFOUND;
        // The cast from void* adjusts nothing, so instance must have been an IDispatch pointer
        // when it was converted; a pointer to another base of the object would call through the
        // wrong table.
        return static_cast<IDispatch*>(instance)->Invoke(memid, GUID_NULL, LOCALE_USER_DEFAULT, flags, params, result,
                                                         excepInfo, argErr);
    }
    HRESULT GetDocumentation(MEMBERID memid, QString* name, QString* doc, DWORD* helpContext,
                             QString* helpFile) override {
        if (helpContext) *helpContext = 0;
        if (helpFile) helpFile->clear();
        if (memid == MEMBERID_NIL) {
            // The type itself: no name or help of its own.
            if (name) name->clear();
            if (doc) doc->clear();
            return S_OK;
        }
        const TypeInfoFunction* f = byMemid(memid);
        // On an unknown member the help outputs are already cleared, while name and doc keep what
        // the caller had in them.
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        if (name) *name = f->name;
        if (doc) *doc = f->doc;
        return S_OK;
    }
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, QString*, QString*, WORD*) override { return E_NOTIMPL; }
    HRESULT GetRefTypeInfo(HREFTYPE, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
        if (address) *address = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown*, const IID&, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMops(MEMBERID, QString* mops) override {
        if (mops) mops->clear();
        return E_NOTIMPL;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        if (lib) *lib = nullptr;
        if (index) *index = 0;
        return E_NOTIMPL;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override {
        if (!attr) return;
        delete attr;
        --m_attrsOut;
    }
    void ReleaseFuncDesc(FUNCDESC* desc) override {
        if (!desc) return;
        // Deleting the whole block also frees the parameter vector that lprgelemdescParam points
        // into, so only a pointer obtained from GetFuncDesc may come back here.
        delete reinterpret_cast<FuncDescBlock*>(desc);
        --m_descsOut;
    }
    // Nothing to free, because GetVarDesc never hands out a description.
    void ReleaseVarDesc(VARDESC*) override {}
};

} // namespace

// The result is null when memory for the object runs out, so callers must test it before use.
ComPtr<ITypeInfo> makeTypeInfo(const IID& iid, std::vector<TypeInfoFunction> functions) {
    auto* info = new (std::nothrow) CKpTypeInfo;
    if (!info) return {};
    info->m_iid = iid;
    info->m_functions = std::move(functions);
    return ComPtr<ITypeInfo>(info); // the pointer's reference is the only one
}

} // namespace kp
