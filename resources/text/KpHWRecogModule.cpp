/*
 * Turns strokes written over a text box into text in that box. Pen-down, drag and pen-up build one
 * stroke; unless it is a tap on a word, it joins the pending list and a pass runs at once, with a
 * final pass when the timer has seen the delay go by. The wrapper decides whether a pass may take
 * anything and moves the first-unrecognized index past what it read; the module inserts the units
 * and drops their strokes. Strokes nobody could read become ink items on the slide. Selected
 * finished ink takes its own path through stroke records. The functions at the end own the
 * process's one module and take it down in a fixed order.
 */
#include "resources/text/KpHWRecogModule.h"

#include "helpers/KpHelperXml.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "platform/corvent/KpCorvent.h"
#include "platform/win/KpClock.h"
#include "platform/xml/KpXml.h"
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpRecoEngine.h"
#include "interfaces/IKpStroke.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpValueTypes.h"
#include "resources/text/KpCanvasWidgetLookup.h"
#include "helpers/KpHelperSystem.h"
#include "platform/win/KpKnownFolders.h"
#include "resources/KpStoweryStrings.h"
#include "resources/StoweryModule.h"

#include <QFileInfo>
#include <dlfcn.h>

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcHwRecog, "kp.stowery.hwrecog")

namespace {

constexpr int kPenDownDoubleClickMs = 100;
constexpr float kTapSide = 6.0f;
constexpr int kPartialMinStrokes = 3;
constexpr int kPartialMinSpanMs = 1000;

int32_t tick() { return int32_t(kp::win::GetTickCount()); }

QRectF itemBox(CKpItemText* box) {
    float x = 0, y = 0, w = 0, h = 0;
    static_cast<IKpPrimitiveItem*>(box)->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The number a settings text holds, as the C library reads it: leading
// digits with an optional sign, 0 for anything else.
int settingNumber(const QString& text) {
    // Examples: " 12pt" gives 12 and "-3" gives -3. A lone sign, an empty text or a number too
    // large for an int makes toInt fail, which gives 0.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    while (end < t.size() && t[end].isDigit()) ++end;
    bool ok = false;
    const int n = t.left(end).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// --- the engine wrapper ------------------------------------------------------------------------

CRecoEngineWrapper::CRecoEngineWrapper(CHWRecogModueAtl* owner, scrivane::Engine* engine) : m_owner(owner) {
    // An engine handed in stays the caller's. Only one fetched with GetRecoEngine sets m_shared,
    // and only then does the destructor release it; a failed fetch leaves nothing to release. The
    // owner is merely stored here, because the module is still under construction when it passes
    // itself in.
    if (engine) {
        m_engine = engine;
    } else {
        m_engine = kp::stowery::GetRecoEngine();
        m_shared = m_engine != nullptr;
    }
    if (m_engine) m_engine->SetRecoLanguage(0x409);
}

CRecoEngineWrapper::~CRecoEngineWrapper() {
    if (m_shared) kp::stowery::ReleaseRecoEngine();
}

// Reads strokes first to count - 1. The answer is -1 for a failure, 0 when nothing is taken yet, 1
// after a final pass and 2 after a partial one. When units were added, `first` is moved past the
// last stroke they cover, so the caller can tell which strokes are done by comparing it with the
// old value. A range outside the stroke list answers 0.
int CRecoEngineWrapper::RecognizeInk(const std::vector<TevInputStroke*>& strokes, int& first, int count,
                                     RecoResultList& units, bool delayPassed) {
    if (strokes.empty() || first < 0 || first >= count || count > int(strokes.size())) return 0;
    if (!m_engine) return -1;
    const int32_t now = tick();
    // Both ends of the range need points, since the timing tests below read their first and last
    // time stamps.
    const auto& lastRaw = strokes[count - 1]->RawPoints();
    const auto& firstRaw = strokes[first]->RawPoints();
    if (lastRaw.empty() || firstRaw.empty()) return -1;
    // The timer may fire a little before the clock has moved on by the whole
    // delay (timers are coarse): its firing is what makes the pass final.
    const bool final = delayPassed || int64_t(uint32_t(now - lastRaw.back().time)) >= m_owner->m_delay;
    if (!final) {
        if (count - first < kPartialMinStrokes) return 0;
        // The time runs from the end of the first unread stroke to the start of the last one. With
        // the first ending at 5000 ms, a last stroke begun at 5800 is too early (800 ms), one
        // begun at 6200 is late enough.
        if (int64_t(lastRaw.front().time) - int64_t(firstRaw.back().time) < kPartialMinSpanMs) return 0;
    }
    const uint16_t language = m_engine->GetRecoLanguage();
    const bool spacing = kp::stowery::UsesWordSpacing(language, m_engine->GetEngineType());
    if (!final && spacing) {
        // A word can be taken while writing only when the writing has moved
        // on from it by a line's height (below), and that line is at least as
        // high as the last stroke: without ink that far left of the last
        // stroke the engine is not asked until the final pass. (The height
        // of the whole writing would be too much: a line that runs uphill or
        // downhill is higher than any of its words.)
        const QRectF last = kp::stowery::UnionStrokeBounds(strokes, count - 1, count - 1);
        bool apart = false;
        // The last stroke's own height is the yardstick. If it starts at x = 200 and is 40 high,
        // at least one earlier stroke must end at x = 160 or further left, otherwise the engine is
        // spared this pass.
        for (int i = first; i < count - 1 && !apart; ++i)
            apart = kp::stowery::UnionStrokeBounds(strokes, i, i).right() <= last.left() - last.height();
        if (!apart) return 0;
    }
    std::vector<scrivane::Stroke> pass;
    // The pass starts at `first`, so the stroke numbers in the engine's results count from 0
    // there. They have to be shifted by `first` before they index `strokes`.
    for (int i = first; i < count; ++i) pass.push_back(kp::stowery::ToEngineStroke(strokes[i]->RawPoints(), true));
    std::vector<scrivane::Result> results;
    if (!m_engine->Recognize(pass, results)) return -1;
    if (results.empty()) return 0;
    if (!final) {
        // Two results are enough only with enough strokes; with fewer strokes it takes three. A
        // language of 0x804 has 0x04 in its low ten bits and needs 9 strokes, 0x409 needs 5. Six
        // strokes read as two results are therefore taken for 0x409 but wait for 0x804.
        const int minStrokes = (language & 0x3FF) == 0x04 ? 9 : 5;
        if (results.size() < 2 || (count - first < minStrokes && results.size() < 3)) return 0;
        // The last result may still be growing under the pen, so it is held back. Its strokes stay
        // unread and come up again in the next pass.
        results.pop_back();
        // Words are read from the picture of the whole line: ink of letters
        // not finished yet reads as other words ("|" for the first line of
        // an "H"). A word is taken while the pupil writes only when the
        // writing has moved on from it by a word's gap (a line's height);
        // otherwise the line waits for the final pass.
        if (spacing) {
            // The highest stroke any remaining result covers, as an index into `strokes`. With
            // first = 4 and a result ending at its stroke 2, taken is 6.
            int taken = -1;
            for (const scrivane::Result& r : results) taken = std::max(taken, first + r.lastStroke);
            // At least one stroke must lie beyond the taken ones, or there is no later writing to
            // measure a gap to.
            if (taken < first || taken + 1 >= count) return 0;
            const QRectF done = kp::stowery::UnionStrokeBounds(strokes, first, taken);
            const QRectF open = kp::stowery::UnionStrokeBounds(strokes, taken + 1, count - 1);
            // The taller of the finished and the open part stands for the line's height. With
            // heights 50 and 30, the open part must begin at least 50 to the right of where the
            // finished part ends.
            const double line = std::max(done.height(), open.height());
            if (open.left() - done.right() < line) return 0;
        }
    }
    const int offset = first;
    const int before = int(units.size());
    kp::stowery::MakeResultUnits(results, count - first, offset, now, spacing,
                                 [&](int f, int l) { return kp::stowery::UnionStrokeBounds(strokes, f, l); }, units);
    // Only a pass that produced units moves `first`. The limit to count keeps it from pointing
    // past the strokes this pass was given: units ending at stroke 6 of 7 move it to 7, which
    // means all are read.
    if (int(units.size()) > before) {
        int last = -1;
        for (const auto& u : units) last = std::max(last, u->lastStroke);
        first = std::min(last + 1, count);
    }
    return final ? 1 : 2;
}

// The variant for finished ink: no delay, no partial pass, and `first` is passed by value, so the
// caller's index does not move. All points get time 0, and so do the units. The answer is 1 when
// the engine ran, even if it found nothing, 0 for an empty or wrong range and -1 when the engine
// is absent or fails.
int CRecoEngineWrapper::RecognizeRecords(const std::vector<StrokeRecord>& records, int first, int count,
                                         RecoResultList& units) {
    if (records.empty() || first < 0 || first >= count || count > int(records.size())) return 0;
    if (!m_engine) return -1;
    std::vector<scrivane::Stroke> pass;
    for (int i = first; i < count; ++i) {
        scrivane::Stroke stroke;
        for (const QPointF& p : records[i].points) stroke.push_back({float(p.x()), float(p.y()), 0});
        pass.push_back(std::move(stroke));
    }
    std::vector<scrivane::Result> results;
    if (!m_engine->Recognize(pass, results)) return -1;
    const bool spacing = kp::stowery::UsesWordSpacing(m_engine->GetRecoLanguage(), m_engine->GetEngineType());
    kp::stowery::MakeResultUnits(results, count - first, first, 0, spacing,
                                 [&](int f, int l) { return kp::stowery::UnionRecordBounds(records, f, l); }, units);
    return 1;
}

// --- the module --------------------------------------------------------------------------------

namespace {
// The engine the next module is made with (createWithEngine); null: the shared one.
scrivane::Engine* g_nextEngine = nullptr;
constexpr ULONG kRecognitionModuleId = 9;
constexpr intptr_t kRecognitionCursor = 203;
} // namespace

// create() takes no engine, so it travels through g_nextEngine, which the constructor reads and
// clears. It is cleared here again in case no constructor ran; otherwise the next module would
// pick up this engine.
kp::ComPtr<CHWRecogModueAtl> CHWRecogModueAtl::createWithEngine(scrivane::Engine* engine) {
    g_nextEngine = engine;
    kp::ComPtr<CHWRecogModueAtl> made = create();
    g_nextEngine = nullptr;
    return made;
}

// The wrapper must exist before the body runs, because SetRecognitionLanguage reaches the engine
// through it. That call also sets the mode and range that belong to the language.
CHWRecogModueAtl::CHWRecogModueAtl() : m_wrapper(std::make_unique<CRecoEngineWrapper>(this, g_nextEngine)) {
    g_nextEngine = nullptr;
    m_moduleId = kRecognitionModuleId;
    m_branchId = 0;
    m_cursor = kRecognitionCursor;
    m_language = kp::stowery::GetLanguageManager().DefaultLanguage();
    SetRecognitionLanguage(2821);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is a member, so the connection ends with it and the captured `this` cannot outlive
    // the module through it.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnRecognitionTimer(); });
}

// The timer goes first so that no pass starts during the teardown. The strokes are then taken out
// of the presentation's draw list, the mouse grab and the double-click time are given back, and
// last the box is told to forget this module, so it keeps no pointer to it.
CHWRecogModueAtl::~CHWRecogModueAtl() {
    m_timer.stop();
    ClearPendingStrokes();
    endPen();
    SetTargetTextBox(nullptr);
}

// The language chooses the engine's mode and range, which are set before the language itself.
// Values are cut to 16 bits, so callers check the range first. Without an engine only the members
// change.
void CHWRecogModueAtl::SetRecognitionLanguage(int language) {
    m_language = uint16_t(language);
    if (language == 2821) {
        m_mode = 1;
        m_range = 0x33F0F;
    } else if (language == 2824) {
        m_mode = 1;
        m_range = 0x3FF0F;
    } else {
        m_mode = 0;
        m_range = 0xF;
    }
    scrivane::Engine* engine = m_wrapper->Engine();
    if (!engine) return;
    engine->SetRecoMode(m_mode);
    engine->SetRecoRange(m_range);
    engine->SetRecoLanguage(m_language);
    // The engine has the last word: its language is read back, and if it reports none (0), the
    // language manager's default is used for m_language.
    m_language = engine->GetRecoLanguage();
    if (m_language == 0) m_language = kp::stowery::GetLanguageManager().DefaultLanguage();
}

// Both files must load and hold their elements before anything is changed, so an early return
// leaves the module's language, delay and font size as they were. The configuration gives the base
// values; the user's own "Dis" values win over them when they are not 0.
void CHWRecogModueAtl::LoadRecognitionSettings(const QString& userFile, const QString& configFolder) {
    kp::xml::Document user;
    if (userFile.isEmpty() || !user.loadFile(userFile)) return;
    const kp::xml::Element userRoot = user.documentElement();
    if (userRoot.isNull()) return;
    const kp::xml::Element info = userRoot.firstChildElement(QStringLiteral("UsersInfo"));
    if (info.isNull()) return;
    const int disLanguage = settingNumber(info.attributeOr(QStringLiteral("DisLanguage"), QString()));
    // A missing DisTime reads as 1000 and, not being 0, wins over the configuration: with
    // DefaultRecogTime at 600 the delay becomes 1000. A DisTime of 0 lets the 600 through.
    const int disTime = settingNumber(info.attributeOr(QStringLiteral("DisTime"), QStringLiteral("1000")));
    const int disFontSize = settingNumber(info.attributeOr(QStringLiteral("DisFontSize"), QString()));

    kp::xml::Document config;
    if (configFolder.isEmpty() || !config.loadFile(QDir(configFolder).filePath(QStringLiteral("ScribletConfig.xml")))) return;
    const kp::xml::Element configRoot = config.documentElement();
    if (configRoot.isNull()) return;
    const kp::xml::Element settings = configRoot.firstChildElement(QStringLiteral("Settings"));
    if (settings.isNull()) return;
    const QString current = settings.attributeOr(QStringLiteral("CurRecogLang"), QString());
    const QString list = settings.attributeOr(QStringLiteral("RecogLangList"), QString());
    const QString defaultLanguage = settings.attributeOr(QStringLiteral("DefaultRecogLang"), QString());
    const QString fontSize = settings.attributeOr(QStringLiteral("DefaultRecogFontSize"), QString());
    const QString time = settings.attributeOr(QStringLiteral("DefaultRecogTime"), QStringLiteral("600"));

    const QString language = list.contains(current) ? current : defaultLanguage;
    if (!language.isEmpty()) {
        int code = settingNumber(language);
        if (disLanguage != 0 && disLanguage != code) code = disLanguage;
        // SetRecognitionLanguage narrows the code to 16 bits; a larger number would silently turn
        // into another language, so it is left out here.
        if (code > 0 && code <= 0xFFFF) SetRecognitionLanguage(code);
    }
    if (!time.isEmpty()) {
        int delay = settingNumber(time);
        if (disTime != 0 && disTime != delay) delay = disTime;
        // A delay below zero would recognise at once and forever.
        if (delay >= 0) m_delay = delay;
    }
    if (!fontSize.isEmpty()) {
        int size = settingNumber(fontSize);
        if (disFontSize != 0 && disFontSize != size) size = disFontSize;
        // -1 stands for "no fixed size": UnitFontSize then takes the size from the writing. 0 and
        // other negative numbers leave the present size alone.
        if (size == -1 || size > 0) m_fontSize = size;
    }
}

// Fetches the two locations from the main frame. Failing to get the user file ends it here;
// failing to get the folder passes an empty one on, with which the other overload changes nothing.
void CHWRecogModueAtl::LoadRecognitionSettings() {
    if (!m_presentation) return;
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    QString userFile, configFolder;
    if (FAILED(m_presentation->get_Application(application.put())) || !application ||
        FAILED(application->get_MainFrame(frame.put())) || !frame || FAILED(frame->GetDiverseInfo(0, &userFile)))
        return;
    if (FAILED(frame->GetDiverseInfo(6, &configFolder))) configFolder.clear();
    LoadRecognitionSettings(userFile, configFolder);
}

// --- the pen -----------------------------------------------------------------------------------

void CHWRecogModueAtl::endPen() {
    // Several paths end the pen, so this has to bear being called twice. The grab is released only
    // while the canvas itself holds it, leaving another widget's grab alone, and a saved
    // double-click time of -1 means there is nothing to put back.
    if (m_canvas && QWidget::mouseGrabber() == m_canvas) m_canvas->releaseMouse();
    if (m_savedDoubleClick >= 0) {
        if (QStyleHints* hints = QGuiApplication::styleHints()) hints->setMouseDoubleClickInterval(m_savedDoubleClick);
        m_savedDoubleClick = -1;
    }
}

// Starts a stroke. The timer is stopped before anything else, so no final pass can run while the
// pen is writing; pen-up starts it again. A second press without a pen-up between is refused.
HRESULT CHWRecogModueAtl::PerformLButtonDown(int32_t penId, float x, float y) {
    m_timer.stop();
    if (m_penDown) return E_FAIL;
    if (m_inProgress) dropItem(m_inProgress.get());
    m_inProgress = nullptr;
    if (QStyleHints* hints = QGuiApplication::styleHints()) {
        // Qt reports a second press within this interval as a double-click instead of a press.
        // Letters are written in quick strokes, so the interval is cut to 100 ms while the pen is
        // down and the old value is kept for endPen. The setting is application-wide, so each path
        // that ends the pen has to restore it.
        m_savedDoubleClick = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(kPenDownDoubleClickMs);
    }
    if (m_canvas) m_canvas->grabMouse();
    kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
    if (!item) {
        // The flag stays clear and the grab and double-click time go back.
        endPen();
        return E_FAIL;
    }
    // The input stroke has to be created before GetInputStroke can hand it out; it gets this
    // module as its owner for repaints.
    item->CreateInputStroke(this);
    TevInputStroke* ink = item->GetInputStroke();
    if (m_presentation) {
        LONG window = 0;
        m_presentation->get_CanvasWnd(&window);
        static_cast<IKpPrimitiveItem*>(item.get())->put_CanvasWnd(window);
        // The stroke shows through the canvas's painter while it is written.
        kp::ComPtr<IKpCreatingPainter> painter;
        if (SUCCEEDED(m_presentation->GetDefaultCreatingPainter(painter.put())) && painter)
            static_cast<IKpPrimitiveItem*>(item.get())->put_DefaultCreatingPainter(painter.get());
        // The pen's current width and colour are read at each pen-down, so a change in the toolbar
        // counts from the next stroke. When any of these calls fails, the values of the stroke
        // before stay in use.
        if (kp::ComPtr<IKpModules> modules = kp::modules::ModuleList(m_presentation)) {
            kp::ComPtr<IKpRenderProperty> pen;
            if (SUCCEEDED(modules->GetPenRenderProperty(-1, pen.put())) && pen) {
                float width = 0;
                // Converting a NaN or an infinite width to int is undefined, hence the isfinite
                // test. The fraction is cut off: 4.7 becomes 4.
                if (SUCCEEDED(pen->GetWidth(&width)) && std::isfinite(width)) m_penWidth = int(width);
                ULONG colour = 0;
                if (SUCCEEDED(pen->GetDrawColor(&colour))) m_penColor = uint32_t(colour) & 0xFFFFFF;
            }
        }
    }
    ink->RenderProperty().SetColor(m_penColor);
    // The live stroke is drawn 1.8 times as wide as the pen: width 5 is drawn as 9.
    // KeepUnreadStrokesAsInk uses the plain width for the ink it makes.
    ink->RenderProperty().SetWidth(float(m_penWidth) * 1.8f);
    const TevInputPoint point(x, y, tick(), 0.5f);
    ink->PenDown(penId, point);
    // The stroke already has its first point when it becomes the one in progress and enters the
    // draw list. dropItem is the counterpart that takes it out again.
    m_inProgress = item;
    if (m_presentation) kp::modules::AddDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(item.get()));
    m_lastPoint = point;
    m_penDown = true;
    return S_OK;
}

// Adds the segment from the last point to this one, so m_lastPoint has to be moved on after each
// call. Without a pen-down before it, the call fails and draws nothing.
HRESULT CHWRecogModueAtl::PerformDrag(int32_t penId, float x, float y) {
    m_timer.stop();
    if (!m_penDown || !m_inProgress || !m_inProgress->HasInputStroke()) return E_FAIL;
    const TevInputPoint point(x, y, tick(), 0.5f);
    m_inProgress->GetInputStroke()->PenMove(penId, m_lastPoint, point);
    m_lastPoint = point;
    return S_OK;
}

// A stroke is a tap when its points spread over less than 6 in both directions. A dot with x from
// 10 to 14 and y from 20 to 21 is one; a dash 6 long is not.
bool CHWRecogModueAtl::isTap(TevInputStroke* stroke) const {
    const auto& points = stroke->RawPoints();
    if (points.empty()) return false;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return std::max(maxX - minX, 2.0f) < kTapSide && std::max(maxY - minY, 2.0f) < kTapSide;
}

// Ends the stroke and decides what it was: a tap on a word of the open editor brings up that
// word's alternatives, everything else joins the pending strokes and is offered to the engine at
// once.
HRESULT CHWRecogModueAtl::PerformLButtonUp(int32_t penId, float x, float y) {
    if (!m_inProgress || !m_target || !m_penDown || !m_inProgress->HasInputStroke()) return E_FAIL;
    m_penDown = false;
    // The stroke leaves m_inProgress before any further work, so a paint or a clear that comes in
    // during the calls below does not meet it as one still being written.
    kp::ComPtr<CKpTInputHWStroke> item = std::move(m_inProgress);
    m_inProgress = nullptr;
    TevInputStroke* ink = item->GetInputStroke();
    ink->PenUp(penId, TevInputPoint(x, y, tick(), 0.5f));
    bool handled = false;
    kp::stowery::CTextCtrl& edit = m_target->EditControl();
    if (edit.HasWindow() && isTap(ink)) {
        const QRectF b = ink->GetBounds();
        QString word;
        int start = -1;
        // The word is looked up around the middle of the tap. Without a word there the tap counts
        // as writing, such as a full stop or the dot of an "i".
        if (edit.GetWordInRect(float(b.center().x()), float(b.center().y()), 1.0f, 1.0f, &word, &start) &&
            start >= 0) {
            dropItem(item.get());
            handled = true;
            // The range is given as start and one past the end: a word of 5 letters at position 4
            // is passed as 4 and 9.
            kp::stowery::ShowWordAlternatives(m_target, m_alternatives, word, start, start + int(word.size()));
        }
    }
    if (!handled) {
        m_pending.push_back(item);
        // The count must follow the list before the pass, since RecognizePendingStrokes reads only
        // strokes below m_strokeCount.
        m_strokeCount = int(m_pending.size());
        // A failing engine must not swallow the writing: the unread strokes are first turned into
        // ink, then the list is emptied. The other order would leave nothing to keep. A result of
        // 0 just means that the strokes wait for more writing or for the timer.
        if (RecognizePendingStrokes() < 0) {
            KeepUnreadStrokesAsInk();
            ClearPendingStrokes();
        }
    }
    // Started after a tap as well, because pen-down stopped the timer and earlier strokes may
    // still be waiting for their final pass.
    startTimer();
    endPen();
    return S_OK;
}

// Takes back the stroke being written: it is finished with a pen-up, then removed without ever
// reaching the pending list. Strokes written before it are left alone. S_FALSE says there was
// nothing to take back.
HRESULT CHWRecogModueAtl::Revert(int32_t penId, float x, float y) {
    m_penDown = false;
    kp::ComPtr<CKpTInputHWStroke> item = std::move(m_inProgress);
    m_inProgress = nullptr;
    endPen();
    if (!item || !item->HasInputStroke()) return S_FALSE;
    item->GetInputStroke()->PenUp(penId, TevInputPoint(x, y, tick(), 0.5f));
    dropItem(item.get());
    return S_OK;
}

// Keeps both sides in step: the old box is detached before the pointer changes, the new one
// attached after. A different box also resets m_toldInkKept, so the message about kept ink comes
// at most once for each box.
void CHWRecogModueAtl::SetTargetTextBox(CKpItemText* box) {
    if (m_target && m_target != box) m_target->DetachRecognitionModule(this);
    if (box != m_target) m_toldInkKept = false;
    m_target = box;
    if (m_target) m_target->AttachRecognitionModule(this);
}

void CHWRecogModueAtl::ShowWordAlternatives(const QString& word, int first, int last) {
    if (m_target) kp::stowery::ShowWordAlternatives(m_target, m_alternatives, word, first, last);
}

// Strokes belong to the presentation they were written on. They are kept as ink and cleared while
// m_presentation still names the old one, because adding ink and leaving the draw list both go
// through that pointer. Setting the same presentation again changes nothing.
void CHWRecogModueAtl::SetPresentation(IKpPresentation* presentation) {
    if (presentation == m_presentation) return;
    KeepUnreadStrokesAsInk();
    ClearPendingStrokes();
    m_presentation = presentation;
}

// The item is hidden before the refresh, so its place is painted without it, and only then leaves
// the draw list. The hidden state has a second use: KeepUnreadStrokesAsInk passes over hidden
// strokes.
void CHWRecogModueAtl::dropItem(CKpTInputHWStroke* item) {
    auto* primitive = static_cast<IKpPrimitiveItem*>(item);
    item->put_Visible(VARIANT_FALSE);
    if (m_presentation) {
        primitive->Refresh();
        kp::modules::RemoveDrawItem(m_presentation, primitive);
    }
}

// The stroke being written is painted last and so lies over the waiting ones.
HRESULT CHWRecogModueAtl::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    for (auto& item : m_pending) static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(painter, x, y, width, height);
    if (m_inProgress) static_cast<IKpPrimitiveItem*>(m_inProgress.get())->PerformItemPaint(painter, x, y, width, height);
    return S_OK;
}

void CHWRecogModueAtl::RepaintStroke(TevInputStroke* stroke) {
    if (m_presentation && stroke && stroke->Item()) stroke->Item()->PaintLocal();
}
void CHWRecogModueAtl::RepaintStrokeRect(TevInputStroke* stroke, float x, float y, float width, float height) {
    if (m_presentation && stroke && stroke->Item()) stroke->Item()->PaintScreenRect(x, y, width, height);
    // The canvas widget is asked directly only when there is no presentation. toAlignedRect rounds
    // outwards, so a range from 10.4 to 12.1 repaints 10 to 13 and leaves no edge behind.
    if (m_presentation) m_presentation->RepaintRect(x, y, width, height, VARIANT_FALSE);
    else if (m_canvas) m_canvas->update(QRectF(x, y, width, height).toAlignedRect());
}

// --- the timer and the passes --------------------------------------------------------------------

void CHWRecogModueAtl::startTimer() { m_timer.start(std::max(0, m_delay)); }

// Gives the strokes still unread their final pass, unless the pen is down again or everything has
// been read.
void CHWRecogModueAtl::OnRecognitionTimer() {
    m_timer.stop();
    if (!m_penDown && m_strokeCount > m_firstUnrecognized) {
        // Timers are coarse and may fire a little before the clock has moved
        // on by the whole delay since the last pen-up: the rest is waited
        // for, so the final pass comes one delay after the last stroke every
        // time, never not at all.
        const int last = std::min(m_strokeCount, int(m_pending.size())) - 1;
        if (last >= 0 && m_pending[last]->HasInputStroke() && !m_pending[last]->GetInputStroke()->RawPoints().empty()) {
            // The unsigned difference carries on when the 32-bit tick wraps: a stroke stamped -256
            // and a clock at 256 give 512 ms.
            const int64_t elapsed =
                int64_t(uint32_t(tick() - m_pending[last]->GetInputStroke()->RawPoints().back().time));
            if (elapsed < m_delay) {
                // With a delay of 600 and 597 ms gone, the timer is set for the remaining 3. At
                // least 1 ms is waited.
                m_timer.start(int(std::max<int64_t>(1, m_delay - elapsed)));
                return;
            }
        }
        // The final pass: what it cannot read (a failing engine, writing it
        // finds no text in) stays on the page as ink.
        const int result = RecognizePendingStrokes(true);
        // Both outcomes turn unread strokes into ink. At 0 the list stays, with the first box and
        // the word alternatives, so later writing goes on in the same text; below 0 it is emptied
        // and the next writing starts afresh.
        if (result <= 0) KeepUnreadStrokesAsInk();
        if (result < 0) ClearPendingStrokes();
    }
    if (m_target && m_target->EditWindowVisible()) m_target->EditControl().AutoSize();
}

// Runs one pass over the strokes from m_firstUnrecognized up to m_strokeCount and carries its
// result into the box and onto the page. It answers what RecognizeInk answers, and -1 also when
// the indices leave nothing to read.
int CHWRecogModueAtl::RecognizePendingStrokes(bool delayPassed) {
    const int n = int(m_pending.size());
    if (n == 0 || m_firstUnrecognized < 0 || m_firstUnrecognized > n - 1 || m_strokeCount < 1 || m_strokeCount > n)
        return -1;
    if (m_firstUnrecognized >= m_strokeCount) {
        m_strokeCount = m_firstUnrecognized + 1;
        return -1;
    }
    std::vector<TevInputStroke*> strokes;
    for (auto& item : m_pending) {
        // No stroke may be skipped here: positions in `strokes` must equal positions in m_pending,
        // since the index that comes back is used on both.
        if (!item->HasInputStroke()) return -1;
        strokes.push_back(item->GetInputStroke());
    }
    // The text takes the pen colour of the first stroke read: ARGB to 0x00BBGGRR.
    const uint32_t argb = strokes[m_firstUnrecognized]->RenderProperty().GetColor();
    // Red and blue change places and the top byte goes: 0xFF112233 becomes 0x00332211.
    const uint32_t colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    // RecognizeInk gets m_firstUnrecognized by reference and moves it, so the old value is needed
    // to find the strokes this pass has read.
    const int oldFirst = m_firstUnrecognized;
    RecoResultList units;
    const int result = m_wrapper->RecognizeInk(strokes, m_firstUnrecognized, m_strokeCount, units, delayPassed);
    if (result < 0) return result;
    // Measured before the insertion, which may move the box or make it grow; the old place has to
    // be repainted too.
    const QRectF before = m_target ? itemBox(m_target) : QRectF();
    if (m_target)
        for (const auto& unit : units)
            if (!unit->IsSpace()) insertUnit(*unit, colour);
    // Strokes that were read vanish from the canvas but stay in m_pending, because the two indices
    // count from the start of the list. If the index moved from 0 to 3, strokes 0 to 2 are dropped
    // and stroke 3 is the next to read.
    for (int i = oldFirst; i < m_firstUnrecognized && i < n; ++i) dropItem(m_pending[i].get());
    // The box shows its new text on the canvas: the slide's picture is made
    // again where the box stood and where it stands now.
    if (m_target && m_presentation && !units.empty()) {
        kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
        kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(m_presentation);
        if (services && slide) {
            // Old and new place in one rectangle, widened by 10 on each side.
            const QRectF area = before.united(itemBox(m_target)).adjusted(-10, -10, 10, 10);
            services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                          float(area.height()), VARIANT_TRUE);
        }
        // The box the text tool placed for the writing now stands at the
        // text: the frame puts its text bar under it again.
        if (m_target->CreatedByTool && m_target->InputMode() != 1)
            kp::stowery::PostToTextFrame(m_presentation, kp::stowery::kWmTextToolBox, kp::stowery::kTextRequest,
                                         reinterpret_cast<intptr_t>(static_cast<IKpPrimitiveItem*>(m_target)));
    }
    return result;
}

