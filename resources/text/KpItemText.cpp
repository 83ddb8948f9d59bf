/*
 * Runs a text box on a slide: its text, its place, its painting and the handwriting recognised
 * into it. The text lives in m_editControl, while the box's own rectangle and m_matrix say where
 * it stands on the page. In StateEdit a live editor widget shows the text; in other states the
 * editor is hidden and the slide paints a cached copy of the document. put_StateType moves between
 * the two, folds the matrix into the text on the way, and records the edit for undo. Most entry
 * points first call ensureFitted, which settles a pending height, and g_useOldVersion switches
 * transforms and painting to another path for all boxes at once.
 */
#include "resources/text/KpItemText.h"

#include "resources/text/KpHWRecogModule.h"
#include "platform/corvent/KpCorvent.h"

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/KpContentChange.h"
#include "resources/KpStoweryStrings.h"
#include "resources/text/KpCanvasWidgetLookup.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>

using namespace kp::stowery;

namespace {

// One switch for the whole process, not one per box: SetPresentation on any box sets it again from
// the configuration.
bool g_useOldVersion = false;

// The longest text PutString takes as the box's text.
constexpr qsizetype kMaxText = 1 << 20;

// VARIANT_TRUE is -1, so a bool cast straight to VARIANT_BOOL would give 1 and fail a comparison
// with VARIANT_TRUE.
VARIANT_BOOL vb(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

bool finiteMatrix(const QTransform& m) {
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        if (!std::isfinite(v)) return false;
    return true;
}

// A bounding rectangle at least 2 wide and high.
QRectF atLeastTwo(QRectF r) {
    if (r.width() < 2) r.setWidth(2);
    if (r.height() < 2) r.setHeight(2);
    return r;
}

} // namespace

bool CKpItemText::UseOldVersion() { return g_useOldVersion; }
void CKpItemText::SetUseOldVersion(bool old) { g_useOldVersion = old; }

CKpItemText::CKpItemText() {
    m_typeName = QStringLiteral("KpTextBoard");
    // The hyperlink font: 560 / 15 points, underlined.
    m_linkFont = QFont(m_linkFace);
    m_linkFont.setPointSizeF(m_linkSize / 15.0);
    m_linkFont.setUnderline(true);
}

// The voice is stopped and the recognition module loses its target before the members go, so
// neither keeps working for a box that no longer exists.
CKpItemText::~CKpItemText() {
    StopSpeaking();
    kp::stowery::ForgetTextBox(this);
    if (m_recognitionModule) m_recognitionModule->SetTargetTextBox(nullptr);
}

// The module is held in two places, here and in the edit control; both must change together.
void CKpItemText::AttachRecognitionModule(CHWRecogModueAtl* module) {
    m_recognitionModule = module;
    m_editControl.m_recognizer = module;
}

void CKpItemText::DetachRecognitionModule(CHWRecogModueAtl* module) {
    // A module that has already been replaced must not detach its successor, so a call from any
    // module but the current one does nothing.
    if (m_recognitionModule != module) return;
    m_recognitionModule = nullptr;
    m_editControl.m_recognizer = nullptr;
}

const kp::DispatchTable<CKpItemText>& CKpItemText::dispatchTable() {
    // Built at the first call and then shared by all boxes; the initialisation of a function
    // static is thread-safe. The general item properties go in first, then the text box's own.
    static const kp::DispatchTable<CKpItemText> table = [] {
        kp::DispatchTable<CKpItemText> t;
        AddItemProperties(t);
        t.property(kp::DISPID_BACKCOLOR, u"BackColor", &CKpItemText::get_BackColor, &CKpItemText::put_BackColor);
        t.property(kp::DISPID_TextTransparency, u"Transparency", &CKpItemText::get_Transparency,
                   &CKpItemText::put_Transparency);
        t.method(kp::DISPID_TextGetFont, u"GetFont", &CKpItemText::GetFont);
        t.method(kp::DISPID_TextPutFont, u"PutFont", &CKpItemText::PutFont);
        t.method(kp::DISPID_TextGetSize, u"GetSize", &CKpItemText::GetSize);
        t.method(kp::DISPID_TextPutSize, u"PutSize", &CKpItemText::PutSize);
        t.method(kp::DISPID_TextGetBold, u"GetBold", &CKpItemText::GetBold);
        t.method(kp::DISPID_TextPutBold, u"PutBold", &CKpItemText::PutBold);
        t.method(kp::DISPID_TextGetItalic, u"GetItalic", &CKpItemText::GetItalic);
        t.method(kp::DISPID_TextPutItalic, u"PutItalic", &CKpItemText::PutItalic);
        t.method(kp::DISPID_TextGetUnderline, u"GetUnderline", &CKpItemText::GetUnderline);
        t.method(kp::DISPID_TextPutUnderline, u"PutUnderline", &CKpItemText::PutUnderline);
        t.method(kp::DISPID_TextGetLeft, u"GetLeft", &CKpItemText::GetLeft);
        t.method(kp::DISPID_TextPutLeft, u"PutLeft", &CKpItemText::PutLeft);
        t.method(kp::DISPID_TextGetCenter, u"GetCenter", &CKpItemText::GetCenter);
        t.method(kp::DISPID_TextPutCenter, u"PutCenter", &CKpItemText::PutCenter);
        t.method(kp::DISPID_TextGetRight, u"GetRight", &CKpItemText::GetRight);
        t.method(kp::DISPID_TextPutRight, u"PutRight", &CKpItemText::PutRight);
        t.method(kp::DISPID_TextGetString, u"GetString", &CKpItemText::GetString);
        t.method(kp::DISPID_TextPutString, u"PutString", &CKpItemText::PutString);
        t.method(kp::DISPID_TextSetSelect, u"SetSelect", &CKpItemText::SetSelect);
        t.method(kp::DISPID_TextSetSelectAll, u"SetSelectAll", &CKpItemText::SetSelectAll);
        return t;
    }();
    return table;
}

// --- IKpItemTextBox ----------------------------------------------------------------------

#define KP_NEEDS_WINDOW \
    ensureFitted();     \
    if (!m_editControl.HasWindow()) return E_FAIL

HRESULT CKpItemText::GetFont(QString* face) {
    if (!face) return E_POINTER;
    // The macro is two statements, so it cannot serve as the body of an if without braces. On
    // E_FAIL the out parameter keeps its old value, because the return comes before it is written.
    KP_NEEDS_WINDOW;
    *face = m_editControl.GetFaceName();
    return S_OK;
}

HRESULT CKpItemText::PutFont(const QString& face) {
    ensureFitted();
    KP_NEEDS_WINDOW;
    if (!m_editControl.SetFaceName(face)) return E_FAIL;
    ClearGlyphList();
    m_editControl.GrowToText();
    return S_OK;
}

HRESULT CKpItemText::GetSize(LONG* points) {
    if (!points) return E_POINTER;
    KP_NEEDS_WINDOW;
    *points = m_editControl.GetFontSize();
    return S_OK;
}

// The sign of the size is ignored: -24 sets 24 points, like 24.
HRESULT CKpItemText::PutSize(LONG points) {
    ensureFitted();
    KP_NEEDS_WINDOW;
    // INT_MIN has no absolute value: it is the largest size.
    const LONG size = points == INT_MIN ? INT_MAX : std::abs(points);
    if (!m_editControl.SetFontSize(int(size))) return E_FAIL;
    ClearGlyphList();
    // Nothing written is cut off by the box: larger characters grow it.
    m_editControl.GrowToText();
    return S_OK;
}

// Defines the getter and putter of one character effect. The bit is passed twice, as the mask of
// what to look at and as the value wanted, so the other effects stay as they are. The box grows
// afterwards, because a changed effect can make the text wider.
#define KP_EFFECT(Name, bit)                                                                \
    HRESULT CKpItemText::Get##Name(VARIANT_BOOL* on) {                                      \
        if (!on) return E_POINTER;                                                          \
        KP_NEEDS_WINDOW;                                                                    \
        *on = vb(m_editControl.GetCharEffect(bit, bit));                                    \
        return S_OK;                                                                        \
    }                                                                                       \
    HRESULT CKpItemText::Put##Name(VARIANT_BOOL on) {                                       \
        KP_NEEDS_WINDOW;                                                                    \
        m_editControl.SetCharEffect(bit, bit, on != 0);                                     \
        ClearGlyphList();                                                                   \
        m_editControl.GrowToText();                                                         \
        return S_OK;                                                                        \
    }
