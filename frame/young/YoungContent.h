// The content a fresh install of the young-pupil edition shows: the program
// folder's "Library/ImageLib/" and "Library/BoutiqueFlash/" (drawn at build
// time by frame/young/content/MakeYoungContent.cpp) copied into the data
// folder's libraries.
#pragma once

#include <QString>

namespace kp::young {

// Copies every entry of the shipped libraries that the data folder's
// ImageLib and BoutiqueFlash folders do not hold yet, once per data folder:
// the file `marker` (written afterwards) says it was done, so what a teacher
// deletes later stays deleted. Answers the number of files copied.
int SeedShippedLibraries(const QString& programFolder, const QString& imageLibFolder, const QString& boutiqueFlashFolder,
                         const QString& marker);

} // namespace kp::young
