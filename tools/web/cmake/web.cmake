# The browser build: included into the game's own CMake project (CMAKE_PROJECT_INCLUDE) when
# it is configured with emscripten by tools/web/build.sh. It points the project's package
# look-ups at the libraries built by tools/web/build-libs.sh (FURROW_WEB_PREFIX) and makes the
# furrow program a page's script: furrow.js, furrow.wasm and furrow.data (content and fonts).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "tools/web/cmake/web.cmake is for emscripten builds only")
endif()
set(FURROW_WEB_PREFIX "" CACHE PATH "Where tools/web/build-libs.sh installed the libraries")
if(NOT EXISTS "${FURROW_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "FURROW_WEB_PREFIX (${FURROW_WEB_PREFIX}) holds no libraries; run tools/web/build-libs.sh")
endif()
set(FURROW_WEB_DIR ${CMAKE_SOURCE_DIR}/web)  # the page and the script run before the game

# Packages: our small config files for SDL2 and nlohmann-json, the libraries' own paths for
# SQLite and Bullet, pkg-config files for SDL2_mixer and (empty) epoxy.
set(SDL2_DIR ${CMAKE_CURRENT_LIST_DIR}/config CACHE PATH "" FORCE)
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/config CACHE PATH "" FORCE)
set(SQLite3_INCLUDE_DIR ${FURROW_WEB_PREFIX}/include CACHE PATH "" FORCE)
set(SQLite3_LIBRARY ${FURROW_WEB_PREFIX}/lib/libsqlite3.a CACHE FILEPATH "" FORCE)
set(BULLET_INCLUDE_DIR ${FURROW_WEB_PREFIX}/include/bullet CACHE PATH "" FORCE)
set(BULLET_DYNAMICS_LIBRARY ${FURROW_WEB_PREFIX}/lib/libBulletDynamics.a CACHE FILEPATH "" FORCE)
set(BULLET_COLLISION_LIBRARY ${FURROW_WEB_PREFIX}/lib/libBulletCollision.a CACHE FILEPATH "" FORCE)
set(BULLET_MATH_LIBRARY ${FURROW_WEB_PREFIX}/lib/libLinearMath.a CACHE FILEPATH "" FORCE)
# The game has no soft bodies; CMake's FindBullet still asks for the library, so it gets one
# that is linked anyway.
set(BULLET_SOFTBODY_LIBRARY ${FURROW_WEB_PREFIX}/lib/libLinearMath.a CACHE FILEPATH "" FORCE)

set(web_pc ${CMAKE_BINARY_DIR}/web-pkgconfig)
file(WRITE ${web_pc}/SDL2_mixer.pc "Name: SDL2_mixer\nDescription: SDL2_mixer for the browser\nVersion: 2.6.2\n\
Cflags: -I${FURROW_WEB_PREFIX}/include/SDL2\nLibs: ${FURROW_WEB_PREFIX}/lib/libSDL2_mixer.a\n")
file(WRITE ${web_pc}/epoxy.pc "Name: epoxy\nDescription: none in a browser (WebGL comes with the page)\nVersion: 1.5\n\
Cflags:\nLibs:\n")
set(ENV{PKG_CONFIG_LIBDIR} ${web_pc})
set(ENV{PKG_CONFIG_PATH} "")

# nlohmann-json is header-only: Debian's headers, seen through a folder that holds nothing else.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-include)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/web-include/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/web-include/nlohmann SYMBOLIC)
endif()
set(FURROW_WEB_JSON_INCLUDE ${CMAKE_BINARY_DIR}/web-include)

# C++ exceptions (content errors are thrown and caught), and no tests or benchmarks here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(FURROW_TESTS OFF CACHE BOOL "" FORCE)
set(FURROW_BENCH OFF CACHE BOOL "" FORCE)

# The fonts the interface uses, packed beside the content.
set(FURROW_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                     /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

function(furrow_web_program)
  if(NOT TARGET furrow)
    return()
  endif()
  set_target_properties(furrow PROPERTIES SUFFIX ".js")
  # List-valued settings go through files: their quotes and dollar signs survive no shell.
  set(lists ${CMAKE_BINARY_DIR}/web-settings)
  file(WRITE ${lists}/exported.json "[\"_main\", \"_furrow_report\"]")
  file(WRITE ${lists}/runtime.json
       "[\"FS\", \"IDBFS\", \"UTF8ToString\", \"addRunDependency\", \"removeRunDependency\"]")
  # SDL2 built by hand (not emscripten's port) needs these two library functions.
  file(WRITE ${lists}/library.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
  # (SHELL: keeps CMake from folding the repeated --preload-file flags into one.)
  set(packs "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
  foreach(f ${FURROW_WEB_FONTS})
    list(APPEND packs "SHELL:--preload-file ${f}@${f}")
  endforeach()
  target_link_options(furrow PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=5242880
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_FUNCTIONS=@${lists}/exported.json
    -sEXPORTED_RUNTIME_METHODS=@${lists}/runtime.json
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${lists}/library.json
    --pre-js ${FURROW_WEB_DIR}/pre.js ${packs})
  set_property(TARGET furrow APPEND PROPERTY LINK_DEPENDS ${FURROW_WEB_DIR}/pre.js)
  # The packed content is read at link time: relink when a content file changes.
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set_property(TARGET furrow APPEND PROPERTY LINK_DEPENDS ${content_files})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL furrow_web_program)
