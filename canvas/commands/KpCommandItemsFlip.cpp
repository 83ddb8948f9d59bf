/*
 * Mirrors items either each in place or about shared reference coordinates. The parameters set the
 * mode, direction and reference, and mirror applies them to the items of a NetID list. Playback
 * filters the requested IDs and calls the same mirror, and the XML methods carry the settings
 * along with the common attributes.
 */
#include "canvas/commands/KpCommandItemsFlip.h"

#include "interfaces/IKpTransform.h"

using kp::ComPtr;
using namespace kp::commands;

void CKpCommandItemsFlip::SetParameters(VARIANT_BOOL inPlace, IKpPrimitiveItemRange* range, VARIANT_BOOL horizontal,
                                        float xRef, float yRef) {
    if (!range) return;
    SetParameters(inPlace, rangeItems(range), horizontal, xRef, yRef);
}

void CKpCommandItemsFlip::SetParameters(VARIANT_BOOL inPlace, const ItemList& items, VARIANT_BOOL horizontal,
                                        float xRef, float yRef) {
    // Any nonzero flag is normalized to VARIANT_TRUE, so the stored values are one of the two
    // constants.
    m_inPlace = inPlace ? VARIANT_TRUE : VARIANT_FALSE;
    m_horizontal = horizontal ? VARIANT_TRUE : VARIANT_FALSE;
    m_xRef = xRef;
    m_yRef = yRef;
    appendSetUpIds(m_presentation, items, m_ids, &m_wholeNetIds);
}

HRESULT CKpCommandItemsFlip::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    if (items.empty()) {
        qCWarning(lcKpCommands) << "Item_Flip refused: no items";
        return E_INVALIDARG;
    }
    // The argument order differs from the parameter order: value 0 is the direction and value 1
    // the in-place flag, followed by the two reference coordinates.
    SetParameters(arguments.value(1).toBool() ? VARIANT_TRUE : VARIANT_FALSE, items,
                  arguments.value(0).toBool() ? VARIANT_TRUE : VARIANT_FALSE, arguments.value(2).toFloat(),
                  arguments.value(3).toFloat());
    return S_OK;
}

// Items without the transform interface are passed over but still count towards the repaint box.
// In-place flips pass zeros for the reference, so m_xRef and m_yRef matter only in the other mode.
void CKpCommandItemsFlip::mirror(const KpNetIDList& list) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return;
    const ItemList items = itemsOf(m_services, slide.get(), list);
    const QRectF box = unionOf(items);
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get());
        if (!t) continue;
        if (m_inPlace) t->Flip(m_horizontal, VARIANT_TRUE, 0, 0, 1);
        else t->Flip(m_horizontal, VARIANT_FALSE, m_xRef, m_yRef, 1);
    }
    m_services->InvalidateSlideRect(slide.get(), float(box.x()), float(box.y()), float(box.width()),
                                    float(box.height()), VARIANT_TRUE);
}

// No direction is needed, because a flip undoes itself: a point at 10 mirrored about 50 goes to
// 90, and a second flip returns it to 10. A null list gives E_FAIL here, where the adjust and
// stacking commands return S_FALSE.
HRESULT CKpCommandItemsFlip::playBack(LONG* pVal) {
    if (!pVal) return E_FAIL;
    mirror(filterByAllowed(m_ids, playbackRequest(m_ids, KpPlayerNetIDs::read(pVal)), m_wholeNetIds));
    return S_OK;
}

HRESULT CKpCommandItemsFlip::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // Written only when set; the reader takes a missing attribute as false.
    if (m_horizontal) element.setAttribute(QStringLiteral("Horizontal"), QStringLiteral("1"));
    // A flip of each item about its own centre is carried for peers and
    // later playback; readers that do not know it mirror about the lines.
    KpHelperXml::SetAttrVariantBool(element, "InPlace", m_inPlace, VARIANT_FALSE);
    KpHelperXml::SetAttrFloat(element, "xRef", m_xRef, 0.0f);
    KpHelperXml::SetAttrFloat(element, "yRef", m_yRef, 0.0f);
    return S_OK;
}

HRESULT CKpCommandItemsFlip::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element, LoadFileOption) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // The first ID names the slide that mirror looks up, so an empty list is refused before the
    // flip settings are read.
    if (m_ids.isEmpty()) {
        qCWarning(lcKpCommands) << "Item_Flip refused: it names no slide";
        return E_INVALIDARG;
    }
    if (m_wholeNetIds.isEmpty()) m_wholeNetIds = rebuildWholeNetIds(m_services, m_ids);
    const QString horizontal = KpHelperXml::GetAttrText(element, "Horizontal").trimmed();
    // Text other than blank or "0" counts as true, so both "1" and "-1" are accepted.
    m_horizontal = (!horizontal.isEmpty() && horizontal != QLatin1String("0")) ? VARIANT_TRUE : VARIANT_FALSE;
    KpHelperXml::GetAttrVariantBool(element, "InPlace", m_inPlace, VARIANT_FALSE);
    KpHelperXml::GetAttrFloat(element, "xRef", m_xRef, 0.0f);
    KpHelperXml::GetAttrFloat(element, "yRef", m_yRef, 0.0f);
    return S_OK;
}
