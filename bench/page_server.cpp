#include "bench/page_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>

#include "bench/bench_pages.h"

namespace bench_support {

namespace {

// Clients keep up to 8 transfers open, each holding a worker while it waits out the
// delay or an idle keep-alive: room for all of them and some to spare.
constexpr size_t kWorkers = 32;
// As a common web server keeps (nginx: 511). cpp-httplib's own queue of 5 overflows when
// a client opens 8 connections at once, and the dropped one costs that tool a second.
constexpr int kListenBacklog = 512;

template <typename Number>
bool ParseNumber(const std::string& digits, Number& number) {
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

PageServer::PageServer() : server_(std::make_unique<httplib::Server>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // Headers and body go out in separate writes: with Nagle's algorithm the body would
  // wait for the client's delayed acknowledgement, tens of milliseconds per page.
  server_->set_tcp_nodelay(true);
  // As a common web server allows; cpp-httplib's own default closes a connection after
  // 5 requests, and every tool would pay for new connections that a real site spares.
  server_->set_keep_alive_max_count(1000);
  server_->set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listenSocket_ = sock;
  });
  server_->Get(R"(/pages/(\d+)/(\d+)/(\d+)\.html)", [this](const httplib::Request& request,
                                                           httplib::Response& response) {
    int64_t size = 0;
    int32_t delayMillis = 0;
    int32_t index = 0;
    if (!ParseNumber(request.matches[1].str(), size) || !ParseNumber(request.matches[2].str(), delayMillis) ||
        !ParseNumber(request.matches[3].str(), index)) {
      response.status = 404;
      return;
    }
    if (delayMillis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis));
    // A type that cpp-httplib sends as it is: it would compress text for a tool that
    // accepts compression, with its slowest brotli, and the tools would not get the same
    // bytes.
    response.set_content(PageBytes(index, size), "application/octet-stream");
    ++pagesServed_;
  });
}

PageServer::~PageServer() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

bool PageServer::Start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  // A second listen() on the bound socket only sets the length of its queue.
  if (port_ <= 0 || ::listen(listenSocket_, kListenBacklog) != 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

std::string PageServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace bench_support
