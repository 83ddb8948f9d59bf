// The tool tray's items file: the default Tray.xml (the tool commands, the
// five groups in order with their places, the product modes with four
// subjects, the recording item with a place of 9), one item line, the
// refresh that keeps an unknown item's texts, captions with "&", "<" and
// quotes kept whole, and the layouts the tray hands back that are refused.
#include "frame/KpCommandNames.h"
#include "frame/tray/KpTrayItems.h"
#include "platform/xml/KpXml.h"
#include "tests/frame/FrameTestKit.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kp::frame::tray;

namespace {

struct Item {
    QString group, id, defaultGroup, caption, icon;
    int index = -99;
};

QList<Item> itemsOf(const kp::xml::Document& doc) {
    QList<Item> items;
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("Item")))
        items.append({e.attributeOr(QStringLiteral("Group"), {}), e.attributeOr(QStringLiteral("ID"), {}),
                      e.attributeOr(QStringLiteral("Default"), {}), e.attributeOr(QStringLiteral("Caption"), {}),
                      e.attributeOr(QStringLiteral("Icon"), {}), e.attributeOr(QStringLiteral("Index"), {}).toInt()});
    return items;
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const TrayPictures kPictures{QStringLiteral("/program/Image/Interface/"), QStringLiteral("Neutrality")};

} // namespace

TEST(TrayItems, TheDefaultFileHoldsTheToolCommandsAndFiveGroupsInOrder) {
    kp::xml::Result parsed;
    const kp::xml::Document doc = kp::xml::Document::fromXml(defaultTrayXml(0, kPictures), &parsed);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(doc.documentElement().tagName(), u"Items");
    const QString states = doc.documentElement().attributeOr(QStringLiteral("StateGroup"), {});
    EXPECT_TRUE(states.endsWith(u';'));
    const QStringList names = states.split(u';', Qt::SkipEmptyParts);
    EXPECT_EQ(names, defaultStateGroup());
    EXPECT_GE(names.size(), 26);
    EXPECT_EQ(names.value(1), u"ID_SYSTEM_MOUSE_MODE");
    EXPECT_TRUE(names.contains(u"ID_KP_ITEM_PASTE"_qs)) << "the table's spelling";

    const QList<Item> items = itemsOf(doc);
    QStringList order;
    for (const Item& i : items) {
        EXPECT_EQ(i.defaultGroup, i.group) << i.id.toStdString();
        EXPECT_EQ(i.icon, kPictures.pathOf(i.id)) << i.id.toStdString();
        EXPECT_GE(i.index, -2);
        EXPECT_LE(i.index, 9);
        if (order.isEmpty() || order.last() != i.group) order << i.group;
    }
    EXPECT_EQ(order, (QStringList{u"Common"_qs, u"Slide"_qs, u"Tool"_qs, u"Subject"_qs, u"Desktop"_qs}));
    const auto find = [&](const QString& group, const QString& id) {
        for (const Item& i : items)
            if (i.group == group && i.id == id) return i;
        return Item{};
    };
    const struct { const char* group; const char* id; int index; } places[] = {
        {"Common", "ID_ITEM_SELECT", 0}, {"Common", "ID_KP_EDIT_UNDO", 2}, {"Common", "IDR_PAINT_TOOLS", 9},
        {"Common", "ID_KP_EDIT_REDO", -2}, {"Common", "ID_KP_ITEM_EDIT_CUT", -2}, {"Common", "ID_KP_ITEM_EDIT_COPY", -2},
        {"Common", "ID_KP_ITEM_EDIT_PASTE", -2}, {"Common", "ID_KP_ITEM_EDIT_DELETE", -2}, {"Common", "ID_KP_ITEM_CLONE", -2},
        {"Slide", "ID_SLIDE_NEW_TRANSPARENT", 2}, {"Slide", "ID_KP_FILE_SAVEAS", -2}, {"Tool", "ID_TOOL_HANDWRITINGRECO", 9},
        {"Tool", "IDR_KP_OWNFILERECORD", -2}, {"Subject", "IDR_SUBJECT_MUSIC_TOOLBAR", 7}, {"Desktop", "ID_ITEM_VISUALIZER", 8},
        {"Desktop", "IDR_KP_OWNFILERECORD", 9},
    };
    for (const auto& p : places)
        EXPECT_EQ(find(QString::fromLatin1(p.group), QString::fromLatin1(p.id)).index, p.index) << p.group << " " << p.id;
    // The recording item of the desktop group has no caption without a plug-in's proxy.
    EXPECT_TRUE(items.last().caption.isEmpty());
    EXPECT_EQ(items.last().id, u"IDR_KP_OWNFILERECORD");
}

