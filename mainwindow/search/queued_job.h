// A page as it waits in the index writer's queue. A fast scan can leave thousands
// waiting, so its texts share one allocation rather than one each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/search/index_batches.h"
#include "mainwindow/search/stored_page.h"

namespace search {

class QueuedJob {
 public:
  QueuedJob(const StoredPage& page, std::string_view contentType, bool placed);

  IndexJob Job() const;

 private:
  std::string_view Field(size_t index) const;

  // The address, the path, the host path and the content type, one after another.
  std::string texts_;
  std::array<uint32_t, 3> ends_{};  // where each of the first three ends in texts_
  std::optional<uint64_t> seenStampKey_;
  int32_t entry_;
  bool placed_;
};

}  // namespace search
