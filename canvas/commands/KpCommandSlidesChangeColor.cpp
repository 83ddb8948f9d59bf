/*
 * Gives several slides one colour and can hand each its former one back. SetParameters fills two
 * parallel lists, slide ids and the colours found on them, and apply walks them by index for
 * execute, redo and undo alike. The slides are looked up by id on every run, so one that is no
 * longer shown is skipped.
 */
#include "canvas/commands/KpCommandSlidesChangeColor.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"

using namespace kp::commands;

void CKpCommandSlidesChangeColor::SetParameters(const std::vector<IKpSlide*>& slides, const QString& colorText) {
    m_currentColor = KpHelperString::ParseColor(colorText);
    if (visibleCount(m_services) == 0) return;
    for (IKpSlide* slide : slides) {
        if (!slide) continue;
        uint32_t color = 0;
        m_services->GetSlideLook(slide, &color, nullptr, nullptr);
        // Both lists grow together and a null slide adds to neither, so index i means the same
        // slide in both.
        m_ids.append(netIdOf(slide));
        m_oldColors.append(color);
    }
}

void CKpCommandSlidesChangeColor::apply(bool undo) {
    if (!hasSlideList(m_services)) return;
    // Undo reads m_oldColors with the index of m_ids; three ids beside an empty colour list would
    // read past its end.
    if (undo && m_ids.size() != m_oldColors.size()) return;
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        if (kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[i]))
            m_services->SetSlideColor(slide.get(), undo ? m_oldColors[i] : m_currentColor);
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