KP_EFFECT(Bold, CTextCtrl::CFM_BOLD)
KP_EFFECT(Italic, CTextCtrl::CFM_ITALIC)
KP_EFFECT(Underline, CTextCtrl::CFM_UNDERLINE)
#undef KP_EFFECT

// The alignment putters align whatever their argument says.
#define KP_ALIGN(Name, align)                                                                 \
    HRESULT CKpItemText::Get##Name(VARIANT_BOOL* on) {                                        \
        if (!on) return E_POINTER;                                                            \
        KP_NEEDS_WINDOW;                                                                      \
        *on = vb(m_editControl.GetParaAlign(CTextCtrl::PFM_ALIGNMENT, align));                \
        return S_OK;                                                                          \
    }                                                                                         \
    HRESULT CKpItemText::Put##Name(VARIANT_BOOL) {                                            \
        KP_NEEDS_WINDOW;                                                                      \
        if (!m_editControl.SetParaAlign(CTextCtrl::PFM_ALIGNMENT, align)) return E_FAIL;      \
        ClearGlyphList();                                                                     \
        return S_OK;                                                                          \
    }
KP_ALIGN(Left, CTextCtrl::PFA_LEFT)
KP_ALIGN(Center, CTextCtrl::PFA_CENTER)
KP_ALIGN(Right, CTextCtrl::PFA_RIGHT)
#undef KP_ALIGN

HRESULT CKpItemText::GetFrontColor(uint32_t** color) {
    if (!color) return E_POINTER;
    KP_NEEDS_WINDOW;
    // The caller receives the address of this member, not a copy: the next GetFrontColor
    // overwrites the value, and the pointer lives no longer than the box.
    m_frontColor = m_editControl.GetTextColor();
    *color = &m_frontColor;
    return S_OK;
}

HRESULT CKpItemText::PutFrontColor(const uint32_t* color) {
    ensureFitted();
    if (!color) return E_POINTER;
    KP_NEEDS_WINDOW;
    m_editControl.SetTextColor(*color);
    ClearGlyphList();
    return S_OK;
}

HRESULT CKpItemText::GetString(QString* text) {
    if (!text) return E_POINTER;
    KP_NEEDS_WINDOW;
    *text = m_editControl.GetText();
    return S_OK;
}

// A negative end is passed on as -1, and a start below -1 is raised to -1. In a text of 5
// characters, SetSelect(-7, 9) becomes the range from -1 to 5.
HRESULT CKpItemText::SetSelect(LONG start, LONG end) {
    KP_NEEDS_WINDOW;
    const int length = m_editControl.GetText().size();
    // A selection before or beyond the text is cut to the text.
    const int first = int(std::clamp<LONG>(start, -1, length));
    const int last = end < 0 ? -1 : int(std::min<LONG>(end, length));
    m_editControl.SetSel(first, last);
    int a = 0, b = 0;
    m_editControl.GetSel(&a, &b);
    // The result is read back from the control: a selection that ends at position 0, as in an
    // empty text, counts as a failure.
    return b == 0 ? E_FAIL : S_OK;
}

HRESULT CKpItemText::SetSelectAll() {
    KP_NEEDS_WINDOW;
    m_editControl.SelectAll();
    int a = 0, b = 0;
    m_editControl.GetSel(&a, &b);
    return b == 0 ? E_FAIL : S_OK;
}

HRESULT CKpItemText::GetItemFlag(const QString&, LONG* flag) {
    // While the box is edited it may be resized freely; otherwise the flag asks for uniform
    // scaling. A null pointer is accepted and still gives S_OK.
    if (flag) *flag = m_state == StateEdit ? kItemFlagNormal : kItemFlagUniformScale;
    return S_OK;
}

HRESULT CKpItemText::SetPresentation(IKpPresentation* presentation) {
    m_presentation = presentation;
    // Asked anew for each presentation; with a null presentation the answer is false, so the
    // switch goes back to the current behaviour.
    g_useOldVersion = isOldVersion();
    return S_OK;
}

bool CKpItemText::isOldVersion() {
    if (!m_presentation) return false;
    kp::ComPtr<IKpApplication> application;
    if (FAILED(m_presentation->get_Application(application.put())) || !application) return false;
    QString value;
    const HRESULT hr = application->QueryFunFromConf(QStringLiteral("BO_ITEMTEXT_USEOLDVERSION"), &value);
    // S_FALSE passes SUCCEEDED, so it has to be ruled out separately. Anything but the exact value
    // 1 means the old behaviour is off.
    return hr != S_FALSE && SUCCEEDED(hr) && value.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
}

HRESULT CKpItemText::get_BackColor(uint32_t* color) {
    if (!color) return E_POINTER;
    *color = m_editControl.BackColor();
    return S_OK;
}

HRESULT CKpItemText::put_BackColor(uint32_t color) {
    ensureFitted();
    // Giving a box a background colour also makes it opaque. The top byte of the colour is
    // dropped.
    m_editControl.m_opaque = true;
    m_editControl.SetBackColor(color & 0xFFFFFF);
    ClearGlyphList();
    return S_OK;
}

HRESULT CKpItemText::get_Transparency(VARIANT_BOOL* transparent) {
    if (!transparent) return E_POINTER;
    *transparent = vb(m_editControl.IsTransparent());
    return S_OK;
}

HRESULT CKpItemText::put_Transparency(VARIANT_BOOL transparent) {
    ensureFitted();
    // m_opaque and the control's own transparency are set together: painting outside an edit reads
    // the first, get_Transparency the second.
    m_editControl.m_opaque = transparent == 0;
    Refresh();
    return m_editControl.SetTransparent(transparent != 0) ? S_OK : E_FAIL;
}

// --- names and content -------------------------------------------------------------------------

HRESULT CKpItemText::get_Name(QString* name) {
    if (!name) return E_POINTER;
    // The stored name is replaced at each call by the text from the string table, so a name set
    // earlier is not returned.
    m_name = StoweryString(13006);
    *name = m_name;
    return S_OK;
}

HRESULT CKpItemText::GetPropertyDisplayName(DISPID dispid, QString* name) {
    if (!name) return E_POINTER;
    if (dispid == kp::DISPID_BACKCOLOR) *name = StoweryString(102);
    else if (dispid == kp::DISPID_TextTransparency) *name = StoweryString(103);
    else return E_FAIL;
    return S_OK;
}

HRESULT CKpItemText::GetEditModuleInfo(ULONG* moduleId, ULONG* branchId, KpVariant* param) {
    if (moduleId) *moduleId = kTextToolModule;
    if (branchId) *branchId = 0;
    if (param) *param = KpVariant();
    return S_OK;
}

