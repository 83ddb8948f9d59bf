/*
 * Loads, runs, saves and converts the interactions of slides, which live as XML text in a slide
 * tag and, for the active slide, as records in the store shared through GetInteractiveStore().
 * HandleEvent drives it: entering a slide fills the store, takes pictures of entrance targets and,
 * in a show, takes those targets off the canvas; leaving puts them back, writes the tag and
 * empties the records. The hidden items sit in the store while m_takenFrom remembers their places,
 * so the two must change together. Pasted slides get their ids rewritten before loading, and older
 * lessons are converted straight into slide tags.
 */
#include "plugins/effects/education/KpGeneralEduManager.h"
#include "plugins/effects/education/KpInteractiveActions.h"
#include "plugins/effects/education/KpPluginSupport.h"

#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unordered_map>

Q_LOGGING_CATEGORY(lcInteractive, "kp.effects.interactive")

namespace {

kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> presentation;
    if (application) application->get_Presentation(presentation.put());
    return presentation;
}

kp::ComPtr<IKpSlides> slidesOf(IKpApplication* application) {
    kp::ComPtr<IKpSlides> slides;
    if (kp::ComPtr<IKpPresentation> p = presentationOf(application)) p->get_Slides(slides.put());
    return slides;
}

// Positions count from 0. A negative position, one at or past the count, or a missing slide list
// gives a null pointer, which callers must test.
kp::ComPtr<IKpSlide> slideAt(IKpApplication* application, int32_t position) {
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpSlides> slides = slidesOf(application);
    if (!slides || position < 0) return slide;
    LONG count = 0;
    slides->get_SlideCount(&count);
    if (position >= count) return slide;
    slides->get_Slide(position, slide.put());
    return slide;
}

// A new action of a converted lesson: a click, pending, no effect values.
KpInteractiveAction convertedAction(const QString& kind, const QString& reservation) {
    KpInteractiveAction a;
    a.activeMode = QStringLiteral("click");
    a.interactiveType = kind;
    a.reservation = reservation;
    // The uuid is the key by which an ended effect and an attached file find their action again,
    // so each action gets its own.
    a.uuid = KpHelperSystem::GetTimeNanoseconds();
    return a;
}

KpInteractiveItem convertedTrigger(const kp::xml::Element& item) {
    KpInteractiveItem t;
    t.triggerIds.append(ParseNetId(item.attributeUtf8("NetID")));
    t.uuid = KpHelperSystem::GetTimeNanoseconds();
    return t;
}

QStringList splitDropEmpty(const QString& text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

bool isWithin(const QString& path, const QString& folder) {
    // Canonical paths have links and ".." resolved and are empty for a file that does not exist,
    // so "lesson/../other/a.png" does not count as inside "lesson".
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty()) return false;
    // The added slash keeps a sibling with the same beginning out: "/t/lesson2/a.png" starts with
    // "/t/lesson" but not with "/t/lesson/".
    return file.startsWith(root + QLatin1Char('/'));
}

} // namespace

CKpGeneralEduManager::CKpGeneralEduManager(IKpApplication* application, IKpEduRuntime* runtime)
    : CKpEduManager(application, runtime) {}

bool CKpGeneralEduManager::OnItemClick(IKpPrimitiveItem* item, void* extra) {
    if (!item) return true;
    uint64_t id = 0;
    item->get_NetID(&id);
    // A click that starts an interaction is the interaction's: the canvas is
    // told (its flag set to 0), so the item's own actions, which an older
    // lesson's interactions were converted from, do not run as well.
    KpStorePosition at;
    // Looked up before playing, so the answer describes the records as they were at the click; a
    // played action may move the show to another slide.
    const bool starts = KpInteractionPlayer(application(), m_runtime).FindTrigger(id, QStringLiteral("click"), at) == 0;
    if (m_runtime) m_runtime->PlayItemTrigger(id, QStringLiteral("click"));
    // The caller must pass null or the address of a 32-bit integer. When no interaction starts,
    // its value is left as it was.
    if (starts && extra) *static_cast<int32_t*>(extra) = 0;
    return true;
}

// --- records -----------------------------------------------------------------

void CKpGeneralEduManager::SetSlideInteractive(IKpSlide* slide, const QString& text) {
    // Works like SetActiveSlideInteractive but on a given slide, which conversion needs because it
    // writes slides that are not active. A slide without tags is passed over silently.
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide);
    if (!tags) return;
    const QString key = QString::fromLatin1(kEduInteractiveTag);
    QString old;
    tags->GetTag(key, &old);
    if (!old.isNull()) tags->RemoveTag(key);
    tags->SetTag(key, text);
}

// ApplyHiddenTargets passes over executed actions, so without this reset their targets would not
// be hidden on the next run of the same records.
void CKpGeneralEduManager::ResetExecuteStates() {
    for (KpInteractiveItem& item : GetInteractiveStore().records)
        for (KpInteractiveAction& a : item.actions) a.executeState = false;
}

