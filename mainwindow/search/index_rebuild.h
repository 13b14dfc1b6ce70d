// `tarnwick index --rebuild`: the index made again from the stored pages.
#pragma once

#include <iosfwd>

namespace Window {

// Every entry of the address list whose page "Local copies" records and whose file has
// content is indexed again; the index keeps nothing else. Progress goes to progress.
// 0 when done, 1 when the index could not be written.
int RunIndexRebuild(std::ostream& progress);

}  // namespace Window
