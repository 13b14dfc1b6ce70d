#include "mainwindow/display_check.h"

#include <dlfcn.h>

namespace Window {

namespace {

// The X client library is loaded only here, as Qt's own X platform would load it: the
// program does not link it, so the console commands start without it.
struct XcbLibrary {
  using Connect = void* (*)(const char* display, int* screen);
  using HasError = int (*)(void* connection);
  using Disconnect = void (*)(void* connection);

  XcbLibrary() : handle(::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr) return;
    connect = reinterpret_cast<Connect>(::dlsym(handle, "xcb_connect"));
    hasError = reinterpret_cast<HasError>(::dlsym(handle, "xcb_connection_has_error"));
    disconnect = reinterpret_cast<Disconnect>(::dlsym(handle, "xcb_disconnect"));
  }
  ~XcbLibrary() {
    if (handle != nullptr) ::dlclose(handle);
  }
  XcbLibrary(const XcbLibrary&) = delete;
  XcbLibrary& operator=(const XcbLibrary&) = delete;

  bool usable() const { return connect != nullptr && hasError != nullptr && disconnect != nullptr; }

  void* handle;
  Connect connect = nullptr;
  HasError hasError = nullptr;
  Disconnect disconnect = nullptr;
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool WindowGoesToX(const std::vector<std::string>& args, const std::string& platformVar,
                   const std::string& waylandDisplay) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-platform" || args[i] == "--platform") {
      return i + 1 < args.size() && StartsWith(args[i + 1], "xcb");
    }
    if (StartsWith(args[i], "-platform=") || StartsWith(args[i], "--platform=")) {
      return StartsWith(args[i].substr(args[i].find('=') + 1), "xcb");
    }
  }
  if (!platformVar.empty()) return StartsWith(platformVar, "xcb");
  return waylandDisplay.empty();
}

std::optional<std::string> UnreachableXDisplay(const std::string& display) {
  XcbLibrary xcb;
  if (!xcb.usable()) return std::nullopt;
  void* connection = xcb.connect(display.empty() ? nullptr : display.c_str(), nullptr);
  // xcb_connect never returns null: a failed connection is an object in an error state.
  bool failed = xcb.hasError(connection) != 0;
  xcb.disconnect(connection);
  if (!failed) return std::nullopt;
  return "cannot reach the display " + (display.empty() ? std::string("(none named)") : display);
}

}  // namespace Window
