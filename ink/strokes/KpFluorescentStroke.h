// CKpFluorescentStroke ("KpFluorescentStroke"): the highlighter's stroke, a
// smoothed pen path whose translucency is the draw transparency; the
// property brush carries the applied colour's alpha into it.
#pragma once

#include "ink/strokes/KpStyledSmoothStroke.h"

// {93A59E8F-571A-4A9A-B9EC-B73BCAF64F6A}
constexpr CLSID CLSID_KpFluorescentStroke = kp::guid("93A59E8F-571A-4A9A-B9EC-B73BCAF64F6A");

class CKpFluorescentStroke
    : public CKpStyledSmoothStroke<CKpFluorescentStroke, IKpStrokeSmooth,
                                   IKpAttachFileInfoImpl<CKpFluorescentStroke>> {
public:
    CKpFluorescentStroke();
    HRESULT get_Name(QString* name) override;
};