// A fixed size of 30 gives 30 * 20 / 15 + 0.5 = 40.5. With -1 the shorter side of the first unit's
// box is the size.
float CHWRecogModueAtl::UnitFontSize(const QRectF& firstBox) const {
    if (m_fontSize != -1) return float(double(m_fontSize) * 20.0 / 15.0 + 0.5);
    return float(std::min(firstBox.width(), firstBox.height()));
}

// Puts one unit into the target box, which the caller has checked to be there. Spaces between
// words are added here, which is why the caller leaves out the space units.
void CHWRecogModueAtl::insertUnit(const CRecoResultUnit& unit, uint32_t colour) {
    scrivane::Engine* engine = m_wrapper->Engine();
    const bool spacing =
        engine && kp::stowery::UsesWordSpacing(engine->GetRecoLanguage(), engine->GetEngineType());
    // An empty m_boxes marks the first unit since the last clear. It alone places the box and
    // fixes m_unitSize; later units follow at the same size, so the text does not change height
    // from word to word.
    if (m_boxes.empty()) {
        m_boxes.push_back(unit.inkBox);
        m_unitSize = UnitFontSize(unit.inkBox);
        QRectF at = unit.inkBox;
        if (spacing && m_fontSize == -1) {
            // A word read whole: the text is made as tall as the writing
            // (its letters, not the line they stand in), and its letters
            // stand where the written ones stood.
            const QString face = kp::stowery::CTextCtrl::kInitialFace;
            const double h = unit.inkBox.height();
            const QRectF measured = kp::stowery::CTextCtrl::LineInk(unit.m_text, face, h);
            // Text without measurable ink would make the division below blow up, so it keeps the
            // plain size.
            if (measured.height() >= 1) {
                // The size grows by the ratio of written to measured height, between 1 and 3
                // times. Writing 60 high whose text measures 40 gives 60 * 1.5 = 90; if it
                // measures 15, the ratio of 4 is held at 3 and gives 180.
                m_unitSize = float(h * std::clamp(h / measured.height(), 1.0, 3.0));
                // Measured again, because the ink's offset inside the line changes with the size.
                const QRectF ink = kp::stowery::CTextCtrl::LineInk(unit.m_text, face, m_unitSize);
                // The box is placed a part of the size above the point given.
                at.moveTopLeft(unit.inkBox.topLeft() - ink.topLeft() + QPointF(0, m_unitSize * 0.3));
            }
        }
        // In input mode 1 the box stays where it is and only receives the text.
        if (m_target->InputMode() != 1) m_target->PlaceAtRecognizedText(at, m_unitSize);
    }
    const float size = m_unitSize;
    const QString space = QStringLiteral(" ");
    // Right-to-left text gets its space in front of each word but the first in the box; other text
    // gets it after each word, so it ends with a space ready for the next one.
    if (m_target->RightToLeft()) {
        const bool lead = spacing && !m_target->EditControl().IsEmpty();
        m_target->InsertRecognizedText(lead ? space + unit.m_text : unit.m_text, size, colour);
    } else {
        m_target->InsertRecognizedText(unit.m_text, size, colour);
        if (spacing) m_target->InsertRecognizedText(space, size, colour);
    }
    kp::stowery::AddWordAlternatives(m_alternatives, unit);
}

