# The browser build's libraries: the static wasm SDL stack that scripts/web.sh builds into a
# sysroot, linked by full path (a plain -lSDL2_mixer would make emcc reach for its own ports).
set(MORROWGATE_WEB_SYSROOT "$ENV{HOME}/.cache/morrowgate-web/sysroot" CACHE PATH
    "The wasm SDL stack built by scripts/web.sh")
set(sysroot "${MORROWGATE_WEB_SYSROOT}")
if(NOT EXISTS "${sysroot}/lib/libSDL2.a")
  message(FATAL_ERROR "no wasm SDL stack in ${sysroot}: build with scripts/web.sh")
endif()

# Small over fast: the page's download is the slowest part of its start. -Os, not -Oz: as small
# within 0.1 %, and -Oz doubled the slowest frame of a room change in the browser. The renderer,
# which paints every look on the CPU, keeps -O2 (platform/web/CMakeLists.txt).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os")
# The browser's own exceptions (every phone browser since 2022 has them): less code than
# emscripten's JavaScript stand-in, and no call out to JavaScript around each call that may throw.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Optimised across all of the game's files when linked: a function another file calls once is
# folded into it, and what no one calls goes.
add_compile_options(-flto)
add_link_options(-flto)
# No RTTI: every std::function kept the mangled name of its lambda's type (90 KB of names).
# Behaviours are found by type without dynamic_cast (MG_BEHAVIOUR_KIND, runtime/behaviour.h).
add_compile_options(-fno-rtti)

add_library(mg_web_sdl INTERFACE)
target_include_directories(mg_web_sdl SYSTEM INTERFACE "${sysroot}/include")
target_link_libraries(mg_web_sdl INTERFACE
  "${sysroot}/lib/libSDL2_ttf.a" "${sysroot}/lib/libfreetype.a"
  "${sysroot}/lib/libSDL2_image.a" "${sysroot}/lib/libSDL2_mixer.a" "${sysroot}/lib/libSDL2.a")

# The fonts are packaged with the page, in a folder of its own file system.
set(MORROWGATE_FONT_DIR "/fonts")

# The names the renderer and the SDL backend link on the desktop, here the wasm stack.
add_library(PkgConfig::MG_SDL_RENDER ALIAS mg_web_sdl)
add_library(PkgConfig::MG_SDL ALIAS mg_web_sdl)
