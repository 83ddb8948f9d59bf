// Two small modal dialogs the frames fill, show and read back: the list of
// the teacher's resource folders or files (at most twenty, each kept entry
// normalised as a path), and the start and end of the part of a sound that
// is played (whole seconds).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace kp::frame {

// A path with either separator, stray spaces and doubled separators made the
// one form the frame compares: "/" throughout, no trailing separator but the root's.
QString AdjustPath(const QString& path);

class CEditListDlg {
public:
    static constexpr int kMaxEntries = 20;

    CEditListDlg(const QStringList& entries, const QString& title, const QString& filter, unsigned listStyle, QWidget* parent);
    CEditListDlg(const QString& title, unsigned listStyle, QWidget* parent);

    // QDialog::Accepted or Rejected; after Rejected the entries are empty.
    int DoModal();
    const QStringList& entries() const { return m_entries; }
    unsigned listStyle() const { return m_listStyle; }
    // Called with the dialog once it is built (tests drive it from there).
    std::function<void(QDialog*)> opened;

private:
    QString m_title;
    QString m_filter;
    unsigned m_listStyle = 1;
    QWidget* m_parent = nullptr;
    QStringList m_entries;
};

class CSetAudioSS_Pos_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetAudioSS_Pos_Dlg(QWidget* parent = nullptr);

    // Set before exec, read after OK.
    QString startText;
    QString endText;

    QLineEdit* startBox() const { return m_start; }
    QLineEdit* endBox() const { return m_end; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
};

} // namespace kp::frame
