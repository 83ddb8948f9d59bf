/*
 * Turns pen input into erasing on the active slide. A command picks the branch and, for the pixel
 * branch, the cursor shape, from which the eraser's diameter and picture are built. Pen-down makes
 * an eraser stroke and shows it as a draw item, drags extend it, and pen-up hides it, gathers the
 * items it picks into a range and issues one delete. The stroke sits in m_current from a
 * successful pen-down until pen-up or Revert; without it, drag, pen-up and Revert return E_FAIL.
 */
#include "ink/strokes/KpModuleDelete.h"

#include "ink/strokes/KpInkLog.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"

#include <QPainter>

namespace kp::ink {

// The pen-tool routines shared with the other item servers.
using namespace kp::modules;

// The product is half the size and is doubled at the end: ratio 1.5 with pen width 20 gives 30, so
// 60, while ratio 0.25 gives 5, is raised to 10 and ends as 20.
int EraserDiameter(const QString& shape, float ratio, int penWidth) {
    if (shape == QLatin1String("Circle_Unchange")) return 45;
    double half = double(ratio) * double(penWidth);
    // Only NaN differs from itself. It and oversized values become 100000 before the cast, because
    // converting a double outside the int range is undefined.
    if (!(half == half) || half > 100000.0) half = 100000.0;
    int d = int(half);  // toward zero
    if (d < 10) d = 10;
    return 2 * d;
}

// The side is 1 to 8 pixels larger than the diameter: 45 and 40 both give 48, and 20 gives 24.
int EraserCursorSide(int diameter) { return (diameter / 8) * 8 + 8; }

QImage EraserCursorImage(const QString& shape, int diameter, uint32_t outline) {
    const int side = EraserCursorSide(diameter);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(outline), 1.0));
    // EraserDiameter gives 45 or an even number, so at least one pixel stays free around the
    // outline: 45 in 48 gives offset 1.
    const int offset = (side - diameter) / 2;
    const QRectF box(offset, offset, diameter, diameter);
    if (shape == QLatin1String("Rectangle")) painter.drawRect(box);
    else painter.drawEllipse(box);
    return image;
}

} // namespace kp::ink

namespace {
IKpPrimitiveItem* asItem(IKpPrimitiveItem* item) { return item; }
kp::ComPtr<IKpCreator> creatorOf(IKpPrimitiveItem* item) { return kp::query<IKpCreator>(item); }
constexpr LONG kRepaint = 1;
} // namespace

CKpModuleDelete::~CKpModuleDelete() = default;

// Any other name returns E_FAIL and leaves the out pointer untouched; on success detach hands the
// reference to the caller.
HRESULT CKpModuleDelete::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpStrokeDeletePixel") && typeName != QLatin1String("KpInkStroke")) return E_FAIL;
    kp::ComPtr<CKpStrokeDeletePixel> eraser = CKpStrokeDeletePixel::create();
    if (!eraser) return E_OUTOFMEMORY;
    eraser->SetPresentation(m_presentation);
    *item = static_cast<IKpPrimitiveItem*>(eraser.detach());
    return S_OK;
}

// Stores nothing: a missing option, or a text that is no number, NaN or negative, gives back the
// ratio in use. An infinite ratio passes and is capped in EraserDiameter.
float CKpModuleDelete::readRatio() const {
    kp::ComPtr<IKpDataOptions> options;
    if (m_presentation) m_presentation->get_DataOptions(options.put());
    QString text;
    if (!options || options->GetProperty(dataOptionsPixelWidthRatio, &text) != S_OK) return m_widthRatio;
    bool ok = false;
    const float ratio = QLocale::c().toFloat(text.trimmed(), &ok);
    if (!ok || !(ratio == ratio) || ratio < 0.0f) {
        qCWarning(kp::ink::inkLog) << "pixel eraser width ratio" << text << "is not a number: kept" << m_widthRatio;
        return m_widthRatio;
    }
    return ratio;
}

