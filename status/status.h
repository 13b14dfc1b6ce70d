// Module STATUS: the machine-wide STATUS databank in which every program of the
// suite announces itself, and through which the programs find and start each other.
#pragma once

#include <cstdint>
#include <string>

namespace STATUS {

// The STATUS databank: where it lives, its size check and the wait for its repair.
void LocateStatusDatabank();
void RotateStatusLog(bool keepBackup);

// Registration and information.
void RegisterApplication(std::string app);
void RegisterInfo(std::string app, std::string info, std::string value);
void UnregisterApplication(std::string app);
std::string RetrieveInfo(std::string app, std::string info);
std::string RetrieveLocalId();
int32_t RetrievePulse();
std::string LastRunTime(std::string app);
std::string LastRunDate(std::string app);
std::string LastRunPath(std::string app);

// Supervision of other programs.
bool IsRunning(std::string app);
bool IsInstalled(std::string app);
void RunApplication(std::string app, int32_t windowMode);
void EnsureRunning(std::string app, int32_t windowMode);

// Switches another program of the suite may set; both start off.
void SetNoKembritCheck(bool on);
void SetLocalIdCacheOn(bool on);

// Module state readable by the other modules.
const std::string& statusPath();
bool statusLogOn();
const std::string& localId();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace STATUS
