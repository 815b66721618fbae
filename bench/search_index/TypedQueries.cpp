// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/search_index/TypedQueries.h"

#include "DKVoip/Public/SearchCore/PinYinTables.h"
#include "DKVoip/Public/SearchCore/SearchTree.h"

namespace {

const char* const kT9 = "22233344455566677778889999";
// Typed texts are between these two lengths, counted in characters or digits.
constexpr int kShortest = 2;
constexpr int kLongest = 8;

QString t9Digits(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar::fromLatin1(kT9[c.unicode() - u'a']);
    }
    return text;
}

// Every text handed out in this process, whichever instance handed it out.
std::set<QString>& handedOut() {
    // Shared by every instance, so no two TypedQueries ever return the same text.
    static std::set<QString> texts;
    return texts;
}

} // namespace

TypedQueries::TypedQueries(const searchcore::SearchTree& readings,
                           const std::vector<SeededContact>& contacts, bool t9, unsigned seed)
    : t9_(t9), random_(seed) {
    contacts_.reserve(contacts.size());
    for (const SeededContact& contact : contacts) {
        Spelt spelt;
        // Spaces are removed first, so each remaining character adds one syllable.
        const QString name = contact.fullName().remove(u' ');
        for (qsizetype i = 0; i < name.size(); ++i) {
            const searchcore::WordCode wc = searchcore::Word2Code(readings, name[i].unicode());
            const QString syllable = wc.hasReadings()
                                         ? QString::fromLatin1(searchcore::PinYinCode[wc.iCodes[0]])
                                         : QString(QChar(wc.iWord)).toLower();
            spelt.initials += syllable.front();
            spelt.spelling += syllable;
            // The first character's syllable is skipped. For three syllables a, b and c,
            // givenSpelling is "bc".
            if (i > 0)
                spelt.givenSpelling += syllable;
        }
        spelt.numbers = contact.phones;
        contacts_.push_back(std::move(spelt));
    }
}

QString TypedQueries::candidate() {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    };
    const Spelt& contact = contacts_[static_cast<size_t>(pick(0, int(contacts_.size()) - 1))];
    const int length = pick(kShortest, kLongest);
    // The number case, 3, can be chosen only on the dial pad. Each case is equally likely.
    switch (pick(0, t9_ ? 3 : 2)) {
    case 0:
        return contact.initials.left(length);
    case 1:
        return contact.spelling.left(length);
    case 2:
        return contact.givenSpelling.left(length);
    default: {
        const QString& number = contact.numbers[pick(0, int(contact.numbers.size()) - 1)];
        // The start is chosen so that the run fits inside the number. For an 11-digit number and
        // length 4, it starts somewhere from 0 to 7.
        return number.mid(pick(0, int(number.size()) - length), length);
    }
    }
}

QString TypedQueries::next() {
    for (;;) {
        QString text = candidate();
        if (t9_)
            text = t9Digits(text);
        // The check runs after the T9 conversion, so two letter texts that give the same digits
        // count as one. Texts shorter than kShortest, such as those from a short name, are thrown
        // away and another is drawn.
        if (text.size() >= kShortest && handedOut().insert(text).second)
            return text;
    }
}
