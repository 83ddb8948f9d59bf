/*
 * Sets the smooth pen stroke's type name and display name.
 */
#include "ink/strokes/KpSmoothStroke.h"

CKpSmoothStroke::CKpSmoothStroke() {
    m_typeName = QStringLiteral("KpSmoothStroke");
    m_name = kp::ink::LoadInkString(kp::ink::kStringSmoothPen);
}
