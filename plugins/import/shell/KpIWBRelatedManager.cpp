/*
 * Runs the frame's import command from the moment the plug-in is connected until it is
 * disconnected. OnConnection keeps the application in a module-wide reference, hooks the frame's
 * and the presentation's events and prepares the button's proxy; OnDisConnection undoes this. A
 * notice from the frame passes through onFrameEvent to OnPluginNotify, which compares its text
 * with the proxy's command name and starts ImportDocument. That asks for a path with a filter
 * built from the importer table and the options, then looks the importer up in the same table by
 * extension. The table, the dialog and the message are replaceable function-local statics, so
 * callers change them through the returned references.
 */
#include "plugins/import/shell/KpIWBRelatedManager.h"

#include "plugins/import/iwb/KpIWBFileImport.h"
#include "plugins/import/office/KpOfficeImport.h"
#include "platform/ui/KpWindowRegistry.h"
#include "platform/win/KpThreadLocale.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

Q_DECLARE_LOGGING_CATEGORY(tiberelLog)

namespace kp::tiberel {

namespace {

// Null without an application and also after a failed call, so callers need to test only the
// pointer.
kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> p;
    if (application && FAILED(application->get_Presentation(p.put()))) p.reset();
    return p;
}

kp::ComPtr<IKpMainFrame> frameOf(IKpApplication* application) {
    kp::ComPtr<IKpMainFrame> f;
    if (application && FAILED(application->get_MainFrame(f.put()))) f.reset();
    return f;
}

// The window the teacher sees (the frame's main window, found by the root
// window its documents know): the import's dialogs belong to it, so the
// window manager keeps them above it, never behind it.
QWidget* teacherWindow() {
    // Stays 0 when there is no presentation, and dialogOwner is then asked with that 0.
    LONG root = 0;
    if (kp::ComPtr<IKpPresentation> p = presentationOf(moduleApplication().get())) p->get_RootWnd(&root);
    return kp::ui::dialogOwner(root);
}

// Only the single digit "0" switches an option off; an absent one is on.
bool optionOn(IKpApplication* application, const char* key) {
    QString value;
    // Any result but S_OK counts as absent, other success codes such as S_FALSE included.
    if (!application || application->QueryFunFromConf(QString::fromLatin1(key), &value) != S_OK) return true;
    return value != u"0";
}

// A result of 0 is told to the teacher here, with the importer's own reason, because
// ImportDocument does not look at what an importer returns.
int importWhiteboardFile(IKpApplication* application, const QString& path) {
    CIWBFileImport import(application);
    const int result = import.ImportFile(path);
    if (!result && importMessage())
        importMessage()(QStringLiteral("The whiteboard file could not be imported: %1.").arg(import.lastError()));
    return result;
}

QMap<QString, DocumentImporter> carriedImporters() {
    return {{QStringLiteral("iwb"), &importWhiteboardFile}, {QStringLiteral("pdf"), &ImportPdfFile},
            {QStringLiteral("doc"), &ImportWordFile},       {QStringLiteral("docx"), &ImportWordFile},
            {QStringLiteral("xls"), &ImportExcelFile},      {QStringLiteral("xlsx"), &ImportExcelFile},
            {QStringLiteral("ppt"), &ImportPowerPointFile}, {QStringLiteral("pptx"), &ImportPowerPointFile}};
}

// The button's picture: a page with an arrow coming into it.
QImage buttonPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 24-unit grid and scaled to the asked size: at 32 pixels u is
    // 1.33, so the page's left edge at 8 units falls on pixel 10.7.
    const qreal u = size / 24.0;
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2 * u));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(8 * u, 2 * u);
    page.lineTo(18 * u, 2 * u);
    page.lineTo(22 * u, 6 * u);
    page.lineTo(22 * u, 22 * u);
    page.lineTo(8 * u, 22 * u);
    page.closeSubpath();
    p.drawPath(page);
    // Drawn after the page so that it lies on top: the shaft runs from x = 2, outside the page, to
    // its tip at x = 15, inside the page that begins at x = 8.
    p.setPen(QPen(QColor(0x1E, 0x88, 0x3C), 2.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(2 * u, 13 * u), QPointF(15 * u, 13 * u));
    p.drawLine(QPointF(11 * u, 9 * u), QPointF(15 * u, 13 * u));
    p.drawLine(QPointF(11 * u, 17 * u), QPointF(15 * u, 13 * u));
    return image;
}

} // namespace

