// The demo's web server: serves one folder of static pages on 127.0.0.1 at a free
// port, and writes that port to a file once it accepts connections. It runs until it
// is told to stop by a signal.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Written whole under a temporary name first, so a reader never sees half a number.
bool WritePortFile(const std::string& path, int port) {
  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: demo_server SITE_FOLDER PORT_FILE\n";
    return 2;
  }
  httplib::Server server;
  if (!server.set_mount_point("/", argv[1])) {
    std::cerr << "demo_server: no such folder: " << argv[1] << "\n";
    return 1;
  }
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0 || !WritePortFile(argv[2], port)) {
    std::cerr << "demo_server: could not listen on 127.0.0.1\n";
    return 1;
  }
  return server.listen_after_bind() ? 0 : 1;
}
