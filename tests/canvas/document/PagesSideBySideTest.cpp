// A save of a lesson of many items writes the pages whose items write only
// themselves on helper threads, and every other page (an item with an
// action, an item kept from a module that is missing) on the saving thread;
// the bytes are those of a save that writes every page in turn into one
// document.
#include "tests/canvas/document/ActionStub.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/document/WrittenInTurn.h"

#include "interfaces/IKpThreadFreeStorage.h"

#include <QThread>

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A "go to a page" action whose element tells which threads wrote it.
class ThreadTellingAction : public kptest::ActionStub<ThreadTellingAction> {
public:
    ThreadTellingAction() { type = QStringLiteral("actionGotoSlide"); }
    std::mutex lock;
    std::vector<std::thread::id> writers;
    HRESULT ActionSettingToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) override {
        const std::lock_guard<std::mutex> held(lock);
        writers.push_back(std::this_thread::get_id());
        e.setAttribute("GotoSlideNetID", "7");
        return S_OK;
    }
};

bool writesOnAnyThread(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpThreadFreeStorage> free = kp::query<IKpThreadFreeStorage>(item);
    VARIANT_BOOL yes = VARIANT_FALSE;
    return free && SUCCEEDED(free->GetWritesOnAnyThread(&yes)) && yes;
}

constexpr int kPages = 12;
constexpr int kItemsPerPage = 30;  // 360 items: enough to be written side by side
constexpr int kActionPage = 3;
constexpr int kKeptPage = 7;

} // namespace

TEST(PagesSideBySide, PagesAreWrittenAsideWhereTheirItemsAllowAndTheBytesAreThoseOfASaveInTurn) {
    // A lesson of probes, one of them on page 7 of a type no module serves
    // once it is read again (kept as read).
    QByteArray stored;
    {
        DocumentFixture f;
        for (int s = 0; s < kPages; ++s) {
            f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000u + uint32_t(s), QString(), nullptr);
            for (int i = 0; i < kItemsPerPage; ++i) {
                kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(float(i) * 7.25f - 1, float(s) * 3.125f + 0.005f);
                if (i % 5 == 2) kp::query<IKpTransform>(item.get())->Rotate(10, 10, 15.5f * float(i), 0);
            }
        }
        ASSERT_EQ(f.presentation->SaveDocumentXml(loadBaseInformation, stored), S_OK);
    }
    const qsizetype page = stored.indexOf("<Slide ", stored.indexOf("<Slide ") + 1);
    qsizetype at = page;
    for (int s = 1; s < kKeptPage; ++s) at = stored.indexOf("<Slide ", at + 1);
    at = stored.indexOf("<KpProbeItem ", at);
    ASSERT_GT(at, 0);
    stored.replace(at, qsizetype(sizeof "<KpProbeItem") - 1, "<KpNowhereItem");
    const qsizetype close = stored.indexOf("</KpProbeItem>", at);
    stored.replace(close, qsizetype(sizeof "</KpProbeItem>") - 1, "</KpNowhereItem>");

    DocumentFixture g;
    ASSERT_EQ(g.presentation->LoadDocumentXml(stored, loadBaseInformation), S_OK);
    ASSERT_EQ(g.slides()->visible().size(), size_t(kPages));
    kp::ComPtr<ThreadTellingAction> action = ThreadTellingAction::create();
    IKpPrimitiveItem* withAction = g.slides()->visible()[kActionPage]->itemList()->items(CKpPrimitiveItems::List::All)[4];
    ASSERT_EQ(kp::query<IKpActionSettings>(withAction)->AddAction(0, action.get()), S_OK);

    // Which pages may be written aside, as their items answer.
    for (int s = 0; s < kPages; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(g.slides()->visible()[size_t(s)]->WritesOnAnyThread(), s != kActionPage && s != kKeptPage);
    }

    const QByteArray inTurn = kptest::writtenInTurn(g.presentation.get());
    ASSERT_TRUE(inTurn.contains("<KpNowhereItem "));
    ASSERT_TRUE(inTurn.contains("GotoSlideNetID=\"7\""));
    // Saves until one wrote some page aside (the saving thread takes pages
    // no helper has taken yet, so one save may write them all itself).
    const bool helpers = QThread::idealThreadCount() > 1;
    size_t aside = 0;
    for (int attempt = 0; attempt < 20 && (attempt == 0 || (helpers && aside == 0)); ++attempt) {
        QByteArray sideBySide;
        ASSERT_EQ(g.presentation->SaveDocumentXml(loadBaseInformation, sideBySide), S_OK);
        ASSERT_EQ(sideBySide.toStdString(), inTurn.toStdString());
        aside = CKpSlides::PagesWrittenAsideInLastSave();
        EXPECT_LE(aside, size_t(kPages - 2));
    }
    if (helpers) EXPECT_GT(aside, 0u);
    // The page with the action was written on the saving thread only.
    const std::lock_guard<std::mutex> held(action->lock);
    ASSERT_FALSE(action->writers.empty());
    for (const std::thread::id& id : action->writers) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(PagesSideBySide, AFewItemsAreWrittenInTurnOnTheSavingThread) {
    DocumentFixture f;
    for (int s = 0; s < 4; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < 10; ++i) f.addProbe(float(i), float(s));
    }
    QByteArray out;
    ASSERT_EQ(f.presentation->SaveDocumentXml(loadBaseInformation, out), S_OK);
    EXPECT_EQ(CKpSlides::PagesWrittenAsideInLastSave(), 0u);
    EXPECT_EQ(out.toStdString(), kptest::writtenInTurn(f.presentation.get()).toStdString());
}

TEST(PagesSideBySide, AnItemWritesOnAnyThreadOnlyWithTheFrameworksSaveAndNoAction) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<IKpPrimitiveItem> plain = f.addProbe(1, 1);
    EXPECT_TRUE(writesOnAnyThread(plain.get()));
    kp::ComPtr<IKpPrimitiveItem> acting = f.addProbe(2, 2);
    kp::ComPtr<ThreadTellingAction> action = ThreadTellingAction::create();
    ASSERT_EQ(kp::query<IKpActionSettings>(acting.get())->AddAction(0, action.get()), S_OK);
    EXPECT_FALSE(writesOnAnyThread(acting.get()));
    // The action taken away again: the item writes only itself once more.
    ASSERT_EQ(kp::query<IKpActionSettings>(acting.get())->RemoveAction(0, KpVariant::fromInt(0)), S_OK);
    EXPECT_TRUE(writesOnAnyThread(acting.get()));
    // Item classes with a save of their own (the group) do not.
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
    ASSERT_TRUE(group);
    EXPECT_FALSE(writesOnAnyThread(group.get()));
}
