// Lists the video frames of an AVI file (one H.264 or H.265 stream, as our
// recorders and the players' own data record write it) in the players' file
// frame form, so that a local recording plays like a private-frame file.
#pragma once

#include <cstdio>
#include <vector>

namespace kessa::play {

struct FileFrame;

// True when the file starts as a RIFF AVI file.
bool isAviFile(std::FILE *file);
// Appends the file's video chunks to frames (ordinals counted from 0) and
// the indexes of its key frames to keyFrames; false when the file is not a
// readable AVI file. The file position is left anywhere.
bool scanAviFile(std::FILE *file, std::vector<FileFrame> &frames, std::vector<size_t> &keyFrames);

} // namespace kessa::play
