// Every command of the shipped command file shows a picture of the installed
// icon theme that fits it: no button of the frame's bars is a letter tile or
// one of the theme's alarm pictures (a red cross or stop sign on a pen or an
// eraser reads as an error to a teacher).
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpMFCMainFrame.h"
#include "platform/ui/KpUiWidgets.h"
#include "tests/frame/window/FrameWindowTestKit.h"

#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

// The theme's pictures for errors, warnings and refusals.
const QSet<QString>& alarmPictures() {
    static const QSet<QString> names = {"edit-delete",   "process-stop",     "dialog-error",   "dialog-warning",
                                        "emblem-important", "emblem-unreadable", "computer-fail", "action-unavailable",
                                        "software-update-urgent", "network-error", "printer-error", "call-stop"};
    return names;
}

QList<int32_t> shippedCommandIds() {
    QFile f(commandDataFile());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<int32_t> ids;
    static const QRegularExpression re(QStringLiteral("<Command id=\"(\\d+)\""));
    for (auto it = re.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) ids << it.next().captured(1).toInt();
    return ids;
}

bool themeInstalled() {
    kptest::frameWindowApp();
    kp::ui::ensureIconTheme();
    return QIcon::hasThemeIcon(QStringLiteral("document-new"));
}

} // namespace

TEST(CommandIcons, EveryCommandNamesAPictureOfTheInstalledTheme) {
    if (!themeInstalled()) GTEST_SKIP() << "no freedesktop icon theme installed";
    const QList<int32_t> ids = shippedCommandIds();
    ASSERT_GT(ids.size(), 250);
    const CommandNameTable& table = GetCommandNameTable();
    for (int32_t id : ids) {
        const QString icon = table.iconName(id);
        EXPECT_FALSE(icon.isEmpty()) << id << " has no picture";
        if (icon.isEmpty()) continue;
        EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << id << " names " << icon.toStdString() << ", which the theme lacks";
        EXPECT_FALSE(QIcon::fromTheme(icon).pixmap(24, 24).isNull()) << id;
    }
}

TEST(CommandIcons, TheBarsShowNoAlarmPicturesAndLeaveNoButtonOut) {
    kptest::frameWindowApp();
    const CommandNameTable& table = GetCommandNameTable();
    QList<int32_t> shown;
    for (const ToolBarResource& bar : standardToolBars()) shown << bar.commands;
    for (const MenuResource& menu : standardMenus()) shown << menu.id;
    for (int32_t id : shown) {
        if (id == 0) continue;
        QString text, tip;
        EXPECT_TRUE(LoadCommandString(&text, &tip, id)) << id << " has no string, so its button is left out";
        const QString icon = table.iconName(id);
        EXPECT_FALSE(alarmPictures().contains(icon)) << id << " shows " << icon.toStdString();
    }
    // The pens and erasers in particular: each has a picture of its own kind.
    const struct { int32_t id; const char* icon; } fitting[] = {
        {36926, "edit-clear"},     // eraser
        {36927, "edit-clear-all"}, // clear the page
        {36509, "list-remove"},    // delete a page
        {37048, "mark-location"},  // laser pointer
        {37371, "input-mouse"},    // select
        {36948, "accessories-text-editor"},
    };
    for (const auto& f : fitting) EXPECT_EQ(table.iconName(f.id), QString::fromLatin1(f.icon)) << f.id;
}
