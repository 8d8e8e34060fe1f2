// Content as scenes and templates: files and JSON paths, templates and their copies, the
// builder, and the scene manager.
#pragma once

#include "engine/reflect/content_files.h"
#include "engine/reflect/scene_builder.h"
#include "engine/reflect/scene_manager.h"
#include "engine/reflect/templates.h"
