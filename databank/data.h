// Module Data: the databank store shared by every program of the suite.
#pragma once

#include <cstdint>
#include <string>

namespace Data {

// The key and the value of one databank line.
struct LineRecord {
  std::string key;
  std::string value;
  bool operator==(const LineRecord&) const = default;
};

// Switches another program of the suite may set; both start off.
void SetNoCache(bool on);
void SetNoCacheFill(bool on);

// Access start-up, paths and the IO log.
void InitDatabankAccess();
std::string ResolveDatabankPath(std::string name);
void WriteIoLog(std::string text);
void ClearIoLog(bool keepBackup);
std::string KeyOfLine(std::string line);
std::string ValueOfLine(std::string line);

// Reading and the caches.
std::string Query(std::string databank, std::string key);
void ClearAllCaches();
void DropCachedDatabank(std::string text);

// Writing.
void Set(std::string databank, std::string key, std::string value);
void RemoveEntry(std::string databank, std::string key);
std::string AllocateSwap(std::string databank);

// Module state readable by the other modules.
const std::string& tempDir();
const std::string& runPath();
bool ioLogOn();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace Data
