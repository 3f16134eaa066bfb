#pragma once

#include <variant>

#include "git/git_error.h"

namespace ostrel::git {

// A command body's outcome: its value, or the one error value.
template <class T>
class Result {
  public:
    Result(T value) : data_(std::move(value)) {}
    Result(GitError error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(data_); }
    T& value() & { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const GitError& error() const { return std::get<1>(data_); }

  private:
    std::variant<T, GitError> data_;
};

// The value of commands that answer null.
struct Unit {};

}  // namespace ostrel::git
