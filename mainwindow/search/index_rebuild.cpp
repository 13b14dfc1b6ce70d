#include "mainwindow/search/index_rebuild.h"

#include <ostream>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search/index_location.h"
#include "mainwindow/search/search_index.h"
#include "mainwindow/search/stored_page.h"
#include "platform/host.h"
#include "platform/resolve.h"
#include "project/org.h"

namespace Window {

namespace {

// A rebuild is asked for by a person, who can wait for a scan to let go of the index.
constexpr int kRebuildBusyMillis = 5000;
// Pages written in one transaction: what a crash can take back, and what the
// write-ahead file grows by before it is checkpointed.
constexpr int kPagesPerCommit = 500;
constexpr double kProgressSeconds = 1.0;

void StartAccess() {
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  Org::SetBaseDirectory();
  Org::RegisterProject(kProject);
}

std::optional<search::StoredPage> StoredPageOf(int32_t entry, const std::string& urlList) {
  search::StoredPage page;
  page.entry = entry;
  page.path = PagePath(entry);
  if (!Org::IsInProjectList(kProject, "Local copies", page.path)) return std::nullopt;
  std::optional<std::string> hostPath = platform::HostPath(page.path);
  if (!hostPath) return std::nullopt;
  page.hostPath = *hostPath;
  page.address = Data::Query(urlList, "File" + std::to_string(entry));
  return page;
}

// The index at path, opened for writing; a damaged one is replaced by a new one.
std::unique_ptr<search::SearchIndex> OpenForRebuild(const std::string& path) {
  auto index =
      std::make_unique<search::SearchIndex>(path, search::SearchIndex::Mode::kWrite, kRebuildBusyMillis);
  if (index->problem() != search::IndexProblem::kDamaged) return index;
  index.reset();
  search::SearchIndex::RemoveFiles(path);
  return std::make_unique<search::SearchIndex>(path, search::SearchIndex::Mode::kWrite, kRebuildBusyMillis);
}

int Failed(const std::string& error, std::ostream& progress) {
  progress << "tarnwick: " << error << std::endl;
  return 1;
}

}  // namespace

int RunIndexRebuild(std::ostream& progress) {
  StartAccess();
  std::optional<std::string> path = search::IndexHostPath();
  if (!path) return Failed("the program directory has no place for the search index", progress);
  std::unique_ptr<search::SearchIndex> index = OpenForRebuild(*path);
  // The headers are not stored with the pages: the index keeps those it was given.
  if (!index->ok() || !index->KeepContentTypes() || !index->Begin() || !index->RemoveAll())
    return Failed(index->error(), progress);
  const std::string urlList = Org::ProjectDatabankPath(kProject, "URL list");
  const int32_t count = Data::NextSerial(urlList, "File") - 1;
  int32_t indexed = 0;
  double lastProgress = platform::host().ElapsedSeconds();
  for (int32_t entry = 1; entry <= count; ++entry) {
    std::optional<search::StoredPage> page = StoredPageOf(entry, urlList);
    std::string contentType;
    if (page && !index->KeptContentType(entry, contentType)) return Failed(index->error(), progress);
    std::optional<search::IndexedPage> record =
        page ? search::ReadStoredPage(*page, contentType) : std::nullopt;
    if (record) {
      if (!index->Put(*record)) return Failed(index->error(), progress);
      ++indexed;
    }
    if (entry % kPagesPerCommit == 0 && (!index->Commit() || !index->Begin()))
      return Failed(index->error(), progress);
    if (platform::host().ElapsedSeconds() - lastProgress >= kProgressSeconds) {
      lastProgress = platform::host().ElapsedSeconds();
      progress << "[" << entry << "/" << count << "] " << indexed << " pages indexed" << std::endl;
    }
  }
  if (!index->Commit() || !index->Optimize()) return Failed(index->error(), progress);
  progress << count << " entries: " << indexed << " pages indexed" << std::endl;
  return 0;
}

}  // namespace Window
