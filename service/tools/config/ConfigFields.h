// The settings window's fields: one table that says, for each setting the
// window edits, which widget shows it and how a value becomes the widget's
// state and back; the address patterns of the LAN settings; and a copy of
// every setting the window can change, to put back on Cancel.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QRegularExpressionValidator;
class QObject;
namespace Ui { class SetConfig; }

namespace svcconfig {

// The patterns of an IPv4 address and a MAC address (six hex pairs joined
// by "-"); field validators and whole-text checks on saving.
extern const char* const kIpPattern;
extern const char* const kMacPattern;
QRegularExpressionValidator* NewIpValidator(QObject* parent);
QRegularExpressionValidator* NewMacValidator(QObject* parent);
bool IsIpText(const QString& text);
// Six bytes from "AA-BB-..." when the whole text matches and every piece parses.
std::optional<std::vector<uint8_t>> ParseMac(const QString& text);
QString MacText(const uint8_t mac[6]);

// One row of the window's table. `show` puts the in-memory setting into
// the widgets; `take` checks the widgets and, when `apply` is true, stores
// them into memory. `take` answers an error text for a refused value (the
// setting is kept) or an empty text.
struct FieldRow {
    const char* setting; // "GROUP/key" in serverconfig.dat (touch: no key)
    const char* widget;  // object name(s) of the widget(s)
    void (*show)(Ui::SetConfig& ui);
    QString (*take)(Ui::SetConfig& ui, bool apply);
};
std::span<const FieldRow> FieldRows();
const FieldRow* FindFieldRow(const char* setting);

// The value a numeric field holds: nothing for an empty field or a text
// that is not a decimal integer.
std::optional<int> LineEditValue(const QString& text);

// Every setting the window or its Default button can change.
class SettingsSnapshot {
public:
    static SettingsSnapshot Take();
    void Restore() const;
    bool operator==(const SettingsSnapshot&) const = default;

private:
    std::vector<int64_t> m_numbers;
    std::vector<QByteArray> m_texts;
};

} // namespace svcconfig
