// Channel numbers: every file the logic opens is known by the lowest number from 1
// that no open file holds; log lines show it.
#pragma once

namespace platform {

class Channel {
 public:
  Channel() = default;    // holds no number
  static Channel Take();  // takes the lowest free number
  ~Channel();
  Channel(Channel&& other) noexcept;
  Channel& operator=(Channel&& other) noexcept;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int number() const { return number_; }
  void Release();  // gives the number back early

 private:
  int number_ = 0;
};

}  // namespace platform
