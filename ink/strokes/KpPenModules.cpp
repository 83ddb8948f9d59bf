/*
 * Holds the input modules for the brush, highlighter, laser pointer, selection lasso and texture
 * pen. They share one pattern: pen-down makes a stroke and shows it as a draw item, drags add
 * points, and pen-up ends it, after which the lasso selects items, the texture stroke goes onto
 * the slide and the laser trail stays in its module. Revert gives up the stroke in progress. The
 * laser also has a periodic timer whose ticks may run on another thread, so its trail is guarded
 * by m_lock and the timer is stopped before the trail is dropped.
 */
#include "ink/strokes/KpPenModules.h"

#include "ink/strokes/KpInkLog.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace kp::ink {

// A rectangle 10 wide and 60 high, centred on the origin so that it lies evenly around the pen
// point.
QPainterPath NibOutline() {
    QPainterPath nib;
    nib.setFillRule(Qt::OddEvenFill);
    nib.moveTo(5, 30);
    nib.lineTo(-5, 30);
    nib.lineTo(-5, -30);
    nib.lineTo(5, -30);
    nib.lineTo(5, 30);
    nib.closeSubpath();
    return nib;
}

const char* BrushStrokeType(float pressure) { return pressure < 0.0f ? "KpBrushStrokeVelocity" : "KpBrushStroke"; }

namespace {

class KpThreadTimer final : public KpPeriodicTimer {
public:
    // Each due time is the previous one plus the period, so the length of a tick does not add up:
    // with 200 ms and ticks of 30 ms they start at about 200, 400 and 600, not 200, 430 and 660.
    // The first tick comes after one full period.
    KpThreadTimer(std::chrono::milliseconds period, std::function<void()> tick)
        : m_thread([this, period, tick = std::move(tick)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              auto next = std::chrono::steady_clock::now() + period;
              while (!m_stop) {
                  if (m_wake.wait_until(lock, next, [this] { return m_stop; })) break;
                  next += period;
                  // The tick runs without the lock so that Stop can set its flag meanwhile; the
                  // lock is taken again before m_stop is read.
                  lock.unlock();
                  tick();
                  lock.lock();
              }
          }) {}
    ~KpThreadTimer() override { Stop(); }
    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        // Once the join returns, no tick is running or will follow. A thread cannot join itself,
        // so a Stop called from within a tick skips this.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is ready
};

// One factory for the process, empty until SetTimerFactory fills it; Startup then falls back to
// MakeThreadTimer.
KpTimerFactory& timerFactory() {
    static KpTimerFactory factory;
    return factory;
}

// The pulse direction, one for every laser tool of the process.
std::atomic<bool> g_pulseUp{false};

// These are plain upcasts that take no reference, so the result is good only while the caller's
// own pointer keeps the stroke alive.
IKpPrimitiveItem* asItem(auto* s) { return static_cast<IKpPrimitiveItem*>(s); }
IKpRenderProperty* lookOf(auto* s) { return static_cast<IKpRenderProperty*>(s); }
IKpCreator* creatorOf(auto* s) { return static_cast<IKpCreator*>(s); }

} // namespace

std::unique_ptr<KpPeriodicTimer> MakeThreadTimer(std::chrono::milliseconds period, std::function<void()> tick) {
    return std::make_unique<KpThreadTimer>(period, std::move(tick));
}

} // namespace kp::ink

using namespace kp::ink;

// --- brush and highlighter --------------------------------------------------------------

namespace {
template <class Stroke>
kp::ComPtr<IKpPrimitiveItem> brushStroke(IKpPresentation* presentation) {
    kp::ComPtr<Stroke> stroke = Stroke::create();
    if (!stroke) return {};
    stroke->m_textureFolder = DataFolder(presentation);
    return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(stroke.get()));
}
} // namespace

// The type name and the class are chosen by the same test and must stay in step: pressure -1 gives
// the velocity brush, while 0 already counts as real pressure and gives the plain one.
kp::ComPtr<IKpPrimitiveItem> CKpModuleBrush::MakeStroke(float pressure) {
    m_chosenType = BrushStrokeType(pressure);
    return pressure < 0.0f ? brushStroke<CKpBrushStrokeVelocity>(m_presentation) : brushStroke<CKpBrushStroke>(m_presentation);
}

kp::ComPtr<CKpCombineStroke> CKpModuleCombine::MakeStroke(float) {
    kp::ComPtr<CKpCombineStroke> stroke = CKpCombineStroke::create();
    if (stroke) stroke->SetNib(NibOutline());
    return stroke;
}

