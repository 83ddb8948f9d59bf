// A small document for command tests: a presentation with its command
// buffer, a slide list with a visible list and a pool, slides with a whole
// and a shown item list, and an item class built on the item template
// framework. The presentation answers IKpPresentation and the document-model
// services the commands call, and records what the commands made it do.
#pragma once

#include "canvas/commands/KpCommandItemCreate.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"
#include "tests/support/KpDocumentStubs.h"

#include <QPainter>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>

// Holds a document in memory on which real commands can run and be undone. A test adds slides to
// the presentation, and a command reaches them through the presentation's services, which find
// slides and items by net id, change the two item lists of a slide and note repaints in that
// slide's public fields. Adding an item through a slide's item list goes the other way, as a
// command submitted to the presentation's buffer. Owners hold counted pointers to what they own,
// while the pointers back to slide and presentation are bare.
struct IKpTestItem : IKpItemProperties {};
KP_DECLARE_IID(IKpTestItem, "ED0D73B1-C578-48BD-AF2E-D6FC813A940C")

namespace kptest {

// A rectangle item with a text as its content ("Text").
class TestItem : public CKpComItemControl<TestItem, IKpTestItem, IKpRenderPropertyImpl<TestItem, false>> {
public:
    // The same name is what CreateItemByName of the presentation accepts; the two must stay equal.
    TestItem() { m_typeName = QStringLiteral("KpTestItem"); }

    static kp::ComPtr<TestItem> make(float x, float y, float w, float h, const QString& text = {}) {
        kp::ComPtr<TestItem> item = TestItem::create();
        item->Initialization(x, y, w, h);
        item->text = text;
        return item;
    }
    // Picks the IKpPrimitiveItem base explicitly, which is the pointer type the item lists and
    // services take.
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(this); }
    uint64_t netId() { return uint64_t(m_netId); }

    // The points go through the item's matrix first, then the upright box around them is taken: a
    // 100 by 50 item turned by 90 degrees answers 50 by 100. An item without points answers an
    // empty rectangle and still S_OK.
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        *result = m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
        return S_OK;
    }
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        // The result is that of the shared attributes alone; the text is written even when they
        // failed, and left out when it is empty.
        const HRESULT hr = SaveItemAttributes(d, e, o);
        KpHelperXml::SetAttrStringNotEmpty(e, QStringLiteral("Text"), text);
        return hr;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = LoadItemAttributes(d, e, o);
        text = KpHelperXml::GetAttrText(e, QStringLiteral("Text"));
        return hr;
    }
    // Takes over the text and nothing else, so place, matrix and net id stay. The source must be a
    // TestItem, since the bare object pointer is cast without a type check.
    HRESULT ItemUpdateContent(IKpPrimitiveItem* source) override {
        void* object = nullptr;
        if (!source || FAILED(source->GetCOMObj(&object)) || !object) return E_FAIL;
        text = static_cast<TestItem*>(object)->text;
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT HitTest(float, float, VARIANT_BOOL* result) override {
        if (result) *result = VARIANT_FALSE;
        return S_OK;
    }

    QString text;
};

// Declared ahead because the list, the slide and the presentation point at one another; the bodies
// of TestItems stand at the end, where all three are complete.
class TestPresentation;

class TestSlide;

class TestItems : public kp::ComObject<TestItems, PrimitiveItemsStub> {
public:
    HRESULT get_Count(ULONG* count) override;
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override;
    HRESULT AddPrimitiveItem(LONG index, IKpPrimitiveItem* item, LONG invalidate) override;

    // Bare on purpose of ownership: the slide holds this list by a counted pointer, and a counted
    // one back would keep both alive for good. Null once the slide has let go.
    TestSlide* slide = nullptr;  // the owner
};

