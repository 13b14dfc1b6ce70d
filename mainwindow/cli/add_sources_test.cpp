/*
 * Runs GatherAddresses on sources built by hand, without the command line parser. List files come
 * from the map and standard input from a string, so that line ends are exact; local files are
 * written through the fixture's tree. One test expects entries and no refusals, the other compares
 * how each refusal begins, since the reasons themselves are tested with CheckAddress.
 */
#include "mainwindow/cli/add_sources.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/test_fixture.h"

namespace Window {
namespace {

using Source = AddSource::Kind;
using Strings = std::vector<std::string>;

class AddSourcesTest : public testing_support::IndexerTest {
 protected:
  GatheredAddresses Gather(const std::vector<AddSource>& sources, const std::string& input = "") {
    std::istringstream in(input);
    // A name missing from the map gives null, which GatherAddresses reports as a file that cannot
    // be read. Each opening gets a stream of its own, read from the start.
    return GatherAddresses(sources, in, [this](const std::string& path) -> std::unique_ptr<std::istream> {
      auto file = files.find(path);
      if (file == files.end()) return nullptr;
      return std::make_unique<std::istringstream>(file->second);
    });
  }

  std::map<std::string, std::string> files;  // list files by host path
};

TEST_F(AddSourcesTest, TakesAddressesInTheOrderGivenFromEverySource) {
  // Mixes both kinds of line end with blank and comment lines.
  files["list.txt"] =
      "# pages of the test site\r\n"
      "http://h/1\r\n"
      "\r\n"
      "   \t\n"
      "  h:8080/2  \n"
      "  # an indented comment\n"
      "http://h/3?a=1,2";  // no line end at the end
  // The three local cases name this file in different forms and all expect the same Windows path.
  tree.Write("C:\\Prog\\page.html", "<p>local</p>");
  struct Case {
    const char* what;
    std::vector<AddSource> sources;
    std::string input;
    Strings entries;
  };
  const std::vector<Case> cases = {
      {"words, split at commas and line ends",
       {{Source::kWords, "http://h/a, h/b\r\nhttps://h/c"}, {Source::kWords, "h/d"}},
       "",
       {"http://h/a", "http://h/b", "https://h/c", "http://h/d"}},
      {"a list file: blank lines and comments skipped, commas kept",
       {{Source::kFile, "list.txt"}},
       "",
       {"http://h/1", "http://h:8080/2", "http://h/3?a=1,2"}},
      {"standard input between words",
       {{Source::kWords, "h/a"}, {Source::kStandardInput, ""}, {Source::kWords, "h/z"}},
       "h/in1\n#x\nh/in2\n",
       {"http://h/a", "http://h/in1", "http://h/in2", "http://h/z"}},
      {"a local file in Windows form",
       {{Source::kLocal, "C:\\Prog\\page.html"}},
       "",
       {"C:\\Prog\\page.html"}},
      {"a local file with forward slashes",
       {{Source::kLocal, "C:/Prog/page.html"}},
       "",
       {"C:\\Prog\\page.html"}},
      {"a local file as a host path",
       {{Source::kLocal, tree.Host("C:\\Prog\\page.html")}},
       "",
       {"C:\\Prog\\page.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GatheredAddresses gathered = Gather(c.sources, c.input);
    EXPECT_EQ(gathered.entries, c.entries);
    EXPECT_EQ(gathered.refusals, Strings{});
  }
}

TEST_F(AddSourcesTest, RefusesWhatTheScanCannotFetchAndSaysWhere) {
  files["bad.txt"] = "http://h/1\nmailto:x@y\n\nfile.html\n";
  struct Case {
    const char* what;
    std::vector<AddSource> sources;
    // One start for each expected refusal, in order; an accepted address leaves none, as h/a
    // before page.html shows.
    Strings refusalStarts;
  };
  const std::vector<Case> cases = {
      {"a scheme the scan cannot fetch", {{Source::kWords, "mailto:x@y"}}, {"argument 1: mailto:x@y: "}},
      {"the second argument",
       {{Source::kWords, "h/a"}, {Source::kWords, "page.html"}},
       {"argument 2: page.html: "}},
      {"lines of a list file",
       {{Source::kFile, "bad.txt"}},
       {"bad.txt line 2: mailto:x@y: ", "bad.txt line 4: "}},
      {"a list file that cannot be read", {{Source::kFile, "missing.txt"}}, {"missing.txt: cannot be read"}},
      {"a local file that does not exist",
       {{Source::kLocal, "C:\\Prog\\none.html"}},
       {"--local C:\\Prog\\none.html: "}},
      {"a local folder", {{Source::kLocal, "C:\\Prog"}}, {"--local C:\\Prog: no such file"}},
      {"a control character shown as hex",
       {{Source::kWords, "http://h/\x1b[2J"}},
       {"argument 1: http://h/\\x1B[2J: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GatheredAddresses gathered = Gather(c.sources);
    // ASSERT, not EXPECT: the loop below indexes refusals by the expected count and would run past
    // the end of a shorter list.
    ASSERT_EQ(gathered.refusals.size(), c.refusalStarts.size()) << testing::PrintToString(gathered.refusals);
    // rfind with position 0 can match only at the start, so a result of 0 means the refusal begins
    // with the expected text.
    for (size_t i = 0; i < c.refusalStarts.size(); ++i)
      EXPECT_EQ(gathered.refusals[i].rfind(c.refusalStarts[i], 0), 0u) << gathered.refusals[i];
  }
}

}  // namespace
}  // namespace Window
