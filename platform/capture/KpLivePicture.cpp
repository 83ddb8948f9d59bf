/*
 * Keeps one picture and its size under a single mutex: frames are converted into the picture's own
 * memory, and readers get shared copies.
 */
#include "platform/capture/KpLivePicture.h"

namespace kp::capture {

bool LivePicture::Take(const FrameBuffer& frame) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Moving the picture in lets its memory be filled again; a refused frame leaves m_picture
    // untouched.
    QImage next = FrameImage(frame, std::move(m_picture));
    if (next.isNull()) return false;
    m_picture = std::move(next);
    m_size = m_picture.size();
    return true;
}

void LivePicture::Put(QImage picture) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_picture = std::move(picture);
    if (!m_picture.isNull()) m_size = m_picture.size();
}

QSize LivePicture::Size() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_size;
}

void LivePicture::SetSize(const QSize& size) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_size = size;
}

QImage LivePicture::Picture() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_picture;
}

} // namespace kp::capture
