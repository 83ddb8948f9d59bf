// The slide list of a presentation: every slide made for the document
// (owner list, one reference each), the slides in show order (visible
// list), the active slide, page size and zoom, and the "Slides" XML.
#pragma once

#include "canvas/items/KpNetIdIndex.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "platform/com/KpObject.h"
#include "platform/xml/KpXml.h"

#include <QRectF>
#include <vector>

class CKpPresentation;
class CKpSlide;

class CKpSlides : public kp::ComObject<CKpSlides, IKpSlides, kp::Via<IDispatch, IKpSlides>> {
public:
    CKpSlides();
    ~CKpSlides() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    HRESULT get_ActiveSlide(IKpSlide** slide) override;
    HRESULT get_ThumbnailHWND(LONG parentWnd, LONG* wnd) override;
    HRESULT get_SlideCount(LONG* count) override;
    HRESULT get_Slide(LONG index, IKpSlide** slide) override;
    HRESULT get_MultiSelectMode(LONG* mode) override;
    HRESULT get_ShowSlideID(int32_t* index) override;
    HRESULT get_EffectsPlayModel(VARIANT_BOOL* mode) override;
    HRESULT put_EffectsPlayModel(VARIANT_BOOL mode) override;
    HRESULT get_TemplatesOperation(IKpTemplatesOperation** operation) override;
    HRESULT get_SlidesParameter(const QString& type, KpVariant* value) override;
    HRESULT put_SlidesParameter(const QString& type, const KpVariant& value) override;
    HRESULT AddSlide(LONG index, const QString& slideType, uint32_t color, const QString& backFile,
                     IKpSlide** slide) override;
    HRESULT ToSlideRange(const KpVariant& para, IKpSlideRange** range) override;
    HRESULT SlideChangeShow(LONG index, IKpSlide** slide) override;
    HRESULT Paste(LONG index, IKpSlideRange** range) override;
    HRESULT ChangeMultiSelectMode(VARIANT_BOOL forceExit) override;
    HRESULT DeleteMultiSelectSlides() override;
    HRESULT SlidesPlayback(LONG firstSlide, LONG lastSlide) override;
    HRESULT GetQuestionManager(IKpQuestionManager** manager) override;
    HRESULT GetSlidesProperty(uint32_t* color, QString* backFile, QString* backFlash) override;
    HRESULT SetSlidesProperty(uint32_t color, const QString& backFile, const QString& backFlash) override;
    HRESULT SaveSlideTemplate(const QString&) override;
    HRESULT ApplySlideTemplate(const QString&) override;
    HRESULT RenderSlideTemplate(const QString&, QImage*) override;
    HRESULT get_SlideRatioSize(float* percent) override;
    HRESULT put_SlideRatioSize(float percent) override;
    HRESULT SetShowActiveSlide(LONG, VARIANT_BOOL, LONG, LONG) override;
    HRESULT RetainSlideConsistentAsMain(IKpSlides*, VARIANT_BOOL, uint64_t*, LONG*) override;
    HRESULT AdjustAidSlideSequence(LONG, LONG) override;
    HRESULT GetSlideGraphic(LONG, void**) override;
    HRESULT AdaptiveSlideAsTeachLesson(LONG) override;

    // --- non-COM -----------------------------------------------------------------
    // Also gives the slide list's question manager the lesson.
    void SetPresentation(CKpPresentation* presentation);
    CKpPresentation* presentation() const { return m_presentation; }

