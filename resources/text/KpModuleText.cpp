/*
 * Turns pen input into text boxes on the active slide. A new box lives in m_pending while the pen
 * is down and moves to m_current once it is edited; in handwriting both hold the same box.
 * m_penPhase decides which branch a drag or a release takes, so pen down, drag and up have to
 * arrive in that order. endEditing, Clearup and Revert let go of the boxes and of the recognition
 * module. The tool listens to the main frame through a sink and answers it with messages posted to
 * the presentation's root window.
 */
#include "resources/text/KpModuleText.h"

#include "resources/text/KpHWRecogModule.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "platform/win/KpWindowMessages.h"
#include "resources/KpStoweryHelpers.h"

#include <QTextEdit>

#include <unistd.h>

using namespace kp::modules;
using namespace kp::stowery;

namespace {

// The arguments travel reversed: argument i of n is rgvarg[n - 1 - i].
int32_t intArgument(const DISPPARAMS* params, UINT i) {
    // The range check comes before the subtraction, so the unsigned index cannot wrap. With two
    // arguments, argument 0 is read from rgvarg[1] and argument 1 from rgvarg[0]. A missing
    // argument, or one that does not convert to an integer, gives -1.
    if (!params || i >= params->cArgs || !params->rgvarg) return -1;
    return params->rgvarg[params->cArgs - 1 - i].toInt32().value_or(-1);
}

IKpPrimitiveItem* primitive(CKpItemText* box) { return static_cast<IKpPrimitiveItem*>(box); }
IKpCreator* creator(CKpItemText* box) { return static_cast<IKpCreator*>(box); }

// The window of this process a presentation knows by its number.
HWND ownWindow(LONG number) {
    if (number <= 0) return nullptr;
    // The process id fills the upper 32 bits and the window number the lower 32: process 0x1234
    // and number 7 give 0x0000123400000007. The number goes through uint32_t so that its sign
    // cannot spread into the upper half.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>((uint64_t(uint32_t(::getpid())) << 32) | uint32_t(number)));
}

} // namespace

const kp::DispatchTable<CKpTextFrameSink>& CKpTextFrameSink::dispatchTable() {
    static const kp::DispatchTable<CKpTextFrameSink> table;
    return table;
}

// Answers S_OK to every event, also those it ignores. The module pointer is tested because the
// sink is reference counted and can outlive the tool, whose destructor sets that pointer to null.
HRESULT CKpTextFrameSink::Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) {
    // The frame fires the kind first and the value second.
    if (module && id == kp::mainframe_events::OnTextInfor)
        module->OnTextInfor(intArgument(params, 1), intArgument(params, 0));
    return S_OK;
}

CKpModuleText::CKpModuleText() {
    m_moduleId = kTextToolModule;
    m_cursor = kTextCursor;
    // With an engine of the library's own kind the recognition module is
    // made now and kept for the whole process.
    KeepHWRecogModuleForTextTool();
}

CKpModuleText::~CKpModuleText() {
    // The subscription goes first, then the sink's pointer back to the tool, so an event that
    // still reaches a sink held elsewhere finds no tool to call.
    unadviseFrame();
    if (m_sink) m_sink->module = nullptr;
    if ((m_current && m_current->CreatedByTool) || m_hwModule) AttachRecognition(nullptr, nullptr);
}

kp::ComPtr<CKpItemText> CKpModuleText::newBox() {
    kp::ComPtr<CKpItemText> box = CKpItemText::create();
    if (box && m_presentation) box->SetPresentation(m_presentation);
    return box;
}

// On success the caller receives the one reference that detach gives up. Unknown type names fail
// before anything is created.
HRESULT CKpModuleText::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpTextBoard") && typeName != QLatin1String("KpExternalLink")) return E_FAIL;
    kp::ComPtr<CKpItemText> box = CKpItemText::create();
    if (!box) return S_OK; // none can be made: the result stays null
    box->SetPresentation(m_presentation);
    // A box read into a lesson shown on a canvas edits on that canvas.
    if (m_presentation) {
        // Stays 0 when the presentation cannot name its canvas window, and the box is then given
        // 0.
        LONG window = 0;
        m_presentation->get_CanvasWnd(&window);
        primitive(box.get())->put_CanvasWnd(window);
        kp::ComPtr<IKpCreatingPainter> painter;
        if (SUCCEEDED(m_presentation->GetDefaultCreatingPainter(painter.put())) && painter)
            primitive(box.get())->put_DefaultCreatingPainter(painter.get());
    }
    *item = primitive(box.detach());
    return S_OK;
}

