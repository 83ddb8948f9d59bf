// The folders an open lesson is unpacked into hold its plain content, so
// they are private to the user (0700) and never outlive the lesson: each is
// noted in a small marker file of the user's local data ("OpenLessons/")
// while it exists, the marker goes with the folder, and the next start of
// the program removes every folder whose program is gone (a crash left it).
#pragma once

#include <QString>

namespace kp::storage {

// Makes the folder (not its parents) with mode 0700; false when it exists
// already or cannot be made.
bool MakePrivateFolder(const QString& folder);
// Notes the folder as used by this process.
void NoteOpenFolder(const QString& folder);
// Deletes the folder with its contents and its note.
void RemoveOpenFolder(const QString& folder);
// Removes the folders noted by programs that no longer run; answers how
// many went. Only folders whose name ends in ".Directory" (or is a staging
// folder of one) are touched; links are never followed.
int RemoveLeftoverOpenFolders();
// The folder of the notes.
QString OpenFolderNotes();

} // namespace kp::storage
