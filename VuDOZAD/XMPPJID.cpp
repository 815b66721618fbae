// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPJID.h"

#include <cstdlib>
#include <stringprep.h>

namespace {
// The limit applies to the UTF-8 bytes after preparation.
constexpr qsizetype kMaxPartBytes = 1023;
} // namespace

QString XMPPJID::prepare(const QString& text, const char* profile) {
    // An empty part is refused before stringprep runs.
    if (text.isEmpty())
        return {};
    char* out = nullptr;
    const QByteArray in = text.toUtf8();
    if (stringprep_profile(in.constData(), &out, profile, Stringprep_profile_flags(0)) !=
        STRINGPREP_OK) {
        // On failure `out` may still be allocated, or null, which free accepts.
        free(out);
        return {};
    }
    const QByteArray prepared(out);
    free(out);
    // A profile can map text to nothing, e.g. a part made only of removed characters.
    if (prepared.isEmpty() || prepared.size() > kMaxPartBytes)
        return {};
    return QString::fromUtf8(prepared);
}

QString XMPPJID::make(const QString& number, const QString& domain, const QString& resource,
                      QString* failingPart) {
    struct Part {
        const QString& text;
        const char* profile;
        const char* name;
        QString prepared;
    };
    // Checked in this order, so only the first failing part is reported.
    Part parts[] = {{number, "Nodeprep", "number", {}},
                    {domain, "Nameprep", "domain", {}},
                    {resource, "Resourceprep", "resource", {}}};
    for (Part& part : parts) {
        part.prepared = prepare(part.text, part.profile);
        // A null result marks failure, since prepare returns a null string on every refusal.
        if (part.prepared.isNull()) {
            if (failingPart)
                *failingPart = QString::fromLatin1(part.name);
            return {};
        }
    }
    return parts[0].prepared + QLatin1Char('@') + parts[1].prepared + QLatin1Char('/') +
           parts[2].prepared;
}
