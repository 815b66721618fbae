// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/OsipHeaderTable.h"

#include "VuDOZAD/Stack/sip/AsciiCase.h"
#include "VuDOZAD/Stack/sip/HeaderNames.h"
#include "VuDOZAD/Stack/sip/UriText.h"

#include <osipparser2/osip_parser.h>

namespace stack::osipheaders {

namespace {

// Fills the five accessor fields of an Entry for a repeating header: `list` returns the message's
// osip list member, `single` is null, and toStr, freeHeader and set call the libosip2 functions
// built from `type` and `setter`. Type and setter are separate because they can differ: the
// Proxy-Authentication-Info row prints with osip_authentication_info_to_str but appends with
// osip_message_set_proxy_authentication_info.
#define DK_LIST(field, type, setter)                                                               \
    [](osip_message_t* m) -> osip_list_t* { return &m->field; }, nullptr,                          \
        [](const void* h, char** out) {                                                            \
            return osip_##type##_to_str((const osip_##type##_t*)h, out);                           \
        },                                                                                         \
        [](void* h) { osip_##type##_free((osip_##type##_t*)h); },                                  \
        [](osip_message_t* m, const char* v) { return osip_message_set_##setter(m, v); }
// The counterpart for a header that occurs once: `list` is null and `single` returns the address
// of the message's pointer member, so remove() can free the header and null the slot. The setter
// name is the field name itself.
#define DK_SINGLE(field, type)                                                                     \
    nullptr, [](osip_message_t* m) -> void** { return reinterpret_cast<void**>(&m->field); },      \
        [](const void* h, char** out) {                                                            \
            return osip_##type##_to_str((const osip_##type##_t*)h, out);                           \
        },                                                                                         \
        [](void* h) { osip_##type##_free((osip_##type##_t*)h); },                                  \
        [](osip_message_t* m, const char* v) { return osip_message_set_##field(m, v); }

// Headers libosip2 keeps as a URI with a display name and parameters.
bool isNameAddr(const Entry& entry) {
    // Matched against lowerName, so only these five rows have their URI reprinted by values().
    for (const char* name : {"from", "to", "contact", "route", "record-route"}) {
        if (std::strcmp(entry.lowerName, name) == 0)
            return true;
    }
    return false;
}

} // namespace

// The row order is the order in which the printer writes these headers. The last field is
// `joined`, and only Allow, Accept, Accept-Encoding, Accept-Language and Content-Encoding set it.
const QList<Entry>& entries() {
    // clang-format off
    static const QList<Entry> table = {
        {"via", "Via", DK_LIST(vias, via, via), false},
        {"route", "Route", DK_LIST(routes, route, route), false},
        {"record-route", "Record-Route", DK_LIST(record_routes, record_route, record_route), false},
        {"from", "From", DK_SINGLE(from, from), false},
        {"to", "To", DK_SINGLE(to, to), false},
        {"call-id", "Call-ID", DK_SINGLE(call_id, call_id), false},
        {"cseq", "CSeq", DK_SINGLE(cseq, cseq), false},
        {"contact", "Contact", DK_LIST(contacts, contact, contact), false},
        {"authorization", "Authorization", DK_LIST(authorizations, authorization, authorization), false},
        {"proxy-authorization", "Proxy-Authorization",
         DK_LIST(proxy_authorizations, proxy_authorization, proxy_authorization), false},
        {"www-authenticate", "WWW-Authenticate", DK_LIST(www_authenticates, www_authenticate, www_authenticate), false},
        {"proxy-authenticate", "Proxy-Authenticate",
         DK_LIST(proxy_authenticates, proxy_authenticate, proxy_authenticate), false},
        {"authentication-info", "Authentication-Info",
         DK_LIST(authentication_infos, authentication_info, authentication_info), false},
        {"proxy-authentication-info", "Proxy-Authentication-Info",
         DK_LIST(proxy_authentication_infos, authentication_info, proxy_authentication_info), false},
        {"call-info", "Call-Info", DK_LIST(call_infos, call_info, call_info), false},
        {"alert-info", "Alert-Info", DK_LIST(alert_infos, alert_info, alert_info), false},
        {"error-info", "Error-Info", DK_LIST(error_infos, error_info, error_info), false},
        {"allow", "Allow", DK_LIST(allows, allow, allow), true},
        {"accept", "Accept", DK_LIST(accepts, accept, accept), true},
        {"accept-encoding", "Accept-Encoding", DK_LIST(accept_encodings, accept_encoding, accept_encoding), true},
        {"accept-language", "Accept-Language", DK_LIST(accept_languages, accept_language, accept_language), true},
        {"content-encoding", "Content-Encoding", DK_LIST(content_encodings, content_encoding, content_encoding), true},
        {"mime-version", "MIME-Version", DK_SINGLE(mime_version, mime_version), false},
        {"content-type", "Content-Type", DK_SINGLE(content_type, content_type), false},
    };
    // clang-format on
    return table;
}

const Entry* find(const QByteArray& name) {
    // The name goes through headers::expandedName and is then compared, ignoring case, against
    // each lowerName in table order; the first match wins.
    const std::string_view expanded = headers::expandedName(name);
    for (const Entry& entry : entries()) {
        if (sameIgnoringCase(expanded, entry.lowerName))
            return &entry;
    }
    return nullptr;
}

QList<QByteArray> values(osip_message_t* msg, const Entry& entry) {
    QList<QByteArray> out;
    const bool nameAddr = isNameAddr(entry);
    // Prints one header with the entry's toStr and frees libosip2's text once it is copied. A null
    // header, or one that fails to print, adds nothing, so the result never holds an empty
    // placeholder.
    const auto add = [&](const void* header) {
        char* text = nullptr;
        if (header && entry.toStr(header, &text) == OSIP_SUCCESS && text) {
            const QByteArray printed(text);
            osip_free(text);
            // For name-addr headers the printed URI is replaced with withUriPrinted() of the
            // parsed url. libosip2 declares the To, Contact, Route and Record-Route types as
            // osip_from_t, so the cast holds for all five rows.
            out.append(nameAddr
                           ? withUriPrinted(printed, static_cast<const osip_from_t*>(header)->url)
                           : printed);
        }
    };
    if (entry.list) {
        osip_list_t* list = entry.list(msg);
        for (int i = 0; i < osip_list_size(list); ++i)
            add(osip_list_get(list, i));
    } else {
        // A single-header slot is null when the message lacks that header; add() then appends
        // nothing and the result is empty.
        add(*entry.single(msg));
    }
    return out;
}

void remove(osip_message_t* msg, const Entry& entry) {
    if (entry.list) {
        // Frees each element with the entry's own free function, so later `set` calls start from
        // an empty header.
        osip_list_special_free(entry.list(msg), entry.freeHeader);
        return;
    }
    void** slot = entry.single(msg);
    // The slot is nulled after the free, so the message is not left pointing at the freed header.
    if (*slot)
        entry.freeHeader(*slot);
    *slot = nullptr;
}

} // namespace stack::osipheaders
