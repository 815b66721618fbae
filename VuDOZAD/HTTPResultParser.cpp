// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/HTTPResultParser.h"

#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Xml.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

// The reply's root element, or nothing when the text is not a readable XML document.
struct Reply {
    // Owns the parsed tree. root points into it, so nodes read through root stay valid only while
    // this Reply lives.
    platform::xml::Doc doc;
    xmlNode* root = nullptr;

    explicit Reply(const QString& text) {
        // A null text skips parsing and leaves root null.
        if (text.isNull())
            return;
        doc = platform::xml::parse(text.toUtf8());
        // A declared entity would be read through its reference as the reply's own text.
        if (doc && !declaresEntities(doc->intSubset) && !declaresEntities(doc->extSubset))
            root = xmlDocGetRootElement(doc.get());
    }
    static bool declaresEntities(const xmlDtd* dtd) {
        // General or parameter entities count, in either the internal or the external subset.
        return dtd && (dtd->entities || dtd->pentities);
    }
    bool readable() const { return root != nullptr; }
};

// The first direct child element of `parent` with this local name.
xmlNode* child(xmlNode* parent, const char* name) {
    // Only direct children are searched, so a nested element of that name is not found.
    for (xmlNode* node = parent->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE &&
            xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)))
            return node;
    }
    return nullptr;
}

// The element's whole text content, untrimmed.
QString text(xmlNode* node) {
    // The content joins the text of all descendants; the returned buffer is freed with xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return value;
}

QString childText(xmlNode* parent, const char* name) {
    xmlNode* node = child(parent, name);
    // An absent child gives a null text, which the callers store as is.
    return node ? text(node) : QString();
}

// The integer of the reply's first "result"; nothing when the reply is unreadable or has none.
std::optional<int> resultCode(const Reply& document) {
    if (!document.readable())
        return std::nullopt;
    // Only the first result counts; later ones are ignored.
    xmlNode* result = child(document.root, "result");
    if (!result)
        return std::nullopt;
    return platform::intValue(text(result));
}

QString expiryDate(const QString& secondsText) {
    // Qt's date range is wide, but keep the seconds within what it can represent.
    constexpr double kLimit = 1e14;
    // Example: seconds of 86400.9 floor to 86400, which formats as 1970-01-02 in a UTC local zone.
    const double seconds =
        std::clamp(std::floor(platform::leadingDouble(secondsText)), -kLimit, kLimit);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::LocalTime).toString("yyyy-MM-dd");
}

} // namespace

int HTTPResultParser::parseResponse(const QString& reply) {
    // An unreadable reply and one without a result both give -1, as does a reply whose result is
    // itself -1.
    return resultCode(Reply(reply)).value_or(-1);
}

std::optional<UserInfoResult> HTTPResultParser::parseUserInfoResponse(const QString& reply) {
    const Reply document(reply);
    const std::optional<int> code = resultCode(document);
    if (!code)
        return std::nullopt;
    UserInfoResult info;
    info.setResultCode(*code);
    // Any code but 1 returns with only the code set.
    if (info.resultCode() != 1)
        return info;
    xmlNode* isNew = child(document.root, "isnew");
    // A missing isnew counts as new; when present, only the exact text "true" does.
    info.setIsNew(!isNew || text(isNew) == QLatin1String("true"));
    xmlNode* number = child(document.root, "number");
    // Each later field needs the one before: without number, neither name nor uid is read, and
    // without name, no uid is read.
    if (!number)
        return info;
    info.setStrNumber(text(number));
    xmlNode* name = child(document.root, "name");
    if (!name)
        return info;
    info.setStrPhone(text(name));
    if (xmlNode* uid = child(document.root, "uid"))
        info.setStrUID(text(uid));
    return info;
}

std::optional<PackageInfoResult> HTTPResultParser::parseWareInfoResponse(const QString& reply) {
    const Reply document(reply);
    // An empty optional never equals 1, so unreadable replies end here too.
    if (resultCode(document) != 1)
        return std::nullopt;
    PackageInfoResult plans;
    plans.setResultCode(1);
    xmlNode* freeMinutes = child(document.root, "freethreshold");
    xmlNode* payMinutes = child(document.root, "paythreshold");
    // Both thresholds are required, even though result 1 was already set on plans.
    if (!freeMinutes || !payMinutes)
        return std::nullopt;
    plans.setStrFreeMinute(text(freeMinutes));
    plans.setStrPayMinute(text(payMinutes));

    // Every direct ware element is read, in document order.
    for (xmlNode* ware = document.root->children; ware; ware = ware->next) {
        if (ware->type != XML_ELEMENT_NODE ||
            !xmlStrEqual(ware->name, reinterpret_cast<const xmlChar*>("ware")))
            continue;
        xmlNode* name = child(ware, "name");
        // A ware without a name is skipped.
        if (!name)
            continue;
        PackageInfo plan;
        plan.setStrName(text(name));
        plan.setStrTime(childText(ware, "biz"));
        plan.setStrExpireDate(expiryDate(childText(ware, "expiredate")));
        const QString type = childText(ware, "type");
        // Types other than "0" and "1" drop the plan.
        if (type == QLatin1String("0"))
            plans.freeArray().append(plan);
        else if (type == QLatin1String("1"))
            plans.payArray().append(plan);
    }
    return plans;
}
