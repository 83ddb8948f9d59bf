// What a pupil sees: block capitals written as handwriting stroke items on a
// canvas, read by the built engine, typed into the focused editor, and the
// candidate menu of the word open beside the ink. The screen is grabbed
// while the menu is open (saved as handwriting-menu.png into the test
// output folder, for a look under Xvfb).
#include "platform/corvent/KpCorvent.h"
#include "platform/scrivane/SyntheticInk.h"
#include "resources/KpStoweryStrings.h"
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpRecoEngine.h"
#include "resources/text/KpRecoResult.h"
#include "resources/text/KpTInputHWStroke.h"
#include "tests/support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// The canvas: paints its stroke items as the canvas paints draw items.
class InkCanvas : public QWidget, public ITevInputStrokeOwner {
public:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Items are painted in the order they were written, so a later stroke lies over an earlier
        // one where they cross.
        for (auto& item : items) static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&painter, 0, 0, 1, 1);
    }
    // Nothing to do when a piece is confirmed: paintEvent redraws the items whole, and the
    // rectangle call below schedules that.
    void RepaintStroke(TevInputStroke*) override {}
    void RepaintStrokeRect(TevInputStroke*, float x, float y, float w, float h) override {
        update(QRectF(x, y, w, h).toAlignedRect());
    }
    // One item per pen stroke, written point by point.
    void write(const std::vector<scrivane::Stroke>& strokes, uint32_t rgb, float penWidth) {
        for (const scrivane::Stroke& s : strokes) {
            kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
            item->CreateInputStroke(this);
            TevInputStroke* ink = item->GetInputStroke();
            ink->RenderProperty().SetColor(rgb);
            // TevInputStroke::Draw paints at 0.55 of the pen width, so a requested 4 is set as 7.2
            // and comes out about 3.96 wide.
            ink->RenderProperty().SetWidth(penWidth * 1.8f);
            ink->PenDown(0, TevInputPoint(s.front().x, s.front().y));
            // The first and last points belong to PenDown and PenUp, so only those between are
            // moves. A stroke must hold at least one point; with one, the pen goes down and up in
            // the same place.
            for (size_t i = 1; i + 1 < s.size(); ++i) ink->PenMove(0, {}, TevInputPoint(s[i].x, s[i].y));
            ink->PenUp(0, TevInputPoint(s.back().x, s.back().y));
            items.push_back(item);
        }
    }
    // The pointers are borrowed from the items and come in writing order, which the index ranges
    // of the engine's results rely on.
    std::vector<TevInputStroke*> strokes() {
        std::vector<TevInputStroke*> out;
        for (auto& item : items) out.push_back(item->GetInputStroke());
        return out;
    }
    std::vector<kp::ComPtr<CKpTInputHWStroke>> items;
};

// Counts pixels less than 40 away from the colour in each channel, so softened edges still count:
// for 0x1E50C8, red up to 69, green 41 to 119 and blue 161 to 239. The area is clipped to the
// image first; no overlap gives 0.
int countColour(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += std::abs(qRed(c) - qRed(colour)) < 40 && std::abs(qGreen(c) - qGreen(colour)) < 40 &&
                 std::abs(qBlue(c) - qBlue(colour)) < 40;
        }
    return n;
}

} // namespace

