// CHWRecogModueAtl: turns handwriting written into a text box into text.
// While a box takes handwriting, the text tool hands the pen's press, drag
// and release here. Every stroke is drawn as a handwriting stroke item; the
// waiting strokes are recognised part by part while the pupil writes and
// completely one delay after the last release, and the text goes into the
// target box with its word alternatives. A tap on a recognised word offers
// that word's alternatives.
//
// Times are the suite clock's tick count; the delay runs on a single-shot
// UI-thread QTimer. The double-click time is the application's own, set to
// 100 ms while the pen is down and put back after every stroke.
//
// The module is the server's class "HWRecogModueAtl" (module 9, branch 0,
// cursor 203), one per process, made by name "Stowery.HWRecogModueAtl"
// through GetHWRecogModule. It builds no items by name.
#pragma once

#include "interfaces/IKpModuleImpl.h"
#include "interfaces/IKpStroke.h"
#include "platform/scrivane/Scrivane.h"
#include "resources/text/KpModuleText.h"
#include "resources/text/KpRecoResult.h"
#include "resources/text/KpTInputHWStroke.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CHWRecogModueAtl;
class CKpItemText;


// One ink stroke of the slide read for recognition: its points in order,
// its colour (0xAARRGGBB) and the stroke itself.
struct StrokeRecord {
    std::vector<QPointF> points;
    uint32_t colour = 0xFF000000u;
    kp::ComPtr<IKpStroke> stroke;
};

// All calls to the engine and the recognition of stroke lists.
class CRecoEngineWrapper {
public:
    // engine null: the shared engine of the process (one reference held).
    explicit CRecoEngineWrapper(CHWRecogModueAtl* owner, scrivane::Engine* engine = nullptr);
    ~CRecoEngineWrapper();
    CRecoEngineWrapper(const CRecoEngineWrapper&) = delete;
    CRecoEngineWrapper& operator=(const CRecoEngineWrapper&) = delete;

    scrivane::Engine* Engine() const { return m_engine; }
    // Decides whether and how much of strokes [first, count) to recognise:
    // 0 nothing, 1 a final pass, 2 a partial one, -1 the engine failed.
    // first moves past the strokes taken.
    // delayPassed: the recognition delay has run out since the last stroke
    // (its timer fired), so the pass is final whatever the clock reads.
    int RecognizeInk(const std::vector<TevInputStroke*>& strokes, int& first, int count, RecoResultList& units,
                     bool delayPassed = false);
    // Records [first, count) in one pass without timing rules (times 0):
    // 1 done, -1 the engine failed, 0 nothing to read.
    int RecognizeRecords(const std::vector<StrokeRecord>& records, int first, int count, RecoResultList& units);

private:
    CHWRecogModueAtl* m_owner;
    scrivane::Engine* m_engine = nullptr;
    bool m_shared = false;
};

