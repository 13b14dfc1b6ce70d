#include "bench/varying_page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <sstream>

#include "bench/bench_pages.h"

namespace bench_support {

namespace {

// As Python's threading HTTP server and cpp-httplib keep by default.
constexpr int kListenBacklog = 5;
constexpr uint64_t kDelaySeed = 0x5eedf00dULL;
// A request head longer than this is no request of the benchmark's tools.
constexpr size_t kMostHeadBytes = 64 * 1024;

// splitmix64: one well-mixed draw for every page number.
uint64_t Mixed(uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool SendAll(int socket, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (written <= 0) return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}

// HTTP/1.1 keeps the connection unless the client closes it; HTTP/1.0 only when asked.
bool KeepsAlive(const std::string& version, const std::string& loweredHead) {
  if (loweredHead.find("\r\nconnection: close") != std::string::npos) return false;
  return version == "HTTP/1.1" || loweredHead.find("\r\nconnection: keep-alive") != std::string::npos;
}

std::string Response(const char* status, const std::string& body, bool keepAlive) {
  return std::string("HTTP/1.1 ") + status +
         "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
         (keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + body;
}

}  // namespace

int32_t DrawnDelayMillis(int32_t index, int32_t meanMillis) {
  if (meanMillis <= 0) return 0;
  const uint64_t span = 2 * static_cast<uint64_t>(meanMillis) + 1;
  return static_cast<int32_t>(Mixed(kDelaySeed + static_cast<uint64_t>(index)) % span);
}

VaryingPageServer::~VaryingPageServer() {
  stopping_ = true;
  if (listenSocket_ >= 0) ::shutdown(listenSocket_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  if (listenSocket_ >= 0) ::close(listenSocket_);
  std::lock_guard<std::mutex> lock(mutex_);
  for (Connection& connection : connections_) ::shutdown(connection.socket, SHUT_RDWR);
  for (Connection& connection : connections_) {
    connection.thread.join();
    ::close(connection.socket);
  }
}

bool VaryingPageServer::Start() {
  listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenSocket_ < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenSocket_, kListenBacklog) != 0 ||
      ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptConnections(); });
  return true;
}

std::string VaryingPageServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void VaryingPageServer::AcceptConnections() {
  while (!stopping_) {
    const int socket = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listening socket was shut down
    }
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ReapEnded();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back({socket, ended, std::thread([this, socket, ended] {
                              Serve(socket);
                              ::shutdown(socket, SHUT_RDWR);
                              *ended = true;
                            })});
  }
}

void VaryingPageServer::ReapEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (!*it->ended) {
      ++it;
      continue;
    }
    it->thread.join();
    ::close(it->socket);
    it = connections_.erase(it);
  }
}

// The conversation ends with a shutdown, which the client sees as the close; the
// socket itself stays open until ReapEnded or the destructor closes it, so its number
// is not reused while the destructor may still shut it down.
void VaryingPageServer::Serve(int socket) {
  std::string received;
  char chunk[16 * 1024];
  while (!stopping_) {
    const size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      if (received.size() > kMostHeadBytes) return;
      const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      received.append(chunk, static_cast<size_t>(got));
      continue;
    }
    const std::string head = received.substr(0, headEnd);
    received.erase(0, headEnd + 4);
    if (!Answer(socket, head)) return;
  }
}

bool VaryingPageServer::Answer(int socket, const std::string& head) {
  std::istringstream requestLine(head.substr(0, head.find("\r\n")));
  std::string method, path, version;
  requestLine >> method >> path >> version;
  const bool keepAlive = KeepsAlive(version, Lowered(head));
  std::optional<PageRequest> page = method == "GET" ? ParsePagePath(path) : std::nullopt;
  if (!page) return SendAll(socket, Response("404 Not Found", "", keepAlive)) && keepAlive;
  std::this_thread::sleep_for(std::chrono::milliseconds(DrawnDelayMillis(page->index, page->delayMillis)));
  // Counted before it goes out: the tool may end, and its run be checked, as soon as
  // it has the page.
  ++pagesServed_;
  return SendAll(socket, Response("200 OK", PageBytes(page->index, page->size), keepAlive)) && keepAlive;
}

}  // namespace bench_support