TEST(TrayItems, FourSubjectsInTheProductModesTwelveToFifteen) {
    for (int mode : {0, 8, 11, 12, 13, 14, 15, 16}) {
        QStringList subjects;
        for (const TrayItem& i : defaultTrayItems(mode))
            if (i.group == u"Subject") {
                EXPECT_EQ(i.index, subjects.size()) << mode;
                subjects << i.id;
            }
        if (mode >= 12 && mode <= 15)
            EXPECT_EQ(subjects, (QStringList{u"IDR_SUBJECT_MATH_TOOLBAR"_qs, u"IDR_SUBJECT_ENGLISH_TOOLBAR"_qs,
                                             u"IDR_SUBJECT_PHYS_TOOLBAR"_qs, u"IDR_SUBJECT_CHEM_TOOLBAR"_qs}))
                << mode;
        else
            EXPECT_EQ(subjects.size(), 8) << mode;
    }
}

// One item line: an index above 9 is -2, an unknown command gives nothing,
// and a caption with "&", "<" and quotes comes back whole.
TEST(TrayItems, AnItemLineKeepsItsCaptionWhole) {
    kptest::TempRoot root;
    const QString path = root.path() + QStringLiteral("/Commands.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Commands><Command id=\"35516\" name=\"ID_KP_EDIT_UNDO\" string=\"Undo&#10;Undo&#10;Tom &amp; Jerry &lt;say&gt; &quot;hi&quot;\"/>"
            "<Command id=\"37371\" name=\"ID_ITEM_SELECT\" string=\"Select\"/></Commands>");
    f.close();
    kp::frame::CommandNameTable& table = kp::frame::GetCommandNameTable();
    kptest::ShippedCommandsBack restore;
    table.clear();
    ASSERT_EQ(table.load(path), 2);
    const QString line = FormatTrayItem(QStringLiteral("ID_KP_EDIT_UNDO"), QStringLiteral("Common"), 10, kPictures);
    kp::xml::Result parsed;
    const kp::xml::Document doc = kp::xml::Document::fromXml(QStringLiteral("<Items>") + line + QStringLiteral("</Items>"), &parsed);
    ASSERT_TRUE(parsed.ok()) << line.toStdString();
    const QList<Item> items = itemsOf(doc);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].caption, u"Tom & Jerry <say> \"hi\"");
    EXPECT_EQ(items[0].index, -2);
    EXPECT_TRUE(line.startsWith(u"<Item Group=\"Common\" Default=\"Common\" Index=\"-2\" ID=\"ID_KP_EDIT_UNDO\" Caption=")) << line.toStdString();
    EXPECT_EQ(itemsOf(kp::xml::Document::fromXml(QStringLiteral("<Items>") +
                                                  FormatTrayItem(QStringLiteral("ID_ITEM_SELECT"), QStringLiteral("Tool"), 9, kPictures) +
                                                  QStringLiteral("</Items>")))
                  .value(0)
                  .caption,
              u"Select");
    EXPECT_TRUE(FormatTrayItem(QStringLiteral("ID_NOT_A_COMMAND"), QStringLiteral("Common"), 1, kPictures).isEmpty());
    EXPECT_TRUE(FormatTrayProxyItem(QStringLiteral("ID_NOT_A_COMMAND"), QStringLiteral("Desktop"), {}, {}, kPictures).isEmpty());
}

