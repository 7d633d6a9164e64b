#include <cstddef>
#include <cstdint>
#include <type_traits>
