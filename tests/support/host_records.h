// Host records made by a test, as the host hands them to an opcode.
#pragma once

#include <cstring>

#include <csound/csound.h>

namespace tovrik::test {

// An output array before first use, with the member size already known
// (these records have no host type).
template <class Member> ARRAYDAT fresh_array() {
  ARRAYDAT a;
  std::memset(&a, 0, sizeof a);
  a.arrayMemberSize = sizeof(Member);
  return a;
}

// A host string record holding a block and a size (Csound 7's records
// have a stamp too, left zero).
inline STRINGDAT text_record(char *data = nullptr, int size = 0) {
  STRINGDAT s{};
  s.data = data;
  s.size = size;
  return s;
}

} // namespace tovrik::test
