/*
 * Hands out the lowest free number from a set shared by the whole process and takes it back on
 * release, both under one mutex.
 */
#include "platform/channels.h"

#include <mutex>
#include <set>

namespace platform {

namespace {
std::mutex channelMutex;
std::set<int> channelsInUse;
}  // namespace

Channel Channel::Take() {
  std::lock_guard<std::mutex> lock(channelMutex);
  int number = 1;
  // The set iterates in ascending order, so the first mismatch is a gap: with 1, 2 and 4 in use
  // the loop stops at 4 with number 3.
  for (int used : channelsInUse) {
    if (used != number) break;
    ++number;
  }
  channelsInUse.insert(number);
  Channel channel;
  channel.number_ = number;
  return channel;
}

Channel::~Channel() { Release(); }

Channel::Channel(Channel&& other) noexcept : number_(other.number_) { other.number_ = 0; }

Channel& Channel::operator=(Channel&& other) noexcept {
  if (this != &other) {
    Release();
    number_ = other.number_;
    other.number_ = 0;
  }
  return *this;
}

void Channel::Release() {
  // Zero means no number is held, so a moved-from or released channel gives nothing back.
  if (number_ == 0) return;
  std::lock_guard<std::mutex> lock(channelMutex);
  channelsInUse.erase(number_);
  number_ = 0;
}

}  // namespace platform
