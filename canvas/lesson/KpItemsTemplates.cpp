/*
 * Wraps a range of slide items so that they can be hit, moved, scaled, copied and stored as one
 * item, and writes and reads that item as a kit file. The wrapper paints nothing itself; nearly
 * all its work is passed on to the children, fetched afresh from the range for each operation.
 * Writing builds an XML tree from the visible children, collects the files they use, adds a
 * thumbnail and packs everything from a staging folder. Loading unpacks a kit, checks and resolves
 * its file names, takes in the eraser strokes and then creates the children, which go into both
 * the range and the active slide. Copying and mirroring use the same text form, so they need an
 * active slide too.
 */
#include "canvas/lesson/KpItemsTemplates.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/items/KpItemRangeBasic.h"
#include "canvas/items/KpPixelEraserText.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpTemplateFiles.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <set>

Q_LOGGING_CATEGORY(lcItemsTemplates, "kp.canvas.itemstemplates")

using kp::ComPtr;

namespace {

// Thumbnails larger than this on either side are drawn smaller.
constexpr int kMaxThumbnailSide = 2048;

uint64_t netIdOfItem(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}

// The item must not be null, unlike in netIdOfItem. If the call sets nothing, the result is the
// zero rectangle.
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// An item without the properties interface counts as visible, because the flag starts as true and
// is changed only by get_Visible.
bool isVisible(IKpPrimitiveItem* item) {
    ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item);
    VARIANT_BOOL visible = VARIANT_TRUE;
    if (properties) properties->get_Visible(&visible);
    return visible != VARIANT_FALSE;
}

// Writes the file through a temporary name beside it.
bool copyAtomically(const QString& from, const QString& to) {
    // The target keeps its old content until commit renames the finished temporary file over it.
    // The result of write needs no check of its own, since QSaveFile remembers a write error and
    // commit then returns false.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(in.readAll());
    return out.commit();
}

} // namespace

CKpItemsTemplates::CKpItemsTemplates() { m_typeName = QStringLiteral("KpItemsTemplates"); }

// m_children is a raw pointer, so the reference taken in SetChildren has to be given back here by
// hand.
CKpItemsTemplates::~CKpItemsTemplates() {
    if (m_children) m_children->Release();
}

// The caller receives one reference and must release it. A null presentation is accepted and
// leaves the item without canvas window and painter, but such an item cannot read children,
// because ItemFromXmlElement needs the active slide.
HRESULT CKpItemsTemplates::Create(CKpPresentation* presentation, CKpItemsTemplates** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    ComPtr<CKpItemsTemplates> made = CKpItemsTemplates::create();
    if (!made) return E_OUTOFMEMORY;
    made->m_presentation = presentation;
    if (presentation) {
        LONG canvas = 0;
        presentation->get_CanvasWnd(&canvas);
        made->put_CanvasWnd(canvas);
        ComPtr<IKpCreatingPainter> painter;
        presentation->GetDefaultCreatingPainter(painter.put());
        if (painter) made->put_DefaultCreatingPainter(painter.get());
    }
    *item = made.detach();
    return S_OK;
}

// The new range is referenced before the old one is released, so it survives even if the old range
// held the last reference to it. Null drops the range, and passing the current range again leaves
// its count unchanged.
void CKpItemsTemplates::SetChildren(IKpPrimitiveItemRange* range) {
    if (range == m_children) return;
    if (range) range->AddRef();
    if (m_children) m_children->Release();
    m_children = range;
}

// Returns a referenced snapshot, so callers can loop over it while the range itself changes.
// Entries that cannot be fetched are left out, so the result may be shorter than get_Count says
// and positions in it need not match range indices.
std::vector<ComPtr<IKpPrimitiveItem>> CKpItemsTemplates::childItems() const {
    std::vector<ComPtr<IKpPrimitiveItem>> out;
    if (!m_children) return out;
    ULONG count = 0;
    m_children->get_Count(&count);
    out.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        KpVariant index = KpVariant(int32_t(i));
        index.changeTypeInPlace(VT_INT);
        ComPtr<IKpPrimitiveItem> child;
        if (SUCCEEDED(m_children->GetItem(index, child.put())) && child) out.push_back(child);
    }
    return out;
}

// --- the item ------------------------------------------------------------------------

