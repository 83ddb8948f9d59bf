/*
 * Saves, reloads and replays the ink strokes held by a recognition command, and makes that command
 * by name. Strokes enter through AddStroke or FromXmlElement into one vector, and saving and
 * playback walk it in order, so its order is the drawing order. The command stores no pauses of
 * its own: playback works each one out from the times of two neighbouring strokes. The builder
 * binds each command to the presentation it holds, so SetPresentation has to come before
 * GetSupportCommand.
 */
#include "canvas/commands/KpCommandItemRecognize.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpStorage.h"

#include <limits>

namespace kp::commands {

// Null items and items whose box cannot be read are skipped, and the flag turns false only at the
// first usable box, so a bad item at the front does no harm. Boxes (0,0,10,10) and (20,5,10,10)
// give (0,0,30,15).
QRectF UnionItemBounds(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items) {
    QRectF all;
    bool first = true;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : items) {
        float x = 0, y = 0, w = 0, h = 0;
        if (!item || FAILED(item->GetBoundingBox(&x, &y, &w, &h))) continue;
        const QRectF r(x, y, w, h);
        all = first ? r : all.united(r);
        first = false;
    }
    return all;
}

HRESULT CreateSmoothStrokeObject(IKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    IKpDocumentServices* services = servicesOf(presentation);
    if (!services) return E_FAIL;
    const HRESULT hr = services->CreateItemByName(QStringLiteral("KpSmoothStroke"), item);
    // Success without an object becomes E_FAIL, so S_OK guarantees the caller a non-null item.
    return FAILED(hr) || !*item ? (FAILED(hr) ? hr : E_FAIL) : S_OK;
}

// Saves the stroke into a throwaway document and adds up the "Time" list found there: "100,5,7"
// gives first 100 and last 112. When the answer is false the two outputs are left as they were.
bool StrokeTimeRange(IKpPrimitiveItem* stroke, int64_t* first, int64_t* last) {
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(stroke);
    if (!storage) return false;
    kp::xml::Document document;
    QString type;
    stroke->get_Type(&type);
    kp::xml::Element element = document.setDocumentElement(document.createElement(type.isEmpty() ? QStringLiteral("Stroke") : type));
    if (FAILED(storage->ToXmlElement(document, element, saveBaseInformation))) return false;
    const QString text = element.firstChildElement(QStringLiteral("Time")).attributeOr(QStringLiteral("Value"), QString());
    int64_t sum = 0;
    bool any = false;
    for (const QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int64_t v = piece.trimmed().toLongLong(&ok);
        // A piece that is not a number ends the sum but keeps what came before it: "100,5,x,7"
        // gives 100 and 105.
        if (!ok) break;
        if (!any) *first = v;
        sum = any ? sum + v : v;
        any = true;
    }
    if (any) *last = sum;
    return any;
}

// A stroke ending at 1200 followed by one starting at 1500 gives 300. The early return keeps the
// difference positive, which the unsigned result needs, and a gap too large for ULONG is clamped
// to its maximum.
ULONG PauseBetween(int64_t previousLast, int64_t nextFirst) {
    if (nextFirst <= previousLast) return 0;
    const int64_t d = nextFirst - previousLast;
    return d > int64_t(std::numeric_limits<ULONG>::max()) ? std::numeric_limits<ULONG>::max() : ULONG(d);
}

} // namespace kp::commands

HRESULT CKpRecognizeCommandBuilder::GetSupportCommand(const QString& name, IKpCommand** command) {
    if (!command) return E_POINTER;
    *command = nullptr;
    if (name != QStringView(CKpCommandItemRecognize::kName)) return E_FAIL;
    CKpCommandItemRecognize* made = nullptr;
    // Every failed creation is reported as E_OUTOFMEMORY, whatever code Create returned.
    if (FAILED(CKpCommandItemRecognize::Create(m_presentation, &made)) || !made) return E_OUTOFMEMORY;
    *command = made;  // the creation reference becomes the caller's
    return S_OK;
}

HRESULT CKpCommandsBuffer::MakeRecognizeCommandBuilder(IKpPresentation* presentation, IUnknown** builder) {
    if (!builder) return E_POINTER;
    *builder = nullptr;
    kp::ComPtr<CKpRecognizeCommandBuilder> made = CKpRecognizeCommandBuilder::create();
    if (!made) return E_OUTOFMEMORY;
    made->SetPresentation(presentation);
    *builder = static_cast<IKpCommandBuilder*>(made.detach());
    return S_OK;
}

