// Puts a verified update package in place: its three files are read from the
// 7z archive into a private staging folder (never through the archive's own
// paths), checked, and each target is exchanged with its new version in one
// rename. Any failure exchanges back whatever was already swapped. Before the
// first file is placed, a journal in the program folder names every file, so
// a start after a kill part-way finishes or undoes the install as a whole:
// the program is never left half-installed. The running program stays as
// old_Gallion beside the new one until the next start removes it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kp::update {

struct InstallTargets {
    QString programDir; // receives Gallion (the old one becomes old_Gallion)
    QString configDir;  // receives UnifiedDevice.xml and lang.dat
    QString stagingParent; // the user's cache: the private staging folder lies below it
    qint64 maxFileBytes = qint64(256) << 20;
    // Called after each step that changes the program or configuration
    // folder (0 the journal written, 1-3 a new file beside its target, 4-6
    // an exchange, 7 the old program kept as old_Gallion, 8 the journal
    // removed); tests end the process there.
    std::function<void(int step)> afterStep;
};

// 0 when the new set is in place; otherwise a negative code and `error`
// says why, and the old set is untouched.
int InstallPackage(const QString& package, const InstallTargets& targets, QString* error);

// At the service's start: when the journal of an interrupted install lies in
// `programDir`, makes every file of it old or every file new (new when the
// new program is already in place) and removes the journal. 0 when there was
// nothing to do, 1 when an install was settled, -1 when it could not be
// (`problem` then says why, naming the journal).
int SettleInterruptedInstall(const QString& programDir, QString* problem = nullptr);

// Runs the quit steps, then replaces the process by the program at its
// absolute path. Returns only on failure (the service keeps running).
using ExecFunction = std::function<int(const QString& program, const QStringList& args)>;
int RestartProgram(const QString& program, const std::function<bool()>& quitSteps, const ExecFunction& exec);

// The real exec: execv of the absolute path with args.
int ExecProgram(const QString& program, const QStringList& args);

} // namespace kp::update
