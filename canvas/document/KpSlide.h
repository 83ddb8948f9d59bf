// One page of a presentation: its item list, background (colour, picture
// file, ruled lines), type, identity, position and zoom, and a small tag
// table; stored as the XML element "Slide".
#pragma once

#include "canvas/document/KpSlideBackTextureLine.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemEffect.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpTags.h"
#include "platform/com/KpObject.h"
#include "platform/xml/KpXml.h"

#include <QRectF>
#include <QTransform>
#include <map>
#include <memory>

class CKpPresentation;
class KpSlideCache;

class CKpSlide : public kp::ComObject<CKpSlide, IKpSlide, kp::Via<IDispatch, IKpSlide>, IKpTags> {
public:
    CKpSlide();
    ~CKpSlide() override;
    HRESULT finalConstruct();
    void finalRelease();

    // The primary screen size new slides take (their "CXscreen", "CYscreen").
    static void SetScreenSize(int width, int height);
    static QSize ScreenSize();

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) override;
    HRESULT get_NeedUpdateRect(VARIANT_BOOL* value) override;
    HRESULT put_NeedUpdateRect(VARIANT_BOOL value) override;
    HRESULT get_ContentImage(QImage** image) override;
    HRESULT get_SlideID(ULONG* id) override;
    HRESULT get_SlideColor(uint32_t* color) override;
    HRESULT put_SlideColor(uint32_t color) override;
    HRESULT get_SlideBackFile(QString* file) override;
    HRESULT put_SlideBackFile(const QString& file) override;
    HRESULT get_SlideBackgroundTextureLine(BackgroundTextureLineType* type) override;
    HRESULT put_SlideBackgroundTextureLine(BackgroundTextureLineType type) override;
    HRESULT get_NetID(uint64_t* netId) override;
    HRESULT get_BackFileDisplayType(ImageDisplayType* type) override;
    HRESULT put_BackFileDisplayType(ImageDisplayType type) override;
    HRESULT get_SlideType(QString* type) override;
    HRESULT get_ItemEffectInfos(IKpItemEffectInfos** effects) override;
    HRESULT get_SpecifiedImage(LONG flags, QImage* image) override;
    HRESULT get_SlideParameter(const QString& name, KpVariant* value) override;
    HRESULT Copy() override;
    HRESULT Cut() override;
    HRESULT Delete() override;
    HRESULT Translate(float dx, float dy, VARIANT_BOOL back) override;
    HRESULT TranslateAndScale(float, float, float, float, float, float, VARIANT_BOOL) override;
    HRESULT Scale(float, float, float, float, VARIANT_BOOL) override;
    HRESULT ChangeBackFile(const QString& path) override;
    HRESULT SlideAllItemsVisible() override;
    HRESULT GetBackgroundImage(float, float, float, float, QImage* image) override;
    HRESULT SlideClearUp() override;
    HRESULT PrintSlide(QPainter* painter) override;
    HRESULT SlideTypeIsPPT(VARIANT_BOOL* value) override;
    HRESULT DrawPrintViewThumbnail(QPainter*, float, float, float, float) override;
    HRESULT ClonedEffectInfos(IKpItemEffectInfos** effects) override;
    HRESULT EffectsPlayer(const KpVariant&, const KpVariant&) override;
    HRESULT GetFlashEffectInterface(IUnknown** flash) override;
    HRESULT PutTransparentColor(uint32_t color, LONG transparency) override;

    // IKpTags
    HRESULT GetTagCount(LONG* count) override;
    HRESULT GetTag(const QString& key, QString* value) override;
    HRESULT SetTag(const QString& key, const QString& value) override;
    HRESULT RemoveTag(const QString& key) override;

    // --- non-COM -----------------------------------------------------------------
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    CKpPresentation* presentation() const { return m_presentation; }
    void AttachPresentation();
    // First set-up of a new slide. "Transparent_PPT" (a page over a slide
    // show) keeps its type and sets the PowerPoint page flag. A "Screen" slide made with `capture`
    // shows the screen captured now (or its given picture) at its own size;
    // without, its picture is stretched over the whole screen.
    void InitializeSlide(ULONG id, const QString& type, uint32_t argb, const QString& backgroundFile,
                         bool capture);
    void SetSlideColor(uint32_t argb);
    void SetFlashFile(const QString& path);
    void SetBackgroundFlash(const QString& path) { SetFlashFile(path); }
    // The background picture file: nothing on a "Transparent" slide or for
    // the same path; a picture file (other than a captured "PPT_" page)
    // replacing a screen picture makes the slide "Normal" again.
    void SetBackgroundFile(const QString& path);
    // Stores the path of a picture the slide made itself (a screen capture).
    void SetBackgroundFileValue(const QString& path) { m_backgroundFile = path; }
    void SetSlideMatrix(const QTransform& matrix) { m_slideMatrix = matrix; }
    // The page size changed: the slide rectangle and the background source
    // are laid out again from the new page, the picture matrix is reset.
    void ResetForPageSize();
    // An empty page rectangle laid out in the canvas window from the slide
    // list's page size (a rectangle already set stays).
    void layOutPage();
    bool needsRefit() const { return m_refit; }
    const QString& backgroundFile() const { return m_backgroundFile; }
    const QString& flashFile() const { return m_flashFile; }
    ImageDisplayType displayType() const { return m_displayType; }
    void SetDisplayType(ImageDisplayType type) { m_displayType = type; }
    bool pptPage() const { return m_pptPage; }
    void SetPptPage(bool on) { m_pptPage = on; }
    bool annotation() const { return m_annotation; }
    // Called on the slide that stops being active: a new slide whose paste
    // memory was never used starts its cascade at its own offsets and takes
    // this slide's base position.
    void InheritPasteMemory(CKpSlide* newSlide);
    float xOffset() const { return m_xOffset; }
    float yOffset() const { return m_yOffset; }
    void SetOffsets(float x, float y) {
        m_xOffset = x;
        m_yOffset = y;
    }
    void SetNetID(uint64_t netId) { m_netId = netId; }
    // The slide type as it stands ("Normal", "Screen", "Transparent"), with
    // no other change; a lesson shows a desktop page full screen this way
    // while it plays and gives the type back afterwards.
    void SetSlideType(const QString& type) { m_type = type; }
    void SetSlideID(ULONG id) { m_slideId = id; }
    void SetAnnotation(bool on) { m_annotation = on; }
    uint64_t netId() const { return m_netId; }
    const QString& type() const { return m_type; }
    // A see-through page: over the desktop ("Transparent") or over a slide
    // show ("Transparent_PPT").
    bool seeThrough() const { return SeeThroughType(m_type); }
    static bool SeeThroughType(const QString& type) {
        return type == QLatin1String("Transparent") || type == QLatin1String("Transparent_PPT");
    }
    uint32_t color() const { return m_color; }
    CKpPrimitiveItems* itemList() const { return m_items; }
    // The slide's own effect list (never null after construction).
    CKpItemEffectInfos* effectList() const { return m_effects.get(); }
    // Files the background picture as inside or outside baseFolder; with
    // flag bit 1 also every file of the item list.
    void CollectFiles(const QString& baseFolder, int32_t flags, QStringList& inside, QStringList& outside);
    KpSlideBackTextureLine& lineSet() { return *m_lineSet; }
    const QTransform& slideMatrix() const { return m_slideMatrix; }

    // Painting: the cache picture and the layers (canvas/paint).
    KpSlideCache& cache();
    // Gives back the cache picture, the background picture and the snapshot
    // (a slide that stops being active keeps none).
    void FreeCacheBitmaps();
    int32_t lineType() const { return m_lineType; }
    const QTransform& lineMatrix() const { return m_lineMatrix; }
    float lineScale() const { return m_lineScale; }
    float activeRateOfChange() const { return m_activeSlideRateOfChange; }
    QSize storedScreenSize() const { return {m_screenWidth, m_screenHeight}; }
    uint32_t transparentColor() const { return m_transparentColor; }
    // The page colour as painting sets it (no repaint is asked for).
    void SetPageColor(uint32_t argb) { m_color = argb; }
    const QRectF& slideRect() const { return m_slideRect; }
    void SetSlideRect(const QRectF& r) { m_slideRect = r; }
    const QRectF& backgroundSource() const { return m_backgroundSource; }
    void SetBackgroundSource(const QRectF& r) { m_backgroundSource = r; }
    // Moves the background lines by (dx, dy); with moveContent also the page.
    void OffsetSlide(float dx, float dy, bool moveContent);
    // Scales the page frame about (cx, cy); the slide matrix follows.
    void ScaleSlideFrame(float cx, float cy, float rx, float ry);
    // Keeps the items in step with the slide list's rate of change and moves
    // the page between its edit rectangle and the screen-filling show-mode
    // rectangle as projection starts and ends (canvas/paint/KpSlideRange.cpp).
    virtual void AdaptToSlideSize();
    // Returns a page shown in its show-mode rectangle to its saved rectangle.
    void RestoreEditRect();
    void SetRefit(bool on) { m_refit = on; }
    // Called on the slide that stops being active: a desktop-annotation page
    // becomes a "Screen" page showing the desktop it was drawn on (taken from
    // the next page when that is one too, else captured). canvasOrigin: the
    // canvas client origin on the screen; the items move by it.
    void FreezeTransparentSlide(CKpSlide* next, const QPoint& canvasOrigin);
    // Turns the page into a "Screen" page showing the screen as it is (the
    // windows stay shown); the items move by the canvas origin.
    virtual void ConvertToScreenSlide(const QPoint& canvasOrigin);
    // The frame's user interface or the projection may have changed: a
    // lecture page follows with its layout. Nothing for other slides.
    virtual void UpdateUiState() {}
    // The size of the screen a thumbnail shows: the primary screen's; a
    // lecture page shows its page.
    virtual QSize ThumbnailScreenSize() const { return ScreenSize(); }
    // Slide to thumbnail coordinates for a thumbnail of the width; bounds:
    // the part of the slide a thumbnail shows, in slide coordinates.
    QTransform GetThumbnailTransform(int thumbnailWidth, QRectF* bounds = nullptr) const;
    // Where a thumbnail's picture starts on the slide (a lecture page: its page).
    virtual QPointF ThumbnailOrigin() const { return {}; }
    void SetRates(float x, float y) {
        m_xRate = x;
        m_yRate = y;
    }
    float xRate() const { return m_xRate; }
    float yRate() const { return m_yRate; }
    const QRectF& showModeRect() const { return m_showModeRect; }
    void SetShowModeRect(const QRectF& r) { m_showModeRect = r; }

    // The "Slide" element: WriteXml/ReadXml on a caller's element, GetXml and
    // LoadXml as text. LoadXml answers E_FAIL for text that does not parse.
    HRESULT WriteXml(const kp::xml::Document& document, const kp::xml::Element& element, int32_t flags);
    // Whether WriteXml may run on another thread than the lesson's while
    // that thread writes other pages: the page has no effects and every item
    // on it (shown or kept) writes only itself (IKpThreadFreeStorage).
    bool WritesOnAnyThread() const;
    HRESULT ReadXml(const kp::xml::Element& element, const kp::xml::Document& document, int32_t flags);
    QString GetXml(int32_t flags);
    HRESULT LoadXml(const QString& text, int32_t flags);

    // The tag text: name "|$|" value "|$|" for each tag in key order; "|",
    // "$" and "%" inside names and values are written as %7C, %24 and %25.
    static QString FormatTags(const std::map<QString, QString>& tags);
    static std::map<QString, QString> ParseTags(const QString& text);

