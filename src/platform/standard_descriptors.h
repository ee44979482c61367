// The three standard descriptors as the run needs them: open. A descriptor
// the caller closed (`keylexicons <&-`) would otherwise be given to the next
// file the run opens, which would then be taken for standard input or output.
#ifndef KEYLEX_PLATFORM_STANDARD_DESCRIPTORS_H_
#define KEYLEX_PLATFORM_STANDARD_DESCRIPTORS_H_

namespace keylex {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: read-only
// on 0 (an input that is at its end at once), write-only on 1 and 2 (output
// that goes nowhere). Must be called before anything opens a file. Best
// effort: a descriptor for which /dev/null cannot be opened stays closed.
void ReopenClosedStandardDescriptors();

}  // namespace keylex

#endif  // KEYLEX_PLATFORM_STANDARD_DESCRIPTORS_H_
