// Export of slides to PDF, HTML, PowerPoint, Word and Excel files, read back
// with independent readers: poppler for the PDF, the zip layer and the XML
// text for the OOXML packages, the decoded pictures for the slide order.
#include "canvas/export/KpExportFileDoc.h"
#include "canvas/export/KpOfficeWriters.h"
#include "platform/win/KpScreenCapture.h"
#include "platform/zip/KpZip.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <memory>

namespace {

// Each test builds slides filled with one plain colour apiece, exports a range of them through
// FileExport or straight through the export document, then opens the result and checks that
// colours come back in slide order. FileExport picks the format by number: 1 pictures, 2
// PowerPoint, 3 PDF, 4 HTML, 5 Word, 6 Excel; both ends of the range count from zero and are
// included. Both routes share one export object, so a progress callback set on it also governs
// FileExport, and its lastError explains a failed call.
constexpr uint32_t kColours[] = {0xFFE01010u, 0xFF10C020u, 0xFF2040E0u, 0xFFE0C000u, 0xFF00C0C0u,
                                 0xFFC000C0u, 0xFF808080u, 0xFF804000u, 0xFF004080u};

// Gives each test its own document and its own folder tree: "data" for the document's working
// files and "out" for the exports. They are kept apart so that a test can list "out" and see
// nothing but what an export put there.
class SlideExportTest : public ::testing::Test {
protected:
    // The application object comes first because the fixture and the painting need it, and both
    // folders exist before the document is pointed at one of them.
    void SetUp() override {
        kptest::ensureGuiApp();
        ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("data"))));
        ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("out"))));
        f = std::make_unique<DocumentFixture>();
        f->presentation->SetDataFolder(root.file(QStringLiteral("data")));
    }
    // The clock is set through a free function and so outlives the fixture. The HTML test installs
    // a lambda that refers to one of its local variables; removing it here, which also happens
    // after a failed ASSERT, keeps later tests from calling it.
    void TearDown() override { kp::exporting::SetClock(nullptr); }

    // Slides in distinct page colours (the first one is the one the list starts with).
    void makeSlides(int count) {
        CKpSlides* slides = f->slides();
        while (int(slides->visible().size()) < count)
            slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        // The colour index wraps at nine, so a tenth slide would look like the first. Tests that
        // tell slides apart by colour must stay at nine or fewer.
        for (int i = 0; i < count; ++i) slides->visible()[size_t(i)]->SetPageColor(kColours[i % 9]);
    }
    // The same object on each call, not a fresh one: tests set the progress callback through one
    // call and read lastError through another.
    CExportFileDoc* doc() { return f->presentation->exportDocument(); }
    QString out(const QString& name) const { return root.file(QStringLiteral("out/") + name); }
    QString work() const { return doc_work(); }
    QString doc_work() const { return f->presentation->GetDataSubFolder(QStringLiteral("Temp")); }

    // Declared before the document on purpose: members are destroyed in reverse order, so the
    // document goes while its folder object is still alive.
    kptest::TempRoot root;
    std::unique_ptr<DocumentFixture> f;
};

// Reads one part of a zip package. An archive that doesn't open, a missing part and a failed read
// all give empty bytes, so the caller sees a failed comparison or an empty match list instead of a
// crash.
QByteArray entry(const QString& zipFile, const QString& name) {
    kp::zip::Archive zip;
    if (!zip.open(zipFile, kp::zip::Archive::Mode::ReadOnly)) return {};
    const int64_t index = zip.find(name, false);
    QByteArray bytes;
    if (index < 0 || !zip.read(index, QByteArray(), &bytes, 64u << 20)) return {};
    return bytes;
}

// Collects the first capture group of each match, in text order, so a pattern passed here needs
// exactly the group it wants returned. The dot does not match a line break, which means
// "<tr>(.*?)</tr>" finds only rows written on one line.
QStringList matches(const QString& text, const QString& pattern) {
    QStringList all;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) all << it.next().captured(1);
    return all;
}

// The target of relation `id` in a relations part (empty when not exactly one).
QString relationTarget(const QString& rels, const QString& id) {
    // The closing quote after the id keeps rId1 from also matching rId12, and [^>]* keeps the
    // search inside one tag. Id has to stand before Target in that tag. Two relations with the
    // same id give an empty result, just like none.
    const QStringList found = matches(rels, QStringLiteral("Id=\"%1\"[^>]*Target=\"([^\"]+)\"").arg(id));
    return found.size() == 1 ? found[0] : QString();
}

