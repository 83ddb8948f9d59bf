// Clone and Mirror of every solid item, one body for all the solid classes:
// the source's stored text (save flags 3) is read (load flags 1) into a new
// item of the source's class, made through the maths class registry by its
// type name, which takes the source's canvas window, creating painter and
// document folder; the copy is then moved by (dx, dy) between a begin and an
// end of transform and made static (Clone), or flipped about x = xRef (Left,
// Right) or y = yRef (Top, Bottom) with its state type as loading left it
// (Mirror; any other direction gives the copy unmirrored).
//
// Refused with nothing handed out and every reference given back: a null
// output (E_FAIL), offsets or references that are not finite (E_INVALIDARG),
// a class the registry does not make, a copy without storage or transform,
// stored text that does not load as the class's element, and a move or flip
// the copy's transform refuses (E_FAIL each).
//
//   HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
//       return kp::solids::CloneSolid(self(), dx, dy, copy);
//   }
//   HRESULT Mirror(DirectionType d, float x, float y, IKpPrimitiveItem** copy) override {
//       return kp::solids::MirrorSolid(self(), d, x, y, copy);
//   }
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/KpEnumerations.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include <QString>

namespace kp::solids {

struct SolidCopyRequest {
    // Clone: move by (a, b); Mirror: flip in `direction` about x = a or y = b.
    bool mirror = false;
    DirectionType direction = Left;
    float a = 0.0f, b = 0.0f;
};

// The shared body over the source's interface and its class's type name.
HRESULT CopySolidItem(IKpPrimitiveItem* source, const QString& typeName, const kp::numerion::MathItemContext& context,
                      const SolidCopyRequest& request, IKpPrimitiveItem** out);

// The source's document folder (the only folder its texture fills read), for
// the copy; none for a class without one.
template <class T>
kp::numerion::MathItemContext SolidCopyContext(T& source) {
    kp::numerion::MathItemContext context;
    if constexpr (requires { source.m_documentFolder; }) context.documentFolder = source.m_documentFolder;
    return context;
}

template <class T>
HRESULT CloneSolid(T& source, float dx, float dy, IKpPrimitiveItem** out) {
    return CopySolidItem(static_cast<IKpPrimitiveItem*>(&source), QString::fromUtf16(T::kTypeName),
                         SolidCopyContext(source), SolidCopyRequest{false, Left, dx, dy}, out);
}

template <class T>
HRESULT MirrorSolid(T& source, DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** out) {
    return CopySolidItem(static_cast<IKpPrimitiveItem*>(&source), QString::fromUtf16(T::kTypeName),
                         SolidCopyContext(source), SolidCopyRequest{true, direction, xRef, yRef}, out);
}

} // namespace kp::solids
