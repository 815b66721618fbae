// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/CallRuns.h"

#include <gtest/gtest.h>

namespace {

QList<ZLCall> calls(const QStringList& numbers) {
    QList<ZLCall> list;
    quint32 id = 1;
    for (const QString& n : numbers) {
        ZLCall call;
        call.rowid = id++;
        call.address = n;
        list.append(call);
    }
    return list;
}

QStringList shape(const QList<CallRun>& runs) {
    QStringList rows;
    for (const CallRun& run : runs)
        rows << QStringLiteral("%1 x%2 from #%3")
                    .arg(run.front().address)
                    .arg(run.size())
                    .arg(run.front().rowid);
    return rows;
}

TEST(CallRunsTest, OnlyConsecutiveCallsToOneNumberFold) {
    EXPECT_EQ(shape(CallRuns::fold(calls({"138", "138", "139", "138"}))),
              QStringList({"138 x2 from #1", "139 x1 from #3", "138 x1 from #4"}));
    // With the 139 call gone the two runs of 138 become one.
    EXPECT_EQ(shape(CallRuns::fold(calls({"138", "138", "138"}))), QStringList({"138 x3 from #1"}));
    // Compared as text: a leading zero or "+86" makes another number.
    EXPECT_EQ(shape(CallRuns::fold(calls({"0138", "138", "+86138"}))).size(), 3);
    EXPECT_TRUE(CallRuns::fold({}).isEmpty());
}

} // namespace
