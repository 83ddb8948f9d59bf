#include "resources/text/KpTextCtrl.h"

#include "resources/text/KpRtfCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <cmath>

namespace kp::stowery {

QColor ColorOfRef(COLORREF_T c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
COLORREF_T RefOfColor(const QColor& c) {
    return COLORREF_T(c.red()) | (COLORREF_T(c.green()) << 8) | (COLORREF_T(c.blue()) << 16);
}

QEvent::Type KpTextCtrlNotify::eventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace {
// The device the documents lay out on: 96 dots per inch, so a point is
// 4/3 pixel and a pixel 15 twips on every screen.
QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

constexpr qreal kInset = 1; // the editor's border inside its window
bool g_autoSizing = false;  // one AutoSize from a text change at a time

int ceilInt(qreal v) { return int(std::ceil(v - 1e-6)); }

// Calls fn for every format of the characters [first, last).
template <typename Fn>
void forEachFormat(const QTextDocument& doc, int first, int last, Fn fn) {
    for (QTextBlock b = doc.findBlock(first); b.isValid() && b.position() < last; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            int fs = f.position(), fe = f.position() + f.length();
            if (fe <= first || fs >= last) continue;
            fn(f.charFormat());
        }
    }
}

bool isWordDelimiter(QChar ch) { return !(ch.isLetterOrNumber() || ch.isMark() || ch == QChar('_')); }

// The editor of a box on a zoomed page: it shows the text in the size the
// page shows it, so what is typed keeps its size when the editing ends.
// Its document stays laid out in page pixels (the box's sizes, wrapping and
// the caret's place are the page's); only the picture of it and the mouse
// are scaled. Its viewport is at least the page size of the box, so the
// editor never scrolls the text the page shows whole.
class ZoomedTextEdit : public QTextEdit {
public:
    explicit ZoomedTextEdit(QWidget* parent) : QTextEdit(parent) {}

    double zoom() const { return m_zoom; }
    // Places the editor at the parent point with the box's page size shown at the zoom.
    void place(QPoint topLeft, QSize page, double zoom) {
        m_zoom = zoom > 1e-3 && std::isfinite(zoom) ? zoom : 1.0;
        const QSize shown(std::max(1, int(std::ceil(page.width() * m_zoom - 1e-6))),
                          std::max(1, int(std::ceil(page.height() * m_zoom - 1e-6))));
        const QSize room = shown.expandedTo(page);
        setViewportMargins(0, 0, shown.width() - room.width(), shown.height() - room.height());
        setGeometry(QRect(topLeft, shown));
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (m_zoom == 1.0) {
            QTextEdit::paintEvent(event);
            return;
        }
        // The editor asks for the page places it changed: at another zoom
        // they are elsewhere on the screen, so the whole editor is drawn.
        if (!event->region().contains(viewport()->rect())) viewport()->update();
        QPainter painter(viewport());
        painter.scale(m_zoom, m_zoom);
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(QPalette::Text));
        context.clip = QRectF(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                              QSizeF(viewport()->size()) / m_zoom);
        const QTextCursor cursor = textCursor();
        if (hasFocus() && !isReadOnly()) context.cursorPosition = cursor.position();
        if (cursor.hasSelection()) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = cursor;
            selection.format.setBackground(palette().brush(QPalette::Highlight));
            selection.format.setForeground(palette().brush(QPalette::HighlightedText));
            context.selections << selection;
        }
        document()->documentLayout()->draw(&painter, context);
    }
    // The mouse lands on the page point it shows.
    void mousePressEvent(QMouseEvent* e) override {
        forward(e, [this](QMouseEvent* m) { QTextEdit::mousePressEvent(m); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        forward(e, [this](QMouseEvent* m) { QTextEdit::mouseMoveEvent(m); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        forward(e, [this](QMouseEvent* m) { QTextEdit::mouseReleaseEvent(m); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        forward(e, [this](QMouseEvent* m) { QTextEdit::mouseDoubleClickEvent(m); });
    }

private:
    template <typename Handler>
    void forward(QMouseEvent* e, Handler handler) {
        if (m_zoom == 1.0) {
            handler(e);
            return;
        }
        QMouseEvent page(e->type(), e->position() / m_zoom, e->scenePosition(), e->globalPosition(), e->button(),
                         e->buttons(), e->modifiers(), e->pointingDevice());
        handler(&page);
        e->setAccepted(page.isAccepted());
    }

    double m_zoom = 1.0;
};
} // namespace

CTextCtrl::CTextCtrl(ITextCtrlOwner* owner)
    : m_owner(owner), m_canvasHost(std::make_unique<CCanvasRichEditHost>(this)),
      m_editHost(std::make_unique<CRichEditHost>(this)) {}

CTextCtrl::~CTextCtrl() {
    m_editHost->HookWindow(nullptr);
    m_canvasHost->HookWindow(nullptr);
    if (m_edit) {
        m_edit->setDocument(nullptr);
        delete m_edit.data();
    }
}

bool CTextCtrl::Create(QWidget* parent, const QRect& rect) {
    if (m_created) return true;
    m_doc = std::make_unique<QTextDocument>();
    // Headless, the formats set up here and the text put in later are laid
    // out once, when first needed (see DeferLayout).
    if (!parent) {
        m_layoutDeferred = true;
        m_doc->setPageSize(QSizeF(0, 0));
    }
    m_doc->documentLayout()->setPaintDevice(layoutDevice());
    m_doc->setDocumentMargin(kInset);
    m_doc->setUndoRedoEnabled(true);
    QFont font(kInitialFace);
    font.setPointSizeF(kInitialPoints);
    m_doc->setDefaultFont(font);
    if (parent) {
        makeEditWidget(parent, rect);
    } else {
        m_cursor = std::make_unique<QTextCursor>(m_doc.get());
        // Headless there is no canvas to notify: the owner fits the box.
        m_headlessRect = QRect(rect.topLeft(), QSize(std::max(1, rect.width()), std::max(1, rect.height())));
    }
    m_created = true;
    SelectAll();
    if (GetCharEffect(CFM_BOLD, CFE_BOLD)) SetCharEffect(CFM_BOLD, CFE_BOLD, false);
    SetFontSize(kInitialPoints);
    SetFaceName(kInitialFace);
    SetTransparent(true);
    SetParaAlign(PFM_ALIGNMENT, m_rightToLeft ? PFA_RIGHT : PFA_LEFT);
    applyWrap();
    if (m_edit) {
        m_edit->show();
        m_edit->activateWindow();
        m_edit->setFocus();
        m_edit->update();
    }
    return true;
}

void CTextCtrl::makeEditWidget(QWidget* parent, const QRect& rect) {
    auto* edit = new ZoomedTextEdit(parent);
    edit->setObjectName(QStringLiteral("RICHEDIT50W"));
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setDocument(m_doc.get());
    m_edit = edit;
    SetGeometry(rect);
    // Only a change of the text is a change (formats alone are not).
    QObject::connect(m_doc.get(), &QTextDocument::contentsChanged, edit, [this] {
        QString text = m_doc->toPlainText();
        if (text == m_lastText) return;
        m_lastText = std::move(text);
        notify(EN_CHANGE);
    });
    if (!m_canvasHost->hookedWindow()) m_canvasHost->HookWindow(parent);
}

bool CTextCtrl::AttachToParent(QWidget* parent) {
    if (!m_created || m_edit || !parent) return false;
    ensureLayout();
    // The text, its formats and the selection stay: the editor shows the same document.
    const QTextCursor selection = m_cursor ? *m_cursor : QTextCursor(m_doc.get());
    m_lastText = m_doc->toPlainText();
    makeEditWidget(parent, m_headlessRect);
    m_cursor.reset();
    m_edit->setTextCursor(selection);
    SetTransparent(m_transparent);
    applyWrap();
    m_edit->hide();
    return true;
}

bool CTextCtrl::AttachEditHost() {
    if (!m_edit) return false;
    // A press lands on the editor's viewport.
    if (m_editHost->hookedWindow() != m_edit->viewport()) m_editHost->HookWindow(m_edit->viewport());
    return true;
}

// The canvas shows the page through its view (zoom and scroll, told in its
// property "kpPageTransform"): the editor stands where its page point is
// shown, in the size the page is shown.
QTransform CTextCtrl::view() const {
    QWidget* parent = m_edit ? m_edit->parentWidget() : nullptr;
    const QVariant view = parent ? parent->property("kpPageTransform") : QVariant();
    if (!view.canConvert<QTransform>()) return QTransform();
    return view.value<QTransform>();
}

QPoint CTextCtrl::toParent(QPoint page) const { return view().map(QPointF(page)).toPoint(); }

double CTextCtrl::zoom() const {
    const QTransform v = view();
    const double z = std::hypot(v.m11(), v.m12());
    return z > 1e-3 && std::isfinite(z) ? z : 1.0;
}

QPoint CTextCtrl::PageToScreen(QPointF page) const {
    if (!m_edit) return page.toPoint();
    return m_edit->mapToGlobal(((page - QPointF(m_pageTopLeft)) * zoom()).toPoint());
}

QRect CTextCtrl::geometry() const {
    // The editor is only ever placed through its page point: that point is
    // where the box stands, whatever the canvas's view did since (a window
    // that grew after the lesson was read moved the page under the editor).
    if (m_edit) return QRect(m_pageTopLeft, m_pageSize);
    return m_headlessRect;
}

void CTextCtrl::placeEditor() {
    if (auto* edit = static_cast<ZoomedTextEdit*>(m_edit.data()))
        edit->place(toParent(m_pageTopLeft), m_pageSize, zoom());
}

void CTextCtrl::followPage() { placeEditor(); }

void CTextCtrl::SetGeometry(const QRect& page) {
    const QRect r(page.topLeft(), QSize(std::max(1, page.width()), std::max(1, page.height())));
    if (!m_edit) {
        m_headlessRect = r;
        return;
    }
    m_pageTopLeft = r.topLeft();
    m_pageSize = r.size();
    placeEditor();
}

void CTextCtrl::Move(QPoint topLeft) {
    if (m_edit) {
        m_pageTopLeft = topLeft;
        placeEditor();
    } else {
        m_headlessRect.moveTopLeft(topLeft);
    }
}

QWidget* CTextCtrl::clickWidget() const { return m_edit ? m_edit->viewport() : nullptr; }

QTextCursor CTextCtrl::cursor() const {
    if (m_edit) return m_edit->textCursor();
    if (m_cursor) return *m_cursor;
    return QTextCursor();
}

void CTextCtrl::setCursor(const QTextCursor& c) {
    if (m_edit) m_edit->setTextCursor(c);
    else if (m_cursor) *m_cursor = c;
}

int CTextCtrl::textLength() const { return m_doc ? std::max(0, m_doc->characterCount() - 1) : 0; }

// --- character and paragraph formats ---------------------------------------------

bool CTextCtrl::GetCharEffect(DWORD mask, DWORD effect) {
    if (!m_created) return false;
    QTextCursor c = cursor();
    auto bits = [mask](const QTextCharFormat& f) {
        DWORD b = 0;
        if ((mask & CFM_BOLD) && f.fontWeight() >= QFont::Bold) b |= CFE_BOLD;
        if ((mask & CFM_ITALIC) && f.fontItalic()) b |= CFE_ITALIC;
        if ((mask & CFM_UNDERLINE) && f.fontUnderline()) b |= CFE_UNDERLINE;
        if ((mask & CFM_STRIKEOUT) && f.fontStrikeOut()) b |= CFE_STRIKEOUT;
        return b;
    };
    if (!c.hasSelection()) return (bits(c.charFormat()) & effect) != 0;
    // The mask's bits must be the same over the whole selection.
    std::optional<DWORD> common;
    bool uniform = true;
    forEachFormat(*m_doc, c.selectionStart(), c.selectionEnd(), [&](const QTextCharFormat& f) {
        DWORD b = bits(f);
        if (common && *common != b) uniform = false;
        common = b;
    });
    if (!common) common = bits(c.charFormat());
    return uniform && (*common & effect) != 0;
}

bool CTextCtrl::SetCharEffect(DWORD mask, DWORD effect, bool on) {
    if (!m_created) return false;
    QTextCharFormat f;
    if (mask & CFM_BOLD) f.setFontWeight(on && (effect & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (mask & CFM_ITALIC) f.setFontItalic(on && (effect & CFE_ITALIC));
    if (mask & CFM_UNDERLINE) f.setFontUnderline(on && (effect & CFE_UNDERLINE));
    if (mask & CFM_STRIKEOUT) f.setFontStrikeOut(on && (effect & CFE_STRIKEOUT));
    QTextCursor c = cursor();
    c.mergeCharFormat(f);
    setCursor(c);
    if (m_edit && !c.hasSelection()) m_edit->mergeCurrentCharFormat(f);
    return true;
}

bool CTextCtrl::GetParaAlign(DWORD mask, int align) {
    if (!m_created || !(mask & PFM_ALIGNMENT)) return false;
    QTextCursor c = cursor();
    auto alignOf = [](const QTextBlock& b) {
        Qt::Alignment a = b.blockFormat().alignment();
        return (a & Qt::AlignHCenter) ? PFA_CENTER : (a & Qt::AlignRight) ? PFA_RIGHT : PFA_LEFT;
    };
    QTextBlock first = m_doc->findBlock(c.selectionStart());
    QTextBlock last = m_doc->findBlock(c.selectionEnd());
    int a = alignOf(first);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (alignOf(b) != a) return false; // not valid for the whole selection
        if (b == last) break;
    }
    return a == align;
}

bool CTextCtrl::SetParaAlign(DWORD mask, int align) {
    if (!m_created) return false;
    if (!(mask & PFM_ALIGNMENT)) return true;
    QTextBlockFormat f;
    // Left and right are the box's edges, also in a right-to-left paragraph.
    f.setAlignment(align == PFA_CENTER ? Qt::Alignment(Qt::AlignHCenter)
                   : align == PFA_RIGHT ? Qt::AlignRight | Qt::AlignAbsolute
                                        : Qt::AlignLeft | Qt::AlignAbsolute);
    QTextCursor c = cursor();
    c.mergeBlockFormat(f);
    setCursor(c);
    return true;
}

namespace {
QTextCharFormat selectionFormat(const QTextDocument& doc, const QTextCursor& c) {
    if (!c.hasSelection()) {
        // At the start of a line the caret has no character before it: the
        // format is the first character's, the one the text is written in.
        if (c.positionInBlock() == 0 && c.block().length() > 1) {
            QTextCursor next(const_cast<QTextDocument*>(&doc));
            next.setPosition(c.position() + 1);
            return next.charFormat();
        }
        return c.charFormat();
    }
    QTextCursor first(const_cast<QTextDocument*>(&doc));
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}
} // namespace

COLORREF_T CTextCtrl::GetTextColor() {
    if (!m_created) return 0;
    QTextCharFormat f = selectionFormat(*m_doc, cursor());
    if (f.foreground().style() == Qt::NoBrush) return 0;
    return RefOfColor(f.foreground().color());
}

bool CTextCtrl::SetTextColor(COLORREF_T color) {
    if (!m_created) return false;
    QTextCharFormat f;
    f.setForeground(ColorOfRef(color));
    QTextCursor c = cursor();
    c.mergeCharFormat(f);
    setCursor(c);
    if (m_edit && !c.hasSelection()) m_edit->mergeCurrentCharFormat(f);
    return true;
}

QString CTextCtrl::GetFaceName() {
    if (!m_created) return {};
    QTextCharFormat f = selectionFormat(*m_doc, cursor());
    return rtf::FaceOf(f, *m_doc);
}

bool CTextCtrl::SetFaceName(const QString& face) {
    if (!m_created) return false;
    // The stored face is the name as given, cut as the RTF keeps it (31
    // characters at most); fontconfig picks the font shown for it.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{rtf::CutFaceName(face)});
    QTextCursor c = cursor();
    c.mergeCharFormat(f);
    setCursor(c);
    if (m_edit && !c.hasSelection()) m_edit->mergeCurrentCharFormat(f);
    return true;
}

int CTextCtrl::GetFontSize() {
    if (!m_created) return 0;
    QTextCharFormat f = selectionFormat(*m_doc, cursor());
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_doc->defaultFont().pointSizeF();
    int twips = int(std::lround(points * 20));
    return twips / 20;
}

bool CTextCtrl::SetFontSize(int points) {
    if (!m_created) return false;
    if (points <= 0) return false;
    QTextCharFormat f;
    f.setFontPointSize(std::min(points * 20, rtf::kMaxTwips) / 20.0);
    QTextCursor c = cursor();
    c.mergeCharFormat(f);
    setCursor(c);
    if (m_edit && !c.hasSelection()) m_edit->mergeCurrentCharFormat(f);
    return true;
}

// --- background ------------------------------------------------------------------------

bool CTextCtrl::IsEmpty() const { return !m_created || textLength() == 0; }

bool CTextCtrl::IsTransparent() const { return m_created && m_transparent; }

bool CTextCtrl::SetBackColor(COLORREF_T color) {
    m_backColor = color;
    if (!m_created) return true;
    m_transparent = false;
    if (m_edit) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, ColorOfRef(color));
        m_edit->setPalette(p);
        m_edit->viewport()->setAutoFillBackground(true);
        m_edit->setAttribute(Qt::WA_TranslucentBackground, false);
        m_edit->update();
    }
    return true;
}

bool CTextCtrl::SetTransparent(bool transparent) {
    if (!m_created) return false;
    if (!transparent) return SetBackColor(m_backColor);
    m_transparent = true;
    if (m_edit) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        m_edit->setPalette(p);
        m_edit->viewport()->setAutoFillBackground(false);
        m_edit->update();
    }
    return true;
}

// --- text --------------------------------------------------------------------------------

QString CTextCtrl::GetRTF() {
    m_rtfCache.clear();
    if (!m_created) return m_rtfCache;
    m_rtfCache = QString::fromLatin1(rtf::WriteRtf(rtf::ContentOf(*m_doc)));
    return m_rtfCache;
}

void CTextCtrl::SetRTF(const QString& text) {
    m_rtfCache = text;
    if (!m_created) return;
    // One byte-transparent form both ways: characters up to 0xFF are the
    // bytes of the RTF, anything above is already text and becomes a \u
    // escape (RTF is ASCII with escapes; nothing is lost to a code page).
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        if (ch.unicode() <= 0xFF) bytes.append(char(ch.unicode()));
        else bytes.append("\\u" + QByteArray::number(int(int16_t(ch.unicode()))) + "?");
    }
    rtf::RtfReadNotes notes;
    rtf::RtfContent content = rtf::ReadRtf(bytes, &notes);
    if (notes.unbalanced || notes.truncated || notes.deepNesting)
        qCInfo(lcStowery) << "text box RTF read with repairs: unbalanced" << notes.unbalanced << "truncated"
                          << notes.truncated << "deep" << notes.deepNesting;
    rtf::SetContent(*m_doc, content);
    QTextCursor c(m_doc.get());
    // Inside an edit block the cursor does not ask the layout for its place
    // on the line; it is found when the cursor first moves up or down.
    c.beginEditBlock();
    c.movePosition(QTextCursor::End);
    c.endEditBlock();
    setCursor(c);
}

QString CTextCtrl::GetText() const { return m_created ? m_doc->toPlainText() : QString(); }

bool CTextCtrl::SetText(const QString& text) {
    if (!m_created) return false;
    QTextCursor c = cursor();
    QTextCharFormat format = selectionFormat(*m_doc, c);
    c.select(QTextCursor::Document);
    c.insertText(text, format);
    setCursor(c);
    return true;
}

QString CTextCtrl::GetTextRange(int first, int last) const {
    if (!m_created) return {};
    int length = textLength();
    if (last < 0 || last > length) last = length;
    first = std::clamp(first, 0, length);
    if (last <= first) return {};
    QTextCursor c(m_doc.get());
    c.setPosition(first);
    c.setPosition(last, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    return text;
}

void CTextCtrl::GetSel(int* first, int* last) const {
    QTextCursor c = cursor();
    if (first) *first = m_created ? c.selectionStart() : 0;
    if (last) *last = m_created ? c.selectionEnd() : 0;
}

void CTextCtrl::SetSel(int first, int last) {
    if (!m_created) return;
    int length = textLength();
    QTextCursor c = cursor();
    if (first < 0) { // no selection: the caret stays where the selection ended
        int at = c.selectionEnd();
        c.setPosition(at);
    } else {
        if (last < 0 || last > length) last = length;
        first = std::min(first, length);
        c.setPosition(first);
        c.setPosition(last, QTextCursor::KeepAnchor);
    }
    setCursor(c);
}

int CTextCtrl::GetSelText(QString* text) const {
    if (!m_created) {
        if (text) text->clear();
        return 0;
    }
    QString selected = cursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QChar('\n'));
    if (text) *text = selected;
    return int(selected.size());
}

void CTextCtrl::Clear() {
    if (!m_created) return;
    QTextCursor c = cursor();
    c.removeSelectedText();
    setCursor(c);
}

void CTextCtrl::AppendText(const QString& text, bool undoable) {
    if (!m_created) return;
    bool wasEnabled = m_doc->isUndoRedoEnabled();
    if (!undoable) m_doc->setUndoRedoEnabled(false);
    QTextCursor c = cursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    setCursor(c);
    if (!undoable) m_doc->setUndoRedoEnabled(wasEnabled);
}

void CTextCtrl::ReplaceRange(const QString& text, int first, int last) {
    if (!m_created) return;
    int n = int(text.size());
    bool wasEnabled = m_doc->isUndoRedoEnabled();
    m_doc->setUndoRedoEnabled(false);
    if (last > first) {
        SetSel(first, last);
        QTextCursor c = cursor();
        c.insertText(text);
        setCursor(c);
        SelectAll();
        SetSel(last, last);
    } else {
        SetSel(first, first + n);
        QTextCursor c = cursor();
        c.insertText(text);
        setCursor(c);
        SelectAll();
        SetSel(first + n, first + n);
    }
    m_doc->setUndoRedoEnabled(wasEnabled);
    if (m_edit) m_edit->update();
}

void CTextCtrl::ClickAt(QPoint screen) {
    if (!m_created || !m_edit) return;
    QWidget* target = m_edit->viewport();
    QPointF local = target->mapFromGlobal(QPointF(screen));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(screen),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, QPointF(screen),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// --- layout and size ------------------------------------------------------------------------

int CTextCtrl::clientWidth() const { return geometry().width(); }

// A document whose page size is null lays nothing out on a change (its
// blocks only forget their layouts); setting the width afterwards lays the
// whole text out once.
void CTextCtrl::DeferLayout() {
    if (!m_created || m_edit || m_layoutDeferred) return;
    m_layoutDeferred = true;
    m_doc->setPageSize(QSizeF(0, 0));
}

void CTextCtrl::ensureLayout() const {
    if (!m_layoutDeferred) return;
    m_layoutDeferred = false;
    m_doc->setTextWidth(m_wrap ? clientWidth() : -1);
}

void CTextCtrl::setLayoutWidth() {
    if (m_layoutDeferred) return; // the layout takes the width it has then
    // Every setting of the width lays the whole text out again, even the
    // width it has: it is set only when it changes.
    const qreal width = m_wrap ? clientWidth() : -1;
    if (m_doc->textWidth() != width) m_doc->setTextWidth(width);
}

void CTextCtrl::applyWrap() {
    if (!m_created) return;
    if (m_edit) {
        m_edit->setLineWrapMode(m_wrap ? QTextEdit::FixedPixelWidth : QTextEdit::NoWrap);
        if (m_wrap) m_edit->setLineWrapColumnOrWidth(clientWidth());
    }
    setLayoutWidth();
}

void CTextCtrl::SetWordWrap(bool wrap) {
    m_wrap = wrap;
    applyWrap();
}

int CTextCtrl::GetLineCount() const {
    if (!m_created) return 0;
    ensureLayout();
    (void)m_doc->size(); // lays out what is pending
    int lines = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    return lines;
}

void CTextCtrl::notify(int code, QRect rect) {
    if (code == EN_CHANGE) {
        if (m_edit && m_edit->parentWidget()) {
            KpTextCtrlNotify n(code, kControlId, m_edit, rect);
            QCoreApplication::sendEvent(m_edit->parentWidget(), &n);
        }
        return;
    }
    // The natural size reaches the control through the canvas host when the
    // host is on the parent, else at once (never lost).
    if (m_edit && m_edit->parentWidget() && m_canvasHost->hookedWindow() == m_edit->parent()) {
        KpTextCtrlNotify n(code, kControlId, m_edit, rect);
        QCoreApplication::sendEvent(m_edit->parentWidget(), &n);
    } else {
        OnRequestResize(rect);
    }
}

void CTextCtrl::requestResize() {
    // The size the text needs with the current wrapping: the full width of
    // an unwrapped line, or the window's width when it wraps.
    ensureLayout();
    setLayoutWidth();
    QSizeF size = m_doc->size();
    int width = m_wrap ? clientWidth() : ceilInt(size.width());
    QRect rect(geometry().topLeft(), QSize(width, ceilInt(size.height())));
    notify(EN_REQUESTRESIZE, rect);
}

void CTextCtrl::OnRequestResize(const QRect& requested) {
    m_requestedWidth = requested.width();
    m_requestedHeight = requested.height();
}

void CTextCtrl::resizeWindow(QSize size) {
    size = size.expandedTo(QSize(1, 1));
    if (m_edit) {
        m_pageSize = size;
        placeEditor();
        m_edit->verticalScrollBar()->setValue(0);
        m_edit->horizontalScrollBar()->setValue(0);
    } else {
        m_headlessRect.setSize(size);
    }
    applyWrap();
}

QSize CTextCtrl::FitToText() {
    if (!m_created) return {};
    SetWordWrap(false);
    SetWordWrap(true);
    if (GetLineCount() == 1) SetWordWrap(false);
    requestResize();
    QSize rect(m_requestedWidth, m_requestedHeight);
    SetWordWrap(true);
    resizeWindow(rect);
    if (m_owner) m_owner->OnEditSizeChanged();
    return {m_requestedWidth, m_requestedHeight};
}

QRect CTextCtrl::parentRect() const {
    // The part of the page the parent shows, in page pixels.
    if (m_edit && m_edit->parentWidget()) {
        bool invertible = false;
        const QTransform toPage = view().inverted(&invertible);
        const QRect shown = m_edit->parentWidget()->rect();
        return invertible ? toPage.mapRect(QRectF(shown)).toRect() : shown;
    }
    return m_headlessParent;
}

QSize CTextCtrl::AutoSize() {
    if (!m_created) return {};
    const QRect control = geometry();
    QRect available = parentRect();
    if (m_owner) {
        std::optional<QRect> slide = m_owner->GetEditModeSlideRect();
        if (slide && control.x() < slide->x() + slide->width() - 10) available = *slide;
    }
    const int availableRight = available.x() + available.width();
    const int controlRight = control.x() + control.width();
    QSize rect;
    auto natural = [&] {
        SetWordWrap(false);
        requestResize();
        rect = QSize(m_requestedWidth, m_requestedHeight);
        SetWordWrap(true);
    };
    auto wrapAt = [&](int width) {
        // The window takes the width and the text wraps there; its height
        // is what the wrapped text needs.
        resizeWindow(QSize(width, std::max(1, control.height())));
        requestResize();
        rect = QSize(m_requestedWidth, m_requestedHeight);
    };
    if (m_maxWidth <= 0) {
        if (availableRight > controlRight) {
            natural();
            int room = availableRight - control.x();
            if (rect.width() > room) wrapAt(std::max(1, room));
        } else {
            requestResize();
            rect = QSize(m_requestedWidth, m_requestedHeight);
        }
    } else {
        if (m_maxWidth > control.width()) {
            natural();
            // Never wider than the maximum: the text wraps at it (its height
            // asked again at that width, so the box grows downwards).
            if (rect.width() > m_maxWidth) wrapAt(m_maxWidth);
        } else {
            requestResize();
            rect = QSize(m_requestedWidth, m_requestedHeight);
        }
    }
    resizeWindow(rect);
    if (m_owner) m_owner->OnEditSizeChanged();
    return {m_requestedWidth, m_requestedHeight};
}

void CTextCtrl::OnTextChanged() {
    if (g_autoSizing || !m_created) return;
    g_autoSizing = true;
    AutoSize();
    g_autoSizing = false;
}

int CTextCtrl::TextHeight() {
    if (!m_created) return 0;
    ensureLayout();
    setLayoutWidth();
    return ceilInt(m_doc->size().height());
}

bool CTextCtrl::GrowToText() {
    if (g_autoSizing || !m_created) return false;
    if (TextHeight() <= geometry().height()) return false;
    OnTextChanged();
    return true;
}

// --- drawing -------------------------------------------------------------------------------

int CTextCtrl::DrawTo(float x, float y, float width, float height, QPainter* painter, const QTransform& matrix,
                      int pageUnit) {
    if (!m_created) return 1;
    if (!painter || !painter->isActive()) return 1;
    ensureLayout();
    painter->save();
    if (pageUnit != kUnitMillimetre) painter->setWorldTransform(matrix);
    painter->translate(qreal(x), qreal(y));
    // The text from the first visible line on, clipped to the box and a
    // 20-pixel allowance for overhanging glyphs.
    int scroll = m_edit ? m_edit->verticalScrollBar()->value() : 0;
    painter->translate(0, -scroll);
    QRectF clip(0, scroll, qreal(width) + 20, qreal(height) + 20);
    m_doc->drawContents(painter, clip);
    painter->restore();
    return 0;
}

QRectF CTextCtrl::LineInk(const QString& text, const QString& face, double pixels) {
    if (text.isEmpty() || !(pixels > 0) || !std::isfinite(pixels)) return {};
    QFont font(face);
    // Sizes go in as points on the 96-dot layout device: a pixel is 0.75 point.
    font.setPointSizeF(pixels * 0.75);
    const QFontMetricsF metrics(font, layoutDevice());
    const QRectF tight = metrics.tightBoundingRect(text);
    // The first line's baseline lies one ascent below the document's margin.
    return tight.translated(kInset, kInset + metrics.ascent());
}

// --- words under a point ------------------------------------------------------------------

QPointF CTextCtrl::toDocument(QPoint point) const {
    if (!m_edit) return QPointF(point);
    return QPointF(point) + QPointF(m_edit->horizontalScrollBar()->value(), m_edit->verticalScrollBar()->value());
}

// The character's top-left in client coordinates, and its height in pixels.
QRect CTextCtrl::charBox(int position, int* height) {
    ensureLayout();
    QTextCursor c(m_doc.get());
    c.setPosition(position);
    QPoint topLeft;
    if (m_edit) {
        topLeft = m_edit->cursorRect(c).topLeft();
    } else {
        QTextBlock block = m_doc->findBlock(position);
        QTextLayout* layout = block.layout();
        if (layout) {
            QTextLine line = layout->lineForTextPosition(position - block.position());
            if (line.isValid()) {
                qreal lx = line.cursorToX(position - block.position());
                topLeft = QPoint(int(lx + layout->position().x()), int(line.y() + layout->position().y()));
            }
        }
    }
    c.setPosition(position + 1 <= textLength() ? position + 1 : position);
    QTextCharFormat f = c.charFormat();
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_doc->defaultFont().pointSizeF();
    int twips = int(std::lround(points * 20));
    int h = int(twips * 0.0666666);
    if (h == 0) h = 2;
    *height = h;
    return QRect(topLeft, QSize(0, 0));
}

bool CTextCtrl::IsNearCharacter(int* character, QPoint p) {
    if (!m_created || !character) return false;
    struct Box {
        QRect rect;
        int index;
    };
    std::vector<Box> boxes;
    int c = *character;
    const int length = textLength();
    for (int index : {c - 1, c}) {
        if (index < 0 || index >= length) continue;
        int h = 0;
        QPoint at = charBox(index, &h).topLeft();
        int m = std::max(10, int(h * 0.4));
        boxes.push_back({QRect(QPoint(at.x() - m, at.y() - m), QPoint(at.x() + m + h, at.y() + m + h)), index});
    }
    if (boxes.empty()) return false;
    long long best = 1000000;
    const Box* winner = nullptr;
    *character = 0;
    for (const Box& b : boxes) {
        int cx = int(b.rect.left() + (b.rect.right() - b.rect.left()) * 0.5);
        int cy = int(b.rect.top() + (b.rect.bottom() - b.rect.top()) * 0.5);
        long long d = 1LL * (cx - p.x()) * (cx - p.x()) + 1LL * (cy - p.y()) * (cy - p.y());
        if (d < best) {
            best = d;
            winner = &b;
            *character = b.index;
        }
    }
    if (!winner) return false;
    QRect r = winner->rect;
    r.setLeft(std::max(0, r.left()));
    r.setRight(std::max(0, r.right()));
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool CTextCtrl::GetWordAt(QPoint point, QString* word, int* start) {
    if (!m_created) return false;
    ensureLayout();
    int c = m_doc->documentLayout()->hitTest(toDocument(point), Qt::FuzzyHit);
    const int length = textLength();
    if (c < 0 || c > length) return false;
    QTextCursor saved = cursor();
    auto restore = [&] { setCursor(saved); };
    if (!IsNearCharacter(&c, point)) {
        restore();
        return false;
    }
    const QString text = GetTextRange(0, -1);
    const bool english = m_recognizer && m_recognizer->RecognitionLanguage() == kLangEnglish;
    if (c >= text.size()) {
        restore();
        return false;
    }
    if (isWordDelimiter(text[c]) || !english) {
        if (word) *word = text.mid(c, 1);
        if (start) *start = c;
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        finder.setPosition(c);
        int first = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                        ? c
                        : int(finder.toPreviousBoundary());
        finder.setPosition(c);
        int last = int(finder.toNextBoundary());
        if (first < 0) first = 0;
        if (last < 0 || last > text.size()) last = int(text.size());
        if (word) *word = text.mid(first, last - first);
        if (start) *start = first;
    }
    restore();
    return true;
}

bool CTextCtrl::GetWordInRect(float x, float y, float width, float height, QString* word, int* start) {
    if (!m_created) return false;
    int cx = int(int(x + width * 0.5f) + 0.5);
    int cy = int(int(y + height * 0.5f) + 0.5);
    QPoint origin = geometry().topLeft();
    return GetWordAt(QPoint(cx, cy) - origin, word, start);
}

// --- hosts ---------------------------------------------------------------------------------

bool CTextCtrl::CCanvasRichEditHost::WindowProc(QEvent* event) {
    // The canvas's view changed (zoom, scroll, a new size): the editor goes
    // where its page point is shown now.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kpPageTransform")
        m_control->followPage();
    if (event->type() == KpTextCtrlNotify::eventType()) {
        auto* n = static_cast<KpTextCtrlNotify*>(event);
        if (n->controlId == kControlId && n->sender && n->sender == m_control->editWidget()) {
            if (n->code == EN_REQUESTRESIZE) m_control->OnRequestResize(n->rect);
            else if (n->code == EN_CHANGE) m_control->OnTextChanged();
        }
    }
    // While the editor shows, the keyboard is its own: keys and the focus
    // that reach the canvas (its pen routing takes the focus after a tap)
    // go on to the editor.
    QTextEdit* edit = m_control->editWidget();
    if (edit && edit->isVisible()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            QMetaObject::invokeMethod(
                edit, [edit] { if (edit->isVisible()) edit->setFocus(); }, Qt::QueuedConnection);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod: {
            // A key the editor leaves goes up to the canvas again: it is not sent back.
            static bool forwarding = false;
            if (forwarding) return true;
            forwarding = true;
            QCoreApplication::sendEvent(edit, event);
            forwarding = false;
            return true;
        }
        default:
            break;
        }
    }
    return CSubclassWnd::WindowProc(event);
}

bool CTextCtrl::CRichEditHost::WindowProc(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_control->m_recognizer) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The editor shows the page at the canvas's zoom: the word is found at the page point.
        QPoint at = (mouse->position() / m_control->zoom()).toPoint();
        QString word;
        int start = -1;
        if (m_control->GetWordAt(at, &word, &start) && start >= 0)
            m_control->m_recognizer->ShowWordAlternatives(word, start, start + int(word.size()));
    }
    return CSubclassWnd::WindowProc(event);
}

} // namespace kp::stowery
