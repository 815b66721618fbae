// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the dial pad's search rows with the matched letters or digits in red: a name
// row shows the name (and the pinyin when the name does not contain it), a phone row's detail
// shows the number with the typed digits red. Main thread (builds label runs).
#pragma once

#include "Platform/UI/Label.h"

#include <QList>
#include <QString>

struct RowText {
    QString text;
    QList<ui::TextRun> runs;
};

class SearchRowText {
public:
    // `name` " " stands for no name: the pinyin is shown instead. `matchPos` are positions in
    // the pinyin text; those outside it are left out.
    static RowText nameRow(const QString& name, const QString& pinyin, const QList<int>& matchPos);
    // The number with the first occurrence of `typed` red (no colour when it does not occur).
    static RowText phoneDetail(const QString& number, const QString& typed);
};
