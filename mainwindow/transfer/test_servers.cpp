#include "mainwindow/transfer/test_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace transfer_testing {

namespace {

// A socket bound to 127.0.0.1 on a free port; -1 on failure.
int BoundLoopbackSocket(int& port) {
  // The port in the address stays 0, which lets the system pick a free one; getsockname then tells
  // which it was.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string LoopbackUrl(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

HttpServer::HttpServer() {
  server_.set_keep_alive_timeout(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
}

HttpServer::~HttpServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

// Returns once the server runs: a stop before that would be lost and the server
// thread would never end.
void HttpServer::Run() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string HttpServer::Url(const std::string& path) const { return LoopbackUrl(port_, path); }

RawServer::RawServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
  listener_ = BoundLoopbackSocket(port_);
  if (listener_ >= 0 && ::listen(listener_, 16) == 0) {
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
}

RawServer::~RawServer() {
  // The flag goes up first so the loops end. Joining the acceptor next means that no thread is
  // added to connections_ while it is walked, and the listener is closed last because AcceptLoop
  // polls it.
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string RawServer::Url(const std::string& path) const { return LoopbackUrl(port_, path); }

void RawServer::AcceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // The behaviour may run on several threads at once, and the socket is closed here after it
    // returns, so a behaviour must not close it itself.
    connections_.emplace_back([this, socket] {
      behaviour_(socket, stopping_);
      ::close(socket);
    });
  }
}

std::string ReadRequestHead(int socket, const std::atomic<bool>& stopping) {
  std::string head;
  char buffer[1024];
  // The whole head is searched each time, so an end mark split over two reads is found; on stop or
  // a closed connection the part read so far is returned.
  while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return head;
    head.append(buffer, static_cast<size_t>(n));
  }
  return head;
}

bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take just part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Pause(int millis, const std::atomic<bool>& stopping) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
  while (!stopping && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stopping;
}

void ResetOnClose(int socket) {
  // A linger time of 0 makes close drop the connection with a reset instead of an orderly end.
  linger abort{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

int ClosedPort() {
  int port = -1;
  int fd = BoundLoopbackSocket(port);
  if (fd >= 0) ::close(fd);
  return port;
}

RawServer::Behaviour StreamingBody(int64_t total, bool declareLength, std::atomic<int64_t>* sent) {
  return [=](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    // Without a declared length, the closing of the connection is what ends the body.
    if (declareLength) head += "Content-Length: " + std::to_string(total) + "\r\n";
    if (!SendAll(socket, head + "Connection: close\r\n\r\n")) return;
    static const std::string block(1 << 20, 'b');
    for (int64_t left = total; left > 0 && !stopping;) {
      const auto size = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
      if (!SendAll(socket, std::string_view(block).substr(0, size))) return;
      left -= static_cast<int64_t>(size);
      // Counts bytes handed to the system, which may run ahead of what the client has read. The
      // counter must outlive the connection threads, as the behaviour holds just a pointer to it.
      if (sent) *sent += static_cast<int64_t>(size);
    }
  };
}

RawServer::Behaviour EndlessChunks() {
  return [](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    if (!SendAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    // A chunk's size is written in hexadecimal: 10000 is 65536, the number of 'c' bytes that
    // follow.
    static const std::string chunk = "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
    while (!stopping && SendAll(socket, chunk)) {
    }
  };
}

RawServer::Behaviour DrippingBody(int bytesPerStep, int millis) {
  return [=](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    if (!SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n")) return;
    const std::string step(static_cast<size_t>(bytesPerStep), 'd');
    while (Pause(millis, stopping) && SendAll(socket, step)) {
    }
  };
}

RawServer::Behaviour EndlessHeaders(int millis) {
  return [=](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    if (!SendAll(socket, "HTTP/1.1 200 OK\r\n")) return;
    // A millis of 0 sends long lines without a pause; otherwise short lines drip out, one per
    // pause.
    const std::string line = "X-Pad: " + std::string(millis > 0 ? 8 : 1000, 'h') + "\r\n";
    while (!stopping && (millis == 0 || Pause(millis, stopping)) && SendAll(socket, line)) {
    }
  };
}

RawServer::Behaviour GarbageReply() {
  return [](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    static const char kGarbage[] = "\x16\x03\x01garbage\0\r\n\r\nmore garbage";
    // The length is passed explicitly because the text holds a zero byte, at which a plain C
    // string would end.
    SendAll(socket, std::string_view(kGarbage, sizeof kGarbage - 1));
  };
}

RawServer::Behaviour FixedReply(std::string reply) {
  return [reply = std::move(reply)](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    SendAll(socket, reply);
  };
}

}  // namespace transfer_testing
