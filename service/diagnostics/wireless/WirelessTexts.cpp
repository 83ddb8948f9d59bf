#include "service/diagnostics/wireless/WirelessTexts.h"

#include <algorithm>
#include <cstring>

namespace wireless {

QString NodeDescription(const RFNodeInfo& node) {
    const char* d = node.description;
    const size_t n = strnlen(d, sizeof node.description);
    return QString::fromUtf8(d, qsizetype(n));
}

QString NodeRowText(const RFNodeInfo& node) {
    QString s;
    for (uint8_t b : node.address) s += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return s + QStringLiteral(", ") + NodeDescription(node);
}

QByteArray DescriptionBytes(const QString& text) {
    QByteArray u = text.toUtf8();
    if (u.size() <= kDescriptionBytes) return u;
    int cut = kDescriptionBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (uint8_t(u[cut]) & 0xC0) == 0x80) --cut;
    return u.left(cut);
}


BindPlan PlanBind(const std::vector<NodeRow>& rows, int protocol) {
    BindPlan plan;
    int checked = 0, bound = 0;
    for (const NodeRow& r : rows) {
        checked += r.checked ? 1 : 0;
        bound += r.bound ? 1 : 0;
    }
    if (checked > 1 && protocol == 0) {
        plan.refusal = 533;
        return plan;
    }
    if (checked == 0 && bound == 0) {
        plan.refusal = 534;
        return plan;
    }
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (rows[size_t(i)].bound && !rows[size_t(i)].checked)
            plan.steps.push_back({BindStep::Unbind, i, rows[size_t(i)].node, {}});
    for (int i = 0; i < int(rows.size()); ++i) {
        const NodeRow& r = rows[size_t(i)];
        if (!r.bound || !r.checked) continue;
        const QByteArray d = DescriptionBytes(r.edit);
        if (d != DescriptionBytes(NodeDescription(r.node))) plan.steps.push_back({BindStep::Rebind, i, r.node, d});
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const NodeRow& r = rows[size_t(i)];
        if (!r.bound && r.checked) plan.steps.push_back({BindStep::Bind, i, r.node, DescriptionBytes(r.edit)});
    }
    return plan;
}

PktCount ParsePktCount(const QString& text) {
    if (text.isEmpty()) return {PktCount::Empty, 0};
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < 0) return {PktCount::NotANumber, 0};
    if (v >= 256) return {PktCount::TooLarge, int(std::min<qlonglong>(v, 1 << 30))};
    return {PktCount::Ok, int(v)};
}

QString PktRateText(int received, int expected) {
    if (expected <= 0) return QStringLiteral("Error!The packet num need is 0");
    if (expected < received) return QStringLiteral("%1/%2 = 100%").arg(received).arg(expected);
    return QStringLiteral("%1/%2 = %3%").arg(received).arg(expected).arg(double(received) * 100.0 / expected, 0, 'f', 6);
}

} // namespace wireless
