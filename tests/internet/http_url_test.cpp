// SPDX-License-Identifier: MIT
#include "framework/internet/http/HttpUrl.h"

#include <gtest/gtest.h>

namespace internet {

// As gtest shows a failed comparison.
void PrintTo(UrlService service, std::ostream* out) { *out << static_cast<int>(service); }

namespace {

struct Parts {
  UrlService service = UrlService::ftp;
  std::string server;
  std::string object;
  std::uint16_t port = 0;
  bool operator==(const Parts&) const = default;
};

void PrintTo(const Parts& parts, std::ostream* out) {
  *out << static_cast<int>(parts.service) << ' ' << parts.server << ' ' << parts.port << " '" << parts.object
       << '\'';
}

Parts split(std::string_view url) {
  Parts parts;
  EXPECT_TRUE(AfxParseURL(url, parts.service, parts.server, parts.object, parts.port)) << url;
  return parts;
}

constexpr auto kHttp = UrlService::http;

TEST(ParseUrl, Splits) {
  EXPECT_EQ(split("http://host/path/file.txt"), (Parts{kHttp, "host", "/path/file.txt", 80}));
  EXPECT_EQ(split("HTTP://Host:8080/?a=b"), (Parts{kHttp, "Host", "/?a=b", 8080}));
  EXPECT_EQ(split("https://host/x"), (Parts{UrlService::https, "host", "/x", 443}));
  EXPECT_EQ(split("ftp://host"), (Parts{UrlService::ftp, "host", "", 21}));
  EXPECT_EQ(split("http://host:/x"), (Parts{kHttp, "host", "/x", 80}));
  EXPECT_EQ(split("http://host:65535"), (Parts{kHttp, "host", "", 65535}));
  EXPECT_EQ(split("http://host?x=http://other/"), (Parts{kHttp, "host", "?x=http://other/", 80}));
  EXPECT_EQ(split("http://[::1]:81/x"), (Parts{kHttp, "::1", "/x", 81}));
  EXPECT_EQ(split("http://[::1]"), (Parts{kHttp, "::1", "", 80}));
}

TEST(ParseUrl, LeavesOutWhatIsNotForTheRequest) {
  EXPECT_EQ(split("http://user:pass@word@host:81/x"), (Parts{kHttp, "host", "/x", 81}));
  EXPECT_EQ(split("http://host/x#part"), (Parts{kHttp, "host", "/x", 80}));
  EXPECT_EQ(split("http://host#a/b@c"), (Parts{kHttp, "host", "", 80}));
}

TEST(ParseUrl, TrimsBothEnds) {
  EXPECT_EQ(split("http://host/x\r"), (Parts{kHttp, "host", "/x", 80}));
  EXPECT_EQ(split(std::string_view(" \thttp://host/a b \r\n\0", 20)), (Parts{kHttp, "host", "/a b", 80}));
  EXPECT_EQ(split("http://host/a\rb"), (Parts{kHttp, "host", "/a\rb", 80})) << "only the ends";
}

TEST(ParseUrl, RefusesTheRestAndLeavesTheOutputsAlone) {
  for (const char* url : {"",
                          "\r",
                          "/path",
                          "host/path",
                          "http:/host",
                          "http://",
                          "http:///x",
                          "http://:80/",
                          "http://?x",
                          "gopher://host/",
                          "mailto:a@b",
                          "http://host:0/",
                          "http://host:65536/",
                          "http://host:-1/",
                          "http://host:80x/",
                          "http://host:99999999999999999999/",
                          "http://[::1/",
                          "http://[]/",
                          "http://[::1]x/",
                          "http://user@/"}) {
    Parts parts{kHttp, "old", "old", 7};
    EXPECT_FALSE(AfxParseURL(url, parts.service, parts.server, parts.object, parts.port)) << url;
    EXPECT_EQ(parts, (Parts{kHttp, "old", "old", 7})) << url;
  }
}

TEST(RequestTarget, IsAPathOfPrintableBytes) {
  EXPECT_EQ(requestTarget(""), "/");
  EXPECT_EQ(requestTarget("a/b"), "/a/b");
  EXPECT_EQ(requestTarget("/a?b=c&d=%20+"), "/a?b=c&d=%20+");
  EXPECT_EQ(requestTarget("?x"), "/?x");
  EXPECT_EQ(requestTarget("/a b#c"), "/a%20b%23c");
  EXPECT_EQ(requestTarget("/\xc3\xa9\x80\xff"), "/%C3%A9%80%FF");
}

TEST(RequestTarget, WithAControlByteIsNotSendable) {
  EXPECT_TRUE(isSendable(requestTarget("/a b\xff~")));
  for (const char* object : {"/a\r", "/a\r\nX: y", "/\n", "/\t", "/\x01", "/\x1f", "/\x7f"}) {
    EXPECT_FALSE(isSendable(requestTarget(object))) << object;
  }
  EXPECT_FALSE(isSendable(requestTarget(std::string_view("/\0x", 3))));
}

TEST(HostName, HasNothingThatEndsIt) {
  for (const char* server : {"host", "127.0.0.1", "::1", "fe80::1%eth0", "a-b_c.test"}) {
    EXPECT_TRUE(isHostName(server)) << server;
  }
  for (const char* server : {"", "a b", "127.0.0.1 x", "a/b", "http://a", "a\\b", "a?b", "a#b", "u@a", "a\r",
                             "a\r\nX: y", "[::1]"}) {
    EXPECT_FALSE(isHostName(server)) << server;
  }
}

TEST(HostField, NamesAnUnusualPort) {
  EXPECT_EQ(hostField("host", 80), "host");
  EXPECT_EQ(hostField("host", 8080), "host:8080");
  EXPECT_EQ(hostField("::1", 443), "[::1]:443");
  EXPECT_EQ(hostField("fe80::1%eth0", 80), "[fe80::1]") << "the zone is this machine's own";
}

}  // namespace
}  // namespace internet
