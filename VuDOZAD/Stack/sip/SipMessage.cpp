// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SipMessage.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/AsciiCase.h"
#include "VuDOZAD/Stack/sip/HeaderNames.h"
#include "VuDOZAD/Stack/sip/OsipHeaderTable.h"
#include "VuDOZAD/Stack/sip/SipUri.h"
#include "VuDOZAD/Stack/sip/UriText.h"

#include <osipparser2/osip_parser.h>

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <string_view>

namespace stack {

namespace {

// Header lines with CRLF endings whatever the sender used, then the blank line.
// `room`: bytes the caller appends afterwards, reserved here so the body needs no reallocation.
QByteArray normalizedHeaders(std::string_view section, size_t room) {
    QByteArray out;
    out.reserve(qsizetype(section.size() + 4 + room));
    size_t start = 0;
    // Copies whole CRLF-ended runs at once; only bare LF line ends are rewritten.
    for (size_t at = section.find('\n'); at != std::string_view::npos;
         at = section.find('\n', at + 1)) {
        if (at > 0 && section[at - 1] == '\r')
            continue;
        out.append(section.data() + start, qsizetype(at - start)).append("\r\n");
        start = at + 1;
    }
    out.append(section.data() + start, qsizetype(section.size() - start));
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    out.append("\r\n");
    return out;
}

// A Content-Length value: 1..9 decimal digits, else -1.
int contentLengthValue(std::string_view value) {
    value = value.substr(0, value.find_last_not_of(" \t") + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    if (value.empty() || value.size() > 9)
        return -1;
    int n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool isContentLengthName(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    return sameIgnoringCase(name, "l") || sameIgnoringCase(name, "content-length");
}

// A Content-Length (or "l") header line, and its value; false for any other line.
bool isContentLengthLine(std::string_view line, std::string_view& value) {
    // The name's first letter passes over most lines without looking for their colon.
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    if (first == line.size())
        return false;
    const char letter = line[first];
    if (letter != 'c' && letter != 'C' && letter != 'l' && letter != 'L')
        return false;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !isContentLengthName(line.substr(0, colon)))
        return false;
    value = line.substr(colon + 1);
    return true;
}

// What one pass over a datagram's lines finds, up to the blank line that ends its headers.
struct HeaderSection {
    size_t end = 0;       // the blank line's first byte; the datagram's size without one
    size_t bodyStart = 0; // just after the blank line
    bool crlfOnly = true; // there is a blank line, and it and every line before end in CRLF
    bool hasContentLength = false;
    std::string_view contentLength; // the first Content-Length (or "l") value, when crlfOnly
};

// Lines end at LF; the start line is no header. Scanning the normalised form of a section
// that is not crlfOnly gives its Content-Length.
HeaderSection scanHeaderSection(std::string_view bytes) {
    HeaderSection out;
    out.end = out.bodyStart = bytes.size();
    for (size_t lineStart = 0, at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', lineStart)) {
        if (at == 0 || bytes[at - 1] != '\r')
            out.crlfOnly = false;
        if (lineStart > 0 && out.crlfOnly && !out.hasContentLength) {
            out.hasContentLength =
                isContentLengthLine(bytes.substr(lineStart, at - 1 - lineStart), out.contentLength);
        }
        lineStart = at + 1;
        if (lineStart < bytes.size() && bytes[lineStart] == '\n') {
            out.end = lineStart;
            out.bodyStart = lineStart + 1;
            out.crlfOnly = false;
            return out;
        }
        if (lineStart + 1 < bytes.size() && bytes[lineStart] == '\r' &&
            bytes[lineStart + 1] == '\n') {
            out.end = lineStart;
            out.bodyStart = lineStart + 2;
            return out;
        }
    }
    out.crlfOnly = false;
    return out;
}

// The cold paths of parsing, out of line so the code every datagram runs stays small.

// `section` rewritten with CRLF line ends; `scanned` takes the rewritten form's Content-Length.
[[gnu::cold, gnu::noinline]] QByteArray rewrittenHeaders(std::string_view section, size_t room,
                                                         HeaderSection& scanned) {
    QByteArray text = normalizedHeaders(section, room);
    const HeaderSection rewritten =
        scanHeaderSection(std::string_view(text.constData(), size_t(text.size())));
    scanned.hasContentLength = rewritten.hasContentLength;
    scanned.contentLength = rewritten.contentLength;
    return text;
}

// The bytes libosip2 reads when the datagram's own will not do: the (rewritten or copied)
// header section in `text`, then the body with any NUL as a space.
[[gnu::cold, gnu::noinline]] std::string_view withParserBody(QByteArray& text, const char* data,
                                                             const HeaderSection& scanned,
                                                             const QByteArray& body,
                                                             bool nulInBody) {
    if (scanned.crlfOnly)
        text = QByteArray(data, qsizetype(scanned.bodyStart));
    text.append(nulInBody ? QByteArray(body).replace('\0', ' ') : body);
    return std::string_view(text.constData(), size_t(text.size()));
}

// A compact header name ("k") written out in full, lower case ("supported").
[[gnu::cold, gnu::noinline]] void expandCompactName(osip_header_t* header) {
    const QByteArray full = headers::fullLowerName(header->hname);
    osip_free(header->hname);
    header->hname = osip_strdup(full.constData());
}

osip_via_t* topVia(osip_message_t* msg) {
    return static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0));
}

// The first parameter of `via` named `name` in any case, as libosip2's look-up finds it, but
// without its length and comparison calls for every name: each received message asks.
osip_generic_param_t* viaParamNamed(osip_via_t* via, std::string_view name) {
    osip_list_iterator_t at;
    for (void* item = osip_list_get_first(&via->via_params, &at); item;
         item = osip_list_get_next(&at)) {
        auto* param = static_cast<osip_generic_param_t*>(item);
        if (isNamed(param->gname, name))
            return param;
    }
    return nullptr;
}

osip_generic_param_t* viaParamOf(osip_message_t* msg, std::string_view name) {
    osip_via_t* via = topVia(msg);
    return via ? viaParamNamed(via, name) : nullptr;
}

// A NUL-terminated copy for libosip2 to own; null for empty text.
char* copyText(QByteArrayView text) {
    if (text.isEmpty())
        return nullptr;
    auto* copy = static_cast<char*>(osip_malloc(size_t(text.size()) + 1));
    std::memcpy(copy, text.data(), size_t(text.size()));
    copy[text.size()] = '\0';
    return copy;
}

// Gives `param` (or, when null, a new parameter `name` at the end of `via`) the value `value`;
// false when it already had it.
bool setViaValue(osip_via_t* via, osip_generic_param_t* param, const char* name,
                 QByteArrayView value) {
    if (!param) {
        osip_generic_param_add(&via->via_params, osip_strdup(name), copyText(value));
        return true;
    }
    if (param->gvalue && value == QByteArrayView(param->gvalue))
        return false;
    osip_free(param->gvalue);
    param->gvalue = copyText(value);
    return true;
}

QByteArray tagOf(osip_from_t* header) {
    osip_generic_param_t* tag = nullptr;
    if (!header || osip_from_get_tag(header, &tag) != OSIP_SUCCESS || !tag || !tag->gvalue)
        return {};
    return QByteArray(tag->gvalue);
}

void appendLine(QByteArray& out, const QByteArray& name, const QByteArray& value) {
    out.append(name).append(": ").append(value).append("\r\n");
}

// The lines of one structured header as the printer writes them.
void appendEntryLines(QByteArray& out, osip_message_t* msg, const osipheaders::Entry& entry) {
    const QList<QByteArray> values = osipheaders::values(msg, entry);
    if (entry.joined && !values.isEmpty()) {
        appendLine(out, entry.printName, values.join(", "));
    } else if (!entry.joined) {
        for (const QByteArray& value : values)
            appendLine(out, entry.printName, value);
    }
}

void dropTrace(const char*, int, osip_trace_level_t, const char*, va_list) {}

} // namespace

