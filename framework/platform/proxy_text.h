// SPDX-License-Identifier: MIT
// The texts by which settings name one proxy. No I/O.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/platform/proxies.h"

namespace platform {

inline constexpr std::uint16_t kUsualProxyPort = 1080;

// [scheme://][user[:password]@]host[:port][/...], user and password with %XX for what cannot stand there:
//   proxy:3128              of the `usual` kind
//   http://me:pa%3Ass@proxy http, at the usual port
//   socks5h://[::1]:9050/   socks; so are socks5 and socks
// Any other scheme, no host, or a port that is none: unsupported, with the text alone.
Proxy parseProxy(std::string_view text, Proxy::Kind usual = Proxy::Kind::http,
                 std::uint16_t usualPort = kUsualProxyPort);

}  // namespace platform
