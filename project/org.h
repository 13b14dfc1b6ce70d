// Module Org: a program's own databanks, found through the machine locator and the
// project's locator "Databank.loc", its settings, and its project lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Org {

// Project locator and settings.
void SetBaseDirectory();
void RegisterProject(std::string project);
std::string ProjectLocator(std::string project);
void NewProjectDatabank(std::string project, std::string name);
std::string ProjectDatabankPath(std::string project, std::string name);
bool HasProjectDatabank(std::string project, std::string name);
void RemoveProjectDatabank(std::string project, std::string name, int16_t deleteFlag);
void PutSetting(std::string project, std::string key, std::string value);
std::string GetSetting(std::string project, std::string key);

// Project lists: serial lists named "File" in a project databank.
void AddToProjectList(std::string project, std::string list, std::string entry);
void RemoveFromProjectList(std::string project, std::string list, std::string entry);
bool IsInProjectList(std::string project, std::string list, std::string path);
void LoadProjectList(std::string project, std::string list);
void StoreProjectList(std::string project, std::string list);
void ClearProjectList();

// The list buffer shared by LoadProjectList, StoreProjectList and ClearProjectList.
constexpr int kListBufferLast = 1000;
std::array<std::string, kListBufferLast + 1>& listBuffer();
int16_t listHighest();

const std::string& baseDirectory();

// Empties all module state, as at program start (tests, and a fresh zeldb state).
void ResetModuleState();

}  // namespace Org
