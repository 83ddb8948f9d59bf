// "Slide_Paste": makes one slide from the XML of a copied slide and puts it
// after the active slide. IDs after the first run: [0] the copied slide's
// NetID, [1] the new slide's. The pasted items get fresh NetIDs:
// "SourceNetID" lists the NetIDs they carried, WholeNetIDs their new ones,
// position for position, so that a peer gives its copy the same NetIDs.
// Undo takes the slide out of the visible list (it stays in the pool), redo
// puts it back after the active slide.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandSlidePaste : public IKpCommandImpl<CKpCommandSlidePaste> {
public:
    static constexpr const char16_t* kName = u"Slide_Paste";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::Never;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Never;

    // The XML of one "Slide" element, as the clipboard held it.
    void SetSlideXml(const QString& xml) { m_slideXml = xml; }
    // Arguments: values {slide XML}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetSlideXml(arguments.value(0).toString());
        return S_OK;
    }
    const QString& slideXml() const { return m_slideXml; }
    const KpNetIDList& sourceNetIds() const { return m_sourceNetIds; }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlidePaste& copy) const { copy.m_sourceNetIds = m_sourceNetIds; }

private:
    // A new slide read from the text, carrying `netId`, already in the pool;
    // null when the text is not a "Slide" element. `copiedNetId` receives the
    // NetID the text carried.
    kp::ComPtr<IKpSlide> makeSlide(const QString& xml, uint64_t netId, uint64_t* copiedNetId);
    // Inserts the slide after the active one and makes it active.
    void insertAfterActive(IKpSlide* slide);

    QString m_slideXml;
    KpNetIDList m_sourceNetIds;
};
