// Default implementations of the item facets that every item answers:
// IKpGdiplusInit, IKpPrimitiveItem, IKpCreator, IKpStorage, IKpTransform,
// IKpPickOperation, IKpClickToChangeProperty, IKpPrimitiveItemProcessMouse,
// ICategorizeProperties and the per-property browsing. T is the final item
// class, which derives from CKpComItemBase<T> (the data these work on).
//
// Item classes must still provide PerformItemPaint, Clone, Mirror (of
// IKpPrimitiveItem), HitTest (of IKpPickOperation) and GetBoundRect (of
// CKpComItemBase).
#pragma once

#include "helpers/KpHelperString.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpClickToChangeProperty.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpGdiplusInit.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItemProcessMouse.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpThreadFreeStorage.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/KpComItemBase.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpVariant.h"
#include "platform/win/KpThreadLocale.h"

#include <new>
#include <type_traits>

// Gives item classes ready-made answers for the COM interfaces the canvas, undo and property
// browser call. Calls arrive on one of these templates, which casts itself down to the item class
// T and then works on the state held in CKpComItemBase<T> or forwards to a method there, so the
// templates share that one set of data and keep none of their own. Saving runs from ToString
// through ToXmlElement into the item's ItemToXmlElement, and loading runs the same way back.
// Position comes from the bound points that Initialization sets, and Refresh needs a creating
// painter to have been stored first. An item class changes a default by overriding the method,
// except for the storage and attachment methods marked final, which have separate hooks.
template <class T>
class IKpGdiplusInitImpl : public IKpGdiplusInit {
public:
    using KpImplementedInterface = IKpGdiplusInit;
};

