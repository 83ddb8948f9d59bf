// The file menu: closing all documents with scripted answers, save and
// save as with their results (a failed save keeps the document), open,
// export names, mail, print to a real PDF printer, recordings and the
// Office document commands.
#include "frame/KpNotice.h"
#include "frame/commands/FileCommands.h"
#include "tests/frame/commands/CommandDocument.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "interfaces/KpLongSteps.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// The whole log line with text and flags, so rewording the question or changing its buttons breaks
// the tests that compare against it.
const QString kSaveQuestion = QStringLiteral("frame.ask(Do you want to save changes to the file?,3)");

struct FileFixture : CommandFixture {
    // These references keep a document reachable after the frame has dropped it from its own list,
    // so a test can still set or read docs[0] or docs.back() after a close.
    std::vector<kp::ComPtr<LogPresentation>> docs;
    // Multi-document mode with n documents named a, b, c ...
    void openTabs(int n) {
        frame.multi = true;
        for (int i = 0; i < n; ++i) {
            docs.push_back(makeDocument(log, 1, QString(QChar('a' + i))));
            frame.documents.push_back(docs.back().get());
            frame.tabs << QStringLiteral("%1.tev").arg(QChar('a' + i));
        }
        frame.current = frame.documents.front();
        // Documents the frame creates later log under the name "new", which tells their calls
        // apart from those of the opened a, b and c.
        frame.makeChild = [this] {
            docs.push_back(makeDocument(log, 1, QStringLiteral("new")));
            return static_cast<IKpPresentation*>(docs.back().get());
        };
    }
};

TEST_F(FileFixture, CloseAllFollowsTheAnswersOfEachDocument) {
    // left is the number of documents still in the frame, fired the number of close notices, and
    // saved the FileSave calls in order. In the second row a is closed without saving and the
    // cancel at b stops the run: b and c are left, one notice was sent, and c is not asked about.
    struct Case { QList<int> answers; int result; int left; int fired; QStringList saved; };
    const Case cases[] = {
        {{IDNO, IDNO, IDNO}, IDOK, 1, 3, {}},
        {{IDNO, IDCANCEL}, IDCANCEL, 2, 1, {}},
        {{IDYES, IDNO, IDYES}, IDOK, 1, 3, {"a.FileSave", "c.FileSave"}},
    };
    for (const Case& c : cases) {
        docs.clear();
        frame.documents.clear();
        frame.tabs.clear();
        log.calls.clear();
        openTabs(3);
        // With a path, a yes saves in place through FileSave. A document without a path would go
        // through the save as dialog, which has no scripted answer here.
        for (auto& d : docs) d->pathName = QStringLiteral("/lessons/%1.tev").arg(d->name);
        frame.answers = c.answers;
        EXPECT_EQ(CloseAllDocuments(frame, false, false), c.result);
        EXPECT_EQ(frame.documentCount(), c.left);
        EXPECT_EQ(callsOf(log, "frame.ChangeActivePresentation(DualBoardMDIFileClose)").size(), c.fired);
        // The third close sends its notice but destroys no window, because the last document stays
        // in the frame. Three notices therefore go with two destroyed windows, and one notice with
        // one.
        EXPECT_EQ(callsOf(log, "frame.destroy").size(), std::min(c.fired, 2));
        QStringList saved;
        for (const QString& call : log.calls)
            if (call.endsWith(QLatin1String(".FileSave"))) saved << call;
        EXPECT_EQ(saved, c.saved);
    }
    // Forced: no question at all; the last document's presentation is closed and stays.
    docs.clear(); frame.documents.clear(); frame.tabs.clear(); log.calls.clear();
    openTabs(2);
    // The second argument is the full close, the third the forced one. With force set, the answers
    // left over from the table are not used up.
    EXPECT_EQ(CloseAllDocuments(frame, false, true), IDOK);
    EXPECT_TRUE(callsOf(log, "frame.ask").isEmpty());
    EXPECT_EQ(callsOf(log, "b.FileClose").size(), 1);
    // Closing also puts the recording buttons back to their idle state: start (37727) can be used
    // and stop (37728) cannot.
    EXPECT_FALSE(frame.uiManager().GetEnable(37728));
    EXPECT_TRUE(frame.uiManager().GetEnable(37727));
}

TEST_F(FileFixture, OneDocumentAsksOnlyWhenChangedAndAFailedSaveKeepsIt) {
    // openTabs was not called, so this is the single-document path: an unchanged document closes
    // through FileCloseLast without a question.
    EXPECT_EQ(CloseAllDocuments(frame, false, false), IDOK);
    EXPECT_TRUE(callsOf(log, "frame.ask").isEmpty());
    EXPECT_EQ(callsOf(log, "doc.FileCloseLast").size(), 1);
    // Changed, the save fails: the teacher is told, nothing is closed, the changes stay.
    doc->dirty = true;
    doc->pathName = QStringLiteral("/read-only/Übung.tev");
    doc->saveResult = E_ACCESSDENIED;
    // Answers are used up in order: IDYES goes to the save question and IDOK to the message about
    // the failed save.
    frame.answers = {IDYES, IDOK};
    log.calls.clear();
    EXPECT_EQ(CloseAllDocuments(frame, false, false), IDCANCEL);
    // Comparing the whole log shows that nothing follows the message, so no close call was made
    // after the failed save.
    EXPECT_EQ(log.calls, (QStringList{kSaveQuestion, "doc.FileSave",
                                      "frame.ask(The document could not be saved. It stays open with its changes.,48)"}));
    EXPECT_TRUE(doc->dirty);
    // New and open first ask; cancelling the question cancels them.
    frame.answers = {IDCANCEL, IDCANCEL};
    EXPECT_EQ(OnFileCommand(frame, 35353), IDCANCEL);
    EXPECT_EQ(OnFileCommand(frame, 35356), IDCANCEL);
    EXPECT_TRUE(callsOf(log, "doc.FileNew").isEmpty());
    // The question comes before the file dialog, so after a cancel the teacher is not asked to
    // pick a file that would not be opened.
    EXPECT_TRUE(callsOf(log, "frame.openDialog").isEmpty());
    // Dual board with fullClose closes for good.
    doc->dirty = false;
    frame.dual = true;
    log.calls.clear();
    CloseAllDocuments(frame, true, false);
    // The same unchanged document ended in FileCloseLast at the start of this test; the dual board
    // together with the full close turns that into FileClose.
    EXPECT_EQ(callsOf(log, "doc.FileClose"), QStringList{"doc.FileClose"});
}

