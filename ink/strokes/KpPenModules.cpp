#include "ink/strokes/KpPenModules.h"

#include "ink/strokes/KpModuleItems.h"
#include "helpers/KpHelperString.h"

namespace {
IKpPrimitiveItem* asItem(auto* stroke) { return static_cast<IKpPrimitiveItem*>(stroke); }
IKpCreator* asCreator(auto* stroke) { return static_cast<IKpCreator*>(stroke); }
constexpr LONG kRepaint = 1;
} // namespace

// --- laser pen ------------------------------------------------------------------------------------

CKpModuleLaser::~CKpModuleLaser() { m_pulse.Stop(); }

HRESULT CKpModuleLaser::MakeItem(const QString&, IKpPrimitiveItem**) { return S_OK; }

void CKpModuleLaser::clearTrail() {
    m_pulse.Stop();
    if (!m_trail) return;
    IKpPrimitiveItem* item = asItem(m_trail.get());
    kp::ink::RemoveDrawItem(m_presentation, item);
    kp::ComPtr<IKpCreatingPainter> painter;
    item->get_DefaultCreatingPainter(painter.put());
    if (painter) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        LONG window = 0;
        item->get_CanvasWnd(&window);
        m_trail = nullptr;  // the old rectangle repaints without the trail
        painter->UpdateScreen(window, x, y, w, h);
    }
    m_trail = nullptr;
}

HRESULT CKpModuleLaser::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    clearTrail();
    kp::ComPtr<CKpLaserStroke> trail = CKpLaserStroke::create();
    if (!trail) return E_OUTOFMEMORY;
    // The module's pen, but the trail's own dash style and caps.
    const int32_t dash = trail->m_dashStyle, startCap = trail->m_startCap, endCap = trail->m_endCap;
    kp::ink::InitCreatingItem(m_presentation, this, asItem(trail.get()));
    trail->SetDashStyle(dash);
    trail->SetStartCap(startCap);
    trail->SetEndCap(endCap);
    trail->SetDrawColorTransparency(200);
    trail->SetWidth(15.0f);
    const HRESULT hr = asCreator(trail.get())->CreateStart(x, y, time, pressure, kRepaint);
    if (FAILED(hr)) return hr;
    m_trail = trail;
    kp::ink::AddDrawItem(m_presentation, asItem(m_trail.get()));
    return S_OK;
}

HRESULT CKpModuleLaser::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_trail) return E_FAIL;
    return asCreator(m_trail.get())->CreateDrag(x, y, time, pressure, kRepaint);
}

HRESULT CKpModuleLaser::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_trail) return E_FAIL;
    const HRESULT hr = asCreator(m_trail.get())->CreateEnd(x, y, time, pressure, kRepaint);
    kp::ink::RemoveDrawItem(m_presentation, asItem(m_trail.get()));
    return hr;
}

HRESULT CKpModuleLaser::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_trail) return E_FAIL;
    m_pulse.Stop();
    asCreator(m_trail.get())->CreateEnd(x, y, time, pressure, 0);
    kp::ink::RemoveDrawItem(m_presentation, asItem(m_trail.get()));
    asItem(m_trail.get())->Refresh();
    m_trail = nullptr;
    return S_OK;
}

HRESULT CKpModuleLaser::Startup(VARIANT_BOOL start) {
    if (start != VARIANT_TRUE) {
        m_pulse.Stop();
        return S_OK;
    }
    if (m_trail)
        m_pulse.Start(asItem(m_trail.get()),
                      kp::ink::ActiveSlideType(m_presentation) == KpHelperString::TransparentSlideType());
    return S_OK;
}

HRESULT CKpModuleLaser::Clearup() {
    clearTrail();
    return S_OK;
}

HRESULT CKpModuleLaser::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    if (!m_trail) return S_OK;
    return asItem(m_trail.get())->PerformItemPaint(painter, x, y, width, height);
}

// --- texture pen ----------------------------------------------------------------------------------

CKpModuleTexture::~CKpModuleTexture() = default;

QString CKpModuleTexture::DefaultTexture() {
    return kp::ink::ServerFolder() + QStringLiteral("Image/Texture/TE01.bmp");
}

HRESULT CKpModuleTexture::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpStrokeTexture")) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = CKpStrokeTexture::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = kp::ink::DiverseInfo(m_presentation, 4);
    *item = asItem(stroke.detach());
    return S_OK;
}

HRESULT CKpModuleTexture::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_current) {
        kp::ink::RemoveDrawItem(m_presentation, asItem(m_current.get()));
        m_current = nullptr;
    }
    kp::ComPtr<CKpStrokeTexture> stroke = CKpStrokeTexture::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = kp::ink::DiverseInfo(m_presentation, 4);
    kp::ink::InitCreatingItem(m_presentation, this, asItem(stroke.get()));
    QString texture;
    if (kp::ComPtr<IKpRenderProperty> render = kp::ink::ModuleRenderProperty(m_presentation, this))
        render->GetDrawTexture(&texture);
    stroke->SetDrawTexture(texture.isEmpty() ? DefaultTexture() : texture);
    // The stored colour; the pen keeps its texture brush.
    stroke->m_drawColor = 0xFF870184u;
    const HRESULT hr = asCreator(stroke.get())->CreateStart(x, y, time, pressure, kRepaint);
    if (FAILED(hr)) return hr;
    m_current = stroke;
    kp::ink::AddDrawItem(m_presentation, asItem(m_current.get()));
    return S_OK;
}

HRESULT CKpModuleTexture::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    return asCreator(m_current.get())->CreateDrag(x, y, time, pressure, kRepaint);
}

HRESULT CKpModuleTexture::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = std::move(m_current);
    asCreator(stroke.get())->CreateEnd(x, y, time, pressure, kRepaint);
    const HRESULT hr = kp::ink::AddItemToActiveSlide(m_presentation, asItem(stroke.get()));
    kp::ink::RemoveDrawItem(m_presentation, asItem(stroke.get()));
    return hr;
}

HRESULT CKpModuleTexture::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = std::move(m_current);
    asCreator(stroke.get())->CreateEnd(x, y, time, pressure, 0);
    kp::ink::RemoveDrawItem(m_presentation, asItem(stroke.get()));
    asItem(stroke.get())->Refresh();
    return S_OK;
}
