/*
 * Keeps a texture path with the stroke and puts its picture into the pen. A property write passes
 * through changeProperty to SetDrawTexture, which stores path and pen type before loading the
 * picture. CopyFrom ends in the same loading step, using the source's values.
 */
#include "ink/strokes/KpStrokeTexture.h"

CKpStrokeTexture::CKpStrokeTexture() { m_typeName = QStringLiteral("KpStrokeTexture"); }

HRESULT CKpStrokeTexture::get_Name(QString* name) { return nameFromTable(kp::ink::kStringTexturePen, name); }

// No test for an equal name: choosing the same texture again still goes
// through the change protocol (the picture file may have changed).
HRESULT CKpStrokeTexture::put_DrawTexture(const QString& path) {
    return changeProperty(kp::DISPID_StrokeDrawTexture, [&] { SetDrawTexture(path); });
}

HRESULT CKpStrokeTexture::get_DrawTexture(QString* path) { return give(path, m_drawTexture); }

void CKpStrokeTexture::applyDrawTexture(const QString& path) {
    const QImage picture = kp::loadTexturePicture(path);
    if (picture.isNull()) {
        qCWarning(kp::ink::inkLog) << "texture picture not readable, the pen keeps its brush:" << path;
        return;
    }
    replacePenTexture(picture);
}

HRESULT CKpStrokeTexture::SetDrawTexture(const QString& path) {
    m_drawTexture = path;
    m_penType = kp::kPenTypeTextureFill;
    applyDrawTexture(path);
    // S_OK even for an unreadable picture; only the log tells.
    return S_OK;
}

HRESULT CKpStrokeTexture::CopyFrom(IKpRenderProperty* source) {
    const HRESULT hr = Render::CopyFrom(source);
    if (FAILED(hr)) return hr;
    // Start from the current values, so a getter that fails without writing changes nothing here.
    int32_t penType = m_penType;
    QString texture = m_drawTexture;
    source->GetPenType(&penType);
    source->GetDrawTexture(&texture);
    m_penType = penType;
    m_drawTexture = texture;
    // Only the path was copied, so the picture is loaded from it again.
    if (m_penType == kp::kPenTypeTextureFill) applyDrawTexture(m_drawTexture);
    else m_pen.setColor(kp::argbColor(m_drawColor));
    return S_OK;
}

kp::DispatchTable<CKpStrokeTexture>& CKpStrokeTexture::AddStyleProperties(kp::DispatchTable<CKpStrokeTexture>& t) {
    // This static hides the base's, so without this call the dash style and caps would be missing
    // from the table.
    return CKpStyledSmoothStroke::AddStyleProperties(t).property(
        kp::DISPID_StrokeDrawTexture, u"DrawTexture", &CKpStrokeTexture::get_DrawTexture,
        &CKpStrokeTexture::put_DrawTexture);
}
