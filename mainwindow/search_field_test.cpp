/*
 * Drives a SearchField without a window, an index or real time. HeldTimer keeps the pending call
 * until the test says that typing has paused, and a map of prepared answers stands in for the
 * search. Each case is a list of steps run by Do, after which the queries searched, the rows, the
 * message and the flags are compared.
 */
#include "mainwindow/search_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Window {
namespace {

// Fires only when the test says that typing has paused.
class HeldTimer : public DebounceTimer {
 public:
  // A second Start overwrites the pending call, as the field relies on when typing goes on.
  void Start(int millis, std::function<void()> done) override {
    this->millis = millis;
    pending = std::move(done);
  }
  void Stop() override { pending = nullptr; }
  void Pause() {
    // The call is taken out before it runs, so it fires once, and a Start made from within it
    // would stay pending. With nothing pending, a pause does nothing.
    std::function<void()> done = std::move(pending);
    pending = nullptr;
    if (done) done();
  }
  int millis = 0;
  std::function<void()> pending;
};

// The outcome keeps its default, which has to be kFound for the cases that expect a filtered
// table.
search::FoundPages Found(std::vector<int32_t> entries) {
  search::FoundPages found;
  for (int32_t entry : entries) found.matches.push_back({entry, "snippet " + std::to_string(entry)});
  return found;
}

// Carries no matches, so rows seen after a refused query can only come from an earlier one.
search::FoundPages Refused(search::FoundPages::Outcome outcome, std::string message) {
  return {outcome, {}, std::move(message)};
}

class SearchFieldTest : public testing::Test {
 protected:
  // field is declared last because it holds a reference to timer and its callbacks use the other
  // members: they are built before it and destroyed after it.
  HeldTimer timer;
  std::map<std::string, search::FoundPages> answers;
  std::vector<std::string> searched;
  int shown = 0;
  // Each query searched for gives what answers holds for it, else nothing found.
  SearchField field{timer,
                    [this](const std::string& query) {
                      // Noted before the lookup, so queries without a prepared answer are counted
                      // too.
                      searched.push_back(query);
                      auto answer = answers.find(query);
                      return answer != answers.end() ? answer->second : Found({});
                    },
                    [this] { ++shown; }};

