// Module Org: a program's own databanks, found through the machine locator and the
// project's locator "Databank.loc", its settings, and its project lists.
//
// The machine locator "C:\FileLoc" names each project's locator under
// project + " databanks"; the project locator names each of its databanks. Missing
// entries are made on first use, so a project and its databanks never read as
// missing. Reads and writes go through module Data and log as it does; Org keeps no
// log of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Org {

// Project locator and settings.
// Takes the program directory, ending in "\", as the folder of new databanks.
void SetBaseDirectory();
// Points the machine locator's project + " databanks" at "Databank.loc" in the base
// directory (set first when unset) and creates that project locator when missing.
void RegisterProject(std::string project);
// The path of the project's locator as the machine locator names it; registers the
// project (RegisterProject) when it names none.
std::string ProjectLocator(std::string project);
// Points the project locator's entry name at name in the base directory and creates
// that databank when missing, even when the entry pointed elsewhere.
void NewProjectDatabank(std::string project, std::string name);
// The path the project locator names for name; a missing entry is made as
// NewProjectDatabank makes it, so the databank exists after the first call.
std::string ProjectDatabankPath(std::string project, std::string name);
// Whether the project locator names a databank for name; makes no entry for name
// (the project is registered when needed).
bool HasProjectDatabank(std::string project, std::string name);
// Removes name's entry from the project locator and, when deleteFlag is not 0, deletes
// the databank (Data::DeleteDatabank). A missing entry is made first, so the
// databank is created before it is deleted.
void RemoveProjectDatabank(std::string project, std::string name, int16_t deleteFlag);
// Sets key in the project's databank "Settings"; a blank value removes it.
void PutSetting(std::string project, std::string key, std::string value);
// The value of key in the project's databank "Settings"; empty when missing.
std::string GetSetting(std::string project, std::string key);

// Project lists: serial lists named "File" in a project databank.
// Appends the entry to the list's "File" serial list, as a resource address when it
// holds no ":/" ("zel://" + local ID + "/" + its databank path).
void AddToProjectList(std::string project, std::string list, std::string entry);
// As AddToProjectList for each entry in turn, the list appended to at once
// (Data::AppendSerials).
void AddEntriesToProjectList(std::string project, std::string list, const std::vector<std::string>& entries);
// Removes the entry (as AddToProjectList converts it) when the list holds it under a
// number from 1 to its length; the last entry takes its place. Otherwise changes
// nothing.
void RemoveFromProjectList(std::string project, std::string list, std::string entry);
// Whether a "File" entry of the list ends with path, letter case ignored; false for a
// missing or empty list.
bool IsInProjectList(std::string project, std::string list, std::string path);
// Reads every "File" + number entry of the list into the list buffer at its number
// (0 to kListBufferLast); elements the list has no entry for keep what they held.
// Sets listHighest to the highest number found, -1 when there is none.
void LoadProjectList(std::string project, std::string list);
// Sets "File" + i to listBuffer()[i] for i from 0 to listHighest (at most
// kListBufferLast; a blank element removes its entry) and removes the entry after
// listHighest. Entries above kListBufferLast are left as they are.
void StoreProjectList(std::string project, std::string list);
// Empties the list buffer and sets listHighest to -1. Writes nothing.
void ClearProjectList();

// The list buffer shared by LoadProjectList, StoreProjectList and ClearProjectList.
constexpr int kListBufferLast = 1000;
// The list buffer, its elements numbered as the list's entries.
std::array<std::string, kListBufferLast + 1>& listBuffer();
// The highest entry number LoadProjectList found; -1 for none.
int16_t listHighest();

// The folder of new databanks; empty before SetBaseDirectory.
const std::string& baseDirectory();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace Org
