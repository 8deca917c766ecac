// Free space of a record root: what this process may still write there.
// Tests replace the provider to play full and empty disks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kessa {

using DiskSpaceProvider = std::function<int64_t(const std::string& root)>;

// Megabytes this process can write below root; 0 when it cannot be queried.
int64_t diskFreeMegabytes(const std::string& root);
// An empty provider brings back the file system's own figures.
void setDiskSpaceProvider(DiskSpaceProvider provider);

} // namespace kessa
