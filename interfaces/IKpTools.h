// IKpTools: what every on-screen tool of the tools plug-in offers the
// plug-in object (creating its window, showing and hiding it, the screen area
// it may use, the interface language and its shown/hidden state), and the
// default interfaces of the tools that extend it.
#pragma once

#include "platform/com/KpDispatch.h"
#include "platform/com/KpGuid.h"

#include <cstdint>

struct IKpPresentation;

// The tool's state: shown (or open) 0, hidden (or closed) 1.
enum ToolsStateType : int16_t {
    ToolsState_Show = 0,
    ToolsState_Hide = 1,
    ToolsState_Open = 0,
    ToolsState_Close = 1,
};

// The shapes the compasses and the protractor draw.
enum SHAPEENUM : int32_t { SHAPE_RADIN = 1, SHAPE_ANGLE = 2, SHAPE_SECTOR = 3 };

// Window handles are 32-bit numbers here, as the presentations give their root window.
struct IKpTools : IDispatch {
    // The tool's window, an owned pop-up of the parent, shown when nShow is not 0.
    virtual HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) = 0;
    virtual HRESULT ShowTool(LONG nShow) = 0;
    // The tool's frame-event sink on the source's connection point for iid
    // (the main frame's events when iid is null).
    virtual HRESULT AdviseEventsSource(IUnknown* source, GUID* iid) = 0;
    virtual HRESULT UnAdviseEventsSource(IUnknown* source, GUID* iid) = 0;
    virtual HRESULT SetResetRange(LONG x, LONG y, LONG width, LONG height) = 0;
    virtual HRESULT IsHide(VARIANT_BOOL* hidden) = 0;
    virtual HRESULT SetLocaleID(ULONG lcid) = 0;
    virtual HRESULT get_ToolsState(ToolsStateType* state) = 0;
    virtual HRESULT put_ToolsState(ToolsStateType state) = 0;
};
KP_DECLARE_IID(IKpTools, "5BB00800-F9AF-4550-A8C3-095CAA154C3C")

// The instruments: where they announce each line they draw (a message
// number and a window; 0 sends nothing).
struct IKpToolsMathRuler : IKpTools {
    virtual HRESULT SetEventHandle(UINT messageId, int32_t window) = 0;
};
KP_DECLARE_IID(IKpToolsMathRuler, "9C41FF7B-9740-4061-97CC-AD611B5EC41F")
struct IKpToolsMath3060Triangle : IKpTools {
    virtual HRESULT SetEventHandle(UINT messageId, int32_t window) = 0;
};
KP_DECLARE_IID(IKpToolsMath3060Triangle, "D98FED12-35C5-4A6D-B763-FF777CB33D16")
struct IKpToolsMath4545Triangle : IKpTools {
    virtual HRESULT SetEventHandle(UINT messageId, int32_t window) = 0;
};
KP_DECLARE_IID(IKpToolsMath4545Triangle, "A83483E8-9875-4ABE-83BA-E2C7F67BAD1D")
struct IKpToolsMathCompasses : IKpTools {
    virtual HRESULT SetEventHandle(UINT messageId, int32_t window) = 0;
};
KP_DECLARE_IID(IKpToolsMathCompasses, "8BD5A7CF-9BF7-4AD7-893F-123F1B373E42")
struct IKpToolsMathProtractor : IKpTools {
    virtual HRESULT SetEventHandle(UINT messageId, int32_t window) = 0;
};
KP_DECLARE_IID(IKpToolsMathProtractor, "79756E82-2431-4434-AEE2-0434FE95CEB2")

