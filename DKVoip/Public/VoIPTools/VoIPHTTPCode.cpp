// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"

// Codes fall into groups by hundreds: 3xx the number, 4xx the password, 5xx the verification code
// and the daily SMS limit, 7xx balance and recharge, 8xx how often friends are invited, 9xx cards.
QString VoIPHTTPCode::retuenCodeDescription(int code) {
    switch (code) {
    // These eight codes share one generic "try again" message instead of a message of their own.
    case 101:
    case 102:
    case 103:
    case 104:
    case 201:
    case 202:
    case 203:
    case 601:
        return QStringLiteral("小Z打盹了，再试一次吧");
    case 302:
        return QStringLiteral("号码不能为空，请重新输入");
    case 303:
        return QStringLiteral("无效号码，请重新输入");
    case 304:
        return QStringLiteral("用户不存在，请先注册");
    case 401:
        return QStringLiteral("密码不能为空，请重新输入");
    case 402:
        return QStringLiteral("密码不正确，请重新输入");
    case 403:
        return QStringLiteral("密码格式错误，请重新输入");
    case 501:
        return QStringLiteral("验证码不能为空，请重新输入");
    case 502:
        return QStringLiteral("验证码不正确，请重新输入");
    case 503:
        return QStringLiteral("您已超过当天最大短信发送条数,请24小时后重试");
    case 602:
        return QStringLiteral("语音发送失败");
    case 701:
        return QStringLiteral("您的余额不足");
    case 702:
        return QStringLiteral("充值金额为空");
    case 703:
        return QStringLiteral("套餐ID为空");
    case 801:
        return QStringLiteral("邀请好友过于频繁");
    case 802:
        return QStringLiteral("呼朋唤友过于频繁");
    case 901:
        return QStringLiteral("卡号格式错误");
    case 902:
        return QStringLiteral("卡已过期或者无效");
    case 903:
        return QStringLiteral("卡已激活");
    // The negative codes read as no network, request timeout, and failure to connect to the
    // server.
    case -1009:
        return QStringLiteral("当前无网络或网络不可用，请检查网络设置");
    case -1001:
        return QStringLiteral("请求超时");
    case -1:
        return QStringLiteral("连接服务器失败");
    // Any other code, 0 included, gets "unknown error".
    default:
        return QStringLiteral("未知错误");
    }
}
