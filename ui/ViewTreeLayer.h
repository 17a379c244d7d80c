#pragma once

#include <cstdint>

// The stacked UI layers; Beg and Eof are bounds only.
enum class ViewTreeLayer : std::int32_t {
    Beg = -1,
    MainViewLayer = 0,
    FirstLayer = 1,
    SecondLayer = 2,
    ThirdLayer = 3,
    GuideLayer = 4,
    LoadingLayer = 5,
    TipsLayer = 6,
    Eof = 7
};
