// The presentation's export and import entry points: slide pictures, and the
// Office, PDF and HTML targets of the export object.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/export/KpExportFileDoc.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideSetup.h"
#include "helpers/KpHelperSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

CExportFileDoc* CKpPresentation::exportDocument() {
    if (!m_exportDoc) {
        m_exportDoc = CExportFileDoc::create();
        if (m_exportDoc) m_exportDoc->SetPresentation(this);
    }
    return m_exportDoc.get();
}

bool CKpPresentation::SaveSlideImage(const QString& path, int index) {
    if (!m_slides || index < 0 || size_t(index) >= m_slides->visible().size()) return false;
    CKpSlide* slide = m_slides->visible()[size_t(index)];
    QFile::remove(path);
    slide->cache().SaveSlideImageFile(path, slide == m_slides->activeSlide());
    return QFileInfo(path).isFile();
}

QImage CKpPresentation::SlideImage(int index) {
    if (!m_slides || index < 0 || size_t(index) >= m_slides->visible().size()) return {};
    CKpSlide* slide = m_slides->visible()[size_t(index)];
    return slide->cache().SlideImage(slide == m_slides->activeSlide());
}

// The slide export: kind 1 writes one picture per slide beside the file
// name; kinds 2 to 6 go to the presentation's export object (PowerPoint, PDF,
// HTML, Word, Excel). A PDF page is each slide painted straight onto a page
// of its own size in points, so ink stays vector; the Office exports paint
// every slide into "<i>.png" of the data folder's "Temp" first (the GUI
// thread paints, worker threads encode) and delete them after success.
HRESULT CKpPresentation::FileExport(LONG type, const QString& fileName, LONG startSlide, LONG endSlide,
                                    VARIANT_BOOL exportAndRestore) {
    if (!m_slides) return S_OK;
    if (type < 1 || type > 6) return S_OK;
    // Pen input ends and no tool keeps a half-made item while the pages are painted.
    if (m_modules) {
        ClearAllPenSelections();
        ResetPenModules();
    }
    // A desktop page is exported as it shows: with the picture of the desktop
    // it was drawn on (taken when the page was made). The screen is not
    // copied again: by now the lesson window and its dialogs stand on it,
    // and the page's ink would come twice.
    if (type == 1) {
        if (startSlide == endSlide) return SaveSlideImage(fileName, int(startSlide)) ? S_OK : E_FAIL;
        if (startSlide > endSlide) return E_FAIL;
        // pages.png for the first slide, pages(3).png, pages(4).png ... for the others.
        const QFileInfo info(fileName);
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (LONG n = startSlide; n <= endSlide; ++n) {
            const QString name = info.completeBaseName() + (n == startSlide ? QString() : QStringLiteral("(%1)").arg(n)) + suffix;
            if (!SaveSlideImage(QDir(info.absolutePath()).filePath(name), int(n))) {
                qCWarning(lcExport) << "slide" << n << "picture not written to" << name;
                return E_FAIL;
            }
        }
        return S_OK;
    }
    CExportFileDoc* doc = exportDocument();
    if (!doc) return E_FAIL;
    const KpVariant restore{exportAndRestore != 0};
    HRESULT hr = E_FAIL;
    switch (type) {
    case 2: hr = doc->ExportPPT(fileName, startSlide, endSlide, restore); break;
    case 3: hr = doc->ExportPDF(fileName, startSlide, endSlide, restore); break;
    case 4: hr = doc->ExportHTML(fileName, startSlide, endSlide, restore); break;
    case 5: hr = doc->ExportWord(fileName, startSlide, endSlide, restore); break;
    case 6: hr = doc->ExportExcel(fileName, startSlide, endSlide, restore); break;
    default: break;
    }
    return hr == S_OK ? S_OK : E_FAIL;
}

HRESULT CKpPresentation::FileImport(LONG type, const QString& fileName, LONG, LONG) {
    if (type != 2 || !m_slides) return S_OK;
    // Pages of a PowerPoint file come in through the import plug-in; the
    // presentation itself has no PowerPoint to open them with.
    qCWarning(lcExport) << "PowerPoint import of" << fileName << "needs the import plug-in";
    return E_FAIL;
}
