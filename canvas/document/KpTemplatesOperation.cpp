/*
 * Writes item and slide template files, makes preview pictures for them, and applies them to one
 * presentation. Writing is allowed only below the users folder. Both ways of applying a template
 * submit the "Template_DataUpdate" command, which tells them apart by its positional values. An
 * inserted item template also places its items in a rectangle on the active slide, and its
 * unpacked folder is remembered until this object is destroyed. Previews are not drawn: the
 * picture stored in the template is unpacked and saved beside the file.
 */
#include "canvas/document/KpTemplatesOperation.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemsTemplates.h"
#include "canvas/lesson/KpSlideTemplates.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/zip/KpZip.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcTemplates, "kp.canvas.templates")

using kp::ComPtr;

namespace {
// A slide template is a zip archive with the template XML at its top.
bool looksLikeSlideTemplate(const QString& file) {
    // Only names without a slash count as the top level: "a.xml" or "A.XML" makes the archive a
    // template, "res/a.xml" does not. An archive with no entries answers false.
    kp::zip::Archive archive;
    if (!archive.open(file, kp::zip::Archive::Mode::ReadOnly)) return false;
    for (int64_t i = 0, n = archive.count(); i < n; ++i) {
        const QString name = archive.entry(i).name;
        if (!name.contains(QLatin1Char('/')) && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Converts the separators itself, so callers may pass the path in either form. A folder of that
// name answers false.
bool isFile(const QString& file) { return !file.isEmpty() && QFileInfo(KpHelperPath::ToNativeSeparators(file)).isFile(); }
} // namespace

CKpTemplatesOperation::CKpTemplatesOperation() : m_tempFolder(kp::templates::TemplatesTempFolder()) {}

// Removes the unpacked folders of the item templates inserted through ApplyItemsTemplate, which
// stay on disk until then.
CKpTemplatesOperation::~CKpTemplatesOperation() {
    // Folders already gone (a test's temporary root) leave nothing to note.
    for (const QString& folder : m_keptFolders)
        if (QFileInfo(folder).isDir()) kp::templates::RemoveExtractionFolder(folder);
}

// Decides whether a template may be written at this path. An empty data folder stands for the
// shared one, which is why the log text names that instead.
bool CKpTemplatesOperation::inUsersFolder(const QString& path) const {
    const QString data = kp::templates::TemplateDataFolder(m_presentation);
    if (kp::templates::IsInTemplateArea(path, data, false)) return true;
    qCWarning(lcTemplates).noquote() << "template" << path << "refused: it lies outside the users folder of"
                                     << (data.isEmpty() ? QStringLiteral("the shared data folder") : data);
    return false;
}

// On success the caller owns one reference and must release it. The temp folder is set here,
// before the caller loads or writes anything with the object.
HRESULT CKpTemplatesOperation::CreateItemsTemplate(CKpItemsTemplates** item) {
    const HRESULT hr = CKpItemsTemplates::Create(m_presentation, item);
    if (SUCCEEDED(hr) && *item) (*item)->SetTempFolder(m_tempFolder);
    return hr;
}

HRESULT CKpTemplatesOperation::CreateSlideTemplate(CKpSlideTemplates** item) {
    const HRESULT hr = CKpSlideTemplates::Create(m_presentation, item);
    if (SUCCEEDED(hr) && *item) (*item)->SetTempFolder(m_tempFolder);
    return hr;
}

// S_FALSE means that nothing was tried, because the path was refused or no template object could
// be made; E_FAIL means that writing failed. S_FALSE passes SUCCEEDED, so a caller must compare
// with S_OK to know that the file was written.
HRESULT CKpTemplatesOperation::AddItemsTemplate(const QString& filePath, IKpPrimitiveItemRange* range) {
    if (!inUsersFolder(filePath)) return S_FALSE;
    CKpItemsTemplates* made = nullptr;
    if (FAILED(CreateItemsTemplate(&made)) || !made) return S_FALSE;
    ComPtr<CKpItemsTemplates> item(made);
    // The smart pointer holds a reference of its own, so the one received from the creation is
    // given back here; from now on the object lives as long as the pointer does.
    made->Release();
    item->SetChildren(range);
    const bool written = item->WriteTemplateFile(KpHelperPath::ToNativeSeparators(filePath));
    // The range is only lent for the writing, so the template lets go of it whether or not the
    // file was written.
    item->SetChildren(nullptr);
    return written ? S_OK : E_FAIL;
}

// The entry name is appended straight to the folder, so the extraction folder's path has to end
// with a separator. Each call unpacks into a folder of its own, which is gone again when the call
// returns.
HRESULT CKpTemplatesOperation::renderPreview(const QString& file, const char* entry) {
    if (!isFile(file)) return E_FAIL;
    const QString native = KpHelperPath::ToNativeSeparators(file);
    const QString folder = kp::templates::MakeExtractionFolder(m_tempFolder);
    if (folder.isEmpty()) return E_FAIL;
    // Runs on every return below, including a failed extraction that left some files behind. The
    // picture is loaded into memory, so it does not depend on the folder.
    struct Cleanup {
        QString folder;
        ~Cleanup() { kp::templates::RemoveExtractionFolder(folder); }
    } cleanup{folder};
    if (!kp::templates::ExtractTemplate(native, folder)) return E_FAIL;
    // The stored preview; an item template written here keeps its
    // thumbnail under the template's own base name.
    QString preview = folder + QLatin1String(entry);
    const QString own = folder + KpHelperPath::GetFileName(native, false) + QStringLiteral(".png");
    if (!QFileInfo(preview).isFile() && QFileInfo(own).isFile()) preview = own;
    QImage picture;
    if (!QFileInfo(preview).isFile() || !picture.load(preview)) {
        qCInfo(lcTemplates).noquote() << "template" << file << "has no preview picture";
        return E_FAIL;
    }
    // QSaveFile replaces the target only on commit, so when opening, encoding or committing fails,
    // a preview already there stays as it was.
    QSaveFile out(kp::templates::SiblingPath(native, "png"));
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        qCWarning(lcTemplates).noquote() << "no preview beside" << file;
        return E_FAIL;
    }
    return S_OK;
}

// Position, size and the item pointer are not used: the result is the PNG beside the template, and
// the out pointer is left untouched.
HRESULT CKpTemplatesOperation::RenderItemsTemplate(const QString& fileName, float, float, float, float, LONG,
                                                   IKpPrimitiveItem**) {
    return renderPreview(fileName, kp::templates::kItemsPreviewEntry);
}

HRESULT CKpTemplatesOperation::RenderSlideTemplate(const QString& fileName, ApplyTemplateType, float, float, float,
                                                   float, LONG, IKpPrimitiveItem**) {
    return renderPreview(fileName, kp::templates::kSlidePreviewEntry);
}

HRESULT CKpTemplatesOperation::ApplyItemsTemplate(const QString& fileName, float x, float y, float width,
                                                  float height, LONG, IKpPrimitiveItem** item) {
    // Cleared first, so the caller sees null on every failure below.
    if (item) *item = nullptr;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* list = active ? active->itemList() : nullptr;
    if (!isFile(fileName) || !list) {
        qCWarning(lcTemplates).noquote() << "item template" << fileName << "not inserted: no file or no active slide";
        return E_FAIL;
    }
    CKpItemsTemplates* made = nullptr;
    if (FAILED(CreateItemsTemplate(&made)) || !made) return E_FAIL;
    ComPtr<CKpItemsTemplates> templ(made);
    made->Release();
    if (!templ->LoadTemplateFile(KpHelperPath::ToNativeSeparators(fileName))) return E_FAIL;
    // Kept in a local list because the failure path below still needs the items after the command
    // has run.
    const auto children = templ->childItems();
    if (children.empty()) {
        qCInfo(lcTemplates).noquote() << "item template" << fileName << "holds no items; nothing inserted";
        // The folder is not yet in m_keptFolders, so it has to be removed here or nothing later
        // would do it.
        kp::templates::RemoveExtractionFolder(templ->extractionFolder());
        return E_FAIL;
    }
    // Recorded before the command runs, so the destructor finds the folder even when the command
    // fails.
    m_keptFolders << templ->extractionFolder();
    KpCommandArguments arguments;
    arguments.objects = {templ->children()};
    // The order is fixed, with height before width. The fourth value marks an item template, so
    // the file text stays empty and the items travel in the objects instead.
    arguments.values = {templ->screenHeight(), templ->screenWidth(), QString(), true, QString(), QString(), true};
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                        QStringLiteral("Template_DataUpdate"), arguments);
    if (FAILED(hr)) {
        // The items read stay out of the slide: take them back.
        for (const ComPtr<IKpPrimitiveItem>& child : children) {
            uint64_t id = 0;
            child->get_NetID(&id);
            int index = -1;
            // The index is looked up anew for each child, since every removal shifts the items
            // behind it. A child that never reached the list is not found and is skipped. The
            // local list still holds a reference, so the child outlives the release below.
            if (list->FindItemByNetID(CKpPrimitiveItems::List::All, id, &index)) {
                child->Clearup();
                list->RemoveItemAt(CKpPrimitiveItems::List::All, index);
                child->Release();  // the list's reference
            }
        }
        return E_FAIL;
    }
    // Placed into the rectangle; without a size the items keep their own.
    QRectF box;
    templ->GetBoundRect(&box);
    // One missing side replaces both: 300 x 0 takes the template's own width and height, not 300
    // by its height. Written as a negation, the test also catches NaN. The position x, y applies
    // in either case.
    if (!(width > 0) || !(height > 0)) {
        width = float(box.width());
        height = float(box.height());
    }
    templ->SetBounds(x, y, width, height);
    list->InsertItemAt(static_cast<IKpPrimitiveItem*>(templ.get()), -1, CKpPrimitiveItems::List::All);
    // The slight scale makes every child recompute and report its bounds.
    IKpTransform* transform = static_cast<IKpTransform*>(templ.get());
    transform->BeginTransform(TransformType(1), 0);
    // Small enough not to show: a width of 1000 grows by 0.1.
    transform->Scale(0, 0, 1.0001f, 1.0001f, 1);
    transform->EndTransform(TransformType(1), 0);
    // The page's thumbnail shows the items where they were placed.
    m_presentation->NotifyThumbnailBoard(QStringLiteral("SlideUpdateNotify"), slides->activeIndex());
    // The temporary copy adds a reference and detach hands it to the caller, who must release it;
    // the local pointer drops its own on return.
    if (item) *item = static_cast<IKpPrimitiveItem*>(ComPtr<CKpItemsTemplates>(templ).detach());
    return S_OK;
}

// The caller gives only the folder; the file name is the current time in nanoseconds, so repeated
// saves get different names. The results mean the same as in AddItemsTemplate.
HRESULT CKpTemplatesOperation::AddSlideTemplate(const QString& folder, int32_t slideId) {
    if (!inUsersFolder(folder)) return S_FALSE;
    CKpSlideTemplates* made = nullptr;
    if (FAILED(CreateSlideTemplate(&made)) || !made) return S_FALSE;
    ComPtr<CKpSlideTemplates> item(made);
    made->Release();
    QString path = KpHelperPath::ToNativeSeparators(folder);
    // Without the slash the number would run into the folder's name: "users/A" and 17 would give
    // "users/A17.kst" beside the folder instead of "users/A/17.kst" in it.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    path += QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".kst");
    return item->WriteTemplateFile(path, slideId) ? S_OK : E_FAIL;
}

// The checks come first, so a missing or unsuitable file returns before the data folder is set or
// the command is submitted.
HRESULT CKpTemplatesOperation::ApplySlideTemplate(const QString& fileName, VARIANT_BOOL onlyCurrentSlide,
                                                  ApplyTemplateType) {
    if (!m_presentation) return E_FAIL;
    const QString file = KpHelperPath::ToNativeSeparators(fileName);
    if (!isFile(file)) {
        qCWarning(lcTemplates) << "slide template" << fileName << "not found";
        return E_FAIL;
    }
    // A file that is no template would leave the slides with the command's
    // plain black background: it is refused before anything changes.
    if (!looksLikeSlideTemplate(file)) {
        qCWarning(lcTemplates) << "slide template" << fileName << "refused: no zip archive with a template XML";
        return E_FAIL;
    }
    // The template is unpacked below the data folder's "Temp"; a lesson
    // without a data folder of its own uses the shared one, as auto-save does.
    if (m_presentation->dataFolder().isEmpty())
        m_presentation->SetDataFolder(kp::win::knownFolder(kp::win::KnownFolder::CommonAppData));
    // Screen size 0 x 0, no items, the file, a slide template, no colour or
    // background file of its own: the command reads them from the template.
    KpCommandArguments arguments;
    arguments.values = {0, 0, file, false, QString(), QString(), onlyCurrentSlide != VARIANT_FALSE};
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                        QStringLiteral("Template_DataUpdate"), arguments);
    // Narrows the command's answer to two codes, so a caller here never sees S_FALSE or a specific
    // error.
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT CKpTemplatesOperation::GetTemplatesImage(void** image) {
    if (!image) return E_POINTER;
    *image = nullptr;
    return S_OK;
}

HRESULT CKpTemplatesOperation::GetTemplatesFilePath(QString* filePath) {
    if (!filePath) return E_POINTER;
    filePath->clear();
    return S_OK;
}

// Hands over the same data folder that inUsersFolder uses and passes the result on unchanged.
HRESULT CKpTemplatesOperation::DeleteTemplatesFile(const QString& file) {
    return kp::templates::DeleteTemplateFile(kp::templates::TemplateDataFolder(m_presentation), file);
}