QMap<QString, DocumentImporter>& documentImporters() {
    // Filled on the first call, then shared: an entry added or removed through the reference
    // changes both what the dialog offers and what ImportDocument can run.
    static QMap<QString, DocumentImporter> table = carriedImporters();
    return table;
}

// Replaces the whole table, so entries put in since the start are dropped and removed ones come
// back.
void resetDocumentImporters() { documentImporters() = carriedImporters(); }

OpenDocumentDialog& openDocumentDialog() {
    static OpenDocumentDialog dialog = [](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(teacherWindow(), caption, QString(), qtFilter(filter));
    };
    return dialog;
}

ImportMessage& importMessage() {
    static ImportMessage message = [](const QString& text) {
        // A message box needs a QApplication; under a plain QCoreApplication, or with no
        // application object, the text is dropped silently.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::information(teacherWindow(), importText(103), text);
    };
    return message;
}

QString importCaption(uint16_t language) {
    // The low ten bits of a Windows language id are the primary language, so 0x0804 and 0x0404
    // both give 0x04 and share the Chinese caption, while 0x0409 gives 0x09 and gets the English
    // one.
    const uint16_t primary = language & 0x3FF;
    if (primary == 0x04) return QStringLiteral(u"导入外部文件");
    return QStringLiteral("Import external file");
}

namespace {
QString officeAndWhiteboardFilter(IKpApplication* application) {
    const bool ppt = documentImporters().contains(QStringLiteral("pptx")) || documentImporters().contains(QStringLiteral("ppt"));
    // Without a PowerPoint importer here the PowerPoint types are not offered.
    if (!ppt || !optionOn(application, "BO_Tiberel_SUPPORT_PPTIMPORT")) return QStringLiteral("IWB Files(*.iwb)|*.iwb;||");
    // The whiteboard option is read only once PowerPoint is offered: with PowerPoint off, the
    // whiteboard entry is returned above whatever this option says.
    if (!optionOn(application, "BO_Tiberel_SUPPORT_IWBIMPORT")) return QStringLiteral("PPT Files(*.ppt,*.pptx)|*.ppt;*.pptx;||");
    return QStringLiteral("All Support Files(*.ppt,*.pptx,*.iwb)|*.ppt;*.pptx;*.iwb|PPT Files(*.ppt,*.pptx)|*.ppt;*.pptx;|"
                          "IWB Files(*.iwb)|*.iwb||");
}
} // namespace

QString importFilter(IKpApplication* application) {
    QString filter = officeAndWhiteboardFilter(application);
    // The PDF the import takes is offered too, in "All Support Files" and on its own.
    if (!documentImporters().contains(QStringLiteral("pdf"))) return filter;
    // Matches the combined entry of officeAndWhiteboardFilter character for character, so the two
    // texts must be changed together. A filter without that entry is left as it is and gains only
    // the separate PDF entry below.
    filter.replace(QStringLiteral("All Support Files(*.ppt,*.pptx,*.iwb)|*.ppt;*.pptx;*.iwb|"),
                   QStringLiteral("All Support Files(*.ppt,*.pptx,*.iwb,*.pdf)|*.ppt;*.pptx;*.iwb;*.pdf|"));
    // Takes one bar off the closing pair so that the PDF entry follows as the next one: "*.iwb;||"
    // becomes "*.iwb;|" and then "*.iwb;|PDF Files(*.pdf)|*.pdf||". With both bars left, qtFilter
    // would meet an empty label and stop before the PDF entry.
    if (filter.endsWith(QStringLiteral("||"))) filter.chop(1);
    return filter + QStringLiteral("PDF Files(*.pdf)|*.pdf||");
}

QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Labels and patterns alternate, hence the step of two. "IWB Files(*.iwb)|*.iwb;||" splits
    // into the label, "*.iwb;" and two empty parts; the empty label ends the loop, and the result
    // is "IWB Files (*.iwb)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The label's own list ("(*.ppt,*.pptx)") gives way to the patterns
        // the dialog matches, so each shows once and Qt reads them apart.
        QString label = parts[i];
        if (label.endsWith(QLatin1Char(')')) && label.contains(QLatin1Char('(')))
            label = label.left(label.lastIndexOf(QLatin1Char('('))).trimmed();
        entries << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

kp::ComPtr<IKpApplication>& moduleApplication() {
    static kp::ComPtr<IKpApplication> application;
    return application;
}

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

// --- the button's proxy -------------------------------------------------------------------

CUIBtnSetParam::CUIBtnSetParam() : m_small(buttonPicture(24)), m_large(buttonPicture(32)) {}

const kp::DispatchTable<CUIBtnSetParam>& CUIBtnSetParam::dispatchTable() {
    static const kp::DispatchTable<CUIBtnSetParam> table;
    return table;
}

// The two texts are new strings that the caller must delete, while the two pictures are the
// proxy's own members, must not be deleted and last only as long as the proxy. An unknown index
// also answers S_OK but leaves the value untouched, so callers should set it beforehand.
HRESULT CUIBtnSetParam::GetParameter(const QString& index, const QString&, intptr_t* value) {
    if (!value) return E_POINTER;
    if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(kImportCommand));
    else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(importCaption(m_language)));
    else if (index == u"UIEState") *value = 0;
    else if (index == u"Image_Small") *value = reinterpret_cast<intptr_t>(&m_small);
    else if (index == u"Image_Large") *value = reinterpret_cast<intptr_t>(&m_large);
    return S_OK;
}

// --- the plug-in object -------------------------------------------------------------------

CIWBRelatedManager::CIWBRelatedManager() {
    // The handlers hold a bare pointer to the manager, so the sinks must not deliver events after
    // it is gone.
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) { onFrameEvent(id, params); };
    m_sinks.presentation->handler = [this](DISPID id, const DISPPARAMS* params) { onPresentationEvent(id, params); };
}

CIWBRelatedManager::~CIWBRelatedManager() = default;

const kp::DispatchTable<CIWBRelatedManager>& CIWBRelatedManager::dispatchTable() {
    static const kp::DispatchTable<CIWBRelatedManager> table;
    return table;
}

HRESULT CIWBRelatedManager::OnConnection(IKpApplication* application) {
    kp::ComPtr<IKpApplication> own = kp::query<IKpApplication>(application);
    moduleApplication() = own;
    if (kp::ComPtr<IKpMainFrame> frame = frameOf(own.get())) {
        if (!m_sinks.connectFrame(frame.get())) qCWarning(tiberelLog) << "import plug-in: the main frame offers no events";
        uint16_t language = 0;
        // A failed call or a language of 0 leaves the proxy to be made further down, with its
        // default of 0x0409.
        if (SUCCEEDED(frame->get_UILanguage(&language)) && language) {
            if (!m_proxy) m_proxy = CUIBtnSetParam::create();
            m_proxy->SetLanguage(language);
        }
    }
    followPresentation(presentationOf(own.get()).get());
    if (!m_proxy) m_proxy = CUIBtnSetParam::create();
    m_proxy->SetApplication(own.get());
    qCInfo(tiberelLog).noquote() << "import plug-in connected:" << documentImporters().keys().join(QLatin1Char(' '));
    return S_OK;
}

// The order matters: the folders are removed while the application is still known, and the sinks
// are cut before the references that their handlers use are cleared.
HRESULT CIWBRelatedManager::OnDisConnection() {
    // The program ends: the imports' picture folders go from the temp folder.
    RemoveImportFolders(moduleApplication().get(), true);
    m_sinks.disconnect();
    m_followed = nullptr;
    kp::ComPtr<CIWBRelatedManager> keep(this); // the module's reference may be the last but the caller's
    // Clears the module's reference only when it is this object, so another manager's entry stays.
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    moduleApplication().reset();
    m_proxy.reset();
    return S_OK;
}

HRESULT CIWBRelatedManager::get_Name(QString*) { return S_OK; }
HRESULT CIWBRelatedManager::get_Description(QString*) { return S_OK; }

HRESULT CIWBRelatedManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(CLSID_IWBRelatedManager);
    return S_OK;
}

