// Shared pieces of the pen dialog tests: pens with a real render property,
// a builder with a current user and a "Restore" user in a temporary data
// root, and the program folder where the panels' files lie.
#pragma once

#include "frame/KpConfigUser.h"
#include "frame/KpPenTube.h"
#include "frame/ShellwardState.h"
#include "frame/EditionBuilders.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace kptest {

inline std::unique_ptr<kp::frame::KpPen> makePen(const QString& type, float width, uint32_t argb,
                                                 int startCap = 2, int endCap = 2, int dash = 0) {
    auto pen = std::make_unique<kp::frame::KpPen>();
    if (IKpRenderProperty* p = pen->renderProperty()) {
        p->SetWidth(width);
        p->SetDrawColor(argb);
        p->SetStartCap(startCap);
        p->SetEndCap(endCap);
        p->SetDashStyle(dash);
    }
    pen->SetType(type);
    return pen;
}

class PenTestBuilder : public CPreschoolEducationBuilder {
public:
    using CPreschoolEducationBuilder::CPreschoolEducationBuilder;
    kp::frame::KpConfigUser* addUser(const QString& name, bool current, bool restore) {
        m_users.push_back(std::make_unique<kp::frame::KpConfigUser>(name, configFolder));
        kp::frame::KpConfigUser* u = m_users.back().get();
        if (current) m_current = u;
        if (restore) m_restore = u;
        return u;
    }
};

// A builder of the program folder of the test (the panels' movies and data
// beside it) with the users Anna (current) and Restore.
class PenDialogEnvironment {
public:
    PenDialogEnvironment() {
        kp::frame::setProgramFolder(QCoreApplication::applicationDirPath() + u'/');
        builder = std::make_unique<PenTestBuilder>(QString(), 0);
        builder->interfaceFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/");
        builder->textureFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Texture/");
        kp::frame::state().builder = builder.get();
        anna = builder->addUser(QStringLiteral("Anna"), true, false);
        restore = builder->addUser(QStringLiteral("Restore"), false, true);
    }
    ~PenDialogEnvironment() { kp::frame::state().builder = nullptr; }

    TempRoot root;
    std::unique_ptr<PenTestBuilder> builder;
    kp::frame::KpConfigUser* anna = nullptr;
    kp::frame::KpConfigUser* restore = nullptr;
};

} // namespace kptest
