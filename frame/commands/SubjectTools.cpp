/*
 * Resolves a plug-in's list of subject tools into command texts by asking its element proxy for
 * each key. The result is all or nothing: one key without a command discards the whole list. Proxy
 * answers arrive as integers holding pointers, and the two readers treat ownership differently.
 */
#include "frame/commands/SubjectTools.h"

#include "interfaces/IKpUIElmentProxy.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(subjectToolListLog, "kp.frame.subjecttools")

namespace kp::frame {

QString SubjectToolText(IKpUIElmentProxy* proxy, const char16_t* index, const QString& subindex) {
    if (!proxy) return {};
    intptr_t value = 0;
    if (FAILED(proxy->GetParameter(QString::fromUtf16(index), subindex, &value)) || !value) return {};
    // The caller owns a text answer, so it is deleted here after being copied.
    std::unique_ptr<QString> text(reinterpret_cast<QString*>(value));
    return *text;
}

QImage SubjectToolImage(IKpUIElmentProxy* proxy, const char16_t* index, const QString& subindex) {
    if (!proxy) return {};
    intptr_t value = 0;
    if (FAILED(proxy->GetParameter(QString::fromUtf16(index), subindex, &value)) || !value) return {};
    // A picture stays the proxy's property: it is copied and not deleted.
    return *reinterpret_cast<const QImage*>(value);
}

std::optional<SubjectToolList> ReadSubjectTools(IKpUIElmentProxy* proxy, const QString& text) {
    if (!proxy) return std::nullopt;
    QString path = text;
    path.replace(u'/', u'\\');
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() < 2) return std::nullopt;
    SubjectToolList list;
    // The loop stops before the last part, which holds the tools.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString command = SubjectToolText(proxy, u"ID", parts[i]);
        if (command.isEmpty()) return std::nullopt;
        list.categories << command;
    }
    const QStringList keys = parts.last().split(u';', Qt::SkipEmptyParts);
    // Checked before the proxy is asked about any tool.
    if (keys.size() > kMaxSubjectToolsPerList) {
        qCInfo(subjectToolListLog) << "a list of" << keys.size() << "subject tools is refused: at most"
                                   << kMaxSubjectToolsPerList << "at a time";
        return std::nullopt;
    }
    for (const QString& key : keys) {
        const QString command = SubjectToolText(proxy, u"ID", key);
        if (command.isEmpty()) return std::nullopt;
        list.tools << command;
    }
    if (list.tools.isEmpty()) return std::nullopt;
    return list;
}

// Without a full stop lastIndexOf gives -1, so mid(0) returns the whole text.
QString SubjectToolName(const QString& text) { return text.mid(text.lastIndexOf(u'.') + 1); }

} // namespace kp::frame