HRESULT CKpItemText::ItemUpdateContent(IKpPrimitiveItem* other) {
    ensureFitted();
    if (!other) return S_FALSE;
    QString type;
    // GetCOMObj hands out an untyped pointer. The comparison of type names is what justifies the
    // cast below, so it has to come first.
    if (FAILED(other->get_Type(&type)) || type != m_typeName) return S_FALSE;
    void* object = nullptr;
    if (FAILED(other->GetCOMObj(&object)) || !object) return S_FALSE;
    auto* box = static_cast<CKpItemText*>(object);
    if (box == this) return S_OK;
    // Taken before anything changes, so that the place the box leaves is repainted too.
    const QRectF before = boundRect();
    m_editControl.SetRTF(box->m_editControl.GetRTF());
    if (box->m_editControl.m_opaque) put_BackColor(box->m_editControl.BackColor());
    else m_editControl.SetBackColor(box->m_editControl.BackColor()), m_editControl.SetTransparent(true);
    // The other box's place and size come with its content (an undo step
    // puts the box back as large as it was).
    if (!box->m_boundPoints.isEmpty()) {
        m_boundPoints = box->m_boundPoints;
        m_matrix = box->m_matrix;
        m_loadMatrix = box->m_loadMatrix;
    }
    ClearGlyphList();
    // PerformItemPaint skips a box marked empty, so the mark has to follow the text just copied
    // in.
    m_wasEmpty = m_editControl.IsEmpty();
    // The editor is placed although it is hidden again below: its geometry later tells
    // ensureLayout where the text stands and how wide it is.
    PlaceEditWindow();
    // A box that grows with its text fits it again (its stored width, cut to
    // whole pixels, would wrap a line that just fitted).
    if (m_editControl.m_maxWidth <= 0 && !m_editControl.IsEmpty()) m_editControl.AutoSize();
    // Not being edited: the slide paints the text, the editor stays hidden.
    hideEditWindow();
    m_state = StateStatic;
    repaintOnSlide(before);
    return S_OK;
}

// --- geometry ------------------------------------------------------------------------------

void CKpItemText::ensureFitted() {
    if (!m_fitPending) return;
    // Cleared before the work starts, so a call that comes back here through another entry point
    // returns at once instead of recursing.
    m_fitPending = false;
    QRectF box = m_boundPoints.isEmpty() ? QRectF() : boxRect();
    // The box grows and never shrinks here: a text 52 high in a box 30 high makes it 52, while a
    // text 20 high leaves it at 30.
    if (const int needed = m_editControl.TextHeight(); needed > box.height()) {
        box.setHeight(needed);
        // With m_geometrySync off, OnEditSizeChanged ignores size changes reported while the
        // window is being placed; the box is then set here from the exact rectangle.
        m_geometrySync = false;
        placeWindowAt(box, false);
        m_geometrySync = true;
        setBox(box);
    }
}

HRESULT CKpItemText::GetBoundRect(QRectF* result) {
    ensureFitted();
    if (!result) return E_POINTER;
    if (m_boundPoints.isEmpty()) {
        *result = QRectF();
        return S_OK;
    }
    *result = atLeastTwo(m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect());
    return S_OK;
}

HRESULT CKpItemText::Initialization(float x, float y, float width, float height) {
    ensureFitted();
    // A coordinate that is not finite leaves the box as it was, yet the call still succeeds.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return S_OK;
    // A negative width asks for a box that grows with its text: the width limit becomes 0 and both
    // sides start at 3, whatever height was given. Initialization(10, 20, -1, 50) makes a 3 by 3
    // box at (10, 20).
    if (width < 0) {
        width = height = 3;
        m_editControl.m_maxWidth = 0;
    } else {
        // Compared before the cast, because converting a float beyond the int range is undefined.
        m_editControl.m_maxWidth = width >= float(INT_MAX) ? INT_MAX : int(width);
    }
    if (height < 0) height = 3;
    m_editControl.m_smallCreation = (width <= kSmallCreation || height <= kSmallCreation) ? 1 : 0;
    setBox(QRectF(x, y, width, height));
    if (!m_editControl.HasWindow()) CreateEditWindow();
    return S_OK;
}

bool CKpItemText::CreateEditWindow() {
    if (m_editControl.HasWindow()) return true;
    if (m_presentation) {
        kp::ComPtr<IKpApplication> application;
        kp::ComPtr<IKpMainFrame> frame;
        uint16_t language = 0;
        // If any step of this chain fails the box is set left to right; without a presentation
        // m_rightToLeft keeps the value it had.
        if (SUCCEEDED(m_presentation->get_Application(application.put())) && application &&
            SUCCEEDED(application->get_MainFrame(frame.put())) && frame && SUCCEEDED(frame->get_UILanguage(&language)))
            m_rightToLeft = language == 1025 || language == 1065 || language == 1037;
        else
            m_rightToLeft = false;
    }
    const QRectF box = boxRect();
    const QRect rect(int(box.x()), int(box.y()), int(box.width()), int(box.height()));
    m_editControl.m_rightToLeft = m_rightToLeft;
    QWidget* canvas = FindCanvasWidget(m_canvasWnd);
    if (!canvas && m_canvasWnd)
        qCInfo(lcStowery) << "no canvas widget shows window" << m_canvasWnd << "yet: the box's editor waits for it";
    // The canvas may still be null here. The control can then hold the text without an editor
    // widget, and attachEditorToCanvas supplies the parent later.
    if (!m_editControl.Create(canvas, rect)) return false;
    m_editControl.SetWordWrap(true);
    return true;
}

void CKpItemText::attachEditorToCanvas() {
    // HasWindow and editWidget are different questions: a control created without a canvas has a
    // window but no widget, and that is the one case in which there is something to attach.
    if (!m_editControl.HasWindow() || m_editControl.editWidget()) return;
    if (QWidget* canvas = FindCanvasWidget(m_canvasWnd)) m_editControl.AttachToParent(canvas);
}

int CKpItemText::slideWidthLimit() {
    // Tries the slide's stored edit rectangle first, then the canvas widget, and falls back to
    // 1024, so callers get a positive width in each case.
    if (const std::optional<QRect> slide = GetEditModeSlideRect(); slide && slide->width() > 0) return slide->width();
    if (QWidget* canvas = FindCanvasWidget(m_canvasWnd); canvas && canvas->width() > 0) return canvas->width();
    return 1024;
}

void CKpItemText::Speak() {
    ensureFitted();
    // An earlier reading is stopped first, so two voices never talk over each other. If no voice
    // can be made, the box stays silent.
    StopSpeaking();
    m_voice = MakeTextVoice();
    if (!m_voice) return;
    m_voice->Say(SpokenText(m_editControl.HasWindow() ? m_editControl.GetText() : QString()));
}

void CKpItemText::StopSpeaking() {
    if (!m_voice) return;
    m_voice->Stop();
    m_voice.reset();
}

bool CKpItemText::EditWindowVisible() const {
    QTextEdit* edit = m_editControl.editWidget();
    // isHidden() asks about the editor itself, so an editor that was shown counts as visible even
    // while the canvas around it is not on the screen.
    return edit && !edit->isHidden();
}

void CKpItemText::placeWindowAt(const QRectF& r, bool show) {
    QTextEdit* edit = m_editControl.editWidget();
    // Fractions are cut off and each side is at least 1 pixel: (10.7, 5.2, 0.4, 30.9) becomes (10,
    // 5, 1, 30).
    const QRect rect(int(r.x()), int(r.y()), std::max(1, int(r.width())), std::max(1, int(r.height())));
    if (edit) {
        m_editControl.SetGeometry(rect);
        if (show) {
            edit->show();
            edit->activateWindow();
            edit->setFocus();
        }
        edit->update();
    } else {
        // Without an editor widget just the position moves; the size and the show flag have no
        // effect.
        m_editControl.Move(rect.topLeft());
    }
}

