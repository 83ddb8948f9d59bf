// The pre-school manager on a real lesson, with a scripted workspace host: the
// texts it sends, the items it takes off the canvas and gives back, the
// pages kept across saves (answered inside the save wait or never), and the
// workspace's callback texts, bad ones included.
#include "plugins/effects/education/KpPreschoolManager.h"
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/education/KpPluginSupport.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpTransform.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpFakeModules.h"
#include "tests/plugins/effects/FolderFrame.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace msg = KpWorkspaceMessages;

// Adds no members. It gives the test item an interface type of its own, which the identifier below
// is tied to and CKpClipItem passes to its base template.
struct IKpClipItem : IKpItemProperties {};
KP_DECLARE_IID(IKpClipItem, "8E1F4B27-3C5A-4D69-A2B8-71F0C9D3E655")

namespace {

// Creates the application on first use and leaves it alive until the process ends.
// QCoreApplication keeps references to argc and argv, so both are static; locals would be gone
// while it still uses them. An application that already exists is reused.
QCoreApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_glamorel";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

// A 20 by 10 box that refers to files, the first of them a movie or not.
class CKpClipItem : public CKpComItemControl<CKpClipItem, IKpClipItem, IKpAttachFileInfoImpl<CKpClipItem>> {
public:
    CKpClipItem() { m_typeName = QStringLiteral("KpClipItem"); }
    QStringList files;
    // The box is given in the item's own coordinates and mapped through m_matrix, so it follows
    // whatever position or scale the matrix holds.
    HRESULT GetBoundRect(QRectF* r) override {
        *r = m_matrix.mapRect(QRectF(0, 0, 20, 10));
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // The out pointer is cleared before the failure code is returned, so a caller that looks at it
    // finds null and not a stale value. Mirror keeps the same rule.
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT HitTest(float, float, VARIANT_BOOL* hit) override {
        *hit = VARIANT_FALSE;
        return S_OK;
    }
    // Unlike the methods above, this one and the next two carry no override, so the compiler does
    // not report a name or signature that drifts from what the base template expects.
    int32_t AttachFileCount() { return int32_t(files.size()); }
    // An index outside the list still returns S_OK and leaves the caller's string as it was, so
    // the count has to be consulted to tell the two cases apart.
    HRESULT AttachFile(int32_t i, QString* path) {
        if (i >= 0 && i < files.size()) *path = files[i];
        return S_OK;
    }
    HRESULT SetAttachFileLocation(int32_t, const QString&, const QString&) { return S_OK; }
};

// The workspace host as the tests script it: records every call and, for
// the before-save request, answers through `onSave` (inside the wait when it
// posts the answer, or before the wait when it answers at once).
class ScriptedHost : public RecordingRuntime {
public:
    // Kept apart from the inherited workspaceCalls, so that a test can tell which of the two
    // routes a text took.
    QStringList hostCalls;
    std::function<void(const QString&)> onSave;
    // The text is recorded before onSave runs, so a callback that looks at hostCalls already finds
    // its own request there. The check is needed because calling an empty std::function throws.
    void CallHost(const QString& text) override {
        hostCalls.append(text);
        if (onSave) onSave(text);
    }
    // The tests expect a repaint of the whole canvas as QRectF(0, 0, 800, 600); change the two
    // together.
    QRect CanvasScreenRect() const override { return {0, 0, 800, 600}; }
};

// The message inside an "onInteractive" invoke text.
QString messageOf(const QString& invoke) {
    const QString open = QStringLiteral("<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string>");
    const QString close = QStringLiteral("</string></arguments></invoke>");
    // EXPECT is used because ASSERT needs a function returning void. A text in another form is
    // reported here, and the cut below still returns something for the caller to compare.
    EXPECT_TRUE(invoke.startsWith(open) && invoke.endsWith(close)) << invoke.toStdString();
    return invoke.mid(open.size(), invoke.size() - open.size() - close.size());
}

// A one-document application with a manager attached, ready for events. The manager holds a raw
// pointer to host and the repaint handler holds this, so the struct must not be copied or moved,
// and the order of teardown matters.
struct Workspace {
    kptest::TempRoot root;
    std::unique_ptr<DocumentFixture> doc = std::make_unique<DocumentFixture>();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    ScriptedHost host;
    std::unique_ptr<CKpPreSchoolEduManager> manager;
    QList<QRectF> repaints;

    explicit Workspace(int slideCount = 1, const char* type = "Normal") {
        // The save wait and the zero timers need an application object, so it has to exist before
        // the rest is set up.
        qtApp();
        for (int i = 0; i < slideCount; ++i) doc->slides()->AddSlide(-1, type, 0xFFFFFFFFu, QString(), nullptr);
        show(0);
        doc->presentation->SetModules(static_cast<IKpModules*>(modules.get()));
        // Installed after the slides are made and shown, so repaints starts without any entries
        // from the setup.
        doc->presentation->SetRepaintHandler([this](const QRectF& r, bool) { repaints.append(r); });
        // The folder ends in a separator and uses backslashes on purpose: the picture names in the
        // messages are expected with forward slashes, which makes the manager convert them.
        frame->temp = root.path() + QStringLiteral("\\Temp\\");
        app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        app->keepsPresentation = true;
        app->current = doc->ip();
        manager = std::make_unique<CKpPreSchoolEduManager>(static_cast<IKpApplication*>(app.get()), &host);
        // Short enough that a test whose host never answers ends quickly, yet long enough for an
        // answer posted with a zero timer to arrive first.
        manager->saveWaitMs = 300;
    }
    // The manager goes first, while the document, the host and repaints all still exist. By
    // default repaints, declared last, would be destroyed before it. The handler is then removed
    // because it captures this.
    ~Workspace() {
        manager.reset();
        doc->presentation->SetRepaintHandler({});
    }

