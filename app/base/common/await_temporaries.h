#pragma once

#include <functional>
#include <type_traits>

// g++ 12 destroys twice every temporary made by aggregate initialisation (a lambda with captures, a
// braced struct) when its full-expression also holds a co_await: the coroutine keeps a bitwise copy
// of it in its frame and both copies are destroyed. So `co_await run([name] {...})` frees `name`'s
// buffer twice, on whichever path the await takes. The temporary's own destructor is the fault, so
// no callee can mend it; the callee can only refuse it.
//
// Functions that take an action and are meant to be awaited declare a deleted overload constrained
// on this concept: a capturing lambda handed over directly no longer compiles, and the caller names
// it first:
//     std::function<QCoro::Task<T>()> action = [name]() -> QCoro::Task<T> {...};
//     co_await run(std::move(action));
// A std::function built inside the expression is fine (it is made by a constructor), and so is a
// lambda whose captures have no destructor ([this], [&], [this, id]). scripts/check-await-temporaries.py
// finds the pattern in every other coroutine.
template<typename T>
inline constexpr bool kIsStdFunction = false;
template<typename R, typename... Args>
inline constexpr bool kIsStdFunction<std::function<R(Args...)>> = true;

template<typename F>
concept TemporaryDestroyedTwiceWhenAwaited = !std::is_lvalue_reference_v<F>
                                            && !std::is_trivially_destructible_v<std::remove_cvref_t<F>>
                                            && !kIsStdFunction<std::remove_cvref_t<F>>;
