# Every Debian library the project links, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
# The Lua 5.1 builds of lpeg and cjson; LuaJIT supplies the Lua API they call.
find_library(LPEG_LIBRARY NAMES lua5.1-lpeg REQUIRED)
find_library(CJSON_LIBRARY NAMES lua5.1-cjson REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf SDL2_image SDL2_mixer)

add_library(rpg_deps INTERFACE)
add_library(rpg::deps ALIAS rpg_deps)
target_link_libraries(rpg_deps INTERFACE
    Threads::Threads ZLIB::ZLIB OpenSSL::Crypto nlohmann_json::nlohmann_json
    PkgConfig::LUAJIT ${LPEG_LIBRARY} ${CJSON_LIBRARY} PkgConfig::LIBZIP PkgConfig::WEBP
    PkgConfig::SPNG PkgConfig::TURBOJPEG PkgConfig::VORBISFILE PkgConfig::CURL PkgConfig::SDL2
    ${CMAKE_DL_LIBS})