// The refresh rewrites the known items' captions and pictures and keeps an
// unknown item's; layouts that are not an items document change nothing.
TEST(TrayItems, TheRefreshAndTheLayoutsTheTrayHandsBack) {
    kptest::TempRoot root;
    const QString path = root.path() + QStringLiteral("/Tray.xml");
    QString text;
    EXPECT_FALSE(UpdateTrayItemsFile(path, text, kPictures)) << "no file yet";
    text = QStringLiteral("<Items StateGroup=\"ID_ITEM_SELECT;\">"
                          "<Item Group=\"Common\" Default=\"Common\" Index=\"0\" ID=\"ID_ITEM_SELECT\" Caption=\"old\" Icon=\"old.png\"/>"
                          "<Item Group=\"Tool\" Default=\"Tool\" Index=\"x\" ID=\"ID_SOMEONES_TOOL\" Caption=\"Theirs &amp; ours\" Icon=\"/their/pic.png\"/>"
                          "</Items>");
    ASSERT_TRUE(UpdateTrayItemsFile(path, text, kPictures));
    const TrayPictures other{QStringLiteral("/other/"), QStringLiteral("Blue")};
    text.clear();
    ASSERT_TRUE(UpdateTrayItemsFile(path, text, other));
    const QList<Item> items = itemsOf(kp::xml::Document::fromXml(text));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].icon, u"/other/Blue/32_32/ID_ITEM_SELECT.png");
    EXPECT_NE(items[0].caption, u"old");
    EXPECT_EQ(items[1].caption, u"Theirs & ours");
    EXPECT_EQ(items[1].icon, u"/their/pic.png");
    EXPECT_EQ(itemsOf(kp::xml::Document::fromFile(path))[1].caption, u"Theirs & ours") << "saved";

    const QByteArray kept = read(path);
    for (const char* bad : {"not XML at all", "<Items><Item", "<Other><Item ID=\"ID_ITEM_SELECT\"/></Other>"}) {
        QString layout = QString::fromLatin1(bad);
        EXPECT_FALSE(UpdateTrayItemsFile(path, layout, kPictures)) << bad;
        EXPECT_EQ(read(path), kept) << bad;
    }
    // Ten thousand items are stored and refreshed as any other layout.
    QString many = QStringLiteral("<Items StateGroup=\"\">");
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("<Item Group=\"Tool\" Default=\"Tool\" Index=\"%1\" ID=\"%2\" Caption=\"c\" Icon=\"i\"/>")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("ID_ITEM_SELECT") : QStringLiteral("ID_UNKNOWN_%1").arg(i));
    many += QStringLiteral("</Items>");
    ASSERT_TRUE(UpdateTrayItemsFile(path, many, kPictures));
    QString back;
    ASSERT_TRUE(UpdateTrayItemsFile(path, back, kPictures));
    EXPECT_EQ(itemsOf(kp::xml::Document::fromXml(back)).size(), 10000);
}

TEST(TrayItems, TheActiveToolsTrayItem) {
    const struct { uint32_t module, branch; const char* item; } rows[] = {
        {1, 0, "ID_ITEM_STROKE_SMOOTH"}, {2, 5, "ID_ITEM_STROKE_BRUSH"}, {13, 0, "ID_ITEM_STROKE_BRUSH"},
        {3, 0, "ID_ITEM_STROKE_LASER"}, {4, 0, "ID_ITEM_STROKE_PAI"}, {5, 0, "ID_ITEM_STROKE_FLUORESCENT"},
        {6, 0, "ID_ITEM_SELECT"}, {7, 0, "IDR_ERASE_TOOLS"}, {9, 0, "ID_ITEM_TEXT_KEYBOARD"}, {9, 1, "ID_TOOL_HANDWRITINGRECO"},
        {9, 2, ""}, {15, 0, "ID_ITEM_GEOMETRY_FREEHAND"}, {16, 1, "ID_SLIDE_TRANSFORMER_ROVE"},
        {16, 2, "ID_SLIDE_TRANSFORMER_ZOOMOUT"}, {16, 3, "ID_SLIDE_TRANSFORMER_ZOOMIN"}, {16, 0, ""},
        {24, 0, "ID_ITEM_GEOMETRY_GESTURE"}, {25, 0, "ID_ITEM_STROKE_TEXTURE"}, {30, 0, "IDR_PAINT_TOOLS"}, {14, 0, ""}, {0, 0, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(trayItemOfTool(r.module, r.branch), QString::fromLatin1(r.item)) << r.module << "/" << r.branch;
}