class TestSlide : public kp::ComObject<TestSlide, SlideStub> {
public:
    HRESULT get_NetID(uint64_t* v) override {
        *v = netId;
        return S_OK;
    }
    HRESULT get_SlideType(QString* v) override {
        *v = type;
        return S_OK;
    }
    HRESULT get_SlideBackFile(QString* v) override {
        *v = backFile;
        return S_OK;
    }
    // The list is made on the first call and the same one is handed out afterwards, with a
    // reference added for the caller.
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) override {
        if (!itemList) {
            itemList = TestItems::create();
            itemList->slide = this;
        }
        *items = static_cast<IKpPrimitiveItems*>(itemList.get());
        (*items)->AddRef();
        return S_OK;
    }
    void finalRelease() {
        // A caller may still hold the list; with the pointer cut it counts 0 items and refuses
        // additions instead of reaching for a slide that is gone.
        if (itemList) itemList->slide = nullptr;
    }
    // NetIDs of the shown items, bottom first.
    QList<uint64_t> shownIds() const {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* item : shown) {
            uint64_t id = 0;
            item->get_NetID(&id);
            ids << id;
        }
        return ids;
    }

    uint64_t netId = 0;
    QString type = QStringLiteral("Normal");
    QString backFile;
    // Holds a reference to its items, while the shown list below does not. An item must therefore
    // stay in here, or be held elsewhere, for as long as it is shown.
    QList<kp::ComPtr<IKpPrimitiveItem>> whole;
    QList<IKpPrimitiveItem*> shown;
    QList<QRectF> invalidated;
    // The number is the item's net id in both forms; the word tells which of the two drawing
    // services was called.
    QStringList draws;  // "item <netId>" or "slide <netId>" per painting
    kp::ComPtr<TestItems> itemList;
    TestPresentation* presentation = nullptr;
};

class TestSlides : public kp::ComObject<TestSlides, SlidesStub> {
public:
    HRESULT get_ActiveSlide(IKpSlide** slide) override {
        *slide = nullptr;
        // S_FALSE counts as success for SUCCEEDED, so a caller has to look at the pointer to learn
        // that no slide is active.
        if (active < 0 || active >= visible.size()) return S_FALSE;
        *slide = visible[active].get();
        (*slide)->AddRef();
        return S_OK;
    }
    HRESULT get_SlideCount(LONG* count) override {
        *count = LONG(visible.size());
        return S_OK;
    }
    HRESULT get_Slide(LONG index, IKpSlide** slide) override {
        *slide = nullptr;
        if (index < 0 || index >= visible.size()) return E_FAIL;
        *slide = visible[index].get();
        (*slide)->AddRef();
        return S_OK;
    }
    QList<kp::ComPtr<TestSlide>> visible;
    QList<kp::ComPtr<TestSlide>> pool;
    // Index into the visible list, not the pool; -1 means none.
    int active = -1;
};

// Paints nothing but answers S_OK, so a command that draws can carry on without a canvas.
class TestPainter : public kp::ComObject<TestPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float, float, float, float) override { return S_OK; }
    HRESULT UpdateScreen(LONG, float, float, float, float) override { return S_OK; }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
};

class TestPresentation : public kp::ComObject<TestPresentation, PresentationStub, DocumentServicesStub> {
public:
    TestPresentation() : buffer(std::make_unique<CKpCommandsBuffer>(static_cast<IKpPresentation*>(this))) {
        painter = TestPainter::create();
    }
    // Once the buffer is gone, adding, undoing and redoing answer E_FAIL.
    void finalRelease() { buffer.reset(); }

    IKpPresentation* self() { return static_cast<IKpPresentation*>(this); }

    // Makes the slide list when there is none and appends a slide to the
    // visible list and the pool; the first slide becomes active.
    kp::ComPtr<TestSlide> addSlide(uint64_t netId) {
        if (!slides) slides = TestSlides::create();
        kp::ComPtr<TestSlide> slide = TestSlide::create();
        slide->netId = netId;
        slide->presentation = this;
        slides->visible << slide;
        // Both lists share one slide object, so a slide taken out of the visible list can still be
        // found in the pool.
        slides->pool << slide;
        if (slides->active < 0) slides->active = 0;
        return slide;
    }
    // Needs a slide added before, as the slide list does not exist until then. The index is not
    // checked here; one out of range makes get_ActiveSlide answer S_FALSE.
    void activate(int index) { slides->active = index; }

