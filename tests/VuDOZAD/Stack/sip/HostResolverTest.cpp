// SPDX-License-Identifier: GPL-3.0-or-later
// How long the name look-up remembers an answer and a failure, on a fake clock and a stand-in
// resolver.
#include "VuDOZAD/Stack/sip/HostResolver.h"

#include "VuDOZAD/Stack/base/Status.h"

#include "support/FakeStackClock.h"

#include <gtest/gtest.h>

using namespace stack;

TEST(HostResolver, AnswersAndFailuresAreRememberedForTheirTimeThenAskedAgain) {
    const struct {
        const char* name;
        int status;
        qint64 rememberedMs;
    } cases[] = {
        {"registrar.test", Status::Success, 60000},
        {"down.test", Status::NotFound, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStackClock clock;
        int asked = 0;
        const HostResolver previous = setHostResolver(
            [&](const QByteArray&, QByteArray& address) {
                ++asked;
                if (c.status == Status::Success)
                    address = "127.0.0.9";
                return c.status;
            },
            &clock);
        QByteArray address;
        EXPECT_EQ(lookUpHostName(c.name, address), c.status);
        EXPECT_TRUE(resolvesAtOnce(c.name));
        EXPECT_EQ(lookUpHostName(c.name, address), c.status);
        EXPECT_EQ(asked, 1) << "the second look-up answers from memory";
        clock.advance(c.rememberedMs - 1);
        EXPECT_TRUE(resolvesAtOnce(c.name));
        clock.advance(1);
        EXPECT_FALSE(resolvesAtOnce(c.name));
        EXPECT_EQ(lookUpHostName(c.name, address), c.status);
        EXPECT_EQ(asked, 2);
        setHostResolver(previous);
    }
}
