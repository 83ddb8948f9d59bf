// The movie layer on real texts and files: invoke texts built and parsed,
// answers stripped, commands looked up in any case, movie paths checked
// against missing files, folders and devices, panels chosen by file name,
// and the drawing throttle over one and the next second.
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/KpPaintThrottle.h"
#include "platform/flash/KpScriptedPanel.h"
#include "platform/win/KpClock.h"
#include "support/KpMovieFiles.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace kp::flash;

namespace {

// One text for ParseInvoke. Where ok is false, name and arguments are not compared.
struct ParseCase {
    const char* text;
    bool ok;
    const char* name;
    QStringList arguments;
};

} // namespace

TEST(FlashInvokeTest, FormatsTheCallWithTheArgumentAsWritten) {
    EXPECT_EQ(FormatInvoke(u"AddSlide"_qs, u"ID_SLIDE_NEW_TRANSPARENT"_qs),
              u"<invoke name=\"AddSlide\" returntype=\"xml\"><arguments><string>ID_SLIDE_NEW_TRANSPARENT"
              "</string></arguments></invoke>"_qs);
    // Markup in the argument is not escaped: the workspace commands rely on it.
    const QString call = FormatInvoke(u"onInteractive"_qs, u"<workspace><a value=\"1\"/></workspace>"_qs);
    // The tags inside the string element come back as part of the argument text, so formatting and
    // parsing undo each other even for markup.
    const std::optional<KpInvoke> parsed = ParseInvoke(call);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->arguments, QStringList{u"<workspace><a value=\"1\"/></workspace>"_qs});
}

