#pragma once

#include <string_view>

namespace vantro {

enum class LogTarget { Activity, Error };

// Where the engine and the run hand their log entries. The log writer appends CR LF to each entry
// and decides whether logging is on; tests record the entries instead.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void WriteLogEntry(std::string_view text, LogTarget target) = 0;
};

}  // namespace vantro
