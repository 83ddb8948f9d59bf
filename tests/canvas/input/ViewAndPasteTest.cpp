// The slide view tool (pan, zoom out, zoom to a rectangle), pasting from the
// ordinary clipboard (pictures, picture files, text) through the item list,
// and the selection standing in for its items towards the property pane.
#include "InputTestKit.h"

#include "canvas/input/KpBuiltinModules.h"
#include "canvas/input/KpClipboard.h"
#include "interfaces/IKpItemPic.h"
#include "support/KpPictureStub.h"
#include "interfaces/IKpItemTextBox.h"
#include "tests/support/KpTextBoxStubs.h"
#include "tests/support/KpQuestionManagerStub.h"
#include "tests/interfaces/ProbeItem.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

using M = CKpModules;

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// An empty undo list gives an empty name instead of a crash, so a missing command appears as a
// failed name comparison.
QString lastUndoName(InputFixture& f) {
    IKpCommand* last = f.presentation->commandBuffer()->Local().UndoList().Last();
    QString name;
    if (last) last->get_Name(&name);
    return name;
}

void expectNear(QPointF got, QPointF want) {
    EXPECT_NEAR(got.x(), want.x(), 0.01) << "x";
    EXPECT_NEAR(got.y(), want.y(), 0.01) << "y";
}

// The canvas size the zooms fit into: the slide list's page.
QSizeF pageOf(InputFixture& f) { return QSizeF(f.slides()->slideWidth(), f.slides()->slideHeight()); }

// One gesture of the view tool. branch picks what the pen does: 1 pans, 2 zooms out, 3 zooms to a
// rectangle. moves may be empty, which makes the gesture a click.
struct ViewCase {
    const char* name;
    ULONG branch;
    QPoint down;
    std::vector<QPoint> moves;
    QPoint up;
    const char* command; // the undo entry it leaves, "" for none
};

TEST(ViewTool, PansAndZoomsAsOneUndoableStep) {
    const std::vector<QPoint> fiveSteps = {{204, 200}, {208, 200}, {212, 200}, {216, 200}, {220, 200}};
    // Built from the five-step path plus one more point, so the two pans lie on either side of the
    // limit: 5 moves leave no entry, 6 leave one.
    std::vector<QPoint> sixSteps = fiveSteps;
    sixSteps.push_back({224, 200});
    const ViewCase cases[] = {
        {"a pan of 5 steps is not recorded", 1, {200, 200}, fiveSteps, {220, 200}, ""},
        {"a pan of 6 steps is one slide move", 1, {200, 200}, sixSteps, {224, 200}, "Slide_Translate"},
        {"a click zooms out about the pen", 2, {100, 100}, {}, {100, 100}, "Slide_Scale"},
        {"a band of 9 x 50 zooms in about the pen", 3, {100, 100}, {{109, 150}}, {109, 150}, "Slide_Scale"},
        {"a band of 100 x 50 fills the canvas", 3, {100, 100}, {{200, 150}}, {200, 150}, "Slide_Translate_And_Scale"},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputFixture f;
        auto item = f.addProbe(300, 100);
        ASSERT_EQ(f.modules->ProcessSwitchModule(16, c.branch, KpVariant(), 0), S_OK);
        const qsizetype before = f.undoCount();
        f.route(M::MouseDown, mouseText(c.down.x(), c.down.y()));
        for (const QPoint& p : c.moves) f.route(M::MouseMove, mouseText(p.x(), p.y()));
        f.route(M::MouseUp, mouseText(c.up.x(), c.up.y()));

        const QPointF at = boxOf(item.get()).topLeft();
        if (c.branch == 1) {
            // The pan shows on the slide even when it is too short to be recorded: 300 + 20 = 320
            // after five steps, 324 after six.
            expectNear(at, QPointF(300 + (c.up.x() - c.down.x()), 100));
        } else if (c.branch == 2) {
            // Zooming out by 0.8 about (100, 100) brings the item's 200 to the right of the pen
            // down to 160, so x is 260. Its top is level with the pen and stays at 100.
            expectNear(at, QPointF(100 + 0.8 * 200, 100));
        } else if (c.moves.front().x() - c.down.x() < 10) {
            // The band only 9 wide is not fitted to the canvas. It zooms by a fixed 1.25, the
            // inverse of 0.8: 100 + 1.25 * 200 = 350.
            expectNear(at, QPointF(100 + 1.25 * 200, 100));
        } else {
            // The band's centre goes to the canvas's centre, zoomed to fit.
            const QSizeF page = pageOf(f);
            // The smaller ratio lets the whole 100 x 50 band fit. On a page of 1000 x 600 the
            // ratios would be 10 and 12, and 10 is taken.
            const double scale = std::min(page.width() / 100, page.height() / 50);
            const QPointF centre = QRectF(QPointF(0, 0), page).center();
            // The item's corner lies (150, -25) from the band's centre (150, 125). That distance
            // is scaled and laid off from the canvas's centre.
            expectNear(at, centre + (QPointF(300, 100) - QPointF(150, 125)) * scale);
        }
        if (!*c.command) {
            EXPECT_EQ(f.undoCount(), before);
            continue;
        }
        ASSERT_EQ(f.undoCount(), before + 1);
        EXPECT_EQ(lastUndoName(f), QString::fromLatin1(c.command));
        ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
        expectNear(boxOf(item.get()).topLeft(), QPointF(300, 100));
    }
}

