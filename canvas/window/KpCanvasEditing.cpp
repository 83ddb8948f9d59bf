#include "canvas/window/KpCanvasEditing.h"

#include "canvas/commands/KpCommandArguments.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpItemEvents.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "platform/win/KpClock.h"

#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <atomic>
#include <map>

Q_LOGGING_CATEGORY(lcEditing, "kp.canvas.editing", QtWarningMsg)

namespace kp::canvas {

namespace {

std::atomic<int> g_hoverKind{0};
constexpr ULONG kSelectionTool = 6;

CKpModules* modulesOf(CKpPresentation* presentation) {
    return presentation ? dynamic_cast<CKpModules*>(presentation->modules()) : nullptr;
}

CKpSlide* activeSlideOf(CKpPresentation* presentation) {
    return presentation && presentation->slides() ? presentation->slides()->activeSlide() : nullptr;
}

CKpSelection* selectionOf(CKpModules* modules, LONG pen) {
    kp::ComPtr<IKpSelection> selection;
    if (!modules || FAILED(modules->get_Selection(pen, selection.put())) || !selection) return nullptr;
    // The list's selections are its own objects; the pointer stays valid
    // while the pen record holds it.
    return dynamic_cast<CKpSelection*>(selection.get());
}

int32_t penCount(CKpModules* modules) {
    int32_t count = 0;
    if (modules) modules->GetDevicePenCount(&count);
    return count;
}

} // namespace

namespace {
// The picture tool's cursor while a picture waits to be placed: a cross
// whose middle is the corner where the picture goes, beside a small framed
// picture (sky, hill and sun).
QCursor pictureCursor() {
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(1, 8, 15, 8);
        p.drawLine(8, 1, 8, 15);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(1, 8, 15, 8);
        p.drawLine(8, 1, 8, 15);
        const QRect frame(12, 12, 18, 14);
        p.fillRect(frame, QColor(120, 180, 255));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 40));
        p.drawPolygon(QPolygon({QPoint(12, 26), QPoint(19, 17), QPoint(26, 26)}));
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(QPoint(26, 16), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(frame);
        p.end();
        return QCursor(picture, 8, 8);
    }();
    return cursor;
}
} // namespace

QCursor CursorFor(intptr_t handle) {
    if (handle == kPlacePictureCursor) return pictureCursor();
    static const std::map<intptr_t, Qt::CursorShape> shapes = {
        {32512, Qt::ArrowCursor},          {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},          {32649, Qt::PointingHandCursor},
        {201, Qt::CrossCursor},            {202, Qt::CrossCursor},     {205, Qt::CrossCursor},
        {kMoveHandleCursor, Qt::SizeAllCursor}, {kRotateHandleCursor, Qt::OpenHandCursor},
        {kScaleHandleCursor, Qt::SizeFDiagCursor},
    };
    if (handle > 0xFFFF) {
        // A tool's own picture (the eraser's outline), its hot spot in the middle.
        const QImage* picture = reinterpret_cast<const QImage*>(handle);
        if (!picture->isNull()) return QCursor(QPixmap::fromImage(*picture));
        return QCursor(Qt::ArrowCursor);
    }
    const auto it = shapes.find(handle);
    return QCursor(it == shapes.end() ? Qt::ArrowCursor : it->second);
}

CKpSelection* FirstSelectionRange(CKpModules* modules, kp::ComPtr<IKpPrimitiveItemRange>* range) {
    for (int32_t pen = 0; pen < penCount(modules); ++pen) {
        CKpSelection* selection = selectionOf(modules, pen);
        kp::ComPtr<IKpPrimitiveItemRange> found;
        if (!selection || FAILED(selection->GetItemRange(found.put())) || !found) continue;
        if (range) *range = std::move(found);
        return selection;
    }
    return nullptr;
}

bool RemoveFromOtherSelections(CKpModules* modules, IKpPrimitiveItem* item) {
    if (!modules) return false;
    for (int32_t pen = 0; pen < penCount(modules); ++pen) {
        CKpSelection* selection = selectionOf(modules, pen);
        VARIANT_BOOL held = VARIANT_FALSE;
        if (!selection || FAILED(selection->IsItemInSelection(item, &held)) || held != VARIANT_TRUE) continue;
        return selection->AddPrimitiveItem(VARIANT_FALSE, item, 1) == S_OK;
    }
    return true;
}

