// The item template framework: the class templates every item class of
// every item server derives from.
//
//   class CKpProbeItem : public CKpComItemControl<CKpProbeItem, IKpProbeItem,
//                                                IKpRenderPropertyImpl<CKpProbeItem, false>> {
//   public:
//       CKpProbeItem() { m_typeName = QStringLiteral("KpProbeItem"); }
//       HRESULT GetBoundRect(QRectF* r) override;                // CKpComItemBase
//       HRESULT PerformItemPaint(QPainter*, float, float, float, float) override;
//       HRESULT Clone(float, float, IKpPrimitiveItem**) override;
//       HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem**) override;
//       HRESULT HitTest(float, float, VARIANT_BOOL*) override;
//   };
//
// I is the item's own dual interface (deriving from IKpItemProperties); the
// Own... entries are the class's own facets, answered before the framework's
// (the first of them is the object's identity). The class is created as
// kp::ComObject objects are (CreateInstance, create) and can be aggregated.
//
// Notes for item classes:
// - Own attributes: override ItemToXmlElement / ItemFromXmlElement (of
//   CKpComItemBase) and call SaveItemAttributes / LoadItemAttributes first.
//   IKpStorage's ToXmlElement and FromXmlElement are final, because the
//   action settings have operations of the same name and signature.
// - Files an item refers to: add IKpAttachFileInfoImpl<T> to Own... and
//   give AttachFileCount(), AttachFile(index, path) and
//   SetAttachFileLocation(index, folder, name).
// - Own dispatch properties: define `static const kp::DispatchTable<T>&
//   dispatchTable()` that starts with AddItemProperties(table) and adds the
//   class's DISPIDs after it.
// - Render property: IKpRenderPropertyImpl<T, false> copies every value of
//   another property but the pen type and the pen texture, as items do.
#pragma once

#include "interfaces/IKpActionSettingsImpl.h"
#include "interfaces/IKpItemEvents.h"
#include "interfaces/IKpItemPropertiesImpl.h"
#include "interfaces/KpComItemBase.h"
#include "interfaces/KpItemFacetsImpl.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

template <class T, class I, class... Own>
using CKpComItemObject =
    kp::ComObject<T, Own..., IKpGdiplusInitImpl<T>, IKpPrimitiveItemImpl<T>, IKpCreatorImpl<T>, IKpStorageImpl<T>,
                  IKpTransformImpl<T>, IKpPickOperationImpl<T>, IKpClickToChangePropertyImpl<T>,
                  kp::Via<IKpItemProperties, I>, IKpItemPropertiesImpl<T, I>, kp::Via<IDispatch, I>,
                  ICategorizePropertiesImpl<T>, IPerPropertyBrowsingImpl2<T>,
                  kp::Via<IPerPropertyBrowsing, IPerPropertyBrowsing2>, IKpPrimitiveItemProcessMouseImpl<T>,
                  IKpActionSettingsImpl<T>,
                  kp::ConnectionPointContainerImpl>;

template <class T, class I, class... Own>
class CKpComItemCompactControl : public CKpComItemObject<T, I, Own...>, public CKpComItemBase<T> {
public:
    static constexpr bool aggregatable = true;

    // --- the property-change protocol ---------------------------------------------------
    // Asks every property-notify sink whether the property may change; one
    // refusal (S_FALSE) refuses.
    bool RequestEdit(DISPID id) { return m_propertyNotify.requestEdit(id) == S_OK; }
    // Tells every property-notify sink that the property changed.
    void NotifyChanged(DISPID id) { m_propertyNotify.changed(id); }

    // --- item events ------------------------------------------------------------------------
    void FireItemChanged() {
        kp::ComPtr<IUnknown> self = kp::query<IUnknown>(static_cast<IKpPrimitiveItem*>(static_cast<T*>(this)));
        fireEvent(kp::DISPID_OnItemChanged, {KpVariant(self.get())});
    }
    // Proposes a rotation or scaling centre; a sink may move it.
    void FireQueryCenter(DISPID id, float& x, float& y) {
        kp::ComPtr<IUnknown> self = kp::query<IUnknown>(static_cast<IKpPrimitiveItem*>(static_cast<T*>(this)));
        fireEvent(id, {KpVariant(self.get()), KpVariant::byRef(VT_R4, &x), KpVariant::byRef(VT_R4, &y)});
    }
    // A content change of the item (DISPID 4), for item classes.
    void FireItemContentChanged() {
        kp::ComPtr<IUnknown> self = kp::query<IUnknown>(static_cast<IKpPrimitiveItem*>(static_cast<T*>(this)));
        fireEvent(kp::DISPID_OnItemContentChanged, {KpVariant(self.get())});
    }

    // The event names the ink and command code use.
    void Fire_ItemChanged() { FireItemChanged(); }
    void Fire_QueryRotateCenter(float* x, float* y) {
        if (x && y) FireQueryCenter(kp::DISPID_OnQueryRotateCenter, *x, *y);
    }
    void Fire_QueryScaleCenter(float* x, float* y) {
        if (x && y) FireQueryCenter(kp::DISPID_OnQueryScaleCenter, *x, *y);
    }

    // Events are frozen while the count is above 0.
    void FreezeEvents(bool freeze) { this->m_freezeEvents += freeze ? 1 : (this->m_freezeEvents > 0 ? -1 : 0); }

    // Interfaces the item answers beyond its map: whether it writes only
    // itself (IKpThreadFreeStorage), asked for by saves that write pages
    // side by side. An item class with a fallback of its own hides this one
    // and so never answers yes.
    HRESULT queryInterfaceFallback(const IID& iid, void** out) {
        if (iid == kp::iidOf<IKpThreadFreeStorage>()) return CKpThreadFreeStorageAnswer<T>::make(static_cast<T*>(this), out);
        return E_NOINTERFACE;
    }

protected:
    // Inline into the item class's own constructor, so that the interface
    // table pointers each level stores are stored once, by the last level.
    [[gnu::always_inline]] CKpComItemCompactControl() = default;

    void fireEvent(DISPID id, const QList<KpVariant>& args) { m_itemEvents.fire(id, args); }

public:
    // The two connection points, in this order: property notifications and
    // the item events.
    kp::PropertyNotifyConnectionPoint m_propertyNotify{this};
    kp::DispatchConnectionPoint m_itemEvents{this, kp::iidOf<_IKpItemEvents>()};
};

// The full control: the compact control; the in-place activation, view and
// persistence plumbing of an embedded control is not needed here because the
// canvas draws items through PerformItemPaint and drives them through their
// interfaces.
template <class T, class I, class... Own>
class CKpComItemControl : public CKpComItemCompactControl<T, I, Own...> {
public:
    // Drawing the item as a window control (outside the canvas): an item not
    // placed yet takes the draw rectangle as its place on the first draw;
    // then it paints in the selected state while the control is active, else
    // unselected.
    HRESULT OnDraw(QPainter* painter, const QRectF& bounds, bool inPlaceActive) {
        if (!painter) return E_POINTER;
        T* self = static_cast<T*>(this);
        IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(self);
        if (self->m_boundPoints.isEmpty())
            item->Initialization(float(bounds.x()), float(bounds.y()), float(bounds.width()), float(bounds.height()));
        item->put_StateType(inPlaceActive ? StateType(2) : StateType(1));
        item->PerformItemPaint(painter, float(bounds.x()), float(bounds.y()), float(bounds.width()),
                               float(bounds.height()));
        return S_OK;
    }

protected:
    [[gnu::always_inline]] CKpComItemControl() = default;
};
