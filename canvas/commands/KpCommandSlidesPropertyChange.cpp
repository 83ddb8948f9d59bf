/*
 * Sets colour, picture and flash together, on the recorded slide and on the defaults for new
 * slides. The former values are read by SetParameters where the command is made, or by
 * DoNetExecute when it arrives without them, and m_oldKnown tells that they are present. apply
 * writes either the new or the former three values, so execute, redo and undo differ only in that
 * choice.
 */
#include "canvas/commands/KpCommandSlidesPropertyChange.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"

using namespace kp::commands;

void CKpCommandSlidesPropertyChange::SetParameters(const QString& colorText, const QString& backFile,
                                                   const QString& backFlash) {
    m_changedColor = KpHelperString::ParseColor(colorText);
    m_changedBackFile = backFile;
    m_changedBackFlash = backFlash;
    if (!hasSlideList(m_services)) return;
    if (kp::ComPtr<IKpSlide> active = activeSlideOf(m_services)) {
        m_services->GetSlideLook(active.get(), &m_oldColor, &m_oldBackFile, &m_oldBackFlash);
        // With no active slide the ids are not set here, and apply then has only the defaults to
        // change.
        m_ids = {netIdOf(active.get())};
    } else {
        // No slide: undo must still give new slides their former defaults.
        m_services->GetSlidesDefaults(&m_oldColor, &m_oldBackFile, &m_oldBackFlash);
    }
    // Not reached without a slide list, so the former values then count as unknown and DoUndo does
    // nothing.
    m_oldKnown = true;
}

void CKpCommandSlidesPropertyChange::DoNetExecute() {
    // A record from a peer carries no former values: they are taken here,
    // so that an undo restores this side's slide instead of painting it
    // black and dropping its picture.
    if (!m_oldKnown && hasSlideList(m_services)) {
        kp::ComPtr<IKpSlide> slide;
        // One set of former values is kept, so only the first id is read; the defaults stand in if
        // its slide is not shown.
        if (!m_ids.isEmpty()) slide = findSlide(m_services, slideListVisible, m_ids[0]);
        if (slide) m_services->GetSlideLook(slide.get(), &m_oldColor, &m_oldBackFile, &m_oldBackFlash);
        else m_services->GetSlidesDefaults(&m_oldColor, &m_oldBackFile, &m_oldBackFlash);
        // Keeps a second run from reading the changed look as the former one.
        m_oldKnown = true;
    }
    apply(false);
}

void CKpCommandSlidesPropertyChange::apply(bool undo) {
    if (!hasSlideList(m_services)) return;
    const uint32_t color = undo ? m_oldColor : m_changedColor;
    const QString& file = undo ? m_oldBackFile : m_changedBackFile;
    const QString& flash = undo ? m_oldBackFlash : m_changedBackFlash;
    for (uint64_t id : m_ids)
        if (kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, id)) {
            m_services->SetSlideColor(slide.get(), color);
            m_services->SetSlideBackFile(slide.get(), file);
            m_services->SetSlideBackFlash(slide.get(), flash);
        }
    repaintCanvas(m_presentation);
    // Written even if no slide was found, so that slides created later follow the change.
    m_services->SetSlidesDefaults(color, file, flash);
}

HRESULT CKpCommandSlidesPropertyChange::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                     SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    // FromXmlElement passes the same fallback colour; change the two together.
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