// An absent option leaves its value alone. Transparency is clamped, so 300 becomes 255. The width
// is multiplied in place, 10 with ratio 2.5 giving 25, so a second call on the same stroke would
// scale it again, to 62.5.
void CKpModuleFluorescent::Prepare(CKpFluorescentStroke& stroke) {
    IKpRenderProperty* look = static_cast<IKpRenderProperty*>(&stroke);
    if (std::optional<QString> text = DataOption(m_presentation, dataOptionsFlurescentInitTrans))
        look->SetDrawColorTransparency(std::clamp(OptionInt(*text), 0, 255));
    if (std::optional<QString> text = DataOption(m_presentation, dataOptionsFlurescentWidthRatio)) {
        float width = 0.0f;
        look->GetWidth(&width);
        const float ratio = OptionFloat(*text);
        const float wider = width * ratio;
        // A negative ratio or an overflowing product gives no usable width.
        look->SetWidth(std::isfinite(wider) && wider >= 0.0f ? wider : 0.0f);
    }
}

// --- laser pointer ---------------------------------------------------------------------

CKpModuleLaser::CKpModuleLaser() {
    m_moduleId = 3;
    m_cursor = kPenCursor;
}

// The tick captures this, so the timer must have stopped before the members go away.
CKpModuleLaser::~CKpModuleLaser() { stopTimer(); }

void CKpModuleLaser::SetTimerFactory(KpTimerFactory factory) { timerFactory() = std::move(factory); }

void CKpModuleLaser::stopTimer() {
    // Not under the trail lock: a running tick takes it and must finish.
    std::unique_ptr<KpPeriodicTimer> timer = std::move(m_timer);
    if (timer) timer->Stop();
}

// Does not touch the draw items, so a caller whose trail is still listed removes it first. The
// trail is moved out under the lock but repainted outside it: a paint that comes back through
// PerformItemPaint takes the same mutex, which cannot be locked twice by one thread.
void CKpModuleLaser::dropTrail(bool repaintNow) {
    stopTimer();
    kp::ComPtr<CKpLaserStroke> trail;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        trail = std::move(m_trail);
    }
    if (!trail) return;
    QRectF area;
    trail->GetBoundRect(&area);
    UpdateItemArea(asItem(trail.get()), area);
    if (repaintNow && m_presentation) m_presentation->RepaintRect(float(area.x()), float(area.y()), float(area.width()),
                                                                  float(area.height()), VARIANT_TRUE);
}

// Refused while the pen is down. After pen-up the trail has already left the draw items and only
// has to be dropped and painted over.
HRESULT CKpModuleLaser::Clearup() {
    if (m_penDown) return E_FAIL;
    dropTrail(true);
    return S_OK;
}

HRESULT CKpModuleLaser::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    // A trail left over (also from a pen-down without a pen-up) goes first.
    if (m_trail) {
        RemoveDrawItem(m_presentation, asItem(m_trail.get()));
        dropTrail(true);
    }
    // Cleared before the checks below, so a start that fails leaves the tool idle and drags return
    // E_FAIL.
    m_penDown = 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    kp::ComPtr<CKpLaserStroke> trail = CKpLaserStroke::create();
    if (!trail) return E_OUTOFMEMORY;
    InitCreatingItem(m_presentation, static_cast<IKpModule*>(this), asItem(trail.get()), true);
    lookOf(trail.get())->SetDrawColorTransparency(200);
    lookOf(trail.get())->SetWidth(15.0f);
    const HRESULT hr = creatorOf(trail.get())->CreateStart(x, y, m_clock.Start(time), pressure, 1);
    if (FAILED(hr)) return hr;
    {
        // The timer may already be running, so the finished stroke is handed over under the lock;
        // until then no tick can reach it.
        std::lock_guard<std::mutex> lock(m_lock);
        m_trail = std::move(trail);
    }
    m_penDown = 1;
    AddDrawItem(m_presentation, asItem(m_trail.get()));
    return S_OK;
}

HRESULT CKpModuleLaser::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_penDown || !m_trail) return E_FAIL;
    // A tick reads the trail's bounds and changes its transparency, so points are added under the
    // same lock.
    std::lock_guard<std::mutex> lock(m_lock);
    return creatorOf(m_trail.get())->CreateDrag(x, y, m_clock.Next(time), pressure, 1);
}

