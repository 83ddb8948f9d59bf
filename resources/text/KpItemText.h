// CKpItemText ("KpTextBoard"): a text box on a slide. Its text lives in an
// embedded CTextCtrl; while the box is edited the control's editor shows
// over the box on the canvas, otherwise the editor is hidden and the item
// paints the text itself from a layout of the document kept until the text
// or its layout changes (the same path for the canvas, thumbnails and PDF
// export, so exported text stays text).
//
// Two paint modes for every box of the process: the default one, and the
// older one chosen by the option "BO_ITEMTEXT_USEOLDVERSION" = "1".
#pragma once

#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComBoxItem.h"
#include "resources/text/KpTextCtrl.h"
#include "resources/text/KpTextVoice.h"

#include <QFont>
#include <QRectF>
#include <QTextDocument>

#include <memory>
#include <optional>

struct IKpPresentation;

// {B78F1EBE-268C-44C6-9449-2D3AD0306301}
constexpr CLSID CLSID_KpItemText = kp::guid("B78F1EBE-268C-44C6-9449-2D3AD0306301");

namespace kp::stowery {
// Item flags of GetItemFlag.
constexpr LONG kItemFlagNormal = 0;
constexpr LONG kItemFlagUniformScale = 1;
// The edit module of a text box: the text tool.
constexpr ULONG kTextToolModule = 9;
// Item event fired when editing ends.
constexpr DISPID kEventEditEnded = 4;
// A box this narrow or low counts as a small creation.
constexpr float kSmallCreation = 20.0f;
// The height a box opened by dragging gets.
constexpr float kOpenedHeight = 46.0f;
} // namespace kp::stowery

class CHWRecogModueAtl;

// A box item: the box, its outline, moving it and the copy's set-up are the
// box base's. Where the text box differs it says so below (bound rectangle,
// hit test, initialisation, the opening drag).
class CKpItemText : public CKpComBoxItem<CKpItemText, IKpItemTextBox, IKpRenderPropertyImpl<CKpItemText, false>>,
                    public kp::stowery::ITextCtrlOwner {
public:
    CKpItemText();
    ~CKpItemText() override;

    static const kp::DispatchTable<CKpItemText>& dispatchTable();

    // IKpItemTextBox
    HRESULT GetFont(QString* face) override;
    HRESULT PutFont(const QString& face) override;
    HRESULT GetSize(LONG* points) override;
    HRESULT PutSize(LONG points) override;
    HRESULT GetBold(VARIANT_BOOL* on) override;
    HRESULT PutBold(VARIANT_BOOL on) override;
    HRESULT GetItalic(VARIANT_BOOL* on) override;
    HRESULT PutItalic(VARIANT_BOOL on) override;
    HRESULT GetUnderline(VARIANT_BOOL* on) override;
    HRESULT PutUnderline(VARIANT_BOOL on) override;
    HRESULT GetLeft(VARIANT_BOOL* on) override;
    HRESULT PutLeft(VARIANT_BOOL unused) override;
    HRESULT GetCenter(VARIANT_BOOL* on) override;
    HRESULT PutCenter(VARIANT_BOOL unused) override;
    HRESULT GetRight(VARIANT_BOOL* on) override;
    HRESULT PutRight(VARIANT_BOOL unused) override;
    HRESULT GetFrontColor(uint32_t** color) override;
    HRESULT PutFrontColor(const uint32_t* color) override;
    HRESULT GetString(QString* text) override;
    HRESULT PutString(const QString& text) override;
    HRESULT SetSelect(LONG start, LONG end) override;
    HRESULT SetSelectAll() override;
    HRESULT GetItemFlag(const QString& type, LONG* flag) override;
    HRESULT SetPresentation(IKpPresentation* presentation) override;
    HRESULT get_BackColor(uint32_t* color) override;
    HRESULT put_BackColor(uint32_t color) override;
    HRESULT get_Transparency(VARIANT_BOOL* transparent) override;
    HRESULT put_Transparency(VARIANT_BOOL transparent) override;

    // IKpItemProperties
    HRESULT put_Visible(VARIANT_BOOL value) override;
    HRESULT put_LockIn(VARIANT_BOOL value) override;

    // IKpPrimitiveItem
    HRESULT get_Name(QString* name) override;
    HRESULT put_StateType(StateType state) override;
    // Not the box base's: non-finite numbers are ignored, a negative size
    // gives the smallest box, and the width limits the editor's lines.
    HRESULT Initialization(float x, float y, float width, float height) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT GetEditModuleInfo(ULONG* moduleId, ULONG* branchId, KpVariant* param) override;
    HRESULT ItemUpdateContent(IKpPrimitiveItem* other) override;

    // IKpTransform
    HRESULT BeginTransform(TransformType kind, LONG reserved) override;
    HRESULT EndTransform(TransformType kind, LONG reserved) override;
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) override;

    // IKpPickOperation. Not the box base's hit test: an empty box is never
    // hit, and a turned box is hit inside its turned outline only, not in
    // the corners of its bound rectangle.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;

    // IKpCreator: opening a box by dragging. Not the box base's press: the
    // drag shows a rubber band and the box is made only at the release.
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    // Property browsing.
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override;

    // CKpComItemBase. Not the box base's: the rectangle is at least two
    // units on each side, so a box of one empty line stays pickable.
    HRESULT GetBoundRect(QRectF* result) override;
    // Storage: the shared attributes, then the box's own.
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // ITextCtrlOwner
    std::optional<QRect> GetEditModeSlideRect() override;
    void OnEditSizeChanged() override;

    // --- the editor and its window -------------------------------------------------------
    bool CreateEditWindow();
    void PlaceEditWindow();
    void CommitEditWindowBounds();
    void ClickIntoText(float x, float y);
    // Layout step of entering (finish false) and leaving (finish true) edit.
    void SyncEditLayout(bool finish, int lineCount);
    void ClearGlyphList() { m_layout.reset(); }
    void InsertRecognizedText(const QString& text, float size, uint32_t colour);
    void ReplaceWithAlternative(const QString& text, int first, int last);
    // Moves the box to the top-left of recognised ink, keeping its right and bottom edges.
    void PlaceAtRecognizedText(const QRectF& rectangle, float size);

    // Gives a box made without a canvas (read from a lesson before the
    // canvas existed) its editor on the canvas, once the canvas is there.
    void attachEditorToCanvas();

    // --- reading aloud ("fayin"): asynchronous, ended by StopSpeaking, by
    // leaving the box (StateStatic, StateUnselect) and by the box's end.
    void Speak();
    void StopSpeaking();
    bool Reading() const { return bool(m_voice); }

    // --- for the tools, storage and tests --------------------------------------------------
    kp::stowery::CTextCtrl& EditControl() {
        ensureFitted();
        return m_editControl;
    }
    // A box read from a lesson whose text is not laid out yet (see ensureFitted).
    bool FitPending() const { return m_fitPending; }
    bool EditWindowVisible() const;
    bool HasLayout() const { return bool(m_layout); }
    int LayoutCount() const { return m_layoutCount; }
    bool WasEmpty() const { return m_wasEmpty; }
    int InputMode() const { return m_inputMode; }
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on) { m_rightToLeft = on; }
    // The recognition module writing into this box (not owned): its word
    // alternatives on a click, its pen while the box takes handwriting.
    void AttachRecognitionModule(CHWRecogModueAtl* module);
    void DetachRecognitionModule(CHWRecogModueAtl* module);
    CHWRecogModueAtl* RecognitionModule() const { return m_recognitionModule; }
    bool Recognising() const { return m_recognising; }
    void SetRecognising(bool on) { m_recognising = on; }
    // Set by the transforms' callers: scaling in the old mode changes the
    // character sizes instead of the matrices.
    void SetScaleCharacters(bool on) { m_scaleCharacters = on; }
    const QTransform& LoadMatrix() const { return m_loadMatrix; }
    QPointF AccumulatedTranslation() const { return m_accumulated; }
    bool Rubberband() const { return m_bandActive; }
    int CreatedByTool = 0;
    // The paint mode of every text box of the process.
    static bool UseOldVersion();
    static void SetUseOldVersion(bool old);
    // The link attributes storage uses for hyperlink boxes.
    uint32_t m_linkColor = 0xFFFF0000;
    QFont m_linkFont;
    int m_linkSize = 560;
    QString m_linkFace = QStringLiteral("Arial Unicode MS");
    QTransform m_oldModeMatrix;

