/*
 * Turns PDF, Word and Excel files into slides that show page pictures, and holds helpers shared
 * with the presentation import. Word and Excel files are converted to PDF in a temporary folder
 * and then take the same page loop as a PDF. Pictures go to a folder named for each import, which
 * a process-wide list ties to the lesson so that it can be removed once that lesson is closed. The
 * message, progress and conversion steps are replaceable hooks, tested here for being set before
 * use. A PDF that opens counts as success, even when the user cancels.
 */
#include "plugins/import/office/KpOfficeImport.h"

#include "plugins/import/office/KpPptxImport.h"
#include "plugins/import/shell/KpIWBRelatedManager.h"

#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/office/KpLibreOffice.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/xml/KpXml.h"
#include "platform/zip/KpZip.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QProgressDialog>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(tiberelLog)

namespace kp::tiberel {

namespace {

// Pages are drawn at twice their size in points, at most this many pixels a side.
constexpr int kMaxPagePixels = 8192;
// Pages larger than this (points) are drawn scaled down to it.
constexpr double kMaxPagePoints = 14400;  // 200 inches
constexpr int kConversionLimitMs = 180000;

void tell(const QString& text) { TellImport(text); }

// The 0, 0 range makes Qt show a busy bar without a percentage, so the count stands in the label
// alone. Being application modal, the dialog keeps user input away from other windows while the
// import handles events in the middle of its page loop.
class DialogProgress : public ImportProgress {
public:
    DialogProgress() : m_dialog(QString(), QStringLiteral("Cancel"), 0, 0) {
        m_dialog.setWindowTitle(importText(103));
        m_dialog.setMinimumDuration(0);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.show();
        QCoreApplication::processEvents();
    }
    void setText(const QString& text) override {
        m_dialog.setLabelText(text);
        QCoreApplication::processEvents();  // the dialog turns and takes a Cancel while pages are drawn
    }
    bool cancelled() override {
        // Events are handled first, so that a click on Cancel made while the last page was drawn
        // already counts in this answer.
        QCoreApplication::processEvents();
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

struct Target {
    kp::ComPtr<IKpMainFrame> frame;
    kp::ComPtr<IKpPresentation> presentation;
    kp::ComPtr<IKpSlides> slides;
    QString keep;  // the pictures' folder
};

// Gives nothing when there is no presentation or no slide collection. The picture folder comes
// last because asking for it also sweeps old folders and records a new one; a failed start leaves
// that list alone.
std::optional<Target> targetOf(IKpApplication* application) {
    Target t;
    if (!application || FAILED(application->get_Presentation(t.presentation.put())) || !t.presentation ||
        FAILED(t.presentation->get_Slides(t.slides.put())) || !t.slides)
        return std::nullopt;
    t.keep = ImportPictureFolder(application);
    return t;
}

QList<double> numbersOf(const KpVariant& value) { return NumbersOfValue(value); }

// The pages of a PDF as picture slides. `keep` lists the pages to take
// (all when empty). Answers false when the file does not open.
bool pdfPagesToSlides(Target& target, const QString& pdf, const QString& label, int inset, const QList<bool>& keep,
                      QString* error) {
    // True says that the document opened, not that slides were made: a document without pages, a
    // cancel or a failed slide also end in true.
    QPdfDocument document;
    if (document.load(pdf) != QPdfDocument::Error::None) {
        if (error) *error = QStringLiteral("the PDF file does not open (damaged, or protected by a password)");
        return false;
    }
    const int pages = document.pageCount();
    if (pages <= 0) qCInfo(tiberelLog).noquote() << "import:" << pdf << "has no pages";
    std::unique_ptr<ImportProgress> progress = importProgress() ? importProgress()() : nullptr;
    bool sized = false;
    int made = 0;
    for (int i = 0; i < pages; ++i) {
        if (progress) {
            progress->setText(QStringLiteral("%1/%2").arg(i + 1).arg(pages));
            if (progress->cancelled()) {
                qCInfo(tiberelLog) << "import: cancelled after" << made << "pages";
                break;
            }
        }
        // Matched by page index, which fits a workbook exported with one page per sheet. Pages
        // past the list's end are taken: with {true, false} and three pages, pages 0 and 2 become
        // slides.
        if (i < keep.size() && !keep[i]) continue;
        QSizeF points = document.pagePointSize(i);
        // Written as !(x > 0) so that a NaN size is skipped along with zero and negative ones.
        if (!(points.width() > 0) || !(points.height() > 0)) continue;
        if (points.width() > kMaxPagePoints || points.height() > kMaxPagePoints)
            points.scale(kMaxPagePoints, kMaxPagePoints, Qt::KeepAspectRatio);
        // A page of 595 x 842 points is drawn at 1190 x 1684 pixels. One of 14400 x 7200 would
        // need 28800 x 14400 and is cut to 8192 x 4096 next; that makes the drawing coarser but
        // not the item smaller, as the item is placed by `points`.
        QSize pixels = (points * 2).toSize();
        if (pixels.width() > kMaxPagePixels || pixels.height() > kMaxPagePixels)
            pixels.scale(kMaxPagePixels, kMaxPagePixels, Qt::KeepAspectRatio);
        QImage picture = document.render(i, pixels);
        // Stays empty when the page cannot be drawn or saved; the slide is still added, without a
        // picture.
        QString file;
        if (!picture.isNull()) {
            // Pages are drawn on white, as paper shows them.
            QImage page(picture.size(), QImage::Format_RGB32);
            page.fill(Qt::white);
            {
                // The painter has a block of its own because it must have ended before the image
                // is saved.
                QPainter p(&page);
                p.drawImage(0, 0, picture);
            }
            QDir().mkpath(target.keep);
            // The number counts slides made, not pages, so pages left out leave no gap: the first
            // is "PDFImage0.png".
            file = target.keep + QStringLiteral("%1%2.png").arg(label).arg(made);
            if (!page.save(file, "PNG")) {
                qCWarning(tiberelLog).noquote() << "import: the page picture" << file << "cannot be written";
                file.clear();
            }
        }
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(target.slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put())) || !slide)
            break;
        ++made;
        // The first page of this import gives the slides their size.
        if (!sized) {
            // A page of 595 x 842 gives "605.000000" and "852.000000"; with an inset of 2 the
            // picture then spans 2 to 597 across. Later pages of another size do not change this.
            target.slides->put_SlidesParameter(
                QStringLiteral("SlideSize"),
                KpVariant(QList<KpVariant>{KpVariant(QString::asprintf("%f", points.width() + 10)),
                                           KpVariant(QString::asprintf("%f", points.height() + 10))}));
            sized = true;
        }
        kp::ComPtr<IKpPrimitiveItems> items;
        KpVariant box;
        slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &box);
        // The first two numbers shift the picture to where the slide's page begins. Any count but
        // four ends the loop, with the slide just added left in place.
        const QList<double> offset = numbersOf(box);
        if (FAILED(slide->get_PrimitiveItems(items.put())) || !items || offset.size() != 4) break;
        if (!file.isEmpty()) {
            kp::ComPtr<IKpPrimitiveItem> item;
            items->AddImageAccordName(file, float(offset[0] + inset), float(offset[1] + inset), float(points.width()),
                                      float(points.height()), -1, item.put());
        }
    }
    return true;
}

// An Office document through LibreOffice's PDF, the pages as slides.
int officeToSlides(IKpApplication* application, const QString& path, const QString& label, int inset, bool sheets) {
    std::optional<Target> target = targetOf(application);
    if (!target) return 0;
    // Holds the converted PDF and deletes itself when the function ends, so the pages have to be
    // drawn before that.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kp-import-XXXXXX"));
    if (!work.isValid()) return 0;
    if (!pdfConverter()) return 0;
    QString why;
    const std::optional<QString> pdf = pdfConverter()(path, work.path(), sheets, &why);
    if (!pdf) {
        tell(kp::office::LibreOfficeProgram().isEmpty() ? importText(104) : importText(105) + QStringLiteral("\n") + why);
        return 0;
    }
    // An empty list, as for an .xls file or an unreadable workbook, makes every page a slide.
    const QList<bool> keep = sheets ? WorkbookSheetsWithContent(path) : QList<bool>();
    if (!pdfPagesToSlides(*target, *pdf, label, inset, keep, &why)) {
        tell(importText(105) + QStringLiteral("\n") + why);
        return 0;
    }
    return 1;
}

// Serves to see whether a cell holds something. For a shared string `v` is an index into the
// string table, which is enough here and is not looked up; `is` carries text written in the cell
// itself. A cell with formatting alone has neither.
QString cellValueText(const kp::xml::Element& c) {
    const kp::xml::Element v = c.firstChildElement("v");
    if (!v.isNull()) return v.text();
    const kp::xml::Element is = c.firstChildElement("is");
    return is.isNull() ? QString() : is.text();
}

} // namespace

