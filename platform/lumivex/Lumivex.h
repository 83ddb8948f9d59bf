// Lumivex: the camera-control library the camera plug-in loads from
// "Videocontrol/" below the program folder, here over the V4L2 controls of
// the video devices (linux/videodev2.h). The camera it drives is the first
// device ("/dev/video0" .. "/dev/video63") with a focus control.
//
// The twelve entries answer an int: focus steps (attribute 7: 4 nearer, 5
// farther, 6 stop) through the relative or the absolute focus control,
// automatic focus (function 3) through the continuous or the one-shot auto
// focus control, where the camera has them; lights (attribute 9) and the
// text or picture mode (17) have no standard control and answer -1, as do
// the calls no caller makes. Tev_GetCamInfo writes the driven camera's name
// and its USB ids ("vid_xxxx&pid_xxxx") at byte 136 of the caller's 392-byte
// record.
//
// Beside the twelve, LumivexDrives tells which of those controls the driven
// camera really has (kind 0: an attribute, 1: a function; 1 yes, 0 no, -1
// no camera), so the camera toolbar greys what would do nothing.
#pragma once

extern "C" {
int Tev_InitDll();
int Tev_GetCurConNumber();
int Tev_GetCamInfo(int index, char* record);
int Tev_GetAttrList();
int Tev_GetFuncList();
int Tev_GetAttrDetail();
int Tev_GetAttrStrValue();
int Tev_GetAttrIntValue();
int Tev_SetAttrStrValue();
int Tev_SetAttrIntValue(int camera, int attribute, int value);
int Tev_SetAttrAdjustValue(int camera, int attribute, int step);
int Tev_ExecuteFunc(int camera, int function);
int LumivexDrives(int kind, int id);
}

namespace kp::lumivex {
// The device nodes looked at, in order (tests give their own).
void SetDeviceNodes(const char* const* nodes, int count);
} // namespace kp::lumivex
