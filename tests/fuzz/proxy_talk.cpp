// SPDX-License-Identifier: MIT
// What a proxy says: it is all one in how many pieces it comes, what is the server's stays untouched, and no
// words of the proxy's bring a password to light.
#include <algorithm>
#include <string>

#include "framework/internet/net/InternetLimits.h"
#include "framework/internet/net/ProxyTalk.h"
#include "framework/platform/proxy_text.h"
#include "framework/text/AsciiText.h"
#include "tests/fuzz/Invariants.h"
#include "tests/support/MemoryNetwork.h"

namespace {

using testing_support::MemoryLink;
using testing_support::MemoryNetwork;

constexpr const char* kSettings[] = {"socks5://me:pass-word@127.0.0.1", "socks5://127.0.0.1",
                                     "http://me:pass-word@127.0.0.1", "http://127.0.0.1"};

// Has said all that it will say.
class Talker final : public testing_support::MemoryPeer {
 public:
  Talker(std::string_view words, std::size_t most) : words_(words), most_(most) {}
  void connecting(const std::shared_ptr<MemoryLink>& link, std::uint16_t) override {
    link->state = MemoryLink::State::established;
    link->toClient = words_;
    last = link;
  }
  void received(const std::shared_ptr<MemoryLink>&) override {}
  void left(const std::shared_ptr<MemoryLink>&) override {}
  std::size_t portion(std::size_t most) override { return std::min(most, most_); }

  std::shared_ptr<MemoryLink> last;

 private:
  const std::string words_;
  const std::size_t most_;
};

struct Outcome {
  bool opened = false;
  std::string text;  // of the failure
  std::string left;  // unread
  bool operator==(const Outcome&) const = default;
};

Outcome talk(const platform::Proxy& proxy, std::string_view words, std::size_t most) {
  Talker talker(words, most);
  const MemoryNetwork network(talker);
  platform::Socket socket;
  fuzz::require(socket.connect({}) == platform::IoStatus::done);
  const auto talk = internet::makeProxyTalk(proxy, "host.example", 21);
  Outcome outcome;
  try {
    outcome.opened = talk->goOn(socket);
  } catch (const internet::Failure& failure) {
    fuzz::require(failure.error == 12029 && failure.ownText && !failure.serverText.empty());
    outcome.text = failure.serverText;
  }
  outcome.left = talker.last->toClient;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const platform::Proxy proxy = platform::parseProxy(kSettings[data[0] % 4]);
  const std::string_view words = fuzz::textOf(data + 1, size - 1);
  const Outcome whole = talk(proxy, words, SIZE_MAX);
  fuzz::require(whole == talk(proxy, words, 1));
  fuzz::require(words.ends_with(whole.left));
  // What waits for more has taken all.
  if (!whole.opened && whole.text.empty()) fuzz::require(whole.left.empty());
  fuzz::require(words.size() - whole.left.size() <= internet::kMaxProxyAnswer + 2);
  fuzz::require(std::none_of(whole.text.begin(), whole.text.end(),
                             [](char c) { return c != '\t' && ascii::isControl(c); }));
  if (data[0] % 2 == 0) fuzz::require(whole.text.find("pass-word") == std::string::npos);
  return 0;
}
