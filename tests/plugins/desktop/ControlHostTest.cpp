// CControlHost on real movie files and offscreen panels: every request text
// against the texts the movies take, opening, the window form, the callback
// codes and the throttle of its drawings.
#include "plugins/desktop/KpControlHost.h"

#include "platform/flash/KpMovieHost.h"
#include "platform/flash/KpScriptedPanel.h"
#include "platform/win/KpClock.h"
#include "support/KpMovieFiles.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

using kp::flash::CKpScriptedPanel;

namespace {

// One callback call as record() saw it. The data pointer is kept in three forms, because its
// meaning depends on the code: text for some codes, null for others, a packed position for the
// mouse codes.
struct Recorded {
    uint32_t code;
    QString text;      // the argument text, for codes with one
    bool null;         // data was null
    uintptr_t packed;  // the data as a number
    uint32_t user;
};
// Global because record() is a free function with no fixture to reach. SetUp() empties it, so each
// test counts from zero.
std::vector<Recorded> g_calls;
// Arms a single deletion: the next call to record() destroys this host while the host's own
// callback is still running.
CControlHost* g_destroyInCallback = nullptr;

// Stores the call first and deletes the armed host afterwards, so a test can still count the call
// that destroyed its host.
int record(uint32_t code, void* data, uint32_t user) {
    Recorded r{code, QString(), data == nullptr, reinterpret_cast<uintptr_t>(data), user};
    // Codes 22 to 24 pack a mouse position into the pointer value itself. Reading that as a string
    // would follow a made-up address, so text is taken only up to code 21.
    if (data && code <= 21) r.text = QString::fromWCharArray(static_cast<const wchar_t*>(data));
    g_calls.push_back(r);
    if (g_destroyInCallback) {
        CControlHost* host = g_destroyInCallback;
        // Cleared before the delete, so a callback raised during the destruction could not delete
        // the host a second time.
        g_destroyInCallback = nullptr;
        delete host;
    }
    return 0;
}

class ControlHostTest : public ::testing::Test {
protected:
    // The application must exist before the first QWidget is made. The panel factory is registered
    // under the movie's bare file name, which is how opening the written file comes to make a
    // CKpScriptedPanel the tests can drive.
    void SetUp() override {
        kptest::ensureWidgetApp();
        ownerWindow = std::make_unique<QWidget>();
        g_calls.clear();
        movie = kptest::writeMovieFile(dir, u"Scripted.swf"_qs);
        ASSERT_FALSE(movie.isEmpty());
        kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, [](QWidget* parent) {
            return new CKpScriptedPanel(parent);
        });
    }
    // The registration is static and outlives the fixture, so it is taken back here and does not
    // carry over into other tests.
    void TearDown() override { kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, nullptr); }

    // Opens the scripted movie in the host and returns its panel. The default user value 7 is the
    // one the callback tests expect to get back.
    CKpScriptedPanel* open(CControlHost& host, RenderType type = RenderLockScreen, uint64_t user = 7,
                           FlashHostCallback callback = record) {
        EXPECT_EQ(host.OpenFlashFile(reinterpret_cast<const wchar_t*>(movie.toStdWString().c_str()),
                                     QRect(10, 10, 200, 120), type, EventNone, ownerWindow.get(), callback, user, 4, 1, 99),
                  1);
        // Gives null when the open failed or the window is of another class, hence the null checks
        // in the tests before the panel is used.
        return qobject_cast<CKpScriptedPanel*>(host.GetSafeHwnd());
    }
    std::wstring wide(const QString& s) { return s.toStdWString(); }

    QTemporaryDir dir;
    QString movie;
    // Declared last, so it is destroyed first: the panels it owns are gone before the temporary
    // folder with their movie is removed.
    std::unique_ptr<QWidget> ownerWindow;
};

// Ends inside the opening quote of the action value. workspace() continues from exactly there, so
// the two have to change together.
const QString kHead = u"<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string><workspace>"
                      "<command value=\"onInteractive\"><action value=\""_qs;
