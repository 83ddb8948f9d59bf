/*
 * Moves canvas items, pictures and text between the clipboard and a slide. Copying turns
 * parentless items into XML, stores it as UTF-16 text and restarts the paste cascade of the
 * slides. PasteIntoList looks for that format first and turns to pictures, files or plain text
 * when it is absent. PasteItemRange runs the text through CheckPastedText before building
 * anything, then hands it to the question manager or to one Item_Paste command. The cascade lives
 * in the pasteRem values of an item list, so asking for a position also moves the next one.
 */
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

#include "interfaces/IKpModules.h"
#include "interfaces/IKpCommonParent.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QXmlStreamReader>

// The category is defined in KpModules.cpp, so clipboard warnings are filtered together with those
// of the pens.
Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace kp::input {

namespace {
// Qt's clipboard belongs to the GUI application, so a process with a plain QCoreApplication, or
// none yet, gets null here. Callers treat null as an empty clipboard.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// An item that is null or reports no box counts as a 50 by 50 box at (200, 200), so the joint box
// of a copy still has a place.
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!item || FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return QRectF(200, 200, 50, 50);
    return QRectF(x, y, w, h);
}

// The item must not be null. A failing get_Parent counts as having no parent, which keeps the item
// in the copied text.
bool hasParent(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpPrimitiveItem> parent;
    return SUCCEEDED(item->get_Parent(parent.put())) && parent;
}

// Attribute names that hold a file of the document.
bool namesFile(const QString& attribute) {
    // The match is by part of the name and ignores case: "FileName" and "sourcePath" match, and so
    // does "profile", whose value must then obey the same folder rule.
    const QString a = attribute.toLower();
    return a.contains(QLatin1String("file")) || a.contains(QLatin1String("path"));
}

// True when the stored path stays inside the document's folder.
bool insideFolder(const QString& stored, const QString& folder) {
    QString path = stored;
    // Backslashes become slashes first, because cleanPath does not treat them as separators on
    // every platform and "..\x" has to be judged like "../x".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return true;
    // The colon test catches drive paths such as "C:/x" on platforms where isAbsolutePath does not
    // count them as absolute.
    if (QDir::isAbsolutePath(path) || (path.size() > 1 && path[1] == QLatin1Char(':'))) {
        if (folder.isEmpty()) return false;
        const QString clean = QDir::cleanPath(path);
        // The closing slash keeps sibling folders out: with the folder "/docs/a", the path
        // "/docs/ab/x.png" does not start with "/docs/a/".
        const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
        return clean.startsWith(base);
    }
    // cleanPath folds the inner steps before the test, so "a/../b" becomes "b" and passes, while
    // "a/../../b" becomes "../b" and is refused.
    const QString clean = QDir::cleanPath(path);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}
} // namespace

bool ReadRegisteredClipboardText(const QString& format, QString* text) {
    if (!text) return false;
    // The text is emptied before any return, so a false result leaves no old content behind.
    text->clear();
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasFormat(format)) return false;
    const QByteArray bytes = data->data(format);
    // The limit is in UTF-16 units and the data in bytes, hence the factor 2: more than 16777216
    // bytes are refused before the text is converted.
    if (bytes.size() > kMaxClipboardChars * 2) {
        qCWarning(lcModules) << "clipboard text of" << bytes.size() << "bytes refused";
        return false;
    }
    // UTF-16 up to the terminating zero.
    const auto* chars = reinterpret_cast<const char16_t*>(bytes.constData());
    // An odd last byte is dropped, so 7 bytes give 3 units. Without a terminating zero the loop
    // leaves n at this full count.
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
    // One unit more than the text is copied, to take in the terminating zero that utf16()
    // supplies: "AB" gives 6 bytes.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    data->setData(format, bytes);
    // The clipboard takes ownership of the data object here, so it must not be deleted or used
    // afterwards.
    board->setMimeData(data);
    return true;
}

