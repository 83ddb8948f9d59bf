/*
 * Keeps one table of dialog makers for the whole program and runs the matching maker when a page
 * is opened. Every access turns the class id into text with kp::formatGuid, so registering,
 * removing and finding a page agree on the key.
 */
#include "frame/library/panes/KpPropertyPages.h"

#include "platform/com/KpGuid.h"

#include <QDialog>
#include <QHash>
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcPropertyPages, "kp.frame.propertypages")

namespace kp::panes {
namespace {
QHash<QString, PropertyPageMaker>& makers() {
    // Created on first use, so a page can be registered even from another file's static
    // initialiser.
    static QHash<QString, PropertyPageMaker> table;
    return table;
}
} // namespace

void registerPropertyPage(const CLSID& page, PropertyPageMaker maker) {
    // An empty maker removes the entry, so the table never holds a function that cannot be called.
    if (!maker) return unregisterPropertyPage(page);
    makers().insert(kp::formatGuid(page), std::move(maker));
}
void unregisterPropertyPage(const CLSID& page) { makers().remove(kp::formatGuid(page)); }
bool hasPropertyPage(const CLSID& page) { return makers().contains(kp::formatGuid(page)); }

bool openPropertyPage(const CLSID& page, QWidget* parent, const QList<kp::ComPtr<IUnknown>>& objects, LCID locale,
                      DISPID initialProperty) {
    const auto it = makers().constFind(kp::formatGuid(page));
    if (it == makers().cend()) {
        qCWarning(lcPropertyPages) << "no property page is known for the class" << kp::formatGuid(page)
                                   << "of the property" << initialProperty;
        return false;
    }
    const PropertyPageMaker maker = *it; // a copy: the maker may change the registry
    // The unique_ptr deletes the dialog after exec, so a maker must return a heap object that
    // nothing else deletes.
    std::unique_ptr<QDialog> dialog(maker(parent, objects, locale, initialProperty));
    if (dialog) dialog->exec();
    // True says that a maker was found, not that the user accepted the dialog.
    return true;
}

} // namespace kp::panes
