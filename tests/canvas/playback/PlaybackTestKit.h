// Commands that animate for playback tests: each records when its replay
// began and ended (on the playback clock and on the manual clock), waits
// between its steps through the player, and is shown or hidden by undo and
// redo. The engine runs on a manual clock and timer, so no real time passes.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpCommandsPlayback.h"

#include <vector>

namespace kptest {

struct PlayRecord {
    int id = 0;
    uint64_t playClockStart = 0;
    uint64_t wallStart = 0;
    uint64_t wallEnd = 0;
};

class AnimatedCommand : public IKpCommandImpl<AnimatedCommand> {
public:
    static constexpr const char16_t* kName = u"Item_Create";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    void DoExecute() override { shown = true; }
    void DoNetExecute() override {}
    void DoUndo() override { shown = false; }
    void DoRedo() override { shown = true; }
    HRESULT PlayBackUndo(LONG*) override {
        shown = false;
        return S_OK;
    }
    HRESULT PlayBackRedo(LONG*) override {
        shown = true;
        ++redoneAtOnce;
        return S_OK;
    }
    HRESULT LocalPlayBack(LONG*, IKpCommandsPlayer* player) override {
        PlayRecord r;
        r.id = id;
        r.playClockStart = playback ? playback->Clock() : 0;
        r.wallStart = clock ? clock->nanoseconds() : 0;
        for (ULONG step : steps) player->WaitTime(step);
        shown = true;
        r.wallEnd = clock ? clock->nanoseconds() : 0;
        if (log) log->push_back(r);
        return S_OK;
    }

    int id = 0;
    bool shown = true;
    int redoneAtOnce = 0;
    std::vector<ULONG> steps;  // the waits of the replay, milliseconds
    std::vector<PlayRecord>* log = nullptr;
    const kp::win::ManualClock* clock = nullptr;
    const kp::playback::CKpCommandsPlayback* playback = nullptr;
};

// An engine on a manual clock and timer with a list of animated commands.
struct PlaybackRig {
    kp::win::ManualClock clock{1000000000000ull};
    kp::playback::KpManualPlaybackTimer timer{clock};
    kp::playback::CKpCommandsPlayback engine;
    std::vector<PlayRecord> log;
    std::vector<kp::ComPtr<AnimatedCommand>> commands;

    PlaybackRig() { engine.SetClockAndTimer(&clock, &timer); }
    ~PlaybackRig() { engine.SetClockAndTimer(nullptr, nullptr); }

    // A command recorded from `startMs` to `endMs` (milliseconds of the
    // recording clock), replayed with the given waits.
    AnimatedCommand* add(uint64_t startMs, uint64_t endMs, std::vector<ULONG> steps = {}, int32_t batch = 1) {
        AnimatedCommand* raw = nullptr;
        AnimatedCommand::Create(nullptr, &raw);
        kp::ComPtr<AnimatedCommand> c = kp::ComPtr<AnimatedCommand>::adopt(raw);
        c->put_StartTime(startMs * kp::playback::kNsPerMs);
        c->put_EndTime(endMs * kp::playback::kNsPerMs);
        c->put_CommandBatchNumber(batch);
        c->id = int(commands.size());
        c->steps = std::move(steps);
        c->log = &log;
        c->clock = &clock;
        c->playback = &engine;
        commands.push_back(c);
        return raw;
    }
    QList<KpCommandBatch> oneBatch(int32_t number = 1) const {
        KpCommandBatch b{number, {}};
        for (const auto& c : commands) b.commands.append(kp::ComPtr<IKpCommand>(static_cast<IKpCommand*>(c.get())));
        return {b};
    }
    QList<kp::ComPtr<IKpCommand>> lesson() const {
        QList<kp::ComPtr<IKpCommand>> list;
        for (const auto& c : commands) list.append(kp::ComPtr<IKpCommand>(static_cast<IKpCommand*>(c.get())));
        return list;
    }
    // Ticks until the playback stops (bounded).
    int runToEnd(int limit = 10000) {
        return timer.runUntil([&] { return engine.State() == kp::playback::stateStopped; }, limit);
    }
    bool allShown() const {
        for (const auto& c : commands)
            if (!c->shown) return false;
        return true;
    }
};

} // namespace kptest
