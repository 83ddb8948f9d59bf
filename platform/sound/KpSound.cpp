/*
 * Writes and reads WAVE sound files and moves captured blocks into them. A writer works in a
 * ".part" file next to the target, and Complete fills in the header and renames it, so the target
 * name appears only with a completed file. The recorder's Start makes the file and closes an open
 * capture, so Open has to follow it; the capture then hands its blocks to OnData until
 * StopRecording or a short write ends both. The test capture replaces a device by cutting fed
 * bytes into blocks.
 */
#include "platform/sound/KpSound.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QtEndian>

#include <cmath>
#include <cstdio>

Q_LOGGING_CATEGORY(lcKpSound, "kp.commands.sound")

namespace kp::sound {
namespace {

constexpr qint64 kHeaderBytes = kWaveHeaderBytes;

uint16_t get16(const char* p) { return qFromLittleEndian<uint16_t>(p); }
uint32_t get32(const char* p) { return qFromLittleEndian<uint32_t>(p); }

QString partName(const QString& path) { return path + QStringLiteral(".part"); }

} // namespace

// --- the file -----------------------------------------------------------------------------

KpSoundFile::KpSoundFile(const QString& path, const KpWaveFormat* format) : m_path(path) {
    if (!format) {
        m_mode = openForReading() ? modeReading : modeFailed;
        if (m_mode == modeFailed) m_file.close();
        return;
    }
    m_format = *format;
    m_format.extraSize = 0;
    // NewOnly refuses an existing file, so a part left by an interrupted recording has to go
    // first.
    QFile::remove(partName(path));
    m_file.setFileName(partName(path));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        qCWarning(lcKpSound).noquote() << "the sound file cannot be created:" << path << m_file.errorString();
        return;
    }
    const QByteArray header = WaveHeader(m_format, 0);
    if (m_file.write(header) != header.size()) {
        m_file.close();
        QFile::remove(partName(path));
        return;
    }
    m_dataStart = kHeaderBytes;
    m_mode = modeWriting;
}

KpSoundFile::~KpSoundFile() { Complete(); }

bool KpSoundFile::Complete() {
    if (m_mode != modeWriting) {
        m_file.close();
        return m_mode == modeReading;
    }
    // Leaving the writing mode first makes a second call, such as the one from the destructor,
    // close the file and nothing more.
    m_mode = modeFailed;
    const QByteArray header = WaveHeader(m_format, uint32_t(m_dataBytes));
    bool ok = m_file.seek(0) && m_file.write(header) == header.size() && m_file.flush();
    m_file.close();
    // On Linux std::rename replaces an existing target in one step, where QFile::rename would
    // refuse.
    ok = ok && std::rename(QFile::encodeName(partName(m_path)).constData(), QFile::encodeName(m_path).constData()) == 0;
    if (!ok) {
        qCWarning(lcKpSound).noquote() << "the sound file cannot be completed:" << m_path;
        QFile::remove(partName(m_path));
    }
    return ok;
}

// A short count means that the limit was reached or the disk took less: with a limit of 1000 and
// 900 written, a block of 300 stores 100 and the next call stores 0.
qint64 KpSoundFile::Write(const char* bytes, qint64 length) {
    if (m_mode != modeWriting || !bytes || length <= 0) return 0;
    const qint64 room = m_limit - m_dataBytes;
    const qint64 wanted = std::min(length, std::max<qint64>(room, 0));
    if (wanted <= 0) return 0;
    const qint64 written = m_file.write(bytes, wanted);
    if (written > 0) m_dataBytes += written;
    return std::max<qint64>(written, 0);
}

qint64 KpSoundFile::WriteWholeFrames(const char* bytes, qint64 length) {
    if (m_mode != modeWriting || !bytes || length <= 0) return 0;
    const qint64 align = std::max<qint64>(1, m_format.blockAlign);
    const qint64 wanted = std::min(length, std::max<qint64>(0, m_limit - m_dataBytes));
    qint64 written = Write(bytes, wanted - wanted % align);
    // With 4-byte frames, 10 bytes offered and 7 taken out of the 8 tried, torn is 3: the file is
    // cut back by 3 and 4 is returned.
    if (const qint64 torn = written % align) {
        // The disk took part of a frame: that part goes again.
        m_dataBytes -= torn;
        written -= torn;
        m_file.resize(m_dataStart + m_dataBytes);
        m_file.seek(m_dataStart + m_dataBytes);
    }
    return written;
}

qint64 KpSoundFile::Read(char* bytes, qint64 length) {
    if (m_mode != modeReading || !bytes || length <= 0) return 0;
    const qint64 left = m_dataBytes - m_readPos;
    const qint64 wanted = std::min(length, left);
    if (wanted <= 0 || !m_file.seek(m_dataStart + m_readPos)) return 0;
    const qint64 got = m_file.read(bytes, wanted);
    if (got > 0) m_readPos += got;
    return std::max<qint64>(got, 0);
}