// --- the frame -----------------------------------------------------------------------------

void CKpModuleText::adviseFrame() {
    // The cookie doubles as the "already subscribed" flag, so this may be called at each pen down.
    // If a step below fails the cookie stays unset, and the next pen down tries again.
    if (m_sinkCookie != kSinkNotAdvised || !m_presentation) return;
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(m_presentation->get_Application(application.put())) || !application ||
        FAILED(application->get_MainFrame(frame.put())) || !frame)
        return;
    kp::ComPtr<IConnectionPointContainer> container;
    kp::ComPtr<IConnectionPoint> point;
    if (FAILED(frame->QueryInterface(kp::iidOf<IConnectionPointContainer>(), container.putVoid())) || !container ||
        FAILED(container->FindConnectionPoint(kp::iidOf<_IMainFrameWindowEvents>(), point.put())) || !point)
        return;
    // The sink is made once and kept through unadviseFrame, so a later subscription uses the same
    // object.
    if (!m_sink) {
        m_sink = CKpTextFrameSink::create();
        if (!m_sink) return;
        m_sink->module = this;
    }
    DWORD cookie = 0;
    // Connection point and cookie are stored together and only on success, because unadviseFrame
    // needs both to end the subscription.
    if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(m_sink.get()), &cookie))) {
        m_framePoint = point;
        m_sinkCookie = cookie;
    }
}

void CKpModuleText::unadviseFrame() {
    if (m_sinkCookie != kSinkNotAdvised && m_framePoint) m_framePoint->Unadvise(m_sinkCookie);
    // Both are reset whatever Unadvise returned, which lets adviseFrame subscribe anew.
    m_framePoint.reset();
    m_sinkCookie = kSinkNotAdvised;
}

// Posts without waiting for the frame to handle the message. False covers a null presentation, a
// root window that cannot be read or is not positive, and a failed post.
bool kp::stowery::PostToTextFrame(IKpPresentation* presentation, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    LONG root = 0;
    if (!presentation || FAILED(presentation->get_RootWnd(&root))) return false;
    HWND window = ownWindow(root);
    return window && kp::win::PostMessage(window, message, wParam, lParam);
}

bool CKpModuleText::postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return PostToTextFrame(m_presentation, message, wParam, lParam);
}

void CKpModuleText::notifyFrame() {
    // The box is converted to its IKpPrimitiveItem base before it becomes a number, since the
    // address of a base can differ from that of the whole object.
    postToFrame(kWmTextToolBox, kTextRequest,
                m_current ? reinterpret_cast<intptr_t>(primitive(m_current.get())) : 0);
}

void CKpModuleText::OnTextInfor(int32_t number, int32_t type) {
    ITextRecognitionModule* module = recognitionOf(m_current.get());
    if (!module) return;
    switch (type) {
    case 0: module->SetRecognitionLanguage(number); break;
    case 1: module->SetRecognitionDelay(number); break;
    case 2: module->SetRecognitionFontSize(number); break;
    // Other kinds change nothing; that includes the -1 intArgument gives for a missing kind.
    default: break;
    }
}

bool CKpModuleText::uiRightToLeft() {
    if (!m_presentation) return false;
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    uint16_t language = 0;
    if (FAILED(m_presentation->get_Application(application.put())) || !application ||
        FAILED(application->get_MainFrame(frame.put())) || !frame || FAILED(frame->get_UILanguage(&language)))
        return false;
    // These are Windows language identifiers: 1025 is Arabic (Saudi Arabia), 1065 Persian and 1037
    // Hebrew. When the language cannot be read, the answer above is left to right.
    return language == 1025 || language == 1065 || language == 1037;
}

// --- recognition -----------------------------------------------------------------------------