void CKpItemText::PlaceEditWindow() {
    ensureFitted();
    if (!m_editControl.HasWindow()) return;
    // Comes before the placing, so that an editor that has just got its parent is also given its
    // geometry, shown and focused.
    attachEditorToCanvas();
    placeWindowAt(boundRect(), true);
}

void CKpItemText::hideEditWindow() {
    if (QTextEdit* edit = m_editControl.editWidget()) edit->hide();
}

QRect CKpItemText::canvasRectOfWindow() const { return m_editControl.geometry(); }

void CKpItemText::CommitEditWindowBounds() {
    ensureFitted();
    if (EditWindowVisible()) {
        const QRect r = canvasRectOfWindow();
        // Initialization also takes the window's width as the new width limit, so the text goes on
        // wrapping where the user saw it wrap.
        Initialization(float(r.left()), float(r.top()), float(r.width()), float(r.height()));
    }
    // The state is set directly, so the steps put_StateType takes at the end of an edit, such as
    // the event and the undo record, do not run from here.
    m_state = StateStatic;
}

void CKpItemText::ClickIntoText(float x, float y) {
    ensureFitted();
    QTextEdit* edit = m_editControl.editWidget();
    QWidget* canvas = FindCanvasWidget(m_canvasWnd);
    if (!edit || !canvas) return;
    // The editor shows the page where and as large as the canvas shows it.
    m_editControl.ClickAt(m_editControl.PageToScreen(QPointF(x, y)));
}

// --- transforms ------------------------------------------------------------------------------

bool CKpItemText::finiteTransformArguments(std::initializer_list<float> values) const {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

HRESULT CKpItemText::BeginTransform(TransformType, LONG) {
    ensureFitted();
    if (!m_editControl.HasWindow()) return E_FAIL;
    // During an edit the editor is hidden, which lets PerformItemPaint draw the text under the
    // changing matrix. Otherwise m_recognising sends PaintThumbnailImage through PerformItemPaint
    // until EndTransform clears it.
    if (m_state == StateEdit) {
        hideEditWindow();
        m_editControl.SetWordWrap(true);
    } else {
        m_recognising = true;
    }
    return S_OK;
}

HRESULT CKpItemText::EndTransform(TransformType, LONG) {
    ensureFitted();
    if (m_state == StateEdit) {
        // The window is placed while m_matrix still holds the transform. Resetting the matrices
        // first would put the editor back where the box stood before.
        if (m_editControl.HasWindow()) PlaceEditWindow();
        ClearGlyphList();
        if (!m_editControl.IsEmpty()) {
            m_matrix = QTransform();
            m_loadMatrix = QTransform();
            m_editControl.FitToText();
        }
    }
    ClearGlyphList();
    // The width after the transform becomes the wrapping limit, cut to whole pixels.
    if (!m_editControl.IsEmpty()) m_editControl.m_maxWidth = int(boundRect().width());
    m_recognising = false;
    return S_OK;
}

HRESULT CKpItemText::Translate(float dx, float dy, int32_t update) {
    ensureFitted();
    if (!m_editControl.HasWindow()) return E_FAIL;
    if (!finiteTransformArguments({dx, dy})) return E_INVALIDARG;
    if (m_lockIn) {
        if (m_state == StateEdit && m_editControl.editWidget()) m_editControl.editWidget()->update();
        // A locked box reports S_FALSE and neither its matrix nor its window moves.
        return S_FALSE;
    }
    const QRectF before = boundRect();
    const QTransform move = QTransform::fromTranslate(dx, dy);
    // Multiplied on the right, the move applies after the transforms already in the matrix, so dx
    // and dy are page distances even when the box is scaled or flipped.
    m_matrix = m_matrix * move;
    m_loadMatrix = m_loadMatrix * move;
    if (!g_useOldVersion) m_accumulated += QPointF(dx, dy);
    hideEditWindow();
    Refresh();
    // Outside an edit the current path leaves the window where it is and hands the control the
    // matrix instead; the old path moves the window in every state.
    if (g_useOldVersion || m_state == StateEdit) m_editControl.Move(boundRect().topLeft().toPoint());
    if (!g_useOldVersion) m_editControl.m_matrix = m_loadMatrix;
    repaint(before, update);
    return S_OK;
}

void CKpItemText::scaleCharacterHeights(double factor, double minimum) {
    QTextDocument* doc = m_editControl.document();
    if (!doc) return;
    // characterCount() includes the final paragraph mark, which is left out.
    const int length = std::max(0, doc->characterCount() - 1);
    const double defaultPoints = doc->defaultFont().pointSizeF();
    // Each character is handled by itself, so a text of mixed sizes keeps its proportions.
    for (int i = 0; i < length; ++i) {
        QTextCursor c(doc);
        c.setPosition(i);
        c.setPosition(i + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultPoints;
        // charFormat() is the format before the cursor's position: the character itself.
        double twips = points * 20.0 * factor;
        if (!std::isfinite(twips)) continue;
        // A twip is a twentieth of a point. 12 points scaled by 1.5 give 360 twips, or 18 points;
        // with a minimum of 200, 5 points at factor 1 would be raised to 10.
        twips = std::min(std::max(twips, minimum), 32767.0);
        QTextCharFormat size;
        size.setFontPointSize(std::floor(twips) / 20.0);
        c.mergeCharFormat(size);
    }
}

HRESULT CKpItemText::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    ensureFitted();
    if (!m_editControl.HasWindow()) return E_FAIL;
    if (!finiteTransformArguments({cx, cy, sx, sy})) return E_INVALIDARG;
    if (m_lockIn) {
        if (m_state == StateEdit && m_editControl.editWidget()) m_editControl.editWidget()->update();
        return S_FALSE;
    }
    const double degrees = double(m_rotateAngle) * 180.0 / kp::kPi;
    QTransform rotateBack, rotate;
    // Qt applies the leftmost matrix of a product first, so the box is turned upright about (cx,
    // cy), scaled there, and turned back. The factors thus work along the box's own axes. At angle
    // 0 with cx = 100 and sx = 2, x = 150 goes to 200.
    rotateBack.translate(cx, cy).rotate(-degrees).translate(-cx, -cy);
    rotate.translate(cx, cy).rotate(degrees).translate(-cx, -cy);
    const QTransform m = rotateBack * QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(sx, sy) *
                         QTransform::fromTranslate(cx, cy) * rotate;
    const QRectF before = boundRect();
    ClearGlyphList();
    if (g_useOldVersion) {
        if (m_scaleCharacters) {
            // Here the characters take the scale and the matrix stays as it is; changing both
            // would scale the text twice. No character ends up below 200 twips, which is 10
            // points.
            scaleCharacterHeights(double(sx) * double(sy), 200.0);
        } else {
            m_matrix = m_matrix * m;
            m_loadMatrix = m_loadMatrix * m;
        }
        Refresh();
        placeWindowAt(before, false);
    } else {
        m_matrix = m_matrix * m;
        m_loadMatrix = m_loadMatrix * m;
        Refresh();
        if (m_state == StateEdit) placeWindowAt(boundRect(), false);
        m_editControl.m_matrix = m_loadMatrix;
    }
    repaint(before, update);
    return S_OK;
}

// A text box does not turn: the arguments are ignored, S_FALSE says nothing changed, and at most
// the editor is redrawn.
HRESULT CKpItemText::Rotate(float, float, float, int32_t) {
    ensureFitted();
    if (!m_editControl.HasWindow()) return E_FAIL;
    if ((!g_useOldVersion || m_state == StateEdit) && m_editControl.editWidget()) m_editControl.editWidget()->update();
    return S_FALSE;
}

HRESULT CKpItemText::Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) {
    ensureFitted();
    const HRESULT hr = CKpComItemBase<CKpItemText>::Flip(horizontal, inPlace, xRef, yRef, update);
    // The base class knows just m_matrix. Text is painted under m_loadMatrix, so without this copy
    // the box would flip but its text would not.
    m_loadMatrix = m_matrix;
    ClearGlyphList();
    return hr;
}