// libosip2 would write its own trace lines (which may carry header values, credentials
// included) to the terminal: every level is switched off.
// A function-local static: after the first call, a check of one flag, no call.
void initializeSipParser() {
    static const bool initialized = [] {
        parser_init();
        osip_trace_initialize_func(TRACE_LEVEL0, &dropTrace);
        for (int level = TRACE_LEVEL0; level < END_TRACE_LEVEL; ++level)
            osip_trace_disable_level(osip_trace_level_t(level));
        return true;
    }();
    (void)initialized;
}

QByteArray unquote(const char* value) {
    QByteArray text(value ? value : "");
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        return text.mid(1, text.size() - 2);
    return text;
}

SipMessage::~SipMessage() {
    osip_message_free(msg_);
}

std::unique_ptr<SipMessage> SipMessage::parse(const char* data, int size) {
    initializeSipParser();
    if (!data || size <= 0)
        return nullptr;
    const std::string_view bytes(data, size_t(size));
    HeaderSection scanned = scanHeaderSection(bytes);
    const std::string_view section = bytes.substr(0, scanned.end);
    if (section.find('\0') != std::string_view::npos)
        return nullptr;
    // A header section already in CRLF form is parsed where it lies; others are rewritten.
    QByteArray text;
    if (!scanned.crlfOnly) [[unlikely]]
        text = rewrittenHeaders(section, bytes.size() - scanned.bodyStart, scanned);

    // The body is what Content-Length names (the rest of the datagram without one); libosip2
    // would accept a negative or too large value, so it is checked here first.
    const std::string_view rest = bytes.substr(scanned.bodyStart);
    size_t bodySize = rest.size();
    if (scanned.hasContentLength) {
        const int length = contentLengthValue(scanned.contentLength);
        if (length < 0 || size_t(length) > rest.size())
            return nullptr;
        bodySize = size_t(length);
    }
    QByteArray body(rest.data(), qsizetype(bodySize));
    // libosip2 reads the body as a C string; ours keeps the bytes as they came.
    const bool nulInBody = std::memchr(rest.data(), '\0', bodySize) != nullptr;
    std::string_view parsed = bytes.substr(0, scanned.bodyStart + bodySize);
    if (!scanned.crlfOnly || nulInBody) [[unlikely]]
        parsed = withParserBody(text, data, scanned, body, nulInBody);

    osip_message_t* raw = nullptr;
    if (osip_message_init(&raw) != OSIP_SUCCESS)
        return nullptr;
    std::unique_ptr<SipMessage> message(new SipMessage(raw));
    if (osip_message_parse(raw, parsed.data(), parsed.size()) != OSIP_SUCCESS ||
        !message->hasMandatoryHeaders())
        return nullptr;
    message->body_ = std::move(body);
    osip_list_iterator_t at;
    for (void* item = osip_list_get_first(&raw->headers, &at); item;
         item = osip_list_get_next(&at)) {
        auto* header = static_cast<osip_header_t*>(item);
        if (header->hname && header->hname[0] && !header->hname[1]) [[unlikely]]
            expandCompactName(header);
    }
    return message;
}