QRectF CKpItemsTemplates::childrenBox() {
    // The first child's box is taken whatever its size, while later ones count only if both sides
    // exceed 1e-6. With 10,10 20x20 first and 50,10 0x30 second, the result stays 10,10 20x20; in
    // the opposite order it is 10,10 40x30. Without children it is the null rectangle.
    QRectF box;
    bool first = true;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        const QRectF r = boxOf(child.get());
        if (first) {
            box = r;
            first = false;
        } else if (r.width() > 1e-6 && r.height() > 1e-6) {
            box = box.united(r);
        }
    }
    return box;
}

HRESULT CKpItemsTemplates::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = childrenBox();
    return S_OK;
}

// Nothing is drawn here; renderThumbnail paints the children one by one instead of calling this.
HRESULT CKpItemsTemplates::PerformItemPaint(QPainter*, float, float, float, float) { return S_FALSE; }

// Copies by writing this item to text and reading that into a new one. What ItemToXmlElement
// leaves out, such as hidden children, is therefore missing from the copy, and reading also puts
// the new children on the active slide.
HRESULT CKpItemsTemplates::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    QString text;
    static_cast<IKpStorage*>(this)->ToString(saveBaseInformation | savePasteInformation, &text);
    CKpItemsTemplates* made = nullptr;
    // The copy reads its children into the source's lesson.
    if (FAILED(Create(m_presentation, &made)) || !made) return E_FAIL;
    // Create hands over one reference and hold takes a second; releasing the first makes hold the
    // sole owner until detach passes the item to the caller.
    ComPtr<CKpItemsTemplates> hold(made);
    made->Release();
    made->put_CanvasWnd(m_canvasWnd);
    if (m_defaultCreatingPainter) made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    // The temporary folder has to be in place before FromString, which reads the children.
    made->m_tempFolder = m_tempFolder;
    static_cast<IKpStorage*>(made)->FromString(text, loadBaseInformation);
    IKpTransform* transform = static_cast<IKpTransform*>(made);
    // Moves in this class are bracketed with transform type 2 and scaling with type 1; SetBounds
    // uses the same pair.
    transform->BeginTransform(TransformType(2), 0);
    transform->Translate(xOffset, yOffset, 0);
    transform->EndTransform(TransformType(2), 0);
    made->put_StateType(StateStatic);
    *copy = static_cast<IKpPrimitiveItem*>(hold.detach());
    return S_OK;
}

// Makes a copy through the text form, as Clone does, and flips the copy's children while the
// source stays untouched. A direction other than the four sides gives an unflipped copy.
HRESULT CKpItemsTemplates::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    QString text;
    static_cast<IKpStorage*>(this)->ToString(saveBaseInformation | savePasteInformation, &text);
    CKpItemsTemplates* made = nullptr;
    if (FAILED(Create(m_presentation, &made)) || !made) return E_FAIL;
    ComPtr<CKpItemsTemplates> hold(made);
    made->Release();
    made->m_tempFolder = m_tempFolder;
    static_cast<IKpStorage*>(made)->FromString(text, loadBaseInformation);
    if (direction == Left || direction == Right || direction == Top || direction == Bottom) {
        const bool horizontal = direction == Left || direction == Right;
        // All children are flipped about the same reference point, so their arrangement is
        // mirrored and not just each shape in its own place. Left and Right set the horizontal
        // flag, Top and Bottom clear it. Children without a transform interface stay as read.
        for (const ComPtr<IKpPrimitiveItem>& child : made->childItems())
            if (ComPtr<IKpTransform> t = kp::query<IKpTransform>(child.get()))
                t->Flip(horizontal ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE, xRef, yRef, 0);
    }
    *copy = static_cast<IKpPrimitiveItem*>(hold.detach());
    return S_OK;
}

