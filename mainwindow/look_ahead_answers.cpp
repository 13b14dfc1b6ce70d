/*
 * Keeps answers by entry number until the entry's turn, and gives one out only if it is young and
 * its source files still have their stamps. A caller takes the stamps with AnswerSources::Of
 * before reading the files, then calls Keep; Take and Peek compare them again through Holds.
 * Stamping after the read could hide a change made in between.
 */
#include "mainwindow/look_ahead_answers.h"

#include "platform/stat_reuse.h"

namespace Window {

namespace {

platform::FileStamp StampNow(const std::string& winPath) {
  std::optional<platform::FileInfo> info = platform::RecentStatFile(winPath);
  return info ? platform::FileStamp::Of(*info) : platform::FileStamp{};
}

}  // namespace

AnswerSources AnswerSources::Of(std::vector<std::string> paths) {
  AnswerSources sources;
  sources.paths = std::move(paths);
  for (const std::string& path : sources.paths) sources.stamps.push_back(StampNow(path));
  return sources;
}

bool AnswerSources::Unchanged() const {
  // A missing file's stamp never matches: its answer is asked again.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!(StampNow(paths[i]) == stamps[i])) return false;
  }
  return true;
}

void LookAheadAnswers::Keep(int32_t entry, AheadAnswer answer, AnswerSources sources, double takenAt) {
  // A second answer for the same entry replaces the first, with its sources and time.
  kept_.insert_or_assign(entry, Kept{std::move(answer), std::move(sources), takenAt});
}

std::optional<AheadAnswer> LookAheadAnswers::Take(int32_t entry, double now) {
  auto found = kept_.find(entry);
  std::optional<Kept> kept;
  if (found != kept_.end()) kept = std::move(found->second);
  // upper_bound includes the entry itself: with 2, 3 and 4 kept, taking 3 leaves 4. The erase
  // comes before the check, so a stale answer is forgotten too, and after the move, which saves
  // the answer from it.
  kept_.erase(kept_.begin(), kept_.upper_bound(entry));
  if (!kept || !Holds(*kept, now)) return std::nullopt;
  return std::move(kept->answer);
}

const AheadAnswer* LookAheadAnswers::Peek(int32_t entry, double now) const {
  auto found = kept_.find(entry);
  return found != kept_.end() && Holds(found->second, now) ? &found->second.answer : nullptr;
}

bool LookAheadAnswers::Holds(const Kept& kept, double now) const {
  // An answer exactly as old as the bound is refused, and one too old is refused without asking
  // for any stamp.
  return now - kept.takenAt < maxAgeSeconds_ && kept.sources.Unchanged();
}

}  // namespace Window
