#include "canvas/input/KpClipboard.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"
#include "platform/xml/KpXml.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QXmlStreamReader>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace kp::input {

namespace {
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!item || FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return QRectF(200, 200, 50, 50);
    return QRectF(x, y, w, h);
}

bool hasParent(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpPrimitiveItem> parent;
    return SUCCEEDED(item->get_Parent(parent.put())) && parent;
}

// Attribute names that hold a file of the document.
bool namesFile(const QString& attribute) {
    const QString a = attribute.toLower();
    return a.contains(QLatin1String("file")) || a.contains(QLatin1String("path"));
}

// True when the stored path stays inside the document's folder.
bool insideFolder(const QString& stored, const QString& folder) {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return true;
    if (QDir::isAbsolutePath(path) || (path.size() > 1 && path[1] == QLatin1Char(':'))) {
        if (folder.isEmpty()) return false;
        const QString clean = QDir::cleanPath(path);
        const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
        return clean.startsWith(base);
    }
    const QString clean = QDir::cleanPath(path);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}
} // namespace

bool ReadRegisteredClipboardText(const QString& format, QString* text) {
    if (!text) return false;
    text->clear();
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasFormat(format)) return false;
    const QByteArray bytes = data->data(format);
    if (bytes.size() > kMaxClipboardChars * 2) {
        qCWarning(lcModules) << "clipboard text of" << bytes.size() << "bytes refused";
        return false;
    }
    // UTF-16 up to the terminating zero.
    const auto* chars = reinterpret_cast<const char16_t*>(bytes.constData());
    qsizetype n = bytes.size() / 2;
    for (qsizetype i = 0; i < n; ++i)
        if (chars[i] == 0) {
            n = i;
            break;
        }
    *text = QString::fromUtf16(chars, n);
    return true;
}

bool WriteRegisteredClipboardText(const QString& format, const QString& text) {
    QClipboard* board = clipboard();
    if (!board) return false;
    auto* data = new QMimeData;
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    data->setData(format, bytes);
    board->setMimeData(data);
    return true;
}

QString ItemRangeText(const std::vector<IKpPrimitiveItem*>& items) {
    kp::xml::Document document;
    kp::xml::Element root = document.setDocumentElement(document.createElement(kItemRangeFormat));
    for (IKpPrimitiveItem* item : items) {
        if (!item || hasParent(item)) continue;
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item);
        QString type;
        if (!storage || FAILED(item->get_Type(&type)) || type.isEmpty()) continue;
        kp::xml::Element element = root.appendChildElement(type);
        storage->ToXmlElement(document, element, SaveFileOption(saveBaseInformation | savePasteInformation));
    }
    return root.xml();
}

HRESULT CopyItems(CKpPresentation* presentation, const std::vector<IKpPrimitiveItem*>& items, QString* text) {
    if (items.empty()) return E_FAIL;
    const QString xml = ItemRangeText(items);
    if (text) *text = xml;
    WriteRegisteredClipboardText(kItemRangeFormat, xml);
    QRectF joint;
    for (IKpPrimitiveItem* item : items) joint = joint.isNull() ? boxOf(item) : joint.united(boxOf(item));
    CKpSlides* slides = presentation ? presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    if (!active) return S_OK;
    const QPointF activeOffset(active->xOffset(), active->yOffset());
    for (CKpSlide* slide : slides->owned()) {
        CKpPrimitiveItems* list = slide ? slide->itemList() : nullptr;
        if (!list || !list->pasteRem()) continue;
        const QPointF offset(slide->xOffset(), slide->yOffset());
        float* v = list->pasteRem()->values;
        v[0] = 15.0f + float(offset.x());
        v[1] = 15.0f + float(offset.y());
        v[2] = float(joint.x() - activeOffset.x());
        v[3] = float(joint.y() - activeOffset.y());
    }
    return S_OK;
}

QPointF NextPastePosition(CKpPrimitiveItems* list) {
    if (!list || !list->pasteRem()) return {};
    float* v = list->pasteRem()->values;
    const QPointF at(v[2] + v[0], v[3] + v[1]);
    v[0] += 15.0f;
    v[1] += 15.0f;
    return at;
}

QString CheckPastedText(const QString& text, const QString& documentFolder) {
    if (text.size() > kMaxClipboardChars) return QStringLiteral("the text is too large");
    QXmlStreamReader reader(text);
    int depth = 0;
    int elements = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!rootSeen && reader.name() != kItemRangeFormat)
                return QStringLiteral("the root element is not \"%1\"").arg(kItemRangeFormat);
            rootSeen = true;
            if (++depth > kMaxClipboardDepth) return QStringLiteral("the elements are nested too deeply");
            if (++elements > kMaxClipboardElements) return QStringLiteral("there are too many elements");
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (namesFile(attribute.name().toString()) && !insideFolder(attribute.value().toString(), documentFolder))
                    return QStringLiteral("the attribute \"%1\" names a file outside the document")
                        .arg(attribute.name().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            return QStringLiteral("document type declarations and entities are not accepted");
        }
    }
    if (reader.hasError()) return QStringLiteral("malformed XML: %1").arg(reader.errorString());
    if (!rootSeen) return QStringLiteral("no element");
    return {};
}

HRESULT PasteItemRange(CKpPresentation* presentation, const QString& text, float x, float y,
                       std::vector<kp::ComPtr<IKpPrimitiveItem>>* pasted) {
    if (!presentation) return E_POINTER;
    const QString refused = CheckPastedText(text, presentation->dataFolder());
    if (!refused.isEmpty()) {
        qCWarning(lcModules) << "paste refused:" << refused;
        return E_INVALIDARG;
    }
    CKpSlides* slides = presentation->slides();
    // A copied question goes to the current slide through the question manager.
    {
        QXmlStreamReader reader(text);
        int depth = 0;
        QString first;
        while (!reader.atEnd() && first.isEmpty()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement && ++depth == 2) first = reader.name().toString();
        }
        if (first == QLatin1String("KpQuestion")) {
            // Questions are added by the lesson interactivity's question
            // manager, never as plain items; this build has none to hand it to.
            qCWarning(lcModules) << "a copied question is not pasted: there is no question manager";
            return S_FALSE;
        }
    }
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* list = active ? active->itemList() : nullptr;
    QPointF at(x, y);
    if (list) at = NextPastePosition(list);
    IKpPresentation* ip = static_cast<IKpPresentation*>(presentation);
    KpCommandArguments arguments{.values = {text, at.x(), at.y()}};
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(ip, QStringLiteral("Item_Paste"), arguments);
    if (FAILED(hr)) return hr;
    kp::ComPtr<IKpPrimitiveItemRange> range = kp::query<IKpPrimitiveItemRange>(arguments.result.get());
    ULONG count = 0;
    if (range) range->get_Count(&count);
    for (ULONG i = 0; i < count && pasted; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(range->GetItem(KpVariant(int32_t(i)), item.put())) && item) pasted->push_back(item);
    }
    return count ? S_OK : S_FALSE;
}

} // namespace kp::input