TEST_F(FileFixture, SaveOfANewDocumentIsSaveAsWithATimeStampedName) {
    EXPECT_EQ(OnFileCommand(frame, 35354), IDCANCEL); // dialog cancelled
    // The proposed name is the frame's clock without leading zeros: the 7th of March 2014 at
    // 09:05:02 gives 2014-3-7-9-5-2.
    EXPECT_EQ(log.calls, QStringList{"frame.saveDialog((*.tev)|*.tev||,*.tev,2014-3-7-9-5-2.tev)"});
    frame.saveChoices = {FileChoice{QStringLiteral("/Unterricht/Brüche.tev"), 1}};
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35354), IDOK);
    // The title is set after FileSaveAs because it shows the new path. A save in place, further
    // down, leaves the title call out since the path did not change.
    EXPECT_EQ(log.calls, (QStringList{"frame.saveDialog((*.tev)|*.tev||,*.tev,2014-3-7-9-5-2.tev)",
                                      "doc.FileSaveAs(/Unterricht/Brüche.tev)", "frame.title(/Unterricht/Brüche.tev)",
                                      "frame.writingPanel"}));
    // Now it has a path: save writes it in place.
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35354), IDOK);
    EXPECT_EQ(log.calls, (QStringList{"doc.FileSave", "frame.writingPanel"}));
    // A failing save as leaves the title alone and answers cancel.
    doc->saveResult = E_FAIL;
    frame.saveChoices = {FileChoice{QStringLiteral("/x/y.tev"), 1}};
    log.calls.clear();
    // 35355 opens the dialog even though the document has a path by now. After the failure the old
    // path is kept, so the next plain save still goes to the earlier file.
    EXPECT_EQ(OnFileCommand(frame, 35355), IDCANCEL);
    EXPECT_TRUE(callsOf(log, "frame.title").isEmpty());
    EXPECT_EQ(doc->pathName, QStringLiteral("/Unterricht/Brüche.tev"));
    // Without a presentation every file command does nothing and answers 1.
    frame.current = nullptr;
    log.calls.clear();
    // Without a presentation the answer is IDOK, which is 1, so a caller cannot tell from the
    // result whether the command did something.
    for (int32_t id : {35353, 35354, 35355, 35356, 35358, 35363, 35366, 35369, 35375})
        EXPECT_EQ(OnFileCommand(frame, id), IDOK) << id;
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(FileFixture, OpeningChecksTabsDamagedFilesAndRecordings) {
    openTabs(2);
    // The folder differs from that of the open lesson, but the tab is already called b.tev. The
    // match goes by file name: tab 1 is activated, no document is created, and the answer is 0.
    frame.openChoices = {QStringLiteral("/elsewhere/b.tev")};
    EXPECT_EQ(OnFileCommand(frame, 35356), 0);
    EXPECT_EQ(frame.active, 1);
    EXPECT_TRUE(callsOf(log, "frame.createChild").isEmpty());
    // A recording document enters playback (the extension in any case).
    frame.openChoices = {QStringLiteral("/x/Stunde.DPB")};
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35356), IDOK);
    EXPECT_EQ(callsOf(log, "new.FileOpen"), QStringList{"new.FileOpen(/x/Stunde.DPB)"});
    EXPECT_TRUE(frame.recordingPlayback);
    // The new tab takes its title from the file name without the folder, in the spelling the
    // dialog returned.
    EXPECT_EQ(frame.tabs.last(), QStringLiteral("Stunde.DPB"));
    // A damaged file: the message, then the new tab is closed again.
    docs.back()->openResult = E_FAIL;
    // The document is created inside the open command, so its failing result has to be set in the
    // factory; the test has no other chance to reach it before FileOpen runs.
    frame.makeChild = [this] {
        docs.push_back(makeDocument(log, 1, QStringLiteral("bad")));
        docs.back()->openResult = E_FAIL;
        return static_cast<IKpPresentation*>(docs.back().get());
    };
    frame.openChoices = {QStringLiteral("/x/kaputt.tev")};
    // The count is taken after the earlier openings, so equality below means that the tab created
    // for the damaged file is gone again.
    const int before = frame.documentCount();
    log.calls.clear();
    OnFileCommand(frame, 35356);
    EXPECT_EQ(callsOf(log, "frame.ask").first(),
              QStringLiteral("frame.ask(The file has been damaged or does not exist, can not be opened!,0)"));
    EXPECT_EQ(frame.documentCount(), before);
}

