#include "canvas/commands/KpCommandSlidesChangeColor.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"

using namespace kp::commands;

void CKpCommandSlidesChangeColor::SetParameters(const std::vector<CKpSlide*>& slides, const QString& colorText) {
    m_currentColor = KpHelperString::ParseColor(colorText);
    CKpSlides* list = slideListOf(m_presentation);
    if (!list || list->visible().empty()) return;
    for (CKpSlide* slide : slides) {
        if (!slide) continue;
        m_ids.append(slide->netId());
        m_oldColors.append(slide->color());
    }
}

void CKpCommandSlidesChangeColor::apply(bool undo) {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    if (undo && m_ids.size() != m_oldColors.size()) return;
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        if (CKpSlide* slide = slides->FindSlideByNetID(m_ids[i]))
            slide->SetSlideColor(undo ? m_oldColors[i] : m_currentColor);
    repaintCanvas(m_presentation);
}

HRESULT CKpCommandSlidesChangeColor::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                  SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::SetAttrColor(element, QStringLiteral("CurrentColor"), m_currentColor, 0xFFFFFFFFu);
    return S_OK;
}

HRESULT CKpCommandSlidesChangeColor::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                    LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::GetAttrColor(element, QStringLiteral("CurrentColor"), m_currentColor, 0xFFFFFFFFu);
    return S_OK;
}
