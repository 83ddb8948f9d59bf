// The picture a receiver shows of a camera's stream: each frame is converted
// into it in place on the source's thread (one picture filled again frame
// after frame, no new memory), while the receiver paints, saves or copies it
// on its own thread. Both sides go through one lock, so a paint never sees
// half a frame and a frame never waits for more than one paint.
#pragma once

#include "platform/capture/KpFrameSource.h"

#include <QImage>
#include <QSize>

#include <mutex>

namespace kp::capture {

class LivePicture {
public:
    // On the source's thread: the frame converted into the kept picture (in
    // place when nobody else holds it, FrameImage). False when the frame is
    // refused; the kept picture then stays as it was.
    bool Take(const FrameBuffer& frame);
    // Keeps a finished picture in place of the kept one (a turned frame, a
    // stored picture read back; a null picture: none, the size stays).
    void Put(QImage picture);
    // The size of the frames: the last picture's, or the one announced
    // before any came (SetSize); empty while unknown.
    QSize Size() const;
    void SetSize(const QSize& size);
    // A shared copy of the kept picture (it is not filled again while a copy lives).
    QImage Picture() const;
    // Calls `use` with the kept picture under the lock: no frame is
    // converted into it meanwhile. `use` must not wait for the source.
    template <typename Use>
    decltype(auto) With(Use&& use) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return use(static_cast<const QImage&>(m_picture));
    }

private:
    mutable std::mutex m_lock;
    QImage m_picture;
    QSize m_size;
};

} // namespace kp::capture