TEST(ViewTool, ShowsItsCursorAndRubberBand) {
    InputFixture f;
    kp::ComPtr<CKpModuleTransformer> tool = CKpModuleTransformer::create();
    // The tool is driven directly here, not through the modules, so the test gives it the
    // presentation itself.
    tool->PutPresentation(f.ip());
    const std::pair<ULONG, intptr_t> cursors[] = {{1, CKpModuleTransformer::PanCursor},
                                                  {2, CKpModuleTransformer::ZoomOutCursor},
                                                  {3, CKpModuleTransformer::ZoomRectCursor}};
    for (const auto& [branch, cursor] : cursors) {
        // The last pass leaves the tool in branch 3, which the band checks after the loop depend
        // on.
        tool->OnProcessCommand(branch, KpVariant());
        intptr_t got = 0;
        EXPECT_EQ(tool->get_ModuleCursor(&got), S_OK);
        EXPECT_EQ(got, cursor) << "branch " << branch;
    }
    // The band follows the pen but stays 2 pixels inside the canvas.
    const QSizeF page = pageOf(f);
    ASSERT_GT(page.width(), 20);
    ASSERT_EQ(tool->PerformLButtonDown(0, 10, 10, 0, -0.5f), S_OK);
    tool->PerformDrag(0, 5000, 5000, 0, -0.5f);
    // The pen at 5000 is clamped. With a page 1000 wide the width would be 1000 - 3 - 10 = 987,
    // counted from the press at x = 10. QRect takes a width here, not a right edge.
    EXPECT_EQ(tool->rubberBand(), QRect(10, 10, int(page.width()) - 3 - 10, int(page.height()) - 3 - 10));
    // The band is spanned from the press again, not from the clamped corner, and covers (10, 10)
    // to (40, 30).
    tool->PerformDrag(0, 40, 30, 0, -0.5f);
    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&picture);
        tool->PerformItemPaint(&painter, 0, 0, 60, 60);
    }
    EXPECT_EQ(picture.pixelColor(10, 20), QColor(128, 128, 128)) << "the band's left edge";
    EXPECT_EQ(picture.pixelColor(25, 20), QColor(Qt::white)) << "inside is left alone";
    tool->PerformLButtonUp(0, 40, 30, 0, -0.5f);
    EXPECT_TRUE(tool->rubberBand().isEmpty());
}

TEST(ViewTool, AYoungPupilsSwipeTurnsTheSlide) {
    InputFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    f.slides()->ShowSlideByIndex(0);
    auto item = f.addProbe(300, 100);
    // Branch 1 is the pan, but the text passed along turns the gesture into a swipe.
    ASSERT_EQ(f.modules->ProcessSwitchModule(16, 1, KpVariant(QStringLiteral("PreSchoolEdu_Finger")), 0), S_OK);
    const qsizetype before = f.undoCount();
    f.route(M::MouseDown, mouseText(100, 100));
    // Ten moves, from x = 120 to 300, are more than the six that record a pan, so the missing
    // Slide_Translate cannot be put down to a short gesture.
    for (int x = 120; x <= 300; x += 20) f.route(M::MouseMove, mouseText(x, 100));
    f.route(M::MouseUp, mouseText(300, 100));
    EXPECT_EQ(f.slides()->activeIndex(), 1) << "a swipe to the right shows the next slide";
    EXPECT_EQ(boxOf(item.get()).topLeft(), QPointF(300, 100)) << "nothing is panned";
    // Goes through only the entries added by the swipe. Other commands are allowed here, as
    // turning the slide may record its own.
    for (qsizetype i = before; i < f.undoCount(); ++i) {
        QString name;
        f.presentation->commandBuffer()->Local().UndoList().At(i)->get_Name(&name);
        EXPECT_NE(name, QStringLiteral("Slide_Translate"));
    }
    // This swipe has no moves at all, so the direction is decided from the press and the release:
    // 300 to 100 is to the left.
    f.route(M::MouseDown, mouseText(300, 100));
    f.route(M::MouseUp, mouseText(100, 100));
    EXPECT_EQ(f.slides()->activeIndex(), 0) << "a swipe to the left shows the previous one";
}

