/*
 * Writes the active slide's background as a template archive and supplies the small rectangle item
 * that stands for it on the canvas. WriteTemplateFile gathers everything in a staging folder: it
 * builds the XML, with WriteSlideElement filling in the slide's attributes, collects the slide's
 * files, adds a preview picture and packs the lot into the target file. The item side rests on the
 * bound points: SetBounds stores them, GetBoundRect maps them through the item's matrix, and
 * HitTest and SetFrame work from that box.
 */
#include "canvas/lesson/KpSlideTemplates.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperXml.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSlideTemplates, "kp.canvas.slidetemplates")

using kp::ComPtr;

// The caller owns the returned reference. The lesson is kept as a plain pointer, so it has to
// outlive the item; it may be null, and then SetFrame has nothing to redraw and WriteTemplateFile
// finds no slide.
HRESULT CKpSlideTemplates::Create(CKpPresentation* presentation, CKpSlideTemplates** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    ComPtr<CKpSlideTemplates> made = CKpSlideTemplates::create();
    if (!made) return E_OUTOFMEMORY;
    made->m_presentation = presentation;
    *item = made.detach();
    return S_OK;
}

// Until SetBounds has stored points the result is an empty rectangle, which HitTest treats as a
// miss everywhere.
HRESULT CKpSlideTemplates::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = m_boundPoints.isEmpty() ? QRectF() : m_matrix.mapRect(KpHelperGeometry::BoundingRect(m_boundPoints));
    return S_OK;
}

// Clone and Mirror share this. A clone is set to StateStatic, while a mirrored copy keeps the
// state it was created with. The offsets and the mirror axis are not used.
HRESULT CKpSlideTemplates::copy(bool mirror, IKpPrimitiveItem** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<CKpSlideTemplates> made = CKpSlideTemplates::create();
    if (!made) return E_FAIL;
    // The copy reads the empty element this item writes: it carries only
    // the canvas window and the painter.
    made->put_CanvasWnd(m_canvasWnd);
    if (m_defaultCreatingPainter) made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    if (!mirror) made->put_StateType(StateStatic);
    *out = static_cast<IKpPrimitiveItem*>(made.detach());
    return S_OK;
}

HRESULT CKpSlideTemplates::Clone(float, float, IKpPrimitiveItem** copyOut) { return copy(false, copyOut); }
HRESULT CKpSlideTemplates::Mirror(DirectionType, float, float, IKpPrimitiveItem** copyOut) {
    return copy(true, copyOut);
}

// A hit also changes the item's state, so this is not a pure query. For a box from 10 to 110, x =
// 10 hits and x = 110 misses, so two boxes that share an edge never both claim a point on it.
HRESULT CKpSlideTemplates::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    QRectF box;
    GetBoundRect(&box);
    if (box.isEmpty() || x < box.left() || y < box.top() || x >= box.right() || y >= box.bottom()) return S_OK;
    put_StateType(StateType(2));
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpSlideTemplates::DeleteTemplatesFile(const QString& file) {
    return kp::templates::DeleteTemplateFile(kp::templates::TemplateDataFolder(m_presentation), file);
}

// The corners are stored before the matrix is applied. GetBoundRect maps them, so it returns these
// same values only while the matrix is the identity.
HRESULT CKpSlideTemplates::SetBounds(float x, float y, float width, float height) {
    KpHelperGeometry::RectCorners(QRectF(x, y, width, height), m_boundPoints);
    return S_OK;
}

HRESULT CKpSlideTemplates::SetFrame(VARIANT_BOOL shown) {
    // VARIANT_TRUE is -1, so a caller passing 1 would otherwise look different from a stored
    // VARIANT_TRUE and cause a needless redraw.
    shown = shown ? VARIANT_TRUE : VARIANT_FALSE;
    if (shown == m_marked) return S_FALSE;
    // The flag is stored before the slide is looked up, so it holds even when S_FALSE reports that
    // there was no active slide to redraw.
    m_marked = shown;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    if (!active) return S_FALSE;
    QRectF box;
    GetBoundRect(&box);
    m_presentation->InvalidateSlideRect(static_cast<IKpSlide*>(active), float(box.x()), float(box.y()),
                                        float(box.width()), float(box.height()), VARIANT_TRUE);
    return S_OK;
}