// Logged first, so the text is kept even when no message hook is set.
void TellImport(const QString& text) {
    qCInfo(tiberelLog).noquote() << "import:" << text;
    if (importMessage()) importMessage()(text);
}

namespace {
// The folders this process made for imports and the lesson each was made for.
struct ImportFolder {
    // Compared by address and not dereferenced; the entry holds no reference, so it does not keep
    // the lesson alive.
    const void* lesson;
    QString folder;
};
QList<ImportFolder>& importFolders() {
    static QList<ImportFolder> folders;
    return folders;
}
} // namespace

namespace {
// Removes the recorded folders for which `goes` holds, and forgets them.
template <typename Goes>
void removeImportFoldersWhere(Goes goes) {
    QList<ImportFolder>& folders = importFolders();
    // Runs from the back so that removeAt does not shift entries still to be looked at.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        if (!goes(folders[i])) continue;
        // A recorded folder may not exist yet, as it is created when the first picture is written.
        if (QFileInfo::exists(folders[i].folder) && !QDir(folders[i].folder).removeRecursively())
            qCWarning(tiberelLog).noquote() << "import: the folder" << folders[i].folder << "is not removed";
        folders.removeAt(i);
    }
}
} // namespace

// Collects the presentations the frame still lists and drops each folder whose lesson is not among
// them. With `all` the frame is not asked.
void RemoveImportFolders(IKpApplication* application, bool all) {
    QSet<const void*> open;
    kp::ComPtr<IKpMainFrame> frame;
    if (!all && application && SUCCEEDED(application->get_MainFrame(frame.put())) && frame) {
        LONG count = 0;
        frame->get_PresentationCount(&count);
        for (LONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPresentation> p;
            if (SUCCEEDED(frame->get_Presentation(i, p.put())) && p) open.insert(p.get());
        }
        // A frame that does not tell its lessons keeps every folder.
        if (count <= 0) return;
    }
    removeImportFoldersWhere([&](const ImportFolder& f) { return all || !open.contains(f.lesson); });
}

