#pragma once

// The filesystem wrapper: paths with UTF-8 text, one exception type, file
// operations, whole-file helpers and directory enumeration.

#include <vesk/filesystem/directory_entry.h>
#include <vesk/filesystem/directory_iterator.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
