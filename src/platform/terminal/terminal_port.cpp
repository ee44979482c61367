// The terminal port's table: the session, the curses display and the key
// source of a run on a terminal, opened and used through plain functions
// that never throw (terminal_port.h).
#include "platform/terminal/terminal_port.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/keys/terminfo_keys.h"
#include "platform/terminal/curses_display.h"
#include "platform/terminal/tty_keys.h"
#include "platform/terminal/tty_session.h"

namespace keylex {

// Declared in terminal_port.h; the objects of one open terminal. The key
// source is destroyed first (it serves the display's events), then the
// display, which hands the terminal back, then the session.
struct TerminalPort {
  std::shared_ptr<TtySession> session;
  std::unique_ptr<CursesDisplay> display;
  std::unique_ptr<KeySource> keys;

  ~TerminalPort() {
    keys.reset();
    display.reset();
  }
};

namespace {

// The key table for the terminal: the built-in sequences of its family and
// the terminfo strings they lack.
KeyTable KeyTableFor(const std::string& term, const CursesDisplay& display) {
  KeyTable table = KeyTable::BuiltIn(FamilyFromTerm(term));
  const auto lookup = [&display](const char* capname) { return display.TerminfoString(capname); };
  for (auto& [bytes, key] : TerminfoKeyStrings(table, lookup)) table.Add(bytes, key);
  return table;
}

void CopyMessage(const char* message, char* error, std::size_t error_size) {
  if (error_size == 0) return;
  std::strncpy(error, message, error_size - 1);
  error[error_size - 1] = '\0';
}

TerminalPort* Open(const TerminalPortRequest& request, char* error,
                   std::size_t error_size) noexcept {
  std::unique_ptr<TerminalPort> port;
  try {
    port = std::make_unique<TerminalPort>();
    const std::string term = request.term != nullptr ? request.term : "";
    // The session installs the signal handlers before curses starts.
    port->session = std::make_shared<TtySession>(
        request.display_fd, request.keys_from_terminal ? request.key_fd : -1,
        request.owns_display_fd);
    port->display = std::make_unique<CursesDisplay>(port->session, term);
    if (request.keys_from_terminal) {
      auto keys = std::make_unique<TtyKeySource>(port->session, request.key_fd,
                                                 KeyTableFor(term, *port->display), request.utf8);
      keys->set_screen(port->display.get());
      port->keys = std::move(keys);
    } else {
      auto keys = std::make_unique<RedirectedKeySource>(port->session, request.key_fd);
      keys->set_screen(port->display.get());
      port->keys = std::move(keys);
    }
    return port.release();
  } catch (const std::exception& failure) {
    CopyMessage(failure.what(), error, error_size);
  } catch (...) {
    CopyMessage("keylexicons: the terminal could not be opened", error, error_size);
  }
  // A session once made closes the descriptor it owns as it goes.
  const bool closed_by_session = port != nullptr && port->session != nullptr;
  port.reset();
  if (request.owns_display_fd && !closed_by_session) close(request.display_fd);
  return nullptr;
}

void Close(TerminalPort* port) noexcept { delete port; }

void Present(TerminalPort* port, const TextScreen& screen, const CursorView& cursor) noexcept {
  port->display->Present(screen, cursor);
}

void Bell(TerminalPort* port) noexcept { port->display->Bell(); }

// A key from `next`, called on the port's key source, as a table result.
template <typename Next>
PortKeyResult KeyResult(Next next, Key* key) noexcept {
  try {
    if (std::optional<Key> got = next()) {
      *key = *got;
      return PortKeyResult::kKey;
    }
    return PortKeyResult::kNone;
  } catch (const EndOfInput&) {
    return PortKeyResult::kEnd;
  }
}

PortKeyResult NextKey(TerminalPort* port, std::int64_t timeout_ms, Key* key) noexcept {
  return KeyResult([&] { return port->keys->NextKey(std::chrono::milliseconds(timeout_ms)); },
                   key);
}

PortKeyResult NextKeyWhileIdle(TerminalPort* port, std::int64_t timeout_ms, Key* key) noexcept {
  return KeyResult(
      [&] { return port->keys->NextKeyWhileIdle(std::chrono::milliseconds(timeout_ms)); }, key);
}

void Discard(TerminalPort* port) noexcept { port->keys->Discard(); }

constexpr TerminalPortApi kApi = {kTerminalPortAbi, sizeof(TextScreen), Open,    Close, Present,
                                  Bell,             NextKey,            NextKeyWhileIdle, Discard};

}  // namespace
}  // namespace keylex

extern "C" __attribute__((visibility("default"))) const keylex::TerminalPortApi*
keylex_terminal_port() {
  return &keylex::kApi;
}
