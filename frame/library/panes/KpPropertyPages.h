// The property pages a property browser opens from a row's expand button:
// a registry of dialog makers by page class id. A page class without a
// maker is logged and nothing opens.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QList>
#include <functional>

class QDialog;
class QWidget;

namespace kp::panes {

// Makes the page's dialog for the objects (a selection's items, or the shown
// object), starting at the property. A null dialog: the maker did its work itself.
using PropertyPageMaker = std::function<QDialog*(QWidget* parent, const QList<kp::ComPtr<IUnknown>>& objects,
                                                 LCID locale, DISPID initialProperty)>;

void registerPropertyPage(const CLSID& page, PropertyPageMaker maker);
void unregisterPropertyPage(const CLSID& page);
bool hasPropertyPage(const CLSID& page);
// Runs the page's dialog modally; false when no maker is registered for it.
bool openPropertyPage(const CLSID& page, QWidget* parent, const QList<kp::ComPtr<IUnknown>>& objects, LCID locale,
                      DISPID initialProperty);

} // namespace kp::panes
