/*
 * Turns a query into matches or a message for the user. The query is parsed before the index is
 * touched, so a bad query is told even where no index exists; then the index is opened for reading
 * and searched, and the first step that fails decides the outcome.
 */
#include "mainwindow/search/find_pages.h"

#include "mainwindow/search/search_index.h"
#include "mainwindow/search/search_query.h"

namespace search {

namespace {

// Long enough for a writer's commit, short enough that typing never stalls.
constexpr int kFindBusyMillis = 300;

FoundPages Unavailable(std::string message) {
  return {FoundPages::Outcome::kUnavailable, {}, std::move(message)};
}

std::string ProblemText(const SearchIndex& index) {
  switch (index.problem()) {
    case IndexProblem::kMissing:
      return "No search index yet: the next scan makes one";
    case IndexProblem::kBusy:
      return "The search index is busy; type on to try again";
    case IndexProblem::kDamaged:
      return "The search index is damaged; the next scan makes it again";
    // These have no text of their own and take the general message below, which carries the
    // index's error.
    case IndexProblem::kFailed:
    case IndexProblem::kNone:
      break;
  }
  return "Cannot search: " + index.error();
}

}  // namespace

FoundPages FindPages(const FindRequest& request) {
  ParsedQuery parsed = ParseQuery(request.query);
  if (!parsed.ok) {
    // The position counts characters from 1: in "café -" five characters come before the '-', so
    // the message says 6, although é takes two bytes.
    return {FoundPages::Outcome::kBadQuery,
            {},
            "At character " + std::to_string(CharactersBefore(request.query, parsed.errorAt) + 1) + ": " +
                parsed.error};
  }
  if (request.indexHostPath.empty())
    return Unavailable("No search index: the program directory has no place");
  SearchIndex index(request.indexHostPath, SearchIndex::Mode::kRead, kFindBusyMillis);
  std::vector<Hit> hits;
  // The search runs only on an index that opened; a failure of either step is then explained from
  // the index's problem().
  if (!index.ok() || !index.Search(parsed.match, request.limit, request.open, request.close, hits))
    return Unavailable(ProblemText(index));
  FoundPages found;
  // No hits still leave the default outcome kFound, with an empty list.
  for (Hit& hit : hits) found.matches.push_back({hit.entry, std::move(hit.snippet)});
  return found;
}

}  // namespace search
