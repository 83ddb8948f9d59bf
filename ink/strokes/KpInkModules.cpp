#include "ink/strokes/KpInkModules.h"

#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpSmoothStroke.h"

namespace {

// A new stroke of class S, with the application data folder, when the name
// is its type name (compared with case); E_FAIL for any other name.
template <class S>
HRESULT makeStroke(const QString& typeName, const char* ownType, IKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String(ownType)) return E_FAIL;
    kp::ComPtr<S> stroke = S::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = kp::ink::DataFolder(presentation);
    *item = static_cast<IKpPrimitiveItem*>(stroke.detach());
    return S_OK;
}

} // namespace

HRESULT CKpModuleSmooth::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    return makeStroke<CKpSmoothStroke>(typeName, "KpSmoothStroke", m_presentation, item);
}
HRESULT CKpModuleBrush::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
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
// The strokes of these modules are not built into this server yet.
HRESULT CKpModuleSketchRecognition::MakeItem(const QString&, IKpPrimitiveItem**) { return S_OK; }
HRESULT CKpModuleGesture::MakeItem(const QString&, IKpPrimitiveItem**) { return E_FAIL; }
HRESULT CKpModuleMathReco::MakeItem(const QString&, IKpPrimitiveItem**) { return E_FAIL; }
HRESULT CKpModuleChemistryReco::MakeItem(const QString&, IKpPrimitiveItem**) { return E_FAIL; }
