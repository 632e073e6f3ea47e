// SPDX-License-Identifier: MIT
// FTP through a SOCKS proxy, byte by byte.
#include <string>

#include "tests/internet/ProxyTest.h"

namespace internet_tests {
namespace {

using std::string_literals::operator""s;
using testing_support::MemoryLink;
using Answer = testing_support::MemoryProxy::Answer;

class SocksProxy : public ProxyTest {
 protected:
  ProxiesInUse proxies{{"socks5://127.0.0.1:1080"}};
};

TEST_F(SocksProxy, IsAskedForTheServerByItsName) {
  Behind far;
  const auto connection = login();
  EXPECT_EQ(far.proxy.heard, (std::vector{"\5\1\0"s, "\5\1\0\3\017ftp.example.com\0\25"s}));
  EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{1080}));
  EXPECT_EQ(lookups.asked, std::vector<std::string>()) << "names are the proxy's to resolve";
  EXPECT_EQ(ProxiesInUse::asked().scheme, "ftp");
  EXPECT_EQ(ProxiesInUse::asked().host, kHost);
  EXPECT_EQ(ProxiesInUse::asked().port, 21);
}

TEST_F(SocksProxy, IsAskedForAnAddressAsSuch) {
  Behind far;
  login("192.0.2.7");
  login("[2001:db8::1]");
  ASSERT_EQ(far.proxy.heard.size(), 4u);
  EXPECT_EQ(far.proxy.heard[1], "\5\1\0\1\300\0\2\7\0\25"s);
  EXPECT_EQ(far.proxy.heard[3], "\5\1\0\4\40\1\15\270\0\0\0\0\0\0\0\0\0\0\0\1\0\25"s);
}

TEST_F(SocksProxy, GetsUserAndPasswordWhenItWantsThem) {
  const ProxiesInUse withLogin({"socks5h://me:se%20cret@127.0.0.1"});
  Behind far;
  far.proxy.wantsLogin = true;
  login();
  ASSERT_EQ(far.proxy.heard.size(), 3u);
  EXPECT_EQ(far.proxy.heard[0], "\5\2\0\2"s);
  EXPECT_EQ(far.proxy.heard[1], "\1\2me\7se cret"s);
}

TEST_F(SocksProxy, GetsNoPasswordThatItDoesNotWant) {
  const ProxiesInUse withLogin({"socks5h://me:secret@127.0.0.1"});
  Behind far;
  login();
  ASSERT_EQ(far.proxy.heard.size(), 2u);
}

TEST_F(SocksProxy, IsToldOfInStatusesAndLog) {
  Behind far;
  login().reset();
  const std::vector<std::uint32_t> first(session.statuses.begin(), session.statuses.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::uint32_t>{10, 11, 20, 21}));
  EXPECT_EQ(session.texts[0], "127.0.0.1") << "whose name is resolved here";
  ASSERT_GE(session.lines.size(), 4u);
  EXPECT_EQ(session.lines[0], "* proxy socks5://127.0.0.1:1080");
  EXPECT_TRUE(session.lines[1].starts_with("* connected to 127.0.0.1:")) << session.lines[1];
  EXPECT_EQ(session.lines[2], "* connected by the proxy to ftp.example.com:21");
  EXPECT_EQ(session.lines[3], "< 220 Ready");
}

TEST_F(SocksProxy, LeadsPassiveDataConnectionsToTheSameHost) {
  for (const bool extended : {true, false}) {
    internet::forgetCachedTraits();
    Behind far;
    if (!extended) far.server.answers["EPSV"] = "500 What?\r\n";
    far.server.answers["PASV"] = "227 Here (10,0,0,1,3,232)\r\n";
    far.server.answers["RETR"] = "150 Here\r\n";
    auto connection = login();
    const auto file = openToRead(*connection, "/f");
    far.server.data->toClient = "content";
    far.server.data->server = MemoryLink::End::ended;
    far.server.control->toClient += "226 Done\r\n";
    EXPECT_EQ(readToEnd(*file), "content");
    EXPECT_EQ(far.proxy.heard.back(), "\5\1\0\3\017ftp.example.com\3\350"s);
    EXPECT_EQ(far.proxy.connections, (std::vector<std::uint16_t>{1080, 1080}));
  }
}

// Nobody can connect to us through it.
TEST_F(SocksProxy, MakesActiveDataConnectionsPassive) {
  Behind far;
  far.server.answers["RETR"] = "150 Here\r\n";
  auto connection = login(kHost, false);
  const auto file = openToRead(*connection, "/f");
  EXPECT_EQ(far.proxy.connections.size(), 2u);
  EXPECT_TRUE(session.has("* passive, for a proxy takes no connections")) << session.all();
}

