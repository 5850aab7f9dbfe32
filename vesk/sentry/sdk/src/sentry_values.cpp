// The value functions of the crash-report SDK interface.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sentry.h>

#include "stack_capture.h"
#include "value_node.h"

using vesk::sentry_sdk::detail::value_kind;
using vesk::sentry_sdk::detail::value_node;

namespace {

// A handle with no node. sentry_value_new_null returns it, and every constructor falls back to it
// when allocation fails.
const sentry_value_t k_null{nullptr};

// No exception may leave a C function: an allocation failure gives the null value.
template <class Make>
sentry_value_t make_value(Make&& make) noexcept {
    try {
        // The node's single reference passes to the handle; a throw from make, such as
        // std::bad_alloc, gives k_null instead.
        return value_node::handle(make());
    } catch (...) {
        return k_null;
    }
}

// Levels outside -1..3 give null, so sentry_value_new_message_event leaves "level" out for them
// (level 7, for instance).
const char* level_text(sentry_level_t level) {
    switch (level) {
        case SENTRY_LEVEL_DEBUG:
            return "debug";
        case SENTRY_LEVEL_INFO:
            return "info";
        case SENTRY_LEVEL_WARNING:
            return "warning";
        case SENTRY_LEVEL_ERROR:
            return "error";
        case SENTRY_LEVEL_FATAL:
            return "fatal";
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" {

sentry_value_t sentry_value_new_null(void) {
    return k_null;
}

sentry_value_t sentry_value_new_bool(int value) {
    return make_value([value] {
        value_node* node = value_node::make(value_kind::boolean);
        // Any non-zero int counts as true, so 2 is stored as true.
        node->boolean = value != 0;
        return node;
    });
}

sentry_value_t sentry_value_new_int32(int32_t value) {
    return make_value([value] {
        value_node* node = value_node::make(value_kind::int32);
        node->int32 = value;
        return node;
    });
}

sentry_value_t sentry_value_new_double(double value) {
    return make_value([value] {
        value_node* node = value_node::make(value_kind::real);
        node->real = value;
        return node;
    });
}

sentry_value_t sentry_value_new_string(const char* value) {
    if (value == nullptr) {
        return k_null;
    }
    return make_value([value] {
        value_node* node = value_node::make(value_kind::string);
        try {
            node->text = value;
        } catch (...) {
            // The node already exists when the text copy throws, so it is released before the
            // rethrow, and make_value then gives the null value.
            node->release();
            throw;
        }
        return node;
    });
}

sentry_value_t sentry_value_new_object(void) {
    return make_value([] { return value_node::make(value_kind::object); });
}

sentry_value_t sentry_value_new_list(void) {
    return make_value([] { return value_node::make(value_kind::list); });
}

sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger,
                                              const char* text) {
    // Each set_by_key below takes over its member's reference. A failed string or object
    // allocation is therefore released there, and that key is simply missing.
    sentry_value_t event = sentry_value_new_object();
    if (const char* name = level_text(level)) {
        sentry_value_set_by_key(event, "level", sentry_value_new_string(name));
    }
    if (logger != nullptr) {
        sentry_value_set_by_key(event, "logger", sentry_value_new_string(logger));
    }
    sentry_value_t message = sentry_value_new_object();
    // A null text gives the null value, which set_by_key refuses, so "message" is left an empty
    // object.
    sentry_value_set_by_key(message, "formatted", sentry_value_new_string(text));
    sentry_value_set_by_key(event, "message", message);
    return event;
}

int sentry_value_is_null(sentry_value_t value) {
    return value_node::of(value) == nullptr ? 1 : 0;
}

void sentry_value_incref(sentry_value_t value) {
    if (value_node* node = value_node::of(value)) {
        node->add_ref();
    }
}

void sentry_value_decref(sentry_value_t value) {
    if (value_node* node = value_node::of(value)) {
        node->release();
    }
}

int sentry_value_set_by_key(sentry_value_t value, const char* key, sentry_value_t member) {
    value_node* target = value_node::of(value);
    value_node* added = value_node::of(member);
    // The member's reference is taken over on every path: a non-object target, a null key or a
    // null member releases it and returns 1.
    if (target == nullptr || target->kind != value_kind::object || key == nullptr ||
        added == nullptr) {
        sentry_value_decref(member);
        return 1;
    }
    try {
        // A linear scan keeps members in insertion order. An existing key has its old value
        // released and replaced in place, so keys stay unique.
        for (auto& existing : target->members) {
            if (existing.first == key) {
                existing.second->release();
                existing.second = added;
                return 0;
            }
        }
        // If emplace_back throws, nothing was stored, so the catch releases added.
        target->members.emplace_back(key, added);
        return 0;
    } catch (...) {
        added->release();
        return 1;
    }
}

int sentry_value_append(sentry_value_t value, sentry_value_t item) {
    value_node* target = value_node::of(value);
    value_node* added = value_node::of(item);
    if (target == nullptr || target->kind != value_kind::list || added == nullptr) {
        sentry_value_decref(item);
        return 1;
    }
    try {
        target->items.push_back(added);
        return 0;
    } catch (...) {
        added->release();
        return 1;
    }
}

void sentry_value_set_stacktrace(sentry_value_t event, void** ips, size_t len) {
    value_node* target = value_node::of(event);
    // A target that is not an object is left unchanged, and no stack is captured.
    if (target == nullptr || target->kind != value_kind::object) {
        return;
    }
    std::vector<void*> captured;
    if (ips == nullptr || len == 0) {
        captured = vesk::sentry_sdk::detail::capture_stack();
        // ips now points into captured, which lives until the function returns.
        ips = captured.data();
        len = captured.size();
    }
    sentry_value_t frames = sentry_value_new_list();
    for (size_t i = 0; i < len; ++i) {
        // Room for "0x", the 16 hex digits of a 64-bit address and the terminating zero; address
        // 4096, for example, gives "0x1000".
        char address[2 + 16 + 1];
        std::snprintf(address, sizeof address, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(ips[i])));
        // A failed allocation leaves that frame, or the whole stacktrace, out without failing the
        // call, because set_by_key and append release the values they refuse.
        sentry_value_t frame = sentry_value_new_object();
        sentry_value_set_by_key(frame, "instruction_addr", sentry_value_new_string(address));
        sentry_value_append(frames, frame);
    }
    sentry_value_t stacktrace = sentry_value_new_object();
    sentry_value_set_by_key(stacktrace, "frames", frames);
    sentry_value_set_by_key(event, "stacktrace", stacktrace);
}

char* sentry_value_to_json(sentry_value_t value) {
    try {
        const value_node* node = value_node::of(value);
        // The null value becomes the text "null", so a null pointer comes back only when
        // conversion or allocation fails.
        const std::string text =
            node != nullptr ? vesk::sentry_sdk::detail::dump(node->to_json()) : "null";
        // malloc rather than new, because callers release the text with sentry_free, which calls
        // free.
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy != nullptr) {
            std::memcpy(copy, text.c_str(), text.size() + 1);
        }
        return copy;
    } catch (...) {
        return nullptr;
    }
}

void sentry_free(void* ptr) {
    std::free(ptr);
}

}  // extern "C"
