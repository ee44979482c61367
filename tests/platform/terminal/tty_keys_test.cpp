// Tests for waiting for keys on a terminal (a pty) and on redirected input:
// decoding, the timeout semantics of NextKey, the break key from SIGINT,
// type-ahead discarding, hang-up and inputs that fail or cannot be watched,
// and the wake-ups the display asks for.
#include "platform/terminal/tty_keys.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/terminal/pty_pair.h"

namespace keylex {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using testing::PtyPair;

// A display that asks to be woken `every` apart, counting the wake-ups.
class TickingScreen : public ScreenEvents {
 public:
  explicit TickingScreen(milliseconds every) : every_(every), next_(Clock::now() + every) {}
  std::optional<Clock::time_point> NextRedraw() const override { return next_; }
  void Redraw(Clock::time_point now) override {
    ++redraws;
    early += now < next_;
    next_ = now + every_;
  }
  void Resized() override { ++resized; }
  void Resumed() override {}
  int redraws = 0;
  int early = 0;
  int resized = 0;

 private:
  milliseconds every_;
  Clock::time_point next_;
};

std::string Describe(const std::optional<Key>& key) { return key ? DescribeKey(*key) : "none"; }

class TtyKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    session_->EnterRunModes();
  }

  // The next key, waiting at most `timeout`.
  std::string Next(milliseconds timeout = milliseconds(1000)) {
    return Describe(keys_.NextKey(timeout));
  }
  // How long NextKey(timeout) took.
  milliseconds Took(milliseconds timeout) {
    const auto start = Clock::now();
    keys_.NextKey(timeout);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }

  PtyPair pty_;
  std::shared_ptr<TtySession> session_ =
      std::make_shared<TtySession>(pty_.terminal(), pty_.terminal(), false);
  TtyKeySource keys_{session_, pty_.terminal(), KeyTable::BuiltIn(TerminalFamily::kXterm), true};
};

TEST_F(TtyKeySourceTest, BytesAreDecodedInOrder) {
  pty_.Type("\x1bOPa\x1b[1;2P\r\x1b[24;2~");
  EXPECT_EQ(Next(), "ext 59");
  EXPECT_EQ(Next(), "char 97");
  EXPECT_EQ(Next(), "ext 84");
  EXPECT_EQ(Next(), "char 13") << "no CR to LF translation in raw mode";
  EXPECT_EQ(Next(), "ext 136");
}

TEST_F(TtyKeySourceTest, ControlKeysAreCharacters) {
  pty_.Type("\x03\x1a\x11\x13\x7f");  // Ctrl+C, Ctrl+Z, Ctrl+Q, Ctrl+S, Backspace
  EXPECT_EQ(Next(), "char 3");
  EXPECT_EQ(Next(), "char 26");
  EXPECT_EQ(Next(), "char 17");
  EXPECT_EQ(Next(), "char 19");
  EXPECT_EQ(Next(), "char 8");
}

TEST_F(TtyKeySourceTest, TimeoutsAreKept) {
  EXPECT_LT(Took(milliseconds(0)), milliseconds(20)) << "zero does not wait";
  const milliseconds waited = Took(milliseconds(120));
  EXPECT_GE(waited, milliseconds(120));
  EXPECT_LT(waited, milliseconds(400));
  EXPECT_EQ(Next(milliseconds(0)), "none");
}

TEST_F(TtyKeySourceTest, ALoneEscIsEscAfterItsTimeout) {
  pty_.Type("\x1b");
  const auto start = Clock::now();
  EXPECT_EQ(Next(milliseconds(-1)), "char 27");
  EXPECT_GE(Clock::now() - start, KeyDecoder::kEscTimeout);
  pty_.Type("\x1b");
  EXPECT_EQ(Next(milliseconds(0)), "none") << "held back, not yet a key";
}

TEST_F(TtyKeySourceTest, SigintIsTheBreakKey) {
  raise(SIGINT);
  EXPECT_EQ(Next(milliseconds(-1)), "break");
  pty_.Type("x");
  raise(SIGINT);
  EXPECT_EQ(Next(), "char 120") << "a key typed before the break comes first";
  EXPECT_EQ(Next(), "break");
}

TEST_F(TtyKeySourceTest, DiscardDropsTypeAhead) {
  pty_.Type("ab");
  EXPECT_EQ(Next(), "char 97");  // "b" has been read and decoded too
  pty_.Type("cd\x1b");
  usleep(20000);  // in the terminal's input queue, not read yet
  raise(SIGINT);
  keys_.Discard();
  EXPECT_EQ(Next(milliseconds(100)), "none");
  pty_.Type("e");
  EXPECT_EQ(Next(), "char 101");
}

TEST_F(TtyKeySourceTest, HangUpEndsTheInput) {
  pty_.CloseEmulator();
  EXPECT_THROW(keys_.NextKey(milliseconds(-1)), EndOfInput);
  EXPECT_THROW(keys_.NextKey(milliseconds(0)), EndOfInput);
}

// A descriptor number that is not open: poll() reports POLLNVAL for it.
int ClosedDescriptor() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  close(fds[0]);
  close(fds[1]);
  return fds[0];
}

// A datagram socket with an error pending, which poll() reports as POLLERR:
// connected to a port of this machine that nobody listens on, after a send.
int FailedSocket() {
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A port that was free a moment ago, and is again.
  if (probe < 0) return -1;
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(probe);
  if (!bound) return -1;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  pollfd wait{fd, POLLIN, 0};
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && send(fd, "x", 1, 0) == 1 &&
      poll(&wait, 1, 1000) == 1 && (wait.revents & POLLERR) != 0) {
    return fd;
  }
  close(fd);
  return -1;
}

