/*
 * Creates stroke items by type name for the input modules and records a recognised shape's strokes
 * as one command. Each MakeItem goes through makeStroke, which checks the name, creates the stroke
 * and gives it the texture folder. RecordRecognition gathers all it needs from the presentation
 * first, then fills the command and adds it to the history last, so an early failure leaves the
 * history as it was.
 */
#include "ink/strokes/KpInkModules.h"

#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRecognizeCommand.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

namespace {

// A new stroke of class S, with the application data folder, when the name
// is its type name (compared with case); E_FAIL for any other name.
template <class S>
HRESULT makeStroke(const QString& typeName, const char* ownType, IKpPresentation* presentation, IKpPrimitiveItem** item) {
    // On this and the next failure *item is left unwritten, so callers must go by the HRESULT.
    if (typeName != QLatin1String(ownType)) return E_FAIL;
    kp::ComPtr<S> stroke = S::create();
    if (!stroke) return E_OUTOFMEMORY;
    // CKpInkStroke::ItemFromXmlElement resolves received texture names only when this folder is
    // not empty, so it is set before the item is handed out for loading.
    stroke->m_textureFolder = kp::ink::DataFolder(presentation);
    *item = static_cast<IKpPrimitiveItem*>(stroke.detach());
    return S_OK;
}

} // namespace

HRESULT CKpModuleSmooth::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    return makeStroke<CKpSmoothStroke>(typeName, "KpSmoothStroke", m_presentation, item);
}
HRESULT CKpModuleBrush::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    // Any name but this one falls through to the second call, which turns unknown names into
    // E_FAIL.
    if (typeName == QLatin1String("KpBrushStrokeVelocity"))
        return makeStroke<CKpBrushStrokeVelocity>(typeName, "KpBrushStrokeVelocity", m_presentation, item);
    return makeStroke<CKpBrushStroke>(typeName, "KpBrushStroke", m_presentation, item);
}
HRESULT CKpModuleFluorescent::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    return makeStroke<CKpFluorescentStroke>(typeName, "KpFluorescentStroke", m_presentation, item);
}
HRESULT CKpModuleCombine::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    return makeStroke<CKpCombineStroke>(typeName, "KpCombineStroke", m_presentation, item);
}

HRESULT CKpModuleSketchRecognition::RecordRecognition(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes,
                                                      IKpCommand** recorded) {
    if (recorded) *recorded = nullptr;
    // Only the first stroke must be non-null, as it gives the start time; later null entries are
    // skipped.
    if (strokes.empty() || !strokes.front()) return E_INVALIDARG;
    IKpPresentation* presentation = m_presentation;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    if (!services) return E_FAIL;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> active;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(active.put())) ||
        !active)
        return E_FAIL;
    kp::ComPtr<IKpCommand> command;
    if (FAILED(services->CreateCommandByName(QStringLiteral("Item_Recognize"), command.put())) || !command)
        return E_FAIL;
    kp::ComPtr<IKpRecognizeCommand> record = kp::query<IKpRecognizeCommand>(command.get());
    if (!record) return E_FAIL;
    for (const kp::ComPtr<IKpPrimitiveItem>& stroke : strokes)
        if (stroke) record->AddRecognizedStroke(stroke.get());
    uint64_t begun = 0;
    // The start time stays 0 when the first stroke has no IKpCreator.
    if (kp::ComPtr<IKpCreator> first = kp::query<IKpCreator>(strokes.front().get())) first->GetCreateTime(&begun);
    command->put_StartTime(begun);
    uint64_t slideId = 0;
    active->get_NetID(&slideId);
    KpNetIDList* ids = nullptr;
    if (SUCCEEDED(command->get_NetIDs(&ids)) && ids) ids->append(slideId);
    // Set before AddCommand, so the command is already marked as not to be performed when the
    // history receives it.
    command->put_ExecuteType(cmdExecuteNot);
    const HRESULT hr = presentation->AddCommand(command.get());
    if (FAILED(hr)) return hr;
    // The caller receives the local reference and must release it; without `recorded` it is
    // dropped on return.
    if (recorded) *recorded = command.detach();
    return S_OK;
}