// Recognises finished strokes into the target box in one go. With firstUnitSets the first unit's
// size and colour hold for the whole text, otherwise each unit brings its own. The boxes and
// alternatives of earlier writing are replaced. True means that at least one unit other than a
// space was inserted.
bool CHWRecogModueAtl::RecognizeStrokeRecords(const std::vector<StrokeRecord>& records, bool firstUnitSets) {
    if (records.empty() || !m_target) return false;
    m_boxes.clear();
    m_alternatives.clear();
    RecoResultList units;
    if (m_wrapper->RecognizeRecords(records, 0, int(records.size()), units) < 0) {
        m_boxes.clear();
        m_alternatives.clear();
        return false;
    }
    bool any = false;
    // Start values for a space that comes before the first unit.
    float size = 10.0f;
    uint32_t colour = 0;
    for (const auto& unit : units) {
        // Unlike in insertUnit, the space units themselves are inserted here and no others are
        // added.
        if (unit->IsSpace()) {
            m_target->InsertRecognizedText(QStringLiteral(" "), size, colour);
            continue;
        }
        any = true;
        m_boxes.push_back(unit->inkBox);
        if (!firstUnitSets || m_boxes.size() == 1) {
            // A unit whose first stroke lies outside the records keeps the colour in use so far.
            if (unit->firstStroke >= 0 && unit->firstStroke < int(records.size())) {
                const uint32_t argb = records[unit->firstStroke].colour;
                colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
            }
            if (firstUnitSets && m_fontSize != -1) {
                size = float(double(m_fontSize) * 20.0 / 15.0 + 0.5);
            } else {
                const int characters = std::max<int>(1, int(unit->m_text.size()));
                // The width is shared among the characters: a box 120 wide and 50 high with 4
                // characters gives min(30, 50) = 30. At least one character is counted, so an
                // empty text does not divide by zero.
                size = float(std::min(unit->inkBox.width() / characters, unit->inkBox.height()));
            }
        }
        m_target->InsertRecognizedText(unit->m_text, size, colour);
    }
    kp::stowery::BuildLineAlternatives(m_alternatives, units);
    return any;
}