TEST_F(FileFixture, ClosingInTabsKeepsTheLastDocumentWithOneWhiteSlide) {
    openTabs(2);
    // Only a is changed, so a single answer is enough: closing b afterwards asks nothing.
    docs[0]->dirty = true;
    frame.answers = {IDNO};
    // The command returns the teacher's answer itself. IDNO means closed without saving here, not
    // that the close was refused.
    EXPECT_EQ(OnFileCommand(frame, 35369), IDNO);
    EXPECT_EQ(frame.documentCount(), 1);
    EXPECT_EQ(callsOf(log, "a.FileClose").size(), 1);
    // The last one: emptied, "New1", one white slide, the three notices.
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35369), IDOK);
    EXPECT_EQ(frame.tabs, QStringList{"New1"});
    // The order matters to listeners: first the close, then one notice before and one after the
    // new presentation is set up in the same tab.
    EXPECT_EQ(callsOf(log, "frame.ChangeActivePresentation"),
              (QStringList{"frame.ChangeActivePresentation(DualBoardMDIFileClose)",
                           "frame.ChangeActivePresentation(DualBoardLastFileBeforePresentationNew)",
                           "frame.ChangeActivePresentation(DualBoardLastFileAfterPresentationNew)"}));
    EXPECT_EQ(callsOf(log, "b.slides.AddSlide"), QStringList{"b.slides.AddSlide(-1,Normal,ffffffff,)"});
    // Cancel keeps a changed document.
    docs[1]->dirty = true;
    frame.answers = {IDCANCEL};
    EXPECT_EQ(OnFileCommand(frame, 35369), IDCANCEL);
    EXPECT_EQ(frame.documentCount(), 1);
}

TEST(ExportNames, ThePathGetsTheFormatsExtensionUnlessItHasAnAcceptedOne) {
    // filter is the dialog's filter position counted from 1. For format 1 the third filter is
    // *.png, so /t/lesson becomes /t/lesson.png; position 9 lies past the five filters and adds
    // nothing. An accepted extension wins over the filter: .JPEG stays with filter 2. Other
    // extensions are kept and added to, as in lesson.txt.ppt, and the dot in the folder /t.v1 does
    // not count as one.
    const struct { int32_t format; const char* chosen; int filter; const char* path; } cases[] = {
        {1, "/t/lesson", 3, "/t/lesson.png"}, {1, "/t/lesson", 1, "/t/lesson.jpg"}, {1, "/t/lesson", 5, "/t/lesson.gif"},
        {1, "/t/lesson.JPEG", 2, "/t/lesson.JPEG"}, {1, "/t/lesson", 9, "/t/lesson"},
        {2, "/t/lesson.txt", 1, "/t/lesson.txt.ppt"}, {2, "/t/lesson.PPT", 1, "/t/lesson.PPT"},
        {3, "/t.v1/lesson", 1, "/t.v1/lesson.pdf"}, {4, "/t/Erdkunde-Übung", 1, "/t/Erdkunde-Übung.htm"},
        {5, "/t/a.doc", 1, "/t/a.doc"}, {6, "/t/a.xlsm", 1, "/t/a.xlsm.xls"},
        // The present office formats are written as they are.
        {2, "/t/a.PPTX", 1, "/t/a.PPTX"}, {5, "/t/a.docx", 1, "/t/a.docx"}, {6, "/t/a.xlsx", 1, "/t/a.xlsx"},
    };
    // The names go through fromUtf8 because some hold umlauts, which a Latin-1 conversion would
    // garble.
    for (const auto& c : cases)
        EXPECT_EQ(ExportPath(c.format, QString::fromUtf8(c.chosen), c.filter), QString::fromUtf8(c.path)) << c.chosen;
    // The parts have no leading zeros, so 07:36:05 becomes 7-36-5. The extension is passed with
    // its dot.
    EXPECT_EQ(TimeStampedName(QDateTime(QDate(2013, 10, 18), QTime(7, 36, 5)), QStringLiteral(".dpb")),
              QStringLiteral("2013-10-18-7-36-5.dpb"));
}

