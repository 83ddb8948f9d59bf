/*
 * Carries out commands on the selected items of a slide, tells whether their controls are enabled
 * or checked, and handles the paste tool, the recycle bin, undo and redo. OnItemCommand and
 * OnUpdateItemCommand both start from commandSelection, so a control's state and its action
 * concern the same items. OnItemCommand turns the selection into a range, measures its box once
 * and dispatches by id; longer cases sit in helpers, one of which calls back into OnItemCommand.
 * Interface pointers from out parameters are held in ComPtr, and a missing presentation, selection
 * or range ends a command without a message.
 */
#include "frame/commands/ItemCommands.h"

#include "frame/commands/ItemToolbars.h"

#include "frame/KpNotice.h"

#include "frame/commands/CommandAccess.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/TemplateCommands.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTransform.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMimeData>

Q_LOGGING_CATEGORY(lcItemCommands, "kp.frame.items")

namespace kp::frame {

namespace {


// The stored selection, else the selection of all pens on the target.
kp::ComPtr<IKpSelection> commandSelection(CommandFrame& frame) {
    // A stored selection takes precedence over the live one. The recognition and recycle-bin code
    // do not come through here and read the live selection.
    if (frame.storedSelection) return kp::ComPtr<IKpSelection>(frame.storedSelection);
    return selectionOf(frame.target());
}

// Indices start at 0. The result of GetItem is not passed on, so callers test the returned
// pointer.
kp::ComPtr<IKpPrimitiveItem> itemAt(IKpPrimitiveItemRange* range, int32_t index) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (range) range->GetItem(KpVariant::fromInt(index), item.put());
    return item;
}

// A null range counts as empty, which lets the loops over a range run without a test of their own.
ULONG countOf(IKpPrimitiveItemRange* range) {
    ULONG count = 0;
    if (range) range->get_Count(&count);
    return count;
}

QString typeOf(IKpPrimitiveItem* item) {
    QString type;
    if (item) item->get_Type(&type);
    return type;
}

// The type of the only item of the range; empty unless it holds exactly one.
QString singleType(IKpPrimitiveItemRange* range) {
    return countOf(range) == 1 ? typeOf(itemAt(range, 0).get()) : QString();
}

kp::ComPtr<IKpPrimitiveItems> activeItems(IKpPresentation* presentation) {
    kp::ComPtr<IKpPrimitiveItems> items;
    if (auto slide = activeSlideOf(presentation)) slide->get_PrimitiveItems(items.put());
    return items;
}


QRectF itemBox(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!item || FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return {};
    return QRectF(x, y, w, h);
}

// Differs from QRectF::united, which ignores a rectangle without width and height. Here such a box
// still counts: a point at (50, 50) joined with a 10 by 10 box at the origin gives a 50 by 50 box.
QRectF unite(const QRectF& a, const QRectF& b) {
    const qreal left = std::min(a.left(), b.left()), top = std::min(a.top(), b.top());
    const qreal right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

void recognize(CommandFrame& frame) {
    auto selection = selectionOf(frame.target());
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (!selection || FAILED(selection->GetItemRange(range.put())) || !range || countOf(range.get()) == 0) return;
    auto items = activeItems(frame.currentPresentation());
    if (!items) return;
    QRectF box;
    // The first box must be taken as it is. Joining it with the default rectangle would stretch it
    // to the origin: a 20 by 20 box at (100, 100) would become 120 by 120 at (0, 0).
    bool seeded = false;
    for (ULONG i = 0, n = countOf(range.get()); i < n; ++i) {
        auto item = itemAt(range.get(), int32_t(i));
        // Items of other types are passed over, so a picture selected along with the handwriting
        // does not enlarge the area.
        if (!item || !IsRecognizableStroke(typeOf(item.get()))) continue;
        box = seeded ? unite(box, itemBox(item.get())) : itemBox(item.get());
        seeded = true;
    }
    // Without a stroke there is nothing to read: no request.
    if (!seeded) return;
    // The request goes out as a text board marked by a fixed word; of the joined box it carries
    // the left, the top and the height.
    items->AddTextBoard(QStringLiteral("HANDLERECOGNIZE"), float(box.x()), float(box.y()), -10.0f,
                        float(box.height()), -1, VARIANT_FALSE, nullptr);
}

// Writes the picture anew from the file named in the item's FileName property, not from what the
// slide shows, so changes made to the item on the slide are not in the result.
void savePicture(CommandFrame& frame, IKpPrimitiveItemRange* range) {
    auto item = itemAt(range, 0);
    if (!item) return;
    frame.setToolbarItem(item.get());
    QString source;
    item->GetItemProperty(QStringLiteral("FileName"), &source);
    const auto choice = frame.saveFileDialog(
        QStringLiteral("Image Files(*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff)|"
                       "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"),
        QStringLiteral("*.bmp"), QFileInfo(source).fileName());
    if (!choice) return;
    QByteArray format;
    // The path can differ from the chosen one in its extension, so the writer and the messages
    // below use this one.
    const QString path = PictureSavePath(choice->path, &format);
    // The teacher asked for the file: what keeps it from being written is said, not only logged.
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        qCWarning(lcItemCommands) << "no writer for" << format << "pictures:" << path;
        frame.question(QStringLiteral("Pictures of type %1 cannot be written here; the picture was not saved. "
                                      "Choose PNG, JPEG, BMP or TIFF.")
                           .arg(QString::fromLatin1(format).toUpper()),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    const QImage image(source);
    QImageWriter writer(path, format);
    // The null test comes first: when the source cannot be read, write() is not called and a file
    // already at the path is left alone.
    if (image.isNull() || !writer.write(image)) {
        qCWarning(lcItemCommands) << "the picture was not saved to" << path << writer.errorString();
        frame.question(QStringLiteral("The picture could not be saved as %1.").arg(QDir::toNativeSeparators(path)),
                       MB_OK | MB_ICONWARNING);
    }
}

void pronounce(CommandFrame& frame, IKpPrimitiveItemRange* range) {
    auto item = itemAt(range, 0);
    if (!item) return;
    // A text board is told directly through its text interface, other types are left to the
    // plug-ins. The return applies even when the interface is not available, so a text board does
    // not reach the plug-ins.
    if (typeOf(item.get()) == QLatin1String("KpTextBoard")) {
        if (auto text = kp::ComPtr<IKpPrimitiveItem>(item).as<IKpItemTextBox>()) text->PutString(QStringLiteral("fayin"));
        return;
    }
    frame.firePluginNotify(pluginExecute, QStringLiteral("ID_KP_ITEM_PRONOUNCE"));
}

void propertyBrowser(CommandFrame& frame, IKpPrimitiveItemRange* range) {
    if (frame.queryOption(QStringLiteral("BO_Twinpane")).compare(QLatin1String("1"), Qt::CaseInsensitive) == 0) {
        // The selection is grouped while the browser is given its object and ungrouped again right
        // after, so the order of these three steps matters. The inner calls fetch their own range,
        // and since neither id leads back here, the recursion is one level deep.
        OnItemCommand(frame, 36809);
        if (auto item = itemAt(range, 0)) frame.setPropertyBrowserObject(item.get());
        OnItemCommand(frame, 36810);
        int code;
        // Away from the visible aid canvas the half of the screen holding the side panel gives 0
        // or 1. Over it, side 1 gives 3 and any other side 4.
        if (!frame.aidPresentation() || !frame.cursorOverAidCanvas()) code = frame.sidePanelInLeftHalf() ? 0 : 1;
        else code = frame.sidePanelSide() == 1 ? 3 : 4;
        frame.showSidePanelAt(code, 38443);
        return;
    }
    if (frame.hasDockingPanes()) frame.placeSidePanel(38443);
}

} // namespace

// An empty or null range gives an all-zero box, so OnItemCommand then works with the origin as its
// position.
QRectF RangeUnionBox(IKpPrimitiveItemRange* range) {
    QRectF box;
    bool seeded = false;
    for (ULONG i = 0, n = countOf(range); i < n; ++i) {
        auto item = itemAt(range, int32_t(i));
        if (!item) continue;
        box = seeded ? unite(box, itemBox(item.get())) : itemBox(item.get());
        seeded = true;
    }
    return box;
}

QString PictureSavePath(const QString& chosen, QByteArray* format) {
    QString path = chosen;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Without a full stop or a separator both positions are -1 and the extension is empty. The
    // lower-case copy serves the comparison; the path keeps its spelling, so "A.JPG" stays as it
    // is.
    QString extension = dot > slash ? path.mid(dot + 1).toLower() : QString();
    static const QStringList known = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
                                      QStringLiteral("tiff")};
    if (!known.contains(extension)) {
        // An unlisted extension is replaced, not kept in front of the new one: "pic.webp" and
        // "pic" both become "pic.bmp".
        path = (dot > slash ? path.left(dot) : path) + QStringLiteral(".bmp");
        extension = QStringLiteral("bmp");
    }
    if (format) {
        // Both spellings are mapped to one format name, because savePicture looks the name up in
        // Qt's list of writers. The format pointer may be null when just the path is wanted.
        if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) *format = "jpeg";
        else if (extension == QLatin1String("tif") || extension == QLatin1String("tiff")) *format = "tiff";
        else *format = extension.toLatin1();
    }
    return path;
}

