/*
 * Narrows the control panel to buttons with a place of their own: LoadData starts the base's
 * loading of data and pictures, which comes back through the virtual ReadData, where controls
 * without a rectangle are dropped before any picture is read.
 */
#include "platform/flash/panels/KpMaterialPanel.h"

#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>

#include <pugixml.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcMaterial, "kp.flash.material")

namespace kp::flash {

void RegisterMaterialPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("material.swf"), [](QWidget* parent) { return new CKpMaterialPanel(parent); });
    });
}

CKpMaterialPanel::CKpMaterialPanel(QWidget* parent) : CKpControlPanel(parent) {}

bool CKpMaterialPanel::ReadData(const pugi::xml_node& root) {
    // Fills m_controls and so must come first.
    CKpControlPanel::ReadData(root);
    // Every tile and button here has a place of its own.
    for (qsizetype i = m_controls.size() - 1; i >= 0; --i)
        if (m_controls[i].rect.isEmpty()) {
            qCInfo(lcMaterial) << "material button without a place ignored:" << m_controls[i].command;
            // Walking from the end, a removal shifts only entries that were already checked.
            m_controls.removeAt(i);
        }
    return true;
}

bool CKpMaterialPanel::LoadData() { return LoadDataAndPicturesBesideMovie(); }

QString CKpMaterialPanel::CallFunction(const QString& request) {
    qCInfo(lcMaterial) << "the material panel has no functions:" << request.left(80);
    return QString();
}

} // namespace kp::flash
