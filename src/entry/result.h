// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace dds {

// Why a Result holds no value: Result<T> converts from it, so a function says
// `return Refused{"frequency '300' is out of range"};`.
template <class E = std::string> struct Refused { E why; };
template <class E> Refused(E) -> Refused<E>;
Refused(const char *)->Refused<std::string>;

// A value, or the refusal that says why there is none: the one way below the program edges
// for a call to fail (no out-parameters, no "empty string means success"). Exceptions are
// left to the edges that need them (the window's error box, a program's exit), asynchronous
// news to Qt signals.
template <class T, class E = std::string> class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    Result(Refused<F> refused) : state_(std::in_place_index<1>, E(std::move(refused.why))) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & {
        assert(ok());
        return std::get<0>(state_);
    }
    T &value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    T &&value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const E &error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

// A call that gives nothing but may be refused.
struct Done {};
template <class E = std::string> using Outcome = Result<Done, E>;

} // namespace dds
