// "SlidesProperty_Change": colour, background picture and background flash
// of the active slide and of the slide list's defaults for new slides. IDs:
// the slide that was active when the command was made; undo gives it (and
// the defaults) the former values back.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandSlidesPropertyChange : public IKpCommandImpl<CKpCommandSlidesPropertyChange> {
public:
    static constexpr const char16_t* kName = u"SlidesProperty_Change";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // The colour text ("%d,%d,%d,%d," of alpha, red, green, blue), the
    // background file and flash. The former values are the active slide's,
    // or the slide list's defaults when no slide is active.
    void SetParameters(const QString& colorText, const QString& backFile, const QString& backFlash);
    // Arguments: values {colour text, background file, background flash}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetParameters(arguments.value(0).toString(), arguments.value(1).toString(), arguments.value(2).toString());
        return S_OK;
    }
    uint32_t changedColor() const { return m_changedColor; }
    uint32_t oldColor() const { return m_oldColor; }
    const QString& oldBackFile() const { return m_oldBackFile; }

    void DoExecute() override { apply(false); }
    void DoNetExecute() override;
    // Without known former values (a record read from XML) undo changes nothing.
    void DoUndo() override {
        if (m_oldKnown) apply(true);
    }
    void DoRedo() override { apply(false); }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    // Every copy (history records of undo and redo, the published copy)
    // carries the new and the former values: a copy without them would
    // turn the slide black when played back.
    void CopyOwnTo(CKpCommandSlidesPropertyChange& copy) const {
        copy.m_changedColor = m_changedColor;
        copy.m_oldColor = m_oldColor;
        copy.m_changedBackFile = m_changedBackFile;
        copy.m_oldBackFile = m_oldBackFile;
        copy.m_changedBackFlash = m_changedBackFlash;
        copy.m_oldBackFlash = m_oldBackFlash;
        copy.m_oldKnown = m_oldKnown;
    }

private:
    void apply(bool undo);

    uint32_t m_changedColor = 0xFF000000u;
    uint32_t m_oldColor = 0xFF000000u;
    QString m_changedBackFile;
    QString m_oldBackFile;
    QString m_changedBackFlash;
    QString m_oldBackFlash;
    bool m_oldKnown = false;  // the former values were taken (not true of a record read from XML)
};
