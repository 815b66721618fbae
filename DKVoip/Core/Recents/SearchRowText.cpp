// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/SearchRowText.h"

namespace {

const QColor kMatch(Qt::red);

} // namespace

RowText SearchRowText::nameRow(const QString& name, const QString& pinyin,
                               const QList<int>& matchPos) {
    const QString shown = name == QLatin1String(" ") ? pinyin : name;
    RowText row;
    qsizetype offset = 0;
    // When the shown text already contains the pinyin, match positions index the shown text
    // directly. Otherwise the pinyin is appended after a blank and positions are shifted past it.
    // For example, name "张三" with pinyin "zhangsan" gives "张三 zhangsan" with offset 3, so position
    // 0 colours index 3.
    if (shown.contains(pinyin, Qt::CaseInsensitive)) {
        row.text = shown;
    } else {
        row.text = QStringLiteral("%1 %2").arg(shown, pinyin);
        offset = shown.size() + 1;
    }
    for (const int p : matchPos)
        if (p >= 0 && p < pinyin.size() && offset + p < row.text.size())
            row.runs.append({int(offset + p), 1, kMatch, std::nullopt});
    return row;
}

RowText SearchRowText::phoneDetail(const QString& number, const QString& typed) {
    RowText row{number, {}};
    // An empty `typed` is skipped explicitly, because indexOf of an empty text returns 0.
    const qsizetype at = typed.isEmpty() ? -1 : number.indexOf(typed);
    if (at >= 0)
        row.runs.append({int(at), int(typed.size()), kMatch, std::nullopt});
    return row;
}
