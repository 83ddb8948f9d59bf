#include "frame/keys/KpUniFKCmdDlg.h"

#include "frame/KpCommandNames.h"
#include "frame/KpFrameWindowSeam.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/devices/KpUniSolutions.h"
#include "frame/keys/KeyCommands.h"
#include "frame/window/CustomizeCommandsDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
constexpr int32_t kWritingModeToolbar = 13045;
constexpr int32_t kCustomRecording = 12014;

// The caption of a command: the third part of its command string.
QString captionOf(int32_t id) {
    QString text, tip;
    LoadCommandString(&text, &tip, id);
    return tip.isEmpty() ? text : tip;
}
} // namespace

KpUniFKInternetDlg::KpUniFKInternetDlg(const QString& address, QWidget* parent)
    : QDialog(parent), m_current(address == u"NULL" ? QString() : address) {
    setObjectName(QStringLiteral("Dialog10062"));
    setWindowTitle(QStringLiteral("Website settings"));
    auto* grid = new QGridLayout(this);
    m_currentEdit = new QLineEdit(m_current, this);
    m_currentEdit->setObjectName(QStringLiteral("Edit14358"));
    m_currentEdit->setEnabled(false);
    m_newEdit = new QLineEdit(this);
    m_newEdit->setObjectName(QStringLiteral("Edit14357"));
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("Button14359"));
    m_add->setAutoDefault(false);
    grid->addWidget(new QLabel(QStringLiteral("Current Website:"), this), 0, 0);
    grid->addWidget(m_currentEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Enter URL:"), this), 1, 0);
    grid->addWidget(m_newEdit, 1, 1);
    grid->addWidget(m_add, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row, 2, 0, 1, 3);
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(ok, &QPushButton::clicked, this, &KpUniFKInternetDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &KpUniFKInternetDlg::reject);
}

void KpUniFKInternetDlg::OnAdd() {
    m_current = m_newEdit->text().trimmed();
    m_currentEdit->setText(m_current);
    m_newEdit->clear();
}

void KpUniFKInternetDlg::accept() {
    // An address typed without "Add" is not taken.
    m_current = m_currentEdit->text();
    QDialog::accept();
}

KpUniFKCmdDlg::KpUniFKCmdDlg(int initialKind, const QString& givenAction, const QString& modeText, QWidget* parent)
    : QDialog(parent), m_initialKind(initialKind), m_givenAction(givenAction), m_modeText(modeText) {
    setObjectName(QStringLiteral("Dialog10061"));
    setWindowTitle(QStringLiteral("Settings of function"));
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("ALL Files(*.*)"));
    };
    askAddress = [](const QString& current) -> std::optional<QString> {
        KpUniFKInternetDlg dialog(current);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.currentAddress();
    };
    runCommandList = [](CCustomizeCommandsDlg& list) { list.exec(); };
    tellTeacher = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    auto* layout = new QVBoxLayout(this);
    m_toolsGroup = new QGroupBox(QStringLiteral("Tools:"), this);
    auto* tools = new QGridLayout(m_toolsGroup);
    m_toolsRadio = new QRadioButton(QStringLiteral("Select"), m_toolsGroup);
    m_toolsRadio->setObjectName(QStringLiteral("Radio14667"));
    m_toolsText = new QLabel(QStringLiteral("Click the left button to select the tool:"), m_toolsGroup);
    m_toolButton = new QToolButton(m_toolsGroup);
    m_toolButton->setObjectName(QStringLiteral("Button14669"));
    m_toolButton->setText(QStringLiteral("Tools"));
    m_toolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolButton->setIconSize(QSize(32, 32));
    m_toolButton->setMinimumSize(120, 64);
    tools->addWidget(m_toolsRadio, 0, 0);
    tools->addWidget(m_toolsText, 0, 1);
    tools->addWidget(m_toolButton, 1, 1);
    layout->addWidget(m_toolsGroup);
    m_keysGroup = new QGroupBox(QStringLiteral("Keyboard commands:"), this);
    auto* keys = new QHBoxLayout(m_keysGroup);
    m_keyboardRadio = new QRadioButton(QStringLiteral("Select"), m_keysGroup);
    m_keyboardRadio->setObjectName(QStringLiteral("Radio14664"));
    m_keyBox = new QLineEdit(m_keysGroup);
    m_keyBox->setObjectName(QStringLiteral("Edit14663"));
    m_keyBox->setReadOnly(true);
    m_clear = new QPushButton(QStringLiteral("Clear"), m_keysGroup);
    m_clear->setObjectName(QStringLiteral("Button14668"));
    m_clear->setAutoDefault(false);
    keys->addWidget(m_keyboardRadio);
    keys->addWidget(m_keyBox, 1);
    keys->addWidget(m_clear);
    layout->addWidget(m_keysGroup);
    m_appGroup = new QGroupBox(QStringLiteral("Application:"), this);
    auto* app = new QHBoxLayout(m_appGroup);
    m_openRadio = new QRadioButton(QStringLiteral("Open"), m_appGroup);
    m_openRadio->setObjectName(QStringLiteral("Radio14665"));
    m_networkRadio = new QRadioButton(QStringLiteral("Network"), m_appGroup);
    m_networkRadio->setObjectName(QStringLiteral("Radio14666"));
    app->addWidget(m_openRadio);
    app->addWidget(m_networkRadio);
    app->addStretch(1);
    layout->addWidget(m_appGroup);
    // One choice over the three groups.
    for (QRadioButton* r : {m_toolsRadio, m_keyboardRadio, m_openRadio, m_networkRadio}) r->setAutoExclusive(false);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &KpUniFKCmdDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &KpUniFKCmdDlg::reject);
    connect(m_toolsRadio, &QRadioButton::clicked, this, [this] { OnSelectTools(); });
    connect(m_keyboardRadio, &QRadioButton::clicked, this, [this] { OnSelectKeyboard(); });
    connect(m_openRadio, &QRadioButton::clicked, this, [this] { OnSelectOpen(); });
    connect(m_networkRadio, &QRadioButton::clicked, this, [this] { OnSelectNetwork(); });
    connect(m_toolButton, &QToolButton::clicked, this, [this] { OnChooseTool(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearKeys(); });

    // Opening.
    ShowTool(m_givenAction);
    switch (m_initialKind) {
    case 2: {
        enableFor(2);
        const QStringList fields = actionFields(m_givenAction);
        if (fields.size() > 1 && fields[1] != u"NULL") m_keyBox->setText(fields[1]);
        m_result = m_givenAction;
        startHook();
        break;
    }
    case 3: enableFor(3); break;
    case 4: enableFor(4); break;
    default: enableFor(1); break;
    }
    if (m_modeText == u"Pen") FitForPen();
}

