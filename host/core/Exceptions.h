#pragma once
// The run-time's exception classes. Every error the host or a plug-in raises
// derives from host::Exception, so a host can catch them in one place.

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "nesthost/Api.h"

// Exceptions cross the module boundary (a plug-in built with hidden
// visibility raises, the host catches): their type information must be one
// and the same in every module.
#pragma GCC visibility push(default)

namespace host::inline core {

class NESTHOST_API Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#define NESTIO_HOST_EXCEPTION(Name)           \
  class NESTHOST_API Name : public Exception { \
   public:                                    \
    using Exception::Exception;               \
  }

NESTIO_HOST_EXCEPTION(ECADReader);        // a reader refuses its document or stream
NESTIO_HOST_EXCEPTION(ECADWriter);        // a writer cannot save
NESTIO_HOST_EXCEPTION(EReadingCanelled);  // (spelled so) a read was cancelled
NESTIO_HOST_EXCEPTION(EReadError);        // a document could not be read
NESTIO_HOST_EXCEPTION(EInvalidCast);      // a checked cast found another class
NESTIO_HOST_EXCEPTION(EParamError);       // a parameter is out of range
NESTIO_HOST_EXCEPTION(ENrpPackage);       // a package is refused
NESTIO_HOST_EXCEPTION(EZrApp);            // an application service failed
NESTIO_HOST_EXCEPTION(EResNotFound);      // a module resource is missing
NESTIO_HOST_EXCEPTION(EListError);        // a list index is out of bounds
NESTIO_HOST_EXCEPTION(EFileError);        // a file cannot be opened, written or replaced

#undef NESTIO_HOST_EXCEPTION

// The object as a T, or EInvalidCast when it is of another class. A null
// pointer is "of another class" too.
template <class T, class U>
T* CheckedCast(U* AObject) {
  if (auto* typed = dynamic_cast<T*>(AObject)) return typed;
  throw EInvalidCast("Invalid class typecast");
}

}  // namespace host::core
#pragma GCC visibility pop
