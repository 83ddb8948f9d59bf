// Bad input at the canvas and its neighbours is ignored with a log line that
// says what was ignored, and changes nothing: drops of two files or of an
// unknown kind, two fingers at one point, pen-hook input off the canvas and
// dual-board records with bad NetIDs, indexes or duplicates.
#include "CanvasTestKit.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/window/KpDualBoardOrder.h"
#include "canvas/window/KpPenHook.h"

#include <QLoggingCategory>
#include <QPointingDevice>

#include <functional>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Each bad input is played on a fresh canvas holding one stroke, and the test then checks that the
// expected log line came and that nothing else changed. The table pairs an action with a fragment
// of its line; linesOf runs the action while keepLine gathers the log. This pointer joins the two,
// because a Qt message handler is a plain function and cannot capture a list. It is set only while
// linesOf runs, so log capture is not meant to be nested or run from several threads.
QStringList* g_lines = nullptr;

// The category goes in front of the text, so a failing case shows where each line came from. While
// this handler is installed, messages are kept here and not passed on to the previous one.
void keepLine(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (g_lines) *g_lines << QStringLiteral("%1: %2").arg(QLatin1String(context.category), text);
}

// The log lines of the canvas categories written while it runs.
QStringList linesOf(const std::function<void()>& run) {
    QStringList lines;
    // The rules switch on every level of these categories, so a line logged at debug level is
    // caught as well.
    QLoggingCategory::setFilterRules(QStringLiteral("kp.canvas.window*=true\nkp.canvas.dualboard*=true"));
    g_lines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    run();
    // The handler is put back before the pointer is cleared and before the local list goes, so no
    // later message can reach a dead list.
    qInstallMessageHandler(previous);
    g_lines = nullptr;
    QLoggingCategory::setFilterRules(QString());
    return lines;
}

// It reports success without hooking anything, so the pen hook can be enabled in a test and fed by
// hand through Deliver.
struct NoSystemHook : KpPenHookBackend {
    bool Install(bool) override { return true; }
    void Uninstall() override {}
};

// Builds one record only; the cases wrap one or two of them in the DualBoardInformation envelope.
QString record(uint64_t netId, int index, int teach) {
    return QStringLiteral("<R slideNetID=\"%1\" slideIndex=\"%2\" teachActivityIndex=\"%3\" slideType=\"0\"/>")
        .arg(netId)
        .arg(index)
        .arg(teach);
}

} // namespace