// Builds the full expected request from nine values: action, page id, entity id, entity name,
// register x, register y, width, height and effect id. The angle stays empty and the speed stays
// 171 whatever the request. An empty string leaves its attribute present with an empty value.
QString workspace(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                  const char* g, const char* h, const char* i) {
    return kHead + QString::fromUtf8(a) + u"\"/><pages><page><pageId value=\""_qs + QString::fromUtf8(b) +
           u"\"/><entities><entity><entityId value=\""_qs + QString::fromUtf8(c) + u"\"/><entityName value=\""_qs +
           QString::fromUtf8(d) + u"\"/><registerX value=\""_qs + QString::fromUtf8(e) +
           u"\"/><registerY value=\""_qs + QString::fromUtf8(f) + u"\"/><width value=\""_qs + QString::fromUtf8(g) +
           u"\"/><height value=\""_qs + QString::fromUtf8(h) + u"\"/><angle value=\"\"/><effects><effect><id value=\""_qs +
           QString::fromUtf8(i) +
           u"\"/><speed value=\"171\"/></effect></effects></entity></entities></page></pages></command></workspace>"
           "</string></arguments></invoke>"_qs;
}

} // namespace

TEST_F(ControlHostTest, SendsEveryRequestAsTheMoviesTakeIt) {
    CControlHost host;
    CKpScriptedPanel* panel = open(host);
    ASSERT_NE(panel, nullptr);
    // The first text is markup itself, and the expected requests carry it unchanged, ampersand
    // included. The empty string is a valid pointer to no characters; a null pointer has its own
    // case below.
    const std::wstring text = L"<s a=\"1\">x&y</s>", name = L"Ball", effect = L"E7", width = L"12.5", empty;
    // The expectations fix how values become text. Floats get six decimals, so 1.5 is sent as
    // 1.500000, while the width of AddNewFlashItem is already text and stays 12.5. The largest
    // 64-bit id shows that nothing narrows it. A page id of 0 is written as 0, but OnAddEffect
    // with 0 leaves its id empty. A second argument of 1 turns CreateScenario into onOpenScenario
    // with only the page id, and OnStopEffect sends its 42 only when the first argument is 1.
    struct Case {
        // The lambdas capture by reference and run later in the loop, so the host and the strings
        // have to outlive the table.
        std::function<int()> call;
        QString sent;
    } cases[] = {
        {[&] { return host.OnDragSpript(text.c_str()); },
         u"<invoke name=\"onDrag\" returntype=\"xml\"><arguments><string><s a=\"1\">x&y</s></string></arguments></invoke>"_qs},
        {[&] { return host.OnDragSpriptOver(text.c_str()); },
         u"<invoke name=\"onDragOver\" returntype=\"xml\"><arguments><string><s a=\"1\">x&y</s></string></arguments></invoke>"_qs},
        {[&] { return host.OnRemoveSprites(empty.c_str()); },
         u"<invoke name=\"onRemoveSprites\" returntype=\"xml\"><arguments><string></string></arguments></invoke>"_qs},
        {[&] { return host.OnSelectedSprites(name.c_str()); },
         u"<invoke name=\"onSelectedSprites\" returntype=\"xml\"><arguments><string>Ball</string></arguments></invoke>"_qs},
        {[&] { return host.OnUpdateBGAnimation(name.c_str()); },
         u"<invoke name=\"onUpdateBGAnimation\" returntype=\"xml\"><arguments><string>Ball</string></arguments></invoke>"_qs},
        {[&] { return host.CreateScenario(18446744073709551615ull, 0, name.c_str(), 5, 1.5f, -2.0f, 100.0f, 0.25f, effect.c_str()); },
         workspace("onCreateScenario", "18446744073709551615", "5", "Ball", "1.500000", "-2.000000", "100.000000", "0.250000", "E7")},
        {[&] { return host.CreateScenario(3, 1, empty.c_str(), 5, 1.5f, 2.0f, 1.0f, 1.0f, effect.c_str()); },
         workspace("onOpenScenario", "3", "", "", "", "", "", "", "")},
        {[&] { return host.CreateScenario(0, 0, nullptr, 0, 0, 0, 0, 0, nullptr); },
         workspace("onCreateScenario", "0", "", "", "", "", "", "", "")},
        {[&] { return host.ChangeScenario(9); }, workspace("onChangeScenario", "9", "", "", "", "", "", "", "")},
        {[&] { return host.DelScenario(0); }, workspace("onDelScenario", "0", "", "", "", "", "", "", "")},
        {[&] { return host.GetSpriteInfo(11); }, workspace("onGetSpriteInfo", "11", "", "", "", "", "", "", "")},
        {[&] { return host.OnAddEffect(effect.c_str(), 0); }, workspace("onAddEffect", "", "", "", "", "", "", "", "E7")},
        {[&] { return host.OnAddEffect(effect.c_str(), 8); }, workspace("onAddEffect", "", "8", "", "", "", "", "", "E7")},
        {[&] { return host.OnStopEffect(0, 42); }, workspace("onRemoveEffect", "", "", "", "", "", "", "", "")},
        {[&] { return host.OnStopEffect(1, 42); }, workspace("onRemoveAllEffect", "42", "", "", "", "", "", "", "")},
        {[&] { return host.AddNewFlashItem(4, name.c_str(), 6, 0.5f, 3.0f, width.c_str()); },
         workspace("onAddSprite", "4", "6", "Ball", "0.500000", "3.000000", "12.5", "", "")},
        {[&] { return host.CallFlashFunction(L"<invoke name=\"raw\"/>"); }, u"<invoke name=\"raw\"/>"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        // Drops whatever opening the movie or the previous case sent, so the count of one below
        // belongs to this request alone.
        panel->calls.clear();
        EXPECT_EQ(c.call(), 1);
        // Fatal on purpose: with no call recorded, first() on the next line would have nothing to
        // return.
        ASSERT_EQ(panel->calls.size(), 1);
        EXPECT_EQ(panel->calls.first(), c.sent);
    }
}

TEST_F(ControlHostTest, OpensOnlyExistingFilesAndKeepsTheWindowForm) {
    CControlHost missing;
    const std::wstring gone = wide(dir.filePath(u"Gone.swf"_qs));
    EXPECT_EQ(missing.OpenFlashFile(gone.c_str(), QRect(0, 0, 10, 10), RenderLockScreen, EventNone, ownerWindow.get(), record, 1,
                                    0, 0, 0),
              0);
    EXPECT_EQ(missing.GetSafeHwnd(), nullptr);
    // findChildren() searches the whole tree below the owner, so a window made and merely left
    // hidden would be counted too.
    EXPECT_EQ(ownerWindow->findChildren<QWidget*>().size(), 0);  // no window was made
    // A folder exists as a path but is not a file, so a plain test for existence would let it
    // through.
    const std::wstring folder = wide(dir.path());
    EXPECT_EQ(missing.OpenFlashFile(folder.c_str(), QRect(0, 0, 10, 10), RenderLockScreen, EventNone, ownerWindow.get(), record,
                                    1, 0, 0, 0),
              0);
    EXPECT_EQ(missing.OnDragSpript(L"x"), 1);  // no movie: nothing sent, still done

    // The render type decides translucency: RenderOpaque gives a window without the translucent
    // attribute, RenderLockScreen further down gives one with it.
    CControlHost opaque;
    CKpScriptedPanel* panel = open(opaque, RenderOpaque);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    // The rectangle handed to OpenFlashFile arrives unchanged as the window's geometry, and
    // opening alone has already started the movie once.
    EXPECT_EQ(panel->geometry(), QRect(10, 10, 200, 120));
    EXPECT_EQ(panel->plays, 1);
    CControlHost layered;
    EXPECT_TRUE(open(layered, RenderLockScreen)->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(ControlHostTest, ReportsMovieCommandsByCodeInAnyCase) {
    CControlHost host;
    CKpScriptedPanel* panel = open(host);
    // Names match without regard to case. Codes 2, 3 and 25 pass null even though every command
    // here is sent with an argument. Two names share code 21: onRemoveAllEffectCallback and
    // onRemoveEffectCallback.
    struct Case {
        const char* command;
        uint32_t code;  // 0: no callback
        bool nullData;
    } cases[] = {
        {"onAppendEffect", 1, false},       {"ONREMOVEALLEFFECT", 2, true},     {"onremoveeffect", 3, true},
        {"onMenuItemClick", 4, false},      {"onSelectPen", 5, false},          {"OnCustomPen", 6, false},
        {"onPentubeClose", 7, false},       {"onCustomColor", 8, false},        {"onSaveCustomColor", 9, false},
        {"onSelectColor", 10, false},       {"onClosePalette", 11, false},      {"onHideEffectSprite", 12, false},
        {"onGetSpriteInfoCallback", 20, false}, {"onRemoveAllEffectCallback", 21, false},
        {"ONREMOVEEFFECTCALLBACK", 21, false},  {"ONUNLOCKSCREEN", 25, true},  {"onMouseEventCallback", 0, false},
        {"onSomethingElse", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // One host serves all the cases, so the calls of the previous command have to go first.
        g_calls.clear();
        panel->Send(QString::fromUtf8(c.command), u"arg;1"_qs);
        if (c.code == 0) {
            EXPECT_TRUE(g_calls.empty());
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].code, c.code);
        EXPECT_EQ(g_calls[0].user, 7u);
        EXPECT_EQ(g_calls[0].null, c.nullData);
        // record() leaves the text empty for null data, so the argument is compared only where one
        // was passed on.
        if (!c.nullData) EXPECT_EQ(g_calls[0].text, u"arg;1"_qs);
    }
}

// A user value of 0 makes the host behave as if no callback had been given, for movie commands and
// mouse events alike, though record() was passed in.
TEST_F(ControlHostTest, KeepsNoCallbackForAUserValueOfZero) {
    CControlHost host;
    CKpScriptedPanel* panel = open(host, RenderLockScreen, 0);
    panel->Send(u"onUnlockScreen"_qs);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(panel, &press);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(host.hostWindow()->buttonDown());  // the press still reached the movie
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);   // and no capture was taken
    // A user value whose low 32 bits are 0 still keeps the callback.
    CControlHost high;
    // 1 shifted left by 32 is 4294967296. The test for zero has to look at all 64 bits, while the
    // callback receives only the low 32, which are 0.
    CKpScriptedPanel* other = open(high, RenderLockScreen, 1ull << 32);
    other->Send(u"onUnlockScreen"_qs);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].user, 0u);
}

