#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace vantro::testing {

// Large files of zeros that take no disk space: their content test keeps a run busy for seconds.
inline void WriteSparseFiles(const std::string& folder, int count, off_t size = off_t{64} << 20) {
    for (int index = 0; index < count; ++index) {
        const std::string path = folder + "big" + std::to_string(index) + ".bin";
        const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (descriptor < 0) continue;
        static_cast<void>(::ftruncate(descriptor, size));
        ::close(descriptor);
    }
}

}  // namespace vantro::testing
