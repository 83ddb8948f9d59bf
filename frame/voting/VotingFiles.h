// The files the voting controls keep in the "VotingDevice" folder beside the
// question file: the settings ("VotingSettings.xml") and the answers
// ("TevAnswerInfo.xml"); both are described in docs/voting-receiver.md.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

namespace kp::voting {

inline constexpr QStringView kSettingsFileName = u"VotingSettings.xml";

struct VotingSettings {
    static constexpr int kMaxHandsets = 1000;
    QString receiverNode;      // serial device node; empty: no receiver
    int handsetCount = 40;     // handsets 1..handsetCount are answered for
    int baudRate = 115200;
    bool changeAllowed = true; // a pupil's later answer replaces the former
    bool operator==(const VotingSettings&) const = default;
};

// Defaults when the file is missing; defaults and a log line when it is
// malformed or out of range.
VotingSettings loadSettings(const QString& folder);
bool saveSettings(const VotingSettings& settings, const QString& folder);
// The same for a file of any name (the settings' export and import).
VotingSettings loadSettingsFile(const QString& path);
bool saveSettingsFile(const VotingSettings& settings, const QString& path);
// Why the settings cannot be kept, empty when they can.
QString settingsProblem(const VotingSettings& settings);

// One question's answers as the answer file keeps them.
struct QuestionAnswers {
    QString id;
    QString type;          // the question file's "Type"
    int responseNum = 0;
    QString rightAnswer;
    QString responseType;  // "A、B、C" or "1、2、3"
    QMap<int, QString> answers; // handset -> answer
    bool hasRightAnswer() const { return !rightAnswer.isEmpty(); }
    int correctCount() const;
    // Whether a handset's answer is the right one. Handsets answer choices in
    // letters; a question whose options are numbered keeps its right answer
    // in digits ('1' is 'A'), and a multiple choice is right in any order.
    bool isRight(const QString& answer) const;
    // The choices to count (letters, numbers or T/F) and how often each came.
    QList<std::pair<QString, int>> tally() const;
};

// The question of that id in the answer file; nothing when the file or the
// question is missing or malformed (a log line for the malformed).
std::optional<QuestionAnswers> loadAnswers(const QString& folder, const QString& questionId);
// Writes the question's answers, replacing its former entry and keeping the
// other questions' ones.
bool saveAnswers(const QuestionAnswers& answers, const QString& folder);

} // namespace kp::voting
