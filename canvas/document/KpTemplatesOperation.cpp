#include "canvas/document/KpTemplatesOperation.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/zip/KpZip.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTemplates, "kp.canvas.templates")

namespace {
// A slide template is a zip archive with the template XML at its top.
bool looksLikeSlideTemplate(const QString& file) {
    kp::zip::Archive archive;
    if (!archive.open(file, kp::zip::Archive::Mode::ReadOnly)) return false;
    for (int64_t i = 0, n = archive.count(); i < n; ++i) {
        const QString name = archive.entry(i).name;
        if (!name.contains(QLatin1Char('/')) && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) return true;
    }
    return false;
}
} // namespace

HRESULT CKpTemplatesOperation::ApplyItemsTemplate(const QString& file, float, float, float, float, LONG,
                                                  IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    qCInfo(lcTemplates) << "items template" << file << "not applied: this document has no item-template item";
    return E_NOTIMPL;
}

HRESULT CKpTemplatesOperation::ApplySlideTemplate(const QString& file, VARIANT_BOOL onlyCurrentSlide, LONG) {
    if (!m_presentation) return E_FAIL;
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        qCWarning(lcTemplates) << "slide template" << file << "not found";
        return E_FAIL;
    }
    // A file that is no template would leave the slides with the command's
    // plain black background: it is refused before anything changes.
    if (!looksLikeSlideTemplate(file)) {
        qCWarning(lcTemplates) << "slide template" << file << "refused: no zip archive with a template XML";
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
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}