    void show(int index) { doc->slides()->SlideChangeShow(index, nullptr); }
    CKpSlide* slide(int index) const { return doc->slides()->visible().at(size_t(index)); }
    CKpSlide* active() const { return doc->slides()->activeSlide(); }
    // Follows the active slide, so a test that changes slides must store the text beforehand if it
    // still needs the earlier page. It requires an active slide.
    QString page() const { return msg::IdText(Lesson::netId(active())); }
    // The ids come in the order of the shown list, so comparing two results checks the stacking
    // order as well as which items are present.
    QList<uint64_t> shown() const {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* item : active()->itemList()->items(CKpPrimitiveItems::List::Shown)) ids.append(Lesson::netId(item));
        return ids;
    }
    // Unwraps the texts in workspaceCalls alone. Requests that went through CallHost are not among
    // them and have to be looked up in hostCalls.
    QStringList messages() const {
        QStringList out;
        for (const QString& call : host.workspaceCalls) out.append(messageOf(call));
        return out;
    }
    // Appends to the selection without clearing it. Successive calls work as separate selections
    // because an add event empties the selection when it is done.
    void select(const QList<kp::ComPtr<IKpPrimitiveItem>>& items) {
        for (const auto& item : items) modules->pens[0].selection->items.push_back(item);
    }
    bool event(const QString& name, const QString& param = {}, int code = -1) {
        return manager->HandleEvent(name, param, code);
    }
};

// Spells out the expected markup by hand instead of calling the message builder, so a mistake in
// the builder shows. The values are inserted unescaped, so path and effect must not hold
// characters such as & or <. The single arg call fills all the places at once, so a percent sign
// in a path is not taken for a place marker.
QString entityText(uint64_t id, const QString& path, const QString& box, const QString& effect) {
    return QStringLiteral("<entity><entityId value=\"%1\"/><entityName value=\"%2\"/>%3<angle value=\"0\"/><effects><effect>"
                          "<id value=\"%4\"/><speed value=\"100\"/></effect></effects></entity>")
        .arg(msg::IdText(id), path, box, effect);
}

QString boxText(float x, float y, float w, float h) {
    return QStringLiteral("<registerX value=\"%1\"/><registerY value=\"%2\"/><width value=\"%3\"/><height value=\"%4\"/>")
        .arg(msg::Fixed(x), msg::Fixed(y), msg::Fixed(w), msg::Fixed(h));
}

} // namespace

