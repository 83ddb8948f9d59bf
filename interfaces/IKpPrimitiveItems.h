// IKpPrimitiveItems: the item list of a slide: the shown items in painting
// order and every item the slide holds, lookup, and ready-made item factories.
// Adding an item goes through an undoable command.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpRenderProperty.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"

#include <QString>

// Gives callers one dispatch interface for reading a slide's items, building new ones and editing
// the shown list directly. Lookup works in two separate index spaces: Item counts through the
// shown items and ItemFromAll through every item, so an index from one must not be used in the
// other. The factory methods take geometry first and hand the new item back through their last
// parameter. ShowVectorItemsErase and ShowVectorItemsInsert work on positions in the shown list
// only.
class QImage;

// Both enums use the values 0, 1 and 2 but are distinct types: ARC_SINGLE_ARROW is 1 like
// SEGMENT_SINGLE_ARROW, yet AddSegment does not accept it without a cast. The enumerators are
// unscoped, so their prefixes keep the names apart.
enum SegmentType : int32_t { SEGMENT_WITHOUT_ARROW = 0, SEGMENT_SINGLE_ARROW = 1, SEGMENT_DUAL_ARROW = 2 };
enum ArcType : int32_t { ARC_WITHOUT_ARROW = 0, ARC_SINGLE_ARROW = 1, ARC_DUAL_ARROW = 2 };

struct IKpPrimitiveItems : IDispatch {
    // Shown items.
    virtual HRESULT get_Count(ULONG* count) = 0;
    // Every item the slide holds.
    virtual HRESULT get_ItemsCount(ULONG* count) = 0;
    // The result is a range object rather than a single item, so the caller can group, mirror,
    // align or delete its items in one call.
    virtual HRESULT Range(const KpVariant& para, IKpPrimitiveItemRange** range) = 0;
    // No content is passed in, only a position and the offset flag, so what gets pasted has to
    // come from outside the parameters.
    virtual HRESULT Paste(VARIANT_BOOL offset, float xPasted, float yPasted, IKpPrimitiveItemRange** range) = 0;
    // VT_I4 or VT_INT index into the shown items; other types S_OK and nothing.
    virtual HRESULT Item(const KpVariant& para, IKpPrimitiveItem** item) = 0;
    virtual HRESULT Clearup(VARIANT_BOOL release) = 0;
    // As Item, over every item.
    virtual HRESULT ItemFromAll(const KpVariant& para, IKpPrimitiveItem** item) = 0;
    // There is no out parameter, because the caller already holds the item. The invalidate
    // argument is a plain LONG, not a VARIANT_BOOL.
    virtual HRESULT AddPrimitiveItem(LONG index, IKpPrimitiveItem* item, LONG invalidate) = 0;
    virtual HRESULT AddSegment(float startX, float startY, float endX, float endY, LONG index, SegmentType type,
                               IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddArc(float rectX, float rectY, float rectWidth, float rectHeight, float startAngle,
                           float sweepAngle, LONG index, ArcType type, IKpRenderProperty* render,
                           IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddEllipse(float rectX, float rectY, float rectWidth, float rectHeight, float angle, LONG index,
                               IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    // Takes a single radius where AddEllipse takes a width, a height and an angle; passing a
    // diameter here doubles the size.
    virtual HRESULT AddCircle(float rectX, float rectY, float rectRadius, LONG index, IKpRenderProperty* render,
                              IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddRectangle(float rectX, float rectY, float rectWidth, float rectHeight, LONG index,
                                 IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddTriangle(float x1, float y1, float x2, float y2, float x3, float y3, LONG index,
                                IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddRombus(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                              LONG index, IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddCorner(float x1, float y1, float x2, float y2, float x3, float y3, LONG index,
                              IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddRegularPolygon(float rectX, float rectY, float rectRadius, float angle, int32_t sideNum,
                                      LONG index, IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    // From here to AddGraph the factories take no render property, since they start from a file, a
    // picture or a text instead of a pen and fill.
    virtual HRESULT AddImageAccordName(const QString& file, float x, float y, float width, float height, LONG index,
                                       IKpPrimitiveItem** item) = 0;
    // Despite the name, the picture is a Qt QImage, passed as a non-const pointer.
    virtual HRESULT AddImageAccordGdiplusImage(QImage* image, float x, float y, float width, float height,
                                               LONG index, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddVideo(const QString& file, float x, float y, float width, float height, LONG index,
                             IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddAudio(const QString& file, float x, float y, float width, float height, LONG index,
                             LONG addPlay, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddFlash(const QString& file, float x, float y, float width, float height, LONG index,
                             IKpPrimitiveItem** item) = 0;
    // Here edit is a VARIANT_BOOL, so pass VARIANT_TRUE (-1) or VARIANT_FALSE (0), whereas addPlay
    // of AddAudio is a LONG.
    virtual HRESULT AddTextBoard(const QString& text, float x, float y, float width, float height, LONG index,
                                 VARIANT_BOOL edit, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddGraph(const QString& dataFile, float x, float y, float width, float height, LONG index,
                             IKpPrimitiveItem** item) = 0;
    // Only an origin and the points in text form are given; with no width or height, the extent
    // can come only from the points.
    virtual HRESULT AddPolyline(float rectX, float rectY, const QString& points, LONG index,
                                IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    virtual HRESULT AddPolygon(float rectX, float rectY, const QString& points, LONG index,
                               IKpRenderProperty* render, IKpPrimitiveItem** item) = 0;
    // The one factory without an index, so the caller cannot ask for a position. The type text
    // selects the kind of item, and the signature leaves the meaning of the four numbers and two
    // texts open.
    virtual HRESULT AddSpecialItem(const QString& type, float var1, float var2, float var3, float var4,
                                   const QString& variant1, const QString& variant2, IKpRenderProperty* render,
                                   IKpPrimitiveItem** item) = 0;
    // Removes entry position of the shown items; E_FAIL outside the list.
    virtual HRESULT ShowVectorItemsErase(int32_t position) = 0;
    // -1 appends, another value inserts before that position.
    virtual HRESULT ShowVectorItemsInsert(IKpPrimitiveItem* item, int32_t position) = 0;
};
// Clients find the interface by this id and call by slot position, so reordering methods under the
// same id breaks binaries built against the old layout.
KP_DECLARE_IID(IKpPrimitiveItems, "B91C390C-3BAA-413B-A32B-647A7CBBFF6B")

namespace kp {
// Dispatch ids of IKpPrimitiveItems.
constexpr DISPID DISPID_ItemsCount = 1;
constexpr DISPID DISPID_ItemsAllCount = 2;
// Late-bound callers may hold the number rather than the name, so these values must stay fixed.
// The ids are not consecutive: 0x68 is followed by 0x6a.
constexpr DISPID DISPID_ItemsItem = 0x68;
constexpr DISPID DISPID_ItemsItemFromAll = 0x6a;
} // namespace kp
