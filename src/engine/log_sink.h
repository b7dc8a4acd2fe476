#pragma once

#include <string_view>

#include "engine/layer_names.h"

namespace vantro::engine {

struct RunFailure;

// A Warning goes to the error log as well, but says of something done that it was done in part (a
// copy without its permission bits) or of an entry that no mirror holds (a socket, a named pipe, a
// device); a terminal may keep it off the screen where errors are shown.
enum class LogTarget { Activity, Error, Warning };

// Where the engine and the run hand their log entries. The log writer appends CR LF to each entry
// and decides whether logging is on; tests record the entries instead.
class LogSink {
public:
    virtual ~LogSink() = default;
    // One line: names in it are given as they are (bytes); the log file writes them made printable,
    // so a name can never start a line of its own. A tab separates the fields of a row line.
    virtual void WriteLogEntry(std::string_view text, LogTarget target) = 0;
    // A failure, refusal or warning as a value: by default its line (FailureLine) to its target. A
    // front end that reports problems takes the path and side from the value, never from the text,
    // which holds a file name.
    virtual void WriteFailure(const RunFailure& failure);
    // One entry's failure ("... - FAILED to create: ..."), which the run also tells with the entry
    // itself (RunHost::EntryCarriedOut); by default its line to the error log.
    virtual void WriteEntryFailure(const RunFailure& failure);
    // The program's own heading, with the line breaks of its layout, written as it is: a name in it
    // must be made printable by the caller (PrintableText).
    virtual void WriteLogHeading(std::string_view text, LogTarget target) { WriteLogEntry(text, target); }
};

}  // namespace vantro::engine