bool SelectByRightClick(CKpPresentation* presentation, QPointF point) {
    CKpModules* modules = modulesOf(presentation);
    ULONG module = 0, branch = 0;
    if (!modules || FAILED(modules->GetPenModuleID(-1, &module, &branch)) || module != 6) return false;
    CKpSelection* selection = selectionOf(modules, -1);
    CKpSlide* slide = activeSlideOf(presentation);
    if (!selection || !slide || !slide->itemList()) return false;
    // The NetIDs already selected: those items are passed over.
    std::vector<uint64_t> selected;
    LONG count = 0;
    selection->Count(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        uint64_t id = 0;
        if (SUCCEEDED(selection->GetItem(i, item.put())) && item && SUCCEEDED(item->get_NetID(&id))) selected.push_back(id);
    }
    ULONG items = 0;
    slide->itemList()->get_Count(&items);
    bool taken = false;
    for (ULONG i = items; i-- > 0 && !taken;) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(slide->itemList()->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        auto pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (!pick || FAILED(pick->HitTest(float(point.x()), float(point.y()), &hit)) || hit != VARIANT_TRUE) continue;
        uint64_t id = 0;
        item->get_NetID(&id);
        if (std::find(selected.begin(), selected.end(), id) != selected.end()) continue;
        if (!RemoveFromOtherSelections(modules, item.get())) continue;
        selection->ClearItems();
        selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
        taken = true;
    }
    selection->Count(&count);
    if (taken || count > 0) {
        presentation->Fire(kp::presentation_events::ShowSelectionOperarator,
                           {KpVariant(static_cast<IUnknown*>(static_cast<IKpSelection*>(selection)))});
        // The item's own actions and effects, as its menu handle offers them,
        // for the frame's item menu to take in.
        std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
        selection->Count(&count);
        for (LONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (SUCCEEDED(selection->GetItem(i, item.put())) && item) items.push_back(item);
        }
        kp::lesson::OfferSelectionActionMenu(presentation, items);
    }
    return true;
}

bool EditByDoubleClick(CKpPresentation* presentation, QPointF point) {
    CKpModules* modules = modulesOf(presentation);
    ULONG module = 0, branch = 0;
    if (!modules || modules->runsClickActions() || FAILED(modules->GetPenModuleID(-1, &module, &branch)) ||
        module != kSelectionTool)
        return false;
    CKpSlide* slide = activeSlideOf(presentation);
    CKpSelection* selection = selectionOf(modules, -1);
    if (!slide || !slide->itemList() || !selection) return false;
    ULONG items = 0;
    slide->itemList()->get_Count(&items);
    for (ULONG i = items; i-- > 0;) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(slide->itemList()->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        auto pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (!pick || FAILED(pick->HitTest(float(point.x()), float(point.y()), &hit)) || hit != VARIANT_TRUE) continue;
        // The topmost item decides: one without an editor of its own keeps the click.
        ULONG editor = 0, editBranch = 0;
        KpVariant parameter;
        if (FAILED(item->GetEditModuleInfo(&editor, &editBranch, &parameter)) || editor == 0 || editor == kSelectionTool)
            return false;
        if (!RemoveFromOtherSelections(modules, item.get())) return false;
        selection->ClearItems();
        selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
        // The editor may be a dialog of its own: it opens after the click.
        kp::ComPtr<CKpPresentation> lesson(presentation);
        QTimer::singleShot(0, [lesson, item] {
            if (IKpModules* list = lesson->modules()) list->ModuleEditPrimitiveItem(item.get());
        });
        return true;
    }
    return false;
}

QRectF MoveSelection(CKpPresentation* presentation, float dx, float dy) {
    CKpSelection* selection = FirstSelectionRange(modulesOf(presentation), nullptr);
    if (!selection) return {};
    const QRectF before = selection->frame();
    KpCommandArguments arguments;
    LONG count = 0;
    selection->Count(&count);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(selection->GetItem(i, item.put())) && item) {
            arguments.objects << static_cast<IUnknown*>(item.get());
            items.push_back(std::move(item));
        }
    }
    arguments.values = {dx, dy, QVariant::fromValue<qulonglong>(KpHelperSystem::GetTimeNanoseconds())};
    const HRESULT hr =
        CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(presentation), QStringLiteral("Item_Translate_And_Clone"), arguments);
    if (FAILED(hr)) {
        qCInfo(lcEditing) << "arrow move not made: the translate command is not available" << Qt::hex << hr;
        return {};
    }
    // The frame and its handles follow the moved items.
    selection->OnItemEvent(kp::DISPID_OnItemChanged);
    const float grow = CKpSelection::kHandleSize + 4;
    const QRectF area = before.united(selection->frame()).adjusted(-grow, -grow, grow, grow);
    if (CKpSlide* slide = activeSlideOf(presentation)) slide->cache().InvalidateSlideRect(area, true);
    return area;
}

