// Stand-ins for the automation interfaces of the document model: every
// operation answers E_NOTIMPL, so a test document overrides only the ones
// the code under test calls.
#pragma once

#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QImage>

namespace kptest {

class PresentationStub : public IKpPresentation {
public:
    using KpImplementedInterface = IKpPresentation;
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& /*iid*/, const QString* /*names*/, UINT /*count*/, LCID /*lcid*/, DISPID* /*ids*/) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID /*id*/, const IID& /*iid*/, LCID /*lcid*/, WORD /*flags*/, DISPPARAMS* /*params*/, KpVariant* /*result*/, EXCEPINFO* /*excepInfo*/, UINT* /*argErr*/) override { return E_NOTIMPL; }
    HRESULT get_Application(IKpApplication** /*application*/) override { return E_NOTIMPL; }
    HRESULT put_Application(IKpApplication* /*application*/) override { return E_NOTIMPL; }
    HRESULT get_Slides(IKpSlides** /*slides*/) override { return E_NOTIMPL; }
    HRESULT get_Name(QString* /*name*/) override { return E_NOTIMPL; }
    HRESULT get_Path(QString* /*path*/) override { return E_NOTIMPL; }
    HRESULT get_PathName(QString* /*pathName*/) override { return E_NOTIMPL; }
    HRESULT put_PathName(const QString& /*pathName*/) override { return E_NOTIMPL; }
    HRESULT get_RootWnd(LONG* /*rootWnd*/) override { return E_NOTIMPL; }
    HRESULT put_RootWnd(LONG /*rootWnd*/) override { return E_NOTIMPL; }
    HRESULT get_DataOptions(IKpDataOptions** /*options*/) override { return E_NOTIMPL; }
    HRESULT get_Modules(IKpModules** /*modules*/) override { return E_NOTIMPL; }
    HRESULT get_CanvasWnd(LONG* /*canvasWnd*/) override { return E_NOTIMPL; }
    HRESULT ShortCut(const QString& /*param*/, KpVariant* /*value*/) override { return E_NOTIMPL; }
    HRESULT FileNew() override { return E_NOTIMPL; }
    HRESULT FileOpen(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT FileSave() override { return E_NOTIMPL; }
    HRESULT FileSaveAs(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT FileClose() override { return E_NOTIMPL; }
    HRESULT FileMerge(const QString& /*theFileName*/, const QString& /*otherFileName*/) override { return E_NOTIMPL; }
    HRESULT FileExport(LONG /*type*/, const QString& /*fileName*/, LONG /*startSlide*/, LONG /*endSlide*/, VARIANT_BOOL /*exportAndRestore*/) override { return E_NOTIMPL; }
    HRESULT IsDirty(VARIANT_BOOL* /*dirty*/) override { return E_NOTIMPL; }
    HRESULT SetDirty(VARIANT_BOOL /*dirty*/) override { return E_NOTIMPL; }
    HRESULT FileImport(LONG /*type*/, const QString& /*fileName*/, LONG /*startSlide*/, LONG /*endSlide*/) override { return E_NOTIMPL; }
    HRESULT GetXMLDocRootElement(kp::xml::Element* /*root*/) override { return E_NOTIMPL; }
    HRESULT AddCommand(IKpCommand* /*command*/) override { return E_NOTIMPL; }
    HRESULT AddCommandString(const uint8_t* /*data*/, LONG /*size*/, LONG /*flag*/) override { return E_NOTIMPL; }
    HRESULT UndoCommand() override { return E_NOTIMPL; }
    HRESULT RedoCommand() override { return E_NOTIMPL; }
    HRESULT GetCommandItemRange(IKpPrimitiveItemRange** /*range*/) override { return E_NOTIMPL; }
    HRESULT get_NetWorksInfo(IUnknown** /*info*/) override { return E_NOTIMPL; }
    HRESULT put_NetWorksInfo(IUnknown* /*info*/) override { return E_NOTIMPL; }
    HRESULT GetDefaultCreatingPainter(IKpCreatingPainter** /*painter*/) override { return E_NOTIMPL; }
    HRESULT AddItemBuilder(IUnknown* /*builder*/) override { return E_NOTIMPL; }
    HRESULT AddCommandBuilder(IUnknown* /*builder*/) override { return E_NOTIMPL; }
    HRESULT GetTabletDevice(LONG /*wnd*/, void** /*device*/) override { return E_NOTIMPL; }
    HRESULT PutTabletDevice(void* /*device*/) override { return E_NOTIMPL; }
    HRESULT CreateTabletDevice(void** /*device*/) override { return E_NOTIMPL; }
    HRESULT GetRecordingAndPlayInterface(IKpCommandsRecordingAndPlay** /*recording*/) override { return E_NOTIMPL; }
    HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** /*office*/) override { return E_NOTIMPL; }
    HRESULT RepaintRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/, VARIANT_BOOL /*repaint*/) override { return E_NOTIMPL; }
    HRESULT SetConfigFileName(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT IsUndoCommand(VARIANT_BOOL* /*value*/) override { return E_NOTIMPL; }
    HRESULT IsRedoCommand(VARIANT_BOOL* /*value*/) override { return E_NOTIMPL; }
    HRESULT GetBuildConfig(const KpVariant& /*in*/, KpVariant* /*out*/) override { return E_NOTIMPL; }
    HRESULT get_NetID(uint64_t* /*netId*/) override { return E_NOTIMPL; }
    HRESULT put_NetID(uint64_t /*netId*/) override { return E_NOTIMPL; }
    HRESULT SetPresentationType(const QString& /*presentationType*/) override { return E_NOTIMPL; }
    HRESULT SetAidPresentationParamters(IKpPresentation* /*mainPresentation*/) override { return E_NOTIMPL; }
    HRESULT ClearAidPresentationParamters(IKpPresentation* /*mainPresentation*/) override { return E_NOTIMPL; }
    HRESULT FileCloseLast() override { return E_NOTIMPL; }
};

