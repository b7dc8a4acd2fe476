#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vantro {

// ENOENT and ENOTDIR say "not there"; anything else means we could not tell.
[[nodiscard]] inline bool IsAbsenceError(int code) {
    return code == ENOENT || code == ENOTDIR;
}

// What went wrong in one system call: enough to write a useful error-log line. Code is the errno
// class every caller reasons about; a back end whose system has codes of its own keeps the original
// beside it.
struct OsError {
    OsError() = default;
    OsError(int code, std::string_view operation, std::string path, std::int64_t nativeCode = 0)
        : Code(code), Operation(operation), Path(std::move(path)), NativeCode(nativeCode) {}

    int Code = 0;                 // errno
    std::string_view Operation;   // the call that failed, e.g. "rename"
    std::string Path;             // the path it was given (bytes, not necessarily UTF-8)
    std::int64_t NativeCode = 0;  // the system's own code where it is not an errno (0: none)
    std::string Detail;           // why, where the code alone does not say it (a refusal's own reason)

    [[nodiscard]] std::string Message() const;

    [[nodiscard]] bool IsAbsence() const { return IsAbsenceError(Code); }
};

// The system's words for an errno ("No such file or directory"), the same in every line a person reads.
[[nodiscard]] std::string SystemReason(int code);

[[nodiscard]] inline OsError LastOsError(std::string_view operation, std::string path) {
    return OsError{errno, operation, std::move(path)};
}

// A value or the OsError that prevented it.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(OsError error) : state_(std::move(error)) {}

    [[nodiscard]] bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    [[nodiscard]] T& Value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& Value() const& { return std::get<0>(state_); }
    [[nodiscard]] T&& Value() && { return std::get<0>(std::move(state_)); }
    [[nodiscard]] const OsError& Error() const { return std::get<1>(state_); }

    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

private:
    std::variant<T, OsError> state_;
};

// Success, or the OsError that stopped an operation with no value of its own.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(OsError error) : failed_(true), error_(std::move(error)) {}

    [[nodiscard]] static Status Success() { return {}; }
    [[nodiscard]] bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    [[nodiscard]] const OsError& Error() const { return error_; }

private:
    bool failed_ = false;
    OsError error_;
};

}  // namespace vantro
