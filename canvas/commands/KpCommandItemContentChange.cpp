/*
 * Keeps an item's content as two stored texts and swaps between them. SetContentChange records the
 * IDs and the text from before the edit, and DoExecute then reads the text after it from the item.
 * Undo, redo and a peer's execution all go through apply, which builds a temporary item from the
 * text and transfers its content and actions to the existing one. An empty text means there is
 * nothing to apply, so apply returns at once for it.
 */
#include "canvas/commands/KpCommandItemContentChange.h"

#include "canvas/commands/KpCommandItemWalk.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpStorage.h"

using kp::ComPtr;
using namespace kp::commands;

namespace {

// The item's stored form as the network and the undo steps carry it.
QString storedText(IKpPrimitiveItem* item) {
    // Stays empty when the item offers no IKpStorage.
    QString text;
    if (ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item))
        storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The shown slide that holds the item, the active one looked at first.
ComPtr<IKpSlide> slideHolding(IKpPresentation* presentation, IKpDocumentServices* services, uint64_t itemNetId) {
    ComPtr<IKpSlide> active = activeSlide(presentation);
    // The whole list is searched rather than the shown one, so an item hidden on its slide is
    // found as well.
    if (active && findItem(services, active.get(), itemListWhole, itemNetId)) return active;
    const int count = visibleCount(services);
    for (int i = 0; i < count; ++i) {
        ComPtr<IKpSlide> slide = visibleSlide(services, i);
        if (slide && findItem(services, slide.get(), itemListWhole, itemNetId)) return slide;
    }
    return {};
}

// The item's actions are part of its stored form: the target's lists become
// the source's (an action added or taken away in the action pane comes back
// with its undo and redo).
// A target drawn by a pen may have no action pool yet: it is given the
// lesson's, without which it reads no action back.
void takeActions(IKpPresentation* presentation, IKpPrimitiveItem* source, IKpPrimitiveItem* target) {
    ComPtr<IKpActionSettings> from = kp::query<IKpActionSettings>(source);
    ComPtr<IKpActionSettings> to = kp::query<IKpActionSettings>(target);
    if (!from || !to) return;
    ComPtr<IKpModules> modules;
    ComPtr<IKpActionPool> pool;
    if (presentation && SUCCEEDED(presentation->get_Modules(modules.put())) && modules &&
        SUCCEEDED(modules->GetActionPool(pool.put())) && pool)
        to->SetActionPool(pool.get());
    kp::xml::Document document;
    kp::xml::Element element = document.setDocumentElement(document.createElement(QStringLiteral("Actions")));
    // The source's actions are written out before any of the target's are removed, so a failure
    // here leaves the target's lists as they were.
    if (FAILED(from->ToXmlElement(document, element, saveBaseInformation))) return;
    constexpr int32_t kMostTriggers = 16;
    // Goes through triggers 0 to 15 and stops early at the first one whose count cannot be read.
    for (int32_t trigger = 0; trigger < kMostTriggers; ++trigger) {
        int32_t count = 0;
        if (FAILED(to->GetActionCount(trigger, &count))) break;
        // The count read beforehand bounds the loop: with 3 actions there are at most three
        // removals, and a failing one ends the loop for this trigger instead of repeating forever.
        while (count-- > 0 && SUCCEEDED(to->RemoveAction(trigger, KpVariant::fromInt(0)))) {}
    }
    to->FromXmlElement(document, element, loadBaseInformation);
}

} // namespace

HRESULT CKpCommandItemContentChange::SetContentChange(IKpPrimitiveItem* item, const QString& before) {
    // An empty earlier text is refused because apply ignores empty texts, which would leave undo
    // without effect.
    if (!item || before.isEmpty()) {
        qCWarning(lcKpCommands) << "Item_Content_Change refused: it needs the item and its text before the edit";
        return E_INVALIDARG;
    }
    const uint64_t itemNetId = netIdOf(item);
    ComPtr<IKpSlide> slide = slideHolding(m_presentation, m_services, itemNetId);
    if (!slide) {
        qCWarning(lcKpCommands) << "Item_Content_Change refused: the item is on no shown slide";
        return E_INVALIDARG;
    }
    // Members are set only after every check has passed, so a refused call leaves the command's
    // earlier values in place. The order matters: apply and DoExecute read the item's ID from
    // m_ids[1].
    m_ids = {netIdOf(slide.get()), itemNetId};
    m_before = before;
    return S_OK;
}

