// The modal preview of one resource file: a picture in a picture window, a
// video or sound in a media player, a Flash movie as a still (the first
// picture of a movie whose frames are embedded video or bitmaps, through
// ffmpeg when it is installed) or as a tile with its name and size. No
// movie is played: there is no Flash player here. Any other file shows
// nothing.
#pragma once

#include "frame/library/thumbnails/PictureWnd.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace kp::frame {

// The first picture of a movie through ffmpeg; null when ffmpeg is missing or
// finds no picture in it.
QImage MovieStillImage(const QString& path);

// The tile of a movie without a still: its name and its size in pixels.
class CMovieTileWnd : public CDoubleDCBufferWnd {
    Q_OBJECT
public:
    explicit CMovieTileWnd(QWidget* parent = nullptr) : CDoubleDCBufferWnd(parent) {}
    void SetMovie(const QString& name, int width, int height, bool sized);
    QString TileText() const;
    void DrawBuffer(QPainter& painter) override;

private:
    QString m_name;
    int m_width = 0, m_height = 0;
    bool m_sized = false;
};

class CResPlayerDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNothing = 0, ModeSound = 1, ModePicture = 2, ModeVideo = 3, ModeFlash = 4 };

    // `display` is the rectangle the dialog is centred in; `path` the file.
    CResPlayerDialog(const QRect& display, QWidget* opener, const QString& path);
    ~CResPlayerDialog() override;

    Mode mode() const { return m_mode; }
    CPictureWnd* pictureWindow() const { return m_picture; }
    CMovieTileWnd* movieTile() const { return m_tile; }
    // The player of a video or sound; null before one was opened.
    QMediaPlayer* mediaPlayer() const { return m_player; }
    QVideoWidget* videoWindow() const { return m_video; }

    void CreateControls();
    void OpenMedia(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showOnly(QWidget* control);

    QRect m_display;
    QString m_path;
    Mode m_mode = ModeNothing;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    CPictureWnd* m_picture = nullptr;
    CMovieTileWnd* m_tile = nullptr;
    bool m_placed = false;
};

} // namespace kp::frame
