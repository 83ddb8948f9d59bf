// The pen tools of the strokes server: the smooth pen, the brush, the nib
// pen and the highlighter make one stroke per pen stroke and put it on the
// active slide (undoable); the laser pointer shows a pulsing trail that is
// never stored; the selection pen selects what its lasso or tap picks; the
// texture pen makes one texture stroke per pen-down, put on the active slide
// at pen-up.
//
// Every tool object serves one pen. Pen-down starts a stroke (dropping one
// left without a pen-up), drag extends it, pen-up finishes and stores it,
// Revert and Clearup drop it without storing. Drag, pen-up and Revert
// without a stroke answer E_FAIL and change nothing.
#pragma once

#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpLaserStroke.h"
#include "ink/strokes/KpModuleImpl.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "ink/strokes/KpSelectStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "ink/strokes/KpStrokeTexture.h"
#include "interfaces/IKpItemBuilder.h"

#include <QPainterPath>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace kp::ink {

// The pen-tool routines shared with the other item servers.
using namespace kp::modules;

// The pen cursor of the drawing tools (hot spot at 10, 11).
constexpr intptr_t kPenCursor = 201;

// Pen-down, drag, pen-up and Revert of a tool that makes one stroke of class
// S. T makes the stroke (MakeStroke(pressure)) and may prepare it after it
// has the tool's look (Prepare(stroke)).
template <class T, class S>
class CKpStrokePenModule : public CKpInkModuleBase<T> {
public:
    CKpStrokePenModule() { this->m_cursor = kPenCursor; }
    ~CKpStrokePenModule() override = default;

    HRESULT PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) override {
        DropStroke();
        if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
        kp::ComPtr<S> stroke = static_cast<T*>(this)->MakeStroke(pressure);
        if (!stroke) return E_OUTOFMEMORY;
        IKpPresentation* presentation = this->m_presentation;
        // A tool whose stroke class is chosen at pen-down gives its folder itself.
        if constexpr (requires { stroke->m_textureFolder; }) stroke->m_textureFolder = DataFolder(presentation);
        InitCreatingItem(presentation, static_cast<IKpModule*>(this), item(stroke.get()));
        static_cast<T*>(this)->Prepare(*stroke);
        if (std::optional<QString> fit = DataOption(presentation, dataOptionsFitError))
            if (IKpStroke* line = strokeOf(stroke.get())) line->put_FitError(OptionFloat(*fit));
        IKpCreator* maker = creator(stroke.get());
        if (!maker) return E_NOINTERFACE;
        const HRESULT hr = maker->CreateStart(x, y, m_clock.Start(time), pressure, 1);
        if (FAILED(hr)) return hr;
        m_stroke = std::move(stroke);
        m_lastX = x;
        m_lastY = y;
        AddDrawItem(presentation, item(m_stroke.get()));
        return S_OK;
    }
    HRESULT PerformDrag(int32_t, float x, float y, ULONG time, float pressure) override {
        if (!m_stroke) return E_FAIL;
        if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG; // the point is left out
        m_lastX = x;
        m_lastY = y;
        creator(m_stroke.get())->CreateDrag(x, y, m_clock.Next(time), pressure, 1);
        return S_OK;
    }
    HRESULT PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) override {
        if (!m_stroke) return E_FAIL;
        kp::ComPtr<S> stroke = std::move(m_stroke);
        finish(stroke.get(), x, y, time, pressure);
        AddItemToActiveSlide(this->m_presentation, item(stroke.get()));
        RemoveDrawItem(this->m_presentation, item(stroke.get()));
        return S_OK;
    }
    HRESULT Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) override {
        if (!m_stroke) return E_FAIL;
        kp::ComPtr<S> stroke = std::move(m_stroke);
        finish(stroke.get(), x, y, time, pressure);
        RemoveDrawItem(this->m_presentation, item(stroke.get()));
        item(stroke.get())->Refresh();
        return S_OK;
    }
    // The pen leaves this tool: a stroke still being drawn is dropped, not
    // stored, so no half-made stroke stays among the draw items.
    HRESULT Clearup() override {
        if (!m_stroke) return S_OK;
        kp::ComPtr<S> stroke = std::move(m_stroke);
        RemoveDrawItem(this->m_presentation, item(stroke.get()));
        item(stroke.get())->Refresh();
        return S_OK;
    }

    // The stroke being drawn, or null.
    S* currentStroke() const { return m_stroke.get(); }

    void Prepare(S&) {}