TEST_F(FileFixture, ExportAsksForANameAndSaysWhenTheFormatIsMissing) {
    // The first dialog returns a path with the third filter, which makes it a PNG. The nullopt
    // cancels the second dialog, so the PDF command ends without an export.
    frame.saveChoices = {FileChoice{QStringLiteral("/t/lesson"), 3}, std::nullopt};
    doc->exportResult = E_NOTIMPL;
    // A format that is not available is reported to the teacher and still answers IDOK; cancel is
    // what a dismissed dialog gives.
    EXPECT_EQ(OnFileCommand(frame, 35358), IDOK);
    EXPECT_EQ(OnFileCommand(frame, 35360), IDCANCEL);
    EXPECT_EQ(log.calls, (QStringList{
        "frame.saveDialog((*.jpg;*.jpeg)|*.jpg;*.jpeg|(*.bmp)|*.bmp|(*.png)|*.png|(*.tif;*.tiff)|*.tif;*.tiff|(*.gif)|*.gif||,*.jpg,)",
        "doc.FileExport(1,/t/lesson.png,0,2)", "frame.ask(This export is not available.,64)",
        "frame.saveDialog((*.pdf)|*.pdf||,*.pdf,)"}));
    // No slides: no dialog.
    doc->slides->slides.clear();
    log.calls.clear();
    // An empty lesson ends the command before the dialog and answers IDOK, so the teacher is not
    // asked for a name with nothing to export.
    EXPECT_EQ(OnFileCommand(frame, 35359), IDOK);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(FileFixture, MailCopiesTheDocumentWithoutChangingItsPath) {
    TempRoot root;
    // The trailing slash belongs to the value, as in the config folder of the recent files test
    // further down.
    frame.temp = root.path() + QLatin1Char('/');
    doc->pathName = QStringLiteral("/lessons/own.tev");
    EXPECT_EQ(OnFileCommand(frame, 35363), IDOK);
    const QString copy = QDir(root.path()).filePath(QStringLiteral("EMAILWithTev.tev"));
    EXPECT_EQ(callsOf(log, "doc.FileSaveAs"), QStringList{QStringLiteral("doc.FileSaveAs(%1)").arg(copy)});
    EXPECT_EQ(callsOf(log, "frame.mail"), QStringList{QStringLiteral("frame.mail(%1)").arg(copy)});
    // FileSaveAs moves the document to the new path, as the save test shows. The mail command must
    // leave the old path in place, or the next save would go into the temporary copy instead of
    // the teacher's file.
    EXPECT_EQ(doc->pathName, QStringLiteral("/lessons/own.tev"));
    // A failing export sends nothing; no keyboard or no temp folder: 2.
    doc->exportResult = E_FAIL;
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35365), IDCANCEL);
    EXPECT_TRUE(callsOf(log, "frame.mail").isEmpty());
    // The result has to be reset before the next command, or the PowerPoint mail would fail for
    // the same reason.
    doc->exportResult = S_OK;
    EXPECT_EQ(OnFileCommand(frame, 35364), IDOK);
    // last() is needed because the failed export above has left its own FileExport line in the
    // log.
    EXPECT_EQ(callsOf(log, "doc.FileExport").last(), QStringLiteral("doc.FileExport(2,%1,0,2)").arg(QDir(root.path()).filePath("EMAILWithPPT.ppt")));
    frame.keyboard = false;
    EXPECT_EQ(OnFileCommand(frame, 35364), IDCANCEL);
    frame.keyboard = true;
    frame.temp.clear();
    EXPECT_EQ(OnFileCommand(frame, 35364), IDCANCEL);
}

// The number of pages of a PDF file, as its page objects say.
int pdfPages(const QString& path) {
    QFile file(path);
    // -1 keeps a missing or unreadable file apart from a readable one in which no page was found.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray data = file.readAll();
    // The character after /Page is part of the search so that the page tree, /Type /Pages, is not
    // counted as a page. The search sees objects stored as plain text, not those inside compressed
    // streams.
    return int(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") +
               data.count("/Type /Page>"));
}

TEST_F(FileFixture, PagesTwoToThreeOfFivePrintTwoPagesFittedOnA4) {
    // QPrinter and the progress windows need an application object, so it must exist before the
    // first print command.
    ensureApplication();
    TempRoot root;
    doc = makeDocument(log, 5);
    // doc now refers to another document, so the frame has to be pointed at it again.
    frame.current = doc.get();
    for (bool collate : {false, true}) {
        const QString out = root.file(collate ? QStringLiteral("collated.pdf") : QStringLiteral("plain.pdf"));
        // Stands in for the print dialog: it checks the range offered, one to the number of
        // slides, and sets up the printer as a user would. It refers to out and collate of this
        // pass, and the next pass replaces it before printing again.
        frame.printAnswer = [&](QPrinter& printer, int minPage, int maxPage) -> std::optional<PrintChoice> {
            EXPECT_EQ(minPage, 1);
            EXPECT_EQ(maxPage, 5);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setCollateCopies(collate);
            return PrintChoice{false, 2, 3, 1};
        };
        log.calls.clear();
        EXPECT_EQ(OnFileCommand(frame, 35366), IDOK);
        // Pages count from 1 and slides from 0, so pages 2 to 3 fetch slides 1 and 2. Each is
        // fetched once, whether the copies are collated or not.
        EXPECT_EQ(callsOf(log, "doc.slides.get_Slide"), (QStringList{"doc.slides.get_Slide(1)", "doc.slides.get_Slide(2)"}));
        EXPECT_EQ(pdfPages(out), 2) << collate;
    }
    // The slide lands at x * scale + offset millimetres, scale = min(210 / 1024, 297 / 768).
    const double scale = std::min(210.0 / 1024, 297.0 / 768);
    // This is the transform the slide at index 1, page 2, was last drawn with.
    const QTransform t = doc->slides->slides[1]->printTransform;
    // The transform maps to printer dots. At 1200 dots per inch one millimetre is about 47.2 dots,
    // so dividing by this turns the mapped points back into millimetres.
    const double dpmm = 1200 / 25.4;
    const QPointF origin = t.map(QPointF(0, 0)) / dpmm, corner = t.map(QPointF(1024, 768)) / dpmm;
    EXPECT_NEAR(origin.x(), 0.0, 0.05);
    EXPECT_NEAR(corner.x(), 210.0, 0.05);
    // The slide is centred in height: (297 - 157.5) / 2 = 69.75 mm above and below. The tolerance
    // of 0.05 mm allows for a little over two dots of rounding.
    EXPECT_NEAR(origin.y(), (297 - 768 * scale) / 2, 0.05);
    EXPECT_NEAR(corner.y() - origin.y(), 768 * scale, 0.05);
    // A cancelled print dialog prints nothing.
    frame.printAnswer = nullptr;
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(frame, 35366), IDCANCEL);
    EXPECT_TRUE(callsOf(log, "doc.slides.get_Slide").isEmpty());
}

