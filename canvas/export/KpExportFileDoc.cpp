/*
 * Exports a range of the lesson's visible slides as PDF, as an HTML page with pictures, or as an
 * Office file. An export first runs checkRequest(), which clears the error text and the cancel
 * mark, and ends in finish(), which turns the outcome into an HRESULT. PDF pages are painted
 * straight into the writer, while HTML and Office go through paintPictures(), which paints slides
 * one by one and leaves the PNG encoding to worker threads. Steps report failure through fail(),
 * so m_error holds the reason when false travels up. PDF and Office output is built under a
 * temporary name and renamed only when complete.
 */
#include "canvas/export/KpExportFileDoc.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/export/KpOfficeWriters.h"
#include "canvas/export/KpPdfPictureFiles.h"
#include "interfaces/KpPdfPictures.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideCache.h"
#include "platform/zip/KpZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <QImageWriter>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace kp::exporting {

namespace {
// A static inside the function is made at its first use, so the clock can be set or read during
// start-up whatever the order in which static objects are initialised.
std::function<QDateTime()>& clockFunction() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

// Passing an empty function brings the system clock back, because Now() tests the stored function
// before calling it.
void SetClock(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

QDateTime Now() { return clockFunction() ? clockFunction()() : QDateTime::currentDateTime(); }

// Each number counts only when a dash follows it: "2-0-1-" gives 2, 0, 1, but "2-0-1" gives 2, 0.
// The loop also ends at a dash in first place, so "3--1-" gives only 3 and an empty text gives an
// empty order.
std::vector<int> ParseDualBoardOrder(const QString& input) {
    std::vector<int> order;
    QString text = input;
    for (qsizetype p = text.indexOf(QLatin1Char('-')); p > 0; p = text.indexOf(QLatin1Char('-'))) {
        const QByteArray token = text.left(p).toLatin1();
        text = text.mid(p + 1);
        // The C library's decimal reading: leading blanks skipped, digits up
        // to the first other character, no digits read as 0. Values beyond
        // the int range are not slide indexes and are dropped.
        const long value = std::strtol(token.constData(), nullptr, 10);
        if (value >= 0 && value <= std::numeric_limits<int>::max()) order.push_back(int(value));
    }
    return order;
}

// The numbers are not padded: 5 March 2024, 09:07:02 gives "2024_3_5_9_7_2_". The finest part is
// the second, so two calls within one second give the same prefix.
QString HtmlTimeStampPrefix(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6_").arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute()).arg(t.second());
}

// The numbers in the picture names run from firstSlide to firstSlide + count - 1 and must match
// the names that RenderHtmlPictures() gives its files. With firstSlide 3 and count 2 the page
// refers to the prefix followed by 3.png and 4.png.
QString HtmlPageText(const QString& folderName, const QString& prefix, int firstSlide, int count) {
    // The picture's address relative to the page: the folder, "/" and the
    // file name, percent-encoded, then escaped for the quoted attribute.
    auto source = [&](int n) {
        const QString relative = folderName + QLatin1Char('/') + prefix + QString::number(n) + QStringLiteral(".png");
        // The slash is excluded from the encoding so that it still separates folder and file.
        // Percent-encoding leaves only ASCII characters, so reading the result as Latin-1 loses
        // nothing.
        return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/")).toHtmlEscaped();
    };
    QString page = QStringLiteral("<html><title>MyHtml</title><p><hr></p>");
    page += QStringLiteral("<table border = 0 width = 100%>");
    // Four cells to a row, the last row taking the rest: a count of 6 gives one row with cells 0
    // to 3 and one with 4 and 5. A count of 0 gives a table without rows.
    for (int row = 0; row * 4 < count; ++row) {
        page += QStringLiteral("<tr>");
        for (int k = row * 4; k < count && k < row * 4 + 4; ++k) {
            const QString s = source(firstSlide + k);
            page += QStringLiteral("<td> <a href = \" ") + s + QStringLiteral("\" ><img src=\" ") + s +
                    QStringLiteral("\" width = 200 height =120</img></a>  </td>");
        }
        page += QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table></body></html>");
    return page;
}

} // namespace kp::exporting

using namespace kp::exporting;

namespace {

// A target is written under a temporary name beside it and renamed over it
// when complete.
class TargetFile {
public:
    // The object owns the temporary name until commit() succeeds. A return on any path before that
    // leaves an existing target as it was, and the destructor removes the partial file.
    explicit TargetFile(const QString& target) : m_target(target), m_temp(kp::zip::temporaryNameBeside(target)) {}
    ~TargetFile() {
        if (!m_committed) QFile::remove(m_temp);
    }
    const QString& temp() const { return m_temp; }
    bool commit(QString* error) {
        // A failed replacement leaves m_committed false, so the destructor still clears the
        // temporary file away.
        m_committed = kp::zip::commitReplace(m_temp, m_target, error);
        return m_committed;
    }

private:
    QString m_target, m_temp;
    bool m_committed = false;
};

// Lower case lets "Plan.PPT" match the suffix "ppt" in exportOffice().
QString suffixOf(const QString& file) { return QFileInfo(file).suffix().toLower(); }

// Encodes slide pictures as PNG files on worker threads while the GUI thread
// paints the next slides; at most a few pictures wait in memory.
class PictureWriter {
public:
    // The same limit serves for the threads and for the pictures in flight. It is at least 2, so
    // even on a single core one picture can be encoded while another waits.
    PictureWriter() : m_max(std::max(2, QThread::idealThreadCount())) { m_pool.setMaxThreadCount(m_max); }
    // The workers use the mutex, the condition and the error text, which are declared after the
    // pool and so destroyed before it. Waiting here keeps them alive until the last worker is
    // done, also when paintPictures() returns early.
    ~PictureWriter() { m_pool.waitForDone(); }

    // Blocks the caller while m_max pictures are in flight. With a limit of 8, the ninth call
    // waits until one of the first eight is written, which bounds the memory held by full-size
    // images.
    void add(QImage image, const QString& path) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_inFlight < m_max; });
            // Counted before the task starts, so a picture still queued in the pool takes up a
            // place too.
            ++m_inFlight;
        }
        m_pool.start([this, image = std::move(image), path] {
            QImageWriter writer(path, "png");
            const bool ok = writer.write(image);
            // The lock is taken only after the encoding, so the pictures are compressed in
            // parallel and just the bookkeeping is serial.
            std::lock_guard lock(m_mutex);
            // Only the first failure is kept. The pictures after it are still written, and
            // finish() reports the kept text.
            if (!ok && m_error.isEmpty()) m_error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), writer.errorString());
            --m_inFlight;
            m_changed.notify_all();
        });
    }
    // Waits for every picture (the GUI thread's event loop keeps turning).
    bool finish(QString* error) {
        RunAside([this] {
            m_pool.waitForDone();
            return true;
        });
        // By now no task is left running, so m_error holds the result for all pictures added.
        std::lock_guard lock(m_mutex);
        if (error) *error = m_error;
        return m_error.isEmpty();
    }