// Replaces the selected ink with its text. The strokes are hidden while the user chooses from the
// alternatives; afterwards they are either shown again or deleted in favour of the box. False
// means that no text was offered, for example because the selection holds something other than
// ink.
bool CHWRecogModueAtl::RecognizeSelectedInk() {
    if (!m_presentation || !m_target) return false;
    kp::ComPtr<IKpModules> modules = kp::modules::ModuleList(m_presentation);
    kp::ComPtr<IKpSelection> selection;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ULONG selected = 0;
    if (!modules || FAILED(modules->get_Selection(-1, selection.put())) || !selection ||
        FAILED(selection->GetItemRange(range.put())) || !range || FAILED(range->get_Count(&selected)) || selected == 0)
        return false;
    kp::ComPtr<IKpSlide> slide = kp::modules::ActiveSlide(m_presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return false;
    // Clears the recognising mark on every way out of this method, of which there are many. It
    // holds the box it was made with, so it does not depend on m_target later.
    struct Recognising {
        CKpItemText* box;
        ~Recognising() { box->SetRecognising(false); }
    } recognising{m_target};
    m_target->SetRecognising(true);

    static const QStringList inkTypes = {
        QStringLiteral("KpBrushStroke"),     QStringLiteral("KpBrushStrokeVelocity"), QStringLiteral("KpCombineStroke"),
        QStringLiteral("KpFluorescentStroke"), QStringLiteral("KpLaserStroke"),       QStringLiteral("KpSmoothStroke"),
        QStringLiteral("KpStrokeTexture")};
    std::vector<StrokeRecord> records;
    for (ULONG i = 0; i < selected; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString type;
        // One item that is not ink ends the whole attempt before anything has been hidden or
        // inserted.
        if (FAILED(range->GetItem(KpVariant(int32_t(i)), item.put())) || !item || FAILED(item->get_Type(&type)) ||
            !inkTypes.contains(type))
            return false;
        kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item.get());
        if (!stroke) continue;
        StrokeRecord record;
        LONG count = 0;
        stroke->GetPointsCount(&count);
        for (LONG k = 0; k < count; ++k) {
            float x = 0, y = 0;
            if (SUCCEEDED(stroke->GetIndexPoint(k, &x, &y))) record.points.push_back(QPointF(x, y));
        }
        kp::ComPtr<IKpColor> colour;
        if (SUCCEEDED(stroke->get_DrawColor(colour.put())) && colour) {
            unsigned char r = 0, g = 0, b = 0;
            colour->get_Red(&r);
            colour->get_Green(&g);
            colour->get_Blue(&b);
            // The three channels are packed with a full top byte, the ARGB order that
            // RecognizeStrokeRecords takes apart again.
            record.colour = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
        record.stroke = stroke;
        records.push_back(std::move(record));
    }
    if (records.empty() || !RecognizeStrokeRecords(records, true) || m_boxes.empty()) return false;
    for (auto& r : records) r.stroke->put_Visible(VARIANT_FALSE);

    // The menu opens at the top right corner of all recognised units together. Without a canvas
    // widget the point stays in canvas coordinates.
    QRectF joined = m_boxes.front();
    for (const QRectF& b : m_boxes) joined = joined.united(b);
    LONG window = 0;
    m_presentation->get_CanvasWnd(&window);
    QPoint at(int(joined.right()), int(joined.top()));
    if (QWidget* canvas = kp::stowery::FindCanvasWidget(window)) at = canvas->mapToGlobal(at);
    auto* box = static_cast<IKpPrimitiveItem*>(m_target);
    // The box is not on the slide yet, so it is put in the draw list to be visible while the menu
    // is open, and taken out right after.
    kp::modules::AddDrawItem(m_presentation, box);
    const int answer = kp::stowery::ShowLineAlternatives(m_target, m_alternatives, at, 0,
                                                         int(m_target->EditControl().GetText().size()));
    kp::modules::RemoveDrawItem(m_presentation, box);
    box->Refresh();
    // Answer 2 brings the strokes back and leaves the box off the slide. The result is still true,
    // since the text was offered.
    if (answer == 2) {
        for (auto& r : records) r.stroke->put_Visible(VARIANT_TRUE);
        return true;
    }
    kp::ComPtr<IKpPrimitiveItemRange> again;
    // The selection is asked anew after the menu. If it gives no range, each stroke is looked up
    // on the slide by its id instead.
    if (SUCCEEDED(selection->GetItemRange(again.put())) && again) {
        again->Delete();
    } else {
        for (auto& r : records) {
            uint64_t id = 0;
            if (kp::ComPtr<IKpPrimitiveItem> own = kp::query<IKpPrimitiveItem>(r.stroke.get())) own->get_NetID(&id);
            ULONG n = 0;
            // The count is read again for each stroke because the list gets shorter with every
            // erasure; the break keeps the inner loop from going on with shifted positions.
            items->get_Count(&n);
            for (ULONG k = 0; k < n; ++k) {
                kp::ComPtr<IKpPrimitiveItem> item;
                uint64_t other = 0;
                if (SUCCEEDED(items->Item(KpVariant(int32_t(k)), item.put())) && item &&
                    SUCCEEDED(item->get_NetID(&other)) && other == id) {
                    items->ShowVectorItemsErase(int32_t(k));
                    break;
                }
            }
        }
    }
    ULONG count = 0;
    items->get_Count(&count);
    // The box takes the place behind the last item left, so it is added only after the strokes are
    // gone.
    items->AddPrimitiveItem(LONG(count), box, 1);
    m_target->OnEditSizeChanged();
    return true;
}

namespace {
CHWRecogModueAtl::MessageSink& inkMessageSink() {
    static CHWRecogModueAtl::MessageSink sink;
    return sink;
}

void showInkMessage(QWidget* canvas, const QString& caption, const QString& text) {
    // An installed sink gets the message even without a canvas. The message box needs one, as the
    // canvas's window is its parent.
    if (const CHWRecogModueAtl::MessageSink& sink = inkMessageSink()) {
        sink(canvas, caption, text);
        return;
    }
    if (!canvas) return;
    // Beside the lesson, not in its way: it closes with its button or Escape.
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, canvas->window());
    // show() returns at once, so nobody is left here to delete the box; it deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// A stroke's colour, 0xAARRGGBB, into an ink item's colour value.
void putColour(IKpStroke* stroke, uint32_t argb) {
    kp::ComPtr<IKpColor> colour;
    if (FAILED(stroke->get_DrawColor(colour.put())) || !colour) return;
    // The colour's top byte is not passed on; only red, green and blue are.
    colour->put_Red((argb >> 16) & 0xFF);
    colour->put_Green((argb >> 8) & 0xFF);
    colour->put_Blue(argb & 0xFF);
    stroke->put_DrawColor(colour.get());
}
} // namespace

void CHWRecogModueAtl::SetMessageSink(MessageSink sink) { inkMessageSink() = std::move(sink); }

// Turns each stroke from m_firstUnrecognized on into a "KpSmoothStroke" item on the active slide
// and answers how many arrived there. Afterwards nothing counts as unread, whether or not the ink
// could be made, so a second call adds nothing twice.
int CHWRecogModueAtl::KeepUnreadStrokesAsInk() {
    const int n = int(m_pending.size());
    const int first = std::clamp(m_firstUnrecognized, 0, n);
    if (first >= n) return 0;
    int kept = 0, unread = 0;
    for (int i = first; i < n; ++i) {
        CKpTInputHWStroke* item = m_pending[i].get();
        if (!item->HasInputStroke()) continue;
        TevInputStroke* ink = item->GetInputStroke();
        const auto& points = ink->RawPoints();
        VARIANT_BOOL visible = VARIANT_TRUE;
        item->get_Visible(&visible);
        // Strokes without points or already hidden by dropItem are no unread writing, so they do
        // not count as lost either.
        if (points.empty() || !visible) continue;
        ++unread;
        kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
        kp::ComPtr<IKpPrimitiveItem> stroke;
        if (!services || FAILED(services->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put())) || !stroke)
            continue;
        kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(stroke.get());
        if (!creator) continue;
        LONG window = 0;
        m_presentation->get_CanvasWnd(&window);
        stroke->put_CanvasWnd(window);
        // Ticks are 32 bits and may wrap within a stroke, so the 64-bit times are the first tick
        // plus unsigned offsets. A first tick of 0xFFFFFFF0 and a later one of 0x10 lie 32 apart
        // and give 0x100000010, which still increases.
        const uint64_t start = uint32_t(points.front().time);
        auto at = [&](const KpInkPoint& p) { return start + uint64_t(uint32_t(p.time - points.front().time)); };
        creator->CreateStart(points.front().x, points.front().y, at(points.front()), points.front().pressure, 1);
        // The first and last point belong to CreateStart and CreateEnd: of 5 points, 1 to 3 are
        // dragged. A stroke of a single point starts and ends there with no drag.
        for (size_t k = 1; k + 1 < points.size(); ++k)
            creator->CreateDrag(points[k].x, points[k].y, at(points[k]), points[k].pressure, 1);
        creator->CreateEnd(points.back().x, points.back().y, at(points.back()), points.back().pressure, 1);
        if (kp::ComPtr<IKpStroke> line = kp::query<IKpStroke>(stroke.get())) {
            putColour(line.get(), ink->RenderProperty().GetColor());
            line->put_width(float(m_penWidth));
        }
        if (SUCCEEDED(kp::modules::AddItemToActiveSlide(m_presentation, stroke.get()))) ++kept;
    }
    // The written strokes leave the canvas after their ink has been added to the slide.
    for (int i = first; i < n; ++i) dropItem(m_pending[i].get());
    // Both indices move to the end while the list itself stays. The next stroke lands at position
    // n and is the first one read; callers that want an empty list call ClearPendingStrokes
    // afterwards.
    m_firstUnrecognized = n;
    m_strokeCount = n;
    if (unread == 0) return 0;
    if (kept < unread)
        qCWarning(lcHwRecog) << unread - kept << "of" << unread << "unread strokes could not be kept as ink";
    qCInfo(lcHwRecog) << kept << "strokes no engine read stay on the page as ink";
    if (kept > 0 && !m_toldInkKept) {
        m_toldInkKept = true;
        LONG window = 0;
        if (m_presentation) m_presentation->get_CanvasWnd(&window);
        QWidget* canvas = m_canvas ? m_canvas.data() : kp::stowery::FindCanvasWidget(window);
        showInkMessage(canvas, kp::stowery::StoweryString(107), kp::stowery::StoweryString(108));
    }
    return kept;
}

