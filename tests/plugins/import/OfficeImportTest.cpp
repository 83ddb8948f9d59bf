// PDF, Word and Excel documents as picture slides of a real lesson: PDFs
// written with QPdfWriter, Office documents written as packages here and
// converted by the LibreOffice of the machine (skipped without it).
#include "plugins/import/office/KpOfficeImport.h"

#include "ImportLessonFixture.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/office/KpLibreOffice.h"
#include "plugins/import/shell/KpIWBRelatedManager.h"
#include "support/KpQuestionPartFakes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>

using namespace kp::tiberel;

namespace {

// Follows documents on their way to picture slides, from the bytes of one bitmap to the folders
// that hold the finished pictures. The lesson tests write their input into the fixture's temporary
// folder, run an importer on it and read the result back from slides, picture files, progress
// texts and messages. Pages go into the application's current presentation, while the frame's list
// of lessons says which ones are open, so a test with two lessons has to keep both up to date. The
// lesson starts with one blank slide, which is why a slide count is one more than the pages added.
TEST(OfficeImport, BmpFilesHaveTheScreenBitmapLayout) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    // The only pixel of another colour is in the lower left corner, so the order of rows and of
    // colour bytes can both be read from the result.
    image.setPixelColor(0, 1, QColor(200, 100, 50));
    const QByteArray bmp = BmpBytes(image, 24);
    // A row of two pixels takes 6 bytes and is filled up to 8, so two rows need 16. They start at
    // byte 58, and 58 + 16 = 74.
    ASSERT_EQ(bmp.size(), 74);
    const auto* d = reinterpret_cast<const uchar*>(bmp.constData());
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 2), 74u);
    // The file header has 14 bytes and the info header 40, which makes 54; the pixels start four
    // bytes after that.
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 10), 58u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(d + 18), 2);
    // The height is signed, and a positive one means that rows are stored from the bottom up.
    EXPECT_EQ(qFromLittleEndian<qint32>(d + 22), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 28), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 34), 16u);
    // Bottom-up rows: the first row stored is the picture's last, blue first.
    EXPECT_EQ(d[58], 50);
    EXPECT_EQ(d[59], 100);
    EXPECT_EQ(d[60], 200);
    // The second stored row begins 8 bytes on, after the padding. It is the picture's top row, and
    // 30 is the blue of the fill colour.
    EXPECT_EQ(d[58 + 8], 30);
    const QByteArray indexed = BmpBytes(image, 8);
    // At 8 bits a table of 256 colours with 4 bytes each follows the headers: 14 + 40 + 1024 =
    // 1078, here without the four extra bytes of the 24-bit form.
    EXPECT_EQ(qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(indexed.constData()) + 10), 1078u);
    // A null image and an unsupported depth both give an empty array, so a caller can test for
    // that alone.
    EXPECT_TRUE(BmpBytes(QImage(), 24).isEmpty());
    EXPECT_TRUE(BmpBytes(image, 12).isEmpty());
}

struct Documents : importtest::ImportLesson {
    QStringList slideSize() const {
        KpVariant v;
        // The size is kept as an array of two texts, width and height. Anything else gives an
        // empty list, so a comparison fails cleanly instead of reading elements that are not
        // there.
        presentation->slides()->get_SlidesParameter(QStringLiteral("SlideSize"), &v);
        return v.isArray() ? QStringList{v.arrayElements()[0].toText().value_or(QString()),
                                         v.arrayElements()[1].toText().value_or(QString())}
                           : QStringList();
    }
    // A PDF whose first page is `first` points and the others A5.
    QString pdf(int pages, QSizeF first = QSizeF(612, 792)) {
        // The name holds only the page count: pdf(1) called twice writes the same file again,
        // while pdf(1) and pdf(2) can exist side by side.
        const QString path = dir.filePath(QStringLiteral("doc%1.pdf").arg(pages));
        QPdfWriter writer(path);
        // At 72 dots per inch one drawing unit is one point, so the numbers below and the sizes
        // the tests expect are in the same unit.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(first, QPageSize::Point));
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i) {
                // A new size takes effect with the next page, so it has to be set before
                // newPage(). The first page got its size before the painter started.
                writer.setPageSize(QPageSize(QPageSize::A5));
                writer.newPage();
            }
            p.fillRect(QRectF(20, 20, 200, 100), QColor(30, 90, 200));
            p.drawText(QPointF(40, 200), QStringLiteral("Page %1").arg(i + 1));
        }
        p.end();
        return path;
    }
    bool haveLibreOffice() const { return !kp::office::LibreOfficeProgram().isEmpty(); }
};