protected:
    static IKpPrimitiveItem* item(S* stroke) { return static_cast<IKpPrimitiveItem*>(stroke); }
    // The stroke's creation and line interfaces: straight for a stroke class,
    // asked of the item when S is the item interface (the object holds them).
    static IKpCreator* creator(S* stroke) {
        if constexpr (std::is_convertible_v<S*, IKpCreator*>) return static_cast<IKpCreator*>(stroke);
        else return kp::query<IKpCreator>(stroke).get();
    }
    static IKpStroke* strokeOf(S* stroke) {
        if constexpr (std::is_convertible_v<S*, IKpStroke*>) return static_cast<IKpStroke*>(stroke);
        else return kp::query<IKpStroke>(stroke).get();
    }

    // Ends the stroke being drawn and hands it over (null without one).
    kp::ComPtr<S> TakeFinishedStroke(float x, float y, ULONG time, float pressure) {
        if (!m_stroke) return {};
        kp::ComPtr<S> stroke = std::move(m_stroke);
        finish(stroke.get(), x, y, time, pressure);
        return stroke;
    }
    // A stroke left from a pen-down without a pen-up: neither stored nor refreshed.
    void DropStroke() {
        if (!m_stroke) return;
        kp::ComPtr<S> stroke = std::move(m_stroke);
        RemoveDrawItem(this->m_presentation, item(stroke.get()));
    }

private:
    // The last point; a point without finite coordinates ends the stroke
    // where the pen last was.
    void finish(S* stroke, float x, float y, ULONG time, float pressure) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            x = m_lastX;
            y = m_lastY;
        }
        creator(stroke)->CreateEnd(x, y, m_clock.Next(time), pressure, 1);
    }

    kp::ComPtr<S> m_stroke;
    KpStrokeClock m_clock;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
};

// The nib of the nib pen: a rectangle 10 wide and 60 high round the pen
// point, alternate fill.
QPainterPath NibOutline();

// The type name the brush chooses for a pen-down pressure: below 0 the
// speed-following stroke, else the pressure stroke.
const char* BrushStrokeType(float pressure);

// A periodic timer of the laser trail. Stopping waits for a tick that is
// running; destroying a timer stops it.
class KpPeriodicTimer {
public:
    virtual ~KpPeriodicTimer() = default;
    virtual void Stop() = 0;
};
using KpTimerFactory = std::function<std::unique_ptr<KpPeriodicTimer>(std::chrono::milliseconds period,
                                                                     std::function<void()> tick)>;
// A timer on a thread of its own.
std::unique_ptr<KpPeriodicTimer> MakeThreadTimer(std::chrono::milliseconds period, std::function<void()> tick);

} // namespace kp::ink

class CKpModuleSmooth : public kp::ink::CKpStrokePenModule<CKpModuleSmooth, CKpSmoothStroke> {
public:
    CKpModuleSmooth() { m_moduleId = 1; }
    kp::ComPtr<CKpSmoothStroke> MakeStroke(float) { return CKpSmoothStroke::create(); }
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
};

// The brush: each pen stroke is a pressure stroke ("KpBrushStroke") when
// the pen reports pressure, else a speed stroke ("KpBrushStrokeVelocity")
// whose width follows the pen's speed; the class is chosen at pen-down.
class CKpModuleBrush : public kp::ink::CKpStrokePenModule<CKpModuleBrush, IKpPrimitiveItem> {
public:
    CKpModuleBrush() { m_moduleId = 2; }
    kp::ComPtr<IKpPrimitiveItem> MakeStroke(float pressure);
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
    // The type the last pen-down chose.
    const char* m_chosenType = nullptr;
};

