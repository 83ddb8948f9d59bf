/*
 * Carries one document path from a second start to the running frame. The sender packs the path
 * into a fixed block, sends it and then posts an open request. The receiver checks the block's
 * shape, then its text, then the file itself, and the first failed check decides the refusal. Both
 * sides rely on the same block size and length limit, so these constants must change together.
 */
#include "launcher/KpHandOver.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

// Stands outside the namespace because main.cpp declares the same category at global scope.
Q_LOGGING_CATEGORY(marmaloLog, "kp.marmalo")

namespace kp::launcher {

std::optional<QByteArray> handOverBlock(const QString& path) {
    if (path.isEmpty() || path.size() > kMaxHandOverChars || path.contains(QChar(0))) return std::nullopt;
    QByteArray block(int(kHandOverBytes), '\0');
    // The block starts all zero and a path fills at most 518 of its 520 bytes, so a zero unit
    // always follows the text. The six units of "/a.tev" take 12 bytes and leave 508 zero.
    memcpy(block.data(), path.utf16(), size_t(path.size()) * sizeof(char16_t));
    return block;
}

const char* refusalText(HandOverRefusal refusal) {
    switch (refusal) {
    case HandOverRefusal::None: return "accepted";
    case HandOverRefusal::WrongKind: return "not a document path block";
    case HandOverRefusal::WrongSize: return "block of the wrong size";
    case HandOverRefusal::NotTerminated: return "path not terminated";
    case HandOverRefusal::BadText: return "path is no valid text";
    case HandOverRefusal::WrongExtension: return "not a .tev, .dpb or .kpe document";
    case HandOverRefusal::NotARegularFile: return "not an existing regular file";
    case HandOverRefusal::NotAbsolute: return "not an absolute path";
    }
    return "?";
}

bool hasDocumentExtension(const QString& path) {
    QString name = path;
    // A full stop in a folder name must not count: "/a.tev/notes" is cut to "notes", which has
    // none and is refused.
    const int slash = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    name = name.mid(slash + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) return false;
    const QString ext = name.mid(dot + 1).toLower();
    return ext == QLatin1String("tev") || ext == QLatin1String("dpb") || ext == QLatin1String("kpe");
}

HandOverRefusal checkHandedOverPath(const QString& path) {
    if (!hasDocumentExtension(path)) return HandOverRefusal::WrongExtension;
    if (!QFileInfo(path).isAbsolute()) return HandOverRefusal::NotAbsolute;
    struct stat st {};
    // stat follows links, so a link to a regular file passes and one to a folder does not. A path
    // refused by the text checks above never gets this far.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return HandOverRefusal::NotARegularFile;
    return HandOverRefusal::None;
}

std::optional<QString> readHandedOverPath(const COPYDATASTRUCT* data, HandOverRefusal* refusal) {
    auto refuse = [refusal](HandOverRefusal why) -> std::optional<QString> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (!data || data->dwData != kCopyDataDocumentPath) return refuse(HandOverRefusal::WrongKind);
    // Must come before the scan below, which may read 260 units, exactly the 520 bytes promised
    // here.
    if (data->cbData != kHandOverBytes || !data->lpData) return refuse(HandOverRefusal::WrongSize);
    const auto* units = static_cast<const char16_t*>(data->lpData);
    int length = -1;
    for (int i = 0; i <= kMaxHandOverChars; ++i) {
        if (units[i] == 0) {
            length = i;
            break;
        }
    }
    if (length < 0) return refuse(HandOverRefusal::NotTerminated);
    for (int i = 0; i < length; ++i) {
        const char16_t u = units[i];
        // A high surrogate needs a low one right after it, inside the text, and the pair is then
        // skipped together. D83D DE00 passes, while a lone D83D or a leading DE00 is refused.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= length || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return refuse(HandOverRefusal::BadText);
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return refuse(HandOverRefusal::BadText);
        }
    }
    const QString path = QString::fromUtf16(units, length);
    const HandOverRefusal why = checkHandedOverPath(path);
    if (why != HandOverRefusal::None) return refuse(why);
    if (refusal) *refusal = HandOverRefusal::None;
    return path;
}

HWND findAppWindow() {
    HWND frame = kp::win::FindWindow(QString::fromLatin1(kFrameWindowClass), {});
    if (!frame) return nullptr;
    DWORD pid = 0;
    kp::win::GetWindowThreadProcessId(frame, &pid);
    // The marker can be read only on this process's own windows; another
    // process's window of the frame class is its running frame.
    if (pid == DWORD(::getpid()) && kp::win::GetProp(frame, QString::fromLatin1(kFrameMarkerProperty)) == 0)
        return nullptr;
    return frame;
}

HandOverResult handOverDocument(HWND frame, const QString& path, int timeoutMs) {
    if (!frame) {
        qCWarning(marmaloLog).noquote() << "no running whiteboard window was found; the document" << path
                                        << "was not handed over";
        return HandOverResult::NoWindow;
    }
    const std::optional<QByteArray> block = handOverBlock(path);
    if (!block) {
        qCWarning(marmaloLog).noquote() << "the document path is longer than" << kMaxHandOverChars
                                        << "characters and cannot be handed over:" << path.left(80) + QStringLiteral("...");
        return HandOverResult::PathRefused;
    }
    QByteArray bytes = *block;
    COPYDATASTRUCT data;
    data.dwData = kCopyDataDocumentPath;
    data.cbData = kHandOverBytes;
    data.lpData = bytes.data();
    DWORD_PTR answer = 0;
    // The path goes first because the open request carries none itself. Without an answer in time
    // nothing is posted.
    if (!kp::win::SendMessageTimeout(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                     UINT(timeoutMs), &answer)) {
        qCWarning(marmaloLog).noquote() << "the running whiteboard did not take the document" << path << "within"
                                        << timeoutMs << "ms (it may be closing)";
        return HandOverResult::NotAnswered;
    }
    if (!kp::win::PostMessage(frame, kRequestMessage, kRequestOpenDocument, 0)) {
        qCWarning(marmaloLog).noquote() << "the open request for" << path << "could not be posted to the running whiteboard";
        return HandOverResult::NotAnswered;
    }
    // Means that the send was answered and the request queued, not that the document has opened.
    return HandOverResult::Delivered;
}

bool raiseWindow(HWND frame) {
    if (!frame) return false;
    // Posting only queues the message, so true does not mean the window is in front yet.
    return kp::win::PostMessage(frame, WM_ACTIVATE, WA_ACTIVE, 0);
}

} // namespace kp::launcher
