// The interaction text: its exact written form, what reading takes from
// incomplete and hostile texts, lookups and resetting.
#include "plugins/effects/education/KpInteractiveStore.h"

#include <gtest/gtest.h>

namespace {

KpInteractiveAction action(const QString& kind, QList<uint64_t> targets, uint64_t uuid) {
    KpInteractiveAction a;
    a.activeMode = "click";
    a.interactiveType = kind;
    a.targetIds = targets;
    a.uuid = uuid;
    return a;
}

QList<KpInteractiveItem> read(const QString& text, int* result = nullptr) {
    QList<KpInteractiveItem> list;
    const int r = ReadInteractiveXml(text, list);
    if (result) *result = r;
    return list;
}

} // namespace

TEST(InteractiveRecord, WritesTheExactForm) {
    KpInteractiveItem item;
    item.triggerIds = {11, 12};
    item.uuid = 900;
    KpInteractiveAction first = action("ANIMATION_FADE_IN", {21}, 901);
    first.speed = 1.5f;
    first.executeState = true;
    KpInteractiveAction second = action("ACTION_GOTOSLIDE", {}, 902);
    second.reservation = "5";
    second.scale = 0.0f;
    item.actions = {first, second};
    KpInteractiveItem looping;
    looping.loop = true;
    EXPECT_EQ(WriteInteractiveXml({item, looping}),
              "<interactive><activeItem value=\"11;12\" loopState=\"0\" uuid=\"900\">"
              "<targetItem value=\"21\" uuid=\"901\"><activeMode value=\"click\"/>"
              "<interactiveType value=\"ANIMATION_FADE_IN\"/><reservation value=\"\"/>"
              "<executeState value=\"-1\"/><speed value=\"1.500000\"/><scale value=\"\"/></targetItem>"
              "<targetItem value=\"\" uuid=\"902\"><activeMode value=\"click\"/>"
              "<interactiveType value=\"ACTION_GOTOSLIDE\"/><reservation value=\"5\"/>"
              "<executeState value=\"0\"/><speed value=\"\"/><scale value=\"\"/></targetItem></activeItem>"
              "<activeItem value=\"\" loopState=\"-1\" uuid=\"0\"></activeItem></interactive>");
    EXPECT_EQ(WriteInteractiveXml({}), kEmptyInteractiveText);
    // And back: every field but the run-time ones.
    EXPECT_EQ(read(WriteInteractiveXml({item, looping})), QList<KpInteractiveItem>({item, looping}));
}

TEST(InteractiveRecord, TextsWithMarkupCharactersSurvive) {
    KpInteractiveItem item;
    KpInteractiveAction a = action("ACTION_OPENWEB", {}, 1);
    a.reservation = "http://school.example/a?b=1&c=\"2\"<x>\nline\ttab";
    a.activeMode = "cl&ck";
    item.actions = {a};
    const QString text = WriteInteractiveXml({item});
    EXPECT_TRUE(text.contains("&amp;c=&quot;2&quot;&lt;x>")) << text.toStdString();
    const QList<KpInteractiveItem> back = read(text);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].actions[0].reservation, a.reservation);
    EXPECT_EQ(back[0].actions[0].activeMode, a.activeMode);
    EXPECT_EQ(WriteInteractiveXml(back), text);
}

