/*
 * Builds a complete WAV file in memory, header first, with its numbers low byte first.
 */
#pragma once

#include <cstdint>

#include "engine/core/Bytes.h"

// A PCM WAV file of silence lasting `seconds` (8 kHz, mono, 8-bit).
inline engine::Bytes wavClip(double seconds) {
    const auto samples = static_cast<std::uint32_t>(seconds * 8000);
    engine::Bytes b;
    auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    auto number = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("RIFF");
    // Counts what follows this field: one second gives 36 + 8000 = 8036.
    number(36 + samples, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);
    number(1, 2);
    number(8000, 4);
    number(8000, 4);
    number(1, 2);
    number(8, 2);
    text("data");
    number(samples, 4);
    // 8-bit PCM is unsigned, so silence is 128, not 0.
    b.resize(b.size() + samples, 128);
    return b;
}
