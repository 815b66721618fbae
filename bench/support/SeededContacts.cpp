// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/support/SeededContacts.h"

#include <random>

namespace {

// Every pick draws from the one generator in a fixed order, so with this seed each run yields the
// same contacts; adding, removing or reordering a pick changes every contact after it.
constexpr unsigned kSeed = 20240611;

const QString kSurnames =
    QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹"
                   "彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪"
                   "范金石廖贾夏韦方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝"
                   "龚邵万钱严单重");
// Some characters have several readings (行, 重, 单, 曾, 长, 乐, 和, 朝).
const QString kGiven = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰文辉建国"
                                      "红志海林云行重单曾长乐和朝晓婷雪梅鹏飞宇轩子涵欣怡浩然思");
const QStringList kFirst = {"Tom",   "Anna", "John", "Mary",  "Peter", "Lucy", "David",
                            "Grace", "Mike", "Sara", "James", "Emma",  "Leo",  "Olivia"};
const QStringList kLast = {"Lee",   "Smith", "Brown", "Wang",  "Chen",   "Taylor", "King",
                           "Moore", "Clark", "Hall",  "Young", "Walker", "Green",  "Baker"};

} // namespace

std::vector<SeededContact> seededContacts(int count, bool withLatinNames) {
    std::mt19937 random(kSeed);
    const auto pick = [&](qsizetype size) {
        return int(std::uniform_int_distribution<int>(0, int(size) - 1)(random));
    };
    const auto number = [&] {
        // A "1", then 3 + pick(7), a digit from 3 to 9, then random digits up to eleven
        // characters, e.g. "15" followed by nine digits.
        QString digits = QStringLiteral("1") + QString::number(3 + pick(7));
        while (digits.size() < 11)
            digits += QChar(u'0' + pick(10));
        return digits;
    };
    std::vector<SeededContact> list;
    // A negative count reserves nothing, and the loop below runs zero times, so the list comes
    // back empty.
    list.reserve(size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        SeededContact contact;
        // k % 3 == 2 picks indexes 2, 5, 8 and so on, one contact in three.
        if (withLatinNames && k % 3 == 2) {
            contact.latin = true;
            contact.given = kFirst[pick(kFirst.size())];
            contact.family = kLast[pick(kLast.size())];
        } else {
            contact.family = kSurnames[pick(kSurnames.size())];
            // 1 + pick(2) is one or two given characters.
            for (int given = 1 + pick(2); given > 0; --given)
                contact.given += kGiven[pick(kGiven.size())];
        }
        contact.phones.append(number());
        // A second number for about half the contacts; the pick is made for every contact, so it
        // shifts the sequence even when it is 0.
        if (pick(2) == 1)
            contact.phones.append(number());
        list.push_back(contact);
    }
    return list;
}
