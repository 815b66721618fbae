// SPDX-License-Identifier: GPL-3.0-or-later
// What kind of number a QVariant holds, across Qt's many integer and floating types. Any thread.
#pragma once

#include <QVariant>

namespace platform {

inline bool isIntegerValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool isRealValue(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Integer, real or bool: what the platform's settings hold as a number.
inline bool isNumberValue(const QVariant& value) {
    return value.typeId() == QMetaType::Bool || isIntegerValue(value) || isRealValue(value);
}

} // namespace platform
