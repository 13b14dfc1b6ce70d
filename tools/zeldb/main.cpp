/*
 * Hands the arguments after the program name to RunCommandLine and turns a standard exception into
 * exit status 1.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/zeldb/cli.h"
#include "tools/zeldb/operation_table.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zeldb::RunCommandLine(zeldb::SuiteTable(), args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Puts results already printed ahead of the error message.
    std::cout.flush();
    std::cerr << "zeldb: internal error: " << e.what() << "\n";
    return 1;
  }
}