TEST_F(Documents, PdfPagesBecomePictureSlidesAndTheFirstPageSizesTheSlides) {
    ASSERT_EQ(ImportPdfFile(app(), pdf(3)), 1);
    // The blank slide the lesson began with and three pages.
    EXPECT_EQ(slideCount(), 4);
    // The slide is 10 larger than the first page each way: 612 x 792 points give 622 x 802. The A5
    // pages after it leave the size alone.
    EXPECT_EQ(slideSize(), (QStringList{"622.000000", "802.000000"}));
    EXPECT_EQ(progress, (QStringList{"1/3", "2/3", "3/3"}));
    // Each new slide holds its page's picture, placed at the page box plus 2.
    for (LONG i = 1; i < 4; ++i) {
        kp::ComPtr<IKpSlide> slide;
        // Starts at 1 because slide 0 is the blank one, which was there before the import.
        presentation->slides()->get_Slide(i, slide.put());
        ASSERT_TRUE(slide);
        kp::ComPtr<IKpPrimitiveItems> items;
        slide->get_PrimitiveItems(items.put());
        ULONG n = 0;
        items->get_Count(&n);
        ASSERT_EQ(n, 1u) << i;
        kp::ComPtr<IKpPrimitiveItem> picture;
        items->Item(KpVariant(int32_t(0)), picture.put());
        // The fake picture keeps the name of the file it was given, which lets the test open the
        // image that the import wrote.
        auto* fake = dynamic_cast<kptest::FakePicture*>(picture.get());
        ASSERT_NE(fake, nullptr);
        const QImage drawn(fake->file);
        EXPECT_FALSE(drawn.isNull()) << fake->file.toStdString();
        // Page one is 612 points wide and gives 1224 pixels; an A5 page is 420 points wide and
        // gives 840.
        EXPECT_EQ(drawn.width(), i == 1 ? 1224 : 840); // twice the page's points
        QRectF box;
        fake->GetBoundRect(&box);
        // On the slide the picture is as wide as the page in points, so it is shown at half its
        // pixel size.
        EXPECT_NEAR(box.width(), i == 1 ? 612 : 420, 1);
    }
    // A second lesson takes its slide size from its own first page.
    kp::ComPtr<CKpPresentation> second = CKpPresentation::create();
    // No item builder is added to this lesson, since only its slide size is looked at.
    second->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(second.get()));
    ASSERT_EQ(ImportPdfFile(app(), pdf(1, QSizeF(300, 200))), 1);
    KpVariant v;
    second->slides()->get_SlidesParameter(QStringLiteral("SlideSize"), &v);
    // 300 points and the same 10 on top, with nothing carried over from the first lesson's 622.
    EXPECT_EQ(v.arrayElements()[0].toText().value_or(QString()), QStringLiteral("310.000000"));
    // The fixture's destructor releases only its own presentation, so a lesson made in a test has
    // to be shut down there.
    second->finalRelease();
}