HRESULT CKpModuleLaser::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_penDown || !m_trail) return E_FAIL;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (FAILED(creatorOf(m_trail.get())->CreateEnd(x, y, m_clock.Next(time), pressure, 1))) {
            // No usable last point: the trail ends where the pen last was.
            LONG count = 0;
            float lx = 0, ly = 0;
            m_trail->GetPointsCount(&count);
            if (count > 0 && SUCCEEDED(m_trail->GetIndexPoint(count - 1, &lx, &ly)))
                creatorOf(m_trail.get())->CreateEnd(lx, ly, m_clock.Next(time), pressure, 1);
        }
    }
    RemoveDrawItem(m_presentation, asItem(m_trail.get()));
    // The trail stays in m_trail, where ticks go on pulsing it and PerformItemPaint goes on
    // drawing it, until Clearup, Revert or the next pen-down.
    m_penDown = 0;
    return S_OK;
}

// Works after pen-up too, since it asks only for a trail; the stroke is ended here only if the pen
// is still down, because pen-up has otherwise done so.
HRESULT CKpModuleLaser::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_trail) return E_FAIL;
    stopTimer();
    kp::ComPtr<CKpLaserStroke> trail;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        trail = std::move(m_trail);
    }
    if (m_penDown) creatorOf(trail.get())->CreateEnd(x, y, m_clock.Next(time), pressure, 1);
    RemoveDrawItem(m_presentation, asItem(trail.get()));
    asItem(trail.get())->Refresh();
    m_penDown = 0;
    return S_OK;
}

// Any value other than VARIANT_TRUE stops the timer. A second start keeps the running timer and
// its period, which is chosen from the slide type at the first start.
HRESULT CKpModuleLaser::Startup(VARIANT_BOOL start) {
    if (start != VARIANT_TRUE) {
        stopTimer();
        return S_OK;
    }
    if (m_timer) return S_OK;
    const auto period = std::chrono::milliseconds(ActiveSlideType(m_presentation) == QLatin1String("Transparent") ? 500 : 200);
    auto tick = [this] { Tick(); };
    // A factory set later affects only timers made after that.
    m_timer = timerFactory() ? timerFactory()(period, tick) : MakeThreadTimer(period, tick);
    return S_OK;
}

// On an ordinary slide the value moves by 20 per tick between 200 and 0: 200, 180 and so on to 0,
// then 20 and up again, 20 ticks for a full cycle, or 4 seconds at 200 ms. The two ends set the
// direction themselves, so a change from blinking, which leaves 0 or 200, continues smoothly.
void CKpModuleLaser::Tick() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_trail) return;
    IKpRenderProperty* look = lookOf(m_trail.get());
    int32_t t = 0;
    look->GetDrawColorTransparency(&t);
    if (ActiveSlideType(m_presentation) == QLatin1String("Transparent")) {
        // Blink: full and gone in turn.
        const bool up = g_pulseUp.exchange(!g_pulseUp.load());
        t = up ? 200 : 0;
    } else if (t >= 200) {
        g_pulseUp = false;
        t -= 20;
    } else if (t <= 0) {
        g_pulseUp = true;
        t += 20;
    } else {
        t += g_pulseUp ? 20 : -20;
    }
    look->SetDrawColorTransparency(t);
    QRectF area;
    m_trail->GetBoundRect(&area);
    UpdateItemArea(asItem(m_trail.get()), area);
}

// Draws under the lock so that a tick cannot change the trail halfway through the paint.
HRESULT CKpModuleLaser::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_trail) asItem(m_trail.get())->PerformItemPaint(painter, x, y, width, height);
    return S_OK;
}

// --- selection pen ---------------------------------------------------------------------

CKpModuleSelect::CKpModuleSelect() {
    m_moduleId = 6;
    m_cursor = kArrowCursor;
}

HRESULT CKpModuleSelect::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_lasso) {
        kp::ComPtr<CKpSelectStroke> old = std::move(m_lasso);
        RemoveDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(old.get()));
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    kp::ComPtr<CKpSelectStroke> lasso = CKpSelectStroke::create();
    if (!lasso) return E_OUTOFMEMORY;
    InitCreatingItem(m_presentation, static_cast<IKpModule*>(this), static_cast<IKpPrimitiveItem*>(lasso.get()));
    IKpRenderProperty* look = static_cast<IKpRenderProperty*>(lasso.get());
    look->SetWidth(2.0f);
    look->SetDashStyle(1);
    look->SetDrawColor(0xFFFF0000u);
    look->SetDrawColorTransparency(255);
    const HRESULT hr = static_cast<IKpCreator*>(lasso.get())->CreateStart(x, y, m_clock.Start(time), pressure, 1);
    if (FAILED(hr)) return hr;
    m_lasso = std::move(lasso);
    m_lastX = x;
    m_lastY = y;
    AddDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(m_lasso.get()));
    return S_OK;
}

