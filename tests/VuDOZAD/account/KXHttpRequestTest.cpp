// SPDX-License-Identifier: GPL-3.0-or-later
// The request class's host check over reachability flags.
#include "VuDOZAD/KXHttpRequest.h"

#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/KXReachabilityProbe.h"

#include <gtest/gtest.h>

namespace {

class FixedProbe : public KXReachabilityProbe {
public:
    std::optional<unsigned> answer;
    std::optional<unsigned> flags(const QString&) override { return answer; }
};

TEST(KXHttpRequest, CanConnectToReadsTheFlags) {
    const struct {
        std::optional<unsigned> flags;
        bool expected;
    } cases[] = {
        {std::nullopt, false}, {0u, false}, {2u, true}, {1u, true},
        {2u | 4u, false},      {1u | 2u | 4u, true},    {4u, false}, {1u | 4u, true},
    };
    FixedProbe probe;
    platform::ScopedShared<KXReachabilityProbe> scope(probe);
    for (const auto& c : cases) {
        probe.answer = c.flags;
        EXPECT_EQ(KXHttpRequest::canConnectTo("example.test"), c.expected)
            << (c.flags ? int(*c.flags) : -1);
    }
}

TEST(KXHttpRequest, SharedErrors) {
    EXPECT_EQ(KXHttpRequest::connectionFailedError().domain, "ASIHTTPRequestErrorDomain");
    EXPECT_EQ(KXHttpRequest::connectionFailedError().code, 0);
    EXPECT_EQ(KXHttpRequest::connectionFailedError().description, "connection failed!!!");
    EXPECT_EQ(KXHttpRequest::notReachableError().code, 1);
    EXPECT_EQ(KXHttpRequest::notReachableError().description,
              "The connection is not reachable!!!");
}

} // namespace
