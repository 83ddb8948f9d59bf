// The two folders the board service works in: the program folder (with the
// Config folder of default data files) and the configuration folder (the
// user's serverconfig.dat and data files, and the logs unless portable).
// Also the copying of folders and files, the driver version in
// ClientUpdate.xml and the log package debug.zip for remote diagnosis.
//
// The configuration folder and its files belong to the user: they are never
// made writable for others.
#pragma once

#include <QString>

constexpr int KP_CONFIG_PATH_MAX = 300; // 299 characters and the zero

// The configuration folder; empty until SetConfigDirPath succeeds.
extern char g_szConfigPath[KP_CONFIG_PATH_MAX];
// Folder mode from Pub_GetUserDataPath: 1 named by configpos.dat, 2 the
// user's TevDriver folder, 3 the program's Config folder.
extern int g_nConfigDirMode;

// Sets up the program folder (and the local code page for C strings).
void InitCodecAndAppDir();
void InitCodecAndAppDir(const QString& appDir);

// Chooses and prepares the configuration folder; 0, or -1 when none can be set up.
int SetConfigDirPath();

// Copies a folder's files and folders into another; `replace` overwrites
// what is there. A file or folder that is its own target (the same node,
// however the path is spelled) is left as it is and counts as copied.
bool CopyConfigDir(const QString& source, const QString& target, bool replace);
// Fills a configuration folder with the defaults: the program's Config
// folder (ClientUpdate.xml, lang.dat, ...) and the default settings file
// wherever it lies (DefaultCfgFilePath). True when everything was copied.
bool CopyDefaultConfig(const QString& target);

// Makes the folder's files writable for their owner (never for others);
// 0, or -1 when the folder is missing or a file cannot be changed.
int SetFilesPermission(const QString& folder);

// Copies source/name to target/name: 0, -1 no source folder, -2 the old
// target file cannot be removed, -3 the copy failed.
int CopyFileW(const QString& target, const QString& source, const QString& name);

// Packs debug_pub.txt, debug_com.txt and debug_gui.txt of the log folder
// into debug.zip there: 0, or a negative code.
int MakeLogPackage();

// Writes "3." and the build-date version into the first Version element of
// ClientUpdate.xml in the configuration folder.
void SetDriverVerisonInClientXml();
