/*
 * Passes application events to listeners, records the request to exit and settles where documents
 * are kept.
 */
#include "system.h"

#include <cstdlib>
#include <filesystem>

namespace eng {

const char* systemEventName(SystemEvent e) {
  switch (e) {
    case SystemEvent::ApplicationStart:
      return "applicationStart";
    case SystemEvent::ApplicationSuspend:
      return "applicationSuspend";
    case SystemEvent::ApplicationResume:
      return "applicationResume";
    case SystemEvent::ApplicationExit:
      return "applicationExit";
  }
  return "?";
}

void System::dispatch(SystemEvent e) {
  // Iterates over a copy, so a listener may add another; the newcomer first hears the next event.
  // A listener returning true ends the round.
  auto listeners = listeners_;
  for (auto& fn : listeners) {
    if (fn(e)) return;
  }
}

void System::exit() {
  if (exit_) return;
  // Set before `onExit` runs, so a nested call returns at once.
  exit_ = true;
  if (onExit) onExit();
}

std::string System::documentsFolder() {
  namespace fs = std::filesystem;
  if (documents_.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) {
      documents_ = (fs::path(xdg) / "tunnel-gunner").string();
    } else if (home && *home) {
      documents_ = (fs::path(home) / ".local/share/tunnel-gunner").string();
    } else {
      documents_ = "tunnel-gunner";
    }
  }
  // With an error code a failed creation does not throw, and the path is returned regardless.
  std::error_code ec;
  fs::create_directories(documents_, ec);
  return documents_;
}

}  // namespace eng