// --- picking ---------------------------------------------------------------------------------

HRESULT CKpItemText::HitTest(float x, float y, VARIANT_BOOL* result) {
    ensureFitted();
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    // An empty box cannot be hit, so a click passes through to what lies under it.
    if (m_editControl.IsEmpty() || m_boundPoints.isEmpty()) return S_OK;
    QPainterPath path;
    // The box is tested in its transformed shape, not by its upright bounding rectangle, so the
    // bounding corners a slanted box leaves free do not count.
    path.addRect(boxRect());
    *result = vb(m_matrix.map(path).contains(QPointF(x, y)));
    return S_OK;
}

HRESULT CKpItemText::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    ensureFitted();
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    if (m_editControl.IsEmpty() || m_boundPoints.isEmpty()) return S_OK;
    // The bounding test is cheap and settles most misses before the costly intersection of two
    // paths.
    if (!region->intersects(boundRect())) return S_OK;
    QPainterPath path;
    path.addRect(boxRect());
    *picked = vb(!m_matrix.map(path).intersected(*region).isEmpty());
    return S_OK;
}

// --- painting --------------------------------------------------------------------------------

// The laid-out text outside editing: a copy of the document, laid out once
// for the window's width, kept until the text or its layout changes.
void CKpItemText::ensureLayout() {
    // An existing copy is reused as it is, so whatever changes the text or its look must have the
    // copy dropped, or the slide goes on showing the old text.
    if (m_layout) return;
    QTextDocument* doc = m_editControl.document();
    if (!doc || m_editControl.IsEmpty()) return;
    m_layout.reset(doc->clone());
    // Line breaks depend on the font metrics of the paint device; with the same device, margin and
    // width the copy breaks its lines where the editor does.
    m_layout->documentLayout()->setPaintDevice(doc->documentLayout()->paintDevice());
    m_layout->setDocumentMargin(doc->documentMargin());
    m_layout->setTextWidth(doc->textWidth());
    m_layout->setDefaultTextOption(doc->defaultTextOption());
    m_layoutRect = canvasRectOfWindow();
    // A negative text width means that none was set, and the text would not wrap; the window's
    // width takes its place.
    if (m_layout->textWidth() < 0) m_layout->setTextWidth(m_layoutRect.width());
    m_layout->documentLayout()->documentSize(); // lays it out now
    ++m_layoutCount;
}

HRESULT CKpItemText::PerformItemPaint(QPainter* painter, float, float, float, float) {
    ensureFitted();
    // The band comes before the tests for emptiness and visibility, because the box being dragged
    // open has no text yet.
    if (m_bandActive && painter) {
        // The rubber band of a box being opened: a grey one-pixel outline.
        painter->save();
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(m_bandStart, m_bandEnd).normalized());
        painter->restore();
        return S_OK;
    }
    if (m_wasEmpty) return S_FALSE;
    // A visible editor draws its own text; painting here as well would show it twice.
    if (!painter || !m_visible || EditWindowVisible()) return S_FALSE;
    QMutexLocker lock(&m_lock);
    const QRectF rect = boundRect();
    if (g_useOldVersion) {
        // If the combined matrix holds a value that is not finite, the text is drawn under the
        // painter's own transform instead.
        const QTransform copy = m_oldModeMatrix * painter->worldTransform();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_editControl.DrawTo(float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()), painter,
                             finiteMatrix(copy) ? copy : painter->worldTransform(), 0);
        painter->restore();
        return S_OK;
    }
    painter->save();
    const QTransform world = painter->worldTransform();
    if (m_state == StateEdit) {
        // The window is hidden while the box is transformed: the text is
        // drawn into the drawing rectangle under the load matrix.
        m_editControl.DrawTo(float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()), painter,
                             m_loadMatrix * world, 0);
    } else {
        ensureLayout();
        if (m_layout) {
            // The background is filled before the world transform changes, because rect already
            // includes the box's matrix.
            if (m_editControl.m_opaque) painter->fillRect(rect, ColorOfRef(m_editControl.BackColor()));
            // The load matrix applies first and the painter's zoom and scroll after it. The
            // translate that follows works inside both, so the text starts at the window position
            // noted when it was laid out.
            painter->setWorldTransform(m_loadMatrix * world);
            painter->translate(m_layoutRect.topLeft());
            m_layout->drawContents(painter, QRectF(0, 0, m_layoutRect.width() + 20, m_layoutRect.height() + 20));
        }
    }
    painter->restore();
    return S_OK;
}

HRESULT CKpItemText::PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) {
    ensureFitted();
    if (!painter || !m_editControl.HasWindow() || EditWindowVisible() || m_editControl.IsEmpty()) return S_FALSE;
    if (m_recognising && !g_useOldVersion) {
        // PerformItemPaint takes m_lock again on this thread, so the lock has to be a recursive
        // one.
        QMutexLocker lock(&m_lock);
        return PerformItemPaint(painter, x, y, width, height);
    }
    QMutexLocker lock(&m_lock);
    const QRectF rect = boundRect();
    const QTransform copy = painter->worldTransform();
    m_editControl.DrawTo(float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()), painter, copy,
                         0);
    return S_OK;
}

// --- copies ------------------------------------------------------------------------------------

HRESULT CKpItemText::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    ensureFitted();
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpItemText> item = CKpItemText::create();
    if (!item) return E_OUTOFMEMORY;
    QString xml;
    static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
    // The presentation is set before Initialization, which may create the edit window and read the
    // user interface language through it.
    item->m_presentation = m_presentation;
    prepareCopy(*item);
    item->m_loadMatrix = m_loadMatrix;
    const QRectF box = boxRect();
    item->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
    // Copies the text and, with it, the box and both matrices. It must come before Translate,
    // since it would overwrite an offset that was already applied.
    item->ItemUpdateContent(static_cast<IKpPrimitiveItem*>(this));
    item->hideEditWindow();
    static_cast<IKpTransform*>(item.get())->Translate(xOffset, yOffset, 0);
    *copy = static_cast<IKpPrimitiveItem*>(item.detach());
    return S_OK;
}

HRESULT CKpItemText::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    ensureFitted();
    const HRESULT hr = Clone(0, 0, copy);
    // A null copy pointer makes Clone fail, so the first test ends the expression before *copy is
    // read.
    if (FAILED(hr) || !*copy) return hr;
    // Left and Right mirror horizontally, the other directions vertically. The copy starts at
    // offset 0, so the flip about the reference point alone decides where it lands.
    kp::query<IKpTransform>(*copy)->Flip(vb(direction == Left || direction == Right), VARIANT_FALSE, xRef, yRef, 0);
    return S_OK;
}

// --- content -----------------------------------------------------------------------------------

