// IKpItemVideo: the video and audio item's own dual interface: its file,
// playback (play, pause, stop, speed, position, length), volume and mute,
// the A-B repeat between a start and an end marker, the media type, the
// state of its player, the sizes 4:3, 16:9 and the video's own, and photos
// of the current frame. Times and positions are seconds.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

class QImage;

enum KpMediaType : int32_t {
    KpMediaType_Unknown = 0,
    KpMediaType_Video = 1,
    KpMediaType_Audio = 2,
};

namespace kp {
constexpr DISPID DISPID_ShowFilename = 5001;
constexpr DISPID DISPID_VideoOpenFileName = 50;
constexpr DISPID DISPID_VideoGetFileName = 51;
constexpr DISPID DISPID_VideoGetGdiplusImage = 52;
constexpr DISPID DISPID_VideoPlay = 60;
constexpr DISPID DISPID_VideoPause = 61;
constexpr DISPID DISPID_VideoStop = 62;
constexpr DISPID DISPID_VideoDecreaseSpeed = 65;
constexpr DISPID DISPID_VideoIncreaseSpeed = 66;
constexpr DISPID DISPID_VideoSetPosition = 67;
constexpr DISPID DISPID_VideoGetPosition = 68;
constexpr DISPID DISPID_VideoGetLength = 69;
constexpr DISPID DISPID_VideoSetVolume = 70;
constexpr DISPID DISPID_VideoGetVolume = 71;
constexpr DISPID DISPID_VideoSetMute = 72;
constexpr DISPID DISPID_VideoGetMute = 73;
constexpr DISPID DISPID_VideoSetStartMarker = 74;
constexpr DISPID DISPID_VideoSetEndMarker = 75;
constexpr DISPID DISPID_VideoGetStartMarker = 76;
constexpr DISPID DISPID_VideoGetEndMarker = 77;
constexpr DISPID DISPID_VideoCleanStartMarker = 78;
constexpr DISPID DISPID_VideoCleanEndMarker = 79;
constexpr DISPID DISPID_VideoSetType = 80;
constexpr DISPID DISPID_VideoGetType = 81;
constexpr DISPID DISPID_VideoGetState = 82;
constexpr DISPID DISPID_VideoS4to3 = 83;
constexpr DISPID DISPID_VideoS16to9 = 84;
constexpr DISPID DISPID_VideoSoriginal = 85;
constexpr DISPID DISPID_VideoTakePhoto = 86;
} // namespace kp

struct IKpItemVideo : IKpItemProperties {
    // Audio: the item grows (or shrinks) by 15 for the name line; a video
    // only stores the flag (S_FALSE). An unchanged value answers S_FALSE.
    virtual HRESULT put_ShowFilename(VARIANT_BOOL show) = 0;
    virtual HRESULT get_ShowFilename(VARIANT_BOOL* show) = 0;
    // The refusal of a file is the result; the item then plays the default
    // clip. E_FAIL when no player can be made.
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT GetFileName(QString* file) = 0;
    // The current frame (video) or the player's picture (audio); the item keeps it.
    virtual HRESULT GetGdiplusImage(QImage** image) = 0;
    virtual HRESULT Play() = 0;
    // With grab set the paused frame becomes the item's still picture.
    virtual HRESULT Pause(VARIANT_BOOL grab) = 0;
    virtual HRESULT Stop() = 0;
    // Halves or doubles the rate within 0.25 to 4; S_FALSE at the bound.
    virtual HRESULT DecreaseSpeed() = 0;
    virtual HRESULT IncreaseSpeed() = 0;
    virtual HRESULT SetPosition(double position) = 0;
    virtual HRESULT GetPosition(double* position) = 0;
    virtual HRESULT GetLength(double* length) = 0;
    // Video: hundredths of a decibel, -10000 (silent) to 0; audio: 0 to 100.
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT SetMute(VARIANT_BOOL mute) = 0;
    virtual HRESULT GetMute(VARIANT_BOOL* mute) = 0;
    // A marker on the wrong side of the other one clears it (S_FALSE).
    virtual HRESULT SetStartMarker(double position) = 0;
    virtual HRESULT SetEndMarker(double position) = 0;
    virtual HRESULT GetStartMarker(double* position) = 0;
    virtual HRESULT GetEndMarker(double* position) = 0;
    virtual HRESULT CleanStartMarker() = 0;
    virtual HRESULT CleanEndMarker() = 0;
    virtual HRESULT SetType(KpMediaType type) = 0;
    virtual HRESULT GetType(KpMediaType* type) = 0;
    // Video: 0 stopped, 1 paused, 2 running; audio: 1 stopped, 2 paused, 3 playing.
    virtual HRESULT GetState(LONG* state) = 0;
    virtual HRESULT S4to3() = 0;
    virtual HRESULT S16to9() = 0;
    virtual HRESULT Soriginal() = 0;
    // Saves the current frame as a bitmap file and proposes where the photo goes.
    virtual HRESULT TakePhoto(const QString& path, LONG* x, LONG* y, LONG* width, LONG* height) = 0;
};
KP_DECLARE_IID(IKpItemVideo, "C8238B1B-10D3-4BA4-8777-A1286B205938")
