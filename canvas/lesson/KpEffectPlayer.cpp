/*
 * Turns a list of item effects into timed animations and plays them. BuildSchedule writes start
 * and end times into the effects, then an EffectPlay steps its own clock along that schedule and
 * creates an EffectAnimation for each effect that falls due. The animation gets its frame count
 * and wait from FramesOf and the place of each frame from FrameOf, and passes the frames to a
 * window over the canvas and to the sink. It ends through finish() whether it ran out, was cut
 * short or had nothing to show. The clock source and the sink are shared by all plays.
 */
#include "canvas/lesson/KpEffectPlayer.h"

#include "canvas/window/KpCanvasWidget.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcEffect)

namespace {
std::function<uint64_t()> g_clock;

// The items after their animation: a fly out leaves them hidden, the other
// kinds show them; a kind without an animation leaves them as they are.
void setFinalState(CKpItemEffect* effect) {
    using namespace kp::lesson;
    if (effect->m_name == kEffectFlyOut) effect->SetRangeHidden(true);
    else if (effect->m_name == kEffectFlyIn || effect->m_name == kEffectFadeIn || effect->m_name == kEffectRotate)
        effect->SetRangeHidden(false);
}
kp::lesson::EffectFrameSink g_sink;
} // namespace

void kp::lesson::SetEffectClock(std::function<uint64_t()> clock) { g_clock = std::move(clock); }

uint64_t kp::lesson::EffectClockNow() { return g_clock ? g_clock() : KpHelperSystem::GetTimeNanoseconds(); }

void kp::lesson::SetEffectFrameSink(EffectFrameSink sink) { g_sink = std::move(sink); }

// Only whole seconds give frames, but the wait is spread over the full duration: 2.5 s gives 60
// frames of 41 ms. The wait therefore stays between 33 and 66 ms.
kp::lesson::EffectFrames kp::lesson::FramesOf(uint64_t durationNs) {
    const uint64_t seconds = durationNs / 1'000'000'000ull;
    if (seconds == 0) return {};
    // Durations too long to count in frames play as the longest countable one.
    const uint64_t frames = std::min<uint64_t>(seconds * 30, uint64_t(std::numeric_limits<int>::max()));
    return {int(frames), int(std::min<uint64_t>(durationNs / (seconds * 30'000'000ull), 1'000'000))};
}

bool kp::lesson::FrameOf(const CKpItemEffect& effect, const QRectF& box, int i, int n, EffectFrame* frame) {
    if (n <= 0 || !frame) return false;
    *frame = {box, QTransform(), 1.0};
    if (effect.m_name == kEffectFadeIn) {
        frame->alphaFlag = true;
        frame->opacity = std::min(1.0, i * ((255 / n) / 255.0));
    } else if (effect.m_name == kEffectFlyIn) {
        const double d = effect.m_flyInDistance;
        // The offset shrinks to zero at i = n, so the last frame lies exactly where the items will
        // reappear. With a distance of 300 and n = 30, frame 1 is at -290 and frame 30 at 0.
        frame->rect.translate(-d + i * d / n, 0);
    } else if (effect.m_name == kEffectFlyOut) {
        frame->rect.translate(-(i * double(effect.m_flyOutDistance) / n), 0);
    } else if (effect.m_name == kEffectRotate) {
        // Qt applies the last added step first: the box centre moves to the origin, the picture
        // turns there and moves back. With n = 30 a frame turns 12 degrees; counting from 0 ends
        // at 348, and the unhidden items complete the turn.
        const QPointF c = box.center();
        frame->transform.translate(c.x(), c.y());
        frame->transform.rotate(double(i) * 360.0 / n);
        frame->transform.translate(-c.x(), -c.y());
    } else {
        return false;
    }
    return true;
}

// The first effect starts at now whatever its start type. A skipped effect does not become the
// previous one. For example, after a first effect of 2 s, a type 3 effect starts at now + 2 s, and
// a type 2 effect behind it starts at that same time.
std::vector<CKpItemEffect*> kp::lesson::BuildSchedule(const std::vector<CKpItemEffect*>& playList, uint64_t now) {
    std::vector<CKpItemEffect*> schedule;
    const CKpItemEffect* previous = nullptr;
    for (CKpItemEffect* effect : playList) {
        if (schedule.empty()) {
            effect->m_startTime = now;
        } else if (effect->m_startType == 1) {
            break;  // the next step
        } else if (effect->m_startType == 2) {
            effect->m_startTime = previous->m_startTime;
        } else if (effect->m_startType == 3) {
            effect->m_startTime = previous->m_endTime;
        } else {
            qCInfo(lcEffect) << "effect" << qulonglong(effect->m_netId) << "has start type" << effect->m_startType
                             << "and is not played";
            continue;
        }
        effect->m_endTime = effect->m_startTime + effect->m_duration;
        schedule.push_back(effect);
        previous = effect;
    }
    return schedule;
}

// --- EffectAnimation -----------------------------------------------------------------

kp::lesson::EffectAnimation::EffectAnimation(CKpItemEffect* effect, QObject* parent)
    : QObject(parent), m_effect(effect) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &EffectAnimation::step);
}

