// SPDX-License-Identifier: MIT
// Proxies of both kinds that leave, stall or are not there, calls that are stopped in the middle, and several
// proxies in a row.
#include <string>

#include "framework/platform/stop_token.h"
#include "tests/internet/ProxyTest.h"

namespace internet_tests {
namespace {

using testing_support::MemoryLink;
using Answer = testing_support::MemoryProxy::Answer;

constexpr const char* kSocks = "socks5://me:secret@127.0.0.1:1080";
constexpr const char* kHttp = "http://me:secret@127.0.0.1:3128";

class EitherProxy : public ProxyTest, public testing::WithParamInterface<const char*> {
 protected:
  // Puts an end behind the first `bytes` of all that the proxy says. True: it had more to say.
  template <class Meet>
  static bool cutBehind(std::size_t bytes, MemoryLink::End end, Meet meet) {
    Behind far;
    far.proxy.wantsLogin = true;
    std::size_t left = bytes;
    bool cut = false;
    far.proxy.onAnswer = [&](const std::string&, std::size_t, Answer& answer) {
      if (left < answer.bytes.size()) {
        answer = {answer.bytes.substr(0, left), false, end};
        cut = true;
      }
      left -= std::min(left, answer.bytes.size());
    };
    meet(far);
    EXPECT_EQ(far.network.openSockets(), 0u) << bytes;
    return cut;
  }

  ProxiesInUse proxies{{GetParam()}};
  const std::string name = platform::parseProxy(GetParam()).text;
};

TEST_P(EitherProxy, ThatLeavesAnywhereIsAFailureWithItsName) {
  for (const auto end : {MemoryLink::End::ended, MemoryLink::End::broken}) {
    for (std::size_t bytes = 0;; ++bytes) {
      Thrown thrown;
      if (!cutBehind(bytes, end, [&](Behind&) { thrown = thrownBy([&] { login(); }); })) break;
      EXPECT_EQ(thrown.error, 12029u) << bytes;
      EXPECT_EQ(thrown.text, "Proxy " + name +
                                 (end == MemoryLink::End::ended ? ": It has ended the connection"
                                                                : ": The connection to it was broken"));
    }
  }
}

TEST_P(EitherProxy, ThatStallsAnywhereIsGivenTheTimeOfAConnection) {
  for (std::size_t bytes = 0;; ++bytes) {
    Thrown thrown;
    std::chrono::nanoseconds taken{};
    const bool stalled = cutBehind(bytes, MemoryLink::End::open, [&](Behind& far) {
      const auto before = far.network.now();
      thrown = thrownBy([&] { login(); });
      taken = far.network.now() - before;
    });
    if (!stalled) break;
    EXPECT_EQ(thrown.error, 12002u) << bytes;
    EXPECT_EQ(thrown.text, "Proxy " + name + ": It does not answer in time");
    EXPECT_EQ(taken, internet::Timeouts().connect) << bytes;
  }
}

TEST_P(EitherProxy, ThatTakesNothingIsGivenTheTimeOfAConnection) {
  Behind far;
  far.proxy.firstState = MemoryLink::State::connecting;
  const auto before = far.network.now();
  EXPECT_EQ(thrownBy([&] { login(); }).error, 12002u);
  EXPECT_EQ(far.network.now() - before, internet::Timeouts().connect);
}

TEST_P(EitherProxy, IsLeftAtOnceWhenTheCallIsStopped) {
  std::uint64_t calls = 0;
  for (std::uint64_t call = 1; call == 1 || call <= calls; ++call) {
    Behind far;
    far.proxy.wantsLogin = true;
    far.network.stopAt(call == 1 ? 0 : call);
    platform::StopToken token;
    const platform::StopToken::Scope scope(&token);
    const auto before = far.network.now();
    try {
      login();
      if (call == 1) calls = far.network.calls();
    } catch (const platform::OperationStopped&) {
    }
    EXPECT_EQ(far.network.now(), before) << call;
    EXPECT_EQ(far.network.openSockets(), 0u) << call;
  }
  EXPECT_GT(calls, 10u);
}

TEST_P(EitherProxy, ThatRefusesADataConnectionFailsTheTransferInItsWords) {
  Behind far;
  far.server.answers["PASV"] = "227 Here (10,0,0,1,3,232)\r\n";
  far.server.answers["RETR"] = "150 Here\r\n";
  auto connection = login();
  far.proxy.onAnswer = [](const std::string&, std::size_t, Answer& answer) {
    if (answer.opens) answer = {answer.bytes.front() == 5 ? "\5\2" : "HTTP/1.1 403 Not there\r\n\r\n"};
  };
  const Thrown thrown = thrownBy([&] { openToRead(*connection, "/f"); });
  EXPECT_EQ(thrown.error, 12029u);
  EXPECT_EQ(thrown.text, "Proxy " + name +
                             (GetParam() == kSocks ? ": The connection is not allowed by its rules"
                                                   : ": HTTP/1.1 403 Not there"));
}

TEST_P(EitherProxy, ThatStallsADataConnectionIsGivenTheTimeOfAConnection) {
  Behind far;
  far.server.answers["EPSV"] = "500 What?\r\n";
  far.server.answers["PASV"] = "227 Here (10,0,0,1,3,232)\r\n";
  far.server.answers["RETR"] = "150 Here\r\n";
  auto connection = login();
  far.proxy.onAnswer = [](const std::string&, std::size_t, Answer& answer) { answer = {}; };
  const auto before = far.network.now();
  EXPECT_EQ(thrownBy([&] { openToRead(*connection, "/f"); }).error, 12002u);
  EXPECT_EQ(far.network.now() - before, internet::Timeouts().connect + internet::Timeouts().dataError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EitherProxy, testing::Values(kSocks, kHttp),
                         [](const auto& kind) { return kind.param == kSocks ? "Socks" : "Http"; });

class SeveralProxies : public ProxyTest {};

TEST_F(SeveralProxies, AreTriedInTheirOrder) {
  const ProxiesInUse proxies({"http://127.0.0.1:1", "socks5://127.0.0.1:2", "direct"});
  Behind far;
  far.proxy.onAnswer = [](const std::string& heard, std::size_t, Answer& answer) {
    if (heard.starts_with("CONNECT")) answer = {{}, false, MemoryLink::End::ended};
  };
  const auto connection = login();
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{1, 2}));
  EXPECT_TRUE(works(*connection));
  const std::vector<std::uint32_t> first(session.statuses.begin(), session.statuses.begin() + 9);
  EXPECT_EQ(first, (std::vector<std::uint32_t>{10, 11, 20, 50, 51, 10, 11, 20, 21}));
}

TEST_F(SeveralProxies, HaveATimeLimitEach) {
  const ProxiesInUse proxies({"http://127.0.0.1:1", "socks5://127.0.0.1:2"});
  Behind far;
  far.proxy.onAnswer = [](const std::string& heard, std::size_t, Answer& answer) {
    if (heard.starts_with("CONNECT")) answer = {};
  };
  const auto before = far.network.now();
  EXPECT_TRUE(works(*login()));
  EXPECT_EQ(far.network.now() - before, internet::Timeouts().connect);
}

TEST_F(SeveralProxies, EndWithTheFailureOfTheLastOne) {
  const ProxiesInUse proxies({"http://127.0.0.1:1", "socks5://127.0.0.1:2"});
  Behind far;
  far.proxy.onAnswer = [](const std::string& heard, std::size_t, Answer& answer) {
    answer = {{}, false, heard.starts_with("CONNECT") ? MemoryLink::End::open : MemoryLink::End::ended};
  };
  const Thrown thrown = thrownBy([&] { login(); });
  EXPECT_EQ(thrown.error, 12029u);
  EXPECT_EQ(thrown.text, "Proxy socks5://127.0.0.1:2: It has ended the connection");
}

// The settings want the rules of that proxy kept.
TEST_F(SeveralProxies, AreNoWayAroundARefusal) {
  const ProxiesInUse proxies({"http://127.0.0.1:1", "direct"});
  Behind far;
  far.proxy.onAnswer = [](const std::string&, std::size_t, Answer& answer) {
    answer = {"HTTP/1.1 403 No\r\n\r\n"};
  };
  EXPECT_EQ(thrownBy([&] { login("127.0.0.1"); }).text, "Proxy http://127.0.0.1:1: HTTP/1.1 403 No");
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{1}));
}

