// The education-mode manager of the multi-subject mode: loads the active
// slide's interactions into the store and writes them back, keeps the
// targets of pending entrances off the slide while presenting, remaps a
// pasted slide's interactions onto the pasted items, registers the files of
// file-opening actions before a save, and converts the links and action
// settings of lessons of older editions into interaction texts.
#pragma once

#include "plugins/effects/education/KpEduManager.h"
#include "plugins/effects/education/KpInteractiveStore.h"
#include "interfaces/IKpTags.h"
#include "platform/xml/KpXml.h"

#include <QHash>

class CKpGeneralEduManager : public CKpEduManager {
public:
    CKpGeneralEduManager(IKpApplication* application, IKpEduRuntime* runtime);

    // The named events of the host and of the workspace movie; false only
    // for a malformed parameter or an effect end that finds nothing to do.
    bool HandleEvent(const QString& name, const QString& param, int32_t flag) override;
    bool OnItemClick(IKpPrimitiveItem* item, void* extra) override;

    // --- records ------------------------------------------------------------
    // Stores the text as the slide's interaction text (nothing without tags).
    static void SetSlideInteractive(IKpSlide* slide, const QString& text);
    // Every action of the store back to pending.
    void ResetExecuteStates();
    // Registers the existing files of "ACTION_OPENFILE" actions of every
    // slide with the presentation's attached files under the action's uuid.
    // Only files inside the lesson's own extraction folder are taken.
    void AttachInteractiveFiles();
    static int ReadInteractiveXml(const QString& text, QList<KpInteractiveItem>& list) {
        return ::ReadInteractiveXml(text, list);
    }

    // --- the active slide -----------------------------------------------------
    void NotifyFlashSlideChange();
    // restore false: takes the targets of pending entrance and show actions
    // off the active slide (each target once until the next restore); true:
    // puts every item taken off back where it was.
    int32_t ApplyHiddenTargets(bool restore);
    void MakeShowTargetsVisible();
    bool InitCurrentSlideInteractive();
    bool SaveCurrentSlideInteractive();
    // After a slide paste: the pasted slide's interactions name the pasted
    // items (paste description: <data><Slide NetID=new><Items>..</Items>
    // </Slide><Slide NetID=old><Items>..</Items></Slide></data>).
    void RemapPastedSlideInteractive(const QString& pasteDescription);
    // The remapped text of a pasted slide, with fresh uuids (files kept for
    // the copied actions are kept for the pasted ones too, when `attach` is
    // given). Refused: the description holds no two slides with items.
    enum class PasteRemap { Done, Unreadable, Refused };
    static PasteRemap RemapPastedText(const QString& text, const QString& description, QString& out,
                                      IKpAttachTags* attach);

    // --- lessons of older editions -------------------------------------------
    void ConvertLayeredDocument(const kp::xml::Element& root, const QString& folder);
    void ConvertActionSettingsDocument(const kp::xml::Element& root, const QString& folder);
    // The trigger of one item element; false when the item yields none.
    bool ConvertExternalLinkItem(const kp::xml::Element& item, KpInteractiveItem& trigger);
    bool ConvertActionSettingsItem(const kp::xml::Element& item, int32_t slidePosition, const QString& folder,
                                   KpInteractiveItem& trigger);
    bool TargetsExistOnSlide(const QString& list, int32_t slidePosition);
    uint64_t GetSlideNetIDByIndex(int32_t position);

    int32_t m_ancientEdition = -1;
    // The slide whose interactions the store holds (compared, never used):
    // an empty store is written only over that slide's text.
    const void* m_storeSlide = nullptr;
    int32_t m_slideChangeCount = -1;
    QList<uint64_t> m_hiddenTargetIds;

    // Puts the hidden items named by the action's targets back at the end of
    // the active slide's items (the first hidden item per NetID).
    void ShowActionTargets(const KpInteractiveAction& action);
    // Plays what is chained after the action when the slide is the active one.
    bool ContinueChainOnActiveSlide(uint64_t uuid, uint64_t slideNetId);

private:
    bool onEndPlayItemEffect(const QString& param, int32_t flag);
    bool onAncientEdition(const QString& param);
    void repaint(float x, float y, float width, float height);
    template <typename PerSlide>
    void convertDocument(const kp::xml::Element& root, PerSlide&& perSlide);

    // Where each item taken off the slide stood in the item list.
    QHash<IKpPrimitiveItem*, int32_t> m_takenFrom;
};
