#include "engine/assets/Texture.h"
#include "fuzz/FuzzInput.h"

// A PNG, JPEG or WebP picture as a texture is made from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] { engine::Texture::decode(fuzz::bytes(data, size), "fuzz"); });
}