QString ItemRangeText(const std::vector<IKpPrimitiveItem*>& items) {
    kp::xml::Document document;
    kp::xml::Element root = document.setDocumentElement(document.createElement(kItemRangeFormat));
    for (IKpPrimitiveItem* item : items) {
        // A child gets no element of its own. If its parent is not in the list either, nothing
        // writes the child.
        if (!item || hasParent(item)) continue;
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item);
        QString type;
        if (!storage || FAILED(item->get_Type(&type)) || type.isEmpty()) continue;
        // The item's type is the tag name, which is why an item without one is skipped.
        // PasteItemRange later recognises a question by this name.
        kp::xml::Element element = root.appendChildElement(type);
        storage->ToXmlElement(document, element, SaveFileOption(saveBaseInformation | savePasteInformation));
    }
    return root.xml();
}

// The XML also goes to text when it is given, so a caller can keep it without reading the
// clipboard back.
HRESULT CopyItems(CKpPresentation* presentation, const std::vector<IKpPrimitiveItem*>& items, QString* text) {
    if (items.empty()) return E_FAIL;
    const QString xml = ItemRangeText(items);
    if (text) *text = xml;
    WriteRegisteredClipboardText(kItemRangeFormat, xml);
    QRectF joint;
    // The first box replaces the null start rectangle and later ones extend it: (10, 10, 20, 20)
    // and (50, 40, 10, 10) give (10, 10, 50, 40).
    for (IKpPrimitiveItem* item : items) joint = joint.isNull() ? boxOf(item) : joint.united(boxOf(item));
    CKpSlides* slides = presentation ? presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    // Without an active slide the text is already on the clipboard, and the cascades simply stay
    // where they were.
    if (!active) return S_OK;
    const QPointF activeOffset(active->xOffset(), active->yOffset());
    // The cascade restarts on the other slides too, so a copy made here can be pasted at the
    // matching place after a change of slide.
    for (CKpSlide* slide : slides->owned()) {
        CKpPrimitiveItems* list = slide ? slide->itemList() : nullptr;
        if (!list || !list->pasteRem()) continue;
        const QPointF offset(slide->xOffset(), slide->yOffset());
        float* v = list->pasteRem()->values;
        // The first pair is the step plus the target slide's offset, the second the box corner
        // relative to the active slide. With the box at (1100, 80), the active slide at (1000, 0)
        // and a target at (0, 0), the values are 15, 15, 100, 80 and the first paste lands at
        // (115, 95).
        v[0] = 15.0f + float(offset.x());
        v[1] = 15.0f + float(offset.y());
        v[2] = float(joint.x() - activeOffset.x());
        v[3] = float(joint.y() - activeOffset.y());
    }
    return S_OK;
}

// Reading the position uses it up: after (115, 95) the next call gives (130, 110). Call it once
// per pasted thing. A list without pasteRem yields (0, 0).
QPointF NextPastePosition(CKpPrimitiveItems* list) {
    if (!list || !list->pasteRem()) return {};
    float* v = list->pasteRem()->values;
    const QPointF at(v[2] + v[0], v[3] + v[1]);
    v[0] += 15.0f;
    v[1] += 15.0f;
    return at;
}