// A picture and a text box as the picture and text servers make them, with
// what the item list put into them; both take the box they are given.
template <class T, class I>
class CKpPastedItem : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>> {
public:
    // Maps the corner points through the item's matrix and takes the upright rectangle round them,
    // so moves and scales held in the matrix are included.
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        *result = this->m_matrix.map(QPolygonF(QList<QPointF>(this->m_boundPoints))).boundingRect();
        return S_OK;
    }
    // Tests against the upright box, so a turned item is also hit in the corners around it. A null
    // hit is accepted.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* hit) override {
        QRectF box;
        GetBoundRect(&box);
        if (hit) *hit = box.contains(x, y) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // Copying is not supported: the out pointer is cleared before the failure, so a caller does
    // not read a stale item.
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override { return Clone(0, 0, copy); }
};
class CKpTestPicture : public KpPictureStub<CKpPastedItem<CKpTestPicture, IKpItemPic>> {
public:
    CKpTestPicture() { m_typeName = QStringLiteral("KpImagePic"); }
    // Only notes the path and loads nothing; the tests open the file themselves to see what was
    // written.
    HRESULT OpenFileName(const QString& file) override {
        opened = file;
        return S_OK;
    }
    HRESULT PutGdiplusImage(QImage*) override { return S_OK; }
    QString opened;
};
class CKpTestTextBox : public kptest::KpTextBoxStubs<CKpPastedItem<CKpTestTextBox, IKpItemTextBox>> {
public:
    CKpTestTextBox() { m_typeName = QStringLiteral("KpTextBoard"); }
    HRESULT SetPresentation(IKpPresentation*) override { return S_OK; }
    // Edited with the text tool.
    HRESULT GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant*) override {
        if (module) *module = 9;
        if (branch) *branch = 0;
        return S_OK;
    }
    HRESULT PutString(const QString& t) override {
        text = t;
        return S_OK;
    }
    QString text;
};
// Records the questions handed to it.
class CKpTestQuestionManager : public kptest::KpQuestionManagerStub<CKpTestQuestionManager> {
public:
    HRESULT AddQuestion2CurrentSlide(IKpQuestion* question) override {
        // Kept as a counted reference, so the question is still there to be inspected after the
        // paste has let go of it.
        added.push_back(kp::query<IKpPrimitiveItem>(question));
        return S_OK;
    }
    std::vector<kp::ComPtr<IKpPrimitiveItem>> added;
};

class CKpPasteBuilder : public kp::ComObject<CKpPasteBuilder, IKpItemBuilder> {
public:
    // Makes the two kinds a clipboard paste needs and fails with E_FAIL and a null pointer for any
    // other type name.
    HRESULT GetSupportItem(const QString& type, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        // detach gives the new object's reference to the caller, who must release it.
        if (type == QLatin1String("KpImagePic")) *item = static_cast<IKpPrimitiveItem*>(CKpTestPicture::create().detach());
        else if (type == QLatin1String("KpTextBoard")) *item = static_cast<IKpPrimitiveItem*>(CKpTestTextBox::create().detach());
        return *item ? S_OK : E_FAIL;
    }
    // Reports success with a null item, so S_OK here does not mean that something was made.
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

struct PasteFixture : InputFixture {
    TempRoot temp;
    kp::ComPtr<CKpPasteBuilder> builder = CKpPasteBuilder::create();
    PasteFixture() {
        ensureGuiApp();
        // The clipboard is shared by the whole process, so content left by an earlier test is
        // removed first.
        QGuiApplication::clipboard()->clear();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
        // Pasted pictures are filed under this folder, which keeps them inside the temporary
        // directory.
        presentation->SetDataFolder(temp.file(QStringLiteral("doc")));
    }
    // Finds the new items by comparing the shown list before and after by pointer. They keep the
    // list's order, so added.back() is the last one pasted.
    std::vector<IKpPrimitiveItem*> pasteNow() {
        const auto old = items()->items(CKpPrimitiveItems::List::Shown);
        kp::ComPtr<IKpPrimitiveItemRange> range;
        EXPECT_EQ(items()->Paste(VARIANT_FALSE, 0, 0, range.put()), S_OK);
        std::vector<IKpPrimitiveItem*> added;
        for (IKpPrimitiveItem* item : items()->items(CKpPrimitiveItems::List::Shown))
            if (std::find(old.begin(), old.end(), item) == old.end()) added.push_back(item);
        return added;
    }
    // True only if the item is selected and nothing else is.
    bool selected(IKpPrimitiveItem* item) {
        VARIANT_BOOL in = 0;
        modules->pen(0)->selection->IsItemInSelection(item, &in);
        LONG count = 0;
        modules->pen(0)->selection->Count(&count);
        return in && count == 1;
    }
};

QString writePicture(const TempRoot& temp, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = temp.file(name);
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
}

TEST(SystemClipboard, APictureBecomesAPictureItemFiledWithTheDocument) {
    PasteFixture f;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(image);
    // Each pasted item lands 15 further right and down than the base: 100 + 15 = 115 and 80 + 15 =
    // 95, then 130 and 110 for the second paste.
    f.items()->pasteRem()->values[2] = 100; // cascade base (100, 80)
    f.items()->pasteRem()->values[3] = 80;
    const auto added = f.pasteNow();
    ASSERT_EQ(added.size(), 1u);
    auto* picture = dynamic_cast<CKpTestPicture*>(added[0]);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->opened.startsWith(f.temp.file(QStringLiteral("doc/Temp/")))) << picture->opened.toStdString();
    EXPECT_TRUE(picture->opened.endsWith(QStringLiteral(".bmp")));
    EXPECT_EQ(QImage(picture->opened).size(), QSize(30, 20)) << "the file holds the picture";
    EXPECT_EQ(boxOf(added[0]), QRectF(115, 95, 30, 20)) << "at the cascade position, in its own size";
    EXPECT_TRUE(f.selected(added[0]));
    EXPECT_EQ(f.pasteNow().size(), 1u);
    EXPECT_EQ(boxOf(f.items()->items(CKpPrimitiveItems::List::Shown).back()).topLeft(), QPointF(130, 110));
}

