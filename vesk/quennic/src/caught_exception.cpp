/*
 * Turns the exception now being handled into text: the kit's description with its traceback, a
 * standard exception's what(), or a fixed text for anything else. Call it only inside a catch
 * handler, since the bare rethrow ends the program when no exception is active.
 */
#include <quennic/util/caught_exception.h>

#include <exception>

#include <quennic/util/exception.h>

namespace quennic::util {

std::string DescribeCaughtException() {
    try {
        throw;
    } catch (const Exception& e) {
        return e.GetDescription();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Caught unknown exception!";
    }
}

}  // namespace quennic::util
