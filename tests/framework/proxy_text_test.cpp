// SPDX-License-Identifier: MIT
// What the texts of settings and environment variables mean.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/platform/process.h"
#include "framework/platform/proxy_environment.h"
#include "framework/platform/proxy_text.h"

namespace {

using platform::Proxy;
using Kind = platform::Proxy::Kind;

// "kind host port user password text" of what is not empty.
std::string told(const Proxy& proxy) {
  constexpr const char* kKinds[] = {"direct", "http", "socks", "unsupported"};
  std::string text = kKinds[static_cast<int>(proxy.kind)];
  if (!proxy.host.empty()) text += " <" + proxy.host + "> " + std::to_string(proxy.port);
  if (!proxy.user.empty()) text += " user=" + proxy.user;
  if (!proxy.password.empty()) text.append(" password=").append(proxy.password.view());
  return text + " '" + proxy.text + "'";
}

struct TextRow {
  const char* text;
  const char* meaning;
};

class ProxyText : public testing::TestWithParam<TextRow> {};

TEST_P(ProxyText, IsReadAsWritten) {
  EXPECT_EQ(told(platform::parseProxy(GetParam().text)), GetParam().meaning);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyText,
    testing::Values(
        TextRow{"proxy", "http <proxy> 1080 'proxy'"},
        TextRow{"proxy:3128", "http <proxy> 3128 'proxy:3128'"},
        TextRow{"http://proxy:3128/", "http <proxy> 3128 'http://proxy:3128'"},
        TextRow{"HTTP://proxy/pac?x#y", "http <proxy> 1080 'HTTP://proxy'"},
        TextRow{"http://proxy:/", "http <proxy> 1080 'http://proxy:'"},
        TextRow{"192.0.2.1:80", "http <192.0.2.1> 80 '192.0.2.1:80'"},
        TextRow{"[::1]:3128", "http <::1> 3128 '[::1]:3128'"}, TextRow{"[::1]", "http <::1> 1080 '[::1]'"},
        TextRow{"2001:db8::1", "http <2001:db8::1> 1080 '2001:db8::1'"},
        TextRow{"[fe80::1%25eth0]:1", "http <fe80::1%eth0> 1 '[fe80::1%25eth0]:1'"},
        TextRow{"socks5://proxy", "socks <proxy> 1080 'socks5://proxy'"},
        TextRow{"socks5h://proxy:9050", "socks <proxy> 9050 'socks5h://proxy:9050'"},
        TextRow{"socks://proxy:1/", "socks <proxy> 1 'socks://proxy:1'"},
        TextRow{"me:secret@proxy:1", "http <proxy> 1 user=me password=secret 'proxy:1'"},
        TextRow{"socks5://me:se%63%3aret%2F@proxy",
                "socks <proxy> 1080 user=me password=sec:ret/ 'socks5://proxy'"},
        TextRow{"http://me@proxy", "http <proxy> 1080 user=me 'http://proxy'"},
        TextRow{"http://:secret@proxy", "http <proxy> 1080 password=secret 'http://proxy'"},
        TextRow{"http://me:p@ss/w%zzord%4@proxy:8/",
                "http <proxy> 8 user=me password=p@ss/w%zzord%4 'http://proxy:8'"},
        TextRow{"https://me:secret@proxy:443", "unsupported 'https://proxy:443'"},
        TextRow{"socks4://proxy", "unsupported 'socks4://proxy'"},
        TextRow{"socks4a://proxy:1", "unsupported 'socks4a://proxy:1'"},
        TextRow{"quic://proxy", "unsupported 'quic://proxy'"}, TextRow{"", "unsupported ''"},
        TextRow{"http://", "unsupported 'http://'"}, TextRow{"http://me:secret@/", "unsupported 'http://'"},
        TextRow{":80", "unsupported ':80'"}, TextRow{"proxy:0", "unsupported 'proxy:0'"},
        TextRow{"proxy:65536", "unsupported 'proxy:65536'"}, TextRow{"proxy:8o", "unsupported 'proxy:8o'"},
        TextRow{"proxy:-1", "unsupported 'proxy:-1'"}, TextRow{"[::1", "unsupported '[::1'"},
        TextRow{"::1]:80", "unsupported '::1]:80'"}, TextRow{"[::1]x:80", "unsupported '[::1]x:80'"},
        TextRow{"a proxy:80", "unsupported 'a proxy:80'"},
        TextRow{"http://me%00:x@proxy", "unsupported 'http://proxy'"},
        TextRow{"http://me:x%0d%0a@proxy", "unsupported 'http://proxy'"},
        TextRow{"proxy%0ax:80", "unsupported 'proxy%0ax:80'"}));

TEST(ProxyText, IsOfTheUsualKindAndPortWhereItNamesNone) {
  EXPECT_EQ(told(platform::parseProxy("proxy", Kind::socks, 99)), "socks <proxy> 99 'proxy'");
  EXPECT_EQ(told(platform::parseProxy("http://proxy:1", Kind::socks, 99)), "http <proxy> 1 'http://proxy:1'");
}

struct EnvironmentRow {
  std::map<std::string, std::string> variables;
  const char* target;  // scheme and host
  const char* meaning;
};

class ProxyEnvironment : public testing::TestWithParam<EnvironmentRow> {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::startSockets()); }

  static std::string proxyOf(const EnvironmentRow& row) {
    const std::string target = row.target;
    const std::size_t blank = target.find(' ');
    const auto environment = [&](const char* name) -> std::string_view {
      const auto known = row.variables.find(name);
      return known == row.variables.end() ? std::string_view() : known->second;
    };
    const auto proxies =
        platform::proxiesFrom(environment, {target.substr(0, blank), target.substr(blank + 1), 21});
    EXPECT_LE(proxies.size(), 1u);
    return proxies.empty() ? "" : proxies.front().text;
  }
};

