// "Item_Adjust": the drag of one adjuster handle of an item (a corner
// radius, an arc's end, a control point). The canvas moved the handle live;
// at pen-up this command records the total movement and every sample of the
// drag, so undo, redo and peers repeat the move and the lesson player
// replays it sample by sample with the recorded pauses. Items whose content
// cannot be rebuilt from the handle move alone send their whole content
// ("AdjustItem") and a peer takes that over instead.
//
// IDs: [0] the active slide, [1] the item; WholeNetIDs the same and, for a
// group, all its members (a group's adjuster index counts across them).
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

class CKpCommandItemsAdjust : public IKpCommandImpl<CKpCommandItemsAdjust> {
public:
    static constexpr const char16_t* kName = u"Item_Adjust";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    void SetParameters(const KpTransformTrack& samples, IKpPrimitiveItem* item, int32_t index, float dx, float dy);
    // Arguments: objects {item}; values {adjuster index, dx, dy, samples (optional)}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override { adjust(m_ids, m_dx, m_dy); }
    void DoNetExecute() override;
    void DoUndo() override { adjust(m_ids, -m_dx, -m_dy); }
    void DoRedo() override { DoExecute(); }

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* pVal) override { return playBack(pVal, true); }
    HRESULT PlayBackRedo(LONG* pVal) override { return playBack(pVal, false); }
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsAdjust& copy) const {
        copy.m_index = m_index;
        copy.m_dx = m_dx;
        copy.m_dy = m_dy;
        copy.m_samples = m_samples;
    }

    const KpTransformTrack& Samples() const { return m_samples; }
    const QString& Content() const { return m_content; }

private:
    // Begin, move and end of the adjuster on the items list[1..] names.
    void adjust(const KpNetIDList& list, float dx, float dy);
    // The move of the adjuster for one entry (the dragged item, or a group
    // member whose group owns this adjuster).
    void moveOne(IKpSlide* slide, uint64_t netId, float dx, float dy);
    HRESULT playBack(LONG* pVal, bool undo);

    int32_t m_index = 0;
    float m_dx = 0;
    float m_dy = 0;
    QString m_content;
    KpTransformTrack m_samples;
};
