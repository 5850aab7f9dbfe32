#pragma once

/*
 * The crash-report SDK interface that the crash-report wrapper calls, as a C
 * interface of our own. The wrapper uses nothing but these functions and
 * types, so a real crash-report SDK with the same interface can be linked in
 * this library's place.
 *
 * This library sends nothing anywhere: a captured event goes into an
 * in-process record that tests read (<vesk/sentry_sdk/event_record.h>).
 *
 * Ownership: a value starts with one reference, owned by its creator.
 * sentry_value_set_by_key, sentry_value_append, sentry_set_extra and
 * sentry_capture_event_with_scope take over the reference of the value they
 * are given (also when they fail); sentry_capture_event_with_scope takes the
 * scope as well. Text from sentry_value_to_json is released with sentry_free.
 * Values are not locked: one value must not be changed by two threads at once.
 * Tags, extras and captures are process-wide and safe from any thread.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Event levels. A plain int, so that any level a caller passes is defined. */
typedef int sentry_level_t;
enum {
    SENTRY_LEVEL_DEBUG = -1,
    SENTRY_LEVEL_INFO = 0,
    SENTRY_LEVEL_WARNING = 1,
    SENTRY_LEVEL_ERROR = 2,
    SENTRY_LEVEL_FATAL = 3
};

/* A handle to a reference-counted value; the null value holds nothing. */
typedef struct sentry_value_s {
    void* node_;
} sentry_value_t;

typedef struct sentry_scope_s sentry_scope_t;
typedef struct sentry_attachment_s sentry_attachment_t;

typedef struct sentry_uuid_s {
    char bytes[16];
} sentry_uuid_t;

sentry_value_t sentry_value_new_null(void);
sentry_value_t sentry_value_new_bool(int value);
sentry_value_t sentry_value_new_int32(int32_t value);
sentry_value_t sentry_value_new_double(double value);
/* A copy of the zero-terminated text; null text gives the null value. */
sentry_value_t sentry_value_new_string(const char* value);
sentry_value_t sentry_value_new_object(void);
sentry_value_t sentry_value_new_list(void);
/* An event object with the level, the logger (when not null) and the text as
 * its formatted message. */
sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger,
                                              const char* text);

int sentry_value_is_null(sentry_value_t value);
void sentry_value_incref(sentry_value_t value);
void sentry_value_decref(sentry_value_t value);

/* Sets (or replaces) a member of an object; 0 on success. */
int sentry_value_set_by_key(sentry_value_t value, const char* key, sentry_value_t member);
/* Appends to a list; 0 on success. */
int sentry_value_append(sentry_value_t value, sentry_value_t item);
/* Sets the event's stack trace from the given instruction addresses, or from
 * the calling thread's stack when there are none (ips null or len 0). */
void sentry_value_set_stacktrace(sentry_value_t event, void** ips, size_t len);
/* The value as compact JSON text (UTF-8), released with sentry_free; null
 * when out of memory. */
char* sentry_value_to_json(sentry_value_t value);
void sentry_free(void* ptr);

/* Process-wide tags and extras, merged into every captured event. */
void sentry_set_tag(const char* key, const char* value);
void sentry_remove_tag(const char* key);
void sentry_set_extra(const char* key, sentry_value_t value);
void sentry_remove_extra(const char* key);

/* A scope for one capture; null when out of memory. */
sentry_scope_t* sentry_local_scope_new(void);
/* Attaches a file by its path (UTF-8); the attachment belongs to the scope. */
sentry_attachment_t* sentry_scope_attach_file(sentry_scope_t* scope, const char* path);
#ifdef _WIN32
/* Attaches a file by its UTF-16 path. */
sentry_attachment_t* sentry_scope_attach_filew(sentry_scope_t* scope, const wchar_t* path);
#endif

/* Captures the event with the global tags and extras and the scope's
 * attachments (scope may be null). Returns the event's id, all zero when
 * nothing was captured. */
sentry_uuid_t sentry_capture_event_with_scope(sentry_value_t event, sentry_scope_t* scope);

#ifdef __cplusplus
}
#endif