// Does nothing for a null slide or element. The last argument of the SetAttr helpers is the
// default at which an attribute is left out, so it must match what a reader assumes for a missing
// attribute.
void CKpSlideTemplates::WriteSlideElement(CKpSlide* slide, const kp::xml::Element& e) {
    if (!slide || e.isNull()) return;
    using namespace KpHelperXml;
    const bool transparent = slide->seeThrough();
    SetAttrFloat(e, "ThumbnailRate", slide->lineScale(), 1.0f);
    SetAttrFloat(e, "ActiveSlideRateOfChange", slide->activeRateOfChange(), 1.0f);
    SetAttrInt(e, "CXscreen", slide->storedScreenSize().width(), 0);
    SetAttrInt(e, "CYscreen", slide->storedScreenSize().height(), 0);
    SetAttrString(e, "Type", transparent ? QStringLiteral("Screen") : slide->type(), QStringLiteral("Normal"));
    // A transparent slide says so with -1, which readers take as "no colour".
    if (transparent) e.setAttributeInt32(QStringLiteral("BackColor"), -1);
    else SetAttrColor(e, "BackColor", slide->color(), 0xFFFFFFFFu);
    if (!slide->backgroundFile().isEmpty())
        SetAttrStringList(e, "MultiMediaFile", {KpHelperPath::GetFileName(slide->backgroundFile(), true)});
    if (!slide->flashFile().isEmpty())
        SetAttrStringList(e, "MultiFlashFile", {KpHelperPath::GetFileName(slide->flashFile(), true)});
    SetAttrInt(e, "TextureLineType", slide->lineType(), 0);
    // The default line set depends on the screen size, so it is built for the current screen and
    // compared as XML; only a line set that differs from it is written.
    const QSize screen = CKpSlide::ScreenSize();
    const QString lines = slide->lineSet().GetXml();
    if (!lines.isEmpty() && lines != KpSlideBackTextureLine(float(screen.width()), float(screen.height())).GetXml())
        e.setAttribute(QStringLiteral("TextureLine"), lines);
}

// Id -1 with a slide list adds a Slide element, which stays empty when no slide is active. The
// preview depends only on there being an active slide, so other ids get one too. The id is stored
// before any check, so slideId() returns the last one asked for even if the write fails.
bool CKpSlideTemplates::WriteTemplateFile(const QString& kstPath, int32_t slideId) {
    m_slideId = slideId;
    const QString base = KpHelperPath::GetFileName(kstPath, false);
    if (base.isEmpty()) return false;
    const QString staging = kp::templates::MakeExtractionFolder(m_tempFolder);
    if (staging.isEmpty()) return false;
    // Removes the staging folder on every return from here on. The archive must therefore be
    // complete before the function ends, as its XML and preview are read from that folder.
    struct Cleanup {
        QString folder;
        ~Cleanup() { kp::templates::RemoveExtractionFolder(folder); }
    } cleanup{staging};
    // No separator is added, so the staging path has to end with one.
    const QString xmlPath = staging + base + QStringLiteral(".xml");
    const QString pngPath = staging + QLatin1String(kp::templates::kSlidePreviewEntry);

    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    kp::xml::Document document;
    document.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    kp::xml::Element workSpace = document.setDocumentElement(document.createElement("WorkSpace"));
    kp::xml::Element dataManager = workSpace.appendChildElement("DataManager");
    dataManager.setAttributeInt32(QStringLiteral("Tev-Version"), 5);
    // The XML stays first in the list; the clash check below skips it by position with mid(1).
    QStringList files{xmlPath};
    // Maps a source path to the entry name it gets in the archive, for those files that cannot
    // keep their own name.
    std::map<QString, QString> entryNames;
    if (slideId == -1 && slides) {
        kp::xml::Element slide = dataManager.appendChildElement("Slides").appendChildElement("Slide");
        if (active) {
            WriteSlideElement(active, slide);
            QStringList inside, outside;
            active->CollectFiles(KpHelperPath::GetFolder(kstPath), 1, inside, outside);
            for (const QString& f : inside + outside)
                if (!f.isEmpty() && QFileInfo(f).isFile() && !files.contains(f)) files << f;
            // The background keeps its name (the XML names it); other files
            // whose names clash with it or each other are stored under names of their own.
            QStringList reserved{base + QStringLiteral(".xml"), QLatin1String(kp::templates::kSlidePreviewEntry)};
            // Reserving these names makes any other file of the same name give way. If the
            // background were renamed instead, the name in the XML would no longer lead to it.
            for (const QString& own : {active->backgroundFile(), active->flashFile()})
                if (!own.isEmpty()) reserved << KpHelperPath::GetFileName(own, true);
            QStringList sorted;
            for (const QString& f : files.mid(1))
                if (f != active->backgroundFile() && f != active->flashFile()) sorted << f;
            // Sorting makes the clash handling independent of the order in which the slide listed
            // its files. Two files such as a/pic.png and b/pic.png cannot share one entry name.
            std::sort(sorted.begin(), sorted.end());
            for (const QString& clash : kp::storage::ClashingPaths(sorted, reserved))
                entryNames[clash] = kp::storage::ClashName(clash);
        }
    }
    if (const kp::xml::Result saved = document.saveFile(xmlPath); !saved) {
        qCWarning(lcSlideTemplates).noquote() << "slide template XML not written:" << saved.message;
        return false;
    }
    // The preview is optional: if the picture cannot be made or saved, the template is still
    // written without it.
    if (active) {
        QImage picture;
        if (SUCCEEDED(active->get_SpecifiedImage(4, &picture)) && !picture.isNull() && picture.save(pngPath, "PNG"))
            files << pngPath;
    }
    KpHelperArchiveFiles archive;
    if (!archive.UpdateArchive(files, kstPath, entryNames)) {
        qCWarning(lcSlideTemplates).noquote() << "slide template" << kstPath << "not written:" << archive.lastError();
        return false;
    }
    return true;
}
