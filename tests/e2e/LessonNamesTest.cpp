// The lesson's and the product's names as a teacher meets them in the
// standard frame (Marmalo --mode 0 on an X server of the test's own, with the
// board service): the window title follows every lesson opened with
// File > Open (the second one's name replaces the first one's), with no
// lesson the status bar names none, and the About box gives the version the
// board service gives.
#include "e2e/EveryItemLessonKit.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace e2e;

class LessonNames : public LessonRun {
protected:
    // The title of the frame's window, as the accessibility bus names it.
    QString frameTitle() {
        for (const AccessibleRef& window : m_access.children(*m_program))
            if (m_access.role(window) == u"frame" && m_access.has(window, AccessibleState::Showing)) return m_access.name(window);
        return QString();
    }
    // The texts of the status bar's labels.
    QStringList statusTexts() {
        QStringList texts;
        const std::optional<AccessibleRef> bar = m_access.find(*m_program, QStringLiteral("status bar"), QString(), 4);
        if (!bar) return texts;
        const std::function<void(const AccessibleRef&, int)> walk = [&](const AccessibleRef& of, int depth) {
            for (const AccessibleRef& child : m_access.children(of)) {
                if (m_access.role(child) == u"label") texts << m_access.name(child);
                if (depth > 0) walk(child, depth - 1);
            }
        };
        walk(*bar, 3);
        return texts;
    }
    bool open(const QString& lesson) {
        if (!choose(QStringLiteral("File"), QStringLiteral("Open"))) return false;
        answerFileDialog(lesson, QStringLiteral("open-") + QFileInfo(lesson).completeBaseName());
        const QString name = QFileInfo(lesson).fileName();
        const bool titled = waitFor([&] { return frameTitle().contains(name); }, 15000);
        atRest();
        grab(QStringLiteral("opened-") + QFileInfo(lesson).completeBaseName());
        return titled;
    }
};

} // namespace

TEST_F(LessonNames, TheTitleFollowsEveryOpenedLessonAndNoLessonIsNamedWhenNoneIsOpen) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QString first = m_root.file(QStringLiteral("lessons/Plants need light.tev"));
    const QString second = m_root.file(QStringLiteral("lessons/Water cycle.tev"));
    ASSERT_TRUE(saveAs(first));
    ASSERT_TRUE(saveAs(second));
    ASSERT_TRUE(exitProgram());

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QString product = frameTitle();
    EXPECT_FALSE(product.isEmpty());
    EXPECT_TRUE(open(first)) << "title after File > Open: " << frameTitle().toStdString();
    EXPECT_TRUE(open(second)) << "title after a second File > Open: " << frameTitle().toStdString();
    EXPECT_FALSE(frameTitle().contains(QStringLiteral("Plants need light"))) << frameTitle().toStdString();

    // File > Close: no lesson is open, none is named.
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Close the file")));
    waitFor([&] { return !frameTitle().contains(QStringLiteral("Water cycle")); }, 8000);
    atRest();
    grab(QStringLiteral("closed"));
    EXPECT_EQ(frameTitle(), product);
    const QStringList status = statusTexts();
    for (const QString& text : status)
        EXPECT_FALSE(QRegularExpression(QStringLiteral("^New\\d+$")).match(text).hasMatch() || text.contains(QStringLiteral("Water cycle")))
            << "the status bar names a lesson: " << status.join(u'|').toStdString();
}

TEST_F(LessonNames, TheAboutBoxGivesTheVersionTheBoardServiceGives) {
    // The service's start line: "Gallion <version> started".
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("Gallion (\\S+) started")).match(QString::fromUtf8(m_gallion.log()));
    ASSERT_TRUE(started.hasMatch()) << m_gallion.log().toStdString();
    const QString version = started.captured(1);
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QString product = frameTitle();
    ASSERT_TRUE(choose(QStringLiteral("Help"), QStringLiteral("About...")));
    const std::optional<AccessibleRef> box = [&]() -> std::optional<AccessibleRef> {
        std::optional<AccessibleRef> found;
        waitFor([&] { return (found = dialogTitled(product)).has_value(); }, 8000);
        return found;
    }();
    ASSERT_TRUE(box) << m_access.dump(*m_program, 3).toStdString();
    grab(QStringLiteral("about"));
    const QString shown = m_access.dump(*box, 4);
    EXPECT_TRUE(shown.contains(version)) << "the service says " << version.toStdString() << "; the About box:\n" << shown.toStdString();
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !dialogTitled(product); }, 5000)) << "Escape leaves the About box open";
}