// Reads the slides' tags and not the store, so the active slide must be saved first; HandleEvent
// keeps that order before a presentation save.
void CKpGeneralEduManager::AttachInteractiveFiles() {
    kp::ComPtr<IKpPresentation> presentation = presentationOf(application());
    kp::ComPtr<IKpSlides> slides = slidesOf(application());
    if (!presentation || !slides) return;
    kp::ComPtr<IKpAttachTags> attach = kp::query<IKpAttachTags>(presentation.get());
    if (!attach) return;
    // The files of an opened lesson lie in the folder its container was
    // unpacked into; a path elsewhere is not the lesson's to carry along.
    QString pathName;
    presentation->get_PathName(&pathName);
    // "C:/L/a.x" gives "C:/L/a.x.Directory/". A presentation without a path has no such folder,
    // and none of its files is attached.
    const QString folder = pathName.isEmpty() ? QString() : pathName + QStringLiteral(".Directory/");
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(slides->get_Slide(i, slide.put())) || !slide) continue;
        const QString text = KpEduHelper::GetSlideTag(slide.get(), QString::fromLatin1(kEduInteractiveTag));
        if (text.isEmpty()) continue;
        QList<KpInteractiveItem> records;
        // One unreadable slide text does not stop the others from being attached.
        if (ReadInteractiveXml(text, records) != 0) continue;
        for (const KpInteractiveItem& item : records)
            for (const KpInteractiveAction& a : item.actions) {
                if (a.interactiveType != QLatin1String("ACTION_OPENFILE")) continue;
                // Forward slashes let the path be compared with the canonical one, which Qt writes
                // that way.
                const QString path = QString(a.reservation).replace(QLatin1Char('\\'), QLatin1Char('/'));
                if (!KpHelperPath::FileExists(path)) continue;
                if (folder.isEmpty() || !isWithin(path, folder)) {
                    qCWarning(lcInteractive) << "file of an interaction outside the lesson's folder not attached:" << path;
                    continue;
                }
                // The key is the action's uuid, not the file name; RemapPastedText looks the file
                // up under the same key when a slide is copied.
                attach->SetTag(NetIdText(a.uuid), path);
            }
    }
}

// --- the active slide ----------------------------------------------------------

void CKpGeneralEduManager::NotifyFlashSlideChange() {
    // The change is counted even when there is no runtime to tell, and the movie is called from a
    // count of 1 on.
    ++m_slideChangeCount;
    if (m_slideChangeCount < 1 || !m_runtime) return;
    const QString command = QStringLiteral(
        "<workspace><command value=\"onInteractive\"><action value=\"onSlideChange\"/></command></workspace>");
    m_runtime->CallWorkspace(KpEduHelper::FormatFlashInvokeXml(QStringLiteral("onInteractive"), command));
}

// A box at 100, 50 of 200 by 80 is redrawn from 90, 40 with a size of 220 by 100.
void CKpGeneralEduManager::repaint(float x, float y, float width, float height) {
    // The border of ten on every side covers the selection frame.
    RepaintSlideArea(application(), x - 10, y - 10, width + 20, height + 20);
}

// With restore true it puts all hidden items back; with false it takes the targets of pending
// entrance actions off the active slide, so they can appear when their action plays. 0 is success,
// including when there is nothing to do; another value means the slide's item list could not be
// had.
int32_t CKpGeneralEduManager::ApplyHiddenTargets(bool restore) {
    CKpInteractiveStore& store = GetInteractiveStore();
    if (restore) {
        // Forgetting the ids lets a later hiding pass look at all targets afresh, as the one after
        // a save does.
        m_hiddenTargetIds.clear();
        if (store.hiddenItems.isEmpty()) {
            m_takenFrom.clear();
            return 0;
        }
        kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(application());
        // The items and their recorded places stay in this case, so a later restore can still
        // bring them back.
        if (!items) return 1;
        // Last taken first, each where it stood: the item order comes back
        // exactly as it was.
        while (!store.hiddenItems.isEmpty()) {
            // Each place was noted after the earlier items had left. Take A and then B from A, B,
            // C: both were at 0. Putting back B and then A gives A, B, C again, while the other
            // order would give B, A, C.
            kp::ComPtr<IKpPrimitiveItem> item = store.hiddenItems.takeLast();
            ULONG count = 0;
            items->get_Count(&count);
            // The map's key is the bare address, valid because the store's reference keeps the
            // item alive. An item without a recorded place gets -1.
            int32_t position = m_takenFrom.value(item.get(), -1);
            if (position > int32_t(count)) position = -1;
            // A place at or past the end is passed as -1, the same value as for an item with no
            // recorded place.
            items->ShowVectorItemsInsert(item.get(), position >= int32_t(count) ? -1 : position);
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            repaint(x, y, w, h);
        }
        m_takenFrom.clear();
        return 0;
    }
    if (store.records.isEmpty()) return 0;
    for (const KpInteractiveItem& record : store.records)
        for (const KpInteractiveAction& a : record.actions) {
            // The targets of an executed action have already made their entrance and stay on the
            // canvas.
            if (a.executeState) continue;
            for (const uint64_t id : a.targetIds) {
                if (m_hiddenTargetIds.contains(id)) continue;
                // Noted before the kind is tested, so the first pending action that names an item
                // decides for it. If that action is no entrance, the item stays visible at the
                // start even when a later action brings it in.
                m_hiddenTargetIds.append(id);
                if (!IsEntranceKind(a.interactiveType)) continue;
                kp::ComPtr<IKpPrimitiveItem> item;
                // The place is read from the list as already shortened by earlier removals, which
                // is why the restore has to run backwards.
                const int32_t position = KpEduHelper::FindActiveSlideItem(application(), id, item);
                if (position < 0 || !item) continue;
                kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(application());
                if (!items) return E_FAIL;
                // The store's counted reference keeps the item alive once it has left the slide.
                store.hiddenItems.append(item);
                m_takenFrom.insert(item.get(), position);
                float x = 0, y = 0, w = 0, h = 0;
                // The box is taken while the item is still on the slide; the redraw comes after
                // the removal, so it shows the canvas without it.
                item->GetBoundingBox(&x, &y, &w, &h);
                items->ShowVectorItemsErase(position);
                repaint(x, y, w, h);
            }
        }
    return 0;
}

