// "ItemsProperty_Change": the undoable record of one automation property put
// on one or more items. The property is named by its DISPID, the new value
// travels as one variant, and each item's previous value is kept so undo
// can put it back. It is the generic path for every item property without a
// command of its own (visibility, lock-in, infinite clone, the property
// grid's edits). It works only through each item's IDispatch, so it changes
// whatever property the item's class exposes; the item's own setter paints.
//
// A peer also receives each item's whole state after the change
// ("ItemsNetValue") and ends with exactly the sender's item. A value naming
// a file carries that file to peers through IKpAttachFileInfo.
//
// IDs: [0] the slide active at set-up, [1..] the target items.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "platform/com/KpDispatchTypes.h"

class CKpCommandItemsPropertyChange : public IKpCommandImpl<CKpCommandItemsPropertyChange, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"ItemsProperty_Change";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    // The caller's argument block of a property put (its first argument is
    // the new value); nothing happens without a block or items.
    void SetParameters(const DISPPARAMS* parameters, const kp::commands::ItemList& items, DISPID dispid);
    void SetParameters(const DISPPARAMS* parameters, IKpPrimitiveItemRange* range, DISPID dispid);
    // Arguments: the items (or a range first); values {DISPID, new value
    // (bool, int, float, double or text)}. DISPID 0 and other value types are refused.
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
    void CopyOwnTo(CKpCommandItemsPropertyChange& copy) const;

    // --- IKpAttachFileInfo --------------------------------------------------------------------
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

    DISPID Property() const { return m_dispid; }
    const KpVariant& NewValue() const { return m_newValue; }
    const QList<KpVariant>& PreviousValues() const { return m_previous; }

private:
    kp::ComPtr<IDispatch> findItemDispatch(uint64_t netId) const;
    HRESULT put(IDispatch* target, const KpVariant& value, LCID locale) const;
    // The value a peer puts: a received file's place for a text naming an attachment.
    KpVariant valueForPeer() const;
    // The entries of IDs[1..] the player's list names, in its order (as indexes into IDs).
    QList<qsizetype> matched(const LONG* pVal) const;

    std::vector<kp::ComPtr<IUnknown>> m_targets;  // the range's items at set-up; used by the first execute only
    DISPID m_dispid = 0;
    QList<KpVariant> m_previous;
    int32_t m_namedArgs = 0;
    int32_t m_args = 0;
    DISPID m_namedDispid = 0;
    KpVariant m_newValue;
    QList<int32_t> m_newTypes;
    QList<int32_t> m_previousTypes;
    QString m_stringValue;
    QStringList m_attachNames;
    QStringList m_netAttachNames;
    QStringList m_itemStates;
};
