/*
 * Keeps the records in a map by entry number, reads them from lines of five tab-separated fields
 * and writes them back in the same form. Load drops what was held and sets the path, so it comes
 * before any Save that has something to write. Put marks a change only when the records really
 * differ, and Save clears that mark only after the rename succeeded, so a failed Save can be tried
 * again.
 */
#include "mainwindow/page_validators.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace Window {

namespace {

// A line with n tabs gives n + 1 fields, empty ones included: "a\t\tb" gives "a", "" and "b". The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

// Takes the text only when the whole of it is a number in range: "12" passes, while "", "12x" and
// a value too large for Number give nothing.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

bool FitsInAField(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

void PageValidators::Load(const std::string& hostPath) {
  hostPath_ = hostPath;
  records_.clear();
  changed_ = false;
  std::string text;
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kRead, false);
  if (!file.ok() || !file.ReadAll(text)) return;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::vector<std::string_view> fields = Fields(rest.substr(0, end));
    // Without a line end left, end is npos and end + 1 would wrap to 0, so the loop would never
    // finish; taking the whole rest also lets an unended last line count.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::optional<int32_t> entry = fields.size() == 5 ? NumberIn<int32_t>(fields[0]) : std::nullopt;
    std::optional<int64_t> length = fields.size() == 5 ? NumberIn<int64_t>(fields[1]) : std::nullopt;
    if (!entry || !length) continue;
    // A later line for the same entry replaces an earlier one.
    records_[*entry] =
        Record{*length, std::string(fields[2]), {std::string(fields[3]), std::string(fields[4])}};
  }
}

bool PageValidators::Save() {
  if (!changed_) return true;
  if (hostPath_.empty()) return false;
  std::string text;
  for (const auto& [entry, record] : records_) {
    text += std::to_string(entry) + "\t" + std::to_string(record.length) + "\t" + record.url + "\t" +
            record.validators.etag + "\t" + record.validators.lastModified + "\n";
  }
  std::string temporary = platform::HiddenSiblingPath(hostPath_, "new");
  platform::File file = platform::File::OpenHost(temporary, platform::OpenMode::kCreateNew, false);
  bool written = file.ok() && file.Write(text);
  file.Close();
  if (written && platform::RenameHost(temporary, hostPath_)) {
    changed_ = false;
    return true;
  }
  platform::RemoveHost(temporary);
  return false;
}

transfer::Validators PageValidators::Find(int32_t entry, const std::string& url, int64_t length) const {
  auto found = records_.find(entry);
  if (found == records_.end() || found->second.url != url || found->second.length != length) return {};
  return found->second.validators;
}

void PageValidators::Put(int32_t entry, const std::string& url, const transfer::Validators& validators,
                         int64_t length) {
  bool keepable = !validators.empty() && FitsInAField(url) && FitsInAField(validators.etag) &&
                  FitsInAField(validators.lastModified);
  auto found = records_.find(entry);
  if (!keepable) {
    // Left in place, the older record could still match by address and length and be found for the
    // new page.
    if (found != records_.end()) {
      records_.erase(found);
      changed_ = true;
    }
    return;
  }
  Record record{length, url, validators};
  // An equal record leaves changed_ alone, so putting the same values again causes no write.
  if (found != records_.end() && found->second == record) return;
  records_[entry] = std::move(record);
  changed_ = true;
}

}  // namespace Window