void RemoveLessonImportFolders(const IKpPresentation* presentation) {
    // Folders recorded while no presentation could be had carry a null lesson; without this test a
    // null argument would match them.
    if (!presentation) return;
    removeImportFoldersWhere([&](const ImportFolder& f) { return f.lesson == presentation; });
}

// Names and records the folder but does not create it; the importers call mkpath before they
// write. The result ends in a slash, so file names can be appended directly.
QString ImportPictureFolder(IKpApplication* application) {
    // Folders of lessons closed since the last import go first.
    RemoveImportFolders(application, false);
    QString temp;
    kp::ComPtr<IKpMainFrame> frame;
    if (application && SUCCEEDED(application->get_MainFrame(frame.put())) && frame) {
        frame->GetDiverseInfo(5, &temp);
        // A frame without a temporary folder: the one of its data folder.
        if (temp.isEmpty() && SUCCEEDED(frame->GetDiverseInfo(4, &temp)) && !temp.isEmpty())
            temp = KpHelperPath::WithTrailingSlash(temp) + QStringLiteral("Temp/");
    }
    if (temp.isEmpty()) temp = QDir::tempPath();
    // The nanosecond time keeps imports apart, so importing the same file again does not overwrite
    // the earlier pictures.
    const QString folder = KpHelperPath::WithTrailingSlash(temp) + QStringLiteral("Imported/") +
                           QString::number(KpHelperSystem::GetTimeNanoseconds()) + QLatin1Char('/');
    kp::ComPtr<IKpPresentation> lesson;
    if (application) application->get_Presentation(lesson.put());
    importFolders().append({lesson.get(), folder});
    return folder;
}

