// The tool tray: the panel that stands for its movie (items by group, hidden
// items, the active tool, clicks, drags and the layout it hands back, bad
// item lists) and the frame's rules for its calls (the status poll, item
// clicks with an Office document under the lesson, the layout handed back).
#include "frame/KpCommandNames.h"
#include "frame/tray/KpTray.h"
#include "frame/tray/KpTrayItems.h"
#include "frame/tray/KpTrayPanel.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "tests/support/TempRoot.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kp::frame::tray;

namespace {

const TrayPictures kPictures{QStringLiteral("/nowhere/Image/Interface/"), QStringLiteral("Neutrality")};

QString call(CKpTrayPanel& panel, const QString& function, const QString& argument) {
    return panel.CallFunction(TrayInvoke(function, argument));
}

struct TrayPanelTest : ::testing::Test {
    CKpTrayPanel panel;
    void SetUp() override {
        panel.resize(1280, 800);
        call(panel, QStringLiteral("AddItems"), defaultTrayXml(0, kPictures));
    }
};

TEST_F(TrayPanelTest, ShowsTheGroupsPlacedItemsAndHidesHiddenOnes) {
    // Placed items of the four bar groups are shown; -2 and the desktop group are not.
    EXPECT_GE(panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH")), 0);
    EXPECT_GE(panel.ShownItem(QStringLiteral("ID_TOOL_SPOTLIGHT")), 0);
    EXPECT_LT(panel.ShownItem(QStringLiteral("ID_KP_EDIT_REDO")), 0);
    const int select = panel.ShownItem(QStringLiteral("ID_ITEM_SELECT"));
    ASSERT_GE(select, 0);
    EXPECT_EQ(panel.items()[select].group, u"Common");
    // Items of a group lie left to right by their place.
    const QRect pen = panel.items()[panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"))].rect;
    EXPECT_LT(panel.items()[select].rect.x(), pen.x());
    // Every shown item lies on the screen, also on a narrow one.
    for (int width : {1280, 1024}) {
        panel.resize(width, 600);
        panel.show();
        for (const CKpTrayPanel::Item& item : panel.items())
            if (!item.rect.isEmpty()) EXPECT_TRUE(panel.rect().contains(item.rect)) << width << " " << item.id.toStdString();
    }
    call(panel, QStringLiteral("HideItem"), QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    EXPECT_LT(panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH")), 0);
    // The desktop model shows the desktop group only.
    call(panel, QStringLiteral("SetDeskTopModel"), QStringLiteral("1"));
    EXPECT_TRUE(panel.desktopModel());
    EXPECT_LT(panel.ShownItem(QStringLiteral("ID_TOOL_CURTAIN")), 0);
    const int desktopSelect = panel.ShownItem(QStringLiteral("ID_ITEM_SELECT"));
    ASSERT_GE(desktopSelect, 0);
    EXPECT_EQ(panel.items()[desktopSelect].group, u"Desktop");
}

TEST_F(TrayPanelTest, ClickSendsTheCommandNameAndDragSwapsPlaces) {
    QSignalSpy sent(&panel, &kp::flash::CKpMoviePanel::FsCommand);
    const QRect pen = panel.items()[panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"))].rect;
    QTest::mouseClick(&panel, Qt::LeftButton, {}, pen.center());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), u"onMenuItemClick");
    EXPECT_EQ(sent[0][1].toString(), u"ID_ITEM_STROKE_SMOOTH");
    // Between the items nothing is sent.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(sent.size(), 1);
    // Dragging the select tool onto the pen swaps their places in the layout handed back.
    const QRect select = panel.items()[panel.ShownItem(QStringLiteral("ID_ITEM_SELECT"))].rect;
    QTest::mousePress(&panel, Qt::LeftButton, {}, select.center());
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, pen.center());
    EXPECT_EQ(sent.size(), 1);
    const QString layout = call(panel, QStringLiteral("MainFlashTraySave"), QString());
    const qsizetype at = layout.indexOf(u"ID=\"ID_ITEM_SELECT\"");
    const qsizetype penAt = layout.indexOf(u"ID=\"ID_ITEM_STROKE_SMOOTH\"");
    ASSERT_GT(at, 0);
    EXPECT_LT(penAt, at);
    EXPECT_TRUE(layout.contains(u"Index=\"6\" ID=\"ID_ITEM_SELECT\""));
    EXPECT_TRUE(layout.startsWith(u"<Items StateGroup=\"ID_DOCPROCESS_MOUSE_MODE;"));
}

// Assistive technology (and an outside test) sees each shown item as a push
// button named by its caption at its place on the screen; pressing one sends
// its command as a click does, and a hidden item is no button.
TEST_F(TrayPanelTest, EveryShownItemIsANamedButtonThatPressesLikeAClick) {
    panel.show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    const int pen = panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    ASSERT_GE(pen, 0);
    QAccessibleInterface* found = nullptr;
    int buttons = 0;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        if (!child || child->role() != QAccessible::Button) continue;
        ++buttons;
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << "a nameless item";
        if (child->text(QAccessible::Description) == u"ID_ITEM_STROKE_SMOOTH") found = child;
    }
    EXPECT_EQ(buttons, panel.PaintedButtonCount());
    ASSERT_NE(found, nullptr) << "the pen is no button";
    EXPECT_EQ(found->text(QAccessible::Name), panel.items()[pen].caption);
    EXPECT_EQ(found->rect(), QRect(panel.mapToGlobal(panel.items()[pen].rect.topLeft()), panel.items()[pen].rect.size()));
    EXPECT_EQ(bar->childAt(found->rect().center().x(), found->rect().center().y()), found);
    QSignalSpy sent(&panel, &kp::flash::CKpMoviePanel::FsCommand);
    found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), u"onMenuItemClick");
    EXPECT_EQ(sent[0][1].toString(), u"ID_ITEM_STROKE_SMOOTH");
    call(panel, QStringLiteral("HideItem"), QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    EXPECT_EQ(panel.PaintedButtonCount(), buttons - 1);
    for (int i = 0; i < panel.PaintedButtonCount(); ++i) EXPECT_NE(panel.PaintedButtonDescription(i), u"ID_ITEM_STROKE_SMOOTH");
}

TEST_F(TrayPanelTest, MarksTheActiveToolAndKeepsCaptionsWithMarkup) {
    call(panel, QStringLiteral("SetItemStatus"), QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    EXPECT_EQ(panel.activeItem(), u"ID_ITEM_STROKE_SMOOTH");
    const QRect pen = panel.items()[panel.ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"))].rect;
    const QRect select = panel.items()[panel.ShownItem(QStringLiteral("ID_ITEM_SELECT"))].rect;
    const QImage shot = panel.grab().toImage();
    // The active item's tile is drawn in the highlight colour, the others not.
    EXPECT_EQ(shot.pixelColor(pen.topLeft() + QPoint(4, 4)), QColor(255, 190, 40));
    EXPECT_NE(shot.pixelColor(select.topLeft() + QPoint(4, 4)), QColor(255, 190, 40));
    // A caption with & < and quotes reaches the panel and comes back whole.
    call(panel, QStringLiteral("AddItems"),
         QStringLiteral("<Items StateGroup=\"\"><Item Group=\"Common\" Default=\"Common\" Index=\"0\" ID=\"ID_ITEM_SELECT\" "
                        "Caption=\"A &amp; B &lt;&quot;\" Icon=\"\"/></Items>"));
    ASSERT_EQ(panel.items().size(), 1);
    EXPECT_EQ(panel.items()[0].caption, u"A & B <\"");
    EXPECT_TRUE(call(panel, QStringLiteral("MainFlashTraySave"), QString()).contains(u"Caption=\"A &amp; B &lt;&quot;\""));
}

TEST_F(TrayPanelTest, BadItemListsLeaveTheTrayAsItWas) {
    const qsizetype before = panel.items().size();
    for (const QString& bad : {QStringLiteral("not xml <"), QStringLiteral("<Other/>"), QString()}) {
        call(panel, QStringLiteral("AddItems"), bad);
        EXPECT_EQ(panel.items().size(), before) << bad.toStdString();
    }
    // Unknown names, an index that is no number, a huge list: read without harm, the list bounded.
    QString many = QStringLiteral("<Items StateGroup=\"\">");
    many += QStringLiteral("<Item Group=\"Common\" Default=\"Common\" Index=\"x\" ID=\"ID_NOT_A_COMMAND\" Caption=\"\" Icon=\"/missing.png\"/>");
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("<Item Group=\"Tool\" Default=\"Tool\" Index=\"%1\" ID=\"N%2\" Caption=\"c\" Icon=\"\"/>").arg(i % 10).arg(i);
    many += u"</Items>";
    call(panel, QStringLiteral("UpdateItems"), many);
    EXPECT_EQ(panel.items().size(), CKpTrayPanel::kMaxItems);
    EXPECT_EQ(panel.items()[0].index, -2);
    EXPECT_LT(panel.ShownItem(QStringLiteral("ID_NOT_A_COMMAND")), 0);
}

// ------------------------------------------------------------------ the frame's rules

struct FakeOffice : IKpOfficeDocOperating {
    LONG mouse = 0;
    QList<LONG> put;
    ULONG refs = 1;
    HRESULT QueryInterface(const IID&, void** out) override { *out = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT ShowPptPrevious() override { return S_OK; }
    HRESULT ShowPptNext() override { return S_OK; }
    HRESULT PptEnd(LONG) override { return S_OK; }
    HRESULT DocEmbed() override { return S_OK; }
    HRESULT PutMouseMode(LONG m) override { put.append(m); mouse = m; return S_OK; }
    HRESULT OfficeToolbarShow(int32_t*, LONG*) override { return S_OK; }
    HRESULT GetMouseMode(LONG* m) override { *m = mouse; return S_OK; }
};

struct FakeFrame : TrayFrameAccess {
    QString slide = QStringLiteral("Normal");
    FakeOffice office;
    bool withOffice = false, withLesson = true;
    uint32_t module = 1, branch = 0;
    QList<int32_t> posted;
    QStringList devices;
    QString file;
    QString activeSlideType() override { return withLesson ? slide : QString(); }
    kp::ComPtr<IKpOfficeDocOperating> officeDocument() override { return withOffice ? kp::ComPtr<IKpOfficeDocOperating>(&office) : nullptr; }
    bool penTool(uint32_t& m, uint32_t& b) override {
        if (!withLesson) return false;
        m = module;
        b = branch;
        return true;
    }
    void postCommand(int32_t id) override { posted.append(id); }
    void sendDeviceCommand(int32_t code, intptr_t value) override { devices.append(QStringLiteral("%1=%2").arg(code).arg(value)); }
    QString trayFile() override { return file; }
};

struct TrayRulesTest : ::testing::Test {
    FakeFrame frame;
    KpTrayRules rules{frame};
    QStringList calls;
    void SetUp() override {
        rules.invoke = [this](const QString& f, const QString& a) { calls.append(f + u'(' + a + u')'); };
    }
};

TEST_F(TrayRulesTest, StatusPollSendsChangesOnly) {
    EXPECT_EQ(OnTrayCallback(kTrayStatusPoll, nullptr, &rules), 1);
    EXPECT_EQ(calls, QStringList({u"SetItemStatus(ID_ITEM_STROKE_SMOOTH)"_qs, u"AddSlide(Normal)"_qs}));
    calls.clear();
    rules.StatusPoll();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u' ').toStdString();
    // A transparent slide and the select tool.
    frame.slide = QStringLiteral("Transparent");
    frame.module = 6;
    rules.StatusPoll();
    EXPECT_EQ(calls, QStringList({u"SetItemStatus(ID_ITEM_SELECT)"_qs, u"AddSlide(Transparent)"_qs}));
    // The Office document in mouse mode on the transparent slide: the pen rests.
    calls.clear();
    frame.withOffice = true;
    frame.office.mouse = 1;
    rules.StatusPoll();
    EXPECT_EQ(calls, QStringList({u"SetMouseStatus(1)"_qs, u"SetItemStatus()"_qs, u"AddSlide()"_qs}));
    EXPECT_TRUE(rules.lastItemStatus().isEmpty());
    // Without a tray nothing is sent.
    calls.clear();
    rules.invoke = nullptr;
    rules.StatusPoll();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TrayRulesTest, ClicksPostTheCommandAndSwitchTheOfficeMouse) {
    const std::wstring pen = L"ID_ITEM_STROKE_SMOOTH";
    EXPECT_EQ(OnTrayCallback(kTrayItemClick, pen.c_str(), &rules), 1);
    EXPECT_EQ(OnTrayCallback(kTrayItemClick, pen.c_str(), nullptr), 0);
    ASSERT_EQ(frame.posted.size(), 1);
    EXPECT_EQ(frame.posted[0], kp::frame::GetCommandIdByName(QStringLiteral("ID_ITEM_STROKE_SMOOTH")));
    EXPECT_TRUE(frame.devices.isEmpty());
    // The desktop return makes the next poll send the item status again.
    rules.StatusPoll();
    ASSERT_FALSE(rules.lastItemStatus().isEmpty());
    rules.ItemClick(QStringLiteral("ID_UISTATE_DESKTOP_RETURN"));
    EXPECT_EQ(frame.posted.last(), kDesktopReturn);
    EXPECT_TRUE(rules.lastItemStatus().isEmpty());
    // With an Office document: the mouse mode item turns 248 and 249 on.
    frame.withOffice = true;
    rules.ItemClick(QStringLiteral("ID_FLASH_TRAY_MOUSEMODE"));
    EXPECT_EQ(frame.posted.last(), kTrayMouseMode);
    EXPECT_EQ(frame.office.put, QList<LONG>({1}));
    EXPECT_EQ(frame.devices, QStringList({u"248=1"_qs, u"249=1"_qs}));
    // Any other item on a transparent slide puts the pen back and 248 off.
    frame.slide = QStringLiteral("Transparent_PPT");
    frame.devices.clear();
    rules.ItemClick(QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    EXPECT_EQ(frame.office.put, QList<LONG>({1, 0}));
    EXPECT_EQ(frame.devices, QStringList({u"248=0"_qs}));
    // An unknown name posts nothing.
    const qsizetype count = frame.posted.size();
    rules.ItemClick(QStringLiteral("ID_NO_SUCH"));
    EXPECT_EQ(frame.posted.size(), count);
}

TEST_F(TrayRulesTest, LayoutHandedBackIsStoredOnlyWhenItIsAnItemsDocument) {
    kptest::TempRoot root;
    frame.file = root.file(QStringLiteral("Tray.xml"));
    QString text = defaultTrayXml(0, kPictures);
    ASSERT_TRUE(UpdateTrayItemsFile(frame.file, text, kPictures));
    auto bytes = [&] {
        QFile f(frame.file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    for (const QString& bad : {QString(), QStringLiteral("not xml"), QStringLiteral("<Other/>")}) {
        frame.posted.clear();
        const std::wstring wide = bad.toStdWString();
        EXPECT_EQ(OnTrayCallback(kTraySlideShowOver, wide.c_str(), &rules), 1);
        EXPECT_EQ(frame.posted, QList<int32_t>({kSlideShowOver}));
        EXPECT_EQ(bytes(), before);
    }
    rules.SlideShowOver(QStringLiteral("<Items StateGroup=\"\"><Item Group=\"Tool\" Default=\"Tool\" Index=\"0\" ID=\"ID_TOOL_CURTAIN\" Caption=\"\" Icon=\"\"/></Items>"));
    EXPECT_TRUE(bytes().contains("ID_TOOL_CURTAIN"));
    EXPECT_FALSE(bytes().contains("ID_ITEM_SELECT"));
}

} // namespace
