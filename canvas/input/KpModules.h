// CKpModules: the module list of a presentation. It is the registry of the
// input modules (one prototype per class), keeps one record per physical pen
// with that pen's tool, render property, selection and cursor, switches
// tools, and routes every pointer message of the canvas (mouse, touch
// contacts, board pens) to the pen it belongs to and on to the processing
// core, so that several people can write at once.
#pragma once

#include "canvas/input/ProcessCore.h"
#include "canvas/lesson/KpActionPool.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "platform/com/KpObject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CKpPresentation;
class CKpSelection;
class CKpModules;

// Routers that replace the list's own routing when the board service asks
// for it: the plain one takes only the mouse, the board one also touch
// contacts and board pens, without pen changes, anchor or input modes.
class CKpModulesHelper {
public:
    explicit CKpModulesHelper(CKpModules* list) : m_list(list) {}
    virtual ~CKpModulesHelper() = default;
    virtual void Route(UINT message, const std::vector<int32_t>& fields);
    virtual void MousePath(UINT message, const std::vector<int32_t>& fields);
    virtual bool board() const { return false; }
    int32_t currentPen() const { return m_currentPen; }

protected:
    CKpModules* m_list;
    int32_t m_currentPen = 0;
};

class CKpModulesHWHelper : public CKpModulesHelper {
public:
    using CKpModulesHelper::CKpModulesHelper;
    void Route(UINT message, const std::vector<int32_t>& fields) override;
    bool board() const override { return true; }
};

// One physical pen: its tool, look, selection and binding to a device.
struct CKpMultiPen {
    kp::ComPtr<IKpModule> module;
    kp::ComPtr<IKpRenderProperty> renderProperty;
    kp::ComPtr<CKpSelection> selection;
    int32_t writing = 0;
    IKpPrimitiveItem* drawItem = nullptr;
    ULONG strokeModule = 1;
    QString savedRenderText;
    ULONG previousModule = 1;
    ULONG previousBranch = 0;
    ULONG eraserBranch = 244;
    intptr_t cursor = 0;
    int32_t devicePenId = -1;
    // The pen-up follow-up ran for the current stroke (the core and the
    // routing both ask for it; it runs once per stroke).
    bool followedUp = true;
    // A record whose render property could not be made is never used.
    bool usable() const { return renderProperty != nullptr; }
};

class CKpModules : public kp::ComObject<CKpModules, IKpModules, IKpMessageMgr> {
public:
    // Makes a module by its two-part name ("Server.Class"); the default
    // loads it from the server library in the program folder.
    using ModuleLoader = std::function<HRESULT(const QString& name, IKpModule** module)>;
    using RenderPropertyMaker = std::function<HRESULT(IKpRenderProperty** property)>;

    static constexpr int kPenCount = 11;
    // Board pens drawn with pen records of their own number while the pens
    // are apart: one per board slot of the board service.
    static constexpr int kBoardPens = 8;
    // Pointer messages (texts of fields separated by ";").
    enum Message : UINT {
        MouseDown = 513, MouseMove = 1330, MouseUp = 514,
        TouchMove = 1, TouchDown = 2, TouchUp = 4,
        BoardDown = 1326, BoardMove = 1328, BoardUp = 1329,
        PenChange = 1424, Anchor = 1525,
    };

    CKpModules();
    ~CKpModules() override;
    void finalRelease();
    // The presentation goes away: the tools and pens go with it and the list
    // refuses pointer messages from then on.
    void DetachPresentation();

    // Makes the list for a presentation, starts it and hands it to the
    // presentation (which keeps it for its life). A null loader loads modules
    // from the program folder; a null maker creates "Bedrove.KpRenderProperty".
    static kp::ComPtr<CKpModules> CreateFor(CKpPresentation* presentation, ModuleLoader loader = {},
                                            RenderPropertyMaker maker = {});
    void Initialize(CKpPresentation* presentation, ModuleLoader loader, RenderPropertyMaker maker);