bool SipMessage::hasMandatoryHeaders() const {
    if (osip_list_size(&msg_->vias) == 0 || !msg_->from || !msg_->to || !msg_->call_id ||
        !msg_->call_id->number || !msg_->cseq || !msg_->cseq->method || !msg_->cseq->number)
        return false;
    // A Request-URI never carries headers, and its host is one (RFC 3261 19.1.1, 19.1.5).
    if (MSG_IS_REQUEST(msg_))
        return msg_->req_uri && msg_->sip_method && hasSoundHostPart(msg_->req_uri);
    return msg_->status_code >= 100 && msg_->status_code <= 699;
}

std::unique_ptr<SipMessage> SipMessage::createRequest(const QByteArray& method,
                                                      const QByteArray& uri) {
    initializeSipParser();
    osip_message_t* raw = nullptr;
    if (osip_message_init(&raw) != OSIP_SUCCESS)
        return nullptr;
    std::unique_ptr<SipMessage> message(new SipMessage(raw));
    osip_uri_t* parsed = nullptr;
    osip_uri_init(&parsed);
    if (osip_uri_parse(parsed, uri.constData()) != OSIP_SUCCESS) {
        osip_uri_free(parsed);
        return nullptr;
    }
    osip_message_set_method(raw, osip_strdup(method.constData()));
    osip_message_set_uri(raw, parsed);
    osip_message_set_version(raw, osip_strdup("SIP/2.0"));
    return message;
}

