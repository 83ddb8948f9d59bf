// The standard frame's owned parts. Making it: create() builds the window,
// the workspace, the message window, the bars and the first document, and
// commits them all at once; a step that fails leaves nothing behind (no
// window, message window, registered handle, bar, pane or document) and the
// same frame can then be made again. Its panes: a pane that is destroyed is
// no longer the frame's, for every road that asks for panes.
#include "frame/KpCommandNames.h"
#include "platform/ui/KpWindowRegistry.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

using kp::frame::CKpMFCMainFrame;

enum class Failing { Nothing, Bars, Document };

// The standard frame with one of its create steps made to fail; it records
// what the step had made by then.
class FailingFrame : public CKpMFCMainFrame {
public:
    Failing failing = Failing::Nothing;
    HWND madeHandle = nullptr;
    LONG madeRoot = 0;
    QPointer<QWidget> madeWindow;
    QList<QPointer<QWidget>> madeParts; // bars and panes when the document step fails
    int newDocument() override {
        if (failing != Failing::Document) return CKpMFCMainFrame::newDocument();
        for (QToolBar* bar : window()->findChildren<QToolBar*>()) madeParts << bar;
        for (QDockWidget* pane : window()->findChildren<QDockWidget*>()) madeParts << pane;
        return -1;
    }

protected:
    bool buildBars() override {
        madeHandle = reinterpret_cast<HWND>(handle());
        madeRoot = rootWindowNumber();
        madeWindow = window();
        return failing == Failing::Bars ? false : CKpMFCMainFrame::buildBars();
    }
};

class FrameParts : public kptest::FrameFixture {};

} // namespace

TEST_F(FrameParts, AFailedCreateStepLeavesNothingAndTheFrameCanBeMadeAgain) {
    for (const Failing step : {Failing::Bars, Failing::Document}) {
        SCOPED_TRACE(step == Failing::Bars ? "the bars fail" : "the first document fails");
        const QWidgetList before = QApplication::topLevelWidgets();
        const int handlesBefore = kp::ui::registeredWindowCount();
        FailingFrame frame;
        frame.failing = step;
        EXPECT_FALSE(frame.create());

        ASSERT_NE(frame.madeHandle, nullptr) << "the step ran with the message window made";
        EXPECT_FALSE(kp::win::IsWindow(frame.madeHandle)) << "the message window is gone";
        EXPECT_TRUE(frame.madeWindow.isNull()) << "the window is gone";
        EXPECT_EQ(kp::ui::registeredWindow(intptr_t(frame.madeRoot)), nullptr);
        EXPECT_EQ(kp::ui::registeredWindowCount(), handlesBefore);
        if (step == Failing::Document) EXPECT_FALSE(frame.madeParts.isEmpty()) << "the bars were built first";
        for (const QPointer<QWidget>& part : frame.madeParts) EXPECT_TRUE(part.isNull()) << "a bar or pane is left";
        EXPECT_EQ(frame.window(), nullptr);
        EXPECT_EQ(frame.workspace(), nullptr);
        EXPECT_EQ(frame.handle(), 0);
        EXPECT_EQ(frame.documentCount(), 0);
        EXPECT_EQ(frame.currentPresentation(), nullptr);
        EXPECT_TRUE(frame.paneOrder().isEmpty());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(before.contains(w)) << "a window is left: " << w->metaObject()->className() << " "
                                            << w->objectName().toStdString();

        // The same frame made again, with nothing failing: a whole frame.
        frame.failing = Failing::Nothing;
        ASSERT_TRUE(frame.create());
        ASSERT_NE(frame.window(), nullptr);
        EXPECT_EQ(frame.documentCount(), 1);
        EXPECT_NE(frame.currentPresentation(), nullptr);
        EXPECT_TRUE(kp::win::IsWindow(reinterpret_cast<HWND>(frame.handle())));
        EXPECT_EQ(kp::ui::registeredWindow(intptr_t(frame.rootWindowNumber())), frame.window());
        EXPECT_FALSE(frame.paneOrder().isEmpty());
        EXPECT_FALSE(frame.create()) << "a made frame is made once";
    }
}

TEST_F(FrameParts, APaneDestroyedElsewhereIsNoLongerTheFrames) {
    CKpMFCMainFrame* frame = makeFrame();
    const QStringList order = frame->paneOrder();
    ASSERT_GE(order.size(), 2);
    const QString gone = order.at(1);
    ASSERT_TRUE(frame->hasPane(gone));
    delete frame->pane(gone); // a plug-in or the window let it go

    EXPECT_FALSE(frame->hasPane(gone));
    EXPECT_EQ(frame->pane(gone), nullptr);
    EXPECT_FALSE(frame->paneAction(gone, QStringLiteral("Show"), {}));
    EXPECT_FALSE(frame->paneProperty(gone, QStringLiteral("Visible")).isValid());
    QStringList left = order;
    left.removeAt(1);
    EXPECT_EQ(frame->paneOrder(), left) << "the others keep the order they were made in";
    frame->EnablePaneByName(gone, false);
    frame->DestroyPaneByName(gone);
    frame->RelabelPanes();
    if (QMenu* list = frame->BuildPaneListMenu())
        for (QAction* entry : list->actions())
            EXPECT_NE(entry->data().toInt(), kp::frame::GetCommandIdByName(gone)) << "the pane list offers it";

    // The stored layout of the standard frame names no pane, the gone one
    // least (the frame lays its panes out itself).
    const QString file = m_root.file(QStringLiteral("layout.xml"));
    ASSERT_TRUE(frame->saveUIState(file, QString()));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("Name=\"%1\"").arg(gone)));
    for (const QString& name : left) EXPECT_FALSE(text.contains(QStringLiteral("Name=\"%1\"").arg(name))) << name.toStdString();
}
