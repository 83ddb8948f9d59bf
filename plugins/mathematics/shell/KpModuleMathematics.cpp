/*
 * Draws maths items with the pen and edits the content of formulas and geometric segments.
 * Pen-down makes the item of the chosen branch and holds it in m_current, drags shape it, and
 * pen-up puts it on the active slide and opens the editor if it is a formula; Revert and Clearup
 * discard it. EditPrimitiveItem prepares the frame and redraws the slide around
 * EditMathItemContent, which runs the installed dialog and records an undo step if the stored form
 * changed. A set m_current means a drawing is under way; drag, pen-up and Revert fail without it.
 */
#include "plugins/mathematics/shell/KpModuleMathematics.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpContentChangeCommand.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"

#include <cmath>
#include <utility>

namespace kp::numerion {

namespace {

// In use until SetMathEditDialogs installs others: an edit then ends as cancelled, with no change
// and no undo step.
class CancelDialogs final : public IMathEditDialogs {
public:
    Result EditFormula(IKpPrimitiveItem*, intptr_t) override { return Cancel; }
    Result EditGeoSegment(IKpPrimitiveItem*, intptr_t) override { return Cancel; }
};

std::shared_ptr<IMathEditDialogs>& dialogsInUse() {
    static std::shared_ptr<IMathEditDialogs> dialogs = std::make_shared<CancelDialogs>();
    return dialogs;
}

const QLatin1StringView kFormulaType("KpMathToolExpressions");
const QLatin1StringView kGeoSegmentType("KpMath2DGeoSegment");

// Null when any link from presentation to application to frame is missing, so callers test the
// result.
kp::ComPtr<IKpMainFrame> frameOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    if (presentation && SUCCEEDED(presentation->get_Application(application.put())) && application)
        application->get_MainFrame(frame.put());
    return frame;
}

// While the formula editor is open the Office document under the slides
// takes no mouse input; its mode comes back when the editor closes.
class OfficeMouseGuard {
public:
    explicit OfficeMouseGuard(IKpPresentation* presentation) {
        if (presentation && SUCCEEDED(presentation->GetOfficeDocOperating(m_office.put())) && m_office) {
            // If the mode cannot be read, the destructor puts back 1, the same mode that is set on
            // the next line.
            if (FAILED(m_office->GetMouseMode(&m_mode))) m_mode = 1;
            m_office->PutMouseMode(1);
        }
    }
    ~OfficeMouseGuard() {
        // Restoring in the destructor covers every way out of the edit, early returns included.
        if (m_office) m_office->PutMouseMode(m_mode);
    }

private:
    kp::ComPtr<IKpOfficeDocOperating> m_office;
    LONG m_mode = 1;
};

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void invalidateOnSlide(IKpPresentation* presentation, IKpPrimitiveItem* item, const QRectF& before) {
    kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(presentation);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    if (!slide || !services) return;
    const QRectF after = boxOf(item);
    // Both boxes count, so an item that shrank or moved leaves no remains. If 100,100 sized 50 x
    // 20 grows to 80 x 20, the area is 88,88 sized 104 x 44.
    const QRectF area = before.united(after).adjusted(-12, -12, 12, 12);
    services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                  float(area.height()), VARIANT_TRUE);
}

// The item's stored form as the undo step and the network carry it.
QString storedForm(IKpPrimitiveItem* item) {
    // Stays empty for an item without storage; the forms before and after an edit then compare
    // equal and no undo step is made.
    QString text;
    if (kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item))
        storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

void recordContentChange(IKpPresentation* presentation, IKpPrimitiveItem* item, const QString& before) {
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    if (!services) return;
    kp::ComPtr<IKpCommand> command;
    if (FAILED(services->CreateCommandByName(QStringLiteral("Item_Content_Change"), command.put())) || !command) {
        qCWarning(mathLog) << "the edit of the item could not be recorded: no content change command";
        return;
    }
    kp::ComPtr<IKpContentChangeCommand> change = kp::query<IKpContentChangeCommand>(command.get());
    // A command that does not hold the item and its earlier form never reaches the presentation;
    // the edit itself stays in place.
    if (!change || FAILED(change->SetContentChange(item, before))) return;
    presentation->AddCommand(command.get());
}