// Sets the items' own Visible property, which is separate from being taken off the canvas. An item
// that is put back with the property off would still not show. Targets missing from the slide are
// skipped.
void CKpGeneralEduManager::MakeShowTargetsVisible() {
    for (const KpInteractiveItem& record : GetInteractiveStore().records)
        for (const KpInteractiveAction& a : record.actions) {
            if (a.interactiveType != QLatin1String("ACTION_SHOW")) continue;
            for (const uint64_t id : a.targetIds) {
                kp::ComPtr<IKpPrimitiveItem> item;
                if (KpEduHelper::FindActiveSlideItem(application(), id, item) < 0 || !item) continue;
                if (kp::ComPtr<IKpItemProperties> p = kp::query<IKpItemProperties>(item.get()))
                    p->put_Visible(VARIANT_TRUE);
            }
        }
}

namespace {
// COM guarantees one IUnknown address per object, whichever interface pointer is asked, so two
// pointers to the same slide compare equal. No reference is kept: the address serves for
// comparison and must not be called through.
const void* identityOf(IKpSlide* slide) {
    kp::ComPtr<IUnknown> unknown;
    if (slide) slide->QueryInterface(kp::iidOf<IUnknown>(), unknown.putVoid());
    return unknown.get();
}
} // namespace

bool CKpGeneralEduManager::InitCurrentSlideInteractive() {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return false;
    // Noted before the text is looked at, so a slide without interactions also counts as loaded,
    // and SaveCurrentSlideInteractive may write over its tag.
    m_storeSlide = identityOf(slide.get());
    const QString text = KpEduHelper::GetSlideTag(slide.get(), QString::fromLatin1(kEduInteractiveTag));
    if (text.isEmpty() || text == QLatin1String(kEmptyInteractiveText)) return false;
    CKpInteractiveStore& store = GetInteractiveStore();
    // A text that cannot be read ends the loading here; SaveCurrentSlideInteractive then finds it
    // unreadable too and keeps it.
    if (store.AppendFromXml(text) != 0) return false;
    // The field is 1 after a layered lesson was converted, and the items' visibility is then left
    // as the lesson has it.
    if (m_ancientEdition == 0) MakeShowTargetsVisible();
    // The pictures of the slide shown before are no longer shown.
    KpHelperGraphics::RemoveItemPictures();
    // The pictures are taken while all targets are still on the slide, since the hiding below
    // would make them missing. The old pictures go first, or the clean-up would take the new ones
    // with it.
    for (KpInteractiveItem& record : store.records)
        for (KpInteractiveAction& a : record.actions) {
            if (!IsEntranceKind(a.interactiveType) || !m_runtime) continue;
            const uint64_t stamp = KpHelperSystem::GetTimeNanoseconds();
            QString path;
            std::array<float, 4> rect{0, 0, 0, 0};
            // When a target is missing, the action simply keeps the picture fields it had and
            // loading goes on.
            if (m_runtime->MakeTargetsSnapshot(path, rect, a.targetIds, stamp) == 0) {
                a.snapshotPath = path;
                a.snapshotRect = rect;
            }
        }
    if (m_runtime && m_runtime->IsPresenting()) {
        // A result of 1 means the slide is already being left, so its items must not be taken off
        // any more. The hiding comes second because it goes by the execute states as they stand
        // after the start actions.
        if (m_runtime->PlaySlideStart() != 0) return false;
        if (ApplyHiddenTargets(false) != 0) return false;
    }
    return true;
}

