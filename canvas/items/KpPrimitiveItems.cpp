#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperPath.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpActionSettings.h"

#include "canvas/commands/KpCommandItemCreate.h"
#include "interfaces/IKpCreator.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/items/KpGroupItem.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpStorage.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <algorithm>


Q_LOGGING_CATEGORY(lcItems, "kp.canvas.items")

namespace {
CKpGroupItem* asGroup(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    if (type != QLatin1String("KpGroupItem")) return nullptr;
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpGroupItem*>(object);
}
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}
} // namespace

CKpPrimitiveItems::CKpPrimitiveItems() : m_pPasteRem(new CKpItemsPasteRem) {}

CKpPrimitiveItems::~CKpPrimitiveItems() {
    Clearup(VARIANT_TRUE);
    delete m_pPasteRem;
}

HRESULT CKpPrimitiveItems::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CKpPrimitiveItems::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpPrimitiveItems::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpPrimitiveItems::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CKpPrimitiveItems::get_Count(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(GetItemCount(List::Shown));
    return S_OK;
}
HRESULT CKpPrimitiveItems::get_ItemsCount(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(GetItemCount(List::All));
    return S_OK;
}
HRESULT CKpPrimitiveItems::Range(const KpVariant&, IKpPrimitiveItemRange**) { return S_OK; }
HRESULT CKpPrimitiveItems::Paste(VARIANT_BOOL, float, float, IKpPrimitiveItemRange** range) {
    if (range) *range = nullptr;
    return E_NOTIMPL;
}

HRESULT CKpPrimitiveItems::itemAt(const std::vector<IKpPrimitiveItem*>& list, const KpVariant& para,
                                  IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    if (para.vt() != VT_I4 && para.vt() != VT_INT) return S_OK;
    const auto index = para.toInt32();
    QMutexLocker lock(&m_lock);
    if (!index || *index < 0 || size_t(*index) >= list.size()) return E_FAIL;
    return list[size_t(*index)]->QueryInterface(kp::iidOf<IKpPrimitiveItem>(), reinterpret_cast<void**>(item));
}
HRESULT CKpPrimitiveItems::Item(const KpVariant& para, IKpPrimitiveItem** item) { return itemAt(m_items, para, item); }
HRESULT CKpPrimitiveItems::ItemFromAll(const KpVariant& para, IKpPrimitiveItem** item) {
    return itemAt(m_allItems, para, item);
}

HRESULT CKpPrimitiveItems::Clearup(VARIANT_BOOL release) {
    std::vector<IKpPrimitiveItem*> all;
    all.swap(m_allItems);
    m_items.clear();
    if (release) {
        for (IKpPrimitiveItem* item : all)
            item->Clearup();
        for (IKpPrimitiveItem* item : all)
            item->Release();
    }
    return S_OK;
}

HRESULT CKpPrimitiveItems::AddPrimitiveItem(LONG, IKpPrimitiveItem* item, LONG invalidate) {
    if (!item) return E_POINTER;
    if (!m_pPresentation) return E_FAIL;
    // The list does not add the item itself: the item-create command puts it
    // on the active slide and keeps the addition for undo and for peers.
    CKpCommandItemCreate* raw = nullptr;
    HRESULT hr = CKpCommandItemCreate::Create(static_cast<IKpPresentation*>(m_pPresentation), &raw);
    if (FAILED(hr) || !raw) return FAILED(hr) ? hr : E_FAIL;
    kp::ComPtr<CKpCommandItemCreate> command = kp::ComPtr<CKpCommandItemCreate>::adopt(raw);
    command->SetItem(item, invalidate);
    if (kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item)) {
        uint64_t start = 0;
        if (SUCCEEDED(creator->GetStartTime(&start)) && start) command->put_StartTime(start);
    }
    hr = static_cast<IKpPresentation*>(m_pPresentation)->AddCommand(static_cast<IKpCommand*>(command.get()));
    return FAILED(hr) ? hr : S_OK;
}

// The ready-made figure, picture, media, text and chart items come from
// their own item servers; without a builder for their type names there is
// nothing to make.
HRESULT CKpPrimitiveItems::AddSegment(float, float, float, float, LONG, SegmentType type, IKpRenderProperty*,
                                      IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    if (type != SEGMENT_WITHOUT_ARROW && type != SEGMENT_SINGLE_ARROW && type != SEGMENT_DUAL_ARROW) return S_OK;
    return E_FAIL;
}
#define KP_NO_SERVER(...)                                                                                              \
    {                                                                                                                  \
        if (item) *item = nullptr;                                                                                     \
        return E_FAIL;                                                                                                 \
    }