// Null is dropped here and FromXmlElement adds only strokes it could make, so the loops over
// m_strokes use their entries without a null check.
void CKpCommandItemRecognize::AddStroke(IKpPrimitiveItem* stroke) {
    if (stroke) m_strokes.emplace_back(stroke);
}

HRESULT CKpCommandItemRecognize::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                              SaveFileOption option) {
    WriteCommonAttributes(element);
    kp::xml::Element items = document.createElement(QStringLiteral("Items"));
    if (items.isNull()) return S_OK;
    for (const kp::ComPtr<IKpPrimitiveItem>& stroke : m_strokes) {
        QString type;
        // The type is the name of the stroke's element, and FromXmlElement walks these elements,
        // so a stroke without a type is not saved.
        if (FAILED(stroke->get_Type(&type)) || type.isEmpty()) continue;
        kp::xml::Element child = document.createElement(type);
        // saveDPBInformation is added to whatever option the caller passed. A stroke without
        // storage still leaves an empty element of its type.
        if (kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(stroke.get()))
            storage->ToXmlElement(document, child, SaveFileOption(int32_t(option) | saveDPBInformation));
        items.appendChild(child);
    }
    element.appendChild(items);
    return S_OK;
}

HRESULT CKpCommandItemRecognize::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                LoadFileOption option) {
    ReadCommonAttributes(element);
    // Reading replaces the strokes already held. A record without "Items" therefore succeeds and
    // leaves the command empty.
    m_strokes.clear();
    const kp::xml::Element items = element.firstChildElement(QStringLiteral("Items"));
    if (items.isNull()) return S_OK;
    for (kp::xml::Element child = items.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Every recognised stroke reads back as a smooth stroke, whatever its element says.
        kp::ComPtr<IKpPrimitiveItem> stroke;
        if (FAILED(kp::commands::CreateSmoothStrokeObject(m_presentation, stroke.put())) || !stroke) continue;
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(stroke.get());
        if (!storage) continue;
        // The painter and the window are set before the stroke reads its data. Failing to get
        // either one does not drop the stroke.
        if (m_presentation) {
            kp::ComPtr<IKpCreatingPainter> painter;
            if (SUCCEEDED(m_presentation->GetDefaultCreatingPainter(painter.put())) && painter)
                stroke->put_DefaultCreatingPainter(painter.get());
            LONG wnd = 0;
            if (SUCCEEDED(m_presentation->get_CanvasWnd(&wnd))) stroke->put_CanvasWnd(wnd);
        }
        // A stroke that cannot read itself is left out.
        if (FAILED(storage->FromXmlElement(document, child, option))) continue;
        m_strokes.push_back(stroke);
    }
    return S_OK;
}

// Replays on the presentation's modules and answers S_FALSE when there are none. The first
// argument is not used.
HRESULT CKpCommandItemRecognize::LocalPlayBack(LONG*, IKpCommandsPlayer* player) {
    kp::ComPtr<IKpModules> modules;
    if (!m_presentation || FAILED(m_presentation->get_Modules(modules.put())) || !modules) return S_FALSE;
    for (size_t i = 0; i < m_strokes.size(); ++i) {
        IKpPrimitiveItem* stroke = m_strokes[i].get();
        // Each stroke is on the draw list only for the length of its own replay, so every add is
        // paired with a remove before the next stroke starts.
        modules->AddDrawItem(stroke);
        if (kp::ComPtr<IKpItemPlayer> replay = kp::query<IKpItemPlayer>(stroke)) replay->PlayBack(player);
        modules->RemoveDrawItem(stroke);
        // Pauses lie between strokes only: three strokes give two waits and none after the last.
        if (i + 1 < m_strokes.size() && player) {
            int64_t first = 0, last = 0, nextFirst = 0, nextLast = 0;
            const bool here = kp::commands::StrokeTimeRange(stroke, &first, &last);
            const bool next = kp::commands::StrokeTimeRange(m_strokes[i + 1].get(), &nextFirst, &nextLast);
            // If either stroke has no times the wait is zero, because the difference would mean
            // nothing.
            player->WaitTime(here && next ? kp::commands::PauseBetween(last, nextFirst) : 0);
        }
    }
    // One repaint over the union of all strokes follows the whole replay.
    const QRectF all = kp::commands::UnionItemBounds(m_strokes);
    m_presentation->RepaintRect(float(all.x()), float(all.y()), float(all.width()), float(all.height()), VARIANT_TRUE);
    return S_OK;
}
