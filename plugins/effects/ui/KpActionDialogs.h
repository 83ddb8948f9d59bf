// The five modal dialogs the effect list opens for the values of an action
// that a cell cannot show: a command name, a file path, a web address, the
// slide to turn to, and an animation's speed and zoom ratio. The caller sets
// the value members, runs the dialog and reads them back after OK; the
// dialogs never touch the interaction data.
#pragma once

#include "interfaces/IKpApplication.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace kp::glamorel {

// The command, file and web dialogs: one text bound to an edit box; OK takes
// the box's text as it stands (no trimming, an empty text is accepted).
class CTextValueDlg : public QDialog {
public:
    QString value;
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }

protected:
    // The template's number, size and controls (dialog units).
    CTextValueDlg(int templateId, int width, int height);
    void addLabel(int textId, QRect rect);
    void addEdit(int controlId, QRect rect);
    void addOk(QRect rect);
    void showEvent(QShowEvent* event) override;
    void accept() override;

    int m_template;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

class CCmdDlg : public CTextValueDlg {
public:
    CCmdDlg();
};

class CWebDlg : public CTextValueDlg {
public:
    CWebDlg();
};

class CFileDlg : public CTextValueDlg {
public:
    CFileDlg();
    QPushButton* viewButton() const { return m_view; }
    // The open-file dialog of "View": the chosen file's full path, or an
    // empty text when it was cancelled (replaceable for tests).
    std::function<QString(QWidget*)> chooseFile;

private:
    void onView();
    QPushButton* m_view = nullptr;
};

// The slide to turn to: lists "1".."n" for the slides of the current
// presentation; OK with an entry sets the page text and the slide's NetID.
class CGotoSlideDlg : public QDialog {
public:
    // The lesson is reached through the application given, else the plug-in's.
    explicit CGotoSlideDlg(IKpApplication* application = nullptr);
    QString pageText;
    QString slideValue;
    QComboBox* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void fill();
    IKpApplication* m_application;
    QComboBox* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

// Speed (Fast, Medium, Slow) and ratio (50% .. 150%); the ratio list is
// usable only with the ratio flag set (the zoom effect).
class CPropertySetDlg : public QDialog {
public:
    CPropertySetDlg();
    float speed = 2.5f;
    float ratio = 1.2f;
    int ratioFlag = 0;
    QComboBox* speedList() const { return m_speed; }
    QComboBox* ratioList() const { return m_ratio; }
    QPushButton* okButton() const { return m_ok; }

    static constexpr float kSpeeds[3] = {1.0f, 2.5f, 5.0f};
    static constexpr float kRatios[4] = {0.5f, 0.75f, 1.2f, 1.5f};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();
    QComboBox* m_speed = nullptr;
    QComboBox* m_ratio = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace kp::glamorel