void CKpModuleText::AttachRecognition(CKpItemText* box, ITextRecognitionModule* module) {
    // A handwriting module taken from the process is handed back as soon as another module, or
    // none, takes its place. Attaching the same module again skips this.
    if (m_hwModule && module != m_hwModule) {
        kp::stowery::DetachHWRecogModule(m_hwModule);
        m_hwModule = nullptr;
    }
    // Box and module are stored as a pair: if either argument is null, both fields become null.
    // They are bare pointers, so this class holds no reference through them.
    m_recognitionBox = module ? box : nullptr;
    m_recognition = box ? module : nullptr;
}

// Returns null without a current box or without a module of the process. The setup below runs for
// the first stroke of a box; later strokes find the module attached and get it straight back.
CHWRecogModueAtl* CKpModuleText::handwritingModule() {
    if (!m_current) return nullptr;
    CHWRecogModueAtl* module = kp::stowery::GetHWRecogModule();
    if (!module) return nullptr;
    if (recognitionOf(m_current.get()) != module) {
        // The box takes the text where the pupil writes: headless until the
        // canvas shows it, placed at the recognised ink.
        if (!m_current->EditControl().HasWindow())
            primitive(m_current.get())->Initialization(float(m_firstStroke.x()), float(m_firstStroke.y()), 300, 46);
        // Marks the box as the tool's own, so that endEditing puts it on the slide if that has not
        // happened by then.
        m_current->CreatedByTool = 1;
        module->SetPresentation(m_presentation);
        module->SetTargetTextBox(m_current.get());
        module->LoadRecognitionSettings();
        AttachRecognition(m_current.get(), module);
        // Set here because AttachRecognition only ever clears this field. PerformDrag,
        // PerformLButtonUp and the destructor go by it.
        m_hwModule = module;
        // An engine without a model for the language cannot read: the
        // module still takes the strokes, and they stay on the page as ink.
        if (!module->Engine() || module->Engine()->IsAvailable() == 0)
            qCInfo(lcStowery) << "handwriting recognition is not available for language"
                              << module->RecognitionLanguage() << ": the writing stays as ink";
    }
    return module;
}

ITextRecognitionModule* CKpModuleText::recognitionOf(CKpItemText* box) const {
    // Compares addresses, so a box other than the attached one gets null even when a module is
    // attached.
    return box && box == m_recognitionBox ? m_recognition : nullptr;
}

// --- editing ---------------------------------------------------------------------------------

void CKpModuleText::endEditing(int32_t penId) {
    // The pen's selection is cleared even when there is no current box to end.
    if (kp::ComPtr<IKpModules> modules = ModuleList(m_presentation)) {
        kp::ComPtr<IKpSelection> selection;
        if (SUCCEEDED(modules->get_Selection(penId, selection.put())) && selection) selection->ClearItems();
    }
    if (!m_current) return;
    m_current->CommitEditWindowBounds();
    if (m_current->CreatedByTool) {
        // The mark is cleared so the box is handled as newly created only once. m_boxOnSlide keeps
        // a box that a pen release already added from being added a second time.
        m_current->CreatedByTool = 0;
        if (!m_boxOnSlide) AddItemToActiveSlide(m_presentation, primitive(m_current.get()));
    }
    AttachRecognition(nullptr, nullptr);
    m_current.reset();
}

void CKpModuleText::dropPending() {
    if (!m_pending) return;
    // The box was registered for drawing while it was being dragged open, so it is taken off that
    // list before the reference goes.
    RemoveDrawItem(m_presentation, primitive(m_pending.get()));
    m_pending.reset();
}

kp::ComPtr<IKpPrimitiveItem> CKpModuleText::textBoxAt(float x, float y) {
    kp::ComPtr<IKpSlide> slide = ActiveSlide(m_presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return {};
    ULONG count = 0;
    items->get_Count(&count);
    // Walks up from index 0 and returns the first text box hit. Items that cannot be read, or are
    // of another type, are skipped rather than ending the search.
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        QString type;
        if (FAILED(item->get_Type(&type)) || type != QLatin1String("KpTextBoard")) continue;
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (pick && SUCCEEDED(pick->HitTest(x, y, &hit)) && hit) return item;
    }
    return {};
}

// --- pen events --------------------------------------------------------------------------------

