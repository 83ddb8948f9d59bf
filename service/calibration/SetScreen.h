// The screen assignment dialog: lists the connected boards, assigns each to
// the primary ("Main Screen") or secondary ("Sub Screen") monitor, chooses
// the calibration mode, starts the calibration page of one board on its
// monitor, and opens the classroom slot dialogs of a board.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;
class QRadioButton;
class QLabel;

class SetScreen final : public QDialog {
    Q_OBJECT
public:
    explicit SetScreen(QWidget* parent = nullptr);

    void OnInitDialog();

    // One row per connected board, by slot index.
    struct Row {
        int seq = -1;
        QLabel* label = nullptr;
        QComboBox* screen = nullptr;
        QPushButton* calibrate = nullptr;
        QPushButton* save = nullptr;
        QPushButton* set = nullptr;
    };
    const QList<Row>& rows() const { return m_rows; }
    const Row* rowOf(int seq) const;
    QRadioButton* modeButton(int mode) const { return m_mode[mode]; }
    QString mainScreenText() const { return m_mainText; }
    QString subScreenText() const { return m_subText; }

    // Applies the screen choice of a row (and records it in the board-screen
    // records).
    void SetScreenParam(int seq);
    // The row families (one body each, by slot index).
    void SelectScreen(int seq);
    void CalibrateDialog(int seq);
    void SaveDialog(int seq);
    void SetDialog(int seq);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool onSubScreen(int seq) const;
    void applyScreen(int seq, bool sub);

    QList<Row> m_rows;
    QRadioButton* m_mode[3] = {};
    QString m_mainText, m_subText;
    int m_currentRow = 0;
};
