// The write operations whose crash and failing-disk behaviour the proofs check: each
// writes one file of a fresh tree from a known old content to a known new content.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace testing_support {

// A fresh drive C: with the suite's temporary directory C:\Temp, the program in
// C:\Prog, every module reset, and fake time, so that the grace period of a stale swap
// file passes without real waiting.
class ProofTree {
 public:
  ProofTree();
  ~ProofTree();
  ProofTree(const ProofTree&) = delete;
  ProofTree& operator=(const ProofTree&) = delete;

  TempTree& tree() { return tree_; }
  // Files a write protocol leaves only while it runs: hidden temporary files, swap
  // files and recovered swap content, anywhere in the tree.
  std::vector<std::string> ProtocolLeftovers() const;
  static bool IsSwapFile(const std::string& hostPath);
  static void ResetModules();

 private:
  TempTree tree_;
};

class WriteOperation {
 public:
  virtual ~WriteOperation() = default;
  virtual std::string Name() const = 0;
  // The Windows-form path of the file the operation writes.
  virtual std::string Target() const = 0;
  virtual std::string OldContent() const = 0;
  virtual std::string NewContent() const = 0;
  // Writes the old content and whatever else the operation needs, modules started.
  virtual void Prepare(ProofTree& tree) = 0;
  // The operation itself, as its callers run it.
  virtual void Run() = 0;
  // What the caller learns afterwards in the same process (a query, a read, the scan's
  // outcome), and what it must learn when the file holds the old or the new content.
  virtual std::string Observe() = 0;
  virtual std::string ObservedOld() const = 0;
  virtual std::string ObservedNew() const = 0;
  // The next writer, as another process of ours would start it: after it the file
  // holds NewContent() + NextAddition().
  virtual void RunNext(bool heldNew) = 0;
  virtual std::string NextAddition() const { return {}; }
  // Whether a file left behind after the next writer (host path) is litter that this
  // write is known to leave when it dies or cannot remove its claim; the proofs fail
  // on any other.
  virtual bool KnownLitter(const std::string&) const { return false; }
};

// Set by the standard method, by appending and by inscribing; RemoveAllSerials;
// DeleteTopEntry; WriteEntry; the page write of a scan.
std::vector<std::unique_ptr<WriteOperation>> AllWriteOperations();

}  // namespace testing_support
