/*
 * Runs one search from the command line. The words are joined and parsed first, so a malformed
 * query is reported before the index is opened. Waiting pages are then indexed through a writer
 * that closes before the search opens its own reader. Hits go to out and complaints to err, and
 * the return value is the exit status.
 */
#include "mainwindow/search/search_command.h"

#include <ostream>

#include "mainwindow/search/index_location.h"
#include "mainwindow/search/index_writer.h"
#include "mainwindow/search/search_index.h"
#include "mainwindow/search/search_output.h"
#include "mainwindow/search/search_query.h"
#include "platform/resolve.h"

namespace search {

namespace {

// How long a search waits for a writer's lock on the index.
constexpr int kSearchBusyMillis = 2000;

std::string Joined(const std::vector<std::string>& words) {
  std::string query;
  for (const std::string& word : words) query += (query.empty() ? "" : " ") + word;
  return query;
}

int BadQuery(const std::string& query, const ParsedQuery& parsed, std::ostream& err) {
  err << "tarnwick: bad query: " << parsed.error << "\n  " << query << "\n  "
      << std::string(CharactersBefore(query, parsed.errorAt), ' ') << "^\n";
  return kSearchBadQuery;
}

// Pages that a scan had no time for are indexed before the search. When the index is
// busy or cannot be written, the search goes on over what it holds.
void IndexWaitingPages(const std::string& indexPath) {
  std::vector<PendingPage> pending;
  {
    // Looking with a reader first means that a search with nothing waiting takes no write lock. A
    // missing index also stops here, where opening for writing would create an empty one. The
    // block closes the reader before the writer opens.
    SearchIndex reader(indexPath, SearchIndex::Mode::kRead, kSearchBusyMillis);
    if (!reader.ok() || !reader.Pending(pending) || pending.empty()) return;
  }
  SearchIndex writer(indexPath, SearchIndex::Mode::kWrite, kSearchBusyMillis);
  if (writer.ok()) IndexPending(writer);
}

}  // namespace

int RunSearchCommand(const SearchRequest& request, std::ostream& out, std::ostream& err) {
  std::string query = Joined(request.words);
  ParsedQuery parsed = ParseQuery(query);
  if (!parsed.ok) return BadQuery(query, parsed, err);
  std::optional<std::string> indexPath = IndexHostPath();
  IndexWaitingPages(indexPath.value_or(""));
  SearchIndex index(indexPath.value_or(""), SearchIndex::Mode::kRead, kSearchBusyMillis);
  Marks marks = MarksFor(request.terminal && !request.json);
  std::vector<Hit> hits;
  if (!index.ok() || !index.Search(parsed.match, request.limit, marks.open, marks.close, hits)) {
    err << "tarnwick: " << index.error();
    if (index.problem() == IndexProblem::kMissing || index.problem() == IndexProblem::kDamaged)
      err << "; `tarnwick index --rebuild` makes it";
    err << std::endl;
    // A failed search shares status 1 with an empty result; the message on err tells them apart.
    return kSearchNothingFound;
  }
  std::vector<std::string> files;
  // Keeps files parallel to hits; a path that has no host form is shown as stored.
  for (const Hit& hit : hits) files.push_back(platform::HostPath(hit.path).value_or(hit.path));
  if (request.json) {
    PrintHitsAsJson(hits, files, out);
  } else {
    PrintHits(hits, files, out);
  }
  return hits.empty() ? kSearchNothingFound : kSearchFound;
}

}  // namespace search