bool CKpGeneralEduManager::SaveCurrentSlideInteractive() {
    // The hidden items must stand on the slide again, or a save or copy that follows would go
    // without them.
    ApplyHiddenTargets(true);
    CKpInteractiveStore& store = GetInteractiveStore();
    if (store.records.isEmpty()) {
        // A text the reader could not take never reached the store, and a
        // slide never loaded has its interactions only in its text: writing
        // the empty store over either would throw them away.
        kp::ComPtr<IKpSlide> slide;
        if (KpEduHelper::GetActiveSlide(application(), slide) && slide) {
            const QString text = KpEduHelper::GetSlideTag(slide.get(), QString::fromLatin1(kEduInteractiveTag));
            QList<KpInteractiveItem> unused;
            // An empty list alone does not show whether the interactions were deleted or could not
            // be read, so the tag is read again to tell the two apart.
            if (!text.isEmpty() && ReadInteractiveXml(text, unused) != 0) {
                qCWarning(lcInteractive) << "unreadable interaction text of the active slide kept as it is";
                return true;
            }
            // When the slide is the loaded one, the empty store is real: the user removed the last
            // interaction, and the empty text is written below.
            if (!text.isEmpty() && identityOf(slide.get()) != m_storeSlide) {
                qCInfo(lcInteractive) << "the active slide's interactions were never loaded; its text is kept";
                return true;
            }
        }
    }
    SetActiveSlideInteractive(store.ToXml());
    return true;
}

// The rewritten text must be in the tag before InitCurrentSlideInteractive, which reads the tag
// again. A refused description ends without loading, so the store stays empty.
void CKpGeneralEduManager::RemapPastedSlideInteractive(const QString& pasteDescription) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return;
    const QString text = KpEduHelper::GetSlideTag(slide.get(), QString::fromLatin1(kEduInteractiveTag));
    kp::ComPtr<IKpAttachTags> attach = kp::query<IKpAttachTags>(presentationOf(application()).get());
    QString remapped;
    switch (RemapPastedText(text, pasteDescription, remapped, attach.get())) {
    case PasteRemap::Refused: return;
    case PasteRemap::Unreadable: break;  // nothing to rewrite in it; the slide is loaded as it is
    case PasteRemap::Done: SetActiveSlideInteractive(remapped); break;
    }
    InitCurrentSlideInteractive();
}

CKpGeneralEduManager::PasteRemap CKpGeneralEduManager::RemapPastedText(const QString& text, const QString& description,
                                                                       QString& out, IKpAttachTags* attach) {
    kp::xml::Document doc;
    if (!doc.loadXml(description)) return PasteRemap::Refused;
    const QList<kp::xml::Element> slides = doc.elementsByTagName(QStringLiteral("Slide"));
    // The description must hold exactly two slides, the pasted one first and the copied one
    // second; with any other count it would be unclear which ids to map to which.
    if (slides.size() != 2) return PasteRemap::Refused;
    const kp::xml::Element pasted = slides[0], copied = slides[1];
    const kp::xml::Element newItems = pasted.firstChildElement("Items");
    const kp::xml::Element oldItems = copied.firstChildElement("Items");
    if (newItems.isNull() || oldItems.isNull()) return PasteRemap::Refused;

    // One map from the copied slide's NetIDs to the pasted slide's, applied
    // once to whole NetIDs: a new NetID is never mapped again, and uuids,
    // paths and addresses are never touched.
    std::unordered_map<uint64_t, uint64_t> map;
    // Pairs with an empty or missing id are left out, and when an old id comes twice the first
    // pair stays, because emplace does not overwrite.
    const auto addPair = [&map](const char* oldText, const char* newText) {
        if (!oldText || !newText || !*oldText || !*newText) return;
        map.emplace(ParseNetId(oldText), ParseNetId(newText));
    };
    // The slide's own id is in the map too, so a copied action that goes to its own slide leads to
    // the pasted one.
    addPair(copied.attributeUtf8("NetID"), pasted.attributeUtf8("NetID"));
    kp::xml::Element o = oldItems.firstChild(), n = newItems.firstChild();
    // Items are paired by place, the first with the first and so on, so both lists must be in the
    // same order. The walk ends with the shorter list; items left over keep their old ids in the
    // text.
    for (; !o.isNull() && !n.isNull(); o = o.nextSibling(), n = n.nextSibling()) {
        if (o.isElement() && n.isElement()) addPair(o.attributeUtf8("NetID"), n.attributeUtf8("NetID"));
    }

    QList<KpInteractiveItem> records;
    // An empty text is reported the same way as an unreadable one, and out is untouched in both
    // cases.
    if (text.isEmpty() || ReadInteractiveXml(text, records) != 0) return PasteRemap::Unreadable;
    const auto mapIds = [&map](QList<uint64_t>& ids) {
        // With 5 to 8 and 8 to 11 in the map, a 5 becomes 8 and stays 8. Ids not in the map are
        // kept.
        for (uint64_t& id : ids)
            if (auto it = map.find(id); it != map.end()) id = it->second;
    };
    for (KpInteractiveItem& item : records) {
        mapIds(item.triggerIds);
        item.uuid = KpHelperSystem::GetTimeNanoseconds();
        for (KpInteractiveAction& a : item.actions) {
            mapIds(a.targetIds);
            if (a.interactiveType == QLatin1String("ACTION_GOTOSLIDE")) {
                const uint64_t dest = ParseNetId(a.reservation);
                // The destination is replaced when its text is exactly the written form of the id
                // it parses to, so a text that only partly reads as a number is left alone.
                if (auto it = map.find(dest); it != map.end() && NetIdText(dest) == a.reservation)
                    a.reservation = NetIdText(it->second);
            }
            // The old uuid is still needed below as the key of the attached file. The new one
            // keeps the pasted action apart from the one it was copied from.
            const uint64_t oldUuid = a.uuid;
            a.uuid = KpHelperSystem::GetTimeNanoseconds();
            // The file kept for the copied action serves the pasted one too.
            if (attach && a.interactiveType == QLatin1String("ACTION_OPENFILE")) {
                QString kept;
                attach->GetTag(NetIdText(oldUuid), &kept);
                if (!kept.isEmpty()) attach->SetTag(NetIdText(a.uuid), kept);
            }
        }
    }
    out = WriteInteractiveXml(records);
    return PasteRemap::Done;
}

