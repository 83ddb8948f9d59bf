// CKpBrushStroke ("KpBrushStroke"): the pen's ordinary writing, a chain of
// discs whose radius follows the pen pressure.
#pragma once

#include "ink/strokes/KpBrushStrokeProxy.h"

// {0F9C9131-2376-4A34-BDE8-7492BB36EBD8}
constexpr CLSID CLSID_KpBrushStroke = kp::guid("0F9C9131-2376-4A34-BDE8-7492BB36EBD8");

class CKpBrushStroke
    : public CKpBrushStrokeProxy<CKpBrushStroke, IKpStrokeBrush, IKpAttachFileInfoImpl<CKpBrushStroke>> {
public:
    CKpBrushStroke();
    HRESULT get_Name(QString* name) override;
};
