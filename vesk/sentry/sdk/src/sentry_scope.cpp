// The scope, tag, extra and capture functions of the crash-report SDK interface.

#include <atomic>
#include <cstring>
#include <string>

#include <sentry.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "global_scope.h"
#include "live_objects.h"
#include "local_scope.h"
#include "value_node.h"

using vesk::sentry_sdk::detail::global_scope;
using vesk::sentry_sdk::detail::value_node;

namespace {

// Starts at 1, so no captured event gets the all-zero id, which the interface reserves for nothing
// captured. Relaxed ordering is enough because only distinct numbers matter.
std::atomic<std::uint64_t> g_next_event_number{1};

sentry_uuid_t new_event_id() {
    sentry_uuid_t id{};
    const std::uint64_t number = g_next_event_number.fetch_add(1, std::memory_order_relaxed);
    // The counter's bytes go, in native byte order, into the first eight bytes, and the last eight
    // stay zero. For example, the third capture on a little-endian machine gets 03 followed by
    // fifteen zero bytes.
    std::memcpy(id.bytes, &number, sizeof number);
    return id;
}

sentry_attachment_t* attach(sentry_scope_t* scope, std::string path) {
    auto attachment = std::make_unique<sentry_attachment_s>();
    attachment->path = std::move(path);
    scope->attachments.push_back(std::move(attachment));
    // The returned pointer stays valid while the scope lives, because the unique_ptr keeps the
    // attachment at a fixed address when the vector grows.
    return scope->attachments.back().get();
}

// Scopes count as live objects, so each delete is paired with count_released.
void release_scope(sentry_scope_t* scope) {
    if (scope != nullptr) {
        delete scope;
        vesk::sentry_sdk::detail::count_released();
    }
}

#ifdef _WIN32
// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(const wchar_t* text) {
    // With no buffer, the first call returns the size including the terminating zero. A result of
    // 1 or less means empty text or failure, and both give an empty path.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], needed, nullptr, nullptr);
    // Drops the terminating zero that the second call wrote.
    utf8.resize(static_cast<std::size_t>(needed) - 1);
    return utf8;
}
#endif

}  // namespace

extern "C" {

void sentry_set_tag(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return;
    }
    try {
        global_scope::instance().set_tag(key, value);
    } catch (...) {
    }
}

void sentry_remove_tag(const char* key) {
    if (key == nullptr) {
        return;
    }
    try {
        global_scope::instance().remove_tag(key);
    } catch (...) {
    }
}

void sentry_set_extra(const char* key, sentry_value_t value) {
    value_node* node = value_node::of(value);
    // The value's reference is taken over even here: a null key or value releases it.
    if (key == nullptr || node == nullptr) {
        sentry_value_decref(value);
        return;
    }
    try {
        global_scope::instance().set_extra(key, node);
    } catch (...) {
        // set_extra stored nothing when it threw, so the reference is released here.
        node->release();
    }
}

void sentry_remove_extra(const char* key) {
    if (key == nullptr) {
        return;
    }
    try {
        global_scope::instance().remove_extra(key);
    } catch (...) {
    }
}

sentry_scope_t* sentry_local_scope_new(void) {
    try {
        auto* scope = new sentry_scope_t();
        vesk::sentry_sdk::detail::count_created();
        return scope;
    } catch (...) {
        return nullptr;
    }
}

sentry_attachment_t* sentry_scope_attach_file(sentry_scope_t* scope, const char* path) {
    if (scope == nullptr || path == nullptr) {
        return nullptr;
    }
    try {
        return attach(scope, path);
    } catch (...) {
        return nullptr;
    }
}

#ifdef _WIN32
sentry_attachment_t* sentry_scope_attach_filew(sentry_scope_t* scope, const wchar_t* path) {
    if (scope == nullptr || path == nullptr) {
        return nullptr;
    }
    try {
        return attach(scope, to_utf8(path));
    } catch (...) {
        return nullptr;
    }
}
#endif

sentry_uuid_t sentry_capture_event_with_scope(sentry_value_t event, sentry_scope_t* scope) {
    sentry_uuid_t id{};
    value_node* node = value_node::of(event);
    // Only objects are recorded. Any other value gets the all-zero id, and it and the scope are
    // still released below.
    if (node != nullptr && node->kind == vesk::sentry_sdk::detail::value_kind::object) {
        try {
            global_scope::instance().capture(node, scope);
            id = new_event_id();
        } catch (...) {
        }
    }
    // capture has already copied what it needs into the record, so the event and the scope are
    // released on every path.
    sentry_value_decref(event);
    release_scope(scope);
    return id;
}

}  // extern "C"