// Walks the chunks up to the first sample data, within the smaller of the file size and the
// declared RIFF size. The format chunk has to come before the data.
bool KpSoundFile::openForReading() {
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = m_file.size();
    char riff[12];
    if (m_file.read(riff, 12) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) return false;
    const qint64 riffEnd = std::min<qint64>(size, 8 + qint64(get32(riff + 4)));
    bool haveFormat = false;
    qint64 pos = 12;
    while (pos + 8 <= riffEnd) {
        char chunk[8];
        if (!m_file.seek(pos) || m_file.read(chunk, 8) != 8) return false;
        const qint64 length = get32(chunk + 4);
        const qint64 body = pos + 8;
        if (length > riffEnd - body) return false;  // a length that runs past the file
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return false;
            char f[18] = {};
            if (m_file.read(f, std::min<qint64>(length, 18)) != std::min<qint64>(length, 18)) return false;
            m_format = {get16(f), get16(f + 2), get32(f + 4), get32(f + 8), get16(f + 12), get16(f + 14),
                        length >= 18 ? get16(f + 16) : uint16_t(0)};
            if (m_format.channels == 0 || m_format.blockAlign == 0 || m_format.samplesPerSec == 0) return false;
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            m_dataStart = body;
            m_dataBytes = length;
            return true;
        }
        // Chunks start at even offsets: a body of 5 bytes at 20 is followed by a pad byte and the
        // next chunk at 26.
        pos = body + length + (length & 1);
    }
    return false;
}

// --- the test capture ---------------------------------------------------------------------

bool KpTestAudioCapture::Open(const KpWaveFormat& format, qint64 blockBytes, std::function<void(KpBuffer&)> filled) {
    if (refuseOpen || blockBytes <= 0) return false;
    m_open = m_started = true;
    m_format = format;
    m_block = blockBytes;
    m_filled = std::move(filled);
    m_queued = 3;
    m_pending.clear();
    return true;
}

bool KpTestAudioCapture::Reset() {
    if (!m_open) return false;
    ++resets;
    m_pending.clear();
    m_queued = 0;  // the queued blocks come back unfilled
    return true;
}

void KpTestAudioCapture::Close() {
    m_open = m_started = false;
    m_queued = 0;
    m_filled = nullptr;
}

// Bytes short of a block wait for the next call: with blocks of 100, feeding 250 hands over two
// and keeps 50.
int KpTestAudioCapture::Feed(const QByteArray& bytes) {
    if (!m_open || !m_started) return 0;
    m_pending += bytes;
    int handed = 0;
    while (m_open && m_started && m_pending.size() >= m_block) {
        KpBuffer buffer(m_block);
        memcpy(buffer.data(), m_pending.constData(), size_t(m_block));
        m_pending.remove(0, m_block);
        ++handed;
        // The callback may end in Close, which clears m_filled; the copy keeps the running
        // function alive, and the loop condition then ends the loop.
        auto filled = m_filled;
        if (filled) filled(buffer);
    }
    return handed;
}

// --- the recorder -------------------------------------------------------------------------

KpAudioRecorder::KpAudioRecorder(std::unique_ptr<KpAudioCapture> capture) : m_capture(std::move(capture)) {}

KpAudioRecorder::~KpAudioRecorder() { StopRecording(); }

// The old file is completed before the path is removed, so an earlier recording under the same
// name cannot reappear after the removal.
bool KpAudioRecorder::Start(const QString& path) {
    stopCapture();
    m_file.reset();
    m_path = path;
    m_recording = true;
    QFile::remove(path);
    m_file = std::make_unique<KpSoundFile>(path, &m_format);
    m_file->SetDataLimit(m_limit);
    return true;
}

bool KpAudioRecorder::Open() {
    if (!m_capture) m_capture = CreateDeviceCapture();
    if (!m_capture) return false;
    // A block is a whole number of frames: 4 bytes a frame and 1000 samples make 4000 bytes.
    const qint64 block = qint64(m_format.blockAlign) * m_samplesPerBuffer;
    return m_capture->Open(m_format, block, [this](KpBuffer& b) { OnData(b); });
}

void KpAudioRecorder::OnData(KpBuffer& buffer) {
    if (!m_recording) return;
    if (m_file && m_file->mode() == KpSoundFile::modeWriting) {
        const qint64 written = m_file->Write(buffer.data(), buffer.length());
        if (written < buffer.length()) {
            qCWarning(lcKpSound).noquote() << "the sound file is full; capture stops:" << m_path;
            // Cleared before the capture is stopped, so that blocks handed back during Reset are
            // ignored.
            m_recording = false;
            stopCapture();
            m_file.reset();  // completes what was written
        }
    }
}

// Stop and Close follow only a successful Reset; the test capture refuses one when it is not open,
// so a repeated call does nothing more.
void KpAudioRecorder::stopCapture() {
    if (!m_capture) return;
    if (m_capture->Reset()) {
        m_capture->Stop();
        m_capture->Close();
    }
}

// The capture ends before the file goes, because its callback writes through m_file.
void KpAudioRecorder::StopRecording() {
    m_recording = false;
    stopCapture();
    m_file.reset();
}

} // namespace kp::sound
