// Module File: named logs, and interface files that pass entries between the
// programs of the suite as first-in, first-out queues.
//
// An interface file is a sequence of entries, each a header line starting "---"
// followed by its text. No operation fails: a file that is missing or cannot be read
// reads as empty, and a write that cannot be made leaves the file as it was.
// Operations marked "use log" write a line to "DVQ_use.log" in the program directory
// while that log is on (ClearUseLog).
#pragma once

#include <string>

#include "databank/data.h"

namespace File {

// Named logs.
// Appends a time-stamped line to the log: a name without ":" lies in the program
// directory, and ".log" is added to one without ".". Creates a missing log.
void WriteLog(std::string logName, std::string message);
// Appends line + CR LF to the file at path (as ResolveInterfacePath resolves it),
// creating it when missing.
void AppendLogLine(std::string path, std::string line);
// Starts "DVQ_use.log" afresh (the old one kept as a backup when asked) and turns the
// use log on.
void ClearUseLog(bool keepBackup);

// Interface file access start-up and names.
// Reads the temporary directory from "Temporary path" in the machine locator
// "C:\FileLoc"; when it names none, takes the fallback directory and writes it there.
// Use log.
void InitInterfaceFileAccess();
// The Windows-form path of an interface file: a name without ":" lies in the program
// directory. Starts interface file access first when it has not been started.
std::string ResolveInterfacePath(std::string name);

// The interface file queue.
// Appends an entry, a time-stamped header line and text, under the file's lock in one
// write, creating a missing file. Does nothing for a blank name or text. Use log.
void WriteEntry(std::string name, std::string text);
// The lines up to the second header line, without the header lines, each ending in
// CR LF: the text of the first entry. Empty for a missing or empty file or a blank
// name. Use log when not empty.
std::string ReadTopEntry(std::string name);
// Removes the first entry, and any text before it, by putting the rest of the queue in
// place under the file's lock while a swap name (AllocateInterfaceSwap) is claimed. A
// missing or empty file, or no free swap name, leaves it as it was. Use log.
void DeleteTopEntry(std::string name);
// A free swap name in interfaceTempDir for the interface file at path; empty text
// when every candidate within the bound on attempts was taken.
std::string AllocateInterfaceSwap(std::string path);

// Module state readable by the other modules.
// The temporary directory InitInterfaceFileAccess found; empty before.
const std::string& interfaceTempDir();
// Whether the use log is on.
bool useLogOn();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace File
