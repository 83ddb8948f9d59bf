// The question file of classroom voting, "TevQuestionInfo.xml" in the
// "VotingDevice" folder below the data folder: what the answer control reads
// to know which questions pupils may answer and how. A prepared question is
// a question item on a slide; a quick question is one of a fixed kind asked
// without a slide. The file is replaced whole on every start of a question.
#pragma once

#include "interfaces/IKpQuestion.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

struct IKpSlides;

namespace kp::voting {

inline constexpr QStringView kQuestionFileName = u"TevQuestionInfo.xml";
inline constexpr QStringView kAnswerFileName = u"TevAnswerInfo.xml";
inline constexpr QStringView kVotingFolderName = u"VotingDevice";
// Quick questions are numbered from here on ("ID" = counter + 2000).
inline constexpr int64_t kQuickQuestionBase = 2000;

// What the file says of one prepared question.
struct PreparedQuestion {
    int64_t id = 0; // the question item's network id, read as signed
    QString title;
    QuestionType type = Subjective;
    QString rightAnswer;
    int32_t responseNum = 0;
    bool letters = false; // option labels "A、B、C" rather than "1、2、3"
    int32_t time = 0;
    float score = 0;
};

// The fields of a question item (its network id read from the item).
PreparedQuestion readQuestion(IKpQuestion* question);
// One entry for every slide that holds a question, in slide order (the
// question manager's choice of the slide's question).
QList<PreparedQuestion> preparedQuestions(IKpSlides* slides);

// The "HandSetVotingInfo" document of the prepared questions.
kp::xml::Document preparedQuestionFile(const QList<PreparedQuestion>& questions);
// The document of one quick question of the kind ("YesOrNo", "NumberFill",
// "SingleTwo".."SingleSix", "MultiTwo".."MultiSix") numbered counter + 2000;
// nothing for an unknown kind.
std::optional<kp::xml::Document> quickQuestionFile(const QString& kind, int64_t counter);
// The kinds in the order of their commands (42774..42785).
const QList<QString>& quickQuestionKinds();

// "<data folder>VotingDevice", created when missing. Empty (and a log line)
// when it cannot be made, is no folder or is a symbolic link: the voting
// files are then neither written nor deleted there.
QString votingFolder(const QString& dataFolder);
// Saves the document as the question file of the folder; false (and a log
// line) when it could not be written.
bool saveQuestionFile(const kp::xml::Document& document, const QString& folder);
// Removes the question and the answer file of the folder.
void DeleteVotingFiles(const QString& folder);

} // namespace kp::voting