// The folders that keep the imported pictures go once their lesson is closed
// (at the next import) or the program ends; an open lesson keeps its own.
TEST_F(Documents, ImportFoldersGoWhenTheirLessonIsClosedOrTheProgramEnds) {
    // Looks at the last slide, where the newest import put its last page. If the first item there
    // is no picture the result is an empty text, and the checks on the folder fail.
    const auto folderOfLastPicture = [](IKpPresentation* lesson) {
        kp::ComPtr<IKpSlides> slides;
        lesson->get_Slides(slides.put());
        LONG count = 0;
        slides->get_SlideCount(&count);
        kp::ComPtr<IKpSlide> slide;
        slides->get_Slide(count - 1, slide.put());
        kp::ComPtr<IKpPrimitiveItems> items;
        slide->get_PrimitiveItems(items.put());
        kp::ComPtr<IKpPrimitiveItem> picture;
        items->Item(KpVariant(int32_t(0)), picture.put());
        auto* fake = dynamic_cast<kptest::FakePicture*>(picture.get());
        return fake ? QFileInfo(fake->file).absolutePath() : QString();
    };
    IKpPresentation* first = static_cast<IKpPresentation*>(presentation.get());
    // The import compares its folders with this list to find lessons that are closed.
    frame->lessons = {first};
    ASSERT_EQ(ImportPdfFile(app(), pdf(1)), 1);
    const QString firstFolder = folderOfLastPicture(first);
    ASSERT_TRUE(firstFolder.contains(QStringLiteral("/Temp/Imported/"))) << firstFolder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(firstFolder));

    kp::ComPtr<CKpPresentation> second = CKpPresentation::create();
    second->AddItemBuilder(static_cast<IKpItemBuilder*>(kptest::QuestionPartBuilder::create().get()));
    second->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    IKpPresentation* other = static_cast<IKpPresentation*>(second.get());
    // The current lesson receives the pages, and the list below names the lessons whose folders
    // must stay. Both are set before the import, because the clean-up happens during it.
    application->current = kp::ComPtr<IKpPresentation>(other);
    frame->lessons = {first, other};
    ASSERT_EQ(ImportPdfFile(app(), pdf(2)), 1);
    const QString secondFolder = folderOfLastPicture(other);
    ASSERT_TRUE(QFileInfo::exists(secondFolder)) << secondFolder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(firstFolder)) << "the open lesson's pictures stay";

    // The first lesson closes: the next import takes its folder away.
    frame->lessons = {other};
    // No close event is fired and the first presentation still exists; it counts as closed because
    // the frame no longer lists it. The pages go into the second lesson, which is still the
    // current one.
    ASSERT_EQ(ImportPdfFile(app(), pdf(1)), 1);
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(secondFolder));
    // The program ends: no import folder is left.
    RemoveImportFolders(app(), true);
    // The second lesson is still in the frame's list, so passing `true` removes the folders of
    // open lessons too.
    EXPECT_FALSE(QFileInfo::exists(secondFolder));
    // Checks the parent folder, which also covers whatever the third import left there.
    EXPECT_TRUE(QDir(QFileInfo(secondFolder).absolutePath()).isEmpty());
    // The list holds plain pointers, so it is emptied before the lesson it names is released.
    frame->lessons.clear();
    second->finalRelease();
}