KpUniFKCmdDlg::~KpUniFKCmdDlg() { stopHook(); }

void KpUniFKCmdDlg::enableFor(int kind) {
    m_currentKind = kind;
    m_toolsRadio->setChecked(kind == 1);
    m_keyboardRadio->setChecked(kind == 2);
    m_openRadio->setChecked(kind == 3);
    m_networkRadio->setChecked(kind == 4);
    m_toolButton->setEnabled(kind == 1);
    m_keyBox->setEnabled(kind == 2);
    m_clear->setEnabled(kind == 2);
}

void KpUniFKCmdDlg::setToolPicture(int32_t id, int size) {
    const QIcon icon = GetCommandIcon(id, size);
    if (icon.isNull()) return; // the button keeps its picture
    m_toolButton->setIconSize(QSize(size, size));
    m_toolButton->setIcon(icon);
}

void KpUniFKCmdDlg::ShowTool(const QString& action) {
    const QStringList fields = actionFields(action);
    const QString tool = fields.size() > 1 && fields[0] == u"Tools" ? fields[1] : m_lastTool;
    const int32_t id = GetCommandIdByName(tool);
    int size = 32;
    if (KpFrameWindow* w = state().frameWindow; w && w->largeIconSize() >= 64) size = 64;
    if (id >= 0) setToolPicture(id, size);
    const QString caption = id >= 0 ? captionOf(id) : QString();
    m_toolButton->setText(caption.isEmpty() ? QStringLiteral("Tools") : caption);
    m_lastTool = tool;
    m_result = makeAction(QStringLiteral("Tools"), tool, caption);
}

void KpUniFKCmdDlg::OnSelectTools() {
    enableFor(1);
    ShowTool(m_result);
    stopHook();
}

void KpUniFKCmdDlg::OnSelectKeyboard() {
    enableFor(2);
    const QString keys = m_keyBox->text();
    m_result = keys.isEmpty() ? QStringLiteral("Keyboard|NULL|NULL|") : makeAction(QStringLiteral("Keyboard"), keys, keys);
    stopHook();
    startHook();
}

void KpUniFKCmdDlg::OnSelectOpen() {
    enableFor(3);
    stopHook();
}

void KpUniFKCmdDlg::OnSelectNetwork() {
    enableFor(4);
    stopHook();
}

void KpUniFKCmdDlg::OnClearKeys() {
    m_keyBox->clear();
    m_result = QStringLiteral("Keyboard|NULL|NULL|");
}