// Drops the waiting strokes without keeping them, so a caller that wants them as ink calls
// KeepUnreadStrokesAsInk first. Emptying m_boxes makes the next unit place the box and choose the
// size anew.
void CHWRecogModueAtl::ClearPendingStrokes() {
    for (auto& item : m_pending) dropItem(item.get());
    m_pending.clear();
    m_alternatives.clear();
    m_boxes.clear();
    m_firstUnrecognized = 0;
    m_strokeCount = 0;
    // A stroke being written goes too, and the pen is up again: the next
    // press starts afresh.
    if (m_inProgress) dropItem(m_inProgress.get());
    m_inProgress = nullptr;
    if (m_penDown) {
        m_penDown = false;
        endPen();
    }
}

// --- the module of the process -------------------------------------------------------------------

namespace kp::stowery {

namespace {
kp::ComPtr<CHWRecogModueAtl>& processModule() {
    static kp::ComPtr<CHWRecogModueAtl> module;
    return module;
}
// While this is set, DetachHWRecogModule leaves the process's module alive for the next use of the
// text tool.
bool g_textToolKeeps = false;

// Whether this code runs inside the program folder's server module (the
// product) rather than linked into another program (tests): only there does
// the loader's module hold the very class this code defines.
bool insideServerModule() {
    // dladdr finds the file this function was loaded from. Canonical paths are compared, so
    // symbolic links on the way to it make no difference.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&insideServerModule), &info) || !info.dli_fname) return false;
    const QString folder = kp::win::programFolder();
    return !folder.isEmpty() && QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath() ==
                                    QFileInfo(folder + QStringLiteral("/Stowery.so")).canonicalFilePath();
}

// Made by name: through the registration-free loader from the server module
// in the product, through this code's own class list otherwise.
kp::ComPtr<IKpModule> makeByName() {
    IUnknown* made = nullptr;
    const QString name = QStringLiteral("Stowery.HWRecogModueAtl");
    const HRESULT hr = insideServerModule()
                           ? KpHelperSystem::CreateObjectFromModule(QStringLiteral("Stowery.dll"), name, &made)
                           : stoweryObjects().createByName(reinterpret_cast<const char16_t*>(name.utf16()),
                                                           reinterpret_cast<void**>(&made));
    if (hr != S_OK || !made) {
        qCWarning(lcHwRecog) << "the recognition module cannot be made:" << Qt::hex << uint32_t(hr);
        return {};
    }
    // The created object arrives with a reference that is now ours; adopt takes it over without
    // adding one, and it is released when `unknown` goes.
    kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(made);
    return kp::query<IKpModule>(unknown.get());
}
} // namespace

// The box around the points of records first to last, with the range cut to the list. Records
// without points are passed over; if none has any, the box is empty.
QRectF UnionRecordBounds(const std::vector<StrokeRecord>& records, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, int(records.size()) - 1);
    QRectF out;
    bool any = false;
    for (int i = first; i <= last; ++i) {
        const auto& points = records[i].points;
        if (points.empty()) continue;
        double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
        for (const QPointF& p : points) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // At least 2 on each side: a vertical line from y = 10 to 60 becomes 2 by 50. A dot would
        // otherwise be a null rectangle, which QRectF::united ignores.
        const QRectF r(minX, minY, std::max(maxX - minX, 2.0), std::max(maxY - minY, 2.0));
        out = any ? out.united(r) : r;
        any = true;
    }
    return any ? out : QRectF(0, 0, 0, 0);
}

