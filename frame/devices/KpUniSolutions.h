// The function-key solutions of the boards: UnifiedDevice.xml in the Config
// folder, with the current user's own actions laid over it. A solution is a
// numbered set of buttons; each button has an action text for writing mode,
// one for mouse mode and one for the service's own function. Action texts
// are "kind|content|caption|"; "NULL|NULL|NULL|" is no action.
#pragma once

#include "interfaces/IKpDeviceFrame.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

inline const QString kKpNoAction = QStringLiteral("NULL|NULL|NULL|");

// The fields of an action text "kind|content|caption|" (the closing "|" and
// missing fields give empty ones). A text with more than three fields holds
// a "|" inside a field: it has no fields, so that no part of a file name or
// address is ever taken for the whole.
struct KpActionFields {
    bool valid = false;
    QString kind, content, caption;
};
KpActionFields KpSplitAction(const QString& action);
// Whether a text can stand as one field of an action text.
inline bool KpFitsActionField(const QString& text) { return !text.contains(u'|'); }

class KpUniButton {
public:
    void ReadXml(const kp::xml::Element& e);
    void WriteXml(const kp::xml::Document& doc, const kp::xml::Element& solution) const;

    int id = 0;
    bool canCustomize = false;
    QString type = QStringLiteral("AppOnly");
    bool appModeDifferent = false;
    QString writeAction = kKpNoAction;
    QString mouseAction = kKpNoAction;
    QString functionAction = kKpNoAction;
    QString writeShortcut, mouseShortcut, functionShortcut;
};

class KpUniSolution {
public:
    void ReadXml(const kp::xml::Element& e);
    // Replaces the Solution of the same ID under `solutions` by this one,
    // with only the buttons the user may redefine.
    void WriteXml(const kp::xml::Document& doc, const kp::xml::Element& solutions) const;
    KpUniButton* FindButton(int buttonId) const;

    int id = 0;
    bool symmetry = true;
    int leftSideStart = 0;
    int rightSideStart = 50;
    int bottomSideStart = 100;
    QList<int> customizeBtnIndex;
    int customizeBtnNumber = 0;
    int btnNumPerRowInEditorDlg = 3;
    std::vector<std::unique_ptr<KpUniButton>> buttons;
};

class KpUniString {
public:
    QString content, tooltip;
    QStringList translations; // "LanguageName|LanguageID|Tooltip|"
};

class KpUniSolutions {
public:
    // frame: command captions and the folders; may be null (no captions).
    explicit KpUniSolutions(IKpDeviceFrame* frame);

    bool Load();
    bool ApplyUserOverrides();
    KpUniSolution* FindSolution(int id) const;
    // The action of a key in "WriteMode" or "MouseMode" with its display
    // caption; side 0 left, 1 right, 2 bottom. Empty when nothing is defined.
    QString GetButtonAction(int solutionId, int key, const QString& mode, int* side) const;
    QString GetButtonText(const KpUniButton& button, const QString& mode) const;
    bool SetButtonAction(int solutionId, int buttonId, const QString& mode, const QString& action);
    QString LookupString(const QString& content, const QString& caption) const;

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    const std::vector<std::unique_ptr<KpUniSolution>>& solutions() const { return m_solutions; }
    const std::vector<std::unique_ptr<KpUniString>>& strings() const { return m_strings; }

private:
    QString caption(const QString& action, const QString& shortcut) const;

    IKpDeviceFrame* m_frame;
    QString m_path;
    std::vector<std::unique_ptr<KpUniSolution>> m_solutions;
    std::vector<std::unique_ptr<KpUniString>> m_strings;
};

// The leading decimal number of a text (0 when there is none), as the
// solution files' integers are read.
int KpLeadingInt(const QString& text);