HRESULT CKpModuleText::PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) {
    // Subscribing waits for the first pen down because it needs the presentation, through which
    // the frame is reached.
    adviseFrame();
    if (m_current) {
        if (m_current->InputMode() == 1) {
            m_cursor = kHandwritingCursor;
            if (kp::ComPtr<IKpModules> modules = ModuleList(m_presentation)) modules->SetPenCursor(-1, m_cursor);
        } else if (!m_handwriting) {
            // Starts as StateStatic, so a failed query counts as "not being edited".
            StateType state = StateStatic;
            primitive(m_current.get())->get_StateType(&state);
            if (!m_pending && state == StateEdit) {
                // A click while a box is edited ends the editing, nothing more.
                primitive(m_current.get())->put_StateType(StateUnselect);
                endEditing(penId);
                postToFrame(kWmTextEditEnded, kTextRequest, 0);
                return S_OK;
            }
            // This leaves m_current empty, so control falls through to the opening of a new box
            // below.
            endEditing(penId);
            notifyFrame();
        }
    }
    // A box left pending by an earlier pen down is used again instead of making a second one.
    if (!m_pending) m_pending = newBox();
    if (!m_pending) return S_OK;
    if (m_current) {
        // Handwriting into the current box: its recognition module takes the pen.
        if (m_handwriting && m_penPhase == 0)
            if (CHWRecogModueAtl* module = handwritingModule()) return module->PerformLButtonDown(penId, x, y);
        if (m_current->InputMode() == 1)
            if (CHWRecogModueAtl* module = m_current->RecognitionModule()) return module->PerformLButtonDown(penId, x, y);
        return S_OK;
    }
    if (m_handwriting) {
        // Handwriting into a new box: the recognition module of the process
        // takes the pen; without a recognition engine the strokes are dropped.
        m_current = m_pending;
        // Stored before handwritingModule is called, which places the box window at this point.
        // Once the box stands on the slide, further strokes leave its origin alone.
        if (!m_handwritingPlaced) m_firstStroke = QPointF(x, y);
        m_penPhase = 0;
        if (CHWRecogModueAtl* module = handwritingModule()) return module->PerformLButtonDown(penId, x, y);
        return S_OK;
    }
    m_pending->CommitEditWindowBounds();
    m_pending->CreatedByTool = 1;
    IKpPrimitiveItem* box = primitive(m_pending.get());
    InitCreatingItem(m_presentation, this, box);
    // Shows the box while it is dragged, before it belongs to the slide. The release, Revert or
    // dropPending takes it off again.
    AddDrawItem(m_presentation, box);
    creator(m_pending.get())->CreateStart(x, y, time, pressure, 1);
    return S_OK;
}

HRESULT CKpModuleText::PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) {
    // Phase 2 keeps the strokes of a box in input mode 1 away from the phase 0 and phase 1
    // branches, here and at the release.
    if (m_current && m_current->InputMode() == 1) m_penPhase = 2;
    if (m_penPhase == 0 && m_hwModule && recognitionOf(m_current.get()) == m_hwModule)
        return m_hwModule->PerformDrag(penId, x, y);
    if (m_current && m_current->InputMode() == 1) {
        if (CHWRecogModueAtl* module = m_current->RecognitionModule()) return module->PerformDrag(penId, x, y);
        return S_OK;
    }
    if (m_penPhase == 1) {
        // No box is pending when the pen down only ended an edit, so the drag and the release of
        // that click fail here and in PerformLButtonUp.
        if (!m_pending) return E_FAIL;
        if (m_pending->Rubberband()) creator(m_pending.get())->CreateDrag(x, y, time, pressure, 1);
    }
    return S_OK;
}

