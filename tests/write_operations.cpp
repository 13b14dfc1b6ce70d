#include "tests/write_operations.h"

#include <filesystem>
#include <optional>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/indexer.h"
#include "mainwindow/test_fixture.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/write_failures.h"
#include "project/org.h"
#include "status/status.h"

namespace testing_support {

namespace fs = std::filesystem;

ProofTree::ProofTree() {
  ResetModules();
  // Entry() below spells out a fixed date and time, so entries written during a proof match it
  // only while the clock stands at that moment.
  tree_.host().clock = August15();
  tree_.host().UseFakeTime();
  // FileLoc only names the temporary directory; the directory itself has to be created separately.
  tree_.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  fs::create_directories(tree_.Host("C:\\Temp"));
}

ProofTree::~ProofTree() { ResetModules(); }

// Static because the module state belongs to no tree; the scan operation also calls it halfway
// through its Prepare.
void ProofTree::ResetModules() {
  Data::ResetModuleState();
  File::ResetModuleState();
  STATUS::ResetModuleState();
  Org::ResetModuleState();
}

// Goes by the file name alone. Prefix and suffix may share their dot: DSP.TMP starts with "DSP."
// and its last 4 characters are ".TMP", so it counts.
bool ProofTree::IsSwapFile(const std::string& hostPath) {
  std::string name = fs::path(hostPath).filename().string();
  return (name.rfind("DSP.", 0) == 0 || name.rfind("DVQ.", 0) == 0) && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".TMP") == 0;
}

std::vector<std::string> ProofTree::ProtocolLeftovers() const {
  std::vector<std::string> found;
  std::error_code ec;
  // When the root cannot be opened, ec takes the error and the loop has no entries. Directories
  // are visited too, so a hidden one is also reported.
  for (const auto& entry : fs::recursive_directory_iterator(tree_.root(), ec)) {
    std::string name = entry.path().filename().string();
    bool swap = IsSwapFile(entry.path().string());
    // ".recovered" has 10 characters; the size test keeps size() - 10 from wrapping round for
    // shorter names.
    bool recovered = name.size() > 10 && name.compare(name.size() - 10, 10, ".recovered") == 0;
    if (name[0] == '.' || swap || recovered) found.push_back(entry.path().string());
  }
  return found;
}

namespace {

constexpr char kDatabank[] = "C:\\Prog\\db";
// Each databank content below starts with this line, and every expected new content keeps it.
constexpr char kMarker[] = "INTERNAL FLAG = EXISTS!\r\n";

// Set of one key of C:\Prog\db; the next writer sets the same value again.
class SetOperation : public WriteOperation {
 public:
  // newContent is given in full because the place of the changed line depends on how Set writes
  // it. oldValue is what a query answers before the write, "" for a key the file lacks.
  SetOperation(std::string name, std::string old, std::string key, std::string value, std::string newContent,
               std::string oldValue)
      : name_(std::move(name)),
        old_(std::move(old)),
        key_(std::move(key)),
        value_(std::move(value)),
        new_(std::move(newContent)),
        oldValue_(std::move(oldValue)) {}

  std::string Name() const override { return name_; }
  std::string Target() const override { return kDatabank; }
  std::string OldContent() const override { return old_; }
  std::string NewContent() const override { return new_; }
  void Prepare(ProofTree& tree) override {
    tree.tree().Write(kDatabank, old_);
    Data::InitDatabankAccess();
  }
  void Run() override { Data::Set(kDatabank, key_, value_); }
  std::string Observe() override { return Data::Query(kDatabank, key_); }
  std::string ObservedOld() const override { return oldValue_; }
  std::string ObservedNew() const override { return value_; }
  // The same write again, then a rewrite that removes a key the file lacks, so the
  // file keeps its content: a swap name that a dead writer left must not stop it.
  void RunNext(bool) override {
    // Stands for the start of another process, which knows only what is on the disk.
    Data::InitDatabankAccess();
    Run();
    Data::RemoveEntry(kDatabank, "absent");
  }

