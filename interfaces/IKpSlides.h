// IKpSlides: the ordered slides of a presentation, the active slide, page
// size and zoom; slide changes become commands.
#pragma once

#include "interfaces/IKpSlide.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"

#include <QString>

struct IKpSlideRange;
struct IKpTemplatesOperation;
struct IKpQuestionManager;

struct IKpSlides : IDispatch {
    virtual HRESULT get_ActiveSlide(IKpSlide** slide) = 0;
    virtual HRESULT get_ThumbnailHWND(LONG parentWnd, LONG* wnd) = 0;
    virtual HRESULT get_SlideCount(LONG* count) = 0;
    // E_FAIL when the index is not below the count.
    virtual HRESULT get_Slide(LONG index, IKpSlide** slide) = 0;
    virtual HRESULT get_MultiSelectMode(LONG* mode) = 0;
    virtual HRESULT get_ShowSlideID(int32_t* index) = 0;
    virtual HRESULT get_EffectsPlayModel(VARIANT_BOOL* mode) = 0;
    virtual HRESULT put_EffectsPlayModel(VARIANT_BOOL mode) = 0;
    virtual HRESULT get_TemplatesOperation(IKpTemplatesOperation** operation) = 0;
    // "SlideSize": an array of two texts, width and height.
    virtual HRESULT get_SlidesParameter(const QString& type, KpVariant* value) = 0;
    virtual HRESULT put_SlidesParameter(const QString& type, const KpVariant& value) = 0;
    // index -1: after the active slide. colour is ARGB.
    virtual HRESULT AddSlide(LONG index, const QString& slideType, uint32_t color, const QString& backFile,
                             IKpSlide** slide) = 0;
    virtual HRESULT ToSlideRange(const KpVariant& para, IKpSlideRange** range) = 0;
    virtual HRESULT SlideChangeShow(LONG index, IKpSlide** slide) = 0;
    virtual HRESULT Paste(LONG index, IKpSlideRange** range) = 0;
    virtual HRESULT ChangeMultiSelectMode(VARIANT_BOOL forceExit) = 0;
    virtual HRESULT DeleteMultiSelectSlides() = 0;
    virtual HRESULT SlidesPlayback(LONG firstSlide, LONG lastSlide) = 0;
    virtual HRESULT GetQuestionManager(IKpQuestionManager** manager) = 0;
    // Colour reference (red in the low byte).
    virtual HRESULT GetSlidesProperty(uint32_t* color, QString* backFile, QString* backFlash) = 0;
    virtual HRESULT SetSlidesProperty(uint32_t color, const QString& backFile, const QString& backFlash) = 0;
    virtual HRESULT SaveSlideTemplate(const QString& fileName) = 0;
    virtual HRESULT ApplySlideTemplate(const QString& fileName) = 0;
    virtual HRESULT RenderSlideTemplate(const QString& fileName, QImage* image) = 0;
    virtual HRESULT get_SlideRatioSize(float* percent) = 0;
    virtual HRESULT put_SlideRatioSize(float percent) = 0;
    virtual HRESULT SetShowActiveSlide(LONG index, VARIANT_BOOL mainSide, LONG pageCount, LONG pageNumber) = 0;
    virtual HRESULT RetainSlideConsistentAsMain(IKpSlides* mainSlides, VARIANT_BOOL add, uint64_t* netId,
                                                LONG* index) = 0;
    virtual HRESULT AdjustAidSlideSequence(LONG fromIndex, LONG toIndex) = 0;
    virtual HRESULT GetSlideGraphic(LONG index, void** graphic) = 0;
    virtual HRESULT AdaptiveSlideAsTeachLesson(LONG index) = 0;
};
KP_DECLARE_IID(IKpSlides, "D736C4B2-3108-40BB-9EB8-81CE67DCDC86")
