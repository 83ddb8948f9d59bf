// The command buffer every presentation owns: the history of everything
// done (with a record for every undo and redo), the undo and redo lists, the
// copies waiting to be published to peers and the commands received from
// them; the built-in command factory; the command files ("CommandPump").
// All of it runs on the user-interface thread.
#pragma once

#include "canvas/commands/KpCommandArguments.h"
#include "canvas/commands/KpCommandsPlayback.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// An ordered list of command pointers. Adding takes no reference; a list
// that owns its commands says so and releases them when destroyed.
class CKpCommands {
public:
    explicit CKpCommands(IKpPresentation* presentation = nullptr) : m_presentation(presentation) {}
    virtual ~CKpCommands() = default;
    CKpCommands(const CKpCommands&) = delete;
    CKpCommands& operator=(const CKpCommands&) = delete;

    // Appends the pointer without adding a reference.
    virtual void Add(IKpCommand* command);
    // Releases every command first when asked, then empties the list.
    void Clear(bool release);

    qsizetype Count() const { return m_list.size(); }
    bool IsEmpty() const { return m_list.isEmpty(); }
    IKpCommand* At(qsizetype index) const { return m_list.at(index); }
    IKpCommand* Last() const { return m_list.isEmpty() ? nullptr : m_list.last(); }
    IKpCommand* TakeLast() { return m_list.isEmpty() ? nullptr : m_list.takeLast(); }
    const QList<IKpCommand*>& Items() const { return m_list; }
    bool Contains(IKpCommand* command) const { return m_list.contains(command); }

protected:
    QList<IKpCommand*> m_list;
    IKpPresentation* m_presentation = nullptr;  // not reference-counted
};

// The local list: the history (which owns one reference of every command in
// it), the undo and redo lists pointing into it, and the batch number of the
// current editing run.
class CKpCommandsLocal : public CKpCommands {
public:
    using CKpCommands::CKpCommands;
    ~CKpCommandsLocal() override;

    CKpCommands& UndoList() { return m_undo; }
    CKpCommands& RedoList() { return m_redo; }
    const CKpCommands& UndoList() const { return m_undo; }
    const CKpCommands& RedoList() const { return m_redo; }
    int32_t BatchNumber() const { return m_batchNumber; }
    void SetBatchNumber(int32_t batch) { m_batchNumber = batch; }

private:
    CKpCommands m_undo;
    CKpCommands m_redo;
    int32_t m_batchNumber = 1;
};

// Copies to be sent to peers (its own base list is not used). Each copy
// becomes its record and file announcements at once, with the sinks
// connected now, and goes to the network publisher, whose 100 ms timer sends
// them one at a time, in order, off the user-interface thread
// (KpNetworkChannel.h).
class CKpCommandsPublish : public CKpCommands {
public:
    explicit CKpCommandsPublish(IKpPresentation* presentation = nullptr, int periodMs = 100);
    ~CKpCommandsPublish() override;

    // Takes the copy's one reference (and releases it once its record is made).
    void Add(IKpCommand* copy) override;
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const;
    // Copies accepted for sending since the list was made.
    qsizetype Published() const { return m_published; }
    CKpNetworkPublisher& Publisher() { return *m_publisher; }

private:
    std::unique_ptr<CKpNetworkPublisher> m_publisher;
    qsizetype m_published = 0;
};

// Commands received from peers, with the count already performed.
class CKpCommandsNet : public CKpCommands {
public:
    using CKpCommands::CKpCommands;
    qsizetype Processed() const { return m_processed; }
    void SetProcessed(qsizetype count) { m_processed = count; }

private:
    qsizetype m_processed = 0;
};

// The commands of one batch number, in history order, as a playback plays them.
struct KpCommandBatch {
    int32_t batchNumber = 0;
    // Held, so that a stored playback never points at a command the history
    // has let go of meanwhile.
    QList<kp::ComPtr<IKpCommand>> commands;
};

// Outcome of reading a command file.
struct KpCommandLoadReport {
    int loaded = 0;         // commands appended to the history
    int refused = 0;        // command elements refused
    QStringList errors;     // one line per refused element or batch
};

class CKpCommandsBuffer : public CKpCommands {
public:
    explicit CKpCommandsBuffer(IKpPresentation* presentation);
    ~CKpCommandsBuffer() override;