 private:
  std::string name_, old_, key_, value_, new_, oldValue_;
};

// Only the lines File1 and File2 go. "Number of entries=2" is expected to stay as it was, so the
// count is not adjusted to the removal.
class RemoveAllSerialsOperation : public WriteOperation {
 public:
  std::string Name() const override { return "RemoveAllSerials"; }
  std::string Target() const override { return kDatabank; }
  std::string OldContent() const override {
    return std::string(kMarker) + "File1=a\r\nFile2=b\r\nNumber of entries=2\r\n";
  }
  std::string NewContent() const override { return std::string(kMarker) + "Number of entries=2\r\n"; }
  void Prepare(ProofTree& tree) override {
    tree.tree().Write(kDatabank, OldContent());
    Data::InitDatabankAccess();
  }
  void Run() override { Data::RemoveAllSerials(kDatabank, "File"); }
  std::string Observe() override { return Data::Query(kDatabank, "File1"); }
  std::string ObservedOld() const override { return "a"; }
  std::string ObservedNew() const override { return ""; }
  // The second removal may find nothing left to remove and must then leave the same content.
  void RunNext(bool) override {
    Data::InitDatabankAccess();
    Run();
  }
};

// One queue entry as File writes it: a header line, then the text with a line end. Entry("a") thus
// ends in "a\r\n", which is what ReadTopEntry gives back without the header.
std::string Entry(const std::string& text) {
  return "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\n" + text + "\r\n";
}

class DeleteTopEntryOperation : public WriteOperation {
 public:
  std::string Name() const override { return "DeleteTopEntry"; }
  std::string Target() const override { return "C:\\Prog\\queue.txt"; }
  std::string OldContent() const override { return Entry("a") + Entry("b"); }
  std::string NewContent() const override { return Entry("b"); }
  void Prepare(ProofTree& tree) override {
    tree.tree().Write(Target(), OldContent());
    File::InitInterfaceFileAccess();
  }
  void Run() override { File::DeleteTopEntry(Target()); }
  std::string Observe() override { return File::ReadTopEntry(Target()); }
  std::string ObservedOld() const override { return "a\r\n"; }
  std::string ObservedNew() const override { return "b\r\n"; }
  // Takes the top entry off when it is still there, then sends a new one.
  void RunNext(bool heldNew) override {
    File::InitInterfaceFileAccess();
    // Deleting again after the deletion held would take off b as well. From a, b the result is b
    // and then b, c; from b alone it is b, c at once.
    if (!heldNew) Run();
    File::WriteEntry(Target(), "c");
  }
  std::string NextAddition() const override { return Entry("c"); }
  // A claim that a deletion could not remove keeps its random name; no later deletion
  // takes it.
  bool KnownLitter(const std::string& path) const override {
    // The pattern contains the file name from Target(), so the two must be changed together.
    return path.find("/DVQ.queue.txt.") != std::string::npos;
  }
};

// An entry sent to a queue; the caller learns whether it was written.
class WriteEntryOperation : public WriteOperation {
 public:
  std::string Name() const override { return "WriteEntry"; }
  std::string Target() const override { return "C:\\Prog\\queue.txt"; }
  std::string OldContent() const override { return Entry("a"); }
  std::string NewContent() const override { return Entry("a") + Entry("b"); }
  void Prepare(ProofTree& tree) override {
    tree.tree().Write(Target(), OldContent());
    File::InitInterfaceFileAccess();
  }
  void Run() override {
    // Observe judges by the failure record, so a failure left from an earlier write has to be
    // cleared before this one.
    platform::ClearWriteFailure();
    File::WriteEntry(Target(), "b");
  }
  std::string Observe() override { return platform::WriteFailure() ? "not written" : "written"; }
  std::string ObservedOld() const override { return "not written"; }
  std::string ObservedNew() const override { return "written"; }
  // Sends the entry again when it was not written, then one more.
  void RunNext(bool heldNew) override {
    File::InitInterfaceFileAccess();
    // Sent only if the first attempt did not hold, since a repeat would otherwise leave a, b, b, c
    // in place of a, b, c.
    if (!heldNew) Run();
    File::WriteEntry(Target(), "c");
  }
  std::string NextAddition() const override { return Entry("c"); }
};

// Serves one page, staging its body for the page file through the file layer as the
// transfer does, and dropping it when the write fails.
class PageServer : public Window::PageFetcher {
 public:
  explicit PageServer(bool serves) : serves_(serves) {}

