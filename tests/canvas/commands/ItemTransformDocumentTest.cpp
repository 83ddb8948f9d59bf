// Transform commands on the real document model: a group in the range is
// turned once as a whole (its members move with it, never one by one).
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandItemsTransform.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpItemProperties.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

namespace {

float angleOf(IKpPrimitiveItem* item) {
    float angle = 0;
    kp::query<IKpItemProperties>(item)->get_RotateAngle(&angle);
    return angle;
}

} // namespace

TEST(ItemTransformDocument, AGroupInTheRangeIsTurnedOnce) {
    DocumentFixture f;
    kp::ComPtr<IKpCommand> made;
    f.presentation->CreateCommandByName(QStringLiteral("Slide_Create"), made.put());
    static_cast<CKpCommandSlideCreate*>(made.get())->Init(0, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, {});
    f.ip()->AddCommand(made.get());
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(0, 0), b = f.addProbe(30, 0), loose = f.addProbe(100, 100);
    kp::ComPtr<IKpPrimitiveItemRange> members;
    f.ip()->GetCommandItemRange(members.put());
    for (auto* item : {a.get(), b.get()}) members->AddPrimitiveItem(VARIANT_TRUE, item);
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
    kp::ComPtr<IKpCommand> grouping;
    f.presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), grouping.put());
    static_cast<CKpCommandItemRangeGroup*>(grouping.get())->SetParameters(members.get(), group.get());
    f.ip()->AddCommand(grouping.get());

    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    for (auto* item : {group.get(), loose.get()}) range->AddPrimitiveItem(VARIANT_TRUE, item);
    KpCommandArguments arguments{.objects = {range.get()}, .values = {0.5, QPointF(50, 50)}};
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Item_Rotate"), arguments), S_OK);

    IKpCommand* last = f.presentation->commandBuffer()->Local().UndoList().Items().back();
    auto* rotate = static_cast<CKpCommandItemsRotate*>(last);
    using kptest::netIdOf;
    const uint64_t slideId = f.slides()->activeSlide()->netId();
    EXPECT_EQ(rotate->m_ids, (KpNetIDList{slideId, netIdOf(group.get()), netIdOf(loose.get())}));
    EXPECT_EQ(rotate->m_wholeNetIds, (KpNetIDList{slideId, netIdOf(group.get()), netIdOf(a.get()), netIdOf(b.get()),
                                                  netIdOf(loose.get())}));
    for (auto* item : {a.get(), b.get(), loose.get()}) EXPECT_NEAR(angleOf(item), 0.5, 1e-5);
    LONG need = 0;
    rotate->IsNeedItemCommands(netIdOf(b.get()), &need);
    EXPECT_EQ(need, 1) << "a member is named through WholeNetIDs";

    f.ip()->UndoCommand();
    for (auto* item : {a.get(), b.get(), loose.get()}) EXPECT_NEAR(angleOf(item), 0, 1e-5);
}
