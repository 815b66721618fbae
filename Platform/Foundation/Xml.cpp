// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Xml.h"

#include <mutex>

namespace platform::xml {

namespace {

// Lets unique_ptr free the parser context on every return path.
struct ParserContextFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// Runs the library's global set-up once; concurrent first callers wait until it has finished.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

Doc parseWith(const QByteArray& bytes, int options, ParseError* error) {
    initialiseOnce();
    // Cleared first, so a success leaves no message from an earlier call.
    if (error)
        *error = {};
    std::unique_ptr<xmlParserCtxt, ParserContextFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        if (error)
            error->message = QStringLiteral("out of memory");
        return nullptr;
    }
    Doc doc(xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), nullptr, nullptr,
                              options));
    const xmlError* last = xmlCtxtGetLastError(ctxt.get());
    // Warnings below XML_ERR_ERROR do not count as failure.
    const bool failed = !doc || (last && last->level >= XML_ERR_ERROR);
    if (failed && error) {
        error->message = last && last->message ? QString::fromUtf8(last->message).trimmed()
                                               : QStringLiteral("not an XML document");
        error->line = last ? last->line : 0;
    }
    // Without recovery a failure returns null even when a document was built; with it, the
    // document comes back and the error is still filled in.
    if (failed && !(options & XML_PARSE_RECOVER))
        return nullptr;
    return doc;
}

} // namespace

// No network access for external resources, and no diagnostics printed by the library itself.
int safeParseOptions() {
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

Doc parse(const QByteArray& bytes, ParseError* error) {
    return parseWith(bytes, safeParseOptions(), error);
}

Doc parseRecovering(const QByteArray& bytes, ParseError* error) {
    return parseWith(bytes, safeParseOptions() | XML_PARSE_RECOVER, error);
}

} // namespace platform::xml
