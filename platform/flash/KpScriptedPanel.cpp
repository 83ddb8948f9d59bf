/*
 * Plays back prepared commands in place of a movie: Play sends the onPlay list, while CallFunction
 * logs the request and, if it parses, sends the cues stored under its name.
 */
#include "platform/flash/KpScriptedPanel.h"

#include "platform/flash/KpFlashInvoke.h"

#include <QPointer>

namespace kp::flash {

void CKpScriptedPanel::Play() {
    ++plays;
    QPointer<CKpScriptedPanel> self(this);
    for (const Command& c : std::as_const(onPlay)) {
        if (!self) return;  // a receiver destroyed the panel
        Send(c.first, c.second);
    }
}

QString CKpScriptedPanel::CallFunction(const QString& request) {
    calls.append(request);
    const std::optional<KpInvoke> invoke = ParseInvoke(request);
    if (!invoke) return QString();
    // Answer and cues are copied before anything is sent, so the answer can still be returned if a
    // receiver destroys the panel.
    const QString answer = answers.value(invoke->name);
    const QList<Command> cue = cues.value(invoke->name);
    QPointer<CKpScriptedPanel> self(this);
    for (const Command& c : cue) {
        if (!self) return answer;
        Send(c.first, c.second);
    }
    return answer;
}

} // namespace kp::flash
