// The text box's editor: formats of the selection, RTF exchange, fitting to
// the text, drawing through a transform, the word under a point, and the
// hooks on the canvas widget and on the editor. Fonts are pinned to DejaVu
// so that sizes do not depend on the machine's fonts.
#include "resources/text/KpRtfCodec.h"
#include "resources/text/KpTextCtrl.h"
#include "tests/support/KpTestApp.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTransform>
#include <QWidget>

#include <gtest/gtest.h>

using kp::stowery::CTextCtrl;
using namespace kp::stowery;

namespace {

const QString kFace = QStringLiteral("DejaVu Sans");

class Owner : public ITextCtrlOwner {
public:
    std::optional<QRect> slide;
    int sizeChanges = 0;
    std::optional<QRect> GetEditModeSlideRect() override { return slide; }
    void OnEditSizeChanged() override { ++sizeChanges; }
};

class Alternatives : public ITextWordAlternatives {
public:
    int language = CTextCtrl::kLangEnglish;
    QString word;
    int first = -1, last = -1, calls = 0;
    int RecognitionLanguage() const override { return language; }
    void ShowWordAlternatives(const QString& w, int f, int l) override {
        word = w;
        first = f;
        last = l;
        ++calls;
    }
};

struct Headless {
    Owner owner;
    CTextCtrl ctrl{&owner};
    explicit Headless(QRect rect = QRect(0, 0, 40, 30), QRect parent = QRect(0, 0, 400, 300)) {
        kptest::ensureWidgetApp();
        ctrl.SetHeadlessParentRect(parent);
        EXPECT_TRUE(ctrl.Create(nullptr, rect));
        ctrl.SelectAll();
        ctrl.SetFaceName(kFace);
    }
    // Types text at the end as a user would (every change runs AutoSize).
    void type(const QString& text) {
        ctrl.SetSel(-1, 0);
        QTextCursor c(ctrl.document());
        c.movePosition(QTextCursor::End);
        ctrl.SetSel(int(c.position()), int(c.position()));
        ctrl.AppendText(text, true);
        ctrl.OnTextChanged(); // what the canvas host does on the change notice
    }
};

bool boldAt(QTextDocument* doc, int position) {
    QTextCursor c(doc);
    c.setPosition(position + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

// The natural width of one line of text in the face at the size.
int lineWidth(const QString& text, int points) {
    QTextDocument doc;
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(1);
    QFont font(kFace);
    font.setPointSize(points);
    doc.setDefaultFont(font);
    doc.setPlainText(text);
    return int(std::ceil(doc.size().width() - 1e-6));
}

TEST(TextCtrl, WithoutWindowEveryOperationAnswersWithoutEffect) {
    kptest::ensureWidgetApp();
    CTextCtrl ctrl;
    EXPECT_FALSE(ctrl.HasWindow());
    EXPECT_FALSE(ctrl.GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    EXPECT_FALSE(ctrl.SetText(QStringLiteral("x")));
    EXPECT_TRUE(ctrl.IsEmpty());
    EXPECT_FALSE(ctrl.SetTransparent(false));
    EXPECT_TRUE(ctrl.SetBackColor(0x123456));
    EXPECT_EQ(ctrl.GetFontSize(), 0);
    EXPECT_TRUE(ctrl.GetRTF().isEmpty());
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_EQ(ctrl.DrawTo(0, 0, 10, 10, &painter, QTransform(), 2), 1);
    QString word;
    int start = -1;
    EXPECT_FALSE(ctrl.GetWordAt(QPoint(1, 1), &word, &start));
}

TEST(TextCtrl, CreateGivesTheStoredFaceAndSizeNotBold) {
    kptest::ensureWidgetApp();
    CTextCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(nullptr, QRect(0, 0, 100, 40)));
    ctrl.SelectAll();
    EXPECT_EQ(ctrl.GetFaceName(), CTextCtrl::kInitialFace);
    EXPECT_EQ(ctrl.GetFontSize(), 20);
    EXPECT_FALSE(ctrl.GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    EXPECT_TRUE(ctrl.IsTransparent());
    EXPECT_TRUE(ctrl.GetParaAlign(CTextCtrl::PFM_ALIGNMENT, CTextCtrl::PFA_LEFT));
    EXPECT_FALSE(ctrl.GetParaAlign(CTextCtrl::PFM_ALIGNMENT, CTextCtrl::PFA_CENTER));
    const QString longFace(40, QChar('Q'));
    ctrl.SetFaceName(longFace);
    EXPECT_EQ(ctrl.GetFaceName(), longFace.left(31));
}

TEST(TextCtrl, CharEffectsOnTheSelection) {
    Headless h;
    h.ctrl.SetText(QStringLiteral("plain bold"));
    h.ctrl.SetSel(6, 10);
    ASSERT_TRUE(h.ctrl.SetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD, true));
    EXPECT_TRUE(h.ctrl.GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    // Partly bold: the bold bit is not valid for the whole selection.
    h.ctrl.SelectAll();
    EXPECT_FALSE(h.ctrl.GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    // Bold turned off on text that is not bold stays off; the bold word keeps it.
    h.ctrl.SetSel(0, 5);
    h.ctrl.SetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD, false);
    EXPECT_FALSE(boldAt(h.ctrl.document(), 0));
    EXPECT_FALSE(h.ctrl.GetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD));
    EXPECT_TRUE(boldAt(h.ctrl.document(), 7));
    // On bold text it removes bold.
    h.ctrl.SetSel(6, 10);
    h.ctrl.SetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD, false);
    EXPECT_FALSE(boldAt(h.ctrl.document(), 7));
    // Italic and underline through the same masks.
    h.ctrl.SetSel(0, 5);
    h.ctrl.SetCharEffect(CTextCtrl::CFM_ITALIC | CTextCtrl::CFM_UNDERLINE,
                         CTextCtrl::CFE_ITALIC | CTextCtrl::CFE_UNDERLINE, true);
    EXPECT_TRUE(h.ctrl.GetCharEffect(CTextCtrl::CFM_UNDERLINE, CTextCtrl::CFE_UNDERLINE));
    EXPECT_TRUE(h.ctrl.GetCharEffect(CTextCtrl::CFM_ITALIC, CTextCtrl::CFE_ITALIC));
}

TEST(TextCtrl, FontSizeTruncatesTwipsAndColourIsAColourReference) {
    Headless h;
    h.ctrl.SetText(QStringLiteral("size"));
    h.ctrl.SelectAll();
    QTextCharFormat f;
    f.setFontPointSize(14.5); // 290 twips
    QTextCursor c(h.ctrl.document());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    EXPECT_EQ(h.ctrl.GetFontSize(), 14);
    h.ctrl.SetTextColor(0x0000FF); // red as a colour reference
    EXPECT_EQ(h.ctrl.GetTextColor(), 0x0000FFu);
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

// With the caret before the first character of a line (as after the
// editing starts or the selection is cleared) the size and face read are the
// ones the text is written in, not the defaults.
TEST(TextCtrl, TheCaretAtALinesStartReadsTheFormatOfItsFirstCharacter) {
    Headless h;
    h.ctrl.SetText(QStringLiteral("big\nsmall"));
    QTextCharFormat big;
    big.setFontPointSize(56);
    big.setFontFamilies({QStringLiteral("DejaVu Serif")});
    QTextCursor c(h.ctrl.document());
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    c.mergeCharFormat(big);
    for (int caret : {0, 3}) {
        SCOPED_TRACE(caret);
        h.ctrl.SetSel(caret, caret);
        EXPECT_EQ(h.ctrl.GetFontSize(), 56);
        EXPECT_EQ(h.ctrl.GetFaceName(), QStringLiteral("DejaVu Serif"));
    }
    h.ctrl.SetSel(4, 4); // the start of the second line, in the box's size
    EXPECT_EQ(h.ctrl.GetFontSize(), 20);
}

TEST(TextCtrl, RtfOutAndInReproducesEveryRun) {
    Headless a(QRect(0, 0, 300, 40));
    a.ctrl.SetText(QStringLiteral("one two three"));
    a.ctrl.SetSel(0, 3);
    a.ctrl.SetCharEffect(CTextCtrl::CFM_BOLD, CTextCtrl::CFE_BOLD, true);
    a.ctrl.SetSel(4, 7);
    a.ctrl.SetCharEffect(CTextCtrl::CFM_ITALIC | CTextCtrl::CFM_UNDERLINE,
                         CTextCtrl::CFE_ITALIC | CTextCtrl::CFE_UNDERLINE, true);
    a.ctrl.SetTextColor(0x2080C0);
    a.ctrl.SetFontSize(31);
    a.ctrl.SetSel(8, 13);
    a.ctrl.SetFaceName(QStringLiteral("DejaVu Serif"));
    a.ctrl.SetParaAlign(CTextCtrl::PFM_ALIGNMENT, CTextCtrl::PFA_CENTER);
    const QString rtf = a.ctrl.GetRTF();
    for (QChar ch : rtf) ASSERT_LT(ch.unicode(), 0x80);

    Headless b;
    b.ctrl.SetRTF(rtf);
    EXPECT_EQ(b.ctrl.GetText(), QStringLiteral("one two three"));
    EXPECT_EQ(rtf::ContentOf(*b.ctrl.document()), rtf::ContentOf(*a.ctrl.document()));
    b.ctrl.SetSel(4, 7);
    EXPECT_EQ(b.ctrl.GetTextColor(), 0x2080C0u);
    EXPECT_EQ(b.ctrl.GetFontSize(), 31);
    EXPECT_TRUE(b.ctrl.GetParaAlign(CTextCtrl::PFM_ALIGNMENT, CTextCtrl::PFA_CENTER));
    EXPECT_EQ(b.ctrl.GetRTF(), rtf);
}

// The RTF text passes unchanged both ways: characters up to 0xFF are its
// bytes (read in the RTF's own code page), anything above is already text.
TEST(TextCtrl, SetRtfTakesTextAsItStands) {
    Headless h;
    h.ctrl.SetRTF(QString::fromUtf8("{\\rtf1\\ansi\\ansicpg1252 caf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd}"));
    EXPECT_EQ(h.ctrl.GetText(), QString::fromUtf8("caf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd"));
    h.ctrl.SetRTF(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}"));
    EXPECT_EQ(h.ctrl.GetText(), QString::fromUtf8("\xd0\x9f\xd1\x80"));
    // Broken RTF still gives its text, and nothing else happens.
    h.ctrl.SetRTF(QStringLiteral("{\\rtf1 left open{\\object{\\*\\objdata 0102}}\\bin99999 x"));
    EXPECT_EQ(h.ctrl.GetText(), QStringLiteral("left open"));
}

TEST(TextCtrl, FitToTextOneLineUnwrappedMoreLinesKeepWidth) {
    // A line that fits the window shrinks it to the unwrapped line.
    Headless h(QRect(0, 0, 300, 20));
    h.ctrl.SetText(QStringLiteral("Hello there"));
    QSize one = h.ctrl.FitToText();
    EXPECT_EQ(one.width(), lineWidth(QStringLiteral("Hello there"), 20));
    EXPECT_EQ(h.ctrl.geometry().size(), one);
    EXPECT_EQ(h.ctrl.GetLineCount(), 1);

    Headless m(QRect(0, 0, 300, 20));
    m.ctrl.SetText(QStringLiteral("first\nsecond"));
    QSize two = m.ctrl.FitToText();
    EXPECT_EQ(two.width(), 300);
    EXPECT_GT(two.height(), one.height() * 3 / 2);
    EXPECT_GE(m.owner.sizeChanges, 1);
}

TEST(TextCtrl, AutoSizeWidensToTheRightEdgeThenWrapsAndGrowsDown) {
    Headless h(QRect(100, 10, 20, 20), QRect(0, 0, 400, 300));
    h.type(QStringLiteral("abc"));
    const QSize small = h.ctrl.geometry().size();
    EXPECT_EQ(small.width(), lineWidth(QStringLiteral("abc"), 20));
    h.type(QStringLiteral(" and a long sentence that no box of three hundred pixels holds"));
    EXPECT_EQ(h.ctrl.geometry().x() + h.ctrl.geometry().width(), 400);
    EXPECT_GT(h.ctrl.GetLineCount(), 1);
    EXPECT_GT(h.ctrl.geometry().height(), small.height());
}

TEST(TextCtrl, AutoSizeStopsAtTheSlidesEditingArea) {
    Headless h(QRect(100, 10, 20, 20), QRect(0, 0, 400, 300));
    h.owner.slide = QRect(0, 0, 250, 300);
    h.type(QStringLiteral("a long sentence that the editing area cannot hold in one line"));
    EXPECT_EQ(h.ctrl.geometry().x() + h.ctrl.geometry().width(), 250);
    EXPECT_GT(h.ctrl.GetLineCount(), 1);
}

TEST(TextCtrl, AutoSizeNeverWiderThanTheMaximum) {
    Headless h(QRect(0, 10, 20, 20), QRect(0, 0, 400, 300));
    h.ctrl.m_maxWidth = 120;
    h.type(QStringLiteral("a sentence longer than one hundred and twenty pixels"));
    EXPECT_LE(h.ctrl.geometry().width(), 120);
    EXPECT_GT(h.ctrl.GetLineCount(), 1);
    // Its height is that of the wrapped text, not of one line.
    QTextDocument* doc = h.ctrl.document();
    doc->setTextWidth(h.ctrl.geometry().width());
    EXPECT_EQ(h.ctrl.geometry().height(), int(std::ceil(doc->size().height() - 1e-6)));
}

// The client point in the middle of character i's first half.
QPoint pointOf(CTextCtrl& ctrl, int i) {
    QTextDocument* doc = ctrl.document();
    doc->documentLayout();
    QTextBlock block = doc->findBlock(i);
    QTextLayout* layout = block.layout();
    QTextLine line = layout->lineForTextPosition(i - block.position());
    // Just left of the character's right edge.
    qreal x = line.cursorToX(i + 1 - block.position()) + layout->position().x();
    return QPoint(int(x - 1), int(line.y() + layout->position().y() + line.height() / 2));
}

TEST(TextCtrl, WordAtAPoint) {
    Headless h(QRect(0, 0, 400, 40));
    Alternatives alt;
    h.ctrl.m_recognizer = &alt;
    h.ctrl.SetText(QStringLiteral("hello world"));
    h.ctrl.FitToText();
    h.ctrl.SetSel(2, 4);
    QString word;
    int start = -1;
    ASSERT_TRUE(h.ctrl.GetWordAt(pointOf(h.ctrl, 8), &word, &start));
    EXPECT_EQ(word, QStringLiteral("world"));
    EXPECT_EQ(start, 6);
    int first = 0, last = 0;
    h.ctrl.GetSel(&first, &last);
    EXPECT_EQ(first, 2); // the selection comes back
    EXPECT_EQ(last, 4);
    ASSERT_TRUE(h.ctrl.GetWordAt(pointOf(h.ctrl, 0), &word, &start));
    EXPECT_EQ(word, QStringLiteral("hello"));
    EXPECT_EQ(start, 0);
    // Another language: the one character.
    alt.language = 0x804;
    ASSERT_TRUE(h.ctrl.GetWordAt(pointOf(h.ctrl, 8), &word, &start));
    EXPECT_EQ(word, QStringLiteral("r"));
    EXPECT_EQ(start, 8);
    // Far below the text (beyond the margin of the nearest character): nothing.
    EXPECT_FALSE(h.ctrl.GetWordAt(pointOf(h.ctrl, 8) + QPoint(0, 60), &word, &start));
    // The rectangle's centre decides.
    alt.language = CTextCtrl::kLangEnglish;
    QPoint centre = pointOf(h.ctrl, 1);
    ASSERT_TRUE(h.ctrl.GetWordInRect(centre.x() - 5, centre.y() - 5, 10, 10, &word, &start));
    EXPECT_EQ(word, QStringLiteral("hello"));
}

int inkIn(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

TEST(TextCtrl, DrawToFollowsTheMatrixExceptInMillimetres) {
    Headless h(QRect(0, 0, 150, 40));
    h.ctrl.SetText(QStringLiteral("MMMM"));
    h.ctrl.FitToText();
    QTransform moved = QTransform::fromTranslate(200, 0);
    for (int unit : {2, CTextCtrl::kUnitMillimetre}) {
        QImage image(400, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ASSERT_EQ(h.ctrl.DrawTo(0, 0, 150, 40, &painter, moved, unit), 0);
        painter.end();
        int left = inkIn(image, QRect(0, 0, 200, 80)), right = inkIn(image, QRect(200, 0, 200, 80));
        if (unit == CTextCtrl::kUnitMillimetre) {
            EXPECT_GT(left, 50);
            EXPECT_EQ(right, 0);
        } else {
            EXPECT_EQ(left, 0);
            EXPECT_GT(right, 50);
        }
    }
}

struct OnCanvas {
    bool app = (kptest::ensureWidgetApp(), true); // before the first widget
    QWidget canvas;
    Owner owner;
    CTextCtrl ctrl{&owner};
    OnCanvas() {
        kptest::ensureWidgetApp();
        canvas.resize(400, 200);
        canvas.setAutoFillBackground(true);
        QPalette p = canvas.palette();
        p.setColor(QPalette::Window, QColor(0, 0, 255));
        canvas.setPalette(p);
        EXPECT_TRUE(ctrl.Create(&canvas, QRect(20, 20, 100, 40)));
        ctrl.SelectAll();
        ctrl.SetFaceName(kFace);
        canvas.show();
    }
    QColor probe(QPoint at) { return QColor(canvas.grab().toImage().pixel(at)); }
};

TEST(TextCtrl, OpaqueWithTheStoredColourWhenNotTransparent) {
    OnCanvas f;
    ASSERT_NE(f.ctrl.editWidget(), nullptr);
    EXPECT_EQ(f.ctrl.editWidget()->parentWidget(), &f.canvas);
    // Transparent after creation: the canvas shows through.
    EXPECT_EQ(f.probe(QPoint(25, 55)), QColor(0, 0, 255));
    EXPECT_TRUE(f.ctrl.SetTransparent(false));
    EXPECT_FALSE(f.ctrl.IsTransparent());
    EXPECT_EQ(f.probe(QPoint(25, 55)), QColor(255, 255, 255));
    f.ctrl.SetBackColor(0x0000FF00); // green
    EXPECT_EQ(f.probe(QPoint(25, 55)), QColor(0, 255, 0));
    f.ctrl.SetTransparent(true);
    f.ctrl.SetTransparent(false);
    EXPECT_EQ(f.probe(QPoint(25, 55)), QColor(0, 255, 0));
}

TEST(TextCtrl, CanvasHostAutoSizesOnTypingAndTakesSizeRequests) {
    OnCanvas f;
    ASSERT_EQ(f.ctrl.canvasHost().hookedWindow(), &f.canvas);
    QTextEdit* edit = f.ctrl.editWidget();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(QStringLiteral("typed into the box until it reaches the edge of the canvas"));
    EXPECT_EQ(edit->geometry().x() + edit->geometry().width(), 400);
    EXPECT_GT(f.ctrl.GetLineCount(), 1);
    EXPECT_EQ(f.ctrl.RequestedSize(), edit->size());
    EXPECT_GE(f.owner.sizeChanges, 1);
    // A notice of another control is not taken.
    KpTextCtrlNotify other(CTextCtrl::EN_REQUESTRESIZE, CTextCtrl::kControlId, nullptr, QRect(0, 0, 7, 7));
    QCoreApplication::sendEvent(&f.canvas, &other);
    EXPECT_NE(f.ctrl.RequestedSize(), QSize(7, 7));
}

// The canvas's view moves the page after the box was placed (a lesson read
// before the window took its size, a scroll, a zoom): the box keeps its page
// place, and the editor follows the page on the screen.
TEST(TextCtrl, TheBoxKeepsItsPagePlaceWhenTheCanvasViewChanges) {
    OnCanvas f;
    QTextEdit* edit = f.ctrl.editWidget();
    ASSERT_TRUE(edit);
    f.ctrl.SetGeometry(QRect(100, 60, 120, 40));
    const struct { QTransform view; QPoint shown; } views[] = {
        {QTransform::fromTranslate(27, -26), QPoint(127, 34)},
        {QTransform(2, 0, 0, 2, -10, 5), QPoint(190, 125)},
        {QTransform(), QPoint(100, 60)},
    };
    for (const auto& v : views) {
        f.canvas.setProperty("kpPageTransform", QVariant::fromValue(v.view));
        EXPECT_EQ(f.ctrl.geometry().topLeft(), QPoint(100, 60)) << v.shown.x();
        EXPECT_EQ(edit->pos(), v.shown);
    }
}

TEST(TextCtrl, EditHostOffersTheClickedWordsAlternatives) {
    OnCanvas f;
    Alternatives alt;
    f.ctrl.m_recognizer = &alt;
    f.ctrl.SetText(QStringLiteral("pick word"));
    f.ctrl.FitToText();
    ASSERT_TRUE(f.ctrl.editHost().HookWindow(f.ctrl.clickWidget()));
    QPoint at = pointOf(f.ctrl, 6);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(f.ctrl.clickWidget()->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.ctrl.clickWidget(), &press);
    EXPECT_EQ(alt.calls, 1);
    EXPECT_EQ(alt.word, QStringLiteral("word"));
    EXPECT_EQ(alt.first, 5);
    EXPECT_EQ(alt.last, 9);
    // The click still reached the editor: the caret is in the word.
    EXPECT_GE(f.ctrl.editWidget()->textCursor().position(), 5);
    // Without a recognition module nothing is offered.
    f.ctrl.m_recognizer = nullptr;
    QCoreApplication::sendEvent(f.ctrl.clickWidget(), &press);
    EXPECT_EQ(alt.calls, 1);
}

} // namespace
