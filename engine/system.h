#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class SystemEvent { ApplicationStart, ApplicationSuspend, ApplicationResume, ApplicationExit };

const char* systemEventName(SystemEvent e);

// Application-level events, the platform's name, ending the application and
// the documents folder.
class System {
public:
  using Listener = std::function<bool(SystemEvent)>;
  void addListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void dispatch(SystemEvent e);

  const std::string& platformName() const { return platform_; }
  void setPlatformName(std::string name) { platform_ = std::move(name); }

  // Ends the application at once: the frame loop stops after this call.
  void exit();
  bool exitRequested() const { return exit_; }
  std::function<void()> onExit;
  // Opens a replay to watch; the window backend plays it in a window of its
  // own, the browser's over the game in the page once the frame is over.
  // Unset where there is nothing to watch it in.
  std::function<void(const std::string& file)> watchReplay;

  // $XDG_DATA_HOME/tunnel-gunner or ~/.local/share/tunnel-gunner unless set;
  // created if missing. Whoever writes there finds out whether it is usable.
  std::string documentsFolder();
  void setDocumentsFolder(std::string dir) { documents_ = std::move(dir); }
  // Whether what is written to the documents folder may live in memory only:
  // for a folder thrown away at the end of the run (a replay's own).
  bool documentsThrowaway() const { return throwaway_; }
  void setDocumentsThrowaway(bool throwaway) { throwaway_ = throwaway; }

private:
  std::vector<Listener> listeners_;
  std::string platform_ = "Linux";
  std::string documents_;
  bool exit_ = false;
  bool throwaway_ = false;
};

}  // namespace eng