// The text is streamed and no tree is built, so the limits take effect before a large document
// occupies memory.
QString CheckPastedText(const QString& text, const QString& documentFolder) {
    if (text.size() > kMaxClipboardChars) return QStringLiteral("the text is too large");
    QXmlStreamReader reader(text);
    int depth = 0;
    int elements = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The first element is the root; later ones are not compared with the format name.
            if (!rootSeen && reader.name() != kItemRangeFormat)
                return QStringLiteral("the root element is not \"%1\"").arg(kItemRangeFormat);
            rootSeen = true;
            // The depth is raised before the test, so 64 nested levels pass, root included, and
            // the 65th is refused.
            if (++depth > kMaxClipboardDepth) return QStringLiteral("the elements are nested too deeply");
            if (++elements > kMaxClipboardElements) return QStringLiteral("there are too many elements");
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (namesFile(attribute.name().toString()) && !insideFolder(attribute.value().toString(), documentFolder))
                    return QStringLiteral("the attribute \"%1\" names a file outside the document")
                        .arg(attribute.name().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            // Entities declared in a document type can expand a short text into a huge one, past
            // the length limit tested above.
            return QStringLiteral("document type declarations and entities are not accepted");
        }
    }
    // atEnd() also turns true on a parse error, so malformed text leaves the loop like finished
    // text and is told apart here.
    if (reader.hasError()) return QStringLiteral("malformed XML: %1").arg(reader.errorString());
    if (!rootSeen) return QStringLiteral("no element");
    return {};
}

// The question is made and filled on its own and reaches the slide with the manager's call near
// the end, so the earlier returns leave nothing placed. S_FALSE means it could not be made or has
// no manager; a refusal by the manager keeps its own error code. The text is expected to have
// passed CheckPastedText, as in PasteItemRange.
HRESULT PasteQuestion(CKpPresentation* presentation, const QString& text,
                      std::vector<kp::ComPtr<IKpPrimitiveItem>>* placed) {
    // Questions reach a slide only through the lesson's question manager,
    // never as plain items.
    CKpSlides* slides = presentation ? presentation->slides() : nullptr;
    kp::ComPtr<IKpQuestionManager> manager;
    // The comparison is with S_OK and not with FAILED, so S_FALSE also counts as having no
    // manager.
    if (!slides || slides->GetQuestionManager(manager.put()) != S_OK || !manager) {
        qCWarning(lcModules) << "a copied question is not pasted: there is no question manager";
        return S_FALSE;
    }
    kp::xml::Result parsed;
    const kp::xml::Document document = kp::xml::Document::fromXml(text, &parsed);
    // The question's own element (a copied range may list its parts first).
    const kp::xml::Element element = document.documentElement().firstChildElement("KpQuestion");
    kp::ComPtr<IKpPrimitiveItem> question;
    if (element.isNull() || FAILED(presentation->CreateItemByName(QStringLiteral("KpQuestion"), question.put())) ||
        !question) {
        qCWarning(lcModules) << "a copied question is not pasted: no question item can be made";
        return S_FALSE;
    }
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(question.get());
    if (!storage ||
        FAILED(storage->FromXmlElement(document, element, LoadFileOption(loadBaseInformation | loadPasteInformation)))) {
        qCWarning(lcModules) << "a copied question is not pasted: it does not read";
        return S_FALSE;
    }
    // The parts get fresh NetIDs as the question is placed on the slide.
    kp::ComPtr<IKpQuestion> asQuestion = kp::query<IKpQuestion>(question.get());
    if (!asQuestion) {
        qCWarning(lcModules) << "a copied question is not pasted: the item made is no question";
        return S_FALSE;
    }
    const HRESULT hr = manager->AddQuestion2CurrentSlide(asQuestion.get());
    if (FAILED(hr)) {
        qCWarning(lcModules) << "the question manager refused the copied question:" << Qt::hex << hr;
        return hr;
    }
    if (placed) {
        // The question comes first in the list and its parts follow in child order.
        placed->push_back(question);
        if (kp::ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(question.get())) {
            int32_t count = 0;
            parent->GetChildCount(&count);
            for (int32_t i = 0; i < count; ++i) {
                kp::ComPtr<IKpPrimitiveItem> part;
                if (SUCCEEDED(parent->GetChild(i, part.put())) && part) placed->push_back(part);
            }
        }
    }
    return S_OK;
}