// The instruments' outgoing event interfaces (offered, never raised: lines
// reach the slide and the event window directly).
struct _IToolsRulerEvents : IDispatch {};
KP_DECLARE_IID(_IToolsRulerEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E17FF")
struct _ITools3060TriangleEvents : IDispatch {};
KP_DECLARE_IID(_ITools3060TriangleEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E13FF")
struct _ITools4545TriangleEvents : IDispatch {};
KP_DECLARE_IID(_ITools4545TriangleEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E14FF")
struct _IToolsCompassEvents : IDispatch {};
KP_DECLARE_IID(_IToolsCompassEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E15FF")
struct _IToolsProtractorEvents : IDispatch {};
KP_DECLARE_IID(_IToolsProtractorEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E16FF")

// The screen capture: the last picture is never handed out this way (S_OK,
// nothing written); pictures reach the slide through the picture tool.
struct IKpToolsCaptureImg : IKpTools {
    virtual HRESULT GetCapturedBitmap(LONG* bitmap) = 0;
};
KP_DECLARE_IID(IKpToolsCaptureImg, "F88DB237-FD48-4086-84BB-9E1B3E0F5385")
struct _IToolsCaptureEvents : IDispatch {};
KP_DECLARE_IID(_IToolsCaptureEvents, "225F7B7F-DF2E-4461-8EEF-D9A5EB2E12FF")

// The shades: the curtain, the spotlight and the wrap screen (nothing beyond IKpTools).
struct IKpToolsCurtain : IKpTools {};
KP_DECLARE_IID(IKpToolsCurtain, "6E2B8C41-5A7D-4F3E-9B12-C84D0A6F3E21")
struct IKpToolsSpotLight : IKpTools {};
KP_DECLARE_IID(IKpToolsSpotLight, "A3F1D5B7-2C84-4E69-8D0A-71B3E9C5F402")
struct IKpToolsWrapScreen : IKpTools {};
KP_DECLARE_IID(IKpToolsWrapScreen, "D47E0B29-8F15-4C3A-B6E8-5A9C21D7F083")
// The viewer (nothing beyond IKpTools).
struct IKpToolsViewer : IKpTools {};
KP_DECLARE_IID(IKpToolsViewer, "B2E95D18-6C3F-4A7B-8E21-39D4F0A6C5B8")
// The scrolling subtitle (nothing beyond IKpTools; no command opens it).
struct IKpToolsSubtitle : IKpTools {};
KP_DECLARE_IID(IKpToolsSubtitle, "0F3A6C92-7B41-4E58-9D2C-B65E8A1F4D37")

// The note (writing panel): its own presentation and canvas window.
struct IKpToolsNote : IKpTools {
    virtual HRESULT get_Presentation(IKpPresentation** presentation) = 0;
    virtual HRESULT get_CanvasWnd(LONG* window) = 0;
};
KP_DECLARE_IID(IKpToolsNote, "13916527-49D3-47B9-B76B-4924EE2D4212")

// The plug-in object's class and interface, and the type library of the tools.
inline constexpr CLSID CLSID_KpToolsMathRuler = kp::guid("EF4F822B-0C32-4384-931F-F4EC90A1E9F9");
inline constexpr CLSID CLSID_KpToolsMath3060Triangle = kp::guid("F8B5BE20-9CAD-46E9-8092-571F8C2CC901");
inline constexpr CLSID CLSID_KpToolsMath4545Triangle = kp::guid("8A9E708C-909E-4939-8D49-56B065992FBC");
inline constexpr CLSID CLSID_KpToolsMathCompasses = kp::guid("D14ED34A-4874-4391-972B-ACA46BC9172F");
inline constexpr CLSID CLSID_KpToolsMathProtractor = kp::guid("087A6DC0-5CBF-46DB-BF00-06DBF504AD3D");
inline constexpr CLSID CLSID_KpToolsCaptureImg = kp::guid("02EEF923-D41F-4BB1-97AC-B7CB6BC25BBA");
inline constexpr CLSID CLSID_GizmarkManager = kp::guid("586F436A-E914-435C-A9F3-04CE2CA0EFF0");
inline constexpr GUID LIBID_GizmarkLib = kp::guid("2C625C3B-6524-4E83-9D4B-53ECA3084FD7");
