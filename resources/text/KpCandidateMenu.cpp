/*
 * Shows a modal popup of numbered candidates and answers with the position picked.
 * ShowCandidateMenu builds the entry texts, stores each position in its action and hands the
 * filled menu to the installed runner, or to execMenu when none is installed. The runner and the
 * language manager are function-local statics, made on first use and shared by the whole process.
 */
#include "resources/text/KpCandidateMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace kp::stowery {

namespace {

CandidateMenuRunner& runner() {
    static CandidateMenuRunner r;
    return r;
}

int execMenu(QMenu& menu, const QPoint& at) {
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace

QStringList CandidateMenuEntryTexts(const QStringList& candidates, bool lastIsCommand) {
    QStringList entries;
    const int n = int(candidates.size());
    for (int i = 1; i <= n; ++i) {
        QString text = lastIsCommand && i == n ? QStringLiteral(" ")
                                               : QStringLiteral("%1.").arg(i, 2, 10, QLatin1Char(' '));
        const QString& candidate = candidates[i - 1];
        text += candidate;
        if (candidate == QLatin1String("&")) text += QLatin1Char('&');
        entries.append(text);
    }
    return entries;
}

void SetCandidateMenuRunner(CandidateMenuRunner r) { runner() = std::move(r); }

int ShowCandidateMenu(const QStringList& candidates, QWidget* parent, std::optional<QPoint> at, bool lastIsCommand) {
    if (candidates.isEmpty()) return 0;
    QMenu menu(parent);
    const QStringList entries = CandidateMenuEntryTexts(candidates, lastIsCommand);
    for (int i = 0; i < entries.size(); ++i) {
        QAction* action = menu.addAction(entries[i]);
        // Ids start at 1, which leaves 0 free to mean "dismissed": of three candidates the first
        // answers 1 and the last 3.
        action->setData(i + 1);
    }
    const QPoint point = at ? *at : QCursor::pos();
    return runner() ? runner()(menu, point) : execMenu(menu, point);
}

CLanguageMangerEx& GetLanguageManager() {
    static CLanguageMangerEx manager;
    return manager;
}

} // namespace kp::stowery