TEST_P(ProxyEnvironment, NamesTheProxy) { EXPECT_EQ(proxyOf(GetParam()), GetParam().meaning); }

INSTANTIATE_TEST_SUITE_P(
    Variables, ProxyEnvironment,
    testing::Values(EnvironmentRow{{}, "ftp host", ""}, EnvironmentRow{{{"ftp_proxy", "a"}}, "ftp host", "a"},
                    EnvironmentRow{{{"FTP_PROXY", "a"}}, "ftp host", "a"},
                    EnvironmentRow{{{"FTP_PROXY", "a"}, {"ftp_proxy", "b"}}, "ftp host", "b"},
                    EnvironmentRow{{{"FTP_PROXY", "a"}, {"ftp_proxy", ""}}, "ftp host", "a"},
                    EnvironmentRow{{{"http_proxy", "a"}}, "http host", "a"},
                    EnvironmentRow{{{"HTTP_PROXY", "a"}}, "http host", ""},
                    EnvironmentRow{{{"HTTPS_PROXY", "a"}}, "https host", "a"},
                    EnvironmentRow{{{"http_proxy", "a"}}, "https host", ""},
                    EnvironmentRow{{{"http_proxy", "a"}}, "ftp host", ""},
                    EnvironmentRow{{{"all_proxy", "a"}}, "http host", "a"},
                    EnvironmentRow{{{"ALL_PROXY", "a"}}, "https host", "a"},
                    EnvironmentRow{{{"ALL_PROXY", "a"}, {"all_proxy", "b"}}, "ftp host", "b"},
                    EnvironmentRow{{{"all_proxy", "a"}, {"FTP_PROXY", "b"}}, "ftp host", "b"},
                    EnvironmentRow{{{"all_proxy", "a"}, {"HTTP_PROXY", "b"}}, "http host", "a"}));

// What no_proxy says of a host; all_proxy is "a".
struct ExceptionRow {
  const char* list;
  const char* host;
  bool excepted;
};