class CHWRecogModueAtl : public CKpModuleBase<CHWRecogModueAtl>,
                         public kp::stowery::ITextRecognitionModule,
                         public kp::stowery::ITextWordAlternatives,
                         private ITevInputStrokeOwner {
public:
    // A module reading with the shared engine of the process.
    CHWRecogModueAtl();
    ~CHWRecogModueAtl() override;

    // A module reading with the given engine (not owned; tests); null: the
    // shared engine.
    static kp::ComPtr<CHWRecogModueAtl> createWithEngine(scrivane::Engine* engine);

    // The pen. Times and pressures given are not used: every point takes the
    // tick count and 0.5.
    HRESULT PerformLButtonDown(int32_t penId, float x, float y);
    HRESULT PerformDrag(int32_t penId, float x, float y);
    HRESULT PerformLButtonUp(int32_t penId, float x, float y);
    HRESULT Revert(int32_t penId, float x, float y);
    // Paints the waiting strokes still shown and the stroke in progress.
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;

    // IKpModule: the pen operations above; commands and configuration
    // files change nothing.
    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG, float) override {
        return PerformLButtonDown(penId, x, y);
    }
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG, float) override { return PerformDrag(penId, x, y); }
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG, float) override {
        return PerformLButtonUp(penId, x, y);
    }
    HRESULT Revert(int32_t penId, float x, float y, ULONG, float, const KpVariant&) override {
        return Revert(penId, x, y);
    }
    HRESULT OnProcessCommand(ULONG, const KpVariant&) override { return S_OK; }
    // The module builds no item by name.
    HRESULT MakeItem(const QString&, IKpPrimitiveItem**) { return E_FAIL; }

    // The box that receives the text (not owned; its editor offers this
    // module's word alternatives on a click while attached) and the widget
    // that takes the mouse while the pen is down (may be null).
    void SetTargetTextBox(CKpItemText* box);
    CKpItemText* TargetTextBox() const { return m_target; }
    void SetCanvasWidget(QWidget* canvas) { m_canvas = canvas; }
    // The presentation whose module list draws the strokes (not owned; null
    // detaches: strokes are then kept and painted by PerformItemPaint only).
    void SetPresentation(IKpPresentation* presentation);
    IKpPresentation* Presentation() const { return m_presentation; }
    // The engine the module reads with (null without one).
    scrivane::Engine* Engine() const { return m_wrapper->Engine(); }
    // The pen's colour (0x00RRGGBB) and width for the next strokes.
    void SetPen(uint32_t rgb, int width) { m_penColor = rgb; m_penWidth = width; }

    // ITextRecognitionModule
    void SetRecognitionLanguage(int language) override;
    void SetRecognitionDelay(int milliseconds) override { m_delay = milliseconds; }
    void SetRecognitionFontSize(int size) override { m_fontSize = size; }

    // ITextWordAlternatives: the editor's click on a word of the target box.
    int RecognitionLanguage() const override { return m_language; }
    void ShowWordAlternatives(const QString& word, int first, int last) override;

    // Reads the user's "UsersInfo" and the "Settings" of "ScribletConfig.xml"
    // in the configuration folder; a user file that does not load leaves
    // everything as it was.
    void LoadRecognitionSettings(const QString& userFile, const QString& configFolder);

    // The same from the presentation's main frame: its user file
    // (GetDiverseInfo(0)) and configuration folder (GetDiverseInfo(6)).
    void LoadRecognitionSettings();

    // One recognition pass: 0 nothing done, 1 final, 2 partial, negative a
    // failure. delayPassed: the final pass the delay's timer asks for.
    int RecognizePendingStrokes(bool delayPassed = false);
    // Removes all waiting ink and empties the lists.
    void ClearPendingStrokes();
    // The waiting strokes no pass has read become ink strokes on the active
    // slide (one creation each), so nothing written is lost, and the teacher
    // is told; they leave the waiting list. Answers how many were kept.
    int KeepUnreadStrokesAsInk();
    // Where the teacher is told that writing stays as ink (caption, text);
    // null: a message box beside the canvas that does not block the lesson.
    using MessageSink = std::function<void(QWidget* canvas, const QString& caption, const QString& text)>;
    static void SetMessageSink(MessageSink sink);
    // Reads slide ink into the target box: every unit's text with the colour
    // of its first stroke and a size from its ink (with firstUnitSets only
    // the first word sets them, or the configured size); the line
    // alternatives are built. False when nothing was recognised.
    bool RecognizeStrokeRecords(const std::vector<StrokeRecord>& records, bool firstUnitSets);
    // Reads the ink strokes selected on the canvas into the target box and
    // offers the line alternatives at the ink's top-right corner: "Cancel"
    // shows the ink again and keeps the box off the slide; otherwise the ink
    // is deleted (one command) and the box appended to the slide (another).
    // False when it stopped early (no ink, other items selected, nothing read).
    bool RecognizeSelectedInk();
    // What the delay's timer does when it fires.
    void OnRecognitionTimer();

    bool HasEngine() const { return m_wrapper->Engine() != nullptr; }
    int RecognitionMode() const { return m_mode; }
    uint32_t RecognitionRange() const { return m_range; }
    int RecognitionDelay() const { return m_delay; }
    int FontSize() const { return m_fontSize; }
    bool PenDown() const { return m_penDown; }
    bool TimerActive() const { return m_timer.isActive(); }
    int FirstUnrecognized() const { return m_firstUnrecognized; }
    int StrokeCount() const { return m_strokeCount; }
    const std::vector<kp::ComPtr<CKpTInputHWStroke>>& PendingStrokes() const { return m_pending; }
    const WordAlternativesList& WordAlternatives() const { return m_alternatives; }
    const std::vector<QRectF>& RecognizedBoxes() const { return m_boxes; }
    // The font size in pixels a unit goes in with.
    float UnitFontSize(const QRectF& firstBox) const;

private:
    friend class CRecoEngineWrapper;
    void RepaintStroke(TevInputStroke* stroke) override;
    void RepaintStrokeRect(TevInputStroke* stroke, float x, float y, float width, float height) override;
    void startTimer();
    void endPen();
    void insertUnit(const CRecoResultUnit& unit, uint32_t colour);
    bool isTap(TevInputStroke* stroke) const;
    void dropItem(CKpTInputHWStroke* item);

    std::vector<kp::ComPtr<CKpTInputHWStroke>> m_pending;
    kp::ComPtr<CKpTInputHWStroke> m_inProgress;
    bool m_penDown = false;
    uint32_t m_penColor = 0;
    int m_penWidth = 3;
    TevInputPoint m_lastPoint;
    int m_delay = 800;
    std::unique_ptr<CRecoEngineWrapper> m_wrapper;
    int m_firstUnrecognized = 0;
    int m_strokeCount = 0;
    CKpItemText* m_target = nullptr;
    WordAlternativesList m_alternatives;
    std::vector<QRectF> m_boxes;
    float m_unitSize = 10.0f; // the font size (pixels) of the units since the first box
    uint16_t m_language = 0x409;
    int m_mode = 0;
    uint32_t m_range = 0xF;
    int m_fontSize = -1;
    QTimer m_timer;
    QPointer<QWidget> m_canvas;
    int m_savedDoubleClick = -1;
    bool m_toldInkKept = false; // the teacher was told, for this box
};

namespace kp::stowery {
// The bounds of records first .. last (cut to the list), each from its
// smallest to largest x and y, at least 2 wide and high.
QRectF UnionRecordBounds(const std::vector<StrokeRecord>& records, int first, int last);
// The module of the process, made by name on first use ("Stowery.dll",
// "Stowery.HWRecogModueAtl"); null when it cannot be made or no recognition
// engine can be had.
CHWRecogModueAtl* GetHWRecogModule();
// The text tool keeps the module for the whole process when the engine
// library's default type and the engine's own type are both 2 (made then);
// answers whether it does.
bool KeepHWRecogModuleForTextTool();
bool TextToolKeepsHWRecogModule();
// Ends an attachment: the strokes no pass has read stay on the slide as ink
// (keepInk) or go, the presentation and the target box are cleared; the
// module stays for the process while the text tool keeps it, otherwise the
// process lets it go.
void DetachHWRecogModule(CHWRecogModueAtl* module, bool keepInk = true);
// A text box that goes away: the module of the process (when there is one)
// no longer writes into it (its waiting strokes go with it).
void ForgetTextBox(CKpItemText* box);
// Lets go of the module of the process (the server's unloading, tests); the
// text tool no longer keeps it.
void ReleaseHWRecogModule();
} // namespace kp::stowery
