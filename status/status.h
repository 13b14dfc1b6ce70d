// Module STATUS: the machine-wide STATUS databank in which every program of the
// suite announces itself, and through which the programs find and start each other.
//
// An application's entries are keys of the STATUS databank that begin with its name
// ("Tarnwick running", "Tarnwick path"). Reads and writes go through module Data, so
// a missing entry reads as empty and a write that cannot be made changes nothing.
// Operations marked "STATUS log" write a line to "STATUS.log" in the program directory
// while that log is on (RotateStatusLog). Every operation that needs the STATUS
// databank locates it first when that has not been done.
#pragma once

#include <cstdint>
#include <string>

namespace STATUS {

// The STATUS databank: where it lives, its size check and the wait for its repair.
// Reads the databank's path from "STATUS" in the machine locator "C:\FileLoc"; when
// it names none, takes "STATUS" in Data's temporary directory and writes that there.
// When the repair program "Kembrit" is installed and the check is not switched off, a
// databank over 30 KB brings a warning, starts the repair and waits, within
// ZEL_START_TIMEOUT and ZEL_REPAIR_TIMEOUT, until it is below 50 KB and the repair no
// longer runs; a wait given up is told on standard error. STATUS log.
void LocateStatusDatabank();
// Starts "STATUS.log" afresh (the old one kept as a backup when asked) and turns the
// STATUS log on.
void RotateStatusLog(bool keepBackup);

// Registration and information.
// Sets app's "running" to "Yes", its "last login date" and "last login time" to now
// and its "path" to the program directory + "\" + the executable's name + ".EXE", and
// reads "running" back; tries again after a pause while that does not read "Yes", and
// after the last attempt goes on unregistered, saying so on standard error and in the
// STATUS log (whether on or not). STATUS log.
void RegisterApplication(std::string app);
// Sets "app info" to value; a blank value removes it. STATUS log.
void RegisterInfo(std::string app, std::string info, std::string value);
// Sets app's "running" to "No". STATUS log.
void UnregisterApplication(std::string app);
// The value of "app info"; empty when missing. STATUS log.
std::string RetrieveInfo(std::string app, std::string info);
// The machine's "Local ID"; empty when missing. With the local ID cache on, the ID
// read before is returned without reading again. STATUS log.
std::string RetrieveLocalId();
// The machine's "Pulse", rounded to a whole number; a missing or zero pulse is set to
// 1000 and returned as that. STATUS log.
int32_t RetrievePulse();
// app's "last login time"; empty when missing. STATUS log.
std::string LastRunTime(std::string app);
// app's "last login date"; empty when missing. STATUS log.
std::string LastRunDate(std::string app);
// app's "path"; empty when missing. STATUS log.
std::string LastRunPath(std::string app);

// Supervision of other programs.
// Whether app's "running" is "Yes" (any case). STATUS log.
bool IsRunning(std::string app);
// Whether app has a "path". STATUS log.
bool IsInstalled(std::string app);
// Starts the program at app's "path" in the window mode, without waiting for it; a
// missing path or program starts nothing. STATUS log.
void RunApplication(std::string app, int32_t windowMode);
// Starts an installed app that does not run, then lets window events run while it
// waits, at most ZEL_START_TIMEOUT seconds, for the app to register as running; a wait
// given up is told on standard error and in the STATUS log (whether on or not). An app
// that is not installed is left alone. STATUS log.
void EnsureRunning(std::string app, int32_t windowMode);

// Switches another program of the suite may set; both start off.
// On: LocateStatusDatabank skips the size check and the repair.
void SetNoKembritCheck(bool on);
// On: RetrieveLocalId keeps the ID it read.
void SetLocalIdCacheOn(bool on);

// Module state readable by the other modules.
// The STATUS databank's path once located; empty before.
const std::string& statusPath();
// Whether the STATUS log is on.
bool statusLogOn();
// The local ID RetrieveLocalId last read; empty before.
const std::string& localId();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace STATUS
