// Playing item effects in a lesson. A play schedules the effects it is given
// (start type 1 opens a step and ends the schedule after the first effect,
// 2 starts with the previous effect, 3 when the previous one ends, other
// types are skipped), then steps a play clock by 100 ms on a user-interface
// timer and starts every effect whose time has come. Each started effect
// hides its items, takes one snapshot of them and shows it frame by frame
// (30 frames per whole second of its duration) through the frame sink, then
// gives the items their final state. The play ends when every scheduled
// effect has started and finished, or when it is cut short (the slide is
// left, the lesson closes); the items are then in their final states.
//
// Everything runs on the user-interface thread.
#pragma once

#include "canvas/lesson/KpEffectWindow.h"
#include "canvas/lesson/KpItemEffect.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

namespace kp::lesson {

// The nanosecond clock a play starts from (tests give their own; empty: the suite's clock).
void SetEffectClock(std::function<uint64_t()> clock);
uint64_t EffectClockNow();

inline constexpr uint64_t kPlayClockStep = 100'000'000ull;  // ns per timer tick
inline constexpr int kPlayTimerMs = 100;

// Frames of an animation: 30 per whole second of the duration, each shown
// for waitMs; under one second there are none.
struct EffectFrames {
    int count = 0;
    int waitMs = 0;
};
EffectFrames FramesOf(uint64_t durationNs);

// Where and how frame i of n shows the snapshot of the box.
struct EffectFrame {
    QRectF rect;
    QTransform transform;
    double opacity = 1.0;  // of the snapshot's own alpha
    bool alphaFlag = false;  // set for a fade in: opacity scales the alpha
};
// false for a kind without an animation.
bool FrameOf(const CKpItemEffect& effect, const QRectF& box, int i, int n, EffectFrame* frame);

// Receives every frame drawn besides the effect window (a test, a log).
using EffectFrameSink = std::function<void(const CKpItemEffect&, const QImage& snapshot, const EffectFrame&)>;
void SetEffectFrameSink(EffectFrameSink sink);

// Gives the scheduled effects their start and end times; answers them in play order.
std::vector<CKpItemEffect*> BuildSchedule(const std::vector<CKpItemEffect*>& playList, uint64_t now);

// One running animation.
class EffectAnimation : public QObject {
    Q_OBJECT
public:
    explicit EffectAnimation(CKpItemEffect* effect, QObject* parent = nullptr);
    void start();
    // Draws the next frame (the timer does this every waitMs).
    void step();
    // Skips the remaining frames: final state now.
    void cutShort();
    bool finished() const { return m_finished; }
    int framesDrawn() const { return m_frame; }
    int frameCount() const { return m_frames.count; }
    const QImage& snapshot() const { return m_snapshot; }
    // The window the frames show in (null without a canvas window).
    const CKpEffectWnd* window() const { return m_window.get(); }

signals:
    void done();

private:
    void finish();

    kp::ComPtr<CKpItemEffect> m_effect;
    EffectFrames m_frames;
    QRectF m_box;
    QImage m_snapshot;
    std::unique_ptr<CKpEffectWnd> m_window;
    QTimer m_timer;
    int m_frame = 0;
    bool m_finished = false;
};

// One play of a list of effects.
class EffectPlay : public QObject {
    Q_OBJECT
public:
    EffectPlay(std::vector<kp::ComPtr<CKpItemEffect>> schedule, QObject* parent = nullptr);
    ~EffectPlay() override;
    // Starts the play timer (tests step with tick() instead).
    void start();
    // Advances the clock by one step and starts every effect due.
    void tick();
    // Ends the play at once: running animations skip their frames, effects
    // not yet started are given their final state.
    void cutShort();
    bool ended() const { return m_ended; }
    uint64_t clock() const { return m_clock; }
    int started() const { return m_next; }
    const std::vector<std::unique_ptr<EffectAnimation>>& animations() const { return m_animations; }

signals:
    void finished();

private:
    void checkEnd();

    std::vector<kp::ComPtr<CKpItemEffect>> m_schedule;
    std::vector<std::unique_ptr<EffectAnimation>> m_animations;
    QTimer m_timer;
    uint64_t m_clock = 0;
    int m_next = 0;
    bool m_ended = false;
};

} // namespace kp::lesson
