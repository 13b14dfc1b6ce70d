// Start-up, the window-state setting and shut-down.
#include <string>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/indexer.h"
#include "mainwindow/numbers.h"
#include "platform/leading_number.h"
#include "platform/lock_wait.h"
#include "project/org.h"
#include "status/status.h"

namespace Window {

namespace {

// A state the window can take: 0 normal, 1 minimised, 2 maximised.
bool IsWindowState(int16_t state) { return state >= 0 && state <= 2; }

}  // namespace

Indexer::Indexer(WindowHooks& window, PageFetcher& fetcher, ScanObserver* observer, int jobs)
    : window_(window), observer_(observer), transfers_(fetcher, jobs), answers_(kAnswerReuseSeconds) {}

void Indexer::Load() {
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  STATUS::LocateStatusDatabank();
  Org::SetBaseDirectory();
  const int64_t lockWaitsBefore = platform::LockWaitsTimedOut();
  STATUS::RegisterApplication(kProject);
  // A STATUS databank that stayed locked was reported once; its other entries would
  // only wait for it again.
  if (platform::LockWaitsTimedOut() == lockWaitsBefore) {
    STATUS::RegisterInfo(kProject, "ID", kCaption);
    STATUS::RegisterInfo(kProject, "Author", kAuthor);
  }
  Org::RegisterProject(kProject);

  // Empty or not a number on a first start: the window keeps its initial state.
  std::optional<double> saved = WholeTextNumber(Org::GetSetting(kProject, "Window state"));
  std::optional<int16_t> state = saved ? NearestInt16(*saved) : std::nullopt;
  if (state && IsWindowState(*state)) window_.SetWindowState(*state);

  ReadScanCount();
  window_.SetCaption(kCaption);
}

void Indexer::ReadScanCount() {
  countText_ = Data::Query(Org::ProjectDatabankPath(kProject, "URL list"), "Number of entries");
  std::optional<int32_t> count = platform::NearestInt32(platform::ReadLeadingNumber(countText_).value);
  scanCount_ = count.value_or(0);
  scanCountReadable_ = count.has_value();
}

void Indexer::Resize() { Org::PutSetting(kProject, "Window state", std::to_string(window_.WindowState())); }

void Indexer::Unload() {
  STATUS::UnregisterApplication(kProject);
  exitNow_ = true;
  window_.LetEventsRun();
  End();
}

void Indexer::End() {
  if (ended_) return;
  ended_ = true;
  window_.EndProgram();
}

bool Indexer::KeepGoing() {
  window_.LetEventsRun();
  if (exitNow_) End();
  return !exitNow_ && !stopRequested_;
}

}  // namespace Window
