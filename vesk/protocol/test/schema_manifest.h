#pragma once

// The golden schema manifest (see schema_manifest.cpp for its line format).
extern const char* const k_schema_manifest;
