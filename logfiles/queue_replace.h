// Taking the top entry off a queue that programs of the suite append to without any
// lock, by path, one write per entry: whatever they append while the rest of the
// queue is put in place must land in the new queue too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/files.h"

namespace File::detail {

// Writes the rest of the queue to the new file: the number of bytes of the queue it
// read, nullopt when it failed.
using RestWriter = std::function<std::optional<int64_t>(platform::File& fresh)>;

// Puts the rest that writeRest writes in place of the queue that `queue` has open and
// locked, in one rename, so the path always names a whole queue. Lines appended to the
// old file after what writeRest read are carried over to the new one: before the
// rename, and after it until nobody has the old file open any more (or the bound of a
// wait has passed). The new file stays locked until then, so our own writers append
// behind the carried lines. False when nothing was changed.
bool ReplaceQueue(platform::File& queue, const RestWriter& writeRest);

}  // namespace File::detail