  // Keeps the order of the matches, so a table that re-sorted them would fail.
  std::vector<int32_t> Shown() const {
    std::vector<int32_t> entries;
    for (const search::PageMatch& match : field.matches()) entries.push_back(match.entry);
    return entries;
  }
};

// A step: the user edits the field to this text, presses Escape ("<Esc>") or pauses
// ("<pause>"), or a scan ends ("<scanned>").
void Do(SearchField& field, HeldTimer& timer, const std::string& step) {
  // Whatever is not one of the three marks is typed text, so an empty step reaches Edited as an
  // emptied field.
  if (step == "<Esc>") {
    field.Clear();
  } else if (step == "<scanned>") {
    field.Repeat();
  } else if (step == "<pause>") {
    timer.Pause();
  } else {
    field.Edited(step);
  }
}

TEST_F(SearchFieldTest, TheTableFollowsWhatIsTypedOnceTypingPauses) {
  // The answers serve all cases below and are looked up by the exact text, blanks and quotes
  // included.
  answers["fox"] = Found({3, 1});
  answers["fox dog"] = Found({1});
  answers["fox \""] =
      Refused(search::FoundPages::Outcome::kBadQuery, "At character 5: this quote is not closed");
  answers["gone"] = Refused(search::FoundPages::Outcome::kUnavailable, "No search index yet");
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> searched;
    bool filtering;
    std::vector<int32_t> entries;
    std::string message;
    bool problem;
  };
  // In the bad query case both texts are searched, yet rows 3 and 1 and the filter stay, and only
  // message and problem change. Where a scan ends before the pause, Repeat runs the waiting search
  // and stops the timer, so the later pause adds no second "fox".
  const Case cases[] = {
      {"nothing searched while typing goes on", {"f", "fo", "fox"}, {}, false, {}, "", false},
      {"one search, of the last text, once typing pauses",
       {"f", "fo", "fox", "<pause>"},
       {"fox"},
       true,
       {3, 1},
       "2 pages match",
       false},
      {"a narrower query narrows the table",
       {"fox", "<pause>", "fox dog", "<pause>"},
       {"fox", "fox dog"},
       true,
       {1},
       "1 page matches",
       false},
      {"no match is a table without rows",
       {"cat", "<pause>"},
       {"cat"},
       true,
       {},
       "No stored page matches",
       false},
      {"a bad query keeps the last results and says what is wrong",
       {"fox", "<pause>", "fox \"", "<pause>"},
       {"fox", "fox \""},
       true,
       {3, 1},
       "At character 5: this quote is not closed",
       true},
      {"an index that cannot be read shows every entry and says why",
       {"gone", "<pause>"},
       {"gone"},
       false,
       {},
       "No search index yet",
       true},
      {"an emptied field shows every entry at once", {"fox", "<pause>", ""}, {"fox"}, false, {}, "", false},
      {"blanks are an empty field", {"fox", "<pause>", "  "}, {"fox"}, false, {}, "", false},
      {"emptying the field drops the search it waited for", {"fox", "", "<pause>"}, {}, false, {}, "", false},
      {"Escape shows every entry", {"fox", "<pause>", "<Esc>"}, {"fox"}, false, {}, "", false},
      {"Escape drops the search it waited for", {"fox", "<Esc>", "<pause>"}, {}, false, {}, "", false},
      {"a scan's end searches again at once",
       {"fox", "<pause>", "<scanned>"},
       {"fox", "fox"},
       true,
       {3, 1},
       "2 pages match",
       false},
      {"a scan's end runs the search typing waits for",
       {"fox", "<scanned>", "<pause>"},
       {"fox"},
       true,
       {3, 1},
       "2 pages match",
       false},
      {"a scan's end searches nothing for an empty field", {"<scanned>"}, {}, false, {}, "", false},
      {"Escape clears a bad query's message",
       {"fox \"", "<pause>", "<Esc>"},
       {"fox \""},
       false,
       {},
       "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One field serves all cases. Clear drops the text, rows, message and pending call left by the
    // case before, and the list of searches, which belongs to the fixture, is emptied separately.
    field.Clear();
    searched.clear();
    for (const std::string& step : c.steps) Do(field, timer, step);
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(field.filtering(), c.filtering);
    EXPECT_EQ(Shown(), c.entries);
    EXPECT_EQ(field.message(), c.message);
    EXPECT_EQ(field.problem(), c.problem);
  }
}

TEST_F(SearchFieldTest, TheWindowIsToldOfEveryChangeAndTypingWaitsForItsPause) {
  field.Edited("fox");
  EXPECT_EQ(timer.millis, kSearchPauseMillis);
  // Typing alone changes neither table nor message, so the window is not told yet.
  EXPECT_EQ(shown, 0);
  timer.Pause();
  // No answer is prepared for "fox" here. A search that finds nothing is still a change to show.
  EXPECT_EQ(shown, 1);
  field.Clear();
  // Clear tells the window directly, without waiting for the timer.
  EXPECT_EQ(shown, 2);
}

TEST(MatchCountTextTest, SaysHowManyPagesMatch) {
  struct Case {
    size_t count;
    std::string text;
  };
  // The last two cases stand on either side of the bound, 499 and 500, where the wording changes.
  const Case cases[] = {
      {0, "No stored page matches"},
      {1, "1 page matches"},
      {2, "2 pages match"},
      {kMostMatchesShown - 1, std::to_string(kMostMatchesShown - 1) + " pages match"},
      {kMostMatchesShown, "The " + std::to_string(kMostMatchesShown) + " best matching pages"}};
  for (const Case& c : cases) EXPECT_EQ(MatchCountText(c.count), c.text) << c.count;
}

}  // namespace
}  // namespace Window