    // Moves the active slide's content by offsets[0] across and offsets[1]
    // down with an undoable "Slide_Translate". E_FAIL without an active
    // slide; E_INVALIDARG for fewer than two offsets.
    HRESULT TranslateActiveSlide(const QList<float>& offsets);
    // A new slide object bound to the presentation (one reference), or null.
    // With the build option "BO_Slatewell_UseSlideRangeSet" it is a lecture
    // page (CKpSlidePrepareLectures), which owns its slide state machine and
    // follows UpdateUiState (after AddSlide and projection changes).
    CKpSlide* CreateSlideObject();
    void SetActiveSlide(CKpSlide* slide);
    CKpSlide* activeSlide() const { return m_activeSlide; }
    // The lesson's question manager, handed out by GetQuestionManager (the
    // slide list makes one; another may take its place).
    void SetQuestionManager(IKpQuestionManager* manager) { m_questionManager = kp::ComPtr<IKpQuestionManager>(manager); }
    CKpSlide* FindSlideByNetID(uint64_t netId, int* index = nullptr) const;
    // Also the slides held for undo.
    CKpSlide* FindOwnedSlideByNetID(uint64_t netId) const;
    // The first position from `first` to `last` whose slide is there (not
    // null) and has the NetID (low and high half); `last` when none has.
    template <class It>
    static It FindSlideIteratorByNetID(It first, It last, uint32_t low, uint32_t high) {
        const uint64_t netId = uint64_t(high) << 32 | low;
        for (; first != last; ++first)
            if (*first && (*first)->netId() == netId) return first;
        return last;
    }
    CKpSlide* GetSlideAt(int index) const;
    CKpSlide* ShowSlideByIndex(int index);
    CKpSlide* AddNewSlide(int index, const QString& type, uint32_t color, const QString& backgroundFile);
    void RemoveAllSlides();

    // List changes made by the slide commands.
    void AppendOwned(CKpSlide* slide); // takes a reference
    void InsertVisible(CKpSlide* slide, int index);
    void RemoveVisibleAt(int index);
    const std::vector<CKpSlide*>& visible() const { return m_visible; }
    const std::vector<CKpSlide*>& owned() const { return m_owned; }
    int activeIndex() const { return m_activeIndex; }
    void SetActiveIndex(int index) { m_activeIndex = index; }
    int slideBase() const { return m_slideBase; }
    void SetSlideBase(int base) { m_slideBase = base; }
    bool changeAllowed() const { return m_changeAllowed; }
    void SetChangeAllowed(bool allowed) { m_changeAllowed = allowed; }
    uint32_t slidesColor() const { return m_slidesColor; }
    const QString& slidesBackFile() const { return m_slidesBackFile; }
    const QString& slidesBackFlash() const { return m_slidesBackFlash; }
    // The colour (ARGB), background file and flash new slides take.
    void SetSlidesDefaults(uint32_t color, const QString& backFile, const QString& backFlash) {
        m_slidesColor = color;
        m_slidesBackFile = backFile;
        m_slidesBackFlash = backFlash;
    }
    float slideWidth() const { return m_slideWidth; }
    float slideHeight() const { return m_slideHeight; }
    float viewRate() const { return m_viewRate; }
    // The page's place on the canvas before any zoom of its content: its size
    // at the view rate, laid out in the slide's client area.
    QRectF fittedSlideRect(CKpSlide& slide) const;
    // How far the active slide's content is zoomed against that place (1 when
    // it fits, 1.25 after one Zoom In click).
    float contentZoom() const;
    // Fit Page: the active slide's content goes back to its fitted place, as
    // one undoable move-and-zoom of the slide.
    HRESULT FitZoomToSlideSize();
    float rateOfChange() const { return m_rateOfChange; }
    // A white slide turns green when the application's option
    // "BO_Slatewell_WhiteSlideColor_ChangeToGreen" is on.
    uint32_t ApplyWhiteSlideColorOption(uint32_t color) const;
    int documentVersion() const { return m_documentVersion; }
    void SetDocumentVersion(int version) { m_documentVersion = version; }
    void SetMergeFlag(bool merge) { m_merge = merge; }
    void SetRestoreShownSlide(bool restore) { m_restoreShownSlide = restore; }
    // The indexes of the selected thumbnails, which DeleteMultiSelectSlides
    // deletes; the slide commands set it as slides go and come.
    const std::vector<int32_t>& selectedThumbnails() const { return m_selectedThumbnails; }
    void SetSelectedThumbnails(std::vector<int32_t> indexes) { m_selectedThumbnails = std::move(indexes); }