    // IKpModules
    HRESULT get_Selection(LONG penId, IKpSelection** selection) override;
    HRESULT AddModule(IKpModule* module) override;
    HRESULT ProcessSwitchModule(ULONG moduleId, ULONG branchId, const KpVariant& parameter, LONG penId) override;
    HRESULT FindModules(ULONG moduleId, VARIANT_BOOL create, IKpModule** module) override;
    HRESULT GetModuleRenderProperty(IKpModule* module, IKpRenderProperty** property) override;
    HRESULT AddDrawItem(IKpPrimitiveItem* item) override;
    HRESULT RemoveDrawItem(IKpPrimitiveItem* item) override;
    HRESULT GetPenRenderProperty(LONG penId, IKpRenderProperty** property) override;
    HRESULT GetPenModuleID(LONG penId, ULONG* moduleId, ULONG* branchId) override;
    HRESULT GetDevicePenCount(int32_t* count) override;
    HRESULT Switch2PreCommand(LONG penId, PreCommandType type, const KpVariant& parameter) override;
    HRESULT GetPenModulePreviewBitmap(int32_t width, int32_t height, ULONG moduleId, ULONG branchId,
                                      IKpRenderProperty* property, QImage* bitmap) override;
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem* item) override;
    HRESULT SetPenCursor(LONG penId, intptr_t cursor) override;
    HRESULT GetActionPool(IKpActionPool** pool) override;
    HRESULT IsWriting(VARIANT_BOOL* writing) override;
    HRESULT SetPensSame(VARIANT_BOOL same) override;
    HRESULT SetPenRenderProperty(LONG penId, IKpRenderProperty* property) override;
    HRESULT SetDeviceType(int32_t type) override;

    // IKpMessageMgr
    HRESULT MessageRouting(UINT message, const QString& param) override;

    // --- for the document, the processing core and the built-in modules -----
    void ClearAllPenSelections();
    void ClearPenSelection(int index);
    void ResetPenModules();
    int32_t PenIndexOfDevice(int32_t id) const;
    bool BindDevicePen(int32_t id, bool toCurrent);
    void ReleaseDevicePen(int32_t id);
    void ClearUpLaserModules();
    // full: also the circle eraser's return, the partner pen and the touch
    // registration (the routers leave these out).
    void FinishPenUp(int32_t pen, bool full = true);
    // Takes back the stroke a pen has started and not finished: its tool
    // drops what it drew, nothing is stored or recorded, and the pen is free
    // again. contact: a touch contact's id, or -1 for the pointer path's pen.
    // False when that pen is not writing.
    bool CancelStroke(int32_t contact);
    // Chooses the router for the board service's answer (once); always 1.
    int CreateDeviceHelper();
    // The router for an answer to the board service query: 0 or 8 the board
    // router, -1 the plain one, anything else none.
    static std::unique_ptr<CKpModulesHelper> RouterForAnswer(CKpModules* list, intptr_t answer);
    CKpModulesHelper* deviceHelper() const { return m_router.get(); }
    int RouteSelectionHandles(UINT message, const QString& text);
    int RoutePenSelectionFrames(UINT message, const QString& text);
    bool RemoveItemFromOtherPenSelections(int pen, IKpPrimitiveItem* item);
    void ClearOtherPenSelections(int pen);
    // Adds every item under the point to the pen's selection (a tap).
    void SelectItemsUnder(int pen, float x, float y);
    // Whether a click runs the clicked item's actions: in the slide show only
    // (while the lesson is edited a click selects).
    bool runsClickActions() const;
    void PaintPenState(QPainter* painter, const QRectF& rect);

    CKpMultiPen* pen(int index) { return index >= 0 && index < int(m_pens.size()) ? m_pens[size_t(index)].get() : nullptr; }
    int32_t currentPen() const { return m_currentPen; }
    CProcessCore* core() const { return m_core.get(); }
    CProcessCoreGesture* gestureCore() const { return m_gestureCore.get(); }
    CKpPresentation* owner() const { return m_presentation; }
    IKpPresentation* presentation() const;
    bool pensSame() const { return m_pensSame != 0; }
    int32_t inputMode() const { return m_inputMode; }
    const std::vector<kp::ComPtr<IKpModule>>& prototypes() const { return m_modules; }
    std::vector<IKpPrimitiveItem*> drawItems();

    // The fields of a message text: every field up to `needed` must be a
    // decimal number (a fractional part is ignored); otherwise nothing.
    static std::optional<std::vector<int32_t>> ParseFields(const QString& text, int needed);

