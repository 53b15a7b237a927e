// The exact turn tests multiply 64-bit differences: GCC and clang provide a
// 128-bit integer as an extension, named once here so that pedantic builds
// accept it.
#pragma once

namespace common {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

}  // namespace common
