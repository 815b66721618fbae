// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"

#include <gtest/gtest.h>

namespace {

// Several server codes share the napping message, and the negative codes are network failures. Any
// code without its own text, 0 and 200 included, gives the unknown-error message.
TEST(VoIPHTTPCode, MessagesOfResultCodes) {
    const QString napping = QStringLiteral("小Z打盹了，再试一次吧");
    const struct {
        int code;
        QString message;
    } cases[] = {
        {101, napping},
        {104, napping},
        {203, napping},
        {601, napping},
        {304, "用户不存在，请先注册"},
        {402, "密码不正确，请重新输入"},
        {503, "您已超过当天最大短信发送条数,请24小时后重试"},
        {703, "套餐ID为空"},
        {903, "卡已激活"},
        {-1009, "当前无网络或网络不可用，请检查网络设置"},
        {-1001, "请求超时"},
        {-1, "连接服务器失败"},
        {105, "未知错误"},
        {200, "未知错误"},
        {300, "未知错误"},
        {1, "未知错误"},
        {0, "未知错误"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoIPHTTPCode::retuenCodeDescription(c.code), c.message) << c.code;
}

} // namespace