private:
    friend class CKpModulesHelper;
    friend class CKpModulesHWHelper;
    // The record a pen argument addresses (-1 current, index, else device id).
    CKpMultiPen* record(LONG penId, int* index = nullptr);
    HRESULT switchPen(int index, ULONG moduleId, ULONG branchId, const KpVariant& parameter, bool fromSwitch);
    void bookkeeping(CKpMultiPen& pen, ULONG oldId, ULONG oldBranch, ULONG newId, ULONG newBranch);
    // The pen takes the tool and look of the current pen (pen change step 3).
    HRESULT followCurrent(int index, bool withCursor);
    HRESULT installModule(CKpMultiPen& pen, kp::ComPtr<IKpModule> module);
    // A fresh selection tool (6) and its cursor for the pen; clearup: the old
    // tool ends its work first.
    void giveSelectionTool(int index, bool clearup);
    QString renderText(IKpRenderProperty* property) const;
    void UpdateTouchRegistration();
    bool buildOption(const QString& name) const;
    void fireWritingState(bool writing);
    // The laser pointers start again once no pen writes.
    void restartLasersWhenIdle();

    void mousePath(UINT message, const std::vector<int32_t>& f);
    bool anchorGate(UINT message, const std::vector<int32_t>& f, int32_t id);
    HRESULT penChange(int32_t newPen);
    void touchPath(UINT message, const std::vector<int32_t>& f);
    void boardPath(UINT message, const std::vector<int32_t>& f);
    void toCore(const KpInputPoint& point);
    // Input mode 2: contacts away from the anchor drag items instead of drawing.
    void divertedPath(UINT message, const std::vector<int32_t>& f);

    std::vector<kp::ComPtr<IKpModule>> m_modules;
    std::mutex m_drawItemLock;
    std::unique_ptr<CProcessCore> m_core;
    std::unique_ptr<CProcessCoreGesture> m_gestureCore;
    std::unique_ptr<CKpModulesHelper> m_router;
    bool m_detached = false;
    bool m_boardRouting = false; // the board router drives the touch and board paths
    int32_t m_currentPen = 0;
    int32_t m_ignoredPenId = 0;
    std::vector<IKpPrimitiveItem*> m_drawItems;
    std::vector<std::unique_ptr<CKpMultiPen>> m_pens;
    CKpPresentation* m_presentation = nullptr;
    uint8_t m_pensSame = 1;
    uint8_t m_boardPenFlag = 1;
    uint8_t m_contactDown = 0;
    uint8_t m_away = 0;
    int32_t m_primaryContact = 0;
    int32_t m_inputMode = 0;
    int32_t m_trackedId = 0;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    uint8_t m_dualBoardFollow = 1;
    int32_t m_currentBoardPen = 0;
    int32_t m_circleEraser = 0;
    KpVariant m_lastParameter;
    // The lesson's action kinds; closed when the presentation goes.
    kp::ComPtr<CKpActionPool> m_actionPool;
};

namespace kp::input {
// Last mouse point of 513 and 1330, shared by every presentation.
extern int32_t g_lastMouseX;
extern int32_t g_lastMouseY;
} // namespace kp::input