TEST_F(SeveralProxies, MayEndWithNone) {
  const ProxiesInUse proxies({"http://127.0.0.1:1", "direct"});
  Behind far;
  far.proxy.firstState = MemoryLink::State::refused;
  const Thrown thrown = thrownBy([&] { login("127.0.0.1"); });
  EXPECT_EQ(thrown.error, 12029u);
  EXPECT_FALSE(thrown.text.starts_with("Proxy")) << thrown.text;
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{1, 21}));
}

class ProxyChoice : public ProxyTest {};

TEST_F(ProxyChoice, IsNeverADirectConnectionInstead) {
  for (const char* const text : {"https://me:secret@127.0.0.1:1", "socks4://127.0.0.1", "proxy:x"}) {
    const ProxiesInUse proxies({text});
    Behind far;
    const Thrown thrown = thrownBy([&] { login("127.0.0.1"); });
    EXPECT_EQ(thrown.error, 12029u);
    EXPECT_EQ(thrown.text,
              "Proxy " + platform::parseProxy(text).text + ": Proxies of this kind are not supported");
    EXPECT_EQ(far.proxy.connections.size(), 0u);
  }
}

TEST_F(ProxyChoice, IsMadeByTheServerAndFallsBackToNone) {
  const ProxiesInUse proxies({});
  Behind far;
  static_cast<void>(thrownBy([&] { login("[::1]"); }));
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{21}));
  EXPECT_EQ(ProxiesInUse::asked().host, "::1");
}

}  // namespace
}  // namespace internet_tests