class SlidesStub : public IKpSlides {
public:
    using KpImplementedInterface = IKpSlides;
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& /*iid*/, const QString* /*names*/, UINT /*count*/, LCID /*lcid*/, DISPID* /*ids*/) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID /*id*/, const IID& /*iid*/, LCID /*lcid*/, WORD /*flags*/, DISPPARAMS* /*params*/, KpVariant* /*result*/, EXCEPINFO* /*excepInfo*/, UINT* /*argErr*/) override { return E_NOTIMPL; }
    HRESULT get_ActiveSlide(IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT get_ThumbnailHWND(LONG /*parentWnd*/, LONG* /*wnd*/) override { return E_NOTIMPL; }
    HRESULT get_SlideCount(LONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT get_Slide(LONG /*index*/, IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT get_MultiSelectMode(LONG* /*mode*/) override { return E_NOTIMPL; }
    HRESULT get_ShowSlideID(int32_t* /*index*/) override { return E_NOTIMPL; }
    HRESULT get_EffectsPlayModel(VARIANT_BOOL* /*mode*/) override { return E_NOTIMPL; }
    HRESULT put_EffectsPlayModel(VARIANT_BOOL /*mode*/) override { return E_NOTIMPL; }
    HRESULT get_TemplatesOperation(IKpTemplatesOperation** /*operation*/) override { return E_NOTIMPL; }
    HRESULT get_SlidesParameter(const QString& /*type*/, KpVariant* /*value*/) override { return E_NOTIMPL; }
    HRESULT put_SlidesParameter(const QString& /*type*/, const KpVariant& /*value*/) override { return E_NOTIMPL; }
    HRESULT AddSlide(LONG /*index*/, const QString& /*slideType*/, uint32_t /*color*/, const QString& /*backFile*/, IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT ToSlideRange(const KpVariant& /*para*/, IKpSlideRange** /*range*/) override { return E_NOTIMPL; }
    HRESULT SlideChangeShow(LONG /*index*/, IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT Paste(LONG /*index*/, IKpSlideRange** /*range*/) override { return E_NOTIMPL; }
    HRESULT ChangeMultiSelectMode(VARIANT_BOOL /*forceExit*/) override { return E_NOTIMPL; }
    HRESULT DeleteMultiSelectSlides() override { return E_NOTIMPL; }
    HRESULT SlidesPlayback(LONG /*firstSlide*/, LONG /*lastSlide*/) override { return E_NOTIMPL; }
    HRESULT GetQuestionManager(IKpQuestionManager** /*manager*/) override { return E_NOTIMPL; }
    HRESULT GetSlidesProperty(uint32_t* /*color*/, QString* /*backFile*/, QString* /*backFlash*/) override { return E_NOTIMPL; }
    HRESULT SetSlidesProperty(uint32_t /*color*/, const QString& /*backFile*/, const QString& /*backFlash*/) override { return E_NOTIMPL; }
    HRESULT SaveSlideTemplate(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT ApplySlideTemplate(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT RenderSlideTemplate(const QString& /*fileName*/, QImage* /*image*/) override { return E_NOTIMPL; }
    HRESULT get_SlideRatioSize(float* /*percent*/) override { return E_NOTIMPL; }
    HRESULT put_SlideRatioSize(float /*percent*/) override { return E_NOTIMPL; }
    HRESULT SetShowActiveSlide(LONG /*index*/, VARIANT_BOOL /*mainSide*/, LONG /*pageCount*/, LONG /*pageNumber*/) override { return E_NOTIMPL; }
    HRESULT RetainSlideConsistentAsMain(IKpSlides* /*mainSlides*/, VARIANT_BOOL /*add*/, uint64_t* /*netId*/, LONG* /*index*/) override { return E_NOTIMPL; }
    HRESULT AdjustAidSlideSequence(LONG /*fromIndex*/, LONG /*toIndex*/) override { return E_NOTIMPL; }
    HRESULT GetSlideGraphic(LONG /*index*/, void** /*graphic*/) override { return E_NOTIMPL; }
    HRESULT AdaptiveSlideAsTeachLesson(LONG /*index*/) override { return E_NOTIMPL; }
};

class SlideStub : public IKpSlide {
public:
    using KpImplementedInterface = IKpSlide;
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& /*iid*/, const QString* /*names*/, UINT /*count*/, LCID /*lcid*/, DISPID* /*ids*/) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID /*id*/, const IID& /*iid*/, LCID /*lcid*/, WORD /*flags*/, DISPPARAMS* /*params*/, KpVariant* /*result*/, EXCEPINFO* /*excepInfo*/, UINT* /*argErr*/) override { return E_NOTIMPL; }
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** /*items*/) override { return E_NOTIMPL; }
    HRESULT get_NeedUpdateRect(VARIANT_BOOL* /*value*/) override { return E_NOTIMPL; }
    HRESULT put_NeedUpdateRect(VARIANT_BOOL /*value*/) override { return E_NOTIMPL; }
    HRESULT get_ContentImage(QImage** /*image*/) override { return E_NOTIMPL; }
    HRESULT get_SlideID(ULONG* /*id*/) override { return E_NOTIMPL; }
    HRESULT get_SlideColor(uint32_t* /*color*/) override { return E_NOTIMPL; }
    HRESULT put_SlideColor(uint32_t /*color*/) override { return E_NOTIMPL; }
    HRESULT get_SlideBackFile(QString* /*file*/) override { return E_NOTIMPL; }
    HRESULT put_SlideBackFile(const QString& /*file*/) override { return E_NOTIMPL; }
    HRESULT get_SlideBackgroundTextureLine(BackgroundTextureLineType* /*type*/) override { return E_NOTIMPL; }
    HRESULT put_SlideBackgroundTextureLine(BackgroundTextureLineType /*type*/) override { return E_NOTIMPL; }
    HRESULT get_NetID(uint64_t* /*netId*/) override { return E_NOTIMPL; }
    HRESULT get_BackFileDisplayType(ImageDisplayType* /*type*/) override { return E_NOTIMPL; }
    HRESULT put_BackFileDisplayType(ImageDisplayType /*type*/) override { return E_NOTIMPL; }
    HRESULT get_SlideType(QString* /*type*/) override { return E_NOTIMPL; }
    HRESULT get_ItemEffectInfos(IKpItemEffectInfos** /*effects*/) override { return E_NOTIMPL; }
    HRESULT get_SpecifiedImage(LONG /*flags*/, QImage* /*image*/) override { return E_NOTIMPL; }
    HRESULT get_SlideParameter(const QString& /*name*/, KpVariant* /*value*/) override { return E_NOTIMPL; }
    HRESULT Copy() override { return E_NOTIMPL; }
    HRESULT Cut() override { return E_NOTIMPL; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT Translate(float /*dx*/, float /*dy*/, VARIANT_BOOL /*wantTransformBack*/) override { return E_NOTIMPL; }
    HRESULT TranslateAndScale(float /*dx*/, float /*dy*/, float /*cx*/, float /*cy*/, float /*rx*/, float /*ry*/, VARIANT_BOOL /*wantTransformBack*/) override { return E_NOTIMPL; }
    HRESULT Scale(float /*cx*/, float /*cy*/, float /*rx*/, float /*ry*/, VARIANT_BOOL /*wantTransformBack*/) override { return E_NOTIMPL; }
    HRESULT ChangeBackFile(const QString& /*path*/) override { return E_NOTIMPL; }
    HRESULT SlideAllItemsVisible() override { return E_NOTIMPL; }
    HRESULT GetBackgroundImage(float /*x*/, float /*y*/, float /*width*/, float /*height*/, QImage* /*image*/) override { return E_NOTIMPL; }
    HRESULT SlideClearUp() override { return E_NOTIMPL; }
    HRESULT PrintSlide(QPainter* /*painter*/) override { return E_NOTIMPL; }
    HRESULT SlideTypeIsPPT(VARIANT_BOOL* /*value*/) override { return E_NOTIMPL; }
    HRESULT DrawPrintViewThumbnail(QPainter* /*painter*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/) override { return E_NOTIMPL; }
    HRESULT ClonedEffectInfos(IKpItemEffectInfos** /*effects*/) override { return E_NOTIMPL; }
    HRESULT EffectsPlayer(const KpVariant& /*netIds*/, const KpVariant& /*executeTypes*/) override { return E_NOTIMPL; }
    HRESULT GetFlashEffectInterface(IUnknown** /*flash*/) override { return E_NOTIMPL; }
    HRESULT PutTransparentColor(uint32_t /*color*/, LONG /*transparency*/) override { return E_NOTIMPL; }
};

class PrimitiveItemsStub : public IKpPrimitiveItems {
public:
    using KpImplementedInterface = IKpPrimitiveItems;
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& /*iid*/, const QString* /*names*/, UINT /*count*/, LCID /*lcid*/, DISPID* /*ids*/) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID /*id*/, const IID& /*iid*/, LCID /*lcid*/, WORD /*flags*/, DISPPARAMS* /*params*/, KpVariant* /*result*/, EXCEPINFO* /*excepInfo*/, UINT* /*argErr*/) override { return E_NOTIMPL; }
    HRESULT get_Count(ULONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT get_ItemsCount(ULONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT Range(const KpVariant& /*para*/, IKpPrimitiveItemRange** /*range*/) override { return E_NOTIMPL; }
    HRESULT Paste(VARIANT_BOOL /*offset*/, float /*xPasted*/, float /*yPasted*/, IKpPrimitiveItemRange** /*range*/) override { return E_NOTIMPL; }
    HRESULT Item(const KpVariant& /*para*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT Clearup(VARIANT_BOOL /*release*/) override { return E_NOTIMPL; }
    HRESULT ItemFromAll(const KpVariant& /*para*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddPrimitiveItem(LONG /*index*/, IKpPrimitiveItem* /*item*/, LONG /*invalidate*/) override { return E_NOTIMPL; }
    HRESULT AddSegment(float /*startX*/, float /*startY*/, float /*endX*/, float /*endY*/, LONG /*index*/, SegmentType /*type*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddArc(float /*rectX*/, float /*rectY*/, float /*rectWidth*/, float /*rectHeight*/, float /*startAngle*/, float /*sweepAngle*/, LONG /*index*/, ArcType /*type*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddEllipse(float /*rectX*/, float /*rectY*/, float /*rectWidth*/, float /*rectHeight*/, float /*angle*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddCircle(float /*rectX*/, float /*rectY*/, float /*rectRadius*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddRectangle(float /*rectX*/, float /*rectY*/, float /*rectWidth*/, float /*rectHeight*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddTriangle(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, float /*x3*/, float /*y3*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddRombus(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, float /*x3*/, float /*y3*/, float /*x4*/, float /*y4*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddCorner(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, float /*x3*/, float /*y3*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddRegularPolygon(float /*rectX*/, float /*rectY*/, float /*rectRadius*/, float /*angle*/, int32_t /*sideNum*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddImageAccordName(const QString& /*file*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddImageAccordGdiplusImage(QImage* /*image*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddVideo(const QString& /*file*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddAudio(const QString& /*file*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, LONG /*addPlay*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddFlash(const QString& /*file*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddTextBoard(const QString& /*text*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, VARIANT_BOOL /*edit*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddGraph(const QString& /*dataFile*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, LONG /*index*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddPolyline(float /*rectX*/, float /*rectY*/, const QString& /*points*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddPolygon(float /*rectX*/, float /*rectY*/, const QString& /*points*/, LONG /*index*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT AddSpecialItem(const QString& /*type*/, float /*var1*/, float /*var2*/, float /*var3*/, float /*var4*/, const QString& /*variant1*/, const QString& /*variant2*/, IKpRenderProperty* /*render*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT ShowVectorItemsErase(int32_t /*position*/) override { return E_NOTIMPL; }
    HRESULT ShowVectorItemsInsert(IKpPrimitiveItem* /*item*/, int32_t /*position*/) override { return E_NOTIMPL; }
};

// Every document service answers E_NOTIMPL: a test document overrides the
// ones the commands under test call (a command finds no slide list then).
class DocumentServicesStub : public IKpDocumentServices {
public:
    using KpImplementedInterface = IKpDocumentServices;
    HRESULT CreateCommandByName(const QString& /*name*/, IKpCommand** /*command*/) override { return E_NOTIMPL; }
    HRESULT CreateItemByName(const QString& /*type*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT TakeRunningItemNumber(ULONG* /*number*/) override { return E_NOTIMPL; }
    HRESULT IsBuildOptionSet(const QString& /*option*/, VARIANT_BOOL* /*set*/) override { return E_NOTIMPL; }
    HRESULT Fire_DualBoardPluginNotify(const QString& /*type*/, LONG /*index*/) override { return E_NOTIMPL; }
    HRESULT HasNetworkSink(VARIANT_BOOL* /*connected*/) override { return E_NOTIMPL; }
    HRESULT PlayBackItem(IKpPrimitiveItem* /*item*/, IKpCommandsPlayer* /*player*/) override { return E_NOTIMPL; }
    HRESULT FindSlideByNetID(KpSlideList /*list*/, uint64_t /*netId*/, IKpSlide** /*slide*/, LONG* /*index*/) override { return E_NOTIMPL; }
    HRESULT InvalidateSlideRect(IKpSlide* /*slide*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/, VARIANT_BOOL /*flag*/) override { return E_NOTIMPL; }
    HRESULT DrawItemAndNotifySlide(IKpSlide* /*slide*/, IKpPrimitiveItem* /*item*/, VARIANT_BOOL /*invalidate*/) override { return E_NOTIMPL; }
    HRESULT DrawItemAndNotifyItem(IKpSlide* /*slide*/, IKpPrimitiveItem* /*item*/, VARIANT_BOOL /*invalidate*/) override { return E_NOTIMPL; }
    HRESULT FindItemByNetID(IKpSlide* /*slide*/, KpItemList /*list*/, uint64_t /*netId*/, IKpPrimitiveItem** /*item*/, LONG* /*index*/) override { return E_NOTIMPL; }
    HRESULT InsertItemAt(IKpSlide* /*slide*/, IKpPrimitiveItem* /*item*/, LONG /*index*/, KpItemList /*list*/) override { return E_NOTIMPL; }
    HRESULT RemoveItemAt(IKpSlide* /*slide*/, KpItemList /*list*/, LONG /*index*/) override { return E_NOTIMPL; }
    HRESULT GetVisibleSlideCount(LONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetVisibleSlide(LONG /*index*/, IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT InsertVisibleSlide(IKpSlide* /*slide*/, LONG /*index*/) override { return E_NOTIMPL; }
    HRESULT RemoveVisibleSlideAt(LONG /*index*/) override { return E_NOTIMPL; }
    HRESULT GetActiveSlide(IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT SetActiveSlide(IKpSlide* /*slide*/) override { return E_NOTIMPL; }
    HRESULT GetActiveSlideIndex(LONG* /*index*/) override { return E_NOTIMPL; }
    HRESULT SetActiveSlideIndex(LONG /*index*/) override { return E_NOTIMPL; }
    HRESULT SetSlideChangeAllowed(VARIANT_BOOL /*allowed*/) override { return E_NOTIMPL; }
    HRESULT SetSelectedThumbnails(const QList<int32_t>& /*indexes*/) override { return E_NOTIMPL; }
    HRESULT GetSlidesDefaults(uint32_t* /*color*/, QString* /*backFile*/, QString* /*backFlash*/) override { return E_NOTIMPL; }
    HRESULT SetSlidesDefaults(uint32_t /*color*/, const QString& /*backFile*/, const QString& /*backFlash*/) override { return E_NOTIMPL; }
    HRESULT CreateSlide(IKpSlide** /*slide*/) override { return E_NOTIMPL; }
    HRESULT AddSlideToPool(IKpSlide* /*slide*/) override { return E_NOTIMPL; }
    HRESULT TakeSlideNumber(ULONG* /*number*/) override { return E_NOTIMPL; }
    HRESULT FireSlideChanged(const QString& /*type*/, const QString& /*source*/) override { return E_NOTIMPL; }
    HRESULT GetDataFolder(QString* /*folder*/) override { return E_NOTIMPL; }
    HRESULT GetCanvasScreenSize(LONG* /*width*/, LONG* /*height*/) override { return E_NOTIMPL; }
    HRESULT InitializeSlide(IKpSlide* /*slide*/, ULONG /*number*/, const QString& /*type*/, uint32_t /*color*/, const QString& /*backFile*/, VARIANT_BOOL /*annotation*/, VARIANT_BOOL /*capture*/) override { return E_NOTIMPL; }
    HRESULT GetSlideLook(IKpSlide* /*slide*/, uint32_t* /*color*/, QString* /*backFile*/, QString* /*backFlash*/) override { return E_NOTIMPL; }
    HRESULT SetSlideColor(IKpSlide* /*slide*/, uint32_t /*color*/) override { return E_NOTIMPL; }
    HRESULT SetSlideBackFile(IKpSlide* /*slide*/, const QString& /*file*/) override { return E_NOTIMPL; }
    HRESULT SetSlideBackFlash(IKpSlide* /*slide*/, const QString& /*file*/) override { return E_NOTIMPL; }
    HRESULT SetSlideMatrix(IKpSlide* /*slide*/, const QTransform& /*matrix*/) override { return E_NOTIMPL; }
    HRESULT SetSlideDisplayType(IKpSlide* /*slide*/, ImageDisplayType /*type*/) override { return E_NOTIMPL; }
    HRESULT SetSlideNetID(IKpSlide* /*slide*/, uint64_t /*netId*/) override { return E_NOTIMPL; }
    HRESULT SetSlideNumber(IKpSlide* /*slide*/, ULONG /*number*/) override { return E_NOTIMPL; }
    HRESULT ReadSlideXml(IKpSlide* /*slide*/, const kp::xml::Element& /*element*/, const kp::xml::Document& /*document*/, int32_t /*flags*/) override { return E_NOTIMPL; }
    HRESULT GetSlideXml(IKpSlide* /*slide*/, int32_t /*flags*/, QString* /*xml*/) override { return E_NOTIMPL; }
    HRESULT GetItems(IKpSlide* /*slide*/, KpItemList /*list*/, QList<IKpPrimitiveItem*>* /*items*/) override { return E_NOTIMPL; }
    HRESULT CollectGroupNetIDs(IKpPrimitiveItem* /*group*/, QList<uint64_t>* /*ids*/) override { return E_NOTIMPL; }
    HRESULT RenewGroupNetIDs(IKpPrimitiveItem* /*group*/) override { return E_NOTIMPL; }
    HRESULT CountGroupItems(IKpPrimitiveItem* /*group*/, LONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT SetGroupNetIDs(IKpPrimitiveItem* /*group*/, const QList<uint64_t>& /*ids*/, qsizetype* /*position*/) override { return E_NOTIMPL; }
    HRESULT GetEraserLists(KpEraserLists** /*lists*/) override { return E_NOTIMPL; }
    HRESULT ClearEveryPenSelection() override { return E_NOTIMPL; }
    HRESULT ResetPenTools() override { return E_NOTIMPL; }
    HRESULT RemoveItemFromPenSelections(IKpPrimitiveItem* /*item*/) override { return E_NOTIMPL; }
    HRESULT InvalidateCanvas(VARIANT_BOOL /*erase*/) override { return E_NOTIMPL; }
    HRESULT FindItemInPool(uint64_t /*netId*/, IKpPrimitiveItem** /*item*/) override { return E_NOTIMPL; }
    HRESULT SetSlideTextureLines(IKpSlide* /*slide*/, const QString& /*xml*/) override { return E_NOTIMPL; }
    HRESULT NotifyThumbnailBoard(const QString& /*notice*/, LONG /*index*/) override { return S_FALSE; }
    HRESULT GetNetworkSinks(QList<kp::ComPtr<IDispatch>>* /*sinks*/) override { return E_NOTIMPL; }
    HRESULT RemoveNetworkSink(IDispatch* /*sink*/) override { return E_NOTIMPL; }
    HRESULT FrameProjectChanged(LONG /*code*/) override { return E_NOTIMPL; }
};

} // namespace kptest