TEST(CanvasBadInput, IsIgnoredWithALogLineAndChangesNothing) {
    const struct {
        const char* name;
        std::function<void(CanvasFixture&)> act;
        // Matched as a substring of a captured line, so the category prefix and the rest of the
        // wording do not matter.
        const char* line;
    } cases[] = {
        {"two dropped files", [](CanvasFixture& f) { f.canvas->dropFiles({"/tmp/a.png", "/tmp/b.png"}, {50, 50}); },
         "drop of 2 files ignored"},
        {"a dropped file of an unknown kind", [](CanvasFixture& f) { f.canvas->dropFiles({"/tmp/notes.xyz"}, {50, 50}); },
         "unknown kind ignored: \"notes.xyz\""},
        {"two fingers at one point",
         [](CanvasFixture& f) {
             static QPointingDevice* screen = QTest::createTouchDevice();
             // Each touch sequence is a temporary that sends its points when the statement ends,
             // so both fingers go down in one event and come up together in the next.
             QTest::touchEvent(f.canvas, screen).press(0, {150, 150}).press(1, {150, 150});
             QTest::touchEvent(f.canvas, screen).release(0, {150, 150}).release(1, {150, 150});
         },
         "fingers at one point ignored"},
        {"pen-hook input off the canvas",
         [](CanvasFixture& f) {
             // The hook object outlives this action, so the canvas and the backend are both taken
             // out of it again before the fixture is destroyed.
             CKpPenHook& hook = CKpPenHook::GetHook();
             hook.SetBackend(std::make_unique<NoSystemHook>());
             hook.PenHookInstaller(f.canvas);
             hook.EnableHook(true);
             const QPoint origin = f.canvas->mapToGlobal(QPoint(0, 0));
             // The range is the canvas in screen coordinates; the point delivered next lies 20
             // pixels left of its edge, at a height inside it.
             hook.m_rcPenCanvasRange = QRect(origin, f.canvas->size());
             hook.Deliver(CKpPenHook::PenDown, origin + QPoint(-20, 40));
             // Queued events are handled here, while the hook is still installed and the log is
             // still being captured.
             QCoreApplication::processEvents();
             hook.HookUninstaller();
             hook.SetBackend(nullptr);
         },
         "pen hook event outside the canvas ignored"},
        {"a dual-board record with an unknown NetID",
         [](CanvasFixture& f) {
             kp::dualboard::ApplyToSlides(f.presentation()->slides(), QStringLiteral("<DualBoardInformation><Records>") +
                                                                           record(987654321, 0, 0) +
                                                                           QStringLiteral("</Records></DualBoardInformation>"));
         },
         "no slide with NetID 987654321"},
        {"a dual-board record with an index outside the slides",
         [](CanvasFixture& f) {
             // The NetID is the real one, so the index is what is wrong: with one slide only index
             // 0 exists, and 7 is outside.
             const uint64_t id = f.presentation()->slides()->activeSlide()->netId();
             kp::dualboard::ApplyToSlides(f.presentation()->slides(), QStringLiteral("<DualBoardInformation><Records>") +
                                                                           record(id, 7, 0) +
                                                                           QStringLiteral("</Records></DualBoardInformation>"));
         },
         "slide index 7 outside 1 slides"},
        {"a dual-board slide named twice",
         [](CanvasFixture& f) {
             // Both records name the same slide at the valid index 0 and differ only in
             // teachActivityIndex, so the repetition is what gets reported.
             const uint64_t id = f.presentation()->slides()->activeSlide()->netId();
             kp::dualboard::ApplyToSlides(f.presentation()->slides(), QStringLiteral("<DualBoardInformation><Records>") +
                                                                           record(id, 0, 0) + record(id, 0, 1) +
                                                                           QStringLiteral("</Records></DualBoardInformation>"));
         },
         "dual-board record ignored: slide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        f.drawWithMouse({{100, 150}, {150, 150}, {200, 150}});
        CKpSlide* active = f.presentation()->slides()->activeSlide();
        // Only the box is kept; the reference to the stroke is released before the bad input runs.
        const QRectF box = [&] {
            kp::ComPtr<IKpPrimitiveItem> stroke;
            f.items()->Item(KpVariant(int32_t(0)), stroke.put());
            return boxOf(stroke.get());
        }();
        // Counted after the stroke is drawn, so whatever drawing recorded is already included and
        // any increase comes from the bad input.
        const qsizetype undo = f.presentation()->commandBuffer()->Local().UndoList().Count();
        // Only the action runs under capture; lines logged while the fixture was built or the
        // stroke drawn cannot satisfy the check.
        const QStringList lines = linesOf([&] { c.act(f); });
        EXPECT_FALSE(lines.filter(QString::fromLatin1(c.line)).isEmpty()) << lines.join('\n').toStdString();
        // Nothing changed: the one stroke where it was, no command, the same slide shown.
        ASSERT_EQ(f.itemCount(), 1u);
        // The item is fetched again by index, so a stroke replaced by one with another box would
        // be noticed too.
        kp::ComPtr<IKpPrimitiveItem> stroke;
        f.items()->Item(KpVariant(int32_t(0)), stroke.put());
        EXPECT_EQ(boxOf(stroke.get()), box);
        EXPECT_EQ(f.presentation()->commandBuffer()->Local().UndoList().Count(), undo);
        EXPECT_EQ(f.presentation()->slides()->activeSlide(), active);
    }
}
