#include "bench/nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "bench/bench_pages.h"
#include "platform/host.h"

namespace bench_support {

namespace {

// How long nginx may take to answer after its start, and to end after a stop.
constexpr int kStartMillis = 10000;
constexpr int kStopMillis = 10000;
constexpr int kPollMillis = 20;
// How long the access log may keep growing after a client ended, and how often it is read.
constexpr int kSettleMillis = 2000;
constexpr int kSettleStepMillis = 50;

// nginx lives in sbin, which is not on every user's PATH.
std::optional<std::string> FindNginx() {
  std::string folders = platform::host().Var("PATH").value_or("") + ":/usr/sbin:/sbin:/usr/local/sbin";
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/nginx";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A port that nothing on 127.0.0.1 listens on now: the kernel's pick for port 0.
int FreeLoopbackPort() {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(sock);
  return port;
}

bool Answers(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(sock);
  return connected;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Sleeps in steps until the child has ended or millis have passed; true once reaped.
bool ReapWithin(pid_t pid, int millis) {
  for (int waited = 0;; waited += kPollMillis) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno == ECHILD)) return true;
    if (waited >= millis) return false;
    platform::host().SleepMilliseconds(kPollMillis);
  }
}

// Two workers, keep-alive, sendfile and static files, as a small site runs it; every
// path it writes lies in the folder. The access log holds one status per request.
std::string Configuration(const std::string& folder, int port) {
  std::string text;
  // Started by root, nginx hands its workers to an unprivileged user, who could not
  // read the bench's private folder.
  if (::geteuid() == 0) text += "user root;\n";
  text += "worker_processes 2;\ndaemon off;\nmaster_process on;\n";
  text += "pid " + folder + "/nginx.pid;\nerror_log " + folder + "/error.log warn;\n";
  text += "events { worker_connections 1024; }\n";
  text += "http {\n";
  text += "  types { text/html html; }\n  default_type application/octet-stream;\n";
  text += "  sendfile on;\n  tcp_nopush on;\n  tcp_nodelay on;\n";
  text += "  keepalive_timeout 65;\n  keepalive_requests 100000;\n";
  text += "  log_format status_only '$status';\n";
  text += "  access_log " + folder + "/access.log status_only;\n";
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    text += std::string("  ") + kind + "_temp_path " + folder + "/temp/" + kind + ";\n";
  }
  text += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n";
  text += "    root " + folder + "/root;\n  }\n}\n";
  return text;
}

}  // namespace

NginxServer::NginxServer(std::string folder) : folder_(std::move(folder)) {}

NginxServer::~NginxServer() { Stop(); }

bool NginxServer::WritePages(int32_t count, int64_t size, std::string& problem) {
  std::error_code error;
  for (int32_t index = 1; index <= count; ++index) {
    const std::string path = Path("root") + PagePath(index, size, 0);
    if (index == 1) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error || !WriteFile(path, PageBytes(index, size))) {
      problem = "could not write " + path;
      return false;
    }
  }
  return true;
}

bool NginxServer::WriteConfiguration(std::string& problem) {
  std::error_code error;
  std::filesystem::create_directories(Path("temp"), error);
  if (error || !WriteFile(Path("nginx.conf"), Configuration(folder_, port_))) {
    problem = "could not write the configuration in " + folder_;
    return false;
  }
  return true;
}

bool NginxServer::Start(std::string& problem) {
  const std::optional<std::string> nginx = FindNginx();
  if (!nginx) {
    problem = "nginx is not installed (scripts/install-deps installs it)";
    return false;
  }
  port_ = FreeLoopbackPort();
  if (port_ == 0) {
    problem = "no free port on 127.0.0.1 for nginx";
    return false;
  }
  if (!WriteConfiguration(problem)) return false;
  const std::vector<std::string> args = {
      *nginx, "-q", "-p", folder_ + "/", "-c", Path("nginx.conf"), "-e", Path("error.log")};
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string output = Path("nginx.out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    problem = "could not start " + *nginx;
    return false;
  }
  return AwaitAnswer(problem);
}

bool NginxServer::AwaitAnswer(std::string& problem) {
  for (int waited = 0; waited < kStartMillis; waited += kPollMillis) {
    if (Answers(port_)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem = "nginx ended at its start: " + ErrorLogTail();
      return false;
    }
    platform::host().SleepMilliseconds(kPollMillis);
  }
  problem = "nginx did not answer on port " + std::to_string(port_) + " within " +
            std::to_string(kStartMillis / 1000) + " s: " + ErrorLogTail();
  return false;
}

std::string NginxServer::ErrorLogTail() const {
  std::string text;
  for (const char* name : {"error.log", "nginx.out"}) {
    std::ifstream in(Path(name));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!content.empty()) text += content.substr(content.size() > 400 ? content.size() - 400 : 0);
  }
  return text.empty() ? "no message (see " + folder_ + ")" : text;
}

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  // TERM ends nginx at once, its workers with it.
  ::kill(pid_, SIGTERM);
  if (!ReapWithin(pid_, kStopMillis)) {
    ::kill(pid_, SIGKILL);
    ReapWithin(pid_, kStopMillis);
  }
  pid_ = -1;
}

std::string NginxServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

int64_t NginxServer::LoggedPages() const {
  std::ifstream in(Path("access.log"), std::ios::binary);
  in.seekg(countedFrom_);
  int64_t pages = 0;
  for (std::string line; std::getline(in, line);) pages += line == "200" ? 1 : 0;
  return pages;
}

// A worker logs a request just after its last bytes went out, so a client may end a
// moment before its last request is logged: the count is taken once it holds still.
int64_t NginxServer::PagesServed() const {
  int64_t pages = LoggedPages();
  for (int waited = 0; waited < kSettleMillis; waited += kSettleStepMillis) {
    platform::host().SleepMilliseconds(kSettleStepMillis);
    const int64_t again = LoggedPages();
    if (again == pages) break;
    pages = again;
  }
  return pages;
}

void NginxServer::ResetCount() {
  std::error_code error;
  const auto size = std::filesystem::file_size(Path("access.log"), error);
  countedFrom_ = error ? 0 : static_cast<int64_t>(size);
}

}  // namespace bench_support