// --- lessons of older editions ---------------------------------------------------

template <typename PerSlide>
void CKpGeneralEduManager::convertDocument(const kp::xml::Element& root, PerSlide&& perSlide) {
    // Walks the slides of the document tree and writes one interaction text per slide. The
    // callback fills the triggers and returns false to leave the slide's tag as it is; true writes
    // the tag even when the list stayed empty.
    const kp::xml::Element slides = root.firstChildElement("DataManager").firstChildElement("Slides");
    kp::xml::Element slide = slides.firstChildElement("Slide");
    if (slide.isNull()) return;
    // The position rises for skipped slides as well, because it must keep step with the
    // presentation's slide list, where slideAt looks the target up.
    for (int32_t position = 0; !slide.isNull(); slide = slide.nextSiblingElement(QString()), ++position) {
        QList<KpInteractiveItem> triggers;
        if (!perSlide(slide, position, triggers)) continue;
        if (kp::ComPtr<IKpSlide> target = slideAt(application(), position))
            SetSlideInteractive(target.get(), WriteInteractiveXml(triggers));
    }
}

void CKpGeneralEduManager::ConvertLayeredDocument(const kp::xml::Element& root, const QString& /*folder*/) {
    // The links of all layers end up in one list for the slide, in layer order; the layers
    // themselves leave no trace in the records.
    convertDocument(root, [this](const kp::xml::Element& slide, int32_t, QList<KpInteractiveItem>& triggers) {
        const kp::xml::Element layers = slide.firstChildElement("Layers");
        if (layers.isNull()) return false;
        for (kp::xml::Element layer = layers.firstChildElement(QString()); !layer.isNull();
             layer = layer.nextSiblingElement(QString())) {
            const kp::xml::Element items = layer.firstChildElement("Items");
            for (kp::xml::Element item = items.firstChildElement(QString()); !item.isNull();
                 item = item.nextSiblingElement(QString())) {
                KpInteractiveItem trigger;
                if (ConvertExternalLinkItem(item, trigger)) triggers.append(std::move(trigger));
            }
        }
        return true;
    });
}

void CKpGeneralEduManager::ConvertActionSettingsDocument(const kp::xml::Element& root, const QString& folder) {
    // The folder is captured by reference, which holds because the callback runs within this call.
    convertDocument(root, [this, &folder](const kp::xml::Element& slide, int32_t position,
                                          QList<KpInteractiveItem>& triggers) {
        const kp::xml::Element items = slide.firstChildElement("Items");
        if (items.isNull() || !items.hasChildNodes()) return false;
        for (kp::xml::Element item = items.firstChildElement(QString()); !item.isNull();
             item = item.nextSiblingElement(QString())) {
            KpInteractiveItem trigger;
            // The slide's position goes along because show and hide actions are checked against
            // the items on that slide.
            if (ConvertActionSettingsItem(item, position, folder, trigger)) triggers.append(std::move(trigger));
        }
        return true;
    });
}