// The comparison is exact, including case. Recognition reads the area covered by these types and
// ignores the rest of the selection.
bool IsRecognizableStroke(const QString& type) {
    static const QStringList strokes = {
        QStringLiteral("KpBrushStroke"),   QStringLiteral("KpBrushStrokeVelocity"), QStringLiteral("KpCombineStroke"),
        QStringLiteral("KpFluorescentStroke"), QStringLiteral("KpLaserStroke"),     QStringLiteral("KpSmoothStroke"),
        QStringLiteral("KpStrokeTexture"),
    };
    return strokes.contains(type);
}

void OnItemCommand(CommandFrame& frame, int32_t id) {
    // A current presentation is required even when a stored selection would supply the items.
    if (!frame.currentPresentation()) return;
    auto selection = commandSelection(frame);
    if (!selection) return;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(selection->GetItemRange(range.put())) || !range) return;
    // Null when the range does not offer the interface; the flip commands then do nothing.
    auto transform = range.as<IKpTransform>();
    // Measured before the switch, because the cases for paste, clone, flip and mirror place their
    // result relative to it.
    const QRectF box = RangeUnionBox(range.get());
    const float x = float(box.x()), y = float(box.y()), w = float(box.width()), h = float(box.height());
    QString text;
    kp::ComPtr<IKpPrimitiveItemRange> made;

    switch (id) {
    case 36804: range->Cut(&text); frame.showPasteToolbar(); break;
    case 36805: range->Copy(&text); frame.showPasteToolbar(); break;
    case 36806:
        // The copy lands 40 units right of and below the selection: a box at (100, 60) gives (140,
        // 100). With two boards it goes to the target presentation, otherwise to the current one.
        if (auto items = activeItems(frame.dualBoard() ? frame.target() : frame.currentPresentation()))
            items->Paste(VARIANT_TRUE, x + 40, y + 40, made.put());
        break;
    case 36808: range->Delete(); break;
    case 36809: {
        kp::ComPtr<IKpPrimitiveItem> group;
        range->Group(group.put());
        break;
    }
    case 36810:
        if (countOf(range.get()) == 1)
            if (auto item = itemAt(range.get(), 0)) item->UnGroup(made.put());
        break;
    case 36811: case 36812: range->LockIn(id == 36811 ? VARIANT_TRUE : VARIANT_FALSE); break;
    case 36813: case 36814: range->Visiable(id == 36813 ? VARIANT_TRUE : VARIANT_FALSE); break;
    case 36815: range->Clone(x + 15, y + 15, made.put()); break;
    case 36816: case 36817: range->InfiniteClone(id == 36816 ? VARIANT_TRUE : VARIANT_FALSE); break;
    // The four ids are consecutive and map to the values 0 to 3 of ZOrderType, so the order of the
    // ids and of the enumeration must stay in step.
    case 36818: case 36819: case 36820: case 36821: range->ZOrder(ZOrderType(id - 36818)); break;
    case 36822: case 36823:
        // The flip is made about the centre of the whole box, so several items flip as one block:
        // left 100 and width 50 give 125.
        if (transform) transform->Flip(id == 36822 ? VARIANT_TRUE : VARIANT_FALSE, 0, x + w * 0.5f, y + h * 0.5f, 1);
        break;
    // The mirror position lies 4 units outside the edge on the chosen side. For a box from 100 to
    // 150 that is 96 on the left and 154 on the right.
    case 36826: range->Mirror(Left, x - 4, 0, made.put()); break;
    case 36827: range->Mirror(Right, x + w + 4, 0, made.put()); break;
    case 36828: range->Mirror(Top, 0, y - 4, made.put()); break;
    case 36829: range->Mirror(Bottom, 0, y + h + 4, made.put()); break;
    case 36830: case 36831:
        // The range was fetched above and is what gets played, so the selection can be emptied
        // first. Clearing it before the range is fetched would leave nothing to play.
        selection->ClearItems();
        frame.enterRecordingPlayback(false);
        range->PlayBack(id == 36831 ? VARIANT_TRUE : VARIANT_FALSE);
        break;
    case 36832: propertyBrowser(frame, range.get()); break;
    case 36836:
        if (countOf(range.get()) == 1) {
            if (auto modules = modulesOf(frame.currentPresentation()))
                modules->ModuleEditPrimitiveItem(itemAt(range.get(), 0).get());
        }
        break;
    case 36837:
        if (countOf(range.get()) == 1) frame.showItemToolbar(itemAt(range.get(), 0).get());
        break;
    case 36838: AddSelectionToItemTemplates(frame, frame.currentPresentation(), range.get()); break;
    case 36839: {
        // The start value decides if the query leaves it untouched: the centre then counts as
        // hidden and is switched on.
        VARIANT_BOOL show = VARIANT_FALSE;
        selection->get_ShowRotateCenter(&show);
        selection->put_ShowRotateCenter(show == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE);
        break;
    }
    case 36840: {
        VARIANT_BOOL effected = VARIANT_FALSE;
        selection->GetRotateCenterEffectedByTransform(&effected, TransformType(0));
        selection->PutRotateCenterEffectedByTransform(effected == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE,
                                                      TransformType(0));
        break;
    }
    // Gives 0 to 5 for the six consecutive ids.
    case 36841: case 36842: case 36843: case 36844: case 36845: case 36846: range->Align(id - 36841); break;
    case 36847: recognize(frame); break;
    case 36850: savePicture(frame, range.get()); break;
    case 36851: pronounce(frame, range.get()); break;
    default: break;
    }
}

