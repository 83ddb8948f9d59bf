/*
 * Gives the module its folders, its picture containers, its checks on stored paths, a registry
 * import and a few small parsers and hooks. Container files go through one reader that checks
 * header and length before the picture is decoded. Stored media paths are split by form: relative
 * ones are resolved against the item's temporary folder, full ones must pass a row of tests. The
 * import runs until it has once opened its file, which a process-wide flag remembers. Failures
 * mostly come back as an empty value, with a warning in the log.
 */
#include "resources/KpStoweryHelpers.h"

#include "helpers/KpHelperPath.h"
#include "platform/win/KpKnownFolders.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>
#include <climits>
#include <cstdlib>

namespace kp::stowery {

Q_LOGGING_CATEGORY(lcStowery, "kp.stowery")

QString GetDataFolder(const QString& subFolder) {
    QString folder = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + QStringLiteral("/Nuvaroom/");
    if (!subFolder.isEmpty()) folder += subFolder + QLatin1Char('/');
    // mkpath also succeeds when the folder is already there. The answer ends with a slash, so a
    // file name can be appended directly; an empty answer means failure and must be tested before
    // that.
    if (!QDir().mkpath(folder)) {
        qCWarning(lcStowery).noquote() << "the data folder" << folder << "cannot be made";
        return {};
    }
    return folder;
}

QString ProgramFolderWithSeparator() {
    QString folder = kp::win::programFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// --- resource containers ----------------------------------------------------------------

namespace {
// The closing zero is part of the tag, so the comparison covers all twelve bytes and a longer word
// with the same beginning does not match.
constexpr char kTag[12] = {'T', 'E', 'V', 'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '\0'};
constexpr uint8_t kScrambleKey = 0x5C;
} // namespace

// A byte's bits turned three places to the left, then mixed with the key.
uint8_t ScrambleByte(uint8_t plain) { return uint8_t(uint8_t((plain << 3) | (plain >> 5)) ^ kScrambleKey); }
// Undoes the two steps in reverse order: the key first, then three places to the right. 0x41 is
// scrambled to 0x0A by the turn and 0x56 by the key; here 0x56 gives 0x0A again and then 0x41.
uint8_t UnscrambleByte(uint8_t scrambled) {
    const uint8_t b = scrambled ^ kScrambleKey;
    return uint8_t((b >> 3) | (b << 5));
}

QByteArray MakeTevResource(const QByteArray& picture) {
    // The header starts as all zeros, so what is not set below stays zero. The tag stands at 0 and
    // the version text "1" at 32, the same places ReadTevResourcePayload tests.
    QByteArray out(kContainerHeader, '\0');
    std::copy(std::begin(kTag), std::end(kTag), out.begin());
    out[32] = '1';
    out[33] = '\0';
    QByteArray payload = picture;
    // Only the beginning of the picture is scrambled; one shorter than the span is scrambled
    // whole. The reader must use the same span, or the bytes after it would be spoilt.
    const qsizetype span = std::min<qsizetype>(payload.size(), kScrambledSpan);
    for (qsizetype i = 0; i < span; ++i) payload[i] = char(ScrambleByte(uint8_t(payload[i])));
    return out + payload;
}

std::optional<QByteArray> ReadTevResourcePayload(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // A header with no picture after it is refused as well, so a container made from an empty
    // picture does not read back.
    if (size <= kContainerHeader) {
        qCWarning(lcStowery).noquote() << path << "is too short for a resource container";
        return std::nullopt;
    }
    const QByteArray head = file.read(40);
    // The size is compared first, so the tag and the bytes at 32 and 33 are looked at only when
    // they were really read.
    if (head.size() != 40 || !std::equal(std::begin(kTag), std::end(kTag), head.begin()) || head[32] != '1' ||
        head[33] != '\0') {
        qCWarning(lcStowery).noquote() << path << "is no resource container of version 1";
        return std::nullopt;
    }
    // The header check stopped after 40 bytes; the picture begins where the full header ends.
    if (!file.seek(kContainerHeader)) return std::nullopt;
    QByteArray payload = file.read(size - kContainerHeader);
    // A read can end early even though the size was known; half a picture is refused and not
    // passed to the decoder.
    if (payload.size() != size - kContainerHeader) {
        qCWarning(lcStowery).noquote() << path << ": the container's picture cannot be read whole";
        return std::nullopt;
    }
    const qsizetype span = std::min<qsizetype>(payload.size(), kScrambledSpan);
    for (qsizetype i = 0; i < span; ++i) payload[i] = char(UnscrambleByte(uint8_t(payload[i])));
    return payload;
}

QImage LoadTevResourceImage(const QString& path) {
    std::optional<QByteArray> payload = ReadTevResourcePayload(path);
    if (!payload) return {};
    // The buffer works on the payload itself, not on a copy, so the payload must stay alive until
    // the reader is done.
    QBuffer buffer(&*payload);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcStowery).noquote() << path << ": the container's picture does not decode:" << reader.errorString();
    return image;
}

// --- names and folders ------------------------------------------------------------------

QString MakeTimeStampJpgName(const QDateTime& when, uint32_t itemId) {
    const QDate d = when.date();
    const QTime t = when.time();
    // The numbers are written without leading zeros: 5 January 2024, 03:07:09, item 12 gives
    // "202415379_12.jpg". The item number keeps apart the names of different items made in the
    // same second.
    return QStringLiteral("%1%2%3%4%5%6_%7.jpg")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(itemId);
}

QString GetItemTempFolder(QString& baseFolder) {
    if (!baseFolder.isEmpty()) {
        QString folder = baseFolder;
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
        return folder + QStringLiteral("Temp/");
    }
    baseFolder = GetDataFolder(QStringLiteral("Temp"));
    return baseFolder;
}

std::optional<QString> PeerFileName(const QString& stored) {
    QString name = stored;
    // Backslashes are turned first, so both spellings meet the same test: "Temp\pic.jpg" is
    // answered as "Temp/pic.jpg". One "Temp/" in front is allowed, in exactly this case;
    // "Temp/a/pic.jpg" is refused because a separator remains after it.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1String("Temp/"))) {
        if (IsBareFileName(name.mid(5))) return name;
        return std::nullopt;
    }
    if (IsBareFileName(name)) return name;
    return std::nullopt;
}

bool IsBareFileName(const QString& name) {
    // Both separators are tested, since callers may pass a name that has not been converted. "."
    // and ".." contain no separator but name folders, so they need tests of their own.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> ResolveTempRelativePath(const QString& path, QString& baseFolder) {
    if (!(path.startsWith(QLatin1String(".\\")) || path.startsWith(QLatin1String("./")))) return path;
    QString rest = path.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Splitting drops empty parts, so a slash left at the front has to be looked for in the text
    // itself. For ".\pics\a.jpg" the parts are "pics" and "a.jpg"; "./../a.jpg" and a bare "./"
    // are refused.
    if (rest.startsWith(QLatin1Char('/')) || parts.isEmpty() ||
        std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p == QLatin1String(".."); })) {
        qCWarning(lcStowery).noquote() << "the stored path" << path << "leaves the item's temporary folder; refused";
        return std::nullopt;
    }
    return GetItemTempFolder(baseFolder) + parts.join(QLatin1Char('/'));
}

