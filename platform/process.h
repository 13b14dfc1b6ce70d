// Starting another program of the suite. The Windows-form path names the program
// itself, never a command line for a shell: blanks, quotes or semicolons in it are
// part of a file name and can run nothing but the file they name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The environment variable through which a started program learns the window mode
// it was asked for (0 hidden, 1 normal, 2 minimised, 3 maximised, 4 normal and
// 6 minimised without taking the focus). Linux programs have no such start option.
inline constexpr char kWindowModeVariable[] = "ZEL_WINDOW_MODE";

// The host file that StartProgram runs for winPath: the file at that path, or, when
// none stands there and the name ends in ".EXE", the same name without it (Linux
// programs of the suite carry no extension). nullopt when there is neither.
std::optional<std::string> ProgramHostPath(std::string_view winPath);

// Starts the program at winPath without arguments and without waiting for it; the
// window mode goes to the program in kWindowModeVariable. False when nothing could
// be started.
bool StartProgram(std::string_view winPath, int windowMode);

// Host paths of the programs that the running processes run: each one's executable,
// and the program or script it was started as; nullopt when the host does not list
// its processes. Tests install a listing of their own.
using ProcessListing = std::function<std::optional<std::vector<std::string>>()>;
std::optional<std::vector<std::string>> RunningPrograms();
// An empty listing restores the host's own.
void InstallProcessListing(ProcessListing listing);

// Whether a process runs the program that StartProgram would start for winPath;
// nullopt when that cannot be known (no file stands there, or no process list).
std::optional<bool> ProgramRuns(std::string_view winPath);
// Whether a process of that id exists (of any user) and has not ended; one that has
// ended but is not reaped yet counts as gone. Leftovers named after their process are
// removed only once it is gone.
bool ProcessAlive(int64_t pid);

// The processors this process may run on; at least 1.
int ProcessorsAvailable();

// Raises this process's limit of open files to at least count, as far as its hard
// limit allows; a higher limit stays. The limit it has now.
int64_t EnsureOpenFiles(int64_t count);

}  // namespace platform
