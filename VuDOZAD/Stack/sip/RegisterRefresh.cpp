// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/RegisterRefresh.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/AuthClient.h"

#include <string_view>

namespace stack {

namespace {

// The headers a refresh changes, as the printer names them.
constexpr const char* kRefreshedHeaders[] = {"Via", "CSeq", "Authorization", "Proxy-Authorization"};

// How many "`name`: value" lines `lines` holds, each ending in CRLF with no CR, LF or NUL
// inside; -1 when any line is otherwise.
int countSoundLines(std::string_view lines, std::string_view name) {
    int count = 0;
    while (!lines.empty()) {
        const size_t end = lines.find("\r\n");
        if (end == std::string_view::npos)
            return -1;
        const std::string_view line = lines.substr(0, end);
        if (!line.starts_with(name) || line.substr(name.size()).substr(0, 2) != ": " ||
            line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            return -1;
        ++count;
        lines.remove_prefix(end + 2);
    }
    return count;
}

// Puts `lines` in place of the block of `name` lines in the header section of `bytes`; false
// when the number of lines differs or a new line is not sound.
bool spliceLines(QByteArray& bytes, std::string_view name, const QByteArray& lines) {
    const int wanted =
        countSoundLines(std::string_view(lines.constData(), size_t(lines.size())), name);
    if (wanted < 0)
        return false;
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    const size_t sectionEnd = text.find("\r\n\r\n");
    if (sectionEnd == std::string_view::npos)
        return false;
    const std::string_view section = text.substr(0, sectionEnd + 2);
    const std::string lineStart = "\r\n" + std::string(name) + ": ";
    size_t first = section.find(lineStart);
    if (first == std::string_view::npos)
        return wanted == 0;
    first += 2;
    size_t last = first;
    int present = 0;
    while (last < section.size() && section.substr(last).starts_with(lineStart.substr(2))) {
        last = section.find("\r\n", last) + 2;
        ++present;
    }
    if (present != wanted)
        return false;
    bytes.replace(qsizetype(first), qsizetype(last - first), lines);
    return true;
}

} // namespace

void RegisterRefresh::keep(const SipMessage& request, const QByteArray& printed,
                           const QList<QByteArray>& allow) {
    request_ = request.clone();
    printed_ = printed;
    allow_ = allow;
}

void RegisterRefresh::clear() {
    request_.reset();
    printed_.clear();
    allow_.clear();
}

std::unique_ptr<SipMessage> RegisterRefresh::next(int cseq, const QByteArray& branch,
                                                  AuthClient& auth, const HostPort& destination,
                                                  const QList<QByteArray>& allow,
                                                  QByteArray& printed) const {
    if (!request_ || allow != allow_)
        return nullptr;
    auto request = request_->clone();
    if (!request || request->setViaBranch(branch) != Status::Success)
        return nullptr;
    // The answers must take the kept ones' lines, else the refresh is built whole: asked
    // first, so that no nonce count is used for a request that is not sent.
    for (const QByteArray header :
         {QByteArray("Authorization"), QByteArray("Proxy-Authorization")}) {
        if (auth.answersFromMemory(destination, header) != request_->headerValues(header).size())
            return nullptr;
    }
    request->setCSeq(cseq, "REGISTER");
    request->removeHeaders("Authorization");
    request->removeHeaders("Proxy-Authorization");
    auth.answerFromMemory(*request, destination);
    printed = printed_;
    for (const char* name : kRefreshedHeaders) {
        if (!spliceLines(printed, name, request->printHeaderLines(name)))
            return nullptr;
    }
    return request;
}

} // namespace stack
