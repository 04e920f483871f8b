// PLATFORM_CONSTINIT: constinit for a constant whose type holds strings or vectors.
// g++ evaluates the empty states of the standard library's strings as constant
// expressions; clang (14, over the same library) refuses the string's (it writes a
// member of a union it has not made active), so its builds initialise such a constant
// before main instead, as any other constant would be.
#pragma once

#if defined(__clang__)
#define PLATFORM_CONSTINIT
#else
#define PLATFORM_CONSTINIT constinit
#endif