std::optional<QString> ResolveStoredMediaPath(const QString& path, QString& baseFolder, const char* what,
                                              const std::function<bool(const QString&)>& isOfKind) {
    // An empty path means that no file is stored; it is answered as it is and not treated as an
    // error.
    if (path.isEmpty()) return path;
    if (path.startsWith(QLatin1String(".\\")) || path.startsWith(QLatin1String("./")))
        return ResolveTempRelativePath(path, baseFolder);
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = native.split(QLatin1Char('/'));
    const char* why = nullptr;
    // The first test that fails gives the reason. The order matters: the tests on the text come
    // before the disk is asked, and the kind is tested last, on a file known to exist. Whole parts
    // are compared, so a name such as "a..b.mp4" passes. A path with a drive letter fails for want
    // of a leading slash. Without an isOfKind function any kind is accepted.
    if (std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p == QLatin1String(".."); }))
        why = "climbs out of its folder";
    else if (!native.startsWith(QLatin1Char('/')) || native.contains(QChar(0)))
        why = "is no full path of this machine";
    else if (!QFileInfo(native).isFile())
        why = "names no file";
    else if (isOfKind && !isOfKind(native))
        why = "names a file of another kind";
    if (why) {
        qCWarning(lcStowery).noquote() << "the" << what << "path" << path << why << "; refused";
        return std::nullopt;
    }
    return native;
}

