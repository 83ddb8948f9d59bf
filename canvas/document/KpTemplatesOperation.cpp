#include "canvas/document/KpTemplatesOperation.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "platform/win/KpKnownFolders.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTemplates, "kp.canvas.templates")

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