TEST_F(ControlHostTest, MouseEventsGiveDragCodesOnlyWhileTheButtonIsDown) {
    CControlHost host;
    CKpScriptedPanel* panel = open(host);
    // sendEvent() delivers before it returns, so the recorded calls can be checked straight after.
    // The same point serves as local and global position.
    const auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(p), b, held, {});
        QCoreApplication::sendEvent(panel, &e);
    };
    // A move with no button held before any press must stay silent.
    send(QEvent::MouseMove, {3, 3}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(g_calls.empty());
    send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {11, 21}, Qt::NoButton, Qt::LeftButton);
    // x = 300 lies outside the panel, which is 200 wide; the drag still has to be reported there.
    send(QEvent::MouseMove, {300, 2}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {300, 2}, Qt::LeftButton, Qt::NoButton);
    // The button is already up, so this second release must not add a fifth call.
    send(QEvent::MouseButtonRelease, {300, 2}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].code, 22u);
    // x sits in the low 16 bits and y in the next 16: 10 + 20 * 65536 = 1310730. The move to (300,
    // 2) below packs to 131372 in the same way.
    EXPECT_EQ(g_calls[0].packed, uintptr_t(10 | (20 << 16)));
    EXPECT_EQ(g_calls[1].code, 23u);
    EXPECT_EQ(g_calls[2].packed, uintptr_t(300 | (2 << 16)));
    EXPECT_EQ(g_calls[3].code, 24u);
    // The capture belongs to the drag and has to be gone after the release, or this window would
    // go on taking the mouse.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ControlHostTest, SurvivesBeingDestroyedInsideItsCallback) {
    // A bare pointer, since record() deletes the host. An owning pointer here would delete it
    // again at the end of the test.
    auto* host = new CControlHost;
    CKpScriptedPanel* panel = open(*host);
    // Turns null by itself if the panel is destroyed, so the check below never touches a dead
    // window.
    QPointer<CKpScriptedPanel> alive(panel);
    g_destroyInCallback = host;
    panel->Send(u"onUnlockScreen"_qs);
    EXPECT_EQ(g_calls.size(), 1u);
    ASSERT_TRUE(alive);  // the window goes with its owner, not with the host
    // The panel is still alive and sends again. A link left to the deleted host would be called
    // here.
    panel->Send(u"onUnlockScreen"_qs);
    EXPECT_EQ(g_calls.size(), 1u);  // nobody listens any more
}

