// File names, folders, existence, sizes and recursive deletion.
//
// Paths may come from stored files written on other systems, so both "\" and
// "/" count as separators in every routine here. Folder results end in a
// separator: the last one the path itself used ("/" when it used none).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace KpHelperPath {

// The path with every "\" turned into "/", as the file system here needs it.
QString ToNativeSeparators(const QString& path);
// A folder path with native separators ending with one; empty stays empty.
QString WithTrailingSlash(const QString& folder);

// True when the file system lists anything for the path, file or folder. The
// file-name part may hold the wildcards "*" and "?".
bool FileExists(const QString& path);
// The file-name part; without its extension unless withExtension is set.
QString GetFileName(const QString& path, bool withExtension = true);
// The extension of the file-name part without its dot; empty when none.
QString GetExtension(const QString& path);
// The folder part including its last separator; empty for a bare file name.
QString GetFolder(const QString& path);
// The low 32 bits of the file's size; 1 when nothing is found at the path
// (a folder has size 0).
uint32_t GetFileSize(const QString& path);
// Deletes the folder's files and subfolders, read-only ones included (a
// symbolic link is removed itself, never followed); with removeFolder set
// also the folder. Nothing happens for an empty path. Failures of single
// deletions are ignored.
void DeleteFolderContents(const QString& folder, bool removeFolder);
// Files the path into insideList (paths in the base folder, kept as they are,
// or paths whose folder is only a separator, prefixed with the base folder)
// or outsideList (everything else, bare file names included). Separators
// compare as equal; letter case counts. Nothing for an empty path.
void SortByBaseFolder(const QString& path, const QString& baseFolder, QStringList& insideList,
                      QStringList& outsideList);

} // namespace KpHelperPath
