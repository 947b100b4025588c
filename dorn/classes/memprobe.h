// Checks that caller memory can be read or written before the library touches it.
#pragma once

#include <cstddef>

namespace dorn {

// True when count bytes at p can be read (count 0: p may be anything but null).
bool IsReadable(const void *p, std::size_t count);
// True when count bytes at p can be written.
bool IsWritable(void *p, std::size_t count);
// True when p holds a non-empty NUL-terminated text whose first limit bytes (or all of it, when
// shorter) can be read. A longer text is accepted whole.
bool IsReadableText(const char *p, std::size_t limit);

} // namespace dorn
