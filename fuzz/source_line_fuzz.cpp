// Source lines of interface entries from arbitrary text: a text that AddSourceLine
// made gives its source and message back, text without a source line is kept whole,
// and a split source never carries blanks at its ends or a line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "databank/data.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_lines.h"
#include "fuzz/sandbox.h"
#include "logfiles/source_lines.h"
#include "status/status.h"

namespace {

using fuzz::ReferenceTrim;
using fuzz::ReferenceUpper;

const char kLocalId[] = "10.1.2.3";

// A STATUS databank of the sandbox that names this machine, read once and then kept.
void SetUpLocalId() {
  static const bool done = [] {
    fuzz::SandboxDriveC();
    STATUS::LocateStatusDatabank();
    Data::Set(STATUS::statusPath(), "Local ID", kLocalId);
    STATUS::SetLocalIdCacheOn(true);
    FUZZ_CHECK(STATUS::RetrieveLocalId() == kLocalId);
    return true;
  }();
  (void)done;
}

// Whether text opens with a source line of the written form, whose "=" comes before
// the first line end; only such a line is split.
bool HasSourceLine(std::string_view text) {
  if (ReferenceUpper(text.substr(0, 10)) != "SET SOURCE") return false;
  size_t equals = text.find('=');
  size_t end = text.find("\r\n");
  return equals != std::string_view::npos && end != std::string_view::npos && equals < end;
}

void CheckSplit(const std::string& text) {
  Data::LineRecord record = File::SplitSourceLine(text);
  if (!HasSourceLine(text)) {
    FUZZ_CHECK(record.key == kLocalId);
    FUZZ_CHECK(record.value == text);
    return;
  }
  FUZZ_CHECK(ReferenceTrim(record.key) == record.key);
  FUZZ_CHECK(record.key.find("\r\n") == std::string::npos);
  // The message is a piece of the text behind the source line.
  size_t firstLineEnd = text.find("\r\n");
  FUZZ_CHECK(text.find(record.value, firstLineEnd + 2) != std::string::npos);
}

// What reading gives back for message after its source line: leading blanks and then
// one line end are dropped; the line end that reading adds goes again.
std::string MessageAsRead(std::string_view message) {
  std::string_view rest = message;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.substr(0, 2) == "\r\n") rest.remove_prefix(2);
  return std::string(rest);
}

void CheckRoundTrip(const std::string& source, const std::string& message) {
  std::string entry = File::AddSourceLine(source, message);
  if (ReferenceTrim(message).empty()) {
    FUZZ_CHECK(entry.empty());
    return;
  }
  // A source holding a line end cannot come back whole: the source line ends there.
  if (source.find("\r\n") != std::string::npos) return;
  std::string_view trimmedSource = ReferenceTrim(source);
  bool ownMachine = trimmedSource.empty() || trimmedSource == "0.0.0.0";
  Data::LineRecord record = File::SplitSourceLine(entry + "\r\n");
  FUZZ_CHECK(record.key == (ownMachine ? std::string(kLocalId) : std::string(trimmedSource)));
  FUZZ_CHECK(record.value == MessageAsRead(message));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpLocalId();
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckSplit(text);
  CheckSplit("SET SOURCE" + text);
  CheckSplit("set source =" + text);

  // The first byte tells how much of the rest is the source, the remainder the message.
  if (size > 0) {
    size_t sourceLength = data[0] % size;
    CheckRoundTrip(text.substr(1, sourceLength), text.substr(1 + sourceLength));
  }

  // One line end at each end goes, then blanks.
  FUZZ_CHECK(File::StripLineEnds("\r\n" + text + "\r\n") == ReferenceTrim(text));
  return 0;
}
