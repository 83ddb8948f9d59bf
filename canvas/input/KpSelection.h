// CKpSelection: the items one pen has picked on the current slide. It marks
// them selected, works out the frame and its handles, and turns a pen drag on
// the items into a move of the items that is recorded as one undoable step.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "canvas/input/KpTranslateWnd.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"
#include "platform/com/KpTypeInfo.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

class CKpPresentation;
class QPainter;

// Towards the property pane the selection stands in for its items through
// IDispatch: with two or more items the frame's position, angle and scales
// are the selection's own, every other property is the first item's, and
// every put becomes one undoable command on all selected items. Its type
// information describes the properties the selected items have in common
// (the property table); categories and browsing go to the first selected
// item that offers them.
class CKpSelection
    : public kp::ComObject<CKpSelection, IKpSelection, IDispatch, ICategorizeProperties, IPerPropertyBrowsing2,
                           kp::Via<IPerPropertyBrowsing, IPerPropertyBrowsing2>, kp::ConnectionPointContainerImpl> {
public:
    // Gesture modes of the pick test.
    enum Mode : int32_t {
        Idle = 0,
        ScaleMode = 1,
        RotateMode = 2,
        MoveMode = 3,
        MenuMode = 4,
        CentreMode = 5,
        // The drag of one item's adjuster handle (a solid's edge or height).
        AdjustMode = 6,
        EditMode = 8,
        TemplateMode = 9
    };
    struct Step {
        float a = 0;
        float b = 0;
        uint32_t tick = 0;
    };

    ~CKpSelection();
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    // What a selected item tells its listeners (its events 1-4): a change of
    // the item's geometry rebuilds the frame.
    HRESULT OnItemEvent(DISPID id);

    HRESULT get_ShowRotateCenter(VARIANT_BOOL* show) override;
    HRESULT put_ShowRotateCenter(VARIANT_BOOL show) override;
    HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG activeEvent) override;
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override;
    HRESULT ClearItems() override;
    HRESULT IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) override;
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL add, IKpPrimitiveItemRange* range) override;
    HRESULT Count(LONG* count) override;
    HRESULT GetItem(LONG index, IKpPrimitiveItem** item) override;
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType type) override;
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL effected, TransformType type) override;
    HRESULT Revert(float x, float y) override;

    // IDispatch (names are not looked up; the type information is the property table's).
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID& iid, const QString* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, KpVariant* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // ICategorizeProperties and IPerPropertyBrowsing2 of the first selected
    // item that has them (E_FAIL when none does).
    HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category) override;
    HRESULT GetCategoryName(PROPCAT category, LCID lcid, QString* name) override;
    HRESULT GetDisplayString(DISPID dispid, QString* text) override;
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override;
    HRESULT GetPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) override;
    HRESULT GetPredefinedValue(DISPID dispid, DWORD cookie, KpVariant* value) override;
    HRESULT SetLocaleID(LCID lcid) override;
    HRESULT Reserved1() override;
    HRESULT Reserved2() override;
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override;
    HRESULT GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                          QList<intptr_t>* icons) override;
    HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) override;
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override;
    HRESULT Reserved3() override;
    HRESULT Reserved4() override;

    // The properties shown for the selection, in the first item's order.
    const std::vector<kp::TypeInfoFunction>& propertyTable() const { return m_propertyTable; }
    // What a selected item's property-change sink tells the selection.
    HRESULT OnItemPropertyRequestEdit(DISPID id);
    void OnItemPropertyChanged(DISPID id);

    // Gestures driven by the module list's routing.
    void PressItem(float x, float y);
    // Tests the handles and items at (x, y); the gesture mode it starts.
    int32_t PenDown(float x, float y);
    void PenMove(float x, float y);
    void PenUp(float x, float y);
    int32_t mode() const { return m_mode; }
    // The pen that runs this selection's operation, -1 when none.
    int32_t ownerPen() const { return m_ownerPen; }
    void setOwnerPen(int32_t pen) { m_ownerPen = pen; }

    // Union of the items' bounding boxes (empty when nothing is selected).
    QRectF frame() const;
    // Corners of the frame: scale (right-bottom), rotate (right-top), move
    // (left-top), operations menu (left-bottom); none when nothing is selected.
    std::vector<QPointF> handlePoints() const;
    int32_t PickTest(float x, float y) const;
    // The 24 x 24 square of a handle: 1-4 the frame's corners, CentreMode the
    // rotate-centre marker, EditMode the edit handle, TemplateMode the
    // item-template handle; empty when that handle is not shown.
    QRectF handleSquare(int32_t mode) const;
    // The edit handle is shown for one selected item that names its editor.
    bool editHandleShown() const;
    // The item-template handle (the option "ShowItemTemplate").
    void SetItemTemplateShown(bool shown) { m_showItemTemplate = shown; }
    // Draws the four handles (scale, rotate, move, operations menu) and,
    // when shown, the rotate centre; nothing when empty or outside clip.
    void PaintFrame(QPainter* painter, const QRectF& clip) const;
    const std::vector<Step>& transformHistory() const { return m_history; }
    // The (source, copy) NetIDs of the infinite-clone items the running or last move copied.
    const QList<uint64_t>& clonePairs() const { return m_clonePairs; }
    float angle() const { return m_angle; }
    QPointF scale() const { return {m_scaleX, m_scaleY}; }
    QPointF rotateCentre() const { return m_rotateCentre; }
    QPointF totalOffset() const { return m_last - m_press; }

    // With the translate window in use, a move shows a translucent picture
    // of the items that follows the pen; pageToScreen maps the page onto the
    // screen as the canvas shows it (its corner, zoom and scroll), and a
    // corner alone stands for the page at 100 %.
    void SetTranslateWindowUsed(bool used, const QTransform& pageToScreen = {});
    void SetTranslateWindowUsed(bool used, QPoint canvasOrigin) {
        SetTranslateWindowUsed(used, QTransform::fromTranslate(canvasOrigin.x(), canvasOrigin.y()));
    }
    CKpTranslateWnd* translateWindow() const { return m_translateWnd.get(); }

