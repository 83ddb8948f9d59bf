// Where a teacher reaches the templates from the canvas until the frame has
// its resource library: a kit or kst file dropped on the canvas is applied
// (one undo step), and the selection's operations menu offers "Add to item
// templates", which writes the selected items as a kit into the user's
// item-template folder.
#pragma once

#include "platform/com/KpObject.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class CKpPresentation;
class QMenu;
struct IKpPrimitiveItem;

namespace kp::lesson {

// The user's template folder below the lesson's data folder:
// "<data folder>/Users/<user, or "Default">/Template/ObjectTemplate/" (or
// ".../SlideTemplate/"), made when missing; empty without a data folder.
QString UserTemplateFolder(const QString& dataFolder, const QString& userName, bool slideTemplates);

// Whether the file is a template the canvas applies when dropped ("kit", "kst").
bool IsTemplateFile(const QString& file);
// Applies a dropped template: a kit's items at the drop point in their own
// size, made smaller (and moved) to fit the visible page; a kst's background
// on the active slide. S_OK, or E_FAIL when nothing was applied.
HRESULT ApplyDroppedTemplate(CKpPresentation* presentation, const QString& file, QPointF pagePoint,
                             const QRectF& visiblePage);

// Writes the items as "<nanoseconds>.kit" into the user's item-template
// folder: S_OK with the file's path, E_FAIL without items or when nothing
// was written.
HRESULT AddItemsToUserTemplates(CKpPresentation* presentation, const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items,
                                const QString& userName, QString* written = nullptr);

// Appends "Add to item templates" to the operations menu; greyed without items.
void AddTemplateMenuEntries(QMenu* menu, CKpPresentation* presentation,
                            const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items);

} // namespace kp::lesson
