// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/XMPPFeatures.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const char16_t* const kTlsNs = u"urn:ietf:params:xml:ns:xmpp-tls";
const char16_t* const kSaslNs = u"urn:ietf:params:xml:ns:xmpp-sasl";

// The mechanisms the XMPP library speaks that never reveal the password; it picks one of them
// over PLAIN when offered. Any other name it does not speak, or speaks only with PLAIN's risk.
bool keepsPassword(const QString& mechanism) {
    return mechanism == QLatin1String("SCRAM-SHA-1") ||
           mechanism == QLatin1String("SCRAM-SHA-256") ||
           mechanism == QLatin1String("SCRAM-SHA-512");
}

} // namespace

XMPPFeatures::Offer XMPPFeatures::classify(const QByteArray& features) {
    // The library prints the element with its "stream:" prefix but without declaring it, so
    // names are matched as written and namespaces read from the xmlns attributes.
    QXmlStreamReader reader(features);
    reader.setNamespaceProcessing(false);
    bool safeMechanism = false;
    bool inMechanisms = false;
    bool mechanismsSeen = false; // the library reads only the first <mechanisms/>
    int depth = 0;
    int mechanismsDepth = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == mechanismsDepth)
                inMechanisms = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = reader.qualifiedName();
        const auto ns = reader.attributes().value(QLatin1String("xmlns"));
        if (depth == 2 && name == QLatin1String("starttls") && ns == kTlsNs)
            return Offer::StartTLS;
        if (depth == 2 && name == QLatin1String("mechanisms") && ns == kSaslNs && !mechanismsSeen) {
            inMechanisms = true;
            mechanismsSeen = true;
            mechanismsDepth = depth;
        } else if (inMechanisms && depth == 3 && name == QLatin1String("mechanism")) {
            const QString mechanism = reader.readElementText().trimmed().toUpper();
            --depth; // readElementText consumed the end element
            if (keepsPassword(mechanism))
                safeMechanism = true;
        }
    }
    return safeMechanism ? Offer::SafeMechanism : Offer::PlainOnly;
}

bool XMPPFeatures::isScramAuth(const QByteArray& element) {
    static const QRegularExpression auth(
        QStringLiteral("^\\s*<(?:[\\w.-]+:)?auth\\b[^>]*\\bmechanism\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = auth.match(QString::fromUtf8(element));
    return match.hasMatch() && keepsPassword(match.captured(1));
}
