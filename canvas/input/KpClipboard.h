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

// Pastes a copied question (a "KpQuestion" among the text's items) onto
// the active slide through the slide list's question manager. S_FALSE when
// there is none or the question cannot be made.
// `placed` receives the question and its parts when it was placed.
HRESULT PasteQuestion(CKpPresentation* presentation, const QString& text,
                      std::vector<kp::ComPtr<IKpPrimitiveItem>>* placed = nullptr);

// Pastes clipboard text on the active slide at the active slide's cascade
// position through one undoable "Item_Paste" command. The new items are
// appended to pasted. S_FALSE when nothing was pasted.
HRESULT PasteItemRange(CKpPresentation* presentation, const QString& text, float x, float y,
                       std::vector<kp::ComPtr<IKpPrimitiveItem>>* pasted = nullptr,
                       IKpPrimitiveItemRange** range = nullptr);

// Picture file extensions a paste of files takes (compared in lower case).
bool IsPastablePictureFile(const QString& file);

// Pastes what the ordinary clipboard holds when it has no items of the own
// format, at the list's cascade position: a picture (saved as a BMP file in
// the document's "Temp" folder) becomes a picture item, copied picture files
// become one picture item each, a text (trimmed) a text box in 20-pixel
// type. The current pen's selection then holds the last item made. S_FALSE
// when nothing was pasted.
HRESULT PasteFromSystemClipboard(CKpPresentation* presentation, CKpPrimitiveItems* list, float x, float y);

// The item list's paste: the own format through "Item_Paste" on the list's
// slide, else the ordinary clipboard. The pasted items of the own format
// come back through range. Always S_OK.
HRESULT PasteIntoList(CKpPresentation* presentation, CKpPrimitiveItems* list, float x, float y,
                      IKpPrimitiveItemRange** range);

} // namespace kp::input
