// A panel that plays a script instead of a movie, for tests of the hosts and
// of the code that drives movies: it records every call, answers from a
// table by function name, and sends commands when told or on cue (when a
// function is called, or when the panel is started).
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kp::flash {

class CKpScriptedPanel : public CKpMoviePanel {
    Q_OBJECT
public:
    using Command = QPair<QString, QString>;
    explicit CKpScriptedPanel(QWidget* parent = nullptr) : CKpMoviePanel(parent) {}

    void Play() override;
    QString CallFunction(const QString& request) override;

    // Sends one command now.
    void Send(const QString& command, const QString& arguments = QString()) { emit FsCommand(command, arguments); }

    QStringList calls;                        // every request, as received
    QHash<QString, QString> answers;          // answer by function name
    QHash<QString, QList<Command>> cues;      // commands sent after a function is called
    QList<Command> onPlay;                    // commands sent when started
    int plays = 0;
};

} // namespace kp::flash
