// The files a document carries along: background pictures of the shown
// slides and the files the items' actions refer to, filed as inside or
// outside the document's folder.
#include "tests/canvas/document/ActionStub.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// An "open a file" action that names one file.
class FileAction : public kptest::ActionStub<FileAction, IKpAttachFileInfo> {
public:
    FileAction() { type = QStringLiteral("actionOpen"); }
    QString file;
    HRESULT get_Param(QString* text) override {
        if (text) *text = file;
        return S_OK;
    }
    HRESULT GetAttachFileCount(int32_t* count) override {
        if (count) *count = 1;
        return S_OK;
    }
    HRESULT GetAttachFile(int32_t index, QString* path) override {
        if (path && index == 0) *path = file;
        return S_OK;
    }
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t, const QString&, const QString&) override { return S_OK; }
};

} // namespace

TEST(AttachedFiles, ShownSlidesAndTheirItemsFileTheirFilesByFolder) {
    kptest::TempRoot root;
    const QString base = root.path() + QStringLiteral("/lesson/");
    QDir().mkpath(base);
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, base + QStringLiteral("sky.png"), nullptr);
    kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(1, 1);
    ASSERT_TRUE(item);
    kp::ComPtr<FileAction> action = FileAction::create();
    action->file = QStringLiteral("/elsewhere/notes.pdf");
    kp::ComPtr<IKpActionSettings> actions = kp::query<IKpActionSettings>(item.get());
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->AddAction(0, action.get()), S_OK);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QStringLiteral("/pictures/sea.png"), nullptr);
    // A slide held for undo brings no files.
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QStringLiteral("/pictures/gone.png"), nullptr);
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 2u);

    struct Case {
        int32_t flags;
        QStringList inside, outside;
    } cases[] = {
        {0, {}, {}}, // slides not asked for
        {2, {}, {}},
        {loadBaseInformation, {base + "sky.png"}, {"/elsewhere/notes.pdf", "/pictures/sea.png"}},
    };
    for (const Case& c : cases) {
        QStringList inside, outside;
        f.slides()->ForEachSlideCollectFiles(base, c.flags, inside, outside);
        EXPECT_EQ(inside, c.inside) << c.flags;
        EXPECT_EQ(outside, c.outside) << c.flags;
    }
    // Without the base-information bit a slide files its background only.
    QStringList inside, outside;
    f.slides()->GetSlideAt(0)->CollectFiles(base, 2, inside, outside);
    EXPECT_EQ(inside, QStringList{base + "sky.png"});
    EXPECT_TRUE(outside.isEmpty());
    // A deleted item is only found among all items.
    inside.clear();
    outside.clear();
    CKpPrimitiveItems* items = f.slides()->GetSlideAt(0)->itemList();
    items->RemoveItemAt(CKpPrimitiveItems::List::Shown, 0);
    items->CollectFiles(base, 1, false, inside, outside);
    EXPECT_TRUE(outside.isEmpty());
    items->CollectFiles(base, 1, true, inside, outside);
    EXPECT_EQ(outside, QStringList{"/elsewhere/notes.pdf"});
}