// An input that poll() cannot watch, or that reports an error, is at its end
// whether the read waits or not: reporting "no key" would have the caller poll
// it again, for ever.
TEST_F(TtyKeySourceTest, AnInputThatFailsIsAtItsEnd) {
  const int closed = ClosedDescriptor();
  ASSERT_GE(closed, 0);
  {
    TtyKeySource tty_keys(session_, closed, KeyTable::BuiltIn(TerminalFamily::kXterm), true);
    ByteKeySource byte_keys(closed);
    ByteKeySource byte_keys_with_wake(closed, session_->wake_fd());
    KeySource* sources[] = {&tty_keys, &byte_keys, &byte_keys_with_wake};
    for (KeySource* keys : sources) {
      EXPECT_THROW(keys->NextKey(milliseconds(0)), EndOfInput);
      EXPECT_THROW(keys->NextKey(milliseconds(-1)), EndOfInput);
    }
  }

  // The read takes the error: each source has a socket of its own.
  const int failed[] = {FailedSocket(), FailedSocket()};
  if (failed[0] < 0 || failed[1] < 0) {
    for (int fd : failed) {
      if (fd >= 0) close(fd);
    }
    GTEST_SKIP() << "no loopback socket with an error pending";
  }
  ByteKeySource failed_keys(failed[0]);
  EXPECT_THROW(failed_keys.NextKey(milliseconds(0)), EndOfInput);
  TtyKeySource failed_tty_keys(session_, failed[1], KeyTable::BuiltIn(TerminalFamily::kXterm),
                               true);
  EXPECT_THROW(failed_tty_keys.NextKey(milliseconds(0)), EndOfInput);
  for (int fd : failed) close(fd);
}

TEST_F(TtyKeySourceTest, TheDisplayIsWokenWhileWaiting) {
  TickingScreen screen(milliseconds(30));
  keys_.set_screen(&screen);
  EXPECT_EQ(Next(milliseconds(200)), "none");
  EXPECT_GE(screen.redraws, 4);
  EXPECT_LE(screen.redraws, 7) << "woken at its times, not spinning";
  EXPECT_EQ(screen.early, 0);
  raise(SIGWINCH);
  EXPECT_EQ(Next(milliseconds(10)), "none");
  EXPECT_EQ(screen.resized, 1);
  keys_.set_screen(nullptr);
}

TEST_F(TtyKeySourceTest, ANoWaitReadRightAfterALookStillGetsTheKeyTypedSince) {
  pty_.Type("a");
  EXPECT_EQ(Next(), "char 97");  // the read took all there was
  pty_.Type("b");
  // Within a millisecond of that look the key may not be seen yet, but it is
  // never lost: a later look, or any wait, reads it.
  const std::string at_once = Next(milliseconds(0));
  if (at_once == "none") {
    std::this_thread::sleep_for(milliseconds(2));
    EXPECT_EQ(Next(milliseconds(0)), "char 98");
  } else {
    EXPECT_EQ(at_once, "char 98");
  }
  pty_.Type("c");
  EXPECT_EQ(Next(milliseconds(100)), "char 99") << "a wait asks the terminal at once";
}

TEST_F(TtyKeySourceTest, AnIdleWaitLastsUntilTheNextKeyAndServesTheDisplay) {
  TickingScreen screen(milliseconds(30));
  keys_.set_screen(&screen);
  std::thread typist([this] {
    std::this_thread::sleep_for(milliseconds(200));
    pty_.Type("x");
  });
  const auto start = Clock::now();
  EXPECT_EQ(Describe(keys_.NextKeyWhileIdle(milliseconds(10))), "char 120");
  typist.join();
  EXPECT_GE(Clock::now() - start, milliseconds(200)) << "not ended by its timeout";
  EXPECT_GE(screen.redraws, 4) << "the display's redraws served meanwhile";
  keys_.set_screen(nullptr);
}

class RedirectedKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    ASSERT_EQ(pipe(pipe_), 0);
    keys_ = std::make_unique<RedirectedKeySource>(session_, pipe_[0]);
  }
  void TearDown() override {
    close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Next(milliseconds timeout = milliseconds(1000)) {
    return Describe(keys_->NextKey(timeout));
  }

  PtyPair pty_;
  std::shared_ptr<TtySession> session_ = std::make_shared<TtySession>(pty_.terminal(), -1, false);
  int pipe_[2] = {-1, -1};
  std::unique_ptr<RedirectedKeySource> keys_;
};

TEST_F(RedirectedKeySourceTest, BytesAreCharactersUntilTheEnd) {
  Send("\x1bOP");
  EXPECT_EQ(Next(), "char 27");
  EXPECT_EQ(Next(), "char 79");
  EXPECT_EQ(Next(), "char 80");
  EXPECT_EQ(Next(milliseconds(0)), "none");
  close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_THROW(keys_->NextKey(milliseconds(-1)), EndOfInput);
}

TEST_F(RedirectedKeySourceTest, SignalsStillArrive) {
  TickingScreen screen(milliseconds(30));
  keys_->set_screen(&screen);
  raise(SIGINT);
  EXPECT_EQ(Next(milliseconds(-1)), "break");
  EXPECT_EQ(Next(milliseconds(200)), "none");
  EXPECT_GE(screen.redraws, 4);
  EXPECT_EQ(screen.early, 0);
  raise(SIGWINCH);
  Send("z");
  EXPECT_EQ(Next(), "char 122");
  EXPECT_EQ(screen.resized, 1);
  keys_->set_screen(nullptr);
}

}  // namespace
}  // namespace keylex
