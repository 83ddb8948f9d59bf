// The service's warning boxes on the offscreen platform: a warning given
// during the start is held until the links are up, every box is shown
// without a modal loop (the caller returns at once and no modal widget
// takes the events), a warning whose box is still open is not shown twice,
// and on a platform nobody can see (offscreen) no box is made at all.
#include "service/shell/WarningBoxes.h"
#include "support/KpTestApp.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

TEST(WarningBoxesTest, WarningsWaitForTheLinksAndNeverOpenAModalLoop) {
    ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
    EXPECT_FALSE(WarningBoxes::PlatformShowsWindows()) << "offscreen shows nobody a window";

    WarningBoxes boxes(true); // as on a desktop
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board service writes a debug log."));
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board service writes a debug log."));
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("ir_usb.dat cannot be read."));
    EXPECT_EQ(boxes.held(), 2);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "a box was shown before the links were up";

    // Release returns with the boxes open: nothing waits for them.
    EXPECT_EQ(boxes.Release(), 2);
    EXPECT_EQ(boxes.held(), 0);
    ASSERT_EQ(boxes.boxes().size(), 2);
    for (QMessageBox* box : boxes.boxes()) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // After the start a warning shows at once, unless its box is still open.
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board is not calibrated."));
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board is not calibrated."));
    EXPECT_EQ(boxes.open(), 3);
    // Closed (OK), the box goes; the same warning later shows again.
    QMessageBox* calibration = boxes.boxes().last();
    calibration->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.open(), 2);
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board is not calibrated."));
    EXPECT_EQ(boxes.open(), 3);
}

TEST(WarningBoxesTest, OnAPlatformNobodySeesNoBoxIsMade) {
    ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
    const int before = QApplication::topLevelWidgets().size();
    WarningBoxes boxes; // the platform's answer: offscreen
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board service writes a debug log."));
    EXPECT_EQ(boxes.Release(), 0);
    boxes.Warn(QStringLiteral("Warning"), QStringLiteral("The board is not calibrated."));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}
