// One service per user: the named mutex "Gallion" (a lock file in the user's
// runtime folder, released by the system when the process ends).
#pragma once

#include <QString>

enum class InstanceCheck {
    First,          // this process holds the mutex for its whole life
    AlreadyRunning, // another instance holds it
    Unavailable,    // the mutex cannot be made (runtime folder unusable)
};

// Takes the mutex of that name for the life of the process.
InstanceCheck CheckAppRun(const QString& name = QStringLiteral("Gallion"));
// 0 for the first instance, 1 otherwise (warning box 476 when another runs).
int check_app_run();
// Gives the mutex up (tests).
void ReleaseAppRun();
