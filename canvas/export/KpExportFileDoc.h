// Export of a range of slides into other formats: a PDF document, an HTML
// page with a folder of pictures, a PowerPoint presentation, a Word
// document and an Excel workbook (the Office formats as OOXML, the old
// binary formats converted from them by LibreOffice when it is installed).
//
// The presentation makes one export object on its first export and keeps
// it. Every export paints the slides of the range on the GUI thread one by
// one, telling the progress callback after each slide (a false answer
// cancels), then writes the target. The target file appears only when it is
// complete: it is written beside the target under a temporary name and
// renamed over it, so a failed or cancelled export leaves an older file of
// that name as it was. Failures answer E_FAIL (E_INVALIDARG for a bad range,
// E_ABORT when cancelled) with a sentence for the user in lastError().
#pragma once

#include "platform/com/KpObject.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class CKpPresentation;
class CKpSlide;

// The five exports the presentation drives (export kinds 2 to 6).
struct IExportFileDoc : IDispatch {
    virtual HRESULT ExportPPT(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) = 0;
    virtual HRESULT ExportPDF(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) = 0;
    virtual HRESULT ExportHTML(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) = 0;
    virtual HRESULT ExportWord(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) = 0;
    virtual HRESULT ExportExcel(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) = 0;
};
KP_DECLARE_IID(IExportFileDoc, "F40C0767-098F-42FE-8692-08219C76CF2A")

namespace kp::exporting {

// Told after each slide painted (done of total); answering false cancels.
using Progress = std::function<bool(int done, int total)>;

// The slide order of dual-board mode from the plug-in's text: slide indexes
// each followed by "-" ("2-0-1-" gives 2, 0, 1; "-7-" gives nothing; "abc-"
// gives 0: a token without digits reads as 0).
std::vector<int> ParseDualBoardOrder(const QString& text);

// "%d_%d_%d_%d_%d_%d_" of year, month, day, hour, minute and second.
QString HtmlTimeStampPrefix(const QDateTime& when);

// The HTML page for `count` pictures of slides first.. in the folder
// `folderName` (relative to the page): a table of 200 x 120 thumbnails, four
// to a row, each linking to its picture. The folder name and prefix are
// percent-encoded and escaped for the attribute.
QString HtmlPageText(const QString& folderName, const QString& prefix, int firstSlide, int count);

// Renders, runs LibreOffice and writes files for the export object; the
// clock is replaceable for tests.
void SetClock(std::function<QDateTime()> clock);
QDateTime Now();

} // namespace kp::exporting

class CExportFileDoc : public kp::ComObject<CExportFileDoc, IExportFileDoc, kp::Via<IDispatch, IExportFileDoc>> {
public:
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    CKpPresentation* presentation() const { return m_presentation; }
    void SetProgress(kp::exporting::Progress progress) { m_progress = std::move(progress); }
    // The reason of the last failure, for the user (empty after success).
    const QString& lastError() const { return m_error; }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    HRESULT ExportPPT(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) override;
    HRESULT ExportPDF(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) override;
    HRESULT ExportHTML(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) override;
    HRESULT ExportWord(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) override;
    HRESULT ExportExcel(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore) override;

    // --- steps the exports share ------------------------------------------------
    // Writes "<i>.png" into the working folder for every i of the range (the
    // slide at position i of the dual-board order in that mode). False when
    // there is no presentation, a picture could not be made, or the user
    // cancelled.
    bool RenderSlidePictures(LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore);
    std::vector<int> GetDualBoardSlideOrder();
    // Deletes "0.png" up to "<count - 1>.png" of the working folder.
    void DeleteSlidePictures();
    // The presentation's working folder (its data folder's "Temp").
    QString GetWorkFolder() const;
    QString SlidePicturePath(int index) const;
    bool RenderHtmlPictures(const QString& pictureFolder, QString* prefix, LONG startSlide, LONG endSlide);
    bool WriteHtmlPage(const QString& pageFile, const QString& pictureFolderName, const QString& prefix,
                       LONG startSlide, LONG endSlide);

    // The dual-board order when the presentation is in that mode, else empty.
    std::vector<int> dualBoardOrderIfSet();
    // The slide to paint for position i of a range (dual-board order applied).
    int slideForPosition(int i, const std::vector<int>& order) const;
    // The page size of the PDF export: the slide list's page in the
    // slide-range build, else the screen.
    QSizeF pdfPageSize() const;

private:
    // Checks the presentation, the range and the target's folder; sets the error.
    bool checkRequest(const QString& fileName, LONG startSlide, LONG endSlide);
    bool fail(const QString& why);
    // Paints each (file, slide index) picture on this thread and writes the
    // PNG files on workers; false on the first slide that cannot be painted,
    // a file that cannot be written, or a cancel.
    bool paintPictures(const std::vector<std::pair<QString, int>>& pictures);
    bool tick(int done, int total);
    HRESULT finish(bool ok);
    // OOXML of the range into `target` (".pptx", ".docx"), or through LibreOffice
    // into the old binary format when the target names one.
    HRESULT exportOffice(const QString& fileName, LONG startSlide, LONG endSlide, const KpVariant& exportAndRestore,
                         const QString& modernSuffix, const QString& oldSuffix);
    bool writeOffice(const QString& modernSuffix, const QString& path, LONG startSlide, LONG endSlide);
    bool writeWorkbook(const QString& path, LONG startSlide, LONG endSlide);

    CKpPresentation* m_presentation = nullptr;
    kp::exporting::Progress m_progress;
    QString m_error;
    bool m_cancelled = false;
};
