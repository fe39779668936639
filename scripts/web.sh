#!/usr/bin/env bash
# Builds the game for phone browsers (WebAssembly) into build/web/site/morrowgate.html.
#
#   scripts/web.sh            install what is missing, build the SDL stack once, build the game
#                             and pack the page into build/web/site
#   scripts/web.sh --serve    the same, then serve build/web/site on 127.0.0.1 and print the address
#
# The SDL libraries are built from Debian's source packages, fetched into ~/.cache/morrowgate-web/src
# at build time, as static wasm libraries in ~/.cache/morrowgate-web/sysroot-<recipe>; that happens
# once per machine, and again whenever the recipe below changes (MORROWGATE_WEB_CACHE names another
# folder). The desktop build and ./check do not depend on anything here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
web=$root/build/web
# The SDL stack and its sources live outside the checkout so a fresh clone (and CI) reuses them.
cache=${MORROWGATE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morrowgate-web}
src=$cache/src
port=${MORROWGATE_WEB_PORT:-8080}

serve=0
for a in "$@"; do
  case "$a" in
    --serve) serve=1 ;;
    *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
  esac
done

# --- what the build needs from Debian ------------------------------------------------------
scripts/deps.sh emscripten dpkg-dev cmake ninja-build nlohmann-json3-dev fonts-dejavu-core \
  python3-fonttools
# Debian's emcc finds its JavaScript modules (acorn, ...) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc)

# --- the sources, from the mirror this machine's apt already uses ---------------------------
apt_mirror() {
  local uri
  uri=$(grep -hE '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '{print $2}' | grep -E '/debian/?$' | head -1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -hE '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' |
      grep -E '/debian/?$' | head -1 || true)
  fi
  echo "$uri"
}

fetch_sources() {
  # A private list for this one call: the machine's own apt configuration stays as it is.
  local mirror suite apt_dir
  mirror=$(apt_mirror)
  if [ -z "$mirror" ]; then
    echo "web.sh: cannot find a Debian mirror in this machine's apt sources" >&2
    exit 1
  fi
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$src"
  echo "deb-src $mirror $suite main" >"$apt_dir/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  (cd "$src" && apt-get "${opts[@]}" source -qq "$@")
}

# The unpacked source folder of a Debian source package (name-version).
source_dir() {
  find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1
}

cmake_lib() {
  # cmake_lib NAME SOURCE-DIR [cmake options...]
  local name=$1 dir=$2 started=$SECONDS
  shift 2
  echo "-- building $name"
  emcmake cmake -S "$dir" -B "$cache/stack/$name" -G Ninja \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DCMAKE_FIND_ROOT_PATH="$sysroot" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/stack/$name.log" 2>&1 ||
    { tail -30 "$cache/stack/$name.log"; exit 1; }
  cmake --build "$cache/stack/$name" -j "$jobs" >>"$cache/stack/$name.log" 2>&1 ||
    { tail -30 "$cache/stack/$name.log"; exit 1; }
  cmake --install "$cache/stack/$name" >>"$cache/stack/$name.log" 2>&1 ||
    { tail -30 "$cache/stack/$name.log"; exit 1; }
  echo "   $name: $((SECONDS - started)) s"
}

# edit FILE PERL-EXPRESSION: a change to a copy of a library's source, refused when it changes
# nothing (a new Debian version that moved the code would otherwise lose it unseen).
edit() {
  local before
  before=$(sha256sum <"$1")
  perl -0pi -e "$2" "$1"
  [ "$(sha256sum <"$1")" != "$before" ] || { echo "web.sh: no change to $1 from: $2" >&2; exit 1; }
}

