#pragma once

#include <string>
#include <unordered_map>

namespace quorvane::orsolo {

// The base address of the pointer-sharing web services per region code.
// Nothing in this program reads it or connects to it.
extern const std::unordered_map<std::string, std::string> region_service_urls;

}  // namespace quorvane::orsolo
