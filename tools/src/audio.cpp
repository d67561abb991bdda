/*
 * Writes a sound's float samples to disk as 16-bit WAV or as MP3 through LAME. Both writers
 * convert with pcm and open their file with openOut.
 */
#include "audio.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "common.hpp"

namespace tg {

// Makes the parent folders and replaces an existing file; the caller closes the handle.
static FILE* openOut(const std::string& path) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot write " + path);
  return f;
}

// Clamping comes first, since louder samples would not fit 16 bits: 1.5 becomes 32767, 0.5 becomes
// 16384 and -1 becomes -32767.
static int16_t pcm(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

void writeWav(const Sound& s, const std::string& path) {
  FILE* f = openOut(path);
  uint32_t dataBytes = uint32_t(s.data.size() * 2);
  // Both helpers write the machine's own byte order, and WAV is little-endian, so the code relies
  // on a little-endian host.
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(uint16_t(s.channels));
  u32(kRate);
  u32(uint32_t(kRate * s.channels * 2));
  u16(uint16_t(s.channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float v : s.data) {
    int16_t x = pcm(v);
    std::fwrite(&x, 2, 1, f);
  }
  std::fclose(f);
}

void writeMp3(const Sound& s, const std::string& path, int kbps) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_num_channels(gf, s.channels);
  lame_set_mode(gf, s.channels == 2 ? JOINT_STEREO : MONO);
  lame_set_brate(gf, kbps);
  lame_set_quality(gf, 2);
  lame_set_bWriteVbrTag(gf, 1);
  if (lame_init_params(gf) < 0) fail("lame cannot start");
  std::vector<int16_t> in(s.data.size());
  std::transform(s.data.begin(), s.data.end(), in.begin(), pcm);
  // LAME's worst case is 1.25 bytes a sample plus 7200; the second 7200 is room for the flush.
  std::vector<unsigned char> out(in.size() * 5 / 4 + 7200 * 2);
  int frames = int(s.frames());
  // LAME counts samples per channel, hence frames and not in.size(). Mono passes the one buffer as
  // both left and right.
  int n = s.channels == 2 ? lame_encode_buffer_interleaved(gf, in.data(), frames, out.data(), int(out.size()))
                          : lame_encode_buffer(gf, in.data(), in.data(), frames, out.data(), int(out.size()));
  if (n < 0) fail("lame failed on " + path);
  int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
  if (m < 0) fail("lame flush failed on " + path);
  FILE* f = openOut(path);
  std::fwrite(out.data(), 1, size_t(n + m), f);
  // The first frame lame wrote is a placeholder for the info tag.
  unsigned char tag[2880];
  // The tag is complete only after the flush, and has to be fetched before lame_close frees the
  // encoder.
  size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
  if (tagSize > 0) {
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(tag, 1, tagSize, f);
  }
  std::fclose(f);
  lame_close(gf);
}

}  // namespace tg