// The wrapper has no area of its own: a point in a gap between children is a miss. A miss is still
// S_OK, so callers must look at the result value.
HRESULT CKpItemsTemplates::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(child.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (pick && SUCCEEDED(pick->HitTest(x, y, &hit)) && hit) {
            *result = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

// Works like HitTest, with the first child that reports a pick ending the search. The output is
// cleared before the region is checked, so it is defined even when a null region is refused.
HRESULT CKpItemsTemplates::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(child.get());
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (pick && SUCCEEDED(pick->PickByRegion(region, &hit)) && hit) {
            *picked = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

HRESULT CKpItemsTemplates::GetStorageState(VARIANT_BOOL* value) {
    if (value) *value = VARIANT_FALSE;
    return S_OK;
}

// --- storage ----------------------------------------------------------------------------

HRESULT CKpItemsTemplates::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& parent,
                                            SaveFileOption option) {
    // Without base information nothing is written and the call still succeeds.
    if (!(option & saveBaseInformation)) return S_OK;
    kp::xml::Element slides = document.createElement("Slides");
    kp::xml::Element slide = document.createElement("Slide");
    if (slides.isNull() || slide.isNull()) return S_FALSE;
    // The current screen size is stored with the items and also kept in the members that
    // ItemFromXmlElement fills again from these attributes.
    const QSize screen = CKpSlide::ScreenSize();
    m_screenWidth = screen.width();
    m_screenHeight = screen.height();
    KpHelperXml::SetAttrInt(slide, "CXscreen", m_screenWidth, 0);
    KpHelperXml::SetAttrInt(slide, "CYscreen", m_screenHeight, 0);
    kp::xml::Element items = document.createElement("Items");
    if (items.isNull()) return S_FALSE;
    kp::xml::Element sons = document.createElement("GroupSonItems");
    if (sons.isNull()) return E_FAIL;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        QString type;
        child->get_Type(&type);
        ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(child.get());
        // Hidden children are not part of the template, nor are those without storage or a type
        // name. The type name becomes the element's tag, and ItemFromXmlElement creates the item
        // from that tag, so the two must stay in step.
        if (!properties || !isVisible(child.get())) continue;
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child.get());
        if (!storage || type.isEmpty()) continue;
        kp::xml::Element element = document.createElement(type);
        if (element.isNull()) continue;
        storage->ToXmlElement(document, element, option);
        // The template's copy is unlocked; the teacher's items stay as they are.
        element.removeAttribute(QStringLiteral("LockIn"));
        sons.appendChild(element);
    }
    items.appendChild(sons);
    slide.appendChild(items);
    slides.appendChild(slide);
    // The tree is attached to the parent only once it is complete, so an early return above leaves
    // the parent unchanged.
    parent.appendChild(slides);
    return S_OK;
}

// Needs an active slide, because the children are inserted there, and fails before creating
// anything if there is none. A child that is unknown or unreadable is logged and skipped without
// failing the whole read.
HRESULT CKpItemsTemplates::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& parent,
                                              LoadFileOption option) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* list = active ? active->itemList() : nullptr;
    if (!list) return E_FAIL;
    const kp::xml::Element slide = parent.firstChildElement("Slides").firstChildElement("Slide");
    KpHelperXml::GetAttrInt(slide, "CXscreen", m_screenWidth, 0);
    KpHelperXml::GetAttrInt(slide, "CYscreen", m_screenHeight, 0);
    const kp::xml::Element sons = slide.firstChildElement("Items").firstChildElement("GroupSonItems");
    if (sons.isNull()) return E_FAIL;
    // An existing range is kept and added to, so a second read appends children and does not
    // replace the earlier ones.
    if (!m_children) {
        ComPtr<IKpPrimitiveItemRange> range;
        if (FAILED(static_cast<IKpPresentation*>(m_presentation)->GetCommandItemRange(range.put())) || !range)
            return E_FAIL;
        SetChildren(range.get());
    }
    for (kp::xml::Element e = sons.firstChildElement(); e; e = e.nextSiblingElement()) {
        ComPtr<IKpPrimitiveItem> child;
        m_presentation->CreateItemByName(e.tagName(), child.put());
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child.get());
        if (!child || !storage) {
            qCInfo(lcItemsTemplates).noquote() << "template item of unknown type" << e.tagName() << "skipped";
            continue;
        }
        if (FAILED(storage->FromXmlElement(document, e, option))) {
            qCWarning(lcItemsTemplates).noquote() << "template item" << e.tagName() << "could not be read; skipped";
            child->Clearup();
            continue;
        }
        m_children->AddPrimitiveItem(VARIANT_TRUE, child.get());
        QString type;
        child->get_Type(&type);
        // The cast from the untyped object pointer is valid only because the type name has been
        // checked first. The group itself is already in the range when its sons' NetIDs are
        // renewed, but not yet in the slide's list.
        if (type == QLatin1String("KpGroupItem")) {
            void* object = nullptr;
            child->GetCOMObj(&object);
            if (object) static_cast<CKpGroupItem*>(object)->RenewChildNetIDs();
        }
        // Reading changes the lesson and not only this object: the child is now held by the range
        // and by the active slide's list.
        list->InsertItemAt(child.get(), -1, CKpPrimitiveItems::List::All);
    }
    return S_OK;
}

