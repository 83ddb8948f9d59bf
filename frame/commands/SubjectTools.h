// A plug-in's subject tools as the main frame takes them: a text of category
// keys separated by "\" whose last part lists tool keys separated by ";",
// and the plug-in's element proxy, asked for each key's command text
// ("ID"), caption ("Caption") and pictures ("Image_Small", "Image_Large")
// with the key or command text as sub-index.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct IKpUIElmentProxy;

namespace kp::frame {

// The most tools one list may name (a longer one is refused whole: each
// tool becomes a command, a button and a picture file).
constexpr qsizetype kMaxSubjectToolsPerList = 1000;

struct SubjectToolList {
    QStringList categories; // command texts, outermost first
    QStringList tools;      // command texts in list order
};

// The command texts of the keys; nothing without a proxy, for a text with
// fewer than two parts, no tool or more than kMaxSubjectToolsPerList, or
// when the proxy names no command for a key (an empty answer).
std::optional<SubjectToolList> ReadSubjectTools(IKpUIElmentProxy* proxy, const QString& text);
// A text answer of the proxy for the sub-index ("" when it gives none).
QString SubjectToolText(IKpUIElmentProxy* proxy, const char16_t* index, const QString& subindex);
// A picture of the proxy for the sub-index (null when it gives none).
QImage SubjectToolImage(IKpUIElmentProxy* proxy, const char16_t* index, const QString& subindex);
// The command name after the text's last full stop (the whole text without one).
QString SubjectToolName(const QString& text);

} // namespace kp::frame