// The presentation whose item a dialog edits, while it is open.
IKpPresentation*& editedPresentation() {
    // A bare pointer without a reference: EditMathItemContent sets it just before the dialog runs
    // and puts the earlier value back after.
    static IKpPresentation* presentation = nullptr;
    return presentation;
}

} // namespace

// Serves a dialog that is still open and has changed its item, as the edited presentation is known
// only during that time.
void RepaintEditedSlide() {
    IKpPresentation* presentation = editedPresentation();
    kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(presentation);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    if (slide && services) services->InvalidateSlideRect(slide.get(), 0.0f, 0.0f, 12800.0f, 10240.0f, VARIANT_TRUE);
}

IMathEditDialogs::Result EditMathItemContent(IKpPresentation* presentation, IKpPrimitiveItem* item,
                                             intptr_t canvasWindow) {
    if (!item) return IMathEditDialogs::Cancel;
    QString type;
    if (FAILED(item->get_Type(&type))) return IMathEditDialogs::Cancel;
    const bool formula = type == kFormulaType;
    // The type is tested here as well, since this function can be called without going through
    // EditPrimitiveItem.
    if (!formula && type != kGeoSegmentType) return IMathEditDialogs::Cancel;
    kp::ComPtr<IKpPrimitiveItem> hold(item);  // a delete meanwhile cannot take it away under the dialog
    // Must be taken before the dialog runs, because the dialog works on the item itself and the
    // earlier form could not be had afterwards.
    const QString before = storedForm(item);
    // The outer value is kept so that an edit started from within another one hands the
    // presentation back to it, not null.
    IKpPresentation* const outer = std::exchange(editedPresentation(), presentation);
    const IMathEditDialogs::Result result = formula ? MathEditDialogs().EditFormula(item, canvasWindow)
                                                    : MathEditDialogs().EditGeoSegment(item, canvasWindow);
    editedPresentation() = outer;
    if (result == IMathEditDialogs::Ok && presentation) {
        // A dialog that gave back what was there records nothing.
        if (storedForm(item) != before) recordContentChange(presentation, item, before);
    }
    return result;
}

void SetMathEditDialogs(std::shared_ptr<IMathEditDialogs> dialogs) {
    // Null brings the cancelling dialogs back, so the pointer is never empty and MathEditDialogs
    // can dereference it unchecked.
    dialogsInUse() = dialogs ? std::move(dialogs) : std::make_shared<CancelDialogs>();
}

IMathEditDialogs& MathEditDialogs() { return *dialogsInUse(); }

CKpModuleMathematics::CKpModuleMathematics() {
    m_moduleId = 17;
    m_branchId = kNoFigureBranch;
    m_cursor = kMathCursor;
}

CKpModuleMathematics::~CKpModuleMathematics() = default;

HRESULT CKpModuleMathematics::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    return MakeMathItem(typeName, m_presentation, item);
}

HRESULT CKpModuleMathematics::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    // A second pen-down while an item is drawn keeps the first one.
    if (m_current) return S_OK;
    // NaN and infinite coordinates are refused before anything is made, so no item starts at an
    // unusable point.
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    const char16_t* type = MathTypeOfBranch(m_branchId);
    if (!type) return S_OK; // the branch draws nothing (the tool bar's own command, the start)
    kp::ComPtr<IKpPrimitiveItem> item;
    // A class that is not registered ends quietly: the press returns S_OK, m_current stays empty,
    // and the drag and pen-up that follow return E_FAIL.
    if (FAILED(MakeMathItem(QString::fromUtf16(type), m_presentation, item.put())) || !item) return S_OK;
    kp::modules::InitCreatingItem(m_presentation, static_cast<IKpModule*>(this), item.get());
    if (kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get()))
        creator->CreateStart(x, y, time, pressure, 1);
    m_current = item;
    kp::modules::AddDrawItem(m_presentation, m_current.get());
    return S_OK;
}

HRESULT CKpModuleMathematics::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    if (kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(m_current.get()))
        creator->CreateDrag(x, y, time, pressure, 1);
    return S_OK;
}