HRESULT PasteItemRange(CKpPresentation* presentation, const QString& text, float x, float y,
                       std::vector<kp::ComPtr<IKpPrimitiveItem>>* pasted, IKpPrimitiveItemRange** range) {
    // Cleared before any return, so the caller does not read an old pointer. It stays null on the
    // question route, where the new items come back through pasted alone.
    if (range) *range = nullptr;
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
        bool question = false;
        while (!reader.atEnd() && !question) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Depth 2 means a direct child of the root. A KpQuestion nested deeper, at depth
                // 3, does not send the text to the question manager.
                if (++depth == 2) question = reader.name() == QLatin1String("KpQuestion");
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (question) return PasteQuestion(presentation, text, pasted);
    }
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* list = active ? active->itemList() : nullptr;
    QPointF at(x, y);
    // The caller's x and y count only when there is no active item list; otherwise the cascade
    // decides and moves on, even if the command then fails.
    if (list) at = NextPastePosition(list);
    IKpPresentation* ip = static_cast<IKpPresentation*>(presentation);
    KpCommandArguments arguments{.values = {text, at.x(), at.y()}};
    // The command reads the text and position from the argument values and leaves the new range in
    // arguments.result.
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(ip, QStringLiteral("Item_Paste"), arguments);
    if (FAILED(hr)) return hr;
    kp::ComPtr<IKpPrimitiveItemRange> made = kp::query<IKpPrimitiveItemRange>(arguments.result.get());
    ULONG count = 0;
    if (made) made->get_Count(&count);
    for (ULONG i = 0; i < count && pasted; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(made->GetItem(KpVariant(int32_t(i)), item.put())) && item) pasted->push_back(item);
    }
    // detach() passes the reference on to the caller and empties made, so the items have to be
    // collected before this.
    if (range && count) *range = made.detach();
    return count ? S_OK : S_FALSE;
}

namespace {
// Makes the item the only one in the current pen's selection.
void selectOnly(CKpPresentation* presentation, IKpPrimitiveItem* item) {
    IKpModules* modules = presentation ? presentation->modules() : nullptr;
    kp::ComPtr<IKpSelection> selection;
    // Pen -1 is the current pen. If any piece is missing, the selection stays as it is.
    if (!item || !modules || FAILED(modules->get_Selection(-1, selection.put())) || !selection) return;
    selection->ClearItems();
    selection->AddPrimitiveItem(VARIANT_TRUE, item, 1);
}

// Takes a cascade step when the list has one and falls back to the caller's point when it does
// not.
QPointF pastePosition(CKpPrimitiveItems* list, float x, float y) {
    return list && list->pasteRem() ? NextPastePosition(list) : QPointF(x, y);
}

// A picture from the clipboard, written where the document keeps its
// temporary files; empty when it cannot be written.
QString savePicture(CKpPresentation* presentation, const QImage& image) {
    const QString folder = presentation->dataFolder();
    // An empty folder would turn the path into "/Temp" at the root. mkpath also succeeds when the
    // folder exists already.
    if (folder.isEmpty() || !QDir().mkpath(folder + QStringLiteral("/Temp"))) return {};
    // The time in nanoseconds serves as the name, so pictures pasted one after another get files
    // of their own.
    const QString file =
        folder + QStringLiteral("/Temp/") + QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".bmp");
    return image.save(file, "BMP") ? file : QString();
}

bool pastePicture(CKpPresentation* presentation, CKpPrimitiveItems* list, const QString& file, QPointF at,
                  QSize size) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (FAILED(list->AddImageAccordName(file, float(at.x()), float(at.y()), float(size.width()),
                                        float(size.height()), -1, item.put())) ||
        !item)
        return false;
    // The selection is replaced for each picture, so after several files the last one remains
    // selected.
    selectOnly(presentation, item.get());
    return true;
}

QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
} // namespace

bool IsPastablePictureFile(const QString& file) {
    static const QStringList accepted = {QStringLiteral("jpg"),  QStringLiteral("bmp"), QStringLiteral("jpeg"),
                                         QStringLiteral("emf"),  QStringLiteral("wmf"), QStringLiteral("tif"),
                                         QStringLiteral("tiff"), QStringLiteral("png"), QStringLiteral("gif")};
    // The last suffix counts and its case does not: "scan.v2.PNG" gives "png". The content is left
    // for the image reader to judge.
    return accepted.contains(QFileInfo(file).suffix().toLower());
}