// The server's first words come right behind the proxy's last, and must not be taken for those.
TEST_F(SocksProxy, IsHeardToItsLastByteAndNotBeyond) {
  for (const char* const bound :
       {"\1\177\0\0\1\0\25", "\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\25", "\3\4name\0\25", "\3\0\0\25"}) {
    const std::size_t size = bound[0] == 1 ? 7 : bound[0] == 4 ? 19 : bound[1] == 4 ? 8 : 4;
    for (const std::size_t atOnce : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
      Behind far;
      far.proxy.mostAtOnce = atOnce;
      far.proxy.onAnswer = [&](const std::string&, std::size_t, Answer& answer) {
        if (answer.opens) answer.bytes = "\5\0\0"s + std::string(bound, size);
      };
      EXPECT_EQ(thrownBy([&] { EXPECT_TRUE(works(*login())); }).text, "") << size << " by " << atOnce;
    }
  }
}

// What the proxy says instead of its `number`th answer, and what becomes of it.
struct Trouble {
  std::size_t number;
  std::string said;
  const char* told;
};

class SocksTrouble : public SocksProxy, public testing::WithParamInterface<Trouble> {};

TEST_P(SocksTrouble, IsToldInWords) {
  const ProxiesInUse withLogin({"socks5://me:secret@127.0.0.1"});
  Behind far;
  far.proxy.wantsLogin = true;
  far.proxy.onAnswer = [](const std::string&, std::size_t number, Answer& answer) {
    if (number == GetParam().number) answer = {GetParam().said, false, MemoryLink::End::open};
  };
  const Thrown thrown = thrownBy([&] { login(); });
  EXPECT_EQ(thrown.error, 12029u);
  EXPECT_EQ(thrown.text, std::string("Proxy socks5://127.0.0.1: ") + GetParam().told);
  EXPECT_EQ(far.network.openSockets(), 0u);
  EXPECT_EQ(session.all().find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocksTrouble,
    testing::Values(Trouble{0, "\4\0"s, "It does not speak SOCKS 5"},
                    Trouble{0, "HTTP/1.1 400 What?\r\n\r\n", "It does not speak SOCKS 5"},
                    Trouble{0, "\5\1"s, "It wants a way to log in that was not offered"},
                    Trouble{0, "\5\377"s, "It takes no user name and password"},
                    Trouble{1, "\1\1"s, "It has refused the user name or the password"},
                    Trouble{1, "\5\377"s, "It has refused the user name or the password"},
                    Trouble{2, "\4\0"s, "It does not speak SOCKS 5"},
                    Trouble{2, "\5\1\0\1"s, "General failure"},
                    Trouble{2, "\5\2"s, "The connection is not allowed by its rules"},
                    Trouble{2, "\5\3"s, "The network cannot be reached"},
                    Trouble{2, "\5\4\0\1\0\0\0\0\0\0"s, "The host cannot be reached"},
                    Trouble{2, "\5\5"s, "The host has refused the connection"},
                    Trouble{2, "\5\6"s, "The time to live is over"},
                    Trouble{2, "\5\7"s, "It does not make connections"},
                    Trouble{2, "\5\10"s, "It does not know this kind of address"},
                    Trouble{2, "\5\11"s, "Failure 9"}, Trouble{2, "\5\377"s, "Failure 255"},
                    Trouble{2, "\5\0\0\2\0\0"s, "It has answered with an unknown kind of address"}));

TEST_F(SocksProxy, ThatWantsALoginWhereThereIsNoneIsToldSo) {
  Behind far;
  far.proxy.wantsLogin = true;
  far.proxy.onAnswer = [](const std::string&, std::size_t, Answer& answer) { answer.bytes = "\5\377"s; };
  EXPECT_EQ(thrownBy([&] { login(); }).text,
            "Proxy socks5://127.0.0.1:1080: It wants a user name and a password");
}

TEST_F(SocksProxy, IsSentNothingThatIsTooLongForIt) {
  const std::string tooLong(256, 'x');
  for (const std::string& credentials : {tooLong + ":secret", "me:" + tooLong}) {
    const ProxiesInUse withLogin({"socks5://" + credentials + "@127.0.0.1"});
    Behind far;
    const Thrown thrown = thrownBy([&] { login(); });
    EXPECT_EQ(thrown.error, 12029u);
    EXPECT_EQ(thrown.text,
              "Proxy socks5://127.0.0.1: SOCKS takes no user name or password of more than 255 bytes");
    EXPECT_EQ(far.proxy.connections.size(), 0u);
  }
}

TEST_F(SocksProxy, GetsTheLongestLoginThatFits) {
  const std::string user(255, 'u');
  const std::string password(255, 'p');
  const ProxiesInUse longest({"socks5://" + user + ':' + password + "@127.0.0.1"});
  Behind far;
  far.proxy.wantsLogin = true;
  login();
  EXPECT_EQ(far.proxy.heard.at(1), "\1\377" + user + '\377' + password);
}

}  // namespace
}  // namespace internet_tests
