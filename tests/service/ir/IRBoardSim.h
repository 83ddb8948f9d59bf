// An IR multi-touch board with bulk transport on the in-process HID backend:
// its flash holds the tube layout of the synthetic frame (summary, sender and
// receiver configuration), it echoes work modes and data-mode switches, and
// its bulk endpoint hands out the transfers a test queues.
#pragma once

#include "tests/service/ir/IRFrameSynth.h"
#include "service/device/ir/IRMultBoards.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace irsim {

using Bytes = std::vector<uint8_t>;

// Stores the value low byte first, so 160 becomes A0 00 and 259 becomes 03 01. There is no bounds
// check: the caller must leave room for two bytes at the offset.
inline void putU16(Bytes& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xff);
    b[at + 1] = uint8_t(v >> 8);
}
inline void putF32(Bytes& b, size_t at, float f) { std::memcpy(b.data() + at, &f, 4); }

// The receiver answers of block 0x62 for a frame: four records per answer.
inline std::vector<Bytes> ReceiverAnswers(const irsynth::Frame& f, int perAnswer = 4) {
    std::vector<Bytes> out;
    const int n = int(f.receivers.size());
    // Each round takes up to perAnswer receivers: the default frame's eight give one answer for 0
    // to 3 and one for 4 to 7. The last answer may be shorter, because its final index is cut to n
    // - 1.
    for (int first = 0; first < n; first += perAnswer) {
        const int last = std::min(n, first + perAnswer) - 1;
        Bytes a(64, 0);
        a[0] = 2;
        a[1] = 0xF3;
        a[2] = 0x62;
        a[5] = uint8_t(first);
        a[6] = uint8_t(last);
        for (int id = first; id <= last; ++id) {
            // Records are 13 bytes long from byte 7, so the fourth ends at byte 58. A fifth would
            // run past the 64 bytes, so perAnswer must not exceed four.
            const size_t at = size_t(7 + 13 * (id - first));
            const auto& r = f.receivers[size_t(id)];
            a[at] = uint8_t(id);
            putF32(a, at + 1, float(r.x));
            putF32(a, at + 5, float(r.y));
            putU16(a, at + 9, r.submin);
            putU16(a, at + 11, r.submax);
        }
        out.push_back(a);
    }
    return out;
}

struct MultBoard {
    irsynth::Frame frame;
    float maxX = float(irsynth::Frame::kWidth);
    float maxY = float(irsynth::Frame::kHeight);
    bool answerReceivers = true;
    std::vector<int> workModes;
    std::vector<int> dataModes;
    int resets = 0;
    std::vector<int> flashBlocks; // blocks written, in order
    std::vector<Bytes> flashWrites;

    // Acts as the backend's write handler: the first two bytes choose the command, and the
    // returned reports are what the board answers. An unknown command gets no answer at all.
    std::vector<Bytes> operator()(const Bytes& w) {
        if (w.size() < 3)
            return {};
        if (w[0] == 2 && w[1] == 4) {
            workModes.push_back(w[2]);
            return {pad({2, 4, w[2]})};
        }
        if (w[0] == 2 && w[1] == 0xF2) {
            Bytes a = pad({2, 0xF3, w[2], 0, 0});
            if (w[2] == 0x60) {
                putU16(a, 5, irsynth::Frame::kTbSnd);
                putU16(a, 7, irsynth::Frame::kRlSnd);
                putU16(a, 9, irsynth::Frame::kTbRcv);
                putU16(a, 11, irsynth::Frame::kRlRcv);
                return {a};
            }
            if (w[2] == 0x61) {
                // The size, the pitch and the four first tube positions are the ones
                // Frame::Configure uses. Each lands at byte 5 plus its offset, for example 995 at
                // byte 37, and the gaps between them stay zero.
                const float v[8] = {maxX, maxY, 10, 10, 5, 595, 995, 5};
                const size_t at[8] = {0, 4, 8, 12, 16, 28, 32, 44};
                for (int i = 0; i < 8; ++i)
                    putF32(a, 5 + at[i], v[i]);
                return {a};
            }
            if (w[2] == 0x62)
                return answerReceivers ? ReceiverAnswers(frame) : std::vector<Bytes>{};
            return {a};
        }
        if (w[0] == 2 && w[1] == 0xF0) {
            // Keeps bytes 4 to 62 of the report, at most 59 bytes. Comparisons with an expected
            // payload must stop there.
            flashWrites.push_back(Bytes(w.begin() + 4, w.begin() + std::min<size_t>(w.size(), 63)));
            flashBlocks.push_back(w[2]);
            return {pad({2, 0xF1, w[2], 0, 0})};
        }
        if (w[0] == 5 && w[1] == 6) {
            dataModes.push_back(w[4]);
            return {pad({5, 6, 1, 0, w[4], 0, 0x80, 0x05})};
        }
        if (w[0] == 4 && w[1] == 0xFF) {
            ++resets;
            return {pad({4, 0xFF, 0})};
        }
        return {};
    }
    // Brings an answer to exactly 64 bytes: a shorter one is filled with zeros, a longer one would
    // be cut.
    static Bytes pad(Bytes b) {
        b.resize(64, 0);
        return b;
    }
};

// The bulk endpoint: hands out queued transfers one per read.
class FakeBulk {
public:
    void push(const Bytes& transfer) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(transfer);
    }
    size_t pending() {
        // A transfer leaves this count as soon as it is read, so zero does not mean that the
        // engine has handled it.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_queue.size();
    }
    int opens() const { return m_opens.load(); }
    IRBulkChannelFactory factory() {
        // The channels keep a plain pointer to this object, so it must outlive every channel made
        // by the factory.
        return [this] { return std::make_unique<Channel>(this); };
    }

private:
    struct Channel final : IRBulkChannel {
        explicit Channel(FakeBulk* b) : bulk(b) {}
        bool Open() override {
            ++bulk->m_opens;
            return true;
        }
        int Read(uint8_t* buffer, int length, int) override {
            std::lock_guard<std::mutex> lock(bulk->m_lock);
            // An empty queue returns 0 at once. The timeout is ignored, so the caller gets no
            // pause from here.
            if (bulk->m_queue.empty())
                return 0;
            const Bytes t = bulk->m_queue.front();
            bulk->m_queue.pop_front();
            // The transfer is already off the queue here, so whatever does not fit into the
            // caller's buffer is lost.
            const int n = std::min(length, int(t.size()));
            std::memcpy(buffer, t.data(), size_t(n));
            return n;
        }
        void Close() override {}
        FakeBulk* bulk;
    };
    std::mutex m_lock;
    std::deque<Bytes> m_queue;
    // Atomic because opens() reads it without taking the lock.
    std::atomic<int> m_opens{0};
};

} // namespace irsim
