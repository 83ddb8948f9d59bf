/*
 * Sets the pen stroke's type name and its table name.
 */
#include "ink/strokes/KpBrushStroke.h"

CKpBrushStroke::CKpBrushStroke() { m_typeName = QStringLiteral("KpBrushStroke"); }

HRESULT CKpBrushStroke::get_Name(QString* name) { return nameFromTable(kp::ink::kStringBrush, name); }