int CKpModuleDelete::readPenWidth() {
    kp::ComPtr<IKpModules> modules = kp::ink::ModuleList(m_presentation);
    if (!modules) return 20;
    float width = 20.0f;
    if (kp::ComPtr<IKpRenderProperty> render = kp::ink::ModuleRenderProperty(m_presentation, this))
        render->GetWidth(&width);
    if (!(width == width) || width < 0.0f || width > 100000.0f) width = 20.0f;
    return int(width);
}

// Reads m_shape and m_widthRatio, so both must be set before the call. m_cursor gets the address
// of a member, which stays the same after every rebuild and is good only while this module lives.
void CKpModuleDelete::buildCursor(int penWidth) {
    m_diameter = kp::ink::EraserDiameter(m_shape, m_widthRatio, penWidth);
    m_cursorImage = kp::ink::EraserCursorImage(m_shape, m_diameter, m_outline);
    ++m_cursorBuilds;
    // A picture that could not be allocated, as with a huge diameter, falls back to the fixed
    // cursor number; m_diameter keeps its value.
    if (m_cursorImage.isNull()) {
        m_cursor = kPixelCursor;
        return;
    }
    // The picture's address stands for the cursor handle the module list shows.
    m_cursor = reinterpret_cast<intptr_t>(&m_cursorImage);
}

HRESULT CKpModuleDelete::OnProcessCommand(ULONG commandId, const KpVariant& param) {
    // Stored even when it is neither branch; pen-down then makes no eraser and returns S_OK.
    m_branchId = commandId;
    if (commandId == kStrokeBranch) {
        m_cursor = kStrokeCursor;
        return S_OK;
    }
    if (commandId != kPixelBranch) return S_OK;
    const QString text = param.bstr();
    // A text that matches none of these cases leaves the shape chosen last.
    if (text.isEmpty() || text == QLatin1String("Pixel")) m_shape = QStringLiteral("Circle");
    else if (text == QLatin1String("Circle_Unchange")) m_shape = QStringLiteral("Circle_Unchange");
    else if (text == QLatin1String("Pixel_Rectangle")) m_shape = QStringLiteral("Rectangle");
    m_widthRatio = readRatio();
    buildCursor(readPenWidth());
    return S_OK;
}

void CKpModuleDelete::dropCurrent(bool refresh) {
    if (!m_current) return;
    kp::ComPtr<IKpPrimitiveItem> eraser = std::move(m_current);
    kp::ink::RemoveDrawItem(m_presentation, asItem(eraser.get()));
    if (refresh) asItem(eraser.get())->Refresh();
}

HRESULT CKpModuleDelete::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    dropCurrent(false);
    kp::ComPtr<IKpPrimitiveItem> eraser;
    if (m_branchId == kStrokeBranch) {
        kp::ComPtr<CKpStrokeDelete> stroke = CKpStrokeDelete::create();
        if (!stroke) return E_OUTOFMEMORY;
        kp::ink::InitCreatingItem(m_presentation, this, static_cast<IKpPrimitiveItem*>(stroke.get()));
        stroke->SetDrawColorTransparency(255);
        eraser = static_cast<IKpPrimitiveItem*>(stroke.get());
        m_currentIsPixel = false;
    } else if (m_branchId == kPixelBranch) {
        kp::ComPtr<CKpStrokeDeletePixel> stroke = CKpStrokeDeletePixel::create();
        if (!stroke) return E_OUTOFMEMORY;
        stroke->SetPresentation(m_presentation);
        kp::ink::InitCreatingItem(m_presentation, this, static_cast<IKpPrimitiveItem*>(stroke.get()));
        // The option may have changed since the command, so it is read again; only a changed ratio
        // rebuilds the picture and announces the cursor.
        const float ratio = readRatio();
        if (std::abs(ratio - m_widthRatio) > 1e-6f) {
            m_widthRatio = ratio;
            buildCursor(readPenWidth());
            if (kp::ComPtr<IKpModules> modules = kp::ink::ModuleList(m_presentation))
                modules->SetPenCursor(-1, m_cursor);
        }
        // Comes after InitCreatingItem so that no width set there can replace the eraser's
        // diameter.
        stroke->SetWidth(float(m_diameter));
        eraser = static_cast<IKpPrimitiveItem*>(stroke.get());
        m_currentIsPixel = true;
    } else {
        return S_OK;
    }
    if (!eraser) return E_FAIL;
    const HRESULT hr = creatorOf(eraser.get())->CreateStart(x, y, time, pressure, kRepaint);
    if (FAILED(hr)) return hr;
    // Kept only once CreateStart has succeeded, so a failed start leaves no stroke for drag or
    // pen-up.
    m_current = eraser;
    kp::ink::AddDrawItem(m_presentation, asItem(m_current.get()));
    return S_OK;
}

