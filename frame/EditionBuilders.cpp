#include "frame/EditionBuilders.h"

#include "frame/KpFrameWindowSeam.h"
#include "frame/ShellwardState.h"
#include "platform/xml/KpXml.h"

#include <QCursor>
#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

using kp::frame::KpConfigUser;

namespace {

// The steps both editions share: the canvas window itself gives 0, a frame
// window the test names gives its command id; otherwise the edition decides
// (nothing answered here).
std::optional<int> commonHitTest(const kp::frame::KpFrameWindow* w, QPoint p) {
    if (!w) return -1;
    if (w->canvasUnderPoint(p)) return 0;
    const int32_t control = w->controlAt(p);
    if (control >= 0) return control;
    return std::nullopt;
}

} // namespace

int CPreschoolEducationBuilder::TotalHitTest(std::optional<QPoint> point) const {
    const QPoint p = point ? *point : QCursor::pos();
    const kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
    if (const auto answer = commonHitTest(w, p)) return *answer;
    return w->canvasScreenRect().contains(p) ? 0 : -1;
}

CMultiSubjectsBuilder::CMultiSubjectsBuilder(const QString& editionFolder, int mode)
    : CUIBuilder(editionFolder, mode) {
    toolLibFolder = programFolder + QStringLiteral("ToolLib/");
    networkPolicyFile = configFolder + QStringLiteral("NetworkPolicy.xml");
}

const QList<int32_t>& CMultiSubjectsBuilder::builtInHiddenCommands() {
    static const QList<int32_t> ids = {38445, 38444, 38448, 38449, 41726, 41727, 41729, 41731, 37200, 37201, 37208,
                                       12010, 35374, 12205, 35307, 13027, 35522, 38441, 12264, 36310, 36530, 12013,
                                       40777, 13056, 12211, 37955, 37954, 38061, 40778, 37931, 37953, 38057, 36948,
                                       36968, 36988, 37008, 37028, 37048, 37068, 37088, 37108, 37109, 37110};
    return ids;
}

void CMultiSubjectsBuilder::ExchangeSettings(kp::xml::Element* root, bool loading) {
    CUIBuilder::ExchangeSettings(root, loading);
    if (!loading || !root || !*root) return;
    const kp::xml::Element params = root->firstChildElement(QStringLiteral("ParametersInfo"));
    if (params) {
        if (const auto v = params.attribute(QStringLiteral("WndToolbarNoLayer")))
            wndToolbarNoLayer = *v == u"1" || v->compare(u"true", Qt::CaseInsensitive) == 0;
    }
    if (configurationState == -1) {
        qCInfo(frameLog) << "Configure.xml names no usable hidden commands; the built-in list is hidden";
        configurationState = 0;
        configurationHidden.clear();
        for (int32_t id : builtInHiddenCommands()) configurationHidden.insert(id);
    }
}

int CMultiSubjectsBuilder::TotalHitTest(std::optional<QPoint> point) const {
    const QPoint p = point ? *point : QCursor::pos();
    const kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
    if (const auto answer = commonHitTest(w, p)) return *answer;
    if (!w->canvasScreenRect().contains(p)) return -1;
    return w->otherProcessAt(p) && w->activeSlideType() == u"Transparent" ? 0 : -1;
}

void CMultiSubjectsBuilder::ApplyHiddenCommands() {
    showAllCommands();
    constexpr int32_t kTwoPen = 35549;
    if (!IsCommandHidden(kTwoPen)) {
        kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
        if (w && w->deviceKindName() == u"UnifiedDevice" && w->supportsTwoPens()) {
            ShowTwoPenCommand(true);
            w->passPenSwitchToDevice();
        } else {
            ShowTwoPenCommand(false);
        }
    }
    hideHiddenCommands();
}

int CMultiSubjectsBuilder::AddUser(KpConfigUser* user) {
    if (!user) {
        if (!m_restore || !userInfoDialog) {
            qCWarning(frameLog) << "no user can be added:" << (m_restore ? "no user information dialog" : "no template user");
            return 0;
        }
        auto fresh = std::make_unique<KpConfigUser>(NewUserName(), configFolder, m_restore);
        fresh->insertList = true;
        KpConfigUser edited(fresh->GetName(), configFolder, fresh.get());
        if (!userInfoDialog(edited)) return 0;
        if (!kp::frame::isValidUserName(edited.GetName())) {
            qCWarning(frameLog) << "user" << edited.GetName() << "refused: not a valid user name";
            return 0;
        }
        edited.CopyTo(*fresh);
        if (QFile::exists(m_restore->interfaceFile())) {
            QFile::remove(fresh->interfaceFile());
            QFile::copy(m_restore->interfaceFile(), fresh->interfaceFile());
        }
        user = fresh.release();
    }
    const int result = CUIBuilder::AddUser(user);
    if (result) SwitchUser(user);
    return result;
}

int CMultiSubjectsBuilder::EditUser(KpConfigUser* user) {
    if (!user) user = m_current;
    if (!user || !user->canChangeConfig || !userInfoDialog) return 0;
    kp::xml::Document doc;
    if (!loadConfigureDocument(&doc)) return 0;
    KpConfigUser edited(user->GetName(), configFolder, user);
    if (!userInfoDialog(edited)) return 0;
    const QString oldName = user->GetName();
    const QString newName = edited.GetName();
    if (newName != oldName) {
        QString why;
        if (!kp::frame::isValidUserName(newName, &why)) {
            qCWarning(frameLog) << "user name" << newName << "refused:" << why;
            return 0;
        }
        if (FindUser(newName)) {
            qCWarning(frameLog) << "user name" << newName << "refused: a user of that name exists";
            return 0;
        }
        kp::xml::Element info = doc.documentElement().firstChildElement(QStringLiteral("UsersInfo"));
        if (!info) info = doc.documentElement().appendChildElement(QStringLiteral("UsersInfo"));
        if (info.attributeOr(QStringLiteral("LaunchUser"), {}) == oldName) {
            info.setAttribute(QStringLiteral("LaunchUser"), newName);
            launchUserName = newName;
        }
        for (const kp::xml::Element& e : info.childElements(QStringLiteral("User"))) {
            if (e.attributeOr(QStringLiteral("Name"), {}) == oldName) {
                e.setAttribute(QStringLiteral("Name"), newName);
                break;
            }
        }
        doc.saveFile(configurePath);
        const QString oldConfig = user->configFile(), oldInterface = user->interfaceFile();
        KpConfigUser renamed(newName, configFolder);
        QFile::rename(oldConfig, renamed.configFile());
        QFile::rename(oldInterface, renamed.interfaceFile());
    }
    edited.CopyTo(*user);
    user->Save();
    return 1;
}