HRESULT CKpPrimitiveItems::AddArc(float, float, float, float, float, float, LONG, ArcType, IKpRenderProperty*,
                                  IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddEllipse(float, float, float, float, float, LONG, IKpRenderProperty*,
                                      IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddCircle(float, float, float, LONG, IKpRenderProperty*, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddRectangle(float, float, float, float, LONG, IKpRenderProperty*, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddTriangle(float, float, float, float, float, float, LONG, IKpRenderProperty*,
                                       IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddRombus(float, float, float, float, float, float, float, float, LONG, IKpRenderProperty*,
                                     IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddCorner(float, float, float, float, float, float, LONG, IKpRenderProperty*,
                                     IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddRegularPolygon(float, float, float, float, int32_t, LONG, IKpRenderProperty*,
                                             IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddImageAccordName(const QString&, float, float, float, float, LONG,
                                              IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddImageAccordGdiplusImage(QImage*, float, float, float, float, LONG,
                                                      IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddVideo(const QString&, float, float, float, float, LONG, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddAudio(const QString&, float, float, float, float, LONG, LONG, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddFlash(const QString&, float, float, float, float, LONG, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddTextBoard(const QString&, float, float, float, float, LONG, VARIANT_BOOL,
                                        IKpPrimitiveItem** item) KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddGraph(const QString&, float, float, float, float, LONG, IKpPrimitiveItem** item)
    KP_NO_SERVER()
HRESULT CKpPrimitiveItems::AddPolyline(float, float, const QString& points, LONG, IKpRenderProperty*,
                                       IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    (void)points;
    return E_FAIL;
}
#undef KP_NO_SERVER
HRESULT CKpPrimitiveItems::AddPolygon(float, float, const QString&, LONG, IKpRenderProperty*, IKpPrimitiveItem**) {
    return S_OK;
}

HRESULT CKpPrimitiveItems::AddSpecialItem(const QString& type, float, float, float, float, const QString&,
                                          const QString&, IKpRenderProperty*, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    if (!m_pPresentation) return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> made;
    m_pPresentation->CreateItemByName(type, made.put());
    if (!made) return E_FAIL;
    if (type.startsWith(QLatin1String("KpMath2DIWB"))) return E_FAIL; // their parameter interfaces are not here
    if (item) made.copyTo(item);
    AddPrimitiveItem(-1, made.get(), 1);
    return S_OK;
}

HRESULT CKpPrimitiveItems::ShowVectorItemsErase(int32_t position) {
    QMutexLocker lock(&m_lock);
    if (position < 0 || size_t(position) >= m_items.size()) return E_FAIL;
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT CKpPrimitiveItems::ShowVectorItemsInsert(IKpPrimitiveItem* item, int32_t position) {
    if (!item) return E_POINTER;
    QMutexLocker lock(&m_lock);
    if (position < 0 || size_t(position) >= m_items.size()) m_items.push_back(item);
    else m_items.insert(m_items.begin() + position, item);
    return S_OK;
}

IKpPrimitiveItem* CKpPrimitiveItems::FindItemByNetID(List list, uint64_t netId, int* index) {
    QMutexLocker lock(&m_lock);
    const auto& v = listOf(list);
    for (size_t i = 0; i < v.size(); ++i) {
        if (netIdOf(v[i]) == netId) {
            if (index) *index = int(i);
            return v[i];
        }
    }
    if (index) *index = -1;
    return nullptr;
}

QRectF CKpPrimitiveItems::GetItemsBoundingBox(const QList<uint64_t>& netIds) {
    QRectF box;
    bool first = true;
    for (uint64_t id : netIds) {
        IKpPrimitiveItem* item = FindItemByNetID(List::All, id);
        if (!item) continue;
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        const QRectF r(x, y, w, h);
        box = first ? r : box.united(r);
        first = false;
    }
    return box;
}

void CKpPrimitiveItems::RemoveItemAt(List list, int index) {
    QMutexLocker lock(&m_lock);
    auto& v = listOf(list);
    if (index < 0 || size_t(index) >= v.size()) return;
    v.erase(v.begin() + index);
}

void CKpPrimitiveItems::InsertItemAt(IKpPrimitiveItem* item, int index, List list) {
    if (!item) return;
    QMutexLocker lock(&m_lock);
    auto& v = listOf(list);
    if (std::find(v.begin(), v.end(), item) != v.end()) return; // at most once in each list
    if (list == List::All) item->AddRef();
    if (index < 0 || size_t(index) >= v.size()) v.push_back(item);
    else v.insert(v.begin() + index, item);
}

int CKpPrimitiveItems::GetItemCount(List list) {
    QMutexLocker lock(&m_lock);
    return int(listOf(list).size());
}

CKpPrimitiveItems::ItemVector CKpPrimitiveItems::items(List list) {
    QMutexLocker lock(&m_lock);
    return listOf(list);
}

void CKpPrimitiveItems::PaintItemList(const ItemVector& items, QPainter* painter, const QRectF& rect) {
    for (IKpPrimitiveItem* item : items) {
        kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(item);
        VARIANT_BOOL visible = VARIANT_TRUE;
        if (props) props->get_Visible(&visible);
        if (!visible) continue;
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        if (!QRectF(x, y, w, h).intersects(rect) && !rect.contains(QPointF(x, y))) continue;
        item->PerformItemPaint(painter, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()));
    }
}

void CKpPrimitiveItems::PaintItems(QPainter* painter, const QRectF& rect) {
    QMutexLocker lock(&m_lock);
    PaintItemList(m_items, painter, rect);
}

HRESULT CKpPrimitiveItems::WriteXml(const kp::xml::Document& document, const kp::xml::Element& slideElement,
                                    SaveFileOption flags, const QTransform& slideMatrix, int documentVersion) {
    if (!(flags & saveBaseInformation)) return S_OK;
    kp::xml::Element itemsElement = document.createElement(QStringLiteral("Items"));
    m_groupNetIDs.clear();
    const QTransform inverse = slideMatrix.inverted();
    auto writeOne = [&](IKpPrimitiveItem* item, const kp::xml::Element& parent, bool withMatrix) {
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item);
        if (!storage) return;
        VARIANT_BOOL save = VARIANT_TRUE;
        storage->GetStorageState(&save);
        if (!save) return;
        QString type;
        item->get_Type(&type);
        kp::xml::Element e = document.createElement(type);
        if (e.isNull()) return;
        storage->ToXmlElement(document, e, flags);
        if (withMatrix) {
            QString text;
            QTransform m;
            if (SUCCEEDED(item->GetItemProperty(QStringLiteral("Matrix"), &text)))
                KpHelperString::ParseMatrix(text, m);
            KpHelperXml::SetAttrMatrix(e, QStringLiteral("OnlyItemTransformMatrix"), m * inverse);
        }
        parent.appendChild(e);
    };
    for (IKpPrimitiveItem* item : items(List::Shown)) {
        if (documentVersion < 3)
            if (CKpGroupItem* g = asGroup(item)) g->CollectChildNetIDs(m_groupNetIDs);
        kp::ComPtr<IKpPrimitiveItem> parent;
        item->get_Parent(parent.put());
        if (parent) continue;
        writeOne(item, itemsElement, true);
    }
    slideElement.appendChild(itemsElement);
    if (!(flags & saveDPBInformation) && m_groupNetIDs.isEmpty()) return S_OK;
    std::vector<IKpPrimitiveItem*> hidden;
    for (IKpPrimitiveItem* item : items(List::All)) {
        kp::ComPtr<IKpPrimitiveItem> parent;
        item->get_Parent(parent.put());
        if (parent) continue;
        if (!FindItemByNetID(List::Shown, netIdOf(item))) hidden.push_back(item);
    }
    if (hidden.empty()) return S_OK;
    kp::xml::Element deleted = document.createElement(QStringLiteral("DeleteItems"));
    for (IKpPrimitiveItem* item : hidden)
        if ((flags & saveDPBInformation) || m_groupNetIDs.contains(netIdOf(item))) writeOne(item, deleted, false);
    slideElement.appendChild(deleted);
    return S_OK;
}

kp::ComPtr<IKpPrimitiveItem> CKpPrimitiveItems::readItem(const kp::xml::Document& document,
                                                         const kp::xml::Element& element, LoadFileOption flags) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (!m_pPresentation) return item;
    m_pPresentation->CreateItemByName(element.tagName(), item.put());
    if (!item) {
        qCWarning(lcItems) << "item of unknown type" << element.tagName() << "skipped";
        return item;
    }
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
    if (!storage || FAILED(storage->FromXmlElement(document, element, flags))) {
        qCWarning(lcItems) << "item" << element.tagName() << "could not be read";
        return {};
    }
    return item;
}

void CKpPrimitiveItems::bindGroups() {
    const auto all = items(List::All);
    for (IKpPrimitiveItem* item : all)
        if (CKpGroupItem* g = asGroup(item)) g->BindChildrenByNetID(all);
}

HRESULT CKpPrimitiveItems::ReadXml(const kp::xml::Document& document, const kp::xml::Element& slideElement,
                                   LoadFileOption flags, int documentVersion) {
    if (!(flags & loadBaseInformation)) return S_OK;
    const kp::xml::Element itemsElement = slideElement.firstChildElement(QStringLiteral("Items"));
    if (itemsElement.isNull()) return S_OK;
    m_groupNetIDs.clear();
    for (kp::xml::Element e = itemsElement.firstChildElement(); e; e = e.nextSiblingElement()) {
        kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags);
        if (!item) continue;
        if (CKpGroupItem* g = asGroup(item.get())) m_groupNetIDs.append(g->childNetIDs());
        InsertItemAt(item.get(), -1, List::All);
        InsertItemAt(item.get(), -1, List::Shown);
    }
    const kp::xml::Element deleted = slideElement.firstChildElement(QStringLiteral("DeleteItems"));
    if (!(flags & loadDPBInformation)) {
        if (!m_groupNetIDs.isEmpty() && deleted) {
            for (kp::xml::Element e = deleted.firstChildElement(QStringLiteral("KpGroupItem")); e;
                 e = e.nextSiblingElement(QStringLiteral("KpGroupItem"))) {
                QList<uint64_t> ids;
                KpHelperXml::GetAttrInt64List(e, QStringLiteral("GroupNetIDs"), ids);
                m_groupNetIDs.append(ids);
            }
            for (kp::xml::Element e = deleted.firstChildElement(); e; e = e.nextSiblingElement()) {
                uint64_t id = 0;
                KpHelperXml::GetAttrInt64(e, QStringLiteral("NetID"), id);
                if (!m_groupNetIDs.contains(id) || FindItemByNetID(List::All, id)) continue;
                kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags);
                if (item) InsertItemAt(item.get(), -1, List::All);
            }
        }
        if (!m_groupNetIDs.isEmpty()) bindGroups();
    } else {
        for (kp::xml::Element e = deleted.firstChildElement(); e; e = e.nextSiblingElement()) {
            kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags);
            if (item) InsertItemAt(item.get(), -1, List::All);
        }
        if (documentVersion < 3) bindGroups();
    }
    return S_OK;
}

// --- attached files ----------------------------------------------------------

void CKpPrimitiveItems::CollectFiles(const QString& baseFolder, int32_t flags, bool allItems, QStringList& inside,
                                     QStringList& outside) {
    if (!(flags & 1)) return;
    const ItemVector list = items(allItems ? List::All : List::Shown);
    for (IKpPrimitiveItem* item : list) {
        if (kp::ComPtr<IKpActionSettings> actions = kp::query<IKpActionSettings>(item)) {
            int32_t count = 0;
            if (SUCCEEDED(actions->GetAttachFileCount(&count)))
                for (int32_t i = 0; i < count; ++i) {
                    QString path;
                    if (SUCCEEDED(actions->GetAttachFile(i, &path)))
                        KpHelperPath::SortByBaseFolder(path, baseFolder, inside, outside);
                }
        }
        if (kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(item)) {
            int32_t count = 0;
            if (SUCCEEDED(files->GetAttachFileCount(&count)))
                for (int32_t i = 0; i < count; ++i) {
                    QString path;
                    if (SUCCEEDED(files->GetAttachFile(i, &path)))
                        KpHelperPath::SortByBaseFolder(path, baseFolder, inside, outside);
                }
        }
    }
}