    // --- IKpPresentation -----------------------------------------------------------------
    HRESULT get_Slides(IKpSlides** out) override {
        *out = nullptr;
        if (!slides) return S_FALSE;
        *out = slides.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** modules) override {
        *modules = nullptr;
        return S_FALSE;
    }
    HRESULT get_CanvasWnd(LONG* wnd) override {
        *wnd = canvasWnd;
        return canvasWnd ? S_OK : E_FAIL;
    }
    HRESULT GetDefaultCreatingPainter(IKpCreatingPainter** out) override {
        *out = static_cast<IKpCreatingPainter*>(painter.get());
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT AddCommand(IKpCommand* command) override { return buffer ? buffer->AddCommand(command) : E_FAIL; }
    HRESULT UndoCommand() override { return buffer ? buffer->UndoCommand() : E_FAIL; }
    HRESULT RedoCommand() override { return buffer ? buffer->RedoCommand() : E_FAIL; }
    HRESULT IsUndoCommand(VARIANT_BOOL* v) override { return buffer ? buffer->IsUndoCommand(v) : E_FAIL; }
    HRESULT IsRedoCommand(VARIANT_BOOL* v) override { return buffer ? buffer->IsRedoCommand(v) : E_FAIL; }

    // --- IKpDocumentServices ---------------------------------------------------------------
    HRESULT CreateCommandByName(const QString& name, IKpCommand** command) override {
        // The buffer's own commands come first, then the test's builders in the order they were
        // added. A builder that reports success but leaves the command null is passed over, and
        // when none fits the caller gets the buffer's failure code.
        HRESULT hr = buffer->CreateCommandByName(name, command);
        if (SUCCEEDED(hr)) return hr;
        for (const auto& builder : commandBuilders)
            if (SUCCEEDED(builder(name, command)) && *command) return S_OK;
        return hr;
    }
    HRESULT CreateItemByName(const QString& type, IKpPrimitiveItem** item) override {
        *item = nullptr;
        // Any other type fails with a null item. For the known one, detach hands the new item's
        // reference to the caller, so no AddRef follows.
        if (type != QLatin1String("KpTestItem")) return E_FAIL;
        *item = TestItem::create().detach()->primitive();
        return S_OK;
    }
    HRESULT TakeRunningItemNumber(ULONG* number) override {
        *number = runningItemNumber++;
        return S_OK;
    }
    HRESULT IsBuildOptionSet(const QString& option, VARIANT_BOOL* set) override {
        *set = buildOptions.contains(option) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Fire_DualBoardPluginNotify(const QString& type, LONG index) override {
        dualBoardNotices << QStringLiteral("%1 %2").arg(type).arg(index);
        return S_OK;
    }
    HRESULT HasNetworkSink(VARIANT_BOOL* connected) override {
        *connected = networkSink ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PlayBackItem(IKpPrimitiveItem*, IKpCommandsPlayer*) override {
        ++itemPlaybacks;
        return S_FALSE;
    }
    // The first slide with the id wins. With ids 5, 6 and 7 in the list, 6 gives index 1 and S_OK,
    // while 9 gives S_FALSE and index 3, the place just past the end. Without a slide list it
    // fails and leaves the index alone.
    HRESULT FindSlideByNetID(KpSlideList list, uint64_t netId, IKpSlide** slide, LONG* index) override {
        *slide = nullptr;
        if (!slides) return E_FAIL;
        const auto& from = list == slideListPool ? slides->pool : slides->visible;
        for (qsizetype i = 0; i < from.size(); ++i) {
            if (from[i]->netId != netId) continue;
            *slide = from[i].get();
            (*slide)->AddRef();
            if (index) *index = LONG(i);
            return S_OK;
        }
        if (index) *index = LONG(from.size());
        return S_FALSE;
    }
    HRESULT InvalidateSlideRect(IKpSlide* slide, float x, float y, float w, float h, VARIANT_BOOL) override {
        // The cast here and in the services below requires that the slide was made as a TestSlide.
        static_cast<TestSlide*>(slide)->invalidated << QRectF(x, y, w, h);
        return S_OK;
    }
    HRESULT DrawItemAndNotifySlide(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL) override {
        uint64_t id = 0;
        item->get_NetID(&id);
        static_cast<TestSlide*>(slide)->draws << QStringLiteral("slide %1").arg(id);
        return S_OK;
    }
    HRESULT DrawItemAndNotifyItem(IKpSlide* slide, IKpPrimitiveItem* item, VARIANT_BOOL) override {
        uint64_t id = 0;
        item->get_NetID(&id);
        static_cast<TestSlide*>(slide)->draws << QStringLiteral("item %1").arg(id);
        return S_OK;
    }
    HRESULT FindItemByNetID(IKpSlide* slide, KpItemList list, uint64_t netId, IKpPrimitiveItem** item,
                            LONG* index) override {
        *item = nullptr;
        // A miss leaves -1 here, unlike the slide search, which leaves the list's length.
        if (index) *index = -1;
        auto* s = static_cast<TestSlide*>(slide);
        const qsizetype count = list == itemListWhole ? s->whole.size() : s->shown.size();
        for (qsizetype i = 0; i < count; ++i) {
            IKpPrimitiveItem* each = list == itemListWhole ? s->whole[i].get() : s->shown[i];
            uint64_t id = 0;
            each->get_NetID(&id);
            if (id != netId) continue;
            *item = each;
            each->AddRef();
            if (index) *index = LONG(i);
            return S_OK;
        }
        return S_FALSE;
    }
    // A negative index appends: -1 on a list of three inserts at 3. One call changes one list, so
    // an item that is to be both kept and shown needs two calls.
    HRESULT InsertItemAt(IKpSlide* slide, IKpPrimitiveItem* item, LONG index, KpItemList list) override {
        auto* s = static_cast<TestSlide*>(slide);
        if (list == itemListWhole) s->whole.insert(index < 0 ? s->whole.size() : index, kp::ComPtr<IKpPrimitiveItem>(item));
        else s->shown.insert(index < 0 ? s->shown.size() : index, item);
        return S_OK;
    }
    HRESULT GetDataFolder(QString* folder) override {
        *folder = dataFolder;
        return S_OK;
    }
    // Replaces what the caller's list held. The pointers are lent without a reference and must not
    // be released.
    HRESULT GetItems(IKpSlide* slide, KpItemList list, QList<IKpPrimitiveItem*>* items) override {
        auto* s = static_cast<TestSlide*>(slide);
        items->clear();
        if (list == itemListShown) *items = s->shown;
        else
            for (const auto& each : s->whole) items->append(each.get());
        return S_OK;
    }
    HRESULT RemoveItemAt(IKpSlide* slide, KpItemList list, LONG index) override {
        auto* s = static_cast<TestSlide*>(slide);
        // The index must lie within the list. Leaving the whole list drops its reference, so an
        // item still shown needs another holder.
        if (list == itemListWhole) s->whole.removeAt(index);
        else s->shown.removeAt(index);
        return S_OK;
    }

    std::unique_ptr<CKpCommandsBuffer> buffer;
    kp::ComPtr<TestSlides> slides;
    kp::ComPtr<TestPainter> painter;
    // Any value but 0 makes get_CanvasWnd succeed; set 0 to test a document without a canvas
    // window.
    LONG canvasWnd = 77;
    QString dataFolder;
    ULONG runningItemNumber = 1;
    QStringList buildOptions;
    QStringList dualBoardNotices;
    bool networkSink = false;
    int itemPlaybacks = 0;
    // Asked by CreateCommandByName after the buffer has failed to make the command.
    QList<std::function<HRESULT(const QString&, IKpCommand**)>> commandBuilders;
};

inline HRESULT TestItems::get_Count(ULONG* count) {
    *count = slide ? ULONG(slide->shown.size()) : 0;
    return S_OK;
}

inline HRESULT TestItems::Item(const KpVariant& index, IKpPrimitiveItem** item) {
    *item = nullptr;
    // An index that is not a 32-bit integer variant, or a list without its slide, gives S_OK with
    // a null item; an integer out of range gives E_FAIL. With two items shown, 0 is the bottom
    // one, 1 the top one, and 2 fails.
    if (!slide || (index.vt() != VT_I4 && index.vt() != VT_INT)) return S_OK;
    const int32_t at = index.vt() == VT_I4 ? index.i4() : index.intVal();
    if (at < 0 || at >= slide->shown.size()) return E_FAIL;
    *item = slide->shown[at];
    (*item)->AddRef();
    return S_OK;
}

// The slide's item list does not add the item itself: it wraps it in an
// item-create command for the presentation's buffer.
inline HRESULT TestItems::AddPrimitiveItem(LONG, IKpPrimitiveItem* item, LONG invalidate) {
    if (!slide || !slide->presentation || !item) return E_FAIL;
    // The position asked for is not passed on; the command receives the item and the invalidate
    // value.
    return CKpCommandsBuffer::SubmitCommand(slide->presentation->self(), QStringLiteral("Item_Create"),
                                            {.objects = {item}, .values = {int(invalidate)}});
}

} // namespace kptest