HRESULT CKpModuleSelect::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_lasso) return E_FAIL;
    // Checked before the position is stored, so m_lastX and m_lastY stay finite and finish can
    // fall back on them.
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    m_lastX = x;
    m_lastY = y;
    static_cast<IKpCreator*>(m_lasso.get())->CreateDrag(x, y, m_clock.Next(time), pressure, 1);
    return S_OK;
}

void CKpModuleSelect::finish(float x, float y, ULONG time, float pressure) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = m_lastX;
        y = m_lastY;
    }
    static_cast<IKpCreator*>(m_lasso.get())->CreateEnd(x, y, m_clock.Next(time), pressure, 1);
}

// Needs m_lasso, so it must run before the pointer is reset.
void CKpModuleSelect::repaintLasso() {
    QRectF area;
    m_lasso->GetBoundRect(&area);
    UpdateItemArea(static_cast<IKpPrimitiveItem*>(m_lasso.get()), area);
}

// True means the item is free for this pen: no other pen holds it, or the first one found holding
// it gave it up. Without a module list, or when that removal fails, the answer is false and the
// caller leaves the item out.
bool CKpModuleSelect::TakeOverFromOtherPens(int32_t penId, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpModules> list = ModuleList(m_presentation);
    if (!list) return false;
    int32_t count = 0;
    list->GetDevicePenCount(&count);
    for (int32_t i = 0; i < count; ++i) {
        if (i == penId) continue;
        kp::ComPtr<IKpSelection> selection;
        if (FAILED(list->get_Selection(i, selection.put())) || !selection) continue;
        VARIANT_BOOL held = VARIANT_FALSE;
        selection->IsItemInSelection(item, &held);
        if (held) return SUCCEEDED(selection->AddPrimitiveItem(VARIANT_FALSE, item, 1));
    }
    return true;
}

HRESULT CKpModuleSelect::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_lasso) return E_FAIL;
    finish(x, y, time, pressure);
    IKpPrimitiveItem* lassoItem = static_cast<IKpPrimitiveItem*>(m_lasso.get());
    RemoveDrawItem(m_presentation, lassoItem);
    repaintLasso();

    kp::ComPtr<IKpModules> list = ModuleList(m_presentation);
    kp::ComPtr<IKpSelection> own;
    if (list) {
        list->get_Selection(penId, own.put());
        // This pen's selection and then every pen's is emptied before picking, so a lasso that
        // catches nothing still clears them all.
        if (own) own->ClearItems();
        int32_t count = 0;
        list->GetDevicePenCount(&count);
        for (int32_t i = 0; i < count; ++i) {
            kp::ComPtr<IKpSelection> selection;
            if (SUCCEEDED(list->get_Selection(i, selection.put())) && selection) selection->ClearItems();
        }
    }

    kp::ComPtr<IKpPrimitiveItems> items;
    if (kp::ComPtr<IKpSlide> slide = ActiveSlide(m_presentation)) slide->get_PrimitiveItems(items.put());
    ULONG count = 0;
    if (items) items->get_Count(&count);
    if (own && count > 0) {
        // A tap picks with its last recorded point, a drag with the lasso's region.
        const bool tap = m_lasso->m_isTap != 0;
        float tx = 0, ty = 0;
        if (tap) {
            LONG points = 0;
            m_lasso->GetPointsCount(&points);
            if (points > 0) m_lasso->GetIndexPoint(points - 1, &tx, &ty);
        }
        const QPainterPath region = tap ? QPainterPath() : m_lasso->SelectionRegion();
        // Lasso hits are gathered first because the last one must be known when adding: three
        // items are added with the flags 0, 0 and 1.
        std::vector<kp::ComPtr<IKpPrimitiveItem>> picked;
        for (ULONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
            kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
            if (!pick) continue;
            VARIANT_BOOL hit = VARIANT_FALSE;
            if (tap) pick->HitTest(tx, ty, &hit);
            else pick->PickByRegion(&region, &hit);
            if (!hit || !TakeOverFromOtherPens(penId, item.get())) continue;
            // The loop does not stop at the first hit, so a tap on overlapping items selects each
            // one that reports a hit, with its own change report.
            if (tap) own->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
            else picked.push_back(item);
        }
        // One change report for the whole loop, with its last item.
        for (size_t i = 0; i < picked.size(); ++i)
            own->AddPrimitiveItem(VARIANT_TRUE, picked[i].get(), i + 1 == picked.size() ? 1 : 0);
    }
    m_lasso.reset();
    return S_OK;
}