private:
    int find(IKpPrimitiveItem* item) const;
    // The frame is rebuilt from the items: handles at its corners, the
    // rotate centre in its middle, angle 0 and scales 1.
    void rebuildFrame();
    // The items default to the selected ones.
    void submitGesture(const QString& name, const QVariantList& values,
                       const std::vector<kp::ComPtr<IKpPrimitiveItem>>* items = nullptr);
    // A property put on the selected items as one executed command.
    HRESULT submitPut(const QString& name, const QVariantList& values);
    // The frame's own value of a property while several items are selected.
    std::optional<float> frameValue(DISPID id) const;
    // The steps of the gesture as the transform commands keep them.
    QVariant track() const;
    void beginMove(float x, float y);
    // A press on an adjuster handle of the one selected item begins its drag.
    bool beginAdjust(float x, float y);
    void adjustStep(float x, float y);
    void recordAdjust();
    void endDragImage();
    // The release of the menu, rotate-centre, edit and template handles.
    void handleRelease(float x, float y);
    void repaint(const QRectF& area);
    // What the selection paints on the canvas: its frame with every handle
    // square, widened by the handle size; empty without items.
    QRectF paintedArea() const;
    // One step of the pen's gesture on the items and the frame.
    void transformStep(float x, float y);
    // The union of the items' boxes.
    QRectF itemsBox() const;
    // Renders the slide again where the items were (before) and are, so the
    // canvas shows a scaled or turned item while the pen moves.
    void repaintItems(const QRectF& before);

    // Listens to the selected items' events for the selection.
    void advise(IKpPrimitiveItem* item);
    void unadvise(size_t index);
    // The property table after an item was added (filtered by it, or built
    // from it when it is the only one) or removed (built anew from one
    // remaining item, else filtered by every item but the first).
    void propertyTableAfterAdd();
    void propertyTableAfterRemove();
    // The first selected item that offers the interface.
    template <class I>
    kp::ComPtr<I> firstWith() const;

    // Tells the property pane which of the frame's properties a finished
    // gesture of the mode changed.
    void tellPane(int32_t mode);
    // What the main frame has under the canvas point (TotalHitTest); 0 for nothing special.
    LONG dropTarget(float x, float y) const;

    // The items a move carries: the selected ones, except that an
    // infinite-clone item stays and a fresh copy of it follows the pen. The
    // pairs (source, copy) are kept by NetID.
    void cloneInfiniteItems();
    // Takes the copies of an unfinished move off the slide again.
    void dropClones();

    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_items;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_moved;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_clones;
    QList<uint64_t> m_clonePairs;
    std::vector<DWORD> m_cookies; // of the item-events connection, by item
    std::vector<DWORD> m_notifyCookies; // of the property-notify connection, by item
    kp::ComPtr<IDispatch> m_itemSink;
    kp::ComPtr<IPropertyNotifySink> m_notifySink;
    std::vector<kp::TypeInfoFunction> m_propertyTable;
    std::vector<Step> m_history;
    LONG overlapAnswer(LONG event, float x, float y);
    CKpPresentation* m_presentation = nullptr;
    VARIANT_BOOL m_showRotateCenter = 0;
    int32_t m_rotateMask = 15;
    int32_t m_mode = Idle;
    int32_t m_ownerPen = -1;
    std::vector<QPointF> m_handles;
    // The adjuster being dragged (AdjustMode).
    int32_t m_adjuster = -1;
    // The item's stored form when the drag began (for its undo).
    QString m_adjustedFrom;
    QPointF m_rotateCentre;
    float m_angle = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    QPointF m_press;
    QPointF m_last;
    uint64_t m_pressTime = 0;
    kp::ComPtr<CKpTranslateWnd> m_translateWnd;
    bool m_useTranslateWnd = false;
    bool m_showItemTemplate = false;
    bool m_dragImage = false;
    QTransform m_pageToScreen;
    QRectF m_dragPageRect; // the dragged items' frame on the page at the press

public:
    static constexpr float kHandleSize = 24.0f;
    // What a drop of a dragged picture can land on in the main frame.
    static constexpr LONG kDropResource = 38455; // the resource library: saved as an item template
    static constexpr LONG kDropDelete = 35543;   // the bin: the items are deleted
    static constexpr LONG kDropHandled = 12047;  // handled by the frame: nothing changes
    // The property pane's connection: OnRequestEdit and OnChanged of the
    // frame's position (4000, 4001), angle (4002) and scales (4003, 4004).
    kp::PropertyNotifyConnectionPoint m_propertyNotify{this};
};
