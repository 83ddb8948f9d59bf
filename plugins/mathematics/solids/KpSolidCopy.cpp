/*
 * Duplicates a solid by way of its stored text instead of field by field, so one body serves every
 * class that can save and load itself. The fresh item stays in a local smart pointer until loading
 * and moving have both succeeded. Each early return therefore releases it and leaves the caller's
 * pointer null.
 */
#include "plugins/mathematics/solids/KpSolidCopy.h"

#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <cmath>

namespace kp::solids {

HRESULT CopySolidItem(IKpPrimitiveItem* source, const QString& typeName, const kp::numerion::MathItemContext& context,
                      const SolidCopyRequest& request, IKpPrimitiveItem** out) {
    if (!out) return E_FAIL;
    *out = nullptr;
    if (!source) return E_FAIL;
    // Tested before anything is created, because a NaN or infinite offset would end up in the
    // copy's matrix.
    if (!std::isfinite(request.a) || !std::isfinite(request.b)) return E_INVALIDARG;
    kp::ComPtr<IKpStorage> sourceStorage = kp::query<IKpStorage>(source);
    if (!sourceStorage) return E_FAIL;
    QString text;
    // The result is not tested here: text that fails to parse, or whose root element is not the
    // type name, is refused further down.
    sourceStorage->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &text);

    kp::ComPtr<IKpPrimitiveItem> copy;
    if (FAILED(kp::numerion::CreateMathItemLike(source, typeName, copy.put(), &context)) || !copy) return E_FAIL;
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(copy.get());
    kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(copy.get());
    if (!storage || !transform) return E_FAIL;

    // The text is read as FromString reads it; a text that is no element of
    // the class leaves no half-read copy behind.
    kp::xml::Result parsed;
    const kp::xml::Document document = kp::xml::Document::fromXml(text, &parsed);
    if (!parsed || document.documentElement().tagName() != typeName) {
        qCWarning(kp::numerion::mathLog) << "the stored text of a" << typeName << "does not load; no copy is made";
        return E_FAIL;
    }
    if (FAILED(storage->FromXmlElement(document, document.documentElement(), loadBaseInformation))) return E_FAIL;

    HRESULT moved = S_OK;
    if (!request.mirror) {
        // EndTransform runs even when Translate fails, so the begin and end calls stay paired; the
        // failure is acted on only afterwards.
        transform->BeginTransform(TransformType(2), 0);
        moved = transform->Translate(request.a, request.b, 0);
        transform->EndTransform(TransformType(2), 0);
        copy->put_StateType(StateStatic);
    } else if (request.direction == Left || request.direction == Right) {
        // Just the coordinate of the flipped axis is passed and the other is 0: a Left or Right
        // mirror with a = 300 uses x = 300 and ignores b.
        moved = transform->Flip(VARIANT_TRUE, VARIANT_FALSE, request.a, 0.0f, 0);
    } else if (request.direction == Top || request.direction == Bottom) {
        moved = transform->Flip(VARIANT_FALSE, VARIANT_FALSE, 0.0f, request.b, 0);
    }
    // A move the copy's transform refuses (a matrix that would leave the
    // canvas's range) is no copy in its place.
    if (FAILED(moved)) {
        qCWarning(kp::numerion::mathLog) << "a copy of a" << typeName << "cannot be moved there; no copy is made";
        return E_FAIL;
    }
    *out = copy.detach();
    return S_OK;
}

} // namespace kp::solids
