#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sentry.h>

struct sentry_attachment_s {
    std::string path;  // UTF-8
};

// The scope of one capture: the files to attach to it.
struct sentry_scope_s {
    std::vector<std::unique_ptr<sentry_attachment_s>> attachments;
};