// Reads the link's settings from a text joined by ";". The trigger is assigned at the end, so it
// is unchanged whenever false is returned.
bool CKpGeneralEduManager::ConvertExternalLinkItem(const kp::xml::Element& item, KpInteractiveItem& trigger) {
    if (item.tagName() != QLatin1String("KpExternalLink")) return false;
    // Empty fields are dropped before counting, so the indices below count the filled ones.
    const QStringList fields = splitDropEmpty(item.attributeOr("GotoInfo", QString()), QLatin1Char(';'));
    // A link without its kind, or without the path it names, converts to
    // nothing.
    if (fields.size() < 7) return false;
    // When field 5 reads as true, the path comes from the first entry of MultiMediaFile; otherwise
    // field 7 must be there to give it.
    const bool ownPath = !KpHelperString::StringToBool(fields[5]);
    if (ownPath && fields.size() < 8) return false;
    QString path;
    if (ownPath) path = fields[7];
    else {
        const QStringList media = splitDropEmpty(item.attributeOr("MultiMediaFile", QString()), QLatin1Char(';'));
        if (!media.isEmpty()) path = media.first();
    }
    QString kind, reservation;
    switch (KpHelperString::StringToInt(QStringView(fields[6]))) {
    case 0:
        kind = QStringLiteral("ACTION_OPENFILE");
        // One closing bar is cut off, so "song.mp3|" opens "song.mp3".
        if (path.endsWith(QLatin1Char('|'))) path.chop(1);
        reservation = path;
        break;
    case 1:
        kind = QStringLiteral("ACTION_OPENWEB");
        reservation = path;
        break;
    case 2:
        kind = QStringLiteral("ACTION_GOTOSLIDE");
        // Field 1 holds a position counted from 0, not an id, and is turned into the slide's
        // NetID, so the jump still finds its slide after slides are moved.
        reservation = NetIdText(GetSlideNetIDByIndex(KpHelperString::StringToInt(QStringView(fields[1]))));
        break;
    default:
        return false;
    }
    trigger = convertedTrigger(item);
    trigger.actions.append(convertedAction(kind, reservation));
    return true;
}

// Turns the item's left-button actions into one trigger with an action for each that can be
// carried over. An item without such actions gives false and leaves the trigger as it was.
bool CKpGeneralEduManager::ConvertActionSettingsItem(const kp::xml::Element& item, int32_t slidePosition,
                                                     const QString& folder, KpInteractiveItem& trigger) {
    const kp::xml::Element list = item.firstChildElement("ActionSettings").firstChildElement("MouseLeftDown");
    if (list.firstChildElement(QString()).isNull()) return false;
    trigger = convertedTrigger(item);
    const QString own = NetIdText(trigger.triggerIds.first());
    // The lists of these settings end each NetID with a comma.
    const auto listOf = [](QString text) {
        if (text.endsWith(QLatin1Char(','))) text.chop(1);
        return text;
    };
    const auto idsOf = [](const QStringList& parts) {
        QList<uint64_t> ids;
        for (const QString& p : parts) ids.append(ParseNetId(p));
        return ids;
    };
    for (kp::xml::Element a = list.firstChildElement(QString()); !a.isNull(); a = a.nextSiblingElement(QString())) {
        const QString name = a.tagName();
        if (name == QLatin1String("actionOpen")) {
            // Just the file name is kept and set behind the lesson's folder, so "D:\old\song.mp3"
            // with "C:/L/" gives "C:/L/song.mp3". The folder must therefore end in a slash.
            const QString file = QString(a.attributeOr("OpenFileName", QString())).replace(QLatin1Char('\\'), QLatin1Char('/'));
            trigger.actions.append(convertedAction(QStringLiteral("ACTION_OPENFILE"),
                                                   folder + KpHelperPath::GetFileName(file)));
        } else if (name == QLatin1String("actionHyperlink")) {
            trigger.actions.append(convertedAction(QStringLiteral("ACTION_OPENWEB"), a.attributeOr("HyperLink", QString())));
        } else if (name == QLatin1String("actionVisiable")) {
            // The hide list is read when the show list is empty, so an action that carries both
            // becomes a show.
            const QString show = a.attributeOr("ItemNetIDShow", QString());
            if (!show.isEmpty()) {
                const QString ids = listOf(show);
                // One missing target drops the whole action, not just that target. The comma is
                // cut first: "12,15," becomes "12,15".
                if (!TargetsExistOnSlide(ids, slidePosition)) continue;
                QStringList parts = splitDropEmpty(ids, QLatin1Char(','));
                parts.removeOne(own);  // the item shows the others, not itself
                KpInteractiveAction act = convertedAction(QStringLiteral("ACTION_SHOW"), QString());
                act.targetIds = idsOf(parts);
                trigger.actions.append(std::move(act));
            } else {
                const QString ids = listOf(a.attributeOr("ItemNetIDHide", QString()));
                if (!TargetsExistOnSlide(ids, slidePosition)) continue;
                KpInteractiveAction act = convertedAction(QStringLiteral("ACTION_HIDE"), QString());
                // Unlike with a show, the item's own id stays in the list, so a click can hide the
                // clicked item.
                act.targetIds = idsOf(splitDropEmpty(ids, QLatin1Char(',')));
                trigger.actions.append(std::move(act));
            }
        } else if (name == QLatin1String("actionGotoSlide")) {
            // This setting already holds a NetID and is taken over as text, with no lookup by
            // position.
            trigger.actions.append(
                convertedAction(QStringLiteral("ACTION_GOTOSLIDE"), a.attributeOr("GotoSlideNetID", QString())));
        }
    }
    // True even when every action was skipped; the item is then recorded as a trigger without
    // actions.
    return true;
}

