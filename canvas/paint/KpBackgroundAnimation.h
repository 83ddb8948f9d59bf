// The page background animations. No movie player exists here, so the
// animation a teacher chose for a page (a movie of the edition's
// Backgroundflash folders) is drawn by our own painter code, chosen by the
// movie's name: fish swimming across, butterflies fluttering, bubbles rising,
// snow and rain falling, stars twinkling. Each draws over the page's own
// colour and picture (a light wash of its scene's colour, then its figures),
// as a frame of its time in seconds. A movie of another name shows its first
// picture over the page, a still that does not move.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

namespace kp::paint {

class KpBackgroundAnimation {
public:
    enum class Kind { Still, Fish, Butterflies, Bubbles, Snow, Rain, Stars };

    // The animation of a movie file: the native one its name calls for
    // (compared without case, any folder), else the movie's first picture;
    // null when neither (an unknown movie without a picture, an empty path).
    static std::shared_ptr<const KpBackgroundAnimation> ForMovie(const QString& path);
    // The native animation named so; nothing for another name.
    static std::shared_ptr<const KpBackgroundAnimation> Native(const QString& name, double framesPerSecond = 0);

    virtual ~KpBackgroundAnimation() = default;
    Kind kind() const { return m_kind; }
    // Whether its frames change with time (a still does not).
    bool moving() const { return m_kind != Kind::Still; }
    // Milliseconds from one frame to the next: the movie's frame rate, kept
    // between 12 and 30 frames a second (12 when the movie does not say).
    int frameInterval() const;
    // The frame at `seconds` over the page rectangle; the painter's clip
    // limits what is drawn.
    virtual void Paint(QPainter* painter, const QRectF& page, double seconds) const = 0;

protected:
    KpBackgroundAnimation(Kind kind, double framesPerSecond) : m_kind(kind), m_fps(framesPerSecond) {}

private:
    Kind m_kind;
    double m_fps;
};

} // namespace kp::paint
