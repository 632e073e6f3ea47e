// SPDX-License-Identifier: MIT
// FTP through CONNECT of an HTTP proxy, byte by byte.
#include <string>

#include "framework/internet/net/InternetLimits.h"
#include "tests/internet/ProxyTest.h"

namespace internet_tests {
namespace {

using testing_support::MemoryLink;
using Answer = testing_support::MemoryProxy::Answer;

// "me:secret"
constexpr const char* kCredentials = "bWU6c2VjcmV0";

class HttpProxy : public ProxyTest {
 protected:
  ProxiesInUse proxies{{"http://127.0.0.1:3128"}};
};

TEST_F(HttpProxy, IsAskedToConnectToTheServerByItsName) {
  Behind far;
  const auto connection = login();
  EXPECT_EQ(far.proxy.heard, std::vector<std::string>{"CONNECT ftp.example.com:21 HTTP/1.1\r\n"
                                                      "Host: ftp.example.com:21\r\n\r\n"});
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{3128}));
  EXPECT_EQ(lookups.asked, std::vector<std::string>());
  EXPECT_TRUE(session.has("* proxy http://127.0.0.1:3128")) << session.all();
  EXPECT_TRUE(session.has("* connected by the proxy to ftp.example.com:21")) << session.all();
}

TEST_F(HttpProxy, IsGivenAnAddressOfIpv6InBrackets) {
  Behind far;
  login("[2001:db8::1]");
  EXPECT_TRUE(far.proxy.heard.at(0).starts_with("CONNECT [2001:db8::1]:21 HTTP/1.1\r\n"));
}

TEST_F(HttpProxy, GetsUserAndPassword) {
  const ProxiesInUse withLogin({"http://me:secret@127.0.0.1:3128"});
  Behind far;
  login();
  EXPECT_EQ(far.proxy.heard.at(0), std::string("CONNECT ftp.example.com:21 HTTP/1.1\r\n"
                                               "Host: ftp.example.com:21\r\n"
                                               "Proxy-Authorization: Basic ") +
                                       kCredentials + "\r\n\r\n");
  EXPECT_EQ(session.all().find(kCredentials), std::string::npos);
}

// RFC 4648, 10: what is left of a text decides over its end.
TEST_F(HttpProxy, GetsUserAndPasswordOfAnyLength) {
  for (const auto& [login_, encoded] :
       {std::pair(":f", "OmY="), std::pair(":fo", "OmZv"), std::pair("u:", "dTo="),
        std::pair("foob:ar", "Zm9vYjphcg=="), std::pair("%ff%fe:%fb", "//46+w==")}) {
    const ProxiesInUse withLogin({std::string("http://") + login_ + "@127.0.0.1"});
    Behind far;
    login();
    EXPECT_NE(far.proxy.heard.at(0).find(std::string(" Basic ") + encoded + "\r\n"), std::string::npos)
        << far.proxy.heard.at(0);
  }
}

TEST_F(HttpProxy, LeadsPassiveDataConnectionsToTheSameHost) {
  Behind far;
  far.server.answers["RETR"] = "150 Here\r\n";
  auto connection = login();
  const auto file = openToRead(*connection, "/f");
  far.server.data->toClient = "content";
  far.server.data->server = MemoryLink::End::ended;
  far.server.control->toClient += "226 Done\r\n";
  EXPECT_EQ(readToEnd(*file), "content");
  EXPECT_TRUE(far.proxy.heard.back().starts_with("CONNECT ftp.example.com:1000 HTTP/1.1\r\n"));
}

TEST_F(HttpProxy, IsHeardToItsLastByteAndNotBeyond) {
  for (const char* const answer :
       {"HTTP/1.1 200 OK\r\n\r\n", "HTTP/1.0 200\r\nA: b\r\n\r\n", "HTTP/1.1 299 Fine\n\n",
        "HTTP/1.1 200 OK\r\nA: b\n\n", "HTTP/1.1 200 OK\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n",
        "HTTP/1.1 100 Wait\r\n\r\nHTTP/1.1 102 Wait\r\nA: b\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"}) {
    for (const std::size_t atOnce : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
      Behind far;
      far.proxy.mostAtOnce = atOnce;
      far.proxy.onAnswer = [&](const std::string&, std::size_t, Answer& given) { given.bytes = answer; };
      EXPECT_EQ(thrownBy([&] { EXPECT_TRUE(works(*login())); }).text, "") << answer << atOnce;
    }
  }
}

struct Refusal {
  std::string said;
  std::string told;
};

class HttpTrouble : public HttpProxy, public testing::WithParamInterface<Refusal> {};

TEST_P(HttpTrouble, IsToldInWords) {
  const ProxiesInUse withLogin({"http://me:secret@127.0.0.1"});
  Behind far;
  far.proxy.onAnswer = [](const std::string&, std::size_t, Answer& answer) {
    answer = {GetParam().said, false, MemoryLink::End::open};
  };
  const Thrown thrown = thrownBy([&] { login(); });
  EXPECT_EQ(thrown.error, 12029u);
  EXPECT_EQ(thrown.text, "Proxy http://127.0.0.1: " + GetParam().told);
  EXPECT_EQ(far.network.openSockets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpTrouble,
    testing::Values(
        Refusal{"HTTP/1.1 403 Filtered\r\nContent-Length: 3\r\n\r\nNo.", "HTTP/1.1 403 Filtered"},
        Refusal{"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"x\"\r\n\r\n",
                "HTTP/1.1 407 Proxy Authentication Required"},
        Refusal{"HTTP/1.0 502 Bad Gateway\n\n", "HTTP/1.0 502 Bad Gateway"},
        Refusal{"HTTP/1.1 301 Elsewhere\r\n\r\n", "HTTP/1.1 301 Elsewhere"},
        Refusal{"HTTP/1.1 407 No \x1b[1m\x07\r\n\r\n", "HTTP/1.1 407 No ?[1m?"},
        Refusal{std::string("HTTP/1.1 407 Not with ") + kCredentials + " or secret\r\n\r\n",
                "HTTP/1.1 407 Not with **** or ****"},
        Refusal{"HTTP/1.1 2 0\r\n\r\n", "It does not speak HTTP"},
        Refusal{"HTTP/1.\n\n", "It does not speak HTTP"},
        Refusal{"HTTP/2 200\r\n\r\n", "It does not speak HTTP"},
        Refusal{"220 Ready\r\n", "It does not speak HTTP"},
        Refusal{"\r\nHTTP/1.1 200 OK\r\n\r\n", "It does not speak HTTP"},
        Refusal{"\5\1", "It does not speak HTTP"},
        Refusal{"HTTP/1.1 200 OK\r\n" + std::string(internet::kMaxProxyAnswer, 'x'),
                "Its answer does not end"}));

TEST_F(HttpProxy, IsNotListenedToForEver) {
  Behind far;
  std::string answer;
  while (answer.size() <= internet::kMaxProxyAnswer) answer += "HTTP/1.1 100 Wait\r\n\r\n";
  far.proxy.onAnswer = [&](const std::string&, std::size_t, Answer& given) { given = {answer}; };
  EXPECT_EQ(thrownBy([&] { login(); }).text, "Proxy http://127.0.0.1:3128: Its answer does not end");
}

}  // namespace
}  // namespace internet_tests