private:
    friend class CKpSlidePrepareLectures;
    friend class CKpOfficeDoc;  // turns the show's annotation pages into screen pages
    // Offsets, rates and matrix reset; a white "Screen" page, no longer a PowerPoint page.
    void BecomeScreenPage();

    int documentVersion() const;
    // The undoable colour and background-file changes of this one slide.
    HRESULT SetColorByCommand(uint32_t oleColor, uint8_t alpha);
    HRESULT ChangeBackFileByCommand(const QString& path);
    // The background lines follow a zoom of factor rx with matrix m unless
    // they would become finer than a twentieth of their size.
    void applyGridRule(float rx, const QTransform& m);
    void moveItems(float dx, float dy, const float* scale /* cx, cy, rx, ry */);

    CKpPresentation* m_presentation = nullptr;
    VARIANT_BOOL m_needUpdate = 0;
    CKpPrimitiveItems* m_items = nullptr; // one reference
    kp::ComPtr<CKpItemEffectInfos> m_effects;
    // Set while the effect player plays (it is not entered again).
    bool m_playingEffects = false;
    uint32_t m_transparentColor = 0x656565u;
    float m_xOffset = 0, m_yOffset = 0, m_xRate = 1.0f, m_yRate = 1.0f, m_lineScale = 1.0f;
    std::map<QString, QString> m_tags;
    ULONG m_slideId = 0;
    uint64_t m_netId = 0;
    QString m_type = QStringLiteral("Normal");
    uint32_t m_color = 0xFFFFFFFFu;
    QString m_backgroundFile;
    QString m_flashFile;
    int32_t m_lineType = DRAWBACKGROUND_NONE;
    std::unique_ptr<KpSlideBackTextureLine> m_lineSet;
    QTransform m_lineMatrix;
    QTransform m_slideMatrix;
    QRectF m_backgroundSource;
    ImageDisplayType m_displayType = DisplayCenter;
    float m_activeSlideRateOfChange = 1.0f;
    int32_t m_screenWidth = 0, m_screenHeight = 0;
    bool m_pptPage = false;
    bool m_annotation = false;
    QRectF m_slideRect;
    bool m_refit = true;
    std::unique_ptr<KpSlideCache> m_cache;
    QRectF m_showModeRect;
    QRectF m_savedRect;
    int32_t m_lastProjection = 1;
    LONG m_lastUiState = -1;
};