HRESULT CKpItemText::PutString(const QString& value) {
    // Four exact strings are commands: handwriting, paste, recognition of selected ink, and
    // reading aloud. Any other value replaces the box's text, so these four cannot be set as text
    // through this call.
    ensureFitted();
    KP_NEEDS_WINDOW;
    if (value == QLatin1String("second")) {
        // Handwriting into the box: the pen writes (mouse mode 1) until the
        // command ends, on every path.
        kp::ComPtr<IKpOfficeDocOperating> office;
        LONG savedMode = 0;
        bool guarded = false;
        if (m_presentation && SUCCEEDED(m_presentation->GetOfficeDocOperating(office.put())) && office &&
            SUCCEEDED(office->GetMouseMode(&savedMode))) {
            // The mode is changed once the old one has been read; guarded records that there is a
            // value to put back, and each way out below checks it.
            office->PutMouseMode(1);
            guarded = true;
        }
        put_StateType(StateEdit);
        // Must follow put_StateType, which resets m_inputMode to 0. Mode 1 makes
        // InsertRecognizedText send its text to the editor as typed input.
        m_inputMode = 1;
        CHWRecogModueAtl* module = kp::stowery::GetHWRecogModule();
        if (!module) {
            if (guarded) office->PutMouseMode(savedMode);
            return S_FALSE;
        }
        module->SetPresentation(m_presentation);
        module->LoadRecognitionSettings();
        module->SetTargetTextBox(this);
        // The selection keeps its place and its character format.
        if (QTextEdit* edit = m_editControl.editWidget()) {
            const QTextCursor saved = edit->textCursor();
            const QTextCharFormat format = saved.charFormat();
            QTextCursor all(m_editControl.document());
            all.select(QTextCursor::Document);
            edit->setTextCursor(all);
            edit->setTextCursor(saved);
            edit->setCurrentCharFormat(format);
        }
        if (m_presentation) attachEditorToCanvas();
        m_editControl.AttachEditHost();
        if (guarded) office->PutMouseMode(savedMode);
        return S_OK;
    }
    if (value == QLatin1String("%&-PASTE-&%")) {
        QTextEdit* edit = m_editControl.editWidget();
        const QString before = m_editControl.GetText();
        if (edit) edit->paste();
        else if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
            QTextCursor c(m_editControl.document());
            int first = 0, last = 0;
            m_editControl.GetSel(&first, &last);
            // Without an editor widget the clipboard's plain text replaces the selected range
            // directly in the document.
            m_editControl.ReplaceRange(clipboard->text(), first, last);
        }
        // The box widens by 3 pixels a character of the first line.
        const QTextBlock firstBlock = m_editControl.document()->firstBlock();
        // A block's length counts its separator, so one is taken off to get the characters of the
        // first line.
        const int firstLine = firstBlock.isValid() ? firstBlock.length() - 1 : 0;
        if (firstLine > 0) {
            m_editControl.m_maxWidth += 3 * firstLine;
            const QRect r = canvasRectOfWindow();
            // With a limit of 100, a first line of 10 characters and a window 200 wide, the limit
            // first becomes 130; the window needs 210, and the larger number is used for both.
            const int width = std::max(m_editControl.m_maxWidth, r.width() + firstLine);
            m_editControl.m_maxWidth = width;
            placeWindowAt(QRectF(r.x(), r.y(), width, r.height()), false);
            m_editControl.FitToText();
        }
        // A pasted text ending with a paragraph mark leaves no empty last paragraph.
        QString text = m_editControl.GetText();
        // The end is trimmed only when the paste made the text longer, so a paragraph mark that
        // was there before an empty paste stays.
        if (text.size() > before.size() && (text.endsWith(QChar(u'\n')) || text.endsWith(QChar(0x2029)))) {
            QTextCursor c(m_editControl.document());
            c.movePosition(QTextCursor::End);
            c.deletePreviousChar();
        }
        // What the user wrote before the paste stays (the text in front of
        // the pasted one is the box's own).
        m_editControl.SelectNone();
        ClearGlyphList();
        return S_OK;
    }
    if (value == QLatin1String("HANDLERECOGNIZE")) {
        // The ink selected on the canvas becomes this box's text.
        CHWRecogModueAtl* module = m_recognitionModule;
        // An attached module first drops strokes still waiting, which would otherwise mix with the
        // selected ink; without one the shared module is fetched.
        if (module) module->ClearPendingStrokes();
        else module = kp::stowery::GetHWRecogModule();
        if (module) {
            module->SetPresentation(m_presentation);
            module->LoadRecognitionSettings();
            module->SetTargetTextBox(this);
            // This also sets m_inputMode to 0, so text that arrives during the recognition is
            // appended to the box rather than typed into an editor.
            put_StateType(StateSelect);
            module->RecognizeSelectedInk();
            kp::stowery::DetachHWRecogModule(module);
        }
        m_inputMode = 2;
        return S_OK;
    }
    if (value == QLatin1String("fayin")) {
        Speak();
        return S_OK;
    }
    // Refused before anything is touched, so an overlong text leaves the old one in place.
    if (value.size() > kMaxText) return E_INVALIDARG;
    ClearGlyphList();
    if (!m_editControl.SetText(value)) return E_FAIL;
    // Without a canvas no change notice fits the box: a text taller than it
    // grows it here.
    m_editControl.GrowToText();
    return S_OK;
}

// --- states ----------------------------------------------------------------------------------

HRESULT CKpItemText::put_StateType(StateType state) {
    ensureFitted();
    const StateType old = m_state;
    // Each change of state ends a handwriting mode, so callers that want one set it after this
    // call.
    m_inputMode = 0;
    if (state == StateStatic || state == StateUnselect) StopSpeaking();
    const QRectF editBounds = boundRect();
    // True when an edit begins or ends. A repeated call with the same state still places or hides
    // the editor, but takes no new undo start and fires no event.
    const bool crossing = (old == StateEdit || state == StateEdit) && old != state;
    // An edit of a box on the slide is one undo step: the box as it was
    // before the editing started is kept until the editing ends.
    if (crossing && state == StateEdit && m_editControl.HasWindow()) m_editStartForm = kp::StoredItemText(
        static_cast<IKpPrimitiveItem*>(this));
    // Noted on leaving the edit, so a box whose text was deleted is no longer painted.
    if (old == StateEdit && state != StateEdit) m_wasEmpty = m_editControl.IsEmpty();
    m_state = state;
    if (state == StateSelect && m_editControl.m_smallCreation) m_editControl.m_smallCreation = 0;
    if (m_editControl.HasWindow()) {
        if (state != StateEdit) {
            m_editControl.SelectNone();
            hideEditWindow();
            if (crossing) SyncEditLayout(true, -1);
        } else {
            if (crossing) SyncEditLayout(false, -1);
            // Taken after SyncEditLayout, which may write the box's scale into the character
            // sizes. Taken before it, that rewrite alone would look like an edit and leave an undo
            // step.
            if (crossing) m_editStartText = m_editControl.GetRTF();
            PlaceEditWindow();
            // The editor shows the text now: the slide's picture of it goes.
            if (crossing) repaintOnSlide(editBounds);
        }
        ClearGlyphList();
        Refresh();
        // Listeners hear of the end of the edit before the undo step is recorded, and the start
        // form is still held while they run.
        if (old == StateEdit && state != StateEdit) {
            repaintOnSlide(editBounds);
            fireEditEnded();
            recordEdit();
        }
    }
    return S_OK;
}

// The text or its formats changed while the box was edited: the change is
// recorded as one undo step (undo puts the box back as it was when the
// editing started, redo as it was when it ended). A box the text tool has
// just opened is not: its creation is the step, and it comes back with
// what was typed into it.
void CKpItemText::recordEdit() {
    // Both start values are taken out before any test, so an edit that records nothing leaves no
    // stale start for the next one.
    const QString before = std::exchange(m_editStartForm, QString());
    const QString startText = std::exchange(m_editStartText, QString());
    // No step is recorded if the edit had no start form or the text and formats came out as they
    // began.
    if (before.isEmpty() || CreatedByTool || !m_presentation || m_editControl.GetRTF() == startText) return;
    if (!kp::RecordItemContentChange(m_presentation, static_cast<IKpPrimitiveItem*>(this), before))
        qCInfo(lcStowery) << "the edit of a text box is not on a slide: it has no undo step";
}