bool CKpGeneralEduManager::TargetsExistOnSlide(const QString& list, int32_t slidePosition) {
    kp::ComPtr<IKpSlide> slide = slideAt(application(), slidePosition);
    if (!slide) return false;
    const QStringList parts = splitDropEmpty(list, QLatin1Char(','));
    // An empty list counts as failed, which also drops a visibility action that names neither
    // items to show nor items to hide.
    if (parts.isEmpty()) return false;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return false;
    ULONG count = 0;
    items->get_Count(&count);
    // The slide's ids are gathered once, then each wanted id is looked for among them; items that
    // cannot be read count as absent.
    QList<uint64_t> present;
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        uint64_t id = 0;
        item->get_NetID(&id);
        present.append(id);
    }
    for (const QString& p : parts)
        if (!present.contains(ParseNetId(p))) return false;
    return true;
}

// Gives 0 when there is no slide at the position.
uint64_t CKpGeneralEduManager::GetSlideNetIDByIndex(int32_t position) {
    kp::ComPtr<IKpSlide> slide = slideAt(application(), position);
    uint64_t id = 0;
    if (slide) slide->get_NetID(&id);
    return id;
}

// --- events ----------------------------------------------------------------------

namespace {
bool is(const QString& name, const char* event) { return name.compare(QLatin1StringView(event), Qt::CaseInsensitive) == 0; }

// The two numbers of "a;b"; false without ';'.
bool splitPair(const QString& param, QStringView& first, QStringView& second) {
    // Splits at the first semicolon: "12;7" gives "12" and "7", while "3;4;5" gives "3" and "4;5".
    // The views point into the parameter and are valid as long as it is.
    const qsizetype semicolon = param.indexOf(QLatin1Char(';'));
    if (semicolon < 0) return false;
    first = QStringView(param).left(semicolon);
    second = QStringView(param).mid(semicolon + 1);
    return true;
}
} // namespace

// The base class runs first for the deletion of items, and its result is not used. Names match
// without regard to case, and an event with no branch here returns true.
bool CKpGeneralEduManager::HandleEvent(const QString& name, const QString& param, int32_t flag) {
    CKpEduManager::HandleEvent(name, param, flag);
    CKpInteractiveStore& store = GetInteractiveStore();
    if (is(name, "AfterSlidePaste")) {
        // The store must be emptied before the pasted slide is loaded, or the records of the slide
        // shown before would mix with its own. The places go together with the items, since their
        // keys are the items' addresses.
        store.records.clear();
        store.hiddenItems.clear();
        m_takenFrom.clear();
        RemapPastedSlideInteractive(param);
    } else if (is(name, "OnPerviewTarget")) {
        QStringView item, action;
        if (!splitPair(param, item, action)) return false;
        if (m_runtime) m_runtime->PreviewAction(KpHelperString::StringToInt(item), KpHelperString::StringToInt(action));
    } else if (is(name, "OnAfterPresentationSave")) {
        // The save put the hidden targets back so that the file holds them; a running show takes
        // them off again here.
        if (m_runtime && m_runtime->IsPresenting()) ApplyHiddenTargets(false);
    } else if (is(name, "OnInitCurrentSlideInteractive") || is(name, "OnSlideAdded")) {
        InitCurrentSlideInteractive();
    } else if (is(name, "OnPreSlideChange") || is(name, "OnBeforeSlideDelete")) {
        // The order matters, and all of it must happen while the old slide is still active,
        // because the save writes to the active slide. Items go back first, the states are reset
        // before the records are written, and the records are emptied last.
        ApplyHiddenTargets(true);
        ResetExecuteStates();
        NotifyFlashSlideChange();
        SaveCurrentSlideInteractive();
        store.records.clear();
    } else if (is(name, "OnPreSlideCopy")) {
        SaveCurrentSlideInteractive();
    } else if (is(name, "OnChangeToProvideMode")) {
        ApplyHiddenTargets(true);
    } else if (is(name, "OnBeforePresentationSave")) {
        // The attaching reads the slide tags, so the active slide's current records have to be
        // written there first.
        SaveCurrentSlideInteractive();
        AttachInteractiveFiles();
    } else if (is(name, "OnEndPlayItemEffect")) {
        return onEndPlayItemEffect(param, flag);
    } else if (is(name, "AncientEdition")) {
        return onAncientEdition(param);
    }
    return true;
}

// Brings back just the hidden items that this action names, in the order of its targets. Ids that
// are not hidden are ignored.
void CKpGeneralEduManager::ShowActionTargets(const KpInteractiveAction& action) {
    CKpInteractiveStore& store = GetInteractiveStore();
    kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(application());
    if (!items) return;
    for (const uint64_t id : action.targetIds) {
        for (qsizetype i = 0; i < store.hiddenItems.size(); ++i) {
            uint64_t itemId = 0;
            store.hiddenItems[i]->get_NetID(&itemId);
            if (itemId != id) continue;
            // Taking the item out moves the store's reference into the local pointer, which keeps
            // it alive until it is redrawn. Its entry in m_takenFrom goes as well, so no address
            // without an owner stays behind as a key.
            kp::ComPtr<IKpPrimitiveItem> item = store.hiddenItems.takeAt(i);
            m_takenFrom.remove(item.get());
            items->ShowVectorItemsInsert(item.get(), -1);
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            repaint(x, y, w, h);
            break;
        }
    }
}

