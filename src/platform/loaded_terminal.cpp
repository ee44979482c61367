// Loading the terminal port with dlopen and wrapping its table of functions.
#include "platform/loaded_terminal.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>
#include <utility>

namespace keylex {
namespace {

// The open port; the last of the display and the key source to go closes it,
// which hands the terminal back. The library stays loaded.
class OpenPort {
 public:
  OpenPort(const TerminalPortApi* api, TerminalPort* port) : api_(api), port_(port) {}
  // Runs once, when the last shared_ptr to this object goes. The call goes through the library's
  // own code, which works at any point of shutdown because LoadPort never unloads a library it has
  // accepted.
  ~OpenPort() { api_->close(port_); }
  // A copy would close the same port a second time.
  OpenPort(const OpenPort&) = delete;
  OpenPort& operator=(const OpenPort&) = delete;

  const TerminalPortApi& api() const { return *api_; }
  TerminalPort* port() const { return port_; }

 private:
  const TerminalPortApi* api_;
  TerminalPort* port_;
};

// Holds a share of the port and no other state, so the port stays open as long as either this
// object or the key source exists.
class LoadedDisplay : public Display {
 public:
  explicit LoadedDisplay(std::shared_ptr<OpenPort> port) : port_(std::move(port)) {}
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    port_->api().present(port_->port(), screen, cursor);
  }
  void Bell() override { port_->api().bell(port_->port()); }

 private:
  std::shared_ptr<OpenPort> port_;
};

class LoadedKeys : public KeySource {
 public:
  explicit LoadedKeys(std::shared_ptr<OpenPort> port) : port_(std::move(port)) {}
  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override {
    Key key;
    return Taken(port_->api().next_key(port_->port(), timeout.count(), &key), key);
  }
  std::optional<Key> NextKeyWhileIdle(std::chrono::milliseconds timeout) override {
    Key key;
    return Taken(port_->api().next_key_while_idle(port_->port(), timeout.count(), &key), key);
  }
  void Discard() override { port_->api().discard(port_->port()); }

 private:
  // The end of input leaves as an exception, so an empty result means only that no key came.
  static std::optional<Key> Taken(PortKeyResult result, Key key) {
    switch (result) {
      case PortKeyResult::kKey:
        return key;
      case PortKeyResult::kEnd:
        throw EndOfInput();
      case PortKeyResult::kNone:
        break;
    }
    return std::nullopt;
  }

  std::shared_ptr<OpenPort> port_;
};

// The folder this program was started from: that of /proc/self/exe, else of
// the path it was executed by.
std::string ProgramFolder() {
  std::string path;
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminating zero and cuts a long path silently. A result that fills the
  // buffer may therefore be cut, and is passed over for the path given at exec.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    path.assign(buffer, static_cast<std::size_t>(n));
  } else if (const auto* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
    path = executed;
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/usr/bin/app" gives "/usr/bin". For "/app" the slash is at 0 and substr would give an empty
  // string, hence the special case.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Loads the first candidate that exists. Returns the port's table, or null
// with the reason in `reason`.
const TerminalPortApi* LoadPort(std::string& reason) {
  const std::string folder = ProgramFolder();
  for (const std::string& path : TerminalPortCandidates(folder)) {
    // Only a missing file moves the search on. A candidate that exists but fails a later check
    // ends it, so `reason` tells of that file and no other copy is loaded in its place.
    if (access(path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW makes an unresolved function fail here, where it can still be reported, and not in
    // the middle of a full-screen run. RTLD_LOCAL keeps the library's symbols from serving
    // libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = dlerror();
      reason = error != nullptr ? error : path;
      return nullptr;
    }
    using Entry = const TerminalPortApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, kTerminalPortSymbol));
    if (entry == nullptr) {
      reason = path + " is not the terminal port (no " + kTerminalPortSymbol + ")";
      dlclose(library);
      return nullptr;
    }
    const TerminalPortApi* api = entry();
    // The order matters: null first, then the abi number, then the size. TextScreen crosses to the
    // library by reference, so both sides must agree on its layout; a differing size shows that
    // they do not.
    if (api == nullptr || api->abi != kTerminalPortAbi || api->screen_size != sizeof(TextScreen)) {
      reason = path + " is of another build of the program";
      dlclose(library);
      return nullptr;
    }
    return api;  // kept loaded for the rest of the process
  }
  reason = "no " KEYLEX_TERMINAL_PORT_NAME " in " + folder + "/" KEYLEX_TERMINAL_PORT_FOLDER
           " nor in " + folder;
  return nullptr;
}

}  // namespace

std::vector<std::string> TerminalPortCandidates(const std::string& program_folder) {
  // For the root folder the prefix becomes empty, so that adding "/" gives one leading slash and
  // not two.
  const std::string folder = program_folder == "/" ? "" : program_folder;
  return {folder + "/" KEYLEX_TERMINAL_PORT_FOLDER "/" KEYLEX_TERMINAL_PORT_NAME,
          folder + "/" KEYLEX_TERMINAL_PORT_NAME};
}

void OpenLoadedTerminal(const TerminalPortRequest& request, Platform& platform) {
  std::string reason;
  const TerminalPortApi* api = LoadPort(reason);
  if (api == nullptr) {
    throw PlatformError("keylexicons: cannot load the terminal display: " + reason +
                        " (reinstall the keylexicons package; the command line, such as "
                        "`keylexicons --words NUMBER`, works without it)");
  }
  // Zeroed, so the message is an empty string if open fails without writing one.
  char error[512] = {};
  TerminalPort* port = api->open(request, error, sizeof error);
  if (port == nullptr) throw PlatformError(error);
  // From here the shared owner closes the port. This local share ends on return, leaving the
  // display and the key source as the two holders.
  auto open = std::make_shared<OpenPort>(api, port);
  platform.display = std::make_unique<LoadedDisplay>(open);
  platform.keys = std::make_unique<LoadedKeys>(open);
}

}  // namespace keylex