// After disconnection the application is null, so even the import command is answered with false.
HRESULT CIWBRelatedManager::AnswersCommand(const QString& name, VARIANT_BOOL* answers) {
    if (!answers) return E_POINTER;
    *answers = name == kImportCommand && moduleApplication() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void CIWBRelatedManager::onFrameEvent(DISPID id, const DISPPARAMS* params) {
    namespace ev = kp::mainframe_events;
    switch (id) {
    case ev::ChangeLanguage: OnChangeLanguage(kp::eventInt(params, 0), kp::eventInt(params, 1)); break;
    case ev::PluginNotify: OnPluginNotify(kp::eventInt(params, 0), kp::eventText(params, 1)); break;
    case ev::ChangeActivePresentation: OnChangeActivePresentation(kp::eventText(params, 0)); break;
    default: break;
    }
}

void CIWBRelatedManager::onPresentationEvent(DISPID id, const DISPPARAMS* params) {
    // The lesson the sink follows is closed (its slides are gone): the
    // pictures imported into it are read by nothing any more. SlideChanged
    // and the other notices of PresentationQuit change nothing here.
    if (id == kp::presentation_events::PresentationQuit && kp::eventText(params, 0) == u"PresentationQuit")
        RemoveLessonImportFolders(m_followed);
}

void CIWBRelatedManager::followPresentation(IKpPresentation* presentation) {
    // Remembered only when the sink did connect, and without taking a reference.
    if (m_sinks.connectPresentation(presentation)) m_followed = presentation;
}

void CIWBRelatedManager::OnChangeLanguage(int32_t, int32_t current) {
    // The event carries the language as a 32-bit number; the language id is its low 16 bits.
    const uint16_t language = uint16_t(uint32_t(current) & 0xFFFFu);
    kp::win::SetThreadLocale(language);
    if (m_proxy) m_proxy->SetLanguage(language);
}

void CIWBRelatedManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code != pluginExecute || !m_proxy) return;
    intptr_t value = 0;
    m_proxy->GetParameter(QStringLiteral("ID"), QString(), &value);
    // Takes over the string that GetParameter allocated, so it is freed on every path.
    std::unique_ptr<QString> id(reinterpret_cast<QString*>(value));
    if (id && *id == text) ImportDocument();
}

// Called on both sides of a switch: "Before" lets go of the old presentation, "After" follows
// whichever one the application then names. Other texts do nothing.
void CIWBRelatedManager::OnChangeActivePresentation(const QString& type) {
    if (type == u"Before") {
        m_sinks.disconnectPresentation();
        m_followed = nullptr;
    } else if (type == u"After") {
        followPresentation(presentationOf(moduleApplication().get()).get());
    }
}

void CIWBRelatedManager::ImportDocument() {
    // An own reference, which keeps the application alive through the dialog and the import even
    // if the module's one is cleared meanwhile.
    kp::ComPtr<IKpApplication> application = moduleApplication();
    if (!application || !openDocumentDialog()) return;
    const QString path = openDocumentDialog()(importCaption(m_proxy ? m_proxy->language() : uint16_t(0x0409)), importFilter(application.get()));
    if (path.isEmpty()) return;
    // Only the part after the last dot counts, in lower case to match the table's keys:
    // "Unit.2.PPTX" gives "pptx".
    const QString extension = QFileInfo(path).suffix().toLower();
    // An unknown or missing extension yields an empty function, which is tested before the call
    // because calling it would throw.
    const DocumentImporter importer = documentImporters().value(extension);
    if (!importer) {
        qCInfo(tiberelLog).noquote() << "import:" << path << "is of a kind this program does not import";
        if (importMessage()) importMessage()(QStringLiteral("Documents of the kind \".%1\" cannot be imported.").arg(extension));
        return;
    }
    qCInfo(tiberelLog).noquote() << "import:" << path;
    importer(application.get(), path);
}

} // namespace kp::tiberel

extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    // No C++ exception may cross this C entry point, so one becomes the return value 1.
    try {
        return kp::handOutPlugin<kp::tiberel::CIWBRelatedManager>(kp::tiberel::pluginInstance(), out);
    } catch (...) {
        return 1;
    }
}
