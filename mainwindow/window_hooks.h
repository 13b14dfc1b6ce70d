// What the page indexer's logic asks of its window. The Qt window implements it; the
// command-line scan and the tests implement it without a window.
#pragma once

#include <cstdint>
#include <string>

namespace Window {

class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // The address being scanned, shown in lURL and painted at once.
  virtual void ShowAddress(const std::string& address) = 0;
  // 0 normal, 1 minimised, 2 maximised.
  virtual int16_t WindowState() const = 0;
  virtual void SetWindowState(int16_t state) = 0;
  // Lets pending window events run, then returns.
  virtual void LetEventsRun() = 0;
  // Ends the program once control is back with the window system; called at most once.
  virtual void EndProgram() = 0;
};

}  // namespace Window
