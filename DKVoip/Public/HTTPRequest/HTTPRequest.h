// SPDX-License-Identifier: GPL-3.0-or-later
// One signed reward request for a channel ("ios_login", "ios_share_wenbo", ...): builds the
// form, sends it through the request queue (connect ID 1) and takes the JSON reply's pay state.
// Make it with std::make_shared; the queue owns it until the reply is delivered. Main thread.
#pragma once

#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"

#include <QString>
#include <functional>
#include <memory>

class HTTPRequest : public Connection_Parser_Delegate,
                    public std::enable_shared_from_this<HTTPRequest> {
public:
    static constexpr int kConnectID = 1;
    // The 32-bit random numbers the nonce is made from; the system's CSPRNG unless given.
    using RandomSource = std::function<quint32()>;

    explicit HTTPRequest(QString channelCode, RandomSource random = {});

    // Sends the request; a channel without a key in "HTTPRequest.ZLChannelURL" is not sent.
    // Without a stored mobile number it goes out without a body.
    void sendRequest();
    // The signed form, or null when the channel has no key.
    QString getBodyStr() const;
    // The Base64 signature of `message` under the channel's key, "+" written as "%2B".
    QString getHmacSha1(const QString& message) const;

    void callBackWithConnectID(int connectID, const QVariant& data, int netState) override;

    const QString& channelCode() const { return channelCode_; }

private:
    QString channelKey() const; // null (warned, naming the channel) when there is none

    QString channelCode_;
    RandomSource random_;
};
