# The browser build's libraries: the static wasm SDL stack that scripts/web.sh builds into a
# sysroot, linked by full path (a plain -lSDL2_mixer would make emcc reach for its own ports).
set(MORROWGATE_WEB_SYSROOT "$ENV{HOME}/.cache/morrowgate-web/sysroot" CACHE PATH
    "The wasm SDL stack built by scripts/web.sh")
set(sysroot "${MORROWGATE_WEB_SYSROOT}")
if(NOT EXISTS "${sysroot}/lib/libSDL2.a")
  message(FATAL_ERROR "no wasm SDL stack in ${sysroot}: build with scripts/web.sh")
endif()

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${sysroot}/include")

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
