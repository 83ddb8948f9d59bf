// The two editions of the UI builder: the young-pupil builder for the
// young-pupil modes and the multi-subject builder for every other mode. They
// differ in the position test of the board pen, in extra settings and
// defaults of the configuration, and in how users are added and edited.
#pragma once

#include "frame/UIBuilder.h"

#include <functional>

class CPreschoolEducationBuilder : public CUIBuilder {
public:
    using CUIBuilder::CUIBuilder;
    bool isYoungPupil() const override { return true; }
    int TotalHitTest(std::optional<QPoint> point = std::nullopt) const override;
    int EditUser(kp::frame::KpConfigUser*) override { return 0; }
};

class CMultiSubjectsBuilder : public CUIBuilder {
public:
    CMultiSubjectsBuilder(const QString& editionFolder, int mode);
    bool isYoungPupil() const override { return false; }

    void ExchangeSettings(kp::xml::Element* root, bool loading) override;
    int TotalHitTest(std::optional<QPoint> point = std::nullopt) const override;
    void ApplyHiddenCommands() override;
    // Without a user: a new user copied from the restore user, named by
    // NewUserName, edited in the user information dialog.
    int AddUser(kp::frame::KpConfigUser* user) override;
    int EditUser(kp::frame::KpConfigUser* user) override;

    // The 43 commands hidden when the configuration names none.
    static const QList<int32_t>& builtInHiddenCommands();

    // The user information dialog: edits the record, true for OK.
    std::function<bool(kp::frame::KpConfigUser&)> userInfoDialog;

    QString toolLibFolder;
    QString networkPolicyFile;
    bool wndToolbarNoLayer = false;
};
