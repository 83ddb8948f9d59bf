// "Item_DataUpdate": carries the new content of one item to network peers
// after the item changed its own content. It exists only for the network:
// it has no undo or redo and is made only while more than one participant is
// connected.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

class CKpCommandItemDataUpdate : public IKpCommandImpl<CKpCommandItemDataUpdate> {
public:
    static constexpr const char16_t* kName = u"Item_DataUpdate";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::Never;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Never;

    // The item whose content changed; kept without a reference.
    void SetItem(IKpPrimitiveItem* item) { m_item = item; }
    // Arguments: objects {item}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        if (arguments.objects.isEmpty()) return E_INVALIDARG;
        SetItem(arguments.object<IKpPrimitiveItem>(0).get());
        return S_OK;
    }
    const QString& itemText() const { return m_itemText; }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override {}
    void DoRedo() override {}
    virtual HRESULT DoReserved(void*) { return S_OK; }

    HRESULT PlayBackUndo(LONG*) override { return S_OK; }
    HRESULT PlayBackRedo(LONG*) override { return S_OK; }
    HRESULT GetPublishCommand(IKpCommand** copy) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;

private:
    IKpPrimitiveItem* m_item = nullptr;
    QString m_itemText;
};
