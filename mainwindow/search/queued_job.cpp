/*
 * Packs a page's three texts and its content type into a single string, noting where the first
 * three end, and cuts them apart again when Job rebuilds the page. The content type needs no end
 * of its own because it runs to the end of the string.
 */
#include "mainwindow/search/queued_job.h"

namespace search {

QueuedJob::QueuedJob(const StoredPage& page, std::string_view contentType, bool placed)
    : seenStampKey_(page.seenStampKey), entry_(page.entry), placed_(placed) {
  texts_.reserve(page.address.size() + page.path.size() + page.hostPath.size() + contentType.size());
  texts_ += page.address;
  ends_[0] = static_cast<uint32_t>(texts_.size());
  texts_ += page.path;
  ends_[1] = static_cast<uint32_t>(texts_.size());
  texts_ += page.hostPath;
  ends_[2] = static_cast<uint32_t>(texts_.size());
  texts_ += contentType;
}

std::string_view QueuedJob::Field(size_t index) const {
  // With ends 3, 5 and 5, field 2 runs from 5 to 5 and comes back empty.
  const size_t begin = index == 0 ? 0 : ends_[index - 1];
  const size_t end = index < ends_.size() ? ends_[index] : texts_.size();
  return std::string_view(texts_).substr(begin, end - begin);
}

IndexJob QueuedJob::Job() const {
  StoredPage page{entry_, std::string(Field(0)), std::string(Field(1)), std::string(Field(2)), seenStampKey_};
  return {std::move(page), std::string(Field(3)), placed_};
}

}  // namespace search
