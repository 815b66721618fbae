// SPDX-License-Identifier: GPL-3.0-or-later
// The spelling a result row shows, on the shipped pinyin data file: a character with several
// readings is spelled the way people say it in names, unless only a rarer reading was typed.
#include "SearchFixture.h"

#include <gtest/gtest.h>

using namespace searchtest;

namespace {

// The leading ':' makes this a Qt resource path, so the shipped data file is read from the
// built-in bundle.
const char* const kShippedData = ":/bundle/multipy_unicode.dat";

} // namespace

// Each row adds one contact, searches the typed text, and requires a hit. It then checks the shown
// spelling and deletes the contact. The usual reading is shown unless the typing selects another:
// 重 gives chongqing for "cq" but zhongqing for "zq", and "liuy" makes 陆 show liu.
TEST(ShownSpelling, CommonNamesOnTheShippedData) {
    const struct {
        const char* name;
        const char* typed;
        const char* function;
        const char* spelling;
    } cases[] = {
        {"安娜", "an", "", "anna"},
        {"陆毅", "ly", "", "luyi"},
        {"陆毅", "59", kT9, "luyi"},
        {"陆毅", "l", "", "luyi"},
        {"陆毅", "陆毅", "", "luyi"},
        {"王红", "94", kT9, "wanghong"},
        {"韩红", "44", kT9, "hanhong"},
        {"孙红雷", "745", kT9, "sunhonglei"},
        {"莫文蔚", "699", kT9, "mowenwei"},
        {"莫言", "my", "", "moyan"},
        {"刘家明", "ljm", "", "liujiaming"},
        {"刘家明", "556", kT9, "liujiaming"},
        {"吴家明", "wjm", "", "wujiaming"},
        {"李大伟", "ldw", "", "lidawei"},
        {"李大伟", "539", kT9, "lidawei"},
        {"罗大佑", "ldy", "", "luodayou"},
        {"谢娜", "96", kT9, "xiena"},
        {"刘伯温", "lbw", "", "liubowen"},
        {"那英", "ny", "", "naying"},
        {"朴树", "ps", "", "pushu"},
        {"区家麟", "ojl", "", "oujialin"},
        {"梁朝伟", "梁朝伟", "", "liangchaowei"},
        {"梁朝伟", "lcw", "", "liangchaowei"},
        {"沈腾", "沈腾", "", "shenteng"},
        {"朝阳", "cy", "", "chaoyang"},
        {"长江", "cj", "", "changjiang"},
        {"万芳", "wf", "", "wanfang"},
        {"车晓", "cx", "", "chexiao"},
        {"丁俊晖", "djh", "", "dingjunhui"},
        {"冯小刚", "fxg", "", "fengxiaogang"},
        {"李宗盛", "lzs", "", "lizongsheng"},
        {"任贤齐", "rxq", "", "renxianqi"},
        {"张学友", "zxy", "", "zhangxueyou"},
        {"刘德华", "ldh", "", "liudehua"},
        {"贾玲", "l", "", "jialing"},
        // Surnames said by a rarer reading, and rarer readings typed on purpose, still show it.
        {"曾志伟", "zzw", "", "zengzhiwei"},
        {"单田芳", "stf", "", "shantianfang"},
        {"解晓东", "xxd", "", "xiexiaodong"},
        {"仇英", "qy", "", "qiuying"},
        {"重庆", "cq", "", "chongqing"},
        {"重庆", "zq", "", "zhongqing"},
        {"陆毅", "liuy", "", "liuyi"},
    };
    // One manager serves every row. The id rises per row, so a record left over from an earlier
    // row cannot share an id with the current one.
    SearchCoreManager manager(kShippedData);
    int id = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.name) + " / " + row.typed);
        ++id;
        const QString name = QString::fromUtf8(row.name);
        manager.AddContact(id, name, {});
        QList<int> nameMatch;
        manager.SearchWithFunc(QString::fromLatin1(row.function), QString::fromUtf8(row.typed),
                               nullptr, nameMatch, nullptr);
        // ASSERT ends the row before reading the spelling of a contact that the query missed.
        ASSERT_TRUE(nameMatch.contains(id));
        QString spelling;
        QList<int> matchPos;
        ASSERT_EQ(manager.GetPinYin(id, spelling, matchPos), 1);
        EXPECT_EQ(spelling.toStdString(), row.spelling);
        // Deleting the contact keeps the next row's search limited to that row's own contact.
        manager.DeleteContact(id);
    }
}
