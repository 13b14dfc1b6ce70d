// This process's copy of a databank file, for readers that ask one file many
// questions: module Data's own queries and the project lists of module Org.
#pragma once

#include "databank/file_memo.h"
#include "platform/files.h"

namespace Data {

// The copy of the file as info shows it: the one held, or one taken now when this
// process read the file unchanged before. nullptr when there is none; the read is
// then recorded, so the next read of the unchanged file takes a copy. Taking a copy
// reads the file; nothing is written or logged.
detail::FileMemo* UnchangedCopy(const platform::FileInfo& info);

}  // namespace Data
