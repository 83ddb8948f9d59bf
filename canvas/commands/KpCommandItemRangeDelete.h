// "ItemRange_Delete": takes the items of a range off their slide (the
// active one, or the shown slide that holds them).
// Nothing is destroyed: the items leave the shown list and stay in the whole
// item list, so undo, redo, playback and peers show them again. Restored
// items come back at the end of the shown list (on top). A question item
// takes its own child items with it. IDs: the slide, then the deleted
// top-level items in range order; WholeNetIDs the same with each group's
// members after the group.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandItemRangeDelete : public IKpCommandImpl<CKpCommandItemRangeDelete> {
public:
    static constexpr const char16_t* kName = u"ItemRange_Delete";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // Records the slide of the range's first item (the active slide when it
    // holds it) and the range's top-level items, each taken out of every
    // pen's selection first (an item a selection keeps is left out).
    // E_INVALIDARG without a range or without such a slide.
    HRESULT SetParameters(IKpPrimitiveItemRange* range);
    // Arguments: objects {range}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        return SetParameters(arguments.object<IKpPrimitiveItemRange>(0).get());
    }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    // WholeNetIDs rebuilt from IDs when the record has none.
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;

    // pVal the player's NetID list (E_FAIL for null); acts on the entries
    // of WholeNetIDs the list names.
    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

private:
    void notifyThumbnail();
    void removeItems(const KpNetIDList& ids);
    void restoreItems(const KpNetIDList& ids);
    HRESULT play(LONG* list, bool undo);
};
