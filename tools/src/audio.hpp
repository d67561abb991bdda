// Sample buffers and the two file writers of the sound tools.
#pragma once

#include <string>
#include <vector>

namespace tg {

constexpr int kRate = 44100;

// Interleaved float frames, one or two channels.
struct Sound {
  int channels = 1;
  std::vector<float> data;
  size_t frames() const { return data.size() / size_t(channels); }
};

void writeWav(const Sound& s, const std::string& path);
// A real MP3 (MPEG-1 layer III) with a LAME info tag, which tells a gapless
// decoder the encoder's delay and padding so a loop decodes to exactly its
// own samples.
void writeMp3(const Sound& s, const std::string& path, int kbps);

}  // namespace tg
