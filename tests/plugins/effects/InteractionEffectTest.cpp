// An item effect from the click to its end on a real lesson: the router
// plays the click, the player pictures the target, takes it off the slide
// and sends the command to the "Main.swf" workspace panel of an effect host
// window, the panel plays the picture on the suite clock and reports the
// end, and the report brings the target back and goes on with the chain.
#include "tests/plugins/effects/LessonKit.h"

#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "plugins/effects/host/KpWorkspacePanel.h"
#include "platform/win/KpClock.h"
#include "support/KpMovieFiles.h"
#include "support/KpTestApp.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using kp::glamorel::CKpEffectHostWindow;
using kp::glamorel::CKpWorkspacePanel;

namespace {

// The router with a picture routine: the targets' box drawn into a PNG (the
// router's own routine comes with the workspace).
class PicturingRouter : public CKpEduEventRouter {
public:
    PicturingRouter(IKpApplication* application, QString folder)
        : CKpEduEventRouter(application), m_application(application), m_folder(std::move(folder)) {}
    int MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& ids, uint64_t stamp) override {
        QRectF box;
        for (const uint64_t id : ids) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (KpEduHelper::FindActiveSlideItem(m_application, id, item) < 0 || !item) return 1;
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            box = box.united(QRectF(x, y, w, h));
        }
        if (box.isEmpty()) return 1;
        QImage picture(box.size().toSize(), QImage::Format_ARGB32);
        picture.fill(Qt::red);
        path = m_folder + "/" + QString::number(qint64(stamp)) + ".png";
        if (!picture.save(path, "PNG")) return 1;
        rect = {float(box.x()), float(box.y()), float(box.width()), float(box.height())};
        ++pictures;
        return 0;
    }
    int pictures = 0;

private:
    IKpApplication* m_application;
    QString m_folder;
};

} // namespace

TEST(InteractionEffect, TheWorkspacePlaysTheEffectAndItsEndGoesOnWithTheChain) {
    kptest::ensureWidgetApp();
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    QTemporaryDir dir;
    Lesson l;
    kp::ComPtr<IKpPrimitiveItem> t = l.doc->addProbe(10, 10), a = l.doc->addProbe(60, 10), b = l.doc->addProbe(110, 10);
    const uint64_t it = Lesson::netId(t.get()), ia = Lesson::netId(a.get()), ib = Lesson::netId(b.get());
    KpInteractiveAction fade = makeAction("ANIMATION_FADE_IN", {ia}, 31);
    fade.speed = 1.0f;
    KpInteractiveAction hide = makeAction("ACTION_HIDE", {ib}, 32);
    hide.activeMode = "after";
    Lesson::setTag(l.active(), WriteInteractiveXml({makeTrigger({it}, {fade, hide}, 30)}));

    PicturingRouter router(l.app.get(), dir.path());
    router.SetMode("modeMultiSubjects");
    CKpEffectHostWindow host;
    ASSERT_EQ(host.LoadMovie(kptest::writeMovieFile(dir, "Main.swf"), 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    ASSERT_NE(panel, nullptr);
    panel->setGeometry(0, 0, 400, 300);
    router.AttachWorkspace(&host);

    router.presenting = true;
    router.OnInitCurrentSlideInteractive();
    EXPECT_EQ(l.shown(), QList<uint64_t>({it, ib})) << "the entrance's target waits off the slide";
    router.OnItemClick(t.get(), nullptr);
    EXPECT_EQ(router.pictures, 2) << "one when the slide starts, one for the effect";
    EXPECT_EQ(l.shown(), QList<uint64_t>({it, ib})) << "off the slide while the workspace plays it";
    ASSERT_TRUE(panel->playing()) << "the panel took the command";
    EXPECT_FALSE(GetInteractiveStore().records[0].actions[1].executeState) << "the hide waits for the effect's end";

    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0) / 2);
    panel->Step();
    EXPECT_TRUE(panel->playing());
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0));
    panel->Step();
    EXPECT_FALSE(panel->playing());
    // The end report ("31;<slide>") put the target back and ran the hide.
    EXPECT_EQ(l.shown(), QList<uint64_t>({it, ia}));
    EXPECT_TRUE(GetInteractiveStore().records[0].actions[1].executeState);
    router.AttachWorkspace(nullptr);
}
