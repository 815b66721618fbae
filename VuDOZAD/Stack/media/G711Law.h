// SPDX-License-Identifier: GPL-3.0-or-later
// ITU-T G.711 A-law and µ-law companding of 16-bit linear samples. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace stack {

uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t code);
uint8_t linearToUlaw(int16_t sample);
int16_t ulawToLinear(uint8_t code);

constexpr uint8_t AlawSilence = 0xD5;
constexpr uint8_t UlawSilence = 0xFF;

} // namespace stack
