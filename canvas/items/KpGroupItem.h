// The group item: binds several items of one slide into one. The children
// stay in the slide's list of all items; the group holds them in a range
// and each child knows its group. Stored either with its children inside
// ("GroupSonItems") or, for documents before version 3, by their NetIDs
// ("GroupNetIDs").
#pragma once

#include <unordered_map>
#include <vector>

#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpGroupItem.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/KpComItemControl.h"

#include <QList>
#include <QStringList>

class CKpPresentation;
class CKpPrimitiveItems;

// Besides the framework's facets the group answers the handle protocol, the
// attached-file list and the pixel eraser, each served by asking its children.
class CKpGroupItem : public CKpComItemControl<CKpGroupItem, IKpGroupItem, IKpAdjustments,
                                              IKpAttachFileInfoImpl<CKpGroupItem>, IKpPixelDelete> {
public:
    // DISPID of IsItemHasThisAdjuster on the group's dual interface.
    static constexpr DISPID kDispIsItemHasThisAdjuster = 200;

    // Groups nested deeper than this are refused when read or bound.
    static constexpr int kMaxNesting = 64;

    CKpGroupItem();
    ~CKpGroupItem() override;

    static HRESULT Create(CKpPresentation* presentation, IKpPrimitiveItem** item);
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }

    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    HRESULT put_GroupItems(IKpPrimitiveItemRange* range) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    // Picking: the children are asked in order up to the first that is
    // picked; all of them then become selected, or unselected when none was.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    HRESULT Clearup() override;
    HRESULT GetItemFlag(const QString& type, ItemFlagType* flag) override;
    // Dissolves the group through an undoable "Item_Ungroup" command; *range
    // receives the children the command showed. The first pen whose
    // selection holds the group gives it up (E_FAIL when it refuses) and
    // takes the children instead; a group that cannot be dissolved goes back
    // to that selection.
    HRESULT UnGroup(IKpPrimitiveItemRange** range) override;

    // The three flags: true when every child says so; setting gives every child the value.
    HRESULT get_Visible(VARIANT_BOOL* value) override;
    HRESULT put_Visible(VARIANT_BOOL value) override;
    HRESULT get_LockIn(VARIANT_BOOL* value) override;
    HRESULT put_LockIn(VARIANT_BOOL value) override;
    HRESULT get_InfiniteClone(VARIANT_BOOL* value) override;
    HRESULT put_InfiniteClone(VARIANT_BOOL value) override;

    // Transforms reach every child; a locked group refuses only flipping.
    HRESULT BeginTransform(TransformType kind, LONG reserved) override;
    HRESULT EndTransform(TransformType kind, LONG reserved) override;
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) override;
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override;

    // IKpAdjustments: the children's handles numbered one after another in
    // child order; an index outside every child's numbers does nothing.
    HRESULT GetAdjusterCount(int32_t* count) override;
    HRESULT FindAdjuster(float x, float y, int32_t* index) override;
    HRESULT BeginAdjust(int32_t index, float x, float y, int32_t update) override;
    HRESULT Adjust(int32_t index, float x, float y, int32_t update) override;
    HRESULT EndAdjust(int32_t index, float x, float y, int32_t update) override;

    // Whether the handle with the group-wide index belongs to the child
    // (at any depth) with that NetID.
    HRESULT IsItemHasThisAdjuster(uint64_t itemNetID, int32_t adjusterIndex, VARIANT_BOOL* result) override;

    // IKpAttachFileInfo (through IKpAttachFileInfoImpl): the files of the
    // children one after another; counting refills the list of names.
    int32_t AttachFileCount();
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

    // IKpPixelDelete: every operation goes to every child that has the
    // facet; a group is pixel-deletable when every such child is, and holds
    // an eraser when one of them does.
    HRESULT PixelDelete(IUnknown* eraser) override;
    HRESULT UndoPixelDelete() override;
    HRESULT RedoPixelDelete() override;
    HRESULT IsPixelDeletable(VARIANT_BOOL* deletable) override;
    HRESULT BindEraser(IUnknown* eraser) override;
    HRESULT HasEraser(IUnknown* eraser, VARIANT_BOOL* has) override;
    HRESULT RebuildClipRegion() override;

    // The shared item properties and IsItemHasThisAdjuster.
    static const kp::DispatchTable<CKpGroupItem>& dispatchTable();

    // Moves (translate non-zero) or scales the locked children, which their
    // own transforms refuse: each is unlocked, transformed and locked again.
    // Unlocked nested groups are entered; other unlocked children stay.
    HRESULT TransformLockedChildren(int32_t translate, float dx, float dy, float cx, float cy, float sx, float sy);

    // The children in order (no references added).
    std::vector<IKpPrimitiveItem*> children() const;
    const QList<uint64_t>& childNetIDs() const { return m_childNetIDs; }
    // Appends the NetIDs of every child and nested child; E_FAIL (list
    // unchanged past the point) on an id seen before or equal to the group's own.
    HRESULT CollectChildNetIDs(QList<uint64_t>& list);
    // Binds the children named by the child NetID list from the given items;
    // the group itself and groups that already hold this group are skipped.
    HRESULT BindChildrenByNetID(const std::vector<IKpPrimitiveItem*>& items);
    // The same with the items already grouped by NetID (each in list order),
    // so that binding every group of a slide takes one pass over its items.
    using ItemsByNetID = std::unordered_map<uint64_t, std::vector<IKpPrimitiveItem*>>;
    static ItemsByNetID GroupByNetID(const std::vector<IKpPrimitiveItem*>& items);
    HRESULT BindChildrenByNetID(const ItemsByNetID& items);
    // Adds a child at the end (the child learns its group).
    HRESULT AddChild(IKpPrimitiveItem* child);
    // Takes the children out (they forget their group); the range is kept.
    void ReleaseChildren();
    // Adds one for every child and nested child to *count and answers it.
    int CountChildItems(int* count);
    // Gives the children, nested ones included and in the same walk order
    // as CollectChildNetIDs, the ids of the list from *position on.
    void SetChildNetIDs(const QList<uint64_t>& list, qsizetype* position);
    // Gives every child and nested child a fresh NetID.
    void RenewChildNetIDs();

private:
    HRESULT ensureRange();
    bool wouldCycle(IKpPrimitiveItem* child);
    int nestingDepth();
    // Clone and Mirror: copies of the children made by `copy`, grouped anew on the active slide.
    template <class F>
    HRESULT copyGroup(F&& copy, bool mirror, IKpPrimitiveItem** out);
    // The value every child reports for a flag (true with no children).
    VARIANT_BOOL allChildren(HRESULT (IKpItemProperties::*get)(VARIANT_BOOL*));

    // The child whose handle numbers hold the group-wide index, with the
    // index made relative to it; null when none does.
    kp::ComPtr<IKpAdjustments> adjusterOf(int32_t index, int32_t* local);
    // The child whose file numbers hold the group-wide index, likewise.
    kp::ComPtr<IKpAttachFileInfo> attachFileOf(int32_t index, int32_t* local);
    // Calls f with the pixel eraser facet of every child that has one, until f answers false.
    template <class F>
    HRESULT eachPixelDelete(F&& f);

    CKpPresentation* m_presentation = nullptr;
    QList<uint64_t> m_childNetIDs;
    QStringList m_attachNames;
};