// The colour in the middle of a PNG held in a package.
uint32_t middleColour(const QByteArray& png) {
    const QImage image = QImage::fromData(png, "PNG");
    // Zero can't be mistaken for a slide colour, since every entry of kColours has full alpha
    // (0xFF in the top byte).
    if (image.isNull()) return 0;
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

// Four slides exist but only 0 to 2 are exported, so a writer that ignored the range would give a
// fourth page.
TEST_F(SlideExportTest, PdfHasOneScreenSizedVectorPagePerSlideInOrder) {
    CKpSlide::SetScreenSize(1280, 1024);
    makeSlides(4);
    std::vector<std::pair<int, int>> ticks;
    // Returning true lets the export go on; the cancelling test returns false to stop it.
    doc()->SetProgress([&](int done, int total) {
        ticks.emplace_back(done, total);
        return true;
    });
    const QString target = out(QStringLiteral("lesson.pdf"));
    ASSERT_EQ(f->ip()->FileExport(3, target, 0, 2, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    // One call for each exported slide, counting from 1, with the size of the range as the total
    // and not the number of slides in the document.
    EXPECT_EQ(ticks, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(target.toStdString()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 3);
    poppler::page_renderer renderer;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        const poppler::rectf box = page->page_rect();
        EXPECT_DOUBLE_EQ(box.width(), 1280);
        EXPECT_DOUBLE_EQ(box.height(), 1024);
        // Rendered at 18 dpi, a quarter of the 72 points per inch: a page of 1280 x 1024 points
        // becomes 320 x 256 pixels, plenty for reading one plain colour.
        const poppler::image img = renderer.render_page(page.get(), 18, 18);
        ASSERT_TRUE(img.is_valid());
        // This QImage only wraps poppler's pixels without copying them, so img has to live as long
        // as view. The row length is passed along because rows may be padded.
        const QImage view(reinterpret_cast<const uchar*>(img.const_data()), img.width(), img.height(), img.bytes_per_row(),
                          QImage::Format_ARGB32);
        EXPECT_EQ(view.pixel(view.width() / 2, view.height() / 2), kColours[i]) << "page " << i;
    }
    // Painted straight onto the pages: no slide pictures in the file or the working folder.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("/Subtype /Image"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(QFile::exists(QDir(work()).filePath(QStringLiteral("%1.png").arg(i))));
}

TEST_F(SlideExportTest, ThePdfIsTitledWithTheLessonsName) {
    // A lesson never saved gives the PDF's own name; a saved one its file's name.
    makeSlides(1);
    const QString unsaved = out(QStringLiteral("Exported pages.pdf"));
    ASSERT_EQ(f->ip()->FileExport(3, unsaved, 0, 0, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    std::unique_ptr<poppler::document> first(poppler::document::load_from_file(unsaved.toStdString()));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_title().to_latin1(), "Exported pages");

    // Saving has to come between the two exports, as it is what gives the lesson a file name. The
    // second PDF is called "handout" so that a title taken from the target would show up as wrong.
    ASSERT_EQ(f->ip()->FileSaveAs(out(QStringLiteral("Plants need light.tev"))), S_OK);
    const QString saved = out(QStringLiteral("handout.pdf"));
    ASSERT_EQ(f->ip()->FileExport(3, saved, 0, 0, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    std::unique_ptr<poppler::document> second(poppler::document::load_from_file(saved.toStdString()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get_title().to_latin1(), "Plants need light");
}

// The screen is set to 1280 x 1024, unlike the expected 1024 x 768, so the page size shows which
// of the two the export used once the build option is on.
TEST_F(SlideExportTest, PdfPagesOfTheSlideRangeBuildTakeTheSlideSize) {
    CKpSlide::SetScreenSize(1280, 1024);
    makeSlides(1);
    f->presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), true);
    const QString target = out(QStringLiteral("range.pdf"));
    ASSERT_EQ(doc()->ExportPDF(target, 0, 0, KpVariant()), S_OK) << doc()->lastError().toStdString();
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(target.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    EXPECT_DOUBLE_EQ(page->page_rect().width(), 1024);
    EXPECT_DOUBLE_EQ(page->page_rect().height(), 768);
}

// Nine slides fill rows of 4, 4 and 1, which covers both full rows and a last row that is only
// partly filled.
TEST_F(SlideExportTest, HtmlTableHasRowsOfFourAndTwoExportsKeepBothPictureSets) {
    makeSlides(9);
    QDateTime when(QDate(2013, 9, 22), QTime(17, 5, 8));
    // The lambda holds a reference to when, so moving that variable on later changes the time the
    // next export sees without setting the clock again.
    kp::exporting::SetClock([&] { return when; });
    const QString page = out(QStringLiteral("lesson.htm"));
    ASSERT_EQ(f->ip()->FileExport(4, page, 0, 8, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The same QFile is opened again after the second export, and opening a file that is still
    // open fails.
    file.close();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<html><title>MyHtml</title><p><hr></p><table border = 0 width = 100%><tr>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</tr></table></body></html>")));
    const QStringList rows = matches(text, QStringLiteral("<tr>(.*?)</tr>"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].count(QStringLiteral("<td>")), 4);
    EXPECT_EQ(rows[1].count(QStringLiteral("<td>")), 4);
    EXPECT_EQ(rows[2].count(QStringLiteral("<td>")), 1);
    // The picture name is the clock's time without leading zeros, followed by the slide index: 22
    // September 2013, 17:05:08, slide 8 gives 2013_9_22_17_5_8_8.png.
    EXPECT_EQ(rows[2], QStringLiteral("<td> <a href = \" lesson.files/2013_9_22_17_5_8_8.png\" ><img src=\" "
                                      "lesson.files/2013_9_22_17_5_8_8.png\" width = 200 height =120</img></a>  </td>"));
    const QDir pictures(out(QStringLiteral("lesson.files")));
    for (int i = 0; i < 9; ++i) {
        const QImage picture(pictures.filePath(QStringLiteral("2013_9_22_17_5_8_%1.png").arg(i)));
        ASSERT_FALSE(picture.isNull()) << i;
        EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), kColours[i]);
    }

    // One second is enough for new names. With the time unchanged, slides 5 and 6 would get the
    // names the first export already used, and the test could not tell whether both picture sets
    // were kept.
    when = when.addSecs(1);
    ASSERT_EQ(f->ip()->FileExport(4, page, 5, 6, VARIANT_FALSE), S_OK);
    EXPECT_TRUE(pictures.exists(QStringLiteral("2013_9_22_17_5_8_5.png")));
    EXPECT_TRUE(pictures.exists(QStringLiteral("2013_9_22_17_5_9_5.png")));
    EXPECT_TRUE(pictures.exists(QStringLiteral("2013_9_22_17_5_9_6.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString second = QString::fromUtf8(file.readAll());
    // Slides 5 and 6 fit in one row. The new page is much shorter than the old one, so this and
    // the check for "17_5_8_" would catch a page written over the old text without cutting off its
    // end.
    EXPECT_EQ(matches(second, QStringLiteral("<tr>(.*?)</tr>")).size(), 1);
    EXPECT_TRUE(second.contains(QStringLiteral("lesson.files/2013_9_22_17_5_9_6.png")));
    EXPECT_FALSE(second.contains(QStringLiteral("17_5_8_"))) << "no text of the longer first page is left";
}

TEST_F(SlideExportTest, HtmlAddressesOfAwkwardNamesAreEncodedAndEscaped) {
    makeSlides(1);
    const QString name = QStringLiteral("Les \"A&B\" <\u00fcber>.htm");
    ASSERT_EQ(doc()->ExportHTML(out(name), 0, 0, KpVariant()), S_OK) << doc()->lastError().toStdString();
    QFile file(out(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The capture ends at the first quote, so a quote from the file name left raw in the address
    // would cut it short and fail the check below. The "ü" is expected as its two UTF-8 bytes,
    // %C3%BC.
    const QStringList hrefs = matches(text, QStringLiteral("href = \" ([^\"]*)\""));
    ASSERT_EQ(hrefs.size(), 1);
    EXPECT_TRUE(hrefs[0].startsWith(QStringLiteral("Les%20%22A%26B%22%20%3C%C3%BCber%3E.files/"))) << hrefs[0].toStdString();
    // The picture the address names is there.
    EXPECT_TRUE(QFile::exists(out(QUrl::fromPercentEncoding(hrefs[0].toUtf8()))));
}

// Exports slides 1 to 5 of six, so the expected colour is always one ahead of the position in the
// presentation.
TEST_F(SlideExportTest, PresentationHoldsOneStretchedPicturePerSlideInOrder) {
    makeSlides(6);
    const QString target = out(QStringLiteral("lesson.pptx"));
    ASSERT_EQ(f->ip()->FileExport(2, target, 1, 5, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    const QString presentation = QString::fromUtf8(entry(target, QStringLiteral("ppt/presentation.xml")));
    // The order of the slide list in presentation.xml is what decides the order shown, so the test
    // starts from these ids and follows the relations from there instead of trusting the numbers
    // in part names.
    const QStringList ids = matches(presentation, QStringLiteral("<p:sldId id=\"\\d+\" r:id=\"(rId\\d+)\"/>"));
    ASSERT_EQ(ids.size(), 5);
    const QString rels = QString::fromUtf8(entry(target, QStringLiteral("ppt/_rels/presentation.xml.rels")));
    for (int k = 0; k < 5; ++k) {
        const QString slideFile = relationTarget(rels, ids[k]);
        ASSERT_FALSE(slideFile.isEmpty());
        const QString slide = QString::fromUtf8(entry(target, QStringLiteral("ppt/") + slideFile));
        // The picture starts at the corner and covers 9144000 x 6858000 EMU. At 914400 EMU to the
        // inch that is 10 x 7.5 inches.
        EXPECT_TRUE(slide.contains(QStringLiteral("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/>")));
        const QString slideRels = QString::fromUtf8(
            entry(target, QStringLiteral("ppt/slides/_rels/") + QFileInfo(slideFile).fileName() + QStringLiteral(".rels")));
        // Targets here are relative to ppt/slides, so "../media/x.png" means ppt/media/x.png. The
        // group leaves out the "../" and the result is joined to "ppt/" below.
        const QStringList media = matches(slideRels, QStringLiteral("Target=\"\\.\\./(media/[^\"]+)\""));
        ASSERT_EQ(media.size(), 1);
        EXPECT_EQ(middleColour(entry(target, QStringLiteral("ppt/") + media[0])), kColours[k + 1]) << "slide " << k;
    }
    // The slide pictures of the working folder are gone after success.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(QFile::exists(QDir(work()).filePath(QStringLiteral("%1.png").arg(i))));
}

TEST_F(SlideExportTest, DocumentHasOnePageOfSevenTenthsOfTheScreenPerSlide) {
    CKpSlide::SetScreenSize(1024, 768);
    makeSlides(3);
    const QString target = out(QStringLiteral("lesson.docx"));
    ASSERT_EQ(f->ip()->FileExport(5, target, 0, 2, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    const QString document = QString::fromUtf8(entry(target, QStringLiteral("word/document.xml")));
    EXPECT_EQ(document.count(QStringLiteral("<w:drawing>")), 3);
    // Breaks stand only between pages, two for three slides; one after the last picture would add
    // an empty page.
    EXPECT_EQ(document.count(QStringLiteral("<w:br w:type=\"page\"/>")), 2);
    // Page sizes are in twentieths of a point: 0.7 x 1024 = 716.8 points gives 14336, and 0.7 x
    // 768 = 537.6 points gives 10752. The picture extent below is the same size at 12700 EMU to
    // the point, so it fills the page.
    EXPECT_TRUE(document.contains(QStringLiteral("<w:pgSz w:w=\"14336\" w:h=\"10752\"/>")));
    // 716.8 x 537.6 points in EMU.
    EXPECT_TRUE(document.contains(QStringLiteral("<wp:extent cx=\"9103360\" cy=\"6827520\"/>")));
    const QStringList embeds = matches(document, QStringLiteral("r:embed=\"(rId\\d+)\""));
    ASSERT_EQ(embeds.size(), 3);
    const QString rels = QString::fromUtf8(entry(target, QStringLiteral("word/_rels/document.xml.rels")));
    for (int k = 0; k < 3; ++k) {
        const QString media = relationTarget(rels, embeds[k]);
        ASSERT_FALSE(media.isEmpty());
        EXPECT_EQ(middleColour(entry(target, QStringLiteral("word/") + media)), kColours[k]);
    }
}

TEST_F(SlideExportTest, WorkbookHasSheetsPage1ToPage3InOrder) {
    makeSlides(3);
    const QString target = out(QStringLiteral("lesson.xlsx"));
    ASSERT_EQ(f->ip()->FileExport(6, target, 0, 2, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    const QString workbook = QString::fromUtf8(entry(target, QStringLiteral("xl/workbook.xml")));
    EXPECT_EQ(matches(workbook, QStringLiteral("<sheet name=\"([^\"]+)\"")),
              (QStringList{QStringLiteral("Page1"), QStringLiteral("Page2"), QStringLiteral("Page3")}));
    for (int k = 0; k < 3; ++k) {
        // Pictures are numbered from 1 and slides from 0, so image1.png has to show slide 0.
        const QByteArray png = entry(target, QStringLiteral("xl/media/image%1.png").arg(k + 1));
        EXPECT_EQ(middleColour(png), kColours[k]) << k;
    }
}

TEST_F(SlideExportTest, DualBoardOrderTexts) {
    struct Case {
        const char* text;
        std::vector<int> order;
    };
    // A number counts only once a "-" ends it, so "4" alone gives nothing. A piece that isn't a
    // number counts as 0 ("abc-" gives 0), leading blanks are skipped (" 6-x-" gives 6 and 0), and
    // a text that begins with "-" gives an empty order whatever follows.
    const Case cases[] = {{"2-0-1-", {2, 0, 1}}, {"-7-", {}}, {"abc-", {0}}, {"5-3-", {5, 3}},
                          {"", {}},              {"4", {}},  {" 6-x-", {6, 0}}, {"-1-2-", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(kp::exporting::ParseDualBoardOrder(QString::fromLatin1(c.text)), c.order) << c.text;
}

TEST_F(SlideExportTest, DualBoardModeExportsTheSlidesThePluginOrders) {
    makeSlides(6);
    f->presentation->SetBuildOption(QStringLiteral("BO_Twinpane"), true);
    // A sink standing in for the dual-board plug-in answers "5-3-".
    struct Sink : kp::ComObject<Sink, _IPresentationEvents, kp::Via<IDispatch, _IPresentationEvents>> {
        // The export reaches the sink through Invoke with a known dispatch id, so the type
        // information and name lookups can stay stubs.
        HRESULT GetTypeInfoCount(UINT* c) override { return *c = 0, S_OK; }
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* p, KpVariant*, EXCEPINFO*, UINT*) override {
            // Other events of the presentation arrive here as well and are answered with S_OK
            // without touching their arguments.
            if (id != kp::presentation_events::GetSlideIndexInDualBoard || !p || p->cArgs != 2) return S_OK;
            // Reversed: the information text is the first entry.
            if (auto* text = static_cast<QString*>(p->rgvarg[0].byRefStorage())) *text = QStringLiteral("5-3-");
            return S_OK;
        }
    };
    kp::ComPtr<Sink> sink = Sink::create();
    DWORD cookie = 0;
    f->presentation->m_events.Advise(static_cast<IDispatch*>(sink.get()), &cookie);
    const QString target = out(QStringLiteral("twin.pptx"));
    ASSERT_EQ(doc()->ExportPPT(target, 0, 2, KpVariant()), S_OK) << doc()->lastError().toStdString();
    f->presentation->m_events.Unadvise(cookie);
    // The answer "5-3-" names slides for the first two places only. The third place has no entry
    // and keeps the slide of the requested range, number 2.
    const uint32_t expected[] = {kColours[5], kColours[3], kColours[2]};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(middleColour(entry(target, QStringLiteral("ppt/media/image%1.png").arg(k + 1))), expected[k]) << k;
}

// Runs each bad request against each format. A refusal must return E_FAIL, leave a reason in
// lastError and keep the bytes of a file already at the target.
TEST_F(SlideExportTest, BadRequestsAreRefusedAndLeaveTheTargetAsItWas) {
    makeSlides(3);
    using Export = HRESULT (CExportFileDoc::*)(const QString&, LONG, LONG, const KpVariant&);
    // The five export methods share one signature, so a table of member pointers can run the same
    // cases on all of them.
    const std::pair<Export, const char*> kinds[] = {{&CExportFileDoc::ExportPDF, "pdf"},   {&CExportFileDoc::ExportHTML, "htm"},
                                                    {&CExportFileDoc::ExportPPT, "pptx"},  {&CExportFileDoc::ExportWord, "docx"},
                                                    {&CExportFileDoc::ExportExcel, "xlsx"}};
    struct Case {
        const char* what;
        LONG first, last;
        QString folder;
    };
    // With three slides the last valid index is 2, so an end of 3 is just one too far. The missing
    // folder case uses a valid range, which leaves the folder as the only reason to refuse.
    const Case cases[] = {{"start after end", 2, 1, out(QString())},
                          {"end beyond the slides", 0, 3, out(QString())},
                          {"negative start", -1, 1, out(QString())},
                          {"missing folder", 0, 1, out(QStringLiteral("no/such/folder"))}};
    for (const auto& [run, suffix] : kinds) {
        for (const Case& c : cases) {
            const QString target = QDir(c.folder).filePath(QStringLiteral("old.") + QLatin1String(suffix));
            if (QDir(c.folder).exists()) {
                // The inner scope matters: leaving it destroys old, which flushes and closes the
                // file before the export runs.
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("previous export");
            }
            EXPECT_EQ((doc()->*run)(target, c.first, c.last, KpVariant()), E_FAIL) << suffix << ": " << c.what;
            EXPECT_FALSE(doc()->lastError().isEmpty()) << suffix << ": " << c.what;
            QFile kept(target);
            // For the missing folder there is no earlier file to compare, so the check is that the
            // export didn't create the folder's file after all.
            if (QDir(c.folder).exists()) {
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), QByteArray("previous export")) << suffix << ": " << c.what;
            } else {
                EXPECT_FALSE(kept.exists());
            }
        }
    }
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(QDir(out(QString())).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(SlideExportTest, CancellingOrAFailedPaintingLeavesNoFileUnderTheTargetName) {
    makeSlides(3);
    // Says stop at the second of three slides, when part of the work is already done, so the
    // checks cover cleaning up a started export and not just one that never began.
    doc()->SetProgress([](int done, int) { return done < 2; });
    const std::pair<LONG, const char*> kinds[] = {{2, "a.pptx"}, {3, "a.pdf"}, {5, "a.docx"}, {6, "a.xlsx"}};
    for (const auto& [type, name] : kinds) {
        EXPECT_EQ(f->ip()->FileExport(type, out(QString::fromLatin1(name)), 0, 2, VARIANT_FALSE), E_FAIL) << name;
        EXPECT_FALSE(QFile::exists(out(QString::fromLatin1(name)))) << name;
        EXPECT_EQ(doc()->lastError(), QStringLiteral("The export was cancelled.")) << name;
    }
    // Without clearing the callback, the next export could fail by being cancelled instead of by
    // the painting it is meant to test.
    doc()->SetProgress(nullptr);
    // A slide too large to be pictured cannot be exported as a picture.
    CKpSlide::SetScreenSize(100000, 100000);
    // At four bytes a pixel, a picture of 100000 x 100000 would need 40,000,000,000 bytes.
    EXPECT_EQ(f->ip()->FileExport(2, out(QStringLiteral("b.pptx")), 0, 2, VARIANT_FALSE), E_FAIL);
    EXPECT_TRUE(doc()->lastError().contains(QStringLiteral("could not be painted")));
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("b.pptx"))));
    // The screen size belongs to the slide class and not to this document, so it would stay at the
    // huge value for the tests that follow.
    CKpSlide::SetScreenSize(1024, 768);
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(out(QString())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SlideExportTest, OldBinaryFormatsNeedLibreOffice) {
    makeSlides(2);
    const QByteArray path = qgetenv("PATH");
    // PATH now names only the test's data folder, which holds no soffice, so the outcome is the
    // same on machines that have LibreOffice. The loop uses EXPECT and not ASSERT, since an ASSERT
    // would return before PATH is put back for the whole process.
    qputenv("PATH", root.file(QStringLiteral("data")).toLocal8Bit());
    for (const char* name : {"a.ppt", "a.doc", "a.xls"}) {
        // The third character of the name is the first letter of its suffix. The type number is
        // the same as for the newer format; the suffix alone asks for the old binary one.
        const LONG type = name[2] == 'p' ? 2 : name[2] == 'd' ? 5 : 6;
        EXPECT_EQ(f->ip()->FileExport(type, out(QString::fromLatin1(name)), 0, 1, VARIANT_FALSE), E_FAIL) << name;
        EXPECT_TRUE(doc()->lastError().contains(QStringLiteral("LibreOffice is not installed"))) << name;
        EXPECT_FALSE(QFile::exists(out(QString::fromLatin1(name))));
    }
    qputenv("PATH", path);
}

TEST_F(SlideExportTest, LibreOfficeConvertsThePresentation) {
    // The conversion needs an installed program, so its absence skips the test instead of failing
    // it.
    if (kp::exporting::LibreOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    makeSlides(2);
    const QString target = out(QStringLiteral("lesson.ppt"));
    ASSERT_EQ(f->ip()->FileExport(2, target, 0, 1, VARIANT_FALSE), S_OK) << doc()->lastError().toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The compound-file signature of the old binary format.
    EXPECT_EQ(file.read(8), QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

TEST_F(SlideExportTest, PicturesOfSlidesAreNumberedAfterTheFirst) {
    makeSlides(5);
    ASSERT_EQ(f->ip()->FileExport(1, out(QStringLiteral("one.png")), 4, 4, VARIANT_FALSE), S_OK);
    ASSERT_EQ(f->ip()->FileExport(1, out(QStringLiteral("pages.png")), 2, 4, VARIANT_FALSE), S_OK);
    // The first slide of a range keeps the plain name, and later ones carry their zero-based slide
    // index: slides 2 to 4 become pages.png, pages(3).png and pages(4).png. In the sorted list "("
    // comes before ".", which puts pages.png last.
    EXPECT_EQ(QDir(out(QString())).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("one.png"), QStringLiteral("pages(3).png"), QStringLiteral("pages(4).png"),
                           QStringLiteral("pages.png")}));
    EXPECT_EQ(QImage(out(QStringLiteral("one.png"))).pixel(10, 10), kColours[4]);
    EXPECT_EQ(QImage(out(QStringLiteral("pages(3).png"))).pixel(10, 10), kColours[3]);
    EXPECT_EQ(f->ip()->FileExport(1, out(QStringLiteral("x.png")), 7, 7, VARIANT_FALSE), E_FAIL);
    // Kinds outside the table do nothing; so does an import of anything but PowerPoint.
    EXPECT_EQ(f->ip()->FileExport(7, out(QStringLiteral("seven.pdf")), 0, 1, VARIANT_FALSE), S_OK);
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("seven.pdf"))));
    // Import type 1 and type 3 report success without adding slides, which the count of five below
    // confirms.
    EXPECT_EQ(f->ip()->FileImport(1, out(QStringLiteral("one.png")), 0, 0), S_OK);
    EXPECT_EQ(f->ip()->FileImport(3, out(QStringLiteral("one.png")), 0, 0), S_OK);
    EXPECT_EQ(f->slides()->visible().size(), 5u);
}

TEST_F(SlideExportTest, ADesktopSlideIsExportedWithTheDesktopCapturedFirst) {
    struct Desktop : kp::win::ScreenCapture {
        void waitForHiddenWindows() override {}
        QImage grabPrimaryScreen() override {
            QImage picture(1024, 768, QImage::Format_ARGB32);
            picture.fill(0xFF336699u);
            return picture;
        }
    } desktop;
    // The capture is a local object installed by its address, so it has to be taken out again
    // before this function ends.
    kp::win::setScreenCapture(&desktop);
    CKpSlide::SetScreenSize(1024, 768);
    f->slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, QString(), nullptr);
    CKpSlide* slide = f->slides()->activeSlide();
    ASSERT_TRUE(slide);
    QImage old(8, 8, QImage::Format_ARGB32);
    old.fill(0xFFFFFFFFu);
    ASSERT_TRUE(old.save(out(QStringLiteral("old-desktop.png"))));
    slide->SetBackgroundFileValue(out(QStringLiteral("old-desktop.png")));
    // Counted just before the export, after the slide is set up, so that the one extra PNG found
    // later can only be the captured desktop. The old picture lies in the out folder and doesn't
    // enter the count.
    const QStringList before = QDir(work()).entryList({QStringLiteral("*.png")});
    ASSERT_EQ(f->ip()->FileExport(1, out(QStringLiteral("desk.png")), 0, 0, VARIANT_FALSE), S_OK);
    kp::win::setScreenCapture(nullptr);
    EXPECT_EQ(QDir(work()).entryList({QStringLiteral("*.png")}).size(), before.size() + 1);
    const QImage picture(out(QStringLiteral("desk.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(500, 400), 0xFF336699u);
}
