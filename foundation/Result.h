#pragma once

#include "Failure.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What an operation that may fail answers: its value, or the failure that
// kept it from one (a refusal or an error, Failure). The engine and the
// services hand it back and show nothing; the window shows the failure
// through the error trap once its transaction is over. Result<void> is an
// operation without a value: done, or its failure.
template<typename T>
class [[nodiscard]] Result
{
public:
    Result(const T &value) : m_state(std::in_place_index<0>, value) {}
    Result(T &&value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(const Failure &failure) : m_state(std::in_place_index<1>, failure) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    const T &operator*() const { return value(); }
    T &operator*() { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    // The value, or fallback when it failed.
    T valueOr(const T &fallback) const { return ok() ? value() : fallback; }

    // Why it failed; only when !ok().
    const Failure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(const Failure &failure) : m_failure(failure) {}
    static Result done() { return Result(); }

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    // Why it failed; only when !ok().
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

// The Result attempt answers for a body answering T: Result<T>, or the
// body's own Result as it is.
template<typename T>
struct AttemptAnswer
{
    using type = Result<T>;
};
template<typename T>
struct AttemptAnswer<Result<T>>
{
    using type = Result<T>;
};

// Runs body where an error raised below it is turned into a value (a
// service's boundary): what it answers as a Result (a body answering a
// Result hands it on as it is), or the failure the error stands for
// (Failure::caught).
template<typename Body>
auto attempt(Body &&body) -> typename AttemptAnswer<std::invoke_result_t<Body>>::type
{
    using Answer = typename AttemptAnswer<std::invoke_result_t<Body>>::type;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return Answer();
        } else {
            return Answer(body());
        }
    } catch (...) {
        return Answer(Failure::caught());
    }
}
