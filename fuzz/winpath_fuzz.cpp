// Windows-form paths from arbitrary text: a normalised path never climbs above its
// drive's root ("C:\..\..\x" is "C:\x"), normalising it again changes nothing, and
// its host path stays inside the host folder of its drive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/sandbox.h"
#include "platform/drives.h"
#include "platform/resolve.h"
#include "platform/winpath.h"

namespace {

using platform::ParseWindowsPath;
using platform::WinPath;

bool IsForbidden(char c) {
  return static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

void CheckNormalised(const WinPath& path) {
  FUZZ_CHECK(path.drive >= 'A' && path.drive <= 'Z');
  for (const std::string& part : path.parts) {
    FUZZ_CHECK(!part.empty() && part != "." && part != "..");
    for (char c : part) FUZZ_CHECK(c != '\\' && c != '/' && !IsForbidden(c));
  }
}

// Host path of a path on drive C: (the sandbox): the drive's folder, or below it with
// no component that could climb.
void CheckInsideDriveC(const std::string& hostPath) {
  const std::string& root = fuzz::SandboxDriveC();
  FUZZ_CHECK(hostPath.compare(0, root.size(), root) == 0);
  std::string_view below = std::string_view(hostPath).substr(root.size());
  FUZZ_CHECK(below.empty() || below.front() == '/');
  size_t start = 1;
  while (start <= below.size()) {
    size_t end = std::min(below.find('/', start), below.size());
    std::string_view component = below.substr(start, end - start);
    FUZZ_CHECK(component != "." && component != "..");
    start = end + 1;
  }
}

const WinPath& CurrentDirectory(uint8_t selector) {
  static const WinPath kDirectories[] = {
      {'C', {}},
      {'C', {"Prog", "sub"}},
      {'D', {"a"}},
  };
  return kDirectories[selector % 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SandboxDriveC();
  if (size == 0) return 0;
  const WinPath& current = CurrentDirectory(data[0]);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::optional<WinPath> path = ParseWindowsPath(text, current);
  if (path) {
    CheckNormalised(*path);
    // Idempotent, and the normal form is absolute: another current folder reads it alike.
    FUZZ_CHECK(ParseWindowsPath(path->Text(), current) == path);
    FUZZ_CHECK(ParseWindowsPath(path->Text(), CurrentDirectory(data[0] + 1)) == path);
    if (path->drive == 'C') {
      std::optional<std::string> literal = platform::LiteralHostPath(*path);
      FUZZ_CHECK(literal.has_value());
      CheckInsideDriveC(*literal);
    }
  }

  // Climbing at the root stays at the root, whatever follows.
  FUZZ_CHECK(ParseWindowsPath("C:\\..\\..\\" + text, current) == ParseWindowsPath("C:\\" + text, current));
  FUZZ_CHECK(ParseWindowsPath("C:/../" + text, current) == ParseWindowsPath("C:\\" + text, current));

  // The resolver that looks at the disk keeps to the drive's folder too.
  std::optional<WinPath> onC = ParseWindowsPath("C:\\" + text, current);
  if (onC) {
    std::optional<std::string> host = platform::HostPath(onC->Text());
    FUZZ_CHECK(host.has_value());
    CheckInsideDriveC(*host);
  }
  return 0;
}
