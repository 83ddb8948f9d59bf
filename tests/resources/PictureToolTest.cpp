// The picture tool as a teacher uses it: the real module list of a
// presentation loads Stowery.so from the program folder, the frame hands it
// a picture file, and scripted pen messages place pictures on the active
// slide; the lesson is saved as a .tev and opened in a fresh presentation.
#include "../canvas/document/DocumentTestKit.h"
#include "PictureFiles.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "canvas/commands/KpTransformStep.h"
#include "canvas/export/KpExportFileDoc.h"
#include "canvas/input/KpModules.h"
#include "canvas/window/KpSlidePainting.h"
#include "helpers/KpHelperPath.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpTransform.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cstring>
#include <memory>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds one pen message. The leading 0 is the pen that the tests later ask about with
// selected(0); mouse(200, 150, 1010) gives "0;200;150;1010;-0.5;0;".
QString mouse(int x, int y, int time) { return QStringLiteral("0;%1;%2;%3;-0.5;0;").arg(x).arg(y).arg(time); }

// A presentation with its module list attached. The list is made after the base fixture has built
// the presentation, and the destructor body undoes it while that presentation still exists,
// because C++ destroys members and bases after the body has run.
struct Lesson : DocumentFixture {
    kp::ComPtr<CKpModules> modules;
    Lesson() {
        // The result may be null, so the tests assert lesson.modules before they use it; the
        // helpers below call through the pointer without checking.
        modules = CKpModules::CreateFor(presentation.get());
    }
    ~Lesson() {
        // The presentation lets go of the list before finalRelease ends it, so it is not left
        // pointing at a finished list.
        presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    CKpPrimitiveItems* items() const { return slides()->activeSlide()->itemList(); }
    // The count starts at 0, so a failed get_Count reads as an empty slide.
    ULONG itemCount() const {
        ULONG n = 0;
        items()->get_Count(&n);
        return n;
    }
    // Items come back in the order they were placed, so the tests use index 0 for the first
    // picture and 1 for the next. The returned pointer holds its own reference.
    kp::ComPtr<IKpPrimitiveItem> itemAt(int i) const {
        kp::ComPtr<IKpPrimitiveItem> item;
        items()->Item(KpVariant(int32_t(i)), item.put());
        return item;
    }
    // Module 10 is the picture tool, and the variant carries the file it will place. One switch
    // serves one placing, so call this again before the next picture. A failed ASSERT here leaves
    // this helper alone; the test itself runs on.
    void usePicture(const QString& file) { ASSERT_EQ(modules->ProcessSwitchModule(10, 0, KpVariant(file), 0), S_OK); }
    // Pen messages 10 ms apart.
    int time = 1000;
    // The clock is advanced before the message is built, so the first message carries 1010. down,
    // drag and up share it, which keeps the times rising across a whole gesture.
    void down(int x, int y) { modules->MessageRouting(CKpModules::MouseDown, mouse(x, y, time += 10)); }
    void drag(int x, int y) { modules->MessageRouting(CKpModules::MouseMove, mouse(x, y, time += 10)); }
    void up(int x, int y) { modules->MessageRouting(CKpModules::MouseUp, mouse(x, y, time += 10)); }
    // Returns -1 when the pen has no selection object, which sets that case apart from an empty
    // selection with count 0.
    LONG selected(int pen) {
        kp::ComPtr<IKpSelection> s;
        modules->get_Selection(pen, s.put());
        LONG n = -1;
        if (s) s->Count(&n);
        return n;
    }
    // A picture tool of the list's own (a clone with the presentation).
    kp::ComPtr<IKpModule> pictureTool() {
        // Calls made on this tool skip MessageRouting, so a test sees the HRESULT of each press,
        // drag and release.
        kp::ComPtr<IKpModule> m;
        modules->FindModules(10, VARIANT_TRUE, m.put());
        return m;
    }
    QRectF boxOf(IKpPrimitiveItem* item) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        return QRectF(x, y, w, h);
    }
};

// The temporary folder belongs to the fixture and so outlives the Lesson objects local to a test
// body. The GUI application is set up before any test paints or loads pictures.
struct PictureTool : ::testing::Test {
    kptest::TempRoot root;
    void SetUp() override { kptest::ensureGuiApp(); }
    // The name may hold subfolders, as in "pics/keyed.png"; they are created first. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = root.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(kppic::write(path, bytes));
        return path;
    }
};

