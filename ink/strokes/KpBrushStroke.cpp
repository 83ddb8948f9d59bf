#include "ink/strokes/KpBrushStroke.h"

CKpBrushStroke::CKpBrushStroke() { m_typeName = QStringLiteral("KpBrushStroke"); }

HRESULT CKpBrushStroke::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = kp::ink::LoadInkString(kp::ink::kStringBrush);
    *name = m_name;
    return S_OK;
}
