// A presentation with the item servers of the application's modules (the
// strokes of the smooth pen, pictures, text boxes and the maths figures),
// for benchmarks that open lessons as the application does.
#pragma once

#include "canvas/document/KpPresentation.h"
#include "ink/strokes/KpPenModules.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"
#include "resources/media/KpModuleImage.h"
#include "resources/text/KpModuleText.h"

namespace kpbench {

inline kp::ComPtr<CKpPresentation> presentationWithItemServers(const QString& dataFolder) {
    kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
    p->SetDataFolder(dataFolder);
    IKpPresentation* ip = static_cast<IKpPresentation*>(p.get());
    kp::ComPtr<CKpModuleSmooth> smooth = CKpModuleSmooth::create();
    smooth->PutPresentation(ip);
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(smooth.get()));
    kp::ComPtr<CKpModuleImage> pictures = CKpModuleImage::create();
    pictures->PutPresentation(ip);
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(pictures.get()));
    kp::ComPtr<CKpModuleText> text = CKpModuleText::create();
    text->PutPresentation(ip);
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(text.get()));
    kp::ComPtr<kp::numerion::CKpModuleMathematics> maths = kp::numerion::CKpModuleMathematics::create();
    maths->PutPresentation(ip);
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(maths.get()));
    return p;
}

} // namespace kpbench
