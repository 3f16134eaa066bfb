#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ostrel::framework::updater {

// A value, or the text of what went wrong: every step of the update client answers so, and
// the text is what the page's error panel shows.
template <class T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failure(std::string error) { return Outcome(std::move(error), 0); }

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

  private:
    Outcome(std::string error, int) : error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

// Absent on success, else the error text.
using Failure = std::optional<std::string>;

}  // namespace ostrel::framework::updater
