// "Item_Pixel_Delete": the undoable record of one pixel-eraser stroke. The
// erased items keep their own erase records (IKpPixelDelete); this command
// holds the eraser stroke and the NetIDs of the items it was drawn across and
// steps their records: execute adds one record per item, undo takes one
// back, redo applies it again. It also keeps the eraser in the presentation's
// applied and known eraser lists, through which strokes read or copied later
// find their erasers by NetID.
//
// IDs: [0] the slide active at the erase, [1..] the items of the range.
// The eraser's NetID is written as "Create"; for peers the eraser itself
// travels as "PixelStroke" (an item range's text).
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpStroke.h"

namespace kp::commands {
// The ids a playback touches: IDs[0], then the entries IDs[1..] that also
// occur in the player's list of item NetIDs (each at most as often as it
// occurs there), in the order of IDs; an empty player list means every item.
KpNetIDList PixelDeletePlaybackIds(const KpNetIDList& ids, const KpNetIDList& player);
} // namespace kp::commands

class CKpCommandItemPixelDelete : public IKpCommandImpl<CKpCommandItemPixelDelete> {
public:
    static constexpr const char16_t* kName = u"Item_Pixel_Delete";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The eraser gets a fresh NetID and joins both eraser lists; IDs become
    // the active slide and every item of the range.
    void SetParameters(IKpPrimitiveItemRange* range, IUnknown* eraser);
    // Arguments: objects {range, eraser}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override { apply(m_ids); }
    void DoNetExecute() override {
        if (m_eraser) apply(m_ids);
    }
    void DoUndo() override { stepBack(m_ids); }
    void DoRedo() override { stepForward(m_ids); }

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* pVal) override;
    HRESULT PlayBackRedo(LONG* pVal) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemPixelDelete& copy) const { copy.m_eraser = m_eraser; }

    IKpStroke* Eraser() const { return m_eraser.get(); }
    bool IsOldRecord() const { return m_oldRecord != 0; }

private:
    void apply(const KpNetIDList& ids);
    void stepBack(const KpNetIDList& ids);
    void stepForward(const KpNetIDList& ids);
    KpEraserLists* lists() const;
    uint64_t eraserNetId() const;

    kp::ComPtr<IKpStroke> m_eraser;
    int32_t m_oldRecord = 0;
};
