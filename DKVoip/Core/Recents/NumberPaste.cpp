// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/NumberPaste.h"

QString NumberPaste::numberFrom(const QString& pasted) {
    // Each UTF-16 unit alone: three UTF-8 bytes from U+0800 on; a surrogate half has no form
    // of its own and is refused the same way.
    for (const QChar unit : pasted)
        if (unit.unicode() >= 0x0800)
            return {};
    QString cleaned;
    for (const QChar c : pasted)
        if (c != u'(' && c != u')' && c != u'-' && c != u' ')
            cleaned += c;
    if (cleaned.size() >= 4 && cleaned.startsWith(QLatin1String("+86")))
        cleaned.insert(3, u' ');
    return isPureInt(cleaned) ? cleaned : QString();
}

bool NumberPaste::isPureInt(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}