HRESULT CKpModuleText::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (m_penPhase == 0) {
        // Handwriting: nothing is recognised while no recognition module is attached.
        if (!m_hwModule || !m_current || recognitionOf(m_current.get()) != m_hwModule) return S_OK;
        // The stroke is finished in the module first; its result is kept and returned after the
        // box has been placed.
        const HRESULT hr = m_hwModule->PerformLButtonUp(penId, x, y);
        if (!m_handwritingPlaced) {
            // The first stroke puts the box on the slide, where the text
            // shows as it is recognised.
            IKpPrimitiveItem* box = primitive(m_current.get());
            m_current->CreatedByTool = 1;
            m_current->SetRightToLeft(uiRightToLeft());
            InitCreatingItem(m_presentation, this, box);
            box->put_StateType(StateUnselect);
            // The frame hears of the box once text stands in it (the
            // recognition module tells it): its text bar, put under a box
            // that has no text yet, would stand where the pupil writes on.
            AddItemToActiveSlide(m_presentation, box);
            // The box carries CreatedByTool, so without this flag endEditing would add it to the
            // slide again.
            m_boxOnSlide = true;
            m_handwritingPlaced = true;
        }
        if (m_presentation) m_presentation->RepaintRect(0, 0, 1024, 768, VARIANT_TRUE);
        return hr;
    }
    if (m_current && m_current->InputMode() == 1) {
        // Handwriting into an existing box: its recognition module takes the pen.
        if (CHWRecogModueAtl* module = m_current->RecognitionModule()) return module->PerformLButtonUp(penId, x, y);
        return S_OK;
    }
    if (m_penPhase != 1) return S_OK;
    if (!m_pending) return E_FAIL;
    if (!m_pending->Rubberband() || m_handwriting) return S_OK;
    IKpPrimitiveItem* pending = primitive(m_pending.get());
    // Direction is set before CreateEnd so that the box is finished with it.
    m_pending->SetRightToLeft(uiRightToLeft());
    creator(m_pending.get())->CreateEnd(x, y, time, pressure, 1);
    RemoveDrawItem(m_presentation, pending);
    bool found = false;
    HRESULT result = S_OK;
    // A small creation is a click rather than a drag. The new box has not been added to the slide
    // yet, so the search finds boxes that were there before.
    if (m_pending->EditControl().m_smallCreation) {
        if (kp::ComPtr<IKpPrimitiveItem> hit = textBoxAt(x, y)) {
            void* object = nullptr;
            // textBoxAt returns only items of type "KpTextBoard", which is what the cast of this
            // object to CKpItemText relies on.
            if (SUCCEEDED(hit->GetCOMObj(&object)) && object) {
                found = true;
                auto* box = static_cast<CKpItemText*>(object);
                m_current = kp::ComPtr<CKpItemText>(box);
                // The existing box joins the pen's selection unless it was itself a small
                // creation. A missing selection makes the method return E_FAIL, yet editing still
                // starts.
                if (!box->EditControl().m_smallCreation) {
                    kp::ComPtr<IKpModules> modules = ModuleList(m_presentation);
                    kp::ComPtr<IKpSelection> selection;
                    if (!modules || FAILED(modules->get_Selection(penId, selection.put())) || !selection)
                        result = E_FAIL;
                    else
                        selection->AddPrimitiveItem(VARIANT_TRUE, hit.get(), 1);
                }
                hit->put_StateType(StateEdit);
                box->EditControl().SelectAll();
                box->EditControl().SelectNone();
                box->EditControl().SetSel(0, 0);
                // Comes last, so the caret ends at the tap and not at the start set just before.
                box->ClickIntoText(x, y);
                m_pending.reset(); // the new box never reaches the slide
            }
        }
        if (!found) {
            // m_current takes over the reference before m_pending lets go, which keeps the plain
            // pointer "pending" valid below.
            m_current = m_pending;
            m_pending.reset();
            // Only a clicked box is sized automatically; a dragged one skips this step.
            m_current->EditControl().AutoSize();
            SelectCreatedItem(m_presentation, penId, pending);
            pending->put_StateType(StateEdit);
        }
    } else {
        m_current = m_pending;
        m_pending.reset();
        SelectCreatedItem(m_presentation, penId, pending);
        pending->put_StateType(StateEdit);
        m_current->SetPresentation(m_presentation);
    }
    // Finishing a box returns the tool to opening by dragging, whichever way the box was found.
    m_handwriting = false;
    m_handwritingPlaced = false;
    m_penPhase = 1;
    notifyFrame();
    // A box found under the click is already on the slide; only a new one is added.
    if (!found && m_current) {
        AddItemToActiveSlide(m_presentation, primitive(m_current.get()));
        m_boxOnSlide = true;
    }
    return result;
}

