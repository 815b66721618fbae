// SPDX-License-Identifier: GPL-3.0-or-later
// URIs and name-addr headers printed for the wire. libosip2 unescapes a URI's user part when
// it parses and leaves "?" bare when it prints, where parsers take it for the start of the
// URI's headers; these print "?" in the user part escaped again. Any thread.
#pragma once

#include <QByteArray>
#include <osipparser2/osip_uri.h>

namespace stack {

// The URI as libosip2 prints it, its user part's "?" as "%3F"; empty when it does not print.
QByteArray printUri(const osip_uri_t* uri);

// `printed`, a header libosip2 printed from a structure holding `uri` (From, To, Contact,
// Route, Record-Route), with that URI printed as printUri does.
QByteArray withUriPrinted(const QByteArray& printed, const osip_uri_t* uri);

} // namespace stack
