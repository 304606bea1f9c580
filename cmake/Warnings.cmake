# One warning set for every target of the project; warnings are errors in our
# own code unless NESTIO_WERROR is OFF (declared before it is read, so that the
# first configure and every later one give the same flags).
option(NESTIO_WERROR "Treat warnings as errors" ON)
add_library(nestio_warnings INTERFACE)
target_compile_options(nestio_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wformat=2
  $<$<BOOL:${NESTIO_WERROR}>:-Werror>)
