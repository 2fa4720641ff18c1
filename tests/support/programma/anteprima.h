#pragma once
// The print preview a window opens, seen from a test.
#include <functional>
#include <utility>

namespace ztr::test {

// Runs apri, which opens a modal print preview; closes the preview once it
// is shown. Its page count (-1 if no preview appeared) and whether it
// offers the PDF button.
std::pair<int, bool> AnteprimaVista(const std::function<void()> &apri);

} // namespace ztr::test
