/*
 * Serves file memos from the shared module state, refreshing one only on a repeat read.
 */
#include "databank/unchanged_copy.h"

#include "databank/state.h"

namespace Data {

detail::FileMemo* UnchangedCopy(const platform::FileInfo& info) {
  detail::FileMemos& copies = detail::state().memos;
  detail::FileMemo* copy = copies.Current(info);
  // A current copy short-circuits both ReadBefore and Refresh.
  if (copy == nullptr && copies.ReadBefore(info)) copy = copies.Refresh(info);
  return copy;
}

}  // namespace Data
