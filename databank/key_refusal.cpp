/*
 * Turns away a key holding "=", because a line's key ends at its first "=" and could never match
 * it.
 */
#include "databank/data.h"
#include "platform/write_failures.h"

namespace Data {

bool RefusesKey(const std::string& databank, const std::string& key) {
  if (key.find('=') == std::string::npos) return false;
  WriteIoLog("Database " + databank + " key [" + key + "] refused: a key cannot hold \"=\"");
  platform::ReportWriteFailure("the key \"" + key + "\" holds \"=\"; nothing was written to " + databank);
  return true;
}

}  // namespace Data