// A frame whose print progress looks at the progress window after each page.
struct ProgressFrame : LogFrame {
    QStringList seen;
    // The area the part dialog returns. It stays an empty rectangle until a test sets it.
    QRect part;
    QRect printPartDialog() override { return part; }
    void printProgress(int done, int total) override {
        // The base runs first so that the window already shows the new page when it is read. Read
        // before this call, the entries would lag one page behind.
        CommandFrame::printProgress(done, total);
        QProgressDialog* window = printProgressWindow();
        seen << (window ? QStringLiteral("%1/%2 %3 %4").arg(window->value()).arg(window->maximum())
                              .arg(window->labelText()).arg(window->isVisible())
                        : QStringLiteral("closed"));
    }
};

TEST_F(FileFixture, APrintJobShowsItsProgressAndAFailedOneIsReported) {
    ensureApplication();
    TempRoot root;
    doc = makeDocument(log, 4);
    ProgressFrame progress;
    progress.log = &log;
    progress.current = doc.get();
    const QString out = root.file(QStringLiteral("Übung – Folien.pdf"));
    // The dialog lambda refers to target, so assigning a new path later sends the next job there
    // without another lambda.
    QString target = out;
    progress.printAnswer = [&](QPrinter& printer, int, int) -> std::optional<PrintChoice> {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return PrintChoice{true, 1, 4, 1};
    };
    EXPECT_EQ(OnFileCommand(progress, 35366), IDOK);
    EXPECT_EQ(pdfPages(out), 4);
    // Each entry is taken after a finished page and names the one that follows: after page 1 the
    // value is 1 and the label says page 2 of 4. The final 1 means visible. After the last page
    // the window is already gone.
    EXPECT_EQ(progress.seen, (QStringList{"1/4 Printing page 2 of 4 1", "2/4 Printing page 3 of 4 1",
                                          "3/4 Printing page 4 of 4 1", "closed"}));
    EXPECT_TRUE(callsOf(log, "frame.ask(").isEmpty());

    // A printer that cannot start (its file cannot be written) prints
    // nothing, says so and answers as cancelled; no progress window is left.
    target = root.file(QStringLiteral("missing/folder/out.pdf"));
    progress.seen.clear();
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(progress, 35366), IDCANCEL);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(callsOf(log, "frame.ask(").size(), 1);
    EXPECT_TRUE(callsOf(log, "frame.ask(").value(0).contains(QStringLiteral("could not be printed")));
    // No page was reported as done, so the hook did not run at all; the next line checks
    // separately that no window was left behind.
    EXPECT_TRUE(progress.seen.isEmpty());
    EXPECT_EQ(progress.printProgressWindow(), nullptr);

    // The part of a slide: one page, no progress window; a failing printer is reported the same way.
    progress.part = QRect(10, 10, 200, 100);
    target = root.file(QStringLiteral("part.pdf"));
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(progress, 35371), IDOK);
    EXPECT_EQ(pdfPages(target), 1);
    EXPECT_TRUE(callsOf(log, "frame.ask(").isEmpty());
    target = root.file(QStringLiteral("missing/part.pdf"));
    EXPECT_EQ(OnFileCommand(progress, 35371), IDCANCEL);
    EXPECT_EQ(callsOf(log, "frame.ask(").size(), 1);
}

TEST(PageFitting, ScreenSlidesAreCentredWithTheirProportions) {
    const PageFit a4 = FitSlideOnPage(QSizeF(210, 297), QSize(1024, 768));
    EXPECT_DOUBLE_EQ(a4.scale, 210.0 / 1024);
    EXPECT_DOUBLE_EQ(a4.offsetX, 0.0);
    EXPECT_DOUBLE_EQ(a4.offsetY, (297 - 768 * 210.0 / 1024) / 2);
    // On landscape A4 the height decides: 210 / 768 is about 0.273, smaller than 297 / 1024. The
    // slide becomes 280 mm wide, which leaves 8.5 mm on either side.
    const PageFit landscape = FitSlideOnPage(QSizeF(297, 210), QSize(1024, 768));
    EXPECT_DOUBLE_EQ(landscape.scale, 210.0 / 768);
    EXPECT_GT(landscape.offsetX, 0.0);
    // A slide without a size gets scale 1 instead of a division by zero.
    EXPECT_DOUBLE_EQ(FitSlideOnPage(QSizeF(210, 297), QSize(0, 0)).scale, 1.0);
    // Slide sizes other than the screen's: fitted whole.
    const PageFit wide = FitSlideOnPage(QSizeF(210, 297), QSize(1920, 1080));
    // 210 / 1920 = 0.109375. The height becomes 1080 * 0.109375 = 118.125 mm, and (297 - 118.125)
    // / 2 gives the offset 89.4375.
    EXPECT_DOUBLE_EQ(wide.scale, 0.109375);
    EXPECT_DOUBLE_EQ(wide.offsetX, 0.0);
    EXPECT_DOUBLE_EQ(wide.offsetY, 89.4375);
    const PageFit band = FitSlideOnPage(QSizeF(210, 297), QSize(2048, 768));
    // The fitted width is 210 up to rounding, so the bound needs a small allowance. The height,
    // 78.75 mm, is far below its limit.
    EXPECT_LE(2048 * band.scale, 210.0 + 1e-9);
    EXPECT_LE(768 * band.scale, 297.0);
    EXPECT_DOUBLE_EQ(band.offsetX, 0.0);
}

