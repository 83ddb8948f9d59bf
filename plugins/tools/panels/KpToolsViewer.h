// The viewer: a floating, sizeable dialog (resource 211: six buttons in a
// row) that opens one file at a time beside the board. Videos and sound play
// in a media player (Qt Multimedia on GStreamer); pictures (metafiles
// through their SVG), plain text and PDF pages show in a stacked view
// (nothing remote is loaded); Office files show as the PDF that LibreOffice
// makes of them beside the event loop; other files get the error box. The media's open state is polled every second; the dialog is
// dragged by its background and springs back to its minimum size.
#pragma once

#include "interfaces/IKpTools.h"
#include "plugins/tools/shell/KpToolWindows.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QMediaPlayer;
class QPdfDocument;
class QPdfView;
class QTemporaryDir;
class QAudioOutput;
class QVideoWidget;
class QStackedWidget;
class QLabel;
class QTextBrowser;
class QPushButton;

namespace kp::gizmark {

// The buttons of dialog 211, by their numbers.
enum ViewerCommand : int32_t {
    ID_VIEWER_OPEN = 208,
    ID_VIEWER_CLOSE = 209,
    ID_VIEWER_MINIMIZE = 210,
    ID_VIEWER_MAXIMIZE = 211,
    ID_VIEWER_RESTORE = 212,
    ID_VIEWER_EXIT = 213,
};
inline constexpr uint32_t IDS_VIEWER_NO_PLAYER = 40013;

// Where a file goes, by its extension in lower case.
enum class ViewerTarget { Player, Picture, Text, Pdf, Office, Unsupported };
ViewerTarget ViewerTargetOf(const QString& path);
// The open-file filter of the viewer.
QString ViewerFileFilter();

// The dialogs of the viewer (tests put theirs in place).
struct ViewerDialogs {
    // The chosen file; empty when cancelled. Unset: the viewer asks with its
    // own open-file dialog ("ViewerOpenFile"), which does not block.
    std::function<QString(QWidget* owner, const QString& filter)> file;
    // The message that the media player is missing (modal by default).
    std::function<void(QWidget* owner, const QString& text)> noPlayer;
};
ViewerDialogs& viewerDialogs();
void resetViewerDialogs();

class KpViewerDialog;
}

namespace kp::office {
class KpOfficeConversion;
}

namespace kp::gizmark {

class CKpToolsViewer
    : public kp::ComObject<CKpToolsViewer, IKpToolsImpl<CKpToolsViewer, IKpToolsViewer>,
                           kp::Via<IKpTools, IKpToolsViewer>, kp::Via<IDispatch, IKpToolsViewer>> {
public:
    static const kp::DispatchTable<CKpToolsViewer>& dispatchTable();
    CKpToolsViewer();
    ~CKpToolsViewer();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT put_ToolsState(ToolsStateType state) override;
    HRESULT SetLocaleID(ULONG lcid) override;

    // The buttons' commands.
    void command(int32_t id);
    // Opens the path as the open button does after its dialog.
    void open(const QString& path);
    void closeFile();
    // One tick of the media timer: the open state (13 open, 6 failed, else waiting).
    void checkMedia();

    KpViewerDialog* dialog() const;
    const QString& currentFile() const { return m_file; }
    ViewerTarget shown() const { return m_shown; }
    bool polling() const { return m_mediaTimer.isActive(); }
    int loads() const { return m_loads; }
    int builds() const { return m_builds; }
    bool rebuilt() const { return m_rebuilt; }
    QMediaPlayer* player() const;
    QDialog* errorBox() const { return m_errorBox.window(); }
    QSize minimumSize() const { return m_minimum; }
    // While LibreOffice converts the open Office file.
    bool converting() const;
    // The converting program's process id (0 when none).
    qint64 conversionProcess() const;
    // How long a conversion may take (milliseconds) before it is killed.
    static int& conversionLimitMs();
    // The media's open state source (the player's by default; tests set theirs).
    void setOpenStateSource(std::function<int()> source) { m_openState = std::move(source); }
    // Whether a media backend is there (tests can say none).
    static std::function<bool()>& playerAvailable();

private:
    void build(QWidget* owner);
    void teardown();
    QRect centred() const;
    int openState() const;
    void dismissErrorBox();
    void askForFile();
    bool startConversion(const QString& absolute);
    bool showPdf(const QString& pdf);
    void cannotShow(const QString& path);

    CKpMessageBox m_errorBox;
    std::unique_ptr<kp::office::KpOfficeConversion> m_conversion;
    std::unique_ptr<QTemporaryDir> m_converted;
    QString m_file;
    ViewerTarget m_shown = ViewerTarget::Unsupported;
    QTimer m_mediaTimer;
    QSize m_minimum{430, 50};
    bool m_noPlayer = false;
    bool m_rebuilt = false;
    bool m_hasLocale = false;
    int m_loads = 0;
    int m_builds = 0;
    LONG m_parent = 0;
    std::function<int()> m_openState;
};

// Dialog 211.
class KpViewerDialog : public QDialog {
public:
    KpViewerDialog(QWidget* owner, CKpToolsViewer& viewer);
    QPushButton* button(int32_t id) const;
    QStackedWidget* stack() const { return m_stack; }
    QLabel* picture() const { return m_picture; }
    QTextBrowser* text() const { return m_text; }
    QPdfView* pdf() const { return m_pdf; }
    QPdfDocument* document() const { return m_document; }
    QVideoWidget* video() const { return m_video; }
    QMediaPlayer* player() const { return m_player; }
    int buttonsWidth() const;
    void setMinimum(QSize s) { m_minimum = s; }
    void pointerPress(QPoint screen);
    void pointerMove(QPoint screen);
    void pointerRelease();

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutArea();
    CKpToolsViewer& m_viewer;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_picture = nullptr;
    QTextBrowser* m_text = nullptr;
    QPdfView* m_pdf = nullptr;
    QPdfDocument* m_document = nullptr;
    QVideoWidget* m_video = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QSize m_minimum{430, 50};
    bool m_dragging = false;
    QPoint m_press, m_last;
};

} // namespace kp::gizmark
