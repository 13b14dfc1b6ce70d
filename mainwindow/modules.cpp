/*
 * Finds a module's file, opens it and looks up one function in it by name. NewTransferFetcher
 * builds on that to call the transfer module's maker. A failure at any step comes back as null,
 * with the reason passed up through the same error text.
 */
#include "mainwindow/modules.h"

#include <dlfcn.h>

#include <filesystem>

#include "mainwindow/transfer_module.h"
#include "platform/host.h"

namespace Window {

namespace {

void* LoadModule(const char* fileName, std::string& error) {
  std::filesystem::path folder = std::filesystem::path(platform::host().ExecutablePath()).parent_path();
  for (const std::filesystem::path& candidate :
       {folder / fileName, folder / ".." / "lib" / "tarnwick" / fileName}) {
    if (!std::filesystem::exists(candidate)) continue;
    // A file that exists but does not load ends the search, so its own reason is reported instead
    // of a later "no ... beside the program".
    if (void* module = ::dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL)) return module;
    error = ::dlerror();
    return nullptr;
  }
  error = std::string("no ") + fileName + " beside the program";
  return nullptr;
}

}  // namespace

void* ModuleEntryPoint(const char* fileName, const char* name, std::string& error) {
  // The handle is not closed here, even on success: closing it could unload the code that the
  // returned entry point refers to.
  void* module = LoadModule(fileName, error);
  if (module == nullptr) return nullptr;
  void* entry = ::dlsym(module, name);
  if (entry == nullptr) error = std::string("no entry point in ") + fileName;
  return entry;
}

std::unique_ptr<PageFetcher> NewTransferFetcher(const transfer::FetchOptions& options, std::string& error) {
  auto make = reinterpret_cast<TarnwickNewPageFetcherFunction>(
      ModuleEntryPoint(kTarnwickTransferModule, kTarnwickNewPageFetcherName, error));
  return std::unique_ptr<PageFetcher>(make ? make(options, error) : nullptr);
}

}  // namespace Window
