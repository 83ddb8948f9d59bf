// Our settings and statistics controls of classroom voting. Each is an
// interface object that owns the widget its dialog places; the widget goes
// with the object (or with its parent, whichever comes first).
#pragma once

#include "frame/voting/VotingFiles.h"
#include "interfaces/IKpVotingSettings.h"
#include "interfaces/IKpVotingStatistics.h"
#include "platform/com/KpObject.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace kp::voting {

class CKpVotingSettings : public kp::ComObject<CKpVotingSettings, IKpVotingSettings> {
public:
    // Asks for a file to export to (save) or import from; empty: cancelled.
    using FileChooser = std::function<QString(QWidget* parent, bool save)>;
    static void setFileChooser(FileChooser chooser);

    // The control's widget, made on the first call as a child of `parent`.
    QWidget* widget(QWidget* parent = nullptr);

    HRESULT ShowSettings() override;
    HRESULT DiscardChanges() override;
    HRESULT put_Folder(const QString& folder) override;
    HRESULT Save(VARIANT_BOOL* saved) override;
    HRESULT put_Language(int32_t language) override;
    HRESULT Export() override;
    HRESULT Import() override;

    void finalRelease();

    // The settings as the fields stand.
    VotingSettings edited() const;
    void show(const VotingSettings& settings);

    QLineEdit* node = nullptr;
    QSpinBox* handsets = nullptr;
    QCheckBox* changeAllowed = nullptr;
    QLabel* problem = nullptr;

private:
    QPointer<QWidget> m_widget;
    QString m_folder;
    int32_t m_language = 2052;
};

// The chart of one question's answers, painted with QPainter.
class KpVotingChart : public QWidget {
public:
    enum Mode { Pie, Histogram, CorrectPie, CorrectHistogram };
    explicit KpVotingChart(QWidget* parent = nullptr);
    void setData(const QuestionAnswers& answers, Mode mode);
    Mode mode() const { return m_mode; }
    // The rows drawn: label and count (the correct-rate charts: right, wrong).
    QList<std::pair<QString, int>> rows() const;
    void paintChart(QPainter& painter, const QRect& area) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QuestionAnswers m_answers;
    Mode m_mode = Pie;
};

class CKpVotingStatistics : public kp::ComObject<CKpVotingStatistics, IKpVotingStatistics> {
public:
    QWidget* widget(QWidget* parent = nullptr);

    HRESULT ExportToExcel() override;
    HRESULT PrintPreview() override;
    HRESULT ShowCorrectRatePie(const QString& questionId) override;
    HRESULT ShowPie(const QString& questionId) override;
    HRESULT ShowHistogram(const QString& questionId) override;
    HRESULT ShowList(const QString& questionId) override;
    HRESULT ShowCorrectRateHistogram(const QString& questionId) override;
    HRESULT put_Folder(const QString& folder) override;
    HRESULT put_Language(int32_t language) override;

    void finalRelease();

    QTreeWidget* list = nullptr;   // handset, answer, right or wrong
    KpVotingChart* chart = nullptr;
    QLabel* summary = nullptr;
    QStackedWidget* pages = nullptr;
    const std::optional<QuestionAnswers>& shown() const { return m_shown; }

private:
    HRESULT showChart(const QString& questionId, KpVotingChart::Mode mode);
    bool load(const QString& questionId);

    QPointer<QWidget> m_widget;
    QString m_folder;
    int32_t m_language = 2052;
    std::optional<QuestionAnswers> m_shown;
};

} // namespace kp::voting
