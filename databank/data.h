// Module Data: the databank store shared by every program of the suite.
//
// A databank is a text file of "key=value" lines ending in CR LF; keys compare
// without regard to letter case or surrounding blanks, and the first line of a key
// is the one readers see. A databank is named by a path in Windows form, relative
// names lying in the program directory. No operation fails: a databank that is
// missing or cannot be read reads as empty, and a write that cannot be made leaves
// the file as it was. Operations marked "IO log" write a line to
// "Database_IO.log" in the program directory while that log is on (ClearIoLog).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Data {

// The key and the value of one databank line.
struct LineRecord {
  std::string key;
  std::string value;
  bool operator==(const LineRecord&) const = default;
};

// Switches another program of the suite may set; both start off.
// On: no answer is taken from or kept in a cache, and every read goes to the file.
void SetNoCache(bool on);
// On: the write cache is neither filled nor consulted; reads still use the read cache.
void SetNoCacheFill(bool on);
// Whether the no-cache switch is on.
bool noCache();

// Access start-up, paths and the IO log.
// Reads the temporary directory from "Temporary path" in the machine locator
// "C:\FileLoc"; when it names none, takes the fallback directory and writes it there.
// Notes the program directory as the run path. IO log.
void InitDatabankAccess();
// The Windows-form path of a databank name: a name without ":" lies in the run path.
// Empty for a name that ends in "\" (a folder). Starts databank access first when it
// has not been started.
std::string ResolveDatabankPath(std::string name);
// Appends a time-stamped line to "Database_IO.log", whether the log is on or not.
void WriteIoLog(std::string text);
// Starts "Database_IO.log" afresh (the old one kept as a backup when asked) and turns
// the IO log on.
void ClearIoLog(bool keepBackup);
// The key of a databank line without surrounding blanks; empty when it holds no "=".
std::string KeyOfLine(std::string line);
// The value of a databank line without surrounding blanks; a line without "=" is all
// value.
std::string ValueOfLine(std::string line);

// Reading and the caches.
// The value of the key's first line, without surrounding blanks; empty for a missing
// databank, key or value. A line of the key with an empty value is removed from the
// file (RemoveEntry). IO log, "DATABANK NOT FOUND!!" for a missing databank; none for
// an empty file or a blank databank or key.
std::string Query(std::string databank, std::string key);
// Forgets every cached answer and every copy of a file this process read.
void ClearAllCaches();
// Forgets the cached answers whose databank, key or list name is text (any case), and
// every copy of a file this process read.
void DropCachedDatabank(std::string text);

// Writing.
// Makes value the key's value. A blank value removes every line of the key. A new key
// is appended as "key=value"; a value that fits in the room of the old one is written
// in its place, padded with blanks; anything else rewrites the file through a swap
// file, which also drops blank lines and lines with an empty key or value. A missing
// databank is created. Nothing is written when the value is already recorded (any
// case). Does nothing for a blank databank or key, or a key holding "=". IO log.
void Set(std::string databank, std::string key, std::string value);
// Removes every line of the key by rewriting the file; a missing key or databank
// leaves it as it was. IO log.
void RemoveEntry(std::string databank, std::string key);
// A key holding "=" would read back as a shorter key with the rest in its value, so
// writers refuse it: true, after an IO log line and a recorded write failure, when
// key holds one.
bool RefusesKey(const std::string& databank, const std::string& key);
// The Windows-form path of the databank's swap file in the temporary directory, once
// no other writer holds it; empty text when the name stays taken past the bound of the
// wait. A stale swap file that holds something goes back to the databank it came from
// when that is missing, and is moved aside otherwise. Creates no file. IO log.
std::string AllocateSwap(std::string databank);

// Databanks as wholes.
// Creates a missing databank holding its marker lines, "INTERNAL FLAG = EXISTS!" and
// "TDS = " + the time and date. An existing one gets the marker lines it lacks, its
// "TDS" from the file's modification time.
void CreateDatabank(std::string databank);
// Removes the databank's file; when its "Unreal delete" is "YES" it only sets its
// "INTERNAL FLAG" to "DELETED!". A missing databank is left alone.
void DeleteDatabank(std::string databank);
// directory + "\" + the smallest number from 1 that names no existing file. Creates
// nothing.
std::string NextFreeFileName(std::string directory);

// Serial lists: name + 1, name + 2, ... up to the first missing or blank entry.
// The first number n from 1 for which name + n has no value: the list's length + 1.
// 1 for a missing databank. Reads through Query (IO log).
int32_t NextSerial(std::string databank, std::string name);
// Sets name + NextSerial to value. IO log.
void AppendSerial(std::string databank, std::string name, std::string value);
// As AppendSerial for each value in turn, taking the same numbers; the entries that go
// to the end of the file go there in one write under one lock. With the IO log on, each
// value is appended on its own, logged as AppendSerial logs it.
void AppendSerials(std::string databank, std::string name, const std::vector<std::string>& values);
// Removes every line of name + number, then appends "name + number=value" under the
// databank's lock, creating a missing databank. IO log.
void SimpleAddSerial(std::string databank, std::string name, std::string value, int32_t number);
// The key of the last line whose value is value (any case) and whose key contains
// name (any case); empty when none does or the databank is missing. IO log.
std::string FindSerial(std::string databank, std::string name, std::string value);
// The number that follows name in FindSerial's key; 0 when there is none. IO log.
int32_t SerialExists(std::string databank, std::string name, std::string value);
// The number that follows the leading characters from "A" (65) up, rounded to a whole
// number; 0 when none follows or it does not fit in 32 bits.
int32_t TrailingNumber(std::string text);
// Removes the list entry that holds value (any case): the last entry takes its place,
// so the list keeps no hole. A value the list does not hold leaves it as it was.
void RemoveSerialByValue(std::string databank, std::string name, std::string value);
// Removes entry name + number: the last entry takes its place. A number outside 1 to
// the list's length leaves it as it was.
void RemoveSerialByIndex(std::string databank, std::string name, int32_t number);
// Removes every line whose key contains name (any case) by rewriting the file. IO log,
// also for a missing databank ("DATABANK NOT FOUND!!").
void RemoveAllSerials(std::string databank, std::string name);

// Line-wise access.
// The key of the last line whose value contains text (any case); empty when none does
// or the databank is missing. IO log.
std::string FindEntry(std::string databank, std::string text);
// The number of lines of the file, an empty last line not counted; 0 for a missing or
// empty databank. IO log, except for a missing or empty one.
int32_t NumberOfLines(std::string databank);
// Key and value of line lineNumber (from 1), without surrounding blanks; both empty
// when that line holds no "=", lies past the end, or the databank is missing or empty.
// IO log, except for a missing or empty databank.
LineRecord QueryByLineNumber(std::string databank, int32_t lineNumber);

// Module state readable by the other modules.
// The temporary directory InitDatabankAccess found; empty before.
const std::string& tempDir();
// The program directory InitDatabankAccess found; empty before.
const std::string& runPath();
// Whether the IO log is on.
bool ioLogOn();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace Data
