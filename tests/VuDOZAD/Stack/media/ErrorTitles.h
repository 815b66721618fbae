// SPDX-License-Identifier: GPL-3.0-or-later
// The titles an ErrorRecorder received, in order, for comparing with the expected list.
#pragma once

#include "support/ErrorRecorder.h"

#include <string>
#include <vector>

namespace mediatest {

inline std::vector<std::string> errorTitles(const ErrorRecorder& recorder) {
    std::vector<std::string> titles;
    for (const ErrorRecorder::Entry& entry : recorder.entries())
        titles.push_back(entry.title.toStdString());
    return titles;
}

} // namespace mediatest