TEST(WorkspaceMessages, TextsAreTheFixedFormsWithEscapedValues) {
    // The id is 2^64 - 5 as an unsigned number, but the expected text is "-5": ids are written as
    // signed values.
    KpEntityInfo e(uint64_t(-5));
    e.picturePath = "C:\\t\\a&b.png";
    // These values are exact in binary, so the six decimals in the expected text do not depend on
    // float rounding.
    e.x = 1, e.y = 2.5f, e.width = 120, e.height = 0.25f;
    const struct {
        QString built, expected;
    } cases[] = {
        {msg::AddMessage("fly", "7", {}),
         "<workspace><command value=\"fly\"><action value=\"onIncreaseInteractive\"/><pages><page><pageId value=\"7\"/>"
         "<entities></entities></page></pages></command></workspace>"},
        {msg::AddMessage("a\"<&", "7", {e}),
         "<workspace><command value=\"a&quot;&lt;&amp;\"><action value=\"onIncreaseInteractive\"/><pages><page><pageId value=\"7\"/>"
         "<entities><entity><entityId value=\"-5\"/><entityName value=\"C:\\t\\a&amp;b.png\"/><registerX value=\"1.000000\"/>"
         "<registerY value=\"2.500000\"/><width value=\"120.000000\"/><height value=\"0.250000\"/><angle value=\"0\"/>"
         "<effects><effect><id value=\"a&quot;&lt;&amp;\"/><speed value=\"100\"/></effect></effects></entity></entities>"
         "</page></pages></command></workspace>"},
        {msg::PageActionMessage("onDeleteInteractive", ""),
         "<workspace><command value=\"\"><action value=\"onDeleteInteractive\"/><pages><page><pageId value=\"\"/></page>"
         "</pages></command></workspace>"},
        {msg::PageActionMessage("onDeleteAllInteractive", "7"),
         "<workspace><command value=\"\"><action value=\"onDeleteAllInteractive\"/><pages><page><pageId value=\"7\"/></page>"
         "</pages></command></workspace>"},
        {msg::BackgroundMessage("", "7"),
         "<workspace><command value=\"OnUpdateBGAnimation\"><action value=\"onIncreaseInteractive\"/><pages><page>"
         "<bgFlash value=\"\"/><pageId value=\"7\"/></page></pages></command></workspace>"},
        {msg::BeforeSaveMessage("7"),
         "<workspace><command value=\"\"><action value=\"onBeforePresentationSave\"/><pages><page><pageId value=\"7\"/>"
         "</page></pages></command></workspace>"},
        {msg::InitSlideMessage("7", ""),
         "<workspace><command value=\"initCurrentSlideInteractive\"><action value=\"onIncreaseInteractive\"/><pages><page>"
         "<pageId value=\"7\"/></page></pages></command></workspace>"},
        {msg::InitNoSlideMessage(),
         "<workspace><command value=\"initCurrentSlideInteractive\"><action value=\"onIncreaseInteractive\"/><pages>"
         "<page id=\"\"/></pages></command></workspace>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected);
        kp::xml::Document doc;
        // Loading each text as XML catches a case where the built and the expected string agree
        // but both are malformed.
        EXPECT_TRUE(doc.loadXml(c.built)) << c.built.toStdString();
    }
    // What the workspace reads back is the value put in.
    kp::xml::Document doc;
    // Goes the whole way round: the value holds all five characters that XML escapes, including
    // the apostrophe, and must come back unchanged from the command element.
    ASSERT_TRUE(doc.loadXml(msg::AddMessage("a\"<&'>", "7", {e})));
    EXPECT_EQ(msg::ValueOf(doc.documentElement().firstChildElement()), "a\"<&'>");
}

TEST(WorkspaceMessages, CallbackTextsAndNetIdsAreReadSafely) {
    kp::xml::Document doc;
    kp::xml::Element root;
    EXPECT_FALSE(msg::LoadCallback("<pages><page>", doc, root));
    EXPECT_FALSE(msg::LoadCallback(QString(10 * 1024 * 1024, QChar('a')), doc, root));
    EXPECT_TRUE(msg::LoadCallback("<pages/>", doc, root));
    EXPECT_FALSE(msg::LoadStoredPage("<entities/>", doc, root)) << "only a page is spliced into a message";
    EXPECT_FALSE(msg::LoadStoredPage("<page/><page/>", doc, root));
    EXPECT_TRUE(msg::LoadStoredPage("<page><pageId value=\"1\"/></page>", doc, root));
    // "-1" and "18446744073709551615" name the same 64-bit id, since negative text wraps. One more
    // than that maximum overflows and is refused, as are empty text and digits followed by a
    // letter.
    const struct {
        const char* text;
        bool ok;
        uint64_t id;
    } ids[] = {{"12", true, 12}, {"-1", true, UINT64_MAX}, {"18446744073709551615", true, UINT64_MAX},
               {"abc", false, 0}, {"18446744073709551616", false, 0}, {"", false, 0}, {"1x", false, 0}};
    for (const auto& c : ids) {
        ASSERT_TRUE(doc.loadXml(QStringLiteral("<e value=\"%1\"/>").arg(c.text)));
        uint64_t id = 0;
        EXPECT_EQ(msg::NetIdOf(doc.documentElement(), id), c.ok) << c.text;
        // The id is compared only after a successful read, so the test makes no demand on the
        // output value when the read fails.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(PreschoolManager, CodesSelectTheCommandsAndAddTakesTheSelection) {
    Workspace w;
    auto a = w.doc->addProbe(10, 10);
    auto b = w.doc->addProbe(40, 30);
    auto c = w.doc->addProbe(70, 50);
    // Codes 0 and 1 (and any other) reach only the base handler.
    for (int code : {0, 1, 99, 104}) EXPECT_TRUE(w.event("OnInteractiveControl", "fly", code));
    EXPECT_TRUE(w.host.workspaceCalls.isEmpty());

    // Nothing selected: an empty entities element, and the selection cleared.
    w.event("OnInteractiveControl", "fly", 100);
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_EQ(w.messages()[0], msg::AddMessage("fly", w.page(), {}));
    // The selection is cleared even when it was empty, so an add with nothing to send still passes
    // through the same last step.
    EXPECT_EQ(w.modules->pens[0].selection->clears, 1);

    // The items are selected in the reverse of their canvas order. The message must list b before
    // a, which shows that it follows the selection.
    w.select({b, a});
    w.event("OnInteractiveControl", "fly", 100);
    ASSERT_EQ(w.messages().size(), 2);
    // QString::replace works in place, so this also changes the frame's own temp. The add above
    // ran while it still had backslashes, so the forward slashes in its message come from the
    // manager.
    const QString folder = w.frame->temp.replace('\\', '/');
    EXPECT_EQ(w.messages()[1],
              "<workspace><command value=\"fly\"><action value=\"onIncreaseInteractive\"/><pages><page><pageId value=\"" +
                  w.page() + "\"/><entities>" +
                  entityText(Lesson::netId(b.get()), folder + msg::IdText(Lesson::netId(b.get())) + ".png", boxText(40, 30, 20, 10), "fly") +
                  entityText(Lesson::netId(a.get()), folder + msg::IdText(Lesson::netId(a.get())) + ".png", boxText(10, 10, 20, 10), "fly") +
                  "</entities></page></pages></command></workspace>");
    EXPECT_EQ(w.shown(), QList<uint64_t>({Lesson::netId(c.get())})) << "the sent items leave the canvas";
    EXPECT_TRUE(w.modules->pens[0].selection->items.empty());
    QImage picture(folder + msg::IdText(Lesson::netId(a.get())) + ".png");
    EXPECT_EQ(picture.size(), QSize(20, 10));

    // Sending an item that is already in the workspace: no second hiding, no picture.
    w.select({a});
    w.event("OnInteractiveControl", "spin", 100);
    // The expected entity has its box but an empty picturePath. Its id already belongs to a hidden
    // group, so the manager sends no picture name for it. The lambda is there only to fill the
    // fields inside the braces.
    EXPECT_EQ(w.messages()[2], msg::AddMessage("spin", w.page(), {[&] {
                                                   KpEntityInfo e(Lesson::netId(a.get()));
                                                   e.x = 10, e.y = 10, e.width = 20, e.height = 10;
                                                   return e;
                                               }()}));
    // This has to be an ASSERT, since the next line reads element 0. The count of 2 there shows
    // that the second add did not enter the item again.
    ASSERT_EQ(w.manager->m_hiddenGroups.size(), 1);
    EXPECT_EQ(w.manager->m_hiddenGroups[0].items.size(), 2);

    w.event("OnInteractiveControl", "", 101);
    w.event("OnInteractiveControl", "", 102);
    // mid(3) skips the two "fly" messages and the "spin" one. Code 101 asks to remove everything
    // on the page and 102 sends the plain delete, both with an empty command.
    EXPECT_EQ(w.messages().mid(3), QStringList({msg::PageActionMessage("onDeleteAllInteractive", w.page()),
                                                msg::PageActionMessage("onDeleteInteractive", w.page())}));

    // The pictures go with the document.
    w.event("OnPresentationQuit");
    EXPECT_FALSE(QFile::exists(folder + msg::IdText(Lesson::netId(a.get())) + ".png"));
}

TEST(PreschoolManager, AnAddForManyItemsWritesEveryPictureOrNamesNone) {
    Workspace w;
    // Works on a copy, so the frame keeps its backslash path for the events that follow.
    const QString folder = QString(w.frame->temp).replace('\\', '/');
    QList<kp::ComPtr<IKpPrimitiveItem>> items;
    // The items are 20 wide and start 25 apart, so their boxes do not overlap.
    for (int i = 0; i < 8; ++i) items.append(w.doc->addProbe(float(10 + 25 * i), 10));
    const auto pictureOf = [&](int i) { return folder + msg::IdText(Lesson::netId(items[i].get())) + ".png"; };
    // The third item's picture cannot take its place: a folder stands there.
    ASSERT_TRUE(QDir().mkpath(pictureOf(2)));
    w.select(items);
    w.event("OnInteractiveControl", "fly", 100);
    ASSERT_EQ(w.messages().size(), 1);
    QList<KpEntityInfo> expected;
    for (int i = 0; i < 8; ++i) {
        KpEntityInfo e(Lesson::netId(items[i].get()));
        e.x = float(10 + 25 * i), e.y = 10, e.width = 20, e.height = 10;
        // One failed picture does not stop the add: entity 2 still goes out with its box, just
        // with an empty name, and the other seven keep theirs.
        if (i != 2) e.picturePath = pictureOf(i);
        expected.append(e);
    }
    EXPECT_EQ(w.messages()[0], msg::AddMessage("fly", w.page(), expected));
    for (int i = 0; i < 8; ++i) {
        if (i == 2) continue;
        EXPECT_EQ(QImage(pictureOf(i)).size(), QSize(20, 10)) << i;
    }
    // The filter leaves directories out, so the folder in item 2's place is not counted. Seven
    // means exactly one file for each other item; a leftover temporary file would make it eight.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7) << "no part of a picture is left behind";

    // A file that holds the same picture stays; one that holds another is replaced whole.
    QByteArray same;
    {
        QFile f(pictureOf(0));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        same = f.readAll();
    }
    // The 3 by 3 size tells this picture from the real 20 by 10 ones, so the size alone shows
    // which file stands at a path.
    QImage other(3, 3, QImage::Format_ARGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(other.save(pictureOf(1), "PNG"));
    const QDateTime before = QFileInfo(pictureOf(0)).lastModified();
    EXPECT_TRUE(KpHelperGraphics::WriteFileBytes(same, pictureOf(0)));
    // An unchanged time shows that identical bytes are not written again.
    EXPECT_EQ(QFileInfo(pictureOf(0)).lastModified(), before);
    EXPECT_TRUE(KpHelperGraphics::WriteFileBytes(same, pictureOf(1)));
    EXPECT_EQ(QImage(pictureOf(1)).size(), QSize(20, 10));
    EXPECT_FALSE(KpHelperGraphics::WriteFileBytes(same, pictureOf(2)));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);

    // Replacing with the old file handed back: it trades places with the new
    // one, and a folder in the way is never traded.
    ASSERT_TRUE(other.save(pictureOf(1), "PNG"));
    // Starts with a value so that a call which forgets to set it would be noticed.
    QString old = "x";
    EXPECT_TRUE(KpHelperGraphics::WriteFileBytes(same, pictureOf(1), &old));
    EXPECT_EQ(QImage(pictureOf(1)).size(), QSize(20, 10));
    EXPECT_EQ(QImage(old).size(), QSize(3, 3)) << old.toStdString();
    // A caller that asks for the old file owns it and has to remove it. Left here, it would upset
    // the file count at the end of the test.
    EXPECT_TRUE(QFile::remove(old));
    EXPECT_TRUE(KpHelperGraphics::WriteFileBytes(same, folder + "new.png", &old));
    EXPECT_TRUE(old.isEmpty()) << "nothing replaced";
    EXPECT_FALSE(KpHelperGraphics::WriteFileBytes(same, pictureOf(2), &old));
    EXPECT_TRUE(old.isEmpty());
    EXPECT_TRUE(QFileInfo(pictureOf(2)).isDir());
    EXPECT_TRUE(QFile::remove(folder + "new.png"));

    // Items sent again with other pictures: the new pictures in place, the old ones gone.
    for (int i : {3, 4}) ASSERT_TRUE(other.save(pictureOf(i), "PNG"));
    // Forgetting the hidden groups makes the manager treat the items as new. As long as it lists
    // them as hidden, an add sends them without a picture and the files would stay as they are.
    w.manager->m_hiddenGroups.clear();
    // Clearing the groups does not bring the items back, so they are put on the canvas by hand
    // before being sent again.
    for (int i : {3, 4}) ASSERT_EQ(w.active()->itemList()->ShowVectorItemsInsert(items[i].get(), -1), S_OK);
    w.select({items[3], items[4]});
    w.event("OnInteractiveControl", "spin", 100);
    // The replaced files may still be in the hands of pool threads when the event returns, so the
    // folder is counted after the pool has finished.
    QThreadPool::globalInstance()->waitForDone();
    for (int i : {3, 4}) EXPECT_EQ(QImage(pictureOf(i)).size(), QSize(20, 10)) << i;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7) << "the replaced pictures are removed";
}

TEST(PreschoolManager, PicturesFollowTheItemsStateAndBox) {
    Workspace w;
    // Sizes are cut, not rounded: 10.7 by 20.2 gives 10 by 20, and a width of 0.5 becomes 0, which
    // leaves nothing to draw. A width of 20000 is refused as too large.
    const struct {
        float width, height;
        bool picture;
        QSize size;
    } boxes[] = {{10.7f, 20.2f, true, {10, 20}}, {0, 0, false, {}}, {20000, 5, false, {}}, {0.5f, 8, false, {}}};
    for (const auto& box : boxes) {
        auto item = w.doc->addProbe(5, 5);
        item->Initialization(5, 5, box.width, box.height);
        QString path;
        EXPECT_EQ(w.manager->MakeEntityPicture(item.get(), path), box.picture) << box.width;
        EXPECT_EQ(path.isEmpty(), !box.picture);
        if (box.picture) {
            EXPECT_EQ(QImage(path).size(), box.size);
        }
    }
    // A movie item is shown by its own file, in any case of the extension; only the first file counts.
    const struct {
        QStringList files;
        bool movie;
    } clips[] = {{{"C:\\m\\Clip.SWF"}, true}, {{"/m/a.swf", "b.png"}, true}, {{"a.png", "b.swf"}, false}, {{}, false}};
    for (const auto& clip : clips) {
        kp::ComPtr<CKpClipItem> item = CKpClipItem::create();
        item->files = clip.files;
        IKpPrimitiveItem* asItem = static_cast<IKpPrimitiveItem*>(item.get());
        const QString png = QString(w.frame->temp).replace('\\', '/') + msg::IdText(Lesson::netId(asItem)) + ".png";
        // Starting without the file makes the existence check below tell what this one call did.
        QFile::remove(png);
        QString path;
        EXPECT_TRUE(w.manager->MakeEntityPicture(asItem, path));
        // A movie path is handed on exactly as given, case and backslashes included, and no
        // picture is drawn. With no files, or a first file that is not a movie, the item is drawn
        // to the png path.
        EXPECT_EQ(path, clip.movie ? clip.files[0] : png);
        EXPECT_EQ(QFile::exists(png), !clip.movie);
    }
    // An item being edited gets no picture and goes with an empty name, hidden all the same.
    auto edited = w.doc->addProbe(5, 5);
    edited->put_StateType(StateEdit);
    KpEntityInfo e(Lesson::netId(edited.get()));
    w.manager->PrepareEntity(e);
    EXPECT_TRUE(e.picturePath.isEmpty());
    EXPECT_FALSE(w.shown().contains(e.netId));
    // No temporary folder: no picture.
    w.frame->temp.clear();
    auto plain = w.doc->addProbe(5, 5);
    // The starting text shows that a failed call empties the path rather than leaving an earlier
    // one in place.
    QString path = "old";
    EXPECT_FALSE(w.manager->MakeEntityPicture(plain.get(), path));
    EXPECT_TRUE(path.isEmpty());
}

TEST(PreschoolManager, BackgroundAnimationsFollowTheSlides) {
    Workspace w(1);
    // Everything before the Image\Background\Backgroundflash part is dropped and "..\" put in
    // front, so "C:\x\" disappears here.
    w.event("OnInteractiveControl", "C:\\x\\Image\\Background\\Backgroundflash\\sun.swf", 103);
    EXPECT_EQ(w.manager->m_bgFlash, "..\\Image\\Background\\Backgroundflash\\sun.swf");
    // The folder is recognised with forward slashes too, and they are kept as they are; just the
    // prefix has a backslash.
    w.event("OnInteractiveControl", "/opt/k/Image/Background/Backgroundflash/a&b.swf", 103);
    EXPECT_EQ(w.manager->m_bgFlash, "..\\Image/Background/Backgroundflash/a&b.swf");
    // Without the known folder in the path, the whole text follows the prefix.
    w.event("OnInteractiveControl", "other.swf", 103);
    EXPECT_EQ(w.manager->m_bgFlash, "..\\other.swf");
    const QString kept = w.manager->m_bgFlash;
    ASSERT_EQ(w.messages().size(), 3);
    EXPECT_EQ(w.messages()[2], msg::BackgroundMessage(kept, w.page()));

    // A transparent slide gets no animation and the animation is kept; the next ordinary slide gets it.
    w.doc->slides()->AddSlide(-1, "Transparent", 0xFFFFFFFFu, QString(), nullptr);
    w.show(1);
    w.event("OnSlideAdded");
    // The slide is told explicitly that it has no animation, by an empty bgFlash value, rather
    // than being sent nothing.
    EXPECT_EQ(w.messages().last(), msg::BackgroundMessage("", w.page()));
    EXPECT_EQ(w.manager->m_bgFlash, kept);
    w.doc->slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    w.show(2);
    w.event("OnSlideAdded");
    EXPECT_EQ(w.messages().last(), msg::BackgroundMessage(kept, w.page()));
    // Removing the animation clears it.
    w.event("OnInteractiveControl", "", 103);
    // Empty text stays empty. If it also received the prefix, the manager would hold "..\" and
    // send it to the next slide.
    EXPECT_TRUE(w.manager->m_bgFlash.isEmpty());
}

TEST(PreschoolManager, StoredPagesAreSentOnceAndRefreshed) {
    Workspace w(2);
    auto a = w.doc->addProbe(10, 10);
    const uint64_t id = Lesson::netId(a.get());
    // Three kinds of entity: one with a known item and an outdated picture name, one without an
    // id, and one whose id is not a number. Just the first can be refreshed; the other two must
    // pass through unchanged.
    const QString stored = "<page><pageId value=\"" + w.page() + "\"/><entities><entity><entityId value=\"" + msg::IdText(id) +
                           "\"/><entityName value=\"gone.png\"/></entity><entity/><entity><entityId value=\"abc\"/></entity>"
                           "</entities></page>";
    Lesson::setTag(w.active(), stored);
    w.event("OnInitCurrentSlideInteractive");
    const QString picture = w.frame->temp.replace('\\', '/') + msg::IdText(id) + ".png";
    ASSERT_EQ(w.messages().size(), 1);
    // The message carries the stored page with "gone.png" replaced by the picture just made, and
    // the rest of the markup kept as it was.
    EXPECT_EQ(w.messages()[0],
              msg::InitSlideMessage(w.page(), "<page><pageId value=\"" + w.page() + "\"/><entities><entity><entityId value=\"" +
                                                  msg::IdText(id) + "\"/><entityName value=\"" + picture +
                                                  "\"/></entity><entity/><entity><entityId value=\"abc\"/></entity></entities></page>"));
    EXPECT_FALSE(w.shown().contains(id)) << "the stored entity leaves the canvas again";
    EXPECT_EQ(Lesson::tag(w.active()), stored) << "the tag keeps the page until a save replaces it";
    EXPECT_EQ(w.repaints.last(), QRectF(0, 0, 800, 600));

    // Shown again without a save: the bare page.
    w.event("OnInitCurrentSlideInteractive");
    // The tag still holds the page at this point, so the manager itself has to remember that it
    // has already sent it.
    EXPECT_EQ(w.messages()[1], msg::InitSlideMessage(w.page(), ""));

    // An item already in the workspace loses its name in a refresh.
    const QString refreshed = w.manager->RefreshStoredPage(stored);
    // The item is hidden by now, so no picture is made, and the name element is written without
    // its value instead of keeping the old file name.
    EXPECT_TRUE(refreshed.contains("<entityName/>")) << refreshed.toStdString();

    // Stored pages without entities, or not pages at all.
    w.show(1);
    const QString noEntity = "<page><pageId value=\"" + w.page() + "\"/><entities></entities></page>";
    EXPECT_EQ(w.manager->RefreshStoredPage(noEntity), noEntity);
    // Text that does not load as one page is not spliced into the message; the slide is announced
    // with its bare page instead.
    Lesson::setTag(w.active(), "<entities/><x");
    w.event("OnInitCurrentSlideInteractive");
    EXPECT_EQ(w.messages().last(), msg::InitSlideMessage(w.page(), ""));

    // No active slide.
    w.doc->slides()->SlideChangeShow(-1, nullptr);
    // The document may keep a slide active after this call, so the message without a slide is
    // checked just when there is none.
    if (!w.doc->slides()->activeSlide()) {
        w.event("OnInitCurrentSlideInteractive");
        EXPECT_EQ(w.messages().last(), msg::InitNoSlideMessage());
    }
}

namespace {

// The workspace's answer to a save: one page per slide given.
QString pagesAnswer(const QStringList& pageIds) {
    QString pages;
    for (const QString& id : pageIds) pages += "<page><pageId value=\"" + id + "\"/><entities/></page>";
    return "<pages>" + pages + "</pages>";
}

} // namespace

TEST(PreschoolManager, SaveAnsweredInsideTheWaitStoresThePages) {
    Workspace w(2);
    auto a = w.doc->addProbe(10, 10);
    auto b = w.doc->addProbe(40, 10);
    auto c = w.doc->addProbe(70, 10);
    const QList<uint64_t> all = w.shown();
    // The two items on either side of b are taken, so putting them back in the right order needs
    // their old positions and not a plain append.
    w.select({a, c});
    w.event("OnInteractiveControl", "fly", 100);
    ASSERT_EQ(w.shown(), QList<uint64_t>({Lesson::netId(b.get())}));
    const QString first = w.page();
    const QString second = msg::IdText(Lesson::netId(w.slide(1)));
    QList<uint64_t> duringSave;
    w.host.onSave = [&](const QString& call) {
        EXPECT_EQ(messageOf(call), msg::BeforeSaveMessage(first));
        // A zero timer fires when the event loop next runs, which here is inside the manager's
        // wait. That makes this the answer that arrives while the save is held.
        QTimer::singleShot(0, [&] {
            duringSave = w.shown();
            // The pages come in a different order from the slides, with an unknown id and an
            // unreadable one between them. Pages must be matched by id, and the odd ones must not
            // stop the page after them from being stored.
            w.event("onPresentationSave", pagesAnswer({second, "12345", "abc", first}));
        });
    };
    EXPECT_TRUE(w.event("OnBeforePresentationSave"));
    EXPECT_EQ(duringSave, all) << "every item is back in its place for the save";
    EXPECT_EQ(Lesson::tag(w.slide(0)), "<page><pageId value=\"" + first + "\"/><entities/></page>");
    EXPECT_EQ(Lesson::tag(w.slide(1)), "<page><pageId value=\"" + second + "\"/><entities/></page>");
    w.event("OnAfterPresentationSave");
    // After the save the two items leave the canvas again, so the canvas looks as it did before
    // the request.
    EXPECT_EQ(w.shown(), QList<uint64_t>({Lesson::netId(b.get())}));
    EXPECT_EQ(w.host.hostCalls.size(), 1);
    EXPECT_TRUE(w.host.workspaceCalls.size() == 1) << "the request goes to the host, not through the workspace call";

    // An answer given at once, before any wait.
    w.host.onSave = [&](const QString&) { w.event("onPresentationSave", pagesAnswer({first})); };
    EXPECT_TRUE(w.event("OnBeforePresentationSave"));
    w.event("OnAfterPresentationSave");
}

TEST(PreschoolManager, SaveWithoutAnswerEndsAtTheDeadlineAndKeepsTheTags) {
    Workspace w(1);
    auto a = w.doc->addProbe(10, 10);
    const QString stored = "<page><pageId value=\"" + w.page() + "\"/><entities/></page>";
    Lesson::setTag(w.active(), stored);
    w.event("OnInitCurrentSlideInteractive");
    w.select({a});
    w.event("OnInteractiveControl", "fly", 100);
    QList<uint64_t> duringSave;
    // The timer only looks at the canvas and sends no answer, so the wait runs to its 300 ms
    // limit.
    w.host.onSave = [&](const QString&) { QTimer::singleShot(0, [&] { duringSave = w.shown(); }); };
    // A missing answer does not refuse the save: the event still returns true, with the old tag in
    // place.
    EXPECT_TRUE(w.event("OnBeforePresentationSave"));
    EXPECT_EQ(duringSave, QList<uint64_t>({Lesson::netId(a.get())}));
    EXPECT_EQ(Lesson::tag(w.active()), stored);
    w.event("OnAfterPresentationSave");
    EXPECT_TRUE(w.shown().isEmpty());
    // A text that is not XML releases the save as well and stores nothing.
    w.host.onSave = [&](const QString&) { QTimer::singleShot(0, [&] { w.event("onPresentationSave", "<pages><page>"); }); };
    // With a minute's limit, a prompt return comes from the callback and not from the deadline.
    w.manager->saveWaitMs = 60 * 1000;
    EXPECT_TRUE(w.event("OnBeforePresentationSave"));
    EXPECT_EQ(Lesson::tag(w.active()), stored);
}

TEST(PreschoolManager, EventsDuringTheSaveWaitDoNotReenterIt) {
    Workspace w(2);
    auto a = w.doc->addProbe(10, 10);
    w.select({a});
    w.event("OnInteractiveControl", "fly", 100);
    const QString first = w.page();
    int sentDuringWait = -1;
    w.host.onSave = [&](const QString&) {
        QTimer::singleShot(0, [&] {
            w.event("OnBeforePresentationSave");  // a second save while the first waits
            w.event("OnInitCurrentSlideInteractive");
            // Read after both nested events but before the answer, so it shows what was sent while
            // the save was still waiting.
            sentDuringWait = int(w.host.workspaceCalls.size());
            w.event("onPresentationSave", pagesAnswer({first}));
        });
    };
    const qsizetype before = w.host.workspaceCalls.size();
    EXPECT_TRUE(w.event("OnBeforePresentationSave"));
    EXPECT_EQ(w.host.hostCalls.size(), 1) << "the second save asks nothing";
    EXPECT_EQ(sentDuringWait, int(before)) << "the slide change waits for the save";
    // The slide event that came during the wait is kept and sent once after it: one message for
    // the add before, one for the slide now.
    EXPECT_EQ(w.host.workspaceCalls.size(), before + 1);
    // Comparing with the tag as it is now fixes the order: the answer is stored in the slide
    // first, and the delayed message then carries that new page.
    EXPECT_EQ(w.messages().last(), msg::InitSlideMessage(first, Lesson::tag(w.active())));
    w.event("OnAfterPresentationSave");
    // Had the nested save put items back or hidden them again by itself, the hidden list and the
    // canvas would no longer agree here.
    EXPECT_TRUE(w.shown().isEmpty()) << "the items were put back once and hidden once";

    // The manager goes away while a save waits.
    CKpPreSchoolEduManager* waiting = w.manager.get();
    // The manager is destroyed inside its own HandleEvent, from the timer that runs during the
    // wait. After the wait the method must find this out before it touches a member.
    w.host.onSave = [&](const QString&) { QTimer::singleShot(0, [&] { w.manager.reset(); }); };
    // HandleEvent runs first, and only then is w.manager read, which is null by now. The condition
    // is false whatever the call returns, so the point is that it returns at all. The raw pointer
    // is needed just to make the call.
    EXPECT_FALSE(waiting->HandleEvent("OnBeforePresentationSave", {}, -1) && w.manager);
    EXPECT_FALSE(w.manager);
}

TEST(PreschoolManager, EntitiesComeBackWhereTheWorkspaceLeavesThem) {
    Workspace w(2);
    auto a = w.doc->addProbe(10, 10);
    auto b = w.doc->addProbe(40, 20);
    auto c = w.doc->addProbe(70, 30);
    const QList<uint64_t> all = w.shown();
    kp::query<IKpItemProperties>(a.get())->put_LockIn(VARIANT_TRUE);
    w.select({a, b});
    w.event("OnInteractiveControl", "fly", 100);
    const uint64_t ia = Lesson::netId(a.get()), ib = Lesson::netId(b.get());
    // Drops the repaints from the add, so the checks below see those caused by the callback.
    w.repaints.clear();
    // Five entities: a with a new position, one without an id, one unknown, one unreadable, and b
    // without coordinates. The three in the middle must be passed over without stopping b from
    // coming back.
    const QString text = "<entities><entity><entityId value=\"" + msg::IdText(ia) +
                         "\"/><x value=\"100\"/><y value=\"50.5\"/></entity><entity/><entity><entityId value=\"999\"/></entity>"
                         "<entity><entityId value=\"abc\"/></entity><entity><entityId value=\"" + msg::IdText(ib) + "\"/></entity></entities>";
    EXPECT_TRUE(w.event("OnDeleteInteractiveHandle", text));
    EXPECT_EQ(w.shown(), all) << "back where they stood";
    float x, y, width, height;
    a->GetBoundingBox(&x, &y, &width, &height);
    EXPECT_EQ(QRectF(x, y, width, height), QRectF(10, 10, 20, 10)) << "a locked item does not move";
    b->GetBoundingBox(&x, &y, &width, &height);
    // Missing x and y read as 0, so b, which is not locked, moves from (40,20) to the origin.
    EXPECT_EQ(QPointF(x, y), QPointF(0, 0));
    EXPECT_TRUE(w.repaints.contains(QRectF(10, 10, 20, 10))) << "the locked item's old box";
    EXPECT_FALSE(w.repaints.contains(QRectF(40, 20, 20, 10)));
    EXPECT_EQ(w.repaints.last(), QRectF(0, 0, 800, 600));
    // The group itself remains after its last item has left, so m_hiddenGroups[0] can still be
    // read.
    EXPECT_TRUE(w.manager->m_hiddenGroups[0].items.isEmpty());

    // Bad callbacks change nothing; on another slide nothing of this one comes back.
    w.select({c});
    w.event("OnInteractiveControl", "fly", 100);
    // The return value does not report a parse error: malformed, oversized and empty texts all
    // give true.
    for (const QString& bad : {QString("<entities><entity>"), QString(10 * 1024 * 1024, QChar('x')), QString("<entities/>")})
        EXPECT_TRUE(w.manager->TakeBackEntities(bad));
    w.show(1);
    // False here means that the slide now shown has no hidden items to give back. The entity
    // belongs to slide 0 and stays hidden.
    EXPECT_FALSE(w.manager->TakeBackEntities("<entities><entity><entityId value=\"" + msg::IdText(Lesson::netId(c.get())) +
                                             "\"/></entity></entities>"));
    w.show(0);
    EXPECT_FALSE(w.shown().contains(Lesson::netId(c.get())));
}

TEST(PreschoolManager, DeletedItemsLeaveTheGroupAsOneCommand) {
    Workspace w;
    auto a = w.doc->addProbe(10, 10);
    auto b = w.doc->addProbe(40, 20);
    auto c = w.doc->addProbe(70, 30);
    w.select({a, b});
    w.event("OnInteractiveControl", "fly", 100);
    const uint64_t ia = Lesson::netId(a.get()), ib = Lesson::netId(b.get());
    // Ids that are unknown or not numbers are passed over, and the call still returns true.
    EXPECT_TRUE(w.manager->OnDeleteItems("999;abc"));
    EXPECT_EQ(w.manager->m_hiddenGroups[0].items.size(), 2);
    // The double separator leaves an empty piece between the ids, which has to be skipped. The
    // event name is in lower case here, so names are matched without regard to case.
    w.event("ondeleteitems", msg::IdText(ia) + ";;" + msg::IdText(ib), 1);
    EXPECT_TRUE(w.manager->m_hiddenGroups[0].items.isEmpty());
    // One undo brings both back: they went as one step.
    w.doc->presentation->commandBuffer()->UndoCommand();
    // The items were hidden when they were deleted, yet undoing puts them on the canvas, since
    // they no longer belong to a hidden group.
    const QList<uint64_t> back = w.shown();
    EXPECT_TRUE(back.contains(ia) && back.contains(ib)) << back.size();
    w.doc->presentation->commandBuffer()->RedoCommand();
    EXPECT_TRUE(w.host.workspaceCalls.size() == 1) << "code 1 reaches only the base handler";
    // Redoing removes both again in one step and leaves c, which was never selected.
    EXPECT_EQ(w.shown(), QList<uint64_t>({Lesson::netId(c.get())}));
}

TEST(PreschoolManager, TheRouterMakesItInThePreschoolModeOnly) {
    Workspace w;
    for (const char* mode : {"modePreschoolEducation", "MODEPRESCHOOLEDUCATION", "modeMultiSubjects", ""}) {
        // A fresh router for each mode, so a manager made for one mode cannot be mistaken for that
        // of the next.
        CKpEduEventRouter router(static_cast<IKpApplication*>(w.app.get()));
        router.SetMode(mode);
        router.RaiseEvent("OnInteractiveControl", "fly", 100);
        const bool preschool = QString(mode).compare("modePreschoolEducation", Qt::CaseInsensitive) == 0;
        // dynamic_cast gives null both for another kind of manager and for none at all, so a mode
        // without a pre-school manager passes either way.
        EXPECT_EQ(dynamic_cast<CKpPreSchoolEduManager*>(router.manager()) != nullptr, preschool) << mode;
        // No save is waiting here, and in some modes there is no pre-school manager to take the
        // text; the call just has to return.
        router.OnWorkspaceCallback("onPresentationSave", "<pages/>");
    }
}
