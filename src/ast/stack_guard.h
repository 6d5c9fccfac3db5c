#pragma once
// Deep recursion over a syntax tree must end with a clear error, never with a crash.
// The compiler runs on a large stack, and the recursive passes check how much of it is
// left before they descend further.
#include <functional>

namespace lumbra {

// Runs `body` on a stack large enough for any tree the parser accepts, and returns its
// result. Exceptions thrown by `body` reach the caller.
int runOnLargeStack(const std::function<int()>& body);

// Throws UserError when the current thread's stack is nearly used up.
void checkStackDepth();

}  // namespace lumbra