TEST(SystemClipboard, OwnItemsWinOverAPicture) {
    PasteFixture f;
    auto original = f.addProbe(10, 10);
    auto* data = new QMimeData;
    const QString xml = kp::input::ItemRangeText({original.get()});
    // Stored as UTF-16 bytes with the closing zero included: a text of 10 characters takes (10 +
    // 1) * 2 = 22 bytes.
    data->setData(kp::input::kItemRangeFormat,
                  QByteArray(reinterpret_cast<const char*>(xml.utf16()), (xml.size() + 1) * 2));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(f.items()->Paste(VARIANT_TRUE, 0, 0, range.put()), S_OK);
    ASSERT_TRUE(range) << "the pasted items come back";
    ULONG count = 0;
    range->get_Count(&count);
    EXPECT_EQ(count, 1u);
    kp::ComPtr<IKpPrimitiveItem> pasted;
    range->GetItem(KpVariant(int32_t(0)), pasted.put());
    EXPECT_FALSE(dynamic_cast<CKpTestPicture*>(pasted.get()));
    // The folder itself is absent, so the picture in the same clipboard data was not filed even
    // though it was offered.
    EXPECT_FALSE(QDir(f.temp.file(QStringLiteral("doc/Temp"))).exists()) << "no picture was written";
}

TEST(SystemClipboard, TextAndFiles) {
    struct Case {
        const char* name;
        // A function and not ready data, because the files have to be written into the temporary
        // folder of the row's own fixture, which does not exist yet when the table is built.
        std::function<QMimeData*(const TempRoot&)> data;
        int pictures;
        const char* text; // of the one text box made, nullptr for none
    };
    const Case cases[] = {
        {"a text is trimmed into a text box",
         [](const TempRoot&) {
             auto* d = new QMimeData;
             d->setText(QStringLiteral("  Photosynthesis\n"));
             return d;
         },
         0, "Photosynthesis"},
        {"a text of spaces pastes nothing",
         [](const TempRoot&) {
             auto* d = new QMimeData;
             d->setText(QStringLiteral("   \t "));
             return d;
         },
         0, nullptr},
        {"of a picture in capitals and a text file only the picture",
         [](const TempRoot& t) {
             auto* d = new QMimeData;
             QFile notes(t.file(QStringLiteral("notes.txt")));
             EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
             notes.write("x");
             // The extension is matched whatever its case, and the text file beside it makes
             // neither a picture nor a text box.
             d->setUrls({QUrl::fromLocalFile(writePicture(t, QStringLiteral("leaf.PNG"), {12, 7})),
                         QUrl::fromLocalFile(notes.fileName())});
             return d;
         },
         1, nullptr},
        {"two pictures, the last one selected",
         [](const TempRoot& t) {
             auto* d = new QMimeData;
             d->setUrls({QUrl::fromLocalFile(writePicture(t, QStringLiteral("a.png"), {12, 7})),
                         QUrl::fromLocalFile(writePicture(t, QStringLiteral("b.png"), {5, 9}))});
             return d;
         },
         2, nullptr},
        {"a picture file that does not read is skipped",
         [](const TempRoot& t) {
             auto* d = new QMimeData;
             QFile bad(t.file(QStringLiteral("broken.jpg")));
             EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
             // The name passes as a picture, but the content cannot be read, so no empty item may
             // be left behind.
             bad.write("not a picture");
             d->setUrls({QUrl::fromLocalFile(bad.fileName())});
             return d;
         },
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture f;
        QGuiApplication::clipboard()->setMimeData(c.data(f.temp));
        const auto added = f.pasteNow();
        int pictures = 0;
        for (IKpPrimitiveItem* item : added)
            if (auto* p = dynamic_cast<CKpTestPicture*>(item)) {
                ++pictures;
                EXPECT_EQ(boxOf(item).size(), QImage(p->opened).size()) << "the picture's own size";
            }
        EXPECT_EQ(pictures, c.pictures);
        const auto* box = added.size() == 1 ? dynamic_cast<CKpTestTextBox*>(added[0]) : nullptr;
        if (c.text) {
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text, QString::fromLatin1(c.text));
            EXPECT_GT(boxOf(added[0]).width(), 20) << "as wide as the text in 20-pixel type";
        } else {
            EXPECT_FALSE(box);
        }
        if (!added.empty()) EXPECT_TRUE(f.selected(added.back()));
        // The cascade also steps within one paste, by 15 for each further picture.
        if (c.pictures == 2) EXPECT_EQ(boxOf(added[1]).topLeft() - boxOf(added[0]).topLeft(), QPointF(15, 15));
    }
}

