#include <quorvane/orsolo/region_service_urls.h>

namespace quorvane::orsolo {

// Under a domain reserved for examples: no such service is contacted.
const std::unordered_map<std::string, std::string> region_service_urls = {
    {"CN", "https://strell-cn.example.com/"},
};

}  // namespace quorvane::orsolo
