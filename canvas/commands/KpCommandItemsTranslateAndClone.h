// "Item_Translate_And_Clone": the move of selected items by a drag or an
// arrow key. It moves items as the move command does (same track, same
// "Offsets" and "Times"), and adds cloning for items whose InfiniteClone is
// set: such an item never moves; a copy of it is made and moved instead, so
// the item stays an endless source of copies.
//
// Clones come about on two roads: a drag clones the infinite-clone items in
// place before it moves them and hands the (source, clone) NetID pairs over
// as the down-cloned pairs (written as "DownClonedItems", so a peer makes
// the same clones with the same NetIDs); a local execute (arrow keys) makes
// moved clones itself and keeps them as its executed clones, which undo
// hides and redo shows again (never written: a peer makes no clone then).
//
// IDs: [0] the active slide, the moved items, then the clones execute made.
// WholeNetIDs: the slide, each item followed by a group's members.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

class CKpCommandItemsTranslateAndClone : public IKpCommandImpl<CKpCommandItemsTranslateAndClone> {
public:
    static constexpr const char16_t* kName = u"Item_Translate_And_Clone";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // A null range leaves the command as it was (the pairs are dropped).
    void SetParameters(IKpPrimitiveItemRange* range, const KpTransformTrack& track, float dx, float dy,
                       const KpNetIDList& downCloned);
    void SetParameters(const kp::commands::ItemList& items, const KpTransformTrack& track, float dx, float dy,
                       const KpNetIDList& downCloned);
    // Arguments: the items (or a range first); values {dx, dy, track
    // (optional), down-cloned pairs as a KpNetIDList (optional)}. An odd
    // list of pairs is refused.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* pVal) override;
    HRESULT PlayBackRedo(LONG* pVal) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemsTranslateAndClone& copy) const;

    const KpNetIDList& ExecutedClones() const { return m_executedClones; }
    const KpNetIDList& DownClonedPairs() const { return m_downCloned; }
    const KpTransformTrack& Track() const { return m_track; }

private:
    // Moves the items list[1..] names, leaving infinite-clone items in
    // place and remembering them as the sources of this move.
    void moveItems(const KpNetIDList& list, float dx, float dy);
    void cloneInfiniteCloneItems(const KpNetIDList& sources);
    void hideClones(const KpNetIDList& pairs);
    void showClones(const KpNetIDList& pairs);
    // The clones a playback hides or shows, and the items it moves.
    void playbackLists(const LONG* pVal, KpNetIDList& pairs, KpNetIDList& targets) const;
    void rebindErasers(IKpPrimitiveItem* item) const;

    KpTransformTrack m_track;
    float m_dx = 0;
    float m_dy = 0;
    KpNetIDList m_sources;         // scratch: the infinite-clone items the last move left
    KpNetIDList m_executedClones;  // (source, clone) pairs execute made
    KpNetIDList m_downCloned;      // (source, clone) pairs the drag made
};
