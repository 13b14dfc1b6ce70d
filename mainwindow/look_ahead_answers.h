// What the look-ahead learns of an entry ahead of its turn: its address, and where its
// page file is. The turn takes that answer instead of asking again while the files it
// was read from are as they were and it is young: a change to those files is seen at
// the turn, one to anything else it rests on (the folder, the locators) at most the
// answer's age late. Whether the page is stored is not kept: the scan's own records
// change "Local copies" at every entry, and the turn asks it again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace Window {

struct AheadAnswer {
  std::string address;
  std::optional<std::string> pageHostPath;  // nullopt when not asked, or the page has no place
};

// The files an answer was read from (Windows form), with their stamps taken before.
struct AnswerSources {
  std::vector<std::string> paths;
  std::vector<platform::FileStamp> stamps;

  // The stamps of the files as they are now, through the scan's stat reuse.
  static AnswerSources Of(std::vector<std::string> paths);
  // Whether the files' stamps, through the same stat reuse, are still these.
  bool Unchanged() const;
};

class LookAheadAnswers {
 public:
  explicit LookAheadAnswers(double maxAgeSeconds) : maxAgeSeconds_(maxAgeSeconds) {}

  void Keep(int32_t entry, AheadAnswer answer, AnswerSources sources, double takenAt);
  // The answer kept for entry, when it is younger than the maximum age at `now` and
  // its sources' stamps are still those it was read under. Forgets the answers of
  // entry and of every entry before it.
  std::optional<AheadAnswer> Take(int32_t entry, double now);
  // As Take, forgetting nothing; nullptr when there is no such answer.
  const AheadAnswer* Peek(int32_t entry, double now) const;
  void Clear() { kept_.clear(); }

 private:
  struct Kept {
    AheadAnswer answer;
    AnswerSources sources;
    double takenAt = 0;
  };

  // Whether the answer is young enough at `now` and its sources are as they were.
  bool Holds(const Kept& kept, double now) const;

  const double maxAgeSeconds_;
  std::map<int32_t, Kept> kept_;  // by entry; no more than the look-ahead's window
};

}  // namespace Window
