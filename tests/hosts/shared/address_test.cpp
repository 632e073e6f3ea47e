// SPDX-License-Identifier: MIT
#include "hosts/shared/Address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using hosts::parseAddress;

namespace {

std::string refusalOfAddress(const std::string& text) {
  try {
    static_cast<void>(parseAddress(text));
    return "none";
  } catch (const std::invalid_argument& problem) {
    return problem.what();
  }
}

}  // namespace

TEST(Address, HasAllItsParts) {
  const auto [login, path] =
      parseAddress("ftpes://me:se%40cret@ftp.example.org:2121/pub/a%20b;tls=1.2;verify=no");
  EXPECT_EQ(login.host, "ftpes://ftp.example.org;tls=1.2;verify=no");
  EXPECT_EQ(login.user, "me");
  EXPECT_EQ(login.password, "se@cret");
  EXPECT_EQ(login.port, 2121U);
  EXPECT_EQ(path, "/pub/a b");
}

TEST(Address, MayBeAHostAlone) {
  const auto [login, path] = parseAddress("ftp.example.org");
  EXPECT_EQ(login.host, "ftp.example.org");
  EXPECT_EQ(login.user, "");
  EXPECT_EQ(login.password, "");
  EXPECT_EQ(login.port, 21U);
  EXPECT_EQ(path, "");
}

TEST(Address, HasThePortOfItsScheme) {
  EXPECT_EQ(parseAddress("ftp://h").login.port, 21U);
  EXPECT_EQ(parseAddress("FTPES://h").login.port, 21U);
  EXPECT_EQ(parseAddress("ftps://h/").login.port, 990U);
  EXPECT_EQ(parseAddress("ftps://h/").login.host, "ftps://h");
}

TEST(Address, MayHaveABracketedHost) {
  const auto [login, path] = parseAddress("ftp://me@[fe80::1]:2121/x");
  EXPECT_EQ(login.host, "[fe80::1]");
  EXPECT_EQ(login.port, 2121U);
  EXPECT_EQ(path, "/x");
}

TEST(Address, MayHaveOptionsBehindTheHost) {
  const auto [login, path] = parseAddress("ftps://h:99;verify=no/dir/file");
  EXPECT_EQ(login.host, "ftps://h;verify=no");
  EXPECT_EQ(login.port, 99U);
  EXPECT_EQ(path, "/dir/file");
}

TEST(Address, MayHaveAnAtInItsPathAndPassword) {
  EXPECT_EQ(parseAddress("ftp://h/a@b").path, "/a@b");
  EXPECT_EQ(parseAddress("ftp://me@home:pa@h/x").login.host, "h");
  EXPECT_EQ(parseAddress("ftp://me@home:pa@h/x").login.user, "me@home");
}

TEST(Address, RefusesWhatCannotBeMeant) {
  EXPECT_THAT(refusalOfAddress("gopher://h/"), testing::HasSubstr("none of ftp, ftpes and ftps"));
  EXPECT_THAT(refusalOfAddress("ftp:///x"), testing::HasSubstr("no host"));
  EXPECT_THAT(refusalOfAddress(""), testing::HasSubstr("no host"));
  EXPECT_THAT(refusalOfAddress("ftp://h:0/"), testing::HasSubstr("1 to 65535"));
  EXPECT_THAT(refusalOfAddress("ftp://h:70000/"), testing::HasSubstr("1 to 65535"));
  EXPECT_THAT(refusalOfAddress("ftp://h:2x/"), testing::HasSubstr("1 to 65535"));
  EXPECT_THAT(refusalOfAddress("ftp://h:/"), testing::HasSubstr("1 to 65535"));
  EXPECT_THAT(refusalOfAddress("ftp://[::1/"), testing::HasSubstr("no \"]\""));
  EXPECT_THAT(refusalOfAddress("ftp://[::1]x/"), testing::HasSubstr("neither a port nor a path"));
  EXPECT_THAT(refusalOfAddress("ftp://@h/"), testing::HasSubstr("no user"));
  EXPECT_THAT(refusalOfAddress("ftp://a b/"), testing::HasSubstr("no name"));
  EXPECT_THAT(refusalOfAddress("ftp://h/a;b"), testing::HasSubstr("unknown option"));
  EXPECT_THAT(refusalOfAddress("ftp://h/100%"), testing::HasSubstr("two hex digits"));
  EXPECT_THAT(refusalOfAddress("ftp://h/%4"), testing::HasSubstr("two hex digits"));
  EXPECT_THAT(refusalOfAddress("ftp://h/%-1"), testing::HasSubstr("two hex digits"));
  EXPECT_THAT(refusalOfAddress("ftp://h/a%0D%0ADELE x"), testing::HasSubstr("control character"));
  EXPECT_THAT(refusalOfAddress("ftp://h/a\nb"), testing::HasSubstr("control character"));
  EXPECT_THAT(refusalOfAddress("ftp://u%00:p@h/"), testing::HasSubstr("control character"));
}

TEST(Address, RefusesTextsThatAreTooLong) {
  EXPECT_EQ(parseAddress("ftp://" + std::string(255, 'h')).login.host.size(), 255U);
  EXPECT_THAT(refusalOfAddress("ftp://" + std::string(256, 'h')), testing::HasSubstr("host is too long"));
  EXPECT_THAT(refusalOfAddress("ftp://" + std::string(256, 'u') + "@h"),
              testing::HasSubstr("user is too long"));
  EXPECT_THAT(refusalOfAddress("ftp://u:" + std::string(1024, 'p') + "@h"),
              testing::HasSubstr("password is too long"));
}

TEST(Address, NeverShowsThePasswordInARefusal) {
  for (const char* text : {"ftp://me:hunter2@h:0/", "ftp://me:hunter2@/x", "ftp://me:hunter2%zz@h/"}) {
    EXPECT_THAT(refusalOfAddress(text), testing::Not(testing::HasSubstr("hunter2")));
  }
}

TEST(Address, ComesBackWithoutThePassword) {
  for (const std::string text : {"ftp://me@h/a%20b%3Bc", "ftpes://h:2121/", "ftps://h/x;verify=no",
                                 "ftp://[::1]:2121", "ftp://a%40b@h/%E9"}) {
    EXPECT_EQ(hosts::textOf(parseAddress(text)), text);
  }
  EXPECT_EQ(hosts::textOf(parseAddress("ftp://me:hunter2@h/x")), "ftp://me@h/x");
}

TEST(Address, IsKnownByItsScheme) {
  EXPECT_TRUE(hosts::isAddress("ftp://h"));
  EXPECT_TRUE(hosts::isAddress("x://"));
  EXPECT_FALSE(hosts::isAddress("/pub/a://b"));
  EXPECT_FALSE(hosts::isAddress("://"));
  EXPECT_FALSE(hosts::isAddress("ftp.example.org"));
}

TEST(WebAddress, HasAllItsParts) {
  const auto plain = hosts::parseWebAddress("http://h/a%20b?c;d=e#f");
  EXPECT_EQ(plain.server, "h");
  EXPECT_EQ(plain.object, "/a%20b?c;d=e#f");
  EXPECT_EQ(plain.port, 0U);
  const auto secure = hosts::parseWebAddress("https://h:8443;verify=no");
  EXPECT_EQ(secure.server, "https://h;verify=no");
  EXPECT_EQ(secure.object, "/");
  EXPECT_EQ(secure.port, 8443U);
  EXPECT_THROW(static_cast<void>(hosts::parseWebAddress("h/x")), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hosts::parseWebAddress("ftp://h/x")), std::invalid_argument);
}