// --- pixel erasers ----------------------------------------------------------------------

QString CKpItemsTemplates::pixelDeleteText() {
    // Gives the text for the "PixelDeleteItems" attribute, or an empty one without a presentation
    // or eraser lists. Only children that support pixel deletion are passed on.
    if (!m_presentation) return {};
    KpEraserLists* lists = nullptr;
    if (FAILED(m_presentation->GetEraserLists(&lists)) || !lists) return {};
    std::vector<ComPtr<IKpPixelDelete>> erasable;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems())
        if (ComPtr<IKpPixelDelete> p = kp::query<IKpPixelDelete>(child.get())) erasable.push_back(p);
    // The applied strokes come first, then the known ones. readPixelDeleteText puts each stroke in
    // both lists, so the joined list can hold the same stroke twice.
    std::vector<ComPtr<IUnknown>> erasers = lists->applied;
    erasers.insert(erasers.end(), lists->known.begin(), lists->known.end());
    return kp::canvas::PixelEraserText(erasers, erasable, true);
}

// Adds the strokes stored in a kit to the presentation's eraser lists. Empty text, a missing
// presentation or options without base information make it do nothing.
void CKpItemsTemplates::readPixelDeleteText(const QString& text, LoadFileOption options) {
    if (!(options & loadBaseInformation) || !m_presentation || text.isEmpty()) return;
    KpEraserLists* lists = nullptr;
    if (FAILED(m_presentation->GetEraserLists(&lists)) || !lists) return;
    // Collects the NetIDs of the strokes present before the read, from both lists. An entry that
    // is not a primitive item contributes 0, the value netIdOfItem gives for null.
    std::set<uint64_t> known;
    for (const ComPtr<IUnknown>& e : lists->applied) known.insert(netIdOfItem(kp::query<IKpPrimitiveItem>(e.get()).get()));
    for (const ComPtr<IUnknown>& e : lists->known) known.insert(netIdOfItem(kp::query<IKpPrimitiveItem>(e.get()).get()));
    for (const ComPtr<IUnknown>& stroke : kp::canvas::ReadPixelEraserText(m_presentation, text, options, known)) {
        lists->applied.push_back(stroke);
        lists->known.push_back(stroke);
    }
}

// --- writing and reading kit files --------------------------------------------------------

bool CKpItemsTemplates::renderThumbnail(const QString& pngPath) {
    // Paints the visible children on a transparent picture and saves it as PNG. It returns false
    // if nothing is visible or the common box is under one unit on either side.
    std::vector<ComPtr<IKpPrimitiveItem>> visible;
    QRectF box;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        if (!isVisible(child.get())) continue;
        const QRectF r = boxOf(child.get());
        box = visible.empty() ? r : box.united(r);
        visible.push_back(child);
    }
    // The comparisons are negated so that a NaN extent is refused as well; a plain "less than 1"
    // would let it through.
    if (visible.empty() || !(box.width() >= 1) || !(box.height() >= 1)) return false;
    // Only shrinks, never enlarges: a 4096x1024 box gets scale 0.5 and a 2048x512 picture, while a
    // 300x200 box keeps scale 1.
    const double scale = std::min(1.0, double(kMaxThumbnailSide) / std::max(box.width(), box.height()));
    QImage picture(std::max(1, int(std::ceil(box.width() * scale))), std::max(1, int(std::ceil(box.height() * scale))),
                   QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is saved, so painting is finished by
        // then.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling is set first, so a point is shifted to the box's corner and then scaled. With
        // left edge 100 and scale 0.5, x = 300 lands at (300 - 100) * 0.5 = 100. Swapping the
        // calls would scale the shift wrongly.
        painter.scale(scale, scale);
        painter.translate(-box.left(), -box.top());
        for (const ComPtr<IKpPrimitiveItem>& item : visible) {
            // Each child is painted in the static state and then given back the state it had, so
            // making a thumbnail does not alter the items on the slide.
            StateType state = StateStatic;
            item->get_StateType(&state);
            item->put_StateType(StateStatic);
            item->PerformItemPaint(&painter, float(box.x()), float(box.y()), float(box.width()), float(box.height()));
            item->put_StateType(state);
        }
    }
    return picture.save(pngPath, "PNG");
}