class ProxyExceptions : public testing::TestWithParam<ExceptionRow> {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::startSockets()); }
};

TEST_P(ProxyExceptions, KeepTheProxyOut) {
  const auto environment = [](const char* name) -> std::string_view {
    return name == std::string_view("all_proxy")  ? "a"
           : name == std::string_view("no_proxy") ? GetParam().list
                                                  : "";
  };
  EXPECT_EQ(platform::proxiesFrom(environment, {"ftp", GetParam().host, 21}).empty(), GetParam().excepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyExceptions,
    testing::Values(
        ExceptionRow{"", "host", false}, ExceptionRow{"*", "host", true},
        ExceptionRow{"*", "192.0.2.1", true}, ExceptionRow{"a,*", "host", false},
        ExceptionRow{"host", "host", true}, ExceptionRow{"HOST", "host", true},
        ExceptionRow{"host", "HOST.", true}, ExceptionRow{"host.", "host", true},
        ExceptionRow{"a,host,b", "host", true}, ExceptionRow{" a \thost b", "host", true},
        ExceptionRow{",, ,host,", "host", true}, ExceptionRow{",, ,", "host", false},
        ExceptionRow{"example.com", "www.example.com", true},
        ExceptionRow{".example.com", "www.example.com", true},
        ExceptionRow{".example.com", "example.com", true},
        ExceptionRow{"example.com", "nonexample.com", false},
        ExceptionRow{"www.example.com", "example.com", false}, ExceptionRow{".com.", "a.com", true},
        ExceptionRow{".", "host.", false}, ExceptionRow{"host:21", "host", false},
        ExceptionRow{"192.0.2.1", "192.0.2.1", true}, ExceptionRow{"192.0.2.1", "192.0.2.10", false},
        ExceptionRow{"2.1", "192.0.2.1", false}, ExceptionRow{".0.2.1", "192.0.2.1", false},
        ExceptionRow{"192.0.2.1", "a.192.0.2.1", true}, ExceptionRow{"192.0.2.0/24", "192.0.2.77", true},
        ExceptionRow{"192.0.2.0/24", "192.0.3.77", false}, ExceptionRow{"192.0.2.64/26", "192.0.2.127", true},
        ExceptionRow{"192.0.2.64/26", "192.0.2.128", false},
        ExceptionRow{"192.0.2.77/31", "192.0.2.76", true}, ExceptionRow{"192.0.2.0/33", "192.0.2.0", false},
        ExceptionRow{"192.0.2.0/x", "192.0.2.0", false}, ExceptionRow{"192.0.2.0/", "192.0.2.0", false},
        ExceptionRow{"10.0.0.0/8", "10.1.2.3", true}, ExceptionRow{"10.0.0.0/8", "host", false},
        ExceptionRow{"10.0.0.0/8", "::1", false}, ExceptionRow{"::1", "::1", true},
        ExceptionRow{"[::1]", "::1", true}, ExceptionRow{"0:0:0:0:0:0:0:1", "::1", true},
        ExceptionRow{"::2", "::1", false}, ExceptionRow{"2001:db8::/32", "2001:db8:1::2", true},
        ExceptionRow{"2001:db8::/32", "2001:db9::2", false},
        ExceptionRow{"2001:db8::/129", "2001:db8::", false}, ExceptionRow{"fe80::/10", "fe80::1", true},
        ExceptionRow{"fe80::/10", "fec0::1", false}, ExceptionRow{"::/127", "::1", true}));

TEST(ProxyExceptionNames, AreReadInEitherCase) {
  const auto environment = [](const char* name) -> std::string_view {
    return name == std::string_view("all_proxy") ? "a" : name == std::string_view("NO_PROXY") ? "host" : "";
  };
  EXPECT_TRUE(platform::proxiesFrom(environment, {"ftp", "host", 21}).empty());
  EXPECT_FALSE(platform::proxiesFrom(environment, {"ftp", "other", 21}).empty());
}

}  // namespace