private:
    QThreadPool m_pool;
    const int m_max;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    QString m_error;
};

} // namespace

// The four IDispatch methods offer no type information and no calls by name; callers have to use
// the interface's own methods directly.
HRESULT CExportFileDoc::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CExportFileDoc::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
HRESULT CExportFileDoc::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CExportFileDoc::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// Returns false in every case, so a caller can record the reason and leave in one statement, as in
// "return fail(...)" or "ok || fail(...)".
bool CExportFileDoc::fail(const QString& why) {
    m_error = why;
    qCWarning(lcExport).noquote() << "export failed:" << why;
    return false;
}

// Called after each slide with the number done so far. A progress function that returns false
// stops the export, even at the last slide; without a progress function the export runs on.
bool CExportFileDoc::tick(int done, int total) {
    if (m_progress && !m_progress(done, total)) {
        // This mark is what makes finish() answer E_ABORT rather than E_FAIL.
        m_cancelled = true;
        return fail(QStringLiteral("The export was cancelled."));
    }
    return true;
}

// Success clears the error text. On failure m_error stays, so the caller can still read the reason
// after the HRESULT.
HRESULT CExportFileDoc::finish(bool ok) {
    if (ok) {
        m_error.clear();
        return S_OK;
    }
    return m_cancelled ? E_ABORT : E_FAIL;
}

