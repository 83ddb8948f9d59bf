// The player behind a video or audio item: it opens one media file and
// reports and changes its state, position, length, rate and volume, and
// keeps the last decoded video frame. The items hold their player through
// this interface, so tests drive the item's arithmetic on a scripted player
// and the product plays through Qt Multimedia (KpQtMediaBackend.h).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QVideoSink;
class QWidget;

namespace kp::stowery {

enum class MediaKind { Video, Audio };

class IKpMediaBackend {
public:
    // The player's states, as the video item reports them.
    enum State { Stopped = 0, Paused = 1, Running = 2 };

    virtual ~IKpMediaBackend() = default;
    // Opens the file; false when it is missing or cannot be decoded. Returns
    // once the media is loaded or refused (no fixed wait).
    virtual bool open(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    virtual State state() const = 0;
    virtual void run() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds.
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    // Seconds; 0 while unknown.
    virtual double length() const = 0;
    virtual double rate() const = 0;
    virtual void setRate(double rate) = 0;
    // Linear, 0 (silent) to 1.
    virtual void setLinearVolume(double volume) = 0;
    // The last decoded frame (null before the first one, and for audio).
    virtual QImage lastFrame() const = 0;
    // The frame size of the video stream (empty for audio or before loading).
    virtual QSize videoSize() const = 0;
    // Waits (running the event loop, bounded) until a frame has been decoded
    // after this call or the media cannot give one; true when one came.
    virtual bool waitForFrame() = 0;
    // Waits until the state is the given one (bounded); true when it is.
    virtual bool waitForState(State state) = 0;
    // A widget showing the video, child of parent (null when the player has none).
    virtual QWidget* createView(QWidget* parent) = 0;
    // The sink the decoded frames reach, on the decoder's thread (null when
    // the player gives none: a scripted player, a sound).
    virtual QVideoSink* videoSink() { return nullptr; }
    // Called on the user-interface thread after the state changed, by a call
    // or by the player itself (a sound that reached its end stops); an empty
    // function stops the calls.
    virtual void setStateListener(std::function<void()> listener) = 0;
};

using MediaBackendFactory = std::function<std::unique_ptr<IKpMediaBackend>(MediaKind)>;

// The players the items make from now on; an empty factory restores Qt Multimedia.
void SetMediaBackendFactory(MediaBackendFactory factory);
std::unique_ptr<IKpMediaBackend> MakeMediaBackend(MediaKind kind);

} // namespace kp::stowery