// The box grew or shrank while it was edited: the slide reads its bounds
// again and repaints where it was and where it is now.
void CKpItemText::repaintOnSlide(const QRectF& before) {
    if (!m_presentation) return;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(m_presentation->get_Slides(slides.put())) || !slides || FAILED(slides->get_ActiveSlide(slide.put())) ||
        !slide)
        return;
    // Covers the old and the new place with 2 pixels to spare, so a box that shrank or moved
    // leaves no traces.
    const QRectF area = before.united(boundRect()).adjusted(-2, -2, 2, 2);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    if (!services) return;
    services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                        float(area.height()), VARIANT_TRUE);
}

void CKpItemText::fireEditEnded() {
    kp::ComPtr<IUnknown> self = kp::query<IUnknown>(static_cast<IKpPrimitiveItem*>(this));
    fireEvent(kEventEditEnded, {KpVariant(self.get())});
}

void CKpItemText::lineGrowth(int lineCount, QRectF& bounds) {
    const int n = m_editControl.GetLineCount();
    // The box widens when lines were added since the base count; a lineCount of -2 forces it,
    // counting as 2 lines if there are no new ones.
    if (lineCount != -2 && n <= m_baseLineCount) return;
    int d = n - m_baseLineCount;
    if (lineCount == -2 && d <= 0) d = 2;
    // The widening stops at the slide's width.
    const int limit = std::max(slideWidthLimit(), int(bounds.width()));
    // Each new line adds 10 pixels. With base 1, now 3 lines, a limit of 200 and bounds 190 wide,
    // the limit becomes 220 and so does the width. The sums use 64 bits because m_maxWidth may
    // already be INT_MAX.
    m_editControl.m_maxWidth = int(std::min<int64_t>(int64_t(m_editControl.m_maxWidth) + 10 * int64_t(d), limit));
    const int width =
        int(std::min<int64_t>(std::max<int64_t>(m_editControl.m_maxWidth, int64_t(bounds.width()) + 10 * int64_t(d)), limit));
    bounds.setWidth(width);
    m_editControl.m_maxWidth = width;
    placeWindowAt(bounds, EditWindowVisible());
}

// Brings box and editor into line when an edit starts (finish false) or ends (finish true). A
// positive lineCount is the earlier number of lines to compare with, -1 takes the present number,
// so nothing widens, and -2 forces a widening.
void CKpItemText::SyncEditLayout(bool finish, int lineCount) {
    ensureFitted();
    QRectF bounds = boundRect();
    if (g_useOldVersion) {
        if (finish) {
            m_matrix = m_loadMatrix = QTransform();
            m_geometrySync = true;
            OnEditSizeChanged();
        } else {
            m_baseLineCount = lineCount > 0 ? lineCount : m_editControl.GetLineCount();
            placeWindowAt(bounds, EditWindowVisible());
            m_geometrySync = true;
            lineGrowth(lineCount, bounds);
            m_matrix = m_loadMatrix = QTransform();
            m_editControl.AutoSize();
        }
        return;
    }
    if (m_editControl.IsEmpty()) return;
    m_geometrySync = false;
    if (finish) {
        // With identity matrices OnEditSizeChanged takes the window's rectangle as the box
        // directly; the sync flag is raised just for that call, which would otherwise return
        // early.
        m_matrix = m_loadMatrix = QTransform();
        m_geometrySync = true;
        OnEditSizeChanged();
        m_geometrySync = false;
    } else {
        m_editMatrix = m_matrix;
        // One factor has to stand for both directions, so the two are averaged: a box scaled by 2
        // and 1 gives 1.5, and 12-point characters become 18.
        double s = (std::hypot(m_matrix.m11(), m_matrix.m21()) + std::hypot(m_matrix.m12(), m_matrix.m22())) * 0.5;
        // The negated comparison also catches a value that is not a number; such a scale is
        // replaced by 1, and the characters keep their size.
        if (!(s >= 1e-6) || !std::isfinite(s)) s = 1.0;
        m_baseLineCount = lineCount > 0 ? lineCount : m_editControl.GetLineCount();
        placeWindowAt(bounds, EditWindowVisible());
        if (s != 1.0) {
            // Character heights carry the scale, to the nearest twip, at least 2 twips.
            QTextDocument* doc = m_editControl.document();
            const int length = std::max(0, doc->characterCount() - 1);
            const double defaultPoints = doc->defaultFont().pointSizeF();
            for (int i = 0; i < length; ++i) {
                QTextCursor c(doc);
                c.setPosition(i);
                c.setPosition(i + 1, QTextCursor::KeepAnchor);
                const QTextCharFormat f = c.charFormat();
                const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultPoints;
                const double h = std::min(std::max(points * 20.0 * s, 2.0), 32767.0);
                QTextCharFormat size;
                size.setFontPointSize(std::floor(h + 0.5) / 20.0);
                c.mergeCharFormat(size);
            }
        }
        // The characters now carry the scale, so the matrix has to let go of it, or the text would
        // be scaled twice.
        m_matrix = m_loadMatrix = QTransform();
        m_geometrySync = true;
        lineGrowth(lineCount, bounds);
        m_editControl.AutoSize();
        m_geometrySync = false;
    }
    // Left on, so that later size changes of the editor reach the box through OnEditSizeChanged.
    m_geometrySync = true;
}

void CKpItemText::OnEditSizeChanged() {
    ensureFitted();
    if (!m_editControl.HasWindow()) return;
    const QRect r = canvasRectOfWindow();
    if (!m_geometrySync) return;
    // Kept aside and put back below, so that fitting the box to the window does not change the
    // limit at which the text wraps.
    const int editWidth = m_editControl.m_maxWidth;
    if (m_matrix.isIdentity()) {
        IKpPrimitiveItemImpl<CKpItemText>::Initialization(float(r.left()), float(r.top()), float(r.width()),
                                                          float(r.height()));
    } else {
        bool invertible = false;
        const QTransform inverse = m_matrix.inverted(&invertible);
        if (!invertible) return;
        // The window stands in page coordinates and the box in its own, so the corners are mapped
        // back. Under a scale of 2, (100, 40) and (299, 139) become (50, 20) and (149, 69) after
        // truncation, a box of 99 by 49. A flip swaps the corners, hence the minimum and the
        // absolute difference.
        const QPointF a = inverse.map(QPointF(r.topLeft())), b = inverse.map(QPointF(r.bottomRight()));
        const int ax = int(a.x()), ay = int(a.y()), bx = int(b.x()), by = int(b.y());
        IKpPrimitiveItemImpl<CKpItemText>::Initialization(float(std::min(ax, bx)), float(std::min(ay, by)),
                                                          float(std::abs(ax - bx)), float(std::abs(ay - by)));
    }
    setBox(boxRect());
    m_editControl.m_maxWidth = editWidth;
    ClearGlyphList();
    FireItemChanged();
}

