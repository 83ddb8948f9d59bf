// The discipline base's storage: the first step of every kind's writer and reader.
// Part of CDisciplineObject (KpDisciplineObject.h includes it after the class).
#pragma once

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::ItemToXmlElement(const kp::xml::Document& document,
                                                          const kp::xml::Element& element, SaveFileOption option) {
    this->SaveItemAttributes(document, element, option);
    if (element.isNull()) return S_OK;
    using namespace KpHelperXml;
    for (qsizetype i = 0; i < m_controlX.size(); ++i) {
        char x[40], y[40];
        kp::numerion::ControlAttributeNames(int(i), x, y);
        SetAttrInt(element, x, m_controlX[i], -1);
        SetAttrInt(element, y, i < m_controlY.size() ? m_controlY[i] : -1, -1);
    }
    SetAttrBoolDefault(element, kp::numerion::kAttrIntelligent, m_intelligent, false);
    SetAttrFloat(element, kp::numerion::kAttrOriginX, m_originX, 0.0f);
    SetAttrFloat(element, kp::numerion::kAttrOriginY, m_originY, 0.0f);
    return S_OK;
}

template <class T, class I, class... Own>
HRESULT CDisciplineObject<T, I, Own...>::ItemFromXmlElement(const kp::xml::Document& document,
                                                            const kp::xml::Element& element, LoadFileOption option) {
    using namespace kp::numerion;
    this->LoadItemAttributes(document, element, option);
    if (element.isNull()) return S_OK;
    const char* artObject = element.attributeUtf8(kAttrArtObject);
    if (artObject && *artObject) {
        QByteArray bytes;
        const QString item = QStringLiteral("figure %1 NetID %2").arg(element.tagName()).arg(this->m_netId);
        if (DecodeArtObject(QString::fromUtf8(artObject), bytes, item)) {
            m_intelligent = readBool(element, kAttrIntelligent);
            if (ReadArtArchive(*this, bytes, item)) {
                UpdateBoundPoints();
                setControlEvent(HandleRotateCenter, 0, 0);
                return S_FALSE;
            }
        }
        // An archive that cannot be read: the item is read as a current
        // one, with the defaults of everything it does not carry.
    }
    CArtInnerObj::FromXmlElement(document, element, option);
    kp::numerion::ClearMissingFlips(*this, element);
    for (qsizetype i = 0; i < m_controlX.size(); ++i) {
        char x[40], y[40];
        ControlAttributeNames(int(i), x, y);
        m_controlX[i] = ReadIntText(element.attributeUtf8(x), -1, x);
        if (i < m_controlY.size()) m_controlY[i] = ReadIntText(element.attributeUtf8(y), -1, y);
    }
    m_intelligent = readBool(element, kAttrIntelligent);
    const int32_t bits = int32_t(option);
    bool converted = false;
    if (bits & (loadBaseInformation | loadDPBInformation)) {
        const bool originMissing = RealTextMissing(element.attributeUtf8(kAttrOriginX));
        const bool centrePresent = !RealTextMissing(element.attributeUtf8("ArtInner_CenterPointX")) ||
                                   !RealTextMissing(element.attributeUtf8("ArtInner_CenterPointY"));
        if ((bits & loadMultiSubjectVersion) && originMissing && centrePresent) {
            // The art part's reader gives the centre to the kind's own
            // setter, which many kinds take for their geometry: the
            // conversion reads it from the element.
            ConvertMultiSubjectItem(KpHelperXml::GetAttrInt(element, "ArtInner_CenterPointX", 0),
                                    KpHelperXml::GetAttrInt(element, "ArtInner_CenterPointY", 0));
            converted = true;
        }
    }
    if (!converted) {
        m_originX = ReadRealText(element.attributeUtf8(kAttrOriginX), 0.0f, kAttrOriginX);
        m_originY = ReadRealText(element.attributeUtf8(kAttrOriginY), 0.0f, kAttrOriginY);
    }
    setControlEvent(HandleRotateCenter, 0, 0);
    return S_OK;
}