TEST(SystemClipboard, ACopiedQuestionGoesThroughTheQuestionManager) {
    PasteFixture f;
    kp::ComPtr<CKpTestQuestionManager> manager = CKpTestQuestionManager::create();
    f.slides()->SetQuestionManager(manager.get());
    ASSERT_TRUE(kp::input::WriteRegisteredClipboardText(
        kp::input::kItemRangeFormat,
        QStringLiteral("<KpSelectionItemRange><KpQuestion ItemLeft=\"40\"/><KpProbeItem/></KpSelectionItemRange>")));
    const qsizetype before = f.undoCount();
    // With module 8 a plain click pastes what the clipboard holds.
    ASSERT_EQ(f.modules->ProcessSwitchModule(8, 0, KpVariant(), 0), S_OK);
    f.route(M::MouseDown, mouseText(5, 5));
    f.route(M::MouseUp, mouseText(5, 5));
    // The question alone goes to the manager. The KpProbeItem next to it in the text is not pasted
    // either, so a range with a question is not treated as a mix of both.
    ASSERT_EQ(manager->added.size(), 1u);
    QString type;
    manager->added[0]->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpQuestion"));
    EXPECT_EQ(f.undoCount(), before) << "no paste command";
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 0) << "nothing pasted as plain items";
    // A question naming a file outside the document is refused before it is made.
    ASSERT_TRUE(kp::input::WriteRegisteredClipboardText(
        kp::input::kItemRangeFormat,
        QStringLiteral("<KpSelectionItemRange><KpQuestion SoundFile=\"/etc/passwd\"/></KpSelectionItemRange>")));
    // The paste module is still active, so a second click is enough. The count staying at 1 means
    // only the first question ever reached the manager.
    f.route(M::MouseDown, mouseText(5, 5));
    f.route(M::MouseUp, mouseText(5, 5));
    EXPECT_EQ(manager->added.size(), 1u);
}

// The property pane reads and writes the selection as if it were one item.
HRESULT getProperty(CKpSelection& s, DISPID id, KpVariant* value) {
    DISPPARAMS none{};
    return s.Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}
HRESULT putProperty(CKpSelection& s, DISPID id, KpVariant value) {
    // IDispatch expects the new value of a put as one argument named DISPID_PROPERTYPUT. params
    // points at the locals value and named, so it holds only for the duration of this call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return s.Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}
double numberOf(CKpSelection& s, DISPID id) {
    KpVariant v;
    EXPECT_EQ(getProperty(s, id, &v), S_OK);
    // -999 is none of the numbers the tests expect, so a value that cannot be read as a number
    // fails the comparison.
    return v.toDouble().value_or(-999);
}

TEST(SelectionProperties, SeveralItemsAreMovedTurnedAndScaledAsOne) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    KpVariant v;
    EXPECT_EQ(getProperty(s, kp::DISPID_RectLeft, &v), E_FAIL) << "nothing selected";
    auto a = f.addProbe(10, 10), b = f.addProbe(100, 40);
    s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
    s.AddPrimitiveItem(VARIANT_TRUE, b.get(), 1);
    EXPECT_EQ(numberOf(s, kp::DISPID_RectLeft), 10) << "the left of the union";
    EXPECT_EQ(numberOf(s, kp::DISPID_RectTop), 10);
    EXPECT_EQ(numberOf(s, kp::DISPID_RotateAngle), 0);
    EXPECT_EQ(numberOf(s, kp::DISPID_XScale), 1);

    struct Put {
        const char* name;
        DISPID id;
        float value;
        const char* command; // "" when nothing changes
        QPointF aAfter, bAfter;
    };
    // Left 30 is a shift of 20 for both items, 10 to 30 and 100 to 120. For the x scale each left
    // is measured from -2: (10 + 2) * 2 - 2 = 22 and (100 + 2) * 2 - 2 = 202, with y unchanged.
    const Put puts[] = {
        {"the value read back leaves the items", kp::DISPID_RectLeft, 10, "", {10, 10}, {100, 40}},
        {"a new left moves both", kp::DISPID_RectLeft, 30, "Item_Translate", {30, 10}, {120, 40}},
        {"a new top moves both", kp::DISPID_RectTop, 0, "Item_Translate", {10, 0}, {100, 30}},
        // About the left-top handle point (-2, -2).
        {"a new x scale scales both", kp::DISPID_XScale, 2, "Item_Scale", {22, 10}, {202, 40}},
    };
    for (const Put& p : puts) {
        SCOPED_TRACE(p.name);
        const qsizetype before = f.undoCount();
        EXPECT_EQ(putProperty(s, p.id, KpVariant::fromR4(p.value)), S_OK);
        expectNear(boxOf(a.get()).topLeft(), p.aAfter);
        expectNear(boxOf(b.get()).topLeft(), p.bAfter);
        // The unchanged row needs no undo: the items are still at their start and still selected.
        if (!*p.command) continue;
        ASSERT_EQ(f.undoCount(), before + 1);
        EXPECT_EQ(lastUndoName(f), QString::fromLatin1(p.command));
        ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
        expectNear(boxOf(a.get()).topLeft(), QPointF(10, 10));
        expectNear(boxOf(b.get()).topLeft(), QPointF(100, 40));
        // Undo empties the selection, so it is rebuilt for the next row.
        s.ClearItems();
        s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
        s.AddPrimitiveItem(VARIANT_TRUE, b.get(), 1);
    }
    // A turn goes about the frame's centre; undo turns back.
    const qsizetype before = f.undoCount();
    EXPECT_EQ(putProperty(s, kp::DISPID_RotateAngle, KpVariant::fromR4(90)), S_OK);
    EXPECT_EQ(f.undoCount(), before + 1);
    EXPECT_EQ(lastUndoName(f), QStringLiteral("Item_Rotate"));
    EXPECT_EQ(putProperty(s, kp::DISPID_XScale, KpVariant(QStringLiteral("wide"))), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(f.undoCount(), before + 1) << "a refused put records nothing";
}

TEST(SelectionProperties, TheFrameFollowsItemsChangedFromOutside) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto a = f.addProbe(40, 25), b = f.addProbe(200, 25);
    s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
    kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(a.get());
    ASSERT_TRUE(props);
    // Set on the item itself, not through the selection, so the frame can only follow by hearing
    // the item's change.
    props->put_RectLeft(70);
    EXPECT_EQ(s.frame().left(), 70);
    ASSERT_EQ(s.handlePoints().size(), 4u);
    // The handle sits 12 left of and above the frame: 70 - 12 = 58 and 25 - 12 = 13.
    EXPECT_EQ(s.handlePoints()[2], QPointF(58, 13)) << "the move handle follows the item";
    // An item that left the selection no longer moves its frame.
    s.AddPrimitiveItem(VARIANT_FALSE, a.get(), 1);
    s.AddPrimitiveItem(VARIANT_TRUE, b.get(), 1);
    props->put_RectLeft(10);
    EXPECT_EQ(s.frame().left(), 200);
}

