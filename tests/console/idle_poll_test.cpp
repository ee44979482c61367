// Which waits the console asks its port for: a poll that follows an empty
// poll with nothing drawn between them is the idle wait (NextKeyWhileIdle),
// which a port may stretch to the next key; every other wait keeps its
// timeout, so that the title's frames and a poll after drawing come on time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace keylex {
namespace {

using std::chrono::milliseconds;

class NullDisplay : public Display {
 public:
  void Present(const TextScreen&, const CursorView&) override {}
  void Bell() override {}
};

// Records each wait as "idle N" or "wait N" (its timeout in ms); a key comes
// only from `keys`, in order, one per wait.
class RecordingKeys : public KeySource {
 public:
  std::optional<Key> NextKey(milliseconds timeout) override {
    return Take("wait " + std::to_string(timeout.count()));
  }
  std::optional<Key> NextKeyWhileIdle(milliseconds timeout) override {
    return Take("idle " + std::to_string(timeout.count()));
  }
  void Discard() override {}

  std::vector<std::optional<Key>> keys;
  std::vector<std::string> waits;

 private:
  std::optional<Key> Take(std::string wait) {
    waits.push_back(std::move(wait));
    if (keys.empty()) return std::nullopt;
    std::optional<Key> key = keys.front();
    keys.erase(keys.begin());
    return key;
  }
};

TEST(ConsoleIdlePollTest, OnlyAPollOfAnUnchangedScreenAfterAnEmptyOneIsTheIdleWait) {
  Platform platform;
  platform.display = std::make_unique<NullDisplay>();
  auto owned_keys = std::make_unique<RecordingKeys>();
  RecordingKeys& keys = *owned_keys;
  platform.keys = std::move(owned_keys);
  Console console(platform);

  keys.keys = {std::nullopt, std::nullopt, std::nullopt, Key::Character('a')};
  EXPECT_EQ("", console.PollKey());   // the screen is new: no wait
  EXPECT_EQ("", console.PollKey());   // nothing drawn since: the idle wait
  console.WriteText("x");
  EXPECT_EQ("", console.PollKey());   // drawn since: no wait again
  EXPECT_EQ("a", console.PollKey());  // the idle wait, which the key ends
  EXPECT_EQ((std::vector<std::string>{"wait 0", "idle 20", "wait 0", "idle 20"}), keys.waits);

  // A wait with a deadline (the title's frames) never is the idle wait.
  keys.waits.clear();
  console.WaitForKeyUntil(console.Now() + milliseconds(50));
  ASSERT_FALSE(keys.waits.empty());
  for (const std::string& wait : keys.waits) EXPECT_EQ("wait", wait.substr(0, 4)) << wait;
}

}  // namespace
}  // namespace keylex
