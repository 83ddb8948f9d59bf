/*
 * Keeps lesson material as template files on disk, one command for a slide and one for the
 * selected items. Both go from the lesson to its slides and from there to the templates operation,
 * and stop with E_FAIL where a link of that chain is absent. The slide goes into a folder worked
 * out from the lesson and the user name, the items into the folder that the builder in the shared
 * frame state names. Only an exact S_OK from the write counts as success, so S_FALSE is treated as
 * a failure too.
 */
#include "frame/commands/TemplateCommands.h"

#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/KpFrameWindowSeam.h"
#include "helpers/KpHelperSystem.h"
#include "frame/commands/CommandFrame.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTemplateCommands, "kp.frame.templates")

namespace kp::frame {

// The folder text ends in a slash. A data folder "/srv/kp/" and an empty user name give
// "/srv/kp/Users/Default/Template/SlideTemplate/"; cleanPath drops the trailing slash first, so
// none is doubled.
QString UserSlideTemplateFolder(IKpPresentation* lesson, const QString& userName) {
    // The lesson's own data folder, else the frame's.
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(lesson);
    QString data;
    // The call's result is not looked at: an empty text afterwards is what sends the search on to
    // the builder's folder.
    if (services) services->GetDataFolder(&data);
    if (data.isEmpty() && state().builder) data = state().builder->dataFolder;
    if (data.isEmpty()) return {};
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(data)) + QStringLiteral("/Users/") +
                           (userName.isEmpty() ? QStringLiteral("Default") : userName) +
                           QStringLiteral("/Template/SlideTemplate/");
    // mkpath also succeeds when the folder is already there, so an empty answer means that no data
    // folder was found or that the folder could not be made.
    return QDir().mkpath(folder) ? folder : QString();
}

HRESULT AddSlideToUserTemplates(CommandFrame& frame, IKpPresentation* lesson) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpTemplatesOperation> templates;
    if (!lesson || FAILED(lesson->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_TemplatesOperation(templates.put())) || !templates) {
        qCInfo(lcTemplateCommands) << "no templates in this lesson: the page is not kept";
        return E_FAIL;
    }
    KpConfigUser* user = frame.currentUser();
    const QString folder = UserSlideTemplateFolder(lesson, user ? user->GetName() : QString());
    if (folder.isEmpty() || templates->AddSlideTemplate(folder, -1) != S_OK) {
        qCWarning(lcTemplateCommands).noquote() << "the page was not kept as a slide template in" << folder;
        return E_FAIL;
    }
    frame.showStatusNotice(commandText(29311).arg(QDir::toNativeSeparators(folder)));
    return S_OK;
}

HRESULT AddSelectionToItemTemplates(CommandFrame& frame, IKpPresentation* lesson, IKpPrimitiveItemRange* range,
                                    QString* written) {
    ULONG count = 0;
    // An empty selection ends here, before the lesson is asked for anything or a file name is
    // made.
    if (!range || FAILED(range->get_Count(&count)) || count == 0) return E_FAIL;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpTemplatesOperation> templates;
    if (!lesson || FAILED(lesson->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_TemplatesOperation(templates.put())) || !templates) {
        qCInfo(lcTemplateCommands) << "no templates in this lesson: the selection is not kept";
        return E_FAIL;
    }
    const QString folder = state().builder ? state().builder->GetObjectTemplateFolder() : QString();
    // The name is joined straight to the folder, so the builder's folder has to end in a
    // separator. With an empty folder this text is a bare file name, which the test below keeps
    // from being used.
    const QString file = folder + QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".kit");
    // The order matters: the folder must be known and present on disk before the write is tried.
    if (folder.isEmpty() || !QDir().mkpath(folder) || templates->AddItemsTemplate(file, range) != S_OK) {
        qCWarning(lcTemplateCommands).noquote() << "the selection was not kept as an item template in" << folder;
        frame.showStatusNotice(QStringLiteral("The selection could not be kept as a template."));
        return E_FAIL;
    }
    qCInfo(lcTemplateCommands).noquote() << "item template written:" << file;
    // The template tab lists the user's folder with the new template.
    if (KpFrameWindow* window = state().frameWindow) window->addResourceFolder(17, folder);
    // The caller's text is set on success only; after a failure it still holds what it held
    // before.
    if (written) *written = file;
    return S_OK;
}

} // namespace kp::frame
