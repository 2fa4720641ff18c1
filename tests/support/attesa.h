#pragma once
// Waiting on a condition while the event loop runs.
#include <functional>

namespace ztr::test {

// Processes events until the condition holds or ms have passed (generous
// by default: a loaded machine may be slow).
bool AttendiFinche(const std::function<bool()> &condizione, int ms = 10000);

} // namespace ztr::test