build_stack() {
  local started=$SECONDS
  rm -rf "$sysroot" "$cache/stack"
  mkdir -p "$sysroot/include" "$cache/stack"
  local names=(libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer freetype)
  local need=()
  for n in "${names[@]}"; do [ -n "$(source_dir "$n")" ] || need+=("$n"); done
  ((${#need[@]} == 0)) || fetch_sources "${need[@]}"

  # Small over fast (the page's download is its slowest part), but fast where pictures and
  # letters are drawn (SDL2_image's SVG rasteriser, FreeType). What the game never calls is not
  # built: no joystick, haptics, sensors, power or audio in SDL (the page plays its sounds
  # through Web Audio itself), nor its iconv tables (libc's carried 140 KB of Asian code pages;
  # SDL's own converter knows the UTF forms, all SDL_ttf asks for), its dummy and offscreen
  # drivers, or its software renderer, blitters and YUV (the page composes through WebGL, and
  # the game converts its pictures itself); FreeType's TrueType
  # driver alone, without what DejaVu Sans never needs (variations, colour, bitmaps, Mac and
  # compressed fonts) nor its hinting interpreter (the page's fonts carry no hints); SVG
  # pictures only; WAV sounds only (SDL_mixer, which the desktop sound
  # code compiles against).
  local small=(-DCMAKE_BUILD_TYPE=MinSizeRel)
  local fast=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")
  # SDL's own build has no switch for these either, so a copy of its source is changed. Its
  # GLES2 renderer calls the GL functions it uses directly instead of asking for each by name:
  # emscripten's eglGetProcAddress knows all of WebGL's, so it kept every one of them (a table
  # of names in the wasm and a function in the script each) for the 56 the renderer uses; SDL's
  # own few look-ups get the six functions they ask for. Nor does it log events (only with a
  # hint the page never sets; the messages' text alone was 3 KB).
  local sdl=$cache/stack/sdl2-src
  cp -a "$(source_dir libsdl2)" "$sdl"
  edit "$sdl/src/render/opengles2/SDL_render_gles2.c" \
    's/#elif SDL_VIDEO_DRIVER_PANDORA\n/#elif SDL_VIDEO_DRIVER_PANDORA || defined(__EMSCRIPTEN__)\n/'
  edit "$sdl/src/video/emscripten/SDL_emscriptenopengles.c" \
    's/\(void \*\(EGLAPIENTRY \*\)\(const char \*\)\) eglGetProcAddress;/Emscripten_FewProcs;/'
  edit "$sdl/src/video/emscripten/SDL_emscriptenopengles.c" 's/\nint\nEmscripten_GLES_LoadLibrary/
static void *EGLAPIENTRY Emscripten_FewProcs(const char *name)
{
    static const struct { const char *name; void *proc; } procs[] = {
        { "glGetString", (void *) glGetString }, { "glGetIntegerv", (void *) glGetIntegerv },
        { "glGetError", (void *) glGetError }, { "glBindFramebuffer", (void *) glBindFramebuffer },
        { "glGetFramebufferAttachmentParameteriv", (void *) glGetFramebufferAttachmentParameteriv }
    };
    int i;
    for (i = 0; i < SDL_arraysize(procs); ++i) {
        if (SDL_strcmp(procs[i].name, name) == 0) {
            return procs[i].proc;
        }
    }
    return NULL;
}

int
Emscripten_GLES_LoadLibrary/'
  edit "$sdl/src/events/SDL_events.c" \
    's/    if \(SDL_EventLoggingVerbosity > 0\) \{\n        SDL_LogEvent\(event\);\n    \}\n//'
  cmake_lib SDL2 "$sdl" "${small[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_SYSTEM_ICONV=OFF \
    -DSDL_AUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DCMAKE_C_FLAGS=-DSDL_LEAN_AND_MEAN=1
  # FreeType's own build has no switch for its modules: a copy of its source with our list.
  local ft=$cache/stack/freetype-src
  cp -a "$(source_dir freetype)" "$ft"
  cat >"$ft/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  local off=(FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES FT_CONFIG_OPTION_SUBPIXEL_RENDERING
    FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_POSTSCRIPT_NAMES
    FT_CONFIG_OPTION_ADOBE_GLYPH_LIST FT_CONFIG_OPTION_MAC_FONTS
    FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG
    TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS
    TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_SFNT_NAMES TT_CONFIG_CMAP_FORMAT_0
    TT_CONFIG_CMAP_FORMAT_2 TT_CONFIG_CMAP_FORMAT_6 TT_CONFIG_CMAP_FORMAT_8
    TT_CONFIG_CMAP_FORMAT_10 TT_CONFIG_CMAP_FORMAT_13 TT_CONFIG_CMAP_FORMAT_14
    TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF TT_CONFIG_OPTION_BYTECODE_INTERPRETER)
  local o
  for o in "${off[@]}"; do
    grep -q "^#define $o\$" "$ft/include/freetype/config/ftoption.h" ||
      { echo "web.sh: FreeType has no option $o" >&2; exit 1; }
    sed -i "s|^#define $o\$|/* #undef $o */|" "$ft/include/freetype/config/ftoption.h"
  done
  cmake_lib freetype "$ft" "${fast[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_lib SDL2_ttf "$(source_dir libsdl2-ttf)" "${small[@]}" -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  # The page's pictures are all SVG: no PNG decoder or writer (no screenshots in the page), nor
  # the look-up of pictures emscripten preloaded (the page preloads none).
  local img=$cache/stack/sdl2-image-src
  cp -a "$(source_dir libsdl2-image)" "$img"
  edit "$img/IMG.c" 's/^#if(def)? __EMSCRIPTEN__$/#if 0/mg'
  cmake_lib SDL2_image "$img" "${fast[@]}" -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  # The game plays WAV it makes at start-up, nothing else: sound clips (SDL reads their RIFF
  # itself), no music, not even streamed WAV.
  cmake_lib SDL2_mixer "$(source_dir libsdl2-mixer)" "${small[@]}" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=OFF
  # nlohmann/json is header-only: the wasm build reads Debian's copy from the sysroot.
  ln -sfn /usr/include/nlohmann "$sysroot/include/nlohmann"
  echo "$recipe" >"$sysroot/.complete"
  echo "-- SDL stack built in $((SECONDS - started)) s"
}

mkdir -p "$src"
# One build of the stack at a time: other checkouts on this machine share the cache.
exec 9>"$cache/.lock"
flock 9
recipe=$(declare -f build_stack cmake_lib fetch_sources edit | sha256sum | cut -c1-16)
# A folder per recipe (about 6 MB each): checkouts on different recipes share the cache without
# rebuilding each other's stack.
sysroot=$cache/sysroot-$recipe
[ "$(cat "$sysroot/.complete" 2>/dev/null)" = "$recipe" ] || build_stack
flock -u 9

# --- the game --------------------------------------------------------------------------------
started=$SECONDS
# The script's minifier, at the version this emscripten was made with (its native build, with
# Java as its fallback), kept beside the SDL stack.
scripts/npm-tool.sh "$cache/closure" google-closure-compiler 20220104.0.0
export EM_CLOSURE_COMPILER=$cache/closure/node_modules/.bin/google-closure-compiler
# The minifier shortens every property name it is not told of: each Module.* or mg* name the page
# and its tests share with the game's script must be in platform/web/externs.js.
missing=$(grep -ohE '\b(Module|FS)\.[A-Za-z_$][A-Za-z0-9_$]*|\.mg[A-Z][A-Za-z0-9_]*' \
  platform/web/morrowgate.html platform/web/pre.js platform/web/*.cpp app/web.cpp tests/web/*.mjs |
  sed 's/.*\.//' | sort -u | while read -r n; do
    grep -qxF "Object.prototype.$n;" platform/web/externs.js || echo "$n"
  done)
if [ -n "$missing" ]; then
  echo "web.sh: platform/web/externs.js lacks names the page shares with the script:" $missing >&2
  exit 1
fi
# The page's SDL_image reads SVG alone: a picture in any other format would be missing there.
if grep -rhoE '"image" *: *"[^"]*"' content/library | grep -vE '\.svg"$'; then
  echo "web.sh: the page draws SVG pictures only; the content names others (above)" >&2
  exit 1
fi
# The page carries DejaVu Sans cut down to the letters the game draws (platform/web/letters.py)
# and to what SDL_ttf reads (no layout tables: it shapes no text; the old kern table it does
# read, so words are spaced as on the desktop): the fonts were most of the page's data. Nor their
# hinting instructions, half of what was left: a phone's dense screen draws the letters at 20
# pixels and more, where the outlines alone look the same.
fonts=$web/fonts
mkdir -p "$fonts"
/usr/bin/python3 platform/web/letters.py "$root" >"$fonts/letters.new"
if cmp -s "$fonts/letters.new" "$fonts/letters.txt"; then rm "$fonts/letters.new"; else mv "$fonts/letters.new" "$fonts/letters.txt"; fi
for f in DejaVuSans DejaVuSans-Bold; do
  if [ ! "$fonts/$f.ttf" -nt "$fonts/letters.txt" ] || [ ! "$fonts/$f.ttf" -nt "$0" ] ||
    [ ! "$fonts/$f.ttf" -nt "/usr/share/fonts/truetype/dejavu/$f.ttf" ]; then
    /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$f.ttf" \
      --text-file="$fonts/letters.txt" --layout-features= --drop-tables+=GDEF,GPOS,GSUB,MATH \
      --legacy-kern --no-hinting --output-file="$fonts/$f.ttf" 2>/dev/null
  fi
done
# MORROWGATE_WEB_PROFILING=1 keeps the wasm's function names, for a browser's CPU profiles (a
# little larger page); every other build goes back to the plain one.
emcmake cmake -S . -B "$web/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMORROWGATE_WEB_SYSROOT="$sysroot" -DMORROWGATE_TESTS=OFF \
  -DMORROWGATE_WEB_PROFILING="${MORROWGATE_WEB_PROFILING:-0}" >/dev/null
cmake --build "$web/game" --target morrowgate -j "$jobs"
echo "-- game built in $((SECONDS - started)) s" \
  "(wasm $(stat -c %s "$web/game/platform/web/morrowgate.wasm") bytes)"
# The page as it is served: hashed names, the content in two packages (what the first frame
# needs, the rest), compressed copies, the offline worker.
node "$root/platform/web/pack.mjs" "$web/game/platform/web" "$root/platform/web" \
  "$root/content/icons" "$web/site" "$root/content" "$fonts"

if ((serve)); then
  exec node "$root/platform/web/serve.mjs" "$web/site" "$port"
fi
