// A pseudo-terminal for the tests of the real terminal platform: the program's
// side (the terminal device) and the emulator's side, which types bytes and
// reads what was written to the terminal.
#ifndef KEYLEX_TESTS_PLATFORM_PTY_PAIR_H_
#define KEYLEX_TESTS_PLATFORM_PTY_PAIR_H_

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace keylex::testing {

class PtyPair {
 public:
  explicit PtyPair(int columns = 80, int rows = 25) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    Resize(columns, rows);
  }
  ~PtyPair() {
    if (terminal_ >= 0) close(terminal_);
    CloseEmulator();
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && terminal_ >= 0; }
  // The terminal device, as the program sees it.
  int terminal() const { return terminal_; }

  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Bytes typed on the keyboard.
  void Type(std::string_view bytes) {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }

  // Everything written to the terminal until nothing more comes for `quiet`.
  std::string Output(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) {
    std::string out;
    char buffer[65536];
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, static_cast<int>(quiet.count())) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  // The emulator goes away: the terminal is hung up.
  void CloseEmulator() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  std::string Modes() const {
    termios t{};
    tcgetattr(terminal_, &t);
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

}  // namespace keylex::testing

#endif  // KEYLEX_TESTS_PLATFORM_PTY_PAIR_H_
