# Debian's nlohmann-json headers for the browser build (see ../web.cmake).
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${FURROW_WEB_JSON_INCLUDE}")
endif()
set(nlohmann_json_FOUND TRUE)
