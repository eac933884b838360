// A scratch application storage directory for one test: QUENDREL_STORAGE_DIR points at a new
// empty folder while the fixture lives, and the folder is removed afterwards (once the writes
// queued meanwhile are done).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/PersistedData.h"
#include "platform/Files.h"

namespace app_testing {

// A local calendar time, for the stores' date source.
inline std::tm dateAt(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class ScratchStorage {
public:
    ScratchStorage() {
        char pattern[] = "/tmp/quendrel-app-XXXXXX";
        char* made = ::mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        dir = made;
        if (const char* old = std::getenv("QUENDREL_STORAGE_DIR")) previous_ = old;
        ::setenv("QUENDREL_STORAGE_DIR", dir.c_str(), 1);
    }
    ~ScratchStorage() {
        // The writes this test queued land (and their failures are traced) before the folder goes.
        tarnwick::engine::PersistedData::finishWrites();
        if (previous_)
            ::setenv("QUENDREL_STORAGE_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("QUENDREL_STORAGE_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchStorage(const ScratchStorage&) = delete;
    ScratchStorage& operator=(const ScratchStorage&) = delete;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    // What is on the disk once the queued writes are done, as every reader of the storage
    // folder sees it.
    std::optional<std::string> read(const std::string& name) const {
        platform::fileWriter().finish();
        return platform::readFile(path(name));
    }
    bool exists(const std::string& name) const {
        platform::fileWriter().finish();
        return std::filesystem::exists(path(name));
    }

    // Queues a write that keeps the file writer busy for a while (4 MB flushed to the disk),
    // as a disk that other programs keep busy does: what is queued behind it is still queued
    // when the test looks.
    void slowDiskAhead() const { platform::fileWriter().write(path("slow.bin"), std::string(4 << 20, 's')); }

    std::string dir;

private:
    std::optional<std::string> previous_;
};

}  // namespace app_testing
