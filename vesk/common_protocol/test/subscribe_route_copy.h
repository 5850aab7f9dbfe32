#pragma once

#include <string>

// The copy of the subscription route held by another unit, one that includes
// only the small header.
const std::string* subscribe_route_copy_elsewhere();