HRESULT CKpModuleDelete::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    return creatorOf(m_current.get())->CreateDrag(x, y, time, pressure, kRepaint);
}

// The flag must match the stroke's real class, because the static_casts are unchecked, and
// m_presentation must not be null. The loop only collects items and the delete follows it, so the
// indexes stay valid meanwhile.
void CKpModuleDelete::erase(IKpPrimitiveItem* eraser, bool pixel) {
    kp::ComPtr<IKpSlide> slide = kp::ink::ActiveSlide(m_presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide) slide->get_PrimitiveItems(items.put());
    ULONG count = 0;
    if (items) items->get_Count(&count);
    if (count == 0) return;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return;

    // The tap point, or the area to pick with.
    bool tap = false;
    QPointF last;
    QPainterPath area;
    if (pixel) {
        auto* stroke = static_cast<CKpStrokeDeletePixel*>(eraser);
        tap = stroke->IsTap();
        if (!stroke->m_points.empty()) last = QPointF(stroke->m_points.back().x, stroke->m_points.back().y);
        area = stroke->CutArea();
    } else {
        auto* stroke = static_cast<CKpStrokeDelete*>(eraser);
        tap = stroke->IsTap();
        if (!stroke->m_points.empty()) last = QPointF(stroke->m_points.back().x, stroke->m_points.back().y);
        area = stroke->EnclosedArea();
    }
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        if (pixel && !kp::query<IKpPixelDelete>(item.get())) continue;
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        if (!pick) continue;
        VARIANT_BOOL picked = VARIANT_FALSE;
        if (tap) pick->HitTest(float(last.x()), float(last.y()), &picked);
        else pick->PickByRegion(&area, &picked);
        // The object eraser also takes what its drag crosses, not only what the drag encloses.
        if (!pixel && !tap && picked != VARIANT_TRUE)
            for (const auto& point : static_cast<CKpStrokeDelete*>(eraser)->m_points) {
                pick->HitTest(float(point.x), float(point.y), &picked);
                // Every HitTest writes to the same variable, so going on after a hit could
                // overwrite it.
                if (picked == VARIANT_TRUE) break;
            }
        if (picked == VARIANT_TRUE) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    if (pixel) {
        kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(eraser);
        const HRESULT hr = range->PixelDelete(stroke.get());
        if (FAILED(hr)) qCInfo(kp::ink::inkLog) << "pixel erase not recorded:" << Qt::hex << uint32_t(hr);
    } else {
        const HRESULT hr = range->Delete();
        if (FAILED(hr)) qCInfo(kp::ink::inkLog) << "stroke erase not recorded:" << Qt::hex << uint32_t(hr);
    }
}

HRESULT CKpModuleDelete::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_current) return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> eraser = std::move(m_current);
    creatorOf(eraser.get())->CreateEnd(x, y, time, pressure, kRepaint);
    IKpPrimitiveItem* item = asItem(eraser.get());
    kp::ink::RemoveDrawItem(m_presentation, item);
    item->Refresh();
    // m_currentIsPixel was set at pen-down, so a branch command in mid-stroke does not change how
    // this stroke erases.
    if (m_presentation) erase(item, m_currentIsPixel);
    return S_OK;
}

HRESULT CKpModuleDelete::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_current) return E_FAIL;
    // Ends the stroke without the repaint flag; erase is not called, so the slide's items stay.
    creatorOf(m_current.get())->CreateEnd(x, y, time, pressure, 0);
    dropCurrent(true);
    return S_OK;
}