void OnUpdateItemCommand(CommandFrame& frame, int32_t id, ItemCommandUI& state) {
    // These two do not depend on a selection, so they are answered before it is looked up. Without
    // a stored entry the state falls back to its defaults.
    if (id == 36834 || id == 36835) {
        if (const auto* stored = frame.uiManager().GetCmdUIState(id)) {
            state.enabled = stored->enabled;
            state.checked = stored->checked;
        } else {
            state = {};
        }
        return;
    }
    auto selection = commandSelection(frame);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (!selection || FAILED(selection->GetItemRange(range.put())) || !range) {
        state.enabled = false;
        return;
    }
    // Empty unless exactly one item is selected. The oneOf tests below therefore fail for several
    // items, which disables those commands, whereas the flip and mirror test passes.
    const QString single = singleType(range.get());
    auto oneOf = [&](std::initializer_list<const char*> types) {
        for (const char* t : types)
            if (single == QLatin1String(t)) return true;
        return false;
    };
    switch (id) {
    case 36822: case 36823: case 36826: case 36827: case 36828: case 36829:
        state.enabled = single != QLatin1String("KpCommonTubiao");
        return;
    case 36836: {
        // Starts at 1 so that the command is disabled just when a single item reports module 0;
        // with several items nothing is asked and it stays enabled.
        ULONG module = 1, branch = 0;
        KpVariant param;
        if (countOf(range.get()) == 1)
            if (auto item = itemAt(range.get(), 0)) item->GetEditModuleInfo(&module, &branch, &param);
        state.enabled = module != 0;
        return;
    }
    case 36837:
        state.enabled = oneOf({"KpImagePic", "KpMediaAudio", "KpMediaVideo", "KpMediaFlash", "KpTextBoard", "KpTable",
                               "KpVisualizer"});
        return;
    case 36850: state.enabled = oneOf({"KpImagePic"}); return;
    case 36851: state.enabled = oneOf({"KpTextBoard", "KpLiteraturePinyin", "KpLiteratureYinbiao"}); return;
    case 36830: case 36831: state.enabled = frame.uiManager().GetEnable(id); return;
    case 36804: case 36808: case 36809: case 36810: case 36813: case 36814: {
        LONG count = 0;
        selection->Count(&count);
        // One selected item with a parent is enough to disable these commands, so the loop ends at
        // the first one found.
        for (LONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item, parent;
            if (SUCCEEDED(selection->GetItem(i, item.put())) && item && SUCCEEDED(item->get_Parent(parent.put())) &&
                parent) {
                state.enabled = false;
                return;
            }
        }
        // Enabled again once no selected item lies in a group (a control
        // disabled while nothing was selected must not stay so).
        state.enabled = true;
        return;
    }
    case 36839: {
        VARIANT_BOOL show = VARIANT_FALSE;
        selection->get_ShowRotateCenter(&show);
        state.checked = show == VARIANT_TRUE;
        return;
    }
    case 36840: {
        // Reads the same flag, for the same transform type, that command 36840 toggles, so the
        // check mark shows what the next click reverses.
        VARIANT_BOOL effected = VARIANT_FALSE;
        selection->GetRotateCenterEffectedByTransform(&effected, TransformType(0));
        state.checked = effected == VARIANT_TRUE;
        return;
    }
    default: state.enabled = true; return;
    }
}

