/*
 * Builds the one state object on first use; a reset assigns over it in place, so references handed
 * out earlier stay valid.
 */
#include "project/state.h"

namespace Org {

namespace detail {

State& state() {
  static State instance;
  return instance;
}

}  // namespace detail

std::array<std::string, kListBufferLast + 1>& listBuffer() { return detail::state().listBuffer; }
int16_t listHighest() { return detail::state().listHighest; }
const std::string& baseDirectory() { return detail::state().baseDirectory; }

void ResetModuleState() { detail::state() = detail::State{}; }

}  // namespace Org
