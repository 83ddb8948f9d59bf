// The setup sheet's page rules on a real user file: the Pen page's widths,
// highlighter ratio and transparency as written; the tabs without the
// Shortcuts page; auto-save off; pages that read and restore only once
// shown. The handwriting page alone: its lists from the tool's settings
// file (also broken ones), OK and Restore writing and announcing, Cancel.
#include "frame/KpConfigUser.h"
#include "frame/window/KpSystemSetupPage6.h"
#include "frame/window/KpSystemSetupSheet.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

struct SetupPages : ::testing::Test {
    kptest::TempRoot root;
    QString folder;
    // The application object has to exist before a test builds its first widget. The folder keeps
    // its closing slash because file names are appended to it directly.
    void SetUp() override {
        kptest::ensureGuiApp();
        folder = root.path() + QStringLiteral("/Config/");
        QDir().mkpath(folder);
    }
    // The user "Anna" as stored in her file.
    KpConfigUser stored() {
        // Loads a fresh object from disk, so a test sees what was really saved and not what its
        // own user object holds in memory.
        KpConfigUser user(QStringLiteral("Anna"), folder);
        EXPECT_TRUE(user.Load());
        return user;
    }
    // The text of one key of the user's file.
    QByteArray fileText() {
        QFile f(folder + QStringLiteral("Anna.Config.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    void writeSettings(const QByteArray& text) {
        QFile f(folder + QStringLiteral("ScribletConfig.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

QStringList tabNames(const CSystemSetupSheet& sheet) {
    QStringList names;
    for (int i = 0; i < sheet.pages()->count(); ++i) names << sheet.pages()->tabText(i);
    return names;
}

// -1 among the font sizes is the entry shown as "Auto". The current language, 1033, differs from
// the default, 2052, so opening the page and restoring it give different results.
const QByteArray kSettings =
    "<RecognizeConfig><Settings RecogLangList=\"2052;1033;\" CurRecogLang=\"1033\" DefaultRecogLang=\"2052\" "
    "RecogLangTimes=\"500;800;1200\" DefaultRecogTime=\"500\" RecogLangFontSize=\"-1;24;36\" "
    "DefaultRecogFontSize=\"24\"/></RecognizeConfig>";

} // namespace

TEST_F(SetupPages, ThePenPageWritesWidthsRatioAndTransparencyAsShown) {
    KpConfigUser user(QStringLiteral("Anna"), folder);
    user.fluorescentScale = 2.0f;
    user.fluorescentTransparency = 50;
    ASSERT_TRUE(user.Save());
    {
        CSystemSetupSheet sheet(QStringLiteral("System configuration"), nullptr, &user, nullptr);
        // The page has to be shown before its controls are read, as pages take in the user's
        // values only then.
        sheet.showPage(2);
        EXPECT_EQ(sheet.transparencySlider()->value(), 128) << "50 % opens at 128";
        // One slider step is 0.2 of the ratio: 10 stands for 2.0, and the 7 set below is stored as
        // 1.4.
        EXPECT_EQ(sheet.ratioSlider()->value(), 10) << "ratio 2.0 opens at 10";
        const QList<QLabel*> labels = sheet.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text().endsWith(u":2.0"); }));
        // Looked up by the item's data, not its text. findData gives -1 when there is no such
        // width, which the next check catches.
        const int twenty = sheet.maximumWidth()->findData(20);
        ASSERT_GE(twenty, 0);
        sheet.maximumWidth()->setCurrentIndex(twenty);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user, so the test emits it itself.
        emit sheet.maximumWidth()->activated(twenty);
        // The three widths follow the chosen maximum: 6, 10 and 18 are 30, 50 and 90 percent of
        // 20.
        EXPECT_EQ(sheet.widthSlider(0)->value(), 6);
        EXPECT_EQ(sheet.widthSlider(1)->value(), 10);
        EXPECT_EQ(sheet.widthSlider(2)->value(), 18);
        sheet.ratioSlider()->setValue(7);
        sheet.accept();
    }
    const KpConfigUser after = stored();
    EXPECT_EQ(after.lineWidthRange, 20.f);
    EXPECT_EQ(std::make_tuple(after.widthThin, after.widthMiddle, after.widthThick), std::make_tuple(6.f, 10.f, 18.f));
    // 1.4 has no exact binary form, so this comparison allows for rounding while the whole numbers
    // around it are compared exactly.
    EXPECT_FLOAT_EQ(after.fluorescentScale, 1.4f);
    EXPECT_EQ(after.fluorescentTransparency, 50.f) << "128 writes back 50";
}

TEST_F(SetupPages, TheToggleStyleToolbarLeavesFourTabsAndAutoSaveOffKeepsTheInterval) {
    KpConfigUser user(QStringLiteral("Anna"), folder);
    user.autoSave = true;
    user.autoSaveTime = 15;
    ASSERT_TRUE(user.Save());
    // The last argument, false, is what leaves out the Shortcuts tab.
    CSystemSetupSheet sheet(QStringLiteral("System configuration"), nullptr, &user, nullptr, false);
    EXPECT_EQ(tabNames(sheet), (QStringList{"User", "Pen", "Handwriting recognition", "Other"}));
    // Page numbers are not tab indexes: with four tabs the last index is 3.
    sheet.showPage(4);
    EXPECT_TRUE(sheet.autoSaveInterval()->isEnabled());
    // 45 is picked and then dropped: switching auto-save off puts the list back to the user's 15,
    // and 15 is what OK writes.
    sheet.autoSaveInterval()->setCurrentIndex(sheet.autoSaveInterval()->findData(45));
    sheet.autoSave()->setChecked(false);
    EXPECT_FALSE(sheet.autoSaveInterval()->isEnabled());
    EXPECT_EQ(sheet.autoSaveInterval()->currentData().toInt(), 15) << "off shows the user's interval again";
    sheet.accept();
    const KpConfigUser after = stored();
    EXPECT_FALSE(after.autoSave);
    EXPECT_EQ(after.autoSaveTime, 15);
    // Looks at the file's own text to show that the interval is still written while auto-save is
    // off.
    EXPECT_TRUE(fileText().contains("AutoSaveTime=\"15\"")) << fileText().toStdString();
}

TEST_F(SetupPages, RestoreAfterOnlyTheUserPageChangesOnlyThatPage) {
    KpConfigUser user(QStringLiteral("Anna"), folder);
    user.widthThin = 3;
    user.showTime = true;
    ASSERT_TRUE(user.Save());
    // Never saved: the sheet takes the restore values from this object in memory. Each one differs
    // from Anna's, so a value from the wrong source shows.
    KpConfigUser restore(QStringLiteral("Restore"), folder);
    restore.needValidate = true;
    restore.widthThin = 2;
    restore.showTime = false;
    {
        CSystemSetupSheet sheet(QStringLiteral("System configuration"), nullptr, &user, &restore);
        EXPECT_FALSE(sheet.requirePassword()->isChecked());
        // Only the User page has been shown by now, so it is the only one the button changes.
        sheet.findChild<QPushButton*>(QStringLiteral("RestoreDefaults"))->click();
        EXPECT_TRUE(sheet.requirePassword()->isChecked()) << "the User page shows the restore values";
        EXPECT_FALSE(stored().needValidate) << "nothing is written before OK";
        // Pages shown afterwards read the user's own values.
        sheet.showPage(2);
        // 3 is Anna's own width. A 2 here would mean that the earlier Restore had reached a page
        // not yet shown.
        EXPECT_EQ(sheet.widthSlider(0)->value(), 3);
        sheet.accept();
    }
    const KpConfigUser after = stored();
    EXPECT_TRUE(after.needValidate) << "OK writes the restored User page";
    EXPECT_EQ(after.widthThin, 3.f);
    EXPECT_TRUE(after.showTime) << "the Other page was never shown";
}

TEST_F(SetupPages, TheHandwritingPageAloneWritesAndAnnouncesOnOkOnly) {
    writeSettings(kSettings);
    KpConfigUser user(QStringLiteral("Anna"), folder);
    user.disTime = 800;
    user.autoSaveTime = 20;
    ASSERT_TRUE(user.Save());
    CSystemSetupPage6 page(&user, nullptr, true);
    QList<std::pair<int, int>> announced;
    page.announceTextInfo = [&](int kind, int value) { announced.push_back({kind, value}); };
    // isVisibleTo tells whether the buttons would show if the page did, so it works although the
    // page is not open yet.
    EXPECT_TRUE(page.buttons()->isVisibleTo(&page)) << "alone it has its own OK and Cancel";
    // Each run fills the lists again from the file; Cancel writes nothing.
    QTimer::singleShot(0, &page, [&] {
        EXPECT_EQ(page.list(0)->currentText(), QStringLiteral("English"));
        // 800 is the user's own interval, not the file's default of 500.
        EXPECT_EQ(page.list(1)->currentData().toInt(), 800);
        // The stored size is 0, which is not in the list, so the default of 24 is selected.
        EXPECT_EQ(page.list(2)->currentText(), QStringLiteral("24"));
        // Changes the choice before cancelling, so that the checks after the run can show it was
        // dropped.
        page.list(2)->setCurrentIndex(0);
        page.reject();
    });
    // exec blocks in its own event loop. The zero timer set beforehand fires inside that loop and
    // closes the page, so it must be set before the call.
    EXPECT_EQ(page.exec(), QDialog::Rejected);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(stored().disFontSize, 0);
    QTimer::singleShot(0, &page, [&] {
        EXPECT_EQ(page.list(2)->currentText(), QStringLiteral("24")) << "opened again: the file's lists once more";
        EXPECT_EQ(page.list(2)->itemText(0), QStringLiteral("Auto"));
        page.list(2)->setCurrentIndex(0);
        // The OK button is found by its object name, "1".
        page.buttons()->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    EXPECT_EQ(page.exec(), QDialog::Accepted);
    // The first number is the list's index: 0 language, 1 interval, 2 font size. "Auto" is
    // announced as -1.
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 1033}, {1, 800}, {2, -1}}));
    KpConfigUser after = stored();
    EXPECT_EQ(std::make_tuple(after.disLanguage, after.disTime, after.disFontSize), std::make_tuple(1033, 800, -1));
    EXPECT_EQ(after.autoSaveTime, 20) << "the user's other keys stay";