// The property pane's side of the selection's change notifications.
class CKpPaneSink : public kp::ComObject<CKpPaneSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override {
        log << QStringLiteral("changed %1").arg(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        log << QStringLiteral("ask %1").arg(id);
        // S_FALSE is the interface's way to refuse an edit, S_OK allows it. refuse is 0 by
        // default, which matches none of the ids used here.
        return id == refuse ? S_FALSE : S_OK;
    }
    QStringList log;
    DISPID refuse = 0;
};

TEST(SelectionProperties, AFinishedGestureTellsThePaneWhatChanged) {
    struct Case {
        const char* name;
        int32_t handle; // 0: a press on the item
        DISPID refuse;
        QStringList told;
    };
    // Each property is asked about just before its change is told. A move tells 4000 and 4001, a
    // turn adds 4002, a scale has 4003 and 4004 instead. A refused 4001 gets no change message,
    // but the ones after it are still told.
    const Case cases[] = {
        {"a move", 0, 0, {"ask 4000", "changed 4000", "ask 4001", "changed 4001"}},
        {"a turn", CKpSelection::RotateMode, 0,
         {"ask 4000", "changed 4000", "ask 4001", "changed 4001", "ask 4002", "changed 4002"}},
        {"a scale, the pane refusing the top", CKpSelection::ScaleMode, 4001,
         {"ask 4000", "changed 4000", "ask 4001", "ask 4003", "changed 4003", "ask 4004", "changed 4004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFixture f;
        CKpSelection& s = *f.modules->pen(0)->selection;
        auto a = f.addProbe(40, 25);
        s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
        kp::ComPtr<CKpPaneSink> pane = CKpPaneSink::create();
        pane->refuse = c.refuse;
        kp::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(static_cast<IConnectionPointContainer*>(&s)->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(),
                                                                                    point.put()),
                  S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(static_cast<IPropertyNotifySink*>(pane.get()), &cookie), S_OK);
        // (45, 30) lies inside the 20 x 10 item at (40, 25). A handle is pressed at its middle,
        // and PenDown answers with the mode, which has the same number as the handle.
        const QPointF from = c.handle ? s.handleSquare(c.handle).center() : QPointF(45, 30);
        if (c.handle) EXPECT_EQ(s.PenDown(float(from.x()), float(from.y())), c.handle);
        else s.PressItem(float(from.x()), float(from.y()));
        s.PenMove(float(from.x()) + 15, float(from.y()) + 25);
        EXPECT_TRUE(pane->log.isEmpty()) << "told only at the end";
        s.PenUp(float(from.x()) + 15, float(from.y()) + 25);
        EXPECT_EQ(pane->log, c.told);
        point->Unadvise(cookie);
    }
}

TEST(InfiniteClone, ADragLeavesTheSourceAndMovesAFreshCopy) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto source = f.addProbe(40, 25), plain = f.addProbe(100, 25);
    kp::query<IKpItemProperties>(source.get())->put_InfiniteClone(VARIANT_TRUE);
    s.AddPrimitiveItem(VARIANT_TRUE, source.get(), 1);
    s.AddPrimitiveItem(VARIANT_TRUE, plain.get(), 1);
    const auto shownBefore = f.items()->items(CKpPrimitiveItems::List::Shown);
    // A click copies nothing for good.
    s.PressItem(45, 30);
    // Press and release without a move: the shown list must be the same, so any copy made at the
    // press is gone again.
    s.PenUp(45, 30);
    EXPECT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown), shownBefore);

    const qsizetype before = f.undoCount();
    s.PressItem(45, 30);
    // The pen moves to (55, 35), (65, 40) and (75, 45), a shift of (30, 15). The copy goes from
    // (40, 25) to (70, 40) and the plain item from (100, 25) to (130, 40).
    for (int i = 1; i <= 3; ++i) s.PenMove(45 + 10 * i, 30 + 5 * i);
    s.PenUp(75, 45);
    const auto shown = f.items()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(shown.size(), shownBefore.size() + 1);
    IKpPrimitiveItem* copy = shown.back();
    EXPECT_EQ(boxOf(source.get()).topLeft(), QPointF(40, 25)) << "the source stays";
    EXPECT_EQ(boxOf(copy).topLeft(), QPointF(70, 40)) << "the copy followed the pen";
    EXPECT_EQ(boxOf(plain.get()).topLeft(), QPointF(130, 40));
    // Starts as true so that the false below must come from the copy, which does not go on cloning
    // itself.
    VARIANT_BOOL infinite = VARIANT_TRUE;
    kp::query<IKpItemProperties>(copy)->get_InfiniteClone(&infinite);
    EXPECT_EQ(infinite, VARIANT_FALSE);
    uint64_t sourceId = 0, copyId = 0;
    source->get_NetID(&sourceId);
    copy->get_NetID(&copyId);
    // The list is flat: a source's id is followed directly by its copy's id.
    EXPECT_EQ(s.clonePairs(), (QList<uint64_t>{sourceId, copyId}));
    EXPECT_NE(copyId, sourceId);
    // Copying and moving are one step, so one undo both removes the copy and returns the plain
    // item.
    ASSERT_EQ(f.undoCount(), before + 1);
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown), shownBefore) << "undo takes the copy away";
    EXPECT_EQ(boxOf(plain.get()).topLeft(), QPointF(100, 25));
    EXPECT_EQ(boxOf(source.get()).topLeft(), QPointF(40, 25));
    ASSERT_EQ(f.presentation->RedoCommand(), S_OK);
    ASSERT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown).size(), shownBefore.size() + 1);
    EXPECT_EQ(boxOf(f.items()->items(CKpPrimitiveItems::List::Shown).back()).topLeft(), QPointF(70, 40));
    // A drag ended from outside keeps no copy it could not undo.
    const auto afterRedo = f.items()->items(CKpPrimitiveItems::List::Shown);
    s.ClearItems();
    s.AddPrimitiveItem(VARIANT_TRUE, source.get(), 1);
    s.PressItem(45, 30);
    s.PenMove(60, 40);
    s.PenMove(70, 50);
    // During the drag the copy is really on the slide; Revert has to take it off again and leave
    // the list as it was.
    EXPECT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown).size(), afterRedo.size() + 1);
    EXPECT_EQ(s.Revert(70, 50), S_OK);
    EXPECT_EQ(f.items()->items(CKpPrimitiveItems::List::Shown), afterRedo);
}