// Makes the process's module on the first call. It is stored only once it is known to have an
// engine, so after a failure the caller gets null and the next call tries again. The pointer is
// borrowed: it ends with ReleaseHWRecogModule.
CHWRecogModueAtl* GetHWRecogModule() {
    auto& module = processModule();
    if (!module) {
        kp::ComPtr<IKpModule> made = makeByName();
        if (!made) return nullptr;
        // The class list above made it from this very code.
        auto* object = static_cast<CHWRecogModueAtl*>(made.get());
        if (!object->HasEngine()) {
            qCWarning(lcHwRecog) << "no handwriting recognition engine";
            return nullptr;
        }
        module = kp::ComPtr<CHWRecogModueAtl>(object);
    }
    return module.get();
}

// Makes the module and marks it as kept, but only when the engine is of the scrivane type. The
// default type is asked first, so for another type no module is made just for this; the module's
// own engine is then checked as well.
bool KeepHWRecogModuleForTextTool() {
    if (GetDefaultRecoEngineType() != scrivane::kEngineType) {
        g_textToolKeeps = false;
        return false;
    }
    if (g_textToolKeeps && processModule()) return true;
    CHWRecogModueAtl* module = GetHWRecogModule();
    g_textToolKeeps = module && module->Engine()->GetEngineType() == scrivane::kEngineType;
    return g_textToolKeeps;
}

