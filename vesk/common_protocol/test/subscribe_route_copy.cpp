/*
 * Returns the address of the subscription route as this translation unit sees it, through the
 * route's own header.
 */
#include "subscribe_route_copy.h"

#include <vesk/common_protocol/subscribe_route.h>

const std::string* subscribe_route_copy_elsewhere() {
    return &vesk::protocol::routes::subscribe_event;
}
