#pragma once

// The C interface of the sound player module (libselvor_sounds), which holds the
// app's only use of QtMultimedia: the app loads it when it first plays a sound, so
// the multimedia and audio libraries cost the start nothing.
extern "C" {
// Plays the given WAV files by index; null when the system has no audio output.
void* selvor_sounds_open(const char* const* wavFiles, int count, double volume);
void selvor_sounds_play(void* player, int index);
void selvor_sounds_set_volume(void* player, double volume);
void selvor_sounds_close(void* player);
}
