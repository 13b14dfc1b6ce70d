// Swap files: the signal by which the suite's writers of one databank take turns on
// whole-file rewrites.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace Data::detail {

// tempDir + "\DSP." + folder + "." + stored file name + ".TMP" for a databank name;
// the second form puts it in another temporary folder.
std::string SwapPathFor(const std::string& databank);
std::string SwapPathFor(const std::string& databank, const std::string& temporaryFolder);

// A databank whose file is missing may be in the middle of another program's rewrite,
// or its content may be stranded in the swap file of a writer that died: waits for a
// swap file of this user under the databank's own name, restoring it once stale when
// it came from this very databank.
void AwaitSwapOfMissingDatabank(const std::string& databank, const std::string& path);

// A swap name held by this process: created exclusively, locked for as long as the
// claim lives, removed when it ends, so other writers see a live rewrite.
class SwapClaim {
 public:
  SwapClaim() = default;
  ~SwapClaim();
  SwapClaim(SwapClaim&&) noexcept = default;
  SwapClaim& operator=(SwapClaim&&) noexcept = default;

  // Waits for the swap name of databank to be free (recovering a stale one after the
  // grace period) and claims it; nullopt when the name could not be claimed, or stayed
  // taken for the bound of a wait (logged and recorded as a write that did not happen).
  static std::optional<SwapClaim> Claim(const std::string& databank);
  static std::optional<SwapClaim> Claim(const std::string& databank, const std::string& swapPath);

 private:
  platform::File file_;
};

}  // namespace Data::detail
