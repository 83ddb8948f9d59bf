// The UI builder: the process-wide keeper of the product configuration.
// Chosen once per process by product mode, it gives the program and data
// folders, the settings of "Config/Configure.xml", the users and the current
// user, the per-command interface state (enabled, checked, text, icon) and
// the hidden commands. Two derived builders give the editions their
// differences (EditionBuilders.h).
#pragma once

#include "frame/KpConfigUser.h"
#include "platform/com/KpUnknown.h"

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kp::xml { class Element; class Document; }

// The per-command interface state that the command bars show.
struct IKpPresentation;

class CUIManager {
public:
    // The file-type groups the resource library sorts files by: 256 programs,
    // 512 Flash, 768 pictures, 1024 videos, 1280 sounds.
    struct FileTypeGroup {
        int32_t type;
        QString extensions; // "*.gif;*.bmp;..." or ".exe;"
    };
    static const QList<FileTypeGroup>& fileTypes();
    // The group of a file name by its extension (any case), 0 for none.
    static int32_t GetFileType(const QString& fileName);

    struct CmdUIState {
        bool enabled = true;
        bool checked = false;
        QString text;
        int32_t iconId = -1;
    };
    virtual ~CUIManager() = default;
    virtual const CmdUIState* GetCmdUIState(int32_t id) const;
    virtual void Enable(int32_t id, bool enable);
    virtual bool GetEnable(int32_t id) const;
    virtual void SetCheck(int32_t id, bool check);
    virtual bool GetCheck(int32_t id) const;
    virtual void SetText(int32_t id, const QString& text);
    virtual void SetIconID(int32_t id, int32_t icon);
    virtual int32_t GetIconID(int32_t id) const;

private:
    QHash<int32_t, CmdUIState> m_states;
};

class CUIBuilder : public CUIManager {
public:
    explicit CUIBuilder(const QString& editionFolder, int mode);
    ~CUIBuilder() override;

    // Chooses the builder of a product mode (constructed on first use) and
    // makes it the process-wide builder; stores the mode and the edition kind.
    // Null for a mode outside 0..16 (refused with a log line).
    static CUIBuilder* CreateForMode(int mode);
    // The same by mode name (exact case) with the edition folder given.
    static CUIBuilder* CreateForModeName(const QString& modeName, const QString& editionFolder);
    // Lets every kept builder go (none may be in use: no frame window): the
    // next CreateForMode or CreateForModeName constructs one again, with the
    // folders of the data root and program folder of then.
    static void ForgetBuilders();
    // The mode value of a name, -1 for an unknown name.
    static int modeFromName(const QString& name);
    static QString modeName(int mode);
    // The edition folder of a mode (empty for the modes that take the default).
    static QString editionFolderOf(int mode);
    static bool isYoungPupilMode(int mode);

    virtual bool isYoungPupil() const = 0;

    virtual int LoadUsers();
    virtual int SaveOnClose();
    virtual void ExchangeSettings(kp::xml::Element* root, bool loading);
    virtual int LoadConfiguration(const QString& path = {});
    virtual void SaveConfiguration(const QString& path = {});
    virtual bool LoadUIState(const QString& file, const QString& section);
    virtual bool SaveUIState(const QString& file, const QString& section);
    virtual void ReadDualBoardOption();
    virtual intptr_t FilterFrameMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual intptr_t SendFrameRequest(uintptr_t wParam, intptr_t lParam);
    virtual bool GetDiverseInfo(int category, QString* text) const;
    virtual int TotalHitTest(std::optional<QPoint> point = std::nullopt) const;
    virtual void ApplyHiddenCommands();
    virtual QString NewUserName() const;
    virtual kp::frame::KpConfigUser* FindUser(const QString& name) const;
    virtual int SetLaunchUser(kp::frame::KpConfigUser* user);
    virtual int SwitchUser(kp::frame::KpConfigUser* user);
    virtual int DeleteUser(kp::frame::KpConfigUser* user);
    virtual int ResetUser(kp::frame::KpConfigUser* user);
    // Takes ownership of the user (also when it fails).
    virtual int AddUser(kp::frame::KpConfigUser* user);
    virtual int EditUser(kp::frame::KpConfigUser* user);

    void ShowUserCommands(const QString& names, bool show);
    bool IsCommandHidden(int32_t id) const;
    void EnableMainUI(bool enable);
    QString GetSlideTemplateFolder() const;
    QString GetObjectTemplateFolder() const;
    void ShowTwoPenCommand(bool show);

    // Asked for a user's password where an operation needs the user's
    // confirmation (the password dialog; tests answer directly).
    kp::frame::KpConfigUser::PasswordPrompt passwordPrompt;

    // Folders (each ends with "/").
    QString programFolder, dataFolder, tempFolder, configFolder, configurePath, imageFolder, interfaceFolder,
        iconSetName, backgroundFolder, backgroundFlashFolder, textureFolder, portraitFolder, imageLibFolder,
        boutiqueFlashFolder, usersFolder, templateFolder, slideTemplateFolder, objectTemplateFolder;

    // Settings of Configure.xml.
    bool mainUIEnabled = true;
    bool commandHiding = true;
    bool smoothPenWhenLaunch = false, toggleMainToolbarStyle = false, orvaneMode = false, flashTrayDesktopMode = false;
    QString softwareName, aboutLogo, currentVersion, currentCopyright, productNo, wtfn;
    int theme = 0;
    int launchUIState = -1;
    int configurationState = 0;
    bool dualBoard = false;
    bool noticeShown = false; // while ShowNotice shows a message box
    QSet<int32_t> configurationHidden;
    QSet<int32_t> userHidden;

    QString launchUserName;
    kp::frame::KpConfigUser* currentUser() const { return m_current; }
    kp::frame::KpConfigUser* restoreUser() const { return m_restore; }
    const std::vector<std::unique_ptr<kp::frame::KpConfigUser>>& users() const { return m_users; }
    int mode() const { return m_mode; }

protected:
    // The lesson open in the application (the frame's current one when the
    // application names none), null without one.
    kp::ComPtr<IKpPresentation> openPresentation() const;
public:
    // How a user's settings reach the open lesson and the frame (the
    // device's solutions, the favourites menu); resetPens gives the pens
    // their defaults.
    kp::frame::KpConfigUser::ApplyOptions applyOptions(bool resetPens) const;
protected:
    // Loads Configure.xml for changing: false when it is missing or unreadable.
    bool loadConfigureDocument(kp::xml::Document* doc) const;
    void setCommandsVisible(const QSet<int32_t>& ids, bool visible);
    void showAllCommands();
    void hideHiddenCommands();

    std::vector<std::unique_ptr<kp::frame::KpConfigUser>> m_users;
    kp::frame::KpConfigUser* m_current = nullptr;
    kp::frame::KpConfigUser* m_restore = nullptr;
    int m_mode;
};

// Configuration values that other tools store enciphered are kept as
// stored: the cipher is an obfuscation of the configuration tools, not a
// protection of anything, and the values are product texts anyone may read.
QString storedConfigValue(const QString& stored);
