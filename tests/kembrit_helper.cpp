// A stand-in for the suite's repair program "Kembrit", built for the supervision
// tests: started by a program that found the STATUS databank too big, it registers
// as running, notes the window mode it was asked for, removes the "Filler" entries
// the test planted (shrinking the databank below the resume limit) and unregisters.
#include <string>

#include "databank/data.h"
#include "platform/host.h"
#include "platform/process.h"
#include "status/status.h"

int main() {
  // The repair program must not wait for its own repair.
  STATUS::SetNoKembritCheck(true);
  STATUS::RegisterApplication("Kembrit");
  STATUS::RegisterInfo("Kembrit", "window mode",
                       platform::host().Var(platform::kWindowModeVariable).value_or("none"));
  // Long enough for the starter's polls to see it running, however loaded the machine.
  platform::host().SleepMilliseconds(1000);
  Data::RemoveEntry(STATUS::statusPath(), "Filler");
  STATUS::UnregisterApplication("Kembrit");
  return 0;
}