// All or nothing: one element that is no finite number empties the result, so callers can test the
// size alone. Text is tried first and read in C notation, so "810.000000" is 810 whatever the
// system's decimal sign.
QList<double> NumbersOfValue(const KpVariant& value) {
    QList<double> out;
    if (!value.isArray()) return out;
    for (const KpVariant& v : value.arrayElements()) {
        std::optional<double> d;
        if (const std::optional<QString> text = v.toText()) {
            bool ok = false;
            const double read = text->trimmed().toDouble(&ok);
            if (ok) d = read;
        }
        if (!d) d = v.toDouble();
        if (!d || !std::isfinite(*d)) return {};
        out << *d;
    }
    return out;
}

QString importText(int id) {
    switch (id) {
    case 103: return QStringLiteral("Notice");
    case 104:
        return QStringLiteral("Your system is not installed Office PowerPoint software or the software is corrupted,"
                              "please open again after installation .");
    case 105: return QStringLiteral("Please install the Office software of lastest version.");
    case 106: return QStringLiteral(u"文件已不存在！");
    case 32769:
        return QStringLiteral("The size of the original document is not in conformity with the request of the system, "
                              "which does not support of the lead-in of this page.");
    default: return {};
    }
}

// A null picture or another depth gives empty bytes. For 5 x 2 pixels at 24 bits a row is 15 bytes
// padded to 16, pixels start at byte 58 (54 + 4) and the file has 90 bytes; at 8 bits they start
// at 1078 (54 + 1024).
QByteArray BmpBytes(const QImage& source, int bits) {
    if (source.isNull() || (bits != 8 && bits != 24 && bits != 32)) return {};
    // The row loop relies on these layouts: one index byte per pixel, or one QRgb with colours not
    // multiplied by alpha.
    const QImage image = bits == 8 ? source.convertToFormat(QImage::Format_Indexed8)
                                   : source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const quint32 stride = quint32(((bits * w + 31) / 32) * 4);
    const quint32 imageSize = stride * quint32(h);
    const quint32 colourArea = bits <= 8 ? (1u << bits) * 4u : 4u;
    const quint32 offset = 54 + colourArea;
    // Zero filled, so row padding, unused table entries and the header fields not written below
    // stay zero.
    QByteArray out(int(offset + imageSize), '\0');
    uchar* d = reinterpret_cast<uchar*>(out.data());
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(offset + imageSize, d + 2);
    qToLittleEndian<quint32>(offset, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(w, d + 18);
    // A positive height tells readers that rows run bottom-up, so it has to agree with the row
    // loop.
    qToLittleEndian<qint32>(h, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(quint16(bits), d + 28);
    qToLittleEndian<quint32>(0, d + 30);  // BI_RGB
    qToLittleEndian<quint32>(imageSize, d + 34);
    if (bits == 8) {
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            uchar* e = d + 54 + 4 * i;
            e[0] = uchar(qBlue(table[i]));
            e[1] = uchar(qGreen(table[i]));
            e[2] = uchar(qRed(table[i]));
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = d + offset + quint32(h - 1 - y) * stride;  // bottom-up
        if (bits == 8) {
            memcpy(row, image.constScanLine(y), size_t(w));
            continue;
        }
        const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            uchar* p = row + x * (bits / 8);
            p[0] = uchar(qBlue(px[x]));
            p[1] = uchar(qGreen(px[x]));
            p[2] = uchar(qRed(px[x]));
            if (bits == 32) p[3] = uchar(qAlpha(px[x]));
        }
    }
    return out;
}

// Hands out the hook itself, so assigning to the result replaces it for the whole process. Widgets
// need a QApplication; without one the default gives null, which the importers take as running
// without progress.
ProgressMaker& importProgress() {
    static ProgressMaker maker = []() -> std::unique_ptr<ImportProgress> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        return std::make_unique<DialogProgress>();
    };
    return maker;
}

