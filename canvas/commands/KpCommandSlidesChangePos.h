// "Slide_Change_Pos": moves slides to another place in the visible list.
// The first run works out, for every named slide not already at the target,
// its offset to the target ("OffsetPos") and keeps those slides' NetIDs
// ("ChangePosSideIDs"); redo moves by the offsets again, undo by the negated
// offsets.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QList>
#include <vector>

class CKpCommandSlidesChangePos : public IKpCommandImpl<CKpCommandSlidesChangePos> {
public:
    static constexpr const char16_t* kName = u"Slide_Change_Pos";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::Never;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Never;

    // The slides to move (no reference kept) and the target position.
    // Nothing is recorded while the slide list or the slides are empty.
    void SetParameters(const std::vector<IKpSlide*>& slides, int32_t targetPos);
    // Arguments: objects {slides...}, values {target position}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetParameters(arguments.objectPointers<IKpSlide>(), arguments.value(0, 0).toInt());
        return S_OK;
    }
    const QList<int32_t>& offsetPos() const { return m_offsetPos; }
    const KpNetIDList& sideIds() const { return m_sideIds; }

    void DoExecute() override;
    void DoNetExecute() override { if (!m_offsetPos.isEmpty()) move(false); }
    void DoUndo() override { if (!m_offsetPos.isEmpty()) move(true); }
    void DoRedo() override { if (!m_offsetPos.isEmpty()) move(false); }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlidesChangePos& copy) const {
        copy.m_offsetPos = m_offsetPos;
        copy.m_sideIds = m_sideIds;
    }

private:
    void move(bool back);

    int32_t m_targetPos = 0;
    QList<int32_t> m_offsetPos;
    KpNetIDList m_sideIds;
};
