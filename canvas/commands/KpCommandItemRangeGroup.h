// "ItemRange_Group": joins the items of a range of the active slide into a
// new group item. The items leave the shown list (they stay in the whole
// item list) and become the group's children; the group is appended to both
// lists. Undo shows the children again and hides the group (the children
// keep their group), redo does the reverse. IDs: the slide, the group, then
// the grouped items in range order.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpPrimitiveItemRange.h"

#include <vector>


class CKpCommandItemRangeGroup : public IKpCommandImpl<CKpCommandItemRangeGroup> {
public:
    static constexpr const char16_t* kName = u"ItemRange_Group";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The items to group and the new, empty group. E_INVALIDARG when the
    // range holds fewer than two items, holds the group itself, or an item
    // that is not shown on the active slide or already belongs to a group.
    HRESULT SetParameters(IKpPrimitiveItemRange* range, IKpPrimitiveItem* group);
    // Arguments: objects {range, group}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        return SetParameters(arguments.object<IKpPrimitiveItemRange>(0).get(),
                             arguments.object<IKpPrimitiveItem>(1).get());
    }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    // Lesson playback, pVal the player's NetID list (KpPlayerNetIDs); an
    // empty list stands for all of the command's own. S_FALSE for a null
    // pVal and when the list names nothing of the command's.
    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

private:
    // The group shown again and its children hidden (redo's steps).
    void regroup();
    // The children shown again and the group hidden (undo's steps; the
    // pens' selections are left alone).
    void ungroupAgain();
    // Whether a playback with that player list concerns this command.
    bool playsWith(const LONG* list) const;
    // Makes every item of the range a child of the group and takes it off the shown list.
    void adopt(IKpSlide* slide, IKpPrimitiveItemRange* range, IKpPrimitiveItem* group);
    QRectF groupBox(IKpPrimitiveItem* group) const;

    kp::ComPtr<IKpPrimitiveItemRange> m_range;
    kp::ComPtr<IKpPrimitiveItem> m_group;
};
