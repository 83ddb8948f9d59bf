/*
 * Gives the highlighter stroke its type name and display name; the rest is inherited.
 */
#include "ink/strokes/KpFluorescentStroke.h"

CKpFluorescentStroke::CKpFluorescentStroke() {
    m_typeName = QStringLiteral("KpFluorescentStroke");
    m_name = kp::ink::LoadInkString(kp::ink::kStringHighlightPen);
}

HRESULT CKpFluorescentStroke::get_Name(QString* name) { return nameFromTable(kp::ink::kStringHighlightPen, name); }
