#include "ExceptionReason.h"

#include <new>

std::string ExceptionReason(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "an unexpected failure";
    }
}
