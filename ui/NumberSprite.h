#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SpriteRenderer;
}

// A floating text's row: marks and numbers become sprite names with pixel widths, laid out as
// a row of pooled digit sprites centred on the row's origin, 100 pixels to a unit. Main thread
// only.
class NumberSprite : public engine::Component {
  public:
    struct NumStruct {
        std::string str;
        std::int32_t width = 0;
    };

    static constexpr std::array<std::int64_t, 10> NumList{
        1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    static constexpr engine::Vector3 DEFAULT_NUMSIZE{1, 1, 1};

    void addPreType(int attSource);
    void addActType(int attSource, int type);
    void addAdd(int attSource);
    void reduceRe(int attSource);
    // The digits of n (n >= 0; 0 writes none) with the heal or the damage prefix. Magnitudes up
    // to 2^31 fit, so a damage of INT_MIN shows all its digits.
    void addNum(int attSource, std::int64_t n);
    void reduceNum(int attSource, std::int64_t n);
    // Lays the waiting entries out once the component has started, and empties them.
    void buildNums();
    // The digit sprites back to the pool "num_fly", parked where they are.
    void returnPool();
    void dispose() { returnPool(); }

    std::vector<NumStruct> contents;
    std::int32_t h = 0;
    bool isCreate = false;
    std::vector<engine::Ref<engine::SpriteRenderer>> list;
    engine::Vector3 location;
    std::int32_t numWidth = -1;
    std::int32_t w = 0;

  protected:
    void Start() override;

  private:
    void addDigits(std::string_view prefix, std::int64_t n, std::int32_t width);
};