HRESULT CKpModuleMathematics::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    // Moved out first, so that m_current is already empty while the calls below run; the editor
    // opened at the end may stay up for long, and a new drawing must not find the finished item.
    kp::ComPtr<IKpPrimitiveItem> item = std::move(m_current);
    kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
    // An unusable end point skips only this call: the item is still added, in the shape the last
    // drag gave it.
    if (creator && std::isfinite(x) && std::isfinite(y)) creator->CreateEnd(x, y, time, pressure, 1);
    // The item goes to the slide before it leaves the draw list, so there is no moment between at
    // which it is in neither.
    kp::modules::AddItemToActiveSlide(m_presentation, item.get());
    kp::modules::SelectCreatedItem(m_presentation, penId, item.get());
    kp::modules::RemoveDrawItem(m_presentation, item.get());
    QString type;
    // A segment is left as drawn, without its settings dialog. EditPrimitiveItem ignores kinds
    // other than these two, so in effect only a formula opens its editor here.
    if (creator && SUCCEEDED(item->get_Type(&type)) && type != kGeoSegmentType) EditPrimitiveItem(item.get());
    return S_OK;
}

HRESULT CKpModuleMathematics::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> item = std::move(m_current);
    kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
    // The creation is ended as on pen-up, but the item is never added to a slide and goes away
    // with its last reference.
    if (creator && std::isfinite(x) && std::isfinite(y)) creator->CreateEnd(x, y, time, pressure, 1);
    kp::modules::RemoveDrawItem(m_presentation, item.get());
    // The local reference keeps the item alive for this call after the draw list has let go of it.
    item->Refresh();
    return S_OK;
}

HRESULT CKpModuleMathematics::Clearup() {
    dropCurrent();
    return S_OK;
}

void CKpModuleMathematics::dropCurrent() {
    // With no drawing under way there is nothing to do, so Clearup can be called at any time and
    // repeatedly. Unlike Revert, this path does not end the creation first.
    if (!m_current) return;
    kp::ComPtr<IKpPrimitiveItem> item = std::move(m_current);
    kp::modules::RemoveDrawItem(m_presentation, item.get());
    item->Refresh();
}

// A fresh pen in its first state: no presentation, branch 52, no item.
HRESULT CKpModuleMathematics::Clone(IKpModule** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    // The caller receives this one reference: detach gives it up without releasing it.
    kp::ComPtr<CKpModuleMathematics> made = CKpModuleMathematics::create();
    if (!made) {
        qCWarning(mathLog) << "the maths pen could not be copied";
        return E_OUTOFMEMORY;
    }
    *copy = static_cast<IKpModule*>(made.detach());
    return S_OK;
}

HRESULT CKpModuleMathematics::EditPrimitiveItem(IKpPrimitiveItem* item) {
    if (!item) return S_OK;
    QString type;
    if (FAILED(item->get_Type(&type))) return S_OK;
    const bool formula = type == kFormulaType;
    // A kind without an editor is no error, so callers may pass any item.
    if (!formula && type != kGeoSegmentType) return S_OK;
    std::optional<OfficeMouseGuard> office;
    // Only a formula engages the guard. It lives to the end of the method, so the mouse mode comes
    // back after the frame has been enabled again.
    if (formula) office.emplace(m_presentation);
    kp::ComPtr<IKpMainFrame> frame = frameOf(m_presentation);
    // Paired with the enabling call at the end: a return added between the two would leave the
    // frame disabled.
    if (frame) frame->put_SystemEnable(VARIANT_FALSE);
    item->put_StateType(StateEdit);
    LONG window = 0;
    item->get_CanvasWnd(&window);
    // Read before the dialog, since an edit can change the item's size and the old box is needed
    // for redrawing.
    const QRectF before = boxOf(item);
    const IMathEditDialogs::Result result = EditMathItemContent(m_presentation, item, window);
    // The slide's picture is redrawn where the item was and where it is now.
    if (result == IMathEditDialogs::Ok) invalidateOnSlide(m_presentation, item, before);
    // This runs after Cancel too: once an edit has ended, the selection module takes over from the
    // maths pen.
    if (kp::ComPtr<IKpModules> list = kp::modules::ModuleList(m_presentation))
        list->ProcessSwitchModule(kSelectionModuleId, 0, KpVariant(QString()), -1);
    if (frame) frame->put_SystemEnable(VARIANT_TRUE);
    return S_OK;
}

} // namespace kp::numerion
