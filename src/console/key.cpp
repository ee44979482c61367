#include "console/key.h"

namespace keylex {

std::string DescribeKey(const Key& key) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      return "char " + std::to_string(key.code);
    case KeyKind::kExtended:
      return "ext " + std::to_string(key.code);
    case KeyKind::kBreak:
      return "break";
    case KeyKind::kNoCode:
      return "nocode";
  }
  return "?";
}

}  // namespace keylex
