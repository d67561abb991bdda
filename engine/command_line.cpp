/*
 * Turns the program's arguments into a LaunchOptions, or refuses them with a one-sentence reason.
 * One pass over the arguments checks each option's own value and stores it; the rules about which
 * options go together wait until the pass is over, so options may come in whatever order.
 * Arguments that belong to the headless driver are noted along the way for those later rules.
 * Nothing is printed and no file is opened here: the caller gets the result, the error text and
 * the usage text.
 */
#include "command_line.h"

#include "text_number.h"

namespace eng {

namespace {

// Splits "MS:FILE" at the first colon, so the file name may hold colons itself: "4500:a:b.png"
// gives 4500 and "a:b.png". A missing colon, an empty file name or a time outside 0 to kLongestRun
// gives false, and `out` is then left as it was.
bool timedFile(const std::string& arg, std::pair<Ms, std::string>& out) {
  auto colon = arg.find(':');
  if (colon == std::string::npos || colon + 1 >= arg.size()) return false;
  Ms ms = 0;
  if (!readNumber(arg.substr(0, colon), ms) || ms < 0 || ms > kLongestRun) return false;
  out = {ms, arg.substr(colon + 1)};
  return true;
}

// The limits and defaults in this text are written by hand. The 16 to 8192 of --size stands here,
// in the check and in its error message, so all three have to change together.
const char* kUsage =
    "usage: tunnel-gunner [OPTION]...\n"
    "Plays Tunnel Gunner in a window, or without one for tests and tools (--headless).\n"
    "\n"
    "  --help                   print this help and exit\n"
    "  --version                print the version and exit\n"
    "  --fullscreen             start the window in desktop fullscreen\n"
    "  --size WxH               window (or headless picture) size in pixels, 16 to 8192 (default 960x640)\n"
    "  --data-dir DIR           keep the save file in DIR instead of the player's own folder\n"
    "  --run-for MS             end after MS milliseconds of game time (at most a day)\n"
    "  --wallclock SECONDS      start the game's wall clock at SECONDS since 1970 (seeds the monsters)\n"
    "  --start-scene NAME       enter the scene NAME at once instead of the poster's routing\n"
    "  --dump-on-signal FILE.json  the window writes the current scene's state to FILE on SIGUSR1\n"
    "  --record FILE            write the replay of the run's round to FILE (else last-round.replay\n"
    "                           in the save folder)\n"
    "  --board URL              send won rounds to the world board at URL (http://HOST:PORT)\n"
    "  --replay FILE            play the round recorded in FILE: in the window, Space pauses, 1, 2 and 4\n"
    "                           set the speed, Escape leaves; with --headless, as fast as it goes, then\n"
    "                           print its outcome (exit 0 when it matches the recorded one, 1 when not)\n"
    "\n"
    "Headless driver only (with --headless):\n"
    "  --headless               run without a window on a virtual clock, as fast as it goes\n"
    "  --input FILE             deliver the touches and keys scripted in FILE\n"
    "                           (lines like \"4500 touch began 430 300 [ID]\", \"9000 key back up\")\n"
    "  --screenshot MS:FILE.png save the picture at game time MS (repeatable)\n"
    "  --dump MS:FILE.json      save the current scene's state at game time MS (repeatable)\n"
    "  --events FILE            write the log of scene changes, sounds and service calls at the end\n"
    "\n"
    "Exit status: 0 when all went well, 1 when the game could not start or a file could not be\n"
    "written, 2 when the command line was refused.\n";

}  // namespace

const char* launchUsage() { return kUsage; }

// `args` must not include the program's name, as a word that is no option is refused. `error` is
// set only when the result is false. `out` is not reset first: options not given keep the caller's
// values, and after a refusal those read before the bad one remain stored.
bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
  std::vector<std::string> driverOnly;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the option's value and moves `i` past it, so the loop does
    // not read it again as an option. Whatever follows is taken, even a word that starts with
    // dashes.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--run-for") {
      Ms ms = 0;
      if (!value(v)) return false;
      if (!readNumber(v, ms) || ms < 0 || ms > kLongestRun) {
        // The comma operator sets the message first and then returns false; the refusals below use
        // the same form.
        return error = "--run-for wants milliseconds, not '" + v + "' (0 to " + std::to_string(kLongestRun) + ")",
               false;
      }
      out.runFor = ms;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) return error = "--data-dir wants a folder, not an empty name", false;
    } else if (a == "--wallclock") {
      long long s = 0;
      if (!value(v)) return false;
      if (!readNumber(v, s) || s < 0 || s > kLatestWallclock) {
        return error =
                   "--wallclock wants whole seconds, not '" + v + "' (0 to " + std::to_string(kLatestWallclock) + ")",
               false;
      }
      // Stored as an optional, so that a given 0 still differs from no option at all in the
      // --replay rules below.
      out.wallclock = s;
    } else if (a == "--start-scene") {
      if (!value(out.startScene)) return false;
    } else if (a == "--input") {
      if (!value(out.inputFile)) return false;
      if (out.inputFile.empty()) return error = "--input wants a file, not an empty name", false;
      driverOnly.push_back(a);
    } else if (a == "--size") {
      if (!value(v)) return false;
      auto x = v.find('x');
      int w = 0, h = 0;
      // The order of the tests matters: without an 'x', x + 1 would wrap round to 0, and w and h
      // are compared only once both have been read. "960x640" splits at index 3 into 960 and 640.
      if (x == std::string::npos || !readNumber(v.substr(0, x), w) || !readNumber(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 8192 || h > 8192) {
        return error = "--size wants WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'", false;
      }
      out.width = w;
      out.height = h;
    } else if (a == "--screenshot" || a == "--dump") {
      std::pair<Ms, std::string> shot;
      if (!value(v)) return false;
      if (!timedFile(v, shot)) {
        return error = a + " wants MS:FILE, not '" + v + "' (MS from 0 to " + std::to_string(kLongestRun) + ")", false;
      }
      (a == "--screenshot" ? out.screenshots : out.dumps).push_back(shot);
      driverOnly.push_back(a);
    } else if (a == "--dump-on-signal") {
      if (!value(out.signalDumpFile)) return false;
    } else if (a == "--record") {
      if (!value(out.recordFile)) return false;
      if (out.recordFile.empty()) return error = "--record wants a file, not an empty name", false;
    } else if (a == "--board") {
      if (!value(out.boardUrl)) return false;
      // Only the scheme is checked, which also refuses an empty value; the rest is kept as typed.
      if (!out.boardUrl.starts_with("http://") && !out.boardUrl.starts_with("https://")) {
        return error = "--board wants an http:// or https:// address, not '" + out.boardUrl + "'", false;
      }
    } else if (a == "--replay") {
      if (!value(out.replayFile)) return false;
      // An empty replayFile means "no replay" to the rules after the loop, so an empty name cannot
      // be let through as a value.
      if (out.replayFile.empty()) return error = "--replay wants a file, not an empty name", false;
    } else if (a == "--events") {
      if (!value(out.eventsFile)) return false;
      if (out.eventsFile.empty()) return error = "--events wants a file, not an empty name", false;
      driverOnly.push_back(a);
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else {
      // Options are compared whole, so "--size=960x640" ends up here too.
      return error = "unknown argument '" + a + "' (--help lists the options)", false;
    }
  }
  // Help and version skip the rules on combinations, but not the loop: a malformed argument beside
  // --help is still refused.
  if (out.help || out.version) return true;
  // Checked only now because --headless may come after the options that need it. The message names
  // the first such option given.
  if (!out.headless && !driverOnly.empty()) {
    return error =
               driverOnly.front() + " belongs to the headless driver: add --headless, or leave it out for the window",
           false;
  }
  if (!out.replayFile.empty()) {
    // The first clash in this list's order is the one reported, whatever the order on the command
    // line. Options not listed, such as --size and --data-dir, may go with --replay.
    for (const auto& [given, why] : {std::pair{!out.inputFile.empty(), "--input"},
                                     {!out.startScene.empty(), "--start-scene"},
                                     {!out.recordFile.empty(), "--record"},
                                     {!out.boardUrl.empty(), "--board"},
                                     {out.runFor.has_value(), "--run-for"},
                                     {out.wallclock.has_value(), "--wallclock"}}) {
      if (given) return error = std::string(why) + " does not go with --replay: the replay brings its own round", false;
    }
  }
  if (out.headless && out.fullscreen) return error = "--fullscreen is for the window, not with --headless", false;
  if (out.headless && !out.signalDumpFile.empty()) {
    return error = "--dump-on-signal is for the window; the headless driver has --dump MS:FILE", false;
  }
  return true;
}

}  // namespace eng
