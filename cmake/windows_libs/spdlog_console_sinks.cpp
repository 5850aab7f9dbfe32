// spdlog's console sinks, compiled once for the Windows build (see
// spdlog_core.cpp): the plain and the coloured ones, the latter also behind
// the registry's default logger.
#ifndef SPDLOG_COMPILED_LIB
#error SPDLOG_COMPILED_LIB must be defined for every unit that uses spdlog
#endif

#include <mutex>

#include <spdlog/async.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/stdout_color_sinks-inl.h>
#include <spdlog/sinks/stdout_sinks-inl.h>
#include <spdlog/sinks/wincolor_sink-inl.h>

namespace spdlog {

using details::console_mutex;
using details::console_nullmutex;

// Explicit instantiation definitions: the member bodies from the -inl headers are compiled here
// once and exported through SPDLOG_API, so other units that include the ordinary spdlog headers
// link against these. Each sink is listed for both mutex types: console_mutex makes writes from
// several threads share one lock, console_nullmutex takes no lock, for single-threaded loggers.
template class SPDLOG_API sinks::stdout_sink_base<console_mutex>;
template class SPDLOG_API sinks::stdout_sink_base<console_nullmutex>;
template class SPDLOG_API sinks::stdout_sink<console_mutex>;
template class SPDLOG_API sinks::stdout_sink<console_nullmutex>;
template class SPDLOG_API sinks::stderr_sink<console_mutex>;
template class SPDLOG_API sinks::stderr_sink<console_nullmutex>;
// The base templates stdout_sink_base and wincolor_sink are listed on their own, because
// explicitly instantiating the stdout, stderr and coloured classes derived from them does not
// define the base's members.
template class SPDLOG_API sinks::wincolor_sink<console_mutex>;
template class SPDLOG_API sinks::wincolor_sink<console_nullmutex>;
template class SPDLOG_API sinks::wincolor_stdout_sink<console_mutex>;
template class SPDLOG_API sinks::wincolor_stdout_sink<console_nullmutex>;
template class SPDLOG_API sinks::wincolor_stderr_sink<console_mutex>;
template class SPDLOG_API sinks::wincolor_stderr_sink<console_nullmutex>;

// The logger factories are function templates over a factory type. synchronous_factory builds a
// logger that writes on the calling thread. A combination not listed here is not compiled in this
// unit, and code that uses it fails only when linked.
template SPDLOG_API std::shared_ptr<logger> stdout_logger_mt<synchronous_factory>(
    const std::string&);
template SPDLOG_API std::shared_ptr<logger> stdout_logger_st<synchronous_factory>(
    const std::string&);
template SPDLOG_API std::shared_ptr<logger> stderr_logger_mt<synchronous_factory>(
    const std::string&);
template SPDLOG_API std::shared_ptr<logger> stderr_logger_st<synchronous_factory>(
    const std::string&);
// The async_factory versions need spdlog/async.h and send records through spdlog's thread pool
// instead of writing them on the calling thread.
template SPDLOG_API std::shared_ptr<logger> stdout_logger_mt<async_factory>(const std::string&);
template SPDLOG_API std::shared_ptr<logger> stdout_logger_st<async_factory>(const std::string&);
template SPDLOG_API std::shared_ptr<logger> stderr_logger_mt<async_factory>(const std::string&);
template SPDLOG_API std::shared_ptr<logger> stderr_logger_st<async_factory>(const std::string&);

// The coloured factories take a color_mode as well as the logger name. The name is passed by
// reference.
template SPDLOG_API std::shared_ptr<logger> stdout_color_mt<synchronous_factory>(const std::string&,
                                                                                 color_mode);
template SPDLOG_API std::shared_ptr<logger> stdout_color_st<synchronous_factory>(const std::string&,
                                                                                 color_mode);
template SPDLOG_API std::shared_ptr<logger> stderr_color_mt<synchronous_factory>(const std::string&,
                                                                                 color_mode);
template SPDLOG_API std::shared_ptr<logger> stderr_color_st<synchronous_factory>(const std::string&,
                                                                                 color_mode);
template SPDLOG_API std::shared_ptr<logger> stdout_color_mt<async_factory>(const std::string&,
                                                                           color_mode);
template SPDLOG_API std::shared_ptr<logger> stdout_color_st<async_factory>(const std::string&,
                                                                           color_mode);
template SPDLOG_API std::shared_ptr<logger> stderr_color_mt<async_factory>(const std::string&,
                                                                           color_mode);
template SPDLOG_API std::shared_ptr<logger> stderr_color_st<async_factory>(const std::string&,
                                                                           color_mode);

}  // namespace spdlog