    // --- undo and redo ---------------------------------------------------------------
    // Stamps, performs and files a command; the caller keeps its reference.
    HRESULT AddCommand(IKpCommand* command);
    HRESULT UndoCommand();
    HRESULT RedoCommand();
    HRESULT IsUndoCommand(VARIANT_BOOL* can) const;
    HRESULT IsRedoCommand(VARIANT_BOOL* can) const;

    // --- the built-in factory ------------------------------------------------------------
    // A command of that exact name (letter case counts) bound to the buffer's
    // presentation, with one reference for the caller. E_FAIL and null for an
    // unknown name; E_NOTIMPL and null for a known command that this build
    // cannot make.
    HRESULT CreateCommandByName(const QString& name, IKpCommand** command) const;
    // The factory's maker of a name, for a reader that makes many commands
    // of few names: `make` makes what CreateCommandByName makes, bound to the
    // presentation and services given; `bound` tells whether a command is of
    // exactly that class and, if so, what it is bound to. Both null for a
    // name the factory does not make.
    struct DirectMaker {
        HRESULT (*make)(IKpPresentation*, IKpDocumentServices*, IKpCommand**) = nullptr;
        bool (*bound)(IKpCommand*, IKpPresentation**, IKpDocumentServices**) = nullptr;
    };
    static DirectMaker DirectMakerOf(const QString& name);
    // How the document makes its commands: the factory's command of that
    // name bound to `presentation`, with the arguments handed to it (the
    // command's SetArguments; its refusal is answered as it stands). The
    // command is not performed.
    static HRESULT MakeCommand(IKpPresentation* presentation, const QString& name, KpCommandArguments& arguments,
                               IKpCommand** command);
    // MakeCommand, then the presentation's AddCommand; answers the first failure.
    static HRESULT SubmitCommand(IKpPresentation* presentation, const QString& name, KpCommandArguments& arguments);
    static HRESULT SubmitCommand(IKpPresentation* presentation, const QString& name,
                                 KpCommandArguments&& arguments) {
        return SubmitCommand(presentation, name, arguments);
    }
    // The names the factory knows, in its order of comparison.
    static const QStringList& FactoryNames();
    // The name an old-format file's name is read as (the name itself when not renamed).
    static QString MapOldName(const QString& storedName);
    // A builder of shape recognition's record ("Item_Recognize", not in the
    // built-in table) for the presentation to register, one reference for
    // the caller; the presentation is not referenced.
    static HRESULT MakeRecognizeCommandBuilder(IKpPresentation* presentation, IUnknown** builder);

    // --- network receive ---------------------------------------------------------------
    // Whether a peer's record may be read: X and A not negative, X even and
    // not 0, 8 + X + A within `size`.
    static bool CheckNetRecord(const uint8_t* data, int64_t size, QString* why = nullptr);
    // The command a peer's record carries, made by the built-in factory for
    // the record's "Name" taken exactly as it stands (never spliced into a
    // command string), read with the network information, NetCommand set,
    // the attached bytes copied and a not-performed type turned into
    // performed. E_INVALIDARG and null, with a log line, for a record that
    // fails the checks, does not parse or names no known command.
    HRESULT MakeNetCommand(const uint8_t* data, int64_t size, IKpCommand** command) const;

    // --- command files -----------------------------------------------------------------
    // Writes "CommandPump" with one "LocalCommands" element holding every
    // command of the lists in order (a command in two lists is written once,
    // where it first appears). Written to a temporary name and renamed into
    // place.
    HRESULT SaveCommandPump(const QString& path, SaveFileOption option, const QList<QList<IKpCommand*>>& lists) const;
    // Reads a command file into the history (not performed, not undoable).
    // A file that does not load changes nothing (E_FAIL); refused command
    // elements are skipped and the rest is read (S_FALSE).
    HRESULT LoadCommandPump(const QString& path, KpCommandLoadReport* report = nullptr);
    // `dropRead`: each command element goes from the document once read, so
    // that a file read whole gives its memory back as it is read.
    HRESULT LoadLocalCommands(const kp::xml::Element& element, const kp::xml::Document& document,
                              LoadFileOption option, KpCommandLoadReport& report, bool dropRead = false);
    // For each slide index first..last, the commands of the history that
    // concern that slide (saved with the slide when `forSaving`), each once.
    void CollectSlideCommands(LONG first, LONG last, bool forSaving, QList<QList<IKpCommand*>>& lists) const;
    // The commands of a recording: the history from StartMark on.
    QList<IKpCommand*> RecordedCommands() const;