TEST(SelectionProperties, ThePensRangeCutsThroughItsPresentation) {
    PasteFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto a = f.addProbe(40, 25);
    s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(s.GetItemRange(range.put()), S_OK);
    QString text;
    // The cut works through the range but empties both the slide and the pen's selection, and
    // leaves the item in the clipboard in the item format.
    ASSERT_EQ(range->Cut(&text), S_OK);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kp::input::kItemRangeFormat));
    EXPECT_EQ(f.items()->GetItemCount(CKpPrimitiveItems::List::Shown), 0) << "cut takes the item off the slide";
    LONG count = -1;
    s.Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(f.pasteNow().size(), 1u) << "and a paste brings a copy back";
}

TEST(SelectionProperties, OneItemIsTheItemItself) {
    InputFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    auto a = f.addProbe(40, 25);
    s.AddPrimitiveItem(VARIANT_TRUE, a.get(), 1);
    EXPECT_EQ(numberOf(s, kp::DISPID_RectLeft), 40) << "read from the item";
    const qsizetype before = f.undoCount();
    // With one item selected the put goes to that item and is recorded as a property change, so a
    // single undo restores the visibility.
    EXPECT_EQ(putProperty(s, kp::DISPID_Visible, KpVariant::fromBool(VARIANT_FALSE)), S_OK);
    EXPECT_EQ(f.undoCount(), before + 1);
    EXPECT_EQ(lastUndoName(f), QStringLiteral("ItemsProperty_Change"));
    kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(a.get());
    VARIANT_BOOL visible = VARIANT_TRUE;
    ASSERT_TRUE(props);
    props->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_FALSE);
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    props->get_Visible(&visible);
    EXPECT_NE(visible, VARIANT_FALSE);
}

