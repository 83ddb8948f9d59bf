// CKpSmoothStroke ("KpSmoothStroke"): the smooth pen's stroke, a smoothed
// pen path with the dash style and the two caps of IKpStrokeSmooth.
#pragma once

#include "ink/strokes/KpSmoothStrokeProxy.h"

// {21B21ACA-5EB6-4088-9FFE-ADF923C60B2D}
constexpr CLSID CLSID_KpSmoothStroke = kp::guid("21B21ACA-5EB6-4088-9FFE-ADF923C60B2D");

class CKpSmoothStroke
    : public CKpSmoothStrokeProxy<CKpSmoothStroke, IKpStrokeSmooth, IKpAttachFileInfoImpl<CKpSmoothStroke>> {
public:
    CKpSmoothStroke();

    HRESULT get_DashStyle(int32_t* style) override;
    HRESULT put_DashStyle(int32_t style) override;
    HRESULT get_StartCap(int32_t* cap) override;
    HRESULT put_StartCap(int32_t cap) override;
    HRESULT get_EndCap(int32_t* cap) override;
    HRESULT put_EndCap(int32_t cap) override;

    static const kp::DispatchTable<CKpSmoothStroke>& dispatchTable();
};
