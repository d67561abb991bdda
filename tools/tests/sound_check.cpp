// Decodes every sound of the game with SDL_mixer, the way the game loads
// them, and checks that each one plays (decodes, is audible, does not clip
// hard) and that each looping track loops without a gap or a click: the
// decoder must give back exactly the loop's own length, with sound right up
// to both ends and no jump at the seam larger than the music's own steps.
//
// Usage: tg-sound-check <assets dir>   (SDL_AUDIODRIVER=dummy is enough)
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

struct Loop {
  const char* file;
  long frames;  // the loop's length as synthesized, at 44100 Hz
};

// Music: 24 bars at 140 bpm and 20 bars at 96 bpm; the yelling: 6 s.
const Loop kLoops[] = {
    {"sounds/clash defaint.mp3", 1814400},
    {"sounds/Exciting Trailer.mp3", 2205000},
    {"sounds/monsteryellingloop (1).mp3", 264600},
};

const char* kOneShots[] = {
    "sounds/monsterfoots.mp3", "sounds/LO5.mp3",          "sounds/orchestra.wav",  "sounds/gunshot.wav",
    "sounds/bomb.wav",         "sounds/sonicboom.wav",    "sounds/dragonroar.wav", "sounds/pterodactyl.wav",
    "sounds/laugh.wav",        "sounds/firecrackers.wav", "sounds/buttontap.wav",
};

std::set<std::string> failed;

void problem(const std::string& file, const std::string& what) {
  std::printf("FAIL %s: %s\n", file.c_str(), what.c_str());
  failed.insert(file);
}

struct Pcm {
  int channels = 2;
  std::vector<float> s;  // interleaved
  long frames() const { return long(s.size()) / channels; }
  float at(long frame, int ch) const { return s[size_t(frame * channels + ch)]; }
};

bool load(const std::string& path, Pcm& pcm) {
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) return false;
  const int16_t* p = reinterpret_cast<const int16_t*>(chunk->abuf);
  pcm.s.assign(p, p + chunk->alen / 2);
  for (float& v : pcm.s) v /= 32768.0f;
  Mix_FreeChunk(chunk);
  return true;
}

double rms(const Pcm& pcm, long from, long count) {
  double sum = 0;
  for (long i = from; i < from + count; ++i)
    for (int c = 0; c < pcm.channels; ++c) sum += double(pcm.at(i, c)) * pcm.at(i, c);
  return std::sqrt(sum / double(count * pcm.channels));
}

void checkPlayable(const std::string& name, const Pcm& pcm) {
  float peak = 0;
  long clipped = 0;
  for (float v : pcm.s) {
    peak = std::max(peak, std::fabs(v));
    clipped += std::fabs(v) > 0.999f;
  }
  if (pcm.frames() < 441) problem(name, "shorter than 10 ms");
  if (peak < 0.1f) problem(name, "nearly silent (peak " + std::to_string(peak) + ")");
  if (clipped > 10) problem(name, std::to_string(clipped) + " clipped samples");
}

void checkLoop(const Loop& loop, const Pcm& pcm) {
  long n = pcm.frames();
  std::printf("%s: %ld frames decoded, %ld synthesized\n", loop.file, n, loop.frames);
  if (n != loop.frames)
    problem(loop.file, "decodes to " + std::to_string(n - loop.frames) + " frames more than the loop (a gap)");
  // The seam: step from the last frame to the first, against the steps
  // inside the track (99.9th percentile of all frame-to-frame steps).
  for (int c = 0; c < pcm.channels; ++c) {
    std::vector<float> steps;
    steps.reserve(size_t(n));
    for (long i = 1; i < n; ++i) steps.push_back(std::fabs(pcm.at(i, c) - pcm.at(i - 1, c)));
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 0.999), steps.end());
    float typical = steps[size_t(steps.size() * 0.999)];
    float seam = std::fabs(pcm.at(0, c) - pcm.at(n - 1, c));
    std::printf("  channel %d: seam step %.4f, 99.9%% of steps below %.4f\n", c, seam, typical);
    // A drum hit may fall on the seam; a step half again as large as the
    // rare big ones of the music is a click.
    if (seam > 1.5f * typical) problem(loop.file, "a click at the loop seam");
  }
  // No hush at either end: the first and last 20 ms carry sound like the rest.
  long edge = 882;
  double body = rms(pcm, 0, n), head = rms(pcm, 0, edge), tail = rms(pcm, n - edge, edge);
  std::printf("  loudness: whole %.4f, first 20 ms %.4f, last 20 ms %.4f\n", body, head, tail);
  if (head < 0.2 * body || tail < 0.2 * body) problem(loop.file, "near-silence at an end of the loop (a gap)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tg-sound-check <assets dir>\n");
    return 2;
  }
  std::string dir = argv[1];
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "no audio: %s\n", SDL_GetError());
    return 2;
  }
  Mix_Init(MIX_INIT_MP3);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  if (rate != 44100 || format != AUDIO_S16SYS || channels != 2) {
    std::fprintf(stderr, "mixer opened as %d Hz, %d channels, format %x\n", rate, channels, format);
    return 2;
  }
  int checked = 0;
  for (const Loop& loop : kLoops) {
    Pcm pcm;
    ++checked;
    if (!load(dir + "/" + loop.file, pcm)) {
      problem(loop.file, std::string("SDL_mixer cannot load it: ") + Mix_GetError());
      continue;
    }
    checkPlayable(loop.file, pcm);
    checkLoop(loop, pcm);
  }
  for (const char* file : kOneShots) {
    Pcm pcm;
    ++checked;
    if (!load(dir + "/" + file, pcm)) {
      problem(file, std::string("SDL_mixer cannot load it: ") + Mix_GetError());
      continue;
    }
    checkPlayable(file, pcm);
  }
  Mix_CloseAudio();
  SDL_Quit();
  int bad = int(failed.size());
  std::printf("%d passed, %d failed\n", checked - bad, bad);
  return bad == 0 ? 0 : 1;
}
