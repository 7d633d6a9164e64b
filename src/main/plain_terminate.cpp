// The handler std::terminate calls, for the native program linked with the
// C++ runtime built in. The program lets no exception escape; were one to,
// ending at once is all there is to do. The runtime's own default would
// name the exception's type first, and that brings the C++ demangler (some
// 37 KB of code, resident from the start) into the program. Defined here,
// the runtime's is never linked.

#include <cstdlib>
#include <exception>  // declares the handler: a change of its signature fails here

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
