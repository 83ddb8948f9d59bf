/*
 * Applies dropped kit and kst files to a presentation and writes selected items out as a kit,
 * leaving the reading and writing to the templates operation of the presentation's slides. A drop
 * is told apart by its extension; a kit's items are measured after they are placed and then shrunk
 * or shifted into the visible page. In the other direction the menu entry collects the selection
 * into an item range, finds the user's folder below the data folder and names the new file by the
 * clock. Failures come back as HRESULTs, which the menu handler turns into log lines.
 */
#include "canvas/lesson/KpTemplateActions.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "platform/win/KpKnownFolders.h"
#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpTemplatesOperation.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMenu>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTemplateActions, "kp.canvas.templates")

namespace kp::lesson {

namespace {
// The result is null without a presentation or slides, so a caller that has tested this one
// pointer may also use the presentation itself.
kp::ComPtr<IKpTemplatesOperation> templatesOf(CKpPresentation* presentation) {
    kp::ComPtr<IKpTemplatesOperation> templates;
    if (presentation && presentation->slides()) presentation->slides()->get_TemplatesOperation(templates.put());
    return templates;
}
} // namespace

// "/srv/kp/" with an empty user name and slideTemplates false gives
// "/srv/kp/Users/Default/Template/ObjectTemplate/". The closing slash belongs to the result,
// because callers append the file name directly.
QString UserTemplateFolder(const QString& dataFolder, const QString& userName, bool slideTemplates) {
    if (dataFolder.isEmpty()) return {};
    const QString folder = QDir::cleanPath(KpHelperPath::ToNativeSeparators(dataFolder)) + QStringLiteral("/Users/") +
                           (userName.isEmpty() ? QStringLiteral("Default") : userName) +
                           (slideTemplates ? QStringLiteral("/Template/SlideTemplate/")
                                           : QStringLiteral("/Template/ObjectTemplate/"));
    if (!QDir().mkpath(folder)) {
        qCWarning(lcTemplateActions).noquote() << "no template folder" << folder;
        return {};
    }
    return folder;
}

bool IsTemplateFile(const QString& file) {
    const QString extension = KpHelperPath::GetExtension(file).toLower();
    return extension == QLatin1String("kit") || extension == QLatin1String("kst");
}

HRESULT ApplyDroppedTemplate(CKpPresentation* presentation, const QString& file, QPointF pagePoint,
                             const QRectF& visiblePage) {
    kp::ComPtr<IKpTemplatesOperation> templates = templatesOf(presentation);
    if (!templates || !IsTemplateFile(file)) return E_FAIL;
    // The extension alone decides here; the drop point and the visible page matter only to a kit.
    if (KpHelperPath::GetExtension(file).toLower() == QLatin1String("kst"))
        return templates->ApplySlideTemplate(file, VARIANT_TRUE, ApplyTemplateVertical);
    kp::ComPtr<IKpPrimitiveItem> placed;
    // Success without a placed item counts as a failure too, since the steps below measure that
    // item.
    if (FAILED(templates->ApplyItemsTemplate(file, float(pagePoint.x()), float(pagePoint.y()), 0, 0, -1,
                                             placed.put())) ||
        !placed)
        return E_FAIL;
    // Larger than the page in view: made smaller keeping its proportions,
    // and moved so that all of it is in view.
    float x = 0, y = 0, w = 0, h = 0;
    // The sizes start at 0, so a box that is not filled in ends at the next test, as does NaN. The
    // template is applied by then, hence S_OK.
    placed->GetBoundingBox(&x, &y, &w, &h);
    if (visiblePage.isEmpty() || !(w > 0) || !(h > 0)) return S_OK;
    // A view of 800 by 600 and items of 1600 by 900 give min(1, 0.5, 0.67) = 0.5, so 800 by 450.
    // The 1.0 keeps small items from growing.
    const double scale = std::min({1.0, visiblePage.width() / w, visiblePage.height() / h});
    const double fw = w * scale, fh = h * scale;
    // Uses the scaled width, as the room left depends on it: in a view from 0 to 800 a width of
    // 200 moves x from 700 to 600, and from -50 to 0.
    const double fx = std::clamp(double(x), visiblePage.left(), visiblePage.right() - fw);
    const double fy = std::clamp(double(y), visiblePage.top(), visiblePage.bottom() - fh);
    if (scale < 1.0 || fx != x || fy != y)
        if (kp::ComPtr<IKpHideShortCut> shortCut = kp::query<IKpHideShortCut>(placed.get()))
            shortCut->SetBounds(float(fx), float(fy), float(fw), float(fh));
    return S_OK;
}

HRESULT AddItemsToUserTemplates(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                                const QString& userName, QString* written) {
    kp::ComPtr<IKpTemplatesOperation> templates = templatesOf(presentation);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    // The order matters: a templates pointer proves that the presentation is not null before the
    // cast and call use it.
    if (!templates || items.empty() ||
        FAILED(static_cast<IKpPresentation*>(presentation)->GetCommandItemRange(range.put())) || !range)
        return E_FAIL;
    QString data = kp::templates::TemplateDataFolder(presentation);
    if (data.isEmpty()) data = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData);
    const QString folder = UserTemplateFolder(data, userName, false);
    if (folder.isEmpty()) return E_FAIL;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : items) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    const QString file = folder + QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".kit");
    // Stricter than FAILED: another success code, such as S_FALSE, also counts as not written, and
    // the caller's path stays untouched.
    if (templates->AddItemsTemplate(file, range.get()) != S_OK) return E_FAIL;
    if (written) *written = file;
    return S_OK;
}

void AddTemplateMenuEntries(QMenu* menu, CKpPresentation* presentation,
                            const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items) {
    if (!menu) return;
    menu->addSeparator();
    QAction* add = menu->addAction(QStringLiteral("Add to item templates"));
    add->setObjectName(QStringLiteral("AddToItemTemplates"));
    // Decided once, when the menu is built; later changes to the selection do not reach this
    // entry.
    add->setEnabled(!items.empty() && presentation && presentation->slides());
    // The copied vector keeps references to the items for as long as the connection lives, which
    // ends with the menu. The presentation is held as a plain pointer and must outlive it. The
    // empty user name passed below selects the "Default" folder.
    QObject::connect(add, &QAction::triggered, menu, [presentation, items] {
        QString file;
        if (FAILED(AddItemsToUserTemplates(presentation, items, QString(), &file)))
            qCWarning(lcTemplateActions) << "the selection was not kept as an item template";
        else
            qCInfo(lcTemplateActions).noquote() << "item template written:" << file;
    });
}

} // namespace kp::lesson
