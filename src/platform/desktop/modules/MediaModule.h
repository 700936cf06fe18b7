#pragma once

class FrameSource;
class VideoPlayer;

// The C interface of the media module (libselvor_media), which holds the app's uses
// of QtMultimedia: the sounds, the camera and videos. The app loads it when it first plays a
// sound or opens the camera (DesktopModules), so the multimedia and audio libraries
// cost the start nothing.
extern "C" {
// Plays the given WAV files by index; null when the system has no audio output.
void* selvor_sounds_open(const char* const* wavFiles, int count, double volume);
void selvor_sounds_play(void* player, int index);
void selvor_sounds_set_volume(void* player, double volume);
void selvor_sounds_close(void* player);
// The machine's camera as a frame source (CameraFrames); the caller owns it.
FrameSource* selvor_camera_create();
// A video player (QtVideoPlayer); the caller owns it.
VideoPlayer* selvor_video_create();
}
