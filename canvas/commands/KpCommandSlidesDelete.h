// "Slides_Delete": takes slides out of the presentation's visible slide list.
// The slides stay in the pool, so undo puts the same slide objects back at
// the positions they had and re-activates the slide that was active; redo
// removes them again. IDs: the NetIDs of the deleted slides; "Pos": their
// visible positions, in the same order.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QList>

class CKpCommandSlidesDelete : public IKpCommandImpl<CKpCommandSlidesDelete> {
public:
    static constexpr const char16_t* kName = u"Slides_Delete";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::Never;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Never;

    // The slides to delete, in the order of the range that names them.
    void SetSlides(const KpNetIDList& netIds) { m_ids = netIds; }
    // Arguments: netIds {the slides}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetSlides(arguments.netIds);
        return S_OK;
    }
    const QList<int32_t>& positions() const { return m_pos; }
    int32_t savedActiveIndex() const { return m_savedActiveIndex; }
    bool oldDpbFormat() const { return m_oldDpbFormat; }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlidesDelete& copy) const { copy.m_pos = m_pos; }

private:
    // Keeps in IDs only the slides shown now (each once) and records their positions.
    void record();
    void removal();

    QList<int32_t> m_pos;
    int32_t m_savedActiveIndex = 0;
    bool m_oldDpbFormat = false;
};
