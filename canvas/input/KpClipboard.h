// Items on the clipboard: the item range's own clipboard format
// "KpSelectionItemRange" (the UTF-16 XML text of an item range), copying a
// range there, the paste cascade of the slides' item lists, and pasting the
// text back as new items.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class CKpPresentation;
class CKpPrimitiveItems;

namespace kp::input {

inline const QString kItemRangeFormat = QStringLiteral("KpSelectionItemRange");

// Limits on pasted text, so a hostile clipboard cannot exhaust the program.
constexpr qsizetype kMaxClipboardChars = 8 * 1024 * 1024;
constexpr int kMaxClipboardDepth = 64;
constexpr int kMaxClipboardElements = 100000;

// True when the clipboard holds the format and its text was copied.
bool ReadRegisteredClipboardText(const QString& format, QString* text);
// Replaces the clipboard's contents with the text under the format.
bool WriteRegisteredClipboardText(const QString& format, const QString& text);

// The XML text of items as the clipboard carries it: one element
// "KpSelectionItemRange" with an element per item without a parent.
QString ItemRangeText(const std::vector<IKpPrimitiveItem*>& items);
// Puts the items on the clipboard and restarts every slide's paste cascade
// just right of and below their joint box. E_FAIL for no items.
HRESULT CopyItems(CKpPresentation* presentation, const std::vector<IKpPrimitiveItem*>& items, QString* text);

// The next paste position of an item list; the cascade then advances by 15.
QPointF NextPastePosition(CKpPrimitiveItems* list);

// Why pasted text is refused; empty when it may be pasted.
QString CheckPastedText(const QString& text, const QString& documentFolder);

// Pastes clipboard text on the active slide at the active slide's cascade
// position through one undoable "Item_Paste" command. The new items are
// appended to pasted. S_FALSE when nothing was pasted.
HRESULT PasteItemRange(CKpPresentation* presentation, const QString& text, float x, float y,
                       std::vector<kp::ComPtr<IKpPrimitiveItem>>* pasted = nullptr);

} // namespace kp::input