TEST(InteractiveRecord, ReadsWhatIsThereAndInitialValuesForTheRest) {
    const struct {
        const char* text;
        QList<uint64_t> triggers;
        QList<uint64_t> targets;
        bool executed;
        float speed;
        QString kind;
    } cases[] = {
        {"<interactive><a value=\";5;;6;\"><t value=\"7\"><m value=\"click\"/><k value=\"ACTION_SHOW\"/>"
         "<r value=\"\"/><e value=\"-1\"/><s value=\"2.5\"/><c value=\"\"/></t></a></interactive>",
         {5, 6}, {7}, true, 2.5f, "ACTION_SHOW"},
        // Three children: the rest stays pending, speed 0.
        {"<interactive><a><t><m/><k value=\"ACTION_HIDE\"/><r/></t></a></interactive>", {}, {}, false, 0.0f, "ACTION_HIDE"},
        {"<interactive><a><t><m/><k/><r/><e value=\"1\"/></t></a></interactive>", {}, {}, true, 0.0f, ""},
        {"<interactive><a><t><m/><k/><r/><e value=\"0\"/><s/></t></a></interactive>", {}, {}, false, 0.0f, ""},
        // Twelve children: the first six count.
        {"<interactive><a><t><x/><x value=\"K\"/><x/><x value=\"0\"/><x value=\"3\"/><x/>"
         "<x value=\"9\"/><x value=\"9\"/><x value=\"9\"/><x/><x/><x/></t></a></interactive>",
         {}, {}, false, 3.0f, "K"},
        // NetIDs of 2^63 and more keep all their bits; 30 digits clamp; other text is 0.
        {"<interactive><a value=\"9223372036854775808;18446744073709551615;123456789012345678901234567890;x\">"
         "<t/></a></interactive>",
         {9223372036854775808ull, 18446744073709551615ull, 18446744073709551615ull, 0}, {}, false, 0.0f, ""},
    };
    for (const auto& c : cases) {
        int r = 1;
        const QList<KpInteractiveItem> list = read(QString::fromUtf8(c.text), &r);
        ASSERT_EQ(r, 0) << c.text;
        ASSERT_EQ(list.size(), 1) << c.text;
        EXPECT_EQ(list[0].triggerIds, c.triggers) << c.text;
        ASSERT_EQ(list[0].actions.size(), 1) << c.text;
        EXPECT_EQ(list[0].actions[0].targetIds, c.targets) << c.text;
        EXPECT_EQ(list[0].actions[0].executeState, c.executed) << c.text;
        EXPECT_EQ(list[0].actions[0].speed, c.speed) << c.text;
        EXPECT_EQ(list[0].actions[0].interactiveType, c.kind) << c.text;
    }
    // Large ids keep their bits and are written signed, as every NetID.
    EXPECT_TRUE(WriteInteractiveXml(read("<i><a value=\"9223372036854775808\"/></i>"))
                    .contains("value=\"-9223372036854775808\""));
}

TEST(InteractiveRecord, TextsThatAreNotXmlAppendNothing) {
    QList<KpInteractiveItem> list = read("<interactive><activeItem/></interactive>");
    ASSERT_EQ(list.size(), 1);
    for (const char* text : {"", "<interactive>", "interactive", "<a><b></a>", "<interactive></interactive><x/>"})
        EXPECT_EQ(ReadInteractiveXml(QString::fromUtf8(text), list), -1) << text;
    EXPECT_EQ(list.size(), 1);
    // A leading blank is still an interaction text, one without items.
    int r = 1;
    EXPECT_TRUE(read(" <interactive></interactive>", &r).isEmpty());
    EXPECT_EQ(r, 0);
    // 100 000 empty list parts are nothing.
    QString many = "<interactive><activeItem value=\"" + QString(100000, ';') + "4\"/></interactive>";
    list = read(many);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].triggerIds, QList<uint64_t>({4}));
}

TEST(InteractiveRecord, FindActionByUuidTakesTheFirstInOrder) {
    KpInteractiveItem one, two;
    one.actions = {action("ACTION_SHOW", {1}, 5), action("ACTION_HIDE", {2}, 7)};
    two.actions = {action("ANIMATION_ZOOM", {3}, 7)};
    KpInteractiveAction found;
    EXPECT_EQ(FindActionByUuid({one, two}, 7, found), 0);
    EXPECT_EQ(found.interactiveType, "ACTION_HIDE");
    KpInteractiveAction untouched = action("UNCHANGED", {9}, 99);
    EXPECT_EQ(FindActionByUuid({one, two}, 8, untouched), 1);
    EXPECT_EQ(untouched, action("UNCHANGED", {9}, 99));
    CKpInteractiveStore store;
    store.records = {two, one};
    ASSERT_NE(store.GetActionByUuid(7), nullptr);
    EXPECT_EQ(store.GetActionByUuid(7)->interactiveType, "ANIMATION_ZOOM");
    EXPECT_EQ(store.GetActionByUuid(6), nullptr);
}

TEST(InteractiveRecord, EntranceKindsAreThoseEndingInInAndShow) {
    for (const char* kind : {"ANIMATION_FADE_IN", "ANIMATION_WIPE_IN", "ACTION_SHOW", "XIN"})
        EXPECT_TRUE(IsEntranceKind(kind)) << kind;
    for (const char* kind : {"ANIMATION_FADE_OUT", "ANIMATION_ZOOM", "ACTION_HIDE", "ACTION_GOTOSLIDE", "ANIMATION_FADE_in", ""})
        EXPECT_FALSE(IsEntranceKind(kind)) << kind;
}