  void Start(Window::FetchId id, const std::string&, const std::string& destination) override {
    Window::FetchResult result;
    result.id = id;
    if (!serves_) {
      result.reason = "HTTP 500";
      pending_ = std::move(result);
      return;
    }
    result.body = platform::StagedFile::For(destination, "part");
    if (result.body.ok() && result.body.Write(kPage)) {
      result.body.Rest();
      result.ok = true;
      result.bytes = static_cast<int64_t>(sizeof kPage - 1);
    } else {
      result.body.Discard();
      result.reason = "cannot write body file";
    }
    pending_ = std::move(result);
  }
  std::vector<Window::FetchResult> Poll(int) override {
    std::vector<Window::FetchResult> ended;
    if (pending_) ended.push_back(std::move(*pending_));
    pending_.reset();
    return ended;
  }
  void CancelAll() override { pending_.reset(); }

  static constexpr char kPage[] = "<html>new page</html>";

 private:
  bool serves_;
  std::optional<Window::FetchResult> pending_;
};

// Fetching a page that a scan has not stored yet. When the server sends it, the page
// was recorded by an earlier scan whose fetch failed, so its file stands empty; when
// the server fails, the page has no file yet and gets an empty one.
class ScanPageOperation : public WriteOperation {
 public:
  explicit ScanPageOperation(bool serves) : server_(serves), serves_(serves) {}

  std::string Name() const override { return serves_ ? "Scan page write" : "Scan empty page write"; }
  std::string Target() const override { return "C:\\Prog\\Web1.html"; }
  std::string OldContent() const override { return ""; }
  std::string NewContent() const override { return serves_ ? PageServer::kPage : ""; }
  void Prepare(ProofTree& tree) override {
    Window::AppendToAddressList({"http://h/p"});
    if (serves_) {
      Org::AddToProjectList(Window::kProject, "Local copies", Target());
      tree.tree().Write(Target(), "");
    }
    // The setup above went through the modules, so their state is dropped and the indexer loads
    // from the disk as in a new process.
    ProofTree::ResetModules();
    StartIndexer();
  }
  void Run() override { summary_ = indexer_->Scan(); }
  std::string Observe() override { return summary_.stored == 1 ? "stored" : "not stored"; }
  std::string ObservedOld() const override { return "not stored"; }
  // With a failing server the old and new states look alike: the content is empty in both, and an
  // empty page does not count as stored.
  std::string ObservedNew() const override { return serves_ ? "stored" : "not stored"; }
  void RunNext(bool) override {
    StartIndexer();
    Run();
  }
  // A dead scan's page body or empty page waits under its process's own name.
  bool KnownLitter(const std::string& path) const override {
    return path.find("/.Web1.html.") != std::string::npos;
  }

 private:
  void StartIndexer() {
    // A new indexer for each start, so that RunNext carries nothing over from the scan before it.
    indexer_ = std::make_unique<Window::Indexer>(window_, server_);
    indexer_->Load();
  }

  // The indexer works with window_ and server_. Members are destroyed in reverse order, so
  // indexer_ has to stay declared below both.
  FakeWindow window_;
  PageServer server_;
  bool serves_;
  std::unique_ptr<Window::Indexer> indexer_;
  Window::ScanSummary summary_;
};

}  // namespace

std::vector<std::unique_ptr<WriteOperation>> AllWriteOperations() {
  const std::string old = std::string(kMarker) + "k=100\r\nother=x\r\n";
  std::vector<std::unique_ptr<WriteOperation>> operations;
  // The new value does not fit in the 3 characters of "100", so the old line goes and the new one
  // is added at the end, after other=x.
  operations.push_back(
      std::make_unique<SetOperation>("Set standard method", old, "k", "a longer value",
                                     std::string(kMarker) + "other=x\r\nk=a longer value\r\n", "100"));
  operations.push_back(std::make_unique<SetOperation>("Set append", old, "new", "v", old + "new=v\r\n", ""));
  // "7" is filled up with two blanks to the 3 characters of "100", so no byte after the value
  // moves.
  operations.push_back(std::make_unique<SetOperation>("Set in place", old, "k", "7",
                                                      std::string(kMarker) + "k=7  \r\nother=x\r\n", "100"));
  operations.push_back(std::make_unique<RemoveAllSerialsOperation>());
  operations.push_back(std::make_unique<DeleteTopEntryOperation>());
  operations.push_back(std::make_unique<WriteEntryOperation>());
  operations.push_back(std::make_unique<ScanPageOperation>(true));
  operations.push_back(std::make_unique<ScanPageOperation>(false));
  return operations;
}

}  // namespace testing_support
