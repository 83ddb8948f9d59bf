#include "canvas/commands/KpCommandSlidesPropertyChange.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"

using namespace kp::commands;

void CKpCommandSlidesPropertyChange::SetParameters(const QString& colorText, const QString& backFile,
                                                   const QString& backFlash) {
    m_changedColor = KpHelperString::ParseColor(colorText);
    m_changedBackFile = backFile;
    m_changedBackFlash = backFlash;
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    if (CKpSlide* active = slides->activeSlide()) {
        m_oldColor = active->color();
        m_oldBackFile = active->backgroundFile();
        m_oldBackFlash = active->flashFile();
        m_ids = {active->netId()};
    } else {
        // No slide: undo must still give new slides their former defaults.
        m_oldColor = slides->slidesColor();
        m_oldBackFile = slides->slidesBackFile();
        m_oldBackFlash = slides->slidesBackFlash();
    }
    m_oldKnown = true;
}

void CKpCommandSlidesPropertyChange::DoNetExecute() {
    // A record from a peer carries no former values: they are taken here,
    // so that an undo restores this side's slide instead of painting it
    // black and dropping its picture.
    if (!m_oldKnown) {
        if (CKpSlides* slides = slideListOf(m_presentation)) {
            CKpSlide* slide = m_ids.isEmpty() ? nullptr : slides->FindSlideByNetID(m_ids[0]);
            m_oldColor = slide ? slide->color() : slides->slidesColor();
            m_oldBackFile = slide ? slide->backgroundFile() : slides->slidesBackFile();
            m_oldBackFlash = slide ? slide->flashFile() : slides->slidesBackFlash();
            m_oldKnown = true;
        }
    }
    apply(false);
}

void CKpCommandSlidesPropertyChange::apply(bool undo) {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    const uint32_t color = undo ? m_oldColor : m_changedColor;
    const QString& file = undo ? m_oldBackFile : m_changedBackFile;
    const QString& flash = undo ? m_oldBackFlash : m_changedBackFlash;
    for (uint64_t id : m_ids)
        if (CKpSlide* slide = slides->FindSlideByNetID(id)) {
            slide->SetSlideColor(color);
            slide->SetBackgroundFile(file);
            slide->SetBackgroundFlash(flash);
        }
    repaintCanvas(m_presentation);
    slides->SetSlidesDefaults(color, file, flash);
}

HRESULT CKpCommandSlidesPropertyChange::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                     SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    SetAttrColor(element, QStringLiteral("ChangedColor"), m_changedColor, 0xFFFFFFFFu);
    SetAttrStringNotEmpty(element, QStringLiteral("ChangedBackFile"), m_changedBackFile);
    SetAttrStringNotEmpty(element, QStringLiteral("ChangedBackFlash"), m_changedBackFlash);
    return S_OK;
}

HRESULT CKpCommandSlidesPropertyChange::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                       LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    GetAttrColor(element, QStringLiteral("ChangedColor"), m_changedColor, 0xFFFFFFFFu);
    GetAttrString(element, QStringLiteral("ChangedBackFile"), m_changedBackFile, QString());
    GetAttrString(element, QStringLiteral("ChangedBackFlash"), m_changedBackFlash, QString());
    return S_OK;
}
