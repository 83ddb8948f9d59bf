// The wireless receiver tools' rules as pure functions: the node row text,
// the description cut to what the receiver keeps, the bind plan of the node
// dialog, and the packet-loss test's count, duration and rate texts.
#pragma once

#include "service/device/TevWireless.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace wireless {

// The receiver keeps at most this many bytes of a node description.
inline constexpr int kDescriptionBytes = 16;
// The dialog shows at most this many bound and unbound nodes.
inline constexpr int kMaxBound = 5;
inline constexpr int kMaxUnbound = 10;

// The description bytes of a record (not always zero-terminated) as text.
QString NodeDescription(const RFNodeInfo& node);
// "%02X " for each of the eight address bytes, ", ", the description.
QString NodeRowText(const RFNodeInfo& node);
// The UTF-8 bytes of `text`, cut to at most 16 bytes without splitting a
// character.
QByteArray DescriptionBytes(const QString& text);

// The node lists as read from the receiver. `valid` is false when the counts
// are out of range (more than 5 bound or 10 unbound): no rows are shown.
struct NodeLists {
    int act = 0, unact = 0;
    std::vector<RFNodeInfo> bound, unbound;
    bool valid = true;
    QStringList log;
};

// One node row as the operator left it.
struct NodeRow {
    bool bound = false;   // a bound node's row
    bool checked = false; // its check box
    QString edit;         // its description edit
    RFNodeInfo node{};
};

// What a bind press does.
struct BindStep {
    enum Kind { Unbind, Rebind, Bind } kind;
    int row;                // the row it belongs to (its edit is emptied on failure)
    RFNodeInfo node;        // found again by address before the exchange
    QByteArray description; // Rebind and Bind
};
struct BindPlan {
    int refusal = 0; // 533 (old module, several chosen), 534 (nothing chosen, nothing bound); 0 go on
    std::vector<BindStep> steps;
};
// Unbinds go highest row first, then rebinds of changed descriptions, then
// binds. `protocol` 0 is the old radio module, which binds one node only.
BindPlan PlanBind(const std::vector<NodeRow>& rows, int protocol);

// The packet-loss test's count entry.
struct PktCount {
    enum Status { Ok, Empty, NotANumber, TooLarge } status;
    int value = 0;
};
PktCount ParsePktCount(const QString& text);
// How long a test of `count` packets runs, in ms.
inline int PktTestDurationMs(int count) { return count * 8 + 5000; }
// The rate text of `received` packets of `expected`.
QString PktRateText(int received, int expected);

} // namespace wireless
