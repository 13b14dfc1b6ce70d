// Module File: named logs, and interface files that pass entries between the
// programs of the suite as first-in, first-out queues.
#pragma once

#include <string>

#include "databank/data.h"

namespace File {

// Named logs.
void WriteLog(std::string logName, std::string message);
void AppendLogLine(std::string path, std::string line);
void ClearUseLog(bool keepBackup);

// Interface file access start-up and names.
void InitInterfaceFileAccess();
std::string ResolveInterfacePath(std::string name);

// The interface file queue.
void WriteEntry(std::string name, std::string text);
std::string ReadTopEntry(std::string name);
void DeleteTopEntry(std::string name);
// A free swap name in interfaceTempDir for the interface file at path; empty text
// when every candidate within the bound on attempts was taken.
std::string AllocateInterfaceSwap(std::string path);

// Source lines of interface entries: "SET SOURCE = " + the sending machine's local
// ID. They ask STATUS for the local ID, so they live in the library source_lines,
// which keeps logfiles free of a dependency on status.
std::string AddSourceLine(std::string source, std::string text);
Data::LineRecord SplitSourceLine(std::string text);
std::string StripLineEnds(std::string text);

// Module state readable by the other modules.
const std::string& interfaceTempDir();
bool useLogOn();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace File
