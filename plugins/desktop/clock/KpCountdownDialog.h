// The custom countdown: hours, minutes and seconds typed as whole numbers,
// with the time of day in the group's caption, refreshed every second. A
// total from 0 to 24 hours becomes the countdown; anything else (not a
// number, negative, past a day, however large) is refused with one message
// and changes nothing.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QGroupBox;
class QLineEdit;
class QTimer;

namespace kp::tramble {

// The total in seconds of the three fields, none when a field is not a
// whole number or the total is outside 0..86400. Sums are 64-bit and
// checked, so huge entries cannot wrap into range.
std::optional<int64_t> CountdownTotal(const QString& hours, const QString& minutes, const QString& seconds);

class CCustomCountdownDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomCountdownDlg(QWidget* parent = nullptr);

    // The accepted total (set when OK found it in range).
    std::optional<int64_t> total() const { return m_total; }
    QLineEdit* field(int index) const { return m_fields[index]; }
    QGroupBox* group() const { return m_group; }
    void refreshCaption();

    // What a refused total shows; tests put a recorder in its place.
    static void (*refusal)(QWidget* parent, const QString& text);

public slots:
    void accept() override;

private:
    QLineEdit* m_fields[3] = {};
    QGroupBox* m_group = nullptr;
    QTimer* m_clock = nullptr;
    std::optional<int64_t> m_total;
};

} // namespace kp::tramble
