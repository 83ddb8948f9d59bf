// Desktop mode on the frame's real lesson: a drawing command in mouse mode
// starts an annotation on a transparent page over the desktop, mouse mode
// ends it (asking whether to keep what was written), a new page ends it
// first; the pen/mouse input switch; and the user's setup sheet.
#include "frame/KpConfigUser.h"
#include "frame/KpNotice.h"
#include "frame/window/KpSystemSetupSheet.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSlider>
#include <QToolBar>

using namespace kp::frame;

namespace {

class DesktopMode : public kptest::FrameFixture {
protected:
    kp::ComPtr<IKpSlides> slides(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlides> s;
        frame->currentPresentation()->get_Slides(s.put());
        return s;
    }
    LONG pageCount(CKpMFCMainFrame* frame) {
        LONG n = 0;
        slides(frame)->get_SlideCount(&n);
        return n;
    }
    QString activeType(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlide> active;
        QString type;
        if (SUCCEEDED(slides(frame)->get_ActiveSlide(active.put())) && active) active->get_SlideType(&type);
        return type;
    }
    void writeOnActivePage(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlide> active;
        slides(frame)->get_ActiveSlide(active.put());
        kp::ComPtr<IKpPrimitiveItems> items;
        active->get_PrimitiveItems(items.put());
        ASSERT_EQ(items->AddPrimitiveItem(-1, kptest::SlideItem::make(77).get(), 1), S_OK);
    }
    bool hidden(CKpMFCMainFrame* frame) { return !frame->window()->isVisible() || frame->window()->isMinimized(); }
};

TEST_F(DesktopMode, DrawingInMouseModeAnnotatesAndMouseModeAsksToKeepIt) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    int asked = 0, answer = IDYES;
    frame->askKeepAnnotation = [&] { ++asked; return answer; };
    const LONG pages = pageCount(frame);
    ASSERT_TRUE(frame->OnFrameCommand(35334)); // desktop mode
    EXPECT_TRUE(hidden(frame));
    EXPECT_TRUE(frame->IsDesktopMouseMode());

    // A pen: a transparent page, the frame over the desktop, the pen taken.
    EXPECT_TRUE(frame->OnFrameCommand(37028));
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    EXPECT_FALSE(hidden(frame));
    EXPECT_EQ(pageCount(frame), pages + 1);
    EXPECT_EQ(activeType(frame), u"Transparent"_qs) << "a transparent page over the desktop";
    EXPECT_TRUE(frame->IsAnnotationSlideActive());
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(37028)->isChecked()) << "the pen, not mouse mode, is checked while annotating";
    EXPECT_FALSE(frame->commandAction(35309)->isChecked());

    // Nothing written: mouse mode drops the page without asking.
    EXPECT_TRUE(frame->OnFrameCommand(35309));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pageCount(frame), pages);
    EXPECT_TRUE(hidden(frame));
    EXPECT_TRUE(frame->IsDesktopMouseMode());
    EXPECT_TRUE(m_builder->GetCheck(35309));
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(35309)->isChecked());

    // Undo in mouse mode starts an annotation but has nothing to undo there.
    EXPECT_TRUE(frame->OnFrameCommand(35516));
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    writeOnActivePage(frame);
    // Cancel keeps everything; no drops the page; yes keeps it.
    answer = IDCANCEL;
    EXPECT_FALSE(frame->ReturnToMouseMode());
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    EXPECT_EQ(pageCount(frame), pages + 1);
    answer = IDNO;
    EXPECT_TRUE(frame->ReturnToMouseMode());
    EXPECT_EQ(pageCount(frame), pages);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(frame->OnFrameCommand(36926)); // an eraser starts one too
    writeOnActivePage(frame);
    answer = IDYES;
    EXPECT_TRUE(frame->ReturnToMouseMode());
    EXPECT_EQ(pageCount(frame), pages + 1) << "kept";

    // A new page while annotating: cancelling the question drops the new page.
    EXPECT_TRUE(frame->OnFrameCommand(37371));
    writeOnActivePage(frame);
    answer = IDCANCEL;
    const LONG before = pageCount(frame);
    frame->OnFrameCommand(36304);
    EXPECT_EQ(pageCount(frame), before);
    EXPECT_TRUE(frame->IsDesktopAnnotating());

    // Outside desktop mode the rule does nothing.
    answer = IDYES;
    EXPECT_TRUE(frame->OnFrameCommand(35335));
    EXPECT_FALSE(frame->desktopModeRule(37028));
    EXPECT_TRUE(CKpMFCMainFrame::IsDrawingCommand(12206));
    EXPECT_FALSE(CKpMFCMainFrame::IsDrawingCommand(36304));
}

TEST_F(DesktopMode, PenOrMouseInputIsToggledAndChecked) {
    CKpMFCMainFrame* frame = makeFrame();
    EXPECT_FALSE(frame->deviceMode());
    EXPECT_TRUE(frame->OnFrameCommand(35308));
    EXPECT_TRUE(frame->deviceMode());
    EXPECT_TRUE(m_builder->GetCheck(35308));
    EXPECT_TRUE(frame->OnFrameCommand(35308));
    EXPECT_FALSE(frame->deviceMode());
    EXPECT_FALSE(m_builder->GetCheck(35308));
    CKpMFCMainFrame bare;
    EXPECT_FALSE(bare.SetDeviceMode(true)) << "no document";
}