// Unlike pen-up this clears only the selection of this pen and picks nothing. The lasso is copied,
// not moved, because repaintLasso still reads m_lasso.
HRESULT CKpModuleSelect::Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_lasso) return E_FAIL;
    finish(x, y, time, pressure);
    kp::ComPtr<CKpSelectStroke> lasso = m_lasso;
    RemoveDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(lasso.get()));
    repaintLasso();
    if (kp::ComPtr<IKpModules> list = ModuleList(m_presentation)) {
        kp::ComPtr<IKpSelection> own;
        if (SUCCEEDED(list->get_Selection(penId, own.put())) && own) own->ClearItems();
    }
    static_cast<IKpPrimitiveItem*>(lasso.get())->Refresh();
    m_lasso.reset();
    return S_OK;
}

// The pen leaves the tool mid-lasso: the lasso goes, the selections stay.
HRESULT CKpModuleSelect::Clearup() {
    if (!m_lasso) return S_OK;
    kp::ComPtr<CKpSelectStroke> lasso = std::move(m_lasso);
    RemoveDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(lasso.get()));
    return S_OK;
}

// --- texture pen ---------------------------------------------------------------------

CKpModuleTexture::~CKpModuleTexture() = default;

QString CKpModuleTexture::DefaultTexture() {
    // Relies on ServerFolder ending in a slash.
    return ServerFolder() + QStringLiteral("Image/Texture/TE01.bmp");
}

HRESULT CKpModuleTexture::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpStrokeTexture")) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = CKpStrokeTexture::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = DiverseInfo(m_presentation, 4);
    *item = asItem(stroke.detach());
    return S_OK;
}

HRESULT CKpModuleTexture::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_current) {
        RemoveDrawItem(m_presentation, asItem(m_current.get()));
        m_current = nullptr;
    }
    kp::ComPtr<CKpStrokeTexture> stroke = CKpStrokeTexture::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = DiverseInfo(m_presentation, 4);
    InitCreatingItem(m_presentation, this, asItem(stroke.get()));
    QString texture;
    if (kp::ComPtr<IKpRenderProperty> render = ModuleRenderProperty(m_presentation, this))
        render->GetDrawTexture(&texture);
    // Set after InitCreatingItem so that the default can replace an empty texture copied from the
    // module.
    stroke->SetDrawTexture(texture.isEmpty() ? DefaultTexture() : texture);
    // The stored colour; the pen keeps its texture brush.
    stroke->m_drawColor = 0xFF870184u;
    const HRESULT hr = creatorOf(stroke.get())->CreateStart(x, y, time, pressure, 1);
    if (FAILED(hr)) return hr;
    m_current = stroke;
    AddDrawItem(m_presentation, asItem(m_current.get()));
    return S_OK;
}

HRESULT CKpModuleTexture::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    return creatorOf(m_current.get())->CreateDrag(x, y, time, pressure, 1);
}

HRESULT CKpModuleTexture::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = std::move(m_current);
    creatorOf(stroke.get())->CreateEnd(x, y, time, pressure, 1);
    // The stroke joins the slide before it leaves the draw items, so it is never in neither list.
    // If adding fails, that result is returned and this function's reference is released all the
    // same.
    const HRESULT hr = AddItemToActiveSlide(m_presentation, asItem(stroke.get()));
    RemoveDrawItem(m_presentation, asItem(stroke.get()));
    return hr;
}

HRESULT CKpModuleTexture::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<CKpStrokeTexture> stroke = std::move(m_current);
    // Ended without the repaint flag and not added to the slide; Refresh follows once the draw
    // item is gone.
    creatorOf(stroke.get())->CreateEnd(x, y, time, pressure, 0);
    RemoveDrawItem(m_presentation, asItem(stroke.get()));
    asItem(stroke.get())->Refresh();
    return S_OK;
}
