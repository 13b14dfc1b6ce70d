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
// A key holding "=" would read back as a shorter key with the rest in its value, so
// writers refuse it: true, after an IO log line and a recorded write failure, when
// key holds one.
bool RefusesKey(const std::string& databank, const std::string& key);
std::string AllocateSwap(std::string databank);

// Databanks as wholes.
void CreateDatabank(std::string databank);
void DeleteDatabank(std::string databank);
std::string NextFreeFileName(std::string directory);

// Serial lists: name + 1, name + 2, ... up to the first missing or blank entry.
int32_t NextSerial(std::string databank, std::string name);
void AppendSerial(std::string databank, std::string name, std::string value);
void SimpleAddSerial(std::string databank, std::string name, std::string value, int32_t number);
std::string FindSerial(std::string databank, std::string name, std::string value);
int32_t SerialExists(std::string databank, std::string name, std::string value);
int32_t TrailingNumber(std::string text);
void RemoveSerialByValue(std::string databank, std::string name, std::string value);
void RemoveSerialByIndex(std::string databank, std::string name, int32_t number);
void RemoveAllSerials(std::string databank, std::string name);

// Line-wise access.
std::string FindEntry(std::string databank, std::string text);
int32_t NumberOfLines(std::string databank);
LineRecord QueryByLineNumber(std::string databank, int32_t lineNumber);

// Module state readable by the other modules.
const std::string& tempDir();
const std::string& runPath();
bool ioLogOn();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace Data