bool IsMediaClipName(const QString& path) {
    // Lower case and without the dot, because the extension is brought into that form before it is
    // looked up.
    static const QStringList kExtensions = {
        // video
        QStringLiteral("wmv"), QStringLiteral("avi"), QStringLiteral("mov"), QStringLiteral("mpeg"), QStringLiteral("mpg"),
        QStringLiteral("rm"), QStringLiteral("rmvb"), QStringLiteral("asf"), QStringLiteral("mp4"),
        QStringLiteral("m4v"), QStringLiteral("flv"), QStringLiteral("mkv"), QStringLiteral("vob"), QStringLiteral("webm"),
        QStringLiteral("ogv"), QStringLiteral("3gp"), QStringLiteral("mts"),
        // sound
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("wma"), QStringLiteral("mid"), QStringLiteral("midi"),
        QStringLiteral("ra"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("flac")};
    // Without a separator both searches give -1, and the name starts at 0. For "clips/Song.MP3" it
    // is "Song.MP3".
    const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must not come first: ".mp3" is a name without an extension. The file itself is not
    // opened, so this judges the name alone.
    return dot > 0 && kExtensions.contains(name.mid(dot + 1).toLower());
}

bool IsPictureFile(const QString& path) {
    QImageReader reader(path);
    // The file's bytes decide, not its extension, so a picture under a wrong extension is still
    // recognised. canRead does not decode the whole picture; a damaged one can still fail later.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

// --- the settings import ------------------------------------------------------------------

namespace {
std::atomic<bool> g_imported{false};

// The C library's reading of a signed 32-bit hexadecimal number: values above
// 7fffffff become 7fffffff, text without a number 0.
DWORD hexDword(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    // Read in 64 bits, so a value beyond 32 bits is still seen as such and can be limited before
    // it is narrowed.
    const long long v = std::strtoll(bytes.constData(), nullptr, 16);
    if (v > INT32_MAX) return DWORD(INT32_MAX);
    if (v < INT32_MIN) return DWORD(uint32_t(INT32_MIN));
    return DWORD(uint32_t(int32_t(v)));
}
} // namespace

// Answers false only when the file cannot be opened. A line that is too long or a key that cannot
// be made ends the reading early, but the answer is still true and the values set before that are
// not taken back.
bool ImportRegFile(const QString& path, kp::win::RegistryHive& hive) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    constexpr qint64 kLineLimit = 259;
    std::optional<QString> key;  // the open key; none before any key line
    bool keyFailed = false;
    while (!file.atEnd()) {
        // Two bytes more than the limit are asked for: a line of 259 characters fits with its line
        // end, while a longer one still shows more than 259 after the line ends are cut off.
        const QByteArray raw = file.readLine(kLineLimit + 2);
        QByteArray bytes = raw;
        while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
        if (bytes.size() > kLineLimit) {
            qCWarning(lcStowery).noquote() << path << ": a line longer than" << kLineLimit << "characters ends the reading";
            break;
        }
        QString line = QString::fromLocal8Bit(bytes);
        if (line.isEmpty()) continue;
        const QChar first = line.front();
        // Key lines start with a bracket and named values with a quote. The file's heading,
        // comments and other lines are passed over.
        if (first != QLatin1Char('[') && first != QLatin1Char('"')) continue;
        if (const qsizetype at = line.indexOf(QLatin1Char('[')); at >= 0) line.remove(at, 1);
        if (const qsizetype at = line.indexOf(QLatin1Char(']')); at >= 0) line.remove(at, 1);
        // Four quotes are what a text value carries, two around the name and two around the value;
        // further quotes stay in the value.
        for (int i = 0; i < 4; ++i) {
            const qsizetype at = line.indexOf(QLatin1Char('"'));
            if (at < 0) break;
            line.remove(at, 1);
        }
        if (first == QLatin1Char('[')) {
            // "[HKEY_CURRENT_USER\Software\GNU]" has lost its brackets by now; cutting 18
            // characters leaves "Software\GNU", a path below the user's hive.
            const QString sub = line.mid(18);  // after "HKEY_CURRENT_USER\"
            keyFailed = sub.isEmpty() || !hive.createKey(sub);
            if (keyFailed) {
                qCWarning(lcStowery).noquote() << path << ": the key" << line << "cannot be made";
                key.reset();
            } else {
                key = sub;
            }
            continue;
        }
        // A value after a failed key ends the reading, so it cannot land under the key before it.
        // If another key line comes first, that line decides anew.
        if (keyFailed) break;
        if (!key) continue;  // a value before any key line writes nothing
        // The first equals sign divides the line, so later ones belong to the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name.isEmpty() || value.isEmpty()) continue;
        // "dword:0000000a" is stored as the number 10. A bare "dword:" has no digits and is kept
        // as text, like every other kind of value.
        if (value.size() > 6 && value.startsWith(QLatin1String("dword:")))
            hive.setDword(*key, name, hexDword(value.mid(6)));
        else
            hive.setString(*key, name, value);
    }
    return true;
}

void ImportRegFileOnce(const QString& path) {
    // The flag stands for the import as such, not for one path: after a success, a call with a
    // different file does nothing either.
    if (g_imported.load()) return;
    bool opened = false;
    kp::win::updateRegistry(kp::win::Hive::CurrentUser, [&](kp::win::RegistryHive& hive) {
        opened = ImportRegFile(path, hive);
        return opened;
    });
    // Set only when the file could be opened, so a file missing at the first call is tried again
    // at the next.
    if (opened) g_imported.store(true);
}

void ImportFfdshowRegFile() { ImportRegFileOnce(ProgramFolderWithSeparator() + QStringLiteral("ffdshow.reg")); }

void ResetRegImportFlag() { g_imported.store(false); }

// --- small routines ----------------------------------------------------------------------

int64_t StringToInt64Safe(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    // strtoll sets errno on failure but never clears it, so an old ERANGE would otherwise turn a
    // good number into 0.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(bytes.constData(), &end, 10);
    // Text without digits and numbers beyond 64 bits give 0. Digits followed by other text count
    // up to that point: "12abc" gives 12.
    if (end == bytes.constData() || errno == ERANGE) return 0;
    return int64_t(v);
}

uint32_t ParseColorARGB(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Alpha comes first. "255,16,32,48" gives 0xFF102030, and parts missing at the end keep these
    // defaults, so empty text is opaque black. Empty parts hold no place: in "255,,32" the 32
    // becomes red. A part that is no number counts as 0.
    uint8_t channel[4] = {255, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) channel[i] = uint8_t(parts[i].trimmed().toInt());
    return uint32_t(channel[0]) << 24 | uint32_t(channel[1]) << 16 | uint32_t(channel[2]) << 8 | channel[3];
}

// --- widget hooks ----------------------------------------------------------------------

CSubclassWnd::CSubclassWnd() = default;

CSubclassWnd::~CSubclassWnd() { HookWindow(nullptr); }

bool CSubclassWnd::HookWindow(QObject* window) {
    // One hook watches one object at a time, so the old one is let go before the new one is taken;
    // null only lets go, as the destructor does.
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    // Qt asks the filter installed last first, and the next one only when a
    // filter passes the event on: the chain of hooks of one widget.
    if (window) window->installEventFilter(this);
    return true;
}

// The default passes every event on. A derived class that returns true keeps the event from the
// window and from the hooks installed earlier.
bool CSubclassWnd::WindowProc(QEvent*) { return false; }

bool CSubclassWnd::eventFilter(QObject* watched, QEvent* event) {
    // Events of any object other than the hooked one are passed on and never reach WindowProc.
    if (watched != m_window) return false;
    return WindowProc(event);
}

} // namespace kp::stowery
