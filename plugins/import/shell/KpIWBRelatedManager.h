// The import plug-in's object, the one GetPlugin hands out: it follows the
// main frame's and the current presentation's events and runs the frame's
// import command ("ID_PI_IMPORT_DOCUMENT"): the teacher picks a document
// and its pages become new slides after the active one. The importer is
// chosen by the file's extension; the import button's proxy answers the
// frame's questions about the button.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "interfaces/KpPluginEventSinks.h"
#include "platform/com/KpEventSink.h"

#include <QImage>
#include <QMap>
#include <QString>

#include <functional>

namespace kp::tiberel {

inline constexpr CLSID CLSID_IWBRelatedManager = kp::guid("704F0F50-85AB-4448-8DBB-18C98099D0E0");
inline constexpr CLSID CLSID_UIBtnSetParam = kp::guid("5BE62DE9-71DB-42E5-9F82-85E15CA0B1F5");
inline constexpr GUID LIBID_TiberelLib = kp::guid("9AD816D9-B4C3-4550-A4EC-80EDD0A32131");
inline constexpr GUID kTiberelAppId = kp::guid("EA6111C8-9E56-492F-8B3C-52DE55F4ECC2");

inline const QString kImportCommand = QStringLiteral("ID_PI_IMPORT_DOCUMENT");

// An importer of one kind of document: adds the document's pages as slides
// of the application's presentation; 1 when it imported, 0 when not.
using DocumentImporter = std::function<int(IKpApplication* application, const QString& path)>;
// The importers by lower-case extension. The whiteboard package ("iwb") is
// always there; the Office and PDF importers put themselves in when built.
QMap<QString, DocumentImporter>& documentImporters();
void resetDocumentImporters();

// The open-file dialog of the import command: answers the chosen path or
// an empty text when the teacher cancels. Tests put an answer in place.
using OpenDocumentDialog = std::function<QString(const QString& caption, const QString& filter)>;
OpenDocumentDialog& openDocumentDialog();
// How a failed import is told to the teacher (a message box by default).
using ImportMessage = std::function<void(const QString& text)>;
ImportMessage& importMessage();

// The dialog's filter for the support options and the importers there are,
// in the dialog's own form ("IWB Files(*.iwb)|*.iwb;||"), and the same for
// Qt's file dialog ("IWB Files(*.iwb) (*.iwb)").
QString importFilter(IKpApplication* application);
QString qtFilter(const QString& filter);

// The caption of the import button (string 32768) in a Windows language id.
QString importCaption(uint16_t language);

// The import button's proxy: its command name, caption, state and pictures.
class CUIBtnSetParam
    : public kp::ComObject<CUIBtnSetParam, kp::DispatchImpl<CUIBtnSetParam, IKpUIElmentProxy>,
                           kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    CUIBtnSetParam();
    static const kp::DispatchTable<CUIBtnSetParam>& dispatchTable();
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override;
    void SetApplication(IKpApplication* application) { m_application = kp::ComPtr<IKpApplication>(application); }
    void SetLanguage(uint16_t language) { m_language = language; }
    uint16_t language() const { return m_language; }

private:
    kp::ComPtr<IKpApplication> m_application;
    QImage m_small; // 24 x 24
    QImage m_large; // 32 x 32
    uint16_t m_language = 0x0409;
};

class CIWBRelatedManager
    : public kp::ComObject<CIWBRelatedManager, kp::DispatchImpl<CIWBRelatedManager, IKpPlugin>, IKpPluginCommands> {
public:
    CIWBRelatedManager();
    ~CIWBRelatedManager() override;
    static const kp::DispatchTable<CIWBRelatedManager>& dispatchTable();

    // IKpPlugin
    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;
    // IKpPluginCommands: the frame enables its import command for it.
    HRESULT AnswersCommand(const QString& name, VARIANT_BOOL* answers) override;

    void OnChangeLanguage(int32_t previous, int32_t current);
    void OnPluginNotify(int32_t code, const QString& text);
    void OnChangeActivePresentation(const QString& type);
    // The import command: the dialog, then the importer of the extension.
    void ImportDocument();

    CUIBtnSetParam* proxy() const { return m_proxy.get(); }
    bool frameSinkConnected() const { return m_sinks.frame->connected(); }
    bool presentationSinkConnected() const { return m_sinks.presentation->connected(); }

private:
    void onFrameEvent(DISPID id, const DISPPARAMS* params);
    void onPresentationEvent(DISPID id, const DISPPARAMS* params);
    // Connects the presentation sink; the presentation it follows is kept.
    void followPresentation(IKpPresentation* presentation);

    kp::ComPtr<CUIBtnSetParam> m_proxy;
    // The presentation the presentation sink follows (only compared, never
    // called); null while it follows none.
    const IKpPresentation* m_followed = nullptr;
    // Last, so that it goes first: no event reaches a half-gone manager.
    kp::KpPluginEventSinks m_sinks;
};

// Module-wide values: the application given at connection and the one plug-in object.
kp::ComPtr<IKpApplication>& moduleApplication();
kp::ComPtr<IKpPlugin>& pluginInstance();

} // namespace kp::tiberel