// Box and snapshot must be taken before the items are hidden, or the picture would lack them. An
// effect under one second goes straight to its final state, yet a type 3 effect after it still
// waits for the scheduled end. In that case done() is emitted inside this call, so connect first.
void kp::lesson::EffectAnimation::start() {
    m_frames = FramesOf(m_effect->m_duration);
    EffectFrame probe;
    const bool animated = FrameOf(*m_effect, QRectF(0, 0, 1, 1), 1, 1, &probe);
    if (!animated || m_frames.count == 0) {
        finish();
        return;
    }
    m_box = m_effect->RangeBoundingBox();
    // One snapshot for the whole animation: the items are not painted again.
    const QSize size(std::max(1, int(std::ceil(m_box.width()))), std::max(1, int(std::ceil(m_box.height()))));
    m_snapshot = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_snapshot.fill(Qt::transparent);
    {
        // The inner block ends the painter before the snapshot is drawn from.
        QPainter painter(&m_snapshot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-m_box.topLeft());
        for (const kp::ComPtr<IKpPrimitiveItem>& item : m_effect->m_range)
            item->PaintThumbnailImage(&painter, float(m_box.x()), float(m_box.y()), float(m_box.width()),
                                      float(m_box.height()));
    }
    // The frames show over the canvas of the effect's lesson, when it has one.
    LONG handle = 0;
    IKpPresentation* presentation = m_effect->m_owner.presentation;
    if (presentation && SUCCEEDED(presentation->get_CanvasWnd(&handle)) && handle)
        if (CKpCanvasWidget* canvas = CKpCanvasWidget::FromHandle(handle)) {
            m_window = std::make_unique<CKpEffectWnd>();
            m_window->ShowOverTarget(canvas);
        }
    m_effect->SetRangeHidden(true);
    step();
    if (!m_finished) m_timer.start(m_frames.waitMs);
}

void kp::lesson::EffectAnimation::step() {
    if (m_finished) return;
    // The end comes one timer tick after the last frame, so that frame also stays for its full
    // wait: a 1 s effect draws its last frame at about 957 ms and finishes at about 990 ms.
    if (m_frame >= m_frames.count) {
        finish();
        return;
    }
    // Rotation counts its frames from 0, the others from 1.
    const int i = m_effect->m_name == kEffectRotate ? m_frame : m_frame + 1;
    EffectFrame frame;
    if (FrameOf(*m_effect, m_box, i, m_frames.count, &frame)) {
        if (m_window) m_window->DrawFrame(frame.transform, frame.alphaFlag, frame.opacity, frame.rect, m_snapshot);
        if (g_sink) g_sink(*m_effect, m_snapshot, frame);
    }
    ++m_frame;
}

void kp::lesson::EffectAnimation::cutShort() { finish(); }

void kp::lesson::EffectAnimation::finish() {
    if (m_finished) return;
    // Set before the signal goes out, so a cutShort() from a receiver returns at once and done()
    // is emitted once.
    m_finished = true;
    m_timer.stop();
    // The items take their final state before the last frame goes, so the
    // canvas never shows the place empty in between.
    setFinalState(m_effect.get());
    m_window.reset();
    m_snapshot = QImage();
    emit done();
}

// --- EffectPlay -------------------------------------------------------------------------

kp::lesson::EffectPlay::EffectPlay(std::vector<kp::ComPtr<CKpItemEffect>> schedule, QObject* parent)
    : QObject(parent), m_schedule(std::move(schedule)) {
    m_clock = m_schedule.empty() ? 0 : m_schedule.front()->m_startTime;
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &EffectPlay::tick);
}

// A play that has not ended still emits finished() from here.
kp::lesson::EffectPlay::~EffectPlay() { cutShort(); }

void kp::lesson::EffectPlay::start() {
    if (m_schedule.empty()) {
        checkEnd();
        return;
    }
    m_timer.start(kPlayTimerMs);
    tick();
}

void kp::lesson::EffectPlay::tick() {
    if (m_ended) return;
    // The clock counts ticks, not real time, so a late timer stretches the play instead of
    // skipping effects.
    m_clock += kPlayClockStep;
    while (m_next < int(m_schedule.size())) {
        CKpItemEffect* effect = m_schedule[size_t(m_next)].get();
        // Start times never decrease along a built schedule, so the first effect not yet due ends
        // the search.
        if (effect->m_startTime == CKpItemEffect::kUnset || effect->m_startTime > m_clock) break;
        ++m_next;
        auto animation = std::make_unique<EffectAnimation>(effect);
        EffectAnimation* a = animation.get();
        // Queued, so that checkEnd runs after the animation has returned from its own call. With a
        // direct call, a finished() receiver that deletes the play would destroy the animation in
        // the middle of step().
        connect(a, &EffectAnimation::done, this, &EffectPlay::checkEnd, Qt::QueuedConnection);
        m_animations.push_back(std::move(animation));
        a->start();
    }
    checkEnd();
}

void kp::lesson::EffectPlay::checkEnd() {
    if (m_ended || m_next < int(m_schedule.size())) return;
    for (const auto& a : m_animations)
        if (!a->finished()) return;
    m_ended = true;
    m_timer.stop();
    emit finished();
}

void kp::lesson::EffectPlay::cutShort() {
    if (m_ended) return;
    for (const auto& a : m_animations) a->cutShort();
    // Waiting effects come after the running ones, in play order, so the later effect decides for
    // a shared item: a running fly out followed by a waiting fly in leaves it shown.
    for (int i = m_next; i < int(m_schedule.size()); ++i) setFinalState(m_schedule[size_t(i)].get());
    m_next = int(m_schedule.size());
    checkEnd();
}
