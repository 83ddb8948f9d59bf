/*
 * Turns eraser strokes into XML text and back, telling strokes apart by NetID in both directions.
 * Writing asks the items whether they hold a stroke, then lets the stroke's own storage fill an
 * element named by its type. Reading makes an object from that element name and has its storage
 * take the element in. The set of known NetIDs belongs to the caller, so several texts read with
 * one set yield each NetID once.
 */
#include "canvas/items/KpPixelEraserText.h"

#include "canvas/document/KpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/xml/KpXml.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPixelEraserText, "kp.canvas.erasers", QtInfoMsg)

namespace kp::canvas {

namespace {
uint64_t netIdOf(IUnknown* object) {
    uint64_t id = 0;
    if (kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(object)) item->get_NetID(&id);
    return id;
}
} // namespace

QString PixelEraserText(const std::vector<kp::ComPtr<IUnknown>>& erasers,
                        const std::vector<kp::ComPtr<IKpPixelDelete>>& items, bool held) {
    kp::xml::Document document;
    kp::xml::Element root = document.setDocumentElement(document.createElement("Items"));
    std::set<uint64_t> taken;
    for (const kp::ComPtr<IUnknown>& eraser : erasers) {
        kp::ComPtr<IKpPrimitiveItem> stroke = kp::query<IKpPrimitiveItem>(eraser.get());
        const uint64_t id = netIdOf(eraser.get());
        if (!stroke || taken.count(id)) continue;
        bool holds = false;
        for (const kp::ComPtr<IKpPixelDelete>& item : items) {
            VARIANT_BOOL has = VARIANT_FALSE;
            // A failed query counts as not holding the stroke; one holder settles it.
            if (SUCCEEDED(item->HasEraser(eraser.get(), &has)) && has) {
                holds = true;
                break;
            }
        }
        // With no items, `held` selects nothing and `!held` selects every stroke.
        if (holds != held) continue;
        QString type;
        stroke->get_Type(&type);
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(stroke.get());
        if (!storage || type.isEmpty()) continue;
        kp::xml::Element e = root.appendChildElement(type);
        storage->ToXmlElement(document, e, saveBaseInformation);
        // Noted only once written, so a stroke skipped above does not block a later one with its
        // NetID.
        taken.insert(id);
    }
    return root.xml();
}

std::vector<kp::ComPtr<IUnknown>> ReadPixelEraserText(CKpPresentation* presentation, const QString& text,
                                                      LoadFileOption options, std::set<uint64_t>& known) {
    std::vector<kp::ComPtr<IUnknown>> read;
    if (!presentation || text.isEmpty()) return read;
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromXml(text, &result);
    if (!result) {
        qCWarning(lcPixelEraserText).noquote() << "eraser strokes not read:" << result.message;
        return read;
    }
    for (kp::xml::Element e = document.documentElement().firstChildElement(); e; e = e.nextSiblingElement()) {
        kp::ComPtr<IKpPrimitiveItem> stroke;
        presentation->CreateItemToRead(e.tagName(), stroke.put());
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(stroke.get());
        // A stroke that cannot be read is dropped alone; the loop goes on.
        if (!storage || FAILED(storage->FromXmlElement(document, e, options))) continue;
        // Checked after the read, which can set the NetID. With 7 known, strokes 7, 9, 9 yield one
        // stroke, and `known` becomes 7, 9.
        const uint64_t id = netIdOf(stroke.get());
        if (!id || known.count(id)) continue;
        known.insert(id);
        read.push_back(kp::query<IUnknown>(stroke.get()));
    }
    return read;
}

} // namespace kp::canvas