HRESULT EditingKey(CKpPresentation* presentation, const QKeyEvent& key, const QRectF& window) {
    CKpModules* modules = modulesOf(presentation);
    if (!modules) return S_FALSE;
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    switch (key.key()) {
    case Qt::Key_C:
    case Qt::Key_X: {
        if (!ctrl || !FirstSelectionRange(modules, &range)) return S_FALSE;
        QString xml;
        return key.key() == Qt::Key_C ? range->Copy(&xml) : range->Cut(&xml);
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!FirstSelectionRange(modules, &range)) return S_FALSE;
        return range->Delete();
    case Qt::Key_V: {
        CKpSlide* slide = activeSlideOf(presentation);
        if (!ctrl || !slide || !slide->itemList()) return S_FALSE;
        // Around the middle of the window, a little apart each time.
        const float x = float(window.width() / 2 - 150 + QRandomGenerator::global()->bounded(200));
        const float y = float(window.height() / 2 - 150 + QRandomGenerator::global()->bounded(200));
        kp::ComPtr<IKpPrimitiveItemRange> pasted;
        return slide->itemList()->Paste(VARIANT_TRUE, x, y, pasted.put());
    }
    case Qt::Key_A: {
        CKpSlide* slide = activeSlideOf(presentation);
        if (!ctrl || !slide || !slide->itemList()) return S_FALSE;
        for (int32_t pen = 0; pen < penCount(modules); ++pen)
            if (CKpSelection* s = selectionOf(modules, pen)) s->ClearItems();
        CKpSelection* current = selectionOf(modules, -1);
        if (!current) return S_FALSE;
        ULONG count = 0;
        slide->itemList()->get_Count(&count);
        for (ULONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (SUCCEEDED(slide->itemList()->Item(KpVariant(int32_t(i)), item.put())) && item)
                current->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
        }
        slide->cache().InvalidateSlideRect(window, true);
        return S_OK;
    }
    case Qt::Key_Up: return MoveSelection(presentation, 0, -5).isEmpty() ? S_FALSE : S_OK;
    case Qt::Key_Down: return MoveSelection(presentation, 0, 5).isEmpty() ? S_FALSE : S_OK;
    case Qt::Key_Left: return MoveSelection(presentation, -5, 0).isEmpty() ? S_FALSE : S_OK;
    case Qt::Key_Right: return MoveSelection(presentation, 5, 0).isEmpty() ? S_FALSE : S_OK;
    default: return S_FALSE;
    }
}

int UpdateHoverCursor(CKpPresentation* presentation, QPointF point) {
    CKpModules* modules = modulesOf(presentation);
    CKpMultiPen* pen = modules ? modules->pen(modules->currentPen()) : nullptr;
    if (!pen || !pen->selection) return g_hoverKind.load();
    LONG count = 0;
    pen->selection->Count(&count);
    if (count < 1) return g_hoverKind.load();
    struct Kind {
        int code;
        intptr_t cursor;
    };
    static const std::map<int32_t, Kind> kinds = {{CKpSelection::ScaleMode, {1, kScaleHandleCursor}},
                                                  {CKpSelection::RotateMode, {2, kRotateHandleCursor}},
                                                  {CKpSelection::MoveMode, {4, kMoveHandleCursor}}};
    const auto it = kinds.find(pen->selection->PickTest(float(point.x()), float(point.y())));
    if (it != kinds.end()) {
        if (g_hoverKind.exchange(it->second.code) != it->second.code) modules->SetPenCursor(-1, it->second.cursor);
        return it->second.code;
    }
    if (g_hoverKind.exchange(0) != 0) {
        intptr_t cursor = 0;
        if (pen->module) pen->module->get_ModuleCursor(&cursor);
        modules->SetPenCursor(-1, cursor);
    }
    return 0;
}

int HoverCursorKind() { return g_hoverKind.load(); }

} // namespace kp::canvas
