// Recording an item's edit as one undoable step: the item's stored form
// before the edit, and the "Item_Content_Change" command that takes the form
// after it (undo and redo put either back, actions included).
#pragma once

#include "interfaces/IKpCommand.h"
#include "interfaces/IKpContentChangeCommand.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpStorage.h"

#include <QString>

namespace kp {

// The item's stored form as the undo steps and the network carry it (empty without one).
inline QString StoredItemText(IUnknown* item) {
    QString text;
    if (ComPtr<IKpStorage> storage = query<IKpStorage>(item))
        storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// Records the item's edit since `before` on the presentation (executed,
// kept for undo, published). False when nothing could be recorded.
inline bool RecordItemContentChange(IKpPresentation* presentation, IUnknown* edited, const QString& before) {
    ComPtr<IKpDocumentServices> services = query<IKpDocumentServices>(presentation);
    ComPtr<IKpPrimitiveItem> item = query<IKpPrimitiveItem>(edited);
    ComPtr<IKpCommand> command;
    if (!services || !item || before.isEmpty() ||
        FAILED(services->CreateCommandByName(QStringLiteral("Item_Content_Change"), command.put())) || !command)
        return false;
    ComPtr<IKpContentChangeCommand> change = query<IKpContentChangeCommand>(command.get());
    if (!change || FAILED(change->SetContentChange(item.get(), before))) return false;
    return SUCCEEDED(presentation->AddCommand(command.get()));
}

} // namespace kp