// Reads the slide's place from a parameter of four numbers stored as text: left, top, width and
// height. If one is missing or unreadable there is no rectangle, and the caller uses its own
// fallback.
std::optional<QRect> CKpItemText::GetEditModeSlideRect() {
    if (!m_presentation) return std::nullopt;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(m_presentation->get_Slides(slides.put())) || !slides) return std::nullopt;
    if (FAILED(slides->get_ActiveSlide(slide.put())) || !slide) return std::nullopt;
    KpVariant value;
    if (FAILED(slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value)) || !value.isArray())
        return std::nullopt;
    const QList<KpVariant> elements = value.arrayElements();
    if (elements.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> text = elements[i].toText();
        bool ok = false;
        v[i] = text ? text->trimmed().toDouble(&ok) : 0.0;
        // The bound keeps the sums of two values below within the int range: 2e9 at most, against
        // 2147483647.
        if (!ok || !std::isfinite(v[i]) || std::fabs(v[i]) > 1e9) return std::nullopt;
    }
    // A width of 1000 becomes 960, while 80 or less stays. QRect counts both corners as inside, so
    // the rectangle built from 960 reports a width of 961.
    if (v[2] > 80.0) v[2] -= 40.0;
    return QRect(QPoint(int(v[0]), int(v[1])), QPoint(int(v[0] + v[2]), int(v[1] + v[3])));
}

// --- opening by dragging -----------------------------------------------------------------------

HRESULT CKpItemText::CreateStart(float x, float y, uint64_t, float, LONG) {
    ensureFitted();
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    m_bandStart = m_bandEnd = QPoint(int(x), int(y));
    m_bandActive = true;
    return S_OK;
}

HRESULT CKpItemText::CreateDrag(float x, float y, uint64_t, float, LONG) {
    ensureFitted();
    if (!m_bandActive || !std::isfinite(x) || !std::isfinite(y)) return S_OK;
    m_bandEnd = QPoint(int(x), int(y));
    repaintArea(QRect(m_bandStart, m_bandEnd).normalized().adjusted(-2, -2, 2, 2));
    return S_OK;
}

HRESULT CKpItemText::CreateEnd(float x, float y, uint64_t, float, LONG) {
    ensureFitted();
    if (m_bandActive && std::isfinite(x) && std::isfinite(y)) {
        m_bandActive = false;
        const float x0 = float(m_bandStart.x()), y0 = float(m_bandStart.y());
        // The drag may run in any direction, so the smaller coordinate is the corner.
        const float left = std::min(x, x0), top = std::min(y, y0);
        const float width = std::fabs(x - x0), height = std::fabs(y - y0);
        // A narrow drag or a tap sets the limit to 0, and the box then grows with its line; a
        // wider drag fixes the width at which the text wraps.
        m_editControl.m_maxWidth = width >= kSmallCreation ? int(width) : 0;
        m_editControl.m_smallCreation = (width <= kSmallCreation || height <= kSmallCreation) ? 1 : 0;
        // The dragged height is used just for the test above; the box opens with kOpenedHeight and
        // is at least 3 wide.
        setBox(QRectF(left, top, std::max(width, 3.0f), kOpenedHeight));
        CreateEditWindow();
    }
    m_initialBounds = boundRect();
    m_editControl.m_rightToLeft = m_rightToLeft;
    return S_OK;
}

// --- recognised text ---------------------------------------------------------------------------

void CKpItemText::InsertRecognizedText(const QString& text, float size, uint32_t colour) {
    ensureFitted();
    if (!m_editControl.HasWindow() || text.size() > kMaxText || !std::isfinite(size)) return;
    if (m_inputMode == 1) {
        // Handwriting as typed input: the text reaches the focused editor as keys would.
        CImeHelper::InputString(text, m_rightToLeft && m_editControl.IsEmpty() ? 4 : CImeHelper::kInsertAtCaret);
        return;
    }
    ClearGlyphList();
    const int before = m_editControl.GetText().size();
    m_editControl.AppendText(text, false);
    const int after = m_editControl.GetText().size();
    // The size is turned into twips at 15 to the unit: 24 gives 360 twips, or 18 points.
    const int twips = std::clamp(int(double(size) * 15.0 + 0.5), 2, 32767);
    QTextCursor c(m_editControl.document());
    // The new text is the range from the old length to the new one, so text already in the box
    // keeps its size.
    c.setPosition(std::max(0, std::min(before, after)));
    c.setPosition(after, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontPointSize(twips / 20.0);
    c.mergeCharFormat(f);
    // Unlike the size, the colour goes to the whole text, old and new.
    m_editControl.SelectAll();
    m_editControl.SetTextColor(colour);
    m_editControl.SelectNone();
    // The box fits its text in the recognised size, as it fits typed text.
    const QRectF placed = boundRect();
    m_editControl.OnTextChanged();
    repaintOnSlide(placed);
    if (QTextEdit* edit = m_editControl.editWidget()) edit->update();
    Refresh();
    // The repaint covers the box, wherever it is.
    if (m_presentation) {
        const QRectF r = boundRect();
        m_presentation->RepaintRect(float(r.x()), float(r.y()), float(r.width()), float(r.height()), VARIANT_TRUE);
    }
}

void CKpItemText::PlaceAtRecognizedText(const QRectF& rectangle, float size) {
    ensureFitted();
    if (!m_editControl.HasWindow() || !m_presentation || !rectangle.isValid() || !std::isfinite(size)) return;
    const QRect window = canvasRectOfWindow();
    double y = rectangle.y() - double(size) * 0.3;
    // The box never starts above the page, and the negated test also sends a value that is not a
    // number to 0. A line at y = 100 with size 40 starts at 88.
    if (!(y > 0.000001)) y = 0;
    // The left and top edges move to the recognised line while the right edge stays: a window from
    // 0 to 800 and a line at x = 50 give a width of 750.
    const QRectF placed(rectangle.x(), y, std::fabs(window.left() + window.width() - rectangle.x()),
                        std::fabs(window.top() + window.height() - rectangle.y()));
    setBox(placed);
    placeWindowAt(placed, false);
    // The recognised line stays one line up to the page's edge, as a line
    // typed into a box opened by a tap.
    m_editControl.m_maxWidth = 0;
    // Without an editor on the canvas the page stands for its parent: the
    // line grows up to the page's edge there too.
    if (!m_editControl.editWidget()) m_editControl.SetHeadlessParentRect(QRect(0, 0, slideWidthLimit(), 1 << 20));
    ClearGlyphList();
}

void CKpItemText::ReplaceWithAlternative(const QString& text, int first, int last) {
    ensureFitted();
    const int length = m_editControl.GetText().size();
    first = std::clamp(first, 0, length);
    // The lower bound is the first position already clamped, so a reversed range becomes an
    // insertion: in a text of 5 characters, 7 and 3 both become 5.
    last = std::clamp(last, first, length);
    m_editControl.ReplaceRange(text, first, last);
    if (m_inputMode != 1) Refresh();
    ClearGlyphList();
}

// --- properties --------------------------------------------------------------------------------

HRESULT CKpItemText::put_Visible(VARIANT_BOOL value) {
    ensureFitted();
    IKpItemPropertiesImpl<CKpItemText, IKpItemTextBox>::put_Visible(value);
    // Painting stops by itself for an invisible box, but the editor is a widget of its own and has
    // to be hidden here.
    if (!value && EditWindowVisible()) {
        hideEditWindow();
        Refresh();
    }
    return S_OK;
}

HRESULT CKpItemText::put_LockIn(VARIANT_BOOL value) {
    ensureFitted();
    // Compared as truth values, since a caller may pass 1 where the box stores VARIANT_TRUE. An
    // unchanged lock asks nobody and sends no notice.
    if ((value != 0) == (m_lockIn != 0)) return S_FALSE;
    // Listeners may refuse the change before it happens and are told after it; while events are
    // frozen neither call is made.
    if (!m_freezeEvents && !RequestEdit(kp::DISPID_LockIn)) return E_FAIL;
    m_lockIn = value ? VARIANT_TRUE : VARIANT_FALSE;
    if (!m_freezeEvents) NotifyChanged(kp::DISPID_LockIn);
    return S_OK;
}