TEST_F(ControlHostTest, PicturesAreCopiesOfTheCallersPixels) {
    CControlHost host;
    // A non-null marker that is never followed. Finding null afterwards proves that the call wrote
    // to the pointer when there was no picture.
    const QImage* out = reinterpret_cast<const QImage*>(1);
    host.GetCurrentFlashmap(out);
    EXPECT_EQ(out, nullptr);
    // Read as 3 by 2, the first three values are the top row and the next three the bottom one, so
    // pixel (0, 1) is the fourth value, 0xFF000000.
    std::vector<uint32_t> pixels{0xFF112233u, 0x80FFFFFFu, 0x00000000u, 0xFF000000u, 1u, 2u};
    EXPECT_EQ(host.UpdateControlContent(3, 2, pixels.data()), 1);
    // Changes the caller's buffer after the update; the picture must still show 0xFF112233, which
    // it can do only with a copy of its own.
    pixels[0] = 0;
    host.GetCurrentFlashmap(out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->size(), QSize(3, 2));
    EXPECT_EQ(out->pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(out->pixel(0, 1), 0xFF000000u);
    // No pixels, or sizes no buffer can have, give an empty picture.
    EXPECT_EQ(host.UpdateControlContent(4, 4, nullptr), 1);
    host.GetCurrentFlashmap(out);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->isNull());
    EXPECT_EQ(host.UpdateControlContent(-3, 2, pixels.data()), 1);
    host.GetCurrentFlashmap(out);
    EXPECT_TRUE(out->isNull());
}

// The panel's frames go through the throttle: over 40 frames asked within
// one second of the suite clock, 12 are drawn; the next second draws again.
TEST_F(ControlHostTest, ThrottlesThePanelsFramesOnTheSuiteClock) {
    kp::win::ManualClock clock(7'000'000'000ull);
    // Installed before the host is made, so the panel's gate runs on the manual clock from its
    // first frame. The clock is declared earlier still and so outlives this scope.
    kp::win::ScopedClock scoped(clock);
    CControlHost host;
    CKpScriptedPanel* panel = open(host);
    ASSERT_TRUE(panel->frameGate);
    int drawn = 0;
    // The clock stands still through the loop, so all 45 requests fall on the same instant and the
    // 33 beyond the limit are refused.
    for (int i = 0; i < 45; ++i) drawn += panel->frameGate() ? 1 : 0;
    EXPECT_EQ(drawn, 12);
    clock.advanceMilliseconds(1000);
    EXPECT_TRUE(panel->frameGate());
}