// The first kind found settles the paste: a picture that cannot be saved is not retried as files
// or text.
HRESULT PasteFromSystemClipboard(CKpPresentation* presentation, CKpPrimitiveItems* list, float x, float y) {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!presentation || !list || !data) return S_FALSE;
    // A picture.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        const QString file = image.isNull() ? QString() : savePicture(presentation, image);
        if (file.isEmpty()) {
            qCWarning(lcModules) << "the clipboard's picture could not be written to the document's folder";
            return S_FALSE;
        }
        // The position is taken after the file is written, so a failed save uses no cascade step.
        return pastePicture(presentation, list, file, pastePosition(list, x, y), image.size()) ? S_OK : S_FALSE;
    }
    // Copied files: the pictures among them, each at the next cascade place.
    // Files are looked at before text, because a file manager offers their
    // names as text too.
    const QStringList files = localFiles(data);
    if (!files.isEmpty()) {
        bool pasted = false;
        for (const QString& file : files) {
            if (!IsPastablePictureFile(file)) continue;
            QImageReader reader(file);
            const QSize size = reader.size();
            if (!size.isValid()) {
                qCWarning(lcModules) << "the copied picture" << file << "cannot be read";
                continue;
            }
            // The |= still calls pastePicture when an earlier file has succeeded, which || would
            // not do.
            pasted |= pastePicture(presentation, list, file, pastePosition(list, x, y), size);
        }
        return pasted ? S_OK : S_FALSE;
    }
    // A text becomes a text box as wide as its longest line.
    if (data->hasText()) {
        const QString text = data->text().trimmed();
        if (text.isEmpty()) return S_FALSE;
        if (text.size() > kMaxClipboardChars) {
            qCWarning(lcModules) << "clipboard text of" << text.size() << "characters refused";
            return S_FALSE;
        }
        const QPointF at = pastePosition(list, x, y);
        QFont font(QStringLiteral("Arial Unicode MS"));
        font.setPixelSize(20);
        // The huge rectangle leaves the width unbounded, so only the text's own line breaks divide
        // it.
        const QRectF box = QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text);
        float width = float(box.width());
        const QScreen* screen = QGuiApplication::primaryScreen();
        const float screenWidth = screen ? float(screen->geometry().width()) : 0.0f;
        // The box ends at the screen's right edge: at x 1800 on a 1920 wide screen a width of 400
        // becomes 120. Beyond the edge it is held at 1.
        if (screenWidth > 0 && float(at.x()) + width > screenWidth) width = std::max(1.0f, screenWidth - float(at.x()));
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(list->AddTextBoard(text, float(at.x()), float(at.y()), width, float(box.height()), -1, VARIANT_FALSE,
                                      item.put())) ||
            !item)
            return S_FALSE;
        selectOnly(presentation, item.get());
        return S_OK;
    }
    return S_FALSE;
}

HRESULT PasteIntoList(CKpPresentation* presentation, CKpPrimitiveItems* list, float x, float y,
                      IKpPrimitiveItemRange** range) {
    if (range) *range = nullptr;
    QString text;
    if (ReadRegisteredClipboardText(kItemRangeFormat, &text)) {
        std::vector<kp::ComPtr<IKpPrimitiveItem>> pasted;
        // Own-format data ends the paste here, even if it is refused, and does not fall through to
        // the ordinary clipboard. PasteItemRange finds its slide through the presentation; list
        // serves the ordinary clipboard below.
        PasteItemRange(presentation, text, x, y, &pasted, range);
        return S_OK;
    }
    PasteFromSystemClipboard(presentation, list, x, y);
    return S_OK;
}

} // namespace kp::input