// Stays abstract because PerformItemPaint, Clone and Mirror have no body here. Most getters go
// through give, so a null out pointer yields E_POINTER and nothing is written.
template <class T>
class IKpPrimitiveItemImpl : public IKpPrimitiveItem {
public:
    using KpImplementedInterface = IKpPrimitiveItem;

public:
    HRESULT get_NetID(uint64_t* v) override { return give(v, uint64_t(base().m_netId)); }
    HRESULT put_NetID(uint64_t v) override {
        // The id is stored signed and cast back to unsigned in get_NetID, which keeps all 64 bits:
        // 0xFFFFFFFFFFFFFFFF is held as -1 and read back unchanged.
        base().m_netId = int64_t(v);
        return S_OK;
    }
    HRESULT get_ID(ULONG* v) override { return give(v, ULONG(base().m_id)); }
    HRESULT put_ID(ULONG v) override {
        base().m_id = v;
        return S_OK;
    }
    HRESULT get_Type(QString* v) override { return give(v, base().m_typeName); }
    HRESULT get_Name(QString* v) override { return give(v, base().m_name); }
    HRESULT put_CanvasWnd(LONG v) override {
        base().m_canvasWnd = v;
        return S_OK;
    }
    HRESULT get_CanvasWnd(LONG* v) override { return give(v, base().m_canvasWnd); }
    HRESULT get_Parent(IKpPrimitiveItem** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // Having no parent is reported as E_FAIL with a null result, so callers must treat that
        // failure as an ordinary answer for a top-level item.
        if (!base().m_parent) return E_FAIL;
        return base().m_parent->QueryInterface(kp::iidOf<IKpPrimitiveItem>(), reinterpret_cast<void**>(parent));
    }
    HRESULT put_Parent(IKpPrimitiveItem* parent) override {
        base().m_parent = parent;
        return S_OK;
    }
    HRESULT get_DefaultCreatingPainter(IKpCreatingPainter** painter) override {
        if (!painter) return E_POINTER;
        *painter = nullptr;
        if (!base().m_defaultCreatingPainter) return E_FAIL;
        return base().m_defaultCreatingPainter.copyTo(painter);
    }
    HRESULT put_DefaultCreatingPainter(IKpCreatingPainter* painter) override {
        // The painter can be set once only. This test comes before the null check, so after the
        // first success even a null argument returns E_FAIL and the stored painter can't be
        // cleared here. PutDualBoardCreatingPainter is the way to replace it.
        if (base().m_defaultCreatingPainter) return E_FAIL;
        if (!painter) return E_POINTER;
        // Asks the object for the interface again instead of storing the argument as given, so
        // that an object which doesn't answer for IKpCreatingPainter is refused and the member
        // stays empty for a later attempt.
        kp::ComPtr<IKpCreatingPainter> p = kp::query<IKpCreatingPainter>(painter);
        if (!p) return E_NOINTERFACE;
        base().m_defaultCreatingPainter = p;
        return S_OK;
    }
    HRESULT get_GroupItems(IKpPrimitiveItemRange** range) override {
        if (!range) return E_POINTER;
        *range = base().m_groupItems;
        // The out pointer is already null at this point when the item holds no range, so the
        // failure path leaves the caller with nothing to release. On success the AddRef that
        // follows gives the caller a reference of its own.
        if (!*range) return E_FAIL;
        (*range)->AddRef();
        return S_OK;
    }
    HRESULT put_GroupItems(IKpPrimitiveItemRange* range) override {
        // Null is accepted and makes get_GroupItems answer E_FAIL again.
        base().m_groupItems = range;
        return S_OK;
    }
    HRESULT get_ParentGroup(IKpPrimitiveItem** group) override {
        if (!group) return E_POINTER;
        *group = nullptr;
        if (!base().m_parentGroup) return E_FAIL;
        return base().m_parentGroup.copyTo(group);
    }
    HRESULT put_ParentGroup(IKpPrimitiveItem* group) override {
        base().m_parentGroup = kp::query<IKpPrimitiveItem>(group);
        return S_OK;
    }
    HRESULT get_StateType(StateType* v) override { return give(v, base().m_state); }
    HRESULT put_StateType(StateType v) override {
        base().m_state = v;
        return S_OK;
    }
    HRESULT put_BoardType(uint8_t v) override {
        base().m_boardType = v;
        return S_OK;
    }
    HRESULT get_BoardType(uint8_t* v) override { return give(v, base().m_boardType); }
    HRESULT Initialization(float x, float y, float width, float height) override {
        // The corner order is fixed: bottom right, top right, top left, bottom left, with y
        // growing downwards. Initialization(10, 20, 100, 50) stores (110, 70), (110, 20), (10,
        // 20), (10, 70). The old points are replaced as a whole while m_matrix is left as it is.
        // OnDraw of the full control calls this only while the list is empty, so filling it also
        // marks the item as placed.
        base().m_boundPoints = {QPointF(x + width, y + height), QPointF(x + width, y), QPointF(x, y),
                                QPointF(x, y + height)};
        return S_OK;
    }
    HRESULT GetBoundingBox(float* x, float* y, float* width, float* height) override {
        if (!x || !y || !width || !height) return E_POINTER;
        QRectF r;
        // The result is kept and returned only after the four values are written, so they are
        // filled on failure too. If GetBoundRect fails without touching r, the caller gets 0, 0,
        // 0, 0 from the default rectangle.
        const HRESULT hr = base().GetBoundRect(&r);
        *x = float(r.x());
        *y = float(r.y());
        *width = float(r.width());
        *height = float(r.height());
        return hr;
    }
    HRESULT IsGlobalUpdate(LONG* v) override { return give(v, LONG(1)); }
    HRESULT Clearup() override { return S_OK; }
    // The default for items that are not groups: the range is nulled when one is asked for, and
    // the failure tells the caller that there was nothing to take apart.
    HRESULT UnGroup(IKpPrimitiveItemRange** range) override {
        if (range) *range = nullptr;
        return E_FAIL;
    }
    // Asks the stored painter to redraw the item's area on the canvas window from put_CanvasWnd.
    // It returns E_FAIL when no painter has been stored.
    HRESULT Refresh() override {
        auto& b = base();
        if (!b.m_defaultCreatingPainter) return E_FAIL;
        float x = 0, y = 0, w = 0, h = 0;
        GetBoundingBox(&x, &y, &w, &h);
        // The box grows by 10 on each side, which is why width and height grow by 20: a box of
        // 100, 50, 200, 80 is redrawn as 90, 40, 220, 100. Anything an item paints further outside
        // its bounding box isn't covered by this update.
        b.m_defaultCreatingPainter->UpdateScreen(b.m_canvasWnd, x - 10, y - 10, w + 20, h + 20);
        return S_OK;
    }
    // Hands out the address of the T object itself, not of one of its interfaces, and adds no
    // reference. The receiver must cast the void pointer back to exactly T*, since a cast to an
    // interface type would skip the pointer adjustment that multiple inheritance needs, and must
    // not release it.
    HRESULT GetCOMObj(void** object) override { return give(object, static_cast<void*>(static_cast<T*>(this))); }
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override {
        // A thumbnail is the normal painting at another rectangle, so an item class that draws
        // differently when selected does so here as well unless it overrides this method.
        return PerformItemPaint(painter, x, y, width, height);
    }
    // Each out argument is optional and is filled only when given. An item class with an editing
    // module of its own overrides this to return other values than the zeros and the empty string.
    HRESULT GetEditModuleInfo(ULONG* editModuleId, ULONG* branchId, KpVariant* param) override {
        if (editModuleId) *editModuleId = 0;
        if (branchId) *branchId = 0;
        if (param) *param = KpVariant(QString());
        return S_OK;
    }
    HRESULT ItemUpdateContent(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT GetItemProperty(const QString& name, QString* value) override {
        if (!value) return E_POINTER;
        // "Matrix" is the one name answered here, and the comparison is case sensitive. Other
        // names fail without touching value, so an override can handle its own names and pass the
        // rest on to this method.
        if (name != QLatin1String("Matrix")) return E_FAIL;
        *value = KpHelperString::FormatMatrix(base().m_matrix);
        return S_OK;
    }
    HRESULT GetItemMatrix(QTransform* matrix) override {
        if (!matrix) return E_POINTER;
        *matrix = base().m_matrix;
        return S_OK;
    }
    HRESULT GetItemFlag(const QString&, ItemFlagType* flag) override {
        if (flag) *flag = ItemFlagNormal;
        // S_FALSE counts as success for the SUCCEEDED macro, so a caller that wants to know
        // whether the item class gave a flag of its own has to compare with S_OK.
        return S_FALSE;
    }
    HRESULT PutDualBoardCreatingPainter(IKpCreatingPainter* painter) override {
        if (!painter) return E_FAIL;
        // Replaces whatever painter is stored, unlike put_DefaultCreatingPainter, which refuses a
        // second one.
        base().m_defaultCreatingPainter = painter;
        return S_OK;
    }

protected:
    // The downcast is valid only if the object really is a T deriving from both this template and
    // CKpComItemBase<T>. Passing some other class as T compiles in some cases but makes the access
    // undefined.
    CKpComItemBase<T>& base() { return *static_cast<T*>(this); }
    // V and S are separate so that the stored type may differ from the interface's type, with the
    // usual conversion on assignment.
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// Creation by dragging is accepted but has no effect by default: the five Create steps return S_OK
// without reading their arguments. Item classes that build their shape while the pointer moves
// override the steps they need.
template <class T>
class IKpCreatorImpl : public IKpCreator {
public:
    using KpImplementedInterface = IKpCreator;

public:
    HRESULT GetCreateTime(uint64_t* time) override {
        if (!time) return E_POINTER;
        *time = static_cast<T*>(this)->m_createTime;
        return S_OK;
    }
    HRESULT CreateInitialize(float, float, float, float) override { return S_OK; }
    HRESULT CreateStart(float, float, uint64_t, float, LONG) override { return S_OK; }
    HRESULT CreateDrag(float, float, uint64_t, float, LONG) override { return S_OK; }
    HRESULT CreateEnd(float, float, uint64_t, float, LONG) override { return S_OK; }
    HRESULT CreateFinish(float, float, float, float) override { return S_OK; }
};

namespace kp::item_storage {
// The item class writes its element with the framework's own save (the
// shared attributes, its render property and its action triggers).
template <class T>
concept FrameworkSave = std::is_same_v<decltype(&T::ItemToXmlElement),
                                       HRESULT (CKpComItemBase<T>::*)(const kp::xml::Document&,
                                                                      const kp::xml::Element&, SaveFileOption)>;
// The item class writes its element with the save of the class it names as
// `ThreadFreeSave`, one whose writing touches only the item itself: a class
// that overrides that save again is not taken for it.
template <class T>
concept DeclaredThreadFreeSave =
    requires { typename T::ThreadFreeSave; } &&
    std::is_same_v<decltype(&T::ItemToXmlElement),
                   HRESULT (T::ThreadFreeSave::*)(const kp::xml::Document&, const kp::xml::Element&, SaveFileOption)>;
} // namespace kp::item_storage

// Whether the item may be written on another thread than the lesson's (see
// IKpThreadFreeStorage): its class writes with a save known to touch only
// the item, it is not part of an object that may store itself otherwise,
// and none of its triggers holds an action. Handed out by the item when the
// interface is asked for (a tear-off holding the item), so that items carry
// nothing for it: only a save that writes pages side by side asks.
template <class T>
class CKpThreadFreeStorageAnswer final : public IKpThreadFreeStorage {
public:
    // The new object starts with a count of 1 and that reference passes to the caller, so no
    // AddRef is needed here. When memory runs out, out is left unwritten.
    static HRESULT make(T* item, void** out) {
        auto* answer = new (std::nothrow) CKpThreadFreeStorageAnswer(item);
        if (!answer) return E_OUTOFMEMORY;
        *out = static_cast<IKpThreadFreeStorage*>(answer);
        return S_OK;
    }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        // Only this one interface belongs to the small answer object. The rest, IUnknown included,
        // comes from the item, so comparing IUnknown pointers shows the answer and the item as the
        // same COM object. References obtained that way count on the item, not on m_refs.
        if (iid == kp::iidOf<IKpThreadFreeStorage>()) {
            AddRef();
            *out = static_cast<IKpThreadFreeStorage*>(this);
            return S_OK;
        }
        return static_cast<IKpPrimitiveItem*>(m_item)->QueryInterface(iid, out);  // the item's own identity
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The new count is copied before the delete because m_refs no longer exists afterwards.
        // The count is a plain integer, so AddRef and Release on one answer must not run on two
        // threads at the same time.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetWritesOnAnyThread(VARIANT_BOOL* value) override {
        if (!value) return E_POINTER;
        // Decided at compile time from the type of &T::ItemToXmlElement, which names the class
        // that declares the method. An item class without an override gives CKpComItemBase<T> and
        // passes. As soon as T or a class between them overrides it, the type changes and the test
        // fails, unless T names that declaring class as ThreadFreeSave. A new override therefore
        // turns the answer to false by itself.
        constexpr bool byClass = kp::item_storage::FrameworkSave<T> || kp::item_storage::DeclaredThreadFreeSave<T>;
        *value = byClass && !m_item->isAggregated() && !m_item->holdsActions() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Holds a reference on the item for as long as the answer lives, so m_item stays valid even if
    // the caller has released the item itself. The destructor gives it back, which may destroy the
    // item.
    explicit CKpThreadFreeStorageAnswer(T* item) : m_item(item) { static_cast<IKpPrimitiveItem*>(m_item)->AddRef(); }
    ~CKpThreadFreeStorageAnswer() { static_cast<IKpPrimitiveItem*>(m_item)->Release(); }
    T* m_item;
    ULONG m_refs = 1;
};

// Converts between an item and its XML form, either as text or as an element inside a larger
// document. The text methods build or parse a document of their own and then use the element
// methods, so both forms hold the same content.
template <class T>
class IKpStorageImpl : public IKpStorage {
public:
    using KpImplementedInterface = IKpStorage;

public:
    HRESULT ToString(SaveFileOption option, QString* xml) override {
        if (!xml) return E_POINTER;
        // Emptied first so that no earlier text survives the early return below.
        // RecordItemContentChange relies on this, as it takes an empty stored form to mean that
        // nothing can be recorded.
        xml->clear();
        kp::xml::Document document;
        // The type name becomes the tag of the root element, so m_typeName has to be set, normally
        // in the item class's constructor, before the item is saved.
        kp::xml::Element element = document.createElement(static_cast<T*>(this)->m_typeName);
        if (element.isNull()) return S_OK;
        // The result isn't passed on: ToString returns S_OK with whatever was written to the
        // element, even when the item's own save reports a failure.
        ToXmlElement(document, element, option);
        *xml = element.xml();
        return S_OK;
    }
    HRESULT FromString(const QString& xml, LoadFileOption option) override {
        kp::xml::Result result;
        kp::xml::Document document = kp::xml::Document::fromXml(xml, &result);
        // Text that can't be parsed also yields S_OK, so the return value doesn't tell a caller
        // whether the item was loaded.
        if (!result) return S_OK;  // nothing changes
        FromXmlElement(document, document.documentElement(), option);
        return S_OK;
    }
    // Item classes store their own attributes by overriding ItemToXmlElement
    // and ItemFromXmlElement of CKpComItemBase (these two are final: the
    // action settings have operations of the same name).
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) final {
        // The call is virtual, so it reaches the override in T when there is one. Such an override
        // has to call SaveItemAttributes itself, or the shared attributes are missing from the
        // element.
        return static_cast<CKpComItemBase<T>*>(static_cast<T*>(this))->ItemToXmlElement(document, element, option);
    }
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) final {
        return static_cast<CKpComItemBase<T>*>(static_cast<T*>(this))->ItemFromXmlElement(document, element, option);
    }
    HRESULT GetStorageState(VARIANT_BOOL* value) override {
        if (value) *value = VARIANT_TRUE;
        return E_FAIL;
    }
};

