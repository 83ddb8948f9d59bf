// "Slides_Change_Color": the background colour of some slides. IDs: the
// slides' NetIDs; their colours before the change are kept beside them, so
// undo gives each slide its own former colour. A command read from a record
// has no former colours: its undo changes nothing.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QList>
#include <vector>

class CKpCommandSlidesChangeColor : public IKpCommandImpl<CKpCommandSlidesChangeColor> {
public:
    static constexpr const char16_t* kName = u"Slides_Change_Color";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // The slides to colour (no reference kept) and the colour text
    // "%d,%d,%d,%d," of alpha, red, green, blue. Nothing is recorded while
    // the slide list is empty.
    void SetParameters(const std::vector<IKpSlide*>& slides, const QString& colorText);
    // Arguments: objects {slides...}, values {colour text}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetParameters(arguments.objectPointers<IKpSlide>(), arguments.value(0).toString());
        return S_OK;
    }
    uint32_t currentColor() const { return m_currentColor; }
    const QList<uint32_t>& oldColors() const { return m_oldColors; }

    void DoExecute() override { apply(false); }
    void DoNetExecute() override { apply(false); }
    void DoUndo() override { apply(true); }
    void DoRedo() override { apply(false); }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlidesChangeColor& copy) const {
        copy.m_currentColor = m_currentColor;
        copy.m_oldColors = m_oldColors;
    }

private:
    void apply(bool undo);

    uint32_t m_currentColor = 0xFF000000u;
    QList<uint32_t> m_oldColors;
};