// Has to run before the other steps of an export, because it resets the state that finish() reads.
// A cancel mark left from an earlier export would otherwise turn a plain failure into E_ABORT.
bool CExportFileDoc::checkRequest(const QString& fileName, LONG startSlide, LONG endSlide) {
    m_error.clear();
    m_cancelled = false;
    if (!m_presentation || !m_presentation->slides())
        return fail(QStringLiteral("There is no lesson to export."));
    // Positions count visible slides from 0 and the end is included: with 5 slides, 0 to 4 is the
    // widest range and an end of 5 is refused. The message adds 1 to both ends for the reader.
    const int count = int(m_presentation->slides()->visible().size());
    // An empty or reversed range would give an empty file that looks like
    // a finished export; it is refused instead.
    if (startSlide < 0 || endSlide >= count || startSlide > endSlide)
        return fail(QStringLiteral("The slides %1 to %2 cannot be exported: the lesson has %3 slides.")
                        .arg(startSlide + 1)
                        .arg(endSlide + 1)
                        .arg(count));
    if (fileName.trimmed().isEmpty()) return fail(QStringLiteral("No file name was given for the export."));
    const QFileInfo target(fileName);
    // Checked before painting, so a wrong folder is reported at once and not after a long run.
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return fail(QStringLiteral("The folder %1 does not exist or cannot be written.").arg(QDir::toNativeSeparators(target.absolutePath())));
    if (target.isDir()) return fail(QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(fileName)));
    return true;
}

// Empty without a presentation; RenderSlidePictures() treats an empty path as a failure.
QString CExportFileDoc::GetWorkFolder() const {
    return m_presentation ? m_presentation->GetDataSubFolder(QStringLiteral("Temp")) : QString();
}

// The index is the position in the export, not the slide painted there. RenderSlidePictures(),
// writeOffice() and DeleteSlidePictures() all find the files through this name, so a change here
// reaches the three together.
QString CExportFileDoc::SlidePicturePath(int index) const {
    return QDir(GetWorkFolder()).filePath(QString::number(index) + QStringLiteral(".png"));
}

// Asks through an event: a handler writes its answer into the by-reference text. If none does, the
// text stays empty and so does the order. The index is passed along, but its value is not read
// afterwards.
std::vector<int> CExportFileDoc::GetDualBoardSlideOrder() {
    if (!m_presentation) return {};
    LONG index = -1;
    QString information;
    m_presentation->Fire(kp::presentation_events::GetSlideIndexInDualBoard,
                         {KpVariant::byRef(VT_I4, &index), KpVariant::byRef(VT_BSTR, &information)});
    return ParseDualBoardOrder(information);
}

// Fires the event only when the twin-pane option is set. Exports call this once before their
// loops, so one run works with one order.
std::vector<int> CExportFileDoc::dualBoardOrderIfSet() {
    VARIANT_BOOL twin = 0;
    if (m_presentation) m_presentation->IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twin);
    return twin ? GetDualBoardSlideOrder() : std::vector<int>();
}

// With the option set and the order 2, 0, 1, position 0 gives slide 2, while position 5 lies past
// the order and gives 5. The result is not checked against the number of slides; ExportPDF() does
// that itself.
int CExportFileDoc::slideForPosition(int i, const std::vector<int>& order) const {
    VARIANT_BOOL twin = 0;
    if (m_presentation) m_presentation->IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twin);
    return twin && i >= 0 && size_t(i) < order.size() ? order[size_t(i)] : i;
}

// The file is named after the position and the picture comes from the slide the order puts there.
// With the order 2, 0, 1, the file 0.png shows slide 2, so writeOffice() can simply read the files
// in ascending order.
bool CExportFileDoc::RenderSlidePictures(LONG startSlide, LONG endSlide, const KpVariant&) {
    if (!m_presentation || !m_presentation->slides()) return fail(QStringLiteral("There is no lesson to export."));
    const std::vector<int> order = dualBoardOrderIfSet();
    if (GetWorkFolder().isEmpty()) return fail(QStringLiteral("The working folder cannot be made."));
    std::vector<std::pair<QString, int>> pictures;
    for (LONG i = startSlide; i <= endSlide; ++i) pictures.emplace_back(SlidePicturePath(int(i)), slideForPosition(int(i), order));
    return paintPictures(pictures);
}

// Takes pairs of file path and slide index and works through them in the order given. Painting
// happens on the calling thread; only the encoding moves to the workers.
bool CExportFileDoc::paintPictures(const std::vector<std::pair<QString, int>>& pictures) {
    PictureWriter writer;
    const int total = int(pictures.size());
    for (int k = 0; k < total; ++k) {
        const auto& [path, slide] = pictures[size_t(k)];
        // The old file goes first, so a picture from an earlier export cannot be taken for this
        // one when painting or writing fails.
        QFile::remove(path);
        QImage image = m_presentation->SlideImage(slide);
        if (image.isNull()) return fail(QStringLiteral("Slide %1 could not be painted.").arg(slide + 1));
        writer.add(std::move(image), path);
        // Progress counts slides painted and handed over; some of their files may still be in the
        // writer.
        if (!tick(k + 1, total)) return false;
    }
    QString error;
    // Success is known only here, once every file has been written. Errors from the workers do not
    // stop the loop above.
    return writer.finish(&error) || fail(QStringLiteral("A slide picture could not be written: %1").arg(error));
}

