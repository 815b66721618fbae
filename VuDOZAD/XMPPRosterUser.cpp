// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPRosterUser.h"

#include <strophe.h>

XMPPRosterUser::XMPPRosterUser(QString jid, QString phone, QString subscription)
    : jid_(std::move(jid)), phone_(std::move(phone)), subscription_(std::move(subscription)) {}

XMPPRosterUser XMPPRosterUser::fromItem(xmpp_stanza_t* item) {
    const auto attribute = [item](const char* name) {
        // A null item, or an absent attribute, yields a null string.
        const char* value = item ? xmpp_stanza_get_attribute(item, name) : nullptr;
        return value ? QString::fromUtf8(value) : QString();
    };
    return XMPPRosterUser(attribute("jid"), attribute("phone"), attribute("subscription"));
}

QString XMPPRosterUser::user() const {
    // The bare JID is a prefix of `jid_`, so the same index cuts the node: "bob@host/res" gives
    // "bob", and a JID without '@' gives null.
    const qsizetype at = xmppURI().indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : jid_.left(at);
}

QString XMPPRosterUser::xmppURI() const {
    const qsizetype slash = jid_.indexOf(QLatin1Char('/'));
    // "bob@host/res" gives "bob@host"; without a slash the whole JID is returned.
    return slash < 0 ? jid_ : jid_.left(slash);
}