void KpUniFKCmdDlg::OnChooseTool() {
    CCustomizeCommandsDlg list(this);
    const QString category = QStringLiteral("Writing mode toolbar");
    CustomizeControls* controls = list.AddToolbarCategory(category, kWritingModeToolbar);
    // Without the writing-mode toolbar the main toolbar's commands are offered.
    if (!controls) controls = list.AddToolbarCategory(category, 13002 /* the main toolbar */);
    if (!controls) return;
    CUIBuilder* builder = state().builder;
    for (CustomizeControl& c : *controls) {
        const bool hidden = builder && builder->commandHiding && builder->IsCommandHidden(c.id);
        // A command without a name could not be stored as an action.
        if (hidden || c.id == kCustomRecording || GetCommandNameById(c.id).isEmpty() || captionOf(c.id).isEmpty())
            c.visible = false;
    }
    if (runCommandList) runCommandList(list);
    const CustomizeControl* chosen = list.chosenControl();
    if (!chosen) return; // Cancel, or nothing clicked: nothing changes
    const QString name = GetCommandNameById(chosen->id);
    const QString caption = captionOf(chosen->id);
    if (name.isEmpty() || caption.isEmpty()) return;
    m_result = makeAction(QStringLiteral("Tools"), name, caption);
    setToolPicture(chosen->id, 32);
    m_lastTool = name;
    m_toolButton->setText(caption);
}

void KpUniFKCmdDlg::OnKeyCaptured(int modifierCode, int virtualKey) {
    const QString keys = KeyCodeToText(virtualKey, modifierCode);
    m_keyBox->setText(keys);
    m_result = keys.isEmpty() ? QStringLiteral("Keyboard|NULL|NULL|") : makeAction(QStringLiteral("Keyboard"), keys, keys);
    m_swallow = keys == u"Escape" || keys == u"Return" || keys == u"Alt+F4";
}

void KpUniFKCmdDlg::startHook() {
    if (m_capturing) return;
    qApp->installEventFilter(this);
    m_capturing = true;
}

void KpUniFKCmdDlg::stopHook() {
    if (!m_capturing) return;
    qApp->removeEventFilter(this);
    m_capturing = false;
}

bool KpUniFKCmdDlg::eventFilter(QObject* watched, QEvent* event) {
    // The capture sees every key press of the dialog before the dialog's
    // own key handling (Return and Escape then find the swallow flag set).
    if (m_capturing && event->type() == QEvent::KeyPress) {
        // A key press travels from the widget it reaches up to its window:
        // it counts once, where it first arrives.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool passedOn = event == m_lastKey && widget && m_lastReceiver && widget != m_lastReceiver &&
                              widget->isAncestorOf(m_lastReceiver);
        if (widget && widget->window() == this && !passedOn) {
            m_lastKey = event;
            m_lastReceiver = widget;
            const auto* key = static_cast<QKeyEvent*>(event);
            OnKeyCaptured(modifierCodeOf(key->modifiers()), virtualKeyOfKeyEvent(*key));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KpUniFKCmdDlg::accept() {
    switch (m_currentKind) {
    case 2:
        if (m_swallow) {
            m_swallow = false; // the captured Return also pressed OK
            return;
        }
        break;
    case 3: {
        const QString path = chooseFile ? chooseFile() : QString();
        // The action text separates its fields with "|": a name holding one
        // would open another file. The dialog stays open for another choice.
        if (!KpFitsActionField(path)) {
            if (tellTeacher)
                tellTeacher(QStringLiteral("The file name holds \"|\", which a key cannot keep. "
                                           "Please rename the file or choose another one."));
            return;
        }
        m_result = path.isEmpty() ? QString() : makeAction(QStringLiteral("Run"), path, path);
        break;
    }
    case 4: {
        QString address;
        const QStringList fields = actionFields(m_givenAction);
        if (m_initialKind == 4 && fields.size() == 3) address = fields[2];
        const std::optional<QString> chosen = askAddress ? askAddress(address) : std::nullopt;
        if (chosen && !KpFitsActionField(*chosen)) {
            if (tellTeacher)
                tellTeacher(QStringLiteral("The address holds \"|\", which a key cannot keep. "
                                           "Please write it with %7C in place of \"|\"."));
            return;
        }
        if (!chosen) m_result.clear();
        else if (!chosen->isEmpty()) m_result = makeAction(QStringLiteral("Internet"), *chosen, *chosen);
        break;
    }
    default: break;
    }
    stopHook();
    QDialog::accept();
}

void KpUniFKCmdDlg::reject() {
    if (m_swallow) {
        m_swallow = false;
        return;
    }
    stopHook();
    QDialog::reject();
}

void KpUniFKCmdDlg::closeEvent(QCloseEvent* event) {
    if (m_swallow) {
        m_swallow = false;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void KpUniFKCmdDlg::FitForPen() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_keyBox, m_clear, m_appGroup, m_keysGroup, m_keyboardRadio,
                                                      m_openRadio, m_networkRadio, m_toolsRadio})
        w->hide();
    adjustSize();
}

} // namespace kp::frame
