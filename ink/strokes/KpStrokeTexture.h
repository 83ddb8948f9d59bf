// CKpStrokeTexture ("KpStrokeTexture"): the texture pen's stroke, a
// smoothed pen path drawn with a wide pen whose brush tiles a picture in
// the stroke's own coordinates, so the picture moves and turns with it.
#pragma once

#include "ink/strokes/KpStyledSmoothStroke.h"

// {5703B7C4-5441-4509-AE94-958236EC7201}
constexpr CLSID CLSID_KpStrokeTexture = kp::guid("5703B7C4-5441-4509-AE94-958236EC7201");

class CKpStrokeTexture
    : public CKpStyledSmoothStroke<CKpStrokeTexture, IKpStrokeTexture, IKpAttachFileInfoImpl<CKpStrokeTexture>> {
public:
    CKpStrokeTexture();
    HRESULT get_Name(QString* name) override;

    HRESULT put_DrawTexture(const QString& path) override;
    HRESULT get_DrawTexture(QString* path) override;
    // The name is kept and the pen becomes a texture pen; a picture that
    // cannot be read leaves the pen with the brush it had.
    HRESULT SetDrawTexture(const QString& path) override;
    // The common copy, then the pen type and the draw texture as well.
    HRESULT CopyFrom(IKpRenderProperty* source) override;

    static kp::DispatchTable<CKpStrokeTexture>& AddStyleProperties(kp::DispatchTable<CKpStrokeTexture>& t);

private:
    void applyDrawTexture(const QString& path);
};
