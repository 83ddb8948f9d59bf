// The resource library's thumbnail cache: one compound file per folder,
// "<user data>/temp/<folder key>.dat", holding for every resource file of the
// folder its pixel size and a JPEG thumbnail. Names come from MD5 digests of
// lower-case paths (UTF-8 bytes) as 32 upper-case hexadecimal digits: the
// folder key from the folder part (everything before the last "/" or "\"),
// the storage from the first 16 digits of the whole path's digest and the
// stream inside it from the last 16.
//
// Each load or save opens the file, holds it exclusively (flock), works and
// closes it again; the file is replaced atomically. A file another process
// holds, or that cannot be opened, is a miss and stays as it is; a file that is
// no compound file is replaced by a new, empty cache.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace kp::frame {

// The largest thumbnail picture an entry may hold.
constexpr quint32 kMaxThumbnailJpegBytes = 16u * 1024 * 1024;

// MD5 of the bytes as 32 upper-case hexadecimal digits (high nibble first).
bool GetStringMD5(const QByteArray& text, QString& hex);
// The user's roaming data folder (the known folder UserAppData); false when
// it cannot be had.
bool GetAppDataFolder(QString& path);
// The folder of the running program, without a trailing separator.
bool GetProgramFolder(QString& path);
// JPEG bytes of an image (no temporary file); empty on failure.
QByteArray ImageToJpegBuffer(const QImage& image);
// The picture of bytes in any format Qt reads; null when they do not decode.
QImage ImageFromBuffer(const QByteArray& bytes);

// One entry stream: version 1, width, height, 0, N, then N bytes of JPEG.
QByteArray MakeThumbnailEntry(int width, int height, const QByteArray& jpeg);
// Width, height and the JPEG bytes of an entry; false for a short header, a
// length of more than kMaxThumbnailJpegBytes or one the stream does not hold.
bool ParseThumbnailEntry(const QByteArray& entry, int& width, int& height, QByteArray& jpeg);

class CResItemDataBase {
public:
    CResItemDataBase();
    ~CResItemDataBase();
    CResItemDataBase(const CResItemDataBase&) = delete;
    CResItemDataBase& operator=(const CResItemDataBase&) = delete;

    // The storage and stream names of a resource file's entry.
    static bool GetItemKeys(const QString& path, QString& storageName, QString& streamName);
    // The cache file of the folder of `path` (the "temp" folder is created);
    // false when the path holds no separator.
    static bool GetDatabasePath(const QString& path, QString& filePath);

    // Opens (or creates) the cache file exclusively; false when another
    // process holds it or it cannot be opened or created.
    bool OpenDatabase(const QString& filePath, const QString& folderPath);
    // The cached thumbnail and pixel size of a resource file.
    bool LoadThumbnail(const QString& path, QImage& image, int& width, int& height);
    // Stores a thumbnail and pixel size; true when the whole entry was written.
    bool SaveThumbnail(const QImage& image, const QString& path, int width, int height);
    // Writes a changed cache and releases the file; false when the change
    // could not be written.
    bool Close();
    // Deletes the cache file of a folder (given with or without a trailing
    // separator).
    static bool DeleteFolderCache(const QString& folderPath);

private:
    struct OpenFile;
    std::unique_ptr<OpenFile> m_root;
};

} // namespace kp::frame