TEST(HandwritingScreen, InkIsReadIntoTheEditorAndTheWordsCandidatesShowBesideIt) {
    kptest::ensureWidgetApp();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Handwriting"));
    window.resize(900, 420);
    window.move(0, 0);
    // The window becomes the parent of the layout and of both widgets added to it, and deletes
    // them when it leaves scope.
    auto* layout = new QVBoxLayout(&window);
    auto* canvas = new InkCanvas;
    canvas->setFixedHeight(260);
    auto* editor = new QTextEdit;
    QFont font = editor->font();
    font.setPointSize(28);
    editor->setFont(font);
    layout->addWidget(canvas);
    layout->addWidget(editor);

    constexpr QRgb kInk = 0xFF1E50C8;
    canvas->write(kptest::ink::BlockWord("HELLO", 60, 60, 120), kInk & 0xFFFFFF, 4.0f);
    window.show();
    editor->activateWindow();
    // InputString types into the focused editor, so the focus must be set and its events handled
    // before any text is sent.
    editor->setFocus();
    QApplication::processEvents();

    scrivane::Engine* engine = GetRecoEngine();
    ASSERT_TRUE(engine);
    engine->SetRecoLanguage(0x409);
    std::vector<scrivane::Stroke> strokes;
    for (TevInputStroke* s : canvas->strokes()) strokes.push_back(ToEngineStroke(s->RawPoints(), true));
    std::vector<scrivane::Result> results;
    ASSERT_EQ(engine->Recognize(strokes, results), 1);
    RecoResultList units;
    const std::vector<TevInputStroke*> items = canvas->strokes();
    ASSERT_EQ(MakeResultUnits(results, int(strokes.size()), 0, 0, UsesWordSpacing(0x409, 2),
                              [&](int f, int l) { return UnionStrokeBounds(items, f, l); }, units),
              1);
    WordAlternativesList alternatives;
    for (const auto& u : units) {
        CImeHelper::InputString(u->m_text, CImeHelper::kInsertAtCaret);
        AddWordAlternatives(alternatives, *u);
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("HELLO"));
    ASSERT_EQ(alternatives.size(), 1u);
    // The first entry is left out, so the word needs at least two for the menu to have a
    // candidate.
    const QStringList offered = alternatives[0].alternatives.mid(1);
    ASSERT_FALSE(offered.isEmpty());

    const QRectF ink = units[0]->inkBox;
    // The ink box is in canvas coordinates, the menu's position in global ones. The 8 pixels keep
    // the menu clear of the ink box even after that is rounded outwards.
    const QPoint at = canvas->mapToGlobal(QPoint(int(ink.right()) + 8, int(ink.top())));
    QImage screen;
    QRect menuArea;
    // This must be set before ShowCandidateMenu, which returns only once the menu has closed: the
    // callback runs while it waits, grabs the screen and then sends Escape, which chooses nothing
    // and so gives 0.
    QTimer::singleShot(50, [&] {
        QApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        if (popup) menuArea = popup->geometry();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        screen.save(kptest::testOutputFile(QStringLiteral("handwriting-menu.png")));
        if (popup) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(popup, &escape);
        }
    });
    EXPECT_EQ(ShowCandidateMenu(offered + QStringList{StoweryString(204)}, &window, at, true), 0);
    ReleaseRecoEngine();

    ASSERT_FALSE(screen.isNull());
    // Without an open popup the rectangle keeps its invalid default, and the test stops here.
    ASSERT_TRUE(menuArea.isValid());
    EXPECT_EQ(menuArea.topLeft(), at);
    // The ink shows on the canvas, left of the menu.
    const QRect inkOnScreen(canvas->mapToGlobal(ink.toAlignedRect().topLeft()), ink.toAlignedRect().size());
    // Global positions serve directly as pixel positions in the grab, which needs the primary
    // screen at the origin and a device pixel ratio of 1.
    EXPECT_GT(countColour(screen, inkOnScreen, kInk), 500);
    EXPECT_FALSE(menuArea.intersects(inkOnScreen));
    // The menu is drawn: its area is not one flat colour.
    const QImage menuPicture = screen.copy(menuArea);
    ASSERT_FALSE(menuPicture.isNull());
    const QRgb first = menuPicture.pixel(menuPicture.width() / 2, 4);
    int differing = 0;
    for (int y = 0; y < menuPicture.height(); y += 2)
        for (int x = 0; x < menuPicture.width(); x += 2) differing += menuPicture.pixel(x, y) != first;
    // Every second pixel of every second row is compared, so about a quarter of the menu is
    // sampled.
    EXPECT_GT(differing, 50);
}
