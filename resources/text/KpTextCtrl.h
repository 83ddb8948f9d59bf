// The editor inside every text box: a QTextEdit on the canvas widget over
// one QTextDocument, or the document alone (headless) when the box has no
// canvas widget (thumbnails, export, tests). It gives the text box the
// formatting of the selection, its text and RTF, the fitting of the editor
// to its text, the drawing of the text through a painter's transform, and
// the word under a point for correcting recognised handwriting.
//
// Sizes of characters are whole twips; a pixel is 15 twips whatever the
// screen says (the document lays out at 96 dpi), so sizes never drift.
#pragma once

#include "platform/win/KpWinTypes.h"
#include "resources/KpStoweryHelpers.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextEdit>
#include <QTransform>

#include <memory>
#include <optional>

class QPainter;
class QTextDocument;
class QWidget;
class QTextCursor;

namespace kp::stowery {

using COLORREF_T = uint32_t; // 0x00BBGGRR

// The text item that embeds a control: the editing area of its slide and
// the notice that the control's size changed.
class ITextCtrlOwner {
public:
    virtual ~ITextCtrlOwner() = default;
    // The editing area of the active slide, in the parent's coordinates.
    virtual std::optional<QRect> GetEditModeSlideRect() = 0;
    virtual void OnEditSizeChanged() = 0;
};

// The recognition module attached while the box takes handwriting.
class ITextWordAlternatives {
public:
    virtual ~ITextWordAlternatives() = default;
    virtual int RecognitionLanguage() const = 0; // 0x409 English
    virtual void ShowWordAlternatives(const QString& word, int first, int last) = 0;
};

// The control's notices to its parent (the canvas widget): the change of
// the text (EN_CHANGE) and the natural size (EN_REQUESTRESIZE), sent as an
// event so that the canvas host, a hook on the parent, receives them.
class KpTextCtrlNotify : public QEvent {
public:
    static QEvent::Type eventType();
    KpTextCtrlNotify(int code, int controlId, QTextEdit* sender, QRect rect = {})
        : QEvent(eventType()), code(code), controlId(controlId), sender(sender), rect(rect) {}
    int code;
    int controlId;
    QTextEdit* sender;
    QRect rect; // the requested rectangle of EN_REQUESTRESIZE
};

class CTextCtrl {
public:
    static constexpr int kControlId = 4569;
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int EN_CHANGE = 0x300;
    static constexpr int EN_REQUESTRESIZE = 0x701;
    // Character effect masks and bits.
    static constexpr DWORD CFM_BOLD = 1, CFM_ITALIC = 2, CFM_UNDERLINE = 4, CFM_STRIKEOUT = 8;
    static constexpr DWORD CFE_BOLD = 1, CFE_ITALIC = 2, CFE_UNDERLINE = 4, CFE_STRIKEOUT = 8;
    static constexpr DWORD PFM_ALIGNMENT = 8;
    static constexpr int PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3;
    static constexpr int kUnitMillimetre = 6; // painter page unit whose drawing ignores the matrix
    static constexpr int kLangEnglish = 0x409;
    static inline const QString kInitialFace = QStringLiteral("Arial Unicode MS");
    static constexpr int kInitialPoints = 20;

    explicit CTextCtrl(ITextCtrlOwner* owner = nullptr);
    ~CTextCtrl();
    CTextCtrl(const CTextCtrl&) = delete;
    CTextCtrl& operator=(const CTextCtrl&) = delete;

    // A parent: the editor is a child widget of it. No parent: the control
    // works on its document alone with the rectangle as its geometry.
    bool Create(QWidget* parent, const QRect& rect);
    bool HasWindow() const { return m_created; }
    // A control made without a parent gets its editor on the parent now
    // (a box read from a lesson before its canvas existed); false when it
    // has one already or is not made.
    bool AttachToParent(QWidget* parent);
    QTextEdit* editWidget() const { return m_edit.data(); }
    // Hooks the edit host on the editor (a click on a word then offers an
    // attached recognition module's alternatives); false without an editor.
    bool AttachEditHost();
    // The document, laid out (see DeferLayout).
    QTextDocument* document() const {
        ensureLayout();
        return m_doc.get();
    }
    // Headless: the text put in next is laid out only when something first
    // needs its layout (a size, a line count, a paint, a hit test, the
    // document, an editor), at the width the control has then. Reading a
    // lesson leaves most boxes unpainted, so most are never laid out there.
    void DeferLayout();
    bool LayoutDeferred() const { return m_layoutDeferred; }
    // The window rectangle in the parent's coordinates.
    QRect geometry() const;
    void Move(QPoint topLeft);
    // The editor placed again where its page point is shown, at the size the
    // page is shown (after a change of the canvas's view).
    void followPage();
    // How many screen pixels a page pixel takes on the parent (1 without a view).
    double zoom() const;
    // The screen point where the editor shows the page point.
    QPoint PageToScreen(QPointF page) const;
    // The window's rectangle in the parent's (page) coordinates.
    void SetGeometry(const QRect& rect);
    // Headless: the rectangle that stands for the parent window.
    void SetHeadlessParentRect(const QRect& rect) { m_headlessParent = rect; }

