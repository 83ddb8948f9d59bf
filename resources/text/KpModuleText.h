// CKpModuleText (module 9, "Stowery.KpModuleText"): the text tool. Branch 0
// opens text boxes: a drag opens one over the dragged rectangle, a click on
// empty canvas a small one there, a click on a text box edits that box with
// the caret at the tap, and a click while a box is edited ends the editing.
// Branch 1 (handwriting into a new box) hands its strokes to a recognition
// module attached to the box; while no recognition engine is offered the
// strokes are dropped. As the item builder of "KpTextBoard" and of the older
// "KpExternalLink" it makes the text boxes documents are read into.
//
// The frame hears of the tool's box through requests posted to the
// presentation's root window: WM_APP + 1010 (39, the box or 0) whenever the
// box changes, WM_APP + 1013 (39, 0) when a click ends editing.
#pragma once

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModuleImpl.h"
#include "platform/com/KpConnectionPoint.h"
#include "resources/text/KpItemText.h"

#include <QPointF>

// {7164187A-9FDF-44E3-BB13-D5D159918B2C}
constexpr CLSID CLSID_KpModuleText = kp::guid("7164187A-9FDF-44E3-BB13-D5D159918B2C");

namespace kp::stowery {
constexpr uint32_t kWmTextToolBox = 0x8000 + 1010;   // (39, the box)
constexpr uint32_t kWmTextEditEnded = 0x8000 + 1013; // (39, 0)
constexpr uint32_t kWmTextEditPrimitive = 0x0400 + 330;
constexpr uintptr_t kTextRequest = 39;
constexpr intptr_t kTextCursor = 205;
constexpr intptr_t kHandwritingCursor = 202;
constexpr DWORD kSinkNotAdvised = 0xFEFEFEFE;

// Posts a notice of the text tool to the presentation's root window (the
// frame's); false without one.
bool PostToTextFrame(IKpPresentation* presentation, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The handwriting recognition module attached to a box: what the text tool
// sets on it from the frame's text information.
class ITextRecognitionModule {
public:
    virtual ~ITextRecognitionModule() = default;
    virtual void SetRecognitionLanguage(int language) = 0;
    virtual void SetRecognitionDelay(int milliseconds) = 0;
    virtual void SetRecognitionFontSize(int size) = 0;
};
} // namespace kp::stowery

class CKpModuleText;
class CHWRecogModueAtl;

// The tool's sink on the main frame's events: only OnTextInfor is heard.
class CKpTextFrameSink
    : public kp::ComObject<CKpTextFrameSink, kp::DispatchImpl<CKpTextFrameSink, _IMainFrameWindowEvents>,
                           kp::Via<IDispatch, _IMainFrameWindowEvents>> {
public:
    static const kp::DispatchTable<CKpTextFrameSink>& dispatchTable();
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override;
    CKpModuleText* module = nullptr;
};

class CKpModuleText : public CKpModuleBase<CKpModuleText> {
public:
    static constexpr bool aggregatable = true;

    CKpModuleText();
    ~CKpModuleText();

    HRESULT Clearup() override;
    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant& param) override;
    HRESULT EditPrimitiveItem(IKpPrimitiveItem* item) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    // Text boxes by type name.
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    // The frame's text information (value and its kind): 0 the recognition
    // language, 1 its delay in milliseconds, 2 the size of recognised text;
    // heard only while the current box has a recognition module.
    void OnTextInfor(int32_t number, int32_t type);

    // For the handwriting branch and tests.
    void AttachRecognition(CKpItemText* box, kp::stowery::ITextRecognitionModule* module);
    CKpItemText* CurrentBox() const { return m_current.get(); }
    CKpItemText* PendingBox() const { return m_pending.get(); }
    bool HandwritingMode() const { return m_handwriting; }
    int PenPhase() const { return m_penPhase; }
    bool EventsAdvised() const { return m_sinkCookie != kp::stowery::kSinkNotAdvised; }

private:
    kp::ComPtr<CKpItemText> newBox();
    void adviseFrame();
    void unadviseFrame();
    void endEditing(int32_t penId);
    void notifyFrame();
    bool postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool uiRightToLeft();
    kp::ComPtr<IKpPrimitiveItem> textBoxAt(float x, float y);
    kp::stowery::ITextRecognitionModule* recognitionOf(CKpItemText* box) const;
    void dropPending();
    // The recognition module attached to the current box, attaching it first.
    CHWRecogModueAtl* handwritingModule();

    kp::ComPtr<CKpItemText> m_current;
    kp::ComPtr<CKpItemText> m_pending;
    bool m_boxOnSlide = false;
    bool m_handwriting = false;
    int m_penPhase = 1; // 1 opening by dragging, 0 strokes to recognition, 2 handwriting into the box
    QPointF m_firstStroke;
    bool m_handwritingPlaced = false;
    kp::ComPtr<CKpTextFrameSink> m_sink;
    kp::ComPtr<IConnectionPoint> m_framePoint;
    DWORD m_sinkCookie = kp::stowery::kSinkNotAdvised;
    CKpItemText* m_recognitionBox = nullptr;
    kp::stowery::ITextRecognitionModule* m_recognition = nullptr;
    CHWRecogModueAtl* m_hwModule = nullptr; // the process's, while attached
};
