#include "platform/flash/panels/KpWindowPanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>

#include <algorithm>

#include <pugixml.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcWindowPanel, "kp.flash.window")

namespace kp::flash {

void RegisterWindowPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("Window.swf"), [](QWidget* parent) { return new CKpWindowPanel(parent); });
    });
}

CKpWindowPanel::CKpWindowPanel(QWidget* parent) : CKpControlPanel(parent) {}

bool CKpWindowPanel::ReadData(const pugi::xml_node& root) {
    static const struct {
        const char* name;
        Edge edge;
    } edges[] = {{"top", Top}, {"bottom", Bottom}, {"left", Left}, {"right", Right}};
    for (const pugi::xml_node& bar : root.children("Bar")) {
        const std::string_view name = bar.attribute("edge").value();
        const auto edge = std::find_if(std::begin(edges), std::end(edges), [&](const auto& e) { return name == e.name; });
        if (edge == std::end(edges)) {
            qCInfo(lcWindowPanel) << "bar on an unknown edge ignored:" << QString::fromUtf8(name.data(), qsizetype(name.size())).left(20);
            continue;
        }
        for (const pugi::xml_node& element : bar.children("Button")) {
            KpPanelControl control;
            if (!ReadControl(element, control)) continue;
            control.rect = QRect();  // the bar places its buttons
            m_controls.append(control);
            m_edges.append(edge->edge);
        }
    }
    return true;
}

int CKpWindowPanel::buttonSide() const {
    return width() >= 1440 ? 64 : 48;
}

void CKpWindowPanel::Layout() {
    const int side = buttonSide();
    for (Edge edge : {Top, Bottom, Left, Right}) {
        QList<int> members;
        for (int i = 0; i < m_controls.size(); ++i)
            if (m_edges[i] == edge) members.append(i);
        if (members.isEmpty()) continue;
        const int length = int(members.size()) * side + int(members.size() - 1) * kGap;
        const bool across = edge == Top || edge == Bottom;
        int at = ((across ? width() : height()) - length) / 2;
        for (int index : std::as_const(members)) {
            QPoint corner;
            switch (edge) {
            case Top: corner = QPoint(at, kMargin); break;
            case Bottom: corner = QPoint(at, height() - kMargin - side); break;
            case Left: corner = QPoint(kMargin, at); break;
            case Right: corner = QPoint(width() - kMargin - side, at); break;
            }
            m_controls[index].rect = QRect(corner, QSize(side, side));
            at += side + kGap;
        }
    }
    update();
}

int CKpWindowPanel::ButtonOf(const QString& commandName) const {
    for (int i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].argument == commandName) return i;
    return -1;
}

QString CKpWindowPanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcWindowPanel) << "not a call:" << request.left(80);
        return QString();
    }
    if (call->name != u"onInteractive") {
        qCInfo(lcWindowPanel) << "no function" << call->name.left(60);
        return QString();
    }
    const qsizetype bar = call->argument.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        qCInfo(lcWindowPanel) << "folders without a separator:" << call->argument.left(80);
        return QString();
    }
    m_pictureFolder = call->argument.mid(bar + 1);
    LoadPictures(m_pictureFolder);
    RequestFrame();
    return QString();
}

} // namespace kp::flash