TEST_F(FileFixture, RecordingCommandsCallTheRecorderAndSetTheButtons) {
    // record, stop and save are the expected states of the buttons 37727, 37728 and 37729 after
    // the command. Starting a recording is the one row that leaves stop usable; the others return
    // to the idle state with record and save enabled.
    const struct { int32_t id; const char* call; bool record, stop, save; } cases[] = {
        {37727, "recording.StartDpbRecord", false, true, false},
        {37728, "recording.StopDpbRecord", true, false, true},
        {37726, "recording.StartPlayPreOwnFile()", true, false, true},
        {37734, "recording.ResumePlayBack", true, false, true},
        {37735, "recording.CommansdPaused", true, false, true},
        {37736, "recording.CommandsStop", true, false, true},
        {37739, "recording.CommandsSpeedSetting", true, false, true},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        OnRecordCommand(frame, c.id);
        // The recorder call must come first; further log lines after it would not fail the test.
        EXPECT_EQ(log.calls.first(), QLatin1String(c.call)) << c.id;
        EXPECT_EQ(frame.uiManager().GetEnable(37727), c.record) << c.id;
        EXPECT_EQ(frame.uiManager().GetEnable(37728), c.stop) << c.id;
        EXPECT_EQ(frame.uiManager().GetEnable(37729), c.save) << c.id;
    }
    // Saving proposes the time-stamped name; cancel still resets the buttons.
    frame.clock = QDateTime(QDate(2013, 10, 18), QTime(7, 36, 5));
    // The same command runs twice: the first dialog is cancelled, the second returns a path. The
    // log below therefore holds two dialogs but a single SaveOwnDefineFile.
    frame.saveChoices = {std::nullopt, FileChoice{QStringLiteral("/t/Stunde.dpb"), 1}};
    log.calls.clear();
    OnRecordCommand(frame, 37729);
    OnRecordCommand(frame, 37729);
    EXPECT_EQ(log.calls, (QStringList{"frame.saveDialog((*.dpb)|*.dpb||,*.dpb,2013-10-18-7-36-5.dpb)",
                                      "frame.saveDialog((*.dpb)|*.dpb||,*.dpb,2013-10-18-7-36-5.dpb)",
                                      "recording.SaveOwnDefineFile(/t/Stunde.dpb)"}));
    // Without a recorder object the command does nothing instead of calling through a null
    // pointer.
    doc->recording = nullptr;
    log.calls.clear();
    OnRecordCommand(frame, 37727);
    EXPECT_TRUE(log.calls.isEmpty());
}

// A frame without a screen recorder says so, and the buttons stay as they were.
struct RecorderFrame : LogFrame {
    bool recorder = false;
    bool startScreenRecorder() override {
        // While recorder is false the base class answers, which is the case of a frame that cannot
        // record the screen.
        if (!recorder) return LogFrame::startScreenRecorder();
        add("recorder.start");
        return true;
    }
    void stopScreenRecorder() override { add("recorder.stop"); }
};

TEST_F(FileFixture, TheScreenRecorderButtonsFollowWhetherItStarted) {
    RecorderFrame rec;
    rec.log = &log;
    rec.current = doc.get();
    OnRecordCommand(rec, 37740);
    // An assertion that ends the test, because first() below must not be called on an empty list.
    ASSERT_EQ(log.calls.size(), 1);
    EXPECT_TRUE(log.calls.first().startsWith(QStringLiteral("frame.ask(Screen recording is not available"))) << log.calls.first().toStdString();
    EXPECT_TRUE(rec.uiManager().GetEnable(37740));
    EXPECT_TRUE(rec.uiManager().GetEnable(37741)) << "no stored state: as it was";
    // GetEnable answers true for a command without an entry, so it cannot tell "not stored" from
    // "stored as enabled". This line does, and proves that the failed start stored nothing for the
    // stop button.
    EXPECT_FALSE(rec.uiManager().GetCmdUIState(37741));
    rec.recorder = true;
    log.calls.clear();
    OnRecordCommand(rec, 37740);
    // Once started, the two buttons swap: start (37740) is disabled and stop (37741) enabled.
    // Stopping swaps them back.
    EXPECT_FALSE(rec.uiManager().GetEnable(37740));
    EXPECT_TRUE(rec.uiManager().GetEnable(37741));
    OnRecordCommand(rec, 37741);
    EXPECT_TRUE(rec.uiManager().GetEnable(37740));
    EXPECT_FALSE(rec.uiManager().GetEnable(37741));
    EXPECT_EQ(log.calls, (QStringList{"frame.recorder.start", "frame.recorder.stop"}));
}