TEST(FlashInvokeTest, ParsesOnlyWellFormedInvokeTexts) {
    // The first row shows how arguments become texts: an escaped ampersand is decoded, a number
    // keeps its digits, and the empty elements true and null give their tag names. The refused
    // rows cover broken markup, two root elements, a missing name, a different root, a document
    // type with an entity, and an empty text.
    const ParseCase cases[] = {
        {"<invoke name=\"f\" returntype=\"xml\"><arguments><string>a&amp;b</string><number>2.5</number><true/>"
         "<null/></arguments></invoke>",
         true, "f", {u"a&b"_qs, u"2.5"_qs, u"true"_qs, u"null"_qs}},
        {"<invoke name=\"g\"/>", true, "g", {}},
        {"not xml at all", false, "", {}},
        {"<invoke name=\"f\"><arguments><string>a<b</string></arguments></invoke>", false, "", {}},
        {"<invoke name=\"f\"/><invoke name=\"g\"/>", false, "", {}},
        {"<invoke returntype=\"xml\"/>", false, "", {}},
        {"<call name=\"f\"/>", false, "", {}},
        {"<!DOCTYPE invoke [<!ENTITY x \"boom\">]><invoke name=\"f\"><arguments><string>&x;</string></arguments>"
         "</invoke>",
         false, "", {}},
        {"", false, "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<KpInvoke> parsed = ParseInvoke(QString::fromUtf8(c.text));
        // ASSERT is needed because the lines below read through the optional, which must not be
        // empty there.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(parsed->name, QString::fromUtf8(c.name));
        EXPECT_EQ(parsed->arguments, c.arguments);
    }
}

TEST(FlashInvokeTest, RefusesTenMegabyteArguments) {
    // The limit lies between the two sizes tried here: an argument of 10 * 1024 * 1024 characters
    // is refused, one of 1024 * 1024 is accepted. StripAnswer takes the oversized text but returns
    // at most kMaxInvokeChars characters.
    const QString big = FormatInvoke(u"f"_qs, QString(10 * 1024 * 1024, QLatin1Char('x')));
    EXPECT_FALSE(ParseInvoke(big));
    EXPECT_LE(StripAnswer(big).size(), kMaxInvokeChars);
    const QString fits = FormatInvoke(u"f"_qs, QString(1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(ParseInvoke(fits));
}

TEST(FlashInvokeTest, StripsStringMarksFromAnswers) {
    // The semicolon before the closing mark goes away together with the marks. Several strings are
    // joined without a separator, and an answer that holds no string element passes through
    // unchanged.
    EXPECT_EQ(StripAnswer(u"<string>42;</string>"_qs), u"42"_qs);
    EXPECT_EQ(StripAnswer(u"<string>a</string><string>b</string>"_qs), u"ab"_qs);
    EXPECT_EQ(StripAnswer(u"<true/>"_qs), u"<true/>"_qs);
    EXPECT_TRUE(StripAnswer(QString()).isEmpty());
}

TEST(FlashInvokeTest, LooksCommandsUpIgnoringCase) {
    static const KpCommandCode table[] = {{"onUnlockScreen", 25}, {"onSelectPen", 5}};
    // The whole name has to match apart from case, so a longer name that begins with an entry is
    // not found. Since -1 means no match, a table entry cannot use it as its code.
    EXPECT_EQ(LookupCommand(table, u"ONUNLOCKSCREEN"), 25);
    EXPECT_EQ(LookupCommand(table, u"onselectpen"), 5);
    EXPECT_EQ(LookupCommand(table, u"onSelectPenX"), -1);
    EXPECT_EQ(LookupCommand(table, u""), -1);
}

TEST(MovieHostTest, OpensOnlyRegularFilesWithTheirRegisteredPanel) {
    // Qt needs an application object before the first widget is made, and Open below creates
    // widgets.
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    const QString movie = kptest::writeMovieFile(dir, u"Scripted.swf"_qs);
    ASSERT_FALSE(movie.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Folder.swf"_qs));
    // QFile::link makes symbolic links here. All entries end in .swf, so the device, the folder
    // and the linked movie differ only in what they lead to.
    ASSERT_TRUE(QFile::link(u"/dev/null"_qs, dir.filePath(u"Device.swf"_qs)));
    ASSERT_TRUE(QFile::link(movie, dir.filePath(u"Linked.swf"_qs)));

    // The name is registered in another case than the file on disk, so a later match shows that
    // the lookup ignores case. The factory receives the parent and returns a new panel.
    KpMovieHost::RegisterPanel(u"scripted.SWF"_qs, [](QWidget* parent) { return new CKpScriptedPanel(parent); });
    struct Case {
        QString path;
        bool opens;
    } cases[] = {
        {movie, true},
        {QString(movie).replace(QLatin1Char('/'), QLatin1Char('\\')), true},
        {dir.filePath(u"Linked.swf"_qs), true},
        {dir.filePath(u"Missing.swf"_qs), false},
        {dir.filePath(u"Folder.swf"_qs), false},
        {dir.filePath(u"Device.swf"_qs), false},
        {u"/dev/zero"_qs, false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The caller owns the panel that Open returns. A null result is the only sign of a refused
        // path, whether it is missing, a folder, a device or empty.
        std::unique_ptr<CKpMoviePanel> panel(KpMovieHost::Open(c.path));
        EXPECT_EQ(panel != nullptr, c.opens);
    }
    std::unique_ptr<CKpMoviePanel> scripted(KpMovieHost::Open(movie));
    EXPECT_NE(qobject_cast<CKpScriptedPanel*>(scripted.get()), nullptr);
    std::unique_ptr<CKpMoviePanel> linked(KpMovieHost::Open(dir.filePath(u"Linked.swf"_qs)));
    // The link leads to Scripted.swf, yet it does not get the scripted panel: the panel is chosen
    // by the name in the path, not by the name of the target.
    EXPECT_EQ(qobject_cast<CKpScriptedPanel*>(linked.get()), nullptr);  // the placeholder
    EXPECT_TRUE(linked->CallFunction(FormatInvoke(u"f"_qs, u"x"_qs)).isEmpty());
    // Registering a null factory removes the entry. The registry outlives this test, and a
    // leftover entry would affect later tests that open the same name.
    KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, nullptr);
    EXPECT_FALSE(KpMovieHost::HasPanel(u"Scripted.swf"_qs));
}

TEST(MovieHostTest, ThePanelWindowIsAFramelessToolShownWithoutActivation) {
    kptest::ensureWidgetApp();
    CKpMoviePanel layered;
    // With both arguments true the window is translucent and stays on top; with both false, as
    // below, it is neither.
    layered.SetWindowForm(true, true);
    EXPECT_TRUE(layered.windowFlags() & Qt::Tool);
    EXPECT_TRUE(layered.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(layered.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(layered.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(layered.testAttribute(Qt::WA_TranslucentBackground));
    CKpMoviePanel opaque;
    opaque.SetWindowForm(false, false);
    EXPECT_FALSE(opaque.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(opaque.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(ScriptedPanelTest, RecordsCallsAnswersAndSendsCommandsOnCue) {
    kptest::ensureWidgetApp();
    CKpScriptedPanel panel;
    panel.answers.insert(u"getState"_qs, u"<string>ready;</string>"_qs);
    // A cue ties a function name to the commands sent when that function is called, in list order.
    // onPlay does the same for Play.
    panel.cues.insert(u"start"_qs, {{u"onSelectPen"_qs, u"3"_qs}, {u"onUnlockScreen"_qs, QString()}});
    panel.onPlay = {{u"effectScreenInit"_qs, QString()}};
    // The spy has to be connected before Play, because Play already sends a command that would
    // otherwise be missed.
    QSignalSpy sent(&panel, &CKpMoviePanel::FsCommand);
    panel.Play();
    // The panel hands back the answer as it was stored, marks and semicolon included; stripping is
    // left to StripAnswer.
    EXPECT_EQ(panel.CallFunction(FormatInvoke(u"getState"_qs, QString())), u"<string>ready;</string>"_qs);
    panel.CallFunction(FormatInvoke(u"start"_qs, u"x"_qs));
    panel.CallFunction(u"garbage"_qs);
    // One command comes from Play and two from the start cue. The garbage text sends none.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0][0].toString(), u"effectScreenInit"_qs);
    EXPECT_EQ(sent[1][1].toString(), u"3"_qs);
    EXPECT_EQ(sent[2][0].toString(), u"onUnlockScreen"_qs);
    // Every text passed to CallFunction is recorded, even one that is no invoke: getState, start
    // and garbage make three. Play is not counted.
    EXPECT_EQ(panel.calls.size(), 3);
    EXPECT_EQ(panel.calls.last(), u"garbage"_qs);
}

// Over 40 paint requests in one second: drawings at 1, 2, 3, 6, ... 30,
// requests after the 31st dropped; the next second starts afresh.
TEST(PaintThrottleTest, DrawsTwelveTimesASecondAndRestartsAtTheNextSecond) {
    kp::win::ManualClock clock(5'000'000'000ull);
    // Puts the manual clock in place for this scope, so the second that CurrentSecondText reports
    // moves only when the test advances it.
    kp::win::ScopedClock scoped(clock);
    KpPaintThrottle throttle;
    QList<int> drawn;
    int dropped = 0;
    for (int i = 1; i <= 40; ++i) {
        // The clock moves before each request, so the 40 requests run from 20 ms to 800 ms after
        // the start and stay within one second.
        clock.advanceMilliseconds(20);  // 40 requests within 800 ms
        switch (throttle.OnPaint(CurrentSecondText())) {
        case KpPaintThrottle::Paint::Drawn: drawn.append(i); break;
        case KpPaintThrottle::Paint::Dropped: ++dropped; break;
        case KpPaintThrottle::Paint::Skipped: break;
        }
    }
    // The first three requests are drawn and then every third one up to 30, which makes 3 + 9 = 12
    // drawings.
    EXPECT_EQ(drawn, (QList<int>{1, 2, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
    // Requests 32 to 40 are dropped. Number 31 still counts as skipped, so the other 19 requests
    // are 4, 5, 7, 8 and so on up to 29, and 31.
    EXPECT_EQ(dropped, 9);
    clock.advanceMilliseconds(300);  // into the next second
    // 800 ms plus 300 ms passes the end of the second. The changed text resets the count, so three
    // drawings and then a skip follow as at the start.
    EXPECT_EQ(throttle.OnPaint(CurrentSecondText()), KpPaintThrottle::Paint::Drawn);
    EXPECT_EQ(throttle.paintCount, 1);
    EXPECT_EQ(throttle.OnPaint(CurrentSecondText()), KpPaintThrottle::Paint::Drawn);
    EXPECT_EQ(throttle.OnPaint(CurrentSecondText()), KpPaintThrottle::Paint::Drawn);
    EXPECT_EQ(throttle.OnPaint(CurrentSecondText()), KpPaintThrottle::Paint::Skipped);
}

// Unlike ParseInvoke, ReadRawInvoke does not demand well-formed markup. The argument is the
// untouched text between the first opening string mark and the last closing one, which is why the
// second row keeps an inner closing mark.
TEST(FlashInvokeTest, ReadsRawInvokesAsWritten) {
    struct Case {
        QString text;
        bool ok;
        QString name, argument;
    } cases[] = {
        {u"<invoke name=\"setPenList\" returntype=\"xml\"><arguments><string><pen><RenderProperty a=\"1\"/></pen>"
         "</string></arguments></invoke>"_qs,
         true, u"setPenList"_qs, u"<pen><RenderProperty a=\"1\"/></pen>"_qs},
        {u"<invoke name=\"f\"><arguments><string>a</string>b]]></string></arguments></invoke>"_qs, true, u"f"_qs,
         u"a</string>b]]>"_qs},
        {u"<invoke name='g'/>"_qs, true, u"g"_qs, QString()},
        {u"<invoke returntype=\"xml\"><arguments><string>x</string></arguments></invoke>"_qs, false, {}, {}},
        {u"<invoked name=\"f\"/>"_qs, false, {}, {}},
        {u"<invoke name=\"f"_qs, false, {}, {}},
        {u"plain text"_qs, false, {}, {}},
        {FormatInvoke(u"big"_qs, QString(kMaxInvokeChars, u'x')), false, {}, {}},
    };
    for (const Case& c : cases) {
        // Only the first 80 characters are traced, because the last row holds a text longer than
        // the limit.
        SCOPED_TRACE(c.text.left(80).toStdString());
        const std::optional<KpRawInvoke> raw = ReadRawInvoke(c.text);
        ASSERT_EQ(raw.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(raw->name, c.name);
        EXPECT_EQ(raw->argument, c.argument);
    }
    const std::optional<KpRawInvoke> mb = ReadRawInvoke(FormatInvoke(u"m"_qs, QString(1024 * 1024, u'y')));
    ASSERT_TRUE(mb);
    EXPECT_EQ(mb->argument.size(), 1024 * 1024);
}

// Takes red, green and blue as drawn on black, then the same on white. What is opaque looks alike
// on both, and what is clear shows the background.
TEST(FlashInvokeTest, DerivesAlphaFromTheDrawingsOnBlackAndWhite) {
    EXPECT_EQ(AlphaFromBlackAndWhite(0, 0, 0, 255, 255, 255), 0);      // nothing drawn
    EXPECT_EQ(AlphaFromBlackAndWhite(10, 20, 30, 10, 20, 30), 255);    // opaque
    // The channels differ by 100, 0 and 0, on average about 33, and 255 - 33 gives 222.
    EXPECT_EQ(AlphaFromBlackAndWhite(100, 100, 50, 200, 100, 50), 222);
}

namespace {

// A report as the callback received it. The null field keeps a missing text apart from an empty
// one, which text alone cannot do.
struct PanelReport {
    int code;
    QString text;
    bool null;
};
// Global because the callback is a plain function without captures. The tests clear it before each
// step they check.
std::vector<PanelReport> g_reports;

int recordReport(int code, const wchar_t* text, void* userData) {
    EXPECT_EQ(userData, &g_reports);
    // For codes 22 to 24 the pointer is not read as a text; only the code and whether it was null
    // are kept.
    g_reports.push_back({code, text && (code < 22 || code > 24) ? QString::fromWCharArray(text) : QString(), text == nullptr});
    return 0;
}

} // namespace

TEST(FlashControlHostTest, ReportsTheMoviesCommandsAndCallsItsFunctions) {
    kptest::ensureWidgetApp();
    QTemporaryDir dir;
    const QString movie = kptest::writeMovieFile(dir, u"Scripted.swf"_qs);
    ASSERT_FALSE(movie.isEmpty());
    KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, [](QWidget* parent) { return new CKpScriptedPanel(parent); });
    // Declared before the hosts, so it is destroyed after them and their windows have a living
    // parent throughout.
    QWidget parent;
    CFlashControlHost missing;
    // A path that does not exist makes creation fail and leaves the host without a window. Later
    // calls then return false and do not touch the response text.
    EXPECT_FALSE(missing.CreateFlashWindow(&parent, dir.filePath(u"No.swf"_qs).toStdWString().c_str(), recordReport,
                                           &g_reports, 0, true, QRect(0, 0, 10, 10)));
    EXPECT_EQ(missing.GetHwnd(), nullptr);
    QString kept = u"kept"_qs;
    EXPECT_FALSE(missing.CallFunctionWithResult(u"<invoke name=\"a\"/>"_qs, kept));
    EXPECT_EQ(kept, u"kept"_qs);

    CFlashControlHost host;
    ASSERT_TRUE(host.CreateFlashWindow(&parent, movie.toStdWString().c_str(), recordReport, &g_reports, 4, false,
                                       QRect(5, 5, 50, 40)));
    // The handle is the panel widget itself, so the cast succeeds only if the registered factory
    // made it.
    auto* panel = qobject_cast<CKpScriptedPanel*>(host.GetHwnd());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // Code 0 marks commands for which no report may arrive. onRemoveAllEffect is reported with a
    // null text although "1" was sent with it.
    struct Case {
        const char* command;
        int code;  // 0: none
        bool null;
    } cases[] = {
        {"ONSELECTPEN", 5, false},          {"onRemoveAllEffect", 2, true}, {"onRemoveEffectCallback", 21, false},
        {"OnSlideShowOver", 26, false},     {"ongetitemstatus", 27, false}, {"onMenuItemClick", 4, false},
        {"onMouseEventCallback", 0, false}, {"foo", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Cleared in each round so that exactly one report can be expected, whatever came before.
        g_reports.clear();
        panel->Send(QString::fromUtf8(c.command), u"1"_qs);
        if (!c.code) {
            EXPECT_TRUE(g_reports.empty());
            continue;
        }
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0].code, c.code);
        EXPECT_EQ(g_reports[0].null, c.null);
        if (!c.null) EXPECT_EQ(g_reports[0].text, u"1"_qs);
    }
    panel->answers.insert(u"get"_qs, u"<string>v</string>"_qs);
    QString response = u"old"_qs;
    EXPECT_TRUE(host.CallFunctionWithResult(FormatInvoke(u"get"_qs, QString()), response));
    EXPECT_EQ(response, u"<string>v</string>"_qs);
    // The call counts as successful even when the movie gives no answer, so the return value does
    // not tell whether response was written.
    EXPECT_TRUE(host.CallFunctionWithResult(FormatInvoke(u"other"_qs, QString()), response));
    EXPECT_EQ(response, u"<string>v</string>"_qs);  // no answer leaves it unchanged
    EXPECT_TRUE(host.CallFunction(FormatInvoke(u"x"_qs, u"y"_qs)));
    // Only the get, other and x calls are recorded; the commands sent from the panel in the loop
    // are not calls.
    EXPECT_EQ(panel->calls.size(), 3);

    // Without a callback nothing is reported.
    CFlashControlHost silent;
    // The callback is passed with null user data, and with that the host reports nothing. Were it
    // called, the check inside recordReport would fail as well.
    ASSERT_TRUE(silent.CreateFlashWindow(&parent, movie.toStdWString().c_str(), recordReport, nullptr, 0, false,
                                         QRect(0, 0, 10, 10)));
    g_reports.clear();
    qobject_cast<CKpScriptedPanel*>(silent.GetHwnd())->Send(u"onSelectPen"_qs, u"2"_qs);
    EXPECT_TRUE(g_reports.empty());
    KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, nullptr);
}