// The document XML with the attachment paths cut to file names and the
// values that differ between two writings of the same lesson left out.
QString comparable(const QByteArray& bytes) {
    kp::xml::Document d;
    EXPECT_TRUE(d.loadBytes(bytes));
    // The folder part has to go because the first lesson names the original files while the
    // reopened one names files below its ".tev.Directory" folder. The elements refer into d, so
    // the changed attributes show up in the text returned at the end.
    QList<kp::xml::Element> all = d.documentElement().elementsByTagName("*");
    for (const kp::xml::Element& e : all)
        if (const std::optional<QString> v = e.attribute(QStringLiteral("MultiMediaFile")))
            e.setAttribute(QStringLiteral("MultiMediaFile"), KpHelperPath::GetFileName(*v, true));
    return d.toString();
}

} // namespace

// Covers a click, which keeps the picture's own size, a drag, which fits the picture into the
// dragged box, and undo and redo of a placing.
TEST_F(PictureTool, AClickPlacesThePictureInItsOwnSizeSelectedForItsPen) {
    Lesson lesson;
    ASSERT_TRUE(lesson.modules);
    lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    lesson.usePicture(file(QStringLiteral("tree.png"), kppic::png(64, 32)));
    lesson.down(200, 150);
    lesson.up(200, 150);
    ASSERT_EQ(lesson.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> made = lesson.itemAt(0);
    QString type;
    made->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic"));
    EXPECT_EQ(lesson.boxOf(made.get()), QRectF(200, 150, 64, 32));
    EXPECT_EQ(lesson.selected(0), 1);
    // The picture tool places one picture: the pen goes back to selecting.
    ULONG module = 0, branch = 0;
    lesson.modules->GetPenModuleID(0, &module, &branch);
    EXPECT_EQ(module, 6u);
    // A drag sizes the next one in proportion; the first stays on the slide.
    lesson.usePicture(root.file(QStringLiteral("tree.png")));
    // The drag spans 200 by 50 and the picture is 64 by 32, that is 2 to 1. Full width would need
    // a height of 100, so the height decides: 50 high and 50 * 2 = 100 wide.
    lesson.down(600, 400);
    lesson.drag(800, 450);
    lesson.up(800, 450);
    ASSERT_EQ(lesson.itemCount(), 2u);
    EXPECT_EQ(lesson.boxOf(lesson.itemAt(1).get()), QRectF(600, 400, 100, 50));
    EXPECT_EQ(lesson.selected(0), 1);
    // Each placing is one undoable command.
    EXPECT_EQ(lesson.presentation->UndoCommand(), S_OK);
    // The second picture goes in a single undo although it took a press, a move and a release.
    EXPECT_EQ(lesson.itemCount(), 1u);
    EXPECT_EQ(lesson.presentation->RedoCommand(), S_OK);
    EXPECT_EQ(lesson.itemCount(), 2u);
}

// Drives the tool directly to check its states: without a press there is nothing to drag, finish
// or revert, and a second press replaces the unfinished first one.
TEST_F(PictureTool, TwoPressesDropTheFirstAndRevertAddsNothing) {
    Lesson lesson;
    ASSERT_TRUE(lesson.modules);
    lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    lesson.usePicture(file(QStringLiteral("a.png"), kppic::png(20, 20)));
    kp::ComPtr<IKpModule> tool = lesson.pictureTool();
    ASSERT_TRUE(tool);
    // The tool is used without the pen routing from here on, so it is given its file directly.
    tool->OnProcessCommand(0, KpVariant(root.file(QStringLiteral("a.png"))));
    EXPECT_EQ(tool->PerformDrag(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->PerformLButtonUp(0, 1, 1, 0, 0), E_FAIL);
    EXPECT_EQ(tool->Revert(0, 1, 1, 0, 0, KpVariant()), E_FAIL);
    tool->PerformLButtonDown(0, 10, 10, 0, 0);
    // No release came between the two presses. The single item at (50, 50) below shows that the
    // press at (10, 10) left nothing on the slide.
    tool->PerformLButtonDown(0, 50, 50, 0, 0);
    tool->PerformLButtonUp(0, 50, 50, 0, 0);
    ASSERT_EQ(lesson.itemCount(), 1u);
    EXPECT_EQ(lesson.boxOf(lesson.itemAt(0).get()), QRectF(50, 50, 20, 20));
    tool->PerformLButtonDown(0, 80, 80, 0, 0);
    // Revert ends the pending placing without an item. The release that follows therefore fails,
    // just as it did before the first press.
    EXPECT_EQ(tool->Revert(0, 90, 90, 0, 0, KpVariant()), S_OK);
    EXPECT_EQ(lesson.itemCount(), 1u);
    EXPECT_EQ(tool->PerformLButtonUp(0, 90, 90, 0, 0), E_FAIL);
    // A file that cannot be opened still gives an item, with the default picture.
    tool->OnProcessCommand(0, KpVariant(root.file(QStringLiteral("missing.png"))));
    tool->PerformLButtonDown(0, 300, 300, 0, 0);
    tool->PerformLButtonUp(0, 300, 300, 0, 0);
    ASSERT_EQ(lesson.itemCount(), 2u);
    // The default picture brings its own size, 320 by 240, since a click without a drag takes the
    // size of the picture shown.
    EXPECT_EQ(lesson.boxOf(lesson.itemAt(1).get()), QRectF(300, 300, 320, 240));
}

// Saves three differently edited pictures, opens the file in a second presentation and compares
// the document XML of the two.
TEST_F(PictureTool, ALessonOfPicturesComesBackFromItsTevWithTheSameXml) {
    const QString tev = root.file(QStringLiteral("lessons/pictures.tev"));
    QDir().mkpath(root.file(QStringLiteral("lessons")));
    const QString keyed = file(QStringLiteral("pics/keyed.png"), kppic::png(40, 40, Qt::white));
    const QString faded = file(QStringLiteral("pics/faded.png"), kppic::png(30, 10));
    const QString moving = file(QStringLiteral("pics/moving.gif"), kppic::gif({10, 20, 30}));
    // Declared outside the block because it must outlive the first lesson, which is gone before
    // the second one opens the file.
    QByteArray before;
    {
        Lesson lesson;
        ASSERT_TRUE(lesson.modules);
        lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        int x = 20;
        for (const QString& f : {keyed, faded, moving}) {
            lesson.usePicture(f);  // one picture per switch to the tool
            // The presses land at x = 20, 220 and 420, so the pictures do not overlap.
            lesson.down(x, 60);
            lesson.up(x, 60);
            x += 200;
        }
        ASSERT_EQ(lesson.itemCount(), 3u);
        // Each picture gets a different change, so the comparison covers a transparent colour, a
        // drawing transparency and a transform. 0xFFFFFF is the 16777215 looked for in the XML
        // below.
        kp::query<IKpItemPic>(lesson.itemAt(0).get())->SetTransColor(0xFFFFFF);
        kp::query<IKpItemPic>(lesson.itemAt(1).get())->put_DrawTransparency(128);
        kp::query<IKpTransform>(lesson.itemAt(2).get())->Rotate(300, 80, 0.5f, 0);
        ASSERT_EQ(lesson.ip()->FileSaveAs(tev), S_OK);
        ASSERT_EQ(lesson.presentation->SaveDocumentXml(1, before), S_OK);
    }
    // The pictures travel in the container.
    for (const QString& f : {keyed, faded, moving}) QFile::remove(f);
    // The original files are deleted by now, so a picture that loads here cannot have come from
    // its old path.
    Lesson fresh;
    ASSERT_TRUE(fresh.modules);
    ASSERT_EQ(fresh.ip()->FileOpen(tev), S_OK);
    ASSERT_EQ(fresh.itemCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        kp::ComPtr<IKpItemPic> pic = kp::query<IKpItemPic>(fresh.itemAt(i).get());
        ASSERT_TRUE(pic);
        QString name;
        pic->GetFileName(&name);
        EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
        // The name must point into the folder that belongs to the opened lesson, and the file must
        // exist there.
        EXPECT_TRUE(name.contains(QStringLiteral(".tev.Directory"))) << name.toStdString();
        QImage* image = nullptr;
        pic->GetGdiplusImage(&image);
        ASSERT_TRUE(image);
    }
    QByteArray after;
    ASSERT_EQ(fresh.presentation->SaveDocumentXml(1, after), S_OK);
    EXPECT_EQ(comparable(after).toStdString(), comparable(before).toStdString());
    // Equal XML alone would also pass if both writings left these values out, so the text is
    // checked for them as well. NeedPaintTrans must appear once among the three pictures.
    const QString text = QString::fromUtf8(before);
    EXPECT_TRUE(text.contains(QStringLiteral("ColorTrans=\"16777215\"")));
    EXPECT_EQ(text.count(QStringLiteral("NeedPaintTrans")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("DrawColorTransparency=\"128\"")));
}

// Loads four picture elements one by one. The first names a real file and keeps it; the others
// carry a relative path with parent steps, an absolute path beside a malformed colour, and
// unreadable bounds.
TEST_F(PictureTool, HostileItemsAreRefusedWhileTheLessonOpensWithItsOthers) {
    const QString good = file(QStringLiteral("good.png"), kppic::png(16, 16));
    Lesson lesson;
    ASSERT_TRUE(lesson.modules);
    lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    const QString slide = QStringLiteral(
        "<Items>"
        "<KpImagePic Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\"%1\"/>"
        "<KpImagePic Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\".\\..\\..\\etc\\passwd\"/>"
        "<KpImagePic Bound=\"0,0,10,0,10,10,0,10,\" ColorTrans=\"x1\" MultiMediaFile=\"/etc/passwd\"/>"
        "<KpImagePic Bound=\"nonsense\"/>"
        "</Items>").arg(good);
    kp::xml::Document d = kp::xml::Document::fromXml(slide);
    int made = 0;
    for (kp::xml::Element e = d.documentElement().firstChildElement(); e; e = e.nextSiblingElement()) {
        kp::ComPtr<IKpPrimitiveItem> item;
        // Every element gets a new bare item that is filled through its storage interface and not
        // put on the slide. The outcome is read from the file name the item ends up with, not from
        // the result of the load.
        ASSERT_EQ(lesson.presentation->CreateItemByName(QStringLiteral("KpImagePic"), item.put()), S_OK);
        kp::query<IKpStorage>(item.get())->FromXmlElement(d, e, loadBaseInformation);
        QString name;
        kp::query<IKpItemPic>(item.get())->GetFileName(&name);
        EXPECT_FALSE(name.contains(QStringLiteral("passwd"))) << name.toStdString();
        ++made;
        if (made == 1) EXPECT_EQ(name, good);
    }
    // Without this count the test would pass with no check made if the XML failed to parse and the
    // loop never ran.
    EXPECT_EQ(made, 4);
}

// Paints one two-coloured picture through each output path and samples the same slide points in
// each result, scaled to that result's size.
TEST_F(PictureTool, APicturePaintsTheSameOnTheCanvasZoomedInThumbnailsPagePicturesAndThePdf) {
    // The sample points below are scaled from a slide of 1024 by 768, so this size is set before
    // the slide is made.
    CKpSlide::SetScreenSize(1024, 768);
    Lesson lesson;
    ASSERT_TRUE(lesson.modules);
    lesson.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // A red picture with a blue right half, placed at (200, 100) in 400 by 200.
    QImage two(40, 20, QImage::Format_RGB32);
    // Columns 0 to 19 stay red and 20 to 39 turn blue. Stretched from 40 to 400 wide at x = 200,
    // the colours meet at slide x = 400, so x = 300 and 500 fall in the middle of each half.
    two.fill(QColor(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) two.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = root.file(QStringLiteral("two.png"));
    ASSERT_TRUE(two.save(path));
    lesson.usePicture(path);
    lesson.down(200, 100);
    // The drag is 400 by 200, the same 2 to 1 as the picture, so the box fills the dragged area
    // exactly.
    lesson.drag(600, 300);
    lesson.up(600, 300);
    ASSERT_EQ(lesson.boxOf(lesson.itemAt(0).get()), QRectF(200, 100, 400, 200));
    CKpSlide* slide = lesson.slides()->activeSlide();
    // Each channel may be off by up to 39, which leaves room for scaling and for the PDF rendering
    // while red, blue and white stay distinct.
    auto near = [](QRgb p, QColor c) {
        return std::abs(qRed(p) - c.red()) < 40 && std::abs(qGreen(p) - c.green()) < 40 && std::abs(qBlue(p) - c.blue()) < 40;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255);
    // The canvas at 100 % and at 200 %.
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        QImage canvas(QSize(1024, 768) * zoom, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.scale(zoom, zoom);
        kp::canvas::PaintSlideArea(painter, slide, QRectF(0, 0, 1024, 768));
        // Painting is ended before the pixels are read; the thumbnail does the same by closing its
        // block.
        painter.end();
        EXPECT_TRUE(near(canvas.pixel(int(300 * zoom), int(200 * zoom)), red));
        EXPECT_TRUE(near(canvas.pixel(int(500 * zoom), int(200 * zoom)), blue));
        EXPECT_TRUE(near(canvas.pixel(int(100 * zoom), int(200 * zoom)), white));
    }
    // A thumbnail 160 wide: the item is narrower than 120 there.
    QRectF shown;
    // Also reports in shown which part of the slide the thumbnail covers; that part is what gets
    // painted.
    const QTransform place = slide->GetThumbnailTransform(160, &shown);
    QImage thumb(160, 120, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::white);
    {
        QPainter painter(&thumb);
        // Stretches the height so that the shown part fills all 120 rows. For a shown height of
        // 768 at 160 / 1024 = 0.15625 the product is 120 and the factor is 1.
        painter.setTransform(place * QTransform::fromScale(1.0, 120 / (shown.height() * place.m22())));
        kp::canvas::PaintSlideArea(painter, slide, shown);
    }
    const QPointF redAt = place.map(QPointF(300, 200)), blueAt = place.map(QPointF(500, 200));
    EXPECT_TRUE(near(thumb.pixel(redAt.toPoint()), red));
    EXPECT_TRUE(near(thumb.pixel(blueAt.toPoint()), blue));
    // The page picture (page colour and items).
    QImage page;
    ASSERT_EQ(slide->get_SpecifiedImage(1, &page), S_OK);
    // The size of the page picture is not assumed; the sample points are scaled by what comes
    // back.
    const double sx = page.width() / 1024.0, sy = page.height() / 768.0;
    EXPECT_TRUE(near(page.pixel(int(300 * sx), int(200 * sy)), red));
    EXPECT_TRUE(near(page.pixel(int(500 * sx), int(200 * sy)), blue));
    // The PDF export.
    const QString pdfPath = root.file(QStringLiteral("pictures.pdf"));
    ASSERT_EQ(lesson.presentation->exportDocument()->ExportPDF(pdfPath, 0, 0, KpVariant()), S_OK);
    // poppler hands over ownership of the document and of the page, so both go into unique_ptr. A
    // file that cannot be loaded gives null.
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> first(pdf->create_page(0));
    poppler::page_renderer renderer;
    const poppler::image rendered = renderer.render_page(first.get(), 72, 72);
    // This QImage uses poppler's buffer without copying it, so rendered must live as long as
    // pdfImage is read.
    QImage pdfImage(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(), rendered.height(),
                    rendered.bytes_per_row(), QImage::Format_ARGB32);
    // Sample points go from slide units to PDF points with scaleX and scaleY, then from points to
    // pixels with px and py. At 72 dpi a point is one pixel, so px and py correct little more than
    // rounding.
    const double px = pdfImage.width() / first->page_rect().width(), py = pdfImage.height() / first->page_rect().height();
    const double scaleX = first->page_rect().width() / 1024.0, scaleY = first->page_rect().height() / 768.0;
    EXPECT_TRUE(near(pdfImage.pixel(int(300 * scaleX * px), int(200 * scaleY * py)), red));
    EXPECT_TRUE(near(pdfImage.pixel(int(500 * scaleX * px), int(200 * scaleY * py)), blue));
    // pdfimages is optional: where it is not installed, this last check is skipped.
    const QString lister = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (!lister.isEmpty()) {
        QProcess list;
        list.start(lister, {QStringLiteral("-list"), pdfPath});
        ASSERT_TRUE(list.waitForFinished(30000));
        // The listing starts with two header lines, so three non-empty lines mean at least one
        // image in the PDF.
        EXPECT_GE(QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3)
            << "the page's picture is in the PDF";
    }
}

namespace {

// A board that takes peers' records, with the product's module list.
struct PeerBoard : Lesson {
    kptest::TempRoot root;
    PeerBoard() {
        presentation->SetDataFolder(root.path());
        presentation->SetCanvasWnd(7);  // a board with a canvas takes records
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    // The pointer is borrowed from the local history, and is null while the history is empty.
    IKpCommand* last() const {
        const auto& history = presentation->commandBuffer()->Local();
        return history.Count() ? history.At(history.Count() - 1) : nullptr;
    }
    // Feeds a record to the board and runs it at once, so the caller can check the items right
    // away. The returned value tells whether the record was accepted; what running it did shows in
    // the items.
    HRESULT receive(const QString& xml) {
        // The record is an 8-byte header, two int32 byte lengths, followed by the UTF-16 text
        // without a terminator. A text of 100 characters gives length 200 and a record of 208
        // bytes. There is no attachment part, hence the second length 0.
        const int32_t xmlLength = int32_t(xml.size() * 2), attachLength = 0;
        QByteArray r(8, 0);
        std::memcpy(r.data(), &xmlLength, 4);
        std::memcpy(r.data() + 4, &attachLength, 4);
        r.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
        const HRESULT hr = ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0);
        presentation->ProcessNetCommands();
        return hr;
    }
};

// The record as the network channel publishes it: its files renamed below
// "Temp/" and copied into the peer's data folder as the transport would.
QString publish(IKpCommand* command, PeerBoard& peer) {
    // The history keeps its own command; the renaming for the network is done on this copy.
    kp::ComPtr<IKpCommand> copy;
    EXPECT_EQ(command->GetPublishCommand(copy.put()), S_OK);
    // Must come before ToString below, so that the text names the files as the peer will find
    // them.
    const KpPublishEntry entry = MakePublishEntry(copy.get(), QString(), {});
    for (const auto& [local, announced] : entry.files) {
        const QString target = peer.root.file(announced);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so when a later record announces the same name, the file
        // already in the peer's folder stays.
        QFile::copy(local, target);
    }
    QString text;
    copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The item's saved form as text, so that two states, or the items on two boards, can be compared
// in one step.
std::string itemXml(IKpPrimitiveItem* item) {
    QString text;
    kp::query<IKpStorage>(item)->ToString(saveBaseInformation, &text);
    kp::xml::Document d = kp::xml::Document::fromXml(text);
    // The peer keeps the file under the name it was sent by.
    d.documentElement().removeAttribute("MultiMediaFile");
    return d.documentElement().xml().toStdString();
}

} // namespace

// Runs every edit on the sender, sends the resulting record to the peer and compares both items,
// with undo and redo checked on the sender in between.
TEST_F(PictureTool, EachEditIsOneUndoableCommandAndAPeerReadingItsRecordHasTheSameItem) {
    PeerBoard sender, peer;
    ASSERT_TRUE(sender.modules && peer.modules);
    // The two boards show the same page.
    uint64_t page = 0;
    sender.slides()->activeSlide()->get_NetID(&page);
    // Both boards start with a slide of their own. Giving the peer's slide the sender's id is what
    // makes a record for that page apply there.
    peer.slides()->activeSlide()->SetNetID(page);
    const QString path = file(QStringLiteral("shared.png"), kppic::png(40, 20, QColor(90, 20, 160)));
    sender.usePicture(path);
    sender.down(100, 100);
    sender.up(100, 100);
    ASSERT_EQ(sender.itemCount(), 1u);
    const QString created = publish(sender.last(), peer);
    ASSERT_EQ(peer.receive(created), S_OK);
    ASSERT_EQ(peer.itemCount(), 1u) << created.toStdString();
    // Equal XML would not reveal a picture that failed to arrive, because itemXml drops the file
    // name. The image itself is therefore checked by its size.
    kp::ComPtr<IKpItemPic> peerPicture = kp::query<IKpItemPic>(peer.itemAt(0).get());
    ASSERT_TRUE(peerPicture);
    QImage* peerImage = nullptr;
    peerPicture->GetGdiplusImage(&peerImage);
    ASSERT_TRUE(peerImage);
    EXPECT_EQ(peerImage->size(), QSize(40, 20)) << "the peer shows the sent picture, not the default one";
    EXPECT_EQ(itemXml(peer.itemAt(0).get()), itemXml(sender.itemAt(0).get()));

    IKpPrimitiveItem* picture = sender.itemAt(0).get();
    KpTransformTrack track{{4, 0, 0, 100}, {6, 2, 0, 130}};
    const struct {
        // The command name is also used as the trace label, so a failure in the loop tells which
        // edit it belongs to.
        const char* name;
        KpCommandArguments arguments;
    } edits[] = {
        {"Item_Translate", {.objects = {picture}, .values = {30.0, 12.0, QVariant::fromValue(track)}}},
        {"Item_Scale", {.objects = {picture}, .values = {2.0, 0.5, QPointF(100, 100)}}},
        {"Item_Rotate", {.objects = {picture}, .values = {0.5, QPointF(120, 110)}}},
        {"ItemsProperty_Change", {.objects = {picture}, .values = {int(kp::DISPID_DrawTransparency), 100}}},
    };
    // The edits build on each other: each round ends with a redo, so the next starts from the
    // edited item. The undo and redo are not sent, and as they cancel out, both boards agree again
    // at the end of the round.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        const std::string before = itemXml(picture);
        // The table is const, so the command is given a copy of its arguments.
        KpCommandArguments arguments = e.arguments;
        const int undoable = sender.presentation->commandBuffer()->Local().UndoList().Count();
        ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(sender.ip(), QString::fromLatin1(e.name), arguments), S_OK);
        EXPECT_EQ(sender.presentation->commandBuffer()->Local().UndoList().Count(), undoable + 1);
        const std::string after = itemXml(picture);
        // An edit that changed nothing would let the undo and peer comparisons pass without
        // proving anything.
        EXPECT_NE(after, before);
        ASSERT_EQ(peer.receive(publish(sender.last(), peer)), S_OK);
        EXPECT_EQ(itemXml(peer.itemAt(0).get()), after);
        ASSERT_EQ(sender.presentation->UndoCommand(), S_OK);
        EXPECT_EQ(itemXml(picture), before);
        ASSERT_EQ(sender.presentation->RedoCommand(), S_OK);
        EXPECT_EQ(itemXml(picture), after);
    }
    // Clone and delete through the item range.
    kp::ComPtr<IKpPrimitiveItemRange> range;
    sender.ip()->GetCommandItemRange(range.put());
    // The range keeps this picture for the clone, copy and delete steps below.
    range->AddPrimitiveItem(VARIANT_TRUE, picture);
    kp::ComPtr<IKpPrimitiveItemRange> cloned;
    ASSERT_EQ(range->Clone(15, 15, cloned.put()), S_OK);
    ASSERT_EQ(sender.itemCount(), 2u);
    ASSERT_EQ(peer.receive(publish(sender.last(), peer)), S_OK);
    ASSERT_EQ(peer.itemCount(), 2u);
    EXPECT_EQ(itemXml(peer.itemAt(1).get()), itemXml(sender.itemAt(1).get()));
    // This undo is not sent to the peer, so from here the sender has one item and the peer still
    // has two.
    EXPECT_EQ(sender.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(sender.itemCount(), 1u);
    // Copy and paste: the pasted picture shows the same file.
    QString copied;
    ASSERT_EQ(range->Copy(&copied), S_OK);
    // The values are the copied text followed by the position for the paste.
    KpCommandArguments pasting{.values = {copied, 400.0f, 300.0f}};
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(sender.ip(), QStringLiteral("Item_Paste"), pasting), S_OK);
    ASSERT_EQ(sender.itemCount(), 2u);
    QString pastedFile;
    kp::query<IKpItemPic>(sender.itemAt(1).get())->GetFileName(&pastedFile);
    EXPECT_EQ(pastedFile, path);
    EXPECT_EQ(sender.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(sender.itemCount(), 1u);
    // Acts on the original picture in the range. The sender goes from 1 item to 0, while the peer
    // goes from 2 to 1 because it still has the clone.
    ASSERT_EQ(range->Delete(), S_OK);
    EXPECT_EQ(sender.itemCount(), 0u);
    ASSERT_EQ(peer.receive(publish(sender.last(), peer)), S_OK);
    EXPECT_EQ(peer.itemCount(), 1u) << "the peer deletes the picture; its clone stays";
    EXPECT_EQ(sender.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(sender.itemCount(), 1u);
}
