// IKpItemVideo: the video and audio item's own interface (the audio item
// uses it too). Times and positions are seconds; the volume is 0 to 100 for
// audio and -6000 to 0 (hundredths of a decibel) for video; the loop markers
// are negative while not set.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

class QImage;

enum KpMediaType : int32_t {
    KpMediaType_Unknown = 0,
    KpMediaType_Video = 1,
    KpMediaType_Audio = 2,
};

struct IKpItemVideo : IKpItemProperties {
    // Whether the item shows the name of its file.
    virtual HRESULT put_ShowFilename(VARIANT_BOOL show) = 0;
    virtual HRESULT get_ShowFilename(VARIANT_BOOL* show) = 0;
    // A negative result when the file cannot be opened.
    virtual HRESULT OpenFileName(const QString& file) = 0;
    virtual HRESULT GetFileName(QString* file) = 0;
    // The item's still picture (the item keeps it).
    virtual HRESULT GetGdiplusImage(QImage** image) = 0;
    virtual HRESULT Play() = 0;
    // grab: also keep the current frame as the still picture.
    virtual HRESULT Pause(VARIANT_BOOL grab) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT DecreaseSpeed() = 0;
    virtual HRESULT IncreaseSpeed() = 0;
    virtual HRESULT SetPosition(double seconds) = 0;
    virtual HRESULT GetPosition(double* seconds) = 0;
    virtual HRESULT GetLength(double* seconds) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT SetMute(VARIANT_BOOL mute) = 0;
    // Fails when the item has no sound.
    virtual HRESULT GetMute(VARIANT_BOOL* mute) = 0;
    // S_OK when the marker was accepted.
    virtual HRESULT SetStartMarker(double seconds) = 0;
    virtual HRESULT SetEndMarker(double seconds) = 0;
    virtual HRESULT GetStartMarker(double* seconds) = 0;
    virtual HRESULT GetEndMarker(double* seconds) = 0;
    virtual HRESULT CleanStartMarker() = 0;
    virtual HRESULT CleanEndMarker() = 0;
    virtual HRESULT SetType(KpMediaType type) = 0;
    virtual HRESULT GetType(KpMediaType* type) = 0;
    virtual HRESULT GetState(LONG* state) = 0;
    // The clip shown in the 4:3, 16:9 or its own ratio.
    virtual HRESULT S4to3() = 0;
    virtual HRESULT S16to9() = 0;
    virtual HRESULT Soriginal() = 0;
    // Saves the current frame as a bitmap file and gives the place for its picture on the slide.
    virtual HRESULT TakePhoto(const QString& path, LONG* x, LONG* y, LONG* width, LONG* height) = 0;
};

KP_DECLARE_IID(IKpItemVideo, "7B01AE9C-420F-4DEB-83C6-61E9C4E5EF8A")