    // --- playback ----------------------------------------------------------------------
    // Speed 1.0, counters 0, state 0 (playing), the playback lists emptied.
    void ResetPlayback();
    // Takes the commands grouped slide by slide and, within a slide, batch
    // by batch (ascending batch numbers), already undone, and plays them
    // through the engine. With no command at all the state becomes 2.
    void StartGroupPlayback(const QList<QList<KpCommandBatch>>& groups);
    // Ends a playback: every command not yet played is performed at once
    // (PlayBackRedo), then the state becomes 2.
    void FinishPlayback();
    // 0 playing, 1 paused, 2 no playback.
    uint8_t PlaybackState() const { return m_playback->State(); }
    void SetPlaybackState(uint8_t state) { m_playback->SetState(state); }
    int32_t PlaybackTotal() const { return m_playback->Total(); }
    void SetPlaybackTotal(int32_t total) { m_playback->SetTotal(total); }
    int32_t PlaybackCompleted() const { return m_playback->Completed(); }
    float PlaybackSpeed() const { return m_playback->Speed(); }
    const QList<QList<KpCommandBatch>>& PlaybackGroups() const { return m_playbackGroups; }
    // The engine that plays (its clock and timer can be replaced).
    kp::playback::CKpCommandsPlayback& Playback() { return *m_playback; }
    // The commands of the history that name any of the items (the first
    // item that answers decides), in history order.
    QList<IKpCommand*> CollectItemCommands(const QList<uint64_t>& itemNetIds) const;
    // The commands grouped by batch number, ascending; within a batch in the
    // given order. Only the numbers that occur make a group: a number read
    // from a file may be as large as 2^31, far too many lists to make.
    static QList<KpCommandBatch> SplitByBatch(const QList<IKpCommand*>& commands);

    // --- parts -------------------------------------------------------------------------
    CKpCommandsLocal& Local() { return m_local; }
    const CKpCommandsLocal& Local() const { return m_local; }
    CKpCommandsPublish& Publish() { return m_publish; }
    CKpCommandsNet& Net() { return m_net; }
    qsizetype StartMark() const { return m_startMark; }
    void SetStartMark(qsizetype mark) { m_startMark = mark; }
    qsizetype StopMark() const { return m_stopMark; }
    uint64_t StartTime() const { return m_startTime; }
    void SetStartTime(uint64_t time) { m_startTime = time; }
    void SetStopMark(qsizetype mark) { m_stopMark = mark; }
    uint64_t StopTime() const { return m_stopTime; }
    void SetStopTime(uint64_t time) { m_stopTime = time; }
    bool IsOldFormat() const { return m_oldFormat; }
    // The files of the current lesson recording (full paths; empty before one).
    struct RecordingFiles {
        QString xml, cnd, wav;
    };
    const RecordingFiles& Recording() const { return m_recording; }
    void SetRecording(const RecordingFiles& files) { m_recording = files; }
    // The history was read from an opened lesson document.
    bool IsOpenedAsLesson() const { return m_openedAsLesson; }
    void SetOpenedAsLesson(bool opened) { m_openedAsLesson = opened; }

private:
    void recordCopy(IKpCommand* command, uint64_t t0, CommandExecuteType type);
    bool isPublished(IKpCommand* command) const;

    // The presentation's document services, asked for once they exist
    // (they live as long as the presentation), for the commands made by name.
    mutable IKpDocumentServices* m_services = nullptr;

    CKpCommandsLocal m_local;
    CKpCommandsPublish m_publish;
    CKpCommandsNet m_net;
    qsizetype m_startMark = 0;
    uint64_t m_startTime = 0;
    qsizetype m_stopMark = 0;
    uint64_t m_stopTime = 0;
    bool m_oldFormat = false;
    RecordingFiles m_recording;
    bool m_openedAsLesson = false;
    std::unique_ptr<kp::playback::CKpCommandsPlayback> m_playback;
    QList<QList<KpCommandBatch>> m_playbackGroups;
};
