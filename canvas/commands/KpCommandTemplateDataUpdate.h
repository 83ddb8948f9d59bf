// "Template_DataUpdate": applying a template to the document. An items
// template drops the template's ready-made items onto the slide (undo hides
// them again). A slide template gives the active slide, or every slide, the
// background picture, colour and grid-line type of a template file (a zip
// archive holding the template XML and its pictures); undo gives each slide
// its own background back. IDs: the slide first, then for an items template
// the dropped items; a slide template names every slide it changed.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <map>

// What the templates operation hands over besides the screen height and the items.
struct KpTemplateParameters {
    int32_t screenWidth = 0;
    QString templateFile;       // slide template: the template archive
    bool itemsTemplate = true;
    QString colorText;          // "a,r,g,b" or "r,g,b"; anything else opaque black
    QString backFile;
    bool onlyCurrentSlide = true;
};

class CKpCommandTemplateDataUpdate : public IKpCommandImpl<CKpCommandTemplateDataUpdate> {
public:
    static constexpr const char16_t* kName = u"Template_DataUpdate";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // Stores the parameters and takes the undo snapshot (a slide template:
    // each slide's colour, picture and grid-line type).
    HRESULT SetParameters(int32_t screenHeight, IKpPrimitiveItemRange* templateItems,
                          const KpTemplateParameters& parameters);
    // Arguments: objects {template items (may be absent)}, values {screen
    // height, screen width, template file, items template, colour text,
    // background file, only the current slide}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;

    void DoExecute() override { apply(); }
    void DoNetExecute() override { apply(); }
    void DoUndo() override;
    void DoRedo() override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;

    // Items template: the items named by the player's list; slide template: nothing.
    HRESULT LocalPlayBack(LONG* list, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* list) override;
    HRESULT PlayBackRedo(LONG* list) override;

    uint32_t m_backColor = 0xFF000000u;
    QString m_backFile;
    int32_t m_gridType = 0;
    std::map<uint64_t, uint32_t> m_oldColors;
    std::map<uint64_t, QString> m_oldFiles;
    std::map<uint64_t, int32_t> m_oldGridTypes;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    bool m_itemsTemplate = true;
    bool m_onlyCurrentSlide = true;
    QString m_templateFile;

private:
    void apply();
    void dropItems();
    // Reads the template file into the background values; false (values
    // kept) when it cannot be read or is refused.
    bool loadTemplate();
    // The background values on the slide.
    void putBackground(IKpSlide* slide, uint32_t color, const QString& file, int32_t gridType);
    // The thumbnail boards hear of the changed backgrounds: the active
    // slide's thumbnail, or every thumbnail unless only the current slide changed.
    void slideThumbnailsChanged();
    // The slides a slide template acts on: the active one, then (unless only
    // the current one) every other slide in order.
    std::vector<kp::ComPtr<IKpSlide>> targetSlides() const;
    HRESULT play(LONG* list, bool backward);

    kp::ComPtr<IKpPrimitiveItemRange> m_templateItems;
};
