# SDL2 built for the browser by tools/web/build-libs.sh (see ../web.cmake).
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  set_target_properties(SDL2::SDL2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${FURROW_WEB_PREFIX}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${FURROW_WEB_PREFIX}/lib/libSDL2.a")
endif()
set(SDL2_FOUND TRUE)