PdfConverter& pdfConverter() {
    static PdfConverter converter = [](const QString& input, const QString& outFolder, bool onePagePerSheet,
                                       QString* error) -> std::optional<QString> {
        // The filter option asks for a single page per sheet, which lets page indexes line up with
        // WorkbookSheetsWithContent.
        const QString format = onePagePerSheet
                                   ? QStringLiteral("pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}")
                                   : QStringLiteral("pdf");
        QString out;
        if (!kp::office::ConvertWithLibreOffice(input, format, outFolder, &out, error, kConversionLimitMs)) return std::nullopt;
        return out;
    };
    return converter;
}

// Entries follow the workbook's sheet list. An empty answer means that nothing is known, and
// officeToSlides then leaves no page out.
QList<bool> WorkbookSheetsWithContent(const QString& path) {
    if (QFileInfo(path).suffix().toLower() != u"xlsx") return {};
    QTemporaryDir work;
    if (!work.isValid()) return {};
    KpHelperArchiveFiles archive{QByteArray()};
    if (!archive.ExtractTree(path, work.path())) return {};
    const kp::xml::Document book = kp::xml::Document::fromFile(work.filePath(QStringLiteral("xl/workbook.xml")));
    const kp::xml::Document rels = kp::xml::Document::fromFile(work.filePath(QStringLiteral("xl/_rels/workbook.xml.rels")));
    if (book.documentElement().isNull() || rels.documentElement().isNull()) return {};
    QMap<QString, QString> targets;
    for (const kp::xml::Element& r : rels.documentElement().childElements(QStringLiteral("Relationship")))
        targets[r.attributeOr("Id", QString())] = r.attributeOr("Target", QString());
    QList<bool> sheets;
    const kp::xml::Element list = book.documentElement().firstChildElement("sheets");
    for (kp::xml::Element s = list.firstChildElement("sheet"); !s.isNull(); s = s.nextSiblingElement("sheet")) {
        QString target = targets.value(s.attributeOr("r:id", QString()));
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Targets counted from the package root lose their slash, others are relative to the
        // workbook's folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" lead to the
        // same file.
        if (target.startsWith(QLatin1Char('/'))) target = target.mid(1);
        else target.prepend(QStringLiteral("xl/"));
        bool content = false;
        // A target with a ".." step is not opened, and its sheet counts as having no content.
        if (!target.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
            const kp::xml::Document sheet = kp::xml::Document::fromFile(work.filePath(target));
            for (const kp::xml::Element& c : sheet.documentElement().elementsByTagName(QStringLiteral("c")))
                if (!cellValueText(c).isEmpty()) {
                    content = true;
                    break;
                }
        }
        sheets << content;
    }
    return sheets;
}

// No conversion is needed, so pages are read straight from the user's file.
int ImportPdfFile(IKpApplication* application, const QString& path) {
    if (!QFileInfo(path).isFile()) return 0;
    std::optional<Target> target = targetOf(application);
    if (!target) return 0;
    QString why;
    if (!pdfPagesToSlides(*target, path, QStringLiteral("PDFImage"), 2, {}, &why)) {
        tell(why);
        return 0;
    }
    return 1;
}

int ImportWordFile(IKpApplication* application, const QString& path) {
    if (!QFileInfo(path).isFile()) {
        tell(importText(106));
        return 0;
    }
    return officeToSlides(application, path, QStringLiteral("WordImage"), 2, false);
}

// With an inset of 0 the picture sits right at the page's origin.
int ImportExcelFile(IKpApplication* application, const QString& path) {
    if (!QFileInfo(path).isFile()) return 0;
    return officeToSlides(application, path, QStringLiteral("ExcelImage"), 0, true);
}

// Decks go another way: texts, pictures and media become items of their own instead of one page
// picture.
int ImportPowerPointFile(IKpApplication* application, const QString& path) {
    return ImportPptxFile(application, path);
}

} // namespace kp::tiberel