// Passes each geometric change to the method of the same name in CKpComItemBase<T>. The begin and
// end announcements do nothing here, and an item that must prepare for a transformation or finish
// one overrides them.
template <class T>
class IKpTransformImpl : public IKpTransform {
public:
    using KpImplementedInterface = IKpTransform;

public:
    HRESULT BeginTransform(TransformType, LONG) override { return S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return S_OK; }
    // Going through base() is essential: an unqualified Translate would find this very method and
    // recurse without end. The same holds for Scale, Rotate and Flip below.
    HRESULT Translate(float dx, float dy, int32_t update) override { return base().Translate(dx, dy, update); }
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override {
        return base().Scale(cx, cy, sx, sy, update);
    }
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override {
        return base().Rotate(cx, cy, angle, update);
    }
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) override {
        return base().Flip(horizontal, inPlace, xRef, yRef, update);
    }
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override {
        if (!flag) return E_POINTER;
        *flag = VARIANT_FALSE;
        return S_OK;
    }

private:
    CKpComItemBase<T>& base() { return *static_cast<T*>(this); }
};

template <class T>
class IKpPickOperationImpl : public IKpPickOperation {
public:
    using KpImplementedInterface = IKpPickOperation;

public:
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        // The cast to the base class picks its PickByRegion. T inherits that name from two sides,
        // and a plain call inside this class would call itself.
        return static_cast<CKpComItemBase<T>&>(*static_cast<T*>(this)).PickByRegion(region, picked);
    }
};

