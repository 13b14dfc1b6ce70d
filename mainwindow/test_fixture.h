// Fixture and stand-ins for tests of the page indexer's logic: a fresh drive C: with
// the program in C:\Prog and the suite's temporary directory C:\Temp, the clock
// frozen at 08-15-2004 17:03:15, every module reset before and after; a window that
// records what it is told, and a fetcher that serves pages from a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/indexer.h"
#include "platform/files.h"
#include "platform/ui_hooks.h"
#include "project/org.h"
#include "status/status.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace testing_support {

class FakeWindow : public Window::WindowHooks {
 public:
  void SetCaption(const std::string& caption) override { captions.push_back(caption); }
  void ShowAddress(const std::string& address) override { addresses.push_back(address); }
  int16_t WindowState() const override { return state; }
  void SetWindowState(int16_t newState) override {
    state = newState;
    ++stateChanges;
  }
  void LetEventsRun() override {
    ++eventsRun;
    if (onEvents) onEvents();
  }
  void EndProgram() override { ++ends; }

  std::vector<std::string> captions;
  std::vector<std::string> addresses;
  int16_t state = 0;
  int stateChanges = 0;
  int eventsRun = 0;
  int ends = 0;
  // What other events do while the logic lets them run.
  std::function<void()> onEvents;
};

// Serves the pages of its table; each transfer takes the page's number of polls, and
// transfers under way end in whatever order their polls run out.
class FakeFetcher : public Window::PageFetcher {
 public:
  struct Page {
    bool ok = true;
    std::string body;
    std::string reason;        // when not ok
    int polls = 0;             // polls that find the transfer still running
    bool bodyLost = false;     // reported fetched, but its body file is gone
    bool notModified = false;  // answers a conditional request with 304
    transfer::Validators validators;
    std::string contentType{};
  };
  static Page Serves(std::string body, int polls = 0) {
    Page page;
    page.body = std::move(body);
    page.polls = polls;
    return page;
  }
  static Page Fails(std::string reason) {
    Page page;
    page.ok = false;
    page.reason = std::move(reason);
    return page;
  }

  void Start(Window::FetchId id, const std::string& url, const std::string& destination) override {
    auto page = pages.find(url);
    Page served = page != pages.end() ? page->second : Fails("no such page");
    waiting.push_back({id, url, destination, served});
    maxHanded = std::max(maxHanded, Handed());
    if (onStart) onStart(url);
    Admit();
  }

  void StartConditional(Window::FetchId id, const std::string& url, const std::string& destination,
                        const transfer::Validators& conditions) override {
    conditionsSent[url] = conditions;
    Start(id, url, destination);
  }

  std::vector<Window::FetchResult> Poll(int waitMillis) override {
    if (onPoll) onPoll();
    waits.push_back(waitMillis);
    std::vector<Window::FetchResult> ended;
    for (auto it = running.begin(); it != running.end();) {
      if (it->page.polls-- > 0) {
        ++it;
        continue;
      }
      ended.push_back(Finish(*it));
      finished.push_back(it->url);
      it = running.erase(it);
    }
    Admit();
    return ended;
  }

  void Cancel(Window::FetchId id) override {
    for (std::vector<Transfer>* transfers : {&running, &waiting}) {
      auto found =
          std::find_if(transfers->begin(), transfers->end(), [id](const Transfer& t) { return t.id == id; });
      if (found == transfers->end()) continue;
      ++cancelled;
      transfers->erase(found);
      return;
    }
  }

  void CancelAll() override {
    cancelled += Handed();
    running.clear();
    waiting.clear();
  }

  std::map<std::string, Page> pages;
  // The conditions of the conditional requests, by address.
  std::map<std::string, transfer::Validators> conditionsSent;
  // The fetcher's own bound, as the real one keeps: at most this many transfers run at
  // once, the others wait in the order they were started, and one starts in the poll
  // that frees a job; 0 runs each as soon as it is started.
  int jobs = 0;
  // The requests sent, in order: a transfer sends its request once it runs.
  std::vector<std::string> requests;
  int cancelled = 0;
  int Running() const { return static_cast<int>(running.size()); }
  // Transfers started and not ended: running, or waiting for a job.
  int Handed() const { return static_cast<int>(running.size() + waiting.size()); }
  int Waiting() const { return static_cast<int>(waiting.size()); }

  // Addresses in the order their transfers ended.
  std::vector<std::string> finished;
  // The most transfers running at once, and the most started and not ended.
  int maxRunning = 0;
  int maxHanded = 0;
  // The wait each poll was allowed, in milliseconds.
  std::vector<int> waits;
  std::function<void(const std::string& url)> onStart;
  std::function<void()> onPoll;

 private:
  struct Transfer {
    Window::FetchId id;
    std::string url;
    std::string destination;
    Page page;
  };

  static Window::FetchResult Finish(const Transfer& transfer) {
    Window::FetchResult result;
    result.id = transfer.id;
    result.ok = transfer.page.ok;
    result.reason = transfer.page.reason;
    result.validators = transfer.page.validators;
    result.notModified = transfer.page.notModified && transfer.page.ok;
    result.contentType = transfer.page.contentType;
    if (result.ok && !result.notModified) {
      if (!transfer.page.bodyLost) {
        result.body = platform::StagedFile::For(transfer.destination, "body");
        result.body.Write(transfer.page.body);
        result.body.Rest();
      }
      result.bytes = static_cast<int64_t>(transfer.page.body.size());
    }
    return result;
  }

  void Admit() {
    while (!waiting.empty() && (jobs == 0 || Running() < jobs)) {
      running.push_back(std::move(waiting.front()));
      waiting.erase(waiting.begin());
      requests.push_back(running.back().url);
      maxRunning = std::max(maxRunning, Running());
    }
  }

  std::vector<Transfer> running;
  std::vector<Transfer> waiting;
};

class IndexerTest : public ::testing::Test {
 protected:
  explicit IndexerTest(const std::string& programDir = "C:\\Prog") : tree(programDir) {
    ResetModules();
    tree.host().clock = August15();
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    std::filesystem::create_directories(tree.Host("C:\\Temp"));
  }
  ~IndexerTest() override {
    platform::InstallWarningHook(nullptr);
    platform::InstallEventsHook(nullptr);
    ResetModules();
  }

  static void ResetModules() {
    Data::ResetModuleState();
    File::ResetModuleState();
    STATUS::ResetModuleState();
    Org::ResetModuleState();
  }

  // A value of the STATUS databank.
  static std::string StatusValue(const std::string& key) { return Data::Query(STATUS::statusPath(), key); }

  // The entries of a project list of Tarnwick, in order.
  static std::vector<std::string> ListEntries(const std::string& list) {
    std::string path = Org::ProjectDatabankPath(Window::kProject, list);
    std::vector<std::string> entries;
    for (int n = 1;; ++n) {
      std::string value = Data::Query(path, "File" + std::to_string(n));
      if (value.empty()) return entries;
      entries.push_back(value);
    }
  }

  // Names of the hidden files (bodies of transfers) in a folder of the drive.
  std::vector<std::string> HiddenFilesIn(const std::string& winFolder) const {
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(tree.Host(winFolder))) {
      std::string name = entry.path().filename().string();
      if (name.front() == '.') hidden.push_back(name);
    }
    return hidden;
  }

  // Bodies staged in a folder of the drive.
  size_t StagedBodiesIn(const std::string& winFolder) const {
    return testing_support::StagedBodiesIn(tree.Host(winFolder));
  }

  TempTree tree;
  FakeWindow window;
  FakeFetcher fetcher;
};

}  // namespace testing_support