// The plug-in follows the active lesson: when that lesson closes, the folder
// of the pictures imported into it goes at once; the folder of a lesson that
// stays open (here one the plug-in does not follow) is kept.
TEST_F(Documents, AClosedLessonsImportFolderGoesWhenItCloses) {
    // Makes the lesson current, imports one page and looks at slide 1, the one after the blank
    // slide. A lambda that returns a value cannot use ASSERT, so the pointers are checked on the
    // way and a failed import ends in an empty text.
    const auto folderOfImport = [this](IKpPresentation* lesson) {
        application->current = kp::ComPtr<IKpPresentation>(lesson);
        EXPECT_EQ(ImportPdfFile(app(), pdf(1)), 1);
        kp::ComPtr<IKpSlide> slide;
        // This cast is valid only because both lessons of the test are CKpPresentation objects.
        static_cast<CKpPresentation*>(lesson)->slides()->get_Slide(1, slide.put());
        kp::ComPtr<IKpPrimitiveItems> items;
        if (slide) slide->get_PrimitiveItems(items.put());
        kp::ComPtr<IKpPrimitiveItem> picture;
        if (items) items->Item(KpVariant(int32_t(0)), picture.put());
        auto* fake = dynamic_cast<kptest::FakePicture*>(picture.get());
        return fake ? QFileInfo(fake->file).absolutePath() : QString();
    };
    kp::ComPtr<CKpPresentation> second = CKpPresentation::create();
    second->AddItemBuilder(static_cast<IKpItemBuilder*>(kptest::QuestionPartBuilder::create().get()));
    second->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    IKpPresentation* first = static_cast<IKpPresentation*>(presentation.get());
    IKpPresentation* other = static_cast<IKpPresentation*>(second.get());
    frame->lessons = {first, other};
    // The second lesson comes first on purpose: the helper changes the current presentation, and
    // the first lesson has to be the current one when the plug-in connects below.
    const QString otherFolder = folderOfImport(other);
    const QString firstFolder = folderOfImport(first);
    ASSERT_TRUE(firstFolder.contains(QStringLiteral("/Temp/Imported/"))) << firstFolder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(firstFolder));
    ASSERT_TRUE(QFileInfo::exists(otherFolder));

    // The plug-in connects while the first lesson is the active one.
    kp::ComPtr<CIWBRelatedManager> manager = CIWBRelatedManager::create();
    ASSERT_EQ(manager->OnConnection(app()), S_OK);
    ASSERT_TRUE(manager->presentationSinkConnected());
    // A save is no close.
    presentation->FileSaveAs(dir.filePath(QStringLiteral("first.tev")));
    EXPECT_TRUE(QFileInfo::exists(firstFolder));
    // The frame still lists this lesson as open, so the folder can only go because of the close
    // notice that reached the plug-in's sink.
    presentation->FileClose();
    EXPECT_FALSE(QFileInfo::exists(firstFolder)) << "the closed lesson's pictures stay behind";
    EXPECT_TRUE(QFileInfo::exists(otherFolder)) << "the open lesson's pictures went";

    // After a switch the plug-in follows the lesson now active, and the
    // one it left can close without its own notice reaching the plug-in.
    frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    // The change has to come between the two events. The plug-in lets go of the old lesson at
    // "Before" and attaches to the application's current one at "After"; a later change would
    // leave it attached to the first lesson.
    application->current = kp::ComPtr<IKpPresentation>(other);
    frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    second->FileClose();
    // Again the lesson is still in the frame's list, so it is the notice that counts, now from the
    // lesson switched to.
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
    // The sink is attached to the second lesson, so the plug-in disconnects before that lesson is
    // released.
    manager->OnDisConnection();
    frame->lessons.clear();
    second->finalRelease();
}

TEST_F(Documents, CancelKeepsThePagesSoFarAndBadFilesAddNothing) {
    // Must be set before the import, as the progress object copies it when it is made. The texts
    // "1/3" and "2/3" reach the limit of 2, so the import stops before the second page is added.
    // The result is still 1, because a page was taken.
    cancelAt = 2;
    ASSERT_EQ(ImportPdfFile(app(), pdf(3)), 1);
    EXPECT_EQ(slideCount(), 2); // the first page, then Cancel
    // `progress` is not emptied between imports. With the limit still 2, the texts already
    // recorded would make the next import report cancelled from the start.
    cancelAt = 0;
    QFile junk(dir.filePath(QStringLiteral("junk.pdf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The signature at the start is that of a PDF, so a check of the first bytes alone would not
    // turn this file down.
    junk.write("%PDF-1.4 not really");
    junk.close();
    const LONG before = slideCount();
    EXPECT_EQ(ImportPdfFile(app(), junk.fileName()), 0);
    EXPECT_EQ(ImportPdfFile(app(), dir.filePath(QStringLiteral("gone.pdf"))), 0);
    // Neither the unreadable file nor the missing one leaves an empty slide behind.
    EXPECT_EQ(slideCount(), before);
    // Cleared so that the comparison below sees only what the Word import says.
    messages.clear();
    EXPECT_EQ(ImportWordFile(app(), dir.filePath(QStringLiteral("gone.docx"))), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"文件已不存在！")});
    // A converter that fails says so and adds nothing.
    const PdfConverter keep = pdfConverter();
    pdfConverter() = [](const QString&, const QString&, bool, QString* why) -> std::optional<QString> {
        *why = QStringLiteral("refused");
        return std::nullopt;
    };
    messages.clear();
    // The junk file exists, so the import gets past the check for a missing file and reaches the
    // converter. Its .pdf extension makes no difference here.
    EXPECT_EQ(ImportWordFile(app(), junk.fileName()), 0);
    // Only the number of messages is checked, not the wording.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(slideCount(), before);
    pdfConverter() = keep;
}

// A .docx of two pages and an .xlsx whose middle sheet is empty, written as
// their packages.
QByteArray docxDocument() {
    // The page break stands before the text in the second paragraph, which is what makes this two
    // pages and thus two slides.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                      "<w:p><w:r><w:t>First page</w:t></w:r></w:p>"
                      "<w:p><w:r><w:br w:type=\"page\"/><w:t>Second page</w:t></w:r></w:p>"
                      "</w:body></w:document>");
}

