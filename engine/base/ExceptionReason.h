#pragma once

#include <exception>
#include <string>

// The reason an exception gives, for a failure caught on a worker thread, where letting it go
// would end the program: the worker keeps the exception, and the thread that waits for the work
// tells it as the reason the work failed.
std::string ExceptionReason(const std::exception_ptr& exception);
