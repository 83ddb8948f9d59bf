// "Item_Create": records that an item was added to a slide. Every pen
// stroke reaches its slide through this command: the slide's item list wraps
// the new item in it and hands it to the presentation's command buffer,
// which performs it and keeps it for undo, recording and publishing. Undo
// hides the item, redo shows it again; a peer rebuilds the item from the
// item's XML text carried in "Create".
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpAttachFileInfo.h"

#include <QMutex>

class CKpCommandItemCreate : public IKpCommandImpl<CKpCommandItemCreate, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"Item_Create";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The created item (kept without a reference: the slide's item lists own
    // it) and whether its first drawing invalidates its area at once.
    void SetItem(IKpPrimitiveItem* item, LONG invalidate) {
        m_item = item;
        m_invalidate = invalidate;
    }
    // Arguments: objects {item}, values {invalidate (int)}; the start time
    // of an item that answers IKpCreator becomes the command's.
    HRESULT SetArguments(KpCommandArguments& arguments) override;
    IKpPrimitiveItem* item() const { return m_item; }
    const QString& itemText() const { return m_itemText; }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    HRESULT LocalPlayBack(LONG* value, IKpCommandsPlayer* player) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandItemCreate& copy) const {
        copy.m_item = m_item;
        copy.m_itemText = m_itemText;
    }

    // IKpAttachFileInfo, forwarded to the item: the files it names travel
    // with its creation command.
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

private:
    // Repaints the item's area of the slide.
    void invalidate(IKpSlide* slide, IKpPrimitiveItem* item);
    void notifyDualBoard(LONG slideIndex);

    QMutex m_lock;  // held by LocalPlayBack while it shows the item
    IKpPrimitiveItem* m_item = nullptr;
    LONG m_invalidate = 0;
    QString m_itemText;
};