// Three parts are enough for a Word document: the content types, the relationship that leads to
// the main part, and that part itself. The path is returned so that the call can be used directly
// as an importer's argument.
QString writeDocx(const QString& path) {
    importtest::writePackage(
        path,
        {{QStringLiteral("[Content_Types].xml"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")},
         {QStringLiteral("_rels/.rels"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>")},
         {QStringLiteral("word/document.xml"), docxDocument()}});
    return path;
}

// A null `text` gives a sheet without any row, while an empty text gives a row whose cell holds
// nothing. The text sits in the cell itself (inlineStr), so the package needs no table of shared
// strings.
QByteArray sheetXml(const char* text) {
    QByteArray rows = text ? QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") + text + "</t></is></c></row>" : QByteArray();
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetData>") + rows + "</sheetData></worksheet>";
}

// The number i + 1 ties the parts together: for the second sheet the workbook names rId2, and the
// relationship rId2 leads to sheet2.xml. Empty sheets are written and listed as well, so a sheet's
// place in `sheets` is its place in the workbook.
QString writeXlsx(const QString& path, const QList<const char*>& sheets) {
    // This text, `book` and `rels` stay open while the loop adds one element per sheet to each;
    // their end tags are added below when they become entries.
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(sheets[i])});
    }
    // Prepending builds the front of the package backwards. The final order is the content types,
    // the package relationships, the workbook, its relationships and then the sheets.
    entries.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>"});
    entries.prepend({QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>"});
    entries.prepend({QStringLiteral("_rels/.rels"),
                     QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")});
    entries.prepend({QStringLiteral("[Content_Types].xml"), types + "</Types>"});
    importtest::writePackage(path, entries);
    return path;
}

TEST_F(Documents, SheetsWithoutValuesAreFoundInTheWorkbook) {
    // The answer has one value per sheet in workbook order, so the sheet without rows is false in
    // the middle.
    EXPECT_EQ(WorkbookSheetsWithContent(writeXlsx(dir.filePath(QStringLiteral("a.xlsx")), {"x", nullptr, "y"})),
              (QList<bool>{true, false, true}));
    // A cell that exists but holds an empty text does not count as content.
    EXPECT_EQ(WorkbookSheetsWithContent(writeXlsx(dir.filePath(QStringLiteral("b.xlsx")), {""})), QList<bool>{false});
    // A missing file gives an empty list, which a caller can tell from a workbook whose sheets are
    // all empty.
    EXPECT_TRUE(WorkbookSheetsWithContent(dir.filePath(QStringLiteral("none.xlsx"))).isEmpty());
}

TEST_F(Documents, WordAndExcelDocumentsGoThroughLibreOffice) {
    if (!haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    // The file name contains a space, so the test also covers passing such a path to the
    // converter. On failure the recorded messages are shown with the result.
    ASSERT_EQ(ImportWordFile(app(), writeDocx(dir.filePath(QStringLiteral("two pages.docx")))), 1)
        << messages.join(u'|').toStdString();
    // One blank slide and the two pages of the document.
    EXPECT_EQ(slideCount(), 3);
    // Three sheets add two slides, 3 + 2 = 5, because the empty one in the middle is left out.
    ASSERT_EQ(ImportExcelFile(app(), writeXlsx(dir.filePath(QStringLiteral("book.xlsx")), {"first", nullptr, "third"})), 1)
        << messages.join(u'|').toStdString();
    EXPECT_EQ(slideCount(), 5);
    // A workbook with nothing in it counts as a success: the result is 1, and the slide count
    // stays at 5.
    ASSERT_EQ(ImportExcelFile(app(), writeXlsx(dir.filePath(QStringLiteral("empty.xlsx")), {nullptr})), 1);
    EXPECT_EQ(slideCount(), 5);
    ASSERT_EQ(ImportExcelFile(app(), writeXlsx(dir.filePath(QStringLiteral("one.xlsx")), {"text"})), 1);
    EXPECT_EQ(slideCount(), 6);
}

} // namespace
