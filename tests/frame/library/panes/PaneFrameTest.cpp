// The pane frame and its view on the offscreen platform: contents replacing
// each other, the resize that reaches the content (and the canvas) one event
// later, and the commands of the pane's own bars.
#include "frame/library/panes/KpPaneFrame.h"
#include "tests/support/KpTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

using namespace kp::panes;

namespace {

class PaneFrame : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        host = std::make_unique<QWidget>();
        host->resize(600, 700);
        frame = new CKpPaneFrame(host.get());
        frame->setGeometry(0, 0, 300, 400);
        frame->show(); // as its pane shows it
        host->show();
        QCoreApplication::sendPostedEvents();
    }
    std::unique_ptr<QWidget> host; // a window that holds the pane frame as a pane does
    CKpPaneFrame* frame = nullptr;
};

TEST_F(PaneFrame, ASecondContentHidesTheFirstAndTakesItsPlace) {
    CKpPaneView* view = frame->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->content(), nullptr);
    EXPECT_EQ(view->property("kpWindowId").toInt(), kPaneViewId);

    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    view->SetContent(first);
    EXPECT_EQ(view->content(), first);
    EXPECT_EQ(first->parentWidget(), view);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), view->rect()) << "sized to the view at once";

    // A window of its own (a popup) becomes the view's child in its place.
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"), nullptr, Qt::Popup);
    view->SetContent(second);
    EXPECT_EQ(view->content(), second);
    EXPECT_FALSE(second->isWindow());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), view->rect());
    ASSERT_FALSE(first.isNull()) << "the first is hidden, not deleted: it stays with its owner";
    EXPECT_TRUE(first->isHidden());

    // No window changes nothing; the same one again stays shown.
    view->SetContent(nullptr);
    EXPECT_EQ(view->content(), second);
    view->SetContent(second);
    EXPECT_TRUE(second->isVisible());

    // A content its owner has moved elsewhere is not hidden by the next one.
    auto* elsewhere = new QWidget(host.get());
    elsewhere->show();
    second->setParent(elsewhere);
    second->show();
    view->SetContent(first);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(first->isVisible());

    // The pane keeps the room its window asks for (a pane frame of its own asks none).
    first->setMinimumWidth(190);
    EXPECT_EQ(view->minimumSizeHint().width(), 190);
    EXPECT_GE(frame->minimumSizeHint().width(), 190);
    EXPECT_EQ(view->sizeHint(), first->sizeHint());

    // What a docking pane shows, with and without a pane frame.
    QMainWindow window;
    auto* framed = new QDockWidget(QStringLiteral("framed"), &window);
    auto* paneFrame = new CKpPaneFrame;
    framed->setWidget(paneFrame);
    auto* inner = new QLabel(QStringLiteral("inner"));
    paneFrame->view()->SetContent(inner);
    auto* plain = new QDockWidget(QStringLiteral("plain"), &window);
    auto* label = new QLabel(QStringLiteral("plain"));
    plain->setWidget(label);
    EXPECT_EQ(PaneFrameOf(framed), paneFrame);
    EXPECT_EQ(PaneContent(framed), inner);
    EXPECT_EQ(PaneFrameOf(plain), nullptr);
    EXPECT_EQ(PaneContent(plain), label);
    EXPECT_EQ(PaneContent(nullptr), nullptr);
}

TEST_F(PaneFrame, AResizeReachesTheContentAndRepaintsTheCanvasOneEventLater) {
    CKpPaneView* view = frame->view();
    int repaints = 0;
    view->repaintCanvas = [&] { ++repaints; };
    auto* content = new QLabel(QStringLiteral("content"));
    view->SetContent(content);
    QCoreApplication::sendPostedEvents();
    repaints = 0;
    const QSize before = content->size();

    frame->resize(420, 520);
    const QSize now = view->size();
    ASSERT_NE(now, before);
    EXPECT_EQ(content->size(), before) << "the content keeps its size until the posted event";
    EXPECT_EQ(repaints, 0);

    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(content->geometry(), QRect(QPoint(0, 0), now));
    EXPECT_EQ(repaints, 1) << "the whole canvas once, after the content moved";

    // Two resizes before the event: the content takes the last size, one repaint.
    frame->resize(300, 300);
    frame->resize(350, 450);
    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(content->geometry(), QRect(QPoint(0, 0), view->size()));
    EXPECT_EQ(repaints, 2);

    // Without a content the canvas is still repainted.
    auto empty = std::make_unique<CKpPaneFrame>(host.get());
    int emptyRepaints = 0;
    empty->view()->repaintCanvas = [&] { ++emptyRepaints; };
    empty->show();
    empty->resize(200, 200);
    QCoreApplication::sendPostedEvents(empty->view());
    EXPECT_GE(emptyRepaints, 1);
}

// Whatever the content leaves unpainted (labels and a tab bar draw no
// background of their own, and a grown pane holds the old content size until
// the posted event) shows the pane's background, never the pixels left there
// from before (another tab, the window before full screen).
TEST_F(PaneFrame, WhatTheContentLeavesUnpaintedShowsThePanesBackground) {
    auto* content = new QWidget;
    auto* label = new QLabel(QStringLiteral("Speed Setting:"), content);
    label->move(4, 4);
    frame->view()->SetContent(content);
    QCoreApplication::sendPostedEvents();
    frame->resize(320, 480); // the content follows one event later

    const QColor stale(255, 0, 255);
    QImage shot(frame->size(), QImage::Format_ARGB32);
    shot.fill(stale);
    frame->render(&shot);
    int left = 0;
    const QRect area = shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) left += shot.pixelColor(x, y) == stale;
    EXPECT_EQ(left, 0) << "pixels of the pane nobody painted";
    EXPECT_EQ(shot.pixelColor(area.bottomRight() - QPoint(2, 2)), frame->palette().color(QPalette::Window));
}

TEST_F(PaneFrame, TheBarsCommandsInTheirRangeGoToTheMainFrame) {
    QList<int> dispatched;
    QToolBar* bar = frame->AddBar(QStringLiteral("PaneBar"), QStringLiteral("Pane bar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget(), frame);
    struct Case {
        int id;
        bool routed;
    };
    const Case cases[] = {{35299, false}, {35300, true}, {38454, true}, {43500, true}, {43501, false}};
    QList<QAction*> inRange;
    for (const Case& c : cases) {
        QAction* a = frame->AddCommand(bar, c.id, QString::number(c.id), QIcon());
        ASSERT_TRUE(a);
        if (c.routed) inRange << a;
    }
    // Without a dispatcher nothing is routed.
    EXPECT_FALSE(frame->RouteCommand(35300));
    frame->dispatchCommand = [&](int id) {
        dispatched << id;
        return true;
    };
    for (QAction* a : bar->actions()) a->trigger();
    EXPECT_EQ(dispatched, (QList<int>{35300, 38454, 43500}));
    EXPECT_EQ(frame->commandActions(), inRange) << "the main frame updates only these";
    EXPECT_FALSE(frame->RouteCommand(0));

    // A bar of another window takes no command from the pane frame.
    QToolBar foreign;
    EXPECT_EQ(frame->AddCommand(&foreign, 35300, QStringLiteral("x"), QIcon()), nullptr);
    EXPECT_EQ(frame->AddCommand(nullptr, 35300, QStringLiteral("x"), QIcon()), nullptr);
}

} // namespace