    // The slide list's part of the document XML below root. LoadFromXml
    // answers E_FAIL without "Slides" when the slides are asked for. With
    // `dropReadSlides` each "Slide" element is taken out of the document and
    // its nodes given back once its slide has read it (an open that drops
    // the document afterwards anyway), so the parsed tree of a large lesson
    // does not stay whole beside the items made from it.
    HRESULT SaveToXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags);
    // Takes the slides' text while SaveToXml writes it, for a save that
    // sends the document on as it is made. Each list element ("Slides",
    // "DeleteSlides") is placed in root with its attributes, and told,
    // before its first slide; each slide is then written in a print-only
    // document of its own and its text handed over, the list itself left
    // without children. The texts in order, at the places told, are what
    // the same call without a stream prints.
    struct SlideTextStream {
        virtual ~SlideTextStream() = default;
        virtual void listBegins(const kp::xml::Element& list) = 0;
        virtual void slideText(std::string&& text) = 0;
    };
    HRESULT SaveToXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags,
                      SlideTextStream* stream);
    // Whether a save with a stream writes its pages side by side (helper
    // threads write the pages whose items allow it): a save of many items
    // where more than one processor may run this process.
    bool WritesPagesSideBySide(int32_t flags) const;
    // How many pages the last save with a stream on this thread had written
    // on helper threads.
    static size_t PagesWrittenAsideInLastSave();
    HRESULT LoadFromXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags,
                        bool dropReadSlides = false);

private:
    // The pages a save with these flags writes, in order: the shown ones,
    // then those kept for undo (also given in `held`).
    std::vector<CKpSlide*> pagesToWrite(int32_t flags, std::vector<CKpSlide*>& held) const;
    bool isBuildOptionSet(const char* option) const;
    // Whether new slide objects are lecture pages (a build option).
    bool makesLecturePages() const;
    // CreateSlideObject with that answer given.
    CKpSlide* createSlideObject(bool lecturePages);
    bool isProjecting() const;

    CKpPresentation* m_presentation = nullptr;
    CKpSlide* m_activeSlide = nullptr;
    int m_slideBase = 0;
    int m_activeIndex = -1;
    kp::ComPtr<IKpQuestionManager> m_questionManager;
    kp::ComPtr<IKpTemplatesOperation> m_templates; // made on first use
    std::vector<CKpSlide*> m_visible;
    std::vector<CKpSlide*> m_owned;
    // The shown slides by NetID (told of every change to m_visible).
    static uint64_t slideNetIdOf(CKpSlide* slide);
    mutable KpNetIdIndex<CKpSlide> m_visibleIndex{&slideNetIdOf};
    bool m_merge = false;
    VARIANT_BOOL m_effectsPlayMode = 0;
    uint32_t m_slidesColor = 0xFFFFFFFFu;
    QString m_slidesBackFile;
    QString m_slidesBackFlash;
    bool m_changeAllowed = true;
    float m_slideWidth = 1024.0f;
    float m_slideHeight = 768.0f;
    float m_zoomPercent = 100.0f;
    float m_rateOfChange = 1.0f;
    float m_viewRate = 1.0f;
    bool m_fitted = false;  // the zoom was last fitted to the page size
    bool m_restoreShownSlide = false;
    int m_documentVersion = 4;
    std::vector<int32_t> m_selectedThumbnails;

    // --- dual-board pairing ---
public:
    // Both slide lists of a dual-board pair know the pair's main and aid
    // presentation (not owned; the aid presentation clears itself from the
    // main list when it goes).
    void SetPair(CKpPresentation* main, CKpPresentation* aid) {
        m_pairMain = main;
        m_pairAid = aid;
    }
    CKpPresentation* pairMain() const { return m_pairMain; }
    CKpPresentation* pairAid() const { return m_pairAid; }
    // The aid list lets go of the slides it shows: no active slide, both
    // lists empty. The references this list holds are given back.
    void ForgetSlides();
    // The aid list takes the main list's page size and view rate.
    void CopyPageFrom(const CKpSlides& main);
    // Every shown slide files its attached files as inside or outside
    // baseFolder (with the slides' save flag; bit 1 adds the items' files).
    void ForEachSlideCollectFiles(const QString& baseFolder, int32_t flags, QStringList& inside,
                                  QStringList& outside);

private:
    CKpPresentation* m_pairMain = nullptr;
    CKpPresentation* m_pairAid = nullptr;
};