// The steps depend on their order: the tree must be complete before references in it are renamed,
// and renamed before it is saved. A missing thumbnail does not stop the kit from being written,
// but a failed XML or archive does.
bool CKpItemsTemplates::WriteTemplateFile(const QString& kitPath) {
    const QString base = KpHelperPath::GetFileName(kitPath, false);
    if (base.isEmpty() || kitPath.size() < 4) return false;
    // The XML and the thumbnail are made in a private folder under the
    // entry names they take, so nothing beside the kit is overwritten.
    const QString staging = kp::templates::MakeExtractionFolder(m_tempFolder);
    if (staging.isEmpty()) return false;
    // Removes the staging folder on each return below, successful or not.
    struct Cleanup {
        QString folder;
        ~Cleanup() { kp::templates::RemoveExtractionFolder(folder); }
    } cleanup{staging};
    const QString xmlPath = staging + base + QStringLiteral(".xml");
    const QString pngPath = staging + base + QStringLiteral(".png");

    kp::xml::Document document;
    document.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    kp::xml::Element workSpace = document.setDocumentElement(document.createElement("WorkSpace"));
    kp::xml::Element dataManager = document.createElement("DataManager");
    // LoadTemplateFile derives its load options from the version found on this element.
    dataManager.setAttributeInt32(QStringLiteral("Tev-Version"), 5);
    if (m_presentation) dataManager.setAttribute(QStringLiteral("PixelDeleteItems"), pixelDeleteText());
    static_cast<IKpStorage*>(this)->ToXmlElement(document, dataManager, saveBaseInformation);
    workSpace.appendChild(dataManager);

    // The files the items use, each once; names that clash with another
    // file's (or the XML's and thumbnail's) are stored under a name of their own.
    int32_t count = 0;
    // Called for its side effect: the count is not used, but counting refills m_attachedFiles,
    // which is read next.
    static_cast<IKpAttachFileInfo*>(this)->GetAttachFileCount(&count);
    QStringList attached;
    for (const QString& file : m_attachedFiles)
        if (!file.isEmpty() && QFileInfo(file).isFile() && !attached.contains(file)) attached << file;
    // The clash search gets a sorted copy, so its input does not depend on the order of the
    // children; the archive keeps the children's order.
    QStringList sorted = attached;
    std::sort(sorted.begin(), sorted.end());
    std::map<QString, QString> entryNames;
    // The chosen name goes into both the entry map and the XML references, because a difference
    // between them would leave an item pointing at a file the kit does not hold. For a kit with
    // base name "shapes", an attached "shapes.png" would otherwise meet the thumbnail's entry.
    for (const QString& clash :
         kp::storage::ClashingPaths(sorted, {base + QStringLiteral(".xml"), base + QStringLiteral(".png")})) {
        const QString name = kp::storage::ClashName(clash);
        entryNames[clash] = name;
        kp::storage::RenameAttachmentReferences(dataManager, clash, name);
    }
    if (const kp::xml::Result saved = document.saveFile(xmlPath); !saved) {
        qCWarning(lcItemsTemplates).noquote() << "item template XML not written:" << saved.message;
        return false;
    }
    QStringList files{xmlPath};
    files += attached;
    const bool thumbnail = m_presentation && m_presentation->slides() && renderThumbnail(pngPath);
    if (thumbnail) files << pngPath;
    KpHelperArchiveFiles archive;
    if (!archive.UpdateArchive(files, kitPath, entryNames)) {
        qCWarning(lcItemsTemplates).noquote() << "item template" << kitPath << "not written:" << archive.lastError();
        return false;
    }
    // The picture beside the kit is refreshed only after the archive has been written, and a
    // failure here is just logged, since the kit itself is complete.
    if (thumbnail && !copyAtomically(pngPath, kp::templates::SiblingPath(kitPath, "png")))
        qCWarning(lcItemsTemplates).noquote() << "no thumbnail beside" << kitPath;
    return true;
}