// Covers all visible positions, not just the exported range, so pictures left by earlier failed
// exports go as well. Numbers without a file do no harm, as the result of the removal is ignored.
void CExportFileDoc::DeleteSlidePictures() {
    if (!m_presentation || !m_presentation->slides()) return;
    const int count = int(m_presentation->slides()->visible().size());
    for (int n = 0; n < count; ++n) QFile::remove(SlidePicturePath(n));
}

// The page is either the size set for the lesson's slides or the size of the screen. Without
// slides the result is an invalid size of -1 by -1, which ExportPDF() refuses.
QSizeF CExportFileDoc::pdfPageSize() const {
    VARIANT_BOOL range = 0;
    if (m_presentation) m_presentation->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &range);
    if (range) {
        const CKpSlides* slides = m_presentation->slides();
        return slides ? QSizeF(slides->slideWidth(), slides->slideHeight()) : QSizeF();
    }
    return QSizeF(CKpSlide::ScreenSize());
}

HRESULT CExportFileDoc::ExportPDF(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant&) {
    if (!checkRequest(fileName, startSlide, endSlide)) return finish(false);
    const QSizeF page = pdfPageSize();
    if (page.width() < 1 || page.height() < 1) return finish(fail(QStringLiteral("The slide size is empty.")));
    // Declared outside the block below, so that the painter and the PDF writer are destroyed
    // before commit() renames the file.
    TargetFile target(fileName);
    const std::vector<int> order = dualBoardOrderIfSet();
    bool ok = true;
    {
        // One PDF unit per slide pixel: the page is the slide's size in points.
        QPdfWriter pdf(target.temp());
        pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        // At 72 dots per inch a painter unit is one point. With QPdfWriter's default of 1200, a
        // slide 1280 units wide would cover little more than an inch of the page.
        pdf.setResolution(72);
        pdf.setCreator(QStringLiteral("Whiteboard"));
        // The document's title is the lesson's name (the PDF's own name for a lesson never saved).
        QString lessonPath;
        m_presentation->get_PathName(&lessonPath);
        // Backslashes become slashes so that the base name is also found where the platform does
        // not treat them as separators. Only the last suffix is cut: "Algebra.v2.x" gives
        // "Algebra.v2".
        pdf.setTitle(QFileInfo(lessonPath.isEmpty() ? fileName : QString(lessonPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName());
        // Pictures whose files the PDF holds as they are come as markers.
        pdf.setProperty(kp::kPdfPictureMarkersProperty, QVariantList());
        // ExactMatch keeps Qt from snapping a size close to a standard paper format to that
        // format. Portrait leaves width and height as given, even for a slide wider than tall;
        // Landscape would swap them.
        pdf.setPageLayout(QPageLayout(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        // Beginning to paint also opens the first page, which is why the loop below adds a page
        // only from the second slide on.
        if (!painter.begin(&pdf)) {
            ok = fail(QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(fileName)));
        }
        const auto& slides = m_presentation->slides()->visible();
        const int total = int(endSlide - startSlide + 1);
        // The strokes read from the lesson fit their curves on helper
        // threads, page after page, while the pages before are painted and
        // written.
        std::vector<CKpPrimitiveItems::ItemVector> pages;
        // Adds one entry per position, an empty one where the slide is missing, so that entry i -
        // startSlide belongs to position i when WaitFor() is called. A missing slide is reported
        // by the second loop.
        for (LONG i = startSlide; ok && i <= endSlide; ++i) {
            const int n = slideForPosition(int(i), order);
            CKpPrimitiveItems* list = n >= 0 && size_t(n) < slides.size() ? slides[size_t(n)]->itemList() : nullptr;
            pages.push_back(list ? list->items(CKpPrimitiveItems::List::Shown) : CKpPrimitiveItems::ItemVector());
        }
        KpStrokeOutlineMaker outlines(pages);
        for (LONG i = startSlide; ok && i <= endSlide; ++i) {
            const int n = slideForPosition(int(i), order);
            if (n < 0 || size_t(n) >= slides.size()) {
                ok = fail(QStringLiteral("The dual-board order names slide %1, which the lesson does not have.").arg(n + 1));
                break;
            }
            if (i > startSlide && !pdf.newPage()) {
                ok = fail(QStringLiteral("A page could not be added to %1.").arg(QDir::toNativeSeparators(fileName)));
                break;
            }
            CKpSlide* slide = slides[size_t(n)];
            // The page's outlines must be ready before the slide is painted; later pages can still
            // be in work.
            outlines.WaitFor(size_t(i - startSlide));
            // The slide is painted straight onto the page, so ink and shapes
            // stay vectors; a desktop slide shows its captured picture.
            slide->cache().PaintSlideVector(&painter, QRectF(QPointF(0, 0), page));
            // Drops the bitmaps of slides that are not on screen, so a long lesson does not gather
            // them all in memory. The active slide keeps its own for display.
            if (slide != m_presentation->slides()->activeSlide()) slide->cache().FreeCacheBitmaps();
            ok = tick(int(i - startSlide + 1), total);
        }
        // The painter is ended after a failure too, but a failure to end is reported only if
        // nothing went wrong before, so the first reason stays in m_error.
        if (painter.isActive() && !painter.end() && ok)
            ok = fail(QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(fileName)));
        // JPEG and PNG pictures as they are in their files, in place of the writer's encoding.
        QString error;
        // Needs the finished file, so it follows painter.end(), and it reads its picture list from
        // the writer, so it stays inside the block. A negative result means failure.
        if (ok && kp::exporting::PutPictureFilesIntoPdf(target.temp(), kp::exporting::PdfPictureFilesOf(&pdf), &error) < 0)
            ok = fail(QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(fileName), error));
    }
    QString error;
    if (ok && !target.commit(&error)) ok = fail(QStringLiteral("The PDF file cannot be saved: %1").arg(error));
    return finish(ok);
}

// The clock is read once and the prefix handed back, so all pictures and the page written later
// share one stamp. Reading it again for the page could cross a second and break the links.
bool CExportFileDoc::RenderHtmlPictures(const QString& pictureFolder, QString* prefix, LONG startSlide, LONG endSlide) {
    if (!m_presentation || !m_presentation->slides()) return fail(QStringLiteral("There is no lesson to export."));
    const std::vector<int> order = dualBoardOrderIfSet();
    const QString stamp = HtmlTimeStampPrefix(Now());
    if (prefix) *prefix = stamp;
    // Last slide first, as the page's pictures have always been made.
    std::vector<std::pair<QString, int>> pictures;
    // The order affects only the painting and the progress; each file name carries its position,
    // so the page still shows the slides in ascending order.
    for (LONG i = endSlide; i >= startSlide; --i)
        pictures.emplace_back(QDir(pictureFolder).filePath(stamp + QString::number(i) + QStringLiteral(".png")),
                              slideForPosition(int(i), order));
    return paintPictures(pictures);
}

// QSaveFile writes to a temporary file and replaces the page in commit(), which also reports
// earlier write errors. That is why the result of write() is not tested.
bool CExportFileDoc::WriteHtmlPage(const QString& pageFile, const QString& pictureFolderName, const QString& prefix,
                                   LONG startSlide, LONG endSlide) {
    QSaveFile page(pageFile);
    if (!page.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The page %1 cannot be written: %2").arg(QDir::toNativeSeparators(pageFile), page.errorString()));
    const int count = int(endSlide - startSlide + 1);
    page.write(HtmlPageText(pictureFolderName, prefix, int(startSlide), count).toUtf8());
    if (!page.commit())
        return fail(QStringLiteral("The page %1 cannot be written: %2").arg(QDir::toNativeSeparators(pageFile), page.errorString()));
    return true;
}

// The pictures are made first and the page last, so a cancelled or failed run does not leave a new
// page pointing at pictures that were never made.
HRESULT CExportFileDoc::ExportHTML(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant&) {
    if (!checkRequest(fileName, startSlide, endSlide)) return finish(false);
    const QFileInfo info(fileName);
    // "lesson.v2.html" gets the folder "lesson.v2.files" beside it. The page refers to the folder
    // by name only, so the two can be moved together.
    const QString folderName = info.completeBaseName() + QStringLiteral(".files");
    const QString pictureFolder = QDir(info.absolutePath()).filePath(folderName);
    if (!QDir().mkpath(pictureFolder))
        return finish(fail(QStringLiteral("The picture folder %1 cannot be made.").arg(QDir::toNativeSeparators(pictureFolder))));
    QString prefix;
    if (!RenderHtmlPictures(pictureFolder, &prefix, startSlide, endSlide)) return finish(false);
    return finish(WriteHtmlPage(fileName, folderName, prefix, startSlide, endSlide));
}

// Expects the pictures of the whole range in the work folder, so RenderSlidePictures() must have
// succeeded for the same range.
bool CExportFileDoc::writeOffice(const QString& modernSuffix, const QString& path, LONG startSlide, LONG endSlide) {
    QStringList pictures;
    for (LONG i = startSlide; i <= endSlide; ++i) pictures << SlidePicturePath(int(i));
    QString error;
    bool ok = false;
    if (modernSuffix == QLatin1String("pptx")) {
        ok = WritePresentationPackage(path, pictures, &error);
    } else if (modernSuffix == QLatin1String("docx")) {
        // The page is seven tenths of the screen, in points, without margins.
        const QSize screen = CKpSlide::ScreenSize();
        // A screen of 1920 by 1080 gives a page of 1344 by 756 points.
        ok = WriteDocumentPackage(path, pictures, QSizeF(screen.width() * 0.7, screen.height() * 0.7), &error);
    } else {
        QStringList names;
        // The names count from 1: positions 0 to 2 become Page1 to Page3.
        for (LONG i = startSlide; i <= endSlide; ++i) names << QStringLiteral("Page%1").arg(i + 1);
        ok = WriteWorkbook(path, pictures, names, &error);
    }
    return ok || fail(QStringLiteral("The file cannot be written: %1").arg(error));
}

// Only the old suffix leads to a conversion. Any other suffix gets the modern format under the
// name as given.
HRESULT CExportFileDoc::exportOffice(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& variant,
                                     const QString& modernSuffix, const QString& oldSuffix) {
    if (!checkRequest(fileName, startSlide, endSlide)) return finish(false);
    // The old binary formats are converted from our OOXML; without
    // LibreOffice they are refused before anything is painted.
    const bool convert = suffixOf(fileName) == oldSuffix;
    if (convert && LibreOfficeProgram().isEmpty())
        return finish(fail(QStringLiteral("LibreOffice is not installed; the .%1 format needs it. Export as .%2 instead.")
                               .arg(oldSuffix, modernSuffix)));
    if (!RenderSlidePictures(startSlide, endSlide, variant)) return finish(false);
    // Made only after the pictures are ready; from here on a failure also removes the partial
    // output.
    TargetFile target(fileName);
    bool ok = true;
    if (!convert) {
        ok = writeOffice(modernSuffix, target.temp(), startSlide, endSlide);
    } else {
        // The folder and everything in it vanish at the end of this block, so the converted file
        // has to be copied out before that.
        QTemporaryDir work(QDir(GetWorkFolder()).filePath(QStringLiteral("convert-XXXXXX")));
        const QString modern = QDir(work.path()).filePath(QStringLiteral("export.") + modernSuffix);
        QString converted, error;
        ok = work.isValid() ? writeOffice(modernSuffix, modern, startSlide, endSlide)
                            : fail(QStringLiteral("No folder for the conversion in %1.").arg(GetWorkFolder()));
        if (ok && !ConvertWithLibreOffice(modern, oldSuffix, work.path(), &converted, &error)) ok = fail(error);
        // QFile::copy() does not overwrite, so the temporary name must still be free here. Copying
        // puts the file beside the target, where commit() can rename it.
        if (ok && !QFile::copy(converted, target.temp()))
            ok = fail(QStringLiteral("The converted file cannot be written beside %1.").arg(QDir::toNativeSeparators(fileName)));
    }
    QString error;
    if (ok && !target.commit(&error)) ok = fail(QStringLiteral("The file cannot be saved: %1").arg(error));
    // The pictures are removed after success; after a failure they stay
    // until an export of the same slides replaces them.
    if (ok) DeleteSlidePictures();
    return finish(ok);
}

// A name ending in .ppt takes the conversion path of exportOffice().
HRESULT CExportFileDoc::ExportPPT(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& variant) {
    return exportOffice(fileName, startSlide, endSlide, variant, QStringLiteral("pptx"), QStringLiteral("ppt"));
}

HRESULT CExportFileDoc::ExportWord(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& variant) {
    return exportOffice(fileName, startSlide, endSlide, variant, QStringLiteral("docx"), QStringLiteral("doc"));
}

// The suffix xlsx is matched by neither test in writeOffice() and so reaches its last branch, the
// workbook.
HRESULT CExportFileDoc::ExportExcel(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& variant) {
    return exportOffice(fileName, startSlide, endSlide, variant, QStringLiteral("xlsx"), QStringLiteral("xls"));
}
