// "Item_Ungroup": dissolves a group item of the active slide. Nothing is
// destroyed: the group and its children stay in the slide's whole item list;
// the group leaves the shown list and its children are appended to it. Undo
// shows the group again and hides the children, redo does the reverse. IDs:
// the slide, the group, then the group's children in the group's order.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpPrimitiveItemRange.h"

class CKpCommandItemUngroup : public IKpCommandImpl<CKpCommandItemUngroup> {
public:
    static constexpr const char16_t* kName = u"Item_Ungroup";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // Keeps the group and makes the range DoExecute fills with the children
    // it shows; a second reference of the range goes to *range. E_INVALIDARG
    // when the item is not a group shown on the active slide (ungrouping a
    // hidden group would make its undo show it), E_FAIL when no range can be made.
    HRESULT SetParameters(IKpPrimitiveItem* group, IKpPrimitiveItemRange** range);
    // Arguments: objects {group}; the range comes back as the result.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        const HRESULT hr = SetParameters(arguments.object<IKpPrimitiveItem>(0).get(), range.put());
        arguments.result = kp::query<IUnknown>(range.get());
        return hr;
    }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    // A null list pointer answers S_FALSE; otherwise the command's own IDs
    // decide, without animation.
    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

private:
    void UndoUngroup(KpNetIDList list);
    void RedoUngroup(KpNetIDList list);
    // Shows every child of the group that is held but not shown, optionally
    // recording the shown ones in the range; the children forget their group.
    void showChildren(IKpSlide* slide, IKpPrimitiveItem* group, IKpPrimitiveItemRange* range);
    void repaint(IKpSlide* slide, IKpPrimitiveItem* group);

    kp::ComPtr<IKpPrimitiveItem> m_group;
    kp::ComPtr<IKpPrimitiveItemRange> m_range;
};
