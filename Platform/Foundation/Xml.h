// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2 ownership holders and the one option set every XML reader of the program uses:
// no network, no entity substitution, no external DTD loading. Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <memory>

namespace platform::xml {

// XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING; never NOENT, DTDLOAD, DTDATTR, HUGE.
int safeParseOptions();

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* ctx) const { xmlXPathFreeContext(ctx); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* obj) const { xmlXPathFreeObject(obj); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using XPathContext = std::unique_ptr<xmlXPathContext, XPathContextFree>;
using XPathObject = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

struct ParseError {
    QString message;
    int line = 0;
};

// Parses with safeParseOptions(); null with `error` filled (message and line) on failure.
Doc parse(const QByteArray& bytes, ParseError* error = nullptr);
// The same options plus recovery: as much of a damaged document as can be read, with the first
// error in `error`. Only for salvaging a user's own damaged file.
Doc parseRecovering(const QByteArray& bytes, ParseError* error = nullptr);

} // namespace platform::xml