TEST(SetupSheetRules, WidthsFollowTheLargestAndStayInOrder) {
    const PenWidths w = widthsForMaximum(20);
    EXPECT_EQ(w.thin, 6);
    EXPECT_EQ(w.medium, 10);
    EXPECT_EQ(w.thick, 18);
    const struct {
        PenWidths in;
        int moved;
        PenWidths out;
    } cases[] = {
        {{20, 12, 10, 18}, 0, {20, 9, 10, 18}},  // thin over medium goes below it
        {{20, 6, 19, 18}, 1, {20, 6, 17, 18}},   // medium over thick goes below it
        {{20, 12, 10, 18}, 1, {20, 12, 13, 18}}, // medium under thin goes above it
        {{20, 6, 10, 9}, 2, {20, 6, 10, 11}},    // thick under medium goes above it
        {{20, 3, 10, 18}, 0, {20, 3, 10, 18}},
    };
    for (const auto& c : cases) {
        PenWidths w2 = c.in;
        keepWidthsOrdered(w2, c.moved);
        EXPECT_EQ(std::tie(w2.thin, w2.medium, w2.thick), std::tie(c.out.thin, c.out.medium, c.out.thick)) << c.moved;
    }
    EXPECT_EQ(highlighterTransparencyPosition(35), 90);
    EXPECT_EQ(highlighterTransparencyPercent(90), 35);
}

class SetupSheet : public kptest::FrameFixture {};

TEST_F(SetupSheet, ConfirmedValuesGoIntoTheUsersFileAndTheWidthSlider) {
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    ASSERT_EQ(m_builder->AddUser(user), 1);
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    KpConfigUser restore(u"Restore"_qs, m_builder->configFolder);
    restore.widthThin = 2;
    {
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, user, &restore);
        EXPECT_EQ(sheet.maximumWidth()->currentText(), u"20.0"_qs);
        sheet.maximumWidth()->setCurrentIndex(sheet.maximumWidth()->findData(30));
        emit sheet.maximumWidth()->activated(sheet.maximumWidth()->currentIndex());
        EXPECT_EQ(sheet.widthSlider(0)->value(), 10);
        EXPECT_EQ(sheet.widthSlider(2)->value(), 27);
        sheet.widthSlider(0)->setValue(20); // over medium (15): goes back below it
        EXPECT_EQ(sheet.widthSlider(0)->value(), 14);
        sheet.requirePassword()->setChecked(true);
        sheet.autoSave()->setChecked(true);
        sheet.autoSaveInterval()->setCurrentIndex(sheet.autoSaveInterval()->findData(15));
        sheet.accept();
    }
    KpConfigUser stored(u"Anna"_qs, m_builder->configFolder);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.lineWidthRange, 30.f);
    EXPECT_EQ(stored.widthThin, 14.f);
    EXPECT_EQ(stored.widthMiddle, 15.f);
    EXPECT_EQ(stored.widthThick, 27.f);
    EXPECT_TRUE(stored.needValidate);
    EXPECT_TRUE(stored.autoSave);
    EXPECT_EQ(stored.autoSaveTime, 15);
    EXPECT_EQ(stored.fluorescentTransparency, 35.f);
    {
        // Restore shows the restore user's values; cancel writes nothing.
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, user, &restore);
        sheet.restoreDefaults();
        EXPECT_EQ(sheet.widthSlider(0)->value(), 2);
        sheet.reject();
    }
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.widthThin, 14.f);

    // The command: the sheet runs with its caption; on OK the plug-ins hear of it and the width slider offers the new range.
    CKpMFCMainFrame* frame = makeFrame();
    QString caption;
    frame->runSetupSheet = [&](const QString& c) { caption = c; return true; };
    EXPECT_TRUE(frame->OnFrameCommand(35307));
    EXPECT_FALSE(caption.isEmpty());
    QAction* widths = frame->commandAction(37553);
    ASSERT_TRUE(widths && widths->menu());
    auto* slider = widths->menu()->findChild<QSlider*>(u"Control37641"_qs);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 30) << "the largest width the user chose";
    EXPECT_EQ(slider->value(), 5);
}

TEST_F(SetupSheet, TheFloatingToggleBarsMakeWayInTheSmallEdition) {
    m_builder = std::make_unique<CMultiSubjectsBuilder>(QStringLiteral("M"), modePlentor);
    kp::frame::state().builder = m_builder.get();
    m_builder->toggleMainToolbarStyle = true;
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    ASSERT_EQ(m_builder->AddUser(user), 1);
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->setGeometry(100, 100, 800, 600);
    QToolBar* first = frame->toolBar(13144);
    ASSERT_NE(first, nullptr);
    first->show();
    first->move(0, 0);
    QToolBar* second = frame->toolBar(13145);
    ASSERT_NE(second, nullptr);
    second->hide();
    second->move(5, 5);
    QPoint seen;
    frame->runSetupSheet = [&](const QString&) { seen = first->pos(); return false; };
    EXPECT_TRUE(frame->OnFrameCommand(35307));
    const QRect f = frame->window()->frameGeometry();
    EXPECT_EQ(seen, QPoint(f.x() + (f.width() - first->width()) / 2, f.y() + f.height() - 100));
    EXPECT_EQ(second->pos(), QPoint(5, 5)) << "a hidden bar stays";
}

} // namespace