// Fills this item from a kit and inserts its children into the active slide. The path is
// remembered even if the load then fails.
bool CKpItemsTemplates::LoadTemplateFile(const QString& kitPath) {
    if (kitPath.isEmpty()) return false;
    m_templatePath = kitPath;
    const QString folder = kp::templates::MakeExtractionFolder(m_tempFolder);
    if (folder.isEmpty()) return false;
    // Once the folder exists, failures leave through this helper, which logs the reason and
    // removes the folder.
    auto refuse = [&](const QString& why) {
        qCWarning(lcItemsTemplates).noquote() << "item template" << kitPath << "refused:" << why;
        kp::templates::RemoveExtractionFolder(folder);
        return false;
    };
    if (!kp::templates::ExtractTemplate(kitPath, folder)) return refuse(QStringLiteral("it cannot be unpacked"));
    // Entries are sorted by name and the first one is used, so the choice is stable if a kit holds
    // several XML files.
    const QStringList xmlFiles = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (xmlFiles.isEmpty()) return refuse(QStringLiteral("it holds no XML file"));
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromFile(folder + xmlFiles.first(), &result);
    if (!result) return refuse(result.message);
    const kp::xml::Element root = document.documentElement();
    // This check has to come before ResolveAttachmentPaths, which combines the names with the
    // extraction folder; a name that leads out of the folder must not become a path.
    if (!kp::templates::AttachmentNamesArePlain(root)) return refuse(QStringLiteral("a file name leaves the template"));
    kp::storage::ResolveAttachmentPaths(root, folder);
    const kp::xml::Element dataManager = root.firstChildElement("DataManager");
    if (dataManager.isNull()) return refuse(QStringLiteral("no \"DataManager\" element"));
    m_loadOptions = kp::templates::LoadOptionsOfVersion(kp::templates::TemplateVersionOf(dataManager));
    // The strokes are taken in before the items, so they are already in the eraser lists when the
    // children are read.
    readPixelDeleteText(dataManager.attributeOr(QStringLiteral("PixelDeleteItems"), QString()), m_loadOptions);
    if (FAILED(static_cast<IKpStorage*>(this)->FromXmlElement(document, dataManager, m_loadOptions)))
        return refuse(QStringLiteral("no \"Slides\" > \"Slide\" > \"Items\" > \"GroupSonItems\""));
    // On success the folder stays on disk, because the attachment references have been resolved to
    // files inside it.
    m_extractionFolder = folder;
    return true;
}

// --- transforms ----------------------------------------------------------------------------

namespace {
// Calls f for each child that can be transformed and silently passes over the others.
template <class F>
void eachTransform(const std::vector<ComPtr<IKpPrimitiveItem>>& kids, F&& f) {
    for (const ComPtr<IKpPrimitiveItem>& child : kids)
        if (ComPtr<IKpTransform> t = kp::query<IKpTransform>(child.get())) f(t.get());
}
} // namespace

// The children are looked up anew in each call, so the range should not change between
// BeginTransform and EndTransform; a child added in between would get an end without a beginning.
// Results of the children are not reported.
HRESULT CKpItemsTemplates::BeginTransform(TransformType kind, LONG reserved) {
    eachTransform(childItems(), [&](IKpTransform* t) { t->BeginTransform(kind, reserved); });
    return S_OK;
}
HRESULT CKpItemsTemplates::EndTransform(TransformType kind, LONG reserved) {
    eachTransform(childItems(), [&](IKpTransform* t) { t->EndTransform(kind, reserved); });
    return S_OK;
}
// Opens no transform itself; callers such as SetBounds put BeginTransform and EndTransform around
// it.
HRESULT CKpItemsTemplates::Translate(float dx, float dy, int32_t update) {
    eachTransform(childItems(), [&](IKpTransform* t) { t->Translate(dx, dy, update); });
    return S_OK;
}
HRESULT CKpItemsTemplates::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    eachTransform(childItems(), [&](IKpTransform* t) { t->Scale(cx, cy, sx, sy, update); });
    return S_OK;
}

// --- attached files ------------------------------------------------------------------------

