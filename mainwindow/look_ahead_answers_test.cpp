/*
 * Checks when a kept answer is given back: by the order of turns, by age, and by what happened to
 * the file it was read from. The tests pass the clock as plain numbers, keeping answers at 10 and
 * taking them at 10 plus an age, so none has to wait. The files are real ones in a temporary tree,
 * since the stamps come from the file system.
 */
#include "mainwindow/look_ahead_answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace {

using Window::AheadAnswer;
using Window::AnswerSources;
using Window::LookAheadAnswers;

// A quarter is exact in binary, so 10.25 - 10 gives exactly the bound and the test of an answer as
// old as the bound does not hang on rounding.
constexpr double kMaxAge = 0.25;

class LookAheadAnswersTest : public ::testing::Test {
 protected:
  LookAheadAnswersTest() { tree.Write("C:\\Prog\\URL list", "File1=http://h/1\r\n"); }

  static AheadAnswer AnswerFor(int entry) { return {"http://h/" + std::to_string(entry), std::nullopt}; }
  // Lets a refused answer be compared as nullopt next to the addresses of those given.
  static std::optional<std::string> AddressOf(const std::optional<AheadAnswer>& answer) {
    return answer ? std::optional<std::string>(answer->address) : std::nullopt;
  }

  testing_support::TempTree tree{"C:\\Prog"};
};

// An answer serves its own entry's turn once; a turn forgets the answers of the entries
// before it, which have had their turns, so no more are kept than the look-ahead's window.
TEST_F(LookAheadAnswersTest, ATurnTakesItsOwnAnswerAndForgetsThoseBeforeIt) {
  struct Case {
    std::vector<int> takes;
    std::vector<std::optional<std::string>> given;
  };
  // Entries 2, 3 and 4 are kept in each case. Taking 3 first drops 2 and 3, so the later take of 2
  // finds nothing while 4 is still given. Taking 5 finds no answer of its own and empties the
  // rest.
  const Case cases[] = {
      {{2, 3, 4}, {"http://h/2", "http://h/3", "http://h/4"}},
      {{3, 2, 4}, {"http://h/3", std::nullopt, "http://h/4"}},
      {{4, 4}, {"http://h/4", std::nullopt}},
      {{1, 5}, {std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.takes));
    LookAheadAnswers answers(kMaxAge);
    for (int entry : {2, 3, 4})
      answers.Keep(entry, AnswerFor(entry), AnswerSources::Of({"C:\\Prog\\URL list"}), 10);
    std::vector<std::optional<std::string>> given;
    for (int entry : c.takes) given.push_back(AddressOf(answers.Take(entry, 10)));
    EXPECT_EQ(given, c.given);
  }
}

TEST_F(LookAheadAnswersTest, AnAnswerIsGivenOnlyWhileItsSourcesStandAsTheyWereAndItIsYoung) {
  struct Case {
    const char* what;
    std::function<void(testing_support::TempTree&)> meanwhile;
    double age;
    bool given;
  };
  // The changed files are taken at age 0, so age cannot be the reason for their refusal. The
  // rewritten text is 19 bytes against 18, so the file differs in length as well as content.
  const std::vector<Case> cases = {
      {"unchanged, young", nullptr, kMaxAge * 0.99, true},
      {"unchanged, as old as the bound", nullptr, kMaxAge, false},
      {"rewritten",
       [](testing_support::TempTree& t) { t.Write("C:\\Prog\\URL list", "File1=http://h/10\r\n"); }, 0,
       false},
      {"removed", [](testing_support::TempTree& t) { std::filesystem::remove(t.Host("C:\\Prog\\URL list")); },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the file back before the stamps are taken, since an earlier case may have rewritten or
    // removed it.
    tree.Write("C:\\Prog\\URL list", "File1=http://h/1\r\n");
    LookAheadAnswers answers(kMaxAge);
    answers.Keep(1, AnswerFor(1), AnswerSources::Of({"C:\\Prog\\URL list"}), 10);
    if (c.meanwhile) c.meanwhile(tree);
    EXPECT_EQ(answers.Take(1, 10 + c.age).has_value(), c.given);
  }
}

TEST_F(LookAheadAnswersTest, AnAnswerReadFromAMissingFileIsNeverGiven) {
  LookAheadAnswers answers(kMaxAge);
  // The file is missing both at the stamping and at the take, so nothing changed in between; the
  // answer must be refused all the same.
  answers.Keep(1, AnswerFor(1), AnswerSources::Of({"C:\\Prog\\No list"}), 10);
  EXPECT_FALSE(answers.Take(1, 10).has_value());
}

}  // namespace