std::unique_ptr<SipMessage> SipMessage::createResponse(const SipMessage& request, int code,
                                                       const QByteArray& reason) {
    initializeSipParser();
    osip_message_t* raw = nullptr;
    if (osip_message_init(&raw) != OSIP_SUCCESS)
        return nullptr;
    std::unique_ptr<SipMessage> message(new SipMessage(raw));
    osip_message_t* from = request.msg_;
    osip_message_set_version(raw, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(raw, code);
    const char* text = reason.isEmpty() ? osip_message_get_reason(code) : reason.constData();
    osip_message_set_reason_phrase(raw, osip_strdup(text ? text : "Unknown"));
    osip_list_clone(&from->vias, &raw->vias, (int (*)(void*, void**)) & osip_via_clone);
    osip_from_clone(from->from, &raw->from);
    osip_to_clone(from->to, &raw->to);
    osip_call_id_clone(from->call_id, &raw->call_id);
    osip_cseq_clone(from->cseq, &raw->cseq);
    return message;
}

std::unique_ptr<SipMessage> SipMessage::clone() const {
    osip_message_t* copy = nullptr;
    if (osip_message_clone(msg_, &copy) != OSIP_SUCCESS)
        return nullptr;
    std::unique_ptr<SipMessage> message(new SipMessage(copy));
    message->body_ = body_;
    return message;
}

bool SipMessage::isRequest() const {
    return MSG_IS_REQUEST(msg_);
}

QByteArray SipMessage::method() const {
    return QByteArray(msg_->sip_method);
}

QByteArrayView SipMessage::methodView() const {
    return msg_->sip_method ? QByteArrayView(msg_->sip_method) : QByteArrayView();
}

QByteArray SipMessage::requestUri() const {
    return printUri(msg_->req_uri);
}

int SipMessage::setRequestUri(const QByteArray& uri) {
    osip_uri_t* parsed = nullptr;
    osip_uri_init(&parsed);
    if (osip_uri_parse(parsed, uri.constData()) != OSIP_SUCCESS) {
        osip_uri_free(parsed);
        return Status::InvalidUri;
    }
    osip_uri_free(msg_->req_uri);
    msg_->req_uri = parsed;
    touch();
    return Status::Success;
}

int SipMessage::statusCode() const {
    return msg_->status_code;
}

QByteArray SipMessage::reasonPhrase() const {
    return QByteArray(msg_->reason_phrase);
}

QByteArray SipMessage::callId() const {
    if (!msg_->call_id)
        return {};
    QByteArray id(msg_->call_id->number);
    if (msg_->call_id->host)
        id.append('@').append(msg_->call_id->host);
    return id;
}

int SipMessage::cseq() const {
    return msg_->cseq && msg_->cseq->number ? std::atoi(msg_->cseq->number) : 0;
}

QByteArray SipMessage::cseqMethod() const {
    return msg_->cseq ? QByteArray(msg_->cseq->method) : QByteArray();
}

QByteArrayView SipMessage::cseqMethodView() const {
    return msg_->cseq && msg_->cseq->method ? QByteArrayView(msg_->cseq->method) : QByteArrayView();
}

void SipMessage::setCSeq(int number, const QByteArray& method) {
    if (msg_->cseq)
        osip_cseq_free(msg_->cseq);
    osip_cseq_init(&msg_->cseq);
    osip_cseq_set_number(msg_->cseq, osip_strdup(QByteArray::number(number).constData()));
    osip_cseq_set_method(msg_->cseq, osip_strdup(method.constData()));
    touch();
}

QByteArray SipMessage::fromTag() const {
    return tagOf(msg_->from);
}

QByteArray SipMessage::toTag() const {
    return tagOf(msg_->to);
}

bool SipMessage::hasToTag() const {
    osip_generic_param_t* tag = nullptr;
    return msg_->to && osip_from_get_tag(msg_->to, &tag) == OSIP_SUCCESS && tag && tag->gvalue &&
           tag->gvalue[0];
}

void SipMessage::setToTag(const QByteArray& tag) {
    if (!msg_->to || !toTag().isEmpty())
        return;
    osip_to_set_tag(msg_->to, osip_strdup(tag.constData()));
    touch();
}

int SipMessage::viaCount() const {
    return osip_list_size(&msg_->vias);
}

QByteArray SipMessage::viaBranch() const {
    return viaBranchView().toByteArray();
}

QByteArrayView SipMessage::viaBranchView() const {
    const osip_generic_param_t* param = viaParamOf(msg_, "branch");
    return param && param->gvalue ? QByteArrayView(param->gvalue) : QByteArrayView();
}

HostPort SipMessage::viaSentBy() const {
    const QByteArrayView host = viaHostView();
    return host.isEmpty() ? HostPort{} : HostPort{host.toByteArray(), viaPort()};
}

QByteArrayView SipMessage::viaHostView() const {
    const osip_via_t* via = topVia(msg_);
    return via && via->host ? QByteArrayView(via->host) : QByteArrayView();
}

quint16 SipMessage::viaPort() const {
    const osip_via_t* via = topVia(msg_);
    return quint16(via && via->port ? std::atoi(via->port) : 0);
}

bool SipMessage::viaHasParam(const char* name) const {
    return viaParamOf(msg_, name) != nullptr;
}

QByteArray SipMessage::viaParam(const char* name) const {
    const osip_generic_param_t* param = viaParamOf(msg_, name);
    return param && param->gvalue ? QByteArray(param->gvalue) : QByteArray();
}

void SipMessage::recordViaSource(const sockaddr_in& source) {
    osip_via_t* via = topVia(msg_);
    if (!via)
        return;
    osip_generic_param_t* rport = nullptr;
    osip_generic_param_t* received = nullptr;
    osip_list_iterator_t at;
    for (void* item = osip_list_get_first(&via->via_params, &at); item && !(rport && received);
         item = osip_list_get_next(&at)) {
        auto* param = static_cast<osip_generic_param_t*>(item);
        if (!rport && isNamed(param->gname, "rport"))
            rport = param;
        else if (!received && isNamed(param->gname, "received"))
            received = param;
    }
    const DottedHost host(source);
    if (!rport && via->host && host.view() == QByteArrayView(via->host))
        return; // sent from where the Via says
    bool changed = setViaValue(via, received, "received", host.view());
    if (rport) {
        char port[8] = {};
        const char* end = std::to_chars(port, port + sizeof port - 1, ntohs(source.sin_port)).ptr;
        changed = setViaValue(via, rport, "rport", QByteArrayView(port, end - port)) || changed;
    }
    if (changed)
        touch();
}

int SipMessage::setViaBranch(const QByteArray& branch) {
    osip_via_t* via = topVia(msg_);
    if (!via)
        return Status::InvalidMessage;
    if (setViaValue(via, viaParamNamed(via, "branch"), "branch", branch))
        touch();
    return Status::Success;
}

int SipMessage::pushVia(const QByteArray& value) {
    osip_via_t* via = nullptr;
    osip_via_init(&via);
    if (osip_via_parse(via, value.constData()) != OSIP_SUCCESS) {
        osip_via_free(via);
        return Status::InvalidMessage;
    }
    osip_list_add(&msg_->vias, via, 0);
    touch();
    return Status::Success;
}

QByteArray SipMessage::header(const QByteArray& name) const {
    const QList<QByteArray> all = headerValues(name);
    return all.isEmpty() ? QByteArray() : all.first();
}

QList<QByteArray> SipMessage::headerValues(const QByteArray& name) const {
    if (const osipheaders::Entry* entry = osipheaders::find(name))
        return osipheaders::values(msg_, *entry);
    QList<QByteArray> out;
    for (int i = 0; i < osip_list_size(&msg_->headers); ++i) {
        auto* header = static_cast<osip_header_t*>(osip_list_get(&msg_->headers, i));
        if (header->hname && headers::sameName(header->hname, name))
            out.append(QByteArray(header->hvalue ? header->hvalue : ""));
    }
    return out;
}

int SipMessage::addHeader(const QByteArray& name, const QByteArray& value) {
    // Checked where it enters: a value must not end its line and start a header of its own.
    if (!headers::isTokenName(name) || !headers::staysOnItsLine(value))
        return Status::InvalidArgument;
    if (osipheaders::find(name) || headers::sameName(name, "Content-Length")) {
        if (headers::sameName(name, "Content-Length"))
            return Status::InvalidArgument; // written by the printer
        if (osipheaders::find(name)->set(msg_, value.constData()) != OSIP_SUCCESS)
            return Status::InvalidMessage;
        touch();
        return Status::Success;
    }
    osip_header_t* header = nullptr;
    osip_header_init(&header);
    header->hname = osip_strdup(name.constData());
    header->hvalue = osip_strdup(value.constData());
    osip_list_add(&msg_->headers, header, -1);
    touch();
    return Status::Success;
}

void SipMessage::removeHeaders(const QByteArray& name) {
    if (const osipheaders::Entry* entry = osipheaders::find(name)) {
        osipheaders::remove(msg_, *entry);
        touch();
        return;
    }
    for (int i = osip_list_size(&msg_->headers) - 1; i >= 0; --i) {
        auto* header = static_cast<osip_header_t*>(osip_list_get(&msg_->headers, i));
        if (header->hname && headers::sameName(header->hname, name)) {
            osip_list_remove(&msg_->headers, i);
            osip_header_free(header);
        }
    }
    touch();
}

void SipMessage::setBody(const QByteArray& contentType, const QByteArray& body) {
    removeHeaders("Content-Type");
    if (!contentType.isEmpty())
        osip_message_set_content_type(msg_, contentType.constData());
    body_ = body;
    touch();
}

void SipMessage::touch() {
    osip_message_force_update(msg_);
}

QByteArray SipMessage::printHeaderLines(const QByteArray& name) const {
    QByteArray out;
    if (const osipheaders::Entry* entry = osipheaders::find(name))
        appendEntryLines(out, msg_, *entry);
    return out;
}

QByteArray SipMessage::print() const {
    QByteArray out;
    out.reserve(1024 + body_.size());
    if (isRequest()) {
        out.append(method()).append(' ').append(requestUri()).append(" SIP/2.0\r\n");
    } else {
        out.append("SIP/2.0 ").append(QByteArray::number(statusCode())).append(' ');
        out.append(reasonPhrase()).append("\r\n");
    }
    const auto printGeneric = [&](bool maxForwards) {
        for (int i = 0; i < osip_list_size(&msg_->headers); ++i) {
            auto* header = static_cast<osip_header_t*>(osip_list_get(&msg_->headers, i));
            if (!header->hname || headers::sameName(header->hname, "Max-Forwards") != maxForwards)
                continue;
            appendLine(out, headers::printName(header->hname),
                       QByteArray(header->hvalue ? header->hvalue : ""));
        }
    };
    for (const osipheaders::Entry& entry : osipheaders::entries()) {
        if (std::strcmp(entry.lowerName, "allow") == 0)
            printGeneric(false); // extension headers go before the capability lists
        appendEntryLines(out, msg_, entry);
        if (std::strcmp(entry.lowerName, "via") == 0)
            printGeneric(true);
    }
    appendLine(out, "Content-Length", QByteArray::number(body_.size()));
    out.append("\r\n").append(body_);
    return out;
}

} // namespace stack