void OnItemPasteTool(CommandFrame& frame) {
    // Each presentation has its own pens, so with two boards the aid one is switched as well. The
    // overlay is repainted last, when the new pen state is in place.
    if (frame.dualBoard())
        if (IKpPresentation* aid = frame.aidPresentation()) SwitchAllPens(aid, 8, 0);
    SwitchAllPens(frame.currentPresentation(), 8, 0);
    frame.refreshPenState();
}

void OnItemPasteClear(CommandFrame& frame) {
    if (QClipboard* clipboard = QApplication::clipboard()) {
        const QMimeData* data = clipboard->mimeData();
        // The clipboard is emptied just when it holds slide items, so text or pictures copied in
        // another program survive.
        if (data && data->hasFormat(QStringLiteral("application/x-kp-KpSelectionItemRange"))) clipboard->clear();
    }
    frame.showToolBar(kPasteToolBar, false);
    if (IKpPresentation* current = frame.currentPresentation()) {
        if (frame.dualBoard())
            if (IKpPresentation* aid = frame.aidPresentation()) SwitchAllPens(aid, 6, 0);
        SwitchAllPens(current, 6, 0);
        frame.refreshPenState();
    }
}

void OnRecycleBin(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    auto selection = selectionOf(current);
    if (!selection) return;
    LONG count = 0;
    selection->Count(&count);
    // With a selection the function returns here even if the range could not be fetched. Otherwise
    // a failed deletion would go on to clear the whole slide.
    if (count > 0) {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        if (SUCCEEDED(selection->GetItemRange(range.put())) && range) range->Delete();
        return;
    }
    if (auto active = activeSlideOf(current)) active->SlideClearUp();
}

void OnUndoRedo(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return;
    if (id == 35516) current->UndoCommand();
    else if (id == 35518) current->RedoCommand();
    // Undo and redo can change the slides, so the voting state is brought in line afterwards,
    // provided the presentation has a slide collection.
    if (slidesOf(current)) frame.votingResync();
}

} // namespace kp::frame
