// The document's own commands: adding a slide ("Slide_Create"), showing
// another slide ("Slide_Change_Show"), putting an item on the active slide
// ("Item_Create") and grouping items ("ItemRange_Group"). They are handed to
// IKpPresentation::AddCommand, which executes them and keeps them for undo.
#pragma once

#include "interfaces/IKpCommand.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpObject.h"

#include <QString>

class CKpPresentation;

// In their own namespace until the command layer takes them over.
namespace kp::doc {

// The shared part of every document command: name, times, ids, attached data.
class KpDocumentCommandBase : public IKpCommand {
public:
    using KpImplementedInterface = IKpCommand;
    virtual ~KpDocumentCommandBase();

    HRESULT get_Name(QString* name) override;
    HRESULT put_Name(const QString& name) override;
    HRESULT get_ExecuteType(CommandExecuteType* type) override;
    HRESULT put_ExecuteType(CommandExecuteType type) override;
    HRESULT get_NetID(uint64_t* netId) override;
    HRESULT put_NetID(uint64_t netId) override;
    HRESULT get_StartTime(uint64_t* time) override;
    HRESULT put_StartTime(uint64_t time) override;
    HRESULT get_EndTime(uint64_t* time) override;
    HRESULT put_EndTime(uint64_t time) override;
    HRESULT get_WaitTime(uint64_t* time) override;
    HRESULT put_WaitTime(uint64_t time) override;
    HRESULT get_NetCommand(VARIANT_BOOL* net) override;
    HRESULT put_NetCommand(VARIANT_BOOL net) override;
    HRESULT get_TargetNetID(uint64_t* netId) override;
    HRESULT put_TargetNetID(uint64_t netId) override;
    HRESULT get_AttachInfo(char** bytes) override;
    HRESULT put_AttachInfo(char* bytes) override;
    HRESULT get_AttachInfoTotalSize(LONG* size) override;
    HRESULT put_AttachInfoTotalSize(LONG size) override;
    HRESULT get_NetIDs(KpNetIDList** ids) override;
    HRESULT get_CommandBatchNumber(int32_t* batch) override;
    HRESULT put_CommandBatchNumber(int32_t batch) override;
    HRESULT GetCopyCommand(IKpCommand** copy) override;
    HRESULT ToString(SaveFileOption option, QString* xml) override;
    HRESULT FromString(const QString& xml, LoadFileOption option) override;
    HRESULT ToXmlElement(const kp::xml::Document&, const kp::xml::Element&, SaveFileOption) override;
    HRESULT FromXmlElement(const kp::xml::Document&, const kp::xml::Element&, LoadFileOption) override;
    HRESULT IsNeedSlideCommands(uint64_t slideNetId, LONG* need) override;
    HRESULT IsNeedItemCommands(uint64_t itemNetId, LONG* need) override;
    HRESULT LocalPlayBack(LONG* value, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* value) override;
    HRESULT PlayBackRedo(LONG* value) override;
    HRESULT GetPublishCommand(IKpCommand** copy) override;
    HRESULT IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) override;

    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }

protected:
    // The command's own attributes, after the common ones.
    virtual void writeOwn(const kp::xml::Element&) {}
    virtual void readOwn(const kp::xml::Element&) {}

    CKpPresentation* m_presentation = nullptr;
    QString m_name;
    CommandExecuteType m_executeType = cmdExecuteAsOwn;
    uint64_t m_netId = 0, m_startTime = 0, m_endTime = 0, m_waitTime = 0, m_targetNetId = 0;
    VARIANT_BOOL m_netCommand = 0;
    char* m_attach = nullptr;
    LONG m_attachSize = 0;
    KpNetIDList m_netIds;
    int32_t m_batch = 0;
};

// Adds a slide: insert index, type, ARGB colour, background file, extra text.
class CKpCommandSlideCreate : public kp::ComObject<CKpCommandSlideCreate, KpDocumentCommandBase> {
public:
    CKpCommandSlideCreate();
    static HRESULT Create(CKpPresentation* presentation, CKpCommandSlideCreate** out);
    void SetParameters(int index, const QString& type, uint32_t color, const QString& backgroundFile,
                       const QString& extra);
    HRESULT Execute(CommandExecuteType type) override;
    HRESULT Undo() override;
    HRESULT Redo() override;

protected:
    void writeOwn(const kp::xml::Element& e) override;
    void readOwn(const kp::xml::Element& e) override;

private:
    int m_index = -1;
    QString m_type = QStringLiteral("Normal");
    uint32_t m_color = 0xFFFFFFFFu;
    QString m_backgroundFile, m_extra;
    uint64_t m_slideNetId = 0, m_previousNetId = 0;
};

// Shows the target slide; undo shows the source again.
class CKpCommandSlideChange : public kp::ComObject<CKpCommandSlideChange, KpDocumentCommandBase> {
public:
    CKpCommandSlideChange();
    static HRESULT Create(CKpPresentation* presentation, CKpCommandSlideChange** out);
    void SetParameters(uint64_t sourceNetId, uint64_t targetNetId);
    HRESULT Execute(CommandExecuteType type) override;
    HRESULT Undo() override;
    HRESULT Redo() override;

protected:
    void writeOwn(const kp::xml::Element& e) override;
    void readOwn(const kp::xml::Element& e) override;

private:
    HRESULT show(uint64_t netId);
    uint64_t m_source = 0, m_target = 0;
};

// Puts an item on the active slide (both lists); undo takes it off the shown list.
class CKpCommandItemCreate : public kp::ComObject<CKpCommandItemCreate, KpDocumentCommandBase> {
public:
    CKpCommandItemCreate();
    static HRESULT Create(CKpPresentation* presentation, CKpCommandItemCreate** out);
    void SetParameters(IKpPrimitiveItem* item, LONG invalidate);
    HRESULT Execute(CommandExecuteType type) override;
    HRESULT Undo() override;
    HRESULT Redo() override;

private:
    kp::ComPtr<IKpPrimitiveItem> m_item;
    uint64_t m_slideNetId = 0;
};

// Groups items of the active slide under a new group item; undo ungroups.
class CKpCommandItemRangeGroup : public kp::ComObject<CKpCommandItemRangeGroup, KpDocumentCommandBase> {
public:
    CKpCommandItemRangeGroup();
    static HRESULT Create(CKpPresentation* presentation, CKpCommandItemRangeGroup** out);
    // E_INVALIDARG for fewer than two items, an item twice, or a group that
    // would hold itself.
    HRESULT SetParameters(const std::vector<IKpPrimitiveItem*>& items, IKpPrimitiveItem* group);
    HRESULT Execute(CommandExecuteType type) override;
    HRESULT Undo() override;
    HRESULT Redo() override;

private:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_items;
    std::vector<int> m_positions;
    kp::ComPtr<IKpPrimitiveItem> m_group;
    uint64_t m_slideNetId = 0;
};

} // namespace kp::doc
