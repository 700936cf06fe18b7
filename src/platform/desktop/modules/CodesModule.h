#pragma once

class CodeReader;

// The C interface of the codes module (libselvor_codes), which holds the app's use of
// zxing-cpp (ZxingCodeReader): the app loads it with the first scan (DesktopModules),
// so the code-reading library costs the start nothing.
extern "C" {
// A reader of these symbologies (ZBar numbers; count 0: all); the caller owns it.
CodeReader* selvor_codes_reader_create(const int* symbologies, int count);
}