// By default an item has no property that a click can read, change or copy. The methods fail
// without writing their out arguments, so callers must check the result before using them.
template <class T>
class IKpClickToChangePropertyImpl : public IKpClickToChangeProperty {
public:
    using KpImplementedInterface = IKpClickToChangeProperty;

public:
    HRESULT QueryPropertyAt(float, float, const QString&, QString*) override { return E_FAIL; }
    HRESULT ApplyProperty(const QString&, const QString&, const QString&, const QBrush*) override { return E_FAIL; }
    HRESULT CopyProperty(const QString&, QString*, QString*, QString*, QBrush*) override { return E_FAIL; }
};

template <class T>
class IKpPrimitiveItemProcessMouseImpl : public IKpPrimitiveItemProcessMouse {
public:
    using KpImplementedInterface = IKpPrimitiveItemProcessMouse;

public:
    HRESULT GetProcessMouse(VARIANT_BOOL* value) override {
        // The value is the item's m_processMouse flag, so an item class can turn this on by
        // setting the member and needs no override.
        if (!value) return E_POINTER;
        *value = static_cast<T*>(this)->m_processMouse;
        return S_OK;
    }
    HRESULT Reserved1(LONG, LONG) override { return S_OK; }
    HRESULT Reserved2(LONG, LONG) override { return S_OK; }
    HRESULT Reserved3(LONG, LONG) override { return S_OK; }
};

