// The item list of a slide: every item the slide holds (one reference each)
// and the shown items in painting order, lookup by NetID, and the items'
// part of the slide's XML ("Items", "DeleteItems").
#pragma once

#include "canvas/items/KpNetIdIndex.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "platform/com/KpObject.h"
#include "platform/xml/KpXml.h"

#include <QMutex>
#include <QRectF>
#include <QTransform>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

class CKpPresentation;

// Cascade position for pastes: offset x, offset y, base x, base y.
class CKpItemsPasteRem {
public:
    virtual ~CKpItemsPasteRem() = default;
    float values[4] = {15.0f, 15.0f, 15.0f, 15.0f};
};

class CKpPrimitiveItems : public kp::ComObject<CKpPrimitiveItems, IKpPrimitiveItems,
                                               kp::Via<IDispatch, IKpPrimitiveItems>> {
public:
    using ItemVector = std::vector<IKpPrimitiveItem*>;
    enum class List { All, Shown };

    CKpPrimitiveItems();
    ~CKpPrimitiveItems() override;

    // IDispatch: the list is driven through its vtable here.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    HRESULT get_Count(ULONG* count) override;
    HRESULT get_ItemsCount(ULONG* count) override;
    HRESULT Range(const KpVariant& para, IKpPrimitiveItemRange** range) override;
    HRESULT Paste(VARIANT_BOOL offset, float xPasted, float yPasted, IKpPrimitiveItemRange** range) override;
    HRESULT Item(const KpVariant& para, IKpPrimitiveItem** item) override;
    HRESULT Clearup(VARIANT_BOOL release) override;
    HRESULT ItemFromAll(const KpVariant& para, IKpPrimitiveItem** item) override;
    HRESULT AddPrimitiveItem(LONG index, IKpPrimitiveItem* item, LONG invalidate) override;
    HRESULT AddSegment(float, float, float, float, LONG, SegmentType, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddArc(float, float, float, float, float, float, LONG, ArcType, IKpRenderProperty*,
                   IKpPrimitiveItem**) override;
    HRESULT AddEllipse(float, float, float, float, float, LONG, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddCircle(float, float, float, LONG, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddRectangle(float, float, float, float, LONG, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddTriangle(float, float, float, float, float, float, LONG, IKpRenderProperty*,
                        IKpPrimitiveItem**) override;
    HRESULT AddRombus(float, float, float, float, float, float, float, float, LONG, IKpRenderProperty*,
                      IKpPrimitiveItem**) override;
    HRESULT AddCorner(float, float, float, float, float, float, LONG, IKpRenderProperty*,
                      IKpPrimitiveItem**) override;
    HRESULT AddRegularPolygon(float, float, float, float, int32_t, LONG, IKpRenderProperty*,
                              IKpPrimitiveItem**) override;
    HRESULT AddImageAccordName(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override;
    HRESULT AddImageAccordGdiplusImage(QImage*, float, float, float, float, LONG, IKpPrimitiveItem**) override;
    HRESULT AddVideo(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override;
    HRESULT AddAudio(const QString&, float, float, float, float, LONG, LONG, IKpPrimitiveItem**) override;
    HRESULT AddFlash(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override;
    HRESULT AddTextBoard(const QString&, float, float, float, float, LONG, VARIANT_BOOL, IKpPrimitiveItem**) override;
    HRESULT AddGraph(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override;
    HRESULT AddPolyline(float, float, const QString&, LONG, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddPolygon(float, float, const QString&, LONG, IKpRenderProperty*, IKpPrimitiveItem**) override;
    HRESULT AddSpecialItem(const QString& type, float, float, float, float, const QString&, const QString&,
                           IKpRenderProperty*, IKpPrimitiveItem** item) override;
    HRESULT ShowVectorItemsErase(int32_t position) override;
    HRESULT ShowVectorItemsInsert(IKpPrimitiveItem* item, int32_t position) override;

    // --- used by the slide, the commands and the group ---------------------------
    void SetPresentation(CKpPresentation* presentation) { m_pPresentation = presentation; }
    CKpPresentation* presentation() const { return m_pPresentation; }
    CKpItemsPasteRem* pasteRem() const { return m_pPasteRem; }

    // The item (no reference added) and its index, or null.
    IKpPrimitiveItem* FindItemByNetID(List list, uint64_t netId, int* index = nullptr);
    QRectF GetItemsBoundingBox(const QList<uint64_t>& netIds);
    // Erases the entry (no reference released); an index outside changes nothing.
    void RemoveItemAt(List list, int index);
    // -1 appends, else inserts before index. Entering the list of all items
    // takes a reference; the shown list holds plain pointers.
    void InsertItemAt(IKpPrimitiveItem* item, int index, List list);
    int GetItemCount(List list);
    // Grows by one whenever an item enters or leaves either list.
    uint64_t revision() const { return m_revision; }
    ItemVector items(List list);

    // Files every file the items refer to (their actions' files and their
    // attachments) as inside or outside baseFolder; only with save flag bit 1.
    // allItems: also the items not shown (group members, deleted items).
    void CollectFiles(const QString& baseFolder, int32_t flags, bool allItems, QStringList& inside,
                      QStringList& outside);

    void PaintItems(QPainter* painter, const QRectF& rect);
    static void PaintItemList(const ItemVector& items, QPainter* painter, const QRectF& rect);
    // Strokes read from a lesson make their outline (fit their curve) when it
    // is first needed; for 64 strokes or more this has them do it side by
    // side (up to four threads), as a page's first painting and a save want
    // them all. The outlines are those made one after the other.
    static void MakeStrokeOutlines(const ItemVector& items);
    // While one lives, the lists written on its thread leave their strokes'
    // outlines to a KpStrokeOutlineMaker that makes them ahead.
    class OutlinesMadeAhead {
    public:
        OutlinesMadeAhead();
        ~OutlinesMadeAhead();
        OutlinesMadeAhead(const OutlinesMadeAhead&) = delete;
        OutlinesMadeAhead& operator=(const OutlinesMadeAhead&) = delete;

    private:
        bool m_was;
    };

    // The slide's items; slideMatrix is the slide's matrix; documentVersion
    // is the slide list's document format version.
    HRESULT WriteXml(const kp::xml::Document& document, const kp::xml::Element& slideElement, SaveFileOption flags,
                     const QTransform& slideMatrix, int documentVersion);
    HRESULT ReadXml(const kp::xml::Document& document, const kp::xml::Element& slideElement, LoadFileOption flags,
                    int documentVersion);

private:
    std::vector<IKpPrimitiveItem*>& listOf(List list) { return list == List::All ? m_allItems : m_items; }
    KpNetIdIndex<IKpPrimitiveItem>& indexOf(List list) { return list == List::All ? m_allIndex : m_shownIndex; }
    static uint64_t netIdOf(IKpPrimitiveItem* item);
    // InsertItemAt with the lock held; item is not null.
    void insertLocked(IKpPrimitiveItem* item, int index, List list);
    HRESULT itemAt(const std::vector<IKpPrimitiveItem*>& list, const KpVariant& para, IKpPrimitiveItem** item);
    // The type name of the item elements read last: elements of one type
    // follow each other, so the name is made once for each run of them.
    struct ReadTypeName {
        QString type;
        std::string utf8;
        const QString& of(const kp::xml::Element& element);
    };
    kp::ComPtr<IKpPrimitiveItem> readItem(const kp::xml::Document& document, const kp::xml::Element& element,
                                          LoadFileOption flags, ReadTypeName& typeName);
    void bindGroups();

    CKpItemsPasteRem* m_pPasteRem = nullptr;
    CKpPresentation* m_pPresentation = nullptr;
    QRecursiveMutex m_lock;
    std::vector<IKpPrimitiveItem*> m_allItems;
    std::vector<IKpPrimitiveItem*> m_items;
    // Lookup by NetID and membership of both lists.
    KpNetIdIndex<IKpPrimitiveItem> m_allIndex{&netIdOf};
    KpNetIdIndex<IKpPrimitiveItem> m_shownIndex{&netIdOf};
    // The items a read put at the end of each list and the indexes do not
    // hold yet: they are filed when a lookup or a change of the list first
    // needs the indexes (painting and saving a read slide never do).
    size_t m_unfiledAll = 0;
    size_t m_unfiledShown = 0;
    // Files those items; with the lock held.
    void fileRead();
    QList<uint64_t> m_groupNetIDs;
    uint64_t m_revision = 0;
};

struct IKpStroke;

// The outlines of the strokes of several item lists in turn (the pages of
// an export), made on helper threads while the caller goes on with the
// lists already done: WaitFor(i) returns once every stroke of list i has
// its outline, and the caller may then use those strokes. The helpers touch
// nothing but the strokes they make; the interfaces are asked for and
// released on the caller's thread, and the items must live until the maker
// has gone. Fewer than 64 strokes in all are left to be made when used.
class KpStrokeOutlineMaker {
public:
    explicit KpStrokeOutlineMaker(const std::vector<CKpPrimitiveItems::ItemVector>& lists);
    ~KpStrokeOutlineMaker();  // waits for the helpers
    KpStrokeOutlineMaker(const KpStrokeOutlineMaker&) = delete;
    KpStrokeOutlineMaker& operator=(const KpStrokeOutlineMaker&) = delete;
    void WaitFor(size_t list);

private:
    bool makeNext();  // makes one stroke not taken yet; false when none is left
    std::vector<kp::ComPtr<IKpStroke>> m_strokes;
    std::vector<size_t> m_listEnd;  // where each list's strokes end in m_strokes
    std::unique_ptr<std::atomic<size_t>[]> m_left;  // strokes of each list not made yet
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::thread> m_helpers;
};
