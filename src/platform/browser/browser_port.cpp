// The page side of the browser port. Present hands the page the screen as
// Unicode characters and attribute bytes; NextKey takes the page's queued
// keyboard events one at a time and decodes them here (dom_keys.h), sleeping
// on the page's promise while none is queued.
#include "platform/browser/browser_port.h"

#include <emscripten.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/browser/dom_keys.h"
#include "tables/cp437.h"

// The page's half, in Module.keylexPage (web/page.js). Their contracts:
// present(glyphs, attrs, visible, row, column, halfBlock) shows 2,000 cells
// (row-major UTF-16 code units and attribute bytes, views that are valid only
// during the call); queuedKeys() counts the keydowns waiting; takeKey() takes
// the first as "mods\tcode\tkey" (mods: any of s, c, a, m); discardKeys()
// drops them all; waitForKey(ms) resolves when a key is queued or `ms` has
// passed (only by a key when ms < 0); runEnded(status, message) resolves when
// a new run is asked for.
// clang-format off
EM_JS(void, keylex_page_present, (const std::uint16_t* glyphs, const std::uint8_t* attrs,
                                  int visible, int row, int column, int half_block), {
  Module.keylexPage.present(HEAPU16.subarray(glyphs >> 1, (glyphs >> 1) + 2000),
                            HEAPU8.subarray(attrs, attrs + 2000), visible, row, column,
                            half_block);
});
EM_JS(void, keylex_page_bell, (), { Module.keylexPage.bell(); });
EM_JS(int, keylex_page_queued_keys, (), { return Module.keylexPage.queuedKeys(); });
EM_JS(int, keylex_page_take_key, (char* buffer, int size), {
  return stringToUTF8(Module.keylexPage.takeKey(), buffer, size);
});
EM_JS(void, keylex_page_discard_keys, (), { Module.keylexPage.discardKeys(); });
EM_ASYNC_JS(void, keylex_page_wait_for_key, (double ms), {
  await Module.keylexPage.waitForKey(ms);
});
EM_ASYNC_JS(void, keylex_page_run_ended, (int status, const char* message), {
  await Module.keylexPage.runEnded(status, UTF8ToString(message));
});
// clang-format on

// The C++ library's sleeps (the console's pause before its closing key) end in
// nanosleep, which this C library spins on without threads: here it sleeps
// through Asyncify instead, giving the processor back to the page.
extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
  if (request == nullptr || request->tv_nsec < 0 || request->tv_nsec > 999999999L ||
      request->tv_sec < 0) {
    errno = EINVAL;
    return -1;
  }
  emscripten_sleep(static_cast<unsigned>(request->tv_sec * 1000 + request->tv_nsec / 1000000));
  if (remaining != nullptr) *remaining = {};
  return 0;
}

namespace keylex {
namespace {

class BrowserDisplay : public Display {
 public:
  // Sends the cells only when the screen or the cursor changed since the last
  // call: the screens that poll for keys present before every poll.
  void Present(const TextScreen& screen, const CursorView& cursor) override {
    if (shown_once_ && screen.revision() == revision_ && cursor == cursor_) return;
    shown_once_ = true;
    revision_ = screen.revision();
    cursor_ = cursor;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        const std::size_t i = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
        glyphs_[i] = static_cast<std::uint16_t>(Cp437ToUnicode(cell.ch));
        attrs_[i] = cell.attr;
      }
    }
    keylex_page_present(glyphs_.data(), attrs_.data(), cursor.visible ? 1 : 0, cursor.row,
                        cursor.column, cursor.shape == CursorShape::kHalfBlock ? 1 : 0);
  }

  void Bell() override { keylex_page_bell(); }

 private:
  bool shown_once_ = false;
  std::uint64_t revision_ = 0;
  CursorView cursor_;
  // Every code page 437 glyph is in the Basic Multilingual Plane.
  std::array<std::uint16_t, kRows * kColumns> glyphs_{};
  std::array<std::uint8_t, kRows * kColumns> attrs_{};
};

class BrowserKeys : public KeySource {
 public:
  std::optional<Key> NextKey(std::chrono::milliseconds timeout) override {
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline = steady_clock::now() + timeout;
    for (;;) {
      while (keylex_page_queued_keys() > 0) {
        if (std::optional<Key> key = TakeKey()) return key;
      }
      if (timeout.count() == 0) return std::nullopt;
      double wait_ms = -1;
      if (timeout.count() > 0) {
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return std::nullopt;
        wait_ms = std::chrono::duration<double, std::milli>(left).count();
      }
      keylex_page_wait_for_key(wait_ms);
    }
  }

  // A caller that spins on empty polls changes nothing between them: the page
  // sleeps until a key comes instead of waking the program 50 times a second.
  std::optional<Key> NextKeyWhileIdle(std::chrono::milliseconds) override {
    return NextKey(std::chrono::milliseconds(-1));
  }

  void Discard() override { keylex_page_discard_keys(); }

 private:
  // The first queued event as a key; std::nullopt for one that is no key
  // press (a modifier alone).
  static std::optional<Key> TakeKey() {
    std::array<char, 128> buffer{};
    const int length = keylex_page_take_key(buffer.data(), static_cast<int>(buffer.size()));
    const std::string_view event(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
    const std::size_t first_tab = event.find('\t');
    const std::size_t second_tab =
        first_tab == std::string_view::npos ? first_tab : event.find('\t', first_tab + 1);
    if (second_tab == std::string_view::npos) return Key::NoCode();
    const std::string_view mods = event.substr(0, first_tab);
    DomModifiers held;
    held.shift = mods.find('s') != std::string_view::npos;
    held.ctrl = mods.find('c') != std::string_view::npos;
    held.alt = mods.find('a') != std::string_view::npos;
    held.meta = mods.find('m') != std::string_view::npos;
    return KeyFromDom(event.substr(second_tab + 1),
                      event.substr(first_tab + 1, second_tab - first_tab - 1), held);
  }
};

}  // namespace

Platform OpenBrowserPlatform() {
  Platform platform;
  platform.display = std::make_unique<BrowserDisplay>();
  platform.keys = std::make_unique<BrowserKeys>();
  return platform;
}

void AwaitRestart(int status, std::string_view message) {
  const std::string text(message);
  keylex_page_run_ended(status, text.c_str());
}

}  // namespace keylex
