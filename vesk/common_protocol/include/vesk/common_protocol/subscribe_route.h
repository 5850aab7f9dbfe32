#pragma once

#include <string>

// The subscription route alone, for units that need it without the whole
// route vocabulary of routes.h (which includes this header). Internal
// linkage: each including unit holds its own copy.
namespace vesk::protocol::routes {

const std::string subscribe_event = "/subscribe/event";

}  // namespace vesk::protocol::routes