template <class T>
class ICategorizePropertiesImpl : public ICategorizeProperties {
public:
    using KpImplementedInterface = ICategorizeProperties;

public:
    // DISPIDs 1000 to 11999 fall into the category minus their thousands.
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override {
        if (!category) return E_POINTER;
        // Ids outside the range fail with category unwritten. Inside it, integer division drops
        // the last three digits: 1000 and 1999 both give -1, 11999 gives -11, and 12000 is
        // refused. Giving a property a new DISPID in another thousand therefore moves it to
        // another category in the browser.
        if (dispid < 1000 || dispid > 11999) return E_FAIL;
        *category = -(dispid / 1000);
        return S_OK;
    }
    HRESULT GetCategoryName(PROPCAT, LCID, QString*) override { return E_FAIL; }
};

template <class T>
class IPerPropertyBrowsingImpl2 : public IPerPropertyBrowsing2 {
public:
    using KpImplementedInterface = IPerPropertyBrowsing2;

public:
    // The browser shows the value itself: the property is read, no text given.
    HRESULT GetDisplayString(DISPID dispid, QString* text) override {
        if (!text) return E_POINTER;
        if (auto dispatch = kp::query<IDispatch>(static_cast<IPerPropertyBrowsing2*>(this))) {
            DISPPARAMS none;
            KpVariant value;
            dispatch->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                             nullptr);
        }
        // Returned whatever Invoke answered, with text left untouched, so a caller may use text
        // only after S_OK. The value read above is dropped when the block ends.
        return S_FALSE;
    }
    HRESULT MapPropertyToPage(DISPID, CLSID* page) override {
        if (!page) return E_POINTER;
        return E_FAIL;
    }
    // The default for properties without named values. A class that has some overrides this
    // together with GetPredefinedValue, which turns a chosen cookie into the value.
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR* strings, CADWORD* cookies) override {
        if (!strings || !cookies) return E_POINTER;
        return E_NOTIMPL;
    }
    HRESULT GetPredefinedValue(DISPID, DWORD, KpVariant* value) override {
        if (!value) return E_POINTER;
        return E_NOTIMPL;
    }
    HRESULT CreatePropertyValue(DISPID, IUnknown** value) override {
        if (value) *value = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetLocaleID(LCID lcid) override {
        // Applies to the calling thread and isn't stored in the item, so it also affects other
        // code that later runs on the same thread.
        kp::win::SetThreadLocale(lcid);
        return S_OK;
    }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT GetPropertyDisplayName(DISPID, QString*) override { return E_FAIL; }
    // As GetPredefinedStrings; an icon list asked for stays empty. (The
    // property browser always asks with one: answering nothing then would
    // hide every property with named values, such as an arc's type or a
    // figure's line style, from the teacher.)
    HRESULT GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                          QList<intptr_t>* icons) override {
        // Clearing removes entries left from an earlier query. The call after it is virtual, so a
        // class that overrides only GetPredefinedStrings has its list returned through both
        // methods.
        if (icons) icons->clear();
        return GetPredefinedStrings(dispid, strings, cookies);
    }
    HRESULT GetPropertyRange(DISPID, double*, double*, float*) override { return E_FAIL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
};

// IKpAttachFileInfo for item classes that refer to files: the class gives
// its files through AttachFileCount, AttachFile and SetAttachFileLocation
// (the operations themselves are final, because the action settings have
// operations of the same name).
template <class T>
class IKpAttachFileInfoImpl : public IKpAttachFileInfo {
public:
    using KpImplementedInterface = IKpAttachFileInfo;

    HRESULT GetAttachFileCount(int32_t* count) final {
        if (!count) return E_POINTER;
        *count = static_cast<T*>(this)->AttachFileCount();
        return S_OK;
    }
    HRESULT GetAttachFile(int32_t index, QString* path) final {
        if (!path) return E_POINTER;
        // The index goes through unchecked. AttachFile in the item class has to reject values
        // below 0 or at and beyond AttachFileCount().
        return static_cast<T*>(this)->AttachFile(index, path);
    }
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) final { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) final {
        // Folder and file name stay separate up to the item class, which decides how to join and
        // store them; its result goes back to the caller unchanged.
        return static_cast<T*>(this)->SetAttachFileLocation(index, folder, fileName);
    }
};