TEST_F(FileFixture, OfficeShowCommandsAndTheEndQuestion) {
    OnDocProcessCommand(frame, 38619); // not a transparent slide
    OnDocProcessCommand(frame, 38620);
    // S_FALSE makes the step forward report the end of the show, so 38621 asks about the
    // handwriting; the step back before it ran without a question.
    doc->office->nextResult = S_FALSE;
    // The cancel goes to the question after 38621 and ends nothing. The yes and the no go to the
    // two 38622 commands, which pass them on as PptEnd(1) and PptEnd(0).
    frame.answers = {IDCANCEL, IDYES, IDNO};
    OnDocProcessCommand(frame, 38621);
    OnDocProcessCommand(frame, 38622);
    OnDocProcessCommand(frame, 38622);
    OnDocProcessCommand(frame, 38627);
    // The same 38619 that logged nothing at the start now ends the list with DocEmbed, because the
    // slide type is Transparent.
    doc->slides->slides[0]->type = QStringLiteral("Transparent");
    OnDocProcessCommand(frame, 38619);
    const QString ask = QStringLiteral("frame.ask(Do you want to embed the handwriting into the PPT file?,3)");
    EXPECT_EQ(log.calls, (QStringList{"office.ShowPptPrevious", "office.ShowPptNext", ask, ask, "office.PptEnd(1)", ask,
                                      "office.PptEnd(0)", "office.PutMouseMode(1)", "office.DocEmbed"}));
    // A name that is not a recording, and an empty one, answer cancel. The recording extension is
    // accepted in upper case too, and no further question is asked beyond the three above.
    EXPECT_EQ(CloseFinishedDpbDocument(frame, QStringLiteral("lesson.tev")), IDCANCEL);
    EXPECT_EQ(CloseFinishedDpbDocument(frame, QString()), IDCANCEL);
    EXPECT_EQ(CloseFinishedDpbDocument(frame, QStringLiteral("Stunde.DPB")), IDOK);
    EXPECT_TRUE(callsOf(log, "frame.ask").size() == 3);
}

TEST_F(FileFixture, ClearRecordDeletesTheRecentListAndImportTellsThePlugins) {
    TempRoot root;
    frame.config = root.path() + QLatin1Char('/');
    QFile list(root.file(QStringLiteral("RecentUseFile.xml")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("<RecentUseFile/>");
    // The file must be closed before the command runs: that flushes it, and on Windows an open
    // file could not be deleted.
    list.close();
    EXPECT_EQ(OnFileCommand(frame, 35379), IDOK);
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("RecentUseFile.xml"))));
    EXPECT_EQ(OnFileCommand(frame, 35357), IDOK);
    // These commands answer IDOK and leave no trace: the complete log below holds just the menu
    // rebuild from 35379 and the plugin notice from 35357.
    for (int32_t id : {35362, 35368, 35370, 35372, 35374, 35378}) EXPECT_EQ(OnFileCommand(frame, id), IDOK);
    EXPECT_EQ(log.calls, (QStringList{"frame.rebuildMenu(35377)", "frame.PluginNotify(1,ID_PI_IMPORT_DOCUMENT)"}));
}

} // namespace

// A frame that looks at the busy window while the document work runs.
struct BusyFrame : LogFrame {
    QStringList seen;
    // Notes the state at the moment of the call, from inside the document work. A check after the
    // command would come too late, as the window is gone by then.
    void look(const char* what) {
        QProgressDialog* window = busyWindow();
        seen << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(window && window->isVisible() ? "busy" : "none");
    }
    // What the save does in the presentation: its long step, when set.
    std::function<bool()> saveStep;
    HRESULT FileSave(IKpPresentation* p, const QString& path) override {
        look("save");
        if (saveStep) return saveStep() ? S_OK : E_FAIL;
        return LogFrame::FileSave(p, path);
    }
    HRESULT FileOpen(IKpPresentation* p, const QString& path) override {
        look("open");
        return LogFrame::FileOpen(p, path);
    }
};

TEST_F(FileFixture, SaveAndOpenRunUnderABusyWindowThatGoesWithThem) {
    ensureApplication();
    BusyFrame busy;
    busy.log = &log;
    busy.current = doc.get();
    // A path lets the save run at once, without the save as dialog.
    doc->pathName = QStringLiteral("/Unterricht/a.tev");
    doc->dirty = true;
    EXPECT_EQ(OnFileCommand(busy, 35354), IDOK);
    busy.openChoices = {QStringLiteral("/Unterricht/b.tev")};
    // An unchanged document keeps the save question out of the open command.
    doc->dirty = false;
    OnFileCommand(busy, 35356);
    EXPECT_EQ(busy.seen, (QStringList{"save busy", "open busy"}));
    EXPECT_EQ(busy.busyWindow(), nullptr);
    // Looks through the application's windows by object name, which also finds a leftover window
    // that busyWindow() no longer points to.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("KpBusyProgress") && w->isVisible()) << "a busy window stays";

    // Work inside work keeps the one window; the window the work started
    // over may go with the work, and the busy window with it.
    auto* over = new QWidget;
    over->show();
    // The active window is the one the work starts over, so over has to be active before
    // runWithProgress is called.
    QApplication::setActiveWindow(over);
    QProgressDialog* outer = nullptr;
    QString caption;
    busy.runWithProgress([&] {
        outer = busy.busyWindow();
        // The caption is copied while the window lives. Afterwards outer is compared with null but
        // not followed, since the window is gone.
        if (outer) caption = outer->windowTitle();
        // The inner call must neither open a second window nor close the outer one when it ends.
        busy.runWithProgress([&] { EXPECT_EQ(busy.busyWindow(), outer); });
        delete over;
    });
    EXPECT_NE(outer, nullptr);
    // Captioned with the product's name, as every window of the frame.
    EXPECT_EQ(caption, ProductName(nullptr));
    EXPECT_EQ(busy.busyWindow(), nullptr);
}