HRESULT CKpModuleText::OnProcessCommand(ULONG commandId, const KpVariant& param) {
    m_branchId = commandId;
    const bool first = param.vt() == VT_BSTR && param.bstr() == QLatin1String("first");
    // Either the text "first" or command 1 starts handwriting: command 0 with "first" ends with
    // m_branchId 1. Other commands only have their number stored.
    if (first || commandId == 1) {
        m_handwriting = true;
        m_penPhase = 0;
        m_handwritingPlaced = false;
        m_cursor = kHandwritingCursor;
        if (kp::ComPtr<IKpModules> modules = ModuleList(m_presentation)) modules->SetPenCursor(-1, m_cursor);
        m_branchId = 1;
    }
    return S_OK;
}

HRESULT CKpModuleText::EditPrimitiveItem(IKpPrimitiveItem* item) {
    if (m_current) {
        StateType state = StateStatic;
        primitive(m_current.get())->get_StateType(&state);
        // While a box is being edited no other one is opened: the focus goes back to its editor
        // and the caller gets E_FAIL, whichever item was asked for.
        if (state == StateEdit) {
            if (QTextEdit* edit = m_current->EditControl().editWidget()) edit->setFocus();
            notifyFrame();
            return E_FAIL;
        }
    }
    void* object = nullptr;
    if (!item || FAILED(item->GetCOMObj(&object)) || !object) {
        postToFrame(kWmTextEditPrimitive, 0, 0);
        return S_OK;
    }
    QString type;
    // The type has to be checked before the cast below, since the object pointer itself carries no
    // type.
    if (FAILED(item->get_Type(&type)) || type != QLatin1String("KpTextBoard")) return E_FAIL;
    auto* box = static_cast<CKpItemText*>(object);
    m_current = kp::ComPtr<CKpItemText>(box);
    if (m_presentation) box->SetPresentation(m_presentation);
    item->put_StateType(StateEdit);
    postToFrame(kWmTextEditPrimitive, 0, 0);
    StateType state = StateStatic;
    // The state is read back because the box may not have entered editing; the caret handling and
    // the result follow what it reports.
    item->get_StateType(&state);
    CTextCtrl& control = box->EditControl();
    if (QTextEdit* edit = control.editWidget()) edit->setFocus();
    if (state == StateEdit) {
        control.SelectAll();
        control.SetSel(0, 0);
    } else {
        control.SelectNone();
    }
    notifyFrame();
    // Editing started: S_OK; a box that could not enter editing: E_FAIL.
    return state == StateEdit ? S_OK : E_FAIL;
}

HRESULT CKpModuleText::Clearup() {
    // Ends the frame's events before the boxes are taken down. The next pen down subscribes again.
    unadviseFrame();
    if (m_current) {
        QRectF drawing;
        m_current->GetBoundRect(&drawing);
        // Clamped before the conversion because a double outside the range of int has no defined
        // result: 250.7 becomes 250, a negative width 0, and 3e9 becomes INT_MAX.
        m_current->EditControl().m_maxWidth = int(std::clamp(drawing.width(), 0.0, double(INT_MAX)));
        m_current->OnEditSizeChanged();
        primitive(m_current.get())->put_StateType(StateStatic);
    }
    endEditing(-1);
    dropPending();
    postToFrame(kWmTextToolBox, kTextRequest, 0);
    // Cleared only after endEditing, which reads it to decide whether the box still has to be
    // added.
    m_boxOnSlide = false;
    return S_OK;
}

HRESULT CKpModuleText::Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant&) {
    // Only a stroke still in progress is cancelled in the module.
    if (m_hwModule && m_hwModule->PenDown()) m_hwModule->Revert(penId, x, y);
    if (m_penPhase == 1) {
        if (!m_pending) return E_FAIL;
        // The creation is closed as in a normal release, but the box is then dropped without
        // reaching the slide. Without a pending box the method has already failed, leaving the
        // fields as they were.
        creator(m_pending.get())->CreateEnd(x, y, time, pressure, 1);
        RemoveDrawItem(m_presentation, primitive(m_pending.get()));
        primitive(m_pending.get())->Refresh();
    }
    m_pending.reset();
    m_current.reset();
    AttachRecognition(nullptr, nullptr);
    m_firstStroke = QPointF();
    m_handwriting = false;
    m_handwritingPlaced = false;
    m_penPhase = 1;
    return S_OK;
}