// The nib pen: a combined stroke swept with the nib outline.
class CKpModuleCombine : public kp::ink::CKpStrokePenModule<CKpModuleCombine, CKpCombineStroke> {
public:
    CKpModuleCombine() { m_moduleId = 4; }
    kp::ComPtr<CKpCombineStroke> MakeStroke(float);
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
};

// The highlighter: the tool's look, then the initial transparency and the
// width times the width ratio of the presentation's tuning values.
class CKpModuleFluorescent : public kp::ink::CKpStrokePenModule<CKpModuleFluorescent, CKpFluorescentStroke> {
public:
    CKpModuleFluorescent() { m_moduleId = 5; }
    kp::ComPtr<CKpFluorescentStroke> MakeStroke(float) { return CKpFluorescentStroke::create(); }
    void Prepare(CKpFluorescentStroke& stroke);
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);
};

// The laser pointer: a trail that stays after pen-up and pulses on a timer
// (200 ms, or a 500 ms blink on a "Transparent" slide) until the next
// stroke replaces it or the tool is cleared. Nothing is ever stored.
class CKpModuleLaser : public CKpInkModuleBase<CKpModuleLaser> {
public:
    CKpModuleLaser();
    ~CKpModuleLaser() override;

    HRESULT Clearup() override;
    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Startup(VARIANT_BOOL start) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) override;
    // The trail is never stored: nothing by type name, and no error.
    HRESULT MakeItem(const QString&, IKpPrimitiveItem**) { return S_OK; }

    // One timer tick: the next transparency of the trail, and its area repainted.
    void Tick();
    // The timers the laser tools start from now on (null: threads of their own).
    static void SetTimerFactory(kp::ink::KpTimerFactory factory);

    CKpLaserStroke* trail() const { return m_trail.get(); }
    bool timerRunning() const { return m_timer != nullptr; }
    bool penDown() const { return m_penDown != 0; }

private:
    void stopTimer();
    // Stops the timer, repaints the trail's area without it and forgets it.
    void dropTrail(bool repaintNow);

    std::mutex m_lock; // the trail between the timer's thread and the tool's calls
    kp::ComPtr<CKpLaserStroke> m_trail;
    std::unique_ptr<kp::ink::KpPeriodicTimer> m_timer;
    int32_t m_penDown = 0;
    kp::ink::KpStrokeClock m_clock;
};

// The selection pen: a lasso at pen-down; at pen-up the items it encloses,
// or every item under a tap, become the pen's selection (taken from other
// pens that held them).
class CKpModuleSelect
    : public kp::ComObject<CKpModuleSelect, IKpModuleImpl<CKpModuleSelect>, kp::Via<IDispatch, IKpModule>,
                           IKpItemBuilderImpl<CKpModuleSelect>, IKpCommandBuilder> {
public:
    static constexpr bool aggregatable = true;
    CKpModuleSelect();

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& parameter) override;
    HRESULT Clearup() override;
    HRESULT MakeItem(const QString&, IKpPrimitiveItem**) { return S_OK; }
    HRESULT GetSupportCommand(const QString&, IKpCommand**) override { return E_FAIL; }

    // Frees the item from every other pen's selection; false when a removal failed.
    bool TakeOverFromOtherPens(int32_t penId, IKpPrimitiveItem* item);
    CKpSelectStroke* lasso() const { return m_lasso.get(); }

private:
    void finish(float x, float y, ULONG time, float pressure);
    void repaintLasso();

    kp::ComPtr<CKpSelectStroke> m_lasso;
    kp::ink::KpStrokeClock m_clock;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
};

class CKpModuleTexture : public CKpInkModuleBase<CKpModuleTexture> {
public:
    CKpModuleTexture() { m_moduleId = 25; m_cursor = kp::ink::kPenCursor; }
    ~CKpModuleTexture() override;
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    CKpStrokeTexture* Current() const { return m_current.get(); }
    // The texture a fresh module draws with: "Image/Texture/TE01.bmp" below
    // the strokes server's folder.
    static QString DefaultTexture();

private:
    kp::ComPtr<CKpStrokeTexture> m_current;
};
