/*
 * Turns a stored exception into user text by rethrowing it, with bad_alloc caught before its base
 * std::exception.
 */
#include "common/error.h"

#include <new>

namespace rastik {

std::string MessageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace rastik
