/*
 * Stages content under no name or a hidden one and gives it its final name by a link or a rename.
 * The hidden path is what tells the two forms apart: NameBeside can turn the first into the
 * second, after which only the rename applies. An unnamed file adds one to a process-wide count
 * until it is named or closed, and Rest holds that count against its bound.
 */
#include "platform/staged_file.h"

#include <atomic>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

std::atomic<int> openUnnamed{0};

}  // namespace

StagedFile StagedFile::For(const std::string& hostPath, std::string_view purpose) {
  StagedFile staged;
  staged.place_ = hostPath;
  staged.purpose_ = purpose;
  staged.file_ = File::OpenUnnamed(HostDirectoryOf(hostPath));
  if (staged.file_.ok()) {
    staged.counted_ = true;
    openUnnamed.fetch_add(1, std::memory_order_relaxed);
    return staged;
  }
  std::string hidden = HiddenSiblingPath(hostPath, purpose);
  staged.file_ = File::OpenHost(hidden, OpenMode::kCreateNew, /*withChannel=*/false);
  // Kept only once the open succeeded: ok() takes a set path as success, and Discard removes
  // whatever it names.
  if (staged.file_.ok()) staged.hiddenPath_ = std::move(hidden);
  return staged;
}

StagedFile::~StagedFile() { Discard(); }

// The exchanges leave the source with no count and no path, so its destructor neither lowers the
// count again nor removes the hidden file owned here.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : file_(std::move(other.file_)),
      counted_(std::exchange(other.counted_, false)),
      place_(std::move(other.place_)),
      purpose_(std::move(other.purpose_)),
      hiddenPath_(std::exchange(other.hiddenPath_, {})) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    counted_ = std::exchange(other.counted_, false);
    place_ = std::move(other.place_);
    purpose_ = std::move(other.purpose_);
    hiddenPath_ = std::exchange(other.hiddenPath_, {});
  }
  return *this;
}

bool StagedFile::Write(std::string_view bytes) { return file_.Write(bytes); }

bool StagedFile::Sync() { return file_.Sync(); }

void StagedFile::Rest() {
  // The count includes this file: with 128 open it stays open, the 129th is named and closed. When
  // naming fails it stays open too, since closing would lose the content.
  if (file_.unnamed() && (openUnnamed.load(std::memory_order_relaxed) <= kMostOpenUnnamed || !NameBeside())) {
    return;
  }
  CloseFile();
}

int64_t StagedFile::ReadSome(int64_t position, char* dest, size_t count) {
  if (!file_.ok() && !hiddenPath_.empty()) file_ = File::OpenHost(hiddenPath_, OpenMode::kRead, false);
  return file_.ReadSome(position, dest, count);
}

bool StagedFile::Place() {
  if (file_.unnamed()) {
    if (file_.Link(place_)) {
      CloseFile();
      return true;
    }
    // Something stands there: named beside it, the content replaces it in one rename.
    if (errno != EEXIST || !NameBeside()) {
      Discard();
      return false;
    }
  }
  CloseFile();
  if (hiddenPath_.empty()) return false;
  const bool placed = RenameHost(hiddenPath_, place_);
  // Cleared whatever the outcome, so a second Place returns false and the destructor has nothing
  // to remove.
  if (!placed) RemoveHost(hiddenPath_);
  hiddenPath_.clear();
  return placed;
}

void StagedFile::Discard() {
  CloseFile();
  if (!hiddenPath_.empty()) RemoveHost(hiddenPath_);
  hiddenPath_.clear();
}

int StagedFile::OpenUnnamedCount() { return openUnnamed.load(std::memory_order_relaxed); }

bool StagedFile::NameBeside() {
  std::string hidden = HiddenSiblingPath(place_, purpose_);
  if (!file_.Link(hidden)) return false;
  hiddenPath_ = std::move(hidden);
  if (std::exchange(counted_, false)) openUnnamed.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

void StagedFile::CloseFile() {
  if (std::exchange(counted_, false)) openUnnamed.fetch_sub(1, std::memory_order_relaxed);
  file_.Close();
}

}  // namespace platform