int32_t CKpItemsTemplates::AttachFileCount() {
    // Rebuilds the list from scratch, so AttachFile gives answers that are only as fresh as the
    // last count.
    m_attachedFiles.clear();
    int32_t total = 0;
    for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
        ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(child.get());
        int32_t count = 0;
        if (!info || FAILED(info->GetAttachFileCount(&count)) || count <= 0) continue;
        total += count;
        for (int32_t i = 0; i < count; ++i) {
            QString file;
            // A path that cannot be fetched is still added, as an empty string, so the list length
            // equals the returned total. WriteTemplateFile drops the empty ones.
            info->GetAttachFile(i, &file);
            m_attachedFiles << file;
        }
    }
    return total;
}

// An index out of range leaves the path untouched and still returns S_OK, so callers should start
// with an empty string.
HRESULT CKpItemsTemplates::AttachFile(int32_t index, QString* path) {
    if (index >= 0 && index < m_attachedFiles.size()) *path = m_attachedFiles[index];
    return S_OK;
}

// --- operations and short cut ------------------------------------------------------------

void CKpItemsTemplates::invalidate(const QRectF& area) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* active = slides ? slides->activeSlide() : nullptr;
    if (!active) return;
    m_presentation->InvalidateSlideRect(static_cast<IKpSlide*>(active), float(area.x()), float(area.y()),
                                        float(area.width()), float(area.height()), VARIANT_TRUE);
}

// Fits the children into the rectangle in two steps: move the common box to the target corner,
// then scale about that corner. A box 10,10 100x50 sent to 50,20 200x100 moves by 40,10 and is
// then scaled by 2 both ways. With a width or height of zero or less, only the move is done.
HRESULT CKpItemsTemplates::SetBounds(float x, float y, float width, float height) {
    const QRectF target(x, y, width, height);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return E_INVALIDARG;
    const QRectF box0 = childrenBox();
    // Children without an extent cannot be scaled into the rectangle: the
    // factors would be infinite and the matrices NaN.
    if (!(box0.width() > 1e-6) || !(box0.height() > 1e-6)) return S_FALSE;
    KpHelperGeometry::RectCorners(target, m_boundPoints);
    IKpTransform* transform = static_cast<IKpTransform*>(this);
    transform->BeginTransform(TransformType(2), 0);
    Translate(float(x - box0.left()), float(y - box0.top()), 1);
    transform->EndTransform(TransformType(2), 0);
    // The box is measured again after the move, so the factors and the fixed corner come from
    // where the children really are.
    const QRectF box1 = childrenBox();
    KpHelperGeometry::RectCorners(box1, m_boundPoints);
    if (width > 0 && height > 0 && box1.width() > 1e-6 && box1.height() > 1e-6) {
        const float sx = float(width / box1.width()), sy = float(height / box1.height());
        transform->BeginTransform(TransformType(1), 0);
        for (const ComPtr<IKpPrimitiveItem>& child : childItems()) {
            ComPtr<IKpTransform> t = kp::query<IKpTransform>(child.get());
            if (!t) {
                // The transform is closed before leaving, so children that were begun are not left
                // in an open one. The move has already been made at this point, so S_FALSE does
                // not mean unchanged.
                transform->EndTransform(TransformType(1), 0);
                return S_FALSE;
            }
            t->Scale(float(box1.left()), float(box1.top()), sx, sy, 1);
        }
        transform->EndTransform(TransformType(1), 0);
    }
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides || !slides->activeSlide()) return S_FALSE;
    // Covers both the old place and the new one, so no trace of the items stays behind where they
    // were.
    invalidate(box0.united(target));
    return S_OK;
}

// Any non-zero value is turned into VARIANT_TRUE first, so 1 and -1 compare as equal. S_FALSE
// means either that the mark was already so or that there is no active slide to repaint; in the
// second case the new mark is kept.
HRESULT CKpItemsTemplates::SetFrame(VARIANT_BOOL shown) {
    shown = shown ? VARIANT_TRUE : VARIANT_FALSE;
    if (shown == m_marked) return S_FALSE;
    m_marked = shown;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides || !slides->activeSlide()) return S_FALSE;
    invalidate(childrenBox().adjusted(-2, -2, 2, 2));
    return S_OK;
}
