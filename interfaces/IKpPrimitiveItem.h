// IKpPrimitiveItem: what every item on a slide answers: identity, bounds,
// painting, cloning, grouping, its canvas window and its creating painter.
#pragma once

#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QString>

class QPainter;
class QTransform;
struct IKpPrimitiveItemRange;

struct IKpPrimitiveItem : IUnknown {
    virtual HRESULT get_NetID(uint64_t* netId) = 0;
    virtual HRESULT put_NetID(uint64_t netId) = 0;
    virtual HRESULT get_ID(ULONG* id) = 0;
    virtual HRESULT put_ID(ULONG id) = 0;
    virtual HRESULT get_Type(QString* type) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT put_CanvasWnd(LONG canvasWnd) = 0;
    virtual HRESULT get_CanvasWnd(LONG* canvasWnd) = 0;
    virtual HRESULT get_Parent(IKpPrimitiveItem** parent) = 0;
    // Kept without a reference.
    virtual HRESULT put_Parent(IKpPrimitiveItem* parent) = 0;
    virtual HRESULT get_DefaultCreatingPainter(IKpCreatingPainter** painter) = 0;
    // E_FAIL when the item already has one.
    virtual HRESULT put_DefaultCreatingPainter(IKpCreatingPainter* painter) = 0;
    virtual HRESULT get_GroupItems(IKpPrimitiveItemRange** range) = 0;
    virtual HRESULT put_GroupItems(IKpPrimitiveItemRange* range) = 0;
    virtual HRESULT get_ParentGroup(IKpPrimitiveItem** group) = 0;
    virtual HRESULT put_ParentGroup(IKpPrimitiveItem* group) = 0;
    virtual HRESULT get_StateType(StateType* state) = 0;
    virtual HRESULT put_StateType(StateType state) = 0;
    virtual HRESULT put_BoardType(uint8_t boardType) = 0;
    virtual HRESULT get_BoardType(uint8_t* boardType) = 0;
    // Bound points become the four corners of the rectangle.
    virtual HRESULT Initialization(float x, float y, float width, float height) = 0;
    virtual HRESULT GetBoundingBox(float* x, float* y, float* width, float* height) = 0;
    // Paints the item with the painter, for the given area.
    virtual HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) = 0;
    virtual HRESULT IsGlobalUpdate(LONG* global) = 0;
    virtual HRESULT Clearup() = 0;
    virtual HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) = 0;
    virtual HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) = 0;
    virtual HRESULT UnGroup(IKpPrimitiveItemRange** range) = 0;
    // Asks the creating painter to redraw the bounding box grown by 10.
    virtual HRESULT Refresh() = 0;
    // The address of the item object itself.
    virtual HRESULT GetCOMObj(void** object) = 0;
    virtual HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) = 0;
    virtual HRESULT GetEditModuleInfo(ULONG* editModuleId, ULONG* branchId, KpVariant* param) = 0;
    virtual HRESULT ItemUpdateContent(IKpPrimitiveItem* source) = 0;
    // "Matrix": the transform matrix in its text form; other names E_FAIL.
    virtual HRESULT GetItemProperty(const QString& name, QString* value) = 0;
    // The transform matrix itself, the value behind "Matrix"; E_NOTIMPL for
    // items that give it only as text.
    virtual HRESULT GetItemMatrix(QTransform* matrix) {
        (void)matrix;
        return E_NOTIMPL;
    }
    virtual HRESULT GetItemFlag(const QString& type, ItemFlagType* flag) = 0;
    virtual HRESULT PutDualBoardCreatingPainter(IKpCreatingPainter* painter) = 0;
};
KP_DECLARE_IID(IKpPrimitiveItem, "7DB0F692-82BD-450A-9338-DAA77C1CB027")
