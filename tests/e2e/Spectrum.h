// SPDX-License-Identifier: GPL-3.0-or-later
// The spectral check of what a call played: by Goertzel filters over the last second, the
// expected tone stands well above the other probe frequencies, at a level above silence (the
// echo canceller may take part of an echoed tone, never its place).
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

::testing::AssertionResult lastSecondDominatedBy(const std::vector<int16_t>& played, double hz);