// An effect can end after the show has moved on. If it belongs to slide 20 and slide 21 is active,
// the chain stops here, since the follow-up action would otherwise run on the wrong slide.
bool CKpGeneralEduManager::ContinueChainOnActiveSlide(uint64_t uuid, uint64_t slideNetId) {
    kp::ComPtr<IKpSlide> active;
    uint64_t activeId = 0;
    if (KpEduHelper::GetActiveSlide(application(), active) && active) active->get_NetID(&activeId);
    if (!active || activeId != slideNetId || !m_runtime) return false;
    return m_runtime->PlayAfter(uuid);
}

// The parameter is "uuid;slide NetID". In editing the targets just come back; in a show a flag
// other than 0 brings them back, and then the chained actions are played.
bool CKpGeneralEduManager::onEndPlayItemEffect(const QString& param, int32_t flag) {
    QStringView uuidText, slideText;
    if (!splitPair(param, uuidText, slideText)) return false;
    const uint64_t uuid = uint64_t(KpHelperString::StringToInt64(uuidText));
    const uint64_t slideId = uint64_t(KpHelperString::StringToInt64(slideText));
    CKpInteractiveStore& store = GetInteractiveStore();
    if (!m_runtime || !m_runtime->IsPresenting()) {
        // A preview in editing: its targets come back on the active slide.
        KpInteractiveAction action;
        // The uuid is looked up among the active slide's records, so a preview whose record is
        // gone gives false and changes nothing.
        if (FindActionByUuid(store.records, uuid, action) != 0) return false;
        ShowActionTargets(action);
        return true;
    }
    if (flag != 0) {
        kp::ComPtr<IKpSlide> active;
        uint64_t activeId = 0;
        if (KpEduHelper::GetActiveSlide(application(), active) && active) active->get_NetID(&activeId);
        kp::ComPtr<IKpSlide> slide;
        // A slide deleted in the meantime is no failure, but nothing is shown or chained for it.
        if (!FindSlide(slideId, slide) || !slide) return true;
        const bool onActive = active && activeId == slideId;
        KpInteractiveAction found;
        if (!onActive) {
            // For a slide that is not active the store holds the wrong records, so the action is
            // looked up in that slide's tag. This decides the return value; the canvas is not
            // changed.
            const QString text = KpEduHelper::GetSlideTag(slide.get(), QString::fromLatin1(kEduInteractiveTag));
            if (text.isEmpty() || text == QLatin1String(kEmptyInteractiveText)) return false;
            QList<KpInteractiveItem> list;
            if (ReadInteractiveXml(text, list) != 0) return false;
            kp::ComPtr<IKpPrimitiveItems> items;
            if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return false;
            if (store.hiddenItems.isEmpty()) return false;
            if (FindActionByUuid(list, uuid, found) != 0) return false;
            // The hidden items were taken off the active slide: they never go
            // onto another one (the active slide's next restore puts them back).
        } else {
            kp::ComPtr<IKpPrimitiveItems> items;
            if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return false;
            if (store.hiddenItems.isEmpty()) return false;
            const KpInteractiveAction* action = store.GetActionByUuid(uuid);
            if (!action) return false;
            found = *action;
            // The targets return before the chain goes on, so a follow-up action finds them on the
            // slide.
            ShowActionTargets(found);
        }
    }
    // Also reached with a flag of 0: the targets then stay as they are, but the chain goes on.
    ContinueChainOnActiveSlide(uuid, slideId);
    return true;
}

bool CKpGeneralEduManager::onAncientEdition(const QString& param) {
    // The first character is the edition and the rest the folder: "3C:/L/" gives edition 3 and
    // "C:/L/". An empty parameter counts as edition 0.
    const int32_t edition = param.isEmpty() ? 0 : KpHelperString::StringToInt(QStringView(param).left(1));
    // Editions outside 0 to 4 are left unconverted, and the event still counts as handled.
    if (edition < 0 || edition > 4) return true;
    const QString rest = param.mid(1);
    kp::ComPtr<IKpPresentation> presentation = presentationOf(application());
    kp::xml::Element root;
    if (!presentation || FAILED(presentation->GetXMLDocRootElement(&root)) || root.isNull()) return false;
    if (edition == 0) {
        ConvertLayeredDocument(root, rest);
        // The field is a switch and not the edition number: 1 after a layered lesson, 0 after the
        // other kind. InitCurrentSlideInteractive reads it to decide whether show targets are made
        // visible.
        m_ancientEdition = 1;
    } else {
        ConvertActionSettingsDocument(root, rest);
        m_ancientEdition = 0;
    }
    // The conversion wrote slide tags and left the store alone; the records appear when a slide is
    // loaded afterwards.
    return true;
}