// The long steps of a save or an open run off the interface thread while
// the busy window is up: its bar keeps repainting, its Cancel (and Escape)
// works only while a step runs and stops the step; a failed save the
// teacher cancelled reports nothing and keeps the document.
TEST_F(FileFixture, TheBusyWindowsBarMovesAndItsCancelStopsTheLongStep) {
    ensureApplication();
    BusyFrame busy;
    busy.log = &log;
    busy.current = doc.get();
    struct Seen {
        bool stepOffThread = false, cancelledSeen = false, greyedOutside = false, enabledInside = false;
        int barPaints = 0;
    } seen;
    struct PaintCounter : QObject {
        int* paints;
        explicit PaintCounter(int* p) : paints(p) {}
        // Returning false lets the paint event go on to the bar, so counting does not keep it from
        // drawing.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter(&seen.barPaints);
    // Runs one piece of busy work whose long step ends through stop, or after a time limit, and
    // collects in seen what was observed.
    const auto stopWith = [&](const std::function<void(QProgressDialog*)>& stop) {
        // Assigned in place, so the pointer to barPaints that the counter holds stays valid for
        // the next way of stopping.
        seen = Seen{};
        // Starts as true so that the check for false at the end also fails when the step did not
        // run, for instance after a failed assertion in the work.
        bool answered = true;
        busy.runWithProgress([&] {
            QProgressDialog* window = busy.busyWindow();
            ASSERT_NE(window, nullptr);
            auto* cancel = window->findChild<QPushButton*>(QStringLiteral("KpBusyCancel"));
            ASSERT_NE(cancel, nullptr);
            seen.greyedOutside = !cancel->isEnabled();
            for (QProgressBar* bar : window->findChildren<QProgressBar*>()) bar->installEventFilter(&counter);
            const std::thread::id ui = std::this_thread::get_id();
            // exchange lets stop run once, although the timer keeps ticking every 20 ms after the
            // third repaint.
            std::atomic<bool> barMoved{false};
            // Stops once the bar has repainted a few times over the step.
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // Sampled on each tick and kept once true, because the button is greyed again
                // before the step's caller goes on.
                seen.enabledInside = seen.enabledInside || cancel->isEnabled();
                if (seen.barPaints >= 3 && !barMoved.exchange(true)) stop(window);
            });
            poll.start();
            answered = kp::long_steps::Run([&](const std::atomic<bool>& c) {
                seen.stepOffThread = std::this_thread::get_id() != ui;
                // The limit of 30 seconds turns a cancel that does not arrive into a failed check
                // instead of a test that hangs.
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!c.load() && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                seen.cancelledSeen = c.load();
                return false;
            });
            EXPECT_FALSE(cancel->isEnabled()) << "greyed again once the step is over";
        });
        EXPECT_FALSE(answered);
    };
    const struct {
        const char* how;
        std::function<void(QProgressDialog*)> stop;
    } ways[] = {
        {"Cancel", [](QProgressDialog* w) { QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("KpBusyCancel")), Qt::LeftButton); }},
        {"Escape", [](QProgressDialog* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        stopWith(way.stop);
        EXPECT_TRUE(seen.stepOffThread);
        EXPECT_TRUE(seen.cancelledSeen);
        EXPECT_TRUE(seen.greyedOutside) << "no step: nothing to cancel";
        EXPECT_TRUE(seen.enabledInside);
        EXPECT_GE(seen.barPaints, 3) << "the bar moves while the step runs";
        // The cancelled state outlasts the window, so a command can still ask after its work why a
        // save failed.
        EXPECT_TRUE(busy.progressCancelled());
        EXPECT_EQ(busy.busyWindow(), nullptr);
    }

    // A step that finishes is no cancel; Escape with no step running does nothing.
    bool ran = false;
    busy.runWithProgress([&] {
        // Sent before the step starts: the window must stay, and the key press must not be
        // remembered and stop the step that follows.
        QTest::keyClick(busy.busyWindow(), Qt::Key_Escape);
        EXPECT_NE(busy.busyWindow(), nullptr);
        ran = kp::long_steps::Run([](const std::atomic<bool>&) { return true; });
    });
    EXPECT_TRUE(ran);
    // The runs above ended cancelled, so false here also shows that new work starts with the state
    // cleared.
    EXPECT_FALSE(busy.progressCancelled());

    // A save the teacher cancelled: no failure box, the command answers cancel.
    doc->pathName = QStringLiteral("/Unterricht/a.tev");
    doc->dirty = true;
    // The step waits for the cancel and then answers false, which reaches the command as E_FAIL.
    busy.saveStep = [&] {
        return kp::long_steps::Run([](const std::atomic<bool>& c) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!c.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return false;
        });
    };
    QTimer presser; // Escape on the busy window until the step has heard it
    presser.setInterval(50);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // The window exists only while the work runs, and a press before the step has begun has no
        // effect, so the key is repeated every 50 ms.
        if (QProgressDialog* w = busy.busyWindow()) QTest::keyClick(w, Qt::Key_Escape);
    });
    presser.start();
    log.calls.clear();
    EXPECT_EQ(OnFileCommand(busy, 35354), IDCANCEL);
    presser.stop();
    EXPECT_TRUE(busy.progressCancelled());
    // Searching the whole log leaves out no message, whatever its text or flags; the log is
    // printed if one is found.
    EXPECT_FALSE(log.calls.join(u'\n').contains(QStringLiteral("ask("))) << log.calls.join(u'\n').toStdString();
}
