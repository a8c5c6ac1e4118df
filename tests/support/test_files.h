// Everything a test needs for fixtures: throw-away folders, in-memory files
// and GBK texts.
#pragma once

#include "fixture_text.h"
#include "memory_files.h"
#include "temp_dir.h"