    // Restore selects, announces and writes the file's defaults at once.
    announced.clear();
    // Called while the page is closed. It writes without waiting for OK, unlike the sheet's
    // Restore button.
    page.RestoreDefaults();
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 2052}, {1, 500}, {2, 24}}));
    after = stored();
    EXPECT_EQ(std::make_tuple(after.disLanguage, after.disTime, after.disFontSize), std::make_tuple(2052, 500, 24));

    // In the sheet the page's own buttons stay hidden.
    CSystemSetupSheet sheet(QStringLiteral("System configuration"), nullptr, &user, nullptr);
    EXPECT_FALSE(sheet.handwritingPage()->buttons()->isVisibleTo(sheet.handwritingPage()));
}

TEST_F(SetupPages, BrokenHandwritingSettingsLeaveTheListsEmptyOrSkipTheBadEntries) {
    KpConfigUser user(QStringLiteral("Anna"), folder);
    ASSERT_TRUE(user.Save());
    // Kept to compare the whole file afterwards, so a change to any key would be noticed.
    const QByteArray before = fileText();
    const struct {
        const char* name;
        QByteArray text;
        // Entries expected in each list. In the last case only 1033 is left of
        // "70000;abc;1033;-5;", only 800 of "abc;800", and -1 and 24 of "abc;-1;24", which gives
        // 1, 1 and 2.
        int languages, intervals, sizes;
    } cases[] = {
        {"missing", {}, 0, 0, 0},
        {"not XML", "this is <not xml", 0, 0, 0},
        {"no Settings", "<RecognizeConfig/>", 0, 0, 0},
        {"bad entries",
         "<RecognizeConfig><Settings RecogLangList=\"70000;abc;1033;-5;\" CurRecogLang=\"99999\" DefaultRecogLang=\"1033\" "
         "RecogLangTimes=\"abc;800\" DefaultRecogTime=\"x\" RecogLangFontSize=\"abc;-1;24\" DefaultRecogFontSize=\"abc\"/>"
         "</RecognizeConfig>",
         1, 1, 2},
    };
    for (const auto& c : cases) {
        // Removes the file of the case before. The "missing" case has no text, so nothing is
        // written in its place.
        QFile::remove(folder + QStringLiteral("ScribletConfig.xml"));
        if (!c.text.isEmpty()) writeSettings(c.text);
        CSystemSetupPage6 page(&user);
        QList<std::pair<int, int>> announced;
        page.announceTextInfo = [&](int kind, int value) { announced.push_back({kind, value}); };
        // Fills the lists directly, without running the page as a dialog.
        page.LoadSettings(true);
        EXPECT_EQ(page.list(0)->count(), c.languages) << c.name;
        EXPECT_EQ(page.list(1)->count(), c.intervals) << c.name;
        EXPECT_EQ(page.list(2)->count(), c.sizes) << c.name;
        page.OnOK();
        if (c.languages == 0) {
            EXPECT_TRUE(announced.isEmpty()) << c.name << ": nothing chosen, nothing announced";
            EXPECT_EQ(fileText(), before) << c.name << ": nothing written";
        } else {
            // The current language 99999 and the defaults "x" and "abc" cannot be used, so valid
            // entries are chosen instead. For the size that is -1, the first one left in the list.
            EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 1033}, {1, 800}, {2, -1}})) << c.name;
        }
    }
}