    bool GetCharEffect(DWORD mask, DWORD effect);
    bool SetCharEffect(DWORD mask, DWORD effect, bool on);
    bool GetParaAlign(DWORD mask, int align);
    bool SetParaAlign(DWORD mask, int align);
    COLORREF_T GetTextColor();
    bool SetTextColor(COLORREF_T color);
    QString GetFaceName();
    bool SetFaceName(const QString& face);
    int GetFontSize();
    bool SetFontSize(int points);
    bool IsEmpty() const;
    bool IsTransparent() const;
    bool SetBackColor(COLORREF_T color);
    bool SetTransparent(bool transparent);
    COLORREF_T BackColor() const { return m_backColor; }

    QString GetRTF();
    void SetRTF(const QString& rtf);
    QString GetText() const;
    bool SetText(const QString& text);
    QString GetTextRange(int first, int last) const;
    void GetSel(int* first, int* last) const;
    void SetSel(int first, int last);
    void SelectAll() { SetSel(0, -1); }
    void SelectNone() { SetSel(-1, 0); }
    int GetSelText(QString* text) const;
    void Clear();
    void AppendText(const QString& text, bool undoable);
    void ReplaceRange(const QString& text, int first, int last);
    void ClickAt(QPoint screen);

    void SetWordWrap(bool wrap);
    int GetLineCount() const;
    QSize FitToText();
    QSize AutoSize();
    void OnTextChanged();
    // A text taller than the window (larger characters, a text put in
    // without a canvas to tell of the change) fits the window to it as a
    // change of the text does; true when the window was fitted.
    bool GrowToText();
    // The height the text needs at the window's width (wrapped as the
    // window wraps).
    int TextHeight();
    void OnRequestResize(const QRect& requested);
    QSize RequestedSize() const { return {m_requestedWidth, m_requestedHeight}; }

    // Renders the text with its top-left at (x, y) into the painter; the
    // matrix becomes the painter's world transform unless the page unit is
    // millimetres. 1 with no window, else 0.
    int DrawTo(float x, float y, float width, float height, QPainter* painter, const QTransform& matrix,
               int pageUnit);

    // Where the ink of a line of text in the face at that pixel size stands
    // in an editor: its tight rectangle from the editor's top-left.
    static QRectF LineInk(const QString& text, const QString& face, double pixels);

    bool IsNearCharacter(int* character, QPoint point);
    bool GetWordAt(QPoint point, QString* word, int* start);
    bool GetWordInRect(float x, float y, float width, float height, QString* word, int* start);

    // Fields the text item and the tools set.
    int m_smallCreation = 0;
    bool m_rightToLeft = false;
    int m_maxWidth = 0;
    QTransform m_matrix;
    ITextWordAlternatives* m_recognizer = nullptr;
    bool m_opaque = false;

    // The hook on the canvas widget: text changes and size requests.
    class CCanvasRichEditHost : public CSubclassWnd {
    public:
        explicit CCanvasRichEditHost(CTextCtrl* control) : m_control(control) {}
        bool WindowProc(QEvent* event) override;

    private:
        CTextCtrl* m_control;
    };
    // The hook on the editor: a click offers the word's alternatives.
    class CRichEditHost : public CSubclassWnd {
    public:
        explicit CRichEditHost(CTextCtrl* control) : m_control(control) {}
        bool WindowProc(QEvent* event) override;

    private:
        CTextCtrl* m_control;
    };
    CCanvasRichEditHost& canvasHost() { return *m_canvasHost; }
    CRichEditHost& editHost() { return *m_editHost; }
    // The widget the edit host hooks (the editor's viewport, which gets its clicks).
    QWidget* clickWidget() const;

private:
    void makeEditWidget(QWidget* parent, const QRect& rect);
    QTransform view() const;
    QPoint toParent(QPoint page) const;
    void placeEditor();
    QTextCursor cursor() const;
    void setCursor(const QTextCursor& cursor);
    int textLength() const;
    int clientWidth() const;
    void setLayoutWidth();
    void ensureLayout() const;
    void resizeWindow(QSize size);
    void applyWrap();
    void requestResize();
    QRect parentRect() const;
    QRect charBox(int position, int* height);
    QPointF toDocument(QPoint point) const;
    void notify(int code, QRect rect = {});

    ITextCtrlOwner* m_owner;
    std::unique_ptr<QTextDocument> m_doc;
    QPointer<QTextEdit> m_edit;
    bool m_created = false;
    std::unique_ptr<QTextCursor> m_cursor; // headless selection
    QRect m_headlessRect;
    QRect m_headlessParent;
    QString m_rtfCache;
    QString m_lastText; // the text at the last change notice
    QPoint m_pageTopLeft; // where the editor was last placed on the page
    QSize m_pageSize{1, 1}; // the editor's size in page pixels
    COLORREF_T m_backColor = 0xFFFFFF;
    bool m_transparent = false;
    bool m_wrap = true;
    mutable bool m_layoutDeferred = false; // page size null: edits lay nothing out
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    std::unique_ptr<CCanvasRichEditHost> m_canvasHost;
    std::unique_ptr<CRichEditHost> m_editHost;
};

QColor ColorOfRef(COLORREF_T color);
COLORREF_T RefOfColor(const QColor& color);

} // namespace kp::stowery