TEST(SelectionHandles, MenuEditAndRotateCentreActAtTheRelease) {
    PasteFixture f;
    CKpSelection& s = *f.modules->pen(0)->selection;
    kp::ComPtr<IKpPrimitiveItem> box;
    // The builder makes this a CKpTestTextBox, whose GetEditModuleInfo names an editor; the probe
    // has none.
    ASSERT_EQ(f.items()->AddTextBoard(QStringLiteral("Leaves"), 100, 100, 40, 20, -1, VARIANT_FALSE, box.put()), S_OK);
    auto probe = f.addProbe(300, 300);
    s.AddPrimitiveItem(VARIANT_TRUE, probe.get(), 1);
    EXPECT_TRUE(s.handleSquare(CKpSelection::EditMode).isEmpty()) << "an item without an editor has no edit handle";
    s.ClearItems();
    s.AddPrimitiveItem(VARIANT_TRUE, box.get(), 1);
    // P4 = (88, 132): the edit handle sits right of it, or one further with the template handle.
    EXPECT_EQ(s.handleSquare(CKpSelection::EditMode), QRectF(100, 120, 24, 24));
    EXPECT_TRUE(s.handleSquare(CKpSelection::TemplateMode).isEmpty());
    // The handles are 24 wide, so showing the template handle at 100 pushes the edit handle to 100
    // + 24 = 124.
    s.SetItemTemplateShown(true);
    EXPECT_EQ(s.handleSquare(CKpSelection::TemplateMode), QRectF(100, 120, 24, 24));
    EXPECT_EQ(s.handleSquare(CKpSelection::EditMode), QRectF(124, 120, 24, 24));
    s.SetItemTemplateShown(false);

    struct Case {
        const char* name;
        int32_t handle;
        QPointF releaseOffset; // from the handle's centre
        const char* event;     // of the presentation, "" for none
        bool edits;
    };
    // Half a handle is 12, so a release offset by 3 is still on it, while 40 or 30 is off.
    const Case cases[] = {
        {"the menu handle opens the operations menu", CKpSelection::MenuMode, {3, 3}, "Event:1", false},
        {"a release off the menu handle does nothing", CKpSelection::MenuMode, {40, 0}, "", false},
        {"the edit handle hands the item to its editor", CKpSelection::EditMode, {0, 0}, "", true},
        {"a release off the edit handle does nothing", CKpSelection::EditMode, {0, 30}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moduleLog().clear();
        f.recorder->events.clear();
        const QPointF at = s.handleSquare(c.handle).center();
        EXPECT_EQ(s.PenDown(float(at.x()), float(at.y())), c.handle);
        s.PenUp(float(at.x() + c.releaseOffset.x()), float(at.y() + c.releaseOffset.y()));
        EXPECT_EQ(s.mode(), CKpSelection::Idle);
        EXPECT_EQ(f.recorder->events.contains(QString::fromLatin1(c.event)), *c.event != 0) << f.recorder->events.join(' ').toStdString();
        uint64_t id = 0;
        box->get_NetID(&id);
        // The 9 is the module number given by the text box's GetEditModuleInfo, followed by the
        // item's net id.
        EXPECT_EQ(moduleLog().contains(QStringLiteral("M9 edit %1").arg(id)), c.edits) << moduleLog().join('|').toStdString();
        EXPECT_EQ(boxOf(box.get()), QRectF(100, 100, 40, 20)) << "the item stays";
    }

    // The rotate-centre marker is picked before the item under it and follows the pen.
    EXPECT_EQ(s.PickTest(120, 110), CKpSelection::MoveMode);
    s.put_ShowRotateCenter(VARIANT_TRUE);
    // (120, 110) is the middle of the box and, until it is moved, also the turning centre, so
    // showing the marker changes what the same point picks.
    EXPECT_EQ(s.PickTest(120, 110), CKpSelection::CentreMode);
    EXPECT_EQ(s.PenDown(120, 110), CKpSelection::CentreMode);
    s.PenMove(130, 112);
    s.PenUp(140, 125);
    EXPECT_EQ(s.rotateCentre(), QPointF(140, 125));
    EXPECT_EQ(boxOf(box.get()), QRectF(100, 100, 40, 20));
    // A turn now goes about the moved centre.
    const std::vector<QPointF> before = s.handlePoints();
    EXPECT_EQ(s.PenDown(float(before[1].x()), float(before[1].y())), CKpSelection::RotateMode);
    // A turn about the box's own centre would leave that centre at (120, 110) whatever the angle,
    // so the changed centre proves the new pivot.
    s.PenUp(float(before[1].x()), float(before[1].y()) + 30);
    EXPECT_NE(boxOf(box.get()).center(), QPointF(120, 110)) << "turned about (140, 125), the box's centre moved";
}

} // namespace
