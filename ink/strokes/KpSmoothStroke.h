// CKpSmoothStroke ("KpSmoothStroke"): the smooth pen's stroke, a smoothed
// pen path with the dash style and the two caps of IKpStrokeSmooth.
#pragma once

#include "ink/strokes/KpStyledSmoothStroke.h"

// {21B21ACA-5EB6-4088-9FFE-ADF923C60B2D}
constexpr CLSID CLSID_KpSmoothStroke = kp::guid("21B21ACA-5EB6-4088-9FFE-ADF923C60B2D");

class CKpSmoothStroke
    : public CKpStyledSmoothStroke<CKpSmoothStroke, IKpStrokeSmooth, IKpAttachFileInfoImpl<CKpSmoothStroke>> {
public:
    CKpSmoothStroke();
};