bool TextToolKeepsHWRecogModule() { return g_textToolKeeps && processModule(); }

// Takes the module off its lesson. The strokes go first, while the presentation is still set:
// SetPresentation would itself keep unread strokes as ink, so with keepInk false they must already
// be cleared by then.
void DetachHWRecogModule(CHWRecogModueAtl* module, bool keepInk) {
    if (!module) return;
    if (keepInk) module->KeepUnreadStrokesAsInk();
    module->ClearPendingStrokes();
    module->SetPresentation(nullptr);
    module->SetTargetTextBox(nullptr);
    module->SetCanvasWidget(nullptr);
    // Has to stay last: the release may destroy the module this pointer names. It happens only to
    // the process's own module, and only when the text tool does not keep it.
    if (module == processModule().get() && !g_textToolKeeps) ReleaseHWRecogModule();
}

void ForgetTextBox(CKpItemText* box) {
    // Reads the stored pointer instead of calling GetHWRecogModule, which would make a module just
    // to forget a box.
    CHWRecogModueAtl* module = processModule().get();
    // The box goes with its lesson or its slide: nothing is added to either
    // while they are taken down.
    if (module && box && module->TargetTextBox() == box) DetachHWRecogModule(module, false);
}

void ReleaseHWRecogModule() {
    g_textToolKeeps = false;
    // The pointer goes first: the module's teardown finds no process module.
    kp::ComPtr<CHWRecogModueAtl> module = std::move(processModule());
    // Leaves the stored pointer empty while the local one still holds the module. The module is
    // let go at the end of this function, and a later GetHWRecogModule makes a new one.
    processModule().reset();
}

} // namespace kp::stowery
