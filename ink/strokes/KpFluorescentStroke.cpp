#include "ink/strokes/KpFluorescentStroke.h"

CKpFluorescentStroke::CKpFluorescentStroke() {
    m_typeName = QStringLiteral("KpFluorescentStroke");
    m_name = kp::ink::LoadInkString(kp::ink::kStringHighlightPen);
}

HRESULT CKpFluorescentStroke::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = kp::ink::LoadInkString(kp::ink::kStringHighlightPen);
    *name = m_name;
    return S_OK;
}
