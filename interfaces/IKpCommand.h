// IKpCommand: every edit of a document that can be undone, redone, recorded,
// played back or sent to network peers is a command object answering this
// interface. The command buffer, the factory, the network channel, the
// player and the lesson recorder handle commands only through it.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>

#include <cstdint>

struct IKpCommandsPlayer;

// How Execute(cmdExecuteAsOwn), Undo, Redo and the playback operations treat a command.
enum CommandExecuteType : int32_t {
    cmdExecuteAsOwn = 0,
    cmdExecuteNot = 1,   // the edit is already on screen: filed without being performed
    cmdExecuteYes = 2,
    cmdExecuteUndo = 3,  // the record of an undo
    cmdExecuteRedo = 4,  // the record of a redo
    cmdExecuteOnce = 5,
};

// The NetIDs a command names: entry 0 the slide, the following entries items.
using KpNetIDList = QList<uint64_t>;

struct IKpCommand : IUnknown {
    // The constant name of the command's class ("Item_Create").
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT put_Name(const QString& name) = 0;
    virtual HRESULT get_ExecuteType(CommandExecuteType* type) = 0;
    // Stored without a range check.
    virtual HRESULT put_ExecuteType(CommandExecuteType type) = 0;
    virtual HRESULT get_NetID(uint64_t* netId) = 0;
    virtual HRESULT put_NetID(uint64_t netId) = 0;
    virtual HRESULT get_StartTime(uint64_t* time) = 0;
    virtual HRESULT put_StartTime(uint64_t time) = 0;
    virtual HRESULT get_EndTime(uint64_t* time) = 0;
    virtual HRESULT put_EndTime(uint64_t time) = 0;
    virtual HRESULT get_WaitTime(uint64_t* time) = 0;
    virtual HRESULT put_WaitTime(uint64_t time) = 0;
    virtual HRESULT get_NetCommand(VARIANT_BOOL* net) = 0;
    // -1 for a command received from a peer, 1 for a copy made for publishing.
    virtual HRESULT put_NetCommand(VARIANT_BOOL net) = 0;
    virtual HRESULT get_TargetNetID(uint64_t* netId) = 0;
    virtual HRESULT put_TargetNetID(uint64_t netId) = 0;
    // The bytes stay owned by the command.
    virtual HRESULT get_AttachInfo(char** bytes) = 0;
    // The command owns bytes allocated with std::malloc from then on and
    // frees them when destroyed; null drops the pointer without freeing.
    virtual HRESULT put_AttachInfo(char* bytes) = 0;
    virtual HRESULT get_AttachInfoTotalSize(LONG* size) = 0;
    virtual HRESULT put_AttachInfoTotalSize(LONG size) = 0;
    // The address of the command's own IDs list (not a copy).
    virtual HRESULT get_NetIDs(KpNetIDList** ids) = 0;
    virtual HRESULT get_CommandBatchNumber(int32_t* batch) = 0;
    virtual HRESULT put_CommandBatchNumber(int32_t batch) = 0;
    virtual HRESULT Execute(CommandExecuteType type) = 0;
    virtual HRESULT Undo() = 0;
    virtual HRESULT Redo() = 0;
    virtual HRESULT GetCopyCommand(IKpCommand** copy) = 0;
    // The command as one XML element named after the command, in text form.
    virtual HRESULT ToString(SaveFileOption option, QString* xml) = 0;
    virtual HRESULT FromString(const QString& xml, LoadFileOption option) = 0;
    // The common attributes first, then the class's own.
    virtual HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                 SaveFileOption option) = 0;
    virtual HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                   LoadFileOption option) = 0;
    virtual HRESULT IsNeedSlideCommands(uint64_t slideNetId, LONG* need) = 0;
    virtual HRESULT IsNeedItemCommands(uint64_t itemNetId, LONG* need) = 0;
    virtual HRESULT LocalPlayBack(LONG* value, IKpCommandsPlayer* player) = 0;
    virtual HRESULT PlayBackUndo(LONG* value) = 0;
    virtual HRESULT PlayBackRedo(LONG* value) = 0;
    // The copy sent to peers; E_FAIL when none results.
    virtual HRESULT GetPublishCommand(IKpCommand** copy) = 0;
    virtual HRESULT IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) = 0;
};
KP_DECLARE_IID(IKpCommand, "406AAD9B-E7C7-4C74-92F7-A74616D937DD")