private:
    bool isOldVersion();
    void applyLoadedState();
    void loadExternalLink(const kp::xml::Element& element);
    void addLinkAction(int kind, int slideIndex, const QString& target);
    int slideWidthLimit();
    QRect canvasRectOfWindow() const;
    void placeWindowAt(const QRectF& bounds, bool show);
    void hideEditWindow();
    void lineGrowth(int lineCount, QRectF& bounds);
    void scaleCharacterHeights(double factor, double minimum);
    void ensureLayout();
    // A stored box is read without laying its text out; the first question
    // about its size, paint, text or editor lays it out and grows the box
    // downwards when the text is taller, as reading it once did at once.
    void ensureFitted();
    void fireEditEnded();
    void recordEdit();
    void repaintOnSlide(const QRectF& before);
    bool finiteTransformArguments(std::initializer_list<float> values) const;

    kp::stowery::CTextCtrl m_editControl{this};
    IKpPresentation* m_presentation = nullptr; // not referenced
    bool m_rightToLeft = false;
    bool m_scaleCharacters = false;
    bool m_recognising = false;
    CHWRecogModueAtl* m_recognitionModule = nullptr;
    bool m_wasEmpty = false;
    bool m_geometrySync = true;
    bool m_fitPending = false;
    int m_inputMode = 0;
    int m_baseLineCount = 1;
    QTransform m_loadMatrix;
    QTransform m_editMatrix;
    QPointF m_accumulated;
    QPointF m_accumulatedScale{1.0, 1.0};
    uint32_t m_frontColor = 0;
    std::unique_ptr<QTextDocument> m_layout; // the laid-out text painted outside editing
    QRect m_layoutRect;                      // where it was laid out, canvas client coordinates
    int m_layoutCount = 0;
    // The rubber band of opening by dragging.
    QPoint m_bandStart, m_bandEnd;
    bool m_bandActive = false;
    QRectF m_initialBounds;
    std::unique_ptr<kp::stowery::ITextVoice> m_voice; // while reading aloud
    QString m_editStartForm; // the stored box when its editing started
    QString m_editStartText; // its text (RTF) when the editor showed it
};