HRESULT CKpCommandItemContentChange::SetArguments(KpCommandArguments& arguments) {
    return SetContentChange(arguments.object<IKpPrimitiveItem>(0).get(), arguments.value(0).toString());
}

// Has to run while the item still holds the edited content, since whatever it holds now becomes
// the redo text. If the slide or item is not found, m_after keeps its value; in a new command that
// is empty, and redo then does nothing.
void CKpCommandItemContentChange::DoExecute() {
    if (m_ids.size() < 2) return;
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    ComPtr<IKpPrimitiveItem> item = slide ? findCommandItem(m_services, slide.get(), m_ids[1]) : nullptr;
    if (item) m_after = storedText(item.get());
}

// Everything that can reject the text comes before ItemUpdateContent, so a rejected text leaves
// the item untouched. Keep new checks above that call.
void CKpCommandItemContentChange::apply(const QString& text) {
    if (m_ids.size() < 2 || text.isEmpty()) return;
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    ComPtr<IKpPrimitiveItem> target = slide ? findCommandItem(m_services, slide.get(), m_ids[1]) : nullptr;
    if (!target) return;
    if (m_netCommand) {
        // StateStatic is the starting value, so an item that reports no state counts as not being
        // edited. Without m_netCommand the edit state is not looked at.
        StateType state = StateStatic;
        target->get_StateType(&state);
        if (state == StateEdit) return;  // the local user is editing it: the received content is dropped
    }
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(text, &parsed);
    if (!parsed || document.documentElement().isNull()) {
        qCWarning(lcKpCommands) << "Item_Content_Change: the item text does not read:" << parsed.message;
        return;
    }
    QString type;
    target->get_Type(&type);
    // The root element's name is the item type. The comparison keeps content of another type from
    // reaching ItemUpdateContent.
    if (document.documentElement().tagName() != type) {
        qCWarning(lcKpCommands) << "Item_Content_Change: the text holds a" << document.documentElement().tagName()
                                << "for an item of type" << type;
        return;
    }
    // The new item only carries the content and is not put on the slide here. The target remains
    // the same object, so its place in the slide's lists is not touched by this method.
    ComPtr<IKpPrimitiveItem> fresh = itemFromElement(m_services, document, document.documentElement());
    if (!fresh) return;
    // Must be taken before the update, which may change the size. If the item spanned x 0 to 100
    // and now spans 0 to 60, the united area still reaches 100, so the strip it gave up is
    // repainted too.
    const QRectF before = boundsOf(target.get());
    target->ItemUpdateContent(fresh.get());
    takeActions(m_presentation, fresh.get(), target.get());
    target->Refresh();
    repaint(m_services, slide.get(), before.united(boundsOf(target.get())));
}

HRESULT CKpCommandItemContentChange::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                  SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // Both texts are written whatever the save option is; an empty one is left out.
    KpHelperXml::SetAttrStringNotEmpty(element, "Before", m_before);
    KpHelperXml::SetAttrStringNotEmpty(element, "After", m_after);
    return S_OK;
}

HRESULT CKpCommandItemContentChange::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                    LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    const QString before = KpHelperXml::GetAttrText(element, "Before");
    const QString after = KpHelperXml::GetAttrText(element, "After");
    // "After" is required but "Before" may be missing; the command then loads, and its undo
    // changes nothing. The two texts are assigned only once this check has passed.
    if (m_ids.size() < 2 || after.isEmpty()) {
        qCWarning(lcKpCommands) << "Item_Content_Change refused: ids" << m_ids << "or no content after the edit";
        return E_INVALIDARG;
    }
    m_before = before;
    m_after = after;
    return S_OK;
}
