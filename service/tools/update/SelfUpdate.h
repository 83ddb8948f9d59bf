// The board service's self-update as the main window starts it: where its
// files are, whether it is offered, and the run from check to restart.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace kp::update {

QString ClientUpdateFile(); // ClientUpdate.xml in the configuration folder

// True when ClientUpdate.xml names an update server.
bool SelfUpdateOffered();

// True when the program folder belongs to the user (a per-user or portable
// install the service may replace); a package-managed one is updated by the
// package manager.
bool ProgramFolderIsOwn(const QString& folder);

// Starts one update under `parent`; `quitSteps` ends the service in order
// before the new program replaces it. False when one runs already or the
// program folder is not the user's (the user is told).
bool StartSelfUpdate(QObject* parent, std::function<bool()> quitSteps);

// At the service's start: finishes or undoes an update that was interrupted
// in `programDir`. One that can be neither is told to the administrator in a
// warning box (and on standard error) at every start until it is mended,
// since the folder may hold old and new files side by side. The result is
// that of SettleInterruptedInstall.
int SettleUpdateAtStart(const QString& programDir);

} // namespace kp::update
